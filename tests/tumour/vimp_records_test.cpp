// Per-cell calls of the VIMP imputation and its clone records.

#include <gtest/gtest.h>

#include "tumour/vimp_records.h"

namespace zova {
namespace {

// Entries go in A, C, G, T order, and the values need not add up to 1: the tied case below totals
// 0.9.
TAncStateRecArray Probs(double A, double C, double G, double T) { return {{"A", A}, {"C", C}, {"G", G}, {"T", T}}; }

TEST(VimpSnvInfo, CallsFollowThePosteriorProbabilities) {
  TVimpSnvInfo tied(vstWild);
  tied.UpdatePosteriorProbabilities(Probs(0.45, 0, 0, 0.45), true);
  // A and T tie at 0.45 and the later entry, T, is returned.
  EXPECT_EQ(tied.GetHighestProb().Name, "T");
  EXPECT_EQ(tied.FinalSnvType, vstWild);  // 0.45 is below the cut-off

  // Exactly 0.7 is enough to change a call, so this mutant turns wild and reads as a false
  // positive.
  TVimpSnvInfo atCutoff(vstMutant);
  atCutoff.UpdatePosteriorProbabilities(Probs(0.7, 0.1, 0.1, 0.1), true);
  EXPECT_EQ(atCutoff.FinalSnvType, vstWild);
  EXPECT_EQ(atCutoff.ImputationTypeToString(), "FP");

  TVimpSnvInfo missing = TVimpSnvInfo::CreateFromChar("?");
  missing.UpdatePosteriorProbabilities(Probs(0.9, 0, 0, 0.1), true);
  EXPECT_EQ(missing.SnvTypeToChar(), "A");
  EXPECT_EQ(missing.ImputationTypeToString(), "MB");
  EXPECT_EQ(missing.OrigSnvTypeToString(), "?");
  EXPECT_EQ(missing.FinalSnvTypeToString(), "wild");

  // The first update turns the mutant wild and the second turns it back. ImputationType still
  // holds the first change, while the text form gives "-" because the final call equals the
  // original.
  TVimpSnvInfo back = TVimpSnvInfo::CreateFromChar("t");
  back.UpdatePosteriorProbabilities(Probs(0.9, 0, 0, 0.1), false);
  back.UpdatePosteriorProbabilities(Probs(0.1, 0, 0, 0.9), false);
  EXPECT_EQ(back.FinalSnvType, vstMutant);
  EXPECT_EQ(back.ImputationType, vitFalsePositive);
  EXPECT_EQ(back.ImputationTypeToString(), "-");

  EXPECT_EQ(TVimpSnvInfo::CharToSnvType("a"), vstWild);
  try {
    TVimpSnvInfo::CharToSnvType("C");
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "invalid VIMP snv info: got C but expected one of \"T\", \"A\", or \"?\"");
  }
  // C leads with 0.9 but is neither wild (A) nor mutant (T), so the update throws.
  TVimpSnvInfo wild(vstWild);
  EXPECT_THROW(wild.UpdatePosteriorProbabilities(Probs(0, 0.9, 0.1, 0), false), std::exception);
}

TEST(VimpClone, CellSets) {
  TVimpCLone a;
  a.AddDescendent(3);
  a.AddDescendent(1);
  EXPECT_EQ(a.GetItems(a.NumCells()), -1);
  // Adding a clone to itself must not duplicate its cells.
  a.AddDescendents(a);
  EXPECT_EQ(a.NumCells(), 2);
  TVimpCLone b;
  b.AddDescendent(1);
  b.AddDescendent(5);
  a.AddDescendents(b);
  EXPECT_EQ(a.Descendents, (std::vector<int32_t>{3, 1, 5}));
  // Cell 3 is already present; a stored duplicate would survive the single removal that follows.
  a.AddDescendent(3);
  a.RemoveDescendent(3);
  EXPECT_EQ(a.Descendents, (std::vector<int32_t>{1, 5}));
  a.RemoveDescendents(b);
  EXPECT_EQ(a.NumCells(), 0);
}

}  // namespace
}  // namespace zova

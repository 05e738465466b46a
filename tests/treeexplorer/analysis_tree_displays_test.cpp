// The little-bootstrap report and the gene-duplication display rules, on
// hand-made descriptors.
#include "treeexplorer/analysis_tree_displays.h"

#include <gtest/gtest.h>

#include "analysis/analysis_info.h"
#include "analysis/little_bootstraps_summary.h"
#include "common/errors.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

TEST(LittleBootstrapReport, HeaderTableAndNotes) {
  TLittleBootstrapsSummary S;
  S.FinalNumSamples = 7;
  S.FinalNumReps = 12;
  S.AvgNumConfigsUsed = 12345;
  const TStringList Table{"row 1", "row 2"};
  TStringList R = LittleBootstrapReport(S, Table, true);
  ASSERT_EQ(R.Count(), 12);
  EXPECT_EQ(R[0], "Little Bootstraps(s = 7, r = 12, l = 12,345)");
  EXPECT_EQ(R[1], "");
  EXPECT_EQ(R[2], "row 1");
  EXPECT_EQ(R[5], "Notes:");
  EXPECT_EQ(R[10], "   BCL     = bootstrap confidence limit");
  EXPECT_EQ(R[11], "   SE(BCL) = standard error of bootstrap confidence limit");
  EXPECT_EQ(LittleBootstrapReport(S, Table, false).Count(), 10) << "no BCL notes without inferred trees";
  EXPECT_EQ(LittleBootstrapStatsName(true, "Bootstrap value"), "Median BCL");
  EXPECT_EQ(LittleBootstrapStatsName(false, "Bootstrap value"), "Bootstrap value");
}

TEST(GeneDupDisplay, CountsFlagsAndRooting) {
  struct TCase {
    std::vector<int32_t> Dups, Specs;
    int32_t Root;
  };
  for (const TCase& c : {TCase{{}, {}, -1}, TCase{{1}, {}, 6}, TCase{{1, 2}, {0}, -1}}) {
    TAnalysisInfo Info;
    Info.SetMyOriTreeList(std::make_unique<TTreeList>());
    auto T = std::make_unique<TTreeData>(5, false, false, false);
    for (int32_t k : c.Dups) T->SetIsGeneDupEvent(5 + k, true);
    for (int32_t k : c.Specs) T->SetIsSpeciationEvent(5 + k, true);
    Info.MyOriTreeList->Add(std::move(T));
    Info.SetGeneDupsRootIndex(c.Root);
    const TGeneDupDisplay D = PrepareGeneDupDisplay(Info);
    EXPECT_TRUE(D.ShowGeneDupMarkers) << "markers are on even without duplications";
    EXPECT_EQ(D.NumGeneDups, static_cast<int32_t>(c.Dups.size()));
    EXPECT_EQ(Info.NumGeneDups(), D.NumGeneDups);
    EXPECT_EQ(Info.NumSpeciations(), static_cast<int32_t>(c.Specs.size()));
    EXPECT_EQ(D.HasGeneDups, !c.Dups.empty());
    EXPECT_EQ(D.HasSpeciations, !c.Specs.empty());
    EXPECT_EQ(D.ShowSpeciationMarkers, !c.Specs.empty());
    EXPECT_EQ(D.RootIndex, c.Root);
  }
  TAnalysisInfo Empty;
  EXPECT_THROW(PrepareGeneDupDisplay(Empty), EZovaError);
}

}  // namespace
}  // namespace zova

/*
 * Checks how a distance pack gathers flags and what it derives from them: model names, citations,
 * capability answers, a state listing and a binary session record. Packs are made either from
 * "name=value" option lines, through Build, or flag by flag, through WithFlags; Flags then reads
 * back the part in use, in order. The session tests compare what a pack writes with bytes
 * assembled independently by RecordBytes, then damage such bytes and expect a refusal that leaves
 * the reading pack as it was. Tests that touch the global IsDeveloper switch put it back, because
 * it outlives a single test.
 */
#include "analysis/dist_pack.h"

#include <gtest/gtest.h>

#include <sstream>

#include "analysis/citation_keys.h"
#include "analysis_test_support.h"
#include "common/errors.h"
#include "common/zova_switches.h"
#include "platform/recording_dialogs.h"

namespace zova {
namespace {

using test_analysis::TBytes;

// Only the first Where slots belong to the set, so the fixed array is cut there. Comparing the
// result checks the order of insertion as well as the membership.
std::vector<TDistType> Flags(const TDistPack& p) {
  return std::vector<TDistType>(p.DistType.begin(), p.DistType.begin() + p.Where);
}

// Lines keep their order in the option list. Coding is passed apart from them because it describes
// the data, not a choice the user made, and it can change the flags that result.
TDistPack Build(TDistTreeDlgOption Kind, std::initializer_list<std::string> Lines, bool Coding = false) {
  TStringList options;
  for (const std::string& l : Lines) options.Add(l);
  TDistPack p;
  p.ConstructPack(Kind, options, Coding);
  return p;
}

// Bypasses the option parser, so a test can hold combinations that no set of option lines has to
// produce.
TDistPack WithFlags(std::initializer_list<TDistType> Types) {
  TDistPack p;
  for (TDistType t : Types) p.AddType(t);
  return p;
}

// Adding a flag twice succeeds but leaves Where at 1. Replace reports false when the old flag is
// absent, yet still adds the new one, so gdGamma ends up after gdAmino. An empty pack answers true
// for gdNone, which is also what GetNext returns at the end of the walk. Clear restores defaults
// (BootReps 1000) but keeps RandSeed.
TEST(DistPackTest, FlagSet) {
  TDistPack p;
  EXPECT_FALSE(p.GetIsValid());
  EXPECT_TRUE(p.DoesContain(gdNone));
  EXPECT_TRUE(p.AddType(gdOneNuc));
  EXPECT_TRUE(p.AddType(gdOneNuc));
  EXPECT_EQ(p.Where, 1);
  EXPECT_TRUE(p.Replace(gdOneNuc, gdAmino));
  EXPECT_EQ(p.DistType[0], gdAmino);
  EXPECT_FALSE(p.Replace(gdNone, gdGamma));
  EXPECT_EQ(Flags(p), (std::vector<TDistType>{gdAmino, gdGamma}));
  p.Unwind();
  EXPECT_EQ(p.GetNext(), gdAmino);
  EXPECT_EQ(p.GetNext(), gdGamma);
  EXPECT_EQ(p.GetNext(), gdNone);
  EXPECT_EQ(p.Where, 2);
  p.RandSeed = 7;
  p.GammaParameter = 2;
  p.BootReps = 5;
  p.Clear();
  EXPECT_EQ(p.Where, 0);
  EXPECT_EQ(p.GammaParameter, 0);
  EXPECT_EQ(p.BootReps, 1000);
  EXPECT_EQ(p.RandSeed, 7);
}

// Every slot taken: a new flag is refused with an error, nothing is written past the slots.
TEST(DistPackTest, FullPackRefusesANewFlag) {
  // The slots are filled directly, since repeated AddType calls with one flag would never take
  // more than one slot. A flag already present is still accepted when the pack is full; only a new
  // one throws, and Where stays unchanged.
  TDistPack p;
  for (int32_t i = 0; i < TDistPack::MaxDistTypes; ++i) p.DistType[static_cast<size_t>(i)] = gdOneNuc;
  p.Where = TDistPack::MaxDistTypes;
  EXPECT_TRUE(p.AddType(gdOneNuc));
  EXPECT_THROW(p.AddType(gdAmino), EZovaError);
  EXPECT_EQ(p.Where, TDistPack::MaxDistTypes);
  EXPECT_EQ(p.GetNext(), gdNone);
}

// One method name yields two flags here: the model gdIna and the correction gdJukesCantor. The
// ratio line goes to InaRValue, and the flag order follows the scope, the data kind, then the
// method.
TEST(DistPackTest, ConstructPackCodonModifiedNeiGojobori) {
  TDistPack p =
      Build(dtdoPairwiseDist,
            {"Substitutions Type=Syn-Nonsynonymous", "Model/Method=Modified Nei-Gojobori method (Jukes-Cantor)",
             "Fixed Transition/Transversion Ratio=2", "Genetic Code Table=Vertebrate Mitochondrial"});
  EXPECT_EQ(Flags(p), (std::vector<TDistType>{gdPairwise, gdThreeNuc, gdSynNonSyn, gdIna, gdJukesCantor}));
  EXPECT_EQ(p.GetDistModel(), gdIna);
  EXPECT_EQ(p.GetDistCorrection(), gdJukesCantor);
  EXPECT_TRUE(p.NeedsFixedRValue());
  EXPECT_EQ(p.InaRValue, 2.0);
  EXPECT_EQ(p.GeneticCode, "Vertebrate Mitochondrial");
  EXPECT_TRUE(p.CanComputeAnalyticalVar());
}

TEST(DistPackTest, ConstructPackOptionsAndDefaults) {
  // The same option line gives an extra gdThreeNuc, ahead of gdAmino, when the data are coding:
  // the codons are to be translated.
  EXPECT_EQ(Flags(Build(dtdoPairwiseDist, {"Substitutions Type=Amino acid"})),
            (std::vector<TDistType>{gdPairwise, gdAmino}));
  EXPECT_EQ(Flags(Build(dtdoPairwiseDist, {"Substitutions Type=Amino acid"}, true)),
            (std::vector<TDistType>{gdPairwise, gdThreeNuc, gdAmino}));

  // The rates text has stray blanks around it and a lower-case spelling and still sets both
  // gdGamma and gdInvar. A gamma parameter that is no number becomes -1 instead of raising an
  // error.
  TDistPack g =
      Build(dtdoNJTree, {"Substitutions Type=Nucleotide", "Model/Method=Tamura-Nei model",
                         "Rates among Sites=  gamma distributed with invariant sites (g+i) ", "Gamma Parameter=x",
                         "No of Discrete Gamma Categories=5", "Pattern among Lineages=Different (Heterogeneous)"});
  EXPECT_TRUE(g.DoesContain(gdGamma));
  EXPECT_TRUE(g.DoesContain(gdInvar));
  EXPECT_TRUE(g.DoesContain(gdHetero));
  EXPECT_EQ(g.GammaParameter, -1);
  EXPECT_EQ(g.NoOfGammaCategories, 5);
  EXPECT_EQ(g.GeneticCode, "Standard");  // the active code table, none loaded

  // gdNoOfDiff comes from the kind of analysis; no option line names it.
  TDistPack c = Build(dtdoCompositionDistance, {"Substitutions Type=Nucleotide"});
  EXPECT_EQ(Flags(c), (std::vector<TDistType>{gdCompositionDistance, gdNoOfDiff, gdOneNuc}));

  // The seeds are drawn at random, so one run could pass by luck; twenty make a value outside the
  // range likelier to show. Bootstrap seeds lie in 0 to 99, Monte Carlo seeds below 1000. A
  // replicate count of "abc" becomes -1, as with the gamma parameter.
  for (int run = 0; run < 20; ++run) {
    TDistPack b = Build(dtdoPairwiseDist, {"Variance Estimation Method=Bootstrap method", "Bootstrap Replicates=500"});
    EXPECT_TRUE(b.DoesContain(gdBootstrapVar));
    EXPECT_EQ(b.BootReps, 500);
    EXPECT_GE(b.RandSeed, 0);
    EXPECT_LT(b.RandSeed, 100);
    TDistPack m = Build(dtdoDisparityIndexTest, {"No. of Monte Carlo Replications=abc"});
    EXPECT_TRUE(m.DoesContain(gdMonteCarloTest));
    EXPECT_EQ(m.BootReps, -1);
    EXPECT_LT(m.RandSeed, 1000);
  }
  EXPECT_FALSE(Build(dtdoPairwiseDist, {"Variance Estimation Method=None"}).DoesContain(gdMonteCarloTest));

  TDistPack s = Build(dtdoSelectionZTest, {"Scope=Average within Groups",
                                           "Test Hypothesis (HA: alternative)=Positive selection (HA: dN  > dS)"});
  EXPECT_EQ(Flags(s), (std::vector<TDistType>{gdZSelectionTest, gdWithinGroupMean, gdPosSelTest}));
}

// The result does not say whether a flag was added: "Nucleotide" returns false although gdOneNuc
// is now in the pack. A method name returns true and may add several flags, and its lower-case
// spelling returns false.
TEST(DistPackTest, AddTypeByStrResult) {
  TDistPack p;
  EXPECT_FALSE(p.AddTypeByStr("Nucleotide", false));  // a data kind only
  EXPECT_TRUE(p.DoesContain(gdOneNuc));
  EXPECT_TRUE(p.AddTypeByStr("Nei-Gojobori method (Proportion)", false));
  EXPECT_TRUE(p.DoesContain(gdNeiGojobori));
  EXPECT_TRUE(p.DoesContain(gdPropDist));
  EXPECT_FALSE(p.AddTypeByStr("nei-gojobori method (proportion)", false));
}

// Names are put together from parts: data kind, model, rate and pattern notes in parentheses, then
// the substitution component. The p-distance name ends in a blank, which is why the full
// description has two blanks before "[Pairwise distances]". The acronym is "d" in general and "dS"
// once gdSynOnly is set.
TEST(DistPackTest, NamesOfNucleotideAminoAndCodonPacks) {
  TDistPack n = WithFlags({gdOneNuc, gdTamuraNei, gdGamma, gdHetero, gdPairwise});
  EXPECT_EQ(n.GetNameWithoutDistComponent(), "Nucleotide: Tamura-Nei (Gamma,Heterogeneous)");
  n.AddType(gdNucTsOnly);
  EXPECT_EQ(n.GetName(), "Nucleotide: Tamura-Nei (Gamma,Heterogeneous) (transitional substitutions only)");
  EXPECT_EQ(n.GetAcronym(), "d");
  EXPECT_EQ(n.GetMethodCitation(), citation::TamuraNei);
  EXPECT_EQ(n.GetPatternAssumption(), "heterogeneous");

  TDistPack a = WithFlags({gdAmino, gdPoisson, gdHetero});
  EXPECT_EQ(a.GetName(), "Amino: Poisson correction (Heterogeneous)");
  EXPECT_EQ(a.GetSimpleName(), "Poisson correction");

  TDistPack c = WithFlags({gdThreeNuc, gdSynNonSyn, gdNeiGojobori, gdJukesCantor, gdSynOnly});
  EXPECT_EQ(c.GetAcronym(), "dS");
  EXPECT_EQ(c.GetName(), "Codon: Nei-Gojobori (Jukes-Cantor) [synonymous substitutions]");
  EXPECT_EQ(c.GetMethodCitation(), citation::NeiGojobori);

  EXPECT_EQ(WithFlags({gdCompositionDistance, gdOneNuc, gdNoOfDiff}).GetMethodCitation(), "None");
  EXPECT_EQ(WithFlags({gdOneNuc, gdREV}).GetSimpleName(), "General Time Reversible");
  EXPECT_EQ(WithFlags({gdOneNuc, gdPropDist}).GetName(), "Nucleotide: p-distance ");

  TDistPack b = WithFlags({gdOneNuc, gdPropDist, gdPairwise, gdBootstrapVar});
  b.BootReps = 500;
  b.RandSeed = 42;
  EXPECT_EQ(b.GetFullDescription(),
            "Nucleotide: p-distance  [Pairwise distances] Standard Error estimated by bootstrap method "
            "(Replications = 500 and random number seed = 42)");
  EXPECT_EQ(b.GetGeneticCode(), "N/A");
}

// A flag without a name gives an empty string and a dialog, but in developer mode the lookup
// throws instead, with the technical part of the message alone. The final count is still one, so
// the later lookups added no dialog.
TEST(DistPackTest, MissingNameOrCitationCase) {
  TScopedRecordingDialogs dialogs;
  EXPECT_EQ(DistCorrectionName(gdFelsenstein81), "");
  const auto shown = dialogs.Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Msg,
            "ZOVA has encountered an error in retrieving a citation for your caption.\n"
            "Please report this to the authors by the bug report form on our webpage.\n"
            "Technical Info: TDistPack.DistCorrectionName; The value \"gdFelsenstein81\" : TDistType was not found "
            "(missing case?)");
  EXPECT_EQ(DistModelName(gdSynOnly), "");
  IsDeveloper = true;
  try {
    DistModelCitation(gdKimura2para);
    ADD_FAILURE();
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(),
                 "TDistPack.GetMethodCitation.DistModelName; The value \"gdKimura2para\" : TDistType was not found "
                 "(missing case?)");
  }
  IsDeveloper = false;
  EXPECT_EQ(DistCorrectionCitation(gdGlobalPara), "");
  EXPECT_EQ(dialogs.Shown().size(), 1u);
}

// Many of these cases differ from a neighbour in one respect. HKY allows gamma with invariant
// sites for dtdoMLTree but not for dtdoMLModelTestIQTree; equal input allows pattern heterogeneity
// until gdCommonSites joins it. In the last case the bootstrap wins although the Monte Carlo flag
// was added first.
TEST(DistPackTest, Capabilities) {
  EXPECT_TRUE(WithFlags({gdOneNuc, gdMCL}).CanCorrectForGammaRates());
  EXPECT_FALSE(WithFlags({gdOneNuc, gdPropDist}).CanCorrectForGammaRates());
  EXPECT_TRUE(WithFlags({gdOneNuc, gdHKY}).CanCorrectForGammaRatesPlusInv(dtdoMLTree));
  EXPECT_FALSE(WithFlags({gdOneNuc, gdHKY}).CanCorrectForGammaRatesPlusInv(dtdoMLModelTestIQTree));
  EXPECT_FALSE(WithFlags({gdOneNuc, gdHKY}).CanCorrectForOnlyGammaRates());
  EXPECT_FALSE(WithFlags({gdOneNuc, gdLogDet, gdNucRatioTsTv}).CanCorrectForPatternHeterogeneity());
  EXPECT_FALSE(WithFlags({gdAmino, gdEqualInput, gdCommonSites}).CanCorrectForPatternHeterogeneity());
  EXPECT_TRUE(WithFlags({gdAmino, gdEqualInput}).CanCorrectForPatternHeterogeneity());
  EXPECT_FALSE(WithFlags({gdPairwise, gdOneNuc, gdKimura2para, gdHetero}).CanComputeAnalyticalVar());
  EXPECT_FALSE(WithFlags({gdOverallMean, gdOneNuc, gdKimura2para}).CanComputeAnalyticalVar());
  EXPECT_FALSE(WithFlags({gdPairwise, gdSynNonSyn, gdPBL, gdNoOf4FoldSites}).CanComputeAnalyticalVar());
  EXPECT_FALSE(WithFlags({gdSyn4Fold}).CanComputeVar());
  EXPECT_FALSE(WithFlags({gdLogDet}).CanSeparateTsTv());
  EXPECT_FALSE(WithFlags({gdPBL}).IsNeiGojoboriType());
  EXPECT_EQ(WithFlags({gdSynNonSyn, gdZSelectionTest}).GetSelectionTestType(), gdZSelectionTest);
  EXPECT_EQ(WithFlags({gdAmino, gdZSelectionTest}).GetSelectionTestType(), gdNone);
  EXPECT_EQ(WithFlags({gdMonteCarloTest, gdBootstrapVar}).GetVarType(), gdBootstrapVar);
}

// The gamma parameter is rounded to one decimal and then printed with four, so 1.2345 reads
// 1.2000. True is written as -1, slot numbers start at 0, and the unset InaRValue shows as -1.
TEST(DistPackTest, StateList) {
  TDistPack p = WithFlags({gdOneNuc, gdKimura2para, gdPairwise});
  p.GammaParameter = 1.2345;
  const TStringList lines = p.StateToStringList("");
  EXPECT_EQ(lines[0], "TDistPack=MyName");
  EXPECT_TRUE(lines.Contains("GammaParameter=1.2000"));
  EXPECT_TRUE(lines.Contains("InaRValue=-1.0000"));
  EXPECT_TRUE(lines.Contains("DistModel=gdKimura2para"));
  EXPECT_TRUE(lines.Contains("DistType[1]=gdKimura2para"));
  EXPECT_TRUE(lines.Contains("[GeneticCode=N/A"));
  EXPECT_TRUE(lines.Contains("IsValid=-1"));
  EXPECT_FALSE(lines.Contains("NoOfGammaCategories=0"));
}

// ---- Session record ----

TBytes RecordBytes(int32_t Version, std::initializer_list<TDistType> Types, const std::string& Code) {
  // Layout: 4 bytes of version, one byte for each of the 201 slots, two 8-byte reals, then
  // replicates, seed and flag count at 4 bytes each. The code name follows only from version 2 on.
  // Unused slots are zero.
  TBytes b;
  b.I(Version);
  std::string slots(TDistPack::MaxDistTypes, '\0');
  size_t i = 0;
  for (TDistType t : Types) slots[i++] = static_cast<char>(t);
  b.s += slots;
  b.D(0.5);
  b.D(2.0);
  b.I(500);
  b.I(42);
  b.I(static_cast<int32_t>(Types.size()));
  if (Version > 1) b.S(Code);
  return b;
}

// The values set here must equal the constants in RecordBytes (0.5, 2.0, 500, 42), or the byte
// comparison fails.
TEST(DistPackSessionTest, WritesTheLayoutAndReadsItBack) {
  TDistPack p = WithFlags({gdPairwise, gdOneNuc, gdTamuraNei});
  p.GammaParameter = 0.5;
  p.InaRValue = 2.0;
  p.BootReps = 500;
  p.RandSeed = 42;
  p.GeneticCode = "Standard";
  std::ostringstream out;
  p.WriteToFile(out);
  EXPECT_EQ(out.str(), RecordBytes(2, {gdPairwise, gdOneNuc, gdTamuraNei}, "Standard").s);

  std::istringstream in(out.str());
  TDistPack q;
  q.ReadFromFile(in);
  EXPECT_EQ(Flags(q), Flags(p));
  EXPECT_EQ(q.GeneticCode, "Standard");
  EXPECT_EQ(q.RandSeed, 42);
  EXPECT_EQ(q.InaRValue, 2.0);
}

// The trailing "next" shows that the reader stops exactly where a version 1 record ends. The
// pack's own code name stays, as the record has none to replace it.
TEST(DistPackSessionTest, VersionOneHasNoCodeName) {
  std::istringstream in(RecordBytes(1, {gdAmino, gdPoisson}, "").s + "next");
  TDistPack q;
  q.GeneticCode = "kept";
  q.ReadFromFile(in);
  EXPECT_EQ(Flags(q), (std::vector<TDistType>{gdAmino, gdPoisson}));
  EXPECT_EQ(q.GeneticCode, "kept");
  std::string rest;
  in >> rest;
  EXPECT_EQ(rest, "next");
}

// In order: an unknown version; a bad byte in slot 5, refused though only slot 0 is in use; a flag
// count of 255 at offset 4 + 201 + 16 + 8 = 229, more than the slots; a name length of 5000 with
// no text behind it; a cut inside the name; a cut inside the slots. The pack starts with contents
// of its own, so a reader that assigned fields before the whole record had passed would be caught.
TEST(DistPackSessionTest, DamagedRecordsAreRefusedAndChangeNothing) {
  std::vector<std::string> damaged;
  damaged.push_back(RecordBytes(3, {gdAmino}, "x").s);
  TBytes badSlot = RecordBytes(2, {gdAmino}, "x");
  badSlot.s[4 + 5] = static_cast<char>(200);
  damaged.push_back(badSlot.s);
  TBytes badWhere = RecordBytes(2, {gdAmino}, "x");
  badWhere.s.replace(4 + 201 + 16 + 8, 4, std::string("\xff\x00\x00\x00", 4));
  damaged.push_back(badWhere.s);
  TBytes longName = RecordBytes(2, {gdAmino}, "");
  longName.s.resize(longName.s.size() - 4);
  longName.I(5000);
  damaged.push_back(longName.s);
  const std::string whole = RecordBytes(2, {gdAmino}, "Standard").s;
  damaged.push_back(whole.substr(0, whole.size() - 3));
  damaged.push_back(whole.substr(0, 100));
  for (const std::string& bytes : damaged) {
    TDistPack q = WithFlags({gdOneNuc});
    q.GeneticCode = "before";
    test_analysis::ExpectDamaged(bytes, [&q](std::istream& In) { q.ReadFromFile(In); });
    EXPECT_EQ(Flags(q), std::vector<TDistType>{gdOneNuc});
    EXPECT_EQ(q.GeneticCode, "before");
  }
}

// The length is checked before the first byte goes out, so a refused pack leaves no partial record
// in the stream.
TEST(DistPackSessionTest, OverlongCodeNameIsNotWritten) {
  TDistPack p;
  p.GeneticCode = std::string(TDistPack::MaxGeneticCodeLength + 1, 'c');
  std::ostringstream out;
  EXPECT_THROW(p.WriteToFile(out), EFileError);
  EXPECT_TRUE(out.str().empty());
}

}  // namespace
}  // namespace zova

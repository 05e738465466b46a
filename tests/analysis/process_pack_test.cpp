/*
 * Exercises the pack that describes one requested analysis: a bounded list of process types plus
 * name=value settings. The tests fill a pack directly or through MakePack, then ask the questions
 * that depend on its types, its settings or the currently active data. Active data is shared state
 * outside the pack, so tests that depend on it hold a TScopedActiveData while asking. Refused
 * additions, defaults for absent settings, copying and the notification on destruction are covered
 * as well.
 */
#include "analysis/process_pack.h"

#include <gtest/gtest.h>

#include "analysis/analysis_host.h"
#include "analysis/analysis_kinds_text.h"
#include "analysis_test_support.h"
#include "common/errors.h"
#include "common/zova_switches.h"

namespace zova {
namespace {

using test_analysis::MakePack;
using test_analysis::TScopedActiveData;

TEST(ProcessPackTest, NewPackIsEmpty) {
  TProcessPack p;
  EXPECT_EQ(p.Count(), 0);
  EXPECT_EQ(p.NumProcessTypes, 0);
  EXPECT_FALSE(p.HasProcessType(ppNone));
  // The two queries treat unused slots differently. ContainsProcessType also sees the ppNone in
  // slots past the count, while HasProcessType does not.
  EXPECT_TRUE(p.ContainsProcessType(ppNone));
  EXPECT_EQ(p.ProcessImageIndex, -1);
  EXPECT_FALSE(p.HasProcessTypeInSet(ProcessTypesThatRequireSequenceAlignment()));
}

TEST(ProcessPackTest, TypesFromNames) {
  TProcessPack p;
  EXPECT_FALSE(p.TryAddProcessTypeFromString("ppNoSuchThing"));
  // Differs from the accepted "ppDistEst" in letter case alone, so names must match exactly; a
  // refused name leaves the count at 0.
  EXPECT_FALSE(p.TryAddProcessTypeFromString("ppdistest"));
  EXPECT_EQ(p.NumProcessTypes, 0);
  EXPECT_TRUE(p.TryAddProcessTypeFromString("ppDistEst"));
  EXPECT_EQ(p.NumProcessTypes, 1);
  EXPECT_EQ(p.ProcessType[0], ppDistEst);
}

// A full pack refuses a further type instead of writing past its slots, and
// still reports its true count.
TEST(ProcessPackTest, FullPackRefusesAFurtherType) {
  TProcessPack p;
  // Duplicates are not merged: each repeated ppInfer takes a slot of its own, which is how the
  // pack fills up.
  for (int i = 0; i < TProcessPack::MaxProcessTypes; ++i) p.AddProcessType(ppInfer);
  EXPECT_EQ(p.Count(), TProcessPack::MaxProcessTypes);
  // With every slot taken, no ppNone is left to be found.
  EXPECT_FALSE(p.ContainsProcessType(ppNone));
  // Adding by value raises when full, whereas adding by name returns false; callers have to handle
  // the two differently.
  EXPECT_THROW(p.AddProcessType(ppML), EZovaError);
  EXPECT_FALSE(p.TryAddProcessTypeFromString("ppML"));
  EXPECT_EQ(p.NumProcessTypes, TProcessPack::MaxProcessTypes);
  EXPECT_FALSE(p.HasProcessType(ppML));
}

TEST(ProcessPackTest, KeyValueSettings) {
  TProcessPack p;
  // The text is split at its first equals sign, so later ones stay in the value: "Model/Method"
  // and "a=b".
  p.AddKeyValuePairSetting("Model/Method=a=b");
  EXPECT_EQ(p.Settings.Values("Model/Method"), "a=b");
  p.AddKeyValuePairSetting("no equals sign");
  EXPECT_EQ(p.Settings.Values(""), "no equals sign");
  // This call removes the entry: afterwards the name has no index.
  p.AddKeyValuePairSetting("Model/Method", "");
  EXPECT_EQ(p.Settings.IndexOfName("Model/Method"), -1);
  // Ten characters over the limit are cut off silently; the setting is still stored.
  p.AddKeyValuePairSetting("Long=" + std::string(TProcessPack::MaxSettingValueLength + 10, 'x'));
  EXPECT_EQ(p.Settings.Values("Long").size(), TProcessPack::MaxSettingValueLength);
}

TEST(ProcessPackTest, DataQuestions) {
  // One pack serves all the blocks below, so a changed answer comes from the active data, not from
  // the types. Each block ends the life of its data before the next one sets its own.
  auto p = MakePack({ppDistEst, ppPairTaxa});
  {
    TScopedActiveData d(TScopedActiveData::Coding);
    EXPECT_TRUE(p->UseSequenceData());
    EXPECT_TRUE(p->HasCodonData());
    // Coding data counts as amino acid data too, whereas plain nucleotide data does not.
    EXPECT_TRUE(p->HasAminoAcidData());
    EXPECT_EQ(p->DataTypeString(), "coding");
  }
  {
    TScopedActiveData d(TScopedActiveData::Nucleotide);
    EXPECT_FALSE(p->HasAminoAcidData());
    EXPECT_EQ(p->DataTypeString(), "nucleotide");
    // A request without a sequence-analysis type does not use the sequences.
    EXPECT_FALSE(MakePack({ppNJ})->UseSequenceData());
  }
  {
    TScopedActiveData d(TScopedActiveData::Amino);
    EXPECT_EQ(p->DataTypeString(), "protein");
  }
  {
    TScopedActiveData d(TScopedActiveData::Distance);
    EXPECT_FALSE(p->UseSequenceData());
    EXPECT_TRUE(p->UseDistanceData());
    EXPECT_EQ(p->DataTypeString(), "distances");
  }
  TScopedActiveData none(TScopedActiveData::None);
  EXPECT_EQ(p->DataTypeString(), "");
  // The message is compared as well as the type, hence try and catch; FAIL is reached if Needs
  // returns. The caller's word is placed in the sentence unchanged.
  try {
    p->Needs("Coding");
    FAIL();
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "ZOVA needs Coding data to perform this analysis");
  }
}

TEST(ProcessPackTest, NeedsTree) {
  EXPECT_TRUE(MakePack({ppVelocronBLens})->NeedsTree());
  EXPECT_TRUE(MakePack({ppAncSeq, ppMP})->NeedsTree());
  auto ml = MakePack({ppInfer, ppML});
  // Inferring an ML tree needs no tree by its types alone; the setting added next, which takes the
  // initial tree from a file, changes the answer.
  EXPECT_FALSE(ml->NeedsTree());
  ml->AddKeyValuePairSetting("Initial Tree for ML", "Use tree from file");
  EXPECT_TRUE(ml->NeedsTree());
  // A pack without types raises instead of answering false.
  EXPECT_THROW(MakePack({})->NeedsTree(), EZovaError);
  EXPECT_TRUE(MakePack({ppInfer, ppVcdtBlens})->NeedsTreeFileOnly());
  EXPECT_FALSE(MakePack({ppVcdtLs})->NeedsTreeFileOnly());
}

TEST(ProcessPackTest, TypedGetters) {
  TProcessPack p;
  // Absent settings give a default: 20 for the rate ratio, -1 for the filter and the clock level.
  // Bootstrap replicates have none, so reading them raises a conversion error.
  EXPECT_EQ(p.MaxRateRatio(), 20.0L);
  EXPECT_EQ(p.MLSearchFilter(), -1.0L);
  EXPECT_EQ(p.GetClockLevel(), clUnknown);
  EXPECT_EQ(p.ClockLevel(), -1);
  EXPECT_EQ(p.GetClockType(), ctUnknown);
  EXPECT_THROW(p.GetBootVarReps(), EConvertError);

  p.AddKeyValuePairSetting("Branch Swap Filter", "Moderate");
  EXPECT_EQ(p.MLSearchFilter(), 0.7L);
  // This choice yields -1, the same answer as no setting at all.
  p.AddKeyValuePairSetting("Branch Swap Filter", "Very weak");
  EXPECT_EQ(p.MLSearchFilter(), -1.0L);
  p.AddKeyValuePairSetting("Max Relative Rate Ratio", "12.5");
  EXPECT_EQ(p.MaxRateRatio(), 12.5L);
  // A present but unreadable number raises; the default of 20 covers absence, not bad text.
  p.AddKeyValuePairSetting("Max Relative Rate Ratio", "twelve");
  EXPECT_THROW(p.MaxRateRatio(), EZovaError);
  // This text is read as 0 replicates rather than refused as a non-number.
  p.AddKeyValuePairSetting("Bootstrap Replicates", "Not Applicable");
  EXPECT_EQ(p.GetBootVarReps(), 0);
  p.AddKeyValuePairSetting("Bootstrap Replicates", "500");
  EXPECT_EQ(p.GetBootVarReps(), 500);

  p.AddKeyValuePairSetting("Clock Stringency Type", "Few clocks (merge clock rates on 2 StdErrors)");
  EXPECT_EQ(p.GetClockLevel(), clTwoStdErr);
  EXPECT_EQ(p.ClockLevel(), 2);
  // The stringency setting from above is still stored, yet the level drops from 2 to 0: a global
  // clock type takes precedence over it.
  p.AddKeyValuePairSetting("Clock Type", "Global clocks");
  EXPECT_EQ(p.ClockLevel(), 0);
  EXPECT_EQ(p.GetClockType(), ctGlobal);
  p.AddKeyValuePairSetting("Calibrations File (optional)", "cal.txt");
  EXPECT_EQ(p.GetCalibrationFile(), "cal.txt");
}

TEST(ProcessPackTest, ProposeFileName) {
  TScopedActiveData d(TScopedActiveData::Nucleotide);
  auto p = MakePack({ppDistEst, ppPairTaxa});
  EXPECT_EQ(p->ProposeFileName(""), "distance_estimation_pairwise_nucleotide");
  // A given name replaces the data type at the end, and its space becomes an underscore.
  EXPECT_EQ(p->ProposeFileName("my run"), "distance_estimation_pairwise_my_run");
  // This analysis keeps the space in the given name, unlike the previous one.
  EXPECT_EQ(MakePack({ppAncSeq, ppML, ppEpML})->ProposeFileName("x y"), "evolutionary_probabilities_x y");
  // Here the given name is not used at all; the result is fixed.
  EXPECT_EQ(MakePack({ppInfer, ppMP, ppFindClones})->ProposeFileName("z"), "find_clones_SNV");
  EXPECT_EQ(MakePack({})->ProposeFileName("z"), "ZOVA_result");
  // A type without a word still adds its separator.
  EXPECT_EQ(MakePack({ppAnalyzeUserTree, ppCalcBlens})->ProposeFileName("s"), "analyze_user_tree__s");
}

TEST(ProcessPackTest, StateListAndAssign) {
  auto src = MakePack({ppInfer, ppML});
  src->CommonName = "ML tree";
  src->ProcessImageIndex = 3;
  src->AddKeyValuePairSetting("Gaps/Missing Data", "Complete deletion");
  src->GroupsFileName = "groups.txt";
  src->TreeFileName = "tree.nwk";
  src->ContainsCodingNuc = true;
  const TStringList lines = src->StateToStringList("why");
  // The list has one ProcessType line per used slot. Settings, file names and the coding flag set
  // above do not appear in it.
  EXPECT_EQ(lines.ToVector(), (std::vector<std::string>{"TProcessPack=MyName", "Comment=why", "ProcessType[0]=ppInfer",
                                                        "ProcessType[1]=ppML", "ProcessImageIndex=3",
                                                        "ProcessParentImageIndex=-1", "CommonName=ML tree"}));

  // Starts with three types, one more than the source, so a leftover third slot would show in the
  // ContainsProcessType check below.
  auto dst = MakePack({ppDistEst, ppPairTaxa, ppSkipMinMax});
  dst->Assign(*src);
  EXPECT_EQ(dst->NumProcessTypes, 2);
  EXPECT_EQ(dst->Count(), 2);
  EXPECT_FALSE(dst->ContainsProcessType(ppSkipMinMax));
  EXPECT_EQ(dst->Settings.Values("Gaps/Missing Data"), "Complete deletion");
  EXPECT_EQ(dst->TreeFileName, "tree.nwk");
  // The groups file name is not carried over by Assign, although the tree file name is.
  EXPECT_EQ(dst->GroupsFileName, "");
  EXPECT_TRUE(dst->ContainsCodingNuc);
  EXPECT_EQ(dst->CommonName, "ML tree");
}

TEST(ProcessPackTest, FreeNotifyIsCalledWithThePack) {
  TProcessPack* seen = nullptr;
  auto p = std::make_unique<TProcessPack>();
  // Kept before the reset, because p no longer knows the address afterwards. The object is gone by
  // the comparison, so the pointers are compared but never dereferenced.
  TProcessPack* raw = p.get();
  p->FreeNotify = [&seen](TProcessPack& Sender) { seen = &Sender; };
  p.reset();
  EXPECT_EQ(seen, raw);
}

TEST(ProcessPackTest, WorkflowSettingsNeedPrototyperMode) {
  TProcessPack p;
  p.SetIsWorkflowPack(true);
  EXPECT_FALSE(p.IsGettingWorkflowSettings());
  // The switch is global to the process, so it is set back at the end to keep later tests
  // unaffected.
  IsPrototyper = true;
  EXPECT_TRUE(p.IsGettingWorkflowSettings());
  IsPrototyper = false;
}

}  // namespace
}  // namespace zova

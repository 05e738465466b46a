/*
 * Tests how the options dialog and the user's tree file turn into the settings of an analysis run.
 * GetAnalysisOptions fills the program-wide dialog, lets a script or the default choices answer
 * it, and copies the outcome into the TAnalysisInfo; GetUserTreeInput matches a tree file's taxa
 * with the active data and prunes, asks or opens the topology editor. The fixture registers global
 * state (active data, options dialog, message recorder) that must be undone after each test, while
 * single tests swap in an event pump or an editor factory and take it out again.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "scratch_dir.h"
#include "analysis/analysis_info.h"
#include "analysis/analysis_pref_dialog.h"
#include "analysis/analysis_prefs.h"
#include "analysis/analysis_settings.h"
#include "analysis/analysis_summary.h"
#include "analysis/dist_pack.h"
#include "analysis/tree_input_editor.h"
#include "analysis/tree_pack.h"
#include "common/errors.h"
#include "common/zova_switches.h"
#include "data/data_services.h"
#include "data/input_seq_data.h"
#include "platform/recording_dialogs.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

// Four taxa of nucleotide data (coding or not) as the active data, and a
// dialog without a window over a settings file of its own as the
// program-wide options dialog.
class AnalysisOptionsTest : public ::testing::Test {
 protected:
  // The two switches are program-wide, so they are set to a known state each time. The dialog is
  // registered by raw pointer and stays owned by the fixture.
  void SetUp() override {
    Folder = Scratch.Path();
    IsPrototyper = false;
    IsSessionTest = false;
    Dialog = std::make_unique<THeadlessAnalysisPrefDialog>((Folder / "AnalysisSettings.json").string());
    SetAnalysisPrefDlg(Dialog.get());
  }
  void TearDown() override {
    // Unregistered before the fixture's members are destroyed, or the global pointer would outlive
    // the dialog.
    SetAnalysisPrefDlg(nullptr);
    FreeActiveSeqData();
  }
  // Puts in four taxa of 12 bases, t1 to t4, which the tree files in the tests below refer to by
  // name. The coding flag decides whether codon positions and codon tests are on offer.
  void UseData(bool Coding) {
    FreeActiveSeqData();
    auto d = TD_InputSeqData::CreateWithoutGUI();
    d->SetIsNuc(true);
    d->SetIsCoding(Coding);
    d->AddTaxon("t1", "ATGAAACCCGGG");
    d->AddTaxon("t2", "ATGAAACCTGGG");
    d->AddTaxon("t3", "ATGAAGCCTGGA");
    d->AddTaxon("t4", "ATGCAGCCTGGA");
    SetActiveSeqData(std::move(d));
  }
  std::string WriteFile(const std::string& Name, const std::string& Text) {
    const std::string Path = (Folder / Name).string();
    // The temporary stream closes at the end of this statement, so the text is written out before
    // the path is returned.
    std::ofstream(Path) << Text;
    return Path;
  }

  // Declared first and so destroyed last, after Dialog, whose settings file lies in this folder.
  test::TTempDir Scratch;  // this test's own folder, removed with the fixture
  std::filesystem::path Folder;
  std::unique_ptr<THeadlessAnalysisPrefDialog> Dialog;
  TScopedRecordingDialogs Dialogs;
};

TEST_F(AnalysisOptionsTest, DistanceTreeOptionsBecomeTheRunSettings) {
  UseData(true);
  TProcessPack pack;
  TAnalysisInfo info(dtdoNJTree, &pack);
  ASSERT_TRUE(info.GetAnalysisOptions(dtdoNJTree));
  for (dsoDataSubsetOption o : {dsoDistMap, dsoUseNuc, dsoUse1stPos, dsoUse2ndPos, dsoUse3rdPos, dsoUseNonCod,
                              dsoPairwiseDeletion})
    EXPECT_TRUE(info.SubsetOptions.Contains(o)) << o;
  EXPECT_FALSE(info.SubsetOptions.Contains(dsoParsimMap));
  EXPECT_TRUE(info.MyDistPack->DoesContain(gdPairwise));
  EXPECT_TRUE(info.MyDistPack->DoesContain(gdMCL));
  EXPECT_TRUE(info.MyTreePack->DoesContain(ttNJ));
  EXPECT_EQ(info.AnalysisPrefsChosen()[0], "Analysis ====================");

  // The typed settings now belong to the descriptor; the dialog keeps none of them.
  EXPECT_TRUE(info.HasStringSetting("Model/Method"));
  EXPECT_EQ(info.GetStringSetting("Model/Method"), "Maximum Composite Likelihood");
  EXPECT_TRUE(info.HasIntegerSetting("Number of Threads"));
  EXPECT_TRUE(Dialog->Prefs().CurrentOptions().empty());
  // Only row 0 is left, the one that the loops over the grid in the tests below skip.
  EXPECT_EQ(Dialog->Prefs().GridRowCount(), 1);
  const std::pair<std::function<void()>, std::string> Errors[] = {
      {[&] { info.GetFloatSetting("Model/Method"); },
       "Expected a floating point value but \"Model/Method\" is not a floating point value"},
      {[&] { info.GetIntegerSetting("No such option"); },
       "The setting named \"No such option\" was not found in TAnalysisInfo"},
  };
  for (const auto& [call, message] : Errors) {
    // The first call names a setting of another type, the second one that does not exist; each
    // must throw its own message, and a call that returns reaches ADD_FAILURE.
    try {
      call();
      ADD_FAILURE() << message;
    } catch (const std::exception& e) {
      EXPECT_EQ(e.what(), message);
    }
  }
  // A second run sets the dialog up again from its remembered choices.
  TAnalysisInfo again(dtdoNJTree, &pack);
  ASSERT_TRUE(again.GetAnalysisOptions(dtdoNJTree));
  EXPECT_EQ(again.GetStringSetting("Model/Method"), "Maximum Composite Likelihood");
}

// The likelihood analyses whose dialog has a "Number of Threads" row run on
// the threads chosen there: the standard transition/transversion bias and
// substitution pattern as the gamma shape does.
TEST_F(AnalysisOptionsTest, TheThreadsChosenInTheDialogReachTheLikelihoodRun) {
  UseData(false);
  for (TDistTreeDlgOption kind : {dtdoMLTsTvBias, dtdoMLComputePattern, dtdoMLGammRates}) {
    SCOPED_TRACE(static_cast<int>(kind));
    bool rowShown = false;
    // Runs in place of the user. The row is looked up by name, so the test does not depend on its
    // number, and a null from ShownRow is passed over.
    Dialog->SetScript([&](TAnalysisPrefs& p) {
      for (int32_t r = 1; r < p.GridRowCount(); ++r) {
        TAnalysisSetting* row = p.ShownRow(r);
        if (row && row->GetName() == "Number of Threads" && row->GetIsApplicable()) {
          rowShown = true;
          p.SetIntegerValue(r, 2);
        }
      }
      return RunOkWithoutUser(p);
    });
    TProcessPack pack;
    TAnalysisInfo info(kind, &pack);
    ASSERT_TRUE(info.GetAnalysisOptions(kind));
    // GTEST_SKIP returns from the whole test, so the first kind without an applicable row ends the
    // loop for the others too.
    if (!rowShown) GTEST_SKIP() << "this machine offers one thread only";
    EXPECT_EQ(info.NumberOfThreads, 2);
  }
}

// Every kind whose dialog shows an editable "Number of Threads" row runs on
// the threads chosen there, the ancestral states (both forms) and the
// evolutionary probabilities among them: a row the run ignored would say
// what the run does not do.
TEST_F(AnalysisOptionsTest, EveryKindThatOffersTheThreadsRunsOnThem) {
  UseData(false);
  const std::string tree = WriteFile("threads.nwk", "((t1:1,t2:1):1,(t3:1,t4:1):1);\n");
  int32_t checked = 0;
  std::vector<int> unchecked;
  // Walks the enumeration by number up to dtdoVelocronCalibrations, so a kind added in between is
  // covered without touching this test.
  for (int k = 0; k <= static_cast<int>(dtdoVelocronCalibrations); ++k) {
    const auto kind = static_cast<TDistTreeDlgOption>(k);
    SCOPED_TRACE(k);
    bool rowShown = false;
    Dialog->SetScript([&](TAnalysisPrefs& p) {
      // The kinds that take the tree file chosen before the dialog.
      p.SetUserTreeFileName(tree);
      for (int32_t r = 1; r < p.GridRowCount(); ++r) {
        TAnalysisSetting* row = p.ShownRow(r);
        // Unlike the test above, a read-only row is passed over: it offers no choice that the run
        // could ignore.
        if (row && row->GetName() == "Number of Threads" && row->GetIsApplicable() && !row->GetIsReadOnly()) {
          rowShown = true;
          p.SetIntegerValue(r, 2);
        }
        if (row && row->GetName() == "User Tree File" && row->GetIsApplicable()) p.AcceptTreeFile(r, tree);
      }
      return RunOkWithoutUser(p);
    });
    TProcessPack pack;
    TAnalysisInfo info(kind, &pack);
    bool taken = false;
    try {
      taken = info.GetAnalysisOptions(kind);
    } catch (const std::exception&) {
      taken = false;  // a kind these data cannot take (codon tests, groups) shows no row either
    }
    if (!rowShown) continue;
    // Collected instead of failing at once, so that one run of the test names all such kinds.
    if (!taken) {
      unchecked.push_back(k);
      continue;
    }
    ++checked;
    EXPECT_EQ(info.NumberOfThreads, 2);
  }
  if (checked == 0) GTEST_SKIP() << "this machine offers one thread only";
  EXPECT_TRUE(unchecked.empty()) << "kinds that showed the row but took no options: "
                                 << ::testing::PrintToString(unchecked);
}

TEST_F(AnalysisOptionsTest, TaxonSetUpOnManyTaxaPumpsNoEvents) {
  FreeActiveSeqData();
  auto d = TD_InputSeqData::CreateWithoutGUI();
  d->SetIsNuc(true);
  for (int i = 0; i < 1500; ++i) d->AddTaxon("t" + std::to_string(i), "ACGTACGTAC", i < 10 ? "Outgroup" : "");
  SetActiveSeqData(std::move(d));
  int pumped = 0;
  // Counts each call of the program-wide pump. The callback refers to a local, so it is cleared
  // before the test ends.
  SetPendingEventsPump([&] { ++pumped; });
  TAnalysisInfo info(dtdoNJTree, nullptr);
  ASSERT_TRUE(info.GetAnalysisOptions(dtdoNJTree));
  info.SetupOutgroupMembers();
  SetPendingEventsPump({});
  EXPECT_EQ(pumped, 0);
  EXPECT_EQ(info.MyUsedOtuInfos.size(), 1500u);
}

TEST_F(AnalysisOptionsTest, ParsimonyAndCancelAndRetry) {
  UseData(false);
  TAnalysisInfo mp(dtdoMPTree, nullptr);
  ASSERT_TRUE(mp.GetAnalysisOptions(dtdoMPTree));
  EXPECT_TRUE(mp.SubsetOptions.Contains(dsoParsimMap));
  EXPECT_TRUE(mp.SubsetOptions.Contains(dsoUseNuc));
  EXPECT_FALSE(mp.SubsetOptions.Contains(dsoUseCodon));

  int shows = 0;
  // The first showing answers mrRetry, which brings the dialog up again; the second cancels. Two
  // shows and a false result prove that a retry counts neither as OK nor as Cancel.
  Dialog->SetScript([&](TAnalysisPrefs& p) { return ++shows == 1 ? mrRetry : p.CancelBtnClick(); });
  TAnalysisInfo cancelled(dtdoMPTree, nullptr);
  EXPECT_FALSE(cancelled.GetAnalysisOptions(dtdoMPTree));
  EXPECT_EQ(shows, 2);
  EXPECT_TRUE(cancelled.AnalysisPrefsChosen().IsEmpty());
}

TEST_F(AnalysisOptionsTest, CodonTestsNeedCodingData) {
  UseData(false);
  TAnalysisInfo info(dtdoSelectionZTest, nullptr);
  // Non-coding data are refused by an exception, not by a false return, which is what a cancelled
  // dialog gives.
  try {
    info.GetAnalysisOptions(dtdoSelectionZTest);
    ADD_FAILURE() << "accepted non-coding data";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()), "Codon-based tests Of selection require coding sequences.");
  }
}

TEST_F(AnalysisOptionsTest, ReferenceSpeciesTreeIsAnUltrametricTreeOf46Species) {
  TAnalysisInfo info;
  ASSERT_TRUE(info.GetUCSC_46_SpeciesTree());
  TTreeList trees;
  ASSERT_TRUE(trees.ImportFromNewick(info.MyUserNewickTree));
  ASSERT_EQ(trees.NoOfOTUs(), 46);
  const TTreeData& t = *trees[0];
  const int32_t n = t.NoOfOTUs();
  // Every tip lies 608 million years from the root (the lamprey split).
  std::vector<double> depth(static_cast<size_t>(2 * n - 1), 0.0);
  // Nodes below n are tips; internal node n + i has its children in NodeArray()[i]. For 46 tips
  // the numbers run from 0 to 90 and the root is 90, at i = 44 with depth 0. Counting down gives a
  // parent's depth before its children need it, which relies on parents having higher numbers than
  // their internal children.
  for (int32_t i = n - 2; i >= 0; --i) {
    const int32_t node = n + i;
    for (int32_t child : {t.NodeArray()[i].des1, t.NodeArray()[i].des2})
      depth[static_cast<size_t>(child)] = depth[static_cast<size_t>(node)] + t.GetBLen(child);
  }
  for (int32_t tip = 0; tip < n; ++tip) EXPECT_NEAR(depth[static_cast<size_t>(tip)], 608.0, 1e-9) << trees.GetOTUName(tip);
  // The reader shows underscores of names as blanks.
  EXPECT_GE(trees.OTUNameList().IndexOf("X tropicalis"), 0);
}

// The topology editor as a recorder.
class TFakeTreeEditor : public ITreeInputEditor {
 public:
  // Holds the log by reference: the editor is created by a factory for the call, while the test
  // reads the log afterwards.
  explicit TFakeTreeEditor(std::vector<std::string>& Log) : FLog(Log) {}
  void SetActiveDataNames(const TStringList& Names) override { FLog.push_back("names " + std::to_string(Names.Count())); }
  void SetTreeFromFile(const std::string& FileName) override { FLog.push_back("file " + FileName); }
  void InitializeActiveDataAndTreeNameMatches() override {}
  bool DoesTreeHaveAllActiveNames() const override { return true; }
  void TreeToOpenTreeOnShow(const std::string&) override {}
  bool ShowModal() override { return true; }
  void RebuildTreeNames() override {}
  // The tree leaves out t4, in step with HasUnusedSequenceData and UnusedSequenceNames below.
  std::string GetNewickTree() const override { return "((t1,t2),t3);"; }
  std::string GetTreeFile() const override { return "edited.nwk"; }
  bool IsRooted() const override { return true; }
  bool HasUnusedSequenceData() const override { return true; }
  TStringList UnusedSequenceNames() const override {
    TStringList l;
    l.Add("t4");
    return l;
  }
  bool TaxaRemoved() const override { return false; }

 private:
  std::vector<std::string>& FLog;
};

TEST_F(AnalysisOptionsTest, UserTreeTaxaArePrunedIntoAFreshTemporaryFile) {
  UseData(false);
  TAnalysisInfo info(dtdoMLTree, nullptr);
  info.SetupUsedOtuInfos(dtdoMLTree);
  info.MyTreePack = std::make_unique<TTreePack>();
  info.MyTreePack->AddType(ttUserTree);
  // A name the system must not build a path from.
  const std::string file = WriteFile("my tree;x.nwk", "(((t1:1,t2:1):1,(t3:1,extra:1):1):1,t4:1);\n");
  ASSERT_TRUE(info.GetUserTreeInput(dtdoMLTree, file, nullptr, nullptr, ttML, false));
  const std::string used = info.UserTreeFile;
  // The pruned tree goes to a new file in the temporary folder, its name owing nothing to the
  // input's, and the descriptor and the tree pack both point to it.
  EXPECT_NE(used, file);
  EXPECT_EQ(info.MyTreePack->TreeFile, used);
  EXPECT_EQ(std::filesystem::path(used).parent_path(), std::filesystem::temp_directory_path());
  EXPECT_EQ(std::filesystem::path(used).filename().string().find("my tree"), std::string::npos);
  TTreeList pruned;
  ASSERT_TRUE(pruned.ImportFromNewickFile(used));
  EXPECT_EQ(pruned.NoOfOTUs(), 4);
  EXPECT_LT(pruned.OTUNameList().IndexOf("extra"), 0);
  const auto& messages = static_cast<TBasicAnalysisSummary&>(*info.AnalysisSummary).Messages;
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Warning: tree taxon name not found in active data was pruned from the input tree: extra");

  // A second descriptor gets its own file; each file goes with its descriptor.
  {
    TAnalysisInfo other(dtdoMLTree, nullptr);
    other.SetupUsedOtuInfos(dtdoMLTree);
    ASSERT_TRUE(other.GetUserTreeInput(dtdoMLTree, file, nullptr, nullptr, ttML, false));
    EXPECT_NE(other.UserTreeFile, used);
    const std::string otherFile = other.UserTreeFile;
    ASSERT_TRUE(std::filesystem::exists(otherFile));
    ASSERT_TRUE(other.MyTreePack);
  }
  // The end of the second descriptor must not take the first one's file with it.
  EXPECT_TRUE(std::filesystem::exists(used));
}

TEST_F(AnalysisOptionsTest, UserTreeLackingDataTaxaAsksHowToResolve) {
  UseData(false);
  const std::string file = WriteFile("short.nwk", "((t1:1,t2:1):1,t3:1);\n");
  {
    TAnalysisInfo info(dtdoMLTree, nullptr);
    info.SetupUsedOtuInfos(dtdoMLTree);
    info.MyTreePack = std::make_unique<TTreePack>();
    info.MyTreePack->AddType(ttUserTree);
    // 1002 is the reply that gives up, with a false return; 1000, further down, drops the user
    // tree and goes on with ttML in its place.
    Dialogs.PushReply(1002);
    EXPECT_FALSE(info.GetUserTreeInput(dtdoMLTree, file, nullptr, nullptr, ttML, true));
    const auto shown = Dialogs.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Caption, "Taxa Name Mismatch");
    EXPECT_EQ(shown[0].Msg,
              "The contents of this tree file need to be edited.\n\rTaxa of the data not in the tree: t4.\nHow would "
              "you like to resolve this?");
    EXPECT_EQ(shown[0].ButtonCaptions, (std::vector<std::string>{"Use Topology Editor", "Cancel Analysis"}));
    EXPECT_TRUE(info.UserTreeFile.empty());
  }
  // Names written otherwise: the first few of each side, and how many more.
  // A data taxon twice (every other one there): pruning cannot mend it, the
  // user is asked.
  const std::pair<const char*, const char*> mismatches[] = {
      {"((T1:1,T2:1):1,(T3:1,t4:1):1,T5:1);\n",
       "Taxa of the data not in the tree: t1, t2 and t3.\nTaxa of the tree not in the data: T1, T2, T3 and 1 more.\n"},
      {"((t1:1,t2:1):1,(t3:1,t2:1):1,t4:1);\n", "Taxa more than once in the tree: t2.\n"},
  };
  // Names are compared with their case. In the first row t1, t2 and t3 are missing and listed in
  // full, while T1, T2, T3 and T5 are foreign: three are named and the fourth becomes "1 more". In
  // the second row every data taxon is present, but t2 stands twice.
  for (const auto& [newick, lines] : mismatches) {
    SCOPED_TRACE(newick);
    const std::string mismatched = WriteFile("mismatched.nwk", newick);
    TAnalysisInfo info(dtdoMLTree, nullptr);
    info.SetupUsedOtuInfos(dtdoMLTree);
    info.MyTreePack = std::make_unique<TTreePack>();
    info.MyTreePack->AddType(ttUserTree);
    // Drops the messages of the earlier case, so that the count of 1 and index 0 refer to this
    // tree.
    Dialogs.Clear();
    Dialogs.PushReply(1002);
    EXPECT_FALSE(info.GetUserTreeInput(dtdoMLTree, mismatched, nullptr, nullptr, ttML, true));
    ASSERT_EQ(Dialogs.Shown().size(), 1u);
    EXPECT_EQ(Dialogs.Shown()[0].Caption, "Taxa Name Mismatch");
    EXPECT_EQ(Dialogs.Shown()[0].Msg, std::string("The contents of this tree file need to be edited.\n\r") + lines +
                                          "How would you like to resolve this?");
    EXPECT_TRUE(info.MyUserNewickTree.empty());
  }
  {
    TAnalysisInfo info(dtdoMLTree, nullptr);
    info.SetupUsedOtuInfos(dtdoMLTree);
    info.MyTreePack = std::make_unique<TTreePack>();
    info.MyTreePack->AddType(ttUserTree);
    Dialogs.PushReply(1000);
    EXPECT_TRUE(info.GetUserTreeInput(dtdoMLTree, file, nullptr, nullptr, ttML, false));
    EXPECT_TRUE(info.MyTreePack->DoesContain(ttML));
    EXPECT_FALSE(info.MyTreePack->DoesContain(ttUserTree));
    EXPECT_TRUE(info.UserTreeFile.empty());
  }
  // A missing file opens the editor at once; data taxa it leaves out leave the analysis.
  std::vector<std::string> log;
  auto previous = SetTreeInputEditorFactory([&] { return std::make_unique<TFakeTreeEditor>(log); });
  TAnalysisInfo info(dtdoMLTree, nullptr);
  info.SetupUsedOtuInfos(dtdoMLTree);
  // The recorder still holds messages from the blocks above, so the check is that the count does
  // not grow.
  const size_t questions = Dialogs.Shown().size();
  EXPECT_TRUE(info.GetUserTreeInput(dtdoMLTree, (Folder / "missing.nwk").string(), nullptr, nullptr, ttML, false));
  EXPECT_EQ(Dialogs.Shown().size(), questions);
  EXPECT_EQ(log.front(), "names 4");
  EXPECT_EQ(info.MyUserNewickTree, "((t1,t2),t3);");
  EXPECT_TRUE(info.UserTreeFromEditor);
  // The editor reports t4 as unused, so it leaves the used taxa and the name list: 4 become 3.
  EXPECT_EQ(info.MyUsedOtuInfos.size(), 3u);
  EXPECT_EQ(info.MyOtuNames.Count(), 3);
  EXPECT_LT(info.MyOtuNames.IndexOf("t4"), 0);
  EXPECT_TRUE(info.TaxaDroppedByUserTree);
  // The factory captures log, a local, and must not stay installed after the test.
  SetTreeInputEditorFactory(std::move(previous));
}

}  // namespace
}  // namespace zova

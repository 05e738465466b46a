// The display set-up of finished analyses: what it makes of the descriptors
// that the analysis threads leave (a neighbor-joining tree, parsimony trees,
// a likelihood analysis), the bootstrap checks, and the routines for trees
// from files and tree lists. The window is a recorder.

#include "treeexplorer/tree_display_setup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "analysis/analysis_info.h"
#include "analysis/dist_pack.h"
#include "analysis/process_pack.h"
#include "analysis/progress/runtime_progress.h"
#include "analysis/tree_pack.h"
#include "common/errors.h"
#include "common/zova_switches.h"
#include "distance/trees/tree_search_thread.h"
#include "distance_trees/dtrees_test_support.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "parsimony/parsim_data.h"
#include "platform/recording_dialogs.h"
#include "platform/result_forms.h"
#include "results/summary/analysis_summary.h"
#include "scratch_dir.h"
#include "treeexplorer/tree_view_recorder.h"
#include "treeexplorer/treeexplorer_test_support.h"
#include "trees/splits.h"

namespace zova {
namespace {

using test::TScopedTreeViewRecorderFactory;

using test::NJResult;

TEST(TreeDisplaySetup, DistanceTreesReachTheWindowWithTheirNamesAndOptions) {
  // The factory hands out recorders in place of real windows and keeps them in a list, while the
  // dialogs object collects messages instead of showing them. Both work only while they are in
  // scope, so they must exist before the display routine is called.
  TScopedTreeViewRecorderFactory windows;
  TScopedRecordingDialogs dialogs;
  ShowDistTree(NJResult());
  ASSERT_EQ(windows.Windows.size(), 1u);
  auto& w = windows.Last();
  // The list is compared as a whole, so order counts: the data goes in before the window is shown,
  // and the refresh of the current tree comes last. An added or dropped call fails as well.
  EXPECT_EQ(w.Calls, (std::vector<std::string>{"SetData", "Show", "Fit refresh", "RefreshCurrentTree"}));
  ASSERT_TRUE(w.AnalysisInfo);
  EXPECT_EQ(w.AnalysisInfo->GetARP(), nullptr) << "the progress window is freed";
  const TTreeList& list = *w.AnalysisInfo->MyOriTreeList;
  EXPECT_FALSE(list.isRooted()) << "NJ trees are shown unrooted";
  // The tree list must carry the taxon names itself, taken over from the descriptor, as the window
  // reads names from the list.
  EXPECT_EQ(list.GetOTUName(0), w.AnalysisInfo->MyOtuNames[0]);
  EXPECT_EQ(list.Information().Values("Statistical Method"), "Neighbor-joining");
  ASSERT_NE(list.DistanceMatrix, nullptr);
  EXPECT_EQ(list.DistanceMatrix->NoOfTaxa(), 15);
  EXPECT_TRUE(dialogs.Shown().empty());

  // The flag asks for a UPGMA result. The same routine shows it, so the difference in rooting
  // comes from the descriptor and not from the caller.
  ShowDistTree(NJResult(true));
  EXPECT_TRUE(windows.Last().AnalysisInfo->MyOriTreeList->isRooted()) << "UPGMA trees are rooted";
}

TEST(TreeDisplaySetup, SiteCoverageOpensTheTreeWithItsCoverageShown) {
  TScopedTreeViewRecorderFactory windows;
  TScopedRecordingDialogs dialogs;
  auto info = NJResult();
  // Only the operation is changed on an ordinary neighbor-joining result, because this test is
  // about the extra step and not about the tree.
  info->InitialUsrOperation = dtdoSiteCoverage;
  ShowSiteCoverage(std::move(info));
  ASSERT_EQ(windows.Windows.size(), 1u);
  auto& w = windows.Last();
  // The coverage call falls after the window has been shown and fitted and before the final
  // refresh, which is the only difference from the calls of a plain distance tree.
  EXPECT_EQ(w.Calls,
            (std::vector<std::string>{"SetData", "Show", "Fit refresh", "DataCoverage", "RefreshCurrentTree"}));
  ASSERT_TRUE(w.AnalysisInfo);
  EXPECT_EQ(w.AnalysisInfo->GetARP(), nullptr) << "the progress window is freed";
  EXPECT_EQ(w.AnalysisInfo->MyOriTreeList->GetOTUName(0), w.AnalysisInfo->MyOtuNames[0]);
  EXPECT_TRUE(dialogs.Shown().empty());
}

// Failed replicates are reported as failures; a run the user stopped (its
// descriptor names the replicates asked for) is reported as a stop, with the
// replicates its supports use, never as failed replicates.
TEST(TreeDisplaySetup, BootstrapOutcomesAreReportedAndAbortedRunsShowNothing) {
  // The rows cover three outcomes: all replicates fine, some failed, and stopped by the user. In
  // the last two the run goes on with at least 2 valid replicates and aborts with 1 or 0, each
  // with its own wording.
  const struct {
    int32_t Reps, Valid;
    bool Abort;
    const char* Message;
    int32_t Asked = 0;  // the run was stopped by the user
  } cases[] = {
      {100, 100, false, ""},
      {100, 97, false,
       "Notice: During the bootstrapping process 3 of 100 replicates failed and so bootstrap values are based on "
       "only 97 replicates."},
      {100, 1, true,
       "The calculation has been aborted because 99 of 100 bootstrap replicates failed (minimum 2 replicates are "
       "needed to continue)."},
      {100, 0, true, "The calculation has been aborted because all bootstrap replicates failed."},
      {500, 179, false,
       "The bootstrap analysis was stopped after 179 of 500 replicates; the bootstrap supports are based on these "
       "179 replicates.",
       500},
      {500, 1, true,
       "The bootstrap analysis was stopped after 1 of 500 replicates; at least 2 replicates are needed for bootstrap "
       "supports.",
       500},
      {500, 0, true, "The bootstrap analysis was stopped before any replicate was completed.", 500},
  };
  // The check gets a bare descriptor with just the counts and a tree pack, which shows that it
  // needs neither a tree nor a window.
  for (const auto& c : cases) {
    TScopedRecordingDialogs dialogs;
    TAnalysisInfo info;
    info.NoOfReps = c.Reps;
    info.ValidReps = c.Valid;
    info.BootRepsAskedBeforeStop = c.Asked;
    info.MyTreePack = std::make_unique<TTreePack>();
    info.MyTreePack->BootReps = c.Reps;
    TTreeDisplaySetup setup;
    EXPECT_EQ(setup.CheckAbortBootstrapAnalysis(info), c.Abort) << c.Valid;
    const auto shown = dialogs.Shown();
    // An empty message in the row means that no dialog may appear and that the counts are left as
    // they were.
    if (*c.Message) {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].Msg, c.Message);
      // This holds for the aborted rows too. With 100 replicates and 97 valid the count becomes
      // 97, and with 1 valid it becomes 1.
      EXPECT_EQ(info.NoOfReps, c.Valid) << "later values use the replicates that succeeded";
      // The caption's "(N replicates)" is the tree pack's count: a stopped
      // run of 100 whose 97 finished says 97.
      EXPECT_EQ(info.MyTreePack->BootReps, c.Valid);
    } else {
      EXPECT_TRUE(shown.empty());
    }
  }
  // A stopped parsimony bootstrap keeps its random additions in NoOfReps:
  // its own count is lowered to the replicates its supports use.
  {
    TScopedRecordingDialogs dialogs;
    TAnalysisInfo info;
    // The 10 must not be taken for a replicate count. The run asked for 500, which is held in the
    // separate bootstrap count, and 179 were finished, so that separate count is the one expected
    // to drop to 179.
    info.NoOfReps = 10;
    info.SetMyBootReps(500);
    info.ValidReps = 179;
    info.BootRepsAskedBeforeStop = 500;
    TTreeDisplaySetup setup;
    EXPECT_FALSE(setup.CheckAbortBootstrapAnalysis(info));
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    // Only the start of the message is compared, since its full wording is already covered by the
    // table above.
    EXPECT_EQ(dialogs.Shown()[0].Msg.rfind("The bootstrap analysis was stopped after 179 of 500 replicates;", 0), 0u);
    EXPECT_EQ(info.GetMyBootReps(), 179);
  }
  TAnalysisInfo none;
  // A descriptor with no replicates at all is a caller's mistake and not a failed bootstrap, so it
  // raises an error and does not return an abort.
  TTreeDisplaySetup setup;
  try {
    setup.CheckAbortBootstrapAnalysis(none);
    FAIL();
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "Invalid number of bootstrap replicates: 0");
  }

  // An aborted display shows no window and frees the descriptor.
  TScopedTreeViewRecorderFactory windows;
  TScopedRecordingDialogs dialogs;
  auto info = NJResult();
  // One valid replicate out of 10 is below the minimum of 2, so the display stops. The caller sees
  // no exception, because an abort is a normal outcome that has already been reported in a dialog.
  info->NoOfReps = 10;
  info->ValidReps = 1;
  EXPECT_NO_THROW(ShowDistBootTree(std::move(info)));
  EXPECT_TRUE(windows.Windows.empty());
}

TEST(TreeDisplaySetup, AFailedDisplayIsReportedAndItsSetupRefusesToLookFinished) {
  TScopedTreeViewRecorderFactory windows;
  TScopedRecordingDialogs dialogs;
  auto info = NJResult();
  // Taking the tree list away makes the set-up fail halfway. The failure is then reported twice:
  // the user gets the reason in a dialog, and the caller gets an error saying that the set-up was
  // not finished.
  info->MyOriTreeList.reset();
  try {
    ShowDistTree(std::move(info));
    FAIL() << "an unfinished set-up is reported to the caller";
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), MsgSetupNotFinalized);
  }
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].Msg, "The analysis produced no trees");
  // The set-up's own destructor never raises, whatever state it is left in.
  EXPECT_NO_THROW({ TTreeDisplaySetup unused; });
}

// Parsimony trees of the Laurasiatherian data with phangorn's indices
// (tests/fixtures/parsimony/make_parsimony_fixtures.R).
struct TPhangornFitch {
  // One row of the fixture: the tree, its length in steps and its consistency and retention
  // indices.
  std::string Newick;
  int32_t Length = 0;
  double CI = 0, RI = 0;
};
TPhangornFitch LaurasiatherianNJ() {
  std::ifstream in(std::string(ZOVA_TEST_DATA_DIR) + "/parsimony/fitch_lengths.txt");
  std::string data, name;
  TPhangornFitch f;
  // The fields are read in the order of the columns and split at white space, so a Newick string
  // in the fixture must not contain blanks. Reading stops at the first matching row.
  while (in >> data >> name >> f.Length >> f.CI >> f.RI >> f.Newick)
    if (data == "laurasiatherian" && name == "NJ") return f;
  // Marks the test as failed without leaving the function, because ASSERT macros cannot be used in
  // a function that returns a value.
  ADD_FAILURE() << "no fixture";
  return f;
}

TEST(TreeDisplaySetup, ParsimonyIndicesEqualPhangornsAndReachSummaryAndTreeList) {
  const TPhangornFitch fitch = LaurasiatherianNJ();
  const auto aln = test::ReadFasta("laurasiatherian.fasta");
  auto info = std::make_unique<TAnalysisInfo>();
  // The descriptor is put together by hand to look like the one a finished parsimony search
  // leaves, so no search has to run and the tree is exactly the one the reference indices were
  // computed for.
  info->InitialUsrOperation = dtdoMPTree;
  info->MyTreePack = std::make_unique<TTreePack>();
  info->MyTreePack->AddType(ttMP);
  info->MyTreePack->AddType(ttInferTree);
  info->MyOtuNames = aln.Names;
  info->NoOfSeqs = aln.Names.Count();
  info->NoOfSites = static_cast<int32_t>(aln.Seqs[0].size());
  // The rows as the parsimony preparation leaves them: one code byte per site.
  TParsimTextMaps maps(aln.Seqs.ToVector(), false);
  for (int32_t t = 0; t < aln.Names.Count(); ++t) {
    // Each row is one byte per site, and its ownership passes to the site data list at the end of
    // the loop body.
    auto row = std::make_unique<uint8_t[]>(static_cast<size_t>(info->NoOfSites));
    for (int32_t s = 0; s < info->NoOfSites; ++s) row[s] = static_cast<uint8_t>(maps.Rows().Code(t, s));
    info->MySiteData.Add(std::move(row));
  }
  info->MyOriTreeList = std::make_unique<TTreeList>();
  ASSERT_TRUE(info->MyOriTreeList->ImportFromNewick(fitch.Newick, &aln.Names));
  // The summary must be present beforehand, because the display fills it in and the checks at the
  // end read it.
  info->AnalysisSummary = std::make_unique<TAnalysisSummary>();

  TScopedTreeViewRecorderFactory windows;
  TScopedRecordingDialogs dialogs;
  ShowParsimTree(std::move(info));
  ASSERT_EQ(windows.Windows.size(), 1u);
  auto& w = windows.Last();
  // Compared with a distance tree, the parsimony information is handed over before the data, and
  // the branch length check comes between the fit and the last refresh.
  EXPECT_EQ(w.Calls, (std::vector<std::string>{"SetComputeParsimInfo", "SetData", "Show", "Fit refresh",
                                               "CheckComputeMPBLens", "RefreshCurrentTree"}));
  ASSERT_TRUE(w.ParsimInfo);
  const TTreeList& list = *w.AnalysisInfo->MyOriTreeList;
  EXPECT_EQ(list.ValueName, "TreeLength");
  // The tree value is cast to a whole number before comparing, as a parsimony length counts steps.
  EXPECT_EQ(static_cast<int32_t>(list[0]->Value), fitch.Length);
  // Six information lines, fixed notation with six decimals.
  std::ostringstream ci, ri;
  // The expected lines are built from the fixture with the same formatting as the window's text.
  // An index of 0.5 would read CI = 0.500000(for all sites), with no blank before the bracket.
  ci << "CI = " << std::fixed;
  ci.precision(6);
  ci << fitch.CI << "(for all sites)";
  ri << "RI = " << std::fixed;
  ri.precision(6);
  ri << fitch.RI << "(for all sites)";
  EXPECT_TRUE(list.Information().Contains(ci.str())) << ci.str();
  EXPECT_TRUE(list.Information().Contains(ri.str())) << ri.str();
  // A cast to a reference throws if the object is of another type, so a wrong summary class fails
  // the test here and is not read as something else.
  const auto& summary = dynamic_cast<TAnalysisSummary&>(*w.AnalysisInfo->AnalysisSummary);
  ASSERT_TRUE(summary.ParsimonyInfo);
  ASSERT_EQ(summary.ParsimonyInfo->Count(), 7);
  EXPECT_EQ((*summary.ParsimonyInfo)[0].rfind("Tree Length", 0), 0u);
  // The blank in front keeps a longer number from matching by its last digits: a length of 50 is
  // not found in 150.
  EXPECT_NE((*summary.ParsimonyInfo)[0].find(" " + std::to_string(fitch.Length)), std::string::npos);
  // The summary uses three decimals where the information lines use six, so the same index of 0.5
  // appears here as 0.500.
  std::ostringstream ci3;
  ci3 << std::fixed;
  ci3.precision(3);
  ci3 << fitch.CI << "(Consistency Index for all sites)";
  EXPECT_NE((*summary.ParsimonyInfo)[1].find(ci3.str()), std::string::npos) << (*summary.ParsimonyInfo)[1];
}

TEST(TreeDisplaySetup, LikelihoodTreesHalveTheSearchLevelAndRecordOneFitPerTree) {
  // The user-tree analysis thread leaves an analyzer with its optimised tree.
  TStringList seqs;
  // The sequence list is declared before the descriptor and the window recorder, so it is
  // destroyed after both of them.
  std::unique_ptr<TAnalysisInfo> info = test::MLResult(seqs, true);
  ASSERT_TRUE(info->MyOriTreeList);
  // Read before the descriptor is handed over, since afterwards the local pointer is empty. The
  // value is later compared with the fit recorded for the first tree.
  const double lnL = dynamic_cast<TMLTreeAnalyzer&>(*info->MyMLAnalyzer).GetLogLikelihood();

  TScopedTreeViewRecorderFactory windows;
  TScopedRecordingDialogs dialogs;
  ShowMLTree(std::move(info));
  ASSERT_EQ(windows.Windows.size(), 1u);
  auto& w = windows.Last();
  EXPECT_TRUE(w.Shown);
  ASSERT_TRUE(w.AnalysisInfo);
  EXPECT_EQ(w.AnalysisInfo->MyTreePack->SearchLevel, 2);
  EXPECT_EQ(w.AnalysisInfo->MyOriTreeList->ValueName, "LogL");
  auto& analyzer = dynamic_cast<TMLTreeAnalyzer&>(*w.AnalysisInfo->MyMLAnalyzer);
  ASSERT_TRUE(analyzer.ModelInfoList);
  // Each tree needs its own fit entry, at the same index, so that the values shown belong to the
  // tree in view.
  EXPECT_EQ(analyzer.ModelInfoList->Count(), w.AnalysisInfo->MyOriTreeList->NoOfTrees());
  EXPECT_DOUBLE_EQ((*analyzer.ModelInfoList)[0]->LnL, lnL);
  EXPECT_TRUE(dialogs.Shown().empty());
}

// Little bootstraps of a given tree fit its branch lengths on subsamples;
// the tree has no supports, so no node shows one (each showed a 0). The
// same run inferring its tree keeps its supports.
TEST(TreeDisplaySetup, LittleBootstrapsOfAGivenTreeShowNoSupports) {
  // Both rounds use the same data and differ only in the operation and the supports, so the
  // different outcome follows from whether the tree was inferred or given.
  for (const bool inferred : {false, true}) {
    SCOPED_TRACE(inferred ? "inferred tree" : "given tree");
    TStringList seqs;
    std::unique_ptr<TAnalysisInfo> info = test::MLResult(seqs);
    info->InitialUsrOperation = inferred ? dtdoLbsInference : dtdoLbsAnalyzeTree;
    info->IsSubsampling = true;
    info->NumRepsPerSubSample = 4;
    TTreeData& tree = *info->MyOriTreeList->Items(0);
    // The given tree is marked as having no supports, while the inferred one gets a support of 3
    // on every branch.
    tree.SetIsStats(inferred);
    if (inferred)
      for (int32_t i = 0; i < tree.NumBranches(); ++i) tree.SetStats(i, 3);
    // The partition list is filled with the same tree four times, one for each replicate, so that
    // the display finds bootstrap partitions in both rounds. For the given tree they must still
    // not turn into supports.
    info->MyBootPartitionList = std::make_unique<TPartitionList>(info->NoOfSeqs, 0, false, false);
    for (int32_t r = 0; r < 4; ++r) info->MyBootPartitionList->Add(tree.NodeArray(), 0.0);
    info->SetMyBootReps(4);
    // Valid and requested replicates are equal, so the bootstrap check has nothing to report and
    // no dialog is expected.
    info->NoOfReps = info->ValidReps = 4;

    TScopedTreeViewRecorderFactory windows;
    TScopedRecordingDialogs dialogs;
    ShowLittleBootstrapsMLTree(std::move(info));
    ASSERT_EQ(windows.Windows.size(), 1u);
    ASSERT_TRUE(windows.Last().AnalysisInfo);
    // The recorder only notes calls, so the descriptor is passed on to a real explorer model. What
    // counts is whether the box made from it claims to have supports.
    test::TTestExplorer x;
    x.Model.SetData(std::move(windows.Last().AnalysisInfo));
    EXPECT_EQ(x.Ori.GetIsStats(), inferred);
    EXPECT_TRUE(dialogs.Shown().empty());
  }
}

TEST(TreeDisplaySetup, AVariantServiceRunOpensOnTheQueriedSiteRootedAsATopology) {
  // Before: the variant's site never reached the window, which opened on site 1.
  for (const bool Likelihood : {false, true}) {
    SCOPED_TRACE(Likelihood ? "ML" : "MP");
    for (const bool Quenby : {true, false}) {
      TStringList seqs;
      std::unique_ptr<TAnalysisInfo> info = Likelihood ? test::MLResult(seqs, true) : test::MPResult();
      // Marks the pack as an ancestral state analysis, which leads to the call that shows all
      // states. The checks below use that call as their starting point.
      info->MyTreePack->AddType(ttAncState);
      info->IsQuenbyAnalysis = Quenby;
      // The site is set in both rounds. In the round without the Quenby flag it must have no
      // effect, which proves that the flag decides and not the number.
      info->QuenbySite = 4;
      TScopedTreeViewRecorderFactory windows;
      TScopedRecordingDialogs dialogs;
      if (Likelihood)
        ShowMLTree(std::move(info));
      else
        ShowParsimTree(std::move(info));
      ASSERT_EQ(windows.Windows.size(), 1u);
      const std::vector<std::string>& calls = windows.Last().Calls;
      const auto states = std::find(calls.begin(), calls.end(), "AncStateShowAll");
      // Ends the test if the call is absent, because stepping past the end iterator below would be
      // undefined.
      ASSERT_NE(states, calls.end());
      // Cuts out the calls between showing all states and the final refresh, the only stretch
      // where the extra steps may appear.
      const std::vector<std::string> after(states + 1, std::find(states, calls.end(), "RefreshCurrentTree"));
      const std::vector<std::string> quenby = {"AncestralSite 4", "RootByOutgroup", "Topology"};
      if (Quenby) {
        // Guards the subtraction of three from the end iterator in the next check.
        ASSERT_GE(after.size(), quenby.size());
        // The three steps must be the last before the refresh and in this order: go to the site,
        // root by the outgroup, then switch to the topology.
        EXPECT_EQ(std::vector<std::string>(after.end() - 3, after.end()), quenby);
      } else {
        // Searches the whole call list and not just the cut-out, so a stray call at any point
        // fails.
        for (const std::string& c : quenby) EXPECT_EQ(std::count(calls.begin(), calls.end(), c), 0) << c;
      }
      EXPECT_TRUE(dialogs.Shown().empty());
    }
  }
}

TEST(TreeDisplaySetup, AWorkflowStepsTreeExplorerIsRegisteredWithTheStep) {
  // One small object plays both roles, the workflow step and the observer of result forms, and
  // simply collects the forms it is given.
  struct TStep : IWorkflowElement, IFormObserver {
    TWorkflowElementFinishedCallBack ElementFinishedCallback() const override { return {}; }
    // The display is not expected to remove forms, so this reports that none was found.
    int32_t RemoveResultsForm(IResultForm*) override { return -1; }
    void AddResultForm(IResultForm* Form) override { Forms.push_back(Form); }
    std::vector<IResultForm*> Forms;
  } step;
  for (const bool Workflow : {true, false}) {
    step.Forms.clear();
    TProcessPack pack;
    pack.SetIsWorkflowPack(Workflow);
    // The step is attached in both rounds, so only the workflow flag can explain why the form is
    // registered in one and not in the other.
    pack.WorkflowElement = &step;
    auto info = test::MPResult();
    info->SetMyProcessPack(&pack);
    TScopedTreeViewRecorderFactory windows;
    TScopedRecordingDialogs dialogs;
    ShowParsimTree(std::move(info));
    ASSERT_EQ(windows.Windows.size(), 1u);
    // The registered form must be the window itself, compared by address, and it must be
    // registered exactly once.
    EXPECT_EQ(step.Forms, Workflow ? std::vector<IResultForm*>{&windows.Last()} : std::vector<IResultForm*>{});
    // The step outlives the pack and is used again in the next round, so the link is cut before
    // the pack is destroyed.
    pack.WorkflowElement = nullptr;
  }
}

TEST(TreeDisplaySetup, TreeFilesOpenAsNewickOrSessionsByTheirExtension) {
  TScopedTreeViewRecorderFactory windows;
  TScopedRecordingDialogs dialogs;

  // Cancelling the open dialog leaves no window.
  EXPECT_EQ(ShowTreeFromFile(""), nullptr);
  // A window had already been made when the dialog was cancelled, so it has to be released and not
  // just left hidden.
  EXPECT_TRUE(windows.Last().Released);

  ITreeViewWindow* w = ShowTreeFromFile("/data/trees/tree.NWK");
  ASSERT_NE(w, nullptr);
  // The upper-case extension must be recognised while the path is passed on unchanged. The title
  // shows the file name alone, without its folders.
  EXPECT_TRUE(windows.Last().Has("ImportNewickStandard /data/trees/tree.NWK"));
  EXPECT_TRUE(windows.Last().Shown);
  EXPECT_EQ(windows.Last().Title, "Z12: Tree Explorer (tree.NWK)");

  w = ShowTreeFromFile("/data/s.ZTSX");
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(windows.Last().Has("RetrieveSession /data/s.ZTSX"));
  EXPECT_TRUE(windows.Last().Has("RefreshCaption"));

  // A file that is only almost a session opens as Newick.
  ShowTreeFromFile("/data/s.zt");
  EXPECT_TRUE(windows.Last().Has("ImportNewickStandard /data/s.zt"));

  // A rejected Newick file and a failed session leave no window.
  windows.Prepare = [](test::TTreeViewRecorder& r) {
    // From here on every new recorder refuses both kinds of import, which reaches the two failure
    // paths without needing real broken files.
    r.ImportSucceeds = false;
    r.SessionSucceeds = false;
  };
  EXPECT_EQ(ShowTreeFromFile("/data/bad.nwk"), nullptr);
  EXPECT_TRUE(windows.Last().Released);
  ASSERT_FALSE(dialogs.Shown().empty());
  EXPECT_EQ(dialogs.Shown().back().Msg, MsgNewickImportProblem);
  EXPECT_EQ(ShowTreeFromFile("/data/bad.ztsx"), nullptr);
  EXPECT_TRUE(windows.Last().Released);
  // The window may be shown only after the session has loaded. Showing it earlier would pass the
  // release check but still flash an incomplete window.
  EXPECT_FALSE(windows.Last().Shown) << "no half-filled window is shown";
}

TEST(TreeDisplaySetup, TreeListsPassTheSanityCheckFirst) {
  TScopedTreeViewRecorderFactory windows;
  TScopedRecordingDialogs dialogs;
  auto list = std::make_unique<TTreeList>();
  ASSERT_TRUE(list->ImportFromNewick("((A:1,B:1):1,(C:1,D:1):1);"));
  ITreeViewWindow* w = ShowTreeFromTreeList(std::move(list), "/trees/four.nwk");
  ASSERT_NE(w, nullptr);
  // The full path goes to the window, while the tree information keeps only the file name, as the
  // next check shows.
  EXPECT_TRUE(windows.Last().Has("ImportTreeList /trees/four.nwk fit"));
  EXPECT_EQ(windows.Last().TreeList->Information().Values("User Tree File"), "four.nwk");

  // A tree whose node array does not describe a tree is refused before any
  // window is made.
  auto broken = std::make_unique<TTreeList>();
  ASSERT_TRUE(broken->ImportFromNewick("((A:1,B:1):1,(C:1,D:1):1);"));
  (*broken)[0]->NodeArray()[0].des1 = 1;
  (*broken)[0]->NodeArray()[0].des2 = 1;
  // Both children of the first node now point to the same node, so the array is no longer a tree.
  // The window count is noted to prove that the refusal comes before a window is created, and not
  // by releasing one afterwards.
  const size_t before = windows.Windows.size();
  EXPECT_EQ(ShowTreeFromTreeList(std::move(broken), "x.nwk"), nullptr);
  EXPECT_EQ(windows.Windows.size(), before);
  ASSERT_FALSE(dialogs.Shown().empty());
  // The rest of the message gives the reason found by the check and is left open here.
  EXPECT_EQ(dialogs.Shown().back().Msg.rfind("The input tree failed sanity checks and therefore failed to load: ", 0),
            0u);
}

// The self-test's session file lies in a fresh folder of its own, closed to
// others, inside the temporary folder, and goes with it: under a name
// guessed in the shared folder another user could have placed a link.
TEST(TreeDisplaySetupSessionTest, TheSelfTestFileLiesInAPrivateFolderThatGoes) {
  test::TTempDir scratch;
  const std::string tmp = scratch.Path().string();
  const char* old = std::getenv("TMPDIR");
  // The text is copied at once, because changing the variable may invalidate the pointer that was
  // returned. After that the pointer is used only to tell whether the variable was set at all.
  const std::string previous = old ? old : "";
  setenv("TMPDIR", tmp.c_str(), 1);
  test::TTreeViewRecorder window;
  std::string folder;
  unsigned mode = 0;
  // The folder exists only while the self-test runs, so its path and permissions have to be taken
  // at the moment of saving.
  window.OnSaveSession = [&](const std::string& File) {
    folder = std::filesystem::path(File).parent_path().string();
    struct stat st {};
    // Keeps the permission bits and drops the file type. If the call fails the mode stays 0 and
    // the check below fails.
    if (::stat(folder.c_str(), &st) == 0) mode = st.st_mode & 0777;
  };
  TTreeDisplaySetup setup;
  EXPECT_TRUE(setup.DoSessionTest(window));
  // The variable is put back before the first ASSERT, which would leave the function on failure
  // and let later tests run with a temporary folder that is gone.
  if (old)
    setenv("TMPDIR", previous.c_str(), 1);
  else
    unsetenv("TMPDIR");
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(std::filesystem::path(folder).parent_path(), std::filesystem::path(tmp));
  // Only the owner may read, write or enter the folder.
  EXPECT_EQ(mode, 0700u) << folder;
  // The session must be read back from the same file that was saved, so the self-test covers a
  // full round trip.
  EXPECT_TRUE(window.Has("RetrieveSession " + window.SavedFile));
  EXPECT_FALSE(std::filesystem::exists(folder));
}

}  // namespace
}  // namespace zova

// The outside-tool wizard walked by clicks: woodmouse, no tree, IQ-TREE 2
// tree inference with the grid's HKY, seed 1, one thread. Its result equals
// a run by hand with those arguments (tests/fixtures/links/iqtree). Skips
// without iqtree2. A picture for a look under Xvfb (not run by default):
//   ZOVA_SCREENSHOT_DIR=/tmp/shots QT_QPA_PLATFORM=xcb xvfb-run -a build/tests/launch_ui/test_launch_ui
//     --gtest_also_run_disabled_tests --gtest_filter='*WizardScreenshot*'
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "data/seq_data_builders.h"
#include "launch/launch_test_support.h"
#include "launch/iqtree_wizard_run.h"
#include "launch/ui/analysis_wizard_form.h"
#include "analysis/zao_file.h"
#include "common/zova_switches.h"
#include "platform/file_dialogs.h"
#include "links/iqtree_wizard_rules.h"
#include "links/ui/app_options_dlg.h"
#include "links/ui/login_form.h"
#include "links/ui/remote_job_runner.h"
#include "loopback_https_server.h"
#include "links/ui/options_grid_frame.h"
#include "platform/child_process.h"
#include "trees/tree_compare.h"

namespace zova {
namespace {

namespace fs = std::filesystem;

// Walks the wizard form from the tree step through the settings to a launch, with real clicks and
// scripted answers to the dialogs on the way. Sequences become the active data first, then
// MakeForm builds the form, Dialog's script answers the preferences and the wizard's ShowOptions
// callback answers the options grid. Both answers must be set before the settings button is
// clicked, because the click returns only after they have been used. Finished runs show up in
// Recorder.Trees and in the global IQTreeAppLinksList, and ExpectTheHandRun compares both with
// stored results. That list, IsPrototyper and IQTreeProgram() outlive a test, so tests that change
// them put them back.
class AnalysisWizardWalk : public test::LaunchTest {
 protected:
  // The flag picks one of two exclusive modes, model selection or tree search, and the matching
  // operation; the process types are the same for both. The form takes over the wizard, so tests
  // reach it afterwards through form->Wizard().
  std::unique_ptr<TAnalysisWizardForm> MakeForm(bool ModelSelection) {
    auto wizard = std::make_unique<TAnalysisWizard>();
    wizard->IsModelSelection = ModelSelection;
    wizard->IsTreeSearch = !ModelSelection;
    wizard->UsrOperation = ModelSelection ? dtdoMLModelTestIQTree : dtdoMLIQTree;
    wizard->Pack.AddProcessType(ppInfer);
    wizard->Pack.AddProcessType(ppMLIQTree);
    // The request for data is answered by whether data is already active, so a test has to load
    // its sequences before the walk asks for them.
    wizard->ActivateData = [] { return D_InputSeqData != nullptr; };
    return std::make_unique<TAnalysisWizardForm>(std::move(wizard));
  }
  // The newest run offered in the tray equals the hand run kept as
  // <Stem>.treefile and <Stem>_lnl.txt: the same tree, lnL to 1e-3.
  void ExpectTheHandRun(const std::string& Stem) {
    // ASSERT_* needs a void function and returns from this helper only, not from the test that
    // called it.
    ASSERT_EQ(Recorder.Trees.size(), 1u) << ::testing::PrintToString(Messages());
    ASSERT_GE(IQTreeAppLinksList().Count(), 1);
    const std::string fixtures = std::string(ZOVA_TEST_DATA_DIR) + "/links/iqtree/";
    // Stays 0 when the fixture cannot be read, so the comparison with a real log likelihood fails
    // instead of using an undefined number.
    double hand = 0;
    std::ifstream(fixtures + Stem + "_lnl.txt") >> hand;
    std::string handNewick;
    std::getline(std::ifstream(fixtures + Stem + ".treefile"), handNewick);
    const TTreeList& ours = *Recorder.Trees[0].Info->MyOriTreeList;
    // The import gets the taxon names in the order of our own tree, so that tips of the two trees
    // can be matched by index.
    TStringList names;
    for (int32_t i = 0; i < ours.NoOfOTUs(); ++i) names.Add(ours.GetOTUName(i));
    TTreeList theirs;
    ASSERT_TRUE(theirs.ImportFromNewick(handNewick, &names));
    TRobinsonFouldsMetric rf;
    // Distance 0 means that both trees have the same splits. Branch lengths and the place of the
    // root do not count, so one stored tree serves both the plain run and the one rooted on an
    // outgroup.
    EXPECT_EQ(rf.Compute_RF_Distance(*ours[0], *theirs[0]), 0.0);
    // The newest run is the last one added.
    const TIQTreeLink& link = *IQTreeAppLinksList().At(IQTreeAppLinksList().Count() - 1);
    double lnl = 0;
    std::istringstream(link.LogLikelihoodStr()) >> lnl;
    EXPECT_NEAR(lnl, hand, 1e-3);
    EXPECT_TRUE(link.FIsTreeSearch);
    // The tree window finds its run for its IQ-TREE menu.
    EXPECT_EQ(IQTreeLinkIdOf(Recorder.Trees[0].Info.get()), link.Id());
    // The link has to name a .nwk file, not the .treefile that IQ-TREE writes under its own
    // naming.
    EXPECT_EQ(fs::path(link.TreeFile()).extension(), ".nwk");
  }
  // 100 codons of cytochrome b of eight woodmice, read with the vertebrate
  // mitochondrial code, as the active data.
  void LoadCodingWoodmouse() {
    auto seqs = ReadFasta(std::string(ZOVA_TEST_DATA_DIR) + "/app/woodmouse.fas");
    // The cut to 300 sites and the domain 0 to 299 below belong together: the bounds are
    // zero-based and inclusive, so they span 300 sites or 100 whole codons. Change one and the
    // other must follow.
    seqs.resize(8);
    for (auto& [name, seq] : seqs) seq.resize(300);
    // Data from an earlier load may still be active, as in the options file test, which calls this
    // after LoadWoodmouse.
    FreeActiveSeqData();
    auto data = TD_InputSeqData::CreateWithoutGUI();
    data->SetIsNuc(true);
    for (const auto& [name, seq] : seqs) data->AddTaxon(name, seq);
    testing_data::AddDomains(*data, {{0, 299, true, "cytb"}});
    // One letter per codon, with bases in the order T, C, A, G and the first position slowest. TGA
    // is 0*16 + 3*4 + 2 = 14, which is W here and not a stop; AGA is 2*16 + 3*4 + 2 = 46, a stop.
    data->SetCodeTable("FFLLSSSSYY**CCWWLLLLPPPPHHQQRRRRIIMMTTTTNNKKSS**VVVVAAAADDEEGGGG");
    // The plain pointer is taken before the move, since data is empty afterwards. Initialize comes
    // last, when the taxa, the domain and the code table are in place and the object is the active
    // one.
    TD_InputSeqData* active = data.get();
    SetActiveSeqData(std::move(data));
    active->Initialize();
  }
  // Seed 1 and one thread, as the hand runs were made.
  static void SeedOneThreadOne(TOptionsGridModel& G) {
    // Rows are found by their exact label and the casts below are not checked at run time, so a
    // relabelled row or one of another type has to be followed up here. The seed makes the
    // heuristic search repeatable, and one thread keeps rounding from depending on how work is
    // split.
    for (const char* row : {"Specify a seed for the run (-seed)", "Number of Threads"}) G.GetSetting(row)->SetIsChecked(true);
    static_cast<TIntegerAnalysisSetting*>(G.GetSetting("Specify a seed for the run (-seed)"))->SetIntValue(1);
    static_cast<TIntegerAnalysisSetting*>(G.GetSetting("Number of Threads"))->SetIntValue(1);
  }
};

TEST_F(AnalysisWizardWalk, TreeInferenceOnWoodmouseEqualsARunByHand) {
  if (FindExecutable("iqtree2").empty()) GTEST_SKIP() << "iqtree2 is not installed";
  LoadWoodmouse();
  auto form = MakeForm(false);
  form->InitForm(true);
  EXPECT_EQ(form->CurrentStep(), ttpsLoadTree);
  // The settings stay closed until the tree step is settled, here by the skip click that follows.
  EXPECT_FALSE(form->AnalysisOptionsBtn->isEnabled());
  QTest::mouseClick(form->SkipTreeBtn, Qt::LeftButton);
  EXPECT_EQ(form->CurrentStep(), ttpsDoSettings);
  Dialog->SetScript([](TAnalysisPrefs& P) { return test::ApplyChoices(P, {}); });
  int shown = 0;
  // Takes the place of the modal options grid: it edits the grid's model directly and returns mrOk
  // as the OK button would. The counter shows that one click opens the grid exactly once.
  form->Wizard().ShowOptions = [&](TAppOptions& D) {
    ++shown;
    TOptionsGridModel& g = D.Frame().Model();
    g.GetSetting("DNA model")->SetIsChecked(true);
    SeedOneThreadOne(g);
    return mrOk;
  };
  QTest::mouseClick(form->AnalysisOptionsBtn, Qt::LeftButton);
  ASSERT_EQ(form->CurrentStep(), ttpsLaunchAnalysis) << ::testing::PrintToString(Messages());
  EXPECT_EQ(shown, 1);
  QTest::mouseClick(form->LaunchBtn, Qt::LeftButton);
  // A dialog also ends the wait, so a run that fails with a message is reported at once and not
  // after the full minute. The result is not needed here, because the helper below checks that a
  // tree arrived.
  WaitUntil([&] { return !Recorder.Trees.empty() || !Dialogs.Shown().empty(); }, 60000);
  // The run is offered in the tray; its tree and likelihood are the hand run's.
  ExpectTheHandRun("woodmouse_hky");
  // The progress window is hidden once the run has ended (its descriptor went on to the tree window).
  ASSERT_FALSE(Views.empty());
  EXPECT_FALSE(Views.back()->Visible);
  // The list is global, so this run's link would otherwise still be there for the next test.
  IQTreeAppLinksList().Clear();
}

// The tree window shows IQ-TREE's log likelihood (the trees' value: status
// bar and information window), and the tree is rooted on the data's whole
// outgroup of two sisters, where IQ-TREE roots on one taxon.
TEST_F(AnalysisWizardWalk, TheTreeShowsItsLogLikelihoodAndIsRootedOnTheWholeOutgroup) {
  if (FindExecutable("iqtree2").empty()) GTEST_SKIP() << "iqtree2 is not installed";
  // The two sequences are put in the group "outgroup" at loading; the root position checked at the
  // end depends on this.
  LoadFasta(std::string(ZOVA_TEST_DATA_DIR) + "/app/woodmouse.fas", false,
            {{"No0912S", "outgroup"}, {"No1103S", "outgroup"}});
  auto form = MakeForm(false);
  form->InitForm(true);
  QTest::mouseClick(form->SkipTreeBtn, Qt::LeftButton);
  Dialog->SetScript([](TAnalysisPrefs& P) { return test::ApplyChoices(P, {}); });
  form->Wizard().ShowOptions = [&](TAppOptions& D) {
    TOptionsGridModel& g = D.Frame().Model();
    g.GetSetting("DNA model")->SetIsChecked(true);
    SeedOneThreadOne(g);
    return mrOk;
  };
  QTest::mouseClick(form->AnalysisOptionsBtn, Qt::LeftButton);
  QTest::mouseClick(form->LaunchBtn, Qt::LeftButton);
  WaitUntil([&] { return !Recorder.Trees.empty() || !Dialogs.Shown().empty(); }, 60000);
  ExpectTheHandRun("woodmouse_hky");
  const TTreeList& trees = *Recorder.Trees[0].Info->MyOriTreeList;
  double hand = 0;
  std::ifstream(std::string(ZOVA_TEST_DATA_DIR) + "/links/iqtree/woodmouse_hky_lnl.txt") >> hand;
  EXPECT_EQ(trees.ValueName, "LogL");
  EXPECT_NEAR(trees[0]->Value, hand, 1e-3);
  // One side of the root holds the two outgroup taxa and nothing else.
  ASSERT_TRUE(trees.isRooted());
  const TTreeData& t = *trees[0];
  const int32_t n = t.NoOfOTUs();
  // Collects the tip names below a node. Indices under n are tips, and inner nodes are stored from
  // n on, so with 15 taxa node 17 is GetNode(2). The type is spelled out as std::function because
  // the lambda calls itself through its own captured name.
  std::function<void(int32_t, std::vector<std::string>&)> tips = [&](int32_t Node, std::vector<std::string>& Out) {
    if (Node < n) {
      Out.push_back(trees.GetOTUName(Node));
      return;
    }
    tips(t.GetNode(Node - n).des1, Out);
    tips(t.GetNode(Node - n).des2, Out);
  };
  std::vector<std::string> first, second;
  tips(t.GetNode(t.RootIndex() - n).des1, first);
  tips(t.GetNode(t.RootIndex() - n).des2, second);
  // Which child of the root holds the outgroup is not fixed, so the side with two tips is taken;
  // the other should have 13. If neither side has two, second is compared and the check fails as
  // it should. Sorting removes the order of the walk.
  std::vector<std::string>& outgroup = first.size() == 2 ? first : second;
  std::sort(outgroup.begin(), outgroup.end());
  EXPECT_EQ(outgroup, (std::vector<std::string>{"No0912S", "No1103S"}));
  EXPECT_EQ(first.size() + second.size(), 15u);
  IQTreeAppLinksList().Clear();
}

TEST_F(AnalysisWizardWalk, CodonTreeInferenceEqualsARunByHand) {
  if (FindExecutable("iqtree2").empty()) GTEST_SKIP() << "iqtree2 is not installed";
  LoadCodingWoodmouse();
  auto form = MakeForm(false);
  form->InitForm(true);
  QTest::mouseClick(form->SkipTreeBtn, Qt::LeftButton);
  Dialog->SetScript([](TAnalysisPrefs& P) { return test::ApplyChoices(P, {{"Substitutions Type", "Codon"}}); });
  // Kept outside the callback so that the value can be checked after the grid has closed.
  std::string dataType;
  form->Wizard().ShowOptions = [&](TAppOptions& D) {
    TOptionsGridModel& g = D.Frame().Model();
    dataType = g.GetSetting("Data Type")->GetStringValue();
    auto* model = static_cast<TPickListAnalysisSetting*>(g.GetSetting("Codon model"));
    // The codon row is missing when the grid was built for another data type. ADD_FAILURE is used
    // because ASSERT_* cannot return from a lambda that yields a value; mrCancel then keeps the
    // wizard from the launch step, and the ASSERT after the click ends the test.
    if (!model) {
      ADD_FAILURE() << "no codon rows for the data type " << dataType;
      return mrCancel;
    }
    model->SetIsChecked(true);
    // The entry is looked up by its text, so the pick list may be reordered without changing the
    // test.
    model->SetItemIndex(model->PickListStrings().IndexOf("MG"));
    static_cast<TPickListAnalysisSetting*>(g.GetSetting("Genetic Code Table"))
        ->SetItemIndex(static_cast<TPickListAnalysisSetting*>(g.GetSetting("Genetic Code Table"))
                           ->PickListStrings()
                           .IndexOf("The Vertebrate Mitochondrial Code"));
    SeedOneThreadOne(g);
    return mrOk;
  };
  QTest::mouseClick(form->AnalysisOptionsBtn, Qt::LeftButton);
  ASSERT_EQ(form->CurrentStep(), ttpsLaunchAnalysis) << ::testing::PrintToString(Messages());
  EXPECT_EQ(dataType, "CODON");
  QTest::mouseClick(form->LaunchBtn, Qt::LeftButton);
  WaitUntil([&] { return !Recorder.Trees.empty() || !Dialogs.Shown().empty(); }, 60000);
  ExpectTheHandRun("woodmouse8_codons_mg");
  // The genetic code went through the partition file.
  const TIQTreeLink& link = *IQTreeAppLinksList().At(IQTreeAppLinksList().Count() - 1);
  // The space after CODON2 is part of the check: without it CODON21, another genetic code, would
  // match too. The grid itself says only CODON; the number is added on the way to the command
  // line.
  EXPECT_NE(link.CommandLine().find("-st CODON2 "), std::string::npos) << link.CommandLine();
  EXPECT_NE(link.CommandLine().find("-spp " + link.PartitionsFile()), std::string::npos) << link.CommandLine();
  IQTreeAppLinksList().Clear();
}

TEST_F(AnalysisWizardWalk, PrototyperWritesAnOptionsFileWithTheIQTreeSection) {
  LoadWoodmouse();
  // A global mode switch. The local object below turns it off in its destructor, so it is also
  // reset when an ASSERT leaves the test early.
  IsPrototyper = true;
  struct TBackToGui {
    ~TBackToGui() { IsPrototyper = false; }
  } backToGui;
  TScopedRecordingFileDialogs files;
  const std::string zao = Scratch / "iqtree.zao";
  // The answer is queued before the save button is pressed, because the file dialog is answered
  // from this queue.
  files.PushAnswer(zao);
  auto form = MakeForm(false);
  // The preferences' button stores the options for the outside program.
  Dialog->SetScript([](TAnalysisPrefs& P) { return P.SaveSettingsBtnClick().ModalResult; });
  form->Wizard().ShowOptions = [](TAppOptions& D) {
    TOptionsGridModel& g = D.Frame().Model();
    g.GetSetting("DNA model")->SetIsChecked(true);
    SeedOneThreadOne(g);
    return mrOk;
  };
  // Compared as a difference, since the global list may hold links from before this test.
  const int32_t runs = IQTreeAppLinksList().Count();
  // Called directly and not through the button. In this mode the walk goes straight to ttpsDone
  // and passes over the launch step.
  ASSERT_TRUE(form->Wizard().GetAnalysisPreferences()) << ::testing::PrintToString(Messages());
  EXPECT_EQ(form->CurrentStep(), ttpsDone);
  EXPECT_TRUE(Messages().empty()) << ::testing::PrintToString(Messages());
  // Read back by our reader: the preferences' sections, then the IQ-TREE
  // arguments as the grid gives them.
  TProcessPack pack;
  // Starts as true so that the false expected below must have been written by the parser.
  bool coding = true;
  ASSERT_TRUE(ParseAnalysisPreferencesFile(zao, pack, coding));
  EXPECT_TRUE(pack.HasProcessType(ppMLIQTree));
  EXPECT_FALSE(coding);
  const TStringList section = ParseSectionFromAnalyisPreferencesFile(zao, "IQTreeOptions");
  EXPECT_EQ(section.ToVector(), form->Wizard().IQTreeArgs().ToVector());
  EXPECT_EQ(section.Values("-m"), "HKY");
  EXPECT_EQ(section.Values("-seed"), "1");
  TStringList lines;
  lines.LoadFromFile(zao);
  // The section has to be the last in the file, with one argument per line. With 40 lines and 8
  // arguments, the arguments take indices 32 to 39 and the header is at 40 - 8 - 1 = 31.
  EXPECT_EQ(lines.IndexOf("[ IQTreeOptions ]"), lines.Count() - section.Count() - 1);
  // Nothing ran.
  EXPECT_EQ(IQTreeAppLinksList().Count(), runs);
  EXPECT_TRUE(Views.empty() || !Views.back()->Visible);

  // Codons: the file carries the codon rows' arguments.
  LoadCodingWoodmouse();
  const std::string codonZao = Scratch / "iqtree_codons.zao";
  files.PushAnswer(codonZao);
  // The choices are only set here; the script's answer is the result of the save button, and the
  // one from ApplyChoices is dropped.
  Dialog->SetScript([](TAnalysisPrefs& P) {
    test::ApplyChoices(P, {{"Substitutions Type", "Codon"}}, false);
    return P.SaveSettingsBtnClick().ModalResult;
  });
  // The grid is accepted untouched, so the codon arguments checked below come from its defaults
  // for codon data.
  form->Wizard().ShowOptions = [](TAppOptions&) { return mrOk; };
  ASSERT_TRUE(form->Wizard().GetAnalysisPreferences()) << ::testing::PrintToString(Messages());
  const TStringList codons = ParseSectionFromAnalyisPreferencesFile(codonZao, "IQTreeOptions");
  // In the options file the data type stays plain CODON and the genetic code is an argument of its
  // own, unlike the joined CODON2 in the command line of a run.
  EXPECT_EQ(codons.Values("-st"), "CODON");
  EXPECT_FALSE(codons.Values("-code-table").empty()) << ::testing::PrintToString(codons.ToVector());
}

TEST_F(AnalysisWizardWalk, ARemoteRunSendsThePreparedDataAndFetchesItsResults) {
  test::TLoopbackHttpsServer server;
  server.SaveCertificate(Scratch / "ca.pem");
  // The answer to the submission: the job has a handle but is not at its terminal stage, so the
  // runner must go on polling. The results link is built from the server's own address, which
  // brings the later download back to this server.
  server.Script("/cipresrest/v1/job/ann",
                {200, "<jobstatus><jobHandle>J7</jobHandle><resultsUri><url>" + server.BaseUrl() +
                          "/cipresrest/v1/job/ann/J7/output</url></resultsUri>"
                          "<terminalStage>false</terminalStage></jobstatus>"});
  LoadWoodmouse();
  auto form = MakeForm(false);
  // The callback refers to the local server, which is declared before the form and therefore
  // outlives it.
  form->Wizard().RemoteSettings = [&] {
    TRemoteJobSettings s;
    s.ServiceAddress = server.BaseUrl() + "/cipresrest/v1";
    s.AppKey = "zova-0123456789ABCDEF0123456789ABCDEF";
    s.CaFile = Scratch / "ca.pem";
    s.TotalTimeoutSeconds = 5;
    return s;
  };
  form->InitForm(true);
  QTest::mouseClick(form->SkipTreeBtn, Qt::LeftButton);
  form->ServerBtn->setChecked(true);
  Dialog->SetScript([](TAnalysisPrefs& P) { return test::ApplyChoices(P, {}); });
  form->Wizard().ShowOptions = [](TAppOptions& D) {
    D.Frame().Model().GetSetting("DNA model")->SetIsChecked(true);
    return mrOk;
  };
  QTest::mouseClick(form->AnalysisOptionsBtn, Qt::LeftButton);
  ASSERT_EQ(form->CurrentStep(), ttpsLaunchAnalysis) << ::testing::PrintToString(Messages());
  // The login box, answered as a user would.
  bool loggedIn = false;
  // Launching opens a modal login box and does not return until it is closed. The timer is queued
  // before the click and fires inside the box's own event loop; if another window or none is
  // active then, loggedIn stays false and the test fails.
  QTimer::singleShot(0, [&] {
    auto* login = qobject_cast<TLoginForm*>(QApplication::activeModalWidget());
    if (!login) return;
    login->Username->setText(QStringLiteral("ann"));
    login->PasswordEdit->setText(QStringLiteral("s3cret"));
    login->LoginButton->click();
    loggedIn = true;
  });
  QTest::mouseClick(form->LaunchBtn, Qt::LeftButton);
  ASSERT_TRUE(loggedIn);
  auto* runner = qApp->findChild<TRemoteJobRunner*>();
  ASSERT_NE(runner, nullptr) << ::testing::PrintToString(Messages());
  // The runner is a child of the application and would live on after the test. Owning it here
  // deletes it at the end, before the form and the server, which are declared earlier; Qt removes
  // a deleted child from its parent.
  std::unique_ptr<TRemoteJobRunner> ownRunner(runner);
  EXPECT_TRUE(runner->Polling());
  // The job carries the prepared data under the run's names and the grid's
  // remote parameters; the password went to the service only.
  const std::string submit = server.Requests().at(0);
  EXPECT_NE(submit.find("Authorization: Basic YW5uOnMzY3JldA=="), std::string::npos);
  // In a multipart form a blank line separates a field's header from its value, hence the two line
  // ends before HKY.
  EXPECT_NE(submit.find("name=\"vparam.specify_dnamodel_\"\r\n\r\nHKY"), std::string::npos);
  EXPECT_NE(submit.find("#NEXUS"), std::string::npos);
  EXPECT_NE(submit.find("T15"), std::string::npos);
  // A name from the user's own sequence file must not appear in the request, only the run's names
  // such as T15.
  EXPECT_EQ(submit.find("No305"), std::string::npos);
  // The job ends; its results come into a folder of its own.
  server.Script("/cipresrest/v1/job/ann/J7", {200, "<jobstatus><terminalStage>true</terminalStage></jobstatus>"});
  server.Script("/cipresrest/v1/job/ann/J7/output",
                {200, "<results><jobfiles><jobfile><filename>output.iqtree</filename><downloadUri><url>" +
                          server.BaseUrl() + "/files/1</url></downloadUri></jobfile></jobfiles></results>"});
  // The listing above links to /files/1, which this shorter path has to cover.
  server.Script("/files/", {200, "IQ-TREE report of the remote run\n"});
  // Set before the poll, because the same call that sees the job finished also fetches its files.
  runner->OutputRoot = Scratch / "CIPRES_output";
  runner->PollOnce();
  EXPECT_FALSE(runner->Polling());
  EXPECT_TRUE(Messages().empty()) << ::testing::PrintToString(Messages());
  // The name of the job's folder is not fixed here, so the whole tree under the output root is
  // searched; the count makes sure the report was stored exactly once.
  int found = 0;
  for (const auto& e : fs::recursive_directory_iterator(Scratch / "CIPRES_output"))
    if (e.path().filename() == "output.iqtree") {
      ++found;
      std::string line;
      std::getline(std::ifstream(e.path()), line);
      EXPECT_EQ(line, "IQ-TREE report of the remote run");
    }
  EXPECT_EQ(found, 1);
}

TEST_F(AnalysisWizardWalk, StopIsAStopNotAFailure) {
  // A stand-in IQ-TREE that keeps working until it is stopped.
  const std::string fake = Scratch / "slow-iqtree";
  // The script sleeps for 30 seconds, longer than all waits of this test together, so it cannot
  // end by itself first. The unnamed stream closes at the end of the statement, which has to
  // happen before the file is run.
  std::ofstream(fake) << "#!/bin/sh\necho started\nsleep 30\n";
  fs::permissions(fake, fs::perms::owner_all);
  IQTreeProgram() = fake;
  LoadWoodmouse();
  auto form = MakeForm(false);
  form->InitForm(true);
  QTest::mouseClick(form->SkipTreeBtn, Qt::LeftButton);
  Dialog->SetScript([](TAnalysisPrefs& P) { return test::ApplyChoices(P, {}); });
  form->Wizard().ShowOptions = [](TAppOptions&) { return mrOk; };
  QTest::mouseClick(form->AnalysisOptionsBtn, Qt::LeftButton);
  ASSERT_EQ(form->CurrentStep(), ttpsLaunchAnalysis) << ::testing::PrintToString(Messages());
  const int32_t before = IQTreeAppLinksList().Count();
  QTest::mouseClick(form->LaunchBtn, Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([&] { return !Views.empty() && Views.back()->Visible; }, 5000));
  // The condition is never true, so this is a plain pause of 300 ms that lets the process get
  // going before it is stopped.
  WaitUntil([] { return false; }, 300);
  Dialogs.PushReply(mrYes);  // "Do you want to abort the process?"
  Views.back()->Owner->Stop();
  // Two dialogs are expected: the question whether to abort, answered by the reply queued above,
  // and then the message that the run was cancelled.
  WaitUntil([&] { return Dialogs.Shown().size() >= 2; }, 10000);
  // Put back before the checks below, so that a failing one does not leave the sleeping script as
  // the program for later tests.
  IQTreeProgram() = "iqtree2";
  ASSERT_FALSE(Messages().empty());
  EXPECT_EQ(Messages().back(), MsgIQTreeCancelled);
  // A stopped run must leave no link in the tray and no tree window.
  EXPECT_EQ(IQTreeAppLinksList().Count(), before);
  EXPECT_TRUE(Recorder.Trees.empty());
}

TEST_F(AnalysisWizardWalk, ResetAndRefusedSettingsStayAtTheirSteps) {
  LoadWoodmouse();
  auto form = MakeForm(true);
  form->InitForm(true);
  QTest::mouseClick(form->SkipTreeBtn, Qt::LeftButton);
  // The user cancels the preferences: the wizard stays at the settings step.
  Dialog->SetScript([](TAnalysisPrefs&) { return mrCancel; });
  QTest::mouseClick(form->AnalysisOptionsBtn, Qt::LeftButton);
  EXPECT_EQ(form->CurrentStep(), ttpsDoSettings);
  // The button has to stay usable so that the user can open the settings again after cancelling.
  EXPECT_TRUE(form->AnalysisOptionsBtn->isEnabled());
  // Reset leads back to the first step even though the sequences are still loaded.
  QTest::mouseClick(form->ResetBtn, Qt::LeftButton);
  EXPECT_EQ(form->CurrentStep(), ttpsLoadTree);
}

TEST_F(AnalysisWizardWalk, DISABLED_WizardScreenshot) {
  const char* dir = std::getenv("ZOVA_SCREENSHOT_DIR");
  if (!dir) GTEST_SKIP() << "ZOVA_SCREENSHOT_DIR not set";
  LoadWoodmouse();
  auto form = MakeForm(false);
  form->InitForm(true);
  QTest::mouseClick(form->SkipTreeBtn, Qt::LeftButton);
  form->show();
  // Gives the event loop time to lay out and paint the window before it is grabbed.
  QTest::qWait(300);
  form->grab().save(QString::fromUtf8(dir) + QStringLiteral("/iqtree_wizard.png"));
}

}  // namespace
}  // namespace zova

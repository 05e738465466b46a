// The time-tree wizard's window offscreen: every Clocks command of the main
// window (through TTimeTreeCommands and the installed factory) walked by
// clicking the window's buttons, with scripted outgroup dialogs and
// calibration editor, to its launch: a real run on eight woodmouse
// sequences (or a tree with their lengths) that ends in the recorded result
// display. With ZOVA_SCREENSHOT_DIR set the window is photographed:
//   ZOVA_SCREENSHOT_DIR=/tmp/shots QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24"
//   build/tests/timewizard_ui/test_timewizard_ui

#include "timewizard/ui/divizezo_wizard_form.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <fstream>
#include <map>

#include "analysis/analysis_info.h"
#include "analysis/analysis_prefs.h"
#include "app/shell/time_tree_commands.h"
#include "data/input_seq_data.h"
#include "data/otu_info.h"
#include "divtime/calibration_params.h"
#include "divtime/chronora_lookups.h"
#include "divtime/chronora_records.h"
#include "divtime/ui/calibration_dlg.h"
#include "divtime/velocron_computer.h"
#include "launch/launch_test_support.h"
#include "likelihood/likelihood_tree.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "platform/file_dialogs.h"
#include "platform/spreadsheet.h"
#include "results/tables/output_prompt.h"
#include "table_writer/excel_write.h"
#include "treedraw/tree_box.h"
#include "treedraw/ui/tree_box.h"
#include "treeexplorer/time_tree_run.h"
#include "treeexplorer/tree_display_setup.h"
#include "treeexplorer/tree_view_model.h"
#include "treeexplorer/ui/tree_view_form.h"
#include "trees/tree_list.h"
#include "window_stacking.h"

namespace zova {
namespace {

void Shot(QWidget& W, const std::string& Name) {
  const char* dir = std::getenv("ZOVA_SCREENSHOT_DIR");
  if (!dir) return;
  QTest::qWait(200);
  W.grab().save(QString::fromStdString(std::string(dir) + "/" + Name + ".png"));
}

struct THost : ITimeTreeCommandHost {
  bool IsPrototyper() const override { return false; }
  bool MultithreadedCalcIsRunning() const override { return false; }
  bool AskUserToKeepDataActive() override { return true; }
  bool AskUserToActivateDataFile() override { return D_InputSeqData != nullptr; }
  bool HasSequenceData() const override { return D_InputSeqData != nullptr; }
  void AddWindowToTray(IDiviZezoWizard&, bool ShowCloseData) override { CloseData.push_back(ShowCloseData); }
  std::vector<bool> CloseData;
};

struct TCase {
  const char* Name;
  TTimeTreeCommand Command;
  const char* Sender;
  bool Lengths;             // the tree file with branch lengths, no data
  const char* Calibration;  // a line the editor gets; empty: Skip
  test::TOptionChoices Choices;
  const char* Result;  // the recorded display call; empty: any
};

class WizardWindow : public test::LaunchTest {
 protected:
  void SetUp() override {
    LaunchTest::SetUp();
    auto seqs = ReadFasta(std::string(ZOVA_TEST_DATA_DIR) + "/app/woodmouse.fas");
    seqs.resize(8);
    LoadSequences(seqs);
    TreeFile = Write("user.nwk", "(((No0909S,No0912S),No305),(No304,No306),((No0906S,No0910S),No0908S));\n");
    LengthsFile = Write("lengths.nwk",
                        "(((No0909S:1,No0912S:1):1,No305:2):1,(No304:1.5,No306:1.5):1.5,((No0906S:1,No0910S:1):1,"
                        "No0908S:2):1);\n");
    InstallDiviZezoWizardFactory(nullptr, nullptr);
    // The EP table goes out as text.
    FPreviousPrompt = SetOutputPrompt([](std::string&, bool, TExportType, const TExportTypeSet&) { return EXtext; });
  }
  void TearDown() override {
    Commands.FreeWizard();
    SetDiviZezoWizardFactory(nullptr);
    SetOutputPrompt(FPreviousPrompt);
    LaunchTest::TearDown();
  }
  std::string Write(const std::string& Name, const std::string& Text) {
    const std::string file = Scratch / Name;
    std::ofstream(file) << Text;
    return file;
  }
  TDiviZezoWizardForm& Form() {
    auto* f = dynamic_cast<TDiviZezoWizardForm*>(Commands.Wizard());
    EXPECT_NE(f, nullptr);
    return *f;
  }
  // Clicks a live button; false when it is not there or dead.
  bool Click(const char* Button) {
    auto* b = Form().findChild<QPushButton*>(QString::fromUtf8(Button));
    if (!b || !b->isEnabled() || !b->isVisible()) return false;
    QTest::mouseClick(b, Qt::LeftButton);
    QCoreApplication::processEvents();
    return true;
  }
  // Scripts the window's dialogs: the outgroup is No0908S; the calibration
  // editor imports Line and finishes.
  void Script(const std::string& Line) {
    TDiviZezoWizardForm& f = Form();
    f.EditOutgroup = [] {
      TAllOtuInfo* all = D_InputSeqData->GetOtuInfos();
      for (int32_t i = 0; i < all->GetNoOfOtus(); ++i) (*all)[i]->IsOutgroupMember = (*all)[i]->GetName() == "No0908S";
      return true;
    };
    f.PickOutgroup = [](const TStringList&, TStringList& Out) {
      Out.Clear();
      Out.Add("No0908S");
      return true;
    };
    f.OnCalibrationEditorOpened = [this, Line](TCalibrationDlg& Dlg) {
      Shot(Dlg, "wizard_calibration_editor");
      // Several lines are separated by line feeds.
      TStringList lines;
      for (size_t from = 0; from < Line.size();) {
        const size_t end = std::min(Line.find('\n', from), Line.size());
        lines.Add(Line.substr(from, end - from));
        from = end + 1;
      }
      EXPECT_TRUE(Dlg.Editor().TryLoadData(lines, false)) << Line;
      EditorShown = true;
      QTimer::singleShot(0, &Dlg, [&Dlg] { QTest::mouseClick(Dlg.OkButton, Qt::LeftButton); });
    };
  }
  void Walk(const TCase& c) {
    Commands.Execute(c.Command, c.Sender);
    ASSERT_NE(Commands.Wizard(), nullptr) << ::testing::PrintToString(Messages());
    TDiviZezoWizardForm& f = Form();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    Script(c.Calibration);
    Files.PushAnswer(c.Lengths ? LengthsFile : TreeFile);
    ASSERT_TRUE(Click("LoadTreeBtn")) << f.StatusBar1->text().toStdString();
    const std::string file = TreeFile;
    const test::TOptionChoices choices = c.Choices;
    Dialog->SetScript([file, choices](TAnalysisPrefs& P) { return test::WithTreeFile(P, file, choices); });
    for (int guard = 0; guard < 8 && f.isVisible(); ++guard) {
      switch (f.ProcessStep()) {
        case ttpsDoOutgroup:
          ASSERT_TRUE(Click("SpecifyOutgroupTaxaBtn"));
          break;
        case ttpsDoCalibrations:
          if (*c.Calibration) {
            ASSERT_TRUE(Click("SpecifyCalibrationsBtn"));
            QTest::qWait(50);
          } else {
            ASSERT_TRUE(Click("SkipBtn"));
          }
          break;
        case ttpsDoSettings:
          if (c.Lengths) Files.PushAnswer("20");
          ASSERT_TRUE(Click("AnalysisPreferencesBtn"));
          break;
        case ttpsLaunchAnalysis:
          Shot(f, std::string("wizard_") + c.Name);
          ASSERT_TRUE(Click("LaunchBtn"));
          break;
        default:
          QTest::qWait(50);
      }
    }
    EXPECT_FALSE(f.isVisible());
  }
  THost Host;
  TTimeTreeCommands Commands{Host};
  TScopedRecordingFileDialogs Files;
  std::string TreeFile, LengthsFile;
  bool EditorShown = false;
  TOutputPromptFunc FPreviousPrompt;
};

// A sampling date for each of the eight taxa.
const char TipDates[] =
    "!Taxon='No305' sampleTime=2000-06-01;\n!Taxon='No304' sampleTime=2001-06-01;\n"
    "!Taxon='No306' sampleTime=2002-06-01;\n!Taxon='No0906S' sampleTime=2003-06-01;\n"
    "!Taxon='No0908S' sampleTime=2004-06-01;\n!Taxon='No0909S' sampleTime=2005-06-01;\n"
    "!Taxon='No0910S' sampleTime=2006-06-01;\n!Taxon='No0912S' sampleTime=2007-06-01;";
const test::TOptionChoices ML = {{"Model/Method", "Jukes-Cantor model"}, {"Number of Threads", "1"}};
const test::TOptionChoices LS = {{"Model/Method", "p-distance"}};

TEST_F(WizardWindow, EveryClocksCommandWalksItsWindowToARecordedLaunch) {
  const TCase cases[] = {
      {"velocron_ml", TTimeTreeCommand::VelocronML, "VelocronMlMenuItem", false,
       "!MRCA='root' TaxonA='No0909S' TaxonB='No304' MinTime=10 MaxTime=12;", ML, "ShowVelocronMLResults"},
      {"velocron_ls", TTimeTreeCommand::VelocronLS, "VelocronOlsMenuItem", false, "", LS, "ShowVelocronLSResults"},
      {"velocron_blens",
       TTimeTreeCommand::VelocronBlens,
       "VelocronBlensMenuItem",
       true,
       "!MRCA='pair' TaxonA='No0909S' TaxonB='No0912S' MinTime=4 MaxTime=5;",
       {},
       "ShowVelocronBLenResults"},
      {"vcdt_blens", TTimeTreeCommand::VelocronBlens, "VcdtBlensMenuItem", true, "", {}, "ShowVelocronBLenResults"},
      {"ratelink_blens", TTimeTreeCommand::RatelinkBlens, "", true, "", {}, "ShowRatelinkBLenResult"},
      {"ratelink_ml", TTimeTreeCommand::RatelinkML, "", false, "", ML, "ShowRatelinkMLResult"},
      {"vcdt_ml", TTimeTreeCommand::VelocronML, "VcdtMLMenuItem", false, TipDates, ML, "ShowVelocronMLResults"},
      {"vcdt_ls", TTimeTreeCommand::VelocronLS, "VcdtLsMenuItem", false, "", LS, "ShowVelocronLSResults"},
      {"ep", TTimeTreeCommand::EvolutionaryProbs, "", false, "", ML, ""},  // its table is a text page
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TAllOtuInfo* all = D_InputSeqData->GetOtuInfos();
    for (int32_t i = 0; i < all->GetNoOfOtus(); ++i) (*all)[i]->IsOutgroupMember = false;
    const size_t before = Recorder.Count();
    const size_t trees = Recorder.Trees.size();
    Walk(c);
    ASSERT_TRUE(WaitUntil([&] { return Recorder.Count() > before; }, 60000)) << ::testing::PrintToString(Messages());
    if (*c.Result) {
      ASSERT_EQ(Recorder.Trees.size(), trees + 1) << ::testing::PrintToString(Messages());
      EXPECT_EQ(Recorder.Trees.back().Call, c.Result);
    }
    if (*c.Calibration) {
      const TAnalysisInfo& info = *Recorder.Trees.back().Info;
      ASSERT_TRUE(info.Calibrations);
      EXPECT_EQ(info.Calibrations->Count(), c.Calibration == std::string(TipDates) ? 8 : 1);
    }
    Commands.FreeWizard();
  }
  // The branch-length kinds offer no closing of data from the tray.
  EXPECT_EQ(Host.CloseData, (std::vector<bool>{true, true, false, false, false, true, true, true, true}));
}

TEST_F(WizardWindow, EachRunShowsItsOwnPanelsAndCaptions) {
  struct TLook {
    TTimeTreeCommand Command;
    const char* Sender;
    const char* Caption;
    const char* Header;
    bool Data, Calibrations, Settings, Execute;
  };
  const TLook looks[] = {
      {TTimeTreeCommand::VelocronML, "VelocronMlMenuItem", "Z12: Divergence Timing", "Divizezo Wizard", true, true,
       true, true},
      {TTimeTreeCommand::VelocronML, "VcdtMLMenuItem", "Z12: Tip Dating", "Tip Dating Wizard", true, true, true, true},
      {TTimeTreeCommand::VelocronBlens, "VelocronBlensMenuItem", "Z12: Divergence Timing", "Divizezo Wizard", false,
       true, true, true},
      {TTimeTreeCommand::RatelinkBlens, "", "Z12: Rate Correlation Test", "Rate Correlation Test Wizard", false, false,
       true, true},
      {TTimeTreeCommand::EvolutionaryProbs, "", "Z12: Evolutionary Probabilities", "EP Calculation Wizard", true, false,
       true, true},
      {TTimeTreeCommand::GenerateCalibrations, "", "Z12: Divergence Timing", "Calibration Constraints Wizard", false,
       true, false, false},
  };
  for (const TLook& l : looks) {
    SCOPED_TRACE(l.Caption);
    Commands.Execute(l.Command, l.Sender);
    TDiviZezoWizardForm& f = Form();
    EXPECT_EQ(f.windowTitle().toStdString(), l.Caption);
    EXPECT_EQ(f.HeaderLabel->text().toStdString(), l.Header);
    EXPECT_EQ(f.LoadSeqDataPanel->isVisible(), l.Data);
    EXPECT_EQ(f.CalibrationsPanel->isVisible(), l.Calibrations);
    EXPECT_EQ(f.AnalysisSettingsPanel->isVisible(), l.Settings);
    EXPECT_EQ(f.LaunchBtn->isVisible(), l.Execute);
    // Data are active: every run opens on its tree.
    EXPECT_EQ(f.ProcessStep(), ttpsLoadTree);
    EXPECT_EQ(f.StatusBar1->text().toStdString(), "Ready to load a tree file");
    if (l.Command == TTimeTreeCommand::EvolutionaryProbs) {
      // The EP run sets its options before its outgroup.
      EXPECT_LT(f.AnalysisSettingsPanel->y(), f.OutgroupPanel->y());
      Shot(f, "wizard_ep_panels");
    }
    Commands.FreeWizard();
  }
}

// EP's outgroup may be given before its options: its step is then ticked
// done while the options still wait.
TEST_F(WizardWindow, AnEPOutgroupGivenBeforeTheOptionsIsTickedDone) {
  Commands.Execute(TTimeTreeCommand::EvolutionaryProbs, "");
  TDiviZezoWizardForm& f = Form();
  Script("");
  Files.PushAnswer(TreeFile);
  ASSERT_TRUE(Click("LoadTreeBtn"));
  ASSERT_EQ(f.ProcessStep(), ttpsDoSettings);
  const QLabel* outgroupMark = f.Checks[2];
  EXPECT_EQ(outgroupMark->text(), QStringLiteral("\u2610"));
  ASSERT_TRUE(Click("SpecifyOutgroupTaxaBtn"));
  EXPECT_EQ(f.ProcessStep(), ttpsDoSettings);
  EXPECT_EQ(outgroupMark->text(), QStringLiteral("\u2611"));
  EXPECT_EQ(f.Checks[4]->text(), QStringLiteral("\u2610"));
  TAllOtuInfo* all = D_InputSeqData->GetOtuInfos();
  for (int32_t i = 0; i < all->GetNoOfOtus(); ++i) (*all)[i]->IsOutgroupMember = false;
}

TEST_F(WizardWindow, ACalibrationsOnlyRunEndsWhenTheEditorHasSavedItsFile) {
  Commands.Execute(TTimeTreeCommand::GenerateCalibrations, "");
  TDiviZezoWizardForm& f = Form();
  Script("!MRCA='pair' TaxonA='No0909S' TaxonB='No0912S' MinTime=4 MaxTime=5;");
  const std::string saved = Scratch / "calibrations.txt";
  Dialogs.PushReply(mrYes);
  Files.PushAnswer(LengthsFile);
  ASSERT_TRUE(Click("LoadTreeBtn"));
  ASSERT_EQ(f.ProcessStep(), ttpsDoOutgroup);
  ASSERT_TRUE(Click("SpecifyOutgroupTaxaBtn"));
  ASSERT_EQ(f.ProcessStep(), ttpsDoCalibrations);
  Files.PushAnswer(saved);
  ASSERT_TRUE(Click("SpecifyCalibrationsBtn"));
  QTest::qWait(100);
  EXPECT_TRUE(EditorShown);
  EXPECT_FALSE(f.isVisible()) << ::testing::PrintToString(Messages());
  std::ifstream in(saved);
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_NE(line.find("TaxonA='No0909S'"), std::string::npos) << line;
}

// Quitting before the launch frees the run the wizard prepared.
TEST_F(WizardWindow, QuitHidesTheWindowAndFreesTheRun) {
  Commands.Execute(TTimeTreeCommand::VelocronML, "VelocronMlMenuItem");
  TDiviZezoWizardForm& f = Form();
  ASSERT_NE(f.Wizard().AnalysisInfo(), nullptr);
  ASSERT_TRUE(Click("CancelLabel"));
  EXPECT_FALSE(f.isVisible());
  EXPECT_EQ(f.Wizard().AnalysisInfo(), nullptr);
  for (const auto& v : Views) EXPECT_TRUE(v->Gone);
}

}  // namespace
}  // namespace zova

namespace zova {
namespace {

// The wizard stays in front of the main window (its transient) through its
// steps' dialogs, without the main window owning it: the commands free it.
TEST_F(WizardWindow, TheWizardIsKeptInFrontOfTheMainWindow) {
  QWidget main(nullptr, Qt::Window);
  main.resize(600, 400);
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  InstallDiviZezoWizardFactory(nullptr, nullptr, [&main] { return &main; });
  Commands.Execute(TTimeTreeCommand::EvolutionaryProbs, "");
  TDiviZezoWizardForm& f = Form();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  ASSERT_NE(f.windowHandle(), nullptr);
  EXPECT_EQ(f.windowHandle()->transientParent(), main.windowHandle());
  EXPECT_EQ(f.windowType(), Qt::Dialog);
  EXPECT_EQ(f.parentWidget(), nullptr);
  Commands.FreeWizard();
  InstallDiviZezoWizardFactory(nullptr, nullptr);
}

// The calibration step's editor is the window the user works in next: under
// a window manager that stacks by the last click (twm) it comes up in front
// of the wizard (kept in front of the main window) that opened it, with its
// "Calibrate MRCA" in view, and a click on the wizard does not bury it.
TEST_F(WizardWindow, TheCalibrationEditorComesUpInFrontOfTheWizard) {
  test::TClickStacking stacking;
  QWidget main(nullptr, Qt::Window);
  main.setWindowTitle(QStringLiteral("main"));
  main.resize(600, 400);
  ASSERT_TRUE(test::ShowActive(main));
  InstallDiviZezoWizardFactory(nullptr, nullptr, [&main] { return &main; });
  Commands.Execute(TTimeTreeCommand::VelocronML, "VelocronMlMenuItem");
  TDiviZezoWizardForm& f = Form();
  Script("");
  QPointer<TCalibrationDlg> editor;
  f.OnCalibrationEditorOpened = [&editor](TCalibrationDlg& Dlg) { editor = &Dlg; };
  ASSERT_TRUE(test::Activate(f));
  Files.PushAnswer(TreeFile);
  ASSERT_TRUE(Click("LoadTreeBtn"));
  ASSERT_TRUE(Click("SpecifyOutgroupTaxaBtn"));
  ASSERT_TRUE(Click("SpecifyCalibrationsBtn"));
  ASSERT_TRUE(editor);
  const auto order = [&stacking] { return ::testing::PrintToString(stacking.FromTheTop()); };
  for (QWidget* clicked : {static_cast<QWidget*>(nullptr), static_cast<QWidget*>(&f), &main}) {
    if (clicked) ASSERT_TRUE(test::Activate(*clicked));
    test::Settle();
    EXPECT_TRUE(stacking.Over(*editor, f)) << order();
    EXPECT_TRUE(stacking.Over(f, main)) << order();
  }
  editor->close();
  Commands.FreeWizard();
  InstallDiviZezoWizardFactory(nullptr, nullptr);
}

// A Tree Explorer's Compute Divizezo: the wizard asks for the outgroup of
// the shown tree and its calibrations and hands them back to the window,
// which times its tree itself: no run starts. Quitting instead tells the
// window once.
TEST_F(WizardWindow, ATreeExplorerStartHandsTheOutgroupAndCalibrationsBack) {
  std::unique_ptr<IDiviZezoWizard> w = DiviZezoWizardFactory().CreateWizard(dtdoVelocronBLens);
  auto* f = dynamic_cast<TDiviZezoWizardForm*>(w.get());
  ASSERT_NE(f, nullptr);
  TTreeList shown;
  std::ifstream in(LengthsFile);
  std::string newick((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_TRUE(shown.ImportFromNewick(newick));
  struct TLaunched {
    int Calls = 0, Cancels = 0;
    int32_t Calibrations = -1;
    TStringList Outgroup;
    long double Ratio = 0;
  } got;
  TTreeExplorerTimeTree start;
  start.Trees = &shown;
  start.Launch = [&got](const TCalibrations& C, const TStringList& Out, long double Ratio) {
    ++got.Calls;
    got.Calibrations = C.Count();
    got.Outgroup = Out;
    got.Ratio = Ratio;
  };
  start.Cancelled = [&got] { ++got.Cancels; };
  w->SetUsrOperation(dtdoVelocronBLens);
  ASSERT_TRUE(w->StartFromTreeExplorer(start));
  w->Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
  EXPECT_EQ(f->ProcessStep(), ttpsDoOutgroup);
  EXPECT_FALSE(f->ResetBtn->isVisible());
  f->PickOutgroup = [](const TStringList&, TStringList& Out) {
    Out.Clear();
    Out.Add("No0908S");
    return true;
  };
  QTest::mouseClick(f->findChild<QPushButton*>(QStringLiteral("SpecifyOutgroupTaxaBtn")), Qt::LeftButton);
  ASSERT_EQ(f->ProcessStep(), ttpsDoCalibrations);
  QTest::mouseClick(f->SkipBtn, Qt::LeftButton);
  ASSERT_EQ(f->ProcessStep(), ttpsLaunchAnalysis);
  Shot(*f, "wizard_tree_explorer_start");
  QTest::mouseClick(f->LaunchBtn, Qt::LeftButton);
  ASSERT_EQ(got.Calls, 1) << ::testing::PrintToString(Messages());
  EXPECT_EQ(got.Calibrations, 0);
  ASSERT_EQ(got.Outgroup.Count(), 1);
  EXPECT_EQ(got.Outgroup[0], "No0908S");
  EXPECT_EQ(static_cast<double>(got.Ratio), 20.0);
  EXPECT_FALSE(f->isVisible());
  EXPECT_EQ(f->Wizard().AnalysisInfo(), nullptr) << "the wizard's run goes at the launch";
  f->close();
  EXPECT_EQ(got.Cancels, 0) << "a launched wizard is not cancelled afterwards";
  EXPECT_TRUE(Recorder.Trees.empty()) << "the window times its tree: no run";

  // Quit without a launch tells the window once.
  std::unique_ptr<IDiviZezoWizard> quit = DiviZezoWizardFactory().CreateWizard(dtdoVelocronBLens);
  TLaunched other;
  start.Launch = [&other](const TCalibrations&, const TStringList&, long double) { ++other.Calls; };
  start.Cancelled = [&other] { ++other.Cancels; };
  ASSERT_TRUE(quit->StartFromTreeExplorer(start));
  quit->Show();
  auto* q = dynamic_cast<TDiviZezoWizardForm*>(quit.get());
  q->close();
  q->close();
  EXPECT_EQ(other.Cancels, 1);
  EXPECT_EQ(other.Calls, 0);

  // A tree without lengths is refused at once, and the window told.
  std::unique_ptr<IDiviZezoWizard> bare = DiviZezoWizardFactory().CreateWizard(dtdoVelocronBLens);
  TTreeList plain;
  ASSERT_TRUE(plain.ImportFromNewick("((a,b),(c,(d,e)));"));
  TLaunched refused;
  start.Trees = &plain;
  start.Cancelled = [&refused] { ++refused.Cancels; };
  EXPECT_FALSE(bare->StartFromTreeExplorer(start));
  EXPECT_EQ(Messages().back(), std::string(MsgTreeLoadError) + MsgNoBranchLengths);
  EXPECT_TRUE(QTest::qWaitFor([&] { return refused.Cancels == 1; }, 5000));
}

}  // namespace
}  // namespace zova

namespace zova {
namespace {

// The calibration step's editor: its tree view commands act on the tree
// the wizard lent it, and the service records it maps stay with the run's
// descriptor, each carrying its taxon's species name.
TEST_F(WizardWindow, TheEditorsTreeCommandsAndLookUpsWorkOnTheRunsTree) {
  TAllOtuInfo* all = D_InputSeqData->GetOtuInfos();
  for (int32_t i = 0; i < all->GetNoOfOtus(); ++i)
    if ((*all)[i]->GetName() == "No0909S") (*all)[i]->SetSpName("Apodemus sylvaticus");
  Commands.Execute(TTimeTreeCommand::VelocronML, "VelocronMlMenuItem");
  TDiviZezoWizardForm& f = Form();
  Script("");
  bool checked = false;
  f.OnCalibrationEditorOpened = [&](TCalibrationDlg& Dlg) {
    checked = true;
    auto* box = Dlg.TreePanel->findChild<TTreeBox*>();
    ASSERT_NE(box, nullptr);
    TCalibrationEditor& e = Dlg.Editor();
    // Auto-size gave the taxa room.
    EXPECT_GE(box->GetPixelsPerOTU(), 24);
    // The tree stands as it will be timed, rooted on the outgroup: every
    // node offered is a clade of the timed tree.
    const int32_t out = box->FindNodeId("No0908S");
    ASSERT_NE(box->Root(), nullptr);
    EXPECT_TRUE(box->Root()->Des1->Index == out || box->Root()->Des2->Index == out);
    // Swap exchanges the focused node's two lineages.
    const int32_t node = box->FindMRCA("No0909S", "No0912S");
    box->FocusOnNode(node);
    const int32_t before = box->GetNode(node)->Des1->Index;
    Dlg.Action("ViewSwapAction")->trigger();
    EXPECT_NE(box->GetNode(node)->Des1->Index, before);
    Dlg.Action("ViewTopologyAction")->trigger();
    EXPECT_TRUE(box->GetTopologyOnly());
    Dlg.Action("ViewNodeIdsAction")->trigger();
    EXPECT_TRUE(box->GetShowNodeIds());
    Files.PushAnswer("Nobody");
    Dlg.Action("ViewFindAction")->trigger();
    EXPECT_EQ(Messages().back(), "No taxon name contains \"Nobody\"");
    Dlg.Action("ViewInfoAction")->trigger();
    EXPECT_EQ(Messages().back().rfind("No. of Taxa: 8", 0), 0u) << Messages().back();
    // Two taxa mapped to the service: the descriptor keeps them.
    TChronoraTaxonData r;
    for (const auto& [name, id] : {std::pair{"No0909S", 10129}, std::pair{"No0912S", 10130}}) {
      r.OtuIndex = e.OtuNames().IndexOf(name);
      r.OtuName = name;
      r.NcbiId = id;
      r.ChronoraName = std::string("Apodemus ") + name;
      e.Chronora().UpdateChronoraTaxonData(r);
    }
    const TAnalysisInfo* info = f.Wizard().AnalysisInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->ChronoraTaxonDataCount(), 2);
    box->FocusOnNode(node);
    const std::unique_ptr<TChronoraMap> map = e.Chronora().GetChronoraMapForFocusedNode();
    ASSERT_EQ(map->GetCount(), 2);
    for (int32_t i = 0; i < map->GetCount(); ++i)
      EXPECT_EQ(map->GetItems(i)->SpeciesName, map->GetItems(i)->OtuName == "No0909S" ? "Apodemus sylvaticus" : "");
    Shot(Dlg, "wizard_calibration_editor_commands");
    QTimer::singleShot(0, &Dlg, [&Dlg] { QTest::mouseClick(Dlg.CancelButton, Qt::LeftButton); });
  };
  Files.PushAnswer(TreeFile);
  ASSERT_TRUE(Click("LoadTreeBtn"));
  ASSERT_EQ(f.ProcessStep(), ttpsDoOutgroup);
  ASSERT_TRUE(Click("SpecifyOutgroupTaxaBtn"));
  ASSERT_EQ(f.ProcessStep(), ttpsDoCalibrations);
  ASSERT_TRUE(Click("SpecifyCalibrationsBtn"));
  QTest::qWait(100);
  EXPECT_TRUE(checked);
  // Quit in the editor: back at the calibration step, the records kept.
  EXPECT_EQ(f.ProcessStep(), ttpsDoCalibrations);
  ASSERT_NE(f.Wizard().AnalysisInfo(), nullptr);
  EXPECT_EQ(f.Wizard().AnalysisInfo()->ChronoraTaxonDataCount(), 2);
}

}  // namespace
}  // namespace zova

namespace zova {
namespace {

// The road a user walks: load the tree, the outgroup, then the
// calibrations made in the editor's window (a uniform density 6 to 8 on a
// node chosen on the tree, or the tip dates), then Set Options: the options
// show the tree the wizard loaded and OK takes it as it stands (nobody
// types the file again); Execute gives the time tree, the calibrated node
// within its bounds.
TEST_F(WizardWindow, CalibrationsMadeInTheEditorTimeTheLoadedTree) {
  struct TRoad {
    const char* Sender;
    bool TipDates;
  } roads[] = {{"VelocronMlMenuItem", false}, {"VcdtMLMenuItem", true}};
  for (const TRoad& r : roads) {
    SCOPED_TRACE(r.Sender);
    TAllOtuInfo* all = D_InputSeqData->GetOtuInfos();
    for (int32_t i = 0; i < all->GetNoOfOtus(); ++i) (*all)[i]->IsOutgroupMember = false;
    Commands.Execute(TTimeTreeCommand::VelocronML, r.Sender);
    TDiviZezoWizardForm& f = Form();
    Script("");
    f.OnCalibrationEditorOpened = [&](TCalibrationDlg& Dlg) {
      TCalibrationEditor& e = Dlg.Editor();
      if (r.TipDates) {
        TStringList lines;
        lines.SetText(TipDates);
        EXPECT_TRUE(e.TryLoadData(lines, false));
      } else {
        e.ParamsPrompt = [](TCalibrationTime& C, TCalibrationCategory Category) {
          EXPECT_EQ(Category, ccDensityUniform);
          TCalibrationParams p = ParamsOf(C, Category);
          p.MinTime = "6";
          p.MaxTime = "8";
          return ApplyCalibrationParams(p, C).empty();
        };
        auto* box = Dlg.TreePanel->findChild<TTreeBox*>();
        box->FocusOnNode(box->FindMRCA("No0909S", "No0912S"));
        e.CalibrateSelectedNode(TCalibrationMenuKind::Uniform);
        EXPECT_EQ(e.GetNumCalibrations(), 1);
      }
      QTimer::singleShot(0, &Dlg, [&Dlg] { QTest::mouseClick(Dlg.OkButton, Qt::LeftButton); });
    };
    Files.PushAnswer(TreeFile);
    ASSERT_TRUE(Click("LoadTreeBtn"));
    ASSERT_TRUE(Click("SpecifyOutgroupTaxaBtn"));
    ASSERT_TRUE(Click("SpecifyCalibrationsBtn"));
    QTest::qWait(50);
    ASSERT_EQ(f.ProcessStep(), ttpsDoSettings) << ::testing::PrintToString(Messages());
    std::string shownFile;
    Dialog->SetScript([&shownFile](TAnalysisPrefs& P) {
      for (int32_t row = 1; row < P.GridRowCount(); ++row)
        if (TAnalysisSetting* s = P.ShownRow(row); s && s->GetName() == "User Tree File")
          shownFile = s->GetStringValue();
      return test::ApplyChoices(P, ML);
    });
    ASSERT_TRUE(Click("AnalysisPreferencesBtn"));
    EXPECT_EQ(shownFile, TreeFile);
    ASSERT_EQ(f.ProcessStep(), ttpsLaunchAnalysis) << ::testing::PrintToString(Messages());
    const size_t trees = Recorder.Trees.size();
    ASSERT_TRUE(Click("LaunchBtn"));
    ASSERT_TRUE(WaitUntil([&] { return Recorder.Trees.size() > trees || !Messages().empty(); }, 60000));
    ASSERT_EQ(Recorder.Trees.size(), trees + 1) << ::testing::PrintToString(Messages());
    const TAnalysisInfo& info = *Recorder.Trees.back().Info;
    ASSERT_TRUE(info.Calibrations);
    EXPECT_EQ(info.Calibrations->Count(), r.TipDates ? 8 : 1);
    if (!r.TipDates) {
      const TCalibrationTime& c = *info.Calibrations->GetCalibration(0);
      EXPECT_GE(c.GetMinTime(), 6 - 1e-9);
      EXPECT_LE(c.GetMaxTime(), 8 + 1e-9);
    }
    // Shown in a Tree Explorer, the time tree's status line names what it
    // shows, without a nameless " = 0" for a value the time tree has not.
    TTreeBoxDrawing ori{tttOriTree}, boot{tttBootTree}, times{tttVelocronTree};
    TTreeViewModel model{ori, boot, times};
    model.SetData(std::move(Recorder.Trees.back().Info));
    model.SetTree(&times);
    EXPECT_EQ(model.StatusBarText(false), "Divizezo (Exact Times)");
    Commands.FreeWizard();
  }
  // The fixture's sampling dates carry little clock signal, which the run
  // rightly says; nothing else may be said.
  for (const std::string& m : Messages()) EXPECT_NE(m.find("clock signal is too weak"), std::string::npos) << m;
}

}  // namespace
}  // namespace zova

namespace zova {
namespace {

// The wizard's calibration editor answers the mouse on its tree as a Tree
// Explorer's does: a right click on a node opens the tree menu with the
// calibration commands, the service items and the view commands; a double
// click on an uncalibrated node opens it too; with tip dates the menu
// creates a tip date on a leaf and has no service items.
TEST_F(WizardWindow, TheEditorsTreeMenuOpensOnARightClickAndADoubleClick) {
  for (const char* sender : {"VelocronMlMenuItem", "VcdtMLMenuItem"}) {
    SCOPED_TRACE(sender);
    const bool tips = std::string(sender) == "VcdtMLMenuItem";
    TAllOtuInfo* all = D_InputSeqData->GetOtuInfos();
    for (int32_t i = 0; i < all->GetNoOfOtus(); ++i) (*all)[i]->IsOutgroupMember = false;
    Commands.Execute(TTimeTreeCommand::VelocronML, sender);
    TDiviZezoWizardForm& f = Form();
    Script("");
    std::vector<std::map<std::string, bool>> menus;
    f.OnCalibrationEditorOpened = [&](TCalibrationDlg& Dlg) {
      Dlg.OnTreeMenu = [&menus](QMenu& Menu) {
        std::map<std::string, bool> items;
        for (QAction* a : Menu.actions())
          if (!a->isSeparator()) items[a->text().toStdString()] = a->isEnabled();
        menus.push_back(items);
        QTimer::singleShot(0, &Menu, [&Menu] { Menu.close(); });
      };
      auto* box = Dlg.TreePanel->findChild<TTreeBox*>();
      ASSERT_NE(box, nullptr);
      const int32_t node = tips ? box->FindNodeId("No305") : box->FindMRCA("No0909S", "No0912S");
      const TpNode n = box->GetNode(node);
      const TPoint p =
          box->BoxToClient(TPoint{box->GetLeftMargin() + n->Position.X, box->GetTopMargin() + n->Position.Y});
      QTest::mouseClick(box->viewport(), Qt::RightButton, {}, QPoint(p.X, p.Y));
      EXPECT_EQ(box->FocusedIndex(), node);
      if (!tips) box->DblClick();
      QTimer::singleShot(0, &Dlg, [&Dlg] { QTest::mouseClick(Dlg.CancelButton, Qt::LeftButton); });
    };
    Files.PushAnswer(TreeFile);
    ASSERT_TRUE(Click("LoadTreeBtn"));
    ASSERT_TRUE(Click("SpecifyOutgroupTaxaBtn"));
    ASSERT_TRUE(Click("SpecifyCalibrationsBtn"));
    QTest::qWait(50);
    ASSERT_EQ(menus.size(), tips ? 1u : 2u);
    for (const auto& items : menus) {
      EXPECT_TRUE(items.count("Show &Info") && items.at("Show &Info"));
      EXPECT_TRUE(items.count("&Auto-size"));
      EXPECT_TRUE(items.count("&Delete Calibration"));
      EXPECT_EQ(items.count("Map NCBI ID"), tips ? 0u : 1u);
      if (tips) {
        EXPECT_TRUE(items.count("Create Calibration") && items.at("Create Calibration"));
      } else {
        EXPECT_TRUE(items.count("&Create Calibration") && items.at("&Create Calibration"));
        EXPECT_FALSE(items.at("&Edit Calibration"));
      }
    }
    Commands.FreeWizard();
  }
}

}  // namespace
}  // namespace zova

namespace zova {
namespace {

// Taxa dated in their names: the tip-dating step's editor opens with those
// dates, says they were inferred and need checking (loading them failed on
// an unresolved copy the wizard had kept), and OK hands them to the run.
TEST_F(WizardWindow, TipDatesReadFromTheNamesOpenInTheEditorForChecking) {
  auto seqs = ReadFasta(std::string(ZOVA_TEST_DATA_DIR) + "/app/woodmouse.fas");
  seqs.resize(8);
  std::vector<std::string> names;
  for (size_t i = 0; i < seqs.size(); ++i) {
    seqs[i].first = "V0" + std::to_string(i + 1) + "-" + std::to_string(1998 + i);
    names.push_back(seqs[i].first);
  }
  LoadSequences(seqs);
  const std::string tree =
      Write("dated.nwk", "(((" + names[0] + "," + names[1] + ")," + names[2] + "),(" + names[3] + "," + names[4] +
                             "),((" + names[5] + "," + names[6] + ")," + names[7] + "));\n");
  Commands.Execute(TTimeTreeCommand::VelocronML, "VcdtMLMenuItem");
  TDiviZezoWizardForm& f = Form();
  const std::string outgroup = names[7];
  f.EditOutgroup = [outgroup] {
    TAllOtuInfo* all = D_InputSeqData->GetOtuInfos();
    for (int32_t i = 0; i < all->GetNoOfOtus(); ++i) (*all)[i]->IsOutgroupMember = (*all)[i]->GetName() == outgroup;
    return true;
  };
  f.PickOutgroup = [outgroup](const TStringList&, TStringList& Out) {
    Out.Clear();
    Out.Add(outgroup);
    return true;
  };
  std::vector<int32_t> shown;
  QPointer<TTreeBox> calibrationTree;
  f.OnCalibrationEditorOpened = [&shown, &calibrationTree](TCalibrationDlg& Dlg) {
    shown.push_back(Dlg.Editor().GetNumCalibrations());
    calibrationTree = Dlg.TreePanel->findChild<TTreeBox*>();
    QTimer::singleShot(0, &Dlg, [&Dlg] { QTest::mouseClick(Dlg.OkButton, Qt::LeftButton); });
  };
  Files.PushAnswer(tree);
  ASSERT_TRUE(Click("LoadTreeBtn"));
  ASSERT_TRUE(Click("SpecifyOutgroupTaxaBtn"));
  ASSERT_TRUE(Click("SpecifyCalibrationsBtn"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return f.ProcessStep() == ttpsDoSettings; }, 2000))
      << ::testing::PrintToString(Messages());
  EXPECT_EQ(Messages(), std::vector<std::string>{MsgCheckInferredTipDates});
  ASSERT_EQ(f.Wizard().CalibrationTimes().Count(), 8);
  // 1 January 1998 as the calibration reader counts it.
  EXPECT_NEAR(f.Wizard().CalibrationTimes().GetCalibration(0)->GetMinTime(), 1998 + 1.0 / 365, 1e-9);
  EXPECT_EQ(shown, std::vector<int32_t>{8});
  // Closed at once, before the editor's deferred clean-up ran: the editor
  // hands the lent tree back as it goes, and the tree is the wizard's.
  ASSERT_TRUE(calibrationTree);
  Commands.FreeWizard();
  EXPECT_FALSE(calibrationTree) << "the calibration tree outlived its wizard";
  delete calibrationTree.data();
}

}  // namespace
}  // namespace zova

namespace zova {
namespace {

// PAML's nine primates with the lemur alone as the outgroup: the editor
// draws the tree rooted on the lemur, and the node picked there, the
// ingroup root MRCA(human, tarsier), must be the node its Finished checks
// and the node the run times, wherever the tree file put its root. The
// editor checked the file's rooting, in which that node's clade may hold
// the lemur, and refused the calibration; the run found the node by its two
// taxa before rooting the tree on the outgroup, and took it for the root.
// The time lies in Normal(40, 2)'s 95% interval, 40 -/+ 1.959964 x 2.
TEST_F(WizardWindow, TheIngroupRootPickedInTheEditorIsAcceptedAndTimed) {
  LoadSequences(ReadFasta(std::string(ZOVA_TEST_DATA_DIR) + "/timewizard/mtprim9.fas"));
  const struct {
    const char* Name;
    const char* Newick;
  } trees[] = {
      {"rooted on the lemur",
       "((((((((human,chimpanzee),gorilla),orang-utan),gibbon),ce-macaque),s-monkey),tarsier),lemur);"},
      {"PAML's three at the root",
       "(((((((human,chimpanzee),gorilla),orang-utan),gibbon),ce-macaque),s-monkey),tarsier,lemur);"},
      {"rooted among the apes",
       "((human,chimpanzee),gorilla,(orang-utan,(gibbon,(ce-macaque,(s-monkey,(tarsier,lemur))))));"},
  };
  for (const auto& t : trees) {
    SCOPED_TRACE(t.Name);
    TAllOtuInfo* all = D_InputSeqData->GetOtuInfos();
    for (int32_t i = 0; i < all->GetNoOfOtus(); ++i) (*all)[i]->IsOutgroupMember = false;
    TreeFile = Write("primates.nwk", std::string(t.Newick) + "\n");
    Commands.Execute(TTimeTreeCommand::VelocronML, "VelocronMlMenuItem");
    TDiviZezoWizardForm& f = Form();
    Script("");
    f.EditOutgroup = [all] {
      for (int32_t i = 0; i < all->GetNoOfOtus(); ++i) (*all)[i]->IsOutgroupMember = (*all)[i]->GetName() == "lemur";
      return true;
    };
    int32_t made = 0;
    f.OnCalibrationEditorOpened = [&](TCalibrationDlg& Dlg) {
      TCalibrationEditor& e = Dlg.Editor();
      e.ParamsPrompt = [](TCalibrationTime& C, TCalibrationCategory Category) {
        TCalibrationParams p = ParamsOf(C, Category);
        p.Mean = "40";
        p.StdDev = "2";
        return ApplyCalibrationParams(p, C).empty();
      };
      auto* box = Dlg.TreePanel->findChild<TTreeBox*>();
      const int32_t node = box->FindMRCA("human", "tarsier");
      // Drawn rooted on the lemur: the node is the root's other side.
      const TpNode root = box->Root();
      EXPECT_EQ((root->Des1->Index == node ? root->Des2 : root->Des1)->Name, "lemur");
      box->FocusOnNode(node);
      e.CalibrateSelectedNode(TCalibrationMenuKind::Normal);
      made = e.GetNumCalibrations();
      QTimer::singleShot(0, &Dlg, [&Dlg] { QTest::mouseClick(Dlg.OkButton, Qt::LeftButton); });
    };
    Files.PushAnswer(TreeFile);
    ASSERT_TRUE(Click("LoadTreeBtn"));
    ASSERT_TRUE(Click("SpecifyOutgroupTaxaBtn"));
    ASSERT_TRUE(Click("SpecifyCalibrationsBtn"));
    ASSERT_TRUE(WaitUntil([&] { return f.ProcessStep() == ttpsDoSettings || !Messages().empty(); }, 10000));
    EXPECT_EQ(made, 1);
    ASSERT_TRUE(Messages().empty()) << ::testing::PrintToString(Messages());
    Dialog->SetScript([](TAnalysisPrefs& P) { return test::ApplyChoices(P, ML); });
    ASSERT_TRUE(Click("AnalysisPreferencesBtn"));
    const size_t trees = Recorder.Trees.size();
    ASSERT_TRUE(Click("LaunchBtn"));
    ASSERT_TRUE(WaitUntil([&] { return Recorder.Trees.size() > trees || !Messages().empty(); }, 60000));
    ASSERT_EQ(Recorder.Trees.size(), trees + 1) << ::testing::PrintToString(Messages());
    const TAnalysisInfo& info = *Recorder.Trees.back().Info;
    auto* analyzer = dynamic_cast<TMLTreeAnalyzer*>(info.MyMLAnalyzer.get());
    ASSERT_TRUE(analyzer && analyzer->MLTree);
    const TVelocronComputer& engine = analyzer->MLTree->Clock();
    const int32_t node = engine.FindMRCA(info.MyOtuNames.IndexOf("human"), info.MyOtuNames.IndexOf("tarsier"));
    ASSERT_GE(node, 0);
    EXPECT_GE(static_cast<double>(engine.DivTime(node)), 36.08);
    EXPECT_LE(static_cast<double>(engine.DivTime(node)), 43.92);
    Commands.FreeWizard();
  }
}

}  // namespace
}  // namespace zova

namespace zova {
namespace {

// Velocron-ML on the nine primates (the lemur the outgroup) with two named
// densities made in the wizard's editor, Normal(40, 2) "Root" on
// MRCA(human, tarsier) and Uniform(6, 8) "HomoPan" on MRCA(human,
// chimpanzee), shown in a Tree Explorer; Recalibrate, and Finished with the
// calibrations unchanged, must give back every export of the run: the
// table (its NodeLabel column named the calibrated nodes and read "-"
// after), the workbook, the Nexus text and the calibrations file.
TEST_F(WizardWindow, AnUnchangedRecalibrationOfAWizardsTimeTreeKeepsEveryExport) {
  LoadSequences(ReadFasta(std::string(ZOVA_TEST_DATA_DIR) + "/timewizard/mtprim9.fas"));
  TreeFile = Write("primates.nwk",
                   "((((((((human,chimpanzee),gorilla),orang-utan),gibbon),ce-macaque),s-monkey),tarsier),lemur);\n");
  Commands.Execute(TTimeTreeCommand::VelocronML, "VelocronMlMenuItem");
  TDiviZezoWizardForm& f = Form();
  Script("");
  TAllOtuInfo* all = D_InputSeqData->GetOtuInfos();
  f.EditOutgroup = [all] {
    for (int32_t i = 0; i < all->GetNoOfOtus(); ++i) (*all)[i]->IsOutgroupMember = (*all)[i]->GetName() == "lemur";
    return true;
  };
  f.OnCalibrationEditorOpened = [](TCalibrationDlg& Dlg) {
    TCalibrationEditor& e = Dlg.Editor();
    auto* box = Dlg.TreePanel->findChild<TTreeBox*>();
    const struct {
      const char* A;
      const char* B;
      TCalibrationMenuKind Kind;
      TCalibrationParams Params;
    } made[] = {
        {"human", "tarsier", TCalibrationMenuKind::Normal, {.Name = "Root", .Mean = "40", .StdDev = "2"}},
        {"human", "chimpanzee", TCalibrationMenuKind::Uniform, {.Name = "HomoPan", .MinTime = "6", .MaxTime = "8"}},
    };
    for (const auto& m : made) {
      e.ParamsPrompt = [&m](TCalibrationTime& C, TCalibrationCategory Category) {
        TCalibrationParams p = ParamsOf(C, Category);
        p.Name = m.Params.Name;
        p.Mean = m.Params.Mean;
        p.StdDev = m.Params.StdDev;
        p.MinTime = m.Params.MinTime;
        p.MaxTime = m.Params.MaxTime;
        return ApplyCalibrationParams(p, C).empty();
      };
      box->FocusOnNode(box->FindMRCA(m.A, m.B));
      e.CalibrateSelectedNode(m.Kind);
    }
    EXPECT_EQ(e.GetNumCalibrations(), 2);
    QTimer::singleShot(0, &Dlg, [&Dlg] { QTest::mouseClick(Dlg.OkButton, Qt::LeftButton); });
  };
  Files.PushAnswer(TreeFile);
  ASSERT_TRUE(Click("LoadTreeBtn"));
  ASSERT_TRUE(Click("SpecifyOutgroupTaxaBtn"));
  ASSERT_TRUE(Click("SpecifyCalibrationsBtn"));
  ASSERT_TRUE(WaitUntil([&] { return f.ProcessStep() == ttpsDoSettings || !Messages().empty(); }, 10000));
  ASSERT_TRUE(Messages().empty()) << ::testing::PrintToString(Messages());
  Dialog->SetScript([](TAnalysisPrefs& P) { return test::ApplyChoices(P, ML); });
  ASSERT_TRUE(Click("AnalysisPreferencesBtn"));
  ASSERT_TRUE(Click("LaunchBtn"));
  ASSERT_TRUE(WaitUntil([&] { return !Recorder.Trees.empty() || !Messages().empty(); }, 60000));
  ASSERT_EQ(Recorder.Trees.size(), 1u) << ::testing::PrintToString(Messages());
  ASSERT_EQ(Recorder.Trees[0].Call, "ShowVelocronMLResults");

  // Shown as the program shows it: in a Tree Explorer.
  std::vector<TTreeViewForm*> windows;
  TTreeViewWindowFactory previous = SetTreeViewWindowFactory([&windows]() -> ITreeViewWindow* {
    windows.push_back(new TTreeViewForm(nullptr, true));
    return windows.back();
  });
  ShowVelocronMLResults(std::move(Recorder.Trees[0].Info));
  ASSERT_EQ(windows.size(), 1u) << ::testing::PrintToString(Messages());
  TTreeViewForm& w = *windows[0];
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  ASSERT_TRUE(w.IsShowingVelocronTree());
  TTreeViewModel& model = w.Model();
  struct TExports {
    std::string Table, Nexus, Calibrations, Newick;
    std::vector<std::vector<std::string>> Sheet;
    // Per clade: the name drawn, the line colour and the branch drawn.
    std::map<std::string, std::tuple<std::string, uint32_t, int>> Drawn;
  };
  const auto exports = [&model, &w] {
    TExports e;
    const TTreeBox& box = *w.VelocronTree;
    for (int32_t i = 1; i <= box.GetNoOfNodes(); ++i) {
      const TpNode node = box.GetNode(i);
      const TNodeAttrib& a = *box.GetNodeAttrib(node);
      e.Drawn[test::Clade(box, i)] = {node->Name, a.GetLineColor(), static_cast<int>(a.BranchOption)};
    }
    e.Table = model.DivizezoTableLines().Text();
    e.Nexus = model.DivizezoNexusLines().Text();
    e.Newick = model.CurrentTreeNewick(model.GetNewickExportOptions());
    std::unique_ptr<TExcelWrite> book = model.DivizezoWorkbook(TStringList());
    const TWorksheet& sheet = *book->Workbook().GetFirstWorksheet();
    for (uint32_t r = 0; r < sheet.RowCount(); ++r) {
      e.Sheet.emplace_back();
      for (uint32_t c = 0; c < sheet.ColCount(); ++c) {
        const TWorksheetCell* cell = sheet.FindCell(r, c);
        e.Sheet.back().push_back(cell && cell->Content == TCellContent::ccNumber ? fmt::format("{:.9g}", cell->Number)
                                                                                 : sheet.GetCellText(r, c));
      }
    }
    if (const TCalibrations* c = model.AnalysisInfo()->Calibrations) {
      TStringList lines;
      c->SaveToList(lines);
      e.Calibrations = lines.Text();
    }
    return e;
  };
  const TExports run = exports();
  Shot(w, "wizard_time_tree_run");
  // The calibrated nodes are named by their taxa in the table and the workbook.
  for (const char* label : {"human-chimpanzee", "human-tarsier"}) {
    EXPECT_NE(run.Table.find(std::string("\n") + label + " "), std::string::npos) << label << "\n" << run.Table;
    bool inSheet = false;
    for (const auto& row : run.Sheet) inSheet = inSheet || (!row.empty() && row[0] == label);
    EXPECT_TRUE(inSheet) << label;
  }

  w.Action("ActionRecalibrateDivizezo")->trigger();
  TCalibrationDlg* dlg = w.CalibrationDlg();
  ASSERT_NE(dlg, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg));
  ASSERT_EQ(dlg->Editor().GetNumCalibrations(), 2);
  QTest::mouseClick(dlg->OkButton, Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([&] { return w.isVisible() && w.IsShowingVelocronTree(); }, 10000));
  ASSERT_TRUE(Messages().empty()) << ::testing::PrintToString(Messages());
  const TExports again = exports();
  Shot(w, "wizard_time_tree_recalibrated");
  EXPECT_EQ(again.Table, run.Table);
  EXPECT_EQ(again.Sheet, run.Sheet);
  EXPECT_EQ(again.Nexus, run.Nexus);
  EXPECT_EQ(again.Calibrations, run.Calibrations);
  EXPECT_EQ(again.Newick, run.Newick);
  // Drawn as the run drew it: the same root side is the one without a branch.
  EXPECT_EQ(again.Drawn, run.Drawn);

  w.Release();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
  SetTreeViewWindowFactory(std::move(previous));
}

}  // namespace
}  // namespace zova

namespace zova {
namespace {

// Velocron-ML on mtprim9, its tree loaded, then another file becomes the
// active data: Specify Taxa says the wizard's data went and the wizard
// goes, instead of opening the taxa of the other file (whose Save then
// refused for want of an outgroup, so that the wizard could not finish).
TEST_F(WizardWindow, SpecifyTaxaAfterAnotherFileWasOpenedEndsTheWizard) {
  LoadSequences(ReadFasta(std::string(ZOVA_TEST_DATA_DIR) + "/timewizard/mtprim9.fas"));
  TreeFile = Write("primates.nwk",
                   "((((((((human,chimpanzee),gorilla),orang-utan),gibbon),ce-macaque),s-monkey),tarsier),lemur);\n");
  Commands.Execute(TTimeTreeCommand::VelocronML, "VelocronMlMenuItem");
  TDiviZezoWizardForm& f = Form();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  Script("");
  int asked = 0;
  f.EditOutgroup = [&asked] {
    ++asked;
    return false;
  };
  Files.PushAnswer(TreeFile);
  ASSERT_TRUE(Click("LoadTreeBtn"));
  ASSERT_EQ(f.ProcessStep(), ttpsDoOutgroup) << ::testing::PrintToString(Messages());
  auto other = ReadFasta(std::string(ZOVA_TEST_DATA_DIR) + "/app/woodmouse.fas");
  other.resize(8);
  LoadSequences(other);
  ASSERT_TRUE(Click("SpecifyOutgroupTaxaBtn"));
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(Messages(), std::vector<std::string>{DataGoneMessage("")});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !f.isVisible(); }, 5000));
  EXPECT_EQ(f.Wizard().AnalysisInfo(), nullptr);
}

}  // namespace
}  // namespace zova

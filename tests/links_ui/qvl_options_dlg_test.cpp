// The Ophrix settings window: its bounds follow the clade and the active
// data, a refused launch says why and keeps the window, and a launch with
// the kept Quorvel stand-in runs to a finished run whose model grid shows
// and whose results join the list of finished runs.

#include "links/ui/qvl_options_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <filesystem>
#include <fstream>
#include <thread>

#include "analysis/analysis_info.h"
#include "analysis/analysis_summary.h"
#include "analysis/process_pack.h"
#include "browser/ui/browser_tabs.h"
#include "browser/ui/zova_browser_frm.h"
#include "common/main_menu_preferences.h"
#include "common/private_files.h"
#include "common/zova_ini_file.h"
#include "links/qvl_linker.h"
#include "links/qvl_linker_thread.h"
#include "links/ui/qvl_ophrix_run.h"
#include "platform/main_thread.h"
#include "platform/recording_dialogs.h"
#include "platform_qt/qt_main_thread.h"
#include "scratch_dir.h"

namespace zova {
namespace {

namespace fs = std::filesystem;

// Run in place of Quorvel. The tests steer it by the clade name: FAIL makes a run that fails, WAIT
// one that lasts until it is stopped.
const std::string QvlDlgStandIn = std::string(ZOVA_TEST_DATA_DIR) + "/links/quorvel_standin.sh";

// The order is that of showing, so an index into the result tells which step of a test caused a
// message.
std::vector<std::string> QvlDlgMessages(const TRecordingDialogs& D) {
  std::vector<std::string> m;
  for (const TRecordedDialog& d : D.Shown()) m.push_back(d.Msg);
  return m;
}

TEST(QvlOptionsDlg, BoundsFollowTheCladeAndTheActiveData) {
  auto* Dlg = new TQvlOptionsDlg;
  Dlg->SetIsOphrix(true);
  Dlg->SetNumTaxaInTargetClade(12);
  EXPECT_EQ(Dlg->OphNumTaxaSpinEdit->value(), 12);
  // A spin box clamps to its maximum, so 13 reading back as 12 shows that the clade size became
  // the upper bound and not just the value.
  Dlg->OphNumTaxaSpinEdit->setValue(13);
  EXPECT_EQ(Dlg->OphNumTaxaSpinEdit->value(), 12);
  TQvlActiveData One;
  One.Present = true;
  One.Sites = 400;
  One.Domains = 1;
  Dlg->SetActiveData(One);
  // A single domain gives nothing to divide by, so that choice is closed.
  EXPECT_FALSE(Dlg->UseGenesDomainsBtn->isEnabled());
  // For 400 sites the proposed size is 133, a third rounded down. The maximum of 399 is one site
  // short of the whole, so the alignment cannot end up as a single partition.
  EXPECT_EQ(Dlg->NumSitesPerPartitionSpinEdit->value(), 133);
  EXPECT_EQ(Dlg->NumSitesPerPartitionSpinEdit->maximum(), 399);
  // Protein was left unset in One, which selects the nucleotide box.
  EXPECT_TRUE(Dlg->OphDnaCheckBox->isChecked());
  EXPECT_FALSE(Dlg->OphProteinCheckBox->isChecked());
  // Typing a partition size bounds the groups by the partitions it makes.
  Dlg->SetAlignmentLength(1000);
  // Setting a size also selects partitioning as the way to divide the data, as the next line
  // checks.
  Dlg->NumSitesPerPartitionSpinEdit->setValue(300);
  EXPECT_TRUE(Dlg->PartitionActiveDataBtn->isChecked());
  // setValue from code does not emit editingFinished, so the test emits it, as happens when a user
  // leaves the field.
  emit Dlg->NumSitesPerPartitionSpinEdit->editingFinished();
  // 1000 sites in parts of 300 make three full partitions and one of 100, so at most 4 groups.
  EXPECT_EQ(Dlg->OphNumGroupsSpinEdit->maximum(), 4);
  EXPECT_EQ(Dlg->OphNumGroupsSpinEdit->value(), 4);
  // A copy of One with the same 400 sites; only the domains and the character type differ, so the
  // changes below come from those two.
  TQvlActiveData Three = One;
  Three.Domains = 3;
  Three.Protein = true;
  Dlg->SetActiveData(Three);
  EXPECT_TRUE(Dlg->UseGenesDomainsBtn->isChecked());
  EXPECT_TRUE(Dlg->OphProteinCheckBox->isChecked());
  // With the data divided by domain, the groups are bounded by the 3 domains and no longer by the
  // 4 partitions from before.
  EXPECT_EQ(Dlg->OphNumGroupsSpinEdit->maximum(), 3);
  // No active data: only a folder of files, no character type.
  auto* Bare = new TQvlOptionsDlg;
  Bare->SetActiveData({});
  EXPECT_TRUE(Bare->UseFilesInDirectoryBtn->isChecked());
  EXPECT_FALSE(Bare->PartitionActiveDataBtn->isEnabled());
  EXPECT_FALSE(Bare->OphDnaCheckBox->isChecked() || Bare->OphProteinCheckBox->isChecked());
  EXPECT_EQ(QvlOptionsDlg(), Bare);  // the newest window is the open one
  delete Dlg;
  delete Bare;
  // With both windows deleted the lookup gives null and not the address of a dead window.
  EXPECT_EQ(QvlOptionsDlg(), nullptr);
}

TEST(QvlOptionsDlg, ARefusedLaunchSaysWhyAndKeepsTheWindow) {
  test::TTempDir Dir;
  fs::create_directories(Dir / "empty");
  TScopedRecordingDialogs D;
  QPointer<TQvlOptionsDlg> Dlg = new TQvlOptionsDlg;
  Dlg->SetIsOphrix(true);
  Dlg->SetNumTaxaInTargetClade(3);
  Dlg->SetActiveData({});
  Dlg->OphFastaDirectoryEdit->setText(QString::fromStdString(Dir / "empty"));
  int Started = 0;
  // Takes the place of the real start: a launch that got through would only be counted, and its
  // thread object dropped without running.
  Dlg->Starter = [&](std::unique_ptr<TQvlLinkerThread>, const std::vector<std::string>&) { ++Started; };
  SetQvlExePathOverride("");
  // Several causes for refusal are present at once, and only the first is reported. Each step
  // below removes the cause just reported, so the next check is reached.
  EXPECT_FALSE(Dlg->LaunchActionExecute());  // no character type yet
  Dlg->OphDnaCheckBox->setChecked(true);
  EXPECT_FALSE(Dlg->LaunchActionExecute());  // no Quorvel set
  SetQvlExePathOverride(QvlDlgStandIn);
  EXPECT_FALSE(Dlg->LaunchActionExecute());  // an empty folder
  // A folder that does not exist gets another message than one without alignments.
  Dlg->OphFastaDirectoryEdit->setText(QString::fromStdString(Dir / "missing"));
  EXPECT_FALSE(Dlg->LaunchActionExecute());
  SetQvlExePathOverride("");
  const std::vector<std::string> M = QvlDlgMessages(D);
  // Four refusals, four messages: a refused launch shows exactly one.
  ASSERT_EQ(M.size(), 4u);
  EXPECT_EQ(M[0], "At least one character type for encoding must be selected");
  // Only the part that names the setting to fill in is compared, so the wording around it may
  // change.
  EXPECT_NE(M[1].find("Quorvel=/path/to/Quorvel"), std::string::npos) << M[1];
  EXPECT_EQ(M[2], "no alignment files were found");
  EXPECT_EQ(M[3], "The specified FASTA directory was not found");
  EXPECT_EQ(Started, 0);
  // The QPointer would be null if a refusal had closed the window.
  ASSERT_TRUE(Dlg);
  delete Dlg.data();
}

// Every control of the page shown lies inside the window at its smallest,
// no two buttons overlap, and the window is not padded to the other page.
void QvlDlgExpectNothingCut(TQvlOptionsDlg& Dlg, QWidget* LastControl, const char* Mode) {
  Dlg.show();
  QApplication::processEvents();
  const QRect Inside = Dlg.rect();
  // The lower edge of the last control is mapped to window coordinates, since it may sit several
  // parents deep. A gap of 120 pixels or more would mean that the window was padded to the height
  // of the other page.
  EXPECT_LT(Inside.bottom() - LastControl->mapTo(&Dlg, LastControl->rect().bottomLeft()).y(), 120)
      << Mode << ": room below the last control, window " << Dlg.width() << "x" << Dlg.height();
  // Qt holds a window to its minimum size, so asking for 10 by 10 brings it to the smallest size
  // the layout allows.
  Dlg.resize(10, 10);
  QApplication::processEvents();
  // Room for the buttons at 115 pixels each plus 20 for the margins: 480 with the launch button,
  // 365 without it.
  EXPECT_GE(Dlg.width(), Dlg.LaunchBtn->isVisible() ? 4 * 115 + 20 : 3 * 115 + 20) << Mode;
  std::vector<QRect> Buttons;
  for (QWidget* W : Dlg.findChildren<QWidget*>()) {
    // Controls of the page not shown are left out, and so are child widgets that are windows of
    // their own, which do not lie inside this one.
    if (!W->isVisibleTo(&Dlg) || W->isWindow()) continue;
    const QRect Where(W->mapTo(&Dlg, QPoint(0, 0)), W->size());
    EXPECT_TRUE(Inside.contains(Where)) << Mode << ": " << W->metaObject()->className() << " "
                                        << W->objectName().toStdString() << " is cut";
  }
  for (QPushButton* B : {Dlg.ResetDefaultsBtn, Dlg.HelpBtn, Dlg.CloseBtn, Dlg.LaunchBtn}) {
    if (!B->isVisibleTo(&Dlg)) continue;
    EXPECT_GE(B->height(), 30) << Mode;
    // Each button is compared with those already collected and then added, so every pair is
    // checked once.
    for (const QRect& R : Buttons) EXPECT_FALSE(R.intersects(B->geometry())) << Mode << " " << B->text().toStdString();
    Buttons.push_back(B->geometry());
  }
}

TEST(QvlOptionsDlgLook, BothPagesShowEverythingAtTheirSmallest) {
  QPointer<TQvlOptionsDlg> General = new TQvlOptionsDlg;
  General->SetNewickString("", 0);
  // The launch button is hidden here, so this call takes the width for three buttons; the Ophrix
  // call below takes the one for four.
  QvlDlgExpectNothingCut(*General, General->SubmitResponseBasedBtn, "general");
  QPointer<TQvlOptionsDlg> Ophrix = new TQvlOptionsDlg;
  Ophrix->SetIsOphrix(true);
  Ophrix->SetNumTaxaInTargetClade(5);
  Ophrix->SetActiveData({});
  QvlDlgExpectNothingCut(*Ophrix, Ophrix->OphNumGroupsSpinEdit, "Ophrix");
  delete General.data();
  delete Ophrix.data();
}

// A host that shows nothing and only counts the grids. It answers Cancel to both questions, so no
// run can save or overwrite anything through it.
struct TQvlDlgNullHost : IQvlResultsHost {
  int Grids = 0;
  void ShowTextPage(const std::vector<std::string>&, const std::string&) override {}
  void CloseTextPage(const std::string&) override {}
  void ShowGridImage(TQvlLinker&, const std::string&) override { ++Grids; }
  void CloseGridImage(TQvlLinker&) override {}
  std::string ChooseFolder() override { return {}; }
  TAnswer AskSaveBeforeClear() override { return TAnswer::Cancel; }
  TAnswer AskOverwrite() override { return TAnswer::Cancel; }
  void ShowError(const std::string&) override {}
};

TEST(QvlOphrixRun, AFailedAndAStoppedRunAreToldApartAndOfferNothing) {
  test::TTempDir Dir;
  fs::create_directories(Dir / "genes");
  std::ofstream(Dir / "genes/g1.fas") << ">a\nACGT\n>b\nACGA\n";
  TScopedRecordingDialogs D;
  TQvlDlgNullHost Host;
  // Takes one run from start to its closing step on this thread and tells whether the link was
  // handed over. Both runs share the root folder, so the emptiness check at the end covers them
  // together.
  auto Run = [&](const std::string& Clade, bool Stop) {
    auto T = TQvlLinkerThread::CreateForFastaFiles(QvlFastaFilesSource, Dir / "genes");
    T->RootDir = Dir / "root";
    // The link is set up completely before Start, because from then on the thread works with it.
    T->Link()->SetExecutablePath(QvlDlgStandIn);
    T->Link()->TargetNodeName = Clade;
    T->Link()->NewickText = "((a,b),c);";
    T->Start();
    // Stopping can fail while there is no process to stop yet, so it is retried every 50 ms, up to
    // 200 times or about 10 seconds. Without Stop the loop is not entered.
    for (int I = 0; Stop && I < 200 && !T->TerminateAppLinkProcess(); ++I)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The outcome is taken only after the thread has ended, when nothing can change it any more.
    T->WaitFor();
    OphrixThreadDone(TakeOphrixOutcome(*T), Host);
    return T->Link() == nullptr;  // the link has left the thread
  };
  EXPECT_TRUE(Run("FAIL", false));
  EXPECT_TRUE(Run("WAIT", true));
  const std::vector<std::string> M = QvlDlgMessages(D);
  // One message for each run: a failure is wrapped in the exception text, while a stop by the user
  // is reported plainly.
  ASSERT_EQ(M.size(), 2u);
  EXPECT_EQ(M[0], std::string("Exception in Ophrix thread done procedure: ") + MsgOphrixFailed);
  EXPECT_EQ(M[1], MsgOphrixCancelled);
  // Neither run joined the finished ones, and neither showed a grid.
  EXPECT_EQ(QvlAppLinksList().Count(), 0);
  EXPECT_EQ(Host.Grids, 0);
  // Nothing of either run is left in the root.
  EXPECT_TRUE(fs::is_empty(Dir / "root"));
}

TEST(QvlOptionsDlg, ALaunchRunsQuorvelAndOffersItsResults) {
  TQtMainThread QtMain;
  IMainThread* Before = SetMainThread(&QtMain);
  test::TTempDir Dir;
  fs::create_directories(Dir / "genes");
  std::ofstream(Dir / "genes/g1.fas") << ">a\nACGT\n>b\nACGA\n";
  std::ofstream(Dir / "genes/g2.fas") << ">a\nTTGT\n>c\nACGA\n";
  TScopedRecordingDialogs D;
  SetQvlExePathOverride(QvlDlgStandIn);
  std::vector<uint64_t> Offered;
  // Stands in for the place that receives finished runs: it moves the link into the shared list
  // and notes its Id, which also ends the wait below.
  SetQvlResultsSink([&](std::unique_ptr<TQvlLinker> L) { Offered.push_back(QvlAppLinksList().Add(std::move(L)).Id()); });
  QPointer<TQvlOptionsDlg> Dlg = new TQvlOptionsDlg;
  Dlg->SetIsOphrix(true);
  Dlg->CladeSize = 3;
  Dlg->TargetNodeName = "CladeA";
  Dlg->SetNewickString("((a,b),c);", 3);
  Dlg->SetNumTaxaInTargetClade(3);
  Dlg->SetActiveData({});
  Dlg->OphDnaCheckBox->setChecked(true);
  Dlg->OphFastaDirectoryEdit->setText(QString::fromStdString(Dir / "genes/"));
  // Shared, because the window holding Starter closes at launch while the run still needs the
  // host. The test keeps its own reference to read the count afterwards.
  auto Host = std::make_shared<TQvlDlgNullHost>();
  Dlg->Starter = [Host](std::unique_ptr<TQvlLinkerThread> Thread, const std::vector<std::string>& Summary) {
    LaunchOphrixThread(std::move(Thread), Summary, Host);
  };
  Dlg->show();
  ASSERT_TRUE(Dlg->LaunchActionExecute()) << (QvlDlgMessages(D).empty() ? "" : QvlDlgMessages(D).back());
  // The run's end is reported through the event loop of this thread, so the wait has to process
  // events; it gives up after 20 seconds.
  QElapsedTimer T;
  T.start();
  while (Offered.empty() && T.elapsed() < 20000) QApplication::processEvents(QEventLoop::AllEvents, 50);
  QApplication::processEvents();
  EXPECT_FALSE(Dlg);  // a launch closes the window
  ASSERT_EQ(Offered.size(), 1u) << (QvlDlgMessages(D).empty() ? "" : QvlDlgMessages(D).back());
  // The list owns the link, so L is valid only until Clear() at the end.
  TQvlLinker* L = QvlAppLinksList().Find(Offered[0]);
  ASSERT_TRUE(L);
  EXPECT_EQ(L->ResultsFiles().size(), 6u);
  EXPECT_EQ(L->NumGridRows, 3);
  EXPECT_EQ(L->NumFiles(), 2);
  // The run's summary records the settings and what the preparation found.
  ASSERT_TRUE(L->AnalysisInfo() && L->AnalysisInfo()->AnalysisSummary);
  const auto* Summary = dynamic_cast<const TBasicAnalysisSummary*>(L->AnalysisInfo()->AnalysisSummary.get());
  ASSERT_TRUE(Summary);
  EXPECT_EQ(Summary->AnalysisName, "Ophrix");
  EXPECT_EQ(Summary->Options,
            (std::vector<std::string>{"Data Segmented By=fasta_files", "Encode Nucleotide Chars=True",
                                      "Encode Protein Chars=False", "No. of Rows=3", "No. of Columns=10",
                                      "Target Clade Size=3", "No. of Taxa in Tree=0"}));
  // Sequences are counted by distinct name over all files: a and b in the first, a and c in the
  // second make 3, not 4.
  EXPECT_EQ(Summary->CalculatedValues,
            (std::vector<std::string>{"No. of Alignment Files=2", "No. of Sequences=3"}));
  EXPECT_GT(Summary->StartTime, 0);
  EXPECT_EQ(L->AnalysisInfo()->GetMyProcessPack()->ProcessType[0], ppOphrix);
  // The run's input folder goes when it ends; its results stay with the link.
  EXPECT_FALSE(fs::exists(L->InputDir()));
  EXPECT_TRUE(fs::exists(L->GetGridImageFile()));
  EXPECT_EQ(Host->Grids, 1);
  const std::vector<std::string> M = QvlDlgMessages(D);
  ASSERT_FALSE(M.empty());
  // rfind with start position 0 can match only at the very beginning, so this tests how the
  // message starts.
  EXPECT_EQ(M.back().rfind("Displayed is the Ophrix Model-grid.", 0), 0u) << M.back();
  // The list is shared by the whole program, and the test of failed and stopped runs expects it to
  // be empty.
  QvlAppLinksList().Clear();
  // The sink refers to the local Offered, so it must be removed before the test returns.
  SetQvlResultsSink({});
  SetQvlExePathOverride("");
  SetMainThread(Before);
}

// Help opens the address the preferences give, read when asked (one added
// while the program runs counts); none, or a plain-http one, says which
// setting to fill and opens nothing.
TEST(QvlOptionsDlg, HelpOpensTheDocumentationPageOfItsSettingOrNamesTheSetting) {
  const std::string Ini = GetPrivateFile(PreferencesFileRelativePath, true);
  // The destructor removes the key however the test is left, also when an ASSERT returns early, so
  // the setting does not reach other tests.
  struct TQvlHelpIniRestore {
    std::string Path;
    ~TQvlHelpIniRestore() { TZovaIniFile(Path, false).DeleteKey(QvlProgramSection, QvlDocumentationKey); }
  } Restore{Ini};
  TScopedRecordingDialogs D;
  QPointer<TQvlOptionsDlg> Dlg = new TQvlOptionsDlg;
  Dlg->SetIsOphrix(true);
  for (const char* Refused : {"", "http://127.0.0.1:9/ophrix"}) {
    SCOPED_TRACE(Refused);
    // Written while the window is already open, so the result depends on the address being read at
    // the click.
    TZovaIniFile(Ini, false).WriteString(QvlProgramSection, QvlDocumentationKey, Refused);
    // Drops the message of the previous pass, so that the count of 1 below belongs to this
    // address.
    D.Clear();
    TZovaBrowserFrm* Before = ZovaBrowserFrm();
    // The browser window may not exist yet, which counts as zero tabs; an equal count after the
    // click means that no page was opened.
    const int32_t TabsBefore = Before ? Before->Panel()->Tabs->count() : 0;
    Dlg->HelpBtn->click();
    ASSERT_EQ(QvlDlgMessages(D).size(), 1u);
    EXPECT_NE(QvlDlgMessages(D)[0].find("QuorvelDocumentation=https://"), std::string::npos) << QvlDlgMessages(D)[0];
    EXPECT_EQ(ZovaBrowserFrm() ? ZovaBrowserFrm()->Panel()->Tabs->count() : 0, TabsBefore);
  }
  // A port nothing listens on: the page fails at once, the tab stays.
  const std::string Page = "https://127.0.0.1:9/ophrix/help.html";
  TZovaIniFile(Ini, false).WriteString(QvlProgramSection, QvlDocumentationKey, Page);
  D.Clear();
  Dlg->HelpBtn->click();
  EXPECT_TRUE(QvlDlgMessages(D).empty());
  TZovaBrowserFrm* B = ZovaBrowserFrm();
  ASSERT_NE(B, nullptr);
  ASSERT_NE(B->ActiveFrame(), nullptr);
  QWebEnginePage* Shown = B->ActiveFrame()->Chromium1->page();
  // requestedUrl is compared because the load fails, and url() need not hold the address of a page
  // that never loaded. qWaitFor keeps processing events for up to 5 seconds.
  EXPECT_TRUE(QTest::qWaitFor([&] { return Shown->requestedUrl().toString().toStdString() == Page; }, 5000))
      << Shown->requestedUrl().toString().toStdString();
  EXPECT_EQ(B->Panel()->Tabs->tabText(B->Panel()->Tabs->currentIndex()).toStdString(), "QVL");
  // The browser window is not owned by this test, so its tabs are closed here and do not carry
  // over.
  B->CloseAllTabs();
  delete Dlg.data();
}

}  // namespace
}  // namespace zova

// The main window's services offscreen: examples, recent files, the settings
// windows, the tool-bar toggles, the data-collection form and the commands
// of outside services with no address set.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "app/service_windows.h"
#include "app/settings_windows.h"
#include "app/shell/example_files.h"
#include "app/shell/service_settings.h"
#include "app/shell/usage_reports.h"
#include "app/zova_form.h"
#include "common/main_menu_preferences.h"
#include "common/private_files.h"
#include "common/version.h"
#include "common/zova_switches.h"
#include "data/input_seq_data.h"
#include "loopback_http_server.h"
#include "main_window_fixture.h"
#include "thread_cpu_clock.h"
#include "zova_test_paths.h"

namespace fs = std::filesystem;

namespace zova {
namespace {

class MainWindowServices : public test::TMainWindowFixture {
 protected:
  static void SetUpTestSuite() { StartApplication("services"); }
  static void TearDownTestSuite() { StopApplication(); }
  void SetUp() override {
    FOldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    FHome = test::ScratchDir() / ("zova_home_" + std::to_string(getpid()));
    fs::create_directories(FHome);
    setenv("HOME", FHome.c_str(), 1);
    setenv(PrivateDirEnvVar, (std::string(ZOVA_SOURCE_DIR) + "/Private").c_str(), 1);
    SetServiceSettings({});
    OpenMainWindow("zova_services_" + std::to_string(getpid()) +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override {
    CloseMainWindow();
    IsPrototyper = false;
    ZovaRunMode = zrmGui;
    setenv("HOME", FOldHome.c_str(), 1);
    unsetenv(PrivateDirEnvVar);
    fs::remove_all(FHome);
  }
  // Saves a picture of Window when ZOVA_SCREENSHOT_DIR names a folder.
  static void Screenshot(QWidget* Window, const char* Name) {
    if (const char* dir = std::getenv("ZOVA_SCREENSHOT_DIR"))
      Window->grab().save(QString::fromStdString(std::string(dir) + "/" + Name + ".png"));
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> r;
    for (const TRecordedDialog& d : FDialogs.Shown()) r.push_back(d.Msg);
    return r;
  }
  bool SaidSomething(const std::string& Needle) const {
    for (const std::string& m : Messages())
      if (m.find(Needle) != std::string::npos) return true;
    return false;
  }
  std::string FOldHome;
  fs::path FHome;
};

TEST_F(MainWindowServices, ExamplesAreCopiedAndTheDialogStartsInTheirFolder) {
  std::string initialDir;
  const std::string example = GetExampleFilesFolderName() + "/mtCDNA.zov";
  FForm->FileDialogHook = [&](const TFileDialogRequest& R) {
    initialDir = R.InitialDir;
    return example;
  };
  FForm->Action("ExampleFilesAction")->trigger();
  EXPECT_EQ(initialDir, GetExampleFilesFolderName());
  for (const std::string& name : ExampleFileNames()) EXPECT_TRUE(fs::exists(initialDir + "/" + name)) << name;
  ASSERT_TRUE(QTest::qWaitFor([] { return D_InputSeqData != nullptr; }, 5000)) << ::testing::PrintToString(Messages());
  EXPECT_EQ(D_InputSeqData->GetNoOfTaxa(), 15);
  EXPECT_EQ(D_InputSeqData->GetNoOfSites(), 965);
  // The file is now a recently used one.
  ASSERT_EQ(FForm->RecentFilesMenu()->actions().size(), 1);
  EXPECT_EQ(FForm->RecentFilesMenu()->actions()[0]->text(), QStringLiteral("mtCDNA.zov"));

  // In prototyper mode the menu command refuses and copies nothing.
  fs::remove_all(GetExampleFilesFolderName());
  IsPrototyper = true;
  FDialogs.Clear();
  FForm->Action("ExampleFilesAction")->trigger();
  EXPECT_TRUE(SaidSomething("Cannot open example files in PROTOTYPE mode"));
  EXPECT_FALSE(fs::exists(GetExampleFilesFolderName()));
}

TEST_F(MainWindowServices, AMissingRecentFileIsReportedAndItsEntryGoes) {
  const std::string gone = (FHome / "gone.zov").string();
  const std::string kept = (FHome / "kept.zov").string();
  std::ofstream(gone) << "#ZOVA";
  std::ofstream(kept) << "#ZOVA";
  FForm->AppendToRecentlyUsedFiles(gone);
  FForm->AppendToRecentlyUsedFiles(kept);
  ASSERT_EQ(FForm->RecentFilesMenu()->actions().size(), 2);
  fs::remove(gone);
  FForm->RecentlyUsedFilesItemClick(gone);
  EXPECT_TRUE(SaidSomething("Uh oh! Cannot find the file specified: " + gone));
  ASSERT_EQ(FForm->RecentFilesMenu()->actions().size(), 1);
  EXPECT_EQ(FForm->RecentFilesMenu()->actions()[0]->toolTip().toStdString(), kept);
}

// A file opened through the File menu is offered at once, and at the next
// start, under "Open a Recently Used File" (the item is no longer greyed).
TEST_F(MainWindowServices, AnOpenedFileIsOfferedAmongTheRecentFiles) {
  auto offered = [this] {
    QMenu* menu = FForm->RecentFilesMenu();
    std::vector<std::string> files;
    for (QAction* a : menu->actions()) files.push_back(a->toolTip().toStdString());
    return std::make_pair(menu->menuAction()->isEnabled(), files);
  };
  EXPECT_FALSE(offered().first);
  ASSERT_TRUE(OpenWoodmouse());
  const std::string woodmouse = std::string(ZOVA_TEST_DATA_DIR) + "/app/woodmouse.fas";
  EXPECT_EQ(offered(), std::make_pair(true, std::vector<std::string>{woodmouse}));
  FForm->ClearData();
  // The next start of the program.
  FProto.reset();
  FForm.reset();
  FForm = std::make_unique<TZovaForm>();
  FProto = std::make_unique<TProtoDataTypeDlg>(FForm.get());
  FForm->show();
  QCoreApplication::processEvents();
  EXPECT_EQ(offered(), std::make_pair(true, std::vector<std::string>{woodmouse}));
  // A file handed over on the command line, dropped or by a second launch.
  const std::string distances = std::string(ZOVA_SOURCE_DIR) + "/Private/Examples/Distance_Data.zov";
  ASSERT_TRUE(FForm->ProcessFile(distances));
  EXPECT_EQ(offered(), std::make_pair(true, std::vector<std::string>{distances, woodmouse}));
  FForm->ClearData();
}

TEST_F(MainWindowServices, StartUpWorkOfTheServicesStaysUnderTwentyMilliseconds) {
  // A full list of recent files, a job list and kept window places.
  for (int i = 0; i < 20; ++i) {
    const std::string f = (FHome / ("data" + std::to_string(i) + ".zov")).string();
    std::ofstream(f) << "#ZOVA";
    FForm->AppendToRecentlyUsedFiles(f);
  }
  FForm->UpdateJobQueueList("job-1");
  FForm->SaveWindowProperties();
  const double Start = test::ThreadCpuMilliseconds();
  FForm->InitRecentlyUsedFiles();
  FForm->InitJobQueue();
  FForm->RestoreWindowProperties();
  EXPECT_LT(test::ThreadCpuMilliseconds() - Start, 20.0);
  EXPECT_EQ(FForm->RecentFilesMenu()->actions().size(), 20);
}

TEST_F(MainWindowServices, DisplaySettingsSwitchIconSizesAndToggleHidesAFamilyButton) {
  const int normal = FForm->TrayToolbar2()->iconSize().width();
  FForm->Action("DisplaySettingsAction")->trigger();
  TDisplaySettingsForm* w = FForm->DisplaySettingsWindow();
  ASSERT_NE(w, nullptr);
  Screenshot(w, "display_settings");
  w->LargeImagesBtn->click();
  EXPECT_TRUE(FForm->UseLargeIconSize());
  EXPECT_EQ(FForm->TrayToolbar2()->iconSize().width(), 2 * normal);
  auto* chronora = FForm->findChild<QToolButton*>(QStringLiteral("ChronoraBtn"));
  ASSERT_NE(chronora, nullptr);
  EXPECT_EQ(chronora->iconSize(), QSize(88, 88));  // the outside-tools column follows
  QTest::qWait(100);                               // the tool bars lay themselves out again
  Screenshot(FForm.get(), "main_window_large_icons");
  w->DefaultImagesBtn->click();
  EXPECT_FALSE(FForm->UseLargeIconSize());
  EXPECT_EQ(FForm->TrayToolbar2()->iconSize().width(), normal);
  EXPECT_EQ(chronora->iconSize(), QSize(44, 44));
  // The last of the two stretch settings wins.
  w->StretchedIconsCbox->setChecked(false);
  w->ProportionalCbox->setChecked(false);
  w->ProportionalCbox->setChecked(true);
  EXPECT_TRUE(FForm->StretchIcons());

  auto* models = FForm->findChild<QToolButton*>(QStringLiteral("ModelsBtn"));
  ASSERT_NE(models, nullptr);
  QAction* toggle = FForm->ToolbarPopupMenu()->findChild<QAction*>(QStringLiteral("ModelsToolMenuItem"));
  ASSERT_NE(toggle, nullptr);
  toggle->trigger();
  // The tool bar lays itself out again once control is back in the event loop.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !models->isVisible(); }, 2000));
  EXPECT_TRUE(FForm->findChild<QToolButton*>(QStringLiteral("DistanceBtn"))->isVisible());
  toggle->trigger();
  EXPECT_TRUE(QTest::qWaitFor([&] { return models->isVisible(); }, 2000));
}

TEST_F(MainWindowServices, DeveloperSettingsChangeOnlyWhatTheUserChanges) {
  IQTreeEnabled = true;
  FForm->Action("DevSettingsAction")->trigger();
  TDeveloperSettingsDlg* d = FForm->DeveloperSettingsWindow();
  ASSERT_NE(d, nullptr);
  Screenshot(d, "developer_settings");
  EXPECT_TRUE(IQTreeEnabled);
  EXPECT_EQ(d->IQTreeComboBox->currentText(), QStringLiteral("True"));
  d->DisplayLogsComboBx->setCurrentIndex(d->DisplayLogsComboBx->findText(QStringLiteral("True")));
  EXPECT_TRUE(ShowLogFiles);
  ShowLogFiles = false;
  IQTreeEnabled = false;
}

TEST_F(MainWindowServices, OutsideServicesWithoutAnAddressSayWhatIsMissing) {
  for (const char* action :
       {"UpdatesBtn", "ZOVAWebsiteAction", "ChronoraWebsiteAction", "BugReportBtn", "AskZovaAssistantAction"}) {
    FDialogs.Clear();
    FForm->Action(action)->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !FDialogs.Shown().empty(); }, 5000)) << action;
    EXPECT_NE(FDialogs.Shown()[0].Msg.find("not set for this installation"), std::string::npos)
        << action << ": " << FDialogs.Shown()[0].Msg;
    EXPECT_EQ(FDialogs.Shown()[0].Msg.find("No updates are available"), std::string::npos);
  }
  FDialogs.Clear();
  FForm->JobQueueMenuItemClick("abc");
  EXPECT_TRUE(SaidSomething("codon-selection service address is not set"));
}

// The first start's form: no answer preselected; Save needs a choice, and
// "Yes" a ticked box, while "No" needs nothing more; closing it is a "No",
// and closing it again later keeps what was chosen.
// Does Work on the data-collection form once it is the open modal window,
// then closes it if Work left it open. Looked for every 10 ms for at most
// 5 s; any other modal window open meanwhile is a failure and is closed, so
// that a failure ends the test at once instead of leaving a modal loop
// waiting for CTest's timeout. The search stops with Scope.
void OnDataCollectionForm(QObject& Scope, std::function<void(TDataCollectionSettingsForm&)> Work) {
  auto* timer = new QTimer(&Scope);
  auto ticks = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, ticks, Work = std::move(Work)] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* form = qobject_cast<TDataCollectionSettingsForm*>(modal)) {
      timer->stop();
      Work(*form);
      if (form->isVisible()) form->close();
      return;
    }
    if (modal) {
      ADD_FAILURE() << "another modal window is open: " << modal->windowTitle().toStdString();
      modal->close();
    }
    if (++*ticks >= 500) {
      ADD_FAILURE() << "the data-collection form did not show";
      timer->stop();
    }
  });
  timer->start(10);
}

TEST_F(MainWindowServices, DataCollectionFormAsksNothingMoreOfANo) {
  const std::string global = GetZovaGlobalFile("", false);
  fs::remove(global + DataCollectPrefsFileName);
  auto storedChoice = [&] {
    std::ifstream prefs(global + DataCollectPrefsFileName);
    std::string line;
    std::getline(prefs, line);
    return line;
  };
  // The form is modal: answer it once it shows.
  bool preselected = true, refusedEmpty = false, refusedYes = false;
  {
    QObject scope;
    OnDataCollectionForm(scope, [&](TDataCollectionSettingsForm& form) {
      Screenshot(&form, "data_collection_form");
      preselected = form.YesBtn->isChecked() || form.NoBtn->isChecked();
      form.SaveActionExecute();  // no choice: refused, the form stays
      refusedEmpty = form.isVisible();
      form.YesBtn->setChecked(true);
      form.SaveActionExecute();  // "Yes" without a box: refused
      refusedYes = form.isVisible();
      form.NoBtn->setChecked(true);
      form.SaveActionExecute();
    });
    FForm->ShowDataCollectionSettings();
  }
  EXPECT_FALSE(preselected);
  EXPECT_TRUE(refusedEmpty);
  EXPECT_TRUE(refusedYes);
  EXPECT_TRUE(SaidSomething("Please choose \"Yes\" or \"No\""));
  EXPECT_TRUE(SaidSomething("Please select at least 1 \"Demographics\" item"));
  EXPECT_TRUE(FForm->GetDataCollectPrefsUpdated());
  EXPECT_EQ(storedChoice(), "disallowed");
  EXPECT_FALSE(CollectUsageDataIsAllowed());

  // A later visit shows the choice; closing it changes nothing.
  SaveDataCollectPrefs(true);
  UpdatePreferencesMainMenu(PrefCollectUsageData, true, PrefBoolToStr(true));
  bool shownYes = false;
  {
    QObject scope;
    OnDataCollectionForm(scope, [&](TDataCollectionSettingsForm& form) {
      shownYes = form.YesBtn->isChecked();
      form.NoBtn->setChecked(true);
      form.close();
    });
    FForm->ShowDataCollectionSettings();
  }
  EXPECT_TRUE(shownYes);
  EXPECT_EQ(storedChoice(), "allowed");
  EXPECT_TRUE(CollectUsageDataIsAllowed());

  // The first start's form closed unanswered: "No".
  fs::remove(global + DataCollectPrefsFileName);
  {
    QObject scope;
    OnDataCollectionForm(scope, [](TDataCollectionSettingsForm& form) { form.close(); });
    FForm->ShowDataCollectionSettings();
  }
  EXPECT_EQ(storedChoice(), "disallowed");
  EXPECT_FALSE(CollectUsageDataIsAllowed());
}

// Started with a file, the file's window is in front when the first-start
// question comes: the question belongs to that window, or it stood hidden
// behind it while blocking every window.
TEST_F(MainWindowServices, DataCollectionFormStandsOverTheWindowInFront) {
  QWidget inFront;
  inFront.setWindowTitle(QStringLiteral("A file's window"));
  inFront.resize(300, 200);
  inFront.show();
  inFront.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&inFront));
  QWidget* owner = nullptr;
  QObject scope;
  OnDataCollectionForm(scope, [&](TDataCollectionSettingsForm& form) { owner = form.parentWidget(); });
  FForm->ShowDataCollectionSettings();
  EXPECT_EQ(owner, &inFront);
}

// Answers the data-collection form with Allowed and one ticked box.
void AnswerDataCollectionForm(QObject& Scope, bool Allowed) {
  OnDataCollectionForm(Scope, [Allowed](TDataCollectionSettingsForm& form) {
    (Allowed ? form.YesBtn : form.NoBtn)->setChecked(true);
    form.Boxes[0]->setChecked(true);
    form.SaveActionExecute();
  });
}

TEST_F(MainWindowServices, TheQuestionnaireGoesOutOnlyWithConsent) {
  test::TLoopbackHttpServer server;
  SetServiceSettings({server.BaseUrl(), "", "", ""});
  const std::string global = GetZovaGlobalFile("", false);
  for (const char* f : {OptedInFileName, OptedOutFileName, PrefsSavedFileName}) fs::remove(global + f);
  auto count = [&](const char* Needle) {
    size_t n = 0;
    for (const std::string& r : server.Requests())
      if (r.find(Needle) != std::string::npos) ++n;
    return n;
  };
  {
    QObject scope;
    AnswerDataCollectionForm(scope, false);
    FForm->ShowDataCollectionSettings();
  }
  ReportQueue().Drain();
  EXPECT_EQ(count("pref=optout"), 1u);
  EXPECT_EQ(count("POST "), 0u);  // "No": the answers stay on this computer
  {
    QObject scope;
    AnswerDataCollectionForm(scope, true);
    FForm->ShowDataCollectionSettings();
  }
  ReportQueue().Drain();
  EXPECT_EQ(count("pref=optin"), 1u);
  EXPECT_EQ(count("POST /current_release/upload_usage_statistics.php"), 1u);
  SetServiceSettings({});
}

TEST_F(MainWindowServices, AnUpdateCheckTheUserAskedForReportsTheLatestVersion) {
  test::TLoopbackHttpServer server;
  server.Script(test::TLoopbackHttpServer::TMode::Reply, 200,
                "[{\"major\":12,\"minor\":1,\"release\":3,\"build_code\":" + std::to_string(BUILD_CODE()) +
                    ",\"operating_system\":\"linux\",\"cpu_arch\":\"64\",\"app_name\":\"ZOVA\","
                    "\"release_type\":\"stable\",\"message\":\"\"}]");
  SetServiceSettings({server.BaseUrl(), "", "", ""});
  FForm->Action("UpdatesBtn")->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !FDialogs.Shown().empty(); }, 10000));
  EXPECT_EQ(FDialogs.Shown()[0].Msg, "You are using the latest available version of ZOVA: 12.1.3 build - 12261022");
  // An unreachable service says that the check failed.
  FDialogs.Clear();
  std::string gone;
  {
    test::TLoopbackHttpServer s;
    gone = s.BaseUrl();
  }
  SetServiceSettings({gone, "", "", ""});
  FForm->Action("UpdatesBtn")->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !FDialogs.Shown().empty(); }, 10000));
  EXPECT_NE(FDialogs.Shown()[0].Msg.find("could not check for updates"), std::string::npos);
  SetServiceSettings({});
}

TEST_F(MainWindowServices, AboutAndUpdateOfferWindows) {
  QTimer::singleShot(50, [] {
    if (auto* about = qobject_cast<TAboutBox*>(QApplication::activeModalWidget())) {
      EXPECT_EQ(about->VersionLabel->text(), QStringLiteral("Version 12.1.3"));
      Screenshot(about, "about_box");
      about->accept();
    }
  });
  FForm->Action("AboutWindowAction")->trigger();
  TUpdatesDlg offer(FForm.get());
  offer.ShowOffer("Update 12.2.0 (stable) is now available",
                  {"   It can be downloaded at: ", "   \thttps://www.example.org", " ", "   Notes:", "   \tFaster."},
                  "https://www.example.org");
  offer.show();
  Screenshot(&offer, "update_offer");
  EXPECT_EQ(offer.MessagesMemo->toPlainText().count(QLatin1Char('\n')), 4);
}

// The about window's developer lock against the MD5 test value of RFC 1321
// ("abc"): a wrong or cancelled entry fails, the right one opens it, and the
// window then asks no more; a new window asks again.
TEST_F(MainWindowServices, AboutBoxLockOpensOncePerWindow) {
  int asked = 0, opened = 0;
  std::string entry;
  bool answer = true;
  auto make = [&](TAboutBox& About) {
    About.AskPassword = [&](std::string& Entry) {
      ++asked;
      Entry = entry;
      return answer;
    };
    About.ExpectedDigest = [] { return std::string("900150983cd24fb0d6963f7d28e17f72"); };
    About.OnDeveloperSettings = [&] { ++opened; };
  };
  TAboutBox about(FForm.get());
  make(about);
  EXPECT_TRUE(about.DebugLabel->isHidden());
  entry = "abd";
  about.Image2DblClick();
  entry = "abc";
  answer = false;  // cancelled
  about.Image2DblClick();
  EXPECT_EQ(opened, 0);
  ASSERT_EQ(FDialogs.Shown().size(), 2u);
  EXPECT_EQ(FDialogs.Shown()[1].Msg, "Authentication failed");
  answer = true;
  about.Image2DblClick();
  about.Image2DblClick();
  EXPECT_EQ(opened, 2);
  EXPECT_EQ(asked, 3);
  TAboutBox again(FForm.get());
  make(again);
  again.Image2DblClick();
  EXPECT_EQ(asked, 4);
  EXPECT_EQ(opened, 3);
  // Without a configured digest nothing opens it.
  TAboutBox unset(FForm.get());
  make(unset);
  unset.ExpectedDigest = [] { return std::string(); };
  unset.Image2DblClick();
  EXPECT_EQ(opened, 3);
}

}  // namespace
}  // namespace zova

// The options grid, the options dialog and the option manager, offscreen.
// Pictures for a look under Xvfb (not run by default):
//   ZOVA_SCREENSHOT_DIR=/tmp/shots QT_QPA_PLATFORM=xcb xvfb-run -a build/tests/links_ui/test_links_ui
//     --gtest_also_run_disabled_tests --gtest_filter='*Screenshot*'
#include <algorithm>
#include <gtest/gtest.h>

#include <QAction>
#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/private_files.h"
#include "links/iqtree_option_defs.h"
#include "links/ui/app_options_dlg.h"
#include "links/ui/applink_options_manager.h"
#include "links/ui/iqtree_results_host.h"
#include "links/ui/iqtree_results_menu.h"
#include "links/ui/options_grid_frame.h"
#include "links/iqtree_link.h"
#include <QMenu>
#include "platform/dialogs.h"
#include "platform/recording_dialogs.h"

namespace zova {
namespace {

// Drives the option widgets and the results menu with simulated clicks, keys and triggered
// actions, then checks the models, argument lists and messages behind them. Definitions are loaded
// from the Private folder, and the grid and dialog tests run the real widgets. The OptionManager
// tests put a hook in place of the modal dialog, so scripted edits and answers take the user's
// part. Saved option files, the dialogs object, the hook and the tree tab handler are shared by
// the whole process, so the tests that change them put them back or remove them.
std::string ShippedPath(TIQTreeAnalysis A, TIQTreeDataKind K) {
  return GetPrivateFile(IQTreeDefinitionRelativePath(A, K), false);
}

// Clicks the middle of a grid cell (table row = grid row - 1).
void ClickCell(QTableView* Grid, int Row, int Col) {
  // Grid row 0 is the header, which the table's model does not hold, so grid row 1 is table row 0.
  // visualRect gives viewport coordinates, hence the click goes to the viewport and not to the
  // table itself.
  const QRect r = Grid->visualRect(Grid->model()->index(Row - 1, Col));
  QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, r.center());
}

TEST(OptionsGridFrame, OpensQuicklyAndTogglesRowsByClicks) {
  {
    // The first window of the process sets up fonts and styles once.
    TOptionsGridFrame warm;
    warm.show();
    QApplication::processEvents();
  }
  // The fastest of a few opens: a busy machine running other tests beside this one
  // stalls single openings, while a slow grid is slow every time.
  auto fastest = std::chrono::steady_clock::duration::max();
  // Loading, layout and the first paint all count, as processEvents runs before the clock is read.
  // Openings of 140, 70 and 95 ms would pass with 70, while a grid that takes 120 ms each time
  // fails.
  for (int i = 0; i < 5; ++i) {
    const auto start = std::chrono::steady_clock::now();
    TOptionsGridFrame probe;
    ASSERT_TRUE(probe.LoadJSON(ShippedPath(TIQTreeAnalysis::TreeInference, TIQTreeDataKind::DNA), snNucleotide));
    probe.resize(560, 700);
    probe.show();
    QApplication::processEvents();
    fastest = std::min(fastest, std::chrono::steady_clock::now() - start);
  }
  EXPECT_LT(fastest, std::chrono::milliseconds(100));
  TOptionsGridFrame frame;
  ASSERT_TRUE(frame.LoadJSON(ShippedPath(TIQTreeAnalysis::TreeInference, TIQTreeDataKind::DNA), snNucleotide));
  frame.resize(560, 700);
  frame.show();
  QApplication::processEvents();
  QTableView* grid = frame.Grid();
  const int before = grid->model()->rowCount();
  // The frame's model counts the header row and the table does not: 21 rows there would be 20
  // here.
  EXPECT_EQ(before, frame.Model().RowCount() - 1);
  // The last row shows the advanced rows.
  ClickCell(grid, frame.Model().RowCount() - 1, 1);
  EXPECT_TRUE(frame.Model().ShowAdvanced());
  EXPECT_GT(grid->model()->rowCount(), before);
  // An optional row's box checks it.
  int row = 0;
  // SettingAtRow can give null for a row without a setting, so it is tested before the name is
  // read. Row 0 is the header, so a row still at 0 after the loop means the setting was not found.
  for (int r = 1; r < frame.Model().RowCount(); ++r)
    if (frame.Model().SettingAtRow(r) && frame.Model().SettingAtRow(r)->GetName() == "DNA model") row = r;
  ASSERT_GT(row, 0);
  EXPECT_FALSE(frame.Model().SettingAtRow(row)->GetIsChecked());
  ClickCell(grid, row, 1);
  EXPECT_TRUE(frame.Model().SettingAtRow(row)->GetIsChecked());
  // The value in column 2 can be edited once the row is checked. This index is a table row, hence
  // the step back by one.
  EXPECT_TRUE(grid->model()->flags(grid->model()->index(row - 1, 2)) & Qt::ItemIsEditable);
  EXPECT_GE(frame.SumColumnWidths(), 300);
}

TEST(AppOptions, EscapeCancelsAndRestoreDefaultsRetries) {
  TAppOptions dlg;
  ASSERT_TRUE(dlg.LoadJSON(ShippedPath(TIQTreeAnalysis::TreeInference, TIQTreeDataKind::Amino), snProtein));
  // The handler must overwrite this with the type given to LoadJSON; a handler that was not called
  // would leave snNoToken and fail the comparison.
  TSnTokenCode restored = snNoToken;
  dlg.OnRestoreDefaults = [&](TSnTokenCode T) {
    restored = T;
    return true;
  };
  // exec() blocks until the dialog closes, so the action is queued first and runs inside the
  // dialog's own event loop. Queued after exec(), it would not be reached and the test would hang.
  QTimer::singleShot(0, &dlg, [&] { dlg.RestoreDefaultsAction->trigger(); });
  EXPECT_EQ(dlg.exec(), DialogResultRetry);
  EXPECT_EQ(restored, snProtein);
  QTimer::singleShot(0, &dlg, [&] { QTest::keyClick(&dlg, Qt::Key_Escape); });
  EXPECT_EQ(dlg.exec(), mrCancel);
  QTimer::singleShot(0, &dlg, [&] { dlg.ComputeAction->trigger(); });
  EXPECT_EQ(dlg.exec(), mrOk);
  // The dialog is never narrower than its buttons.
  EXPECT_GE(dlg.width(), dlg.minimumWidth());
}

// Replaces the modal dialog with a hook that counts the call, applies FEdit as the user's changes
// and returns the next scripted answer. With no answers left it returns mrOk, so a test that sets
// none accepts each dialog. Message boxes are recorded in FDialogs.
class OptionManager : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDialogs(&FDialogs);
    TApplinkOptionsManager::ShowDialogHook() = [this](TAppOptions& D) {
      ++FShown;
      if (FEdit) FEdit(D);
      return FAnswers.empty() ? mrOk : Next();
    };
  }
  // The hook holds a pointer to this fixture and the dialogs object is one of its members, so both
  // must be replaced before the fixture is destroyed.
  void TearDown() override {
    SetDialogs(nullptr);
    TApplinkOptionsManager::ShowDialogHook() = [](TAppOptions& D) { return D.exec(); };
  }
  // Needs a non-empty FAnswers, which the hook checks before calling; front() on an empty vector
  // is undefined.
  int Next() {
    const int a = FAnswers.front();
    FAnswers.erase(FAnswers.begin());
    return a;
  }
  TRecordingDialogs FDialogs;
  std::vector<int> FAnswers;
  std::function<void(TAppOptions&)> FEdit;
  int FShown = 0;
};

TEST_F(OptionManager, IQTreeFileChoice) {
  TApplinkOptionsManager both;
  // With both flags set, the model selection definition wins over the tree inference one, and its
  // 20 rows confirm which file was loaded.
  both.IsModelSelection = true;
  both.IsTreeInference = true;
  auto frame = both.GetIQTreeOptionsFrame("DNA", {});
  EXPECT_NE(both.OptionsFile().find("iqtree_DNA_model_selection.json"), std::string::npos);
  EXPECT_EQ(static_cast<int>(frame->Model().Settings().size()), 20);

  // With neither flag set no definition applies, and the manager throws instead of showing an
  // empty grid. The end of the message is left free by comparing its start.
  TApplinkOptionsManager neither;
  try {
    neither.GetIQTreeOptionsFrame("DNA", {});
    ADD_FAILURE();
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Missing configuration file needed for IQ-TREE2: ", 0), 0u) << e.what();
  }
  TApplinkOptionsManager bad;
  bad.IsTreeInference = true;
  try {
    bad.GetIQTreeOptionsFrame("RNA", {});
    ADD_FAILURE();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Application Error - invalid data type string: RNA");
  }
}

TEST_F(OptionManager, UnreadableSavedCopyGivesTheDefaultsAndAMessage) {
  TApplinkOptionsManager m;
  m.IsTreeInference = true;
  const std::string saved = GetPrivateOutputFile(
      SavedCopyRelativePath(IQTreeDefinitionRelativePath(TIQTreeAnalysis::TreeInference, TIQTreeDataKind::Codon)));
  // A copy cut off after its first row: a half list if it were taken.
  std::ofstream(saved) << R"({"Count": 33, "FSettings-0": {"FName":"Input Data","FDisplayName":"Input Data",
    "FSettingType":"stString","FIsReadOnly":true,"FIsApplicable":true,"FIndentLevel":0,"FShortCmdFlag":"",
    "FLongCmdFlag":"","FStringValue":"===================="}})";
  // The copy announces 33 rows and holds one, so it must be rejected as a whole: the frame gets
  // all 33 default rows and the user gets one message.
  auto frame = m.GetIQTreeOptionsFrame("CODON", {});
  // Removed before the checks, so that a failed assertion cannot leave the broken copy behind for
  // a later test.
  std::filesystem::remove(saved);
  EXPECT_EQ(static_cast<int>(frame->Model().Settings().size()), 33);
  ASSERT_EQ(FDialogs.Shown().size(), 1u);
  EXPECT_NE(FDialogs.Shown()[0].Msg.find("the default options are shown"), std::string::npos);

  // A readable saved copy is used and left as it is.
  auto rows = BuildIQTreeRows(TIQTreeAnalysis::TreeInference, TIQTreeDataKind::Codon);
  // One row fewer than the definition makes the source visible: 32 rows can come from the saved
  // copy alone, 33 would mean the defaults were loaded again.
  rows[3]->SetIsChecked(false);
  rows.pop_back();
  const std::string text = SettingsRowsJSON(rows).dump();
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // manager reads it.
  std::ofstream(saved) << text;
  auto again = m.GetIQTreeOptionsFrame("CODON", {});
  EXPECT_EQ(static_cast<int>(again->Model().Settings().size()), 32);
  std::ifstream in(saved);
  std::string back((std::istreambuf_iterator<char>(in)), {});
  // Compared byte by byte, so even a rewrite with the same settings in another layout would be
  // noticed.
  EXPECT_EQ(back, text);
  std::filesystem::remove(saved);
}

TEST_F(OptionManager, LocalAndServerSettingsAfterOKAndNothingAfterCancel) {
  TApplinkOptionsManager m;
  m.IsTreeInference = true;
  // The same checked row must come out in two forms: as the command line argument "-n=100" for a
  // local run and as the form field "vparam.num_tostop_=100" for the server.
  FEdit = [](TAppOptions& D) { D.Frame().Model().GetSetting("No. of stop iterations")->SetIsChecked(true); };
  TStringList local, server;
  ASSERT_TRUE(m.GetLocalIQTreeSettings(local, snNucleotide));
  EXPECT_EQ(m.Dialog()->windowTitle(), QStringLiteral("IQ-TREE2 Specific Options"));
  EXPECT_GE(local.IndexOf("-n=100"), 0);
  ASSERT_TRUE(m.GetServerIQTreeSettings(server, snNucleotide));
  EXPECT_GE(server.IndexOf("vparam.num_tostop_=100"), 0);
  // Restore Defaults, then OK: shown twice; Cancel gives nothing.
  FAnswers = {DialogResultRetry, mrOk};
  TStringList again;
  FShown = 0;
  // The Retry answer makes the manager show the dialog again within this one call, and the OK that
  // follows ends it, hence a count of two.
  EXPECT_TRUE(m.GetLocalIQTreeSettings(again, snProtein));
  EXPECT_EQ(FShown, 2);
  FAnswers = {mrCancel};
  TStringList none;
  EXPECT_FALSE(m.GetLocalIQTreeSettings(none, snProtein));
  EXPECT_TRUE(none.IsEmpty());
}

TEST_F(OptionManager, MuscleKeepsTheUsersChoicesAndRestoreIgnoresThem) {
  // A small MUSCLE definition placed beside the IQ-TREE files.
  const std::string shipped = GetPrivateFile("Private/json/muscle_dna.json", false);
  // The rows of an IQ-TREE definition serve as the content here; what the test needs from them is
  // a row named "Number of Threads".
  auto rows = BuildIQTreeRows(TIQTreeAnalysis::ModelSelection, TIQTreeDataKind::DNA);
  std::ofstream(shipped) << SettingsRowsJSON(rows).dump() << "\n";
  {
    // Each manager lives in its own block, so the second one can learn of the checked row from the
    // saved file and from nowhere else.
    TApplinkOptionsManager m;
    FEdit = [](TAppOptions& D) { D.Frame().Model().GetSetting("Number of Threads")->SetIsChecked(true); };
    TStringList args;
    ASSERT_TRUE(m.GetMuscleSettings(args, snNucleotide));
    EXPECT_EQ(m.Dialog()->windowTitle(), QStringLiteral("MUSCLE Alignment Options"));
    EXPECT_EQ(m.Dialog()->HelpContext(), 2028);
    EXPECT_TRUE(std::filesystem::exists(m.SavedOptionsFile()));
  }
  {
    TApplinkOptionsManager m;
    FEdit = [](TAppOptions& D) { EXPECT_TRUE(D.Frame().Model().GetSetting("Number of Threads")->GetIsChecked()); };
    TStringList args;
    ASSERT_TRUE(m.GetMuscleSettings(args, snNucleotide));
    // Restore Defaults shows the shipped values; Cancel keeps the saved copy.
    FEdit = {};
    // FEdit was cleared first, so its demand for a checked thread row is not applied to the
    // restored values. The dialog is then shown twice: Retry restores, Cancel ends with false.
    FAnswers = {DialogResultRetry, mrCancel};
    // The dialog already exists from the call before, so its handler can be set here. It passes on
    // whether the manager's reset succeeded.
    m.Dialog()->OnRestoreDefaults = [&](TSnTokenCode T) { return m.ResetDefaultOptions(T); };
    EXPECT_FALSE(m.GetMuscleSettings(args, snNucleotide));
  }
  TApplinkOptionsManager dev;
  dev.SetIsDeveloperDefaultOptions(true);
  dev.SetDataType(snNucleotide);
  FShown = 0;
  // In developer default mode the answer is OK without a dialog, so the hook's count stays at
  // zero.
  EXPECT_EQ(dev.ShowMuscleOptions(), mrOk);
  EXPECT_EQ(FShown, 0);
  // Both files would otherwise outlast the test, and a later one could find a MUSCLE definition or
  // saved choices it did not make.
  std::filesystem::remove(dev.SavedOptionsFile());
  std::filesystem::remove(shipped);
  EXPECT_EQ(DefaultZaoFileName(TAppOptionsProgram::Muscle, snCoding), "muscle_align_coding.zao");
}

TEST(IQTreeResultsMenu, ItemsCarryTheRunsIdAndCaption) {
  // The last part, "x", is there just to be cut off again: parent_path() leaves the runs folder,
  // which the link takes as its place to work.
  const std::string parent = GetPrivateOutputFile("Private/IQTree/runs/x");
  TIQTreeLink link(std::filesystem::path(parent).parent_path().string());
  // With no tree search and just a report on disk, the menu has no tree entries and comes to four
  // items. The report has to be written before the menu is built for the summary to be offered.
  link.FIsTreeSearch = false;
  std::ofstream(link.ReportFile()) << "report\n";
  QWidget owner;
  std::vector<std::pair<uint64_t, std::string>> clicks;
  QMenu* menu = BuildResultsPopupMenu(link, &owner, [&](uint64_t Id, const std::string& C) { clicks.emplace_back(Id, C); });
  const QList<QAction*> items = menu->actions();
  ASSERT_EQ(items.size(), 4);  // title, summary, save, clear
  EXPECT_FALSE(items[0]->isEnabled());
  EXPECT_EQ(items[1]->text(), QStringLiteral("Analysis Summary"));
  EXPECT_EQ(items[3]->text(), QStringLiteral("Clear Results"));
  items[1]->trigger();
  // The title is disabled, and Qt ignores trigger() on a disabled action, so the click list must
  // still hold one entry.
  items[0]->trigger();
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0], std::make_pair(link.Id(), std::string("Analysis Summary")));
}

TEST(IQTreeResultsMenu, TreeCommandsBringTheRunsTreeTabForward) {
  const std::string parent = GetPrivateOutputFile("Private/IQTree/runs/x");
  TIQTreeLink link(std::filesystem::path(parent).parent_path().string());
  TScopedRecordingDialogs dialogs;
  std::vector<std::pair<uint64_t, bool>> asked;
  bool hasWindow = true;
  // The handler's result tells whether the run's window was found. The flag it receives is false
  // for the inferred tree and true for the consensus tree; a false result leads to the message
  // checked further down.
  SetIQTreeTreeTabHandler([&](uint64_t Id, bool Consensus) {
    asked.emplace_back(Id, Consensus);
    return hasWindow;
  });
  TIQTreeResultsHost host;
  bool cleared = false;
  EXPECT_TRUE(link.DoResultsCommand(TIQTreeLink::InferredTreeCommand, host, cleared));
  EXPECT_TRUE(link.DoResultsCommand(TIQTreeLink::ConsensusTreeCommand, host, cleared));
  EXPECT_EQ(asked, (std::vector<std::pair<uint64_t, bool>>{{link.Id(), false}, {link.Id(), true}}));
  EXPECT_TRUE(dialogs.Shown().empty());
  // The run's window is gone: the user is told.
  hasWindow = false;
  link.DoResultsCommand(TIQTreeLink::InferredTreeCommand, host, cleared);
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].Msg, "The tree window of this IQ-TREE2 run has been closed.");
  // The handler refers to local variables of this test, so it must be taken out before they go out
  // of scope.
  SetIQTreeTreeTabHandler({});
}

// GoogleTest skips names that begin with DISABLED_ unless disabled tests are asked for, and
// without the folder variable the test skips itself even then.
TEST(OptionsScreenshot, DISABLED_IQTreeOptionsDialog) {
  const char* dir = std::getenv("ZOVA_SCREENSHOT_DIR");
  if (!dir) GTEST_SKIP() << "ZOVA_SCREENSHOT_DIR not set";
  TAppOptions dlg;
  ASSERT_TRUE(dlg.LoadJSON(ShippedPath(TIQTreeAnalysis::TreeInference, TIQTreeDataKind::DNA), snNucleotide));
  dlg.setWindowTitle(QStringLiteral("IQ-TREE2 Specific Options"));
  dlg.Frame().Model().GetSetting("DNA model")->SetIsChecked(true);
  dlg.Frame().Model().ToggleAdvancedOptions(true);
  // The settings were changed directly in the model, so the frame is told to load them again
  // before the picture is taken.
  dlg.Frame().Reload();
  dlg.show();
  // Lets the event loop run for 300 ms so that the window is laid out and painted before it is
  // grabbed.
  QTest::qWait(300);
  dlg.grab().save(QString::fromUtf8(dir) + QStringLiteral("/iqtree_options.png"));
}

}  // namespace
}  // namespace zova

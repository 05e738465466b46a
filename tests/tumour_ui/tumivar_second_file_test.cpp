// Another read-count file opened at any moment of the tumour window's life:
// with no run, after a run whose results are shown (the save question
// answered No), and while a run's thread still works. The run is the real
// one (the launcher, its worker thread and its completion on the main
// thread); the clone tree window and the clone sequences' explorer are plain
// windows made where the program makes its own. Run it under
// AddressSanitizer with --gtest_repeat to repeat the moments many times.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest>
#include <chrono>
#include <filesystem>
#include <random>

#include "analysis/analysis_info.h"
#include "data/input_seq_data.h"
#include "launch/launch_support.h"
#include "platform/file_dialogs.h"
#include "platform/recording_dialogs.h"
#include "platform/result_display.h"
#include "scratch_dir.h"
#include "test_seed.h"
#include "tumour/tumivar_host.h"
#include "tumour/tumivar_inference.h"
#include "tumour/ui/tumivar_main_form.h"
#include "zova_test_paths.h"

namespace zova {
namespace {

constexpr char SaveQuestion[] = "Do you want to save current results";
constexpr char RunOfOtherData[] = "The clone inference ended after another read counts file was opened.";

// Records every message and answers No to saving the results.
class TNoToSavingDialogs final : public TRecordingDialogs {
 public:
  TNoToSavingDialogs() : FPrevious(SetDialogs(this)) {}
  ~TNoToSavingDialogs() override { SetDialogs(FPrevious); }
  TModalResult MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int32_t HelpCtx,
                          const std::string& Caption) override {
    const TModalResult Recorded = TRecordingDialogs::MessageDlg(Msg, DlgType, Buttons, HelpCtx, Caption);
    return Msg.rfind(SaveQuestion, 0) == 0 ? mrNo : Recorded;
  }
  // Messages other than the save question and the note on a run of other data.
  int Others() const {
    int N = 0;
    for (const TRecordedDialog& D : Shown())
      N += D.Msg.rfind(SaveQuestion, 0) != 0 && D.Msg.rfind(RunOfOtherData, 0) != 0 ? 1 : 0;
    return N;
  }
  int Count(const char* Start) const {
    int N = 0;
    for (const TRecordedDialog& D : Shown()) N += D.Msg.rfind(Start, 0) == 0 ? 1 : 0;
    return N;
  }

 private:
  IUserDialogs* FPrevious;
};

// Opens a window for each clone tree a run shows and hands it to the
// tumour window, as the program's display does with its Tree Explorer.
class TCloneTreeWindows final : public IResultDisplay {
 public:
  void ShowTextPage(const std::vector<std::string>&, const std::string&) override {}
  void ShowCaptionPage(const std::string&, int32_t, int32_t) override {}
  void ShowTumivarResults(std::unique_ptr<TAnalysisInfo>& Info) override {
    Info.reset();
    ++Shown;
    auto* Window = new QWidget;
    Window->setAttribute(Qt::WA_DeleteOnClose);
    Made.push_back(Window);
    if (auto* Form = dynamic_cast<TTumivarMainForm*>(TumivarHost())) Form->SetCloneTreeViewer(Window);
  }
  int Shown = 0;
  std::vector<QPointer<QWidget>> Made;
};

class TumivarSecondFile : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallLaunchers();
    FPreviousDisplay = SetResultDisplay(&Trees);
    TTumivarMainForm::TResultWindowHooks Hooks;
    Hooks.DiscardTreeWindow = [](QWidget* Window) { Window->close(); };
    // A fresh stand-in for the Sequence Data Explorer of each clone alignment.
    Hooks.ActiveExplorer = [this] {
      Explorers.push_back(new QWidget);
      return Explorers.back().data();
    };
    TTumivarMainForm::SetResultWindowHooks(std::move(Hooks));
    Form = std::make_unique<TTumivarMainForm>();
    // After the window, which installs its own options dialog.
    SetTumivarOptionsPrompt([] { return mrOk; });
    for (const char* Name : {"first.txt", "second.txt"}) {
      std::filesystem::copy_file(std::string(ZOVA_TEST_DATA_DIR) + "/tumour/clone_mixture_read_counts.txt", Dir / Name);
      Files.push_back(Dir / Name);
    }
  }
  void TearDown() override {
    Form.reset();
    // Runs still going end with no window to take their results.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Ended() == Started; }, 60000)) << Ended() << " of " << Started;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QPointer<QWidget>& W : Trees.Made) delete W.data();
    for (QPointer<QWidget>& W : Explorers) delete W.data();
    TTumivarMainForm::SetResultWindowHooks({});
    SetResultDisplay(FPreviousDisplay);
    SetActiveSeqData(nullptr);
  }
  // Runs whose end was seen: clones shown, or dropped as a run of other data.
  int Ended() const { return Trees.Shown + Dialogs.Count(RunOfOtherData); }
  // Infer Clones as the page tree starts it; true when a thread was started.
  bool InferClones() {
    const int Before = Dialogs.Others();
    Form->InferClones();
    // A run that could not start says so at once.
    if (Dialogs.Others() > Before) {
      ADD_FAILURE() << Dialogs.Shown().back().Msg;
      return false;
    }
    ++Started;
    return true;
  }
  void OpenFile(const std::string& Name) {
    FileDialogs.PushAnswer(Name);
    Form->ReadCountsFileItem->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  static QString FileNode(QTreeWidget* Tree) {
    const auto Items = Tree->findItems("Read Counts File", Qt::MatchExactly | Qt::MatchRecursive);
    return Items.isEmpty() ? QString() : Items[0]->child(0)->text(0);
  }

  test::TTempDir Dir;
  std::vector<std::string> Files;
  TNoToSavingDialogs Dialogs;
  TScopedRecordingFileDialogs FileDialogs;
  TCloneTreeWindows Trees;
  IResultDisplay* FPreviousDisplay = nullptr;
  std::vector<QPointer<QWidget>> Explorers;
  std::unique_ptr<TTumivarMainForm> Form;
  int Started = 0;
};

TEST_F(TumivarSecondFile, AtAnyMomentOfARunTheNewFileIsShownAloneAndNothingIsLost) {
  OpenFile(Files[0]);
  // How long one whole run takes here: the moments are drawn within it.
  const auto T0 = std::chrono::steady_clock::now();
  ASSERT_TRUE(InferClones());
  ASSERT_TRUE(QTest::qWaitFor([&] { return Ended() == Started; }, 60000));
  const int RunMs = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - T0).count());
  ASSERT_EQ(Trees.Shown, 1);
  ASSERT_NE(Form->Results(), nullptr);

  const int Rounds =
      qEnvironmentVariableIntValue("ZOVA_TUMOUR_REPEAT") > 0 ? qEnvironmentVariableIntValue("ZOVA_TUMOUR_REPEAT") : 12;
  const unsigned Seed = test::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(Seed) + ", a run takes " + std::to_string(RunMs) + " ms");
  std::mt19937 Rng(Seed);
  for (int i = 0; i < Rounds; ++i) {
    // 0: no run since the last file; 1: a run whose results are shown; 2: a run still going.
    const int Moment = static_cast<int>(Rng() % 3);
    SCOPED_TRACE("round " + std::to_string(i) + ", moment " + std::to_string(Moment));
    if (Moment > 0) {
      ASSERT_TRUE(InferClones());
      if (Moment == 1)
        ASSERT_TRUE(QTest::qWaitFor([&] { return Ended() == Started; }, 60000));
      else
        QTest::qWait(static_cast<int>(Rng() % static_cast<unsigned>(RunMs + 1)));
    }
    const bool HadResults = Form->Results() != nullptr;
    const int Asked = Dialogs.Count(SaveQuestion);
    const std::string Name = Files[static_cast<size_t>(i % 2)];
    OpenFile(Name);
    EXPECT_EQ(Dialogs.Count(SaveQuestion), Asked + (HadResults ? 1 : 0));
    EXPECT_EQ(FileNode(Form->TreeView), QString::fromStdString(std::filesystem::path(Name).filename().string()));
    EXPECT_EQ(Form->ReadCountsGrid->model()->rowCount(), 31);
    EXPECT_EQ(Form->Results(), nullptr);
    EXPECT_EQ(Form->CloneTreeViewer(), nullptr);
    EXPECT_EQ(Form->CloneSequencesExplorer(), nullptr);
    // A run that ends now belongs to the file replaced: nothing of it shows.
    QTest::qWait(static_cast<int>(Rng() % static_cast<unsigned>(RunMs + 1)));
    EXPECT_EQ(Form->Results(), nullptr);
    EXPECT_EQ(Form->CloneTreeViewer(), nullptr);
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return Ended() == Started; }, 60000));
  // Only the save questions and the notes on runs of replaced files were said.
  EXPECT_EQ(Dialogs.Others(), 0) << Dialogs.Shown().back().Msg;
  // The clone windows of replaced results went with them.
  for (const QPointer<QWidget>& W : Trees.Made) EXPECT_TRUE(W.isNull());
  for (const QPointer<QWidget>& W : Explorers) EXPECT_TRUE(W.isNull());
}

}  // namespace
}  // namespace zova

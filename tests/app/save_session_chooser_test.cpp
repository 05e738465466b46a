// "Save Data Session?" > Save Session... opens a file chooser; cancelled, it
// cancels what asked (a quit, File > Close Data, the active file handed over
// again), as the question's own Cancel does: the data and their unticked
// taxa stay. A session written lets them go. The real main window offscreen,
// with its Sequence Data Explorer, scripted answers and a scripted chooser.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/input_seq_data.h"
#include "data/otu_info.h"
#include "explorers/ui/seq_data_explorer.h"
#include "explorers/ui/seq_explorer_install_host.h"
#include "main_window_fixture.h"
#include "platform/data_change_hold.h"
#include "platform_qt/modal_wait.h"

namespace zova {
namespace {

namespace fs = std::filesystem;

constexpr int Taxa = 6;

class SaveSessionChooser : public test::TMainWindowFixture {
 protected:
  static void SetUpTestSuite() { StartApplication("save-session-chooser"); }
  static void TearDownTestSuite() { StopApplication(); }
  void SetUp() override {
    OpenMainWindow("zova_save_session_chooser_" + std::to_string(getpid()));
    FExplorers = std::make_unique<TSeqExplorerInstallHost>([this] { return static_cast<QWidget*>(FForm.get()); });
    SetSeqDataInstallHost(FExplorers.get());
    fs::create_directories(FUserDir);
    FData = (FUserDir / "taxa.zov").string();
    std::string text = "#zova\n!Title taxa;\n!Format DataType=DNA indel=- missing=? identical=.;\n\n";
    for (int i = 0; i < Taxa; ++i) {
      std::string row = "ACGTACGTACGTACGTACGTACGTACGTAC";
      row[static_cast<size_t>(i)] = 'T';
      text += "#No" + std::to_string(300 + i) + "  " + row + "\n";
    }
    std::ofstream(FData) << text;
  }
  void TearDown() override {
    FForm->FileDialogHook = nullptr;
    FForm->ClearData();
    SetSeqDataInstallHost(&FInstallHost);
    FExplorers.reset();
    CloseMainWindow();
  }

  // The data open with their explorer, rows 1 and 4 unticked there.
  void OpenWithUntickedTaxa() {
    ASSERT_TRUE(FForm->OpenAsActiveData(FData, true, {}));
    ASSERT_TRUE(V_SeqDataExplorer);
    TD_InputSeqData* data = D_InputSeqData;
    data->GetOtuInfoAtRow(1)->IsUsed = false;
    data->GetOtuInfoAtRow(4)->IsUsed = false;
    data->GetOtuInfos()->IsDirty = true;
    V_SeqDataExplorer->Core().ApplyUpdate();
    ASSERT_TRUE(VS_SeqDataExplorer && VS_SeqDataExplorer->SubsetChanged);
    FDialogs.Clear();
  }
  static bool Settled() {
    return !ModalDialogOpen() && WorkWaitingForModalDialogs() == 0 && TDataChangeHold::Count() == 0;
  }
  bool SaveQuestionAsked() const {
    for (const TRecordedDialog& d : FDialogs.Shown())
      if (d.Caption == "Save Data Session?") return true;
    return false;
  }

  std::unique_ptr<TSeqExplorerInstallHost> FExplorers;
  std::string FData;
};

struct TPlace {
  const char* Name;
  // The answers before the save question's "Save Session...".
  std::vector<TModalResult> Before;
  std::function<void(TZovaForm&)> Start;
};

TEST_F(SaveSessionChooser, CancelledKeepsTheDataAtEachPlaceThatAsksAndAWrittenSessionLetsThemGo) {
  // (the quit last: a quit's end leaves the window closing)
  const std::vector<TPlace> places = {
      {"File > Close Data", {}, [](TZovaForm& F) { F.Action("CloseDataAction")->trigger(); }},
      {"the active file handed over again",
       {mrYes /* A file is already activated: use another */},
       [this](TZovaForm& F) { F.OnOtherInstance({FData}); }},
      {"a quit", {mrYes /* Closing ZOVA */}, [](TZovaForm& F) { F.close(); }},
  };
  int quits = 0;
  FForm->QuitHook = [&quits] { ++quits; };
  for (const TPlace& place : places) {
    for (const bool cancel : {true, false}) {
      SCOPED_TRACE(std::string(place.Name) + (cancel ? ", the chooser cancelled" : ", a session written"));
      OpenWithUntickedTaxa();
      TD_InputSeqData* const data = D_InputSeqData;
      const std::string session = (FUserDir / (std::to_string(&place - places.data()) + ".zdsx")).string();
      int chosen = 0;
      FForm->FileDialogHook = [&](const TFileDialogRequest& Request) {
        ++chosen;
        EXPECT_EQ(Request.Title, "Save Data Session");
        return cancel ? std::string() : session;
      };
      for (const TModalResult r : place.Before) FDialogs.PushReply(r, false);
      FDialogs.PushReply(mrYes);  // Save Session...
      place.Start(*FForm);
      ASSERT_TRUE(QTest::qWaitFor([&] { return SaveQuestionAsked() && Settled() && !FForm->QuitUnderWay(); }, 20000));
      const bool written = fs::exists(session);
      EXPECT_EQ(chosen, 1);
      EXPECT_NE(written, cancel);
      if (cancel) {
        EXPECT_EQ(quits, 0);
        EXPECT_TRUE(FForm->isVisible());
        EXPECT_TRUE(FForm->HasActiveData());
        EXPECT_EQ(D_InputSeqData, data);
        if (D_InputSeqData == data) {
          EXPECT_FALSE(data->GetSeqUsed(1));
          EXPECT_FALSE(data->GetSeqUsed(4));
          EXPECT_TRUE(data->GetSeqUsed(2));
          EXPECT_TRUE(VS_SeqDataExplorer && VS_SeqDataExplorer->SubsetChanged);
          EXPECT_TRUE(V_SeqDataExplorer);
        }
      } else if (std::string(place.Name) == "a quit") {
        EXPECT_EQ(quits, 1);
        EXPECT_FALSE(FForm->HasActiveData());
        quits = 0;
      } else if (D_InputSeqData) {
        // The file handed over is read again, every taxon in use.
        EXPECT_NE(D_InputSeqData, data);
        EXPECT_EQ(D_InputSeqData->GetOtuInfos()->GetNoOfSelOtus(), Taxa);
      } else {
        EXPECT_FALSE(FForm->HasActiveData());
        EXPECT_STRNE(place.Name, "the active file handed over again");
      }
      FForm->FileDialogHook = nullptr;
      FForm->ClearData();
    }
  }
}

}  // namespace
}  // namespace zova

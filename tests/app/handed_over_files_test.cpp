// Files handed to the running copy (a second launch) while a command is under
// way: while another file is read, between a command's questions (the Input
// Data dialog, the genetic code), while the data are closed, before the file
// named on the command line is opened. Driven on the real main window
// offscreen, with the program's own boxes and dialogs answered as a user
// does: every file waits until the command has finished all its steps, then
// is opened in the order the files came, each with its questions ("A file is
// already activated ..." while data are active); none replaces the data
// without them, none is opened inside another's read, and a file that cannot
// be opened is reported.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "analysis/progress/ui/progress_windows.h"
#include "app/proto_data_type_dlg.h"
#include "app/shell/menu_enabling.h"
#include "browser/ui/browser_setup.h"
#include "common/file_utils.h"
#include "common/zova_switches.h"
#include "data/input_seq_data.h"
#include "editor/ui/editor_form.h"
#include "editor/ui/inner_form.h"
#include "explorers/ui/genetic_code_dlg.h"
#include "explorers/ui/seq_data_explorer.h"
#include "explorers/ui/seq_explorer_install_host.h"
#include "formats/ui/input_data_options_dlg.h"
#include "main_window_fixture.h"
#include "platform/data_change_hold.h"
#include "platform_qt/modal_wait.h"
#include "platform_qt/qt_dialogs.h"
#include "workflow/ui/workflow_form.h"

namespace zova {
namespace {

namespace fs = std::filesystem;

// A FASTA file of four taxa named Prefix0..3.
std::string Fasta(const std::string& Prefix) {
  std::string text;
  const char* rows[] = {"ACGTACGTACGTACGTACGTACGT", "ACGTACGTACGAACGTACGTACGA", "ACGTTCGTACGTACGAACGTTCGT",
                        "ACCTACGTACGTACGTACTTACGT"};
  for (int i = 0; i < 4; ++i) text += ">" + Prefix + std::to_string(i) + "\n" + rows[i] + "\n";
  return text;
}

// An own-format file of Taxa taxa: enough of them that reading lets the
// windows handle events many times. A LastRow replaces the last taxon's
// sequence (a faulty one makes the read fail at its end).
std::string OwnFormat(const std::string& Prefix, int Taxa, const std::string& LastRow = {}) {
  std::string text = "#zova\n!Title " + Prefix + ";\n!Format DataType=DNA indel=- missing=? identical=.;\n\n";
  for (int i = 0; i < Taxa; ++i) {
    std::string row = "ACGTACGTACGTACGTACGTACGTACGTAC";
    row[static_cast<size_t>(i % 30)] = 'T';
    if (i == Taxa - 1 && !LastRow.empty()) row = LastRow;
    text += "#" + Prefix + std::to_string(i) + "  " + row + "\n";
  }
  return text;
}

// The box or dialog shown, by what it asks.
std::string Describe(QWidget* Modal) {
  if (qobject_cast<TInputDataOptionsDlg*>(Modal)) return "Input Data";
  if (qobject_cast<TProtoDataTypeDlg*>(Modal)) return "Prototyper Data Type";
  if (qobject_cast<TSelectGeneticCodeDlg*>(Modal)) return "Genetic Code";
  if (auto* box = qobject_cast<QMessageBox*>(Modal)) {
    const std::string text = (box->windowTitle() + "|" + box->text()).toStdString();
    if (text.find("Analyze or Align") != std::string::npos) return "Analyze or Align?";
    if (text.find("rotein-coding") != std::string::npos) return "Protein-coding?";
    if (text.find("already activated") != std::string::npos) return "Use another?";
    if (text.find("Switching to prototyper mode") != std::string::npos) return "Close for the prototyper?";
    if (text.find("switch to analyze mode") != std::string::npos) return "Leave the prototyper?";
    return box->text().toStdString();
  }
  return Modal->metaObject()->className();
}

void Click(QMessageBox& Box, const QString& Text) {
  for (QAbstractButton* b : Box.buttons())
    if (b->text().remove(QLatin1Char('&')) == Text) {
      b->click();
      return;
    }
  ADD_FAILURE() << "no button " << Text.toStdString() << " on " << Box.text().toStdString();
}

// Answers every box and dialog as a user would and writes down what each
// asked and which file was active then ("-": none). When the box At first
// shows, Then runs: while it waits (a file handed over then), or right after
// its answer (a file handed over in the steps that follow); Ready keeps the
// box waiting until it holds.
class TUser {
 public:
  enum class TWhen { WhileItWaits, AfterItsAnswer };
  TUser() {
    QObject::connect(&FPoll, &QTimer::timeout, [this] { Poll(); });
    FPoll.start(5);
  }
  std::vector<std::string> Log;
  bool CodingYes = false;
  bool LeavePrototyper = true;
  std::string At;
  TWhen When = TWhen::WhileItWaits;
  std::function<void()> Then;
  std::function<bool()> Ready = [] { return true; };

 private:
  void Poll() {
    // (a dialog may be shown again: once hidden, it is a new question)
    if (FAnswered && !FAnswered->isVisible()) FAnswered = nullptr;
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || modal == FAnswered || modal->objectName() == QLatin1String("PleaseWaitDlg"))
      return;
    const std::string what = Describe(modal);
    if (!FSeen) Log.push_back(what + "@" + (D_InputSeqData ? ExtractFileName(ZovaForm->DataFileName()) : "-"));
    FSeen = true;
    bool after = false;
    if (!FTriggered && what == At) {
      FTriggered = true;
      FHolding = When == TWhen::WhileItWaits;
      after = !FHolding;
      if (FHolding) Then();
    }
    if (FHolding && !Ready()) return;
    FHolding = false;
    FSeen = false;
    FAnswered = modal;
    if (after) QTimer::singleShot(0, Then);
    Answer(modal, what);
  }

  void Answer(QWidget* Modal, const std::string& What) {
    if (auto* input = qobject_cast<TInputDataOptionsDlg*>(Modal)) {
      input->OkAction->trigger();
    } else if (auto* box = qobject_cast<QMessageBox*>(Modal)) {
      if (What == "Analyze or Align?")
        Click(*box, QStringLiteral("Analyze"));
      else if (What == "Protein-coding?")
        box->button(CodingYes ? QMessageBox::Yes : QMessageBox::No)->click();
      else if (What == "Use another?" || What == "Close for the prototyper?")
        box->button(QMessageBox::Yes)->click();
      else if (What == "Leave the prototyper?")
        box->button(LeavePrototyper ? QMessageBox::Yes : QMessageBox::No)->click();
      else
        box->buttons().front()->click();
    } else if (auto* dialog = qobject_cast<QDialog*>(Modal)) {
      dialog->accept();
    }
  }

  QTimer FPoll;
  QPointer<QWidget> FAnswered;
  bool FSeen = false;
  bool FTriggered = false;
  bool FHolding = false;
};

struct TCase;

class HandedOverFiles : public test::TMainWindowFixture {
 protected:
  static void SetUpTestSuite() {
    StartApplication("handed-over");
    InstallProgressWindows();
  }
  static void TearDownTestSuite() { StopApplication(); }
  void SetUp() override {
    OpenMainWindow("zova_handed_over_" + std::to_string(getpid()));
    FExplorers = std::make_unique<TSeqExplorerInstallHost>([this] { return static_cast<QWidget*>(FForm.get()); });
    SetSeqDataInstallHost(FExplorers.get());
    SetInputOptionsPrompt(&FInputPrompt);
    FPrevDialogs = SetDialogs(&FBoxes);
    FFolder = FUserDir / "files";
    fs::create_directories(FFolder);
    Write("a.fas", Fasta("alpha"));
    Write("b.fas", Fasta("beta"));
    Write("c.fas", Fasta("gamma"));
    Write("b.zov", OwnFormat("delta", 5));
    Write("big.zov", OwnFormat("big", 300));
    Write("bad.zov", OwnFormat("bad", 300, "ACGTACGTACGTACGTACGTACGTACGTA%"));
  }
  void TearDown() override {
    SetDialogs(FPrevDialogs);
    if (EditorForm) {
      for (int32_t i = 0; i < EditorForm->PageCount(); ++i) EditorForm->Page(i)->SetModified(false);
      delete EditorForm.data();
    }
    SetInputOptionsPrompt(&FPrompt);
    SetSeqDataInstallHost(&FInstallHost);
    FExplorers.reset();
    CloseMainWindow();
  }

  void Write(const std::string& Name, const std::string& Text) { std::ofstream(FFolder / Name) << Text; }
  std::string File(const std::string& Name) const { return (FFolder / Name).string(); }
  void HandOver(const std::string& Name) { FForm->OnOtherInstance({File(Name)}); }
  // Handed over in the next events the program handles: inside the command
  // that starts now, when it lets the windows handle events.
  void HandOverInTheNextEvents(const std::string& Name) {
    QTimer::singleShot(0, FForm.get(), [this, Name] { HandOver(Name); });
  }
  std::string ActiveFile() const { return D_InputSeqData ? ExtractFileName(FForm->DataFileName()) : "-"; }
  // Nothing is under way and nothing waits.
  static bool Settled() {
    return !ModalDialogOpen() && WorkWaitingForModalDialogs() == 0 && TDataChangeHold::Count() == 0;
  }

  static std::vector<TCase> Cases();

  std::unique_ptr<TSeqExplorerInstallHost> FExplorers;
  TQtInputOptionsPrompt FInputPrompt;
  TQtDialogs FBoxes;
  IUserDialogs* FPrevDialogs = nullptr;
  fs::path FFolder;
};

struct TCase {
  const char* Name;
  const char* Before;  // the file active before, or none
  // Runs from the event loop: the command (or the handed-over file) that is under way.
  std::function<void(HandedOverFiles&)> Start;
  const char* At;  // the box at which Then files are handed over ("" none)
  TUser::TWhen When;
  std::vector<std::string> Then;
  bool ThroughTheSocket;
  bool CodingYes;
  std::vector<std::string> Boxes;  // what is asked, in order, with the file active then
  const char* EndsActive;
};

std::vector<TCase> HandedOverFiles::Cases() {
  using TW = TUser::TWhen;
  auto handOver = [](std::vector<std::string> Names) {
    return [Names](HandedOverFiles& T) {
      for (const std::string& n : Names) T.HandOver(n);
    };
  };
  // Each FASTA file: asked whether to use it instead of the active one, then
  // how to open it, the kind of data, whether it codes for proteins.
  const std::vector<std::string> firstFasta = {"Analyze or Align?@-", "Input Data@-", "Protein-coding?@-"};
  auto nextFasta = [](const std::string& Active) {
    return std::vector<std::string>{"Use another?@" + Active, "Analyze or Align?@" + Active, "Input Data@-",
                                    "Protein-coding?@-"};
  };
  auto join = [](std::vector<std::string> A, const std::vector<std::string>& B) {
    A.insert(A.end(), B.begin(), B.end());
    return A;
  };
  return {
      {"a file handed over while the Input Data of the one before waits",
       nullptr,
       handOver({"a.fas"}),
       "Input Data",
       TW::WhileItWaits,
       {"b.fas"},
       false,
       false,
       join(firstFasta, nextFasta("a.fas")),
       "b.fas"},
      {"a file handed over right after the Input Data of the one before is answered",
       nullptr,
       handOver({"a.fas"}),
       "Input Data",
       TW::AfterItsAnswer,
       {"b.fas"},
       false,
       false,
       join(firstFasta, nextFasta("a.fas")),
       "b.fas"},
      {"two files handed over through the socket while the question of the one before waits",
       nullptr,
       handOver({"a.fas"}),
       "Analyze or Align?",
       TW::WhileItWaits,
       {"b.fas", "c.fas"},
       true,
       false,
       join(join(firstFasta, nextFasta("a.fas")), nextFasta("b.fas")),
       "c.fas"},
      {"a file handed over while the genetic code of the one before is chosen",
       nullptr,
       handOver({"a.fas"}),
       "Genetic Code",
       TW::WhileItWaits,
       {"b.fas"},
       false,
       true,
       {"Analyze or Align?@-", "Input Data@-", "Protein-coding?@-", "Genetic Code@-", "Use another?@a.fas",
        "Analyze or Align?@a.fas", "Input Data@-", "Protein-coding?@-", "Genetic Code@-"},
       "b.fas"},
      {"a file handed over right after the genetic code of the one before is chosen",
       nullptr,
       handOver({"a.fas"}),
       "Genetic Code",
       TW::AfterItsAnswer,
       {"b.fas"},
       false,
       true,
       {"Analyze or Align?@-", "Input Data@-", "Protein-coding?@-", "Genetic Code@-", "Use another?@a.fas",
        "Analyze or Align?@a.fas", "Input Data@-", "Protein-coding?@-", "Genetic Code@-"},
       "b.fas"},
      {"a FASTA file and an own-format file handed over together",
       nullptr,
       handOver({"a.fas", "b.zov"}),
       "",
       TW::WhileItWaits,
       {},
       false,
       false,
       join(firstFasta, {"Use another?@a.fas"}),
       "b.zov"},
      {"a file handed over while the one before is read",
       nullptr,
       [](HandedOverFiles& T) {
         T.HandOverInTheNextEvents("b.zov");
         T.HandOver("big.zov");
       },
       "",
       TW::WhileItWaits,
       {},
       false,
       false,
       {"Use another?@big.zov"},
       "b.zov"},
      {"a file handed over while a file that fails is read",
       "big.zov",
       handOver({"bad.zov"}),
       "Use another?",
       TW::AfterItsAnswer,
       {"b.zov"},
       false,
       false,
       {"Use another?@big.zov", "Invalid base found: % (in line 304)@-", "Use another?@big.zov"},
       "b.zov"},
      {"a file handed over while the data are closed",
       "big.zov",
       [](HandedOverFiles& T) {
         T.HandOverInTheNextEvents("b.zov");
         T.FForm->Action("CloseDataAction")->trigger();
       },
       "",
       TW::WhileItWaits,
       {},
       false,
       false,
       {},
       "b.zov"},
  };
}

TEST_F(HandedOverFiles, WaitUntilTheCommandUnderWayHasEndedThenAreAskedInTheOrderTheyCame) {
  for (const TCase& c : Cases()) {
    SCOPED_TRACE(c.Name);
    if (c.Before) {
      FForm->OpenAsActiveData(File(c.Before), true, {});
      ASSERT_EQ(ActiveFile(), c.Before);
    }
    TUser user;
    user.CodingYes = c.CodingYes;
    user.At = c.At;
    user.When = c.When;
    std::vector<std::thread> senders;
    user.Then = [&] {
      if (!c.ThroughTheSocket) {
        for (const std::string& n : c.Then) HandOver(n);
        return;
      }
      // A second launch per file, one after the other, as the user starts them.
      const std::vector<std::string> files = {File(c.Then[0]), File(c.Then[1])};
      senders.emplace_back([files] {
        for (const std::string& f : files) EXPECT_TRUE(TUniqueInstance::SendToRunningInstance({f}, 10000));
      });
    };
    user.Ready = [&] { return WorkWaitingForModalDialogs() == c.Then.size(); };
    bool started = false;
    QTimer::singleShot(0, FForm.get(), [&] {
      c.Start(*this);
      started = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return started && Settled() && user.Log.size() >= c.Boxes.size(); }, 60000));
    for (std::thread& s : senders) s.join();
    EXPECT_EQ(user.Log, c.Boxes);
    EXPECT_EQ(ActiveFile(), c.EndsActive);
    // The data active have their own explorer.
    EXPECT_NE(V_SeqDataExplorer.data(), nullptr);
    FForm->ClearData();
    ASSERT_TRUE(QTest::qWaitFor([] { return Settled(); }, 10000));
  }
}

// A file read outside every event handler (at start, from a test's body):
// only the reader's own hold keeps a file handed over in the events it lets
// the windows handle from opening inside the read; the file waits, then is
// asked about with the read file active.
TEST_F(HandedOverFiles, AFileHandedOverWhileAFileIsReadOutsideAnyHandlerWaitsForTheRead) {
  TUser user;
  HandOverInTheNextEvents("b.zov");
  FForm->OpenAsActiveData(File("big.zov"), true, {});
  const std::string readActive = ActiveFile();
  const size_t waiting = WorkWaitingForModalDialogs();
  const size_t askedDuringTheRead = user.Log.size();
  EXPECT_EQ(readActive, "big.zov");
  EXPECT_EQ(askedDuringTheRead, 0u);
  // Opened inside the read, nothing would wait or be asked any more.
  ASSERT_EQ(waiting, 1u);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Settled() && !user.Log.empty(); }, 30000))
      << "nothing asked; active: " << ActiveFile();
  EXPECT_EQ(user.Log, std::vector<std::string>{"Use another?@big.zov"});
  EXPECT_EQ(ActiveFile(), "b.zov");
  EXPECT_NE(V_SeqDataExplorer.data(), nullptr);
}

// The prototyper's question for the kind of data holds a file handed over
// meanwhile, as every question does. Then the file (real data) is asked
// about: it opens only in the analyze mode, once the user agrees to leave the
// prototyper; refused, the prototyper keeps its template data, and the data
// the workflow mode set aside come back with their explorer at Analyze.
class HandedOverInThePrototyper : public HandedOverFiles {
 protected:
  static void SetUpTestSuite() {
    // The workflow mode opens the catalogue's embedded browser.
    PrepareBrowserFramework();
    StartApplication("handed-over-prototyper", /*KeepForBrowser=*/true);
    InstallProgressWindows();
  }
};

TEST_F(HandedOverInThePrototyper, AFileHandedOverWhileThePrototyperDataTypeWaitsIsAskedAfterIt) {
  const std::string proto = ExtractFileName(ProtoDataTypeAt(0)->TemplateFile);
  for (const char* button : {"PrototypeBtn", "WorkflowBtn"}) {
    for (const bool leave : {true, false}) {
      SCOPED_TRACE(std::string(button) + (leave ? ", the prototyper left" : ", the prototyper kept"));
      FForm->OpenAsActiveData(File("big.zov"), true, {});
      ASSERT_EQ(ActiveFile(), "big.zov");
      const bool workflow = std::string(button) == "WorkflowBtn";
      TUser user;
      user.LeavePrototyper = leave;
      user.At = "Prototyper Data Type";
      user.Then = [this] { HandOver("b.zov"); };
      user.Ready = [] { return WorkWaitingForModalDialogs() == 1; };
      std::vector<std::string> expected;
      if (!workflow) expected.push_back("Close for the prototyper?@big.zov");
      expected.push_back(std::string("Prototyper Data Type@") + (workflow ? "big.zov" : "-"));
      expected.push_back("Leave the prototyper?@" + proto);
      // Back in the analyze mode the data set aside are active again.
      if (leave && workflow) expected.push_back("Use another?@big.zov");
      bool started = false;
      QTimer::singleShot(0, FForm.get(), [&] {
        FForm->Action(button)->trigger();
        started = true;
      });
      EXPECT_TRUE(QTest::qWaitFor([&] { return started && Settled() && user.Log.size() >= expected.size(); }, 30000));
      EXPECT_EQ(user.Log, expected);
      EXPECT_EQ(ActiveFile(), leave ? "b.zov" : proto);
      EXPECT_EQ(IsPrototyper.load(), !leave);
      if (!leave) {
        FForm->Action("AnalyzeBtn")->trigger();
        ASSERT_TRUE(QTest::qWaitFor([] { return Settled(); }, 10000));
        EXPECT_FALSE(IsPrototyper.load());
        EXPECT_EQ(ActiveFile(), workflow ? "big.zov" : "-");
      }
      EXPECT_EQ(V_SeqDataExplorer.data() != nullptr, D_InputSeqData != nullptr);
      if (TWorkflowForm* editor = FindWorkflowForm()) editor->hide();
      FForm->SetRunMode(zrmGui);
      FForm->ClearData();
      ASSERT_TRUE(QTest::qWaitFor([] { return Settled(); }, 10000));
    }
  }
}

// Before the copy has opened the file named on its command line (it does so
// once its window shows), a file handed over waits for it.
TEST_F(HandedOverFiles, AFileHandedOverAtStartComesAfterTheCommandLinesFile) {
  FProto.reset();
  FForm.reset();
  FForm = std::make_unique<TZovaForm>();
  FForm->CommandLineArgs = {File("big.zov")};
  FForm->show();
  TUser user;
  HandOver("b.zov");
  ASSERT_TRUE(QTest::qWaitFor([&] { return Settled() && !user.Log.empty(); }, 30000))
      << "nothing asked; active: " << ActiveFile();
  EXPECT_EQ(user.Log, std::vector<std::string>{"Use another?@big.zov"});
  EXPECT_EQ(ActiveFile(), "b.zov");
}

// Handed over by name only: what cannot be opened is said, and the active
// data stay.
TEST_F(HandedOverFiles, AFileThatIsMissingOrCannotBeReadIsReported) {
  FForm->OpenAsActiveData(File("big.zov"), true, {});
  ASSERT_EQ(ActiveFile(), "big.zov");
  std::vector<std::string> names = {File("none.fas"), FFolder.string()};
  if (geteuid() != 0) {
    // (the superuser reads every file)
    Write("locked.fas", Fasta("locked"));
    fs::permissions(File("locked.fas"), fs::perms::none);
    names.push_back(File("locked.fas"));
  }
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    TUser user;
    FForm->OnOtherInstance({name});
    ASSERT_TRUE(QTest::qWaitFor([&] { return Settled() && !user.Log.empty(); }, 10000));
    EXPECT_EQ(
        user.Log,
        std::vector<std::string>{
            "The file given to ZOVA when it was started again does not exist or cannot be read: " + name + "@big.zov"});
    EXPECT_EQ(ActiveFile(), "big.zov");
  }
}

}  // namespace
}  // namespace zova

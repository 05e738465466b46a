// Aligning in the Alignment Explorer with MUSCLE, offscreen: a stand-in
// program for the result read back (one undo step), failures (the log shown,
// nothing changed), a stop and refusals before a run; a real MUSCLE run of a
// block when muscle is installed. ClustalW: its runs, and its set-up dialog
// reached from the Setup ClustalW command and from every ClustalW run.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "alignment/align_grid.h"
#include "alignment/clustal/clustalw.h"
#include "alignment/explorer_aligning.h"
#include "alignment/ui/align_edit_main_form.h"
#include "alignment/ui/align_explorer_hooks.h"
#include "alignment/ui/clustal_progress_dlg.h"
#include "alignment/ui/clustal_setup_dlg.h"
#include "common/string_list.h"
#include "links/muscle_link.h"
#include "platform/recording_dialogs.h"
#include "scratch_dir.h"

namespace zova {
namespace {

namespace fs = std::filesystem;
using A = TAlignAct;

class ExplorerMuscle : public ::testing::Test {
 protected:
  void SetUp() override { AlignExplorerHooks() = TAlignExplorerHooks{}; }
  void TearDown() override {
    MuscleProgram() = "muscle";
    if (TAlignEditMainForm* f = AlignEditMainForm()) {
      f->AlignGrid1->MarkSaved();
      f->CheckSaveChanges();
      QTRY_VERIFY(AlignEditMainForm() == nullptr);
    }
    AlignExplorerHooks() = TAlignExplorerHooks{};
  }
  TAlignEditMainForm* Open(const std::string& Fasta) {
    const std::string file = FDir / "seqs.fas";
    std::ofstream(file) << Fasta;
    TAlignEditMainForm* f = ShowAlignmentFromFile(file);
    if (!f) return nullptr;
    EXPECT_TRUE(QTest::qWaitFor([f] { return !f->AlignGrid1->Empty(); }, 5000));
    f->AskMuscleOptions = [this](TStringList& O, TSnTokenCode T) {
      Asked.push_back(T);
      O.Add("-maxiters=16");
      if (T == snCodingDna) O.Add("Genetic Code Table=Standard");
      return true;
    };
    f->ShowMuscleLog = [this](const std::string& Log) { ShownLog = Log; };
    return f;
  }
  // A stand-in MUSCLE 5: $2 input, $4 output, $6 log.
  void StandIn(const std::string& Body) {
    MuscleProgram() = FDir / "muscle";
    std::ofstream(MuscleProgram()) << "#!/bin/sh\n" << Body;
    fs::permissions(MuscleProgram(), fs::perms::owner_all);
  }
  static void WaitForRun(TAlignEditMainForm* F) {
    ASSERT_TRUE(QTest::qWaitFor([F] { return F->MuscleThread() == nullptr && !F->FAlignmentInProgress; }, 20000));
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const auto& d : FDialogs.Shown()) out.push_back(d.Msg);
    return out;
  }
  std::vector<std::string> Rows(TAlignEditMainForm* F) const {
    std::vector<std::string> out;
    for (int32_t i = 0; i < F->AlignGrid1->GetNoOfSeqs(); ++i) out.push_back(F->AlignGrid1->RowText(i));
    return out;
  }

  test::TTempDir FDir;
  TScopedRecordingDialogs FDialogs;
  std::vector<TSnTokenCode> Asked;
  std::string ShownLog;
};

constexpr char Three[] = ">one\nACGTACGT\n>two\nACGACGT\n>three\nAC?TACGT\n";

TEST_F(ExplorerMuscle, TheResultReplacesTheRowsAsOneUndoStep) {
  // Reverses MUSCLE's record order and gaps the second row.
  StandIn(
      "printf '>TX2\\nACNTACGT\\n>TX1\\nACG-ACGT\\n>TX0\\nACGTACGT\\n' > \"$4\"\n"
      "printf 'Finished\\n' > \"$6\"\n");
  TAlignEditMainForm* f = Open(Three);
  ASSERT_NE(f, nullptr);
  const std::vector<std::string> before = Rows(f);
  FDialogs.PushReply(mrYes);  // Nothing selected: select all?
  f->Act(A::ActionMuscleAlign)->trigger();
  EXPECT_TRUE(f->FAlignmentInProgress || f->MuscleThread() == nullptr);
  WaitForRun(f);
  EXPECT_EQ(Rows(f), (std::vector<std::string>{"ACGTACGT", "ACG-ACGT", "AC?TACGT"}));
  EXPECT_EQ(Asked, std::vector<TSnTokenCode>{snNucleotide});
  EXPECT_TRUE(f->Act(A::ActionUndo)->isEnabled());
  f->Act(A::ActionUndo)->trigger();
  EXPECT_EQ(Rows(f), before);
}

TEST_F(ExplorerMuscle, FailuresShowTheirMessageAndLogAndChangeNothing) {
  StandIn("printf 'Started\\n\\n---Fatal error---\\nCannot open\\n' > \"$6\"\nexit 1\n");
  TAlignEditMainForm* f = Open(Three);
  ASSERT_NE(f, nullptr);
  const std::vector<std::string> before = Rows(f);
  f->AlignGrid1->SelectAll();
  f->Act(A::ActionMuscleAlign)->trigger();
  WaitForRun(f);
  EXPECT_EQ(Rows(f), before);
  EXPECT_FALSE(f->AlignGrid1->Modified());
  ASSERT_FALSE(Messages().empty());
  EXPECT_NE(Messages().back().find("reported a \"Fatal Exception\""), std::string::npos) << Messages().back();
  EXPECT_NE(ShownLog.find("Cannot open"), std::string::npos);
  EXPECT_TRUE(f->Act(A::ActionSelectAll)->isEnabled());

  // A stop is no failure: it says so, and nothing changes.
  StandIn("sleep 30\n");
  FDialogs.Clear();
  f->Act(A::ActionMuscleAlign)->trigger();
  ASSERT_NE(f->MuscleThread(), nullptr);
  f->MuscleThread()->TerminateAppLinkProcess();
  WaitForRun(f);
  EXPECT_EQ(Messages(), std::vector<std::string>{MsgMuscleCancelled});
  EXPECT_EQ(Rows(f), before);
}

TEST_F(ExplorerMuscle, RefusalsBeforeARun) {
  StandIn("touch \"$4.ran\"\n");
  struct TCase {
    std::string Fasta;
    int Select;  // -1 nothing, else a row index
    std::string Message;
  } cases[] = {
      {">a\nACGT\n>b\nAC\n", 0, MsgMuscleTooFewRows},
      {">a\n----\n>b\nAC-G\n", -2, MsgOnlyIndels},
  };
  for (const TCase& c : cases) {
    TAlignEditMainForm* f = Open(c.Fasta);
    ASSERT_NE(f, nullptr);
    FDialogs.Clear();
    if (c.Select >= 0)
      f->AlignGrid1->SelectSequenceAt(c.Select);
    else
      f->AlignGrid1->SelectAll();
    f->Act(A::ActionMuscleAlign)->trigger();
    EXPECT_EQ(Messages(), std::vector<std::string>{c.Message}) << c.Fasta;
    EXPECT_EQ(f->MuscleThread(), nullptr);
    EXPECT_TRUE(Asked.empty());
    f->AlignGrid1->MarkSaved();
  }
  MuscleProgram() = FDir / "no-such-muscle";
  FDialogs.Clear();
  AlignEditMainForm()->Act(A::ActionMuscleAlign)->trigger();
  EXPECT_EQ(Messages(), std::vector<std::string>{MsgMuscleMissing});
}

TEST_F(ExplorerMuscle, RealMuscleAlignsABlockAndCodonsComeBackAsCodons) {
  std::string missing;
  if (FindMuscleProgram(missing).empty()) GTEST_SKIP() << "muscle not installed";
  TAlignEditMainForm* f = Open(">a\nATGAAACCCGGGTTT\n>b\nATGCCCGGGTTT\n>c\nATGAAACCCGGGTTTAAA\n");
  ASSERT_NE(f, nullptr);
  f->AlignGrid1->SetIsProteinCoding(true);
  f->AlignGrid1->SelectAll();
  f->Act(A::ActionMuscleAlignCodons)->trigger();
  WaitForRun(f);
  EXPECT_EQ(Asked, std::vector<TSnTokenCode>{snCodingDna});
  EXPECT_FALSE(f->OnTranslatedPage());
  // The missing codon AAA of b becomes one gap codon; the rows stay in frame.
  const std::vector<std::string> rows = Rows(f);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1].substr(0, 15), "ATG---CCCGGGTTT");
  EXPECT_EQ(rows[1].find_first_not_of('-', 15), std::string::npos) << rows[1];
  for (const std::string& r : rows) EXPECT_EQ(r.size() % 3, 0u) << r;
  f->Act(A::ActionUndo)->trigger();
  EXPECT_EQ(f->AlignGrid1->RowText(1), "ATGCCCGGGTTT");
}

// A run closed from its progress window's title bar and stopped there says
// how it ended, and the rows agree with what it says.
TEST_F(ExplorerMuscle, AClustalWRunStoppedFromItsWindowSaysWhetherItStoppedOrFinished) {
  const TClustalWProgressFactory previous = SetClustalWProgressFactory(
      []() -> std::unique_ptr<IClustalWProgress> { return std::make_unique<TClustalWProgressDlg>(nullptr); });
  std::string fasta;
  uint32_t seed = 7;
  for (int i = 0; i < 24; ++i) {
    fasta += ">s" + std::to_string(i) + "\n";
    for (int j = 0; j < 400; ++j) {
      seed = seed * 1103515245u + 12345u;
      fasta += "ACGT"[(seed >> 16) & 3];
    }
    fasta += "\n";
  }
  TAlignEditMainForm* f = Open(fasta);
  ASSERT_NE(f, nullptr);
  const std::vector<std::string> before = Rows(f);
  f->AskClustalSetup = [](TClustalW&, bool) { return true; };
  f->AlignGrid1->SelectAll();
  FDialogs.Clear();
  FDialogs.PushReply(mrYes);
  f->Act(A::ActionClustalAlign)->trigger();
  auto* window = dynamic_cast<TClustalWProgressDlg*>(f->ClustalW()->ProgressWindow());
  ASSERT_NE(window, nullptr);
  // The run shows it from its worker, through the main thread.
  ASSERT_TRUE(QTest::qWaitFor([window] { return window->isVisible(); }, 5000));
  window->close();
  ASSERT_TRUE(QTest::qWaitFor([f] { return !f->FAlignmentInProgress; }, 20000));
  const bool finished = f->ClustalW()->Succeeded();
  EXPECT_EQ(Messages(),
            (std::vector<std::string>{"Do you want to abort the process?", ClustalStopOutcomeText(finished)}));
  EXPECT_EQ(Rows(f) == before, !finished);
  EXPECT_FALSE(window->isVisible());
  // A run nobody stopped says nothing.
  FDialogs.Clear();
  f->Act(A::ActionClustalAlign)->trigger();
  ASSERT_TRUE(QTest::qWaitFor([f] { return !f->FAlignmentInProgress; }, 20000));
  EXPECT_TRUE(Messages().empty());
  SetClustalWProgressFactory(previous);
}

}  // namespace
}  // namespace zova

namespace zova {
namespace {

// A picture of the explorer after a MUSCLE run, for a look under Xvfb:
//   ZOVA_SCREENSHOT_DIR=/tmp/shots QT_QPA_PLATFORM=xcb xvfb-run -a build/tests/alignment_ui/test_alignment_ui
//     --gtest_also_run_disabled_tests --gtest_filter='*MuscleScreenshot*'
TEST_F(ExplorerMuscle, DISABLED_MuscleScreenshot) {
  const char* dir = std::getenv("ZOVA_SCREENSHOT_DIR");
  std::string missing;
  if (!dir || FindMuscleProgram(missing).empty()) GTEST_SKIP() << "ZOVA_SCREENSHOT_DIR or muscle missing";
  TAlignEditMainForm* f = Open(
      ">Homo\nATGGCGTACGATCGATCGTAGCTAGCTAGTCGA\n>Pan\nATGGCGTACGTCGATCGTAGCTAGCTAGTCGA\n"
      ">Mus\nATGGCTACGATCGATCGTAGCTAGCTAGTCGAAA\n>Rattus\nATGGCTACGANCGATCGTAGCTAGTAGTCGAAA\n");
  ASSERT_NE(f, nullptr);
  f->resize(900, 500);
  f->AlignGrid1->SelectAll();
  f->Act(A::ActionMuscleAlign)->trigger();
  WaitForRun(f);
  QTest::qWait(300);
  f->grab().save(QString::fromStdString(std::string(dir) + "/explorer_after_muscle.png"));
}

}  // namespace
}  // namespace zova

namespace zova {
namespace {

// A codon run first takes the gaps out of the codons (ClustalW's "reset
// gaps"), and one Undo takes back both the removal and the alignment.
TEST_F(ExplorerMuscle, ACodonRunTakesTheGapsOutFirstAndUndoesAsOneStep) {
  TAlignEditMainForm* f = Open(">a\nATG---AAACCC\n>b\nATGAAA---CCC\n>c\nATGAAACCC---\n");
  ASSERT_NE(f, nullptr);
  const std::vector<std::string> before = Rows(f);
  f->AskClustalSetup = [](TClustalW&, bool) { return true; };
  f->AlignGrid1->SetIsProteinCoding(true);
  f->AlignGrid1->SelectAll();
  f->Act(A::ActionClustalAlignCodons)->trigger();
  ASSERT_TRUE(QTest::qWaitFor([f] { return !f->FAlignmentInProgress; }, 20000));
  EXPECT_FALSE(f->OnTranslatedPage());
  for (const std::string& r : Rows(f)) EXPECT_EQ(r.substr(0, 9), "ATGAAACCC") << r;
  f->Act(A::ActionUndo)->trigger();
  EXPECT_EQ(Rows(f), before);
}

TEST_F(ExplorerMuscle, ClustalWAlignsABlockAsOneUndoStepAndCodonsAsCodons) {
  TAlignEditMainForm* f = Open(">a\nATGAAACCCGGGTTT\n>b\nATGCCCGGGTTT\n>c\nATGAAACCCGGGTTTAAA\n");
  ASSERT_NE(f, nullptr);
  const std::vector<std::string> before = Rows(f);
  int setups = 0;
  f->AskClustalSetup = [&](TClustalW&, bool) { return ++setups > 1; };
  // The set-up declined: nothing happens and the window is free again.
  f->AlignGrid1->SelectAll();
  f->Act(A::ActionClustalAlign)->trigger();
  EXPECT_FALSE(f->FAlignmentInProgress);
  EXPECT_EQ(Rows(f), before);
  // Nucleotides as they are.
  f->Act(A::ActionClustalAlign)->trigger();
  ASSERT_TRUE(QTest::qWaitFor([f] { return !f->FAlignmentInProgress; }, 20000));
  std::vector<std::string> rows = Rows(f);
  // Aligned rows: one length, the residues as they were.
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].size(), rows[2].size()) << rows[i];
    std::string residues = rows[i];
    residues.erase(std::remove(residues.begin(), residues.end(), '-'), residues.end());
    EXPECT_EQ(residues, before[i]);
  }
  EXPECT_NE(rows, before);
  EXPECT_TRUE(f->Act(A::ActionUndo)->isEnabled());
  f->Act(A::ActionUndo)->trigger();
  EXPECT_EQ(Rows(f), before);
  // Codons through their translation: AAA of b becomes a gap codon.
  f->AlignGrid1->SetIsProteinCoding(true);
  f->AlignGrid1->SelectAll();
  f->Act(A::ActionClustalAlignCodons)->trigger();
  ASSERT_TRUE(QTest::qWaitFor([f] { return !f->FAlignmentInProgress; }, 20000));
  EXPECT_FALSE(f->OnTranslatedPage());
  rows = Rows(f);
  EXPECT_EQ(rows[1].substr(0, 15), "ATG---CCCGGGTTT");
  f->Act(A::ActionUndo)->trigger();
  EXPECT_EQ(Rows(f), before);
  // Fewer than two rows: ClustalW's own message.
  f->AlignGrid1->SelectSequenceAt(0);
  FDialogs.Clear();
  f->Act(A::ActionClustalAlign)->trigger();
  EXPECT_EQ(Messages(), std::vector<std::string>{MsgClustalTooFewRows});
}

}  // namespace
}  // namespace zova

namespace zova {
namespace {

// Acts on the ClustalW set-up dialog once it runs modally (the command and
// the ClustalW road both show it with exec).
void OnSetupDialog(std::function<void(TClustalSetupDlg&)> Act) {
  auto* timer = new QTimer();
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, Act = std::move(Act)] {
    auto* d = qobject_cast<TClustalSetupDlg*>(QApplication::activeModalWidget());
    if (!d || !d->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    Act(*d);
  });
  timer->start();
}

std::string FileText(const std::string& Name) {
  std::ifstream in(Name);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(ExplorerMuscle, SetupClustalWOkIsStoredAndUsedByTheNextRunCancelChangesNothing) {
  TAlignEditMainForm* f = Open(">a\nATGAAACCCGGGTTT\n>b\nATGCCCGGGTTT\n>c\nATGAAACCCGGGTTTAAA\n");
  ASSERT_NE(f, nullptr);
  const std::string file = DefaultClustalSessionFileName();
  fs::remove(file);
  // OK with a changed value: the component and its settings file hold it.
  std::string caption;
  bool dnaPage = false;
  OnSetupDialog([&](TClustalSetupDlg& D) {
    caption = D.windowTitle().toStdString();
    dnaPage = D.IsDNA();
    D.DNAGapOpenNEdit->setText("22.5");
    D.OkAction->trigger();
  });
  f->Act(A::ActionSetupClustal)->trigger();
  EXPECT_EQ(caption, "ClustalW Parameters");
  EXPECT_TRUE(dnaPage);
  ASSERT_NE(f->ClustalW(), nullptr);
  EXPECT_EQ(f->ClustalW()->Settings().DNAGapOpenPenalty, 22.5);
  {
    TClustalW reread;
    reread.SaveOnDestroy = false;
    std::string error;
    ASSERT_TRUE(reread.LoadSessionProperties(file, error)) << error;
    EXPECT_EQ(reread.Settings(), f->ClustalW()->Settings());
  }
  // Cancel after changing fields: the component and the file stay as they were.
  const TClustalSettings kept = f->ClustalW()->Settings();
  const std::string keptFile = FileText(file);
  OnSetupDialog([](TClustalSetupDlg& D) {
    D.DNAGapOpenNEdit->setText("3");
    D.KeepGapsCBx->setChecked(true);
    D.CancelAction->trigger();
  });
  f->Act(A::ActionSetupClustal)->trigger();
  EXPECT_EQ(f->ClustalW()->Settings(), kept);
  EXPECT_EQ(FileText(file), keptFile);
  // The next run asks again, on the stored value, and runs with it.
  const std::vector<std::string> before = Rows(f);
  std::string shownInRun;
  OnSetupDialog([&](TClustalSetupDlg& D) {
    shownInRun = D.DNAGapOpenNEdit->text().toStdString();
    D.OkAction->trigger();
  });
  f->AlignGrid1->SelectAll();
  f->Act(A::ActionClustalAlign)->trigger();
  ASSERT_TRUE(QTest::qWaitFor([f] { return !f->FAlignmentInProgress; }, 20000));
  EXPECT_EQ(shownInRun, "22.5");
  EXPECT_EQ(f->ClustalW()->Settings().DNAGapOpenPenalty, 22.5);
  EXPECT_TRUE(f->ClustalW()->Succeeded());
  EXPECT_NE(Rows(f), before);
}

// A picture of the set-up dialog opened by its command, for a look under Xvfb:
//   ZOVA_SCREENSHOT_DIR=/tmp/shots QT_QPA_PLATFORM=xcb xvfb-run -a build/tests/alignment_ui/test_alignment_ui
//     --gtest_also_run_disabled_tests --gtest_filter='*ClustalSetupScreenshot*'
TEST_F(ExplorerMuscle, DISABLED_ClustalSetupScreenshot) {
  const char* dir = std::getenv("ZOVA_SCREENSHOT_DIR");
  if (!dir) GTEST_SKIP() << "ZOVA_SCREENSHOT_DIR missing";
  TAlignEditMainForm* f = Open(">a\nATGAAACCCGGGTTT\n>b\nATGCCCGGGTTT\n");
  ASSERT_NE(f, nullptr);
  OnSetupDialog([dir](TClustalSetupDlg& D) {
    QTest::qWait(300);
    D.grab().save(QString::fromStdString(std::string(dir) + "/clustal_setup_from_explorer.png"));
    D.CancelAction->trigger();
  });
  f->Act(A::ActionSetupClustal)->trigger();
}

}  // namespace
}  // namespace zova

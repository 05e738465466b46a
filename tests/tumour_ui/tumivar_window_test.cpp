// The tumour window and the clone options dialog offscreen: loading shows
// the grids and branches, results arrive through the host, closing hands
// back the host and prompt and frees nothing of the program's active data;
// the dialog follows the loaded data. With ZOVA_TUMOUR_SCREENSHOT set (under
// Xvfb) the window is saved there as a picture.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "analysis/analysis_info.h"
#include "common/zova_thread.h"
#include "data/input_seq_data.h"
#include "explorers/allelefreq/ui/allele_freq_disp_form.h"
#include "launch/launch_support.h"
#include "platform/file_dialogs.h"
#include "platform/recording_dialogs.h"
#include "platform/result_display.h"
#include "scratch_dir.h"
#include "trees/tree_list.h"
#include "tumour/tumivar_host.h"
#include "tumour/tumivar_inference.h"
#include "tumour/ui/tumivar_main_form.h"
#include "tumour/ui/tumivar_options_dlg.h"
#include "zova_test_paths.h"

namespace zova {
namespace {

// The writer's words for a full disk: the system's, or its own advice.
bool WindowSaysDiskFull(const std::string& Text) {
  return Text.find("No space left on device") != std::string::npos || Text.find("disk is full") != std::string::npos;
}

std::string Mixture() { return std::string(ZOVA_TEST_DATA_DIR) + "/tumour/clone_mixture_read_counts.txt"; }

bool Hidden(QTreeWidget* Tree, const char* Text) {
  const auto items = Tree->findItems(Text, Qt::MatchExactly | Qt::MatchRecursive);
  return items.isEmpty() || items[0]->isHidden();
}

TEST(TumivarWindow, LoadingResultsAndClosing) {
  auto form = std::make_unique<TTumivarMainForm>();
  EXPECT_EQ(TumivarHost(), form.get());
  EXPECT_TRUE(Hidden(form->TreeView, "Clones"));
  std::string msg;
  ASSERT_TRUE(form->ParseTumorProfileFile(Mixture(), msg)) << msg;
  EXPECT_FALSE(Hidden(form->TreeView, "Clones"));
  EXPECT_TRUE(Hidden(form->TreeView, "Clone Tree"));
  EXPECT_EQ(form->ReadCountsGrid->model()->columnCount(), 13);
  EXPECT_EQ(form->ReadCountsGrid->model()->rowCount(), 31);
  EXPECT_EQ(form->ReadCountsGrid->model()->index(0, 2).data().toString(), "T1:alt");
  // The status line counts the data (six samples, two columns each; thirty
  // read counts), not the header row and column.
  EXPECT_EQ(form->statusBar()->currentMessage(), "Columns: 12, Rows: 30, ShowCounts: True");
  form->SetShowCounts(false);
  EXPECT_EQ(form->ReadCountsGrid->model()->columnCount(), 7);
  EXPECT_EQ(form->statusBar()->currentMessage(), "Columns: 6, Rows: 30, ShowCounts: False");

  // A run's results reach the window through the host.
  test::TTempDir dir;
  TTumivarInference run(*form->TumorSampleProfiles(), TTumivarOptions(), {}, dir.Path().string());
  TumivarHost()->TumivarResultsReady(std::make_unique<TTumivarResult>(run.Run()));
  EXPECT_FALSE(Hidden(form->TreeView, "Clone Tree"));
  EXPECT_FALSE(Hidden(form->TreeView, "Clonal Composition"));
  EXPECT_GE(form->DataPageControl->count(), 4);
  form->ToggleMagnitudeBarsAction->trigger();
  form->SetShowCounts(true);
  form->show();
  if (const QByteArray path = qgetenv("ZOVA_TUMOUR_SCREENSHOT"); !path.isEmpty()) {
    form->resize(900, 600);
    QTest::qWait(200);
    form->grab().save(QString::fromUtf8(path));
  }

  // Closing and freeing the window hands the host back and leaves the
  // program's active data set to the main window.
  auto data = TD_InputSeqData::CreateWithoutGUI();
  data->AddTaxon("a", "ACGT", "");
  TD_InputSeqData* held = data.get();
  SetActiveSeqData(std::move(data));
  TScopedRecordingDialogs dialogs;
  dialogs.PushReply(mrNo);  // the results need not be saved
  form->close();
  EXPECT_EQ(TumivarHost(), nullptr);
  form.reset();
  EXPECT_EQ(D_InputSeqData, held);
  SetActiveSeqData(nullptr);
}

QString FileNodeText(QTreeWidget* Tree) {
  const auto items = Tree->findItems("Read Counts File", Qt::MatchExactly | Qt::MatchRecursive);
  return items.isEmpty() ? QString() : items[0]->child(0)->text(0);
}

// A second and a third file through File > Open Read Counts File..., over
// and over: read counts, a cancer-cell-fraction table (whose coverage
// renames a page node too), and runs in between whose results and clone
// tree window go when the user answers No to saving them.
TEST(TumivarWindow, FurtherReadCountFilesReplaceTheFirstAgainAndAgain) {
  test::TTempDir dir;
  const std::string a = dir / "first.txt", b = dir / "second.txt", ccf = dir / "fractions.txt";
  std::filesystem::copy_file(Mixture(), a);
  std::filesystem::copy_file(Mixture(), b);
  std::ofstream(ccf, std::ios::binary) << "ECM1 ECM2 ECpt\n0.91 0.45 0.10\n0.50 0.20 0.30\n";
  TScopedRecordingDialogs dialogs;
  TScopedRecordingFileDialogs files;
  TTumivarMainForm form;
  const int rounds =
      qEnvironmentVariableIntValue("ZOVA_TUMOUR_REPEAT") > 0 ? qEnvironmentVariableIntValue("ZOVA_TUMOUR_REPEAT") : 30;
  QPointer<QWidget> cloneTree;
  for (int i = 0; i < rounds; ++i) {
    SCOPED_TRACE(i);
    const bool withResults = form.Results() != nullptr;
    if (withResults) dialogs.PushReply(mrNo);
    const int kind = i % 3;
    files.PushAnswer(kind == 0 ? a : kind == 1 ? b : ccf);
    if (kind == 2) files.PushAnswer("20");
    form.ReadCountsFileItem->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(form.Results(), nullptr);
    EXPECT_TRUE(cloneTree.isNull()) << "the clone tree window stayed open";
    EXPECT_EQ(FileNodeText(form.TreeView), kind == 0 ? "first.txt" : kind == 1 ? "second.txt" : "fractions.txt");
    EXPECT_EQ(form.ReadCountsGrid->model()->rowCount(), kind == 2 ? 3 : 31);
    if (kind == 1 && i % 2 == 1) {
      // A run, then a clone tree window the next file must close.
      TTumivarInference run(*form.TumorSampleProfiles(), TTumivarOptions(), {}, dir.Path().string());
      form.TumivarResultsReady(std::make_unique<TTumivarResult>(run.Run()));
      cloneTree = new QWidget;
      cloneTree->setAttribute(Qt::WA_DeleteOnClose);
      form.SetCloneTreeViewer(cloneTree);
      EXPECT_FALSE(Hidden(form.TreeView, "Clone Tree"));
    }
  }
  for (const auto& shown : dialogs.Shown())
    EXPECT_EQ(shown.Msg.find("Failed to parse data file"), std::string::npos) << shown.Msg;
  delete cloneTree.data();
  SetActiveSeqData(nullptr);
}

// A table that cannot be read says so and leaves the window as it was: the
// table loaded before, its file name, and the results of its run (the user
// had agreed to lose them only for a table that replaces it).
TEST(TumivarWindow, ATableThatFailsToOpenKeepsWhatWasLoaded) {
  test::TTempDir dir;
  TScopedRecordingDialogs dialogs;
  TScopedRecordingFileDialogs files;
  TTumivarMainForm form;
  std::string msg;
  ASSERT_TRUE(form.ParseTumorProfileFile(Mixture(), msg)) << msg;
  TTumivarInference run(*form.TumorSampleProfiles(), TTumivarOptions(), {}, dir.Path().string());
  form.TumivarResultsReady(std::make_unique<TTumivarResult>(run.Run()));
  const TTumorSampleProfileList* loaded = form.TumorSampleProfiles();
  const uint64_t version = form.DataVersion();
  // A binary file with a long run of bytes and no line end where a header should be.
  std::string binary = "ECM1 ECM2 ";
  for (int i = 0; i < 3000; ++i) binary += static_cast<char>(i % 7 == 0 ? 0 : 'A' + i % 26);
  struct TCase {
    const char* Name;
    std::string Text;
    bool AsksCoverage;  // not a read-count header: read as cancer-cell fractions
    const char* Says;
  } cases[] = {
      {"bad_row.txt", "T1:ref\tT1:alt\n92\tlots\n", false, "(lots)"},
      {"not_a_table.txt", "nothing to see here\n", true, "\"nothing\" where \"ECM1\""},
      {"header_only.txt", "T1:ref\tT1:alt\tT2:ref\tT2:alt\n", false, "a header line but no rows"},
      {"header_only_ccf.txt", "ECM1\tECM2\tECpt\n\n", true, "a header line but no rows"},
      {"binary.txt", binary, false, "holds binary data"},
      {"long_word.txt", "ECM1 ECM2 " + std::string(2000, 'x') + "\n0.1 0.2 0.3\n", true,
       "\"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\" where"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string file = dir / c.Name;
    std::ofstream(file, std::ios::binary) << c.Text;
    const size_t shownBefore = dialogs.Shown().size();
    dialogs.PushReply(mrNo);  // do not save the results first
    files.PushAnswer(file);
    if (c.AsksCoverage) files.PushAnswer("", false);
    form.ReadCountsFileItem->trigger();
    ASSERT_EQ(dialogs.Shown().size(), shownBefore + 2) << dialogs.Shown().back().Msg;
    const std::string said = dialogs.Shown().back().Msg;
    EXPECT_EQ(said.rfind("Failed to parse data file: ", 0), 0u) << said;
    EXPECT_NE(said.find(c.Says), std::string::npos) << said;
    // What the box quotes of the file stays short and printable.
    EXPECT_LT(said.size(), 300u) << said;
    for (const char ch : said) EXPECT_TRUE(ch == '\n' || (ch >= 0x20 && ch < 0x7f)) << static_cast<int>(ch);
    EXPECT_EQ(form.TumorSampleProfiles(), loaded);
    EXPECT_EQ(form.DataVersion(), version);
    EXPECT_EQ(form.DataFileName(), Mixture());
    EXPECT_EQ(FileNodeText(form.TreeView), "clone_mixture_read_counts.txt");
    EXPECT_EQ(form.ReadCountsGrid->model()->rowCount(), 31);
    EXPECT_NE(form.Results(), nullptr);
    EXPECT_FALSE(Hidden(form.TreeView, "Clonal Composition"));
  }
  SetActiveSeqData(nullptr);
}

// Samples that carry the same variants are one taxon to the analysis: when
// too few are left, the user hears which were merged before the analysis
// refuses the count.
TEST(TumivarWindow, TooFewTaxaAfterMergingSaysWhichSamplesWereMerged) {
  // The tree is built by the program's own analysis, as in the program.
  InstallLaunchers();
  test::TTempDir dir;
  TScopedRecordingDialogs dialogs;
  TTumivarMainForm form;
  const std::string file = dir / "twins.txt";
  std::ofstream(file, std::ios::binary) << "T1:ref\tT1:alt\tT2:ref\tT2:alt\tT3:ref\tT3:alt\n"
                                           "90\t10\t80\t20\t95\t5\n"
                                           "70\t0\t75\t0\t60\t40\n"
                                           "50\t50\t55\t45\t100\t0\n";
  std::string msg;
  ASSERT_TRUE(form.ParseTumorProfileFile(file, msg)) << msg;
  TTumivarOptionsPrompt prompt = SetTumivarOptionsPrompt([] { return mrCancel; });
  const int32_t threads = TZOVAThread::LiveCount();
  form.BuildTumorTree();
  form.InferClones();
  SetTumivarOptionsPrompt(std::move(prompt));
  // The tree's run ends (its completion is served here) before the test's
  // data and window go.
  EXPECT_TRUE(QTest::qWaitFor([&] { return TZOVAThread::LiveCount() == threads; }, 60000))
      << TZOVAThread::LiveCount() << " threads, " << threads << " before";
  ASSERT_GE(dialogs.Shown().size(), 2u);
  for (size_t i = 0; i < 2; ++i)
    EXPECT_EQ(dialogs.Shown()[i].Msg,
              "Samples that carry the same variants were merged into one sequence:\n  \"T2\" into \"T1\"\n3 "
              "sequences remain, the normal sample included.");
  EXPECT_EQ(std::filesystem::path(D_InputSeqData->GetDataFileName()).filename(), "twins.zov");
  SetActiveSeqData(nullptr);
}

// Saving the results before they go: result files of an earlier save are
// replaced only when the user agrees, and a disk that refuses the data is
// reported and keeps the results in the window.
TEST(TumivarWindow, SavingResultsAsksBeforeReplacingAndKeepsThemWhenTheDiskRefuses) {
  test::TTempDir dir, runDir;
  TScopedRecordingDialogs dialogs;
  TScopedRecordingFileDialogs files;
  TTumivarMainForm form;
  std::string msg;
  ASSERT_TRUE(form.ParseTumorProfileFile(Mixture(), msg)) << msg;
  TTumivarInference run(*form.TumorSampleProfiles(), TTumivarOptions(), {}, runDir.Path().string());
  form.TumivarResultsReady(std::make_unique<TTumivarResult>(run.Run()));
  const std::string earlier = "kept\n";
  std::ofstream(dir / "r-clones.fas", std::ios::binary) << earlier;
  const auto text = [&](const std::string& Name) {
    std::ifstream in(dir / Name, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  };

  dialogs.PushReply(mrYes);  // save first
  files.PushAnswer(dir / "r.txt");
  dialogs.PushReply(mrNo);  // do not replace
  EXPECT_FALSE(form.CheckCloseActiveData());
  ASSERT_EQ(dialogs.Shown().size(), 2u);
  EXPECT_EQ(dialogs.Shown()[1].Caption, "Replace Files?");
  EXPECT_NE(dialogs.Shown()[1].Msg.find("r-clones.fas"), std::string::npos) << dialogs.Shown()[1].Msg;
  EXPECT_EQ(text("r-clones.fas"), earlier);
  EXPECT_FALSE(std::filesystem::exists(dir / "r-frequencies.txt"));

  std::filesystem::create_symlink("/dev/full", dir / "full-frequencies.txt");
  dialogs.PushReply(mrYes);
  files.PushAnswer(dir / "full.txt");
  dialogs.PushReply(mrYes);  // replace
  EXPECT_FALSE(form.CheckCloseActiveData());
  ASSERT_EQ(dialogs.Shown().size(), 5u);
  EXPECT_EQ(dialogs.Shown()[4].Msg.rfind("Oh no! An error occurred when saving data: ", 0), 0u);
  EXPECT_TRUE(WindowSaysDiskFull(dialogs.Shown()[4].Msg)) << dialogs.Shown()[4].Msg;
  ASSERT_NE(form.Results(), nullptr);

  dialogs.PushReply(mrYes);
  files.PushAnswer(dir / "r.txt");
  dialogs.PushReply(mrYes);
  EXPECT_TRUE(form.CheckCloseActiveData());
  EXPECT_EQ(text("r-clones.fas").rfind(">", 0), 0u);
  EXPECT_TRUE(std::filesystem::exists(dir / "r-frequencies.txt"));
  SetActiveSeqData(nullptr);
}

// Closing the window after Infer Clones asks about the results as other
// data replacing them does: Cancel (or a cancelled save) keeps the window
// and its results, Yes saves them and closes, No closes; a window without
// results closes without a question.
TEST(TumivarWindow, ClosingAfterInferClonesAsksToSaveTheResults) {
  test::TTempDir dir, runDir;
  TScopedRecordingDialogs dialogs;
  TScopedRecordingFileDialogs files;
  const auto withResults = [&] {
    auto form = std::make_unique<TTumivarMainForm>();
    std::string msg;
    EXPECT_TRUE(form->ParseTumorProfileFile(Mixture(), msg)) << msg;
    TTumivarInference run(*form->TumorSampleProfiles(), TTumivarOptions(), {}, runDir.Path().string());
    form->TumivarResultsReady(std::make_unique<TTumivarResult>(run.Run()));
    form->show();
    return form;
  };

  auto form = withResults();
  dialogs.PushReply(mrCancel);
  EXPECT_FALSE(form->close());
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].Caption, "Save Active Results?");
  EXPECT_TRUE(form->isVisible());
  EXPECT_NE(form->Results(), nullptr);
  EXPECT_EQ(TumivarHost(), form.get());

  dialogs.PushReply(mrYes);
  files.PushAnswer("");  // the save dialog cancelled
  EXPECT_FALSE(form->close());
  EXPECT_TRUE(form->isVisible());

  dialogs.PushReply(mrYes);
  files.PushAnswer(dir / "kept.txt");
  EXPECT_TRUE(form->close());
  EXPECT_FALSE(form->isVisible());
  EXPECT_TRUE(std::filesystem::exists(dir / "kept-clones.fas"));
  EXPECT_TRUE(std::filesystem::exists(dir / "kept-frequencies.txt"));
  EXPECT_NE(TumivarHost(), form.get());
  form.reset();

  form = withResults();
  dialogs.Clear();
  dialogs.PushReply(mrNo);
  EXPECT_TRUE(form->close());
  EXPECT_EQ(dialogs.Shown().size(), 1u);
  form.reset();

  TTumivarMainForm empty;
  empty.show();
  dialogs.Clear();
  EXPECT_TRUE(empty.close());
  EXPECT_TRUE(dialogs.Shown().empty());
  SetActiveSeqData(nullptr);
}

// A page node acts on every click, also on the node already selected: a
// user who opened another file clicks the selected node again and expects
// it to act, as it did the first time.
TEST(TumivarWindow, AClickOnTheSelectedPageNodeActsAgain) {
  TScopedRecordingDialogs dialogs;
  TScopedRecordingFileDialogs files;
  TTumivarMainForm form;
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  const auto click = [&](const char* Text) {
    const auto items = form.TreeView->findItems(Text, Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_FALSE(items.isEmpty()) << Text;
    const QPoint at = form.TreeView->visualItemRect(items[0]).center();
    QTest::mouseClick(form.TreeView->viewport(), Qt::LeftButton, {}, at);
  };
  const auto asked = [&] { return files.Calls().size(); };
  click("Read Counts File");
  EXPECT_EQ(asked(), 1u);
  click("Read Counts File");  // selected already: the file is asked for again
  EXPECT_EQ(asked(), 2u);
  // Moved to by the keyboard, then clicked: one question each.
  form.TreeView->setCurrentItem(form.TreeView->findItems("CNV File", Qt::MatchExactly | Qt::MatchRecursive)[0]);
  EXPECT_EQ(asked(), 3u);
  click("CNV File");
  EXPECT_EQ(asked(), 4u);
  form.close();
}

// Records the tumour displays the window asks for.
class TTumivarDisplayRecorder final : public IResultDisplay {
 public:
  void ShowTextPage(const std::vector<std::string>&, const std::string&) override {}
  void ShowCaptionPage(const std::string&, int32_t, int32_t) override {}
  void ShowTumivarResults(std::unique_ptr<TAnalysisInfo>& Info) override { Shown.push_back(std::move(Info)); }
  std::vector<std::unique_ptr<TAnalysisInfo>> Shown;
};

// A run's clone tree whose window was closed opens again as the run showed
// it (its states and caption), not as a bare tree with no branch lengths.
TEST(TumivarWindow, ARunsCloneTreeOpensAgainAsTheRunShowedIt) {
  TScopedRecordingDialogs dialogs;
  TTumivarDisplayRecorder recorder;
  IResultDisplay* previous = SetResultDisplay(&recorder);
  TTumivarMainForm form;
  std::string msg;
  ASSERT_TRUE(form.ParseTumorProfileFile(Mixture(), msg)) << msg;
  test::TTempDir dir;
  TTumivarInference run(*form.TumorSampleProfiles(), TTumivarOptions(), {}, dir.Path().string());
  auto result = std::make_unique<TTumivarResult>(run.Run());
  auto shown = std::make_shared<TAnalysisInfo>(dtdoFindClones, nullptr);
  shown->SetMyOriTreeList(CloneTreeList(result->CloneTree));
  shown->NoOfSites = 30;
  result->CloneTreeDisplay = shown;
  form.TumivarResultsReady(std::move(result));

  form.ShowCloneTree();
  ASSERT_EQ(recorder.Shown.size(), 1u);
  const TAnalysisInfo& again = *recorder.Shown[0];
  EXPECT_NE(&again, shown.get());  // a copy: the window frees what it shows
  EXPECT_EQ(again.InitialUsrOperation, dtdoFindClones);
  EXPECT_EQ(again.NoOfSites, 30);
  ASSERT_NE(again.MyOriTreeList, nullptr);
  EXPECT_EQ(again.MyOriTreeList->NoOfOTUs(), shown->MyOriTreeList->NoOfOTUs());
  EXPECT_TRUE(dialogs.Shown().empty());
  SetResultDisplay(previous);
  SetActiveSeqData(nullptr);
}

TEST(TumivarWindow, ClonalCompositionOpensTheAlleleFrequencyExplorer) {
  TTumivarMainForm form;
  std::string msg;
  ASSERT_TRUE(form.ParseTumorProfileFile(Mixture(), msg)) << msg;
  test::TTempDir dir;
  TTumivarInference run(*form.TumorSampleProfiles(), TTumivarOptions(), {}, dir.Path().string());
  form.TumivarResultsReady(std::make_unique<TTumivarResult>(run.Run()));
  QPointer<TAlleleFreqDispForm> opened;
  TTumivarMainForm::SetCloneCompositionViewer([&](TCloneAlleleFreqData Data, const std::string& Source) {
    opened = OpenCloneCompositionView(std::move(Data), Source);
  });
  form.ShowClonalComposition();
  TTumivarMainForm::SetCloneCompositionViewer({});
  ASSERT_FALSE(opened.isNull());
  EXPECT_EQ(opened->State().SourceFileNameOnly(), "clone_mixture_read_counts.txt");
  // Tumour names are short: the first column must still hold its right-aligned
  // header texts whole, 2 pixels in from the edge.
  const QFontMetrics fm(opened->Grid->font());
  for (int row : {0, 1}) {
    const QString header = QString::fromStdString(opened->State().CellLook(0, row).Text);
    EXPECT_GE(opened->Grid->columnWidth(0), fm.horizontalAdvance(header) + 2) << header.toStdString();
  }
  if (const QByteArray path = qgetenv("ZOVA_TUMOUR_SCREENSHOT"); !path.isEmpty()) {
    QTest::qWait(300);
    opened->grab().save(QString::fromUtf8(path).replace(".png", "-composition.png"));
  }
  delete opened.data();
}

TEST(TumivarWindow, ResultFilesLoadBackAndAFailureKeepsWhatWasShown) {
  test::TTempDir dir;
  const auto write = [&](const std::string& Name, const std::string& Text) {
    std::ofstream(dir / Name, std::ios::binary) << Text;
    return dir / Name;
  };
  TScopedRecordingDialogs dialogs;
  TTumivarMainForm form;
  // p-values without frequencies have nowhere to go.
  form.ShowPValues(write("p.txt", "Tumor C1 C2\nT1 0.01 0.02\n"));
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].Msg.rfind("Oh no! An error occurred while loading clone frequency pvalues: ", 0), 0u);

  form.ShowCloneFrequencies(write("f.txt", "Tumor C1 C2\nT1 0.6 0.4\nT2 0 1\n"));
  EXPECT_EQ(dialogs.Shown().size(), 1u);
  ASSERT_EQ(form.CloneFrequenciesView->rowCount(), 2);
  EXPECT_EQ(form.CloneFrequenciesView->item(0, 0)->text(), "0.60000");
  EXPECT_FALSE(Hidden(form.TreeView, "Clonal Composition"));
  form.ShowPValues(write("p_bad.txt", "Tumor C1 C2\nT1 0.01 0.02\nT9 1 1\n"));
  ASSERT_EQ(dialogs.Shown().size(), 2u);
  EXPECT_EQ(form.CloneFrequenciesView->item(0, 0)->text(), "0.60000");
  form.ShowPValues(dir / "p.txt");
  EXPECT_EQ(form.CloneFrequenciesView->item(0, 0)->text(), "0.60000 (p = 0.010)");

  form.ShowCloneSequences(write("s.zov", "#zova\n#hg19\nAAAA\n#Clone1\nTTAA\n"));
  EXPECT_TRUE(form.CloneSequencesView->toPlainText().contains("#Normal\nAAAA"));
  EXPECT_FALSE(Hidden(form.TreeView, "Clone Alignment"));
  form.ShowCloneTrees(dir / "none.nwk");
  EXPECT_EQ(dialogs.Shown().back().Msg, "Oh no! The specified newick file does not exist");
  SetActiveSeqData(nullptr);
}

// Tree windows made for the tumour window are watched, raised again instead
// of opened twice, and forgotten when they close; a run's clone sequences
// become the active data under the tumour file's name.
TEST(TumivarWindow, TreeWindowsAreWatchedAndTheCloneAlignmentBecomesTheActiveData) {
  TScopedRecordingDialogs dialogs;
  TTumivarMainForm form;
  std::string msg;
  ASSERT_TRUE(form.ParseTumorProfileFile(Mixture(), msg)) << msg;
  int opened = 0;
  std::string title, firstTaxon;
  QPointer<QWidget> window;
  TTumivarMainForm::SetTreeWindowOpener([&](std::unique_ptr<TTreeList> List, const std::string& Title) -> QWidget* {
    ++opened;
    title = Title;
    firstTaxon = List->GetOTUName(0);
    window = new QWidget;
    return window.data();
  });
  form.ShowCloneTree();
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].Msg, "To view a clone tree, please run the 'Infer Clones' analysis first");
  EXPECT_EQ(opened, 0);

  test::TTempDir dir;
  TTumivarInference run(*form.TumorSampleProfiles(), TTumivarOptions(), {}, dir.Path().string());
  form.TumivarResultsReady(std::make_unique<TTumivarResult>(run.Run()));
  ASSERT_NE(D_InputSeqData, nullptr);
  EXPECT_EQ(D_InputSeqData->GetTaxaName(0), "Normal");
  int32_t taxa = 0;
  for (const std::string& line : form.Results()->CloneSequences)
    if (line.starts_with('#') && QString::fromStdString(line).compare("#zova", Qt::CaseInsensitive) != 0) ++taxa;
  EXPECT_EQ(D_InputSeqData->GetNoOfTaxa(), taxa);
  EXPECT_GE(taxa, 3);

  form.ShowCloneTree();
  form.ShowCloneTree();
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(title, "Tumivar clone tree");
  EXPECT_EQ(firstTaxon.empty(), false);
  EXPECT_EQ(form.CloneTreeViewer(), window.data());
  EXPECT_FALSE(Hidden(form.TreeView, "Clone Tree"));
  delete window.data();
  EXPECT_EQ(form.CloneTreeViewer(), nullptr);
  form.ShowCloneTree();
  EXPECT_EQ(opened, 2);
  delete window.data();

  // The tumour tree node raises a watched tumour tree instead of building anew.
  auto* tumorTree = new QWidget;
  form.SetTumorTreeViewer(tumorTree);
  EXPECT_EQ(form.TumorTreeViewer(), tumorTree);
  delete tumorTree;
  EXPECT_EQ(form.TumorTreeViewer(), nullptr);
  TTumivarMainForm::SetTreeWindowOpener({});
  SetActiveSeqData(nullptr);
}

TEST(TumivarWindow, OptionsDialogFollowsTheLoadedData) {
  TTumivarOptionsDlg dlg;
  dlg.SetDataState(false, false, 0);
  dlg.show();
  EXPECT_TRUE(dlg.InputItem(1)->isChecked());
  EXPECT_FALSE(dlg.InputItem(2)->isEnabled());
  EXPECT_FALSE(dlg.ReadCoverageSpinEdit->isEnabled());
  EXPECT_EQ(dlg.GetChosenOptions().Command, "snv");
  dlg.OptionBCheckBox->setChecked(false);
  EXPECT_FALSE(dlg.OptionBMinSnvsSpinEdit->isEnabled());
  EXPECT_EQ(dlg.GetChosenOptions().OptionB, "5,3,Off");
  EXPECT_EQ(dlg.GetChosenOptions().FrequencyCutoff, 0.01);
  // Outside the prototyper mode the foot offers OK (Ctrl+S) and Cancel (Esc), not the settings file.
  EXPECT_TRUE(dlg.OkAction->isVisible());
  EXPECT_FALSE(dlg.SaveSettingsAction->isVisible());
  EXPECT_EQ(dlg.OkAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
  EXPECT_EQ(dlg.CancelAction->shortcut(), QKeySequence(Qt::Key_Escape));
  dlg.hide();

  dlg.SetDataState(false, true, 250);
  dlg.show();
  EXPECT_TRUE(dlg.InputItem(2)->isChecked());
  EXPECT_TRUE(dlg.ReadCoverageSpinEdit->isEnabled());
  const TTumivarOptions o = dlg.GetChosenOptions();
  EXPECT_EQ(o.Command, "ccf");
  EXPECT_EQ(o.CcfReadCoverage, 250.0);
  if (const QByteArray path = qgetenv("ZOVA_TUMOUR_SCREENSHOT"); !path.isEmpty()) {
    QTest::qWait(200);
    dlg.grab().save(QString::fromUtf8(path).replace(".png", "-options.png"));
  }
}

}  // namespace
}  // namespace zova

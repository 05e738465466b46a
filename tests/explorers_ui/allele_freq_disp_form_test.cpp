// The allele-frequency explorer window, its option dialogs and its results
// window, offscreen. The dialogs are driven from case tables through the
// window's modal runner.

#include "explorers/allelefreq/ui/allele_freq_disp_form.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTableView>
#include <fstream>
#include <map>
#include <sstream>

#include "explorers/allelefreq/ui/allele_freq_dlgs.h"
#include "platform/file_dialogs.h"
#include "platform/recording_dialogs.h"
#include "results/workbook_reader.h"
#include "scratch_dir.h"

namespace zova {
namespace {

// Two loci of genotype counts in three populations (locus B has a missing value in Pop3).
const char* const GenotypeFile =
    "#ZOVA\n#Title Three populations\n#Format DataType=GenotypeFreq Missing=? ;\n"
    "#Command LocusName=Adh NAlleles=2;\nF S #\n"
    "Pop1 x 9 6 1 #\nPop2 x 10 20 10 #\nPop3 x 4 16 30\n"
    "#Command LocusName=Pgm NAlleles=3;\na b c #\n"
    "Pop1 x 12 8 6 4 5 3 #\nPop2 x 5 10 8 7 6 4 #\nPop3 x 9 3 ? 11 6 10\n";

// Each test gets its own folder, recorded message boxes and at most one open window. The window's
// modal runner is a static hook and the three option settings are shared by the process, so the
// fixture resets them around every test.
class AlleleFreqWindow : public ::testing::Test {
 protected:
  // The settings accessors return references to objects that outlive a test. Without assigning
  // fresh defaults, boxes ticked in one test would be the starting choices of the next.
  void SetUp() override {
    SavedRunner = TAlleleFreqDispForm::ModalRunner;
    OneLocusOnePopSettings() = {};
    OneLocusMultiPopSettings() = {};
    MultiLocusMultiPopSettings() = {};
  }
  // The runner goes back because the one AnswerDialogs installs captures this fixture and would
  // dangle after the test. Deleting Form is harmless when no window was opened, since it is then
  // null.
  void TearDown() override {
    TAlleleFreqDispForm::ModalRunner = SavedRunner;
    delete Form;
    QApplication::processEvents();
  }
  // Returns null when the opener refuses the text, so callers assert on the result first. Call it
  // once per test: Form holds a single window, and that is the one TearDown deletes.
  TAlleleFreqDispForm* Open(const std::string& Text) {
    const std::string file = Dir / "data.txt";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // opener reads it.
    std::ofstream(file) << Text;
    Form = OpenAlleleFreqFile(file, nullptr);
    // Closing the window must not delete it, or TearDown would delete it a second time.
    if (Form) Form->setAttribute(Qt::WA_DeleteOnClose, false);
    return Form;
  }
  // Runs the next option dialog with its boxes set by Ticks (object name ->
  // checked) and answers OK; the results window's text is kept.
  void AnswerDialogs(std::map<std::string, bool> Ticks, bool Ok = true) {
    // Ticks and Ok are captured by value because the runner is called after this function has
    // returned. It stays installed for later dialogs until it is replaced or the test ends.
    TAlleleFreqDispForm::ModalRunner = [this, Ticks, Ok](QDialog& Dialog) {
      // The results window comes through the same runner. It is recognised first, so it neither
      // counts as an option dialog nor receives ticks, and its text is copied because the window
      // may be gone when the test looks.
      if (auto* results = qobject_cast<TAlleleFreqResultsForm*>(&Dialog)) {
        Report = results->Text();
        ResultsCaption = results->windowTitle().toStdString();
        return static_cast<int>(QDialog::Accepted);
      }
      ++DialogsShown;
      // The map is walked in name order, not in the order written, which matters where one box
      // changes another. Boxes that are not named keep the state the dialog opened with.
      for (const auto& [name, checked] : Ticks)
        if (auto* box = Dialog.findChild<QCheckBox*>(QString::fromStdString(name))) box->setChecked(checked);
      if (!Ok) return static_cast<int>(QDialog::Rejected);
      // OK is pressed through the dialog's own action, so its handler stores the choices as it
      // would for a user. The action is named differently from dialog to dialog.
      for (QAction* a : Dialog.findChildren<QAction*>())
        if (a->objectName() == "OkAction" || a->objectName() == "Action1") a->trigger();
      // The dialog was never executed, so this is what its OK handler set. If the handler did not
      // accept, the initial value remains, which equals Rejected.
      return Dialog.result();
    };
  }
  std::function<int(QDialog&)> SavedRunner;
  TAlleleFreqDispForm* Form = nullptr;
  TScopedRecordingDialogs Dialogs;
  test::TTempDir Dir;
  std::string Report;
  std::string ResultsCaption;
  int DialogsShown = 0;
};

TEST_F(AlleleFreqWindow, OpensOverAFileWithTheGridAndTheOfferedAnalyses) {
  ASSERT_NE(Open(GenotypeFile), nullptr) << (Dialogs.Shown().empty() ? "" : Dialogs.Shown()[0].Msg);
  // Two heading rows and three populations make 5 rows. The name column, two Adh alleles and three
  // Pgm alleles make 6 columns. Populations therefore start at row 2 and alleles at column 1.
  EXPECT_EQ(Form->Grid->model()->rowCount(), 5);
  EXPECT_EQ(Form->Grid->model()->columnCount(), 6);
  EXPECT_EQ(Form->FileNamePanel->text().toStdString(), "data.txt");
  EXPECT_TRUE(Form->OneLocusMultiPopAction->isEnabled());
  EXPECT_TRUE(Form->MultiLocusMultiPopAction->isEnabled());
  EXPECT_TRUE(Form->ShowSelectedPopsAction->isEnabled());
  // Allele frequencies from the genotypes: Adh in Pop1 is F 0.75, S 0.25.
  EXPECT_EQ(Form->Grid->model()->index(2, 1).data().toString().toStdString(), "0.750");
  // Row 4 is Pop3 and column 4 is allele b of Pgm. One genotype count is missing there, so no
  // frequency can be given.
  EXPECT_EQ(Form->Grid->model()->index(4, 4).data().toString().toStdString(), "?");
  // P-values: none in such files, the cells stay empty.
  Form->DisplayPValuesAction->trigger();
  EXPECT_FALSE(Form->DisplayFreqsAction->isChecked());
  EXPECT_EQ(Form->Grid->model()->index(2, 1).data().toString().toStdString(), "");
}

TEST_F(AlleleFreqWindow, APopulationBoxTicksItOutButNeverTheLastOne) {
  ASSERT_NE(Open(GenotypeFile), nullptr);
  Form->resize(700, 300);
  Form->show();
  QApplication::processEvents();
  Form->ShowSelectedPopsAction->trigger();
  // The cell is looked up again on each click, because rows move up as populations leave the
  // display. The point 5 pixels from the left edge falls on the tick box.
  auto clickBox = [this](int Row) {
    const QRect cell = Form->Grid->visualRect(Form->Grid->model()->index(Row, 0));
    Form->GridClick(QPoint(cell.left() + 5, cell.center().y()));
  };
  // Rows 2, 3 and 4 hold Pop1, Pop2 and Pop3. With only the selected ones displayed, Pop2
  // disappears and Pop3 moves to row 3; once Pop1 goes too, Pop3 is at row 2, hence the same row
  // twice below.
  clickBox(3);  // Pop2
  EXPECT_EQ(Form->State().NoOfUsedPops(), 2);
  EXPECT_EQ(Form->Grid->model()->rowCount(), 4);
  clickBox(2);  // Pop1
  clickBox(2);  // Pop3, the last one
  EXPECT_EQ(Form->State().NoOfUsedPops(), 1);
  ASSERT_FALSE(Dialogs.Shown().empty());
  EXPECT_EQ(Dialogs.Shown().back().Msg, "Sorry, you cannot unselect all sequences");
  // A click beside the box changes nothing.
  const QRect cell = Form->Grid->visualRect(Form->Grid->model()->index(2, 0));
  Form->GridClick(QPoint(cell.right() - 2, cell.center().y()));
  EXPECT_EQ(Form->State().NoOfUsedPops(), 1);
}

TEST_F(AlleleFreqWindow, AnalysesRunWithTheDialogsChoices) {
  // Empty FirstLines marks an analysis that must be refused; its Caption is then not compared.
  struct TCase {
    const char* Name;
    std::function<void(TAlleleFreqDispForm&)> Run;
    std::map<std::string, bool> Ticks;
    std::string Caption;
    std::vector<std::string> FirstLines;
  };
  // In the first case he for Adh in Pop1 is 1 - 0.75² - 0.25² = 0.3750. Trailing blanks in the
  // expected lines count, as lines are compared whole.
  const std::vector<TCase> cases{
      {"within, he and frequencies only",
       [](TAlleleFreqDispForm& F) { F.OneLocusOnePopActionExecute(); },
       {{"ObsHChkBx", false}, {"FIndexChkBx", false}, {"HWTestChkBx", false}, {"AlleleFreqChkBx", true}},
       "Z12: Analysis for one locus in one population",
       {"Locus: Adh NAlleles = 2", "Pop  he      F       S       ", " Pop1  0.3750   0.750  0.250 "}},
      {"among, Hs and Fst",
       [](TAlleleFreqDispForm& F) { F.OneLocusMultiPopActionExecute(); },
       {{"HoChkBx", false}, {"HtChkBx", false}, {"DstChkBx", false}, {"FisChkBx", false}, {"FitChkBx", false}},
       "Z12: One Locus in Multiple Populations Analysis",
       {"Locus Alleles   Hs     Fst  Mean N"}},
      {"summary, Gst alone",
       [](TAlleleFreqDispForm& F) { F.MultiLocusMultiPopActionExecute(); },
       {{"HsChkBx", false},
        {"HtChkBx", false},
        {"DstChkBx", false},
        {"DmChkBx", false},
        {"WriteLocusNamesChkBx", false},
        {"WritePopNamesChkBx", false}},
       "",
       {}}};
  ASSERT_NE(Open(GenotypeFile), nullptr);
  for (const TCase& c : cases) {
    // Cleared for each case, so that a report left by the previous one cannot satisfy the checks.
    Report.clear();
    DialogsShown = 0;
    AnswerDialogs(c.Ticks);
    c.Run(*Form);
    // Pgm has a missing value in Pop3, so complete deletion drops it and only Adh remains.
    if (c.FirstLines.empty()) {
      // One locus is left after complete deletion: the summary is refused before its dialog.
      EXPECT_EQ(DialogsShown, 0) << c.Name;
      EXPECT_EQ(Dialogs.Shown().back().Msg, MsgTooFewLociAfterCompleteDeletion) << c.Name;
      continue;
    }
    EXPECT_EQ(ResultsCaption, c.Caption) << c.Name;
    std::vector<std::string> lines;
    std::stringstream s(Report);
    for (std::string line; std::getline(s, line);) lines.push_back(line);
    // Stops here when the report is too short, since the loop below indexes lines without a check.
    ASSERT_GE(lines.size(), c.FirstLines.size()) << c.Name << ":\n" << Report;
    for (size_t i = 0; i < c.FirstLines.size(); ++i) EXPECT_EQ(lines[i], c.FirstLines[i]) << c.Name;
  }
}

TEST_F(AlleleFreqWindow, DialogChoicesAreKeptForTheRunAndCancelKeepsThem) {
  ASSERT_NE(Open(GenotypeFile), nullptr);
  AnswerDialogs({{"HWTestChkBx", false}, {"MeanAlleleFreqChkBx", true}});
  Form->OneLocusOnePopActionExecute();
  EXPECT_FALSE(OneLocusOnePopSettings().HWTest);
  EXPECT_TRUE(OneLocusOnePopSettings().MeanAlleleFreq);
  // Ticking the mean ticked the frequencies too.
  EXPECT_TRUE(OneLocusOnePopSettings().AlleleFreq);
  EXPECT_NE(Report.find(" Avg "), std::string::npos) << Report;
  // The box is ticked but the dialog is cancelled, so the stored HWTest must stay false: choices
  // are written on OK only.
  AnswerDialogs({{"HWTestChkBx", true}}, false);
  Form->OneLocusOnePopActionExecute();
  EXPECT_FALSE(OneLocusOnePopSettings().HWTest);

  // A new dialog opens with the stored choices, so the mean is ticked here and unticking it is a
  // real change, which takes the frequencies with it.
  TOneLocusOnePopDlg dialog;
  EXPECT_FALSE(dialog.HWTestChkBx->isChecked());
  dialog.MeanAlleleFreqChkBx->setChecked(false);
  EXPECT_FALSE(dialog.AlleleFreqChkBx->isChecked());
  // Disabled boxes count as not chosen, ticked or not.
  dialog.SetHasGenotypeFreq(false);
  dialog.ObsHChkBx->setChecked(true);
  EXPECT_FALSE(dialog.GetObsH());
  TOneLocusMultiPopDlg among;
  EXPECT_TRUE(among.GetFis());
  // Ho, Fis and Fit need observed heterozygosity, which takes genotype counts; Fst can be had from
  // allele frequencies alone.
  among.SetHasGenotypeFreq(false);
  EXPECT_FALSE(among.GetFis() || among.GetFit() || among.GetHo());
  EXPECT_TRUE(among.GetFst());
}

TEST_F(AlleleFreqWindow, TheResultsWindowSavesCopiesAndPrints) {
  TAlleleFreqResultsForm results;
  results.SetText("Locus: Adh NAlleles = 2\nPop  he\n Pop1  0.3750\n");
  results.SetSourceFileName(Dir / "data.txt");
  TScopedRecordingFileDialogs files;
  const std::string saved = Dir / "report.txt";
  files.PushAnswer(saved);
  results.Save();
  EXPECT_EQ(test::ReadFileBytes(saved), "Locus: Adh NAlleles = 2\nPop  he\n Pop1  0.3750\n");
  ASSERT_EQ(files.Calls().size(), 1u);
  EXPECT_EQ(files.Calls()[0].Options.Title, "Save Results As");
  EXPECT_EQ(files.Calls()[0].Options.InitialDir, Dir.Path().string());
  // An existing file is overwritten only after Yes.
  results.SetText("changed\n");
  // Save asks for the path first and then for the confirmation, so both answers are queued before
  // the call.
  files.PushAnswer(saved);
  Dialogs.PushReply(mrNo);
  results.Save();
  EXPECT_EQ(Dialogs.Shown().back().Msg, "Overwrite the existing file?");
  EXPECT_EQ(Dialogs.Shown().back().Caption, "Confirm File Overwrite");
  EXPECT_NE(test::ReadFileBytes(saved), "changed\n");
  files.PushAnswer(saved);
  Dialogs.PushReply(mrYes);
  results.Save();
  EXPECT_EQ(test::ReadFileBytes(saved), "changed\n");
  // A folder that cannot take the file.
  files.PushAnswer(Dir / "no/such/report.txt");
  results.Save();
  // Only the start is compared, because the reason that follows can vary.
  EXPECT_EQ(Dialogs.Shown().back().Msg.rfind("Oh no! An error occurred when saving the results file to disk: ", 0), 0u);

  // A known text on the clipboard shows that copying a blank report leaves it untouched.
  QApplication::clipboard()->setText("before");
  results.SetText("   \n");
  results.Copy();
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "before");
  results.SetText("Results\n Gst :  0.04521");
  results.Copy();
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "Results\n Gst :  0.04521");

  // Printing to a PDF file: pdftotext reads the report back.
  const std::string pdf = Dir / "report.pdf";
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(pdf));
  results.PrintTo(printer);
  std::string out, err;
  // The final dash sends the extracted text to standard output, which is captured in out. Label
  // and number are then searched for separately, as the spacing between them may change in
  // extraction.
  ASSERT_EQ(test::RunProgram({"/usr/bin/pdftotext", "-layout", pdf, "-"}, out, err, Dir / "pdftotext.err"), 0) << err;
  EXPECT_NE(out.find("Gst :"), std::string::npos) << out;
  EXPECT_NE(out.find("0.04521"), std::string::npos) << out;
}

// Screenshots for looking at under Xvfb:
//   ZOVA_SCREENSHOT_DIR=/tmp/shots QT_QPA_PLATFORM=xcb xvfb-run -a tests/explorers_ui/test_explorers_ui (one line)
//     --gtest_also_run_disabled_tests --gtest_filter='*AlleleFreqWindow*Screenshot*'
TEST_F(AlleleFreqWindow, DISABLED_Screenshots) {
  const char* dir = std::getenv("ZOVA_SCREENSHOT_DIR");
  ASSERT_NE(dir, nullptr);
  ASSERT_NE(Open(GenotypeFile), nullptr);
  Form->resize(640, 260);
  Form->show();
  QApplication::processEvents();
  Form->Grid->grab().save(QString::fromStdString(std::string(dir) + "/allele_grid.png"));
  Form->grab().save(QString::fromStdString(std::string(dir) + "/allele_window.png"));
  // The dialogs have Form as parent but live on the stack. They are destroyed when the test body
  // ends, before TearDown deletes Form, so the parent never deletes them. They are shown rather
  // than executed, which keeps the modal runner out of it.
  TOneLocusOnePopDlg one(Form);
  one.show();
  QApplication::processEvents();
  one.grab().save(QString::fromStdString(std::string(dir) + "/allele_dlg_within.png"));
  TOneLocusMultiPopDlg among(Form);
  among.show();
  QApplication::processEvents();
  among.grab().save(QString::fromStdString(std::string(dir) + "/allele_dlg_among.png"));
  TMultiLocusMultiPopDlg multi(Form);
  multi.show();
  QApplication::processEvents();
  multi.grab().save(QString::fromStdString(std::string(dir) + "/allele_dlg_multi.png"));
  TAlleleFreqResultsForm results(Form);
  // The report is built straight from the window's state, without a dialog, using the default
  // choices plus both frequency options.
  results.SetText([&] {
    std::string text;
    TOneLocusOnePopChoices all;
    all.AlleleFreq = true;
    all.MeanAlleleFreq = true;
    for (const auto& l : Form->State().OneLocusOnePopReport(all)) text += l + "\n";
    return text;
  }());
  results.show();
  QApplication::processEvents();
  results.grab().save(QString::fromStdString(std::string(dir) + "/allele_results.png"));
}

}  // namespace
}  // namespace zova

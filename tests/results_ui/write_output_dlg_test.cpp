/*
 * Checks how the output format dialog turns the chosen format, target and fields into an export
 * kind and a file name, and when it refuses or asks first. Most tests own a dialog:
 * PrepareToPrompt() sets it up, the widgets are changed, OK or Cancel is triggered and
 * ResultKind() gives the outcome. The last test goes through PromptUserWriteOutput and the shared
 * WriteOutputDlg() instead, with a timer acting as the user.
 */
#include "results/ui/write_output_dlg.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <fstream>

#include "common/file_utils.h"
#include "platform/recording_dialogs.h"
#include "results/tables/output_choice.h"
#include "scratch_dir.h"

namespace zova {
namespace {

// Finds a choice by the start of its text, so the tests do not depend on its position in the list.
// The first match counts; -1 means that no choice starts with the prefix.
int ChoiceIndex(const TWriteOutputDlg& Dlg, const std::string& Prefix) {
  const auto& items = Dlg.Choices().Items();
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].rfind(Prefix, 0) == 0) return static_cast<int>(i);
  return -1;
}

// Directory and FileName are used only when SaveToDisk is set.
struct TPrompt {
  const char* Choice;  // prefix of the choice text
  bool SaveToDisk;
  std::string Directory;
  std::string FileName;
};

// Shows the dialog, makes the choices and presses OK; the kind and file name
// it gives.
TExportType Prompt(TWriteOutputDlg& Dlg, const TPrompt& P, std::string& FileName) {
  // FileName goes in as the proposed name and is passed again to ResultKind(), which puts the
  // final name there.
  Dlg.PrepareToPrompt(FileName, true, EXnone);
  Dlg.show();
  (P.SaveToDisk ? Dlg.SaveToDiskRadioBtn : Dlg.DisplayOnlyBtn)->click();
  if (P.SaveToDisk) {
    Dlg.selDirectory->setText(QString::fromStdString(P.Directory));
    Dlg.selFilename->setText(QString::fromStdString(P.FileName));
  }
  // Choosing the format gives the file name its extension.
  Dlg.ChoiceButton(ChoiceIndex(Dlg, P.Choice))->click();
  Dlg.OkAction->trigger();
  return Dlg.ResultKind(FileName);
}

TEST(WriteOutputDlg, KindsAndFileNamesOfTheChoices) {
  test::TTempDir dir;
  const std::string folder = dir.Path().string();
  // Clears what earlier runs left, because the numbering of the result files below is expected to
  // start at 0.
  RemoveResultsTempFolder();
  const struct {
    TPrompt P;
    TExportType Kind;
    std::string FileName;  // "<temp>" for the results folder
  } cases[] = {
      {{"CSV", false, "", ""}, EXcsvDisp, "<temp>ZOVA-result0.csv"},
      {{"CSV", false, "", ""}, EXcsvDisp, "<temp>ZOVA-result1.csv"},
      {{"TXT", false, "", ""}, EXtext, "passed.txt"},
      {{"XLSX", true, folder + "/", "out"}, EXexcelXmlSave, folder + "/out.xlsx"},
      {{"CSV", true, folder, "a.csv"}, EXcsvSave, folder + "/a.csv"},
      {{"ODS", true, folder, "b.xlsx"}, EXodsSave, folder + "/b.ods"},
  };
  // Each case has a new dialog, so the step from result0 to result1 cannot come from a counter
  // inside one dialog. Saving also shows that a folder with or without a final slash gives the
  // same form of path, and that b.xlsx becomes b.ods.
  for (const auto& c : cases) {
    TScopedRecordingDialogs dialogs;
    TWriteOutputDlg dlg;
    std::string fileName = "passed.txt";
    EXPECT_EQ(Prompt(dlg, c.P, fileName), c.Kind) << c.P.Choice;
    const std::string expected =
        c.FileName.rfind("<temp>", 0) == 0 ? ResultsTempFolder() + c.FileName.substr(6) : c.FileName;
    EXPECT_EQ(fileName, expected) << c.P.Choice;
    EXPECT_TRUE(dialogs.Shown().empty());
  }
  RemoveResultsTempFolder();
}

TEST(WriteOutputDlg, ChoosingAFormatRenamesTheFileAndMarksBadFields) {
  test::TTempDir dir;
  TWriteOutputDlg dlg;
  dlg.PrepareToPrompt("", true, EXexcelXmlSave);
  dlg.show();
  EXPECT_TRUE(dlg.SaveToDiskRadioBtn->isChecked());
  EXPECT_TRUE(dlg.FilenamePanel->isEnabled());
  // The old extension is replaced, not extended: results.txt becomes results.csv. An empty name
  // gets the default name Result instead.
  dlg.selFilename->setText("results.txt");
  dlg.ChoiceButton(ChoiceIndex(dlg, "CSV"))->click();
  EXPECT_EQ(dlg.selFilename->text().toStdString(), "results.csv");
  dlg.selFilename->clear();
  dlg.ChoiceButton(ChoiceIndex(dlg, "ODS"))->click();
  EXPECT_EQ(dlg.selFilename->text().toStdString(), "Result.ods");

  // A name needs a part before the dot, an extension and no colon, so ".xls", "ab" and "a:b.csv"
  // are marked. An empty directory is not marked here, although OK refuses it.
  const struct {
    std::string Directory, FileName;
    bool BadDirectory, BadName;
  } cases[] = {
      {dir.Path().string(), "a.x", false, false}, {dir.Path().string(), ".xls", false, true},
      {dir.Path().string(), "ab", false, true},   {dir.Path().string(), "a:b.csv", false, true},
      {dir / "none", "a.csv", true, false},       {"", "a.csv", false, false},
  };
  for (const auto& c : cases) {
    dlg.selDirectory->setText(QString::fromStdString(c.Directory));
    dlg.selFilename->setText(QString::fromStdString(c.FileName));
    dlg.CheckFileFields();
    EXPECT_EQ(dlg.DirectoryMarkedBad(), c.BadDirectory) << c.FileName;
    EXPECT_EQ(dlg.FileNameMarkedBad(), c.BadName) << c.FileName;
    EXPECT_EQ(dlg.selFilename->palette().color(QPalette::Text), c.BadName ? QColor(Qt::red) : QColor(Qt::black));
  }
  // Displaying needs no file: the fields are off.
  dlg.DisplayOnlyBtn->click();
  EXPECT_FALSE(dlg.FilenamePanel->isEnabled());
  EXPECT_FALSE(dlg.FileNameMarkedBad());
  dlg.reject();
}

TEST(WriteOutputDlg, OkRefusesMissingFieldsAndAsksBeforeOverwriting) {
  test::TTempDir dir;
  const std::string existing = dir / "taken.csv";
  // The temporary stream is closed at the end of the statement, so the file is on disk before the
  // dialog looks for it.
  std::ofstream(existing) << "x";
  const struct {
    std::string Directory, FileName;
    TModalResult Reply;
    const char* Message;
    bool Accepted;
  } cases[] = {
      {dir.Path().string(), "  ", mrNone, "Please provide a valid filename for writing the results", false},
      {"", "a.csv", mrNone, "Please provide a valid directory for writing the results", false},
      {dir / "missing", "a.csv", mrNone, "Please provide a valid directory for writing the results", false},
      {dir.Path().string(), "taken.csv", mrNo, "A file by this name already exists.\nWould you like to overwrite it?",
       false},
      {dir.Path().string(), "taken.csv", mrYes, "A file by this name already exists.\nWould you like to overwrite it?",
       true},
      {dir.Path().string() + "/", " new.csv ", mrNone, nullptr, true},
  };
  for (const auto& c : cases) {
    TScopedRecordingDialogs dialogs;
    // A reply is queued only for the overwrite question; the plain refusals need no choice between
    // yes and no.
    if (c.Reply != mrNone) dialogs.PushReply(c.Reply);
    TWriteOutputDlg dlg;
    dlg.PrepareToPrompt("", true, EXcsvSave);
    dlg.show();
    dlg.selDirectory->setText(QString::fromStdString(c.Directory));
    dlg.selFilename->setText(QString::fromStdString(c.FileName));
    dlg.OkAction->trigger();
    // A refused OK leaves the dialog open, so the user can correct the fields.
    EXPECT_EQ(dlg.isVisible(), !c.Accepted) << c.FileName;
    if (c.Message) {
      ASSERT_EQ(dialogs.Shown().size(), 1u) << c.FileName;
      EXPECT_EQ(dialogs.Shown()[0].Msg, c.Message);
    } else {
      EXPECT_TRUE(dialogs.Shown().empty());
      EXPECT_EQ(dlg.selFilename->text().toStdString(), "new.csv");  // trimmed
    }
    dlg.hide();
  }
}

TEST(WriteOutputDlg, FewerThanFiveChoicesShowTheFirstAndSitesCanBeHidden) {
  TWriteOutputDlg dlg;
  // Removing the text choice shortens the list. The dialog then checks the first entry, although
  // CSV is asked for below.
  dlg.Disallow(EXtext);
  std::string fileName;
  dlg.PrepareToPrompt(fileName, false, EXcsvDisp);
  dlg.show();
  EXPECT_TRUE(dlg.ChoiceButton(0)->isChecked());
  EXPECT_EQ(dlg.ChoiceButton(0)->text().toStdString(), "XLSX: MS Excel workbook (2007+)");
  EXPECT_TRUE(dlg.SitesPanel->isVisible());
  EXPECT_TRUE(dlg.GetIsUseAllSites());
  dlg.hide();
  // The second argument hides the panel for sites; with false above it was visible.
  dlg.PrepareToPrompt(fileName, true, EXnone);
  dlg.show();
  EXPECT_FALSE(dlg.SitesPanel->isVisible());
  // Cancel gives nothing and keeps the name.
  dlg.CancelAction->trigger();
  fileName = "kept";
  EXPECT_EQ(dlg.ResultKind(fileName), EXnone);
  EXPECT_EQ(fileName, "kept");
  // EXInvalid is rejected with an exception, unlike EXnone, which stands for no preference.
  EXPECT_THROW(dlg.PrepareToPrompt(fileName, true, EXInvalid), std::exception);
}

TEST(WriteOutputDlg, APassedFileNameFillsTheFieldsAsText) {
  test::TTempDir dir;
  TWriteOutputDlg dlg;
  dlg.PrepareToPrompt(dir / "data_model_selection.xlsx", true, EXnone);
  // With EXnone the dialog starts on text, so the passed .xlsx name is shown as .txt.
  EXPECT_EQ(dlg.selFilename->text().toStdString(), "data_model_selection.txt");
  EXPECT_EQ(dlg.selDirectory->text().toStdString(), WithSlash(dir.Path().string()));
  EXPECT_EQ(dlg.windowTitle().toStdString(), "Z12: Select Output Format");
  // Shown to display a workbook, the name (greyed) carries the workbook's
  // extension, not the text file's.
  dlg.DisplayOnlyBtn->setChecked(true);
  dlg.ChoiceButton(ChoiceIndex(dlg, "XLSX"))->click();
  dlg.show();
  EXPECT_FALSE(dlg.selFilename->isEnabled());
  EXPECT_EQ(dlg.selFilename->text().toStdString(), "data_model_selection.xlsx");
}

// A run that ends while the user answers another dialog (another analysis's
// options, a refusal box) asks for its output once that dialog is answered:
// opened over it, "Select Output Format" hid it and took its input. A
// please-wait window, modal but waiting for no answer, is not waited for.
TEST(WriteOutputDlg, ARunsOutputQuestionWaitsForTheDialogTheUserIsAnswering) {
  TScopedRecordingDialogs dialogs;
  for (const bool pleaseWait : {false, true}) {
    QDialog open;
    // The object name is what sets this window apart; both rounds use the same kind of modal
    // dialog.
    if (pleaseWait) open.setObjectName(QStringLiteral("PleaseWaitDlg"));
    open.setModal(true);
    open.show();
    // Without an active modal window there would be nothing to wait for, and the round would prove
    // nothing.
    ASSERT_EQ(QApplication::activeModalWidget(), &open);
    bool shownWhileOpen = false;
    // Starts as true so that the round with the ordinary dialog fails if the question is not shown
    // at all.
    bool openWhenShown = true;
    // PromptUserWriteOutput returns only after an answer, so the user's part has to come from a
    // timer that fires while it waits.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
      // Looks at both windows before answering the first. In the ordinary round the first tick
      // closes the open dialog, and a tick that finds the question visible rejects it; in the
      // please-wait round that window stays open throughout.
      shownWhileOpen = shownWhileOpen || (open.isVisible() && WriteOutputDlg().isVisible());
      if (!pleaseWait) open.reject();
      if (WriteOutputDlg().isVisible()) {
        openWhenShown = open.isVisible();
        WriteOutputDlg().reject();
      }
    });
    // The timer repeats every 300 ms, so a question that appears after the first tick is still
    // answered by a later one.
    answer.start(300);
    std::string file = "out.txt";
    EXPECT_EQ(PromptUserWriteOutput(file, true, EXnone), EXnone);
    answer.stop();
    EXPECT_EQ(shownWhileOpen, pleaseWait) << pleaseWait;
    EXPECT_EQ(openWhenShown, pleaseWait) << pleaseWait;
  }
}

}  // namespace
}  // namespace zova

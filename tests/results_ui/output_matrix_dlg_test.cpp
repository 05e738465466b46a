/*
 * Checks that the export options dialog keeps its controls in step with each other, what it
 * returns after OK, and how it refuses a worksheet that cannot hold the pairs. The tests fill
 * dlg.Choices before show(), work the widgets and OkAction, then read the widgets, the result or
 * the choices. Replies to message boxes are queued before OK is triggered.
 */
#include "results/ui/output_matrix_dlg.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <filesystem>

#include "common/private_files.h"
#include "data/input_dist_data.h"
#include "platform/recording_dialogs.h"
#include "results/tables/output_choice.h"

namespace zova {
namespace {

TEST(OutputMatrixDlg, ControlsFollowTheRulesAsTheUserChanges) {
  // The choices an earlier OK stored would be shown instead of the defaults.
  std::filesystem::remove(GetPrivateOutputFile("Private/Ini/ZOVASessionFile.ini"));
  TOutputMatrixDlg dlg;
  EXPECT_EQ(dlg.windowTitle().toStdString(), "Z12: Distance Data Export Options");
  dlg.Choices.RowCount = dlg.Choices.ColCount = 6;
  dlg.Choices.Precision = 4;
  dlg.SetAllowStandardError(true);
  dlg.Choices.SetExportToText();
  dlg.show();
  EXPECT_EQ(dlg.OutputFormatComboBox->currentText().toStdString(), "Unformatted text");
  EXPECT_EQ(dlg.PrecisionSE->value(), 4);
  EXPECT_TRUE(dlg.StdErrBtn->isChecked());
  EXPECT_TRUE(dlg.MatrixFormatComboBx->isEnabled());
  EXPECT_EQ(dlg.MatrixSideComboBx->currentText().toStdString(), "Lower-left");

  // This format exists only as a matrix, so the type is forced to Matrix and locked. Changing to
  // CSV unlocks it.
  dlg.OutputFormatComboBox->setCurrentText("ZOVA format");
  EXPECT_EQ(dlg.TypeCombo->currentText().toStdString(), "Matrix");
  EXPECT_FALSE(dlg.TypeCombo->isEnabled());
  EXPECT_FALSE(dlg.ExportTypeLabel->isEnabled());
  dlg.OutputFormatComboBox->setCurrentText("CSV: Comma-Separated-Values");
  EXPECT_TRUE(dlg.TypeCombo->isEnabled());
  // A column of pairs has no triangle and no matrix layout to choose, so both boxes go off.
  dlg.TypeCombo->setCurrentText("Column");
  EXPECT_FALSE(dlg.MatrixSideComboBx->isEnabled());
  EXPECT_FALSE(dlg.MatrixFormatComboBx->isEnabled());
  dlg.DistancesBtn->click();
  // Back on Matrix the layout box stays off, because only distances are chosen now. It was on at
  // the start, when the standard errors were chosen too.
  dlg.TypeCombo->setCurrentText("Matrix");
  EXPECT_FALSE(dlg.MatrixFormatComboBx->isEnabled());

  dlg.PrecisionSE->setValue(3);
  dlg.OkAction->trigger();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  const auto options = dlg.GetExportOptions();
  EXPECT_EQ(options->OutputFormat, ExportCSV);
  EXPECT_EQ(options->Precision, 3);
  EXPECT_FALSE(options->IsStdErr);
  // Equals the six columns set at the top.
  EXPECT_EQ(options->ColsPerBlock, 6);
  RemoveResultsTempFolder();
}

// SetAllowStandardError is not called here, so the dialog has to fall back to distances alone.
TEST(OutputMatrixDlg, WithoutStandardErrorsTheirChoiceIsOff) {
  TOutputMatrixDlg dlg;
  dlg.Choices.RowCount = dlg.Choices.ColCount = 4;
  dlg.show();
  EXPECT_FALSE(dlg.StdErrBtn->isEnabled());
  EXPECT_TRUE(dlg.DistancesBtn->isChecked());
  EXPECT_FALSE(dlg.MatrixFormatComboBx->isEnabled());
  dlg.reject();
}

TEST(OutputMatrixDlg, AWorkbookTooSmallForThePairsIsRefusedWithTheCsvOffer) {
  const struct {
    TModalResult Reply;
    bool Accepted;
    TOutputFileType Format;
  } cases[] = {{mrYes, true, ExportCSV}, {mrNo, false, ExportExelXML}};
  for (const auto& c : cases) {
    TScopedRecordingDialogs dialogs;
    dialogs.PushReply(c.Reply);
    TOutputMatrixDlg dlg;
    // 1500 * 1499 / 2 = 1,124,250 pairs, more than the 1,048,576 rows of the sheet.
    dlg.Choices.RowCount = dlg.Choices.ColCount = 1500;
    dlg.Choices.SetExportToXL();  // a list of pairs: 1,124,250 rows
    dlg.show();
    dlg.OkAction->trigger();
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].Msg,
              "ZOVA has a limit of 1,048,576 rows for worksheets of this format and your data exceed this limit.\n"
              "Would you like to export the data in CSV format instead, so that nothing is lost?");
    // Yes switches the format to CSV and finishes the dialog. No leaves it open with the Excel
    // format, so the user can choose again.
    EXPECT_EQ(dlg.isVisible(), !c.Accepted);
    EXPECT_EQ(dlg.Choices.SelectedFormat(), c.Format);
    dlg.hide();
  }
  // 1,024 taxa as pairs fit.
  TScopedRecordingDialogs dialogs;
  TOutputMatrixDlg dlg;
  // 1024 * 1023 / 2 = 523,776 pairs, about half the limit, so OK must go through without a
  // question.
  dlg.Choices.RowCount = dlg.Choices.ColCount = 1024;
  dlg.Choices.SetExportToXL();
  dlg.show();
  dlg.OkAction->trigger();
  EXPECT_TRUE(dialogs.Shown().empty());
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace zova

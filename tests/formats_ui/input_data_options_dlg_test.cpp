/*
 * Drives the input options dialog through its widgets and actions, and the modal prompt that wraps
 * it, without a user. The first group creates the dialog directly, changes rows, buttons and
 * symbol edits, and reads the answers, the result code and the recorded messages. The second group
 * calls the blocking prompt, so a timer queued beforehand finds the open dialog and answers it.
 * The program has its own main because a QApplication must exist before the first widget is made.
 */
#include "formats/ui/input_data_options_dlg.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTimer>

#include "formats/input_options_prompt.h"
#include "platform/recording_dialogs.h"

namespace zova {
namespace {

TEST(InputDataOptionsDlg, StartsWithNucleotideDataAndTheDefaultSymbols) {
  TInputDataOptionsDlg dlg;
  EXPECT_EQ(dlg.windowTitle().toStdString(), "Z12: Input Data");
  EXPECT_EQ(dlg.DataTypeLBx->count(), 3);
  EXPECT_EQ(dlg.GetDataType(), snNucleotide);
  EXPECT_EQ(dlg.GetDataFormat(), snNoToken);
  EXPECT_EQ(dlg.GetMissSym(), '?');
  EXPECT_EQ(dlg.GetGapSym(), '-');
  EXPECT_EQ(dlg.GetIdenSym(), '.');
  // The layout button is already checked while disabled, so distance data have a layout as soon as
  // they are chosen. For nucleotide data the checked button has no effect: the format stays
  // snNoToken.
  EXPECT_FALSE(dlg.LowerLeftBtn->isEnabled());
  EXPECT_TRUE(dlg.GapSymEdit->isEnabled());
  EXPECT_TRUE(dlg.LowerLeftBtn->isChecked());
}

TEST(InputDataOptionsDlg, DistanceChoiceEnablesTheLayoutAndDisablesTheSymbols) {
  TInputDataOptionsDlg dlg;
  // The type follows the row number: row 1 is protein and row 2 distance. A change in the order of
  // the list breaks these tests.
  dlg.DataTypeLBx->setCurrentRow(2);
  EXPECT_EQ(dlg.GetDataType(), snDistance);
  EXPECT_TRUE(dlg.LowerLeftBtn->isEnabled());
  EXPECT_TRUE(dlg.UpperRightBtn->isEnabled());
  EXPECT_FALSE(dlg.MissingSymEdit->isEnabled());
  EXPECT_FALSE(dlg.GapSymEdit->isEnabled());
  EXPECT_FALSE(dlg.IdenticalSymEdit->isEnabled());
  EXPECT_EQ(dlg.GetDataFormat(), snLowerMatrix);
  dlg.UpperRightBtn->setChecked(true);
  EXPECT_EQ(dlg.GetDataFormat(), snUpperMatrix);
  // Distance data close with OK whatever the symbol edits hold.
  dlg.GapSymEdit->clear();
  dlg.OkAction->trigger();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  // OK has closed the dialog but the object still exists, so changing the row goes on updating
  // which widgets are enabled.
  dlg.DataTypeLBx->setCurrentRow(1);
  EXPECT_FALSE(dlg.LowerLeftBtn->isEnabled());
  EXPECT_TRUE(dlg.GapSymEdit->isEnabled());
}

TEST(InputDataOptionsDlg, HidingTheDistanceOptionLeavesTwoChoicesAndNoLayoutButtons) {
  TInputDataOptionsDlg dlg;
  dlg.HideDistDataOption();
  // isVisible is false for any child of a window that is not shown, so without this call the two
  // checks on the buttons would pass even if nothing had been hidden.
  dlg.show();
  EXPECT_EQ(dlg.DataTypeLBx->count(), 2);
  EXPECT_FALSE(dlg.LowerLeftBtn->isVisible());
  EXPECT_FALSE(dlg.UpperRightBtn->isVisible());
  dlg.hide();
}

TEST(InputDataOptionsDlg, OkRefusesBadSymbolsWithTheirMessageAndStaysOpen) {
  struct TCase {
    const char* Gap;
    const char* Missing;
    const char* Identical;
    const char* Message;  // empty when OK closes the dialog
  };
  // The letter A is refused as a gap symbol in either case, while N is accepted. A blank counts as
  // no symbol at all, and the message about equal symbols lists them in the order gap, missing,
  // identical.
  const TCase cases[] = {
      {"-", "?", ".", ""},
      {"N", "?", ".", ""},
      {"a", "?", ".", "Invalid alignment gap symbol: a"},
      {"A", "?", ".", "Invalid alignment gap symbol: A"},
      {"-", "?", "?", "Three symbols must be different: -,?,?"},
      {"-", " ", ".", "Please provide a missing data symbol"},
      {"", "?", ".", "Please provide a gap symbol"},
      {"-", "?", "", "Please provide an identical data symbol"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Gap) + c.Missing + c.Identical);
    TScopedRecordingDialogs dialogs;
    TInputDataOptionsDlg dlg;
    dlg.GapSymEdit->setText(QString::fromLatin1(c.Gap));
    dlg.MissingSymEdit->setText(QString::fromLatin1(c.Missing));
    dlg.IdenticalSymEdit->setText(QString::fromLatin1(c.Identical));
    // Gives the result a known starting value, so Rejected afterwards means that OK did not accept
    // the dialog.
    dlg.setResult(QDialog::Rejected);
    dlg.OkAction->trigger();
    const auto shown = dialogs.Shown();
    if (std::string(c.Message).empty()) {
      EXPECT_EQ(dlg.result(), QDialog::Accepted);
      EXPECT_TRUE(shown.empty());
    } else {
      EXPECT_EQ(dlg.result(), QDialog::Rejected);
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].Msg, c.Message);
    }
  }
}

TEST(InputDataOptionsDlg, HelpOpensThePageOfItsContext) {
  TScopedRecordingDialogs dialogs;
  TInputDataOptionsDlg dlg;
  dlg.HelpAction->trigger();
  const auto shown = dialogs.Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Kind, TRecordedDialog::TKind::HelpKeyword);
  EXPECT_EQ(shown[0].Msg, MapHelpContextToKeyword(TInputDataOptionsDlg::HelpContext));
}

// The prompt shows the dialog modally; a timer answers it like a user.
TEST(QtInputOptionsPrompt, ReturnsTheAnswersOnOkAndNothingOnCancel) {
  TQtInputOptionsPrompt prompt;
  TInputDataOptions options;
  // Queued before the prompt is called, because that call blocks until the dialog closes. The
  // timer fires in the dialog's own event loop, where the dialog is the active modal widget, and
  // the callback must close it for the prompt to return.
  QTimer::singleShot(0, [] {
    auto* dlg = qobject_cast<TInputDataOptionsDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->DataTypeLBx->count(), 2);  // no distance choice for sequence files
    dlg->DataTypeLBx->setCurrentRow(1);
    dlg->MissingSymEdit->setText(QStringLiteral("X"));
    dlg->OkAction->trigger();
  });
  ASSERT_TRUE(prompt.PromptInputDataOptions(options, false));
  EXPECT_EQ(options.DataType, snProtein);
  EXPECT_EQ(options.MissingSym, 'X');
  EXPECT_EQ(options.GapSym, '-');
  EXPECT_EQ(options.IdenticalSym, '.');
  EXPECT_EQ(options.DataFormat, snNoToken);

  // The next dialog starts from the last answers; cancel changes nothing.
  TInputDataOptions again;
  // The options object passed this time is new and still says nucleotide, yet the dialog opens
  // with protein and X. The last answers are therefore remembered apart from the caller's options,
  // which a cancel leaves untouched.
  QTimer::singleShot(0, [] {
    auto* dlg = qobject_cast<TInputDataOptionsDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->GetDataType(), snProtein);
    EXPECT_EQ(dlg->GetMissSym(), 'X');
    dlg->CancelAction->trigger();
  });
  EXPECT_FALSE(prompt.PromptInputDataOptions(again, false));
  EXPECT_EQ(again.DataType, snNucleotide);
}

TEST(QtInputOptionsPrompt, OffersDistanceDataWhenAllowed) {
  TQtInputOptionsPrompt prompt;
  TInputDataOptions options;
  QTimer::singleShot(0, [] {
    auto* dlg = qobject_cast<TInputDataOptionsDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    // Row 2 exists only because the prompt below is called with true; with false the list has two
    // rows.
    dlg->DataTypeLBx->setCurrentRow(2);
    dlg->UpperRightBtn->setChecked(true);
    dlg->OkAction->trigger();
  });
  ASSERT_TRUE(prompt.PromptInputDataOptions(options, true));
  EXPECT_EQ(options.DataType, snDistance);
  EXPECT_EQ(options.DataFormat, snUpperMatrix);
}

}  // namespace
}  // namespace zova

int main(int argc, char** argv) {
  // Has to come before the QApplication, which picks its platform plugin when it is constructed.
  // The offscreen plugin lets the dialogs open on a machine without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

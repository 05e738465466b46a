/*
 * Puts questions and messages to the user in two kinds of window. ShowCustomMessageDlg sets up a
 * modal question from a request, on the shared dialog or on one of its own, and DoCustomShowModal
 * fills it in, waits and turns the outcome into a modal result. Buttons and shortcuts meet in the
 * same two actions, so an answer takes one path whichever way it is given. The other window does
 * not block: its static functions build, place and show it and return at once, and a choice comes
 * back later through the handler.
 */
#include "platform_qt/zova_custom_msg_dlg.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>
#include <optional>

#include "platform_qt/command_dialog.h"
#include "platform_qt/qt_text.h"
#include "platform_qt/stay_in_front.h"
#include "platform_qt/window_title_fit.h"

namespace zova {

// ---- TZovaCustomMsgDlg ----

TZovaCustomMsgDlg::TZovaCustomMsgDlg(QWidget* Owner)
    : QDialog(Owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("ZovaCustomMsgDlg"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  auto* body = new QHBoxLayout();
  body->setContentsMargins(10, 10, 10, 5);
  IconImage = new QLabel(this);
  IconImage->setObjectName(QStringLiteral("IconImage"));
  IconImage->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
  IconImage->setFixedWidth(48);
  body->addWidget(IconImage);
  auto* right = new QVBoxLayout();
  right->setSpacing(5);
  MessageLabel = new QLabel(this);
  MessageLabel->setObjectName(QStringLiteral("MessageLabel"));
  MessageLabel->setTextFormat(Qt::PlainText);
  MessageLabel->setWordWrap(true);
  MessageLabel->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  MessageLabel->setContentsMargins(5, 5, 5, 5);
  MessageLabel->setMinimumWidth(300);
  right->addWidget(MessageLabel, 1);
  CheckBox = new QCheckBox(this);
  CheckBox->setObjectName(QStringLiteral("CheckBox"));
  right->addWidget(CheckBox);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  CancelButton = new QPushButton(this);
  CancelButton->setObjectName(QStringLiteral("CancelButton"));
  CancelButton->setMinimumSize(115, 30);
  OkButton = new QPushButton(this);
  OkButton->setObjectName(QStringLiteral("OkButton"));
  OkButton->setMinimumSize(115, 30);
  OkButton->setDefault(true);
  buttons->addWidget(CancelButton);
  buttons->addWidget(OkButton);
  right->addLayout(buttons);
  body->addLayout(right, 1);
  outer->addLayout(body, 1);
  StatusBar = new QStatusBar(this);
  StatusBar->setSizeGripEnabled(false);
  outer->addWidget(StatusBar);

  OkAction = new QAction(QStringLiteral("&Ok"), this);
  OkAction->setObjectName(QStringLiteral("OkAction"));
  OkAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  // The action sits in no menu or toolbar, so the dialog itself has to hold it for its shortcut to
  // work.
  addAction(OkAction);
  CancelAction = new QAction(QStringLiteral("&Cancel"), this);
  CancelAction->setObjectName(QStringLiteral("CancelAction"));
  CancelAction->setShortcut(QKeySequence(Qt::Key_Escape));
  addAction(CancelAction);
  connect(OkAction, &QAction::triggered, this, [this] { OkActionExecute(); });
  connect(CancelAction, &QAction::triggered, this, [this] { CancelActionExecute(); });
  connect(OkButton, &QPushButton::clicked, OkAction, &QAction::trigger);
  connect(CancelButton, &QPushButton::clicked, CancelAction, &QAction::trigger);
  // Needed for the first faces: SetUsingYesNoButtons returns early while the mode is unchanged, so
  // a dialog left in OK/Cancel mode would otherwise have blank buttons.
  UpdateFaces();
}

void TZovaCustomMsgDlg::SetUsingYesNoButtons(bool Value) {
  if (Value == FUsingYesNo) return;
  FUsingYesNo = Value;
  UpdateFaces();
}

void TZovaCustomMsgDlg::SetToUseCloseZovaButtons(bool Value) {
  FCloseZova = Value;
  UpdateFaces();
}

// The closing face replaces the text of the confirming button alone. With both modes on, the
// buttons read "Close ZOVA" and "&No" beside the question picture, and the result is still mrYes
// or mrNo.
void TZovaCustomMsgDlg::UpdateFaces() {
  // The pictures of the design become the button texts.
  if (FCloseZova)
    OkButton->setText(QStringLiteral("Close ZOVA"));
  else
    OkButton->setText(FUsingYesNo ? QStringLiteral("&Yes") : QStringLiteral("&Ok"));
  CancelButton->setText(FUsingYesNo ? QStringLiteral("&No") : QStringLiteral("&Cancel"));
  const QStyle::StandardPixmap icon = FUsingYesNo ? QStyle::SP_MessageBoxQuestion : QStyle::SP_MessageBoxInformation;
  IconImage->setPixmap(style()->standardIcon(icon).pixmap(40, 40));
}

bool TZovaCustomMsgDlg::IsChecked() const { return CheckBox->isChecked(); }
void TZovaCustomMsgDlg::SetIsChecked(bool Value) { CheckBox->setChecked(Value); }

void TZovaCustomMsgDlg::OkActionExecute() {
  // Set before done, so that closeEvent can tell an answer from a plain close and leaves the
  // chosen result alone.
  FButtonPressed = true;
  done(FUsingYesNo ? mrYes : mrOk);
}

void TZovaCustomMsgDlg::CancelActionExecute() {
  FButtonPressed = true;
  done(FUsingYesNo ? mrNo : mrAbort);
}

// The inherited reject would end with QDialog::Rejected, which stands for no button here; this one
// ends with the code of the cancelling button in the current mode.
void TZovaCustomMsgDlg::reject() {
  // Escape and the close box count as Cancel.
  done(FUsingYesNo ? mrNo : mrAbort);
}

void TZovaCustomMsgDlg::closeEvent(QCloseEvent* Event) {
  if (!FButtonPressed) setResult(FUsingYesNo ? mrNo : mrAbort);
  QDialog::closeEvent(Event);
}

TModalResult TZovaCustomMsgDlg::DoCustomShowModal(const std::string& Caption, const std::string& CheckText,
                                                  const std::string& Msg, int32_t HelpContext, bool& CheckState) {
  // The dialog is used again and again, so the flag of the last answer must not carry over into
  // this question.
  FButtonPressed = false;
  // A question without a caption is titled like the program's message boxes.
  setWindowTitle(Caption.empty() ? QGuiApplication::applicationDisplayName() : ToQString(Caption));
  MessageLabel->setText(QStringLiteral(" ") + ToQString(Msg));
  CheckBox->setText(ToQString(CheckText));
  CheckBox->setChecked(CheckState);
  setProperty("HelpContext", HelpContext);
  FitTitle(*this);
  // The one dialog serves every question: its layout still holds the sizes
  // of the last one while it is hidden, so it is measured afresh.
  layout()->invalidate();
  layout()->activate();
  adjustSize();
  int result = QDialog::Rejected;
  // Gone with the window it was made over while it waited: not answered.
  if (!RunCommandDialog(this, &result)) return mrCancel;
  // Read back whichever button ended the question, so a cancelled question can change CheckState
  // too. The early return above leaves it as the caller passed it, and touches no member because
  // the dialog may be gone.
  CheckState = CheckBox->isChecked();
  // Rejected is the value result started with and belongs to neither button. It becomes the
  // cancelling code of the current mode: 7 (No) with Yes/No buttons, otherwise 3 (abort).
  if (result == QDialog::Rejected) return FUsingYesNo ? mrNo : mrAbort;
  return result;
}

TZovaCustomMsgDlg* ZovaCustomMsgDlg() {
  // The dialog is a child of the window that was active when it was made and is deleted with it.
  // The guarded pointer then turns null and the next call makes a new dialog; a plain pointer
  // would dangle.
  static QPointer<TZovaCustomMsgDlg> dialog;
  if (!dialog) dialog = new TZovaCustomMsgDlg(QApplication::activeWindow());
  return dialog;
}

TModalResult ShowCustomMessageDlg(const TCheckDialogRequest& Request, bool& CheckState) {
  // The shared dialog waits for one answer at a time. A question asked while
  // it waits (a run that ends under the quit question asks whether to
  // compute branch lengths) gets a dialog of its own, over it: the shared
  // one, set up again and run again, put the second question's text in the
  // first one's place and returned at once, unanswered.
  TZovaCustomMsgDlg* dlg = ZovaCustomMsgDlg();
  // Kept in this scope so that a dialog of its own lives until the answer has been returned and is
  // destroyed with the function's locals.
  std::optional<TCommandDialog<TZovaCustomMsgDlg>> own;
  if (dlg->isVisible()) dlg = own.emplace(QApplication::activeWindow()).get();
  // Both modes are set for each request, also when they are off, because the shared dialog still
  // has the faces of the question before.
  dlg->SetUsingYesNoButtons(Request.UseYesNoButtons);
  // The closing face is chosen by the request's flag or by the message itself, when it is exactly
  // CloseZovaQuestion.
  dlg->SetToUseCloseZovaButtons(Request.UseCloseZovaFace || Request.Msg == CloseZovaQuestion);
  return dlg->DoCustomShowModal(Request.Caption, Request.CheckText, Request.Msg, Request.HelpCtx, CheckState);
}

// ---- TNonModalMessageDlg ----

TNonModalMessageDlg::TNonModalMessageDlg() : QDialog(nullptr, Qt::Tool) {
  setObjectName(QStringLiteral("NonModalMessageDlg"));
  SetStayInFront(*this, true);
  // Closing deletes the window, so an instance has to come from new, as in the two static
  // functions, and a pointer to it is good only until it closes.
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  MessageLabel = new QLabel(this);
  MessageLabel->setObjectName(QStringLiteral("MessageLabel"));
  MessageLabel->setTextFormat(Qt::PlainText);
  MessageLabel->setWordWrap(true);
  MessageLabel->setContentsMargins(10, 10, 10, 10);
  layout->addWidget(MessageLabel, 1);
  BottomPanel = new QWidget(this);
  BottomPanel->setObjectName(QStringLiteral("BottomPanel"));
  auto* bottom = new QHBoxLayout(BottomPanel);
  bottom->setContentsMargins(0, 0, 0, 0);
  bottom->addStretch(1);
  OkButton = new QPushButton(QStringLiteral("&Ok"), BottomPanel);
  OkButton->setObjectName(QStringLiteral("OkButton"));
  bottom->addWidget(OkButton);
  bottom->addStretch(1);
  layout->addWidget(BottomPanel);
  OkAction = new QAction(this);
  OkAction->setObjectName(QStringLiteral("OkAction"));
  OkAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
  addAction(OkAction);
  connect(OkAction, &QAction::triggered, this, &QDialog::close);
  connect(OkButton, &QPushButton::clicked, OkAction, &QAction::trigger);
  DeveloperAction = new QAction(this);
  DeveloperAction->setObjectName(QStringLiteral("DeveloperAction"));
  DeveloperAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
  addAction(DeveloperAction);
  connect(DeveloperAction, &QAction::triggered, this, [this] {
    // Read before the message is shown, since the message window would itself become the active
    // one.
    QWidget* active = QApplication::activeWindow();
    const QString text = QStringLiteral("ok action enabled = %1 \n active form = %2")
                             .arg(OkAction->isEnabled() ? QStringLiteral("True") : QStringLiteral("False"),
                                  active ? active->objectName() : QStringLiteral("nil"));
    Dialogs().ShowMessage(text.toStdString());
  });
}

TNonModalMessageDlg* TNonModalMessageDlg::ShowNonModalMessage(const std::string& Msg, const std::string& Caption,
                                                              const QPoint& Position) {
  auto* dlg = new TNonModalMessageDlg();
  dlg->setWindowTitle(ToQString(Caption));
  dlg->MessageLabel->setText(ToQString(Msg));
  dlg->move(Position);
  dlg->show();
  // The width stays and the height becomes the two hints plus 50: a panel of 30 and a label of 60
  // give 140.
  dlg->resize(dlg->width(), dlg->BottomPanel->sizeHint().height() + dlg->MessageLabel->sizeHint().height() + 50);
  return dlg;
}

TNonModalMessageDlg* TNonModalMessageDlg::ShowNonModalQuestionDlg(const std::vector<std::string>& Choices,
                                                                  const std::string& Caption, const std::string& Msg,
                                                                  const QPoint& Position, TAnswerHandler Handler) {
  auto* dlg = new TNonModalMessageDlg();
  dlg->setWindowTitle(ToQString(Caption));
  dlg->MessageLabel->setText(ToQString(Msg));
  dlg->MessageLabel->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  // Done before show, so that the window first appears with its choice buttons and the minimum
  // width they need.
  dlg->SetChoices(Choices, std::move(Handler));
  dlg->move(Position);
  dlg->show();
  dlg->resize(dlg->width(), dlg->BottomPanel->sizeHint().height() + dlg->MessageLabel->sizeHint().height() + 50);
  return dlg;
}

void TNonModalMessageDlg::SetChoices(const std::vector<std::string>& Choices, TAnswerHandler Handler) {
  // Hidden, not deleted: OkButton stays a valid pointer, and OkAction can still close the window
  // by its shortcut. Closing that way does not run the handler and leaves ClickedButton at 0,
  // which is also the index of the first choice, so only the handler tells that a choice was made.
  OkButton->hide();
  // The row is emptied of its stretches and the OK button's item. Deleting a layout item does not
  // delete the widget in it.
  auto* bottom = static_cast<QHBoxLayout*>(BottomPanel->layout());
  while (QLayoutItem* item = bottom->takeAt(0)) delete item;
  bottom->setSpacing(20);
  bottom->setContentsMargins(10, 0, 10, 0);
  const QFontMetrics metrics(font());
  // x adds up the width of the row: the left margin of 10, then each button with the spacing of
  // 20. Buttons of 80 and 100 give 10 + 100 + 120 = 230, and with the right margin a minimum width
  // of 240.
  int x = 10;
  for (const std::string& choice : Choices) {
    auto* button = new QPushButton(ToQString(choice), BottomPanel);
    button->setObjectName(QStringLiteral("ChoiceButton%1").arg(ChoiceButtons.size()));
    // A long choice gets its text width plus 10 when the style's own hint is narrower, so the text
    // is not cut off.
    const int width = std::max(metrics.horizontalAdvance(button->text()) + 10, button->sizeHint().width());
    button->setFixedWidth(width);
    bottom->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this, button] { ChoiceClick(button); });
    ChoiceButtons.push_back(button);
    x += width + 20;
  }
  bottom->addStretch(1);
  FHandler = std::move(Handler);
  setMinimumWidth(x + 10);
}

void TNonModalMessageDlg::ChoiceClick(QPushButton* Button) {
  const auto it = std::find(ChoiceButtons.begin(), ChoiceButtons.end(), Button);
  // The index follows the order of Choices. Buttons are compared by pointer, so two choices with
  // the same text still give different indexes; a button not in the list gives -1.
  FClickedButton = it == ChoiceButtons.end() ? -1 : static_cast<int32_t>(it - ChoiceButtons.begin());
  // Runs before close, while the window still exists and FClickedButton is already set, so the
  // handler can ask Sender for the answer.
  if (FHandler) FHandler(this);
  close();
}

}  // namespace zova

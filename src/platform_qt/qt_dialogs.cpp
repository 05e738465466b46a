#include "platform_qt/qt_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/main_thread.h"
#include "platform_qt/command_dialog.h"
#include "platform_qt/help_key.h"
#include "platform_qt/qt_text.h"
#include "platform_qt/window_order.h"
#include "platform_qt/window_title_fit.h"
#include "platform_qt/zova_custom_msg_dlg.h"

namespace zova {
namespace {

QMessageBox::Icon IconOf(TMsgDlgType t) {
  switch (t) {
    case TMsgDlgType::mtWarning:
      return QMessageBox::Warning;
    case TMsgDlgType::mtError:
      return QMessageBox::Critical;
    case TMsgDlgType::mtInformation:
      return QMessageBox::Information;
    case TMsgDlgType::mtConfirmation:
      return QMessageBox::Question;
    case TMsgDlgType::mtCustom:
      return QMessageBox::NoIcon;
  }
  return QMessageBox::NoIcon;
}

QString DefaultCaption(TMsgDlgType t) {
  switch (t) {
    case TMsgDlgType::mtWarning:
      return QStringLiteral("Warning");
    case TMsgDlgType::mtError:
      return QStringLiteral("Error");
    case TMsgDlgType::mtInformation:
      return QStringLiteral("Information");
    case TMsgDlgType::mtConfirmation:
      return QStringLiteral("Confirm");
    case TMsgDlgType::mtCustom:
      return QApplication::applicationName();
  }
  return {};
}

struct TButtonMap {
  TMsgDlgBtn Btn;
  QMessageBox::StandardButton Std;
  TModalResult Result;
};

constexpr TButtonMap kButtons[] = {
    {mbYes, QMessageBox::Yes, mrYes},
    {mbNo, QMessageBox::No, mrNo},
    {mbOK, QMessageBox::Ok, mrOk},
    {mbCancel, QMessageBox::Cancel, mrCancel},
    {mbAbort, QMessageBox::Abort, mrAbort},
    {mbRetry, QMessageBox::Retry, mrRetry},
    {mbIgnore, QMessageBox::Ignore, mrIgnore},
    {mbAll, QMessageBox::YesToAll, mrAll},
    {mbNoToAll, QMessageBox::NoToAll, mrNoToAll},
    {mbYesToAll, QMessageBox::YesToAll, mrYesToAll},
    {mbHelp, QMessageBox::Help, mrNone},
    {mbClose, QMessageBox::Close, mrClose},
};

QPointer<QWidget>& ScopedOwner() {
  static QPointer<QWidget> owner;
  return owner;
}

// The window a new box serves: the one that asks (TDialogOwnerScope) while
// it shows, else the active window.
QWidget* BoxParent() {
  QWidget* owner = ScopedOwner().data();
  if (owner && owner->isVisible()) return owner;
  return QApplication::activeWindow();
}

// A box of the window that asks is about that window: shown while the
// user works in another, it brings that window up under it.
void NoteAskedAbout(QWidget& Box) {
  QWidget* owner = ScopedOwner().data();
  if (owner && Box.parentWidget() == owner) SetAskedAbout(Box, *owner);
}

TModalResult RunOnUiThread(const std::function<TModalResult()>& f) {
  TModalResult r = mrNone;
  MainThread().Synchronize([&] { r = f(); });
  return r;
}

}  // namespace

TDialogOwnerScope::TDialogOwnerScope(QWidget* Owner) : FPrevious(ScopedOwner().data()) { ScopedOwner() = Owner; }

TDialogOwnerScope::~TDialogOwnerScope() { ScopedOwner() = FPrevious.data(); }

// Every box shows its message as plain text: a message carries names taken
// from files and outside services, and Qt would take one that starts like
// markup as rich text with live links.
void TQtDialogs::ShowMessage(const std::string& Msg, const std::string& Caption) {
  RunOnUiThread([&] {
    TCommandDialog<QMessageBox> box(QMessageBox::NoIcon,
                                    Caption.empty() ? QApplication::applicationName() : ToQString(Caption),
                                    ToQString(Msg), QMessageBox::Ok, BoxParent());
    NoteAskedAbout(*box);
    box->setTextFormat(Qt::PlainText);
    FitTitle(*box);
    // A message has no answer, and nothing of the box is read after it.
    static_cast<void>(box.Run());
    return mrOk;
  });
}

TModalResult TQtDialogs::MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                                    int32_t HelpCtx, const std::string& Caption) {
  return RunOnUiThread([&] {
    TCommandDialog<QMessageBox> box(IconOf(DlgType), Caption.empty() ? DefaultCaption(DlgType) : ToQString(Caption),
                                    ToQString(Msg), QMessageBox::NoButton, BoxParent());
    NoteAskedAbout(*box);
    box->setTextFormat(Qt::PlainText);
    QMessageBox::StandardButtons std;
    for (const auto& m : kButtons)
      if (Buttons.Contains(m.Btn)) std |= m.Std;
    if (Buttons.Empty()) std |= QMessageBox::Ok;
    box->setStandardButtons(std);
    // F1 opens the page its Help button names, with the box still up (the
    // help window is then the box's, beside it).
    if (std.testFlag(QMessageBox::Help) && HelpCtx != 0) SetHelpContext(box.get(), HelpCtx);
    // Escape and the frame's close button answer with the box's "back out"
    // button. Qt finds one only among some sets of buttons (none for OK with
    // Help), and without one the box cannot be closed that way at all.
    for (QMessageBox::StandardButton escape : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Close,
                                               QMessageBox::Abort, QMessageBox::Ignore, QMessageBox::Ok}) {
      if (std.testFlag(escape)) {
        box->setEscapeButton(escape);
        break;
      }
    }
    FitTitle(*box);
    // A box whose window went while it waited answers as none of its buttons.
    int pressed = QMessageBox::NoButton;
    if (!box.Run(&pressed)) return mrCancel;
    for (const auto& m : kButtons) {
      if (pressed == m.Std) {
        if (m.Btn == mbHelp && HelpCtx != 0) ShowHelpContext(HelpCtx);
        return m.Result;
      }
    }
    return mrCancel;
  });
}

TModalResult TQtDialogs::MessageDlgCheck(const TCheckDialogRequest& Request, bool& CheckState) {
  return RunOnUiThread([&] { return ShowCustomMessageDlg(Request, CheckState); });
}

TModalResult TQtDialogs::ChooseItem(const TChoiceRequest& Request, int32_t& ItemIndex) {
  return RunOnUiThread([&] {
    TCommandDialog<QDialog> dialog(BoxParent(), Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    NoteAskedAbout(*dialog);
    dialog->setWindowTitle(ToQString(Request.Caption));
    auto* layout = new QVBoxLayout(dialog.get());
    auto* prompt = new QLabel(ToQString(Request.Prompt), dialog.get());
    prompt->setTextFormat(Qt::PlainText);
    prompt->setWordWrap(true);
    prompt->setAlignment(Qt::AlignCenter);
    layout->addWidget(prompt);
    auto* items = new QComboBox(dialog.get());
    items->setObjectName(QStringLiteral("DataTypeComboBox"));
    items->setEditable(false);
    for (const std::string& item : Request.Items) items->addItem(ToQString(item));
    if (ItemIndex >= 0 && ItemIndex < items->count()) items->setCurrentIndex(ItemIndex);
    layout->addWidget(items);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, dialog.get());
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog.get(), &QDialog::accept);
    layout->addWidget(buttons);
    FitTitle(*dialog);
    if (!dialog.Answered()) return mrCancel;
    ItemIndex = items->currentIndex();
    return mrOk;
  });
}

TModalResult TQtDialogs::QuestionDlg(const std::string& Caption, const std::string& Msg, TMsgDlgType DlgType,
                                     const std::vector<TQuestionButton>& Buttons, int32_t /*HelpCtx*/) {
  return RunOnUiThread([&] {
    TCommandDialog<QMessageBox> box(IconOf(DlgType), Caption.empty() ? DefaultCaption(DlgType) : ToQString(Caption),
                                    ToQString(Msg), QMessageBox::NoButton, BoxParent());
    NoteAskedAbout(*box);
    box->setTextFormat(Qt::PlainText);
    std::vector<QPushButton*> pushButtons;
    for (const auto& b : Buttons) pushButtons.push_back(box->addButton(ToQString(b.Caption), QMessageBox::AcceptRole));
    // Closing the box with Escape or its frame button answers "cancelled".
    QPushButton* escape = box->addButton(QMessageBox::Cancel);
    escape->hide();
    box->setEscapeButton(escape);
    FitTitle(*box);
    if (!box.Run()) return mrCancel;
    for (size_t i = 0; i < pushButtons.size(); ++i)
      if (box->clickedButton() == pushButtons[i]) return Buttons[i].Result;
    return mrCancel;
  });
}

void TQtDialogs::ShowHelpContext(int32_t HelpContext) {
  ShowContextSensitiveHelp(MapHelpContextToKeyword(HelpContext));
}

void TQtDialogs::ShowContextSensitiveHelp(const std::string& Keyword) {
  if (OnContextSensitiveHelp) OnContextSensitiveHelp(Keyword);
}

}  // namespace zova

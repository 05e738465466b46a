/*
 * Builds the window that confirms sending a job, and checks the form of the e-mail address typed
 * into it. Every change of the text runs the check again and switches the Submit button. Confirm
 * wraps the exchange: it shows the window and copies the trimmed address back to the caller only
 * when the dialog was answered.
 */
#include "links/ui/qvl_submit_confirm_dlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/string_utils.h"
#include "common/version.h"
#include "platform_qt/command_dialog.h"
#include "platform_qt/qt_text.h"

namespace zova {

// The dot is searched from two places after the "@": with the "@" at index 1 the search starts at
// 3, so a dot directly behind it does not count. An empty text fails at the first test, which
// keeps back() from being called on it.
bool QvlEmailLooksValid(const std::string& Email) {
  const size_t at = Email.find('@');
  return at != std::string::npos && at > 0 && Email.find('@', at + 1) == std::string::npos &&
         Email.find_first_of(" \t\r\n") == std::string::npos && Email.find('.', at + 2) != std::string::npos &&
         Email.back() != '.';
}

TQvlSubmitConfirmDlg::TQvlSubmitConfirmDlg(QWidget* Owner, const std::string& Email, const std::string& Endpoint,
                                           const std::vector<std::string>& Files)
    : QDialog(Owner) {
  setObjectName(QStringLiteral("QvlSubmitConfirmDlg"));
  setWindowTitle(ToQString(VER_ZOVA_WIN_CAPTION_PREFIX() + ": Submit Job to the Quorvel Server"));
  auto* top = new QVBoxLayout(this);
  auto* intro = new QLabel(
      ToQString("These files are packed and sent to the Quorvel server at " + Endpoint +
                ". The server sends a link for downloading the results to the e-mail address below."),
      this);
  intro->setWordWrap(true);
  top->addWidget(intro);
  auto* form = new QFormLayout;
  EmailEdit = new QLineEdit(ToQString(Email), this);
  EmailEdit->setObjectName(QStringLiteral("EmailEdit"));
  EmailEdit->setMinimumWidth(320);
  form->addRow(QStringLiteral("Email Address"), EmailEdit);
  top->addLayout(form);
  top->addWidget(new QLabel(ToQString(std::to_string(Files.size()) + " files to send:"), this));
  FilesList = new QListWidget(this);
  FilesList->setObjectName(QStringLiteral("FilesList"));
  for (const std::string& f : Files) FilesList->addItem(ToQString(f));
  FilesList->setMinimumHeight(160);
  top->addWidget(FilesList, 1);
  auto* buttons = new QDialogButtonBox(this);
  SubmitBtn = buttons->addButton(QStringLiteral("Submit"), QDialogButtonBox::AcceptRole);
  SubmitBtn->setObjectName(QStringLiteral("SubmitBtn"));
  CancelBtn = buttons->addButton(QDialogButtonBox::Cancel);
  // With Cancel as the default button, pressing Enter in the address field does not send the
  // files.
  CancelBtn->setDefault(true);
  top->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto update = [this] { SubmitBtn->setEnabled(QvlEmailLooksValid(this->Email())); };
  connect(EmailEdit, &QLineEdit::textChanged, this, update);
  // textChanged reports later edits only, so the state for the address passed in is set once here.
  update();
  resize(560, 380);
}

// Check and result both use the trimmed text, so blanks around a pasted address do not block
// Submit.
std::string TQvlSubmitConfirmDlg::Email() const { return Trim(EmailEdit->text().toStdString()); }

bool TQvlSubmitConfirmDlg::Confirm(QWidget* Owner, std::string& Email, const std::string& Endpoint,
                                   const std::vector<std::string>& Files) {
  TCommandDialog<TQvlSubmitConfirmDlg> dlg(Owner, Email, Endpoint, Files);
  if (!dlg.Answered()) return false;
  // Reached only after an answer; on cancel the caller's address stays as it was.
  Email = dlg->Email();
  return true;
}

}  // namespace zova

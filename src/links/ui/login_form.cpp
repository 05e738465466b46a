/*
 * Asks for a user name and password and leaves both in the edit fields for the caller to read
 * after the dialog was accepted. The name field starts with the name stored at the last login, and
 * LoginExecute stores it again.
 */
#include "links/ui/login_form.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <fstream>

#include "common/private_files.h"
#include "common/string_utils.h"
#include "common/zova_ini_file.h"
#include "platform/dialogs.h"
#include "platform/replace_file.h"
#include "platform_qt/qt_text.h"

namespace zova {

// The first line starting with "username=" counts, and the 9 characters of that prefix are cut
// off: "username= ann " gives "ann". A file that cannot be opened yields no lines and so an empty
// name.
std::string RememberedRemoteUser() {
  try {
    std::ifstream in(GetPrivateFile(LoginFileRelativePath, false));
    std::string line;
    while (std::getline(in, line))
      if (line.rfind("username=", 0) == 0) return Trim(line.substr(9));
  } catch (const std::exception&) {
    // No remembered name.
  }
  return {};
}

TLoginForm::TLoginForm(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("LoginForm"));
  setWindowTitle(QStringLiteral("Login"));
  resize(289, 156);
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("USERNAME"), this), 0, 0);
  Username = new QLineEdit(this);
  Username->setObjectName(QStringLiteral("Username"));
  Username->setText(ToQString(RememberedRemoteUser()));
  grid->addWidget(Username, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("PASSWORD"), this), 1, 0);
  PasswordEdit = new QLineEdit(this);
  PasswordEdit->setObjectName(QStringLiteral("Password"));
  PasswordEdit->setEchoMode(QLineEdit::Password);
  grid->addWidget(PasswordEdit, 1, 1);
  ShowPasswordLink = new QPushButton(QStringLiteral("SHOW PASSWORD"), this);
  ShowPasswordLink->setFlat(true);
  ShowPasswordLink->setStyleSheet(QStringLiteral("color: blue;"));
  grid->addWidget(ShowPasswordLink, 2, 1);
  LoginButton = new QPushButton(QStringLiteral("LOGIN"), this);
  RegisterButton = new QPushButton(QStringLiteral("REGISTER"), this);
  grid->addWidget(LoginButton, 3, 0);
  grid->addWidget(RegisterButton, 3, 1);
  // Enter in either field presses LOGIN.
  LoginButton->setDefault(true);
  connect(LoginButton, &QPushButton::clicked, this, [this] { LoginExecute(); });
  connect(ShowPasswordLink, &QPushButton::clicked, this, [this] { ShowPasswordExecute(); });
  connect(RegisterButton, &QPushButton::clicked, this, [] {
    // The setting is read at the click, so a change to it works while the box is open.
    TZovaIniFile ini(GetPrivateFile("Private/Ini/Settings.ini", false), false);
    const std::string page = Trim(ini.ReadString("Web services", "Remote job registration", ""));
    if (page.empty())
      Dialogs().ShowMessage("The registration page of the job service is not set (setting \"Remote job registration\").");
    else
      QDesktopServices::openUrl(QUrl(ToQString(page)));
  });
}

// Blanks around the name are dropped, but the password is returned exactly as typed since blanks
// may belong to it.
std::string TLoginForm::UserName() const { return Trim(Username->text().toStdString()); }
std::string TLoginForm::Password() const { return PasswordEdit->text().toStdString(); }

// Accepts whatever was typed, empty fields included, so the caller has to deal with those. A
// failed write does not hold up the login.
void TLoginForm::LoginExecute() {
  // Only the user name is kept; the password never reaches a file.
  std::string error;  // the name is only a convenience for the next login
  ReplaceFileText(GetPrivateFile(LoginFileRelativePath, false), "username=" + UserName() + "\n", error);
  accept();
}

// Works one way: the password stays readable until the form is destroyed.
void TLoginForm::ShowPasswordExecute() { PasswordEdit->setEchoMode(QLineEdit::Normal); }

}  // namespace zova

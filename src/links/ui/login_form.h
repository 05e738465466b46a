#pragma once
// The login box of the remote job service: a user name (remembered in
// "Private/Ini/CIPRESLogin.ini", the only thing written), a password that
// stays in memory and can be shown, and a link to the service's
// registration page. LOGIN accepts; closing the box cancels.

#include <QDialog>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zova {

inline constexpr char LoginFileRelativePath[] = "Private/Ini/CIPRESLogin.ini";

class TLoginForm : public QDialog {
  Q_OBJECT

 public:
  explicit TLoginForm(QWidget* Parent = nullptr);
  std::string UserName() const;
  std::string Password() const;
  QLineEdit* Username = nullptr;
  QLineEdit* PasswordEdit = nullptr;
  QPushButton* LoginButton = nullptr;
  QPushButton* RegisterButton = nullptr;
  QPushButton* ShowPasswordLink = nullptr;
  void LoginExecute();
  void ShowPasswordExecute();
};

// The remembered user name ("" when none).
std::string RememberedRemoteUser();

}  // namespace zova

#pragma once
// The windows of the main window's services: the update offer, the
// data-collection choice with its questionnaire and the about window. Each
// shows what the headless rules (app/shell/update_check.h,
// app/shell/usage_reports.h) decided and hands the user's answer back.
// User-interface thread only.

#include <QDialog>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/usage_reports.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QRadioButton;

namespace zova {

class TUpdatesDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TUpdatesDlg(QWidget* Parent);
  void ShowOffer(const std::string& Header, const std::vector<std::string>& Lines, const std::string& DownloadUrl);
  QLabel* HeaderLbl = nullptr;
  QPlainTextEdit* MessagesMemo = nullptr;
  QCheckBox* IgnoreUpdateCheckBox = nullptr;

 private:
  std::string FDownloadUrl;
};

// The data-collection choice. Nothing is preselected on the first start;
// Save needs a choice, and "Yes" at least one ticked box. Closing the form
// before any choice was ever stored means "No"; closing it later keeps the
// stored choice. The caller reads Allowed() and Answers().
class TDataCollectionSettingsForm : public QDialog {
  Q_OBJECT
 public:
  explicit TDataCollectionSettingsForm(QWidget* Parent);
  // Allowed: the stored choice, none on the first start.
  void SetCurrentOptions(std::optional<bool> Allowed, const TDemographics& Answers);
  bool Allowed() const;
  TDemographics Answers() const;
  // Save: refuses with a message when no choice is made, or "Yes" without a ticked box.
  void SaveActionExecute();
  QRadioButton* YesBtn = nullptr;
  QRadioButton* NoBtn = nullptr;
  std::array<QCheckBox*, DemographicsCount> Boxes{};
  // What Save does once the answers are complete (the main window stores and reports them).
  std::function<void(bool Allowed, const TDemographics& Answers)> OnSave;

 protected:
  // The title bar's close button and Escape.
  void reject() override;

 private:
  void Store(bool Allowed);
  bool FChoiceStored = false;
};

// The about window. A double click on the lock picture (Image2) asks for the
// developer password once per window and, when it opens the lock, runs
// OnDeveloperSettings; otherwise "Authentication failed".
class TAboutBox : public QDialog {
  Q_OBJECT
 public:
  explicit TAboutBox(QWidget* Parent);
  QLabel* VersionLabel = nullptr;
  QLabel* CopyRightLabel = nullptr;
  QLabel* Image2 = nullptr;
  QLabel* DebugLabel = nullptr;
  void Image2DblClick();
  bool Authenticate();
  // The password box (tests replace it): false when cancelled.
  std::function<bool(std::string& Entry)> AskPassword;
  // The configured digest (default: the settings file's).
  std::function<std::string()> ExpectedDigest;
  std::function<void()> OnDeveloperSettings;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  bool FAuthenticated = false;
};

}  // namespace zova

#pragma once
// The display-settings window (icon size, stretching, button width of the
// main window) and the developer-settings window (program-wide developer
// switches). Both edit the main window or the switches directly; neither
// keeps a copy. Opening a window changes nothing: only a control the user
// changes does. User-interface thread only.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QRadioButton;
class QSpinBox;

namespace zova {

class TZovaForm;

class TDisplaySettingsForm : public QDialog {
  Q_OBJECT
 public:
  explicit TDisplaySettingsForm(TZovaForm* Main);
  QRadioButton* DefaultImagesBtn = nullptr;
  QRadioButton* LargeImagesBtn = nullptr;
  QCheckBox* ScaledIconsCbox = nullptr;
  QCheckBox* StretchedIconsCbox = nullptr;
  QCheckBox* ProportionalCbox = nullptr;
  QSpinBox* SpinEdit1 = nullptr;

 private:
  TZovaForm* FMain;
  // Keeps the radio pair's handlers from re-entering each other.
  bool FChanging = false;
};

class TDeveloperSettingsDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TDeveloperSettingsDlg(TZovaForm* Main);
  QComboBox* IsDeveloperComboBx = nullptr;
  QComboBox* VeskDevModeComboBx = nullptr;
  QComboBox* QuorvelComboBx = nullptr;
  QComboBox* DisplayLogsComboBx = nullptr;
  QComboBox* IQTreeComboBox = nullptr;
  QCheckBox* UseMeanBclCBox = nullptr;
  QComboBox* EnableSubsamplingComboBx = nullptr;
  QCheckBox* KeepOnTopChbox = nullptr;
  // Copies the switches into the controls (no switch changes meanwhile).
  void LoadSwitches();
  // The main window's Quorvel command on or off (the combo box calls it).
  void SetQuorvelEnabled(bool Value);

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  TZovaForm* FMain;
  bool FLoading = false;
};

}  // namespace zova

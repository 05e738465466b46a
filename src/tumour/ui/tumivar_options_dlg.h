#pragma once
// TTumivarOptionsDlg: the options of a clone inference. The form holds the
// controls; which input items are enabled and selected on showing comes from
// TumivarDialogStateOnShow, the option texts from OptionBText/OptionCDText
// (tumour/tumivar_window_rules.h), so the form computes nothing itself. The
// controls keep their values from one showing to the next. In the
// prototyper mode the button saves the options to an ini file instead.

#include <QDialog>

#include "tumour/tumivar_options.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QDoubleSpinBox;
class QRadioButton;
class QSpinBox;

namespace zova {

class TTumivarOptionsDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TTumivarOptionsDlg(QWidget* Parent = nullptr);

  // Data held by the tumour window, read when the dialog shows.
  void SetDataState(bool HasCnv, bool HasCcf, double ReadCoverage);
  // A new options record from the controls; raises a setter's message.
  TTumivarOptions GetChosenOptions() const;
  // Writes GetChosenOptions to FileName and closes with OK; errors are shown.
  void SaveSettingsTo(const std::string& FileName);

  QRadioButton* InputItem(int32_t Index) const { return FItems[Index]; }
  QSpinBox* ReadCoverageSpinEdit = nullptr;
  QCheckBox *OptionACheckBox = nullptr, *OptionBCheckBox = nullptr, *OptionCCheckBox = nullptr,
            *OptionDCheckbox = nullptr, *OptionECheckBox = nullptr, *OptionFCheckBox = nullptr,
            *OptionGCheckBox = nullptr, *OptionHCheckBox = nullptr;
  QSpinBox *OptionBMaxClustersSpinEdit = nullptr, *OptionBMinSnvsSpinEdit = nullptr, *OptionCNumSnvsSpinEdit = nullptr,
           *OptionDNumSnvsSpinEdit = nullptr, *NumRepsSpinEdit = nullptr;
  QDoubleSpinBox *BinomialCutoffSpinEdit = nullptr, *ErrorRateSpinEdit = nullptr, *FrequencyCutoffSpinEdit = nullptr,
                 *TotalReadCountCutoffSpinEdit = nullptr, *MutantReadCountCutoffSpinEdit = nullptr;
  // The foot's actions, as in the program's other dialogs: Help (F1), OK
  // (Ctrl+S) and Cancel (Esc); in the prototyper mode SaveSettingsAction
  // takes OK's place.
  QAction* OkAction = nullptr;
  QAction* SaveSettingsAction = nullptr;
  QAction* CancelAction = nullptr;

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  QWidget* BuildInputGroup();
  QWidget* BuildOptionGroups();
  QWidget* BuildNumbersGroup();
  QWidget* BuildSwitchesGroup();
  void UpdateEnabling();
  void SaveBtnClick();

  QRadioButton* FItems[3] = {};
  QButtonGroup* FCommandRadioGroup = nullptr;
  bool FHasCnv = false, FHasCcf = false;
  double FReadCoverage = 0.0;
};

}  // namespace zova

#pragma once
// TOutputMatrixDlg ("Distance Data Export Options"): how a distance table is
// exported: file format, matrix or list of pairs, the triangle, where the
// standard errors go and the decimal places. The rules live in the
// TMatrixExportChoices it shows (Choices); the caller sets what the table
// allows there, preselects a format, shows the dialog modally and, after OK,
// takes the options with GetExportOptions. A workbook too small for the
// export's rows is refused at OK with an offer to write CSV instead.

#include <QDialog>
#include <memory>

#include "data/input_dist_data.h"
#include "results/matrix/matrix_export_choices.h"

class QAction;
class QComboBox;
class QLabel;
class QRadioButton;
class QSpinBox;
class QToolBar;

namespace zova {

class TDistExportOptions;
class TFormStorage;

class TOutputMatrixDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int32_t HelpContext = 3537;

  explicit TOutputMatrixDlg(QWidget* Owner = nullptr);
  ~TOutputMatrixDlg() override;

  TMatrixExportChoices Choices;
  void SetAllowStandardError(bool Value) { Choices.SetAllowStandardError(Value); }
  // A new options record for the choices made (see TMatrixExportChoices).
  std::unique_ptr<TDistExportOptions> GetExportOptions() const { return Choices.GetExportOptions(); }

  // Activation as on showing (tests call it without showing).
  void Activate();

  QComboBox* OutputFormatComboBox = nullptr;
  QLabel* ExportTypeLabel = nullptr;
  QComboBox* TypeCombo = nullptr;
  QLabel* MatrixSideLabel = nullptr;
  QComboBox* MatrixSideComboBx = nullptr;
  QLabel* MatrixFormatLabel = nullptr;
  QComboBox* MatrixFormatComboBx = nullptr;
  QRadioButton* DistancesBtn = nullptr;
  QRadioButton* StdErrBtn = nullptr;
  QLabel* PrecisionLabel = nullptr;
  QSpinBox* PrecisionSE = nullptr;
  QToolBar* ToolBar = nullptr;
  QAction* HelpAction = nullptr;
  QAction* CancelAction = nullptr;
  QAction* OkAction = nullptr;

 public slots:
  void OkActionExecute();
  void HelpActionExecute();

 protected:
  void showEvent(QShowEvent* Event) override;
  void done(int Result) override;

 private:
  // Widgets into the choices, and back with the rules applied.
  void ReadControls();
  void ShowChoices();
  void ControlChanged();

  std::unique_ptr<TFormStorage> FStorage;
  bool FShowing = false;  // no change handlers while the controls are being set
};

}  // namespace zova

#pragma once
// TSequenceIdentityOptionsDlg ("Sequence Identity Options"): the small modal
// form the sequence data explorer shows before it groups the selected
// sequences by identity. It takes and returns a TSequenceIdentityOptions;
// its one check is CheckSequenceIdentityCutoffs, whose message it shows
// above the fields while the form stays open.

#include <QDialog>

#include "launch/sequence_identity_options.h"

class QAction;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QRadioButton;
class QToolBar;

namespace zova {

class TSequenceIdentityOptionsDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TSequenceIdentityOptionsDlg(QWidget* Parent = nullptr);

  bool FirstSequenceIsReference() const;
  double MinCutoffValue() const;
  double MaxCutoffValue() const;
  bool UseRefSeqInFrequencyCalculation() const;
  TSequenceIdentityOptions Options() const;

  QLabel* ErrorMsg = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QDoubleSpinBox* MinCutoffEdit = nullptr;
  QDoubleSpinBox* MaxCutoffEdit = nullptr;
  QCheckBox* IncludeReferenceCheckbx = nullptr;
  QRadioButton* AutoFindMajorAllele = nullptr;
  QRadioButton* UseFirstSeqBtn = nullptr;
  QToolBar* ToolBar1 = nullptr;
  QAction* OkAction = nullptr;
  QAction* CancelAction = nullptr;

 public slots:
  void OkBtnClick();
  void CancelBtnClick();

 protected:
  void showEvent(QShowEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;

 private:
  void CenterToolBar();
};

}  // namespace zova

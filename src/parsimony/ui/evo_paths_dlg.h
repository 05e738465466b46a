#pragma once
// TEvoPathsDlg ("Current site has many possible evolutionary paths"): asks
// whether to go on enumerating the reconstructions of a site or move to the
// next one, with a 30-second countdown that continues by itself.
// TQtEvoPathsDialog puts the engine's question (parsim_info_services.h)
// through it; InstallQtParsimDialogs installs it at start-up.

#include <QDialog>

#include "parsimony/parsim_info_services.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace zova {

class TEvoPathsDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TEvoPathsDlg(QWidget* Owner = nullptr);
  void SetNumPathsToTry(int32_t N);
  int32_t NumPaths() const { return FNumPaths; }
  bool AskAgainAnswer() const { return FAskAgain; }
  int32_t Countdown() const { return FCountdown; }

  QLineEdit* NumPathsEdit = nullptr;
  QLabel* CountLabel = nullptr;
  QCheckBox* AskAgainCheckBox = nullptr;
  QPushButton* SkipBtn = nullptr;
  QPushButton* ContinueBtn = nullptr;
  QLabel* InvalidPathsLabel = nullptr;
  QTimer* Timer1 = nullptr;

 public slots:
  void ContinueBtnClick();
  void SkipBtnClick();
  void Timer1Timer();

 private:
  bool Accept(int Result);
  int32_t FCountdown = 30;
  int32_t FNumPaths = 0;
  bool FAskAgain = true;
};

class TQtEvoPathsDialog : public IEvoPathsDialog {
 public:
  TEvoPathsAnswer ShowModal(int32_t NumPathsToTry) override;

 private:
  std::unique_ptr<TEvoPathsDlg> FDlg;
};

void InstallQtParsimDialogs();

}  // namespace zova

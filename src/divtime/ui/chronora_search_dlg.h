#pragma once
// TChronoraSearchDlg ("NCBI ID Search"): the tool window in which the user
// matches the data's taxa to taxa of the divergence-time service. It shows
// the state of a TChronoraNameSearch (divtime/chronora_name_search.h) and
// forwards its commands to it. User-interface thread only.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTimer;

namespace zova {

class TChronoraNameSearch;

class TChronoraSearchDlg : public QDialog {
  Q_OBJECT
 public:
  TChronoraSearchDlg(TChronoraNameSearch& Model, QWidget* Parent = nullptr);
  void ShowAtPosition(int Top, int Left);
  void UpdateView();

  QComboBox* TaxaNamesComboBox = nullptr;
  QLineEdit* NameSearchEdit = nullptr;
  QPushButton* SearchButton = nullptr;
  QLabel* NameSearchFeedbackLabel = nullptr;
  QTableWidget* NameSearchDrawGrid = nullptr;
  QPushButton* ApplyResultButton = nullptr;
  QPushButton* CloseButton = nullptr;
  QCheckBox* KeepOnTopCheckbox = nullptr;
  QProgressBar* ProgressBar = nullptr;
  QTimer* ProgressTimer = nullptr;

 private:
  void Apply(bool FromSave);
  TChronoraNameSearch& FModel;
  bool FUpdating = false;
};

}  // namespace zova

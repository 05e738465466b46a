#pragma once
// TClustalSetupDlg ("ClustalW Parameters"): shows and edits a ClustalW
// component's settings for nucleotide or protein data. The explorer gives it
// the component (SetClustalW), picks the page (SetIsDNA) and shows it
// modally; OK checks every field (a bad one gives a message naming it, and
// nothing changes) and copies the values into the component. Reset puts the
// component at its defaults at once, even if the dialog is then cancelled.
//
// The genetic-code list only shows the explorer's current code; opening it
// runs the explorer's own genetic-code dialog (SelectGeneticCode) and then
// shows the chosen name (CurrentGeneticCodeName).

#include <QDialog>

#include <functional>
#include <string>

#include "alignment/clustal/clustal_settings.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolBar;
class QWidget;

namespace zova {

class TCustomClustalW;

inline constexpr int32_t ClustalSetupHelpContext = 2025;

class TClustalSetupDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TClustalSetupDlg(QWidget* Owner = nullptr);

  // Loads every control from the component (not owned).
  void SetClustalW(TCustomClustalW* ClustalW);
  // Shows the DNA page (true) or the protein page (false).
  void SetIsDNA(bool IsDNA);
  bool IsDNA() const { return FIsDNA; }
  // The codon flag: codon alignments show the genetic-code list.
  void SetCodonFlag(bool Value);
  bool CodonFlag() const { return FCodonFlag; }

  std::function<void()> SelectGeneticCode;
  std::function<std::string()> CurrentGeneticCodeName;

  // The controls, named as the settings they edit.
  QLineEdit *DNAPWGapOpenNEdit, *DNAPWGapExtendNEdit, *DNAGapOpenNEdit, *DNAGapExtendNEdit;
  QComboBox* DNAMatrixCBx;
  QLineEdit* TransitionWeightNEdit;
  QLineEdit *ProteinPWGapOpenNEdit, *ProteinPWGapExtendNEdit, *ProteinGapOpenNEdit, *ProteinGapExtendNEdit;
  QComboBox *ProteinMatrixCBx, *ResidueSpecificCBx, *HidrophilicCBx, *EndGapSeparationCBx, *GeneticCodeCombo;
  QLineEdit* GapSeparationDistNEdit;
  QComboBox* UseNegativeCBx;
  QLineEdit* DivergentCutoffNEdit;
  QCheckBox* KeepGapsCBx;
  QLineEdit* SelectedGuideTreeEdit;
  QPushButton* SelectGuideTreeBtn;
  QStackedWidget* Pages;
  QWidget *DNAPage, *ProteinPage, *MatrixSettingsPanel;
  QToolBar* ToolBar;
  QAction *HelpAction, *ResetAction, *CancelAction, *OkAction;

  void OkActionExecute();
  void ResetActionExecute();
  void UpdateGeneticCode();

 private:
  void LoadControls(const TClustalSettings& S);
  // False (with the message shown) when a field does not read.
  bool ReadControls(TClustalSettings& S);
  void PlaceSharedPanel();

  TCustomClustalW* FClustalW = nullptr;
  bool FIsDNA = true;
  bool FCodonFlag = false;
  QWidget* FDNASharedSlot = nullptr;
  QWidget* FProteinSharedSlot = nullptr;
};

}  // namespace zova

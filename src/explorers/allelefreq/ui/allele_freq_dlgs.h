#pragma once
// The allele-frequency explorer's three option dialogs and its results
// window.
//
// - TOneLocusOnePopDlg ("Within Population Description of Loci"),
//   TOneLocusMultiPopDlg ("Among Population Description of Loci") and
//   TMultiLocusMultiPopDlg ("Analysis of Multiple Loci in Subpopulations"):
//   check boxes that start from the run's remembered choices
//   (OneLocusOnePopSettings() and its siblings) and write them back on OK.
//   Choices() gives what the report uses: a box counts when it is ticked and
//   enabled.
// - TAlleleFreqResultsForm: a report in a read-only text view with line
//   numbers; Save, Copy, Print and Close.
//
// User-interface thread only.

#include <QDialog>
#include <string>

#include "explorers/allelefreq/allele_freq_explorer.h"

class QAction;
class QCheckBox;
class QPlainTextEdit;
class QPrinter;
class QToolBar;

namespace zova {

class TOneLocusOnePopDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TOneLocusOnePopDlg(QWidget* Owner = nullptr);
  void SetHasGenotypeFreq(bool Value);
  void SetHasMultiplePops(bool Value);
  bool GetAlleleFreqs() const;
  bool GetObsH() const;
  bool GetExpH() const;
  bool GetFIndex() const;
  bool GetHWTest() const;
  bool GetMeanAlleleFreq() const;
  TOneLocusOnePopChoices Choices() const;

  QCheckBox* AlleleFreqChkBx = nullptr;
  QCheckBox* ObsHChkBx = nullptr;
  QCheckBox* ExpHChkBx = nullptr;
  QCheckBox* FIndexChkBx = nullptr;
  QCheckBox* HWTestChkBx = nullptr;
  QCheckBox* MeanAlleleFreqChkBx = nullptr;
  QAction* OkAction = nullptr;
  QAction* CancelAction = nullptr;

 private:
  void OkClick();
};

class TOneLocusMultiPopDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TOneLocusMultiPopDlg(QWidget* Owner = nullptr);
  void SetHasGenotypeFreq(bool Value);
  bool GetHo() const;
  bool GetHs() const;
  bool GetHt() const;
  bool GetDst() const;
  bool GetFis() const;
  bool GetFst() const;
  bool GetFit() const;
  TOneLocusMultiPopChoices Choices() const;

  QCheckBox* HoChkBx = nullptr;
  QCheckBox* HsChkBx = nullptr;
  QCheckBox* HtChkBx = nullptr;
  QCheckBox* DstChkBx = nullptr;
  QCheckBox* FisChkBx = nullptr;
  QCheckBox* FstChkBx = nullptr;
  QCheckBox* FitChkBx = nullptr;
  QAction* OkAction = nullptr;
  QAction* CancelAction = nullptr;

 private:
  void OkClick();
};

class TMultiLocusMultiPopDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TMultiLocusMultiPopDlg(QWidget* Owner = nullptr);
  bool GetNeedHs() const;
  bool GetNeedHt() const;
  bool GetNeedDst() const;
  bool GetNeedGst() const;
  bool GetNeedDm() const;
  bool GetWriteLocusNames() const;
  bool GetWritePopNames() const;
  TMultiLocusMultiPopChoices Choices() const;

  QCheckBox* HsChkBx = nullptr;
  QCheckBox* HtChkBx = nullptr;
  QCheckBox* DstChkBx = nullptr;
  QCheckBox* GstChkBx = nullptr;
  QCheckBox* DmChkBx = nullptr;
  QCheckBox* WriteLocusNamesChkBx = nullptr;
  QCheckBox* WritePopNamesChkBx = nullptr;
  QAction* OkAction = nullptr;
  QAction* CancelAction = nullptr;

 private:
  void OkClick();
};

class TAlleleFreqResultsForm : public QDialog {
  Q_OBJECT
 public:
  explicit TAlleleFreqResultsForm(QWidget* Owner = nullptr);
  void SetText(const std::string& Text);
  std::string Text() const;
  void SetSourceFileName(const std::string& Name) { FSourceFileName = Name; }

  // The actions' work, callable from tests.
  void Save();
  void Copy();
  // Prints the report on Printer (Print asks for the printer first).
  void PrintTo(QPrinter& Printer);
  void Print();

  QPlainTextEdit* SynEdit1 = nullptr;
  QToolBar* ToolBar = nullptr;
  QAction* SaveAction = nullptr;
  QAction* CopyAction = nullptr;
  QAction* PrintAction = nullptr;
  QAction* CloseAction = nullptr;

 private:
  std::string FSourceFileName;
};

}  // namespace zova

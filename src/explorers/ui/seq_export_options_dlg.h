#pragma once
// TSeqDataExportOptionsDlg ("Sequence Data Export Options"): the choices of
// one export of the active sequence data. The controls hold what
// TSeqExportDlgState holds; its rules run on every change and ExportOptions
// fills a TSeqExportOptions from it. The format, site-number, missing/gap
// and sites entries, the codon-position boxes and the sites-per-line value
// are kept between runs in the form-properties file (a restored format does
// not run the format rules: the caller corrects a workbook after OK).
// User-interface thread only.

#include <QDialog>
#include <memory>
#include <string>

#include "explorers/seq_export_choices.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

namespace zova {

class TSeqExportOptions;

class TSeqDataExportOptionsDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TSeqDataExportOptionsDlg(QWidget* Owner = nullptr);
  ~TSeqDataExportOptionsDlg() override;

  // Set before showing.
  bool IsNucData = true;
  bool HasHighlightedSites = false;
  void SetIsChooseBases(bool Value);
  void SetFileTitle(const std::string& Text);
  std::string GetFileTitle() const;
  void SetFileDescription(const std::string& Text);
  std::string GetFileDescription();
  int32_t GetSitesPerLine() const;
  void ForceZovaFormat();
  void ForceExcelFormat();
  void ForceCsvFormat();
  bool IsEXCELFormat() const;
  // The controls' state, with the caller's facts.
  TSeqExportDlgState State() const;
  // A new options object (the caller owns it).
  std::unique_ptr<TSeqExportOptions> ExportOptions();

  QLineEdit* TitleEdit = nullptr;
  QPlainTextEdit* DescriptionEdit = nullptr;
  QComboBox* FormatCBx = nullptr;
  QComboBox* SiteNumCBx = nullptr;
  QComboBox* MissingAndGapDataCBx = nullptr;
  QComboBox* ExportSitesCBx = nullptr;
  QSpinBox* SitesPerLineSE = nullptr;
  QCheckBox* InterleavedChkBx = nullptr;
  QCheckBox* NoncodingChkBx = nullptr;
  QCheckBox* Pos1stChkBx = nullptr;
  QCheckBox* Pos2ndChkBx = nullptr;
  QCheckBox* Pos3rdChkBx = nullptr;
  QCheckBox* KeepFullCodonsCbox = nullptr;
  QAction* OkAction = nullptr;
  QAction* CancelAction = nullptr;
  QAction* HelpAction = nullptr;

 protected:
  void done(int Result) override;

 private:
  void FormatCBxChange();
  void InterleavedChkBxChange();
  void SiteNumCBxChange();
  // Copies a state's controls back into the widgets.
  void ShowState(const TSeqExportDlgState& S);
  void LoadProperties();
  void SaveProperties();

  bool FIsChooseBases = false;
  bool FUpdating = false;
};

}  // namespace zova

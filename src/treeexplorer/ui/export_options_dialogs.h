#pragma once
// The Tree Explorer's two small export dialogs. TNewickExportOptionsForm
// ("Newick Export Options") offers exactly what the tree can export and
// returns the confirmed options; TImageExportForm ("Image Export Options")
// asks for an image file and its format. Their rules are the engine's
// (tree_export_choices.h); the dialogs only show them. Modal, user-interface
// thread only.

#include <QDialog>

#include "common/zova_consts.h"
#include "treeexplorer/tree_export_choices.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace zova {

class TNewickExportOptionsForm : public QDialog {
  Q_OBJECT
 public:
  explicit TNewickExportOptionsForm(QWidget* Parent);
  void SelectEnabledCheckboxes(const TNewickExportOptions& Offered);
  TNewickExportOptions GetExportOptions() const;
  // "&Export" closes with this result, "&Cancel" with mrCancel.
  static constexpr int ExportResult = 6;  // mrYes

  QCheckBox *BranchLengthsCheckbox, *BootstrapValuesCheckbox, *BootstrapStdDevCheckbox, *NodeLabelsCheckbox,
      *GeneDuplicationsCheckbox, *SpeciationsCheckbox, *QuotedNodeLabelsCheckbox;
  QRadioButton *RelativeTimesBtn, *AbsoluteTimesBtn;
  QLabel *GeneralHeader, *ChronoraHeader, *GeneTreeHeader;

 private:
  void ShowForm(const TNewickExportForm& Form);
  TNewickExportForm ReadForm() const;
};

class TImageExportForm : public QDialog {
  Q_OBJECT
 public:
  explicit TImageExportForm(QWidget* Parent);
  std::string GetFilename() const;
  // Raises EZovaError "Invalid image file format" when no entry is selected.
  TImageFileFormat GetExportFormat() const;
  void SetExportFormat(TImageFileFormat Format);
  QLineEdit* FilenameEdit;
  QComboBox* FormatListBox;

 private:
  void Export();
};

}  // namespace zova

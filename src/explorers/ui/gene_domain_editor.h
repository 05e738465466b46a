#pragma once
// The small forms around one gene or domain:
//
// - TGenesDomainsPropertiesEditor ("Genes and Domains Properties"): one
//   record on its page (gene or domain), checked by ValidateDomainProperties
//   when OK closes it; its "..." buttons pick the first and last sites on
//   the sequence with a TSitePickForm.
// - TSitePickForm ("Pick Start or End Site for a Domain"): the first
//   sequence in one row; OK takes the selected site when TSitePickState
//   allows it.
// - TEditSiteLabelsFrame: a label box and a site list with Apply, Close and
//   "Highlight Labelled Sites" (hosted by the Sequence Data Explorer).
//
// The editor keeps the texts of both pages between runs in the
// form-properties file. User-interface thread only.

#include <QDialog>
#include <QFrame>
#include <memory>
#include <string>

#include "explorers/gene_domain_state.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTableView;
class QToolButton;

namespace zova {

class TD_InputSeqData;
class TDomainInfo;
class TSitePickModel;

class TSitePickForm : public QDialog {
  Q_OBJECT
 public:
  TSitePickForm(TD_InputSeqData& Data, QWidget* Owner = nullptr);
  ~TSitePickForm() override;
  // The record being edited and the mode, before each use.
  void SetEdited(const TDomainInfo* Edited, bool EndSiteMode);
  void GotoSite(int32_t Site);
  // -1 while "Leave Domain Undefined" is checked, else the selected site (0-based).
  int32_t GetSitePicked() const;
  // OK's rule: accepts (true) or shows why not.
  bool TryAccept();

  QCheckBox* LeaveUndefinedCheckBox = nullptr;
  QSpinBox* SiteSpinEdit = nullptr;
  QTableView* Grid = nullptr;
  QLabel* NamePanel = nullptr;
  QLabel* RecordPanel = nullptr;
  QAction* OkAction = nullptr;
  QAction* CancelAction = nullptr;

 private:
  void SelectionChanged();
  TD_InputSeqData& FData;
  TSitePickModel* FModel = nullptr;
  const TDomainInfo* FEdited = nullptr;
  bool FEndSiteMode = false;
  int32_t FLastCol = -1;
  const TDomainInfo* FLastRecord = nullptr;
};

class TGenesDomainsPropertiesEditor : public QDialog {
  Q_OBJECT
 public:
  TGenesDomainsPropertiesEditor(TD_InputSeqData& Data, QWidget* Owner = nullptr);
  ~TGenesDomainsPropertiesEditor() override;
  void SetIsEditingGene(bool Value);
  bool IsEditingGene() const { return FIsEditingGene; }
  void SetHasDNA(bool Value);
  void SetMaxSiteIndex(int32_t N) { FMaxSiteIndex = N; }
  // Shows Record's values on its page.
  void InitFromDomainInfo(TDomainInfo& Record);
  // The visible page as the engine sees it.
  TDomainProperties Page() const;
  // Copies the visible page into Record (after OK).
  void GetDomainInfoProperties(TDomainInfo& Record) const;
  // OK's check; shows the first problem and focuses its box.
  bool ValidateForm();
  // The "..." buttons.
  void PickStartSite();
  void PickEndSite();
  // A TEditRecord that shows this editor modally.
  TEditRecord Editor();

  QStackedWidget* Pages = nullptr;
  QLineEdit* GeneNameEdit = nullptr;
  QLineEdit* GeneFromSiteEdit = nullptr;
  QLineEdit* GeneToSiteEdit = nullptr;
  QCheckBox* GeneIsUsedCheckbox = nullptr;
  QCheckBox* GeneIsCodingCheckBox = nullptr;
  QComboBox* GeneCodonStartComboBox = nullptr;
  QLineEdit* DomainNameEdit = nullptr;
  QLineEdit* DomainFromSiteEdit = nullptr;
  QLineEdit* DomainToSiteEdit = nullptr;
  QCheckBox* DomainIsUsedCheckBox = nullptr;
  QCheckBox* DomainIsCodingCheckBox = nullptr;
  QComboBox* DomainCodonStartComboBox = nullptr;
  QAction* OkAction = nullptr;
  QAction* CancelAction = nullptr;
  TSitePickForm* SitePicker = nullptr;

 private:
  void UpdateCodingEnabling();
  void SaveProperties();
  TD_InputSeqData& FData;
  bool FIsEditingGene = true;
  bool FHasDNA = true;
  int32_t FMaxSiteIndex = 1;
  std::unique_ptr<TDomainInfo> FWorking;
  TDomainInfo* FEdited = nullptr;
};

class TEditSiteLabelsFrame : public QFrame {
  Q_OBJECT
 public:
  explicit TEditSiteLabelsFrame(QWidget* Parent = nullptr);
  void Clear();

  QLineEdit* LabelEdit = nullptr;
  QPlainTextEdit* SitesMemo = nullptr;
  QPushButton* ApplyBtn = nullptr;
  QToolButton* CloseBtn = nullptr;
  QCheckBox* HighlighLabelledSitesCBox = nullptr;
};

}  // namespace zova

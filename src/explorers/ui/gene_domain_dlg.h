#pragma once
// TGeneDomainDlg ("Genes/Domain Organization"): the modal window in which
// the user organises the sites of the active sequence data into genes and
// domains, chooses which are used, edits them (through the explorer's
// TGenesDomainsPropertiesEditor) and labels single sites. It draws the
// engine's TGeneDomainDlgState; every edit takes effect at once, and the
// marks' IsDirty tells whoever showed the dialog to refresh the explorer.
//
// One instance exists per open sequence data set (GeneDomainDlg), created
// with the data and freed with them. The Site Labels page's Apply runs
// OnAutoLabel, which the explorer sets before each showing. Modal runs go
// through RunExplorerModal. User-interface thread only.

#include <QDialog>
#include <functional>
#include <memory>

#include "explorers/gene_domain_state.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTabWidget;
class QTableView;

namespace zova {

class TD_InputSeqData;
class TGeneDomainModel;
class TGenesDomainsPropertiesEditor;
class TSiteRowModel;

class TGeneDomainDlg : public QDialog {
  Q_OBJECT
 public:
  TGeneDomainDlg(TD_InputSeqData& Data, QWidget* Owner = nullptr);
  ~TGeneDomainDlg() override;

  TGeneDomainDlgState& State() { return *FState; }
  // The explorer's editor, used for every edit here (not owned).
  void SetPropertiesEditor(TGenesDomainsPropertiesEditor* Editor) { FEditor = Editor; }
  // Builds the rows once (also done when the dialog is first shown).
  void Initialize();
  void AddInfo(TDomainInfo* Info);
  void RemoveInfo(const TDomainInfo* Info);
  void ShowHintLabel();
  void HideHintLabel();
  // Repaints and renews the summary after a change.
  void Refresh();
  // The grid row the user selected (1-based; the header is row 0).
  int32_t SelectedRow() const;
  void SelectRow(int32_t GridRow);
  // A click in the grid at a cell and the distance from its left edge.
  void GridClick(int32_t Col, int32_t Row, int32_t X);
  // The site shown on the Site Labels page.
  void EstablishNewCurrentSite(int32_t Site);
  int32_t CurrentSite() const { return FCurrentSite; }
  // The site-class list's choice as the attribute to label (entry 0 conserved .. 6 4-fold).
  int32_t AutoLabelIndex() const;

  // Run by the Site Labels page's Apply; set by the explorer.
  std::function<void()> OnAutoLabel;

  QTabWidget* PageControl = nullptr;
  QTableView* Grid = nullptr;
  QLineEdit* SearchEdit = nullptr;
  QLabel* SearchResultLabel = nullptr;
  QLabel* SummaryLabel = nullptr;
  QAction* ActionAddGene = nullptr;
  QAction* InsertGeneAction = nullptr;
  QAction* ActionAddDomain = nullptr;
  QAction* InsertDomainAction = nullptr;
  QAction* AddDomainToGeneAction = nullptr;
  QAction* DeleteAction = nullptr;
  QAction* FindFirstAction = nullptr;
  QAction* FindNextAction = nullptr;
  QAction* FindPreviousAction = nullptr;
  QAction* OkAction = nullptr;
  QAction* HelpAction = nullptr;
  QSlider* TrackBar = nullptr;
  QTableView* LabelGrid = nullptr;
  QTableView* SeqGrid = nullptr;
  QLabel* SiteNameLabel = nullptr;
  QLabel* SiteNumberLabel = nullptr;
  QComboBox* AutoLabelCBx = nullptr;
  QPushButton* AutoLabelApplyBtn = nullptr;
  QLabel* HintLabel = nullptr;

 protected:
  void showEvent(QShowEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void CreateActions();
  void UpdateActions();
  void ShowMessage(const std::string& Message);
  void DeleteSelected();
  void OkClick();
  void PageChanged();
  TEditRecord Editor();

  std::unique_ptr<TGeneDomainDlgState> FState;
  TGeneDomainModel* FModel = nullptr;
  TSiteRowModel* FLabelModel = nullptr;
  TSiteRowModel* FSeqModel = nullptr;
  TGenesDomainsPropertiesEditor* FEditor = nullptr;
  int32_t FCurrentSite = 0;
  bool FSettingSite = false;
};

// The dialog of the open sequence data set; null while none is open.
extern TGeneDomainDlg* GeneDomainDlg;
// Makes (or replaces) the dialog over Data; frees it.
TGeneDomainDlg* CreateGeneDomainDlg(TD_InputSeqData& Data, QWidget* Owner);
void FreeGeneDomainDlg();

}  // namespace zova

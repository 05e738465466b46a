#pragma once
// TTaxaGpsDlg ("Select/Edit Taxa/Groups"): the dialog over the taxa of the
// active data set in which the user selects taxa, groups, ungroups and
// renames them, picks the outgroup, imports and exports group files and
// chooses which taxon attribute serves as the group. The window shows the
// state of TTaxaGpsDlgState (explorers/taxa_gps_state.h) and forwards the
// user's actions to it; every edit changes the taxon records at once and
// marks the taxon list modified, and the opener re-applies the data.
//
// One instance lives with the active data set (the global TaxaGpsDlg). On
// closing it hands each taxon's tree position to the open explorer's view
// state. User-interface thread only.

#include <QAbstractItemModel>
#include <QDialog>
#include <QPointer>
#include <QTreeView>
#include <memory>

#include "explorers/taxa_gps_state.h"

class QAction;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QStatusBar;
class QTabWidget;

namespace zova {

class TTaxaGpsDlg;

// The group tree as an item model: one column, nodes of the state's tree.
class TTaxaGpsTreeModel : public QAbstractItemModel {
  Q_OBJECT
 public:
  explicit TTaxaGpsTreeModel(TTaxaGpsDlgState& State, QObject* Parent = nullptr);
  QModelIndex index(int Row, int Column, const QModelIndex& Parent = {}) const override;
  QModelIndex parent(const QModelIndex& Child) const override;
  int rowCount(const QModelIndex& Parent = {}) const override;
  int columnCount(const QModelIndex& Parent = {}) const override;
  QVariant data(const QModelIndex& Index, int Role) const override;
  bool setData(const QModelIndex& Index, const QVariant& Value, int Role) override;
  Qt::ItemFlags flags(const QModelIndex& Index) const override;
  Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& Indexes) const override;
  QModelIndex IndexOf(const TTaxaGpsNode* Node) const;
  TTaxaGpsNode* NodeOf(const QModelIndex& Index) const;
  void Reset();
  // The state pictures, 32 x 16 (64 x 32 at large display scales).
  static QPixmap StateImage(int32_t Image, bool Large);
  bool LargeImages = false;

 private:
  TTaxaGpsDlgState& FState;
};

// The tree view: presses toggle checks, drops move taxa and groups.
class TGroupTreeView : public QTreeView {
  Q_OBJECT
 public:
  explicit TGroupTreeView(TTaxaGpsDlg& Owner);

 protected:
  void mousePressEvent(QMouseEvent* Event) override;
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dragMoveEvent(QDragMoveEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;

 private:
  TTaxaGpsDlg& FOwner;
};

class TTaxaGpsDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int32_t HelpContext = 3012;
  // The tabs of the outgroup and of the groups' source (PageControl's indexes).
  static constexpr int OutgroupTab = 2;
  static constexpr int SourceTab = 3;

  explicit TTaxaGpsDlg(QWidget* Owner = nullptr);
  ~TTaxaGpsDlg() override;

  TTaxaGpsDlgState& State() { return FState; }
  // Once: fills the tree (a please-wait window above 1000 taxa).
  void Initialize();
  void FillGroupTreeViewFromOtuInfo(bool UsedOnly);
  void JumpToOutgroupPage();
  void JumpToTaxaPage();
  bool GetClusterView() const;
  void SetClusterView(bool) {}
  // The group-source box (a TGroupTagIndex).
  void SetGroupTagIndex(int32_t Index);
  // Shows the state again after an edit (tree, lists, panels).
  void Refresh();
  void UpdateDlg();

  // Actions of the dialog.
  void AddGroupActionExecute();
  void DeleteGroupActionExecute();
  void UngroupActionExecute();
  void MoveLeftActionExecute();
  void MoveRightActionExecute();
  void EditNameActionExecute();
  void CloseFormActionExecute();
  void ExportGroupsActionExecute();
  // Reads a group file chosen in the open dialog.
  void ImportGroupsActionExecute();
  void ImportGroupsFromFile(const std::string& FileName);
  void AddTaxaToOutgroupBtnClick();
  void RemoveTaxaFromOutgroupBtnClick();
  void ApplyGroupSource();

  QTabWidget* PageControl = nullptr;
  TGroupTreeView* GroupTreeView = nullptr;
  TTaxaGpsTreeModel* TreeModel = nullptr;
  QLabel* GroupCountLabel = nullptr;
  QListWidget* TaxaList = nullptr;
  QListWidget* TaxaInOutgroupLb = nullptr;
  QListWidget* AvailableOutgroupTaxaLb = nullptr;
  QPushButton* AddTaxaToOutgroupBtn = nullptr;
  QPushButton* RemoveTaxaFromOutgroupBtn = nullptr;
  QComboBox* GroupSourceCombo = nullptr;
  QStatusBar* StatusBar = nullptr;
  QAction *AddGroupAction = nullptr, *DeleteGroupAction = nullptr, *UngroupAction = nullptr;
  QAction *ImportGroupsAction = nullptr, *ExportGroupsAction = nullptr, *MoveLeftAction = nullptr;
  QAction *MoveRightAction = nullptr, *EditNameAction = nullptr, *CloseFormAction = nullptr, *HelpAction = nullptr;
  QAction* SaveGroupDefsAction = nullptr;

 protected:
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  void reject() override;

 private:
  friend class TGroupTreeView;
  QWidget* CreateTaxaPage();
  QWidget* CreateOutgroupPage();
  QWidget* CreateSourcePage();
  void CreateActions();
  void RefreshLists();
  void SyncTaxaListSelection();
  void SyncSelectionToView();
  void FinishClose();
  TTaxaGpsDlgState FState;
  bool FRefreshing = false;
  std::string FImportDir;
};

// The dialog of the active data set, or null.
extern QPointer<TTaxaGpsDlg> TaxaGpsDlg;
// Makes the dialog of new data (freeing an earlier one) and returns it.
TTaxaGpsDlg* CreateTaxaGpsDlg(QWidget* Owner);
void FreeTaxaGpsDlg();

}  // namespace zova

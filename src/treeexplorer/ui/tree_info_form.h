#pragma once
// TTreeInfoForm ("Information"): the Tree Explorer's information window.
// Its six tabs (GENERAL, TREE, BRANCH, CHARACTER STATES, RATES, SUMMARY) are
// two-column grids drawn straight from the pages of TTreeInfoPages; the Tree
// Explorer fills the pages and the window only shows them, selects and
// copies. Closing the window hides it and tells the owner (OnClosed).
// User-interface thread only.

#include <QWidget>
#include <array>
#include <functional>

#include "treeexplorer/tree_info_pages.h"

class QCheckBox;
class QLabel;
class QTabWidget;
class QTableView;

namespace zova {

class TTreeInfoPageModel;

class TTreeInfoForm : public QWidget {
  Q_OBJECT
 public:
  explicit TTreeInfoForm(QWidget* Owner);
  ~TTreeInfoForm() override;

  TTreeInfoPages& Pages() { return FPages; }
  // Shows what the pages now hold (after the owner changed them).
  void ApplyUpdates();
  void SetActivePage(TTreeInfoPage Page);
  TTreeInfoPage ActivePage() const;
  // Shows or hides a page's tab.
  void SetPageVisible(TTreeInfoPage Page, bool Visible);
  // The selected cells of the active grid as Copy puts them on the clipboard.
  QString SelectedText() const;
  void SelectAll();
  void Copy();
  QTableView* Grid(TTreeInfoPage Page) const { return FGrids[static_cast<size_t>(Page)]; }
  QLabel* MessageLabel() const { return FMessage; }
  // The parsimony tree length read by the parsimony caption.
  int32_t TreeLength = 0;
  // Called when the user closes the window.
  std::function<void()> OnClosed;

 protected:
  void closeEvent(QCloseEvent* Event) override;
  void showEvent(QShowEvent* Event) override;

 private:
  TTreeInfoPages FPages;
  QTabWidget* FTabs = nullptr;
  QLabel* FMessage = nullptr;
  QCheckBox* FStayOnTop = nullptr;
  std::array<QTableView*, TreeInfoPageCount> FGrids{};
  std::array<TTreeInfoPageModel*, TreeInfoPageCount> FModels{};
};

}  // namespace zova

#pragma once
// "Gene to Species Mapping": the modal dialog in which every gene-tree taxon
// gets its species. The grid shows the dialog's two name lists; every rule
// (search, paste, copy, the check before save, files) is an engine function.
// Messages and questions go through replaceable hooks, so tests drive the
// dialog without blocking boxes.

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "genedups/taxon_species_rules.h"

class QAction;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace zova {

class TCleanSpNamesDlg;

class TSpeciesMapDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TSpeciesMapDlg(QWidget* Owner = nullptr);

  // Shows Names (in tree order) with empty species, then fills the species
  // of genes kept in the saved map from an earlier run.
  void LoadTaxaNames(const std::vector<std::string>& Names);
  // One "gene=species" line per taxon; the dialog keeps the list.
  const std::vector<std::string>& BuildMapList();

  const std::vector<std::string>& SpeciesNames() const { return FSpecies; }
  QTableWidget* Grid() const { return FGrid; }
  QLineEdit* SearchEdit() const { return FSearchEdit; }
  // The saved map's note (genes it names twice), shown above the grid.
  QString Notice() const;

  // Hooks (message boxes by default).
  std::function<void(const QString&)> ShowMessage;
  std::function<bool(const QString&)> Confirm;  // Yes/No

  void ImportFromFile(const QString& Path);
  void ExportToFile(const QString& Path);
  void SaveAndClose();
  void CopySelection();
  void PasteIntoSelection();
  void CopyTaxaToSpecies(bool All);
  void Search(bool Down);
  // Opens the cleaning dialog for the selected rows (or all, when asked).
  void CleanSpeciesNames();
  TCleanSpNamesDlg* CleanDialog() const { return FCleanDlg; }

 private:
  void BuildActions();
  void RefreshGrid();
  void SelectedRows(int32_t& First, int32_t& Last) const;
  std::vector<int32_t> SelectedRowList() const;
  std::vector<int32_t> AllRows() const;
  void ApplySpeciesNamesFilters(TCleanSpNamesDlg* Sender);
  void RevertSpeciesNamesFilters();
  void FinishedWithSpeciesNamesFilters();

  std::vector<std::string> FTaxa;
  std::vector<std::string> FSpecies;
  std::vector<std::string> FMapList;
  std::vector<TSpeciesMapSearchResult> FResults;
  std::string FSearchTerm;
  int32_t FCurrentResult = -1;
  bool FFilling = false;
  // The species before cleaning began, for Revert; whether cleaning changed any.
  std::vector<std::string> FSavedSpecies;
  bool FNamesModified = false;
  TCleanSpNamesDlg* FCleanDlg = nullptr;

  QTableWidget* FGrid = nullptr;
  QLineEdit* FSearchEdit = nullptr;
  QLabel* FNotice = nullptr;
};

}  // namespace zova

#pragma once
// The genetic-code dialogs. TSelectGeneticCodeDlg ("Select Genetic Code")
// lists every known code table with a check box each; the checked one is the
// user's choice. While it is open the user may add, edit and delete tables
// (kept only by this dialog), show a table as a codon chart and compute the
// synonymous and nonsynonymous sites of every codon. TDefineNewGeneticCodeDlg
// ("Code Table Editor") edits one table: a name and one amino acid for each
// of the 64 codons, laid out as the codon chart.
//
// The rules live in TGeneticCodeChoice (explorers/sequence/genetic_code_choice.h);
// these windows show them. Every caller makes its own dialog for one use:
// SetCodeTableName, exec, then GetCodeTableName and GetCodeTable after OK.
// User-interface thread only.

#include <QDialog>
#include <array>
#include <functional>
#include <string>

#include "explorers/sequence/genetic_code_choice.h"

class QAction;
class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QToolButton;

namespace zova {

class TDefineNewGeneticCodeDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int32_t HelpContext = 3057;

  explicit TDefineNewGeneticCodeDlg(QWidget* Owner = nullptr);

  void SetTableName(const std::string& Name);
  std::string GetTableName() const;
  void SetReadOnlyTableName(bool Value);
  // Kept and shown each time the dialog is shown; shorter than 64 letters is ignored.
  void SetCodeTable(const std::string& Table);
  // The 64 letters the lists show.
  std::string GetCodeTable() const;
  // The list that edits codon number i (0-based, 16a + 4b + c).
  QComboBox* CodonList(int32_t Codon) const { return FLists[static_cast<size_t>(Codon)]; }
  // The lists show FCodeTable again.
  void LoadLists();
  // OK: the name is cleaned; an empty name is refused and the dialog stays.
  void OkActionExecute();

  QLineEdit* NewTableNameEdit = nullptr;

 protected:
  void showEvent(QShowEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  std::string FCodeTable;
  std::array<QComboBox*, 64> FLists{};
  int FEnterItemIndex = -1;
};

class TSelectGeneticCodeDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int32_t HelpContext = 3056;

  explicit TSelectGeneticCodeDlg(QWidget* Owner = nullptr);

  TGeneticCodeChoice& Choice() { return FChoice; }
  // Raises "Code Table : " + Name + " was not found." for an unknown name.
  void SetCodeTableName(const std::string& Name);
  std::string GetCodeTableName() const { return FChoice.GetCodeTableName(); }
  std::string GetCodeTable() const { return FChoice.GetCodeTable(); }
  void SetCheckedBox(int32_t Row);

  // The commands of the top bar; errors are shown.
  void AddTable();
  void EditTable();
  void DeleteTable();
  void ViewTable();
  void ComputeStatistics();

  // Stand-ins for tests: the code-table editor's modal run (true for OK)
  // and the output prompt (the kind, EXnone to give up).
  std::function<bool(TDefineNewGeneticCodeDlg& Editor)> RunEditorHook;
  std::function<TExportType(std::string& FileName)> OutputPromptHook;

  QListWidget* NamesLBx = nullptr;
  QToolButton *AddBtn = nullptr, *DeleteBtn = nullptr, *EditBtn = nullptr, *ViewSBtn = nullptr, *ComputeSBtn = nullptr;
  QAction *OkAction = nullptr, *CancelAction = nullptr, *HelpAction = nullptr;

 private:
  void Refill();
  bool RunEditor(TDefineNewGeneticCodeDlg& Editor);
  TExportType PromptOutput(std::string& FileName);
  // Add and Edit share the loop that asks again after a duplicate name.
  void EditLoop(int32_t Row, const std::string& StartName, bool Adding);
  TGeneticCodeChoice FChoice;
  bool FRefilling = false;
};

}  // namespace zova

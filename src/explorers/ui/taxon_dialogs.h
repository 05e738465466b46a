#pragma once
// Small taxon dialogs opened over a tree or a list of taxa:
//
// - TFindDlg: the find dialog of the tree windows; searches the tip names or
//   the labels of internal nodes of one tree control (ITreeNameSearchTarget)
//   and steps through the matches with F3. Not modal.
// - TSelectOutgroupTaxaDlg ("Select Outgroup Taxa"): moves taxa between an
//   in-group and an outgroup list, or imports the outgroup from a text file
//   of "name=value" lines. Modal; the caller reads OutgroupTaxa after OK.
// - TGroupNamesEditor ("Group Names Editor"): a group name typed or picked
//   from the existing ones. Modal.
// - TCleanSpNamesDlg: the choices of cleaning species names token by token;
//   it checks them and calls its owner back (OnApply, OnRevert, OnDone).
//
// Their rules are engine functions (explorers/taxon_dialogs_rules.h).
// User-interface thread only.

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "explorers/taxon_dialogs_rules.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace zova {

class TFindDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TFindDlg(QWidget* Owner = nullptr);
  void SetIsNodeSearch(bool Value);
  // Searches with the edit box's text.
  void Search(const std::string& Query);
  const TFindDlgState& State() const { return FState; }

  ITreeNameSearchTarget* TreeControl = nullptr;  // not owned
  QLineEdit* TaxaNameEdit = nullptr;
  QRadioButton* ContainsBtn = nullptr;
  QRadioButton* StartsWithBtn = nullptr;
  QLabel* ResultsInfoLabel = nullptr;
  QAction* NextAction = nullptr;
  QAction* CancelAction = nullptr;

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  TFindDlgState FState;
};

class TSelectOutgroupTaxaDlg : public QDialog {
  Q_OBJECT
 public:
  // Its page, "Select Outgroup Taxa".
  static constexpr int32_t SelectOutgroupHelpContext = 3063;

  explicit TSelectOutgroupTaxaDlg(QWidget* Owner = nullptr);
  // Fills both lists (a missing list leaves its side empty).
  void SetTaxaGroups(const std::vector<std::string>* Ingroup, const std::vector<std::string>* Outgroup);
  void MoveToOutgroup();
  void MoveToIngroup();
  // "&Import OutGroup": an open dialog, then ImportFile.
  void ImportOutgroup();
  void ImportFile(const std::string& FileName);

  std::vector<std::string> IngroupTaxa;
  std::vector<std::string> OutgroupTaxa;
  QListWidget* IngroupListBox = nullptr;
  QListWidget* OutgroupListBox = nullptr;
  QPushButton* ToOutgroupBtn = nullptr;
  QPushButton* ToIngroupBtn = nullptr;
  QAction* ImportAction = nullptr;
  QAction* SaveAction = nullptr;
  QAction* CancelAction = nullptr;

 private:
  void CopyFromBoxes();
  void Fill(QListWidget* Box, const std::vector<std::string>& Names);
  std::string FImportDir;
};

class TGroupNamesEditor : public QDialog {
  Q_OBJECT
 public:
  explicit TGroupNamesEditor(QWidget* Owner = nullptr);
  void SetGroupNames(const std::vector<std::string>& Names);
  void SetTaxonGroupName(const std::string& Taxon, const std::string& Group);
  std::string GetGroupName() const;

  QLabel* GroupLabel = nullptr;
  QLineEdit* GroupEdit = nullptr;
  QListWidget* NamesListBox = nullptr;
  QAction* SaveAction = nullptr;
  QAction* CancelAction = nullptr;
};

class TCleanSpNamesDlg : public QDialog {
  Q_OBJECT
 public:
  using TCallback = std::function<void(TCleanSpNamesDlg* Sender)>;
  explicit TCleanSpNamesDlg(QWidget* Owner = nullptr);
  ~TCleanSpNamesDlg() override;

  bool GetIsNumberFilter() const;
  bool GetIsNonAlphaNumericFilter() const;
  bool GetIsTextFilter() const;
  bool GetIsRegexFilter() const;
  bool GetIsMaxTokensFilter() const;
  std::string GetTextString() const;
  std::string GetRegexString() const;
  int32_t GetMaxTokens() const;
  TCleanSpNamesChoices Choices() const;
  // Shows the first problem (and selects its box); false when there is one.
  bool ValidateForm();
  void ApplyClick();
  void RevertClick();
  void DoneClick();

  TCallback OnApply, OnRevert, OnDone;
  QCheckBox* StripNumericTokensCheckbox = nullptr;
  QCheckBox* StripNonAlphaNumericCheckBox = nullptr;
  QCheckBox* StripTextCheckBox = nullptr;
  QLineEdit* StripByTextEdit = nullptr;
  QCheckBox* StripByRegexCheckBox = nullptr;
  QLineEdit* StripByRegexEdit = nullptr;
  QCheckBox* MaxTokensCheckbox = nullptr;
  QLineEdit* MaxTokensEdit = nullptr;
  QPushButton* ApplyBtn = nullptr;
  QPushButton* RevertBtn = nullptr;
  QPushButton* DoneBtn = nullptr;

 protected:
  void closeEvent(QCloseEvent* Event) override;
};

}  // namespace zova

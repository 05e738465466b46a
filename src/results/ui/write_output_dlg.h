#pragma once
// TWriteOutputDlg ("Select Output Format"): the long-lived output dialog that
// asks what a result table becomes (xlsx, xls, ods, CSV, text, FASTA) and
// whether it is displayed at once or saved to a chosen file, and which sites
// an export uses. PromptUserWriteOutput is its entry; the list, the choice
// rules and the field checks live in TWriteOutputChoices and the output
// choice functions (results/tables). The "Save to Disk" state and the file
// fields are kept in the per-user settings between runs.
//
// AskUserForFileSaveLocation is the plain save prompt of windows that skip
// the output dialog. Main thread only.

#include <QDialog>
#include <memory>
#include <string>

#include "common/string_list.h"
#include "common/zova_consts.h"
#include "results/tables/output_choice.h"

class QAction;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolBar;
class QWidget;

namespace zova {

class TFormStorage;

class TWriteOutputDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int32_t HelpContext = 3558;

  explicit TWriteOutputDlg(QWidget* Owner = nullptr);
  ~TWriteOutputDlg() override;

  // The allowed kinds (whole families); see TWriteOutputChoices.
  void Allow(TExportType Kind);
  void Disallow(TExportType Kind);
  const TWriteOutputChoices& Choices() const { return FChoices; }
  bool GetIsUseAllSites() const;
  bool GetIsUseHighlightedSites() const;
  bool GetIsUseUnhighlightedSites() const;
  // Checks item Item (0 all, 1 highlighted, 2 unhighlighted) of the sites choice.
  void SetSitesChoice(int32_t Item);
  void SetFileName(const std::string& Name);

  // The steps of PromptUserWriteOutput around the modal showing, so tests
  // can drive the dialog between them.
  void PrepareToPrompt(const std::string& FileName, bool HideSites, TExportType DefaultType);
  // The chosen kind after the dialog closed with OK (EXnone otherwise), and
  // the file name it implies. Raises "Prompt user for output format returned
  // EXNone, rather than a valid result type." when nothing was chosen.
  TExportType ResultKind(std::string& FileName) const;

  // The directory and file name fields as one path.
  std::string OutputFile() const;
  // Whether the file fields show an error (red text).
  bool DirectoryMarkedBad() const { return FDirectoryBad; }
  bool FileNameMarkedBad() const { return FFileNameBad; }

  QWidget* FormatAndFilePanel = nullptr;
  QLabel* OutputFormatLbl = nullptr;
  QGroupBox* SelectOutputCBx = nullptr;
  QRadioButton* SaveToDiskRadioBtn = nullptr;
  QRadioButton* DisplayOnlyBtn = nullptr;
  QWidget* FilenamePanel = nullptr;
  QLabel* outputFilenameLbl = nullptr;
  QLineEdit* selFilename = nullptr;
  QLabel* directoryLbl = nullptr;
  QLineEdit* selDirectory = nullptr;
  QPushButton* FilePickBtn = nullptr;
  QWidget* SitesPanel = nullptr;
  QLabel* ChooseSitesLabel = nullptr;
  QGroupBox* chosenSitesCBx = nullptr;
  QToolBar* ToolBar = nullptr;
  QAction* HelpAction = nullptr;
  QAction* CancelAction = nullptr;
  QAction* OkAction = nullptr;

  // The offered choice buttons, in list order.
  QRadioButton* ChoiceButton(int32_t Index) const;

 public slots:
  void ChoiceChanged();
  void CheckFileFields();
  void OkActionExecute();
  void FilePickBtnClick();
  void HelpActionExecute();

 protected:
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;

 private:
  void BuildChoiceButtons();
  // Whether the dialog may close with OK (asks about an existing file).
  bool CanCloseWithOk();
  void StoreSettings();
  void FitHeight();

  TWriteOutputChoices FChoices;
  std::unique_ptr<TFormStorage> FStorage;
  QButtonGroup* FChoiceGroup = nullptr;
  QButtonGroup* FSitesGroup = nullptr;
  bool FHideSites = false;
  bool FDirectoryBad = false;
  bool FFileNameBad = false;
};

// The program's one output dialog, created on first use.
TWriteOutputDlg& WriteOutputDlg();

// Asks what to produce and where. EXnone when the user cancelled (FileName
// unchanged); displayed spreadsheet and CSV kinds get a fresh temporary
// FileName, save kinds the chosen file; text, FASTA and own-format kinds
// leave FileName as it was.
TExportType PromptUserWriteOutput(std::string& FileName, bool HideSites, TExportType DefaultType);

// A save prompt titled "Please specify a file to save to" with the filters
// (description=pattern lines; none for all files); "" when the user gave up.
std::string AskUserForFileSaveLocation(const TStringList* Filters);
std::string AskUserForFileSaveLocation(const std::string& DefaultName, const TStringList* Filters);

}  // namespace zova

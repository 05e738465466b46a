#pragma once
// The choice of what a result table becomes and where it goes, without the
// dialog: the six format families of the output dialog and their kinds, the
// list of offered families with its selection (TWriteOutputChoices, the state
// the dialog shows), the checks of the file-name and folder fields, the
// temporary paths of displayed results, the file type of an extension, and
// opening a written file with the system's default application.
//
// Displayed results (spreadsheets and CSV opened at once) are written into a
// private folder of this run: created on first use with mode 0700 under the
// system's temporary folder (so no other user can read or plant files there),
// each file reserved by an exclusive create, and the whole folder removed when
// the program ends. Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/zova_consts.h"

namespace zova {

// One family of the output dialog: its choice text, display and save kinds
// and file extension.
struct TOutputChoice {
  const char* Text;
  TExportType DisplayKind;
  TExportType SaveKind;
  const char* Extension;  // with its dot
};

// The families in list order: XLSX, XLS, ODS, CSV, TXT, FASTA.
const std::array<TOutputChoice, 6>& OutputChoices();
// The family of Kind (its display or save kind); -1 for kinds without a
// choice (EXInvalid, EXnone, EXzova).
int32_t OutputChoiceOfKind(TExportType Kind);
bool IsDisplayedWorkbookKind(TExportType Kind);

// ---- File types and paths ----

// Case-insensitive; Ext carries its leading dot (".ODS" is ExportODS, "ods" is
// ExportInvalid).
TOutputFileType OutputFileTypeForFileExt(const std::string& Ext);
// FileName with its extension (the last dot of the name part onwards)
// replaced by NewExt, or NewExt appended when it has none.
std::string ChangeFileExt(const std::string& FileName, const std::string& NewExt);
// The folder of this run's displayed results, ending with "/"; created on
// first call. Raises EZovaError when it cannot be created.
std::string ResultsTempFolder();
// Removes the folder and everything in it now (it is also removed at exit);
// the next ResultsTempFolder creates a fresh one.
void RemoveResultsTempFolder();
// A fresh path in the results folder: "ZOVA-result", the first n from 0 whose
// name is free, and the kind's extension (none for EXnone, EXFastaSave,
// EXzova). The file is created empty to reserve the name. Any failure raises
// "Unable to get location to save file Error:" followed by the reason.
std::string GetSaveLocation(TExportType Kind);
// The same for a file type: ExportExelXML as EXexcelXmlSave, ExportExcel as
// EXexcelSave, ExportODS as EXodsSave, ExportCSV as EXcsvSave, ExportText as
// EXtext, ExportZova as EXzova, ExportFasta as EXfasta, others EXnone.
std::string GetSaveLocation(TOutputFileType FileType);
// Asks the system to open FileName with its default application. Where no
// program opens files of its type, the user is told where the file is
// (UnopenedFileMessage) and offered to save a copy elsewhere; another
// refusal is shown as "Oh no! An error occurred when trying to open a
// document: " followed by the reason. The call returns normally.
void RunAProgram(const std::string& FileName);
// The message for a file no program opens; InResultsFolder adds that the
// folder goes when the program ends.
std::string UnopenedFileMessage(const std::string& FileName, bool InResultsFolder);
// The message and, on Yes, the save dialog and the copy.
void OfferToSaveUnopenedFile(const std::string& FileName);

// The save prompt without its dialog: Pick shows the save dialog and gives
// the chosen path ("" when cancelled). While the chosen file exists, Question
// is asked with Yes, No and Cancel: Yes takes the path, No shows the dialog
// again, Cancel gives "".
std::string ConfirmSaveLocation(const std::function<std::string()>& Pick, const std::string& Question);

// ---- The output dialog's fields ----

// A file name the dialog accepts: none of " * / : < > ? \ |, not only an
// extension, an extension of at least two characters (dot included), at
// least three characters in all. "a.x" passes; ".xls", "ab", "a." fail.
bool IsValidOutputFileName(const std::string& Name);
enum class TOutputFieldsCheck : uint8_t { ofcOk, ofcBadDirectory, ofcBadFileName };
// The directory is bad when it is not blank and names no existing folder;
// otherwise the file name is bad when it is not valid.
TOutputFieldsCheck CheckOutputFields(const std::string& Directory, const std::string& FileName);
// Directory, a "/" when it does not end with one, and FileName.
std::string OutputFilePath(const std::string& Directory, const std::string& FileName);

// What the radio buttons become when a default kind is preselected.
enum class TOutputRadioChange : uint8_t { orcKeep, orcDisplay, orcSave };

// The list of the output dialog: the allowed kinds, the families offered (in
// table order), the selected one, and the sites choice. Lives as long as the
// dialog, so the allowed kinds and the selection carry over between prompts.
class TWriteOutputChoices {
 public:
  // Every kind from EXtext to EXexcelXmlSave plus the ODS pair; the list
  // built and its last choice selected.
  TWriteOutputChoices();

  // Add or remove the family of Kind. Kinds below EXtext raise "invalid
  // export type"; EXzova has no family and changes nothing. Disallow removes
  // the choice at once (the selection moves up when it fell off the end);
  // Allow rebuilds the list.
  void Allow(TExportType Kind);
  void Disallow(TExportType Kind);
  bool IsAllowed(TExportType Kind) const;
  TExportTypeSet AllowedKinds() const { return FAllowed; }

  // Rebuilds the list and selects the remembered text again (the first
  // choice when it is gone).
  void BuildList();
  const std::vector<std::string>& Items() const { return FItems; }
  int32_t ItemIndex() const { return FItemIndex; }
  // Out-of-range indexes select nothing (-1).
  void SetItemIndex(int32_t Index);
  const std::string& SelectedText() const { return FSelectedText; }
  // The family of the selected choice; -1 when nothing is selected.
  int32_t SelectedFamily() const;

  // Selects the family of Default (rebuilding the list first) and says what
  // the radio buttons become: display for the displayed workbook kinds, save
  // for save kinds, unchanged for EXtext and EXfasta. A family that is not
  // offered (always EXzova) and EXnone change nothing; EXInvalid raises
  // "invalid export type".
  TOutputRadioChange SelectDefault(TExportType Default);
  // On showing: with fewer than five choices the first is selected.
  void PrepareToShow();
  // The chosen kind: the selected family's save kind when SaveToDisk, else
  // its display kind; EXnone when nothing is selected.
  TExportType ChosenKind(bool SaveToDisk) const;
  // The file-name field after a choice change: blank names become "Result",
  // and the extension becomes the selected family's.
  std::string FileNameForChoice(const std::string& FileName) const;
  // The save dialog's default extension of the selected family, without dot.
  std::string DefaultExtension() const;

 private:
  void CheckKind(TExportType Kind) const;
  bool IsOffered(int32_t Family) const;

  TExportTypeSet FAllowed;
  std::vector<std::string> FItems;
  int32_t FItemIndex = -1;
  std::string FSelectedText;
};

}  // namespace zova

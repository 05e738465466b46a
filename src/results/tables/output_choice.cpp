/*
 * Maps export kinds to format families, extensions and the entries shown to the user, and manages
 * where results are written and how they are opened. One constant table drives the mapping: a kind
 * is looked up as a row index, and the selected entry's text is turned back into such an index to
 * read a kind or an extension. For a displayed result, GetSaveLocation reserves a path, the caller
 * writes the file there, and RunAProgram opens it or falls back to offering a copy. The free
 * functions share one piece of state, the run's results folder, which sits behind a mutex.
 */
#include "results/tables/output_choice.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <stdexcept>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/export_kinds.h"
#include "common/file_utils.h"
#include "common/private_files.h"
#include "common/private_folder.h"
#include "common/string_utils.h"
#include "platform/dialogs.h"
#include "platform/document_opener.h"
#include "platform/file_dialogs.h"
#include "platform/replace_file.h"

namespace zova {

namespace {

// The row index is the family number used throughout, so reordering rows changes both the numbers
// and the list order. Texts must stay distinct, because SelectedFamily finds the row by comparing
// them.
const std::array<TOutputChoice, 6> ChoiceTable = {{
    {"XLSX: MS Excel workbook (2007+)", EXexcelXmlDisp, EXexcelXmlSave, ".xlsx"},
    {"XLS: MS Excel Workbook (all versions)", EXexcelDisp, EXexcelSave, ".xls"},
    {"ODS: Open/Libre Office Workbook", EXodsDisp, EXodsSave, ".ods"},
    {"CSV: Comma-Separated-Values", EXcsvDisp, EXcsvSave, ".csv"},
    {"TXT: Text File", EXtext, EXtextSave, ".txt"},
    {"FASTA format", EXfasta, EXFastaSave, ".fas"},
}};

// The run's folder of displayed results; removed when the program ends.
class TResultsFolder {
 public:
  // The object is a function-local static, so this runs on a normal exit but not when the process
  // is killed by a signal.
  ~TResultsFolder() { Remove(); }

  std::string Get() {
    std::lock_guard<std::mutex> guard(FLock);
    // The folder is also made anew when something outside the program has deleted it, for example
    // a cleaner of temporary files. A path handed out earlier may then point into a folder that is
    // gone.
    if (FFolder.Path().empty() || !DirExists(FFolder.Path()))
      FFolder = TPrivateFolder(GetTemp(), "zova-" + std::to_string(getuid()) + "-results-");
    return FFolder.Path();
  }

  // Whether Path lies in the folder as it is now.
  bool Holds(const std::string& Path) {
    std::lock_guard<std::mutex> guard(FLock);
    const std::string& folder = FFolder.Path();
    // The empty check matters: an empty prefix matches every string, so without it any path would
    // count as held before the folder exists. The search is limited to position 0, which makes it
    // a plain prefix test.
    return !folder.empty() && Path.rfind(folder, 0) == 0;
  }

  void Remove() {
    std::lock_guard<std::mutex> guard(FLock);
    FFolder.Remove();
  }

 private:
  std::mutex FLock;
  TPrivateFolder FFolder;
};

// Constructed on the first call, so a run that never touches the results folder has nothing to
// clean up.
TResultsFolder& ResultsFolder() {
  static TResultsFolder folder;
  return folder;
}

bool IsForbiddenNameChar(char c) {
  return c == '"' || c == '*' || c == '/' || c == ':' || c == '<' || c == '>' || c == '?' || c == '\\' || c == '|';
}

}  // namespace

const std::array<TOutputChoice, 6>& OutputChoices() { return ChoiceTable; }

int32_t OutputChoiceOfKind(TExportType Kind) {
  for (size_t i = 0; i < ChoiceTable.size(); ++i)
    if (ChoiceTable[i].DisplayKind == Kind || ChoiceTable[i].SaveKind == Kind) return static_cast<int32_t>(i);
  return -1;
}

// The display kinds of the TXT and FASTA rows are left out, so a table row's DisplayKind does not
// by itself mean a workbook.
bool IsDisplayedWorkbookKind(TExportType Kind) {
  return Kind == EXcsvDisp || Kind == EXexcelDisp || Kind == EXexcelXmlDisp || Kind == EXodsDisp;
}

// ---- File types and paths ----

TOutputFileType OutputFileTypeForFileExt(const std::string& Ext) {
  const std::string e = LowerCase(Ext);
  if (e == ".xlsx") return ExportExelXML;
  if (e == ".xls") return ExportExcel;
  if (e == ".ods") return ExportODS;
  if (e == ".csv") return ExportCSV;
  if (e == ".txt" || e == ".text") return ExportText;
  if (e == ".zov") return ExportZova;
  if (e == ".fas" || e == ".fasta" || e == ".fst" || e == ".fa") return ExportFasta;
  return ExportInvalid;
}

std::string ChangeFileExt(const std::string& FileName, const std::string& NewExt) {
  const size_t slash = FileName.find_last_of('/');
  const size_t dot = FileName.find_last_of('.');
  // A dot before the last slash belongs to a folder name. With ".csv", "/a.b/c" becomes
  // "/a.b/c.csv", and "/a.b/c.txt" also becomes "/a.b/c.csv".
  const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExt ? FileName.substr(0, dot) : FileName) + NewExt;
}

std::string ResultsTempFolder() {
  try {
    return ResultsFolder().Get();
  } catch (const std::exception& e) {
    // Whatever was thrown leaves as EZovaError, so callers need to handle only that type.
    throw EZovaError(UserErrorText(e));
  }
}

void RemoveResultsTempFolder() { ResultsFolder().Remove(); }

std::string GetSaveLocation(TExportType Kind) {
  try {
    const std::string folder = ResultsFolder().Get();
    const std::string ext = FileExtensionForExportType(Kind);
    for (int64_t n = 0;; ++n) {
      const std::string candidate = folder + "ZOVA-result" + std::to_string(n) + ext;
      // The exclusive create reserves the name, so two results never share a file.
      const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (fd >= 0) {
        // Only the descriptor is closed. The empty file stays behind as the reservation, so
        // whoever writes the result must be able to overwrite an existing file.
        close(fd);
        return candidate;
      }
      // Only a taken name moves on to the next number. Other errors, such as a full disk, would
      // recur for each candidate and keep the loop running forever. The throw is caught just below
      // and gets the common message prefix.
      if (errno != EEXIST) throw EZovaError(candidate + ": " + std::strerror(errno));
    }
  } catch (const std::exception& e) {
    RaiseErrorMessage(-1, std::string("Unable to get location to save file Error:") + UserErrorText(e));
  }
}

std::string GetSaveLocation(TOutputFileType FileType) {
  switch (FileType) {
    case ExportExelXML:
      return GetSaveLocation(EXexcelXmlSave);
    case ExportExcel:
      return GetSaveLocation(EXexcelSave);
    case ExportODS:
      return GetSaveLocation(EXodsSave);
    case ExportCSV:
      return GetSaveLocation(EXcsvSave);
    case ExportText:
      return GetSaveLocation(EXtext);
    case ExportZova:
      return GetSaveLocation(EXzova);
    case ExportFasta:
      return GetSaveLocation(EXfasta);
    default:
      return GetSaveLocation(EXnone);
  }
}

std::string UnopenedFileMessage(const std::string& FileName, bool InResultsFolder) {
  std::string msg = "No program on this computer opens " + ExtractFileName(FileName) +
                    ", so it could not be shown.\n\nIt was saved as\n" + FileName + "\n\n";
  if (InResultsFolder) msg += "That folder is removed when ZOVA closes. ";
  return msg + "Would you like to save a copy elsewhere?";
}

void OfferToSaveUnopenedFile(const std::string& FileName) {
  // Looked up before the question is asked, because the message warns about removal only for files
  // in the results folder.
  const bool temporary = ResultsFolder().Holds(FileName);
  if (Dialogs().MessageDlg(UnopenedFileMessage(FileName, temporary), TMsgDlgType::mtInformation, {mbYes, mbNo}, 0) !=
      mrYes)
    return;
  const std::string name = ExtractFileName(FileName);
  const std::string ext = ExtractFileExt(name);
  TFileDialogOptions options;
  options.Title = "Save a Copy As";
  // For "report.csv" the filter is "CSV Files|*.csv|All Files|*" and the default extension is
  // "csv". A name without an extension gets only the catch-all entry, which also keeps substr(1)
  // away from an empty string.
  options.Filter =
      ext.empty() ? std::string("All Files|*") : UpperCase(ext.substr(1)) + " Files|*" + ext + "|All Files|*";
  options.InitialDir = GetHomeDirectory();
  options.FileName = name;
  options.DefaultExt = ext.empty() ? std::string() : ext.substr(1);
  options.OverwritePrompt = true;
  const std::string target = FileDialogs().SaveFileName(options);
  // An empty target means the dialog was cancelled. Choosing the source itself leaves nothing to
  // copy.
  if (target.empty() || target == FileName) return;
  std::string error;
  // The callback fills the path it is given instead of the target, and reports failure through its
  // return value and Why. The error_code overload keeps copy_file from throwing on a failed copy,
  // and overwrite_existing lets it succeed if Temp already exists.
  const bool copied = ReplaceFileFromPath(
      target,
      [&](const std::string& Temp, std::string& Why) {
        std::error_code ec;
        std::filesystem::copy_file(FileName, Temp, std::filesystem::copy_options::overwrite_existing, ec);
        if (ec) Why = "Cannot read \"" + FileName + "\": " + ec.message() + ".";
        return !ec;
      },
      error);
  if (!copied) Dialogs().ShowMessage("Unable to save a copy as " + target + ": " + error);
}

void RunAProgram(const std::string& FileName) {
  try {
    DocumentOpener().OpenDocument(FileName);
  } catch (const ENoApplicationError&) {
    OfferToSaveUnopenedFile(FileName);
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("Oh no! An error occurred when trying to open a document: ") + UserErrorText(e));
  }
}

std::string ConfirmSaveLocation(const std::function<std::string()>& Pick, const std::string& Question) {
  std::string path = Pick();
  while (!path.empty() && FileOrDirExists(path)) {
    const TModalResult answer = Dialogs().MessageDlg(Question, TMsgDlgType::mtWarning, {mbYes, mbNo, mbCancel}, 0);
    if (answer == mrYes) break;
    // A newly picked path goes through the existence test again. Any answer other than Yes or No
    // counts as Cancel and ends the loop with an empty path.
    path = answer == mrNo ? Pick() : std::string();
  }
  return path;
}

// ---- The output dialog's fields ----

bool IsValidOutputFileName(const std::string& Name) {
  for (char c : Name)
    if (IsForbiddenNameChar(c)) return false;
  if (Name.size() < 3) return false;
  const size_t dot = Name.find_last_of('.');
  if (dot == std::string::npos || dot == 0) return false;  // no extension, or only one
  // The length counts from the last dot. "ab." has three characters and passes the earlier test,
  // but 3 - 2 = 1 fails here; "a.x" gives 3 - 1 = 2.
  return Name.size() - dot >= 2;
}

TOutputFieldsCheck CheckOutputFields(const std::string& Directory, const std::string& FileName) {
  // The folder is checked first, so when both fields are bad only the folder is reported.
  if (!Trim(Directory).empty() && !DirExists(Directory)) return TOutputFieldsCheck::ofcBadDirectory;
  if (!IsValidOutputFileName(FileName)) return TOutputFieldsCheck::ofcBadFileName;
  return TOutputFieldsCheck::ofcOk;
}

std::string OutputFilePath(const std::string& Directory, const std::string& FileName) {
  if (!Directory.empty() && Directory.back() == '/') return Directory + FileName;
  return Directory + "/" + FileName;
}

// ---- TWriteOutputChoices ----

TWriteOutputChoices::TWriteOutputChoices() {
  // Relies on the enum values between these two kinds being contiguous. The ODS pair is added
  // separately on the next line.
  for (int k = EXtext; k <= EXexcelXmlSave; ++k) FAllowed.Include(static_cast<TExportType>(k));
  FAllowed.Include(EXodsDisp).Include(EXodsSave);
  BuildList();
  // BuildList leaves the first entry selected, since no text is remembered yet; this moves the
  // selection to the last one.
  SetItemIndex(static_cast<int32_t>(FItems.size()) - 1);
}

void TWriteOutputChoices::CheckKind(TExportType Kind) const {
  if (Kind < EXtext) throw EZovaError("invalid export type");
}

// Family must be a valid row index, as nothing is checked here; callers filter out -1 first. One
// allowed kind of the pair is enough to offer the family.
bool TWriteOutputChoices::IsOffered(int32_t Family) const {
  const TOutputChoice& c = ChoiceTable[static_cast<size_t>(Family)];
  return FAllowed.Contains(c.DisplayKind) || FAllowed.Contains(c.SaveKind);
}

bool TWriteOutputChoices::IsAllowed(TExportType Kind) const { return FAllowed.Contains(Kind); }

void TWriteOutputChoices::Allow(TExportType Kind) {
  CheckKind(Kind);
  const int32_t family = OutputChoiceOfKind(Kind);
  if (family < 0) return;
  FAllowed.Include(ChoiceTable[static_cast<size_t>(family)].DisplayKind);
  FAllowed.Include(ChoiceTable[static_cast<size_t>(family)].SaveKind);
  BuildList();
}

void TWriteOutputChoices::Disallow(TExportType Kind) {
  CheckKind(Kind);
  const int32_t family = OutputChoiceOfKind(Kind);
  if (family < 0) return;
  const TOutputChoice& c = ChoiceTable[static_cast<size_t>(family)];
  FAllowed.Exclude(c.DisplayKind);
  FAllowed.Exclude(c.SaveKind);
  // Removes the entry in place. With six entries and the last selected, removing that one leaves
  // index 5 beyond the five remaining, so it becomes 4. When the only entry goes, the index
  // becomes -1 and the text empty.
  for (size_t i = 0; i < FItems.size(); ++i) {
    if (FItems[i] != c.Text) continue;
    FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(i));
    if (FItemIndex >= static_cast<int32_t>(FItems.size())) FItemIndex = static_cast<int32_t>(FItems.size()) - 1;
    FSelectedText = FItemIndex >= 0 ? FItems[static_cast<size_t>(FItemIndex)] : std::string();
    break;
  }
}

void TWriteOutputChoices::BuildList() {
  // The text is remembered because positions shift when families are added. With TXT and FASTA
  // listed and FASTA selected at 1, allowing CSV puts it in front and FASTA is found again at 2.
  const std::string remembered = FSelectedText;
  FItems.clear();
  for (size_t i = 0; i < ChoiceTable.size(); ++i)
    if (IsOffered(static_cast<int32_t>(i))) FItems.emplace_back(ChoiceTable[i].Text);
  FItemIndex = FItems.empty() ? -1 : 0;
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i] == remembered) FItemIndex = static_cast<int32_t>(i);
  FSelectedText = FItemIndex >= 0 ? FItems[static_cast<size_t>(FItemIndex)] : std::string();
}

// Index and text are set together: the text is that of the entry at FItemIndex, or empty at -1.
void TWriteOutputChoices::SetItemIndex(int32_t Index) {
  FItemIndex = (Index >= 0 && Index < static_cast<int32_t>(FItems.size())) ? Index : -1;
  FSelectedText = FItemIndex >= 0 ? FItems[static_cast<size_t>(FItemIndex)] : std::string();
}

// List positions differ from table rows once a family is missing. With only CSV and TXT offered,
// list index 1 is table row 4.
int32_t TWriteOutputChoices::SelectedFamily() const {
  for (size_t i = 0; i < ChoiceTable.size(); ++i)
    if (FItemIndex >= 0 && FSelectedText == ChoiceTable[i].Text) return static_cast<int32_t>(i);
  return -1;
}

TOutputRadioChange TWriteOutputChoices::SelectDefault(TExportType Default) {
  // Both special kinds are tested before the lookup, which would give -1 for either and hide that
  // one of them must raise.
  if (Default == EXnone) return TOutputRadioChange::orcKeep;
  if (Default == EXInvalid) throw EZovaError("invalid export type");
  const int32_t family = OutputChoiceOfKind(Default);
  if (family < 0 || !IsOffered(family)) return TOutputRadioChange::orcKeep;
  BuildList();
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i] == ChoiceTable[static_cast<size_t>(family)].Text) SetItemIndex(static_cast<int32_t>(i));
  if (IsDisplayedWorkbookKind(Default)) return TOutputRadioChange::orcDisplay;
  if (Default == ChoiceTable[static_cast<size_t>(family)].SaveKind) return TOutputRadioChange::orcSave;
  return TOutputRadioChange::orcKeep;
}

void TWriteOutputChoices::PrepareToShow() {
  // With five or more entries the selection from the previous prompt stays.
  if (FItems.size() < 5) SetItemIndex(FItems.empty() ? -1 : 0);
}

TExportType TWriteOutputChoices::ChosenKind(bool SaveToDisk) const {
  const int32_t family = SelectedFamily();
  if (family < 0) return EXnone;
  const TOutputChoice& c = ChoiceTable[static_cast<size_t>(family)];
  return SaveToDisk ? c.SaveKind : c.DisplayKind;
}

std::string TWriteOutputChoices::FileNameForChoice(const std::string& FileName) const {
  const int32_t family = SelectedFamily();
  // A blank name with CSV selected gives "Result.csv", and "report.xls" with ODS gives
  // "report.ods". Without a selection no extension is changed.
  const std::string name = Trim(FileName).empty() ? std::string("Result") : FileName;
  return family < 0 ? name : ChangeFileExt(name, ChoiceTable[static_cast<size_t>(family)].Extension);
}

std::string TWriteOutputChoices::DefaultExtension() const {
  const int32_t family = SelectedFamily();
  // Adding 1 to the pointer skips the dot, turning ".xlsx" into "xlsx", so each table extension
  // must begin with one.
  return family < 0 ? std::string() : std::string(ChoiceTable[static_cast<size_t>(family)].Extension + 1);
}

}  // namespace zova

#pragma once
// Opening a data file: the front door through which a file chosen by the
// user, dropped on the main window, named on the command line or handed over
// by the alignment explorer or a workflow becomes the active data set.
// DoOpenDataFile picks the reader by the file's extension (data session,
// tree session, alignment session, FASTA, NEXUS, PHYLIP, else the own text
// format); before a FASTA or own-format file is read, a TDataFileInfo is
// derived for it from its "!Format" statement or from the user's answers.
//
// The windows these steps reach (the Tree Explorer, the alignment explorer,
// the text editor that shows a faulty file at its error, the main window's
// data texts) are reached through IDataFileOpenerHost, which the user
// interface installs; the default reports trees and alignment sessions as
// not available and keeps what it is told, so the readers work headless.
// The progress windows of the readers come from a factory with a silent
// default.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/token_codes.h"
#include "data/data_export.h"
#include "data/data_services.h"
#include "data/input_dist_data.h"

namespace zova {

class TDataFileInfo;
class TStringList;

// ---- Messages ----
inline constexpr char MsgUserAborted[] = "user aborted";
inline constexpr char MsgUserAbortedProcessing[] = "User aborted processing of input data";
inline constexpr char MsgUserCancelledOperation[] = "user cancelled operation";
inline constexpr char MsgInvalidDataFileFormat[] = "Invalid data file format specified";
inline constexpr char MsgOptionNotActivated[] = "Selected option is not yet activated.";
inline constexpr char MsgDataTypeNotDetermined[] =
    "ZOVA failed to parse the input data file because it did not determine the data type correctly";
inline constexpr char MsgNoAlignmentFilesInFolder[] =
    "no sequence alignment files found. Valid file extensions are .zov, .fas, .fasta, .fst, or .fsta";
inline constexpr char MsgAlignmentEditorUnavailable[] = "failed to initialize the Alignment Editor form";
inline constexpr char MsgTreeWindowsUnavailable[] = "Opening tree files is not available in this program.";
inline constexpr char ReadingInputDataFileCaption[] = ": Reading Input Data File";

// ---- The windows the data-opening steps reach ----
// Every step has a default that needs no window: trees and alignment
// sessions are reported as not available, everything else is ignored.
class IDataFileOpenerHost {
 public:
  virtual ~IDataFileOpenerHost() = default;
  // Opens a tree session or Newick file in a new Tree Explorer; true when a
  // window was opened (the window reports its own errors).
  virtual bool OpenTreeFile(const std::string& FileName);
  // Reads an alignment session into the alignment explorer and runs its
  // "Phylogenetic Analysis" action, which writes the alignment in the own
  // format and opens that through DoOpenDataFile. Raises
  // MsgAlignmentEditorUnavailable when the explorer cannot be made; true
  // when the session was read.
  virtual bool OpenAlignmentSession(const std::string& FileName);
  // Shows a faulty data file in the text editor with the caret at the
  // 1-based line of the fault (0 or less means the first line) and column.
  virtual void OpenFileAndFocus(const std::string& /*FileName*/, int32_t /*Line*/, int32_t /*Column*/) {}
  // Shows faulty text held in memory in a new page of the text editor.
  virtual void OpenStringList(const TStringList& /*Lines*/, const std::string& /*Caption*/) {}
  // The main window's data texts; empty texts and snNucleotide clear them.
  virtual void UpdateMainWindow(const std::string& /*DataFile*/, const std::string& /*Title*/,
                                const std::string& /*Description*/, TSnTokenCode /*DataType*/) {}
  virtual void SetActiveDataFileName(const std::string& /*FileName*/) {}
  virtual std::string GetActiveDataFileName() const { return {}; }
  // The explorer state restored from a data session, for the data explorer
  // to show (the explorer takes it over).
  virtual void SeqExplorerRestored(std::unique_ptr<TSeqExplorerView> /*View*/) {}
  virtual void DistExplorerRestored(std::unique_ptr<TDistExplorerView> /*View*/) {}
  // The session self-test has read its file (after success or failure).
  virtual void SessionTestFinished() {}

  // ---- The windows of distance data read from the own format ----
  // Before the data set is built: the taxa-and-groups dialog (TaxaGpsDlg),
  // the distance explorer's view state (VS_DistDataExplorer) and window
  // (V_DistDataExplorer, with the given caption).
  virtual void CreateDistTaxaGpsDlg() {}
  virtual void CreateDistDataExplorerViewState() {}
  virtual void CreateDistDataExplorer(const std::string& /*Caption*/) {}
  // Once the new data set is active: initialises the view state, the
  // dialog and the window, in that order.
  virtual void InitializeDistDataExplorer() {}
  // Then shows the window, unless the data were read without explorers.
  virtual void ShowDistDataExplorer() {}
  // After a failed installation: frees the window and the dialog.
  virtual void FreeDistDataExplorers() {}
};

// The host installed while the user interface has none: it keeps what it is
// told, for command-line runs and tests.
class TDefaultDataFileOpenerHost : public IDataFileOpenerHost {
 public:
  void UpdateMainWindow(const std::string& ADataFile, const std::string& Title, const std::string& Description,
                        TSnTokenCode ADataType) override;
  void SetActiveDataFileName(const std::string& FileName) override { ActiveDataFileName = FileName; }
  std::string GetActiveDataFileName() const override { return ActiveDataFileName; }
  void SeqExplorerRestored(std::unique_ptr<TSeqExplorerView> View) override { SeqView = std::move(View); }
  void DistExplorerRestored(std::unique_ptr<TDistExplorerView> View) override { DistView = std::move(View); }

  std::string ActiveDataFileName;
  std::string DataFile;
  std::string DataTitle;
  std::string DataDescription;
  TSnTokenCode DataType = snNoToken;
  std::unique_ptr<TSeqExplorerView> SeqView;
  std::unique_ptr<TDistExplorerView> DistView;
};

// The installed host; never null (a TDefaultDataFileOpenerHost until one is installed).
IDataFileOpenerHost& DataFileOpenerHost();
// Installs Impl (not owned; null restores the default); returns the previous one.
IDataFileOpenerHost* SetDataFileOpenerHost(IDataFileOpenerHost* Impl);

// ---- Progress windows of the readers ----
// The progress window a reader shows while it reads: the status rows and
// gauge of IRuntimeProgress, its marquee mode for reads of unknown length,
// and the Stop button's state. The reader windows show no analysis options.
class IReaderProgress : public IRuntimeProgress {};

// Creates the progress window of a reader with the given caption; the user
// interface installs a factory of real windows. The default keeps the rows
// it is given and never asks to stop.
using TReaderProgressFactory = std::function<std::unique_ptr<IReaderProgress>(const std::string& Caption)>;
std::unique_ptr<IReaderProgress> CreateReaderProgress(const std::string& Caption);
// Installs Factory (empty restores the default); returns the previous one.
TReaderProgressFactory SetReaderProgressFactory(TReaderProgressFactory Factory);
// The window-caption prefix followed by Suffix (": Reading Input Data File").
std::string ReaderCaption(const std::string& Suffix);

// The silent progress window: keeps the caption, the rows and the last
// percentage.
class TSilentReaderProgress : public IReaderProgress {
 public:
  explicit TSilentReaderProgress(std::string ACaption = {}) : Caption(std::move(ACaption)) {}
  void SetProgress(int32_t Percent) override { LastPercent = Percent; }
  void UpdateRunStatusInfo(const std::string& Name, const std::string& Value) override;
  bool ProgressAndStatusCheckCancel(int32_t Percent, const std::string& Name, const std::string& Status) override;
  void Show() override { Visible = true; }
  void Hide() override { Visible = false; }
  void SetMarqueeMode(bool Value) override { Marquee = Value; }
  // The value of a row; "" when absent.
  std::string Row(const std::string& Name) const;

  std::string Caption;
  std::vector<std::pair<std::string, std::string>> Rows;
  int32_t LastPercent = 0;
  bool Visible = false;
  bool Marquee = false;
};

// ---- Deriving the data-file information ----

// The "!Format" values pre-read from an own-format file.
struct TZovaFormatVals {
  std::string DataType = "nil";
  std::string Identical = ".";
  std::string Missing = "?";
  std::string Gap = "-";
  bool Found = false;
};
// Pre-reads the "!Format" statement (only the first complete one that names
// a data type counts); the defaults when the file does not exist.
TZovaFormatVals ReadFormatValsFromZovaSeqFile(const std::string& FileName);
TZovaFormatVals ReadFormatValsFromZovaSeqFile(const TStringList& Lines);
// Info takes the data type and symbols of Vals (first characters; the
// usual symbols for empty values), marked as the file's, not the user's.
void ApplyFormatVals(TDataFileInfo& Info, const TZovaFormatVals& Vals);

// Shows the input-data options dialog (without its distance choice) and
// stores the answers, marked as the user's. False when cancelled.
bool PromptUserForDataFileInfo(TDataFileInfo& Info);

// The description of a file about to be read: its format from the name, and
// for own-format files the pre-read "!Format" values or else the user's
// answers; FASTA files always ask. Raises EAbort("user aborted") when the
// user cancels, EZovaError(MsgInvalidDataFileFormat) for other formats.
std::unique_ptr<TDataFileInfo> DeriveDataFileInfo(const std::string& FileName,
                                                  std::function<void(TDataFileInfo&)> Notification = {});
// The same for own-format text held in lines, for FileName (or the active
// data file when empty); the cancel message is MsgUserAbortedProcessing.
std::unique_ptr<TDataFileInfo> DeriveDataFileInfo(const TStringList& Lines, const std::string& FileName);
// From the first alignment file of Folder (own format or FASTA, not in
// sub-folders); the cancel message is MsgUserCancelledOperation.
std::unique_ptr<TDataFileInfo> DeriveDataDirectoryInfo(const std::string& Folder);

// ---- Reading ----
using TDataOpenedNotify = std::function<void(TDataFileInfo&)>;

// The dispatcher; true when the file became the active data (or, for tree
// and alignment session files, was opened by their windows). A folder has
// its alignment files joined into one data set (OpenConcatenatedAlignments).
bool DoOpenDataFile(const std::string& FileName, bool CreateExplorers = true, TDataOpenedNotify Notification = {});
// Readers of one kind of file. Each shows its own errors and returns false
// for them (a cancelled question ends quietly with false).
bool ProcessInputZovaFile(const std::string& FileName, bool CreateExplorers = true,
                          TDataOpenedNotify Notification = {});
// Own-format sequence text held in lines (distance text is refused).
bool ProcessInputZovaFile(const TStringList& Lines, bool CreateExplorers, const std::string& FileName);
bool ProcessInputFastaFile(const std::string& FileName, bool CreateExplorers = true,
                           TDataOpenedNotify Notification = {});
bool ProcessInputNexusFile(const std::string& FileName, bool CreateExplorers = true,
                           TDataOpenedNotify Notification = {});
// A PHYLIP alignment, converted to the own format and read from there.
bool ProcessInputPhylipFile(const std::string& FileName, bool CreateExplorers = true);
// Hands an alignment session to the alignment explorer behind a progress
// window; errors are shown (the session file opened in the text editor).
bool OpenAlignmentSessionFile(const std::string& FileName);
bool RetrieveAlignmentSession(const std::string& FileName);

}  // namespace zova

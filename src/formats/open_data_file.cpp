/*
 * Opens a data file or folder and makes it the active data. DoOpenDataFile picks a route from the
 * path. The text routes first refuse binary data, then derive a TDataFileInfo (from the file's
 * format statement or the user's answers), run the matching reader and, on success alone, record
 * the description in CurrentDataFileInfo. DeriveOrReport and RunReader turn exceptions into a
 * shown message and false, while EAbort, the user's stop, gives false without a message. Windows
 * and progress display are reached through a host and a factory that can be replaced at run time;
 * one mutex guards both.
 */
#include "formats/open_data_file.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string_view>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/string_list.h"
#include "common/string_utils.h"
#include "common/text_input.h"
#include "common/version.h"
#include "common/zova_switches.h"
#include "data/data_export.h"
#include "data/input_dist_data.h"
#include "formats/concatenate_alignments.h"
#include "formats/data_file_info.h"
#include "formats/fasta_reader.h"
#include "formats/format_convert_to_zova.h"
#include "formats/input_options_prompt.h"
#include "formats/install_seq_data.h"
#include "formats/own_format_file.h"
#include "formats/session_reader.h"

namespace zova {

// ---- The default host ----

bool IDataFileOpenerHost::OpenTreeFile(const std::string& /*FileName*/) {
  // The failure is shown here and reported as false, so DoOpenDataFile leaves the active file name
  // as it was.
  ShowErrorMessage(EZovaError(MsgTreeWindowsUnavailable));
  return false;
}

bool IDataFileOpenerHost::OpenAlignmentSession(const std::string& /*FileName*/) {
  // Raises instead of returning false: OpenAlignmentSessionFile catches it, hides its progress
  // window, has the host open the file through OpenFileAndFocus and then shows this message.
  throw EZovaError(MsgAlignmentEditorUnavailable);
}

void TDefaultDataFileOpenerHost::UpdateMainWindow(const std::string& ADataFile, const std::string& Title,
                                                  const std::string& Description, TSnTokenCode ADataType) {
  DataFile = ADataFile;
  DataTitle = Title;
  DataDescription = Description;
  DataType = ADataType;
}

namespace {

// Guards both the installed host and the progress factory. It is not recursive, so no function may
// call another one that takes it while holding it.
std::mutex& HooksLock() {
  static std::mutex lock;
  return lock;
}

// Returns a reference to the pointer itself so that the setter can assign through it. Callers hold
// HooksLock; null means that the default host is used.
IDataFileOpenerHost*& InstalledHost() {
  static IDataFileOpenerHost* host = nullptr;
  return host;
}

IDataFileOpenerHost& DefaultHost() {
  static TDefaultDataFileOpenerHost host;
  return host;
}

// An empty factory means that silent progress objects are used. Access it only while holding
// HooksLock.
TReaderProgressFactory& ProgressFactory() {
  static TReaderProgressFactory factory;
  return factory;
}

}  // namespace

// The lock covers the lookup only. The reference is used after the lock is released, so an
// installed host must outlive every call made through it.
IDataFileOpenerHost& DataFileOpenerHost() {
  std::lock_guard<std::mutex> guard(HooksLock());
  IDataFileOpenerHost* host = InstalledHost();
  return host ? *host : DefaultHost();
}

// The host is not owned here and is never deleted. The previous pointer is returned so that a
// caller can put it back later; passing null brings the default host back.
IDataFileOpenerHost* SetDataFileOpenerHost(IDataFileOpenerHost* Impl) {
  std::lock_guard<std::mutex> guard(HooksLock());
  IDataFileOpenerHost* previous = InstalledHost();
  InstalledHost() = Impl;
  return previous;
}

// ---- Progress windows ----

void TSilentReaderProgress::UpdateRunStatusInfo(const std::string& Name, const std::string& Value) {
  // A known name is overwritten in place, so rows keep the order of their first appearance: two
  // updates of "Status" leave one row with the later value.
  for (auto& row : Rows)
    if (row.first == Name) {
      row.second = Value;
      return;
    }
  Rows.emplace_back(Name, Value);
}

// Never asks for a cancel, so a read that runs without a window is not stopped from here.
bool TSilentReaderProgress::ProgressAndStatusCheckCancel(int32_t Percent, const std::string& Name,
                                                         const std::string& Status) {
  LastPercent = Percent;
  UpdateRunStatusInfo(Name, Status);
  return false;
}

// An unknown name gives an empty string, the same as a row whose value is empty.
std::string TSilentReaderProgress::Row(const std::string& Name) const {
  for (const auto& row : Rows)
    if (row.first == Name) return row.second;
  return {};
}

// The factory is copied under the lock but called after its release, so a factory that itself uses
// one of the hooks cannot deadlock. A factory that is missing or returns null leads to the silent
// object; the result is therefore never null.
std::unique_ptr<IReaderProgress> CreateReaderProgress(const std::string& Caption) {
  TReaderProgressFactory factory;
  {
    std::lock_guard<std::mutex> guard(HooksLock());
    factory = ProgressFactory();
  }
  if (factory) {
    if (auto progress = factory(Caption)) return progress;
  }
  return std::make_unique<TSilentReaderProgress>(Caption);
}

// Hands back the replaced factory so that the caller can restore it; an empty Factory returns to
// silent progress.
TReaderProgressFactory SetReaderProgressFactory(TReaderProgressFactory Factory) {
  std::lock_guard<std::mutex> guard(HooksLock());
  TReaderProgressFactory previous = std::move(ProgressFactory());
  ProgressFactory() = std::move(Factory);
  return previous;
}

std::string ReaderCaption(const std::string& Suffix) { return VER_ZOVA_WIN_CAPTION_PREFIX() + Suffix; }

// ---- Pre-reading the "!Format" statement ----

namespace {

// Walks lines one at a time; Next gives false when none is left.
template <class NextLine>
TZovaFormatVals ReadFormatVals(NextLine Next) {
  // The statement may run over several lines. For "!Format DataType=DNA indel=-" followed by
  // "missing=? ;", the first line sets DataType to "DNA" and Gap to "-", the second sets Missing
  // to "?" and its closing semicolon ends the search with Found true.
  TZovaFormatVals vals;
  std::string line;
  while (!vals.Found && Next(line)) {
    if (!BeginsWith(TrimView(line), "!format")) continue;
    bool closed = false;
    bool more = true;
    while (more && !closed) {
      // Each key and value must form one word: in "DataType = DNA" the lone equals sign has no
      // value and the other two words have no equals sign, so nothing is set.
      for (const std::string& word : SplitOnWhiteSpace(line)) {
        const size_t eq = word.find('=');
        if (eq == std::string::npos) continue;
        const std::string name = LowerCase(std::string_view(word).substr(0, eq));
        std::string value = word.substr(eq + 1);
        // Cuts the statement's end off the last value: "identical=.;" gives ".".
        const size_t semi = value.find(';');
        if (semi != std::string::npos) value.resize(semi);
        // A key without a value names nothing.
        if (value.empty()) continue;
        if (name == "indel")
          vals.Gap = value.substr(0, 1);
        else if (name == "missing")
          vals.Missing = value.substr(0, 1);
        else if (name == "identical" || name == "matchchar")
          vals.Identical = value.substr(0, 1);
        else if (name == "datatype")
          vals.DataType = value;
      }
      const std::string_view trimmed = TrimView(line);
      // Only a semicolon that is the last visible character of a line closes the statement. Until
      // then further lines are read as its continuation; when they run out, it stays unclosed.
      closed = !trimmed.empty() && trimmed.back() == ';';
      if (!closed) more = Next(line);
    }
    // Both a data type and the closing semicolon are required. Otherwise the outer loop looks for
    // a later statement, and values already collected stay in vals.
    vals.Found = vals.DataType != "nil" && closed;
  }
  return vals;
}

}  // namespace

// A path that is no regular file, or one that cannot be opened, gives default values with Found
// false instead of an error; DeriveOwnFormatInfo then asks the user.
TZovaFormatVals ReadFormatValsFromZovaSeqFile(const std::string& FileName) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(FileName, ec)) return {};
  std::ifstream in(FileName, std::ios::binary);
  if (!in) return {};
  // A byte-order mark left in place would become part of the first line and hide a statement
  // standing there.
  SkipUtf8Bom(in);
  return ReadFormatVals([&in](std::string& Line) {
    if (!std::getline(in, Line)) return false;
    // The stream is opened in binary mode, so the carriage return of a CR LF line end is still
    // present and has to be removed by hand.
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    return true;
  });
}

TZovaFormatVals ReadFormatValsFromZovaSeqFile(const TStringList& Lines) {
  int32_t next = 0;
  return ReadFormatVals([&Lines, &next](std::string& Line) {
    if (next >= Lines.Count()) return false;
    Line = Lines[next++];
    return true;
  });
}

// ---- The data-file information ----

bool PromptUserForDataFileInfo(TDataFileInfo& Info) {
  // Info is changed only after the user has confirmed; a cancelled prompt leaves it untouched and
  // gives false. The flag set at the end tells these symbols apart from those ApplyFormatVals
  // takes out of the file.
  TInputDataOptions options;
  if (!InputOptionsPrompt().PromptInputDataOptions(options, false)) return false;
  Info.SetDataType(options.DataType);
  Info.SetMissingBaseSymbol(options.MissingSym);
  Info.SetIdenticalBaseSymbol(options.IdenticalSym);
  Info.SetGapSymbol(options.GapSym);
  Info.SetUserSpecifiedSymbols(true);
  return true;
}

// Symbols that the statement leaves out get '?' for missing, '.' for identical and '-' for gap.
// With only Gap given as "~", the result is '?', '.' and '~'.
void ApplyFormatVals(TDataFileInfo& Info, const TZovaFormatVals& Vals) {
  Info.SetDataType(MapDataTypeStringToTokenCode(Vals.DataType));
  Info.SetMissingBaseSymbol(Vals.Missing.empty() ? '?' : Vals.Missing[0]);
  Info.SetIdenticalBaseSymbol(Vals.Identical.empty() ? '.' : Vals.Identical[0]);
  Info.SetGapSymbol(Vals.Gap.empty() ? '-' : Vals.Gap[0]);
  Info.SetUserSpecifiedSymbols(false);
}

namespace {

// Own-format text: the pre-read statement, else the user's answers.
void DeriveOwnFormatInfo(TDataFileInfo& Info, const TZovaFormatVals& Vals, const char* CancelMessage) {
  if (Vals.Found)
    ApplyFormatVals(Info, Vals);
  else if (!PromptUserForDataFileInfo(Info))
    throw EAbort(CancelMessage);
}

// FASTA has no format statement, so the user is always asked. PHYLIP falls under the default and
// raises an error: its text must be converted first and described through the overload that takes
// lines.
void DeriveByFormat(TDataFileInfo& Info, const char* CancelMessage) {
  switch (Info.GetDataFileFormat()) {
    case dfZov:
      DeriveOwnFormatInfo(Info, ReadFormatValsFromZovaSeqFile(Info.GetFileName()), CancelMessage);
      break;
    case dfFasta:
      if (!PromptUserForDataFileInfo(Info)) throw EAbort(CancelMessage);
      break;
    case dfNexus:
      // A NEXUS file states its own data type.
      break;
    default:
      throw EZovaError(MsgInvalidDataFileFormat);
  }
}

}  // namespace

std::unique_ptr<TDataFileInfo> DeriveDataFileInfo(const std::string& FileName,
                                                  std::function<void(TDataFileInfo&)> Notification) {
  auto info = std::make_unique<TDataFileInfo>(FileName);
  // The callback is attached before the derivation starts, so it is already in place while the
  // options are being set.
  if (Notification) info->OnInputOptionsProcessed = std::move(Notification);
  try {
    DeriveByFormat(*info, MsgUserAborted);
  } catch (const EAbort& e) {
    // A cancel must remain an EAbort, because DeriveOrReport ends quietly on that type alone;
    // every other exception is rewrapped with a text meant for the user.
    throw EAbort(e.what());
  } catch (const std::exception& e) {
    throw EZovaError(UserErrorText(e));
  }
  return info;
}

std::unique_ptr<TDataFileInfo> DeriveDataFileInfo(const TStringList& Lines, const std::string& FileName) {
  auto info =
      std::make_unique<TDataFileInfo>(FileName.empty() ? DataFileOpenerHost().GetActiveDataFileName() : FileName);
  // The lines hold own-format text whatever the name they came with (a
  // converted PHYLIP file, the tumour analyses' tables).
  try {
    DeriveOwnFormatInfo(*info, ReadFormatValsFromZovaSeqFile(Lines), MsgUserAbortedProcessing);
  } catch (const EAbort& e) {
    throw EAbort(e.what());
  } catch (const std::exception& e) {
    throw EZovaError(UserErrorText(e));
  }
  return info;
}

std::unique_ptr<TDataFileInfo> DeriveDataDirectoryInfo(const std::string& Folder) {
  TStringList extensions;
  for (const char* ext : {"*.zov", "*.fas", "*.fasta", "*.fst", "*.fsta"}) extensions.Add(ext);
  std::unique_ptr<TStringList> files;
  // The null test comes before Count because the search may leave files unset.
  if (!FindAllFilesInDir(Folder, files, extensions) || !files || files->Count() == 0)
    throw EZovaError(MsgNoAlignmentFilesInFolder);
  // The first file found supplies the description for the whole folder; the others are not looked
  // at here.
  auto info = std::make_unique<TDataFileInfo>((*files)[0]);
  DeriveByFormat(*info, MsgUserCancelledOperation);
  return info;
}

// ---- Reading ----

namespace {

// Keeps the description of the file that became the active data.
void RecordActiveFileInfo(const TDataFileInfo& Info) {
  // The caller's description dies with its function, so a copy is kept. It is filled before it
  // replaces the current one, and a failure while copying leaves the earlier description in place.
  auto copy = std::make_unique<TDataFileInfo>();
  copy->Assign(Info);
  CurrentDataFileInfo = std::move(copy);
}

// These kinds are recognised but have no reader here. Listing them lets the user be told that the
// option is not activated instead of that the type could not be determined.
bool IsUnsupportedDataKind(TSnTokenCode Type) {
  switch (Type) {
    case snGenotypeFreq:
    case snMicrosatellites:
    case snAlleleFreq:
    case snRestrictionSite:
    case snRFLP:
    case snRAPD:
      return true;
    default:
      return false;
  }
}

// Derives the description; false (with any error shown) when the read cannot go on.
bool DeriveOrReport(std::unique_ptr<TDataFileInfo>& Info,
                    const std::function<std::unique_ptr<TDataFileInfo>()>& Derive) {
  // Info is assigned only when Derive returns, so after a failure it still holds what it held
  // before.
  try {
    Info = Derive();
    return true;
  } catch (const EAbort&) {
    return false;
  } catch (const std::exception& e) {
    ShowErrorMessage(e);
    return false;
  }
}

// Runs a reader; its errors are shown and give false. A stop by the user ends quietly.
bool RunReader(const std::function<bool()>& Read) {
  // EAbort has to be caught ahead of the general handler, or a stop by the user would be shown as
  // an error.
  try {
    return Read();
  } catch (const EAbort&) {
    return false;
  } catch (const std::exception& e) {
    ShowErrorMessage(e);
    return false;
  }
}

// A text reader's file that holds binary data is refused with one message
// before any question is asked or any window opened on it.
bool IsTextFileOrReport(const std::string& FileName) {
  // The result of RefuseBinaryFile is an exception or nothing, so passing it through RunReader
  // yields the message and the false.
  return RunReader([&] {
    RefuseBinaryFile(FileName);
    return true;
  });
}

}  // namespace

bool ProcessInputZovaFile(const std::string& FileName, bool CreateExplorers, TDataOpenedNotify Notification) {
  if (!IsTextFileOrReport(FileName)) return false;
  std::unique_ptr<TDataFileInfo> info;
  if (!DeriveOrReport(info, [&] { return DeriveDataFileInfo(FileName, Notification); })) return false;
  const TSnTokenCode type = info->GetDataType();
  // A data kind without a reader ends in an exception inside the lambda, which RunReader shows.
  // True therefore means that a reader has run and succeeded, and only then is the description
  // recorded.
  const bool ok = RunReader([&]() -> bool {
    if (type == snNucleotide || type == snProtein)
      return ReadSequenceFile(FileName, true, type, info->GetDataFormat(), info->GetMissingBaseSymbol(),
                              info->GetIdenticalBaseChar(), info->GetGapSymbol(), CreateExplorers);
    if (type == snDistance) return ReadDistFile(FileName, true, type, info->GetDataFormat(), CreateExplorers);
    if (IsUnsupportedDataKind(type)) RaiseErrorMessage(HC_OptionNotActivated, MsgOptionNotActivated);
    throw EZovaError(MsgDataTypeNotDetermined);
  });
  if (ok) RecordActiveFileInfo(*info);
  return ok;
}

bool ProcessInputZovaFile(const TStringList& Lines, bool CreateExplorers, const std::string& FileName) {
  std::unique_ptr<TDataFileInfo> info;
  if (!DeriveOrReport(info, [&] { return DeriveDataFileInfo(Lines, FileName); })) return false;
  const TSnTokenCode type = info->GetDataType();
  const bool ok = RunReader([&]() -> bool {
    if (type == snNucleotide || type == snProtein)
      return ReadSequenceFile(Lines, true, type, info->GetDataFormat(), info->GetMissingBaseSymbol(),
                              info->GetIdenticalBaseChar(), info->GetGapSymbol(), CreateExplorers, FileName);
    // Distance data has a reader only in the overload that takes a file; from lines it is refused
    // with the same message as the kinds that are not activated.
    if (type == snDistance || IsUnsupportedDataKind(type))
      RaiseErrorMessage(HC_OptionNotActivated, MsgOptionNotActivated);
    throw EZovaError(MsgDataTypeNotDetermined);
  });
  if (ok) RecordActiveFileInfo(*info);
  return ok;
}

bool ProcessInputFastaFile(const std::string& FileName, bool CreateExplorers, TDataOpenedNotify Notification) {
  if (!IsTextFileOrReport(FileName)) return false;
  std::unique_ptr<TDataFileInfo> info;
  if (!DeriveOrReport(info, [&] { return DeriveDataFileInfo(FileName, Notification); })) return false;
  // The reader gets the whole description, since the data type and symbols come from the user's
  // answers gathered in the step before.
  const bool ok = RunReader([&] { return ReadFastaFile(*info, CreateExplorers); });
  if (ok) RecordActiveFileInfo(*info);
  return ok;
}

bool ProcessInputNexusFile(const std::string& FileName, bool CreateExplorers, TDataOpenedNotify Notification) {
  if (!IsTextFileOrReport(FileName)) return false;
  std::unique_ptr<TDataFileInfo> info;
  if (!DeriveOrReport(info, [&] { return DeriveDataFileInfo(FileName, Notification); })) return false;
  // No prompt has been shown at this point: for this format the derivation leaves the data type to
  // the file.
  const bool ok = RunReader([&] { return ReadNexusFile(*info, CreateExplorers); });
  if (ok) RecordActiveFileInfo(*info);
  return ok;
}

// Rewrites the file as own-format lines and passes them to the overload for lines. The original
// FileName goes along so that the data keeps its name.
bool ProcessInputPhylipFile(const std::string& FileName, bool CreateExplorers) {
  if (!IsTextFileOrReport(FileName)) return false;
  TStringList lines;
  const bool converted = RunReader([&] {
    TFormatConvertToZova converter(FileName);
    converter.DoLoadInputData();
    converter.FFileType = gm_PHYLIP;
    const TStringList* out = converter.Convert(gm_PHYLIP);
    // The converter has shown why when it gives nothing or no taxon row.
    if (!out) return false;
    bool hasTaxa = false;
    for (int32_t i = 1; i < out->Count() && !hasTaxa; ++i) hasTaxa = BeginsWith((*out)[i], "#");
    if (!hasTaxa) return false;
    // The converted list is reached through a plain pointer while the converter is a local of this
    // lambda, so the text is copied out before the converter is destroyed.
    lines.Assign(*out);
    return true;
  });
  if (!converted) return false;
  return ProcessInputZovaFile(lines, CreateExplorers, FileName);
}

// ---- Alignment sessions ----

bool RetrieveAlignmentSession(const std::string& FileName) {
  return DataFileOpenerHost().OpenAlignmentSession(FileName);
}

bool OpenAlignmentSessionFile(const std::string& FileName) {
  std::unique_ptr<IReaderProgress> progress = CreateReaderProgress(ReaderCaption(ReadingInputDataFileCaption));
  progress->UpdateRunStatusInfo("Data file", ExtractFileName(FileName));
  progress->UpdateRunStatusInfo("Status", "Reading session data");
  progress->HideAnalysisOptions();
  progress->Show();
  // Gives a real progress window the chance to paint before the read, which may take long, begins.
  ProcessPendingEvents();
  try {
    const bool result = RetrieveAlignmentSession(FileName);
    ProcessPendingEvents();
    progress->Hide();
    return result;
  } catch (const EAbort&) {
    progress->Hide();
    return false;
  } catch (const std::exception& e) {
    // Each way out hides the window. Here that happens before the file is opened for viewing and
    // the message is shown, so neither has to compete with it.
    progress->Hide();
    DataFileOpenerHost().OpenFileAndFocus(FileName, 0, 0);
    ShowErrorMessage(e);
    return false;
  }
}

// ---- The dispatcher ----

namespace {

// A case-sensitive search of the extension inside a pattern text, so that a
// leading part of a listed extension also counts; no extension never counts.
bool ExtensionOccursIn(const std::string& Ext, std::string_view Patterns) {
  // The empty test is needed because find reports an empty text at position 0, which would make a
  // file without extension match every list. In the NEXUS list ".nex" and ".nexo" are both found,
  // ".NEX" is not.
  return !Ext.empty() && Patterns.find(Ext) != std::string_view::npos;
}

}  // namespace

// The order of the tests decides. A folder is recognised first, so one named "set.nex" is still
// joined and not read as NEXUS; the own format comes last and takes whatever no earlier test
// claimed. The error code form of is_directory makes a path that does not exist count as no folder
// instead of raising.
bool DoOpenDataFile(const std::string& FileName, bool CreateExplorers, TDataOpenedNotify Notification) {
  const std::string ext = ExtractFileExt(FileName);
  std::error_code ec;
  bool result;
  // A folder: its alignment files joined into one data set.
  if (std::filesystem::is_directory(FileName, ec))
    result = OpenConcatenatedAlignments(FileName, CreateExplorers);
  else if (SameText(ext, ".zdsx"))
    result = ProcessDataSessionFile(FileName);
  else if (SameText(ext, ".zts") || SameText(ext, ".ztsx"))
    result = DataFileOpenerHost().OpenTreeFile(FileName);
  else if (SameText(ext, ".zas") || SameText(ext, ".zasx"))
    result = OpenAlignmentSessionFile(FileName);
  else if (ExtensionOccursIn(ext, FastaFileExtensions))
    result = ProcessInputFastaFile(FileName, CreateExplorers, Notification);
  else if (ExtensionOccursIn(ext, "*.nexus;*.nex;*.nexorg"))
    result = ProcessInputNexusFile(FileName, CreateExplorers, Notification);
  else if (InferDataFileFormatFromName(FileName) == dfPhylip)
    result = ProcessInputPhylipFile(FileName, CreateExplorers);
  else
    result = ProcessInputZovaFile(FileName, CreateExplorers, Notification);
  // The working directory and the active file name change only after success, so a failed or
  // cancelled open leaves both as they were. In prototyper mode the directory stays even then.
  if (result) {
    if (!IsPrototyper) SwitchDirectory(FileName);
    DataFileOpenerHost().SetActiveDataFileName(FileName);
  }
  return result;
}

}  // namespace zova

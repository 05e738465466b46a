/*
 * Turns own-format text into the active data set, along one path for sequences and one for
 * distances. The outer read functions open a progress window, set up a parser and hand both to
 * DoReadSequenceFile or DoReadDistFile. These read the header, fill in the caller's format where
 * the text declares none, read the data and install it, and that order matters because each step
 * uses what the one before has set. Errors travel back as exceptions to the outer function, which
 * hides the window, opens the text in the editor and raises the error again.
 */
#include "formats/own_format_file.h"

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/private_files.h"
#include "common/string_list.h"
#include "common/string_utils.h"
#include "common/version.h"
#include "common/zova_switches.h"
#include "data/input_dist_data.h"
#include "data/otu_info.h"
#include "formats/install_seq_data.h"
#include "formats/open_data_file.h"
#include "formats/own_format_dist_reader.h"
#include "formats/own_format_reader.h"

namespace zova {

namespace {

// The same message (and help context) raised again after the fault was shown.
[[noreturn]] void RaiseAgain(const std::exception& E) {
  // The caught error is replaced by a new EZovaError, so callers further up can no longer tell a
  // parse error by its type. The text is carried over and, for an EZovaError, the help context
  // too.
  if (const auto* zova = dynamic_cast<const EZovaError*>(&E)) throw EZovaError(zova->what(), zova->HelpContext());
  throw EZovaError(UserErrorText(E));
}

// Progress may be null, and the parser then runs without a gauge or Stop button from here.
// Otherwise the parser keeps a lambda holding the raw pointer, so the window has to outlive the
// parser's reading. The outer functions declare the window before the parser, which destroys it
// last.
void ConnectProgress(TTokenizer& Parser, IReaderProgress* Progress) {
  if (!Progress) return;
  Parser.SetRuntimeProgress(Progress);
  Parser.SetStopButton([Progress] { return Progress->GetUserCancelled(); });
}

// The title when it is usable, else FallBack.
std::string DataFileRow(const TTokenizer& Parser, const std::string& FallBack) {
  // Blank titles and "untitled" in any letter case count as no title.
  const std::string title = Trim(Parser.FTitle);
  return !title.empty() && !SameText(title, "untitled") ? title : FallBack;
}

// The line and column at which the editor shows a fault: the line its
// message names (a fault seen after the reader moved on, as a row that ends
// short, stands on an earlier line than the scan), else the scan position.
struct TFaultPosition {
  // Counted from 1; 0 means that no position is known.
  int32_t Line = 0;
  int32_t Column = 0;
};

TFaultPosition FaultPosition(const std::exception& E, const TTokenizer* Parser) {
  if (!Parser) return {};
  const TFaultPosition Scan{Parser->GetRowPosition() + 1, Parser->GetColPosition()};
  const auto* Parse = dynamic_cast<const EOwnFormatParseError*>(&E);
  if (!Parse || Parse->Line < 1 || Parse->Line == Scan.Line) return Scan;
  return {Parse->Line, 0};
}

std::unique_ptr<IReaderProgress> NewReadingProgress() {
  return CreateReaderProgress(ReaderCaption(ReadingInputDataFileCaption));
}

}  // namespace

// ---- Parsers ----

std::unique_ptr<TLexSeq> InitSeqDataParser(const std::string& FileName, IReaderProgress* Progress) {
  auto parser = std::make_unique<TLexSeq>();
  parser->SetKeywords(GetPrivateFile(ZKeywordsFileName, true));
  parser->SetDataFile(FileName);
  ConnectProgress(*parser, Progress);
  return parser;
}

std::unique_ptr<TLexSeq> InitSeqDataParser(const TStringList& Lines, IReaderProgress* Progress) {
  auto parser = std::make_unique<TLexSeq>();
  parser->SetKeywords(GetPrivateFile(ZKeywordsFileName, true));
  parser->SetDataFromStringList(Lines);
  ConnectProgress(*parser, Progress);
  return parser;
}

std::unique_ptr<TLexDist> InitDistDataParser(const TStringList& Lines, IReaderProgress* Progress) {
  auto parser = std::make_unique<TLexDist>();
  parser->SetKeywords(GetPrivateFile(ZKeywordsFileName, true));
  parser->SetDataFromStringList(Lines);
  ConnectProgress(*parser, Progress);
  return parser;
}

// ---- Sequences ----

bool DoReadSequenceFile(TLexSeq& Parser, IReaderProgress* Progress, bool UseGivenFormat, TSnTokenCode DataType,
                        TSnTokenCode DataFormat, char Missing, char Identical, char Gap, bool CreateExplorers) {
  Parser.ReadHeader();
  // Whether the text has a "!Format" statement is known only after ReadHeader, and it outranks the
  // caller's values. The symbols assigned here skip the checks in UpdateOptions, though ReadData
  // still requires the three to differ. They must be in place before ReadData, which builds its
  // character tables from them.
  if (!Parser.FFormatSeen && UseGivenFormat) {
    Parser.FDataType = DataType;
    Parser.FDataFormat = DataFormat;
    Parser.FMissingSym = Missing;
    Parser.FIdenticalSym = Identical;
    Parser.FGapSym = Gap;
  }
  if (Progress) Progress->UpdateRunStatusInfo("Status", "Reading sequence data");
  ProcessPendingEvents();
  Parser.ReadData();
  if (Progress) Progress->UpdateRunStatusInfo("Status", "Storing information");
  ProcessPendingEvents();
  // A false result is not an exception, so the window is hidden and the result handed on without
  // opening the editor.
  const bool installed = ActivateParsedSequenceData(Parser, Progress, CreateExplorers);
  if (Progress) Progress->Hide();
  return installed;
}

bool ReadSequenceFile(const std::string& FileName, bool UseGivenFormat, TSnTokenCode DataType, TSnTokenCode DataFormat,
                      char Missing, char Identical, char Gap, bool CreateExplorers) {
  std::unique_ptr<IReaderProgress> progress = NewReadingProgress();
  // Declared outside the try block so that the handler can still ask it for the fault position; it
  // stays null when InitSeqDataParser throws.
  std::unique_ptr<TLexSeq> parser;
  try {
    parser = InitSeqDataParser(FileName, progress.get());
    progress->UpdateRunStatusInfo("Data file", DataFileRow(*parser, ExtractFileName(FileName)));
    progress->UpdateRunStatusInfo("Status", "Reading header");
    progress->HideAnalysisOptions();
    if (!IsPrototyper) progress->Show();
    return DoReadSequenceFile(*parser, progress.get(), UseGivenFormat, DataType, DataFormat, Missing, Identical, Gap,
                              CreateExplorers);
  } catch (const EAbort&) {
    // An EAbort is passed on as it is, without showing the text in the editor.
    progress->Hide();
    throw;
  } catch (const std::exception& e) {
    // The position has to be taken before the reset, which destroys the parser so that it is gone
    // when the editor opens the same file.
    const TFaultPosition at = FaultPosition(e, parser.get());
    parser.reset();
    progress->Hide();
    DataFileOpenerHost().OpenFileAndFocus(FileName, at.Line, at.Column);
    RaiseAgain(e);
  }
}

bool ReadSequenceFile(const TStringList& Lines, bool UseGivenFormat, TSnTokenCode DataType, TSnTokenCode DataFormat,
                      char Missing, char Identical, char Gap, bool CreateExplorers, const std::string& DataFileName) {
  std::unique_ptr<IReaderProgress> progress = NewReadingProgress();
  try {
    std::unique_ptr<TLexSeq> parser = InitSeqDataParser(Lines, progress.get());
    parser->FDataFileName = DataFileName;
    const std::string title = DataFileRow(*parser, {});
    if (!title.empty()) progress->UpdateRunStatusInfo("Data file", title);
    progress->UpdateRunStatusInfo("Status", "Reading header");
    progress->HideAnalysisOptions();
    if (!IsPrototyper) progress->Show();
    return DoReadSequenceFile(*parser, progress.get(), UseGivenFormat, DataType, DataFormat, Missing, Identical, Gap,
                              CreateExplorers);
  } catch (const EAbort&) {
    progress->Hide();
    throw;
  } catch (const std::exception& e) {
    // The parser lived inside the try block and is gone by now, so the lines are opened without a
    // fault position.
    progress->Hide();
    DataFileOpenerHost().OpenStringList(Lines, "Sequence Data");
    RaiseAgain(e);
  }
}

// ---- Distances ----

void ActivateParsedDistanceData(TLexDist& Parser, IRuntimeProgress* Progress, bool ShowExplorer) {
  IDataFileOpenerHost& host = DataFileOpenerHost();
  // Tells the handler below whether the new data set has already become the active one and has to
  // be freed there.
  bool active = false;
  try {
    const int32_t n = Parser.FNoOfTaxa;
    if (n < 0) throw EZovaError("Invalid number of taxa: " + std::to_string(n));
    if (Progress) Progress->UpdateRunStatusInfo("Status", "Setting up taxa/group names");
    auto infos = std::make_unique<TAllOtuInfo>();
    infos->SetNoOfOtus(n);
    std::vector<PArrayOfDouble> rows;
    rows.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
      auto info = std::make_unique<TOtuInfo>();
      info->Id = i;
      info->SetName(Parser.GetTaxon(i));
      if (const TGeographicalInfo* geo = Parser.GetGeographicalInfo(i)) info->AssignGeographicalInfo(*geo);
      info->SetGpName(Parser.GetGpName(i));
      info->IsUsed = true;
      PArrayOfDouble row = NewDistArray(n);
      // The parser's triangle is spread into a full square, as GetDist answers for either order of
      // the pair and gives 0 on the diagonal. With distances 0.012, then 0.021 and 0.019 for three
      // taxa, row 1 becomes 0.012, 0, 0.019.
      for (int32_t j = 0; j < n; ++j) row[static_cast<size_t>(j)] = Parser.GetDist(i, j);
      rows.push_back(std::move(row));
      infos->SetOtuInfo(i, std::move(info));
    }
    host.CreateDistTaxaGpsDlg();
    if (Progress) Progress->UpdateRunStatusInfo("Current", "Organizing distance information");
    host.CreateDistDataExplorerViewState();
    host.CreateDistDataExplorer(VER_ZOVA_WIN_CAPTION_PREFIX() + ": Distance Data Explorer (" +
                                ExtractFileName(Parser.FDataFileName) + ")");
    auto data = std::make_unique<TD_InputDistdata>();
    // Both the taxon records and the rows are handed over here; infos is null afterwards, so later
    // steps go through data.
    data->SetOtuInfos(std::move(infos), std::move(rows));
    data->Initialize();
    if (data->GetOtuInfos()) data->GetOtuInfos()->IsDirty = false;
    // Only a complete data set replaces the active one.
    SetActiveDistData(std::move(data));
    active = true;
    host.InitializeDistDataExplorer();
    if (ShowExplorer) host.ShowDistDataExplorer();
    host.UpdateMainWindow(Parser.FDataFileName, Parser.FTitle, Parser.FDescription, Parser.FDataType);
  } catch (...) {
    // The steps after activation can still fail, so the cleanup covers both cases: an unfinished
    // data set dies with its local pointers, while an activated one is freed here. The explorers
    // are released either way.
    if (Progress) Progress->Hide();
    if (active) FreeActiveDistData();
    host.FreeDistDataExplorers();
    host.UpdateMainWindow({}, {}, {}, snNucleotide);
    throw;
  }
}

bool DoReadDistFile(TLexDist& Parser, IReaderProgress* Progress, bool UseGivenFormat, TSnTokenCode DataType,
                    TSnTokenCode DataFormat, bool ShowExplorer) {
  // The file overload of ReadDistFile sets only the input, so the keywords and the progress window
  // are connected here, before the header is read. For a parser from InitDistDataParser this
  // repeats the same settings.
  Parser.SetKeywords(GetPrivateFile(ZKeywordsFileName, true));
  ConnectProgress(Parser, Progress);
  Parser.ReadHeader();
  if (!Parser.FFormatSeen && UseGivenFormat) {
    Parser.FDataType = DataType;
    Parser.FDataFormat = DataFormat;
  }
  if (Progress) Progress->UpdateRunStatusInfo("Status", "Reading distance matrix");
  Parser.ReadData();
  if (Progress) {
    Progress->UpdateRunStatusInfo("Status", "Data read");
    Progress->UpdateRunStatusInfo("Status", "Storing information");
  }
  ActivateParsedDistanceData(Parser, Progress, ShowExplorer);
  if (Progress) Progress->Hide();
  // Failures leave as exceptions, so a return means that the data are installed.
  return true;
}

bool ReadDistFile(const std::string& FileName, bool UseGivenFormat, TSnTokenCode DataType, TSnTokenCode DataFormat,
                  bool ShowExplorer) {
  std::unique_ptr<IReaderProgress> progress = NewReadingProgress();
  // Created before the try block, so the handler has a parser to ask even when SetDataFile fails.
  auto parser = std::make_unique<TLexDist>();
  try {
    progress->UpdateRunStatusInfo("Data file", FileName);
    progress->UpdateRunStatusInfo("Status", "Reading header");
    if (!IsPrototyper) progress->Show();
    parser->SetDataFile(FileName);
    return DoReadDistFile(*parser, progress.get(), UseGivenFormat, DataType, DataFormat, ShowExplorer);
  } catch (const EAbort&) {
    progress->Hide();
    throw;
  } catch (const std::exception& e) {
    const TFaultPosition at = FaultPosition(e, parser.get());
    parser.reset();
    progress->Hide();
    DataFileOpenerHost().OpenFileAndFocus(FileName, at.Line, at.Column);
    RaiseAgain(e);
  }
}

bool ReadDistFile(const TStringList& Lines, bool UseGivenFormat, TSnTokenCode DataType, TSnTokenCode DataFormat) {
  std::unique_ptr<IReaderProgress> progress = NewReadingProgress();
  try {
    std::unique_ptr<TLexDist> parser = InitDistDataParser(Lines, progress.get());
    const std::string title = DataFileRow(*parser, {});
    if (!title.empty()) progress->UpdateRunStatusInfo("Data file", title);
    progress->UpdateRunStatusInfo("Status", "Reading header");
    progress->HideAnalysisOptions();
    if (!IsPrototyper) progress->Show();
    // ShowExplorer is left at its default, so distances read from lines open their explorer.
    return DoReadDistFile(*parser, progress.get(), UseGivenFormat, DataType, DataFormat);
  } catch (const EAbort&) {
    progress->Hide();
    throw;
  } catch (const std::exception& e) {
    progress->Hide();
    DataFileOpenerHost().OpenStringList(Lines, "Sequence Data");
    RaiseAgain(e);
  }
}

}  // namespace zova

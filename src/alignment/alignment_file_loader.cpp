/*
 * Reads an alignment file into a list owned by the loader, with one shared ending for errors. The
 * own-format loader first settles a description of the data, from the file, the user or the
 * concatenating caller, and then runs the parser with it. The FASTA loader takes its description
 * from the caller and goes straight to parsing. Both build the new list apart and move it into
 * FSequenceList as a late step, while FailLoad swaps in an empty list and decides whether to
 * raise, or to log and show.
 */
#include "alignment/alignment_file_loader.h"

#include <fmt/format.h>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/private_files.h"
#include "common/token_codes.h"
#include "data/sequence_list.h"
#include "formats/data_file_info.h"
#include "formats/fasta_parser.h"
#include "formats/open_data_file.h"
#include "formats/own_format_file.h"
#include "formats/own_format_reader.h"

namespace zova {

namespace {

// Rows of the own-format reader, with the labels the explorer shows;
// Percent gets (i + 1) * 100 div n after taxon i.
void TakeOwnFormatRows(const TLexSeq& Parser, TSequenceList& List, const std::function<void(int32_t)>& Percent) {
  // With no taxa the loop does not run, so the division by count below is never by zero.
  const auto count = static_cast<size_t>(Parser.FNoOfTaxa);
  // The name lists may be shorter than the number of taxa; a missing entry becomes an empty
  // string.
  auto field = [](const std::vector<std::string>& Values, size_t i) { return i < Values.size() ? Values[i] : ""; };
  for (size_t i = 0; i < count; ++i) {
    auto seq = std::make_unique<TSequence>();
    seq->SeqName = Parser.GetTaxon(static_cast<int32_t>(i));
    seq->GroupName = field(Parser.FGroupNames, i);
    seq->SpeciesName = field(Parser.FSpeciesNames, i);
    seq->PopulationName = field(Parser.FPopNames, i);
    // The parser writes into a raw buffer, which gets one character more than there are sites. The
    // extra one is dropped afterwards: 100 sites give a buffer of 101 and a row of 100.
    seq->RawData.resize(static_cast<size_t>(Parser.FNoOfSites) + 1);
    Parser.GetSequenceInto(static_cast<int32_t>(i), seq->RawData.data());
    seq->RawData.pop_back();
    List.Add(std::move(seq));
    // Three taxa report 33, 66 and 100.
    if (Percent) Percent(static_cast<int32_t>((i + 1) * 100 / count));
  }
}

}  // namespace

// ---- TAlignmentFileLoader ----

TAlignmentFileLoader::TAlignmentFileLoader(const std::string& FileName, bool ShowProgress)
    : FShowProgress(ShowProgress), FSequenceList(std::make_unique<TSequenceList>()), FFileName(FileName) {}

// Defined here because the header only declares the list and progress types, and unique_ptr needs
// them complete to delete them.
TAlignmentFileLoader::~TAlignmentFileLoader() = default;

bool TAlignmentFileLoader::TryGetSpecialChars(char&, char&, char&) const { return false; }

// The list's own fields are set one by one after the rows, so a field added to TSequenceList that
// a copy must carry needs a line here.
std::unique_ptr<TSequenceList> TAlignmentFileLoader::CloneSequenceList() const {
  auto copy = std::make_unique<TSequenceList>();
  copy->AddSequences(*FSequenceList);
  copy->Title = FSequenceList->Title;
  copy->IsDNA = FSequenceList->IsDNA;
  copy->IsProteinCoding = FSequenceList->IsProteinCoding;
  copy->CodeTable = FSequenceList->CodeTable;
  return copy;
}

std::string TAlignmentFileLoader::GetLogText() const {
  std::string text;
  for (int32_t i = 0; i < FLoadLog.Count(); ++i) {
    if (i > 0) text += '\n';
    text += FLoadLog[i];
  }
  return text;
}

// Without ShowProgress, FProgress stays null, which is why each use of it elsewhere tests it
// first.
void TAlignmentFileLoader::InitProgress() {
  if (!FShowProgress) return;
  FProgress = CreateReaderProgress(ReaderCaption(ReadingInputDataFileCaption));
  FProgress->UpdateRunStatusInfo("Data file", FFileName);
  FProgress->UpdateRunStatusInfo("Status", "Reading header");
  FProgress->Show();
}

void TAlignmentFileLoader::Status(const std::string& Text) {
  if (FProgress) FProgress->UpdateRunStatusInfo("Status", Text);
}

void TAlignmentFileLoader::HideProgress() {
  if (FProgress) FProgress->Hide();
}

// Called from within a catch block; what it throws leaves LoadFile. The progress window is hidden
// first, so it does not stand beside the editor and the message.
bool TAlignmentFileLoader::FailLoad(const std::exception& E, int32_t Line, int32_t Column) {
  HideProgress();
  // Drops the rows of an earlier successful load too, so a reused loader cannot hand out old data
  // after a failure.
  FSequenceList = std::make_unique<TSequenceList>();
  FErrorLine = Line;
  FErrorColumn = Column;
  if (FIsConcatenatingFiles) {
    // The error is raised anew with its user text. A cancel stays an EAbort, so callers can still
    // tell it from a failure; any other type becomes EZovaError.
    if (dynamic_cast<const EAbort*>(&E)) throw EAbort(UserErrorText(E));
    throw EZovaError(UserErrorText(E));
  }
  FLoadLog.Add(UserErrorText(E));
  // A cancel is logged, but opens no editor and shows no message.
  if (dynamic_cast<const EAbort*>(&E)) return false;
  DataFileOpenerHost().OpenFileAndFocus(FFileName, Line, Column);
  ShowErrorMessage(E);
  return false;
}

// ---- TZovaAlignmentFileLoader ----

TZovaAlignmentFileLoader::TZovaAlignmentFileLoader(const std::string& FileName, bool ShowProgress)
    : TAlignmentFileLoader(FileName, ShowProgress) {}

TZovaAlignmentFileLoader::~TZovaAlignmentFileLoader() = default;

// The description is copied, so the caller's object need not live until LoadFile. Repeated calls
// overwrite the earlier one.
void TZovaAlignmentFileLoader::UpdateExpectedFileInfo(const TDataFileInfo& Info) {
  if (!FExpectedFileInfo) FExpectedFileInfo = std::make_unique<TDataFileInfo>(Info.GetFileName());
  FExpectedFileInfo->Assign(Info);
}

bool TZovaAlignmentFileLoader::TryGetSpecialChars(char& Gap, char& Identical, char& Missing) const {
  Gap = FGap;
  Identical = FIdentical;
  Missing = FMissing;
  return true;
}

// True means FDataFileInfo is ready to use. False means either that the user cancelled or, in
// concatenation, that the file states no format and nobody may be asked; LoadFile tells the two
// apart by FIsConcatenatingFiles. FASTA and NEXUS files go directly to the question, and formats
// not listed raise.
bool TZovaAlignmentFileLoader::DoGetDataFileInfo() {
  switch (FDataFileInfo->GetDataFileFormat()) {
    case dfZov: {
      const TZovaFormatVals vals = ReadFormatValsFromZovaSeqFile(FFileName);
      if (vals.Found) {
        ApplyFormatVals(*FDataFileInfo, vals);
        return true;
      }
      break;
    }
    case dfFasta:
    case dfNexus:
      break;
    default:
      throw EZovaError(MsgInvalidDataFileFormat);
  }
  if (FIsConcatenatingFiles) return false;
  if (!PromptUserForDataFileInfo(*FDataFileInfo)) return false;
  FDataFileInfo->SetUserSpecifiedSymbols(true);
  if (OnDone) OnDone();
  return true;
}

bool TZovaAlignmentFileLoader::LoadFile() {
  FDataFileInfo = std::make_unique<TDataFileInfo>(FFileName);
  FDataFileInfo->InferDataFileFormat();
  try {
    if (!DoGetDataFileInfo()) {
      // Outside concatenation false is a cancelled question, so it ends quietly with nothing
      // logged.
      if (!FIsConcatenatingFiles) return false;
      if (!FExpectedFileInfo) throw EZovaError("no description of the data was given for " + FFileName);
      FDataFileInfo->Assign(*FExpectedFileInfo);
    }
  } catch (const EOwnFormatParseError& E) {
    return FailLoad(E, E.Line, E.Column);
  } catch (const std::exception& E) {
    return FailLoad(E, 0, 0);
  }
  // Kept outside the try: DoLoadFile may raise through FailLoad, and catching that here would
  // overwrite the recorded line and column with 0.
  return DoLoadFile();
}

bool TZovaAlignmentFileLoader::DoLoadFile() {
  InitProgress();
  // Declared before the try so that the last handler can still ask it for the position reached.
  TLexSeq parser;
  try {
    parser.SetKeywords(GetPrivateFile(ZKeywordsFileName, true));
    parser.SetDataFile(FFileName);
    parser.FDataFileName = FFileName;
    if (FProgress) parser.SetStopButton([this] { return FProgress->ProgressAndStatusCheckCancel(0, "", ""); });
    if (!parser.ReadHeader()) {
      FLoadLog.Add("failed to read header");
      HideProgress();
      return false;
    }
    // A format stated in the file wins. Otherwise the settled description is filled in here, after
    // ReadHeader has shown whether there is one and before ReadData needs the symbols.
    if (!parser.FFormatSeen) {
      parser.FDataType = FDataFileInfo->GetDataType();
      parser.FDataFormat = FDataFileInfo->GetDataFormat();
      parser.FIdenticalSym = FDataFileInfo->GetIdenticalBaseChar();
      parser.FGapSym = FDataFileInfo->GetGapSymbol();
      parser.FMissingSym = FDataFileInfo->GetMissingBaseSymbol();
    }
    // The throw lands in the general handler below, so it is reported at the parser's current
    // position.
    if (parser.FDataType != snNucleotide && parser.FDataType != snProtein && parser.FDataType != snCoding)
      throw EZovaError(
          "The file does not hold sequence data; the Alignment Explorer edits nucleotide or protein "
          "sequences");
    Status("Reading sequence data");
    if (!parser.ReadData()) {
      FLoadLog.Add("failed to read data");
      HideProgress();
      return false;
    }
    Status("Storing information");
    parser.ConstructAllSiteDomainMark();
    auto list = std::make_unique<TSequenceList>();
    Status("Setting up Sequence/group names");
    if (FProgress) FProgress->SetProgress(0);
    TakeOwnFormatRows(parser, *list, [this](int32_t Percent) {
      if (FProgress) FProgress->SetProgress(Percent);
    });
    Status("Organizing sequence information");
    list->Title = parser.FTitle;
    // Coding data counts as DNA here; only protein does not.
    list->IsDNA = parser.FDataType != snProtein;
    list->IsProteinCoding = parser.FSiteDomainMark && parser.FSiteDomainMark->IsCoding();
    FGap = parser.FGapSym;
    FIdentical = parser.FIdenticalSym;
    FMissing = parser.FMissingSym;
    // Last step that matters: a failure before this point never leaves a half-filled list in the
    // member.
    FSequenceList = std::move(list);
  } catch (const EOwnFormatParseError& E) {
    return FailLoad(E, E.Line, E.Column);
  } catch (const std::exception& E) {
    return FailLoad(E, parser.GetLine(), parser.GetColPosition());
  }
  HideProgress();
  return true;
}

// ---- TFastaAlignmentLoader ----

TFastaAlignmentLoader::TFastaAlignmentLoader(const std::string& FileName, const TDataFileInfo& Info, bool ShowProgress)
    : TAlignmentFileLoader(FileName, ShowProgress), FFastaFileInfo(Info) {}

TFastaAlignmentLoader::~TFastaAlignmentLoader() = default;

bool TFastaAlignmentLoader::TryGetSpecialChars(char& Gap, char& Identical, char& Missing) const {
  Gap = FFastaFileInfo.GetGapSymbol();
  Identical = FFastaFileInfo.GetIdenticalBaseChar();
  Missing = FFastaFileInfo.GetMissingBaseSymbol();
  return true;
}

// The data type and coding flag come from the caller's description, not from the file. A false
// answer from Parse is turned into an exception, so it takes the same FailLoad path as other
// errors, always with column 1.
bool TFastaAlignmentLoader::LoadFile() {
  TFastaParser parser(&FFastaFileInfo, FFileName);
  try {
    if (!parser.Parse()) throw EZovaError("failed to parse fasta file: " + FFileName);
    auto list = parser.GetSeqs();
    list->IsDNA = FFastaFileInfo.GetDataType() != snProtein;
    list->IsProteinCoding = FFastaFileInfo.GetContainsCodingNuc();
    FSequenceList = std::move(list);
  } catch (const std::exception& E) {
    return FailLoad(E, parser.GetLine(), 1);
  }
  return true;
}

}  // namespace zova

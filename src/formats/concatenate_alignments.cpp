/*
 * Joins alignment files end to end into one sequence list and records for each file the stretch of
 * sites it filled. DeriveConcatenationInfo comes first and settles the data type and symbols from
 * one of the files; its result goes to the constructor of TAlignConcatThread. Execute then runs
 * ConcatenateFiles, which sorts the files, reads each with the reader for its extension, checks
 * it, maps its symbols and appends it. Results are collected with the two Take methods once the
 * run has succeeded. Cancelling travels as EAbort, while a fault in a file becomes a message that
 * begins with the file's name.
 */
#include "formats/concatenate_alignments.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <unordered_set>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/number_format.h"
#include "common/private_files.h"
#include "common/string_list.h"
#include "common/string_utils.h"
#include "common/taxon_names.h"
#include "data/data_services.h"
#include "data/domain_info.h"
#include "data/sequence_list.h"
#include "formats/data_file_info.h"
#include "formats/fasta_parser.h"
#include "formats/nexus_alignment_converter.h"
#include "formats/nexus_file.h"
#include "formats/open_data_file.h"
#include "formats/own_format_file.h"
#include "formats/own_format_reader.h"

namespace zova {

namespace {

enum class TAlignmentFileKind : uint8_t { OwnFormat, Fasta, Nexus };

struct TAlignmentExtension {
  const char* Ext;
  TAlignmentFileKind Kind;
};

// The folder filter and the choice of reader both use this table. The size must equal the number
// of rows, because a larger one would add entries whose Ext is null.
constexpr std::array<TAlignmentExtension, 7> AlignmentExtensions{{
    {".zov", TAlignmentFileKind::OwnFormat},
    {".fas", TAlignmentFileKind::Fasta},
    {".fasta", TAlignmentFileKind::Fasta},
    {".fst", TAlignmentFileKind::Fasta},
    {".fsta", TAlignmentFileKind::Fasta},
    {".nex", TAlignmentFileKind::Nexus},
    {".nexus", TAlignmentFileKind::Nexus},
}};

bool IsAlignmentFile(const std::string& FileName) {
  const std::string ext = ExtractFileExt(FileName);
  return std::any_of(AlignmentExtensions.begin(), AlignmentExtensions.end(),
                     [&ext](const TAlignmentExtension& e) { return SameText(ext, e.Ext); });
}

TAlignmentFileKind KindOfFile(const std::string& FileName) {
  const std::string ext = ExtractFileExt(FileName);
  for (const auto& e : AlignmentExtensions)
    if (SameText(ext, e.Ext)) return e.Kind;
  // A folder lists nothing else; a given list may.
  throw EZovaError(MsgUnsupportedConcatenationFile);
}

// Joining order: full names as text, ignoring case.
void SortFileNames(std::vector<std::string>& Names) {
  auto lower = [](std::string S) {
    std::transform(S.begin(), S.end(), S.begin(), [](unsigned char C) { return static_cast<char>(std::tolower(C)); });
    return S;
  };
  // The order fixes the site positions and the domain numbers of the join. Names compare as text,
  // so "gene10.fas" comes before "gene2.fas"; names equal but for case keep their incoming order.
  std::stable_sort(Names.begin(), Names.end(),
                   [&lower](const std::string& A, const std::string& B) { return lower(A) < lower(B); });
}

std::vector<std::string> FolderAlignmentFiles(const std::string& Folder, bool Recursive) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  std::error_code ec;
  // A missing folder gives an empty list, not an error; callers choose the message.
  if (!fs::is_directory(Folder, ec)) return names;
  auto take = [&names](const fs::directory_entry& Entry) {
    // An entry whose status cannot be read is skipped, since this overload reports through e
    // instead of throwing.
    std::error_code e;
    if (Entry.is_regular_file(e) && IsAlignmentFile(Entry.path().filename().string()))
      names.push_back(Entry.path().string());
  };
  // Links to folders are not followed: a link to a parent would never end.
  if (Recursive) {
    for (fs::recursive_directory_iterator it(Folder, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec))
      take(*it);
  } else {
    for (fs::directory_iterator it(Folder, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
         it.increment(ec))
      take(*it);
  }
  SortFileNames(names);
  return names;
}

// snCoding is not accepted as the type of a join; CheckSameKind counts a coding file as nucleotide
// instead.
bool IsSequenceType(TSnTokenCode Type) { return Type == snNucleotide || Type == snProtein; }

std::string DataKindText(TSnTokenCode Type) {
  switch (Type) {
    case snNucleotide:
    case snCoding:
      return "nucleotide sequences";
    case snProtein:
      return "protein sequences";
    case snDistance:
      return "a distance matrix";
    default:
      return "data of another kind";
  }
}

// One alignment file as read: names normalised, identical symbols already
// replaced by the readers.
struct TFileAlignment {
  TSequenceList Seqs;
  TSnTokenCode DataType = snNoToken;
  bool IsCoding = false;
  char GapSym = 0;
  char MissingSym = 0;
  char IdenticalSym = '.';
};

// The gap, identical and missing symbols of a file; 0 is one it does not state.
struct TSpecialSymbols {
  char Gap = 0;
  char Identical = 0;
  char Missing = 0;
};

// The order here follows the members of TSpecialSymbols (gap, identical, missing), not those of
// TFileAlignment. All three are char, so a swap would compile.
TSpecialSymbols SymbolsOf(const TFileAlignment& File) { return {File.GapSym, File.IdenticalSym, File.MissingSym}; }

// Known's symbols, with those it does not state taken from File.
TSpecialSymbols Stated(const TSpecialSymbols& Known, const TSpecialSymbols& File) {
  // With Known {'-', 0, '?'} and File {'-', '.', 'N'} the result is {'-', '.', '?'}.
  return {Known.Gap ? Known.Gap : File.Gap, Known.Identical ? Known.Identical : File.Identical,
          Known.Missing ? Known.Missing : File.Missing};
}

bool SameSymbols(const TSpecialSymbols& A, const TSpecialSymbols& B) {
  // An unstated symbol (0) agrees with anything, so a file without a gap symbol can join one that
  // uses '-'.
  auto same = [](char X, char Y) { return X == 0 || Y == 0 || X == Y; };
  return same(A.Gap, B.Gap) && same(A.Identical, B.Identical) && same(A.Missing, B.Missing);
}

void CheckSameKind(TSnTokenCode FileType, TSnTokenCode FolderType) {
  const TSnTokenCode fileType = FileType == snCoding ? snNucleotide : FileType;
  if (fileType != FolderType)
    throw EZovaError(fmt::format("the file holds {}, but the alignments to join hold {}", DataKindText(fileType),
                                 DataKindText(FolderType)));
}

// Own format: the file's "!Format" statement, else the folder's type and symbols.
void ReadOwnFormatAlignment(const std::string& FileName, const TDataFileInfo& Info, std::function<bool()> Stop,
                            TFileAlignment& Out) {
  // A file of another kind is named as such before its reader trips over
  // the format statement of, say, a distance matrix.
  const TZovaFormatVals vals = ReadFormatValsFromZovaSeqFile(FileName);
  if (vals.Found) CheckSameKind(MapDataTypeStringToTokenCode(vals.DataType), Info.GetDataType());
  TLexSeq parser;
  parser.SetKeywords(GetPrivateFile(ZKeywordsFileName, true));
  parser.SetDataFile(FileName);
  parser.FDataFileName = FileName;
  parser.SetStopButton(std::move(Stop));
  parser.ReadHeader();
  // Without a format statement the folder's type and symbols are put in place here, after the
  // header, so that they are set before ReadData runs.
  if (!parser.FFormatSeen) {
    parser.FDataType = Info.GetDataType();
    parser.FDataFormat = Info.GetDataFormat();
    parser.FMissingSym = Info.GetMissingBaseSymbol();
    parser.FIdenticalSym = Info.GetIdenticalBaseChar();
    parser.FGapSym = Info.GetGapSymbol();
  }
  // Refused before the data are read: a distance matrix does not parse as sequences.
  CheckSameKind(parser.FDataType, Info.GetDataType());
  parser.ReadData();
  // Runs before FSiteDomainMark is read below; a file for which that is null counts as non-coding.
  parser.ConstructAllSiteDomainMark();
  Out.DataType = parser.FDataType;
  Out.IsCoding = parser.FSiteDomainMark && parser.FSiteDomainMark->IsCoding();
  Out.GapSym = parser.FGapSym;
  Out.MissingSym = parser.FMissingSym;
  Out.IdenticalSym = parser.FIdenticalSym;
  for (int32_t i = 0; i < parser.FNoOfTaxa; ++i) {
    auto seq = std::make_unique<TSequence>();
    seq->SeqName = parser.GetTaxon(i);
    // The explicit length copies FNoOfSites characters, whether or not the buffer ends in a zero.
    seq->SetSeqData(std::string(parser.GetSequence(i).get(), static_cast<size_t>(parser.FNoOfSites)));
    Out.Seqs.Add(std::move(seq));
  }
}

// FASTA states nothing: the folder's type and symbols apply.
void ReadFastaAlignment(const std::string& FileName, const TDataFileInfo& Info, TFileAlignment& Out) {
  // The parser gets a copy because Info is const and shared by the whole join. The name is set
  // again after Assign, so the copy names this file whatever Assign brought over.
  TDataFileInfo fileInfo(FileName);
  fileInfo.Assign(Info);
  fileInfo.SetFileName(FileName);
  TFastaParser parser(&fileInfo, FileName);
  parser.Parse();
  Out.DataType = Info.GetDataType();
  Out.IsCoding = Info.GetContainsCodingNuc();
  Out.GapSym = Info.GetGapSymbol();
  Out.MissingSym = Info.GetMissingBaseSymbol();
  Out.IdenticalSym = Info.GetIdenticalBaseChar();
  for (auto& seq : parser.GetSeqs()->RelinquishSequences()) Out.Seqs.Add(std::move(seq));
}

// NEXUS: the one CHARACTERS or DATA block, with its own type and symbols.
void ReadNexusAlignment(const std::string& FileName, TFileAlignment& Out) {
  TNexusFile file(false);
  file.SetFilename(FileName);
  // Parse reports failure by its result; throwing here lets the caller put the file name in front.
  if (!file.Parse()) throw EZovaError(file.ErrorString());
  const int32_t blocks = file.NumCharacterBlocks();
  if (blocks == 0) throw EZovaError("No CHARACTERS block was found in the NEXUS file");
  if (blocks > 1)
    throw EZovaError(
        fmt::format("multiple sequence data blocks are not supported but {} CHARACTER/DATA blocks were found", blocks));
  const TCharactersBlock& block = *file.GetCharacterBlock(0);
  Out.DataType = block.FDataType;
  Out.IsCoding = block.FContainsCodingNuc;
  Out.GapSym = block.FGapSymbol;
  Out.MissingSym = block.FMissingSymbol;
  Out.IdenticalSym = block.FIdenticalSymbol;
  NexusBlockToSequences(block, Out.Seqs);
}

// Any alignment file; Stop is asked while a long own-format file is read.
void ReadAlignmentFile(const std::string& Path, const TDataFileInfo& Info, const std::function<bool()>& Stop,
                       TFileAlignment& Out) {
  // Only the own-format reader gets Stop. FASTA and NEXUS files are read through, and the user is
  // asked again only before the next file.
  switch (KindOfFile(Path)) {
    case TAlignmentFileKind::OwnFormat:
      ReadOwnFormatAlignment(Path, Info, Stop, Out);
      break;
    case TAlignmentFileKind::Fasta:
      ReadFastaAlignment(Path, Info, Out);
      break;
    case TAlignmentFileKind::Nexus:
      ReadNexusAlignment(Path, Out);
      break;
  }
}

// The domain of the Index-th file (0-based): its sites From to To of the join.
std::unique_ptr<TDomainInfo> FileDomain(int32_t Index, const std::string& Path, int64_t From, int64_t To, bool Coding) {
  auto domain = std::make_unique<TDomainInfo>();
  // Numbered from 1 in joining order: Index 0 is "Data-1".
  domain->Name = fmt::format("Data-{}", Index + 1);
  // The file name without folder and extension: "genes/cytb.fas" gives "cytb".
  domain->GeneName = std::filesystem::path(Path).stem().string();
  domain->SetIsDomain(true);
  domain->FromSite = static_cast<int32_t>(From);
  domain->ToSite = static_cast<int32_t>(To);
  domain->IsCoding = Coding;
  domain->CodonStart = 0;
  return domain;
}

// "name: message", so the user knows which file of the folder is at fault;
// the readers' messages carry the line.
[[noreturn]] void RaiseForFile(const std::string& FileName, const std::exception& E) {
  throw EZovaError(fmt::format("{}: {}", ExtractFileName(FileName), UserErrorText(E)));
}

// The files' gap and missing symbols (one set, checked) become those the
// data set is installed with.
void MapSymbols(TSequenceList& Seqs, char FromGap, char FromMissing, char ToGap, char ToMissing) {
  // One lookup table replaces both symbols in a single pass, so they can also trade places. If a
  // file has gap '?' and missing '-' and the target is the reverse, two replacements in a row
  // would turn both into one symbol.
  std::array<char, 256> map{};
  for (size_t c = 0; c < map.size(); ++c) map[c] = static_cast<char>(c);
  bool any = false;
  if (FromGap != 0 && FromGap != ToGap) {
    map[static_cast<unsigned char>(FromGap)] = ToGap;
    any = true;
  }
  if (FromMissing != 0 && FromMissing != ToMissing) {
    map[static_cast<unsigned char>(FromMissing)] = ToMissing;
    any = true;
  }
  if (!any) return;
  for (int32_t i = 0; i < Seqs.Count(); ++i) {
    std::string text = Seqs[i]->GetSeqData();
    for (char& c : text) c = map[static_cast<unsigned char>(c)];
    Seqs[i]->SetSeqData(text);
  }
}

// Names normalised as every reader does it; one alignment of one width with
// each taxon once. Returns the width.
int32_t CheckFileAlignment(TSequenceList& Seqs) {
  if (Seqs.Count() == 0) throw EZovaError("the file holds no sequences");
  std::unordered_set<std::string> names;
  const int32_t width = Seqs[0]->GetNoOfSites();
  if (width <= 0) throw EZovaError("the file holds no sites");
  for (int32_t i = 0; i < Seqs.Count(); ++i) {
    TSequence& seq = *Seqs[i];
    // Trimmed in place before the duplicate test, so two names that become equal by trimming are
    // refused too.
    seq.SeqName = TrimmedTaxaName(seq.SeqName);
    if (seq.SeqName.empty()) throw EZovaError(fmt::format("sequence {} has no name", i + 1));
    if (!names.insert(seq.SeqName).second)
      throw EZovaError(fmt::format("the taxon \"{}\" occurs more than once", seq.SeqName));
    if (seq.GetNoOfSites() != width)
      throw EZovaError(fmt::format("the sequence of \"{}\" has {} sites, but the first has {}", seq.SeqName,
                                   seq.GetNoOfSites(), width));
  }
  return width;
}

}  // namespace

// ---- The folder ----

std::unique_ptr<TStringList> ListAlignmentFiles(const std::string& Folder, bool Recursive) {
  auto files = std::make_unique<TStringList>();
  for (const std::string& name : FolderAlignmentFiles(Folder, Recursive)) files->Add(name);
  return files;
}

namespace {

// The data type and symbols from the first own-format or FASTA file of
// Files (the user may be asked), else from the first NEXUS file.
std::unique_ptr<TDataFileInfo> DeriveFromFiles(const std::vector<std::string>& Files) {
  // Files must not be empty; both callers check that. The loop visits all files, so an extension
  // without a reader is refused here before the user is asked anything.
  std::string firstNexus, firstOther;
  for (const std::string& file : Files) {
    if (KindOfFile(file) == TAlignmentFileKind::Nexus) {
      if (firstNexus.empty()) firstNexus = file;
    } else if (firstOther.empty()) {
      firstOther = file;
    }
  }
  std::unique_ptr<TDataFileInfo> info;
  if (!firstOther.empty()) {
    try {
      info = DeriveDataFileInfo(firstOther);
    } catch (const EAbort&) {
      throw EAbort(MsgUserCancelledOperation);
    }
  } else {
    // Only NEXUS files: the first states the type and symbols, nothing is asked.
    TFileAlignment first;
    try {
      ReadNexusAlignment(firstNexus, first);
    } catch (const EAbort&) {
      // Caught first so that a cancel keeps its type and gets no file name in front.
      throw;
    } catch (const std::exception& e) {
      RaiseForFile(firstNexus, e);
    }
    info = std::make_unique<TDataFileInfo>(firstNexus);
    info->SetDataType(first.DataType);
    info->SetGapSymbol(first.GapSym);
    info->SetMissingBaseSymbol(first.MissingSym);
    info->SetIdenticalBaseSymbol(first.IdenticalSym);
    info->SetContainsCodingNuc(first.IsCoding);
    info->SetUserSpecifiedSymbols(false);
  }
  if (!IsSequenceType(info->GetDataType())) throw EZovaError(MsgConcatenationNeedsSequences);
  return info;
}

std::vector<std::string> SortedAlignmentFiles(const TStringList& Files) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < Files.Count(); ++i) names.push_back(Files[i]);
  // Same order as in FindAlignmentFiles, so "first file" means the same in both places.
  SortFileNames(names);
  return names;
}

}  // namespace

std::unique_ptr<TDataFileInfo> DeriveConcatenationInfo(const std::string& Folder) {
  const std::vector<std::string> files = FolderAlignmentFiles(Folder, false);
  if (files.empty()) throw EZovaError(MsgNoAlignmentFilesInFolder);
  return DeriveFromFiles(files);
}

std::unique_ptr<TDataFileInfo> DeriveConcatenationInfo(const TStringList& Files) {
  const std::vector<std::string> files = SortedAlignmentFiles(Files);
  if (files.empty()) throw EZovaError(MsgNoFilesInFileList);
  return DeriveFromFiles(files);
}

// ---- The thread ----

TAlignConcatThread::TAlignConcatThread(const std::string& Folder, std::unique_ptr<TDataFileInfo> Info)
    : TZOVAThread(true), FFolder(Folder), FInfo(std::move(Info)) {
  // Checked here because ConcatenateFiles uses FInfo without a test.
  if (!FInfo) throw EZovaError("Developer error: a concatenation needs the folder's data-file information");
}

TAlignConcatThread::TAlignConcatThread(const TStringList& Files, std::unique_ptr<TDataFileInfo> Info)
    : TZOVAThread(true), FInfo(std::move(Info)) {
  if (!FInfo) throw EZovaError("Developer error: a concatenation needs the data-file information");
  UseFileList(Files);
}

TAlignConcatThread::~TAlignConcatThread() = default;

void TAlignConcatThread::UseFileList(const TStringList& Files) {
  FFolder.clear();
  FUseFileList = true;
  FDoRecursiveSearch = false;
  FFileList.clear();
  for (int32_t i = 0; i < Files.Count(); ++i) FFileList.push_back(Files[i]);
}

std::vector<std::string> TAlignConcatThread::FindAlignmentFiles() const {
  if (FUseFileList) {
    std::vector<std::string> files = FFileList;
    if (files.empty()) throw EZovaError(MsgNoFilesInFileList);
    SortFileNames(files);
    return files;
  }
  std::error_code ec;
  // Tested separately because FolderAlignmentFiles returns an empty list both for a missing folder
  // and for one without alignments.
  if (!std::filesystem::is_directory(FFolder, ec)) throw EZovaError("Source directory not found(" + FFolder + ")");
  std::vector<std::string> files = FolderAlignmentFiles(FFolder, FDoRecursiveSearch);
  if (files.empty()) throw EZovaError(MsgNoFilesInSourceDirectory);
  return files;
}

// Gives up ownership: the result is null before a successful run and again after the first call.
std::unique_ptr<TSequenceList> TAlignConcatThread::TakeSequences() { return std::move(FSequences); }

std::unique_ptr<TAllDomainInfo> TAlignConcatThread::TakeAllDomainInfo() { return std::move(FDomains); }

bool TAlignConcatThread::CancelRequested(int32_t Percent, const std::string& StatusText) {
  // A terminated thread stops at once, without calling Synchronize.
  if (Terminated()) return true;
  if (!FCheckCancel) return false;
  bool stop = false;
  // stop is a local captured by reference, so this relies on Synchronize returning only after the
  // callback has run.
  Synchronize([&] { stop = FCheckCancel(Percent, StatusText); });
  return stop;
}

void TAlignConcatThread::Status(const std::string& Text) { StatusRow("Status", Text); }

void TAlignConcatThread::StatusRow(const std::string& Name, const std::string& Value) {
  if (!FUpdateStatus) return;
  Synchronize([&] { FUpdateStatus(Name, Value); });
}

void TAlignConcatThread::ConcatenateFiles() {
  // Cleared first so that a failed run cannot leave the results of an earlier one.
  FSequences.reset();
  FDomains.reset();
  FNumFiles = 0;
  FCancelled = false;
  const std::vector<std::string> files = FindAlignmentFiles();

  const TSnTokenCode folderType = FInfo->GetDataType();
  if (!IsSequenceType(folderType)) throw EZovaError(MsgConcatenationNeedsSequences);
  const char gap = FInfo->GetGapSymbol();
  const char missing = FInfo->GetMissingBaseSymbol();

  auto joined = std::make_unique<TFastSequenceList>();
  joined->IsDNA = folderType == snNucleotide;
  joined->IsProteinCoding = false;
  auto domains = std::make_unique<TAllDomainInfo>();
  const auto total = static_cast<int32_t>(files.size());
  int64_t joinedLength = 0;
  // The first file's symbols, which every later file must use.
  std::optional<TSpecialSymbols> symbols;

  for (int32_t k = 0; k < total; ++k) {
    const std::string& path = files[static_cast<size_t>(k)];
    const std::string name = ExtractFileName(path);
    // Rounded half to even.
    const auto percent = static_cast<int32_t>(std::nearbyint(100.0 * k / total));
    const std::string status = "Processing file: " + name;
    // percent counts the files already joined: of 8 files the second asks with 12 (12.5, to even)
    // and the last with 88 (87.5).
    if (CancelRequested(percent, status)) {
      FCancelled = true;
      throw EAbort(MsgUserCancelledOperation);
    }
    Status(status);

    TFileAlignment file;
    // Set by the callback below and read in the last handler, which is why it lives outside the
    // try block.
    bool stopped = false;
    try {
      // The reader polls often; the user is asked at most every 200 ms.
      auto last = std::chrono::steady_clock::now();
      ReadAlignmentFile(
          path, *FInfo,
          [&, percent]() {
            const auto now = std::chrono::steady_clock::now();
            // Too soon to ask again, so reading goes on. last starts just before the file is read,
            // so a file read within 200 ms asks nothing.
            if (now - last < std::chrono::milliseconds(200)) return false;
            last = now;
            stopped = CancelRequested(percent, status);
            return stopped;
          },
          file);
      // An own-format file has passed this check already and a FASTA file takes the folder's type;
      // it is the NEXUS type that is first tested here.
      CheckSameKind(file.DataType, folderType);
      // Compared with the symbols gathered so far, not with the previous file. With gaps '-',
      // unstated and '*' in three files, each neighbouring pair agrees, yet the third is refused
      // because '-' was kept.
      if (symbols && !SameSymbols(*symbols, SymbolsOf(file))) throw EZovaError(MsgConcatenationSymbolsDiffer);
      symbols = Stated(symbols.value_or(TSpecialSymbols{}), SymbolsOf(file));
      const int32_t width = CheckFileAlignment(file.Seqs);
      // joinedLength is 64-bit, so the addition itself cannot overflow. The total may reach
      // 2147483646, because domain limits are stored as int32_t.
      if (joinedLength + width > std::numeric_limits<int32_t>::max() - 1)
        throw EZovaError("the joined alignments would hold more sites than ZOVA can keep");
      // Done before the append, so that files with other symbols than FInfo's join in the same
      // notation.
      MapSymbols(file.Seqs, file.GapSym, file.MissingSym, gap, missing);
      if (!joined->AppendSequences(file.Seqs, missing, false)) throw EZovaError(MsgCouldNotResolveAlignment);
    } catch (const EAbort&) {
      FCancelled = true;
      throw;
    } catch (const std::exception& e) {
      // A reader may report the stop as an ordinary error. The flag tells that from a real fault,
      // so the user sees a cancel and not a file error.
      if (stopped) {
        FCancelled = true;
        throw EAbort(MsgUserCancelledOperation);
      }
      RaiseForFile(path, e);
    }

    const int64_t after = joined->LongestSeqLength();
    // Sites are 0-based and inclusive, and files follow each other without gaps: widths 300 and
    // 200 give 0 to 299 and 300 to 499. Coding is marked only in nucleotide joins.
    domains->Add(FileDomain(k, path, joinedLength, after - 1, file.IsCoding && folderType == snNucleotide));
    joinedLength = after;
    ++FNumFiles;
    // Rows are sent for the first file and every fifth after it (1, 6, 11 files read), since each
    // one is a Synchronize call.
    if (k % 5 == 0) {
      StatusRow("No. of files read", FormatFloatN(k + 1, 0));
      StatusRow("No. of taxa found", FormatFloatN(joined->Count(), 0));
      StatusRow("No. of sites read", FormatFloatN(static_cast<long double>(joinedLength), 0));
    }
  }

  Status("finalizing...");
  joined->Finalize();
  // A taxon shorter or longer than the join would not line up with the domains, so one such row
  // fails the whole run.
  for (int32_t i = 0; i < joined->Count(); ++i)
    if (joined->GetItems(i)->GetNoOfSites() != joinedLength) throw EZovaError(MsgCouldNotResolveAlignment);
  // Published only now, so a failed or cancelled run leaves both null.
  FSequences = std::move(joined);
  FDomains = std::move(domains);
}

void TAlignConcatThread::Execute() {
  StartExecute();
  try {
    // Exceptions end here and go to the log; FCancelled separates a cancel from a failure, and
    // EndExecute runs in both cases.
    ConcatenateFiles();
    IsSuccess = true;
  } catch (const EAbort& e) {
    FCancelled = true;
    IsSuccess = false;
    Log().Add(e.what());
  } catch (const std::exception& e) {
    IsSuccess = false;
    Log().Add(UserErrorText(e));
  }
  EndExecute();
}

}  // namespace zova

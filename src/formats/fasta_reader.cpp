/*
 * Loads aligned FASTA through a large buffer, copying runs of ordinary characters in bulk and
 * handling the rest singly. ReadFastaFile shows the progress window and calls LoadFastaSequences,
 * which has TFastaAlignmentReader fill a TFastaAlignment and then passes it to ActivateFastaData.
 * Inside the reader, names and sequences alternate, and the '>' that ends one sequence also opens
 * the next record. The first sequence sets the length and the meaning of identical symbols for
 * those after it. Line counters kept during the read become the error's line number and the place
 * where the file is opened for the user.
 */
#include "formats/fasta_reader.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/number_format.h"
#include "common/string_utils.h"
#include "common/taxon_names.h"
#include "common/text_input.h"
#include "data/data_services.h"
#include "formats/data_file_info.h"
#include "formats/install_seq_data.h"
#include "formats/open_data_file.h"

namespace zova {

namespace {

// Upper case only; IsValidFastaNucleotide folds lower case before searching here.
constexpr std::string_view FastaNucleotideCodes = "ABCDGHKMNRSTUVWY";

[[noreturn]] void FastaError(const std::string& Msg) { throw EZovaError(Msg); }

}  // namespace

// The file through a buffer of 2,000,000 bytes, read character by character
// or in runs.
class TFastaAlignmentReader::TInput {
 public:
  static constexpr size_t BufferSize = 2'000'000;
  // The end mark covers the widest step of the run scan.
  static constexpr size_t EndMarkSize = 8;

  explicit TInput(const std::string& FileName) {
    FFile = std::fopen(FileName.c_str(), "rb");
    if (!FFile) throw EFileError("Cannot open file \"" + FileName + "\". " + std::strerror(errno));
    SkipUtf8Bom(FFile);
    // Small files get a buffer of their size.
    std::error_code ec;
    // The extra byte keeps the capacity above zero for an empty file. If the size can't be had,
    // the full buffer size is used.
    const auto size = std::filesystem::file_size(FileName, ec);
    FCapacity = ec ? BufferSize : static_cast<size_t>(std::min<std::uintmax_t>(size + 1, BufferSize));
    FBuffer = std::make_unique_for_overwrite<char[]>(FCapacity + EndMarkSize);
  }
  ~TInput() { std::fclose(FFile); }
  TInput(const TInput&) = delete;
  TInput& operator=(const TInput&) = delete;

  // At least one character is buffered; false at the end of the file.
  bool Available() { return FPos < FEnd || Fill(); }
  bool Read(char& Ch) {
    if (!Available()) return false;
    Ch = FBuffer[FPos++];
    return true;
  }
  // May refill the buffer, which overwrites the characters an earlier Data() pointer referred to.
  bool Peek(char& Ch) {
    if (!Available()) return false;
    Ch = FBuffer[FPos];
    return true;
  }
  // The buffered characters not read yet, followed by ">" characters that
  // mark their end (so runs can be scanned without a length test).
  const char* Data() const { return FBuffer.get() + FPos; }
  size_t Left() const { return FEnd - FPos; }
  void Skip(size_t Count) { FPos += Count; }

 private:
  // Must run only when everything buffered has been consumed, since it restarts at the front and
  // overwrites what is there.
  bool Fill() {
    FPos = 0;
    FEnd = std::fread(FBuffer.get(), 1, FCapacity, FFile);
    // Reading nothing means either the end of the file or a failure; ferror tells them apart.
    if (FEnd == 0 && std::ferror(FFile)) throw EFileError(std::string("Cannot read the file. ") + std::strerror(errno));
    // Written behind the characters actually read, not at the end of the capacity, so a short last
    // block is closed off as well.
    std::memset(FBuffer.get() + FEnd, '>', EndMarkSize);
    return FEnd > 0;
  }

  std::FILE* FFile = nullptr;
  size_t FCapacity = BufferSize;
  std::unique_ptr<char[]> FBuffer;
  size_t FPos = 0;
  size_t FEnd = 0;
};

// Builds two tables over the 256 byte values, so that checking a character while reading is a
// single lookup. FValid says whether it may be stored; FSpecial marks what a bulk copy must stop
// at.
TFastaAlignmentReader::TFastaAlignmentReader(TSnTokenCode DataType, char GapSym, char MissingSym, char IdenticalSym)
    : FDataType(DataType), FGapSym(GapSym), FMissingSym(MissingSym), FIdenticalSym(IdenticalSym) {
  for (int c = 0; c < 256; ++c) {
    const char ch = static_cast<char>(c);
    const bool valid = FDataType == snNucleotide ? IsValidFastaNucleotide(ch) : IsValidFastaAmino(ch);
    FValid[static_cast<size_t>(c)] = valid;
    // The identical symbol is valid but must be replaced, and '>' must stop a run even if it was
    // chosen as a symbol, because the buffer's end marks rely on it.
    const bool special = !valid || ch == FIdenticalSym || ch == '>' || ch == '\n' || ch == '\r' || ch == ' ';
    FSpecial[static_cast<size_t>(c)] = special ? 1 : 0;
  }
}

TFastaAlignmentReader::TFastaAlignmentReader(const TDataFileInfo& Info)
    : TFastaAlignmentReader(Info.GetDataType(), Info.GetGapSymbol(), Info.GetMissingBaseSymbol(),
                            Info.GetIdenticalBaseChar()) {}

TFastaAlignmentReader::~TFastaAlignmentReader() = default;

bool TFastaAlignmentReader::IsValidFastaNucleotide(char Ch) const {
  if (Ch == FMissingSym || Ch == FIdenticalSym || Ch == FGapSym) return true;
  const char upper = (Ch >= 'a' && Ch <= 'z') ? static_cast<char>(Ch - 32) : Ch;
  return upper != '\0' && FastaNucleotideCodes.find(upper) != std::string_view::npos;
}

bool TFastaAlignmentReader::IsValidFastaAmino(char Ch) const {
  if (Ch == FMissingSym || Ch == FIdenticalSym || Ch == FGapSym) return true;
  if (Ch == '*') return true;
  const char upper = (Ch >= 'a' && Ch <= 'z') ? static_cast<char>(Ch - 32) : Ch;
  return upper >= 'A' && upper <= 'Z' && upper != 'J' && upper != 'O' && upper != 'U';
}

// Both branches throw, so callers can go on as if the character were valid.
void TFastaAlignmentReader::InvalidSymbol(char Ch) const {
  if (FDataType == snNucleotide)
    FastaError("Invalid base found.  Expecting a nucleotide base, but found '" + ReadableChar(Ch) + "' ");
  FastaError("Invalid Amino found.  Expecting an amino acid, but found '" + ReadableChar(Ch) + "' ");
}

void TFastaAlignmentReader::ExpectFastaStart() {
  char ch = '\0';
  bool got = FInput->Read(ch);
  // Blank lines before the first record are skipped.
  int32_t lastLine = 1;  // the line of the last character, where the file ends
  for (; got && (ch == '\n' || ch == '\r' || ch == ' ' || ch == '\t'); got = FInput->Read(ch)) {
    lastLine = FLine;
    if (ch == '\n') ++FLine;
  }
  // FLine may already have moved past a final line feed, so the line of the last character is
  // reported instead.
  if (!got) FFaultLine = lastLine;
  if (!got || ch != '>')
    FastaError(std::string("Fasta parse error.  Expected '>', but found ") +
               (got ? ReadableChar(ch) : std::string("the end of the file")) +
               ".  A FASTA file begins with '>' and the name of its first sequence.");
}

void TFastaAlignmentReader::ReadFastaName() {
  std::string name;
  char ch;
  while (FInput->Read(ch)) {
    if (ch == '\n') break;
    // A lone CR ends the name too. Peek leaves a following character other than LF unread, so it
    // becomes the first of the sequence.
    if (ch == '\r') {
      // A line feed right after belongs to the same line end.
      if (FInput->Peek(ch) && ch == '\n') FInput->Skip(1);
      break;
    }
    name.push_back(ch);
  }
  // The counter moves on before the checks, so the header's own number is kept for the error.
  const int32_t nameLine = FLine++;
  TrimTaxaName(name);
  if (name.empty()) {
    FFaultLine = nameLine;
    FastaError("Fasta parse error.  Expected a name to follow '>', but none found");
  }
  std::vector<std::string>& names = FResult->Names;
  // Both lists grow together in steps of GrowBy, as each record adds one entry to each.
  if (names.size() == names.capacity()) {
    names.reserve(names.size() + GrowBy);
    FResult->Sequences.reserve(names.size() + GrowBy);
  }
  names.push_back(std::move(name));
}

// Reads one record's sites up to the next '>' or the end of the file and returns true when a '>'
// was found. The first record has no known length and gathers in FFirstText; later ones go
// straight into a buffer of exactly FLength sites plus a terminator.
bool TFastaAlignmentReader::ReadFastaSequence() {
  const bool first = FFirst;
  std::unique_ptr<char[]> seq;
  const char* firstSeq = nullptr;
  if (first) {
    FFirstText.clear();
  } else {
    // Every site is written before the record is accepted.
    seq = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(FLength) + 1);
    firstSeq = FResult->Sequences.front().get();
  }
  const int32_t length = FLength;
  const char identical = FIdenticalSym;
  const uint8_t* special = FSpecial.data();
  TInput& in = *FInput;
  // Sites taken so far; in the single-character path it is raised before the character is
  // examined, so the current site is p - 1 there.
  int32_t p = 0;
  bool finished = false;
  // A sequence that ends too soon, or holds nothing, is told at the line
  // where it ends: of its last character, else of its name.
  const int32_t nameLine = FLine - 1;
  int32_t lastLine = nameLine;
  while (in.Available()) {
    // A run of characters stored as they stand is checked and copied at once.
    const char* run = in.Data();
    const auto* bytes = reinterpret_cast<const unsigned char*>(run);
    size_t k = 0;
    // Tests eight characters per step by combining their flags. The end marks keep this inside the
    // buffer: with 10 characters left, the first step clears 0 to 7, the second reads 8 to 15,
    // meets the marks from 10 on and stops, and the single steps below end at k = 10.
    while ((special[bytes[k]] | special[bytes[k + 1]] | special[bytes[k + 2]] | special[bytes[k + 3]] |
            special[bytes[k + 4]] | special[bytes[k + 5]] | special[bytes[k + 6]] | special[bytes[k + 7]]) == 0)
      k += 8;
    while (special[bytes[k]] == 0) ++k;
    if (k > 0) {
      if (first) {
        FFirstText.append(run, k);
        p += static_cast<int32_t>(k);
      } else {
        // Past the first sequence's length the next character is refused below.
        k = std::min(k, static_cast<size_t>(length - p));
        // With a length of 10, 8 sites stored and a run of 5, k is cut to 2. The next pass cuts k
        // to 0, so the following character falls through to the single-character path and its
        // length check.
        std::memcpy(seq.get() + p, run, k);
        p += static_cast<int32_t>(k);
      }
      in.Skip(k);
      if (k > 0) {
        lastLine = FLine;  // a run holds no line end
        continue;
      }
    }
    // Available() promised at least one character, so this one comes from the file and a '>' here
    // is not an end mark.
    char ch = run[0];
    in.Skip(1);
    if (ch == '\n') {
      ++FLine;
      continue;
    }
    if (ch == '\r' || ch == ' ') continue;
    if (!first) {
      if (p != length) {
        // With no sites yet, the '>' is let through, so the record is reported below as empty and
        // not as having a different length.
        if (ch == '>' && p > 0) {
          FFaultLine = lastLine;
          FastaError(
              "Fasta parse error.  Expected sequence character, but found '>'.  Sequences are different lengths.");
        }
      } else if (ch != '>') {
        FastaError("Fasta parse error.  Expected '>', but found " + ReadableChar(ch) +
                   ".  Sequences are different lengths, check that they have been aligned BEFORE analysis.");
      }
    }
    ++p;
    if (ch == '>') {
      finished = true;
      break;
    }
    // The length check above keeps p - 1 inside the first sequence. That sequence never contains
    // an identical symbol itself, so one lookup is enough.
    if (ch == identical) {
      if (first) FastaError("Fasta parse error.  An identical symbol was found in the first sequence.");
      ch = firstSeq[p - 1];
    }
    if (!FValid[static_cast<unsigned char>(ch)]) InvalidSymbol(ch);
    if (first)
      FFirstText.push_back(ch);
    else
      seq[static_cast<size_t>(p - 1)] = ch;
    lastLine = FLine;
  }
  // A closing '>' was counted in p: four sites and a '>' give p = 5 and 4 stored, while four sites
  // and the end of the file give p = 4.
  const int32_t stored = finished ? p - 1 : p;
  if (stored == 0) {
    FFaultLine = nameLine;
    FastaError("FastA data parsing error.  Expected a sequence, but none found.");
  }
  if (first) {
    FFirst = false;
    FLength = stored;
    // Now that the length is known, the text moves into a buffer of the same form as the later
    // records get, and the growing string is emptied.
    seq = std::make_unique<char[]>(static_cast<size_t>(FLength) + 1);
    std::memcpy(seq.get(), FFirstText.data(), static_cast<size_t>(FLength));
    FFirstText.clear();
    FFirstText.shrink_to_fit();
  } else if (stored != length) {
    // The last record ran into the end of the file before the first one's length.
    FFaultLine = lastLine;
    FastaError(
        "Fasta parse error.  Expected sequence character, but reached the end of the file.  Sequences are "
        "different lengths.");
  }
  seq[static_cast<size_t>(FLength)] = '\0';
  // The name was added before the sites were read, so the two lists match in length again only
  // from here.
  FResult->Sequences.push_back(std::move(seq));
  return finished;
}

void TFastaAlignmentReader::Read(const std::string& FileName, TFastaAlignment& Result, int32_t& LineNo,
                                 IRuntimeProgress* Progress) {
  using Clock = std::chrono::steady_clock;
  // Whatever the caller's alignment held is dropped before reading. The sequences read before a
  // failure remain in it, and SiteCount is set only on success.
  Result = TFastaAlignment();
  FResult = &Result;
  FLine = 1;
  FFaultLine = 0;
  FFirst = true;
  FLength = 0;
  try {
    TInput input(FileName);
    // Points at a local object, so each way out of this function sets it back to null.
    FInput = &input;
    ExpectFastaStart();
    auto lastReport = Clock::now();
    bool another = true;
    while (another) {
      // Checked between records and acted on only when more than 200 ms have passed, which keeps
      // window updates from slowing down files with many short sequences.
      if (Progress && Clock::now() - lastReport > std::chrono::milliseconds(200)) {
        const std::string status = "Found " + FormatFloatN(Result.Count(), 0) + " sequences";
        if (Progress->ProgressAndStatusCheckCancel(0, "Status", status)) throw EAbort("User aborted process...");
        ProcessPendingEvents();
        lastReport = Clock::now();
      }
      ReadFastaName();
      another = ReadFastaSequence();
    }
    FInput = nullptr;
    Result.SiteCount = FLength;
    Result.Names.shrink_to_fit();
    Result.Sequences.shrink_to_fit();
  } catch (const EAbort&) {
    // A cancel is passed on as EAbort with its message unchanged, so callers can tell it from a
    // faulty file.
    FInput = nullptr;
    LineNo = FLine;
    throw;
  } catch (const std::exception& e) {
    FInput = nullptr;
    // FFaultLine wins when set, since FLine may by then stand beyond the place where a record
    // ended. LineNo is written only on failure and otherwise keeps the caller's value.
    LineNo = FFaultLine > 0 ? FFaultLine : FLine;
    throw EZovaError(std::string(UserErrorText(e)) + " On line: " + std::to_string(LineNo));
  }
}

// Progress may be null. Marquee mode is switched off on the failure path as well as before the
// data is activated, and the result is that of ActivateFastaData.
bool LoadFastaSequences(TDataFileInfo& Info, int32_t& LineNo, IReaderProgress* Progress, bool CreateExplorers) {
  TFastaAlignment alignment;
  if (Progress) Progress->SetMarqueeMode(true);
  try {
    TFastaAlignmentReader reader(Info);
    reader.Read(Info.GetFileName(), alignment, LineNo, Progress);
  } catch (...) {
    if (Progress) Progress->SetMarqueeMode(false);
    throw;
  }
  if (Progress) Progress->SetMarqueeMode(false);
  return ActivateFastaData(Info, alignment, Progress, CreateExplorers);
}

bool ReadFastaFile(TDataFileInfo& Info, bool CreateExplorers) {
  std::unique_ptr<IReaderProgress> progress = CreateReaderProgress(ReaderCaption(ReadingInputDataFileCaption));
  progress->UpdateRunStatusInfo("Data file", Info.GetFileName());
  progress->UpdateRunStatusInfo("Status", "Reading sequence data");
  progress->HideAnalysisOptions();
  progress->Show();
  ProcessPendingEvents();
  // Stays -1 when the failure did not come from reading the text, for example when activating the
  // data fails.
  int32_t lineNo = -1;
  try {
    const bool result = LoadFastaSequences(Info, lineNo, progress.get(), CreateExplorers);
    ProcessPendingEvents();
    progress->Hide();
    return result;
  } catch (const EAbort&) {
    // A cancelled read just closes the window; the file is not opened for the user.
    progress->Hide();
    throw;
  } catch (const std::exception& e) {
    progress->Hide();
    // The window is hidden first, then the file is opened at the reported line, and the error goes
    // on to the caller as EZovaError with the user's text.
    DataFileOpenerHost().OpenFileAndFocus(Info.GetFileName(), lineNo, 0);
    throw EZovaError(UserErrorText(e));
  }
}

}  // namespace zova

/*
 * Reads labelled rows of characters, stores each row as one piece and later joins a taxon's pieces
 * into its sequence. ReadHeader must run first; ReadData then checks the symbols, builds two
 * lookup tables and loops over the tokens, where a '#' leads to one label and one row.
 * FCurBlockSeqs, FCurBlockSites and FSitesDone carry the position from row to row, and the return
 * of the first name marks the text as interleaved. CloseDataSection settles the counts at the end.
 * GetSequenceInto relies on the order left in FSeqPieces: block after block, with one row per
 * taxon in each.
 */
#include "formats/own_format_reader.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

#include "common/char_codes.h"
#include "common/error_handling.h"
#include "common/number_format.h"
#include "common/string_utils.h"
#include "platform/dialogs.h"

namespace zova {

namespace {

// Longest row and largest number of sites the data set can hold (32-bit site numbers).
constexpr int64_t MaxSites = 2000000000;

}  // namespace

// Both handlers capture this, so they are tied to the object at its present address. The symbols
// set here hold until a statement or the caller replaces them.
TLexSeq::TLexSeq() : FAllDomainInfo(std::make_unique<TAllDomainInfo>()) {
  FIdenticalSym = '.';
  FGapSym = '-';
  FOnOption = [this](const std::string& Variable, const std::string& Value) { UpdateOptions(Variable, Value); };
  FOnDefaults = [this] { UpdateDefaults(); };
  FRowBuffer.reserve(1024);
}

TLexSeq::~TLexSeq() = default;

// ---- Header ----

bool TLexSeq::ReadHeader() {
  Unwind();
  FPendingCommand = false;
  FSingleChar = false;
  FMaxTokenLen = -1;
  // A gene or domain statement before the first row: the data section reads it.
  FPendingCommand = ReadHeaderCommands(true);
  // Faults leave by exception, so a return means success.
  return true;
}

// ---- Format options ----

void TLexSeq::UpdateOptions(const std::string& Variable, const std::string& Value) {
  // The setting is recorded as written, before its value is checked.
  FInfo.push_back(Variable + "=" + Value);
  const std::string v = LowerCase(Variable);
  // Zero and negative counts pass here. CloseDataSection compares only declared counts above 0, so
  // such a value acts as if none had been declared.
  auto intValue = [this, &Value] {
    int32_t n = 0;
    if (!TryStrToInt(Value, n)) Error("Invalid Property");
    return n;
  };
  // The check depends on the data type known at this moment, so the order of the settings matters:
  // a symbol read before the data type is not checked against it here. An empty value becomes a
  // zero character, which both lists reject.
  auto symbol = [this, &Value] {
    const char ch = Value.empty() ? '\0' : Value[0];
    if (FDataType == snNucleotide && !ValidNucSpecialIs(ch)) Error("Invalid Property");
    if (FDataType == snProtein && !ValidAminoSpecialIs(ch)) Error("Invalid Property");
    return LowerChar(ch);
  };
  if (v == "datatype") {
    if (SameText(Value, "DNA") || SameText(Value, "RNA") || SameText(Value, "Nucleotide"))
      FDataType = snNucleotide;
    else if (SameText(Value, "Protein"))
      FDataType = snProtein;
    else
      Error("Invalid Property");
  } else if (v == "ntaxa" || v == "nseqs") {
    FNoOfTaxa = intValue();
  } else if (v == "nsites") {
    FNoOfSites = intValue();
  } else if (v == "dataformat") {
    if (SameText(Value, "continuous") || SameText(Value, "noninterleaved"))
      FDataFormat = snContinuous;
    else if (SameText(Value, "blockwise") || SameText(Value, "interleaved"))
      FDataFormat = snBlockwise;
    else
      Error("Invalid Property");
  } else if (v == "indel") {
    FGapSym = symbol();
  } else if (v == "missing") {
    FMissingSym = symbol();
  } else if (v == "identical" || v == "matchchar") {
    FIdenticalSym = symbol();
  } else if (v == "codetable") {
    FCodeTableName = Value;
  } else if (v == "codonstart") {
    // A codon starts at the first, second or third site of its gene.
    const int32_t start = intValue();
    if (start < 1 || start > 3) Error("CodonStart must be 1, 2 or 3");
    // Kept from 0: CodonStart=3 is stored as 2.
    FCodonStart = start - 1;
  } else if (v == "domain") {
    FDomainName = Value;
  } else if (v == "gene") {
    FGeneName = Value;
  } else if (v == "property") {
    if (SameText(Value, "exon"))
      FProperty = snExon;
    else if (SameText(Value, "coding"))
      FProperty = snCoding;
    else if (SameText(Value, "intron"))
      FProperty = snIntron;
    else if (SameText(Value, "noncoding"))
      FProperty = snNoncoding;
    else if (SameText(Value, "domainend"))
      FProperty = snDomainEnd;
    else
      Error("Invalid Property");
  } else {
    Error("Invalid statement in the Format command.");
  }
}

void TLexSeq::UpdateDefaults() {
  // The row loop does not consult this value; it recognises interleaving by the first name coming
  // back.
  if (FDataFormat == snNoToken) FDataFormat = snBlockwise;
}

// The letters are those that are no IUPAC nucleotide code, so a symbol cannot be mistaken for a
// base. N is the exception: it is such a code and is accepted as well.
bool TLexSeq::ValidNucSpecialIs(char Ch) {
  if (Ch == '-' || Ch == '.' || Ch == '?') return true;
  switch (UpperChar(Ch)) {
    case 'E':
    case 'F':
    case 'I':
    case 'J':
    case 'L':
    case 'N':
    case 'O':
    case 'P':
    case 'Q':
    case 'X':
    case 'Z':
      return true;
    default:
      return false;
  }
}

// J, O and U are letters that IsValidBase refuses in a protein row unless they are chosen as a
// symbol. X is accepted in both roles.
bool TLexSeq::ValidAminoSpecialIs(char Ch) {
  if (Ch == '-' || Ch == '.' || Ch == '?') return true;
  const char u = UpperChar(Ch);
  return u == 'J' || u == 'O' || u == 'U' || u == 'X';
}

void TLexSeq::IsEverythingOK() { ExamineThreeSymbols(FGapSym, FMissingSym, FIdenticalSym); }

void TLexSeq::ExamineThreeSymbols(char Gap, char Missing, char Identical) {
  if (Missing == Gap || Identical == Gap || Identical == Missing)
    Error("Gap, missing, and Identical site symbols must be different.");
}

bool TLexSeq::IsValidBase(char Ch) const {
  // An unset symbol is a zero character; without the first test a zero byte in the text would
  // match it and pass as valid.
  if (Ch != '\0' && (Ch == FMissingSym || Ch == FGapSym || Ch == FIdenticalSym)) return true;
  const char u = UpperChar(Ch);
  if (FDataType == snNucleotide) return IsNucleotideLetter(u);
  if (FDataType == snProtein) return u == '*' || (u >= 'A' && u <= 'Z' && u != 'J' && u != 'O' && u != 'U');
  return false;
}

// The tables freeze the data type and symbols as they stand now, so this has to run after the last
// change to them and before the first row is read. The first-row table leaves out the identical
// symbol because that row has no earlier one to copy from.
void TLexSeq::BuildBaseTables() {
  for (int c = 0; c < 256; ++c) {
    const char ch = static_cast<char>(c);
    // Blanks and delimiters are never characters of a row, whatever the symbols.
    const bool valid = c > 32 && !IsOwnFormatDelimiter(static_cast<unsigned char>(c)) && IsValidBase(ch);
    FValidOtherRow[static_cast<size_t>(c)] = valid;
    FValidFirstRow[static_cast<size_t>(c)] = valid && ch != FIdenticalSym;
  }
}

// ---- Data ----

bool TLexSeq::ReadData() {
  IsEverythingOK();
  UpdateDefaults();
  SetCaption("Reading sequences");
  BuildBaseTables();
  ReadSequenceData();
  SetGaugePosition(100);
  SetCaption("Done Reading");
  return true;
}

void TLexSeq::ReadSequenceData() {
  FSingleChar = false;
  FMaxTokenLen = -1;
  FSitesDone = FBlockStartSite = FBlockEndSite = FBlocksDone = FSeqsPerBlock = 0;
  FFirstBlock = true;
  // ReadHeader stopped at a gene or domain statement, which is handled here at site 0 before any
  // row.
  if (FPendingCommand) {
    ProcessCommandStatement(FSitesDone, true);
    FPendingCommand = false;
  }
  for (;;) {
    NextToken();
    switch (FToken) {
      case toEOF:
        break;
      case '!':
        ReadDataCommand();
        break;
      case '"':
        GetStringToken('"');
        break;
      case '[':
        GetStringToken(']');
        break;
      case '#':
        // The '#' is given back because ReadOtuLabel, called first in ReadLabelAndSequence, reads
        // the label from there.
        FPushedBack = true;
        // Books a finished later block before the next begins. The first block is left out since
        // its number of rows is unknown until the first name returns; ReadLabelAndSequence books
        // that one.
        if (!FFirstBlock && FCurBlockSeqs == FSeqsPerBlock) {
          FSitesDone += FCurBlockSites;
          FCurBlockSites = 0;
          FCurBlockSeqs = 0;
        }
        ReadLabelAndSequence();
        break;
      default:
        Error("Unexpected symbol : " + TokenString());
    }
    // The break in the toEOF case leaves only the switch, so this test is what ends the loop.
    if (FToken == toEOF) break;
  }
  CloseDataSection();
}

int32_t TLexSeq::FindTaxon(const std::string& Name) const {
  const auto it = FTaxonIndex.find(LowerCase(Name));
  return it == FTaxonIndex.end() ? -1 : it->second;
}

// The name, group, species, population, record and outgroup lists grow together, so one index
// means the same taxon in all of them. The index entry is made before FTaxa grows, when its size
// is still the new taxon's position. The caller has already ruled out a name that is present in
// any letter case.
void TLexSeq::AddTaxonFromLabel() {
  FTaxonIndex.emplace(LowerCase(FOtuName), static_cast<int32_t>(FTaxa.size()));
  FTaxa.push_back(FOtuName);
  FGroupNames.push_back(FIsOutgroup ? std::string("outgroup") : FGroupName);
  FSpeciesNames.push_back(FSpeciesName);
  FPopNames.push_back(FPopulationName);
  auto info = std::make_unique<TGeographicalInfo>();
  std::string msg;
  if (!info->InitFromLabels(FGroupName, FSpeciesName, FPopulationName, FContinent, FCountry, FCity, FYear, FMonth, FDay,
                            FTime, msg))
    Error(fmt::format("Failed to parse otu name command statement({}) - {}", FRawLabel, msg));
  FGeoInfos.push_back(std::move(info));
  FOutgroupFlags.push_back(FIsOutgroup);
}

void TLexSeq::ReadLabelAndSequence() {
  ReadOtuLabel();
  if (FFirstBlock) {
    const int32_t found = FindTaxon(FOtuName);
    // Example: after Human, Chimp and Gorilla with 60 characters each, a second Human sets
    // FSeqsPerBlock to 3 and FSitesDone to 60, and its row opens the second block. A second Chimp
    // at that point is a duplicate name, since a new block has to start with the first taxon.
    if (found >= 0) {
      // The first name again: the next block of an interleaved file begins.
      if (found != 0)
        Error(
            "ZOVA has detected two sequences with the same name, but the data does not appear to be in proper "
            "interleaved format.  Check for duplicate names.");
      FFirstBlock = false;
      ++FBlocksDone;
      if (FBlocksDone == 1 && FSeqsPerBlock <= 0)
        FSeqsPerBlock = FCurBlockSeqs;
      else if (FCurBlockSeqs > 0 && FCurBlockSeqs != FSeqsPerBlock)
        Error("Different blocks appear to have different number of sequences");
      FCurBlockSeqs = 0;
      FSitesDone += FCurBlockSites;
      FCurBlockSites = 0;
    }
  }
  if (FFirstBlock) {
    AddTaxonFromLabel();
  } else {
    if (FCurBlockSeqs == FSeqsPerBlock) {
      FCurBlockSeqs = 0;
      FCurBlockSites = 0;
    }
    if (FCurBlockSeqs == 0) FBlockStartSite = FSitesDone;
    const size_t row = static_cast<size_t>(FCurBlockSeqs);
    if (row >= FTaxa.size()) Error("Different blocks appear to have different number of sequences");
    // Later blocks must repeat the taxa in the order of the first, because the pieces are found
    // again by position alone. Letter case may differ, and a group is compared only when the label
    // gives one.
    const std::string& expected = FTaxa[row];
    if (!SameText(FOtuName, expected)) Error("Expecting Sequence " + expected + ", but found " + FRawLabel + ".");
    if (!FGroupName.empty() && row < FGroupNames.size() && !SameText(FGroupName, FGroupNames[row]))
      Error("Conflicting Group designations [" + expected + "," + FGroupName + " for Sequence " + FRawLabel + ".");
  }

  ReadRowCharacters();
  // The length fits 32 bits because ReadRowCharacters stops a row beyond MaxSites.
  const auto length = static_cast<int32_t>(FRowBuffer.size());
  FCurBlockSites = std::max(FCurBlockSites, length);
  if (FCurBlockSeqs == 0)
    FFirstRowLength = length;
  else if (length != FFirstRowLength)
    Error("Aligned sequences must be equal lengths.");
  // Both terms can come near 2000000000, so the sum is made in 64 bits; in 32 bits it could
  // overflow before the comparison.
  if (static_cast<int64_t>(FSitesDone) + FCurBlockSites > MaxSites)
    ErrorLimitationStr("Too many sites in the data file.");
  // The piece is a copy, so FRowBuffer can be reused for the next row.
  FSeqPieces.emplace_back(FRowBuffer);
  ++FCurBlockSeqs;
  FTokenMode = tmGeneral;
}

// Collects characters until a delimiter outside a comment or the end of the input. Newlines are
// skipped like blanks, so a row may run over several lines: "ACGT AC" followed by a line "GT"
// gives the eight characters ACGTACGT. Bracketed and quoted text inside the row is skipped too.
void TLexSeq::ReadRowCharacters() {
  FSingleChar = true;
  FMaxTokenLen = 1;
  FStopAtNewline = false;
  FTokenMode = tmChar;
  FRowBuffer.clear();
  const std::array<bool, 256>& valid = FCurBlockSeqs == 0 ? FValidFirstRow : FValidOtherRow;
  for (;;) {
    if (FReadPos >= FBufEnd) {
      ReleaseToken();
      if (!EnsureBytes()) break;
    }
    // Runs of characters separated by blanks or tabs, taken in one sweep.
    const char* buf = WindowData();
    const char* p = buf + FReadPos;
    const char* const e = buf + FBufEnd;
    while (p < e) {
      const char* run = p;
      // Eight bytes a step while all are characters of the row.
      auto ok = [&valid](const char* q) { return valid[static_cast<unsigned char>(*q)]; };
      // The single & tests all eight bytes without branching between them, and the distance check
      // keeps p + 7 inside the window. The simple loop below takes the rest.
      while (e - p >= 8 && (ok(p) & ok(p + 1) & ok(p + 2) & ok(p + 3) & ok(p + 4) & ok(p + 5) & ok(p + 6) & ok(p + 7)))
        p += 8;
      while (p < e && ok(p)) ++p;
      if (p > run) FRowBuffer.append(run, static_cast<size_t>(p - run));
      if (p < e && (*p == ' ' || *p == '\t')) {
        ++p;
        continue;
      }
      break;
    }
    // The sweep may have ended at the window's edge or at a byte it cannot judge. Consuming what
    // it passed and starting over lets the top of the loop fetch more input first. The size check
    // here stops an oversized row while it is still being read.
    if (p > buf + FReadPos) {
      ConsumePlainBytes(static_cast<size_t>(p - (buf + FReadPos)));
      if (FRowBuffer.size() > static_cast<size_t>(MaxSites)) ErrorLimitationStr("Too many sites in the data file.");
      continue;
    }
    const auto c = static_cast<unsigned char>(buf[FReadPos]);
    if (c >= 1 && c <= 32) {
      ConsumeByte();
      continue;
    }
    // NextToken takes the opening sign, and GetStringToken then reads up to the matching closing
    // one.
    if (c == '[' || c == '"') {
      NextToken();
      GetStringToken(c == '[' ? ']' : '"');
      continue;
    }
    // Any other delimiter ends the row; the caller reads it.
    if (IsOwnFormatDelimiter(c)) break;
    NextToken();
    // Separates a misplaced identical symbol from a character that is wrong in any row, so that
    // the message names the real cause.
    if (FCurBlockSeqs == 0 && static_cast<char>(c) == FIdenticalSym)
      Error("Cannot use identical symbol in the first sequence");
    Error("Invalid base found: " + PrintableChar(static_cast<char>(c)));
  }
  FSingleChar = false;
}

// Returns only on Yes, and CloseDataSection then overwrites the declared count with the one found.
void TLexSeq::ConfirmCountMismatch(const std::string& Message) {
  const TModalResult answer = Dialogs().MessageDlg(Message + "Ignore the difference and proceed with what ZOVA read?",
                                                   TMsgDlgType::mtConfirmation, {mbYes, mbNo}, 0);
  if (answer == mrYes) return;
  // The counts the Format statement declares are what does not fit.
  if (FFormatLine > 0) ErrorAtLine(Message, FFormatLine);
  Error(Message);
}

void TLexSeq::CloseDataSection() {
  // A domain still open at the end is closed at the last site. The current block is added first so
  // that it is included, and its count is cleared so that the next step does not add it again.
  if (FDomainOpen) {
    FSitesDone += FCurBlockSites;
    FCurBlockSites = 0;
    ProcessCommandStatement(FSitesDone, false);
  }
  if (FCurBlockSites > 0) FSitesDone += FCurBlockSites;
  if (FNoOfSites > 0 && FNoOfSites != FSitesDone)
    ConfirmCountMismatch(fmt::format(
        "The specified number of sites in the format statement ({}) does not match the number of sites found by "
        "ZOVA ({}).  ",
        FNoOfSites, FSitesDone));
  FNoOfSites = FSitesDone;
  // Zero means that the first name never returned, so all rows form a single block and their
  // number is the number of taxa.
  if (FSeqsPerBlock == 0) FSeqsPerBlock = FCurBlockSeqs;
  // With three taxa per block, a last block of two rows is an error here; unlike the declared
  // counts, it cannot be confirmed away.
  if (FCurBlockSeqs != 0 && FCurBlockSeqs != FSeqsPerBlock)
    Error(
        fmt::format("Expecting : {}, but found only : {} sequences in the last block.", FSeqsPerBlock, FCurBlockSeqs));
  if (FNoOfTaxa > 0 && FNoOfTaxa != FSeqsPerBlock)
    ConfirmCountMismatch(fmt::format(
        "The specified number of sequences in the format statement ({}) does not match the number of sequences "
        "found by ZOVA ({}).  ",
        FNoOfTaxa, FSeqsPerBlock));
  FNoOfTaxa = FSeqsPerBlock;
  if (FNoOfTaxa == 0) Error("No sequences found");
  if (FNoOfSites == 0) Error("All Sequences are of length zero");

  // The rows must make whole blocks of all taxa whose lengths add up to the
  // sites counted, so that every sequence can be assembled later.
  const size_t n = static_cast<size_t>(FNoOfTaxa);
  // Three taxa and six pieces make two blocks; seven pieces would leave one over.
  if (FTaxa.size() != n || FSeqPieces.size() % n != 0)
    Error("Different blocks appear to have different number of sequences");
  int64_t total = 0;
  // Adding up the first row of each block is enough, since ReadLabelAndSequence has already made
  // the other rows equal to it in length.
  for (size_t k = 0; k < FSeqPieces.size(); k += n) total += static_cast<int64_t>(FSeqPieces[k].size());
  if (total != FNoOfSites) Error("Different blocks appear to have different number of sites");
}

// ---- Results ----

void TLexSeq::GetSequenceInto(int32_t Index, char* Dest) const {
  if (Index < 0 || Index >= FNoOfTaxa) RaiseErrorMessage(HC_Unexpected_Error, "Index overrun in TLexSeq.");
  const size_t n = static_cast<size_t>(FNoOfTaxa);
  const size_t sites = static_cast<size_t>(std::max(FNoOfSites, 0));
  size_t written = 0;
  // Taxon Index has its piece of block k at k * n + Index: with three taxa, taxon 2 owns pieces 2,
  // 5, 8 and so on.
  for (size_t first = 0; first + n <= FSeqPieces.size(); first += n) {
    const std::string& ref = FSeqPieces[first];
    const std::string& own = FSeqPieces[first + static_cast<size_t>(Index)];
    // Keeps the replacement below from reading past the first sequence's piece and the copy from
    // writing past the sites that Dest has room for.
    if (own.size() > ref.size() || written + own.size() > sites)
      RaiseErrorMessage(HC_Unexpected_Error, "Site count mismatch in TLexSeq.");
    char* out = Dest + written;
    std::memcpy(out, own.data(), own.size());
    // With the first sequence ACGT and the symbol '.', the row A..C becomes ACGC. Taxon 0 is the
    // source itself and is skipped, and the search spares rows without the symbol the loop.
    if (Index != 0 && std::memchr(own.data(), FIdenticalSym, own.size())) {
      for (size_t i = 0; i < own.size(); ++i)
        if (out[i] == FIdenticalSym) out[i] = ref[i];
    }
    written += own.size();
  }
  if (written != sites) RaiseErrorMessage(HC_Unexpected_Error, "Site count mismatch in TLexSeq.");
  Dest[sites] = '\0';
}

std::unique_ptr<char[]> TLexSeq::GetSequence(int32_t Index) const {
  if (Index < 0 || Index >= FNoOfTaxa) RaiseErrorMessage(HC_Unexpected_Error, "Index overrun in TLexSeq.");
  // The bytes start out uninitialised, which works because GetSequenceInto either fills all sites
  // and the closing zero or raises an error, and then the buffer is not returned.
  auto buffer = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(std::max(FNoOfSites, 0)) + 1);
  GetSequenceInto(Index, buffer.get());
  return buffer;
}

void TLexSeq::DetectNoOfTaxa(int32_t& Taxa, int32_t& Blocks) const {
  Taxa = 0;
  Blocks = 0;
  Taxa = static_cast<int32_t>(FTaxa.size());
  // Also keeps the division below from dividing by zero; both results are then 0.
  if (Taxa == 0) return;
  Blocks = static_cast<int32_t>(FSeqPieces.size()) / Taxa;
  if (FSeqPieces.size() % static_cast<size_t>(Taxa) != 0) Error(" Recheck the data file.");
}

}  // namespace zova

/*
 * Reads aligned FASTA one character at a time, checking and storing one record after another.
 * Parse consumes the first '>', then alternates ReadName and ReadSequence; ReadSequence consumes
 * the '>' of the next record, so ReadName starts just behind it. The first record fixes the number
 * of sites and supplies the characters that identical symbols stand for in later ones. The methods
 * share the line counter, a one-character push-back and FFaultLine, from which Parse builds the
 * line number of an error.
 */
#include "formats/fasta_parser.h"

#include <fmt/format.h>

#include "common/char_codes.h"
#include "common/char_scanner.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/string_utils.h"
#include "common/taxon_names.h"
#include "formats/data_file_info.h"

namespace zova {

TFastaParser::TFastaParser(const TDataFileInfo* DataFileInfo, const std::string& FileName)
    : FDataFileInfo(DataFileInfo), FFileName(FileName) {
  LoadSymbols();
}

void TFastaParser::SetDataFileInfo(const TDataFileInfo* Value) {
  FDataFileInfo = Value;
  LoadSymbols();
}

// Without a data file description the current symbols and type stay as they are, at first the
// defaults of the class.
void TFastaParser::LoadSymbols() {
  if (!FDataFileInfo) return;
  FIsNucleotide = FDataFileInfo->GetDataType() == snNucleotide;
  FGapSym = FDataFileInfo->GetGapSymbol();
  FMissingSym = FDataFileInfo->GetMissingBaseSymbol();
  FIdenticalSym = FDataFileInfo->GetIdenticalBaseChar();
}

TFastaParser::~TFastaParser() = default;

TSequence* TFastaParser::GetSequence(int32_t Index) const {
  if (FSeqs.Count() == 0 || Index < 0 || Index >= FSeqs.Count())
    throw EZovaError("index out of bounds for TSequenceList");
  return FSeqs.GetItems(Index);
}

std::unique_ptr<TSequenceList> TFastaParser::GetSeqs() const {
  auto list = std::make_unique<TSequenceList>();
  list->Assign(FSeqs);
  return list;
}

// The three special symbols are compared exactly as given, so a letter used as one of them is
// case-sensitive.
bool TFastaParser::IsValidNucBase(char Ch) const {
  return IsNucleotideLetter(Ch) || Ch == FMissingSym || Ch == FIdenticalSym || Ch == FGapSym;
}

// Letters count in either case except J, O and U, which pass only when they are one of the special
// symbols.
bool TFastaParser::IsValidAmino(char Ch) const {
  const char u = UpperChar(Ch);
  if (u == '*') return true;
  if (u >= 'A' && u <= 'Z' && u != 'J' && u != 'O' && u != 'U') return true;
  return Ch == FMissingSym || Ch == FIdenticalSym || Ch == FGapSym;
}

// Hands out the pushed-back character before reading on. There is room for one, so a second
// push-back before the next read would lose the first.
bool TFastaParser::ReadChar(char& Ch) {
  if (FHasPushBack) {
    FHasPushBack = false;
    Ch = FPushBack;
    return true;
  }
  return FFile->Read(Ch);
}

bool TFastaParser::Parse() {
  FLine = 1;
  FFaultLine = 0;
  FUnknownNoOfSites = true;
  // Loaded again here because the description is held by pointer and may have been changed since
  // it was set.
  LoadSymbols();
  if (!RegularFileExists(FFileName)) throw EZovaError("Input data file not found: " + FFileName);
  FHasPushBack = false;
  try {
    FFile = std::make_unique<TCharScanner>(FFileName);
    ReadGreaterThan();
    do {
      ReadName();
    } while (ReadSequence());
  } catch (const EZovaError& E) {
    // The file is closed on the error path too, before the message gets its line number.
    FFile.reset();
    throw EZovaError(fmt::format("{} On line: {}", E.what(), FFaultLine > 0 ? FFaultLine : FLine));
  }
  FFile.reset();
  return FSeqs.Count() > 0;
}

void TFastaParser::ReadGreaterThan() {
  char c = 0;
  bool got = ReadChar(c);
  // Blank lines before the first record are skipped.
  bool prevCR = false;
  int32_t lastLine = 1;  // the line of the last character, where the file ends
  // A CR LF pair counts as one line: the CR advances the counter and the LF right after it does
  // not.
  for (; got && (c == '\n' || c == '\r' || c == ' ' || c == '\t'); got = ReadChar(c)) {
    lastLine = FLine;
    if (c == '\r' || (c == '\n' && !prevCR)) ++FLine;
    prevCR = c == '\r';
  }
  if (!got) {
    FFaultLine = lastLine;
    throw EZovaError("Fasta parse error.  Expected '>', but found the end of the file.");
  }
  if (c != '>') throw EZovaError("Fasta parse error.  Expected '>', but found " + ReadableChar(c) + ".");
}

void TFastaParser::ReadName() {
  std::string line;
  char c = 0;
  while (ReadChar(c)) {
    if (c == '\r') {
      // After a CR, an LF belongs to the same line end and is dropped; any other character already
      // belongs to the sequence and is pushed back.
      char next = 0;
      if (ReadChar(next) && next != '\n') {
        FPushBack = next;
        FHasPushBack = true;
      }
      break;
    }
    if (c == '\n') break;
    line += c;
  }
  // The name ends at the first blank or tab: "Seq1 human gene" gives the name "Seq1" and the
  // description "human gene". With no blank, npos makes the whole line the name.
  size_t blank = line.find_first_of(" \t");
  std::string name = line.substr(0, blank);
  const std::string description = blank == std::string::npos ? std::string() : Trim(line.substr(blank));
  TrimTaxaName2(name);
  if (name.empty()) throw EZovaError("Fasta parse error.  Expected a aName to follow '>', but none found");
  // Counted after the check for an empty name, so that error still reports the header line itself.
  ++FLine;  // the header line is complete
  auto seq = std::make_unique<TSequence>();
  seq->SeqName = name;
  if (!description.empty()) seq->SeqInfo = description;
  FSeqs.Add(std::move(seq));
}

// Collects one record's sites in text and stores them once the whole record has passed. Line ends
// and spaces are skipped, but a tab is checked like any other symbol.
bool TFastaParser::ReadSequence() {
  std::string text;
  const bool first = FSeqs.Count() == 1;
  const TSequence* firstSeq = FSeqs.GetItems(0);
  bool prevCR = false;
  bool nextRecord = false;
  // A sequence that ends too soon, or not at all, is told at the line where
  // it ends: of its last character, else of its name.
  const int32_t nameLine = FLine - 1;
  int32_t lastLine = nameLine;
  char c = 0;
  while (ReadChar(c)) {
    if (c == '\r') {
      ++FLine;
      prevCR = true;
      continue;
    }
    if (c == '\n') {
      if (!prevCR) ++FLine;
      prevCR = false;
      continue;
    }
    prevCR = false;
    if (c == ' ') continue;
    // From the second record on, a '>' is accepted at exactly FNoOfSites characters. With 4 sites,
    // a '>' after 3 is too early and a fifth symbol is too many.
    if (!FUnknownNoOfSites) {
      if (static_cast<int32_t>(text.size()) >= FNoOfSites) {
        if (c != '>')
          throw EZovaError("Fasta parse error.  Expected '>', but found " + ReadableChar(c) +
                           ".  Sequences are different lengths, check that they have been aligned BEFORE analysis.");
      } else if (c == '>') {
        FFaultLine = lastLine;
        throw EZovaError(
            "Fasta parse error.  Expected sequence character, but found '>'.  Sequences are different lengths.");
      }
    }
    if (c == '>') {
      nextRecord = true;
      break;
    }
    // The site being read has index text.size(), which the length check above keeps below the
    // first sequence's length. Expansion comes before validation, so the stored data holds the
    // real symbol: after "ACGT", the record "..A." is stored as "ACAT".
    if (c == FIdenticalSym) {
      if (first) throw EZovaError("Fasta parse error.  An identical symbol was found in the first sequence.");
      c = firstSeq->RawData[text.size()];
    }
    if (FIsNucleotide) {
      if (!IsValidNucBase(c))
        throw EZovaError("Invalid base found.  Expecting a nucleotide base, but found '" + ReadableChar(c) + "' ");
    } else if (!IsValidAmino(c)) {
      throw EZovaError("Invalid Amino found.  Expecting an amino acid, but found '" + ReadableChar(c) + "' ");
    }
    text += c;
    lastLine = FLine;
  }
  if (TrimView(text).empty()) {
    FFaultLine = nameLine;
    throw EZovaError("FastA data parsing error.  Expected a sequence, but none found.");
  }
  // The end of the file ends the last sequence, which must be as long as the others.
  if (!nextRecord && !FUnknownNoOfSites && static_cast<int32_t>(text.size()) < FNoOfSites) {
    FFaultLine = lastLine;
    throw EZovaError(fmt::format(
        "Fasta parse error.  The last sequence has {} sites but the first has {}.  Sequences are different lengths.",
        text.size(), FNoOfSites));
  }
  // The first record sets the length that later ones are held to.
  if (FUnknownNoOfSites) {
    FUnknownNoOfSites = false;
    FNoOfSites = static_cast<int32_t>(text.size());
  }
  // ReadName added this record to the end of the list with its name; the sites go into that same
  // entry.
  FSeqs.GetItems(FSeqs.Count() - 1)->SetSeqData(text);
  return nextRecord;
}

}  // namespace zova

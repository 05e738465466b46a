#pragma once
// TFastaParser reads an aligned FASTA file into a list of sequences and
// checks it on the way: every sequence must have the length of the first
// one (the last included), and every character must be a valid nucleotide or
// amino-acid symbol for the data type, or one of the gap, missing-data and
// identical symbols. Faults raise EZovaError; the message ends with
// " On line: " and the line.

#include <cstdint>
#include <memory>
#include <string>

#include "common/token_codes.h"
#include "data/sequence_list.h"

namespace zova {

class TCharScanner;
class TDataFileInfo;

class TFastaParser {
 public:
  // DataFileInfo (not owned) gives the data type and the three symbols.
  TFastaParser(const TDataFileInfo* DataFileInfo, const std::string& FileName);
  ~TFastaParser();
  TFastaParser(const TFastaParser&) = delete;
  TFastaParser& operator=(const TFastaParser&) = delete;

  // Reads the whole file; true when at least one sequence was read. The
  // sequences read before a fault stay in the list.
  bool Parse();
  int32_t NumSeqs() const { return FSeqs.Count(); }
  int32_t NumSites() const { return FNoOfSites; }
  // The 1-based line being read (for messages).
  int32_t GetLine() const { return FLine; }
  // Still owned by the parser; raises "index out of bounds for TSequenceList".
  TSequence* GetSequence(int32_t Index) const;
  // A copy of the sequences, owned by the caller.
  std::unique_ptr<TSequenceList> GetSeqs() const;
  void Clear() { FSeqs.Clear(); }

  void SetFileName(const std::string& Value) { FFileName = Value; }
  void SetDataFileInfo(const TDataFileInfo* Value);
  void SetUnknownNoOfSites(bool Value) { FUnknownNoOfSites = Value; }
  bool IsValidNucBase(char Ch) const;
  bool IsValidAmino(char Ch) const;

 private:
  void LoadSymbols();
  bool ReadChar(char& Ch);
  void ReadGreaterThan();
  void ReadName();
  // True when a ">" opened the next record.
  bool ReadSequence();

  const TDataFileInfo* FDataFileInfo;
  // The symbols and type of FDataFileInfo, read when parsing starts.
  bool FIsNucleotide = true;
  char FGapSym = '-';
  char FMissingSym = '?';
  char FIdenticalSym = '.';
  int32_t FNoOfSites = 0;
  std::string FFileName;
  bool FUnknownNoOfSites = true;
  std::unique_ptr<TCharScanner> FFile;
  bool FHasPushBack = false;
  char FPushBack = 0;
  int32_t FLine = 0;
  // The line a fault is told at when it is not the line being read: where a
  // sequence that ends too soon ends, or where the file ends.
  int32_t FFaultLine = 0;
  TSequenceList FSeqs;
};

}  // namespace zova

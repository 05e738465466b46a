#pragma once
// The FASTA reader of the active data set: reads an aligned FASTA file
// through a large buffer (runs of plain sequence characters are checked and
// copied in bulk, everything else goes one character at a time), checks while reading that every sequence has the
// length of the first one and holds only valid symbols for the data type
// (or the file's gap, missing and identical symbols), puts the first
// sequence's character in place of every identical symbol, and installs the
// names and sequences as the active sequence data set. Data type and
// symbols come from the TDataFileInfo the opening code derived.
//
// A fault ends the read with the fault's message followed by " On line: "
// and the 1-based line; CR LF line ends count as one line end.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/token_codes.h"

namespace zova {

class IRuntimeProgress;
class IReaderProgress;
class TDataFileInfo;

// Names and sequences of an aligned FASTA file, in file order. Every
// sequence holds SiteCount characters and a terminating zero.
struct TFastaAlignment {
  std::vector<std::string> Names;
  std::vector<std::unique_ptr<char[]>> Sequences;
  int32_t SiteCount = 0;
  int32_t Count() const { return static_cast<int32_t>(Names.size()); }
};

// The reading steps with the state they share for one file.
class TFastaAlignmentReader {
 public:
  // The names and sequences arrays grow by this many slots at a time.
  static constexpr int32_t GrowBy = 4096;

  TFastaAlignmentReader(TSnTokenCode DataType, char GapSym, char MissingSym, char IdenticalSym);
  explicit TFastaAlignmentReader(const TDataFileInfo& Info);
  ~TFastaAlignmentReader();
  TFastaAlignmentReader(const TFastaAlignmentReader&) = delete;
  TFastaAlignmentReader& operator=(const TFastaAlignmentReader&) = delete;

  // Reads FileName into Result. On a fault raises EZovaError with the
  // message + " On line: " + the line, and sets LineNo to that 1-based line
  // (the text editor shows the file there). Progress (may be null) gets the
  // status "Found %.0n sequences" at most every 200 ms and can stop the read
  // ("User aborted process...", EAbort).
  void Read(const std::string& FileName, TFastaAlignment& Result, int32_t& LineNo,
            IRuntimeProgress* Progress = nullptr);

  bool IsValidFastaNucleotide(char Ch) const;
  bool IsValidFastaAmino(char Ch) const;
  // The 1-based line being read.
  int32_t Line() const { return FLine; }

 private:
  class TInput;

  void ExpectFastaStart();
  void ReadFastaName();
  // True when a ">" opened the next record.
  bool ReadFastaSequence();
  [[noreturn]] void InvalidSymbol(char Ch) const;

  TSnTokenCode FDataType;
  char FGapSym;
  char FMissingSym;
  char FIdenticalSym;
  // Valid characters of the data type, the three symbols included.
  std::array<bool, 256> FValid{};
  // 0 for the characters that are stored as they stand (valid, not the
  // identical symbol, not ">" or white space); 1 for the rest.
  std::array<uint8_t, 256> FSpecial{};

  TInput* FInput = nullptr;
  TFastaAlignment* FResult = nullptr;
  int32_t FLine = 1;
  // The line a fault is told at when it is not the line being read: where a
  // sequence that ends too soon ends, the line of a name, or where the file ends.
  int32_t FFaultLine = 0;
  bool FFirst = true;
  int32_t FLength = 0;
  std::string FFirstText;  // the first sequence while it is read
};

// Reads the FASTA file of Info (its name, data type and symbols) and
// installs it as the active sequence data set, behind a progress window. On
// a fault the file is opened in the text editor at the fault's line and the
// error is raised again with the same message. True unless the
// installation failed.
bool ReadFastaFile(TDataFileInfo& Info, bool CreateExplorers);
// Reads and installs; LineNo as TFastaAlignmentReader::Read.
bool LoadFastaSequences(TDataFileInfo& Info, int32_t& LineNo, IReaderProgress* Progress, bool CreateExplorers);

}  // namespace zova

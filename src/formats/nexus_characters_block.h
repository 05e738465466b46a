#pragma once
// TCharactersBlock reads a NEXUS CHARACTERS block: its sizes (DIMENSIONS),
// data type and special symbols (FORMAT) and the aligned sequences (MATRIX,
// sequential or interleaved). TDataBlock does the same for the older DATA
// block. Every other command of the block is ignored.
//
// The matrix is checked against the declared sizes: every row must hold
// exactly NCHAR characters and, when NTAX is given, the matrix must hold
// NTAX taxa. In the sequential layout a row may run over several lines; it
// ends when NCHAR characters have been read. Matching characters (MATCHCHAR,
// "." by default) are replaced by the first row's character at that site.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/string_list.h"
#include "common/token_codes.h"
#include "formats/nexus_block.h"

namespace zova {

class TCharactersBlock : public TNexusBlock {
 public:
  TCharactersBlock() : TNexusBlock(nbtCharacters) {}

  bool Validate() override;
  std::unique_ptr<TStringList> Write() override { return nullptr; }
  std::unique_ptr<TStringList> DebugWriteData() override;

  int32_t NumSequences() const { return FSequences.Count(); }
  // The block in the own text format. Rewrites FSeqNames first
  // (FormatLabelsForZovaFile), so call it once, after validation.
  std::unique_ptr<TStringList> GetZovaSequenceAlignmentFileStrings();
  // Labels lose enclosing single quotes; blanks become "_".
  void FormatLabelsForZovaFile();
  // Lines of 80 characters in groups of ten, each group followed by a blank.
  static void FormatSequenceBlock(const std::string& Seq, TStringList& Lines);
  // The source file's name without folder and extension.
  std::string GetSourceFileName() const;

  // Each refuses ( ) [ ] { } / \ , ; : = * < > ^ and both quotes.
  bool SetGapSymbol(char Symbol);
  bool SetMissingSymbol(char Symbol);
  bool SetIdenticalSymbol(char Symbol);
  // DNA, RNA, NUCLEOTIDE, PROTEIN or STANDARD (any case); false otherwise.
  bool SetDataType(const std::string& S);
  // Replaces the labels and sequences; true when there is at least one
  // label and as many sequences.
  bool InitSeqList(const TStringList& Names, const TStringList& Sequences);

  bool FContainsCodingNuc = false;
  TSnTokenCode FDataType = snNoToken;
  char FGapSymbol = '-';
  char FIdenticalSymbol = '.';
  bool FIsInterleaved = false;
  char FMissingSymbol = '?';
  int32_t FNumSites = -1;
  bool FHasNewTaxa = false;
  TStringList FSeqNames;
  TStringList FSequences;
  int32_t FNumTaxa = -1;

 private:
  void ParseDimension();
  void ParseNumChars(int32_t Index);
  void ParseNumTaxa(int32_t Index);
  void ParseFormatCommand();
  enum TSymbolKind { skDataType, skMissing, skGap, skMatchChar };
  void ParseSymbolCommand(int32_t Index, TSymbolKind Kind);
  bool FormatWordIs(const TNexusToken& Token, const char* Word) const;
  void ParseMatrix();
  // Raises a parse error at At when Label leaves no name once its quotes and
  // the characters a taxon name cannot hold are dropped ('' among them).
  void CheckTaxonName(const std::string& Label, const TNexusToken& At);

  bool FNumTaxaGiven = false;

 protected:
  // The word after BEGIN: CHARACTERS, or DATA for the older block of the same content.
  std::string FKeyword = "CHARACTERS";
};

class TDataBlock : public TCharactersBlock {
 public:
  TDataBlock() { FKeyword = "DATA"; }
};

}  // namespace zova

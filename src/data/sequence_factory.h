#pragma once
// TSequenceFactory turns sequence text fetched from the web into TSequence
// records: GenBank flat-file records (header lines, the FEATURES table, the
// ORIGIN block) and FASTA records. It validates such text, reads a record's
// accession, definition, source and gene qualifiers and coding regions (CDS),
// reads the sequence data, cuts out and joins chosen coding regions, and tells
// nucleotide from protein text. The web import keeps one factory and hands it
// each GenBank record as its own list of lines, every line trimmed.
//
// Line indices are 0-based; CDS ranges are 1-based and inclusive, as GenBank
// writes them. The factory borrows the lines of the record it reads (Lines,
// set by the operations that take lines) and never frees them. Errors are
// exceptions (EZovaError) passed to the caller: a CDS location the factory
// cannot read, a "[gap" line without a number, cutting regions out of a record
// without an ORIGIN line. Not thread safe: one factory per thread.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/token_codes.h"
#include "data/sequence.h"

namespace zova {

class TStringList;

// The format of the text the web import holds.
enum TWebSeqDataFormat : uint8_t { wsdfGenbank, wsdfFasta, wsdfUnknown };

// One range of a coding region. Complement marks a range written as
// complement(...) inside a join: its text is reverse-complemented on its own.
struct TCdsRange {
  int32_t Start = 0;
  int32_t End = 0;
  bool Complement = false;
  friend bool operator==(const TCdsRange&, const TCdsRange&) = default;
};

// One coding region of a GenBank record.
struct TCds {
  std::string Accession;  // filled by the web import, and in the "full sequence" region
  std::string Gene;       // "/gene=" value, or "full sequence"
  std::string Allele;     // "/allele=" or "/haplotype=" value
  // The whole location is complement(...): the joined text is reverse-complemented.
  bool IsComplement = false;
  // Ranges used. The "full sequence" region keeps its one range with NumRanges 0.
  int32_t NumRanges = 0;
  // In the order written; as many as the location holds.
  std::vector<TCdsRange> Ranges;
};
using TCdsArray = std::vector<TCds>;
using TCdsArrayArray = std::vector<TCdsArray>;

// Copies Gene, Allele, IsComplement, NumRanges and the ranges; not Accession.
void CopyCDS(const TCds& Source, TCds& Destination);

// Reads a GenBank location ("complement(join(12..34,56..78))", "<1..>206",
// "join(1..5,7,9..20)") into Cds.IsComplement and Cds.Ranges/NumRanges.
// Raises EZovaError "Invalid CDS location: ..." for text it cannot read
// (including references to other records).
void ParseCdsLocation(std::string_view Location, TCds& Cds);

class TSequenceFactory {
 public:
  TSequenceFactory() = default;

  // ---- GenBank ----
  // At least 3 lines, and a line holding "ORIGIN" followed later by one holding "//".
  bool ValidateGenbank(const TStringList& ALines) const;
  // First line that begins with the keyword (case-sensitive); -1 when none.
  int32_t FindAccessionLine() const;
  int32_t FindDefinitionLine() const;
  int32_t FindFeaturesLine() const;
  int32_t FindOrigin() const;
  // The line from column 11 on, trimmed.
  static std::string ExtractAccession(std::string_view Line);
  // ExtractAccession of the first line beginning with "ACCESSION"; "" when none.
  static std::string FindGenbankAccessionNum(const TStringList& ALines);
  // The digits after the first "GI:" (any case), else those starting at column 3.
  static std::string ExtractVersion(std::string_view Line);
  // The line begins (any case) with a header keyword that ends a definition.
  static bool IsBoundary(std::string_view Line);
  // SeqName := the definition (continuation lines joined by blanks); false
  // without a DEFINITION line or with a blank definition.
  bool ExtractDefinition(TSequence& Seq);
  // Source and gene qualifiers into Seq, coding regions into CdsRecords;
  // false without a FEATURES line.
  bool ExtractFeatures(TSequence& Seq);
  // Appends the record's sequence data (upper case) to Seq's current text;
  // true when that text is not blank.
  bool ExtractSequenceData(TSequence& Seq);
  // Sets Lines, then as above; returns the index of the "//" line (or the
  // number of lines) where reading stopped.
  int32_t ExtractSequenceData(const TStringList& ALines, TSequence& Seq);
  // Reads the data and replaces them by the chosen regions (one region: its
  // text when shorter than the data; several: joined with "---"). Raises
  // "failed to find sequence data ORIGIN in Genbank result" without ORIGIN.
  bool ExtractCDSs(const TCdsArray& Regions, TSequence& Seq);
  bool CheckHasCDSs(const TStringList& ALines);
  // The record's coding regions; one "full sequence" region when the
  // features hold none; empty without features.
  TCdsArray GetCDSsForData(const TStringList& ALines);
  // Accession, definition, features and data, stopping at the first step
  // that fails; true when all succeed.
  bool ExtractAllGenbankData(const TStringList& ALines, TSequence& Seq);
  bool ExtractAllGenbankData(const TStringList& ALines, const TCdsArray& Regions, TSequence& Seq);
  // A new sequence filled by ExtractAllGenbankData, returned whether that succeeded or not.
  std::unique_ptr<TSequence> GenerateGenbankSequenceObject(const TStringList& ALines);

  // ---- FASTA ----
  static bool ValidateFastaSequenceId(std::string_view Line);
  // Every character is "*", "-" or a letter other than J and O; "" is valid.
  static bool ValidateSequenceData(std::string_view Text);
  static bool ValidateFasta(std::string_view Title, std::string_view Data);
  // Removes the lines holding "External link" (any case) from ALines, then
  // checks the rest line by line.
  static bool ValidateFasta(TStringList& ALines);
  // FASTA records amid other lines.
  static bool ValidateMessyFasta(const TStringList& ALines);
  static std::string PullOutSequenceName(std::string_view Title);
  // The piece after the piece equal to Tag (">gi", ">sp" ...); "undefined" when none.
  static std::string PullOutIdNumber(std::string_view Title, std::string_view Tag);
  static std::unique_ptr<TSequence> GenerateFastaSequenceObject(std::string_view Title, std::string_view Data);

  // ---- Other ----
  // Reversed and upper-cased, every IUPAC nucleotide code complemented (U
  // becomes A); other characters only upper-cased.
  static std::string ReverseComplement(std::string_view Text);
  // snNucleotide when at least 90% of the first 500 characters (less "-" and
  // "N") are A, C, G, T or U, else snProtein.
  static TSnTokenCode DetermineDataType(std::string_view Text);

  // The lines of the record being read (borrowed).
  const TStringList* Lines = nullptr;
  // Regions found by the last ExtractFeatures (valid at 0..CdsCount-1).
  int32_t CdsCount = 0;
  TCdsArray CdsRecords;

 private:
  int32_t FindLineBeginning(std::string_view Keyword) const;
  int32_t LineCount() const;
  const std::string& Line(int32_t Index) const;
  int32_t ReadSourceBlock(int32_t Start, TSequence& Seq) const;
  int32_t ReadGeneBlock(int32_t Start, TSequence& Seq) const;
  int32_t ReadCdsRecord(int32_t Start);
  // Appends the data lines after ORIGIN to Data; returns where reading stopped.
  int32_t ReadSequenceData(std::string& Data) const;
};

}  // namespace zova

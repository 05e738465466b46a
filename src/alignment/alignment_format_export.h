#pragma once
// The alignment explorer's three export formats: FASTA, a NEXUS file for
// PAUP, and the program's own sequence format (.zov). The grid hands its
// rows over as TAlignExportRows (a view: nothing is copied) and the writers
// put out exactly this:
//
// - FASTA: per row ">" + name (blanks as '_') + (" " + SeqInfo when set), then
//   the whole row on one line, padded with '-' to the longest row when
//   ForceAlignment is set.
// - NEXUS: a TAXA block and a CHARACTERS block (MISSING=? GAP=- MATCHCHAR=.),
//   names padded to one column; N (nucleotides) or X (proteins) in either
//   case written as '?'. A name holding anything but letters, digits, '_'
//   and '.' is put between single quotes, so readers do not take its
//   punctuation for NEXUS syntax; brackets of the title (a comment) are
//   written as parentheses.
// - Own format: "#zova", the title, the format line (code table for coding
//   data), per row its label and its text in lines of 60 with N/X as '?',
//   then a line with the padding gaps (ForceAlignment) or an empty line. A
//   double quote in a description is written as a single quote, since it
//   would end the quoted description and turn the rest into data; in the
//   title ";" becomes "," and the reserved "#" and "!" blanks.
//
// Every writer writes nothing and answers false when there are no rows; else
// it replaces the file as one step (common/file_utils.h) and answers true.
// Write failures raise EFileError with the reason. Output never depends on
// the locale.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace zova {

class TSequence;
class TSequenceList;

struct TAlignExportRows {
  // The grid's rows in order (not owned); each row's current text is written.
  std::vector<const TSequence*> Rows;
  std::string Title;
  bool IsDNA = true;
  bool IsProteinCoding = false;
  std::string CodeTableName;
  bool ForceAlignment = false;

  // Rows taken from List (which must outlive the view) and its flags.
  static TAlignExportRows FromList(const TSequenceList& List);
};

bool SaveToFastaFile(const std::string& FileName, const TAlignExportRows& Data);
bool SaveToPaupFile(const std::string& FileName, const TAlignExportRows& Data);
bool SaveToZovaFile(const std::string& FileName, const TAlignExportRows& Data);

// The same texts written to a stream (for the writers above and for the
// clipboard).
void WriteFastaText(std::ostream& Out, const TAlignExportRows& Data);
void WritePaupText(std::ostream& Out, const TAlignExportRows& Data);
void WriteZovaText(std::ostream& Out, const TAlignExportRows& Data);

// A name as the NEXUS writer puts it: blanks as '_', quoted when needed.
std::string PaupTaxonName(const std::string& Name);
// The own-format label of a row (without the "#"): name, the quoted SeqInfo
// and the group command, every blank as '_'.
std::string ZovaRowLabel(const TSequence& Row);

}  // namespace zova

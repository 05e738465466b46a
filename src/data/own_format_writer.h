#pragma once
// The statements of the program's own data format (.zov) as its writers emit
// them: the header, title, description and format statements, the gene and
// domain statements, the label statement, the distance format statement, and
// the fixed-width name fields the sequence export pads taxon names to.
//
// The format, as readers take it: a header line "#ZOVA"; commands that begin
// with "!" and end with ";" (possibly over several lines), keywords in any
// case; comments in square brackets; taxon rows "#name" followed by the
// characters (blanks ignored); label statements after the rows of a block.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zova {

class TDomainInfo;

inline constexpr char ZovaFileHeader[] = "#ZOVA";

// "!Title " + Title + ";" (the title may be empty).
std::string ZovaTitleStatement(std::string_view Title);
// "!Description " + Description + ";".
std::string ZovaDescriptionStatement(std::string_view Description);
// The three lines of a sequence format statement:
//   "!Format"
//   "   DataType=Nucleotide" (or Protein) [+ " CodeTable=" + cleaned CodeTable when not empty]
//   "   NSeqs=n NSites=m"
//   "   Identical=c Missing=c Indel=c;"
// (four lines in all).
std::vector<std::string> ZovaSequenceFormatStatement(bool IsNuc, std::string_view CodeTable, int32_t NoOfSeqs,
                                                     int32_t NoOfSites, char Identical, char Missing, char Indel);
// "!Format DataType=Distance DataFormat=LowerLeft NTaxa=n;" (UpperRight when
// not LowerLeft).
std::string ZovaDistanceFormatStatement(bool LowerLeft, int32_t NoOfTaxa);
// "!Domain=" name [" Gene=" gene] [" property=Coding CodonStart=" k] ";"
// with names in the own format's form; the gene part when the record names a
// gene, the coding part when WithCodonStart (k is the codon start plus one).
std::string ZovaDomainStatement(const TDomainInfo& Info, bool WithCodonStart);
// "!domain=" name " property=domainend;".
std::string ZovaDomainEndStatement(const TDomainInfo& Info);
// "!Label" and the blanks that bring the labels under the characters of rows
// "#" + a name field of NameWidth + " ".
std::string ZovaLabelStatementPrefix(int32_t NameWidth);

// A name fitted to a field of Width characters: a longer name is cut to Width
// and followed by one blank; a shorter one is padded with blanks to Width; a
// name of exactly Width stays as it is.
std::string FitNameField(std::string_view Name, int32_t Width);
// Replaces each of ( ) [ ] { } / \ , ; : = * " ' ` < > ^ by "_" (names of the
// PAUP 4 form of NEXUS).
std::string Paup4SafeName(std::string_view Name);

}  // namespace zova

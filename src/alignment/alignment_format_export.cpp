/*
 * Turns borrowed rows into FASTA, NEXUS or own-format text on a stream. The save functions pass
 * their writer through one helper, which refuses an empty row set and then lets WriteFileReplacing
 * supply the stream. Writers that pad or declare a width measure the longest row first, and the
 * same rows must stay unchanged until the writer ends. Names go through the shared
 * blank-to-underscore step, while the NEXUS and own-format residues also pass a filter for unknown
 * letters.
 */
#include "alignment/alignment_format_export.h"

#include <algorithm>
#include <ostream>

#include "common/file_utils.h"
#include "common/string_utils.h"
#include "data/nexus_writers.h"
#include "data/sequence.h"
#include "data/sequence_list.h"

namespace zova {

namespace {

constexpr size_t ZovaLineWidth = 60;

std::string BlanksToUnderscores(std::string Text) {
  std::replace(Text.begin(), Text.end(), ' ', '_');
  return Text;
}

// Gives 0 when there are no rows. As the maximum over the same rows that are written later, it
// keeps "longest - text.size()" from wrapping below zero in the writers.
size_t LongestRow(const TAlignExportRows& Data) {
  size_t longest = 0;
  for (const TSequence* row : Data.Rows) longest = std::max(longest, row->GetSeqData().size());
  return longest;
}

// Writes the gaps in blocks of up to 256 from one shared string, so a long padding needs no string
// of its own length: 600 gaps go out as 256, 256 and 88. Count is unsigned, so callers must not
// pass a difference that went below zero.
void WritePadding(std::ostream& Out, size_t Count) {
  static const std::string Gaps(256, '-');
  while (Count > 0) {
    const size_t n = std::min(Count, Gaps.size());
    Out.write(Gaps.data(), static_cast<std::streamsize>(n));
    Count -= n;
  }
}

// Unknown residues (N for nucleotides, X for proteins, either case) become '?'.
class TUnknownToMissing {
 public:
  explicit TUnknownToMissing(bool IsDNA) : FUnknown(IsDNA ? 'N' : 'X') {}
  // Writes Text[From, From + Count) through the scratch buffer.
  void Write(std::ostream& Out, const std::string& Text, size_t From, size_t Count) {
    // The buffer keeps its capacity between calls, and the row's own text stays untouched. A Count
    // beyond the end is cut to what is left, but From must not exceed the text's size, or assign
    // throws.
    FBuffer.assign(Text, From, Count);
    for (char& c : FBuffer)
      if ((c & ~0x20) == FUnknown) c = '?';
    Out.write(FBuffer.data(), static_cast<std::streamsize>(FBuffer.size()));
  }

 private:
  // Must be the upper-case letter: Write clears bit 0x20 of a character before comparing, so 'n'
  // (0x6E) becomes 'N' (0x4E) and both cases match.
  char FUnknown;
  std::string FBuffer;
};

// An empty name needs quotes because it would otherwise leave no token at all. The explicit ASCII
// ranges keep the answer independent of the locale, and bytes above 127 count as needing quotes.
bool NeedsNexusQuotes(const std::string& Name) {
  if (Name.empty()) return true;
  return std::any_of(Name.begin(), Name.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return !((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || c == '_' || c == '.');
  });
}

bool SaveWith(const std::string& FileName, const TAlignExportRows& Data,
              void (*Writer)(std::ostream&, const TAlignExportRows&)) {
  // Tested before the file is touched, so an export without rows leaves an existing file as it
  // was.
  if (Data.Rows.empty()) return false;
  WriteFileReplacing(FileName, [&](std::ostream& Out) { Writer(Out, Data); });
  return true;
}

}  // namespace

// Stores plain pointers into List. CodeTableName and ForceAlignment keep their defaults, so a
// caller that wants a code table in the format line or padded rows must set them afterwards.
TAlignExportRows TAlignExportRows::FromList(const TSequenceList& List) {
  TAlignExportRows data;
  data.Rows.reserve(static_cast<size_t>(List.Count()));
  for (const auto& seq : List.Items()) data.Rows.push_back(seq.get());
  data.Title = List.Title;
  data.IsDNA = List.IsDNA;
  data.IsProteinCoding = List.IsProteinCoding;
  return data;
}

// Blanks are replaced before the test, so a blank alone never causes quoting: "Homo sapiens"
// becomes Homo_sapiens, while "E. coli (K12)" is quoted because of its parentheses.
std::string PaupTaxonName(const std::string& Name) {
  std::string name = BlanksToUnderscores(Name);
  return NeedsNexusQuotes(name) ? QuoteNexusName(name) : name;
}

// Name "Seq 1", description say "hi" and group A give Seq_1_"say_'hi'"_{A}. A group name of blanks
// only counts as none, but one that is written keeps its outer blanks, as underscores.
std::string ZovaRowLabel(const TSequence& Row) {
  std::string label = Row.SeqName;
  if (!Row.SeqInfo.empty()) {
    // A double quote would end the quoted description early and make the rest of it data.
    std::string info = Row.SeqInfo;
    std::replace(info.begin(), info.end(), '"', '\'');
    label += " \"" + info + "\"";
  }
  if (!Trim(Row.GroupName).empty()) label += "_{" + Row.GroupName + "}";
  // Done last so that it covers the name, the description, the group and the blank joining the
  // first two.
  return BlanksToUnderscores(std::move(label));
}

void WriteFastaText(std::ostream& Out, const TAlignExportRows& Data) {
  const size_t longest = Data.ForceAlignment ? LongestRow(Data) : 0;
  for (const TSequence* row : Data.Rows) {
    Out << '>' << BlanksToUnderscores(row->SeqName);
    // The description keeps its blanks: the name has none left, so the first blank on the line
    // marks where the name ends.
    if (!row->SeqInfo.empty()) Out << ' ' << row->SeqInfo;
    Out << '\n';
    const std::string& text = row->GetSeqData();
    Out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (Data.ForceAlignment) WritePadding(Out, longest - text.size());
    Out << '\n';
  }
}

void WritePaupText(std::ostream& Out, const TAlignExportRows& Data) {
  const size_t nchar = LongestRow(Data);
  // The names are prepared once, both to find the column width and to have the identical spelling
  // in TAXLABELS and MATRIX, which readers match against each other.
  std::vector<std::string> names;
  names.reserve(Data.Rows.size());
  size_t width = 0;
  for (const TSequence* row : Data.Rows) {
    names.push_back(PaupTaxonName(row->SeqName));
    width = std::max(width, names.back().size());
  }
  const std::string indent(7, ' ');
  // Brackets in the title would end or nest the comment that holds it.
  std::string title = Data.Title;
  std::replace(title.begin(), title.end(), '[', '(');
  std::replace(title.begin(), title.end(), ']', ')');
  Out << "#NEXUS\n[ TITLE " << title << "]\nBEGIN TAXA;\n"
      << indent << "DIMENSIONS NTAX=" << Data.Rows.size() << ";\n"
      << indent << "TAXLABELS\n";
  for (const std::string& name : names) Out << std::string(13, ' ') << name << '\n';
  Out << ";\nEND;\nBEGIN CHARACTERS;\n"
      << indent << "DIMENSIONS NCHAR=" << nchar << ";\n"
      << indent << "FORMAT MISSING=? GAP=- MATCHCHAR=. datatype=" << (Data.IsDNA ? "nucleotide" : "protein")
      << ";\nMATRIX\n\n";
  TUnknownToMissing writer(Data.IsDNA);
  for (size_t i = 0; i < Data.Rows.size(); ++i) {
    // Pads to the widest name plus four: with names of 3 and 8 characters, 9 and 4 blanks follow.
    // At least four blanks therefore separate a name from its residues.
    Out << names[i] << std::string(width - names[i].size() + 4, ' ');
    const std::string& text = Data.Rows[i]->GetSeqData();
    writer.Write(Out, text, 0, text.size());
    if (Data.ForceAlignment) WritePadding(Out, nchar - text.size());
    Out << '\n';
  }
  Out << ";\nEND;\n";
}

void WriteZovaText(std::ostream& Out, const TAlignExportRows& Data) {
  // A semicolon would end the title statement early; "#" and "!" are reserved there.
  std::string title = Data.Title;
  std::replace(title.begin(), title.end(), ';', ',');
  std::replace_if(
      title.begin(), title.end(), [](char c) { return c == '#' || c == '!'; }, ' ');
  Out << "#zova\n!Title " << title << ";\n";
  // The code table is named only for coding nucleotides with a table name set. Coding data without
  // one gets the plain DNA line, yet still the Domain line below.
  if (!Data.IsDNA)
    Out << "!Format DataType=Protein indel=-;\n";
  else if (Data.IsProteinCoding && !Data.CodeTableName.empty())
    Out << "!Format DataType=DNA indel=- CodeTable=" << BlanksToUnderscores(Data.CodeTableName) << ";\n";
  else
    Out << "!Format DataType=DNA indel=-;\n";
  Out << '\n';
  if (Data.IsDNA && Data.IsProteinCoding) Out << "!Domain=Data property=Coding CodonStart=1;\n";
  const size_t longest = Data.ForceAlignment ? LongestRow(Data) : 0;
  TUnknownToMissing writer(Data.IsDNA);
  for (const TSequence* row : Data.Rows) {
    Out << '#' << ZovaRowLabel(*row) << '\n';
    const std::string& text = row->GetSeqData();
    // Chunks 0 .. length div 60: a length that is a multiple of 60 ends with an empty line.
    for (size_t chunk = 0; chunk <= text.size() / ZovaLineWidth; ++chunk) {
      const size_t from = chunk * ZovaLineWidth;
      // For 130 residues the lines hold 60, 60 and 10. For 120 the last chunk starts at 120,
      // exactly the text's size, which assign still accepts, and writes nothing.
      writer.Write(Out, text, from, std::min(ZovaLineWidth, text.size() - from));
      Out << '\n';
    }
    // The gaps stand on a line of their own after the residues, so the row reaches the common
    // length only when a reader joins its lines.
    if (Data.ForceAlignment) WritePadding(Out, longest - text.size());
    Out << '\n';
  }
}

bool SaveToFastaFile(const std::string& FileName, const TAlignExportRows& Data) {
  return SaveWith(FileName, Data, WriteFastaText);
}

bool SaveToPaupFile(const std::string& FileName, const TAlignExportRows& Data) {
  return SaveWith(FileName, Data, WritePaupText);
}

bool SaveToZovaFile(const std::string& FileName, const TAlignExportRows& Data) {
  return SaveWith(FileName, Data, WriteZovaText);
}

}  // namespace zova

/*
 * Works out a data file's format from its name and, for ".phy", from its first bytes. Control runs
 * from GetDataFileFormat through InferDataFileFormat, which overwrites the stored format, to the
 * free function that tests the lower-cased extension. That function settles ".phy" by content
 * first, then walks a table where the first matching row wins, so the order of the rows is part of
 * the result.
 */
#include "formats/data_file_info.h"

#include <array>
#include <fstream>
#include <string_view>

#include "common/file_utils.h"
#include "common/string_utils.h"
#include "common/text_input.h"

namespace zova {

std::unique_ptr<TDataFileInfo> CurrentDataFileInfo;

TDataFileInfo::TDataFileInfo(const std::string& FileName) : FFileName(FileName) {}

void TDataFileInfo::Assign(const TDataFileInfo& Source) {
  FDataType = Source.FDataType;
  FContainsCodingNuc = Source.FContainsCodingNuc;
  FDataFormat = Source.FDataFormat;
  FDataFileFormat = Source.FDataFileFormat;
  FMissingBaseSymbol = Source.FMissingBaseSymbol;
  FIdenticalBaseSymbol = Source.FIdenticalBaseSymbol;
  FGapSymbol = Source.FGapSymbol;
  FFileName = Source.FFileName;
  FOpenInSDE = Source.FOpenInSDE;
  FUserSpecifiedSymbols = Source.FUserSpecifiedSymbols;
}

TDataFileFormat TDataFileInfo::GetDataFileFormat() {
  InferDataFileFormat();
  return FDataFileFormat;
}

void TDataFileInfo::InferDataFileFormat() { FDataFileFormat = InferDataFileFormatFromName(FFileName); }

namespace {

// With Equality false, the extension is looked for inside Text, not the other way round, so a row
// also accepts any leading part of its extensions.
struct TFormatTest {
  bool Equality;  // compare with one extension, else search inside the pattern
  std::string_view Text;
  TDataFileFormat Format;
};

// In the order they are tried; the first that holds decides.
constexpr std::array<TFormatTest, 24> FormatTests{{
    {true, ".zas", dfZas},
    {true, ".zasx", dfZas},
    {true, ".zts", dfZts},
    {true, ".ztsx", dfZts},
    {true, ".zdsx", dfZdsx},
    {false, "*.nwk;*.tre;*.dnd;*.ph;*.phy;*.phb;*.newick", dfNewick},
    {false, "*.fas;*.fst;*.fta;*.fsa;*.fasta;*.fsta;*.faa", dfFasta},
    {true, ".zov", dfZov},
    {true, ".zova", dfZov},
    {false, "*.phylip;*.phylip2", dfPhylip},
    {false, "*.nexus;*.nex;*.nexorg", dfNexus},
    {true, ".blast", dfBlast},
    {false, "*.aln", dfClustal},
    {false, "*.gcg", dfGcg},
    {false, "*.pir", dfPir},
    {false, "*.nbrf;*.nbr", dfNbrf},
    {true, ".zao", dfZao},
    {false, "*.msf", dfMsf},
    {false, "*.ig", dfIg},
    {false, "*.abi;*.ab1", dfAbi},
    {false, "*.scf;", dfStaden},
    {false, "*.xml", dfXml},
    {false, "*.txt;*.seq", dfText},
    {false, "*.blast", dfHtml},
}};

// Accepts plain ASCII digits, so a sign, a decimal point or an empty string fails.
bool IsAllDigits(std::string_view S) {
  if (S.empty()) return false;
  for (char c : S)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

bool LooksLikePhylipAlignment(const std::string& FileName) {
  std::ifstream in(FileName, std::ios::binary);
  if (!in) return false;
  // A byte order mark left in place would become part of the first word and fail the digit test.
  SkipUtf8Bom(in);
  // The header is the first non-blank line; 4 KB is far more than it needs.
  std::string head(4096, '\0');
  // A file shorter than the buffer ends this read early; gcount then gives the real length, and
  // the zero padding is cut off.
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<size_t>(in.gcount()));
  size_t pos = 0;
  while (pos < head.size() && IsWhiteSpaceChar(head[pos])) ++pos;
  // When no line end lies within the bytes read, npos makes the rest of the buffer count as the
  // line.
  const size_t lineEnd = head.find_first_of("\r\n", pos);
  const std::string_view line =
      std::string_view(head).substr(pos, lineEnd == std::string::npos ? std::string::npos : lineEnd - pos);
  const TStringList words = SplitOnWhiteSpace(line);
  if (words.Count() < 2) return false;
  return IsAllDigits(words[0]) && IsAllDigits(words[1]) && words[0] != "0" && words[1] != "0";
}

TDataFileFormat InferDataFileFormatFromName(const std::string& FileName) {
  const std::string e = LowerCase(ExtractFileExt(FileName));
  if (e.empty()) return dfUnknown;
  // ".phy" holds PHYLIP alignments as often as trees; the content decides.
  if (e == ".phy" && LooksLikePhylipAlignment(FileName)) return dfPhylip;
  // Order matters for shared beginnings: ".ne" occurs in both "*.newick" and "*.nexus" and gives
  // dfNewick, the earlier row, while ".nex" first matches in the Nexus row. A ".phy" file without
  // a PHYLIP header reaches the Newick row.
  for (const TFormatTest& test : FormatTests) {
    const bool holds = test.Equality ? e == test.Text : test.Text.find(e) != std::string_view::npos;
    if (holds) return test.Format;
  }
  return dfUnknown;
}

}  // namespace zova

// TD_InputSeqData: the NEXUS files written for programs outside this one.

#include "data/nexus_writers.h"

#include <fmt/format.h>

#include <cstring>

#include "common/errors.h"
#include "common/string_list.h"
#include "common/string_utils.h"
#include "data/data_subsets.h"
#include "data/input_seq_data.h"

namespace zova {

// Adds a second quote right after each embedded one, so a'b becomes 'a''b'; an empty name gives
// just the two outer quotes.
std::string QuoteNexusName(std::string_view Name) {
  std::string quoted = "'";
  for (char c : Name) {
    quoted += c;
    if (c == '\'') quoted += '\'';
  }
  quoted += '\'';
  return quoted;
}

// Names drives both loops and Rows is read at the same index, so Rows needs at least as many
// entries. NChar is printed as given; the caller has to match it to the row lengths.
void AppendNexusMatrixText(TStringList& Lines, const TNexusMatrixText& Matrix) {
  const std::string indent8(8, ' ');
  Lines.Add("#NEXUS");
  Lines.Add("");
  Lines.Add("BEGIN TAXA;");
  Lines.Add(fmt::format("{}DIMENSIONS NTAX={};", indent8, Matrix.Names.size()));
  Lines.Add(indent8 + "TAXLABELS");
  std::string labels(16, ' ');
  for (std::string_view name : Matrix.Names) labels += QuoteNexusName(name) + " ";
  Lines.Add(labels + ";");
  Lines.Add("END;");
  Lines.Add("");
  Lines.Add("BEGIN CHARACTERS;");
  Lines.Add(fmt::format("{}DIMENSIONS NCHAR={};", indent8, Matrix.NChar));
  Lines.Add(indent8 + "FORMAT");
  Lines.Add(fmt::format("{}DATATYPE={}", std::string(16, ' '), Matrix.DataType));
  Lines.Add(fmt::format("{}GAP={}", std::string(16, ' '), Matrix.Gap));
  Lines.Add(fmt::format("{}MISSING={}", std::string(16, ' '), Matrix.Missing));
  Lines.Add(indent8 + ";");
  Lines.Add("");
  Lines.Add("MATRIX");
  for (size_t i = 0; i < Matrix.Names.size(); ++i)
    Lines.Add("      " + QuoteNexusName(Matrix.Names[i]) + " " + std::string(Matrix.Rows[i]));
  Lines.Add(indent8 + ";");
  Lines.Add("END;");
}

void TD_InputSeqData::WriteCodonMapsToNexus(TStringList& Lines, const TSeqRowList& Rows, int32_t NSites,
                                            const std::string& DataType, const TOtuInfoList& Taxa) const {
  // The loop below takes the name for row j from Taxa[j], so a shorter list must be refused before
  // any text is added. Extra taxa at the end are ignored.
  if (Taxa.size() < static_cast<size_t>(Rows.Count()))
    throw EZovaError("Developer error: every codon row needs the taxon it belongs to");
  TNexusMatrixText matrix;
  matrix.NChar = NSites;
  matrix.DataType = DataType;
  matrix.Gap = FGapSym;
  matrix.Missing = FMissSym;
  for (int32_t j = 0; j < Rows.Count(); ++j) {
    matrix.Names.push_back(Taxa[static_cast<size_t>(j)]->GetName());
    const char* row = reinterpret_cast<const char*>(Rows.Row(j));
    // The view takes NSites bytes without looking for a terminator, so each row must hold that
    // many. A negative count is raised to 0, because the cast to size_t would turn it into a huge
    // length.
    matrix.Rows.emplace_back(row, static_cast<size_t>(std::max(NSites, 0)));
  }
  AppendNexusMatrixText(Lines, matrix);
}

void TD_InputSeqData::WriteIQTreeInputToNexus(const TStringList& Names, const TStringList& Seqs, bool IsAmino,
                                              const std::string& FileName) const {
  if (Names.Count() != Seqs.Count())
    throw EZovaError("Developer error: WriteIQTreeInputToNexus needs one sequence per name");
  const char undetermined = IsAmino ? 'X' : 'N';
  std::vector<std::string> rows;
  rows.reserve(static_cast<size_t>(Seqs.Count()));
  for (int32_t j = 0; j < Seqs.Count(); ++j) {
    // Upper-casing first lets one comparison catch both cases: with '?' as the missing symbol, the
    // DNA row "acnt" becomes "AC?T".
    std::string row = UpperCase(Seqs[j]);
    for (char& c : row)
      if (c == undetermined) c = FMissSym;
    rows.push_back(std::move(row));
  }
  // The matrix holds views into rows, so rows must be complete before the first view is taken and
  // must outlive the append call. Growing the vector later could move its strings and leave the
  // views dangling.
  TNexusMatrixText matrix;
  // All rows have one length; with no taxa there is nothing to measure.
  matrix.NChar = rows.empty() ? 0 : static_cast<int32_t>(rows.back().size());
  matrix.DataType = IsAmino ? "PROTEIN" : "DNA";
  matrix.Gap = FGapSym;
  matrix.Missing = UpperChar(FMissSym);
  for (int32_t j = 0; j < Names.Count(); ++j) {
    matrix.Names.push_back(Names[j]);
    matrix.Rows.push_back(rows[static_cast<size_t>(j)]);
  }
  TStringList lines;
  AppendNexusMatrixText(lines, matrix);
  lines.SaveToFile(FileName);
}

}  // namespace zova

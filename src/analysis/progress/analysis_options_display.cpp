/*
 * Turns a run's options list into the rows of a two-column display. MergeAnalysisOptions combines
 * lists by name; Rebuild converts each line to display text and appends those not yet present,
 * SetDataInfo puts the data sizes at the top, and CellText and IsHeading read the rows back. The
 * "=" in a stored row is what separates an option from a heading.
 */
#include "analysis/progress/analysis_options_display.h"

#include <fmt/format.h>

#include <algorithm>

#include "common/number_format.h"
#include "common/string_list.h"
#include "common/string_utils.h"

namespace zova {

namespace {

constexpr std::string_view BoldMarker = "[fsBold]";
constexpr std::string_view RuleMarker = "====";

// The text before the first "=" (the whole line when there is none).
std::string_view NamePart(std::string_view Line, bool& HasSeparator) {
  // The returned view points into Line, so the caller must keep that text alive and unchanged
  // while using it.
  const size_t eq = Line.find('=');
  HasSeparator = eq != std::string_view::npos;
  return HasSeparator ? Line.substr(0, eq) : Line;
}

}  // namespace

void MergeAnalysisOptions(TStringList& List, const TStringList& Options) {
  for (int32_t i = 0; i < Options.Count(); ++i) {
    const std::string& line = Options[i];
    const size_t eq = line.find('=');
    // Lines without a value are never matched by name, so merging the same list twice adds them
    // twice; Rebuild skips such repeats because it compares whole rows.
    if (eq == std::string::npos || TrimView(std::string_view(line).substr(eq + 1)).empty()) {
      List.Add(line);
      continue;
    }
    const int32_t index = List.IndexOfName(std::string_view(line).substr(0, eq));
    if (index >= 0)
      List.Put(index, line);
    else
      List.Add(line);
  }
}

std::string OptionDisplayLine(const std::string& OptionLine) {
  const size_t bold = OptionLine.find(BoldMarker);
  if (bold != std::string::npos) return Trim(std::string_view(OptionLine).substr(0, bold));
  if (OptionLine.find(RuleMarker) == std::string::npos) {
    TStringList parts;
    SplitStr(OptionLine, "=", parts, true);
    // Exactly two parts make an option row: "Method=ML" becomes "Method", nine spaces, then " =
    // ML". Names over 15 characters are not cut.
    if (parts.Count() == 2)
      return fmt::format("{:<{}} = {}", Trim(parts[0]), TAnalysisOptionsDisplay::MinNameWidth, parts[1]);
    return Trim(OptionLine);
  }
  // Cutting at the first "=" leaves "Tree ====" as "Tree", which then has no "=" and counts as a
  // heading.
  return Trim(std::string_view(OptionLine).substr(0, OptionLine.find('=')));
}

void TAnalysisOptionsDisplay::Rebuild(const TStringList& Options) {
  for (int32_t i = 0; i < Options.Count(); ++i) {
    std::string line = OptionDisplayLine(Options[i]);
    if (std::find(FLines.begin(), FLines.end(), line) == FLines.end()) FLines.push_back(std::move(line));
  }
  FNameWidth = MinNameWidth;
  for (const std::string& line : FLines) {
    if (line.find(BoldMarker) != std::string::npos || line.find(RuleMarker) != std::string::npos) continue;
    if (LowerCase(line).find("analysis") != std::string::npos) continue;
    bool hasSeparator = false;
    const std::string_view name = NamePart(line, hasSeparator);
    if (!hasSeparator) continue;
    FNameWidth = std::max(FNameWidth, static_cast<int32_t>(TrimView(name).size()));
  }
}

void TAnalysisOptionsDisplay::Put(const std::string& Name, const std::string& Line) {
  for (std::string& existing : FLines) {
    bool hasSeparator = false;
    // Names are compared without trimming, and hasSeparator, set by the call on the left, keeps a
    // heading with the same text from being overwritten.
    if (SameText(NamePart(existing, hasSeparator), Name) && hasSeparator) {
      existing = Line;
      return;
    }
  }
  FLines.insert(FLines.begin(), Line);
}

// A size of zero or less leaves its earlier row as it was. The name width need not be recomputed
// here: the longest name, "No. of Threads", has 14 characters, under the minimum of 15.
void TAnalysisOptionsDisplay::SetDataInfo(int32_t Taxa, int32_t Sites, int32_t Groups, int32_t Threads) {
  // Inserted at the top one after the other, so first-time lines read taxa,
  // sites, groups, threads.
  if (Threads > 0) Put("No. of Threads", fmt::format("No. of Threads={}", Threads));
  if (Groups > 0) Put("No. of Groups", "No. of Groups=" + FormatFloatN(Groups, 0));
  if (Sites > 0) Put("No. of Sites", "No. of Sites=" + FormatFloatN(Sites, 0));
  if (Taxa > 0) Put("No. of Taxa", "No. of Taxa=" + FormatFloatN(Taxa, 0));
}

std::string TAnalysisOptionsDisplay::CellText(int32_t Row, int32_t Col) const {
  if (Row < 0 || Row >= Count()) return {};
  const std::string& line = FLines[static_cast<size_t>(Row)];
  const size_t eq = line.find('=');
  if (eq == std::string::npos) return Col == 0 ? Trim(line) : std::string();
  return Col == 0 ? Trim(std::string_view(line).substr(0, eq)) : Trim(std::string_view(line).substr(eq + 1));
}

bool TAnalysisOptionsDisplay::IsHeading(int32_t Row) const {
  return Row >= 0 && Row < Count() && FLines[static_cast<size_t>(Row)].find('=') == std::string::npos;
}

std::string RuntimeProgressHint(int32_t Percent, const TStringList& Options) {
  std::string hint = fmt::format("{}% ", Percent);
  if (Options.IndexOfName("Statistical Method") >= 0) hint += Options.Values("Statistical Method");
  return hint;
}

}  // namespace zova

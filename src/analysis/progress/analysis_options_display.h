#pragma once
// TAnalysisOptionsDisplay: the lines of the progress window's "Analysis
// Options" tab, derived from the progress object's options list. Option
// lines become "name = value" with the name padded to 15 characters, lines
// marked "[fsBold]" or made of "====" become headings, and the data sizes of
// the run stand at the top. Rebuilding from the same list adds nothing; lines
// once shown are never removed. Rows are 0-based; a plain value type, used on
// the main thread only.
//
// MergeAnalysisOptions is the merge of a new options list into the progress
// object's list.

#include <cstdint>
#include <string>
#include <vector>

namespace zova {

class TStringList;

// Merges Options into List in order: a line whose value (after the first
// "=") is blank after trimming is appended unchanged (headings); any other
// line sets the value of its name, replacing a line of that name in place
// or appending a new one.
void MergeAnalysisOptions(TStringList& List, const TStringList& Options);

class TAnalysisOptionsDisplay {
 public:
  static constexpr int32_t MinNameWidth = 15;

  // Appends the display line of each options line not yet shown, then
  // recomputes NameWidth.
  void Rebuild(const TStringList& Options);
  // Puts "No. of Taxa", "No. of Sites", "No. of Groups" (with thousands
  // separators) and "No. of Threads" at the top, each only when positive; a
  // line already shown is replaced in place.
  void SetDataInfo(int32_t Taxa, int32_t Sites, int32_t Groups, int32_t Threads);

  const std::vector<std::string>& Lines() const { return FLines; }
  int32_t Count() const { return static_cast<int32_t>(FLines.size()); }
  // Width in characters of the name column: the longest option name (lines
  // mentioning "analysis" aside), at least 15.
  int32_t NameWidth() const { return FNameWidth; }

  // The text of a cell: column 0 the trimmed name (a heading's whole text),
  // column 1 the trimmed value; "" beyond the lines.
  std::string CellText(int32_t Row, int32_t Col) const;
  // A line without "=" is a heading (bold, centred, teal).
  bool IsHeading(int32_t Row) const;

 private:
  void Put(const std::string& Name, const std::string& Line);
  std::vector<std::string> FLines;
  int32_t FNameWidth = MinNameWidth;
};

// The display line of one options line (Rebuild applies it to each).
std::string OptionDisplayLine(const std::string& OptionLine);

// The hint of the window's tray button: "<percent>% " followed by the
// options list's "Statistical Method" value when it has one.
std::string RuntimeProgressHint(int32_t Percent, const TStringList& Options);

}  // namespace zova

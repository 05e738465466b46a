/*
 * Turns the text reply of a batch prediction into diagnosis rows. SplitReplyLines yields the lines
 * that ValidateResponse checks; AppendPredictionRows then types the fields of each line and builds
 * a row from them. For a refused reply, InvalidReplyMessage relies on the first line that
 * ValidateResponse may have rewritten, so it has to run second.
 */
#include "mutation/prediction_reply.h"

#include <charconv>
#include <climits>

#include "common/csv_line.h"
#include "common/errors.h"
#include "common/string_list.h"
#include "common/string_utils.h"

namespace zova {

TFieldValue FieldFromText(std::string_view Text) {
  const std::string_view t = TrimView(Text);
  if (!t.empty()) {
    int64_t whole = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), whole);
    // Comparing p with the end demands that the whole text is the number, so "12abc" stays text.
    // 42 is returned whole, while 3000000000 is past four bytes and goes on to be read as a
    // double.
    if (ec == std::errc() && p == t.data() + t.size() && whole >= INT32_MIN && whole <= INT32_MAX) return whole;
    // A whole number past eight bytes stays as written: as a double it would
    // have lost its last digits, and the record says what is wrong with it.
    if (ec == std::errc::result_out_of_range && p == t.data() + t.size()) return std::string(Text);
    // Only numbers written with digits: "nan" and "inf" stay texts.
    bool digit = false;
    for (char c : t) digit = digit || (c >= '0' && c <= '9');
    double value = 0;
    auto [q, ec2] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (digit && ec2 == std::errc() && q == t.data() + t.size()) return value;
  }
  return std::string(Text);
}

TFieldArray ParseReplyLine(std::string_view Line) {
  TStringList parts;
  ParseCsvLine(Line, parts, ',');
  TFieldArray fields;
  fields.reserve(static_cast<size_t>(parts.Count()));
  for (int32_t i = 0; i < parts.Count(); ++i) fields.push_back(FieldFromText(parts[i]));
  return fields;
}

std::vector<std::string> SplitReplyLines(std::string_view Reply) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Blank lines inside the reply are kept, so line numbers in later warnings match it; a final
  // line feed adds no empty line.
  while (start < Reply.size()) {
    size_t end = Reply.find('\n', start);
    if (end == std::string_view::npos) end = Reply.size();
    std::string_view line = Reply.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    start = end + 1;
  }
  return lines;
}

bool ValidateResponse(std::vector<std::string>& Lines) {
  if (Lines.empty()) return false;
  const std::string u = UpperCase(Trim(Lines[0]));
  // ERROR is sought anywhere in the line and before the prefix test, so a line starting with "chr"
  // that holds the word is refused too. Without a quote, "Error: no data" leaves "NO DATA".
  const size_t p = u.find("ERROR");
  if (p != std::string::npos) {
    const size_t quote = u.find('"', p + 1);
    std::string part;
    if (quote != std::string::npos) {
      part = u.substr(quote + 1);
    } else {
      // No quoted message: what follows the word, without its colon.
      part = Trim(u.substr(p + 5));
      if (!part.empty() && part[0] == ':') part = Trim(part.substr(1));
    }
    Lines[0] = "Oops! The ZOVA-MD server returned an error message instead of results: " + part;
    return false;
  }
  // Case matters: "chr" as the service writes it, "NA" for a variant it could not place.
  return Lines[0].rfind("chr", 0) == 0 || Lines[0].rfind("NA", 0) == 0;
}

std::string InvalidReplyMessage(const std::vector<std::string>& Lines) {
  static const std::string Invalid = "Oops! The ZOVA-MD server did not return a valid response.";
  if (Lines.empty()) return Invalid;
  if (Trim(Lines[0]).empty()) {
    std::string s = Invalid + " ";
    for (size_t i = 0; i < Lines.size(); ++i) s += (i ? "\n" : "") + Lines[i];
    return s;
  }
  // Holds the message ValidateResponse wrote for an error reply, or else the unrecognised first
  // line itself.
  return Lines[0];
}

void AppendPredictionRows(const std::vector<std::string>& Lines, std::vector<TMutationDiagnosis>& Rows,
                          std::vector<std::string>& Warnings) {
  for (size_t i = 0; i < Lines.size(); ++i) {
    // Skipped lines still count in i, so warnings give a line's place in Lines, starting from 1 on
    // each call.
    if (Trim(Lines[i]).empty()) continue;
    const TFieldArray fields = ParseReplyLine(Lines[i]);
    if (fields.size() < static_cast<size_t>(PredictionFieldCount))
      Warnings.push_back("Reply line " + std::to_string(i + 1) + " holds " + std::to_string(fields.size()) +
                         " fields where " + std::to_string(PredictionFieldCount) +
                         " are expected; its missing values show as NA");
    try {
      // If the constructor raises, emplace_back leaves Rows as it was. A line both short and
      // damaged gets two warnings.
      Rows.emplace_back(fields);
    } catch (const EZovaError& e) {
      Warnings.push_back("Reply line " + std::to_string(i + 1) + ": " + e.what() + "; the line was left out");
    }
  }
}

}  // namespace zova

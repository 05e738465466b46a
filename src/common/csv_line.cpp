/*
 * Splits separated text into fields with a small state machine and wraps it in a reader that goes
 * through a file line by line. LoadFromFile has to come before ReadLn, which replaces the parser's
 * values with the fields of the next line. The header setting counts at the first ReadLn after a
 * load, the separator at each one.
 */
#include "common/csv_line.h"

#include <fmt/format.h>

#include "common/errors.h"
#include "common/text_input.h"

namespace zova {

void ParseCsvLine(std::string_view Line, TStringList& Values, char Separator) {
  enum class TState { FieldStart, Plain, Quoted, AfterQuote };
  TState state = TState::FieldStart;
  std::string field;
  const size_t n = Line.size();
  for (size_t i = 0; i < n; ++i) {
    const char c = Line[i];
    const bool last = i + 1 == n;
    switch (state) {
      case TState::FieldStart:
        if (c == '"') {
          field.clear();
          state = TState::Quoted;
        } else if (c == Separator) {
          Values.Add(std::string());
          // A separator in last place also opens an empty field: a line of one comma gives two
          // empty fields.
          if (last) Values.Add(std::string());
        } else {
          field.assign(1, c);
          state = TState::Plain;
          if (last) Values.Add(field);
        }
        break;
      case TState::Plain:
        if (c == Separator) {
          Values.Add(field);
          if (last)
            Values.Add(std::string());
          else
            state = TState::FieldStart;
        } else {
          field += c;
          if (last) Values.Add(field);
        }
        break;
      case TState::Quoted:
        if (c != '"') {
          field += c;
        } else if (last) {
          Values.Add(field);
          // Leaving Quoted keeps the check after the loop from adding this field a second time.
          state = TState::FieldStart;
        } else if (Line[i + 1] == Separator) {
          state = TState::Plain;  // the separator then ends the field
        } else {
          state = TState::AfterQuote;
        }
        break;
      case TState::AfterQuote:
        if (c == '"') {
          field += '"';
          state = TState::Quoted;
        } else {
          // The quote before closed the field and text follows it: keep that
          // text in the field rather than losing the field.
          field += c;
          state = TState::Plain;
          if (last) Values.Add(field);
        }
        break;
    }
  }
  // A quote that never closed: the field is the rest of the line.
  if (state == TState::Quoted) Values.Add(field);
}

void TwpsCsvParser::SetValueSeparatorType(TwpsValueSeparatorType T) {
  FSeparatorType = T;
  FSeparator = T == vsTab ? '\t' : ',';
}

void TwpsCsvParser::LoadFromFile(const std::string& FileName) {
  // An ifstream that is still open refuses a second open, so the former file is closed first.
  Close();
  FFile.open(FileName, std::ios::binary);
  if (!FFile) throw EFileError(fmt::format("Cannot open file \"{}\"", FileName));
  SkipUtf8Bom(FFile);
  FIsOpen = true;
  FLinePending = true;
}

bool TwpsCsvParser::ReadLine(std::string& Line) {
  if (!std::getline(FFile, Line)) return false;
  // Binary mode keeps the CR of a CRLF line end, which would otherwise stick to the last field.
  if (!Line.empty() && Line.back() == '\r') Line.pop_back();
  return true;
}

bool TwpsCsvParser::ReadLn() {
  FValues.Clear();
  if (!FIsOpen) return false;
  if (FLinePending) {
    // Cleared at the first call, so later calls go straight to the data lines.
    FLinePending = false;
    std::string header;
    if (FSkipHeader && !ReadLine(header)) return false;
  }
  if (!ReadLine(FCurrentLine)) return false;
  ParseCsvLine(FCurrentLine, FValues, FSeparator);
  return true;
}

void TwpsCsvParser::Close() {
  if (FIsOpen) FFile.close();
  FIsOpen = false;
  FLinePending = false;
}

}  // namespace zova

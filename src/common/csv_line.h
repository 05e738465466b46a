#pragma once
// Comma- or tab-separated text: ParseCsvLine splits one line into fields, with
// double quotes around fields that hold the separator and "" for a quote
// inside them; TwpsCsvParser reads a file line by line into fields.

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

#include "common/string_list.h"

namespace zova {

enum TwpsValueSeparatorType { vsComma, vsTab };

// Appends the fields of Line to Values. A line ending in the separator ends
// in an empty field; an empty line gives no field. Text after a closing quote
// joins the field; a quote that is never closed takes the rest of the line.
void ParseCsvLine(std::string_view Line, TStringList& Values, char Separator);

class TwpsCsvParser {
 public:
  TwpsCsvParser() = default;
  TwpsCsvParser(const TwpsCsvParser&) = delete;
  TwpsCsvParser& operator=(const TwpsCsvParser&) = delete;
  ~TwpsCsvParser() { Close(); }

  void SetValueSeparatorType(TwpsValueSeparatorType T);
  TwpsValueSeparatorType SeparatorType() const { return FSeparatorType; }
  char Separator() const { return FSeparator; }
  // When set, the first line of the file is skipped.
  bool SkipHeader() const { return FSkipHeader; }
  void SetSkipHeader(bool Value) { FSkipHeader = Value; }

  // Opens FileName; raises EFileError when it cannot be opened.
  void LoadFromFile(const std::string& FileName);
  // Reads the next line into Values; false at the end of the file.
  bool ReadLn();
  void Close();

  bool IsOpen() const { return FIsOpen; }
  const TStringList& Values() const { return FValues; }
  const std::string& CurrentLine() const { return FCurrentLine; }

 private:
  bool ReadLine(std::string& Line);

  bool FLinePending = false;
  bool FSkipHeader = false;
  bool FIsOpen = false;
  TStringList FValues;
  std::ifstream FFile;
  std::string FCurrentLine;
  TwpsValueSeparatorType FSeparatorType = vsComma;
  char FSeparator = ',';
};

}  // namespace zova

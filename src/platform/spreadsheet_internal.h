#pragma once
// What the workbook writers share inside the platform library.

#include <string>

#include "platform/spreadsheet.h"

namespace zova::spreadsheet_detail {

// The writers behind TWorkbook::WriteToFile. The xlsx writer writes to a path;
// the others build the file's bytes in memory.
bool WriteXlsxFile(const TWorkbook& Book, const std::string& Path, std::string& Error);
bool BuildXlsBytes(const TWorkbook& Book, std::string& Bytes, std::string& Error);
bool BuildOdsBytes(const TWorkbook& Book, std::string& Bytes, std::string& Error);

// Writes Bytes to an existing (empty) file at Path.
bool WriteBytesToPath(const std::string& Path, const std::string& Bytes, std::string& Error);

// Column width in characters to pixels of the default font (7 pixels a
// character plus 5 of padding, as spreadsheet programs count).
inline double ColumnWidthPixels(double Chars) { return Chars * 7.0 + 5.0; }

}  // namespace zova::spreadsheet_detail

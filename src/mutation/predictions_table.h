#pragma once
// The rules of the predictions table and the detail view, kept out of the
// windows: column headers, cell texts and alignment, the find walk, the
// spreadsheet of the table and the property rows of one variant.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mutation/mutation_records.h"

namespace zova {

class TExcelWrite;

inline constexpr int32_t PredictionsColumnCount = 19;  // column 0 is the row marker
inline constexpr int32_t MaxPrecision = 10;

enum class TCellAlign : uint8_t { Left, Center, Right };
enum class TExportKind : uint8_t { None, Integer, Number, Text };

std::string PredictionsHeader(int32_t Column);
TCellAlign PredictionsAlignment(int32_t Column);
TExportKind PredictionsExportKind(int32_t Column);
// The text of Column (1 to 18) for Row; right-aligned texts end with two blanks.
std::string PredictionsCellText(const TMutationDiagnosis& Row, int32_t Column, int32_t Precision);
// The grid column that shows searchable value K of TextSearch.
int32_t GridColumnOfSearchValue(int32_t K);

// Where the find walk stands: the next search starts in row Row at value Col.
struct TFindState {
  std::string Term;
  int32_t Row = -1;
  int32_t Col = -1;
};
struct TFindHit {
  int32_t Row = -1;         // index into the rows
  int32_t GridColumn = -1;  // the grid column to move to
};
// Find: the first hit from the top (Term set, the state moved past the hit);
// none when Term is blank or matches nothing.
TFindHit FindFirst(const std::vector<TMutationDiagnosis>& Rows, const std::string& Term, TFindState& State);
// Find next: goes on from the state; never wraps to the top.
TFindHit FindNext(const std::vector<TMutationDiagnosis>& Rows, TFindState& State);
std::string NotFoundMessage(const std::string& Term);

// The spreadsheet of the table: the headers of columns 1 to 18, then one line
// per row with the texts as drawn, numbers as numbers where the column's kind
// allows. Cancel, asked after each row, stops adding rows.
std::unique_ptr<TExcelWrite> BuildPredictionsSheet(const std::vector<TMutationDiagnosis>& Rows, int32_t Precision,
                                                   const std::function<bool(int32_t Percent)>& Progress = {});
// Rows First to Last (grid rows, from 1) as tab-delimited lines, for the clipboard.
std::string PredictionsClipboardText(const std::vector<TMutationDiagnosis>& Rows, int32_t First, int32_t Last,
                                     int32_t Precision);

// The export file: ".csv" for CSV; for a spreadsheet the chosen ".xls" or
// ".xlsx" kept (any other extension becomes ".xlsx").
std::string ExportFileName(const std::string& Chosen, bool Csv);

// ---- The detail view ----
inline constexpr int32_t DetailRowCount = 32;
// The label of property row 1 to 32, leading blanks included.
const std::string& DetailLabel(int32_t Row);
bool IsDetailSectionRow(int32_t Row);
// The value of property row Row, "" for the section rows.
std::string DetailValue(const TMutationDiagnosis& Row, int32_t PropertyRow, int32_t Precision);

}  // namespace zova

// TD_DisplayMatrix: exports of the displayed table as text, the own distance
// format, CSV and workbooks. Values are read in display order as the window
// shows them (value triangle for values, the other one for standard errors).

#include <algorithm>
#include <cmath>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/export_kinds.h"
#include "common/number_format.h"
#include "common/string_utils.h"
#include "common/taxon_names.h"
#include "data/data_services.h"
#include "data/input_dist_data.h"
#include "results/caption_engine/legend_generator.h"
#include "results/matrix/display_matrix.h"
#include "results/matrix/matrix_export_choices.h"
#include "table_writer/excel_write.h"

namespace zova {

namespace {

// The bytes run blue, green, red from the high end, which is why 0xFF0000 is blue here and
// 0x0000FF is red.
constexpr TSheetColor WriterWhite = 0xFFFFFF;
constexpr TSheetColor StdErrFont = 0xFF0000;         // blue
constexpr TSheetColor MissingBackground = 0x0000FF;  // red
constexpr TSheetColor MissingFont = 0xC0C0C0;        // silver

// Digits of the integer part for widths: t = Trunc(Log10(x)) (0 for x <= 0),
// a negative t raised to LowFloor, plus one.
int32_t IntegerPartDigits(double Largest, int32_t LowFloor) {
  // 123.4 gives t = 2 and so 3 digits; 0.5 truncates to 0 and gives 1. A value of 0.05 gives t =
  // -1, so LowFloor decides: 1 digit with a floor of 0, 2 digits with a floor of 1. The test for
  // values above 0 keeps log10 away from 0.
  int32_t t = Largest > 0 ? static_cast<int32_t>(std::trunc(std::log10(Largest))) : 0;
  if (t < 0) t = LowFloor;
  return t + 1;
}

std::string WithoutBoldMarker(const std::string& Line) {
  std::string s = Line;
  // The 8 erased below is the length of this marker, so the two must change together. Just the
  // first marker in a line is removed.
  const size_t at = s.find("[fsBold]");
  if (at != std::string::npos) s.erase(at, 8);
  return s;
}

const char* PairwiseWaitAction(TOutputFileType Format) {
  switch (Format) {
    case ExportExelXML:
    case ExportExcel:
      return "Exporting and Formatting to Excel";
    case ExportODS:
      return "Exporting to Open Document";
    case ExportCSV:
      return "Exporting to CSV";
    case ExportZova:
      return "Exporting and Formatting to ZOVA";
    default:
      return "Exporting and Formatting to Text";
  }
}

}  // namespace

// One export of a matrix: the row names, the display-order reads and the
// two outputs (text lines, workbook) built side by side.
class TMatrixExportWriter {
 public:
  // Matrix and Options are held by reference and must outlive the writer. Options is not const
  // because PrepareRows may switch it to columnar. FSheet is fixed here, so the output format must
  // not change during a run.
  TMatrixExportWriter(const TD_DisplayMatrix& Matrix, TDistExportOptions& Options)
      : FM(Matrix), FO(Options), FSheet(IsWorkbookFormat(Options.OutputFormat)) {}

  // Returns a list that is never null: the text lines for a text format, the CSV text for a square
  // table exported as CSV, and an empty list for other workbook exports or after a failure.
  // Standard exceptions end here as a message with Saved false, so callers must look at Saved
  // rather than wait for an exception.
  std::unique_ptr<TStringList> Run(bool& Saved);

  // Where standard errors go in a square matrix: nowhere, in the triangle that the values leave
  // free, or directly beside their value.
  enum class TStdErrSide : uint8_t { None, Opposite, Same };

 private:
  void PrepareRows();
  // The written value or standard error of display rows i and j; the
  // diagonal is -1 and never missing.
  double GetValue(int32_t i, int32_t j, bool IsValue, bool& Missing) const;
  double GetColumnValue(int32_t i, bool IsValue, bool& Missing) const;
  // Without AllowNegative a negative number counts as missing. This applies to standard errors as
  // well as values, and it also keeps such numbers out of the width calculation.
  bool IsWrittenMissing(double v) const { return IsInvalidDist(v) || (v < 0 && !FO.AllowNegative); }
  void Finish(std::unique_ptr<TStringList>& Result, bool& Saved);
  // The caption knows what an export chose only through these values.
  void AssignCaptionChoices();
  // The caption after the table (text) or as a worksheet "Caption"; the own
  // format never carries one, nor does a matrix without a caption template.
  void WriteCaption();
  bool HasCaption() const { return !FM.LegendGenerator().TemplateText.empty(); }

  void WriteColumnarData();
  void WritePairwiseData();
  void WriteHeaderLines();
  void WritePairs();
  void WriteMatrix();
  void WriteBlock(int32_t First, int32_t Last);
  void WriteColumnNames(int32_t First, int32_t Last);
  void WriteCell(std::string& Line, double Value, bool Missing, bool IsStdErr);

  const TD_DisplayMatrix& FM;
  TDistExportOptions& FO;
  const bool FSheet;
  int32_t FRows = 0;
  TStringList FRowNames;
  bool FHasStdErr = false;  // standard errors are written
  std::unique_ptr<IPleaseWait> FWait;
  // Stays null for text output, and for a workbook until the data step creates it, so each use
  // depends on FSheet or on a null check.
  std::unique_ptr<TExcelWrite> FXL;
  // Some steps add lines here for workbooks too. Finish hands them out for text output alone, so
  // for a workbook they have no effect.
  TStringList FLines;
  // Matrix layout.
  int32_t FIndexDigits = 0;
  bool FLowerLeft = true;
  TStdErrSide FSide = TStdErrSide::None;
  // Characters of one number. FColWidth is the whole column, with the brackets and blanks around
  // its numbers but without the final separating blank.
  int32_t FCellWidth = 0;
  int32_t FColWidth = 0;
};

void TMatrixExportWriter::PrepareRows() {
  // A requested row count of 0 or less means all rows, and one beyond the table is cut to the
  // table's size.
  FRows = FO.NoOfRows > 0 ? std::min(FO.NoOfRows, FM.NoOfRows()) : FM.NoOfRows();
  for (int32_t p = 0; p < FRows; ++p) {
    std::string name = FM.GetRowName(p);
    if (FM.FDisplayKind == gdPairwise) {
      const std::string group = FM.GetRowGpName(p);
      // Row "A" in group "G" becomes "A_{G}". The suffix is part of the name from here on, so it
      // counts in the name widths and appears in every layout.
      if (!group.empty()) name += "_{" + group + "}";
    }
    FRowNames.Add(name);
  }
  // This changes the caller's options object, and the change remains after the export. Run picks
  // its layout from this flag.
  if (FM.IsOneColumnKind()) FO.IsColumnar = true;
  // Square and one-column tables keep their standard errors in different members, so the one that
  // fits the display kind must be asked.
  const bool stdErrsExist = FM.IsSquareKind() ? FM.FNxNStdErr.Assigned() : !FM.F1xNStdErr.empty();
  FHasStdErr = FO.AllowStdErr && stdErrsExist && FO.IsStdErr;
}

double TMatrixExportWriter::GetValue(int32_t i, int32_t j, bool IsValue, bool& Missing) const {
  Missing = false;
  // The diagonal is reported as present even when negatives are not allowed. In the width scan of
  // WriteMatrix its absolute value of 1 just guarantees one integer digit; WriteBlock leaves the
  // diagonal blank without reading it.
  if (i == j) return -1.0;
  // Ordering the pair makes (i, j) and (j, i) return the same number, so callers can ask from
  // either triangle.
  const int32_t hi = std::max(i, j);
  const int32_t lo = std::min(i, j);
  bool invalid = false, isStdErr = false;
  double v;
  if (IsValue)
    v = FM.DisplayedPairValue(hi, lo, invalid);
  else  // the standard errors stand in the triangle opposite the values
    v = FM.isDataLowerLeft ? FM.CellContent(lo + 1, hi + 1, invalid, isStdErr)
                           : FM.CellContent(hi + 1, lo + 1, invalid, isStdErr);
  Missing = invalid || IsWrittenMissing(v);
  return v;
}

double TMatrixExportWriter::GetColumnValue(int32_t i, bool IsValue, bool& Missing) const {
  bool invalid = false, isStdErr = false;
  // In a one-column table, grid column 1 holds the values and column 2 the standard errors.
  const double v = FM.CellContent(i + 1, IsValue ? 1 : 2, invalid, isStdErr);
  Missing = invalid || IsWrittenMissing(v);
  return v;
}

std::unique_ptr<TStringList> TMatrixExportWriter::Run(bool& Saved) {
  auto result = std::make_unique<TStringList>();
  Saved = false;
  // Declared before the try block so that it spans the whole run, because AssignCaptionChoices
  // flushes and refills data in the matrix's own legend generator, which the window's caption also
  // uses.
  const TAssignedDataGuard keepWindowCaption(FM.LegendGenerator());
  try {
    // The order matters: the caption choices read the row and standard-error settings made here,
    // the caption goes after the data and needs the workbook that the data step creates, and
    // Finish must see both.
    PrepareRows();
    AssignCaptionChoices();
    FWait = CreatePleaseWait(false);
    if (FO.IsColumnar)
      WriteColumnarData();
    else
      WritePairwiseData();
    WriteCaption();
    FWait->SetPercentDone(100);
    Finish(result, Saved);
  } catch (const std::exception& E) {
    // The workbook may not exist yet when the failure comes early, and never does for text.
    // Clearing the result also drops CSV text that Finish had stored before a failed save.
    if (FXL) FXL->HadError();
    result->Clear();
    Saved = false;
    ShowErrorMessage(E);
  }
  return result;
}

void TMatrixExportWriter::AssignCaptionChoices() {
  if (!HasCaption()) return;
  TLegendGenerator& g = FM.LegendGenerator();
  const auto truth = [](bool B) { return B ? "True" : "False"; };
  // Clears earlier assignments first, so that the caption text depends on the choices of this
  // export and not on leftovers.
  g.FlushAssignedData();
  g.AssignData("ExportingData", "True");
  // What the file holds, not what was asked for: a text list of pairs has no
  // standard errors, and a one-column table is a column whatever the choice.
  const bool textPairs = FO.IsPairsInColumns && !FO.IsColumnar && !FSheet;
  g.AssignData("ExportDataUsingStdErr", truth(FHasStdErr && !textPairs));
  g.AssignData("ExportDataLowerLeft", truth(FO.IsLowerLeft));
  g.AssignData("ExportDataAsColumn", truth(FO.IsPairsInColumns || FO.IsColumnar));
  g.AssignData("ExportDataOppositeSides", truth(FO.MatrixFormatIndex == 0));
}

void TMatrixExportWriter::WriteCaption() {
  if (FO.OutputFormat == ExportZova || !HasCaption()) return;
  TStringList caption;
  FM.LegendGenerator().GenerateLegendAsText(caption);
  if (FSheet)
    FXL->AddCaptionAsWorksheet(caption, "Caption");
  else
    FLines.AddStrings(caption);
}

void TMatrixExportWriter::Finish(std::unique_ptr<TStringList>& Result, bool& Saved) {
  if (!FSheet) {
    Result->AddStrings(FLines);
    // For text nothing is written to disk here: true means that the lines are complete and in the
    // caller's hands.
    Saved = true;
    return;
  }
  // A one-column CSV export returns no text; its content goes to the saved file alone.
  if (FO.OutputFormat == ExportCSV && !FO.IsColumnar) Result->SetText(FXL->GetCSVText());
  // A failed save is turned into an exception so that it takes the same path as other errors: Run
  // clears the result, resets Saved and shows this message.
  if (!FXL->SaveFile(FO.SaveLocation, FO.OutputFormat, true))
    throw EZovaError("Unable to save the distances to " +
                     TExcelWrite::ChangeFileExtForOutputFileType(FO.SaveLocation, FO.OutputFormat) + ": " +
                     FXL->LastSaveError());
  Saved = true;
}

// ---- One-column tables ----

void TMatrixExportWriter::WriteColumnarData() {
  FWait->SetAction("Exporting Columular Data");
  FWait->SetPercentDone(0);
  FWait->Show();
  if (FSheet) {
    FXL = std::make_unique<TExcelWrite>("Tab1");
    FXL->SetIsExcelOutput(true);
  }
  // A first pass finds the largest magnitudes, because the column width must be known before the
  // header is written. Missing entries are left out; if all are missing the maximum stays 0 and
  // counts as one digit.
  double maxD = 0, maxSE = 0;
  for (int32_t i = 0; i < FRows; ++i) {
    bool missing = false;
    const double v = GetColumnValue(i, true, missing);
    if (!missing) maxD = std::max(maxD, std::fabs(v));
  }
  FWait->SetPercentDone(5);
  if (FHasStdErr)
    for (int32_t i = 0; i < FRows; ++i) {
      bool missing = false;
      const double v = GetColumnValue(i, false, missing);
      if (!missing) maxSE = std::max(maxSE, std::fabs(v));
    }
  FWait->SetPercentDone(9);
  const int32_t distDigits = IntegerPartDigits(maxD, 0);
  const int32_t seDigits = FHasStdErr ? IntegerPartDigits(maxSE, 1) : 0;
  // One extra place is kept for a minus sign when negatives are allowed. With a largest value of
  // 12.5, 3 decimals and no negatives the width is 2 + 3 + 1 = 6, the 1 being the decimal point;
  // allowing negatives makes it 7.
  const int32_t intDigits = std::max(distDigits, seDigits) + (FO.AllowNegative ? 1 : 0);
  const int32_t cellWidth = FO.Precision == 0 ? intDigits : intDigits + FO.Precision + 1;
  const int32_t nameWidth = TD_InputDistdata::GetMaxRowNameLen(FRowNames) + 1;

  FLines.Add("");
  std::string header = BlankString(nameWidth) + " " + StrToStrWidth(FO.ColumnCaption, cellWidth);
  if (FHasStdErr) header += " " + FO.StdErrColumnCaption;
  FLines.Add(header);
  if (FSheet) {
    FXL->Add(FO.ColumnCaption);
    if (FHasStdErr) FXL->Add(FO.StdErrColumnCaption);
    // The headings start at column B because column A of the rows below holds the row names.
    FXL->WriteLine(0, 'B');
  }
  FWait->SetPercentDone(20);
  auto writeValue = [&](std::string& line, double v, bool missing, bool isStdErr) {
    if (missing) {
      line += StrToStrWidth("n/c", cellWidth) + " ";
      if (FSheet) FXL->Add("n/c", MissingBackground, MissingFont);
      return;
    }
    // A missing value leaves a blank at the end of the line but a number does not, so the
    // separator is added just where it is lacking.
    if (isStdErr && (line.empty() || line.back() != ' ')) line += ' ';
    line += FloatToStrWidth(v, cellWidth, FO.Precision);
    if (FSheet) FXL->AddP(v, FO.Precision, WriterWhite, WriterWhite);
  };
  for (int32_t i = 0; i < FRows; ++i) {
    std::string line = StrToStrWidth(FRowNames[i], nameWidth) + " ";
    if (FSheet) FXL->Add(FRowNames[i]);
    bool missing = false;
    double v = GetColumnValue(i, true, missing);
    writeValue(line, v, missing, false);
    if (FHasStdErr) {
      v = GetColumnValue(i, false, missing);
      writeValue(line, v, missing, true);
    }
    FLines.Add(line);
    if (FSheet) FXL->WriteLine(0, 'A');
    FWait->SetPercentDone(20 + 100 * i / std::max(FRows, 1));
  }
}

// ---- Square tables ----

void TMatrixExportWriter::WritePairwiseData() {
  FWait->SetAction(PairwiseWaitAction(FO.OutputFormat));
  FWait->SetPercentDone(0);
  FWait->Show();
  if (FSheet) {
    FXL = std::make_unique<TExcelWrite>("MatrixOutput");
    FXL->SetIsExcelOutput(true);
  }
  // Digits needed for the largest row number: 120 rows give 2 + 1 = 3. The check for 0 rows avoids
  // the logarithm of 0 and leaves one digit.
  const int32_t t = FRows > 0 ? static_cast<int32_t>(std::trunc(std::log10(static_cast<double>(FRows)))) : 0;
  FIndexDigits = std::max(t, 0) + 1;
  FLowerLeft = FO.IsLowerLeft;
  // The format choice matters only when standard errors are written; index 0 puts them opposite
  // the values, any other index beside them.
  FSide = !FHasStdErr ? TStdErrSide::None : (FO.MatrixFormatIndex == 0 ? TStdErrSide::Opposite : TStdErrSide::Same);
  WriteHeaderLines();
  if (FO.IsPairsInColumns)
    WritePairs();
  else
    WriteMatrix();
}

void TMatrixExportWriter::WriteHeaderLines() {
  const bool described = !FM.Description().IsEmpty();
  if (FO.OutputFormat == ExportZova) {
    FLines.Add("#zova");
    FLines.Add("!Title: " + FM.FTitle + ";");
    // NTaxa is the number of rows exported, which can be smaller than the table's, so it agrees
    // with the matrix that follows.
    FLines.Add(std::string("!Format DataType=Distance") +
               (FLowerLeft ? " DataFormat=LowerLeft" : " DataFormat=UpperRight") + " NTaxa=" + std::to_string(FRows) +
               ";");
    if (described) {
      FLines.Add("!Description");
      for (int32_t i = 0; i < FM.Description().Count(); ++i) FLines.Add("  " + WithoutBoldMarker(FM.Description()[i]));
      FLines.Add(";");
    }
  } else if (FO.OutputFormat == ExportText) {
    FLines.Add("Title: " + FM.FTitle);
    if (described) {
      FLines.Add("Description");
      for (int32_t i = 0; i < FM.Description().Count(); ++i) FLines.Add("  " + WithoutBoldMarker(FM.Description()[i]));
    }
  }
}

void TMatrixExportWriter::WritePairs() {
  const int32_t w = TD_InputDistdata::GetMaxRowNameLen(FRowNames) + 1;
  if (FSheet) {
    for (const char* h : {"Species 1", "Species 2", "Dist"}) FXL->Add(h);
    if (FHasStdErr) FXL->Add("Std. Err");
    FXL->WriteLine(0, 'A');
  } else {
    FLines.Add("");
    FLines.Add(StrToStrWidth("Species 1", w) + StrToStrWidth("Species 2", w) + StrToStrWidth("Distance", w));
  }
  const std::string numberFormat = BuildNumberFormat(FO.Precision);
  // Visits each pair once, whichever triangle is chosen: three rows give 1-2, 1-3, 2-3 in display
  // order. With fewer than two rows just the headings are written.
  for (int32_t r = 1; r < FRows; ++r) {
    for (int32_t c = 0; c < r; ++c) {
      bool missing = false;
      const double v = GetValue(r, c, true, missing);
      if (FSheet) {
        FXL->Add(FRowNames[c]);
        FXL->Add(FRowNames[r]);
        if (missing)
          FXL->Add(" n/c");
        else
          FXL->AddP(v, FO.Precision, WriterWhite, WriterWhite);
        if (FHasStdErr) {
          bool seMissing = false;
          const double se = GetValue(r, c, false, seMissing);
          if (seMissing)
            FXL->Add(" n/c");
          else
            FXL->AddP(se, FO.Precision, WriterWhite, WriterWhite);
        }
        FXL->WriteLine(0, 'A', numberFormat);
      } else {
        std::string line = StrToStrWidth(FRowNames[c], w) + StrToStrWidth(FRowNames[r], w);
        // Infinities and NaN are caught here because the width below is measured from the printed
        // integer part.
        if (missing || !std::isfinite(v)) {
          line += " n/c";
        } else {
          // The integer part with its sign ("-0" for -0.5).
          const int32_t integerChars = static_cast<int32_t>(fmt::format("{:.0f}", std::trunc(v)).size());
          // The width is fitted to each number: 12.345 with 3 decimals gets 3 + 1 + 2 = 6
          // characters, and -0.5 with 2 decimals gets 2 + 1 + 2 = 5 for "-0.50". Truncation keeps
          // the sign of zero, so the minus is counted.
          line += FloatToStrWidth(v, FO.Precision + 1 + integerChars, FO.Precision);
        }
        FLines.Add(line);
      }
    }
    FWait->SetPercentDone(100 * r / FRows - 1);
  }
}

void TMatrixExportWriter::WriteMatrix() {
  FLines.Add("");
  // Lists the names by number, since the text blocks label their rows and columns with these
  // numbers alone.
  for (int32_t i = 0; i < FRows; ++i)
    FLines.Add("[" + IntToStrWidth(i + 1, FIndexDigits) + "] #" + OtuNameToZovaStr(FRowNames[i]));
  FLines.Add("");

  double maxD = 0, maxSE = 0;
  for (int32_t i = 0; i < FRows; ++i)
    for (int32_t j = 0; j < FRows; ++j) {
      bool missing = false;
      double v = GetValue(i, j, true, missing);
      if (!missing) maxD = std::max(maxD, std::fabs(v));
      if (FHasStdErr) {
        v = GetValue(i, j, false, missing);
        if (!missing) maxSE = std::max(maxSE, std::fabs(v));
      }
    }
  const int32_t distDigits = IntegerPartDigits(maxD, 0);
  const int32_t seDigits = FHasStdErr ? IntegerPartDigits(maxSE, 1) : 0;
  const int32_t intDigits = std::max(distDigits, seDigits) + (FO.AllowNegative ? 1 : 0);
  FCellWidth = FO.Precision == 0 ? intDigits : intDigits + FO.Precision + 1;
  // With a number width of 6, values with errors beside them take 6 + 2 + 6 + 1 = 15 characters
  // for " [" and "]", and opposite errors take 8. WriteCell and WriteBlock add one more blank per
  // column, so a change to their brackets or blanks must be matched here.
  FColWidth = FSide == TStdErrSide::Same       ? 2 * FCellWidth + 3
              : FSide == TStdErrSide::Opposite ? FCellWidth + 2
                                               : FCellWidth;

  // A single row has no pair to show, so the matrix is left out and a workbook gets just its row
  // of column names.
  if (FRows <= 1) {
    if (FSheet) WriteColumnNames(0, FRows - 1);
    return;
  }
  // The own format is read row by row, so its matrix is one block whatever
  // the block width asked for.
  const int32_t perBlock = FSheet                          ? WorkbookColsPerBlock(FO, FRows)
                           : FO.OutputFormat == ExportZova ? 0
                                                           : FO.ColsPerBlock;
  for (int32_t b = 0;; ++b) {
    const int32_t first = b * perBlock;
    int32_t last = std::min((b + 1) * perBlock - 1, FRows - 1);
    // A block size of 1 or less gives one block with all columns. With 10 rows and 4 columns per
    // block the blocks are 0-3, 4-7 and 8-9; with 9 rows the last one is column 8 alone, which
    // this line leaves unchanged.
    if (last <= first) last = FRows - 1;
    WriteBlock(first, last);
    if (last >= FRows - 1) break;
  }
}

void TMatrixExportWriter::WriteCell(std::string& Line, double Value, bool Missing, bool IsStdErr) {
  if (!FSheet) {
    const std::string number =
        Missing ? StrToStrWidth("?", FCellWidth) : FloatToStrWidth(Value, FCellWidth, FO.Precision);
    // The three text shapes each fill FColWidth plus one blank, so bracketed errors and plain
    // values stay in line with each other and with the blank diagonal.
    if (FSide != TStdErrSide::Opposite)
      Line += number + " ";
    else if (IsStdErr)
      Line += "[" + number + " ]";
    else
      Line += " " + number + "  ";
    return;
  }
  if (Missing)
    FXL->Add("?");
  else
    FXL->AddP(Value, FO.Precision, WriterWhite, IsStdErr ? StdErrFont : WriterWhite);
}

void TMatrixExportWriter::WriteColumnNames(int32_t First, int32_t Last) {
  // Keeps the first column free, because the rows below begin with their name.
  FXL->AddBlankCell();
  for (int32_t k = First; k <= Last; ++k) FXL->Add(OtuNameToZovaStr(FRowNames[k]));
  FXL->WriteLine(0, 'A');
}

void TMatrixExportWriter::WriteBlock(int32_t First, int32_t Last) {
  // A workbook names the columns above each block (one block: the names row
  // at the top).
  if (FSheet) WriteColumnNames(First, Last);
  if (!FSheet) {
    std::string header = "[" + BlankString(FIndexDigits + 1) + " ";
    for (int32_t k = First; k <= Last; ++k) header += IntToStrWidth(k + 1, FColWidth) + " ";
    FLines.Add(header + "]");
  }
  const std::string numberFormat = BuildNumberFormat(FO.Precision);
  for (int32_t i = 0; i < FRows; ++i) {
    // Drops rows with nothing to show in this block. With values in the lower left, the block of
    // columns 4-7 starts at row 4, as rows 0-3 have values in earlier columns alone. With errors
    // opposite, both triangles are filled and every row is needed.
    if (FSide != TStdErrSide::Opposite && ((FLowerLeft && i < First) || (!FLowerLeft && i > Last))) continue;
    std::string line;
    if (FSheet)
      FXL->Add(OtuNameToZovaStr(FRowNames[i]));
    else
      line = "[" + IntToStrWidth(i + 1, FIndexDigits) + "]  ";
    for (int32_t k = First; k <= Last; ++k) {
      if (k == i) {
        if (FSheet)
          FXL->AddBlankCell();
        else
          line += BlankString(FColWidth) + " ";
        continue;
      }
      bool missing = false;
      if (FSide == TStdErrSide::Opposite) {
        // The side of the diagonal decides what is read: the chosen triangle gives values, the
        // other one their standard errors.
        const bool inData = FLowerLeft ? k < i : k > i;
        const double v = GetValue(i, k, inData, missing);
        WriteCell(line, v, missing, !inData);
        continue;
      }
      // Nothing follows to the right of the diagonal in this layout, so the line may end early.
      // The upper-right layout must instead pad the cells before the diagonal to keep its numbers
      // under their headings.
      if (FLowerLeft && k > i) break;
      if (!FLowerLeft && k < i) {
        if (FSheet) {
          FXL->AddBlankCell();
          if (FSide == TStdErrSide::Same) FXL->AddBlankCell();
        } else {
          line += BlankString(FColWidth) + " ";
        }
        continue;
      }
      const double v = GetValue(i, k, true, missing);
      if (FSide == TStdErrSide::None) {
        WriteCell(line, v, missing, false);
        continue;
      }
      bool seMissing = false;
      const double se = GetValue(i, k, false, seMissing);
      if (FSheet) {
        WriteCell(line, v, missing, false);
        WriteCell(line, se, seMissing, true);
      } else {
        // Built here rather than in WriteCell because value and error share one column, as in
        // "0.123 [0.045] ". Each is checked for being missing separately, so a known value can
        // stand beside a "?".
        line += (missing ? StrToStrWidth("?", FCellWidth) : FloatToStrWidth(v, FCellWidth, FO.Precision)) + " [" +
                (seMissing ? StrToStrWidth("?", FCellWidth) : FloatToStrWidth(se, FCellWidth, FO.Precision)) + "] ";
      }
    }
    if (FSheet)
      FXL->WriteLine(0, 'A', numberFormat);
    else
      FLines.Add(line);
  }
  if (FSheet)
    FXL->NewLine(0);
  else
    FLines.Add("");
}

// Options may come back with IsColumnar set. Saved may be null, but then a failed export can be
// told only by its empty list, which a successful workbook export can return as well.
std::unique_ptr<TStringList> TD_DisplayMatrix::WriteExportToFile(TDistExportOptions& Options, bool* Saved) const {
  TMatrixExportWriter writer(*this, Options);
  bool saved = false;
  auto result = writer.Run(saved);
  if (Saved) *Saved = saved;
  return result;
}

}  // namespace zova

/*
 * Turns analysis results into spreadsheet workbooks, writes them to disk and opens them. The
 * Tajima and clock-test classes create their workbook on construction, while the pattern and
 * model-selection classes store their data and build the table at the first export that needs it.
 * Data and caption must therefore be set before that export, since the built workbook is reused.
 * An export then runs through SaveToTargetDestination, which finds a path if none was given,
 * SaveWorkbook, which writes the file, and RunAProgram. Model selection has its own version of the
 * destination step.
 */
#include "results/tables/results_exporters.h"

#include <algorithm>
#include <cmath>

#include "common/errors.h"
#include "common/export_kinds.h"
#include "common/number_format.h"
#include "common/numeric_utils.h"
#include "common/string_utils.h"
#include "platform/result_display.h"
#include "results/tables/output_choice.h"

namespace zova {

namespace {

constexpr TSheetColor BlackLine = 0x000000;

std::unique_ptr<TExcelWrite> NewSwitchedOnWorkbook(const std::string& SheetName, bool AutoFit) {
  auto w = std::make_unique<TExcelWrite>(SheetName);
  w->SetIsExcelOutput(true);
  w->SetAutoFitColumns(AutoFit);
  return w;
}

}  // namespace

// ---- TMatrixExport ----

TMatrixExport::~TMatrixExport() = default;

// Stores a copy, so the caller may change or destroy its list afterwards.
void TMatrixExport::SetCaption(const TStringList& Caption) { FCaption = std::make_unique<TStringList>(Caption); }

void TMatrixExport::Assign(const TMatrixExport& Source) {
  DataType = Source.DataType;
  // A source without a caption clears this one. The workbook is not copied.
  FCaption = Source.FCaption ? std::make_unique<TStringList>(*Source.FCaption) : nullptr;
}

bool TMatrixExport::IsSpreadsheetExport(TExportType ExportType) {
  // CSV kinds do not count as spreadsheets here, although IsDisplayedWorkbookKind includes the
  // displayed one.
  return ExportType == EXexcelDisp || ExportType == EXexcelSave || ExportType == EXexcelXmlDisp ||
         ExportType == EXexcelXmlSave || ExportType == EXodsDisp || ExportType == EXodsSave;
}

std::string TMatrixExport::SaveWorkbook(TExportType ExportType, const std::string& FileName) {
  if (!FWorkbook) throw EZovaError("There is no table to export");
  const TOutputFileType type = ExcelExportToFileType(ExportType);
  if (!FWorkbook->SaveFile(FileName, type, true))
    throw EZovaError("Unable to save the results to " + TExcelWrite::ChangeFileExtForOutputFileType(FileName, type) +
                     ": " + FWorkbook->LastSaveError());
  // Returns the name with the extension that belongs to the file type, which can differ from
  // FileName. Callers must open this path, not the one they passed in.
  return TExcelWrite::ChangeFileExtForOutputFileType(FileName, type);
}

void TMatrixExport::SaveToTargetDestination(TExportType ExportType, std::string& FileName) {
  // A generated name is written back through the reference, so the caller learns where the result
  // went.
  if (FileName.empty()) FileName = GetSaveLocation(ExportType);
  RunAProgram(SaveWorkbook(ExportType, FileName));
}

void TMatrixExport::ExportWorkbook(TExportType ExportType, const std::string& FileName) {
  if (!FWorkbook) throw EZovaError("There is no table to export");
  FWorkbook->SetIsExcelOutput(true);
  // The destination step may fill in its argument, so it works on a copy and the caller's name
  // stays unchanged.
  std::string target = FileName;
  SaveToTargetDestination(ExportType, target);
}

// ---- Tajima tests ----

TTajimaClockTestExport::TTajimaClockTestExport() {
  FWorkbook = NewSwitchedOnWorkbook("Tajima Relative Rate Test", false);
}

void TTajimaClockTestExport::DoResultsExport(TExportType ExportType, const std::string& FileName) {
  ExportWorkbook(ExportType, FileName);
}

TTajimaNeutralityTestExport::TTajimaNeutralityTestExport() {
  FWorkbook = NewSwitchedOnWorkbook("Tajima Neutrality Test", false);
}

void TTajimaNeutralityTestExport::DoResultsExport(TExportType ExportType, const std::string& FileName) {
  ExportWorkbook(ExportType, FileName);
}

// ---- Clock test ----

double TClockTestValues::Statistic() const {
  // The numeric likelihoods are used only when both are set; if either is NaN, both are parsed
  // from their text. With -1234.5 under the clock and -1230.0 without it, the result is 2 * 4.5 =
  // 9.
  if (!std::isnan(LnLWithClock) && !std::isnan(LnLWithoutClock)) return 2 * (LnLWithoutClock - LnLWithClock);
  return static_cast<double>(2.0L * (StrToFloat(LogLikelihoodWithoutClock) - StrToFloat(LogLikelihoodWithClock)));
}

TClockTestExport::TClockTestExport() { FWorkbook = NewSwitchedOnWorkbook("Molecular Clock Test", false); }

// Formatting uses fixed rows: title 0, headings 1, the two models 2 and 3. A line inserted among
// them would shift the cells that the rectangles (left, top, right, bottom) refer to.
void TClockTestExport::Initialize(const TClockTestValues& Values, const TStringList& Caption) {
  TExcelWrite& w = *FWorkbook;
  w.Add("Results from a test of molecular clocks using the Maximum Likelihood method");
  w.WriteLine();
  TCellRect r = w.LastCellWriteXY(0);
  // Widens the title cell to column 4, so it spans the name column and the four value columns.
  r.Right = 4;
  w.MergeCells(r, aCenter, aCenter);
  w.BoldCells({0, 0, 0, 0});
  w.ColorCells({0, 0, 0, 0}, BlackLine, xlBorderBottom);

  // Leaves column 0 free for the model names, so the headings stand over columns 1 to 4.
  w.AddBlankCell();
  for (const char* h : {"lnL", "Parameters", "(+G)", "(+I)"}) w.Add(h);
  w.WriteLine();
  w.BoldCells({1, 1, 4, 1});

  auto addRow = [&](const char* Name, const std::string& LogL, int32_t Params, const std::string& Gamma,
                    const std::string& Invar) {
    w.Add(Name);
    w.Add(LogL);
    w.Add(Params);
    // A model without this rate term still gets a cell, which keeps the later columns aligned.
    w.Add(Values.HasGamma ? Gamma : std::string("n/a"));
    w.Add(Values.HasInvar ? Invar : std::string("n/a"));
    w.WriteLine();
  };
  addRow("With Clock", Values.LogLikelihoodWithClock, Values.ClockModelParameters(),
         Values.GammaWithClock, Values.InvarWithClock);
  addRow("Without Clock", Values.LogLikelihoodWithoutClock, Values.ParametersOfNoClockModel, Values.GammaWithoutClock,
         Values.InvarWithoutClock);
  w.BoldCells({0, 2, 0, 3});
  SetCaption(Caption);
  w.AddCaptionAsWorksheet(Caption, "Note");
  w.AutoSizeColumns();
  // Comes after the auto-sizing so that the fixed width of columns 0 to 4 is the last one applied.
  w.ColWidth({0, 0, 4, 0}, 15);
}

void TClockTestExport::DoResultsExport(TExportType ExportType, const std::string& FileName) {
  ExportWorkbook(ExportType, FileName);
}

// ---- Substitution pattern ----

void TPatternTestMatrixExport::SetPatternDataRow(std::span<const double> Values, int32_t Row,
                                                 const std::string& DataType_) {
  if (Row < 0 || Row >= MaxStates) throw EZovaError("Pattern row " + std::to_string(Row) + " is out of range");
  DataType = DataType_;
  // Values beyond MaxStates are dropped, and a shorter row leaves the remaining cells as they
  // were.
  const size_t n = std::min<size_t>(Values.size(), MaxStates);
  std::copy_n(Values.begin(), n, FMatrix[static_cast<size_t>(Row)].begin());
}

void TPatternTestMatrixExport::Assign(const TMatrixExport& Source) {
  TMatrixExport::Assign(Source);
  // A source of another export class passes on only its data type and caption.
  if (const auto* p = dynamic_cast<const TPatternTestMatrixExport*>(&Source)) FMatrix = p->FMatrix;
}

void TPatternTestMatrixExport::BuildTable() {
  const bool dna = DataType == "DNA";
  // Sets the order of both rows and columns, so the matrix must be filled in this same order. Any
  // data type other than exactly "DNA" gets the 20 amino acids.
  const std::string states = dna ? "ATCG" : "ARNDCQEGHILKMFPSTWYV";
  const int32_t n = static_cast<int32_t>(states.size());
  FWorkbook = NewSwitchedOnWorkbook("Data Matrix", true);
  TExcelWrite& w = *FWorkbook;
  w.Add("From\\To");
  for (char s : states) w.Add(s);
  w.WriteLine();
  for (int32_t j = 0; j < n; ++j) {
    w.Add(states[static_cast<size_t>(j)]);
    for (int32_t k = 0; k < n; ++k) {
      // A state has no change to itself, so the diagonal shows a dash. Elsewhere 0.1234567 is
      // scaled to 123456.7, rounded to 123457 and divided back to 12.3457 percent.
      if (j == k)
        w.Add("-");
      else  // percent, four decimals, ties to the even digit
        w.Add(static_cast<double>(RoundEven(Value(j, k) * 100.0 * 10000.0)) / 10000.0);
    }
    w.WriteLine(0, 'A', "0.0000");
  }
  // Index n is included because the heading row and column come first: 5 by 5 cells for DNA.
  w.AlignCells({0, 0, n, n}, aCenter, aNone);
  w.ColorCells({0, 0, n, 0}, BlackLine, xlBorderBottom);
  w.ColorCells({0, 0, 0, n}, BlackLine, xlBorderRight);
  if (FCaption) w.AddCaptionAsWorksheet(*FCaption, "Caption");
}

void TPatternTestMatrixExport::DoResultsExport(TExportType ExportType, const std::string& FileName) {
  if (!FWorkbook) BuildTable();
  ExportWorkbook(ExportType, FileName);
}

// ---- Model selection ----

void TModelTestMatrixExport::SetDataAsCsvStringList(const TStringList& Lines) { FDataLines.Assign(Lines); }

void TModelTestMatrixExport::Assign(const TMatrixExport& Source) {
  TMatrixExport::Assign(Source);
  if (const auto* m = dynamic_cast<const TModelTestMatrixExport*>(&Source)) {
    FDataLines.Assign(m->FDataLines);
    FScratch.Assign(m->FScratch);
  }
}

void TModelTestMatrixExport::BuildTable() {
  FWorkbook = NewSwitchedOnWorkbook("Tab1", true);
  for (int32_t i = 0; i < FDataLines.Count(); ++i) {
    SplitStr(FDataLines[i], ",", FScratch, false);
    for (int32_t f = 0; f < FScratch.Count(); ++f) {
      double number = 0;
      // Fields that parse as numbers are stored as numeric cells; headings and model names stay
      // text.
      if (TryStrToFloat(FScratch[f], number))
        FWorkbook->Add(number);
      else
        FWorkbook->Add(FScratch[f]);
    }
    FWorkbook->WriteLine();
  }
  FBuiltHere = true;
}

void TModelTestMatrixExport::DoResultsExport(TExportType ExportType, const std::string& FileName) {
  // Text output shows the stored lines directly and needs no workbook.
  if (!FWorkbook && ExportType != EXtext) BuildTable();
  // Only a workbook built by this class is switched on; one that came from elsewhere keeps its own
  // setting.
  if (FBuiltHere) FWorkbook->SetIsExcelOutput(true);
  std::string target = FileName;
  SaveToTargetDestination(ExportType, target);
}

void TModelTestMatrixExport::SaveToTargetDestination(TExportType ExportType, std::string& FileName) {
  if (ExportType == EXtext) {
    ResultDisplay().ShowTextPage(FDataLines.ToVector(), "*Model Selection Data");
    return;
  }
  if (FileName.empty()) FileName = GetSaveLocation(ExportType);
  if (FileName.empty()) return;
  const std::string written = SaveWorkbook(ExportType, FileName);
  // Save kinds are only written; unlike the base version, this one opens just the displayed kinds.
  if (IsDisplayedWorkbookKind(ExportType)) RunAProgram(written);
}

}  // namespace zova

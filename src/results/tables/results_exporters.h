#pragma once
// Results exporters: the table behind a result page (model selection, the
// substitution pattern, Tajima's tests, the likelihood clock test) kept as a
// workbook of the table writer, with the caption as a second worksheet, and
// written out in whatever form the user picks in the output dialog.
// TMatrixExport is the base; the subclasses differ in how their table is
// built and, for model selection, in how the result is delivered.
//
// An exporter owns its workbook and caption. Test threads fill an exporter's
// workbook before handing it to the main thread; exporting runs on the main
// thread. Failures (the writer's, the file system's, a save that did not
// happen) are raised as EZovaError for the result window to show; nothing is
// opened after a failed save.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "common/string_list.h"
#include "common/zova_consts.h"
#include "table_writer/excel_write.h"

namespace zova {

class IDoesResultsExport {
 public:
  virtual ~IDoesResultsExport() = default;
  virtual void DoResultsExport(TExportType ExportType, const std::string& FileName) = 0;
};

class TMatrixExport : public IDoesResultsExport {
 public:
  TMatrixExport() = default;
  ~TMatrixExport() override;
  TMatrixExport(const TMatrixExport&) = delete;
  TMatrixExport& operator=(const TMatrixExport&) = delete;

  // Delivers the workbook: an empty FileName becomes a fresh temporary path
  // of the kind (GetSaveLocation); the workbook is saved there in the kind's
  // format (the written name carries that format's extension) and opened
  // with the system's default application, for display and save kinds alike.
  virtual void SaveToTargetDestination(TExportType ExportType, std::string& FileName);
  // Base of the default file name ("tajima_clock_test", ...).
  virtual std::string ExportProcedureString() const = 0;

  void SetCaption(const TStringList& Caption);
  const TStringList* Caption() const { return FCaption.get(); }
  // Copies the data-type text and the caption (not the workbook).
  virtual void Assign(const TMatrixExport& Source);
  static bool IsSpreadsheetExport(TExportType ExportType);

  // The workbook the table lives in; null until it is created.
  TExcelWrite* Workbook() const { return FWorkbook.get(); }
  // "DNA" or a protein data type.
  std::string DataType;

 protected:
  // Switches the workbook on and delivers it (the common end of DoResultsExport).
  void ExportWorkbook(TExportType ExportType, const std::string& FileName);
  // Saves to FileName (extension of the kind's file type); raises with the
  // writer's reason when nothing was written. Returns the written path.
  std::string SaveWorkbook(TExportType ExportType, const std::string& FileName);

  std::unique_ptr<TStringList> FCaption;
  std::unique_ptr<TExcelWrite> FWorkbook;
};

// Tables filled by the Tajima test threads.
class TTajimaClockTestExport final : public TMatrixExport {
 public:
  TTajimaClockTestExport();
  void DoResultsExport(TExportType ExportType, const std::string& FileName) override;
  std::string ExportProcedureString() const override { return "tajima_clock_test"; }
};

class TTajimaNeutralityTestExport final : public TMatrixExport {
 public:
  TTajimaNeutralityTestExport();
  void DoResultsExport(TExportType ExportType, const std::string& FileName) override;
  std::string ExportProcedureString() const override { return "tajima_neutrality_test"; }
};

// What the clock-test table shows, as the analysis descriptor and the
// likelihood analyzer hold it (the clock-test display fills it).
struct TClockTestValues {
  std::string LogLikelihoodWithClock;  // display texts of the descriptor
  std::string LogLikelihoodWithoutClock;
  int32_t ParametersOfClockModel = 0;    // parameter count of the second model record (the clock fit's own)
  int32_t ParametersOfNoClockModel = 0;  // parameter count of the first model record
  bool HasGamma = false;
  bool HasInvar = false;
  std::string GammaWithClock, GammaWithoutClock;
  std::string InvarWithClock, InvarWithoutClock;
  int32_t ClockModelParameters() const { return ParametersOfClockModel; }
};

class TClockTestExport final : public TMatrixExport {
 public:
  TClockTestExport();
  // Writes the table: a merged bold title row, the header row, the rows
  // "With Clock" (parameters: clock model's count - taxa + 2) and "Without
  // Clock", "n/a" for gamma and invariant sites not chosen; the caption as a
  // worksheet "Note"; columns A to E 15 characters wide.
  void Initialize(const TClockTestValues& Values, const TStringList& Caption);
  void DoResultsExport(TExportType ExportType, const std::string& FileName) override;
  std::string ExportProcedureString() const override { return "molecular_clock_test"; }
};

// The substitution-pattern table: 20 x 20 rates (4 x 4 used for DNA).
class TPatternTestMatrixExport final : public TMatrixExport {
 public:
  static constexpr int32_t MaxStates = 20;
  // Stores DataType and the first 20 values (fewer leave the rest) as row Row (0 to 19).
  void SetPatternDataRow(std::span<const double> Values, int32_t Row, const std::string& DataType);
  void Assign(const TMatrixExport& Source) override;
  // Builds the table at the first export (when no workbook exists yet).
  void DoResultsExport(TExportType ExportType, const std::string& FileName) override;
  std::string ExportProcedureString() const override { return "gamma_parameter_for_site_rates"; }
  double Value(int32_t Row, int32_t Col) const { return FMatrix[static_cast<size_t>(Row)][static_cast<size_t>(Col)]; }

 private:
  void BuildTable();
  std::array<std::array<double, MaxStates>, MaxStates> FMatrix{};
};

// Model selection: either a workbook supplied by the model-selection results,
// or one built from comma-separated data lines at the first export.
class TModelTestMatrixExport final : public TMatrixExport {
 public:
  void SetDataAsCsvStringList(const TStringList& Lines);
  const TStringList& DataLines() const { return FDataLines; }
  // The model-selection results hand over the table they built.
  void SetWorkbook(std::unique_ptr<TExcelWrite> Workbook) { FWorkbook = std::move(Workbook); }
  void Assign(const TMatrixExport& Source) override;
  void DoResultsExport(TExportType ExportType, const std::string& FileName) override;
  // Saves (not for EXtext) and opens only the display kinds; EXtext shows the
  // data lines in a text-editor page "*Model Selection Data" and writes nothing.
  void SaveToTargetDestination(TExportType ExportType, std::string& FileName) override;
  std::string ExportProcedureString() const override { return "model_selection"; }

 private:
  void BuildTable();
  TStringList FDataLines;
  TStringList FScratch;
  bool FBuiltHere = false;
};

}  // namespace zova

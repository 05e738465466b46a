/*
 * Renders captions from templates, builds the workbooks of the two Tajima tests and passes usage
 * records to installed callbacks. Both caption forms share one binding step and differ in the
 * final output call. The table builders write cells left to right with Add and end a row with
 * WriteLine, then format by fixed cell rectangles, so a change of rows or columns needs matching
 * rectangles. The caption goes into the workbook as a worksheet and onto the export itself.
 */
#include "launch/launch_results.h"

#include <fmt/format.h>

#include "analysis/analysis_info.h"
#include "analysis/analysis_summary.h"
#include "analysis/dist_pack.h"
#include "launch/tajima_tests.h"
#include "results/caption_engine/legend_generator.h"
#include "results/tables/results_exporters.h"
#include "table_writer/excel_write.h"

namespace zova {

// ---- Page export ----

TMatrixPageExport::TMatrixPageExport(std::unique_ptr<TMatrixExport> Export) : FExport(std::move(Export)) {}
// Defined here because the header merely declares TMatrixExport, and unique_ptr needs the complete
// type to delete it.
TMatrixPageExport::~TMatrixPageExport() = default;

std::string TMatrixPageExport::ExportProcedureString() const { return FExport->ExportProcedureString(); }

void TMatrixPageExport::DoResultsExport(uint8_t ExportType, const std::string& FileName) {
  // ExportType carries the numeric value of a TExportType across the display interface, which
  // knows no exporter types.
  FExport->DoResultsExport(static_cast<TExportType>(ExportType), FileName);
}

// ---- Captions ----

namespace {

// Loads Template and binds Values by name, then the distance options and the
// descriptor (their published values); a template that cannot be loaded
// leaves the generator's own note as the caption.
void PrepareResultCaption(TLegendGenerator& Caption, const std::string& Template,
                          const std::map<std::string, std::string>& Values, const TAnalysisInfo* Info) {
  if (!Caption.LoadTemplateFromFile(Template)) return;
  for (const auto& [Key, Value] : Values) Caption.AssignData(Key, Value);
  // Without a descriptor the caption rests on Values alone, so a template used that way must find
  // its data there.
  if (!Info) return;
  if (Info->MyDistPack) Caption.BindData(Info->MyDistPack.get());
  Caption.BindData(Info);
}

}  // namespace

std::string RenderResultCaption(const std::string& Template, const std::map<std::string, std::string>& Values,
                                const TAnalysisInfo* Info) {
  // A new generator for each caption keeps values bound for one result out of the next.
  TLegendGenerator Caption;
  PrepareResultCaption(Caption, Template, Values, Info);
  return Caption.GenerateLegend();
}

TStringList RenderResultCaptionText(const std::string& Template, const std::map<std::string, std::string>& Values,
                                    const TAnalysisInfo* Info) {
  TLegendGenerator Caption;
  PrepareResultCaption(Caption, Template, Values, Info);
  TStringList Lines;
  Caption.GenerateNoteAsText(Lines);
  return Lines;
}

// ---- Tajima tables ----

std::unique_ptr<TMatrixExport> TajimaClockTestExport(const TTajimaClockTestThread& Thread) {
  auto Export = std::make_unique<TTajimaClockTestExport>();
  TExcelWrite& W = *Export->Workbook();
  const TTajimaClockCounts& c = Thread.Result().Counts;
  // Writes a row of two cells. The count goes in as formatted text, unlike the numeric cells of
  // the neutrality table.
  auto Text = [&W](const std::string& Label, int64_t Count) {
    W.Add(Label);
    W.Add(fmt::format("{}", Count));
    W.WriteLine();
  };
  W.Add(fmt::format("Results from the Tajima{}s Test for 3 Sequences", "'"));
  W.WriteLine();
  W.Add("Configuration");
  W.Add("Count");
  W.WriteLine();
  Text("Identical sites in all three sequences", c.Identical);
  Text("Divergent sites in all three sequences", c.Divergent);
  // Transitions and transversions have no meaning for amino acids, so the component is replaced by
  // gdAll there, which leads to the "differences" rows whatever the thread's own component is.
  const TDistType Component = Thread.IsAmino() ? gdAll : Thread.Component();
  auto Three = [&Text](const char* Kind, int64_t A, int64_t B, int64_t C) {
    Text(fmt::format("Unique {} in Sequence A", Kind), A);
    Text(fmt::format("Unique {} in Sequence B", Kind), B);
    Text(fmt::format("Unique {} in Sequence C", Kind), C);
  };
  // gdNucSeparateTsTv passes this test and the next one, giving six rows (three of transitions,
  // then three of transversions); gdNucTsOnly gives the first three and gdNucTvOnly the last
  // three.
  if (Component == gdNucTsOnly || Component == gdNucSeparateTsTv)
    Three("transitions", c.TransitionsA, c.TransitionsB, c.TransitionsC);
  if (Component == gdNucTvOnly || Component == gdNucSeparateTsTv)
    Three("transversions", c.TransversionsA, c.TransversionsB, c.TransversionsC);
  // The exact complement of the two tests above, so a table has either split rows or "differences"
  // rows, never both and never neither.
  if (Component != gdNucTsOnly && Component != gdNucTvOnly && Component != gdNucSeparateTsTv)
    Three("differences", c.UniqueA, c.UniqueB, c.UniqueC);
  const TStringList Note =
      RenderResultCaptionText("Tajima_Rate_Test_Template.htm", Thread.CaptionValues(), Thread.Info());
  W.AddCaptionAsWorksheet(Note, "Note");
  // Rectangles are first column, first row, last column, last row, counted from 0: {0, 0, 1, 1}
  // covers the title and the header row over both columns, {0, 0, 1, 0} the title alone.
  W.BoldCells({0, 0, 1, 1});
  W.AlignCells({0, 0, 1, 1}, aCenter, aCenter);
  W.ColorCells({0, 0, 1, 0}, 0, xlBorderBottom);
  W.MergeCells({0, 0, 1, 0}, aCenter, aCenter);
  W.AutoSizeColumns();
  Export->SetCaption(Note);
  return Export;
}

std::unique_ptr<TMatrixExport> TajimaNeutralityTestExport(const TTajimaNeutralityTestThread& Thread) {
  auto Export = std::make_unique<TTajimaNeutralityTestExport>();
  TExcelWrite& W = *Export->Workbook();
  const TTajimaNeutralityResult& R = Thread.Result();
  W.Add(fmt::format("Results From Tajima{}s Neutrality Test", "'"));
  W.WriteLine();
  // Six headers for columns 0 to 5. The values below must keep this order and number, and the
  // rectangles ending in column 5 depend on it.
  for (const char* Header : {"m", "S", "Ps", "\u0398", "\u03C0", "D"}) W.Add(Header);
  W.WriteLine();
  W.Add(static_cast<int32_t>(R.n));
  W.Add(static_cast<int32_t>(R.S));
  W.Add(static_cast<double>(R.pS));
  W.Add(static_cast<double>(R.Theta));
  W.Add(static_cast<double>(R.pi));
  // D may be undefined for the data; the text "n/c" then fills its cell, so the row still has six
  // cells.
  if (R.HasD())
    W.Add(static_cast<double>(R.D));
  else
    W.Add("n/c");
  W.WriteLine();
  W.ColorCells({0, 0, 5, 0}, 0, xlBorderBottom);
  W.BoldCells({0, 0, 5, 0});
  W.BoldItalicizeCells({0, 1, 5, 1});
  W.AlignCells({0, 1, 5, 1}, aCenter, aNone);
  W.MergeCells({0, 0, 5, 0}, aCenter, aCenter);
  const TStringList Caption =
      RenderResultCaptionText("Tajima_neutrality_test.htm", Thread.CaptionValues(), Thread.Info());
  W.AddCaptionAsWorksheet(Caption, "Caption");
  W.AutoSizeColumns();
  Export->SetCaption(Caption);
  return Export;
}

// ---- Usage ----

namespace {
// Both start as empty functions, which test false, so recording stays off until an uploader is
// installed.
TUsageUploader gUsageUploader;
TSimpleCommandUsageUploader gSimpleCommandUploader;
}  // namespace

// Replaces both uploaders together; passing an empty function switches that kind of record off.
void SetUsageUploaders(TUsageUploader Analysis, TSimpleCommandUsageUploader SimpleCommand) {
  gUsageUploader = std::move(Analysis);
  gSimpleCommandUploader = std::move(SimpleCommand);
}

void UploadUsageData(const IAnalysisSummary* Summary) {
  if (!Summary || !gUsageUploader) return;
  try {
    gUsageUploader(Summary);
  } catch (const std::exception&) {
    // A usage record never disturbs the analysis that made it.
  }
}

// Follows the same rule as UploadUsageData, but takes the command, data type and settings directly
// because there is no analysis summary to read them from.
void UploadUsageDataForSimpleCommand(const std::string& Command, TSnTokenCode DataType,
                                     const std::vector<std::string>& Settings) {
  if (!gSimpleCommandUploader) return;
  try {
    gSimpleCommandUploader(Command, DataType, Settings);
  } catch (const std::exception&) {
  }
}

}  // namespace zova

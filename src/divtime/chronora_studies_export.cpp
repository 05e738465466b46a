/*
 * Writes a look-up into a three-sheet workbook and saves it where the user chooses.
 * ExportChronoraStudies first gets an output kind and file name from the installed prompt or,
 * without one, from a save dialog. It then has WriteChronoraStudies fill the writer, saves, and
 * opens the result for display kinds.
 */
#include "divtime/chronora_studies_export.h"

#include <filesystem>

#include "common/errors.h"
#include "common/export_kinds.h"
#include "common/file_utils.h"
#include "common/string_utils.h"
#include "divtime/chronora_records.h"
#include "platform/dialogs.h"
#include "platform/document_opener.h"
#include "platform/file_dialogs.h"
#include "table_writer/excel_write.h"

namespace zova {

namespace {

// A local static is built on first use, so a prompt can be installed at any point of start-up.
TStudiesOutputPrompt& InstalledPrompt() {
  static TStudiesOutputPrompt Prompt;
  return Prompt;
}

// The plain save dialog: the format follows the filter chosen (by extension).
TExportType AskSaveWorkbook(std::string& FileName) {
  TFileDialogOptions o;
  o.Title = "Save Chronora Studies";
  o.Filter = "Excel Workbook|*.xlsx|Excel 97-2003 Workbook|*.xls|OpenDocument Spreadsheet|*.ods";
  o.FileName = FileName + ".xlsx";
  o.DefaultExt = "xlsx";
  o.OverwritePrompt = true;
  const std::string Chosen = FileDialogs().SaveFileName(o);
  // A cancelled dialog returns before FileName is changed, so the caller's proposal stays as it
  // was.
  if (Trim(Chosen).empty()) return EXnone;
  FileName = Chosen;
  const std::string Ext = UpperFileExtension(Chosen);
  if (Ext == "XLS") return EXexcelSave;
  if (Ext == "ODS") return EXodsSave;
  // Any other extension, or none, is saved as xlsx.
  return EXexcelXmlSave;
}

}  // namespace

// An empty function brings the save dialog back, since the export tests the prompt before calling
// it.
void SetChronoraStudiesPrompt(TStudiesOutputPrompt Prompt) { InstalledPrompt() = std::move(Prompt); }

// The number given to WriteLine is the sheet's position: 0 Studies, 1 Summary, 2 Taxa. A sheet
// added between them shifts the numbers after it.
void WriteChronoraStudies(const TChronoraMap& Map, TExcelWrite& Writer) {
  for (const char* h : {"Age Estimate", "No. of Trees", "Year", "First Author", "Title"}) Writer.Add(std::string(h));
  Writer.WriteLine(0);
  for (int32_t i = 0; i < Map.GetNumStudies(); ++i) {
    const TChronoraStudyData& s = *Map.GetChronoraStudyData(i);
    Writer.Add(s.AgeEstimate);
    Writer.Add(s.TreeCount);
    Writer.Add(s.PubYear);
    Writer.Add(s.FirstAuthor);
    Writer.Add(s.Title);
    Writer.WriteLine(0);
  }
  Writer.AddWorksheet("Summary");
  // Values go out as stored, so interval bounds that were never set appear as -1.
  auto Pair = [&Writer](const char* Label, const TCellValue& Value) {
    Writer.Add(std::string(Label));
    Writer.Add(Value);
    Writer.WriteLine(1);
  };
  Pair("NCBI ID", Map.ChronoraId);
  Pair("Median Time", Map.MedianTime);
  Pair("CI low", Map.MinTime);
  Pair("CI high", Map.MaxTime);
  Writer.AddWorksheet("Taxa");
  for (const char* h : {"NCBI ID", "Scientific Name", "Taxonomic Rank", "Synonym", "OTU Name"})
    Writer.Add(std::string(h));
  Writer.WriteLine(2);
  for (int32_t i = 0; i < Map.GetCount(); ++i) {
    const TChronoraTaxonData& t = *Map.GetItems(i);
    Writer.Add(t.NcbiId);
    Writer.Add(t.ChronoraName);
    Writer.Add(t.Rank);
    Writer.Add(t.Synonym);
    // The explicit blank keeps the fifth column in the row when a record has no data name.
    if (t.OtuName.empty())
      Writer.AddBlankCell();
    else
      Writer.Add(t.OtuName);
    Writer.WriteLine(2);
  }
}

// A failed save raises EZovaError with the writer's message; a cancelled prompt returns false
// before anything is written.
bool ExportChronoraStudies(const TChronoraMap& Map) {
  std::string FileName = ChronoraStudiesFileName;
  const TExportType Kind = InstalledPrompt() ? InstalledPrompt()(FileName) : AskSaveWorkbook(FileName);
  if (Kind == EXnone || Trim(FileName).empty()) return false;
  TExcelWrite Writer("Studies");
  // Has to come before the rows are added, as WriteChronoraStudies expects a writer that is
  // switched on.
  Writer.SetIsExcelOutput(true);
  WriteChronoraStudies(Map, Writer);
  const TOutputFileType Type = ExcelExportToFileType(Kind);
  // The name with the extension that belongs to the output type. Opening, the message and the
  // final check use it instead of the name as typed.
  const std::string Target = TExcelWrite::ChangeFileExtForOutputFileType(FileName, Type);
  if (!Writer.SaveFile(FileName, Type)) throw EZovaError(Writer.LastSaveError());
  if (ExportIsWorkbookDisplay(Kind)) {
    // A workbook no program here shows is still saved: the user is told where.
    try {
      DocumentOpener().OpenDocument(Target);
    } catch (const ENoApplicationError&) {
      Dialogs().ShowMessage("No program on this computer opens " + ExtractFileName(Target) +
                            ", so it could not be shown.\n\nIt was saved as\n" + Target);
    }
  }
  return std::filesystem::exists(Target);
}

}  // namespace zova

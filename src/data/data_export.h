#pragma once
// The export writer of the active sequence data set: the chosen sites of the
// selected taxa in the own format, NEXUS (PAUP 3 and PAUP 4 forms), FASTA,
// PHYLIP, or as cells of a workbook or CSV through the table writer. What is
// written comes from the export options; a few display choices (identical
// symbol, highlighting, cell colours) come from the sequence explorer's view
// state.

#include <cstdint>
#include <memory>
#include <string>

#include "common/zova_consts.h"
#include "data/data_services.h"
#include "platform/callbacks.h"

namespace zova {

class TD_InputSeqData;
class TDomainInfo;
class TExcelWrite;
class TStringList;

// The sequence explorer's display choices that the export and the data
// session read, with what a session keeps of the explorer. The explorer
// derives its view state from this class and installs it as
// VS_SeqDataExplorer; without one the writers take these defaults with the
// data set's own view state.
class TSeqExplorerView : public TSeqDataExplorerState {
 public:
  bool DispTaxaNames = true;
  bool UseIdenticalSymbol = false;
  bool DispGroupNames = false;
  bool ColorCells = false;
  // Highlighted sites; the explorer keeps at most one on and sets CurAttrDisp to match.
  bool HighlightConserved = false;
  bool HighlightVariable = false;
  bool HighlightParsimInfo = false;
  bool HighlightSingleton = false;
  bool HighlightLabelled = false;
  bool Highlight0Fold = false;
  bool Highlight2Fold = false;
  bool Highlight4Fold = false;
  // Statistics take only the highlighted sites, or all selected sites.
  bool StatsHighlightedSitesOnly = false;
  bool StatsAllSelectedSites = true;
  // Where statistics go.
  bool StatDispInXl = false;
  bool StatDispInCsv = false;
  bool StatDispInText = true;
  bool ReservedFlag20 = false;
  bool HideMotifSearchResults = false;
  bool ReservedFlag22 = false;
  // $00BBGGRR; yellow by default.
  int32_t HighlightColor = 65535;
  std::string FontName = "Courier New";
  int32_t FontCharset = 0;
  int32_t FontColor = 0;
  int32_t FontSize = 10;
  bool FontBold = false;
  bool FontItalic = false;
  bool FontUnderline = false;
  bool FontStrikeOut = false;
  std::string MotifQuery;
  std::string NameQuery;
  int32_t GridRow = 1;
  int32_t GridCol = 1;
  // The gene or domain the status bar shows; null for none.
  const TDomainInfo* StatusBarDomain = nullptr;

  // Some kind of site is highlighted.
  bool HighlightingActive() const;
  // The site holds the highlighted attribute.
  bool IsHighlighted(const TD_InputSeqData& Data, int32_t Site) const;
};

// The installed explorer's view state when it is a TSeqExplorerView (on the
// main thread), else the defaults above over Data's own view state.
TSeqExplorerView CurrentSeqExplorerView(const TD_InputSeqData& Data);

// Options of a sequence export.
class TSeqExportOptions {
 public:
  TZovaExportFormat ExportFormat = zefZova;
  bool isNucData = true;
  bool isChooseBases = false;
  bool IsRemove1stBase = false;
  bool IsRemove2ndBase = false;
  bool IsRemove3rdBase = false;
  bool IsRemove0thBase = false;
  bool IsRemoveMissData = false;
  bool IsRemoveGapData = false;
  bool IsWriteSiteNumAtEnd = false;
  bool IsWriteSiteNumAtTop = false;
  bool IsInterleaved = true;
  bool IsExportHighlightedSites = true;
  bool IsExportUnHighlightedSites = true;
  bool IsPAUP4Format = false;
  bool IsPAUP3Format = false;
  bool IsZOVAFormat = true;
  bool IsPhylipFormat = false;
  bool IsEXCELFormat = false;
  bool IsExcelXmlFormat = false;
  bool IsOdsFormat = false;
  bool IsCSVFormat = false;
  bool IsFastaFormat = false;
  bool IsCodonByCodonWriting = false;
  bool IsStandardNames = false;
  int32_t SitesPerLine = 80;
  std::string FileTitle;
  std::string FileDescription;
  // The choice of single codon positions is not applied: codons stay whole.
  bool KeepFullCodons = false;
  // Spreadsheet formats: the writer saves the workbook itself; false when the
  // caller saves it (the export thread does, on the user-interface thread).
  bool SaveSpreadsheetFile = true;

  // Stores the format and sets its flag alone (zefNexus is the PAUP 4 form;
  // zefTxt sets none); nothing when Format is the current one.
  void SetExportFormat(TZovaExportFormat Format);
  // Excel, Excel XML, ODS or CSV.
  bool IsSpreadsheetFormat() const;
  // One "label: value" line per field, for diagnostics.
  std::unique_ptr<TStringList> DebugDump() const;
};

// The display name of a format ("ZOVA", "Fasta", ...); zefNexus shares
// "Nexus (PAUP 4.0)"; "" for values beyond the enumeration.
std::string ZovaExportFormatToString(TZovaExportFormat Format);
// The format of a display name, ignoring case; raises EZovaError
// "Invalid export format: " + Text for any other text.
TZovaExportFormat StringToZovaExportFormat(const std::string& Text);

// The error text when no site passes the site selection.
inline constexpr char NoSelectedSitesMessage[] =
    "Error: There are 0 selected sites in the currently chosen data subset.\n"
    "If there is data then check your export settings for excluding gaps and ambiguous data.  This may cause there "
    "to be no valid sites.";
// The status text of the export's progress reports.
inline constexpr char ExportingStatus[] = "Exporting...";

// The workbook file type of a spreadsheet export format (CSV for the rest).
TOutputFileType SheetFileType(TZovaExportFormat Format);

// Writes the export described by Options.
// - Text layouts (own format, NEXUS, FASTA, PHYLIP): FileName is created or
//   overwritten and written line by line; true when it exists afterwards.
// - Spreadsheet layouts: the cells go into Writer (one is made, titled
//   "Sequence Data", when it is null); with SaveSpreadsheetFile the workbook is
//   saved to FileName and the result is that save's result, else true.
// Lines is emptied. Progress and cancellation go through CheckCancel (a
// worker's), else through Data's progress on the main thread; a cancelled
// export returns false and keeps what was written. Errors (no site selected
// among them) are raised with code 4523. View gives the explorer's choices
// (the installed explorer's when null: main thread only). Data is written to
// only when site attributes are pending.
bool WriteExportDataToFile(TD_InputSeqData& Data, const TSeqExportOptions& Options, const std::string& FileName,
                           TStringList* Lines, TExcelWrite* Writer, const TSeqExplorerView* View = nullptr,
                           const TCheckCancelFunc& CheckCancel = {});

}  // namespace zova

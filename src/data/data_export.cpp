/*
 * Writes the used taxa and the selected sites of a sequence data set as ZOVA, NEXUS, FASTA or
 * PHYLIP text, or as spreadsheet rows. WriteExportDataToFile picks the target, a file stream or a
 * TExcelWrite, and gives it to a TSeqExporter, whose Run fixes the layout, selects sites, collects
 * taxa, settles interleaving and then writes the header and the blocks. Each step reads fields
 * filled by earlier ones, so their order matters. Errors and a user's stop travel up as exceptions
 * to WriteExportDataToFile, which turns a stop into a plain false and reports the rest.
 */
#include "data/data_export.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "common/char_codes.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/number_format.h"
#include "common/string_list.h"
#include "common/string_utils.h"
#include "common/taxon_names.h"
#include "data/input_seq_data.h"
#include "data/own_format_writer.h"
#include "platform/main_thread.h"
#include "table_writer/excel_write.h"

namespace zova {

// ---- TSeqExplorerView ----

bool TSeqExplorerView::HighlightingActive() const {
  // True as soon as one highlight switch is on, whichever attribute is being shown. IsHighlighted
  // looks at CurAttrDisp instead, and CellColor needs both to agree before it uses the highlight
  // colour.
  return HighlightConserved || HighlightVariable || HighlightParsimInfo || HighlightSingleton || HighlightLabelled ||
         Highlight0Fold || Highlight2Fold || Highlight4Fold;
}

// Tests the site against the one attribute on display. With zovNone on display no site counts as
// highlighted, and the data set is not asked.
bool TSeqExplorerView::IsHighlighted(const TD_InputSeqData& Data, int32_t Site) const {
  return CurAttrDisp != zovNone && Data.HasAttribute(Site, CurAttrDisp);
}

// Returns a copy, so later changes in the explorer do not reach an export that has already
// started. The cast gives null when no explorer is installed or when the installed state is of
// another type, and the data set's own view state is used then.
TSeqExplorerView CurrentSeqExplorerView(const TD_InputSeqData& Data) {
  // The explorer is the main thread's; a worker's set of its own has none.
  if (MainThread().RunsAsMainThread())
    if (const auto* installed = dynamic_cast<const TSeqExplorerView*>(VS_SeqDataExplorer)) return *installed;
  TSeqExplorerView view;
  // Only the TSeqDataExplorerState part is copied from the data set; what TSeqExplorerView adds to
  // it keeps its default values.
  static_cast<TSeqDataExplorerState&>(view) = Data.ViewState();
  return view;
}

// ---- TSeqExportOptions ----

void TSeqExportOptions::SetExportFormat(TZovaExportFormat Format) {
  // Setting the same format again returns before the flags are touched, so flags changed by hand
  // survive such a call.
  if (Format == ExportFormat) return;
  ExportFormat = Format;
  // The flags are cleared together first, so that at most one is on after the switch. zefTxt
  // leaves them all off.
  IsPAUP4Format = IsPAUP3Format = IsZOVAFormat = IsPhylipFormat = IsEXCELFormat = IsExcelXmlFormat = IsOdsFormat =
      IsCSVFormat = IsFastaFormat = false;
  switch (Format) {
    case zefPaup4:
    case zefNexus:
      IsPAUP4Format = true;
      break;
    case zefPaup3:
      IsPAUP3Format = true;
      break;
    case zefZova:
      IsZOVAFormat = true;
      break;
    case zefFasta:
      IsFastaFormat = true;
      break;
    case zefPhylip:
      IsPhylipFormat = true;
      break;
    case zefExcel:
      IsEXCELFormat = true;
      break;
    case zefExcelXml:
      IsExcelXmlFormat = true;
      break;
    case zefOds:
      IsOdsFormat = true;
      break;
    case zefCsv:
      IsCSVFormat = true;
      break;
    case zefTxt:
      break;
  }
}

// Decided from ExportFormat and not from the Is...Format flags. WriteExportDataToFile uses the
// answer to choose between a TExcelWrite and a text file, so it has to agree with the formats that
// ChooseLayout maps to TLayout::Sheet.
bool TSeqExportOptions::IsSpreadsheetFormat() const {
  return ExportFormat == zefExcel || ExportFormat == zefExcelXml || ExportFormat == zefOds || ExportFormat == zefCsv;
}

// Lists option values one per line, with labels padded to 26 characters so that the colons line
// up. The caller owns the returned list.
std::unique_ptr<TStringList> TSeqExportOptions::DebugDump() const {
  auto lines = std::make_unique<TStringList>();
  auto flag = [&lines](const char* Label, bool Value) {
    lines->Add(fmt::format("{:<26}: {}", Label, Value ? "True" : "False"));
  };
  flag("isNucData", isNucData);
  flag("isChooseBases", isChooseBases);
  flag("IsRemove1stBase", IsRemove1stBase);
  flag("IsRemove2ndBase", IsRemove2ndBase);
  flag("IsRemove3rdBase", IsRemove3rdBase);
  flag("IsRemove0thBase", IsRemove0thBase);
  flag("IsRemoveMissData", IsRemoveMissData);
  flag("IsRemoveGapData", IsRemoveGapData);
  flag("IsWriteSiteNumAtEnd", IsWriteSiteNumAtEnd);
  flag("IsWriteSiteNumAtTop", IsWriteSiteNumAtTop);
  flag("IsInterleaved", IsInterleaved);
  flag("IsExportHighlightedSites", IsExportHighlightedSites);
  flag("IsExportUnHighlightedSites", IsExportUnHighlightedSites);
  flag("IsPAUP4Format", IsPAUP4Format);
  flag("IsPAUP3Format", IsPAUP3Format);
  flag("IsZOVAFormat", IsZOVAFormat);
  flag("IsPhylipFormat", IsPhylipFormat);
  flag("IsEXCELFormat", IsEXCELFormat);
  flag("IsExcelXmlFormat", IsExcelXmlFormat);
  flag("IsCSVFormat", IsCSVFormat);
  flag("IsFastaFormat", IsFastaFormat);
  flag("IsCodonByCodonWriting", IsCodonByCodonWriting);
  flag("IsStandardNames", IsStandardNames);
  lines->Add(fmt::format("{:<26}: {}", "SitesPerLine", SitesPerLine));
  lines->Add(fmt::format("{:<26}: {}", "FileTitle", FileTitle));
  lines->Add(fmt::format("{:<26}: {}", "FileDescription", FileDescription));
  lines->Add(fmt::format("{:<26}: {}", "ExportFormat", ZovaExportFormatToString(ExportFormat)));
  return lines;
}

namespace {
struct TFormatName {
  TZovaExportFormat Format;
  const char* Name;
};
// In the order the names are looked up: the first match wins, so the name
// shared by zefPaup4 and zefNexus reads as zefPaup4.
constexpr TFormatName FormatNames[] = {{zefZova, "ZOVA"},
                                       {zefFasta, "Fasta"},
                                       {zefPaup3, "Nexus (PAUP 3.0/MacClade)"},
                                       {zefPaup4, "Nexus (PAUP 4.0)"},
                                       {zefCsv, "CSV (Comma Separated Values)"},
                                       {zefExcel, "Excel Workbook (.xls all versions)"},
                                       {zefExcelXml, "Excel Workbook (.xlsx 2007+)"},
                                       {zefOds, "Open/Libre Office Workbook (.ods)"},
                                       {zefPhylip, "Phylip 3.0"},
                                       {zefTxt, "Text"},
                                       {zefNexus, "Nexus (PAUP 4.0)"}};
}  // namespace

// Gives an empty string for a value that has no entry in FormatNames, whereas the reverse lookup
// throws.
std::string ZovaExportFormatToString(TZovaExportFormat Format) {
  for (const TFormatName& f : FormatNames)
    if (f.Format == Format) return f.Name;
  return {};
}

// Compares with SameText against the full display names, so a name made by
// ZovaExportFormatToString can be read back. Text that matches no entry raises EZovaError with
// that text in the message.
TZovaExportFormat StringToZovaExportFormat(const std::string& Text) {
  for (const TFormatName& f : FormatNames)
    if (SameText(Text, f.Name)) return f.Format;
  throw EZovaError("Invalid export format: " + Text);
}

// ---- The writer ----

namespace {

// The shapes the output can take. Several export formats share one: zefPaup4 and zefNexus both
// become Paup4, and the four spreadsheet formats all become Sheet, differing only in the file type
// chosen at saving.
enum class TLayout { Zova, Paup3, Paup4, Fasta, Phylip, Sheet };

// Raised when no site passes the selection, so that the error is reported once.
struct TNoSitesSelected {};

// Holds the state of a single export. Run is meant to be called once per object, since CollectTaxa
// appends to its lists without clearing them. The data, options, view and progress check are kept
// as references and must outlive the exporter. Exactly one target, text file or sheet, should be
// set before Run, matching the export format.
class TSeqExporter {
 public:
  TSeqExporter(TD_InputSeqData& Data, const TSeqExportOptions& Options, const TSeqExplorerView& View,
               const TCheckCancelFunc& CheckCancel)
      : FData(Data), FOpt(Options), FView(View), FCheckCancel(CheckCancel) {}

  void SetTextFile(std::ostream* File) { FFile = File; }
  void SetSheet(TExcelWrite* Sheet) { FSheet = Sheet; }
  void Run();

 private:
  bool IsNexus() const { return FLayout == TLayout::Paup3 || FLayout == TLayout::Paup4; }
  bool IsText() const { return FLayout != TLayout::Sheet; }

  void ChooseLayout();
  void SelectSites();
  bool SitePassesAlone(int32_t Site) const;
  bool SitePassesWithCodon(int32_t Site) const;
  void CollectTaxa();
  void AdjustLayout();
  void WriteHeader();
  void WriteBlocks();
  // End (exclusive) of the row that starts at written site K.
  size_t RowEnd(size_t K) const;
  // End (exclusive) of the run of written sites from K that share K's gene or domain.
  size_t DomainRunEnd(size_t K) const;
  void WriteSiteNumberRows(size_t From, size_t To);
  void WriteTaxonRow(size_t Taxon, size_t From, size_t To, bool WithName, bool FirstBlock);
  void WriteLabelRow(size_t From, size_t To);
  // Appends the characters of written sites From..To-1 to FRow with the layout's
  // group blanks; Char gives the character of a site.
  template <class TCharOf>
  void AppendSites(size_t From, size_t To, TCharOf Char);
  char SiteChar(size_t Taxon, int32_t Site) const;
  TSheetColor CellColor(int32_t Site, char Ch) const;
  void EmitLine(const std::string& Line);
  void EmitSheetRow(bool Merge = false);
  void ReportProgress(int32_t Percent);

  TD_InputSeqData& FData;
  const TSeqExportOptions& FOpt;
  const TSeqExplorerView& FView;
  const TCheckCancelFunc& FCheckCancel;
  std::ostream* FFile = nullptr;
  TExcelWrite* FSheet = nullptr;

  // Set by ChooseLayout before anything else; the later steps branch on it.
  TLayout FLayout = TLayout::Zova;
  // Starts as the user's choice and may be overruled in AdjustLayout. It must be final before
  // WriteHeader, because the NEXUS header announces it.
  bool FInterleaved = true;
  bool FCodonByCodon = false;
  bool FUseIdentical = false;
  bool FHighlighting = false;
  int32_t FRowWidth = 80;
  int32_t FNameWidth = 0;
  // Digits in the highest site number of the whole data set, not of the selection, since the
  // numbers written are positions in the data set.
  int32_t FSiteNumWidth = 1;
  // Characters between blanks in a row. WriteBlocks sets it for each block, to 3 in a coding
  // domain written codon by codon and to 10 otherwise.
  int32_t FGroupSize = 10;
  int32_t FInfoSheet = 1;
  std::vector<int32_t> FSites;      // written sites, 0-based, in order
  std::vector<int32_t> FTaxa;       // display rows of the written taxa
  // Pointers borrowed from FData, so the sequences must not be moved or freed during the export.
  // FTaxa, FSeqs and FNames run in parallel: one index means the same taxon in all three.
  std::vector<const char*> FSeqs;   // their characters
  std::vector<std::string> FNames;  // their name fields (not yet fitted)
  // Counts the unused rows too, because sequential progress is measured by display row.
  int32_t FNoOfDispRows = 0;
  std::string FRow;  // the row being built, allocated once
};

// Settles what depends on the options and the data set alone. It comes first in Run since
// CollectTaxa and AdjustLayout need the layout and the row width.
void TSeqExporter::ChooseLayout() {
  switch (FOpt.ExportFormat) {
    case zefZova:
      FLayout = TLayout::Zova;
      break;
    case zefPaup3:
      FLayout = TLayout::Paup3;
      break;
    case zefPaup4:
    case zefNexus:
      FLayout = TLayout::Paup4;
      break;
    case zefFasta:
      FLayout = TLayout::Fasta;
      break;
    case zefPhylip:
      FLayout = TLayout::Phylip;
      break;
    case zefExcel:
    case zefExcelXml:
    case zefOds:
    case zefCsv:
      FLayout = TLayout::Sheet;
      break;
    case zefTxt:
      throw EZovaError("The plain text export format has no sequence layout");
  }
  // Codon grouping needs coding nucleotide data shown as nucleotides; while the translation is
  // shown a site is an amino acid and has no codon positions to group by.
  FCodonByCodon =
      FOpt.IsCodonByCodonWriting && FData.GetIsNuc() && FData.GetIsCoding() && !FData.IsShowingTranslation();
  // FASTA has no identical symbol, and current PHYLIP readers refuse one.
  FUseIdentical = FView.UseIdenticalSymbol && FLayout != TLayout::Fasta && FLayout != TLayout::Phylip;
  FHighlighting = FView.HighlightingActive();
  // A width of zero or less falls back to 80.
  FRowWidth = FOpt.SitesPerLine > 0 ? FOpt.SitesPerLine : 80;
  // Rounds the width down to whole codons so that a full row of complete codons does not split
  // one: 80 becomes 80 - 2 = 78. The lower bound of 3 keeps a width of 1 or 2 from becoming 0,
  // which would make the row loop in WriteBlocks stand still.
  if (FCodonByCodon) FRowWidth = std::max(3, FRowWidth - FRowWidth % 3);
  FInterleaved = FOpt.IsInterleaved;
}

// Judges a site by itself, the way used when KeepFullCodons is off. The filters add up: a site
// that fails any one of them is left out.
bool TSeqExporter::SitePassesAlone(int32_t Site) const {
  if (FOpt.isChooseBases) {
    const TSiteAttr& attr = FData.GetSiteAttr(Site);
    if ((FOpt.IsRemove1stBase && attr.Contains(zov1stBase)) || (FOpt.IsRemove2ndBase && attr.Contains(zov2ndBase)) ||
        (FOpt.IsRemove3rdBase && attr.Contains(zov3rdBase)) || (FOpt.IsRemove0thBase && attr.Contains(zov0thBase)))
      return false;
  }
  if (FOpt.IsRemoveGapData && FData.HasAttribute(Site, zovGap)) return false;
  if (FOpt.IsRemoveMissData && FData.HasAttribute(Site, zovMissing)) return false;
  // The two highlight options filter only when they differ. Both on or both off means that
  // highlighted and plain sites are exported alike.
  if (FOpt.IsExportHighlightedSites != FOpt.IsExportUnHighlightedSites) {
    const bool highlighted = FData.HasAttribute(Site, FView.CurAttrDisp);
    if (FOpt.IsExportHighlightedSites != highlighted) return false;
  }
  return true;
}

// Judges a site by its whole codon, so that the three sites of a codon get the same answer. Only
// the highlight choice is weighed here, and when the two highlight options are equal each site
// passes.
bool TSeqExporter::SitePassesWithCodon(int32_t Site) const {
  if (FOpt.IsExportHighlightedSites == FOpt.IsExportUnHighlightedSites) return true;
  int32_t first = -1;
  // Finds the codon's first site from the position attribute, taking the codon to be three
  // neighbouring sites. Site 4 marked as second base gives first = 3, so sites 3 to 5 are
  // examined.
  if (FData.HasAttribute(Site, zov1stBase))
    first = Site;
  else if (FData.HasAttribute(Site, zov2ndBase))
    first = Site - 1;
  else if (FData.HasAttribute(Site, zov3rdBase))
    first = Site - 2;
  // Rejects sites without a codon position, for which first is still -1, and codons that run over
  // either end of the data. With 10 sites, a first base at site 9 would need site 11 and is
  // dropped.
  if (first < 0 || first + 2 >= FData.GetNoOfSites()) return false;
  bool anyHighlighted = false;
  bool anyPlain = false;
  for (int32_t s = first; s <= first + 2; ++s) {
    if (FData.HasAttribute(s, FView.CurAttrDisp))
      anyHighlighted = true;
    else
      anyPlain = true;
  }
  // One matching site is enough to keep the codon. A codon with one highlighted and two plain
  // sites therefore passes when only highlighted sites are wanted and also when only plain ones
  // are.
  return FOpt.IsExportHighlightedSites ? anyHighlighted : anyPlain;
}

// Fills FSites in ascending order. An empty selection throws, so the later steps may rely on at
// least one site; AdjustLayout reads FSites.front() without a check.
void TSeqExporter::SelectSites() {
  const int32_t noOfSites = FData.GetNoOfSites();
  FSites.clear();
  FSites.reserve(static_cast<size_t>(std::max(noOfSites, 0)));
  for (int32_t s = 0; s < noOfSites; ++s) {
    // Applies in both modes, so an unused site stays out even when the rest of its codon is kept.
    if (!FData.GetSiteUsed(s)) continue;
    if (FOpt.KeepFullCodons ? SitePassesWithCodon(s) : SitePassesAlone(s)) FSites.push_back(s);
  }
  if (FSites.empty()) throw TNoSitesSelected{};
  // For 120 sites this is 3, enough for any site number from 1 to 120.
  FSiteNumWidth = static_cast<int32_t>(std::to_string(std::max(noOfSites, 1)).size());
}

// Gathers the used taxa in display order, with their characters and finished names, then derives
// the width of the name field from the layout.
void TSeqExporter::CollectTaxa() {
  const TLongintList* disp = FData.GetDispTaxaList();
  FNoOfDispRows = disp ? disp->Count() : 0;
  // Only the own format and the spreadsheet carry a taxon's geographical label, added to the name
  // as a command string.
  const bool withLabels = FLayout == TLayout::Zova || FLayout == TLayout::Sheet;
  for (int32_t row = 0; row < FNoOfDispRows; ++row) {
    if (!FData.GetSeqUsed(row)) continue;
    const char* seq = FData.GetSequence(row);
    if (!seq) throw EZovaError(fmt::format("Taxon {} has no sequence data", FData.GetTaxaName(row)));
    // Standard names are numbered by display row, not by written taxon: with row 1 unused, the
    // names run TX0, TX2.
    std::string name = FOpt.IsStandardNames ? fmt::format("TX{}", row) : FData.GetTaxaName(row);
    if (withLabels) {
      // The label is added before the name is converted, so the conversion sees the combined text,
      // and the longest-name count below includes it.
      const TGeographicalInfo* geo = FData.GetGeographicalInfo(row);
      if (geo && geo->LabelNeedsCommandString()) name += geo->ZovFileCommandString();
    }
    name = OtuNameToZovaStr(name);
    if (FLayout == TLayout::Paup4) name = Paup4SafeName(name);
    FTaxa.push_back(row);
    FSeqs.push_back(seq);
    FNames.push_back(std::move(name));
  }
  int32_t longest = 0;
  for (const std::string& name : FNames) longest = std::max(longest, static_cast<int32_t>(name.size()));
  // NEXUS name fields are capped at 32 characters and PHYLIP's are fixed at 10. FNames keeps the
  // full names; they are cut or padded only when a row is written. A sheet has a cell of its own
  // for the name and needs no width.
  switch (FLayout) {
    case TLayout::Zova:
      FNameWidth = longest;
      break;
    case TLayout::Fasta:
      FNameWidth = longest + 1;
      break;
    case TLayout::Paup3:
    case TLayout::Paup4:
      FNameWidth = std::min(longest, 32);
      break;
    case TLayout::Phylip:
      FNameWidth = 10;
      break;
    case TLayout::Sheet:
      FNameWidth = 0;
      break;
  }
}

// Overrules the interleaving option where the sites or the layout require it. The order counts:
// the short-row rule may switch interleaving off, and the domain rule below may switch it on
// again.
void TSeqExporter::AdjustLayout() {
  const size_t m = FSites.size();
  // When all sites fit in one row with room to spare, interleaving brings nothing: a width of 80
  // with 60 sites becomes sequential. The own format and the spreadsheet keep the user's choice.
  if (static_cast<size_t>(FRowWidth) > m && FLayout != TLayout::Zova && FLayout != TLayout::Sheet) FInterleaved = false;
  // A FASTA record is one header line and its characters; a header line
  // cannot carry characters, so FASTA is always sequential.
  if (FLayout == TLayout::Fasta) {
    FInterleaved = false;
    return;
  }
  // Blocks begin where the gene or domain changes. The own format, NEXUS and
  // PHYLIP repeat the taxa once per block, which only their interleaved form
  // allows, so several genes or domains make them interleaved.
  if (FLayout == TLayout::Zova || IsNexus() || FLayout == TLayout::Phylip) {
    // Domains are told apart by the address of their mark. Sites outside any domain have a null
    // mark, so a mix of marked and unmarked sites counts as a change too.
    const TDomainInfo* first = FData.GetDomainMark(FSites.front());
    for (int32_t s : FSites)
      if (FData.GetDomainMark(s) != first) {
        FInterleaved = true;
        break;
      }
  }
}

// Checks the stream after each line, so a write error that the stream shows stops the export at
// once with EFileError instead of letting it run to the end.
void TSeqExporter::EmitLine(const std::string& Line) {
  if (!FFile) return;
  FFile->write(Line.data(), static_cast<std::streamsize>(Line.size()));
  FFile->put('\n');
  if (!*FFile) throw EFileError("Unable to write the export file");
}

// Closes the row made of the cells added so far and sends it to worksheet 0. Merge is set only for
// the domain heading, a single long text.
void TSeqExporter::EmitSheetRow(bool Merge) { FSheet->WriteLine(0, 'A', "", Merge); }

// Uses the caller's check when there is one, otherwise the data set's own progress. A request to
// stop becomes an EAbort, which unwinds through the writer and ends as a false result in
// WriteExportDataToFile.
void TSeqExporter::ReportProgress(int32_t Percent) {
  const bool stop =
      FCheckCancel ? FCheckCancel(Percent, ExportingStatus) : FData.DoProgressCheckCancel(Percent, ExportingStatus);
  if (stop) throw EAbort("Aborting sequence data export");
}

// Writes what comes before the first block. It needs the final counts, names and interleaving, so
// it runs after AdjustLayout.
void TSeqExporter::WriteHeader() {
  const int32_t n = static_cast<int32_t>(FTaxa.size());
  const int32_t m = static_cast<int32_t>(FSites.size());
  // Left empty unless codons are written one by one, so the format statement gets a code table
  // name only in that case.
  const std::string codeTable = FCodonByCodon ? FData.GetCodeName() : std::string();
  const char iden = FData.GetIdenSym();
  const char miss = FData.GetMissSym();
  const char gap = FData.GetGapSym();
  switch (FLayout) {
    case TLayout::Zova: {
      EmitLine(ZovaFileHeader);
      EmitLine(ZovaTitleStatement(FOpt.FileTitle));
      if (!FOpt.FileDescription.empty()) EmitLine(ZovaDescriptionStatement(FOpt.FileDescription));
      for (const std::string& line : ZovaSequenceFormatStatement(FOpt.isNucData, codeTable, n, m, iden, miss, gap))
        EmitLine(line);
      EmitLine("");
      break;
    }
    case TLayout::Paup3:
    case TLayout::Paup4: {
      EmitLine("#NEXUS");
      EmitLine("[ Title " + FOpt.FileTitle + "]");
      if (!FOpt.FileDescription.empty()) EmitLine("[Description " + FOpt.FileDescription + "]");
      std::string format = fmt::format("format missing={} gap={} matchchar={}", miss, gap, iden);
      format += FOpt.isNucData ? " datatype=nucleotide" : " datatype=protein";
      if (FInterleaved) format += " interleave=yes";
      format += ';';
      // PAUP 3 declares taxa and characters in one data block. PAUP 4 lists the taxon labels in a
      // block of their own, fitted to the same width as in the matrix rows so that both spellings
      // agree.
      if (FLayout == TLayout::Paup3) {
        EmitLine("begin data;");
        EmitLine(fmt::format("   dimensions ntax={} nchar={};", n, m));
        EmitLine("   " + format);
      } else {
        EmitLine("begin taxa;");
        EmitLine(fmt::format("   dimensions ntax= {};", n));
        EmitLine("   taxlabels");
        for (const std::string& name : FNames) EmitLine("      " + FitNameField(name, FNameWidth));
        EmitLine(";");
        EmitLine("end;");
        EmitLine("begin characters;");
        EmitLine(fmt::format("   dimensions nchar= {};", m));
        EmitLine("   " + format);
      }
      EmitLine("   matrix");
      break;
    }
    case TLayout::Phylip:
      EmitLine(fmt::format("{} {}", n, m));
      break;
    case TLayout::Fasta:
      break;
    case TLayout::Sheet: {
      FInfoSheet = FSheet->AddWorksheet("Info");
      // A negative index from AddWorksheet falls back to sheet 1, the one after the data sheet 0.
      if (FInfoSheet < 0) FInfoSheet = 1;
      FSheet->WriteKeyPair("Title", FOpt.FileTitle, FInfoSheet);
      if (!FOpt.FileDescription.empty()) FSheet->WriteKeyPair("Description", FOpt.FileDescription, FInfoSheet);
      FSheet->WriteLine(TCellValue("Format"), FInfoSheet);
      FSheet->WriteKeyPair("DataType", FOpt.isNucData ? "Nucleotide" : "Protein", FInfoSheet);
      if (FCodonByCodon) FSheet->WriteKeyPair("CodeTable", OtuNameToZovaStr(codeTable), FInfoSheet);
      FSheet->WriteLine(TCellValue(n), FInfoSheet);
      FSheet->WriteKeyPair("Number Sites", m, FInfoSheet);
      FSheet->WriteKeyPair("Identical", iden, FInfoSheet);
      FSheet->WriteKeyPair("Missing", miss, FInfoSheet);
      FSheet->WriteKeyPair("Indel", gap, FInfoSheet);
      break;
    }
  }
}

// A row ends at the row width or where the domain changes, whichever comes first. With a width of
// 80 and a new domain at written site 50, the rows are 0 to 49 and then 50 to 129. The result is
// at least K + 1, so the loop in WriteBlocks moves on; K must be below the number of written
// sites.
size_t TSeqExporter::RowEnd(size_t K) const {
  const size_t m = FSites.size();
  const size_t limit = std::min(m, K + static_cast<size_t>(FRowWidth));
  if (FLayout == TLayout::Fasta) return limit;
  const TDomainInfo* domain = FData.GetDomainMark(FSites[K]);
  size_t end = K + 1;
  while (end < limit && FData.GetDomainMark(FSites[end]) == domain) ++end;
  return end;
}

// The same search without the width limit, for sequential output, where a taxon's whole run is
// written before the next taxon starts.
size_t TSeqExporter::DomainRunEnd(size_t K) const {
  const size_t m = FSites.size();
  if (FLayout == TLayout::Fasta) return m;
  const TDomainInfo* domain = FData.GetDomainMark(FSites[K]);
  size_t end = K + 1;
  while (end < m && FData.GetDomainMark(FSites[end]) == domain) ++end;
  return end;
}

// The reference is the first written taxon, which need not be display row 0, and it is itself
// written in full. The symbol is used only on an exact match: 'a' under 'A' stays 'a'.
char TSeqExporter::SiteChar(size_t Taxon, int32_t Site) const {
  const char c = FSeqs[Taxon][Site];
  if (!FUseIdentical || Taxon == 0) return c;
  const char ref = FSeqs[0][Site];
  // Where the reference has a gap or a missing symbol there is no base to be identical to, so the
  // taxon's own character is written.
  if (UpperChar(ref) == UpperChar(FData.GetGapSym()) || UpperChar(ref) == UpperChar(FData.GetMissSym())) return c;
  return ref == c ? FData.GetIdenSym() : c;
}

// Taxon, site-number and label rows are built by this one routine so that their blanks fall in the
// same columns.
template <class TCharOf>
void TSeqExporter::AppendSites(size_t From, size_t To, TCharOf Char) {
  // Blanks separate groups; none follows the last site of a row.
  int32_t count = 0;
  // NEXUS rows get no group blanks, but the count is still reset as in the other layouts.
  const bool nexus = IsNexus();
  for (size_t k = From; k < To; ++k) {
    const int32_t site = FSites[k];
    FRow += Char(site);
    ++count;
    bool blank = false;
    if (FLayout == TLayout::Phylip) {
      // PHYLIP groups strictly by ten within the row, whatever the codons, and does not reset the
      // count. A row of 20 sites gets one blank, after the tenth.
      blank = count % 10 == 0;
    } else if (FCodonByCodon && FData.HasAttribute(site, zov3rdBase)) {
      // A third base closes its codon even if fewer than three of its sites were selected, so the
      // next group starts on a codon boundary.
      blank = !nexus;
      count = 0;
    } else if (count == FGroupSize) {
      blank = !nexus && FLayout != TLayout::Fasta;
      count = 0;
    }
    if (blank && k + 1 < To) FRow += ' ';
  }
}

// Highlighting takes precedence over character colours. While it is active, sites that are not
// highlighted stay white even when cell colouring is on.
TSheetColor TSeqExporter::CellColor(int32_t Site, char Ch) const {
  if (FHighlighting && FView.IsHighlighted(FData, Site)) return static_cast<TSheetColor>(FView.HighlightColor);
  if (FView.ColorCells && !FHighlighting) return GetCellColor(Ch);
  return TExcelWrite::White;
}

void TSeqExporter::WriteSiteNumberRows(size_t From, size_t To) {
  // Plain PHYLIP has no comments, so site numbers above the rows would be
  // read as taxa.
  if (!FOpt.IsWriteSiteNumAtTop || !FInterleaved || FLayout == TLayout::Phylip) return;
  // Writes the numbers downwards, one digit per row: with a width of 3, site 105 puts 1, 0 and 5
  // in three successive rows. Numbers are 1-based, hence Site + 1.
  for (int32_t digit = 0; digit < FSiteNumWidth; ++digit) {
    auto digitOf = [this, digit](int32_t Site) {
      return IntToStrWidth(Site + 1, FSiteNumWidth)[static_cast<size_t>(digit)];
    };
    if (FLayout == TLayout::Sheet) {
      bool any = false;
      for (size_t k = From; k < To; ++k) any = any || digitOf(FSites[k]) != ' ';
      // A row in which no site has a digit is left out rather than written blank; text rows are
      // tested the same way below.
      if (!any) continue;
      // Stands above the name column, so that the digits line up with the character cells.
      FSheet->AddBlankCell(TExcelWrite::White);
      for (size_t k = From; k < To; ++k) {
        const char ch = digitOf(FSites[k]);
        if (ch == ' ')
          FSheet->AddBlankCell(TExcelWrite::White);
        else
          FSheet->Add(TCellValue(ch));
      }
      EmitSheetRow();
      continue;
    }
    FRow.clear();
    // The opening bracket takes one column. NEXUS rows have the name and a blank before the
    // characters, and the own format a '#' as well, hence one more blank there.
    FRow.append(static_cast<size_t>(IsNexus() ? FNameWidth : FNameWidth + 1), ' ');
    AppendSites(From, To, digitOf);
    if (FRow.find_first_not_of(' ') == std::string::npos) continue;
    EmitLine("[" + FRow + "]");
  }
}

// Writes one row of a taxon, with its name when interleaved and without it when WriteBlocks has
// already put the name on a line of its own. From must be below To, since the site number at the
// end is taken from the last site.
void TSeqExporter::WriteTaxonRow(size_t Taxon, size_t From, size_t To, bool WithName, bool FirstBlock) {
  auto charOf = [this, Taxon](int32_t Site) { return SiteChar(Taxon, Site); };
  const bool numberAtEnd = FInterleaved && FLayout != TLayout::Phylip && FOpt.IsWriteSiteNumAtEnd;
  if (FLayout == TLayout::Sheet) {
    if (WithName) FSheet->Add(TCellValue(FNames[Taxon]));
    for (size_t k = From; k < To; ++k) {
      const char ch = charOf(FSites[k]);
      FSheet->Add(TCellValue(ch), CellColor(FSites[k], ch));
    }
    if (numberAtEnd) FSheet->Add(TCellValue(FSites[To - 1] + 1));
    EmitSheetRow();
    return;
  }
  FRow.clear();
  if (WithName) {
    if (FLayout == TLayout::Zova) FRow += '#';
    // PHYLIP names appear only in the first interleaved block; later blocks have ten blanks in
    // their place. No separator follows the field, because the characters start right after its
    // tenth column.
    if (FLayout == TLayout::Phylip && !FirstBlock)
      FRow.append(10, ' ');
    else
      FRow += FitNameField(FNames[Taxon], FNameWidth);
    if (FLayout == TLayout::Zova || IsNexus()) FRow += ' ';
  }
  AppendSites(From, To, charOf);
  if (numberAtEnd) FRow += " [" + IntToStrWidth(FSites[To - 1] + 1, FSiteNumWidth) + "]";
  EmitLine(FRow);
}

// Adds the site labels below a block's taxa, with the same grouping as the rows above.
void TSeqExporter::WriteLabelRow(size_t From, size_t To) {
  if (!FData.HasSiteLabels() || (FLayout != TLayout::Zova && FLayout != TLayout::Sheet)) return;
  auto labelOf = [this](int32_t Site) { return FData.GetSiteLabel(Site); };
  if (FLayout == TLayout::Sheet) {
    FSheet->Add(TCellValue("!Label"));
    for (size_t k = From; k < To; ++k) {
      const char ch = labelOf(FSites[k]);
      FSheet->Add(TCellValue(ch), CellColor(FSites[k], ch));
    }
    EmitSheetRow();
    return;
  }
  FRow = ZovaLabelStatementPrefix(FNameWidth);
  AppendSites(From, To, labelOf);
  while (!FRow.empty() && FRow.back() == ' ') FRow.pop_back();
  FRow += ';';
  EmitLine(FRow);
}

// Walks through the written sites block by block. An interleaved block is one row per taxon; a
// sequential one holds all rows of each taxon over a whole domain run. AdjustLayout has made sure
// that the own format, NEXUS and PHYLIP have just one block when sequential.
void TSeqExporter::WriteBlocks() {
  const size_t m = FSites.size();
  const size_t n = FTaxa.size();
  const TDomainInfo* previous = nullptr;
  bool firstBlock = true;
  size_t k = 0;
  while (k < m) {
    const TDomainInfo* domain = FData.GetDomainMark(FSites[k]);
    const size_t blockEnd = FInterleaved ? RowEnd(k) : DomainRunEnd(k);

    // Written on passing from a domain to sites that have none. A direct change to another domain
    // writes only the new domain's statement.
    if (!domain && previous && FLayout != TLayout::Fasta) {
      if (FLayout == TLayout::Sheet) {
        FSheet->Add(TCellValue("domain"));
        FSheet->Add(TCellValue(previous->Name));
        FSheet->Add(TCellValue("Property"));
        FSheet->Add(TCellValue("domainend"));
        EmitSheetRow();
      } else if (FLayout == TLayout::Zova) {
        EmitLine(ZovaDomainEndStatement(*previous));
      } else if (IsNexus()) {
        EmitLine("[" + ZovaDomainEndStatement(*previous) + "]");
      }
    }
    // PHYLIP readers take the line after the counts as the first row.
    if (IsText() && FLayout != TLayout::Fasta && !(FLayout == TLayout::Phylip && firstBlock)) EmitLine("");
    const bool codingDomain = domain && domain->IsCoding && FCodonByCodon;
    // Compared with the previous block's domain, so a domain that spans several interleaved rows
    // is announced once.
    if (domain && domain != previous && FLayout != TLayout::Fasta && FLayout != TLayout::Phylip) {
      if (FLayout == TLayout::Sheet) {
        std::string text = "Domain: " + domain->Name + "  ";
        if (!domain->GeneName.empty()) text += "Gene: " + domain->GeneName + "  ";
        // CodonStart is counted from 0 and shown from 1.
        if (codingDomain) text += fmt::format("Coding Codon Start: {}", domain->CodonStart + 1);
        FSheet->Add(TCellValue(text));
        EmitSheetRow(true);
      } else {
        const std::string statement = ZovaDomainStatement(*domain, codingDomain);
        EmitLine(FLayout == TLayout::Zova ? statement : "[" + statement + "]");
      }
    }
    FGroupSize = codingDomain ? 3 : 10;

    for (size_t t = 0; t < n; ++t) {
      if (FInterleaved) {
        if (t == 0) WriteSiteNumberRows(k, blockEnd);
        WriteTaxonRow(t, k, blockEnd, true, firstBlock);
        // Rounded percentage of the sites written before this block: k = 50 of m = 120 gives (5000
        // + 60) / 120 = 42. The 64-bit arithmetic keeps k * 100 from overflowing.
        ReportProgress(static_cast<int32_t>((static_cast<int64_t>(k) * 100 + static_cast<int64_t>(m) / 2) /
                                            static_cast<int64_t>(m)));
      } else {
        if (FLayout == TLayout::Sheet) {
          FSheet->Add(TCellValue(FNames[t]));
          EmitSheetRow();
        } else {
          std::string nameRow = FLayout == TLayout::Zova ? "#" : (FLayout == TLayout::Fasta ? ">" : "");
          nameRow += FitNameField(FNames[t], FNameWidth);
          EmitLine(nameRow);
        }
        for (size_t line = k; line < blockEnd;) {
          const size_t lineEnd = std::min(blockEnd, line + static_cast<size_t>(FRowWidth));
          WriteTaxonRow(t, line, lineEnd, false, firstBlock);
          line = lineEnd;
        }
        // Progress here follows the taxon's display row: row 4 of 10 gives (500 + 5) / 10 = 50.
        const int64_t position = static_cast<int64_t>(FTaxa[t]) + 1;
        const int64_t rows = std::max<int64_t>(FNoOfDispRows, 1);
        ReportProgress(static_cast<int32_t>((position * 100 + rows / 2) / rows));
      }
    }
    WriteLabelRow(k, blockEnd);
    if (FLayout == TLayout::Sheet) FSheet->NewLine(0);
    previous = domain;
    firstBlock = false;
    k = blockEnd;
  }
  // The matrix is closed with a semicolon before the block itself ends.
  if (IsNexus()) {
    EmitLine(";");
    EmitLine("end;");
  }
}

void TSeqExporter::Run() {
  ChooseLayout();
  // The filters read attributes that may still be pending. Only then is the
  // set written to: a worker's launcher has brought them up to date.
  if (!FData.GetJobsPending().Empty()) FData.UpdateSiteAttrArray(false);
  // Throws when nothing is selected, before a header has been written.
  SelectSites();
  CollectTaxa();
  AdjustLayout();
  // Room for the longest row: every site, a blank per codon or group, the
  // name field and a site number.
  const size_t sites = static_cast<size_t>(std::max(FData.GetNoOfSites(), FRowWidth));
  FRow.reserve(sites + sites / 3 + sites / 10 + static_cast<size_t>(FNameWidth + FSiteNumWidth) + 16);
  WriteHeader();
  WriteBlocks();
}

}  // namespace

// Meant for spreadsheet formats only; anything not named here is saved as CSV.
TOutputFileType SheetFileType(TZovaExportFormat Format) {
  switch (Format) {
    case zefExcel:
      return ExportExcel;
    case zefExcelXml:
      return ExportExelXML;
    case zefOds:
      return ExportODS;
    default:
      return ExportCSV;
  }
}

// Returns true when the export was written. A stop by the user gives false without a message, and
// other failures go to RaiseErrorMessage. Lines, if given, is emptied at the start, even when the
// export then fails.
bool WriteExportDataToFile(TD_InputSeqData& Data, const TSeqExportOptions& Options, const std::string& FileName,
                           TStringList* Lines, TExcelWrite* Writer, const TSeqExplorerView* View,
                           const TCheckCancelFunc& CheckCancel) {
  if (Lines) Lines->Clear();
  // A local copy that outlives the exporter, which keeps only a reference to it.
  const TSeqExplorerView view = View ? *View : CurrentSeqExplorerView(Data);
  std::unique_ptr<TExcelWrite> ownWriter;
  bool result = false;
  try {
    TSeqExporter exporter(Data, Options, view, CheckCancel);
    if (Options.IsSpreadsheetFormat()) {
      // A caller that passes its own Writer keeps it and finds the rows in it afterwards;
      // otherwise a writer is made that lives only as long as this call.
      if (!Writer) {
        ownWriter = std::make_unique<TExcelWrite>(nullptr, "Sequence Data");
        Writer = ownWriter.get();
      }
      Writer->SetIsExcelOutput(true);
      exporter.SetSheet(Writer);
      exporter.Run();
      // With SaveSpreadsheetFile off, no file is written and filling the writer already counts as
      // success.
      result =
          Options.SaveSpreadsheetFile ? Writer->SaveFile(FileName, SheetFileType(Options.ExportFormat), true) : true;
    } else {
      // A stopped or failed export leaves a file of that name as it was.
      WriteFileReplacing(FileName, [&](std::ostream& file) {
        exporter.SetTextFile(&file);
        exporter.Run();
      });
      result = std::filesystem::exists(FileName);
    }
  } catch (const TNoSitesSelected&) {
    RaiseErrorMessage(HC_Unexpected_Error, NoSelectedSitesMessage);
  } catch (const EAbort&) {
    // The user stopped the export: nothing is reported, and a file of that name is as it was.
    result = false;
  } catch (const std::exception& E) {
    RaiseErrorMessage(HC_Unexpected_Error, UserErrorText(E));
  }
  return result;
}

}  // namespace zova

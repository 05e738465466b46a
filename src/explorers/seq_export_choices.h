#pragma once
// The rules of the sequence export options dialog (TSeqDataExportOptionsDlg)
// without its widgets, and the small facts of a sequence export's
// destination: each format's file extension and save-dialog filter.
//
// TSeqExportDlgState holds what the dialog's controls hold (list entries as
// 0-based indexes, the description as its lines), applies the rules between
// the controls, answers the dialog's queries and fills a TSeqExportOptions.
// The Qt dialog copies its controls into it and back. Nothing here raises.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/zova_consts.h"

namespace zova {

class TSeqExportOptions;

// The entries of the dialog's lists.
inline constexpr const char* SeqExportFormatItems[] = {"ZOVA",       "Nexus (PAUP 4.0)", "Nexus (PAUP 3.0/MacClade)",
                                                       "PHYLIP 3.0", "Excel Workbook",   "CSV (Excel Importable)",
                                                       "Fasta"};
inline constexpr const char* SeqExportSiteNumItems[] = {"None", "For each site", "At the end of line"};
inline constexpr const char* SeqExportMissingGapItems[] = {
    "Include sites with missing/ambiguous data and gaps", "Exclude sites with missing/ambiguous data and gaps",
    "Exclude sites with missing/ambiguous data only", "Exclude sites with alignment gaps only"};
inline constexpr const char* SeqExportSitesItems[] = {"All sites", "Only highlighted sites",
                                                      "Only unhighlighted sites"};
inline constexpr int32_t SeqExportExcelFormatIndex = 4;
inline constexpr int32_t SeqExportFastaFormatIndex = 6;
inline constexpr int32_t SeqExportExcelSitesPerLineMax = 250;
inline constexpr int32_t SeqExportSitesPerLineMax = 50000000;
inline constexpr int32_t SeqExportSitesPerLineLimit = 500000000;
inline constexpr char MsgSiteNumbersNeedInterleaving[] =
    "You need to select interleaved output if you want to write the site numbers on top.";
inline constexpr int32_t SeqExportOptionsHelpContext = 3501;

class TSeqExportDlgState {
 public:
  // ---- Set by the caller before the dialog shows ----
  bool IsNucData = true;
  bool HasHighlightedSites = false;
  // Coding nucleotide data shown untranslated: the codon-position boxes are enabled.
  void SetIsChooseBases(bool Value) { FIsChooseBases = Value; }
  bool IsChooseBases() const { return FIsChooseBases; }
  // The title box holds the text trimmed.
  void SetFileTitle(const std::string& Text);
  std::string GetFileTitle() const;
  // The description memo: one line, the text trimmed.
  void SetFileDescription(const std::string& Text);
  // Right-trims every memo line in place and joins the non-empty ones, each
  // after one blank.
  std::string GetFileDescription();

  // ---- The controls ----
  std::string Title;
  std::vector<std::string> DescriptionLines;
  int32_t FormatIndex = 0;  // -1: nothing selected
  int32_t SiteNumIndex = 0;
  int32_t MissingGapIndex = 0;
  int32_t SitesIndex = 0;
  int32_t SitesPerLine = 80;
  int32_t SitesPerLineMax = SeqExportSitesPerLineLimit;
  bool Interleaved = false;
  bool InterleavedEnabled = true;
  bool Noncoding = true;
  bool Pos1st = true;
  bool Pos2nd = true;
  bool Pos3rd = true;
  bool KeepFullCodonsBox = false;

  // ---- Rules between the controls ----
  // A new format: Fasta is never interleaved; the workbook always is, with
  // at most 250 sites per line; other formats allow 50,000,000.
  void FormatChanged();
  // Interleaving switched off: site numbers on top become numbers at the ends.
  void InterleavedChanged();
  // Site numbers on top need interleaving: otherwise they become numbers at
  // the ends and the returned message says why ("" when nothing changed).
  std::string SiteNumChanged();
  void ForceZovaFormat() { FormatIndex = 0; }
  void ForceExcelFormat() { FormatIndex = SeqExportExcelFormatIndex; }
  void ForceCsvFormat() { FormatIndex = 5; }

  // ---- Queries ----
  bool IsZOVAFormat() const { return FormatIndex == 0; }
  bool IsPAUP4Format() const { return FormatIndex == 1; }
  bool IsPAUP3Format() const { return FormatIndex == 2; }
  bool IsPhylipFormat() const { return FormatIndex == 3; }
  bool IsEXCELFormat() const { return FormatIndex == SeqExportExcelFormatIndex; }
  bool IsCSVFormat() const { return FormatIndex == 5; }
  bool IsFastaFormat() const { return FormatIndex == SeqExportFastaFormatIndex; }
  bool IsInterleaved() const { return Interleaved; }
  bool IsWriteSiteNumAtTop() const { return SiteNumIndex == 1; }
  bool IsWriteSiteNumAtEnd() const { return SiteNumIndex == 2; }
  bool IsRemove1stBase() const { return FIsChooseBases && !Pos1st; }
  bool IsRemove2ndBase() const { return FIsChooseBases && !Pos2nd; }
  bool IsRemove3rdBase() const { return FIsChooseBases && !Pos3rd; }
  bool IsRemove0thBase() const { return FIsChooseBases && !Noncoding; }
  bool IsRemoveMissData() const { return MissingGapIndex != 0 && MissingGapIndex != 3; }
  bool IsRemoveGapData() const { return MissingGapIndex != 0 && MissingGapIndex != 2; }
  bool IsExportAllSites() const { return !(HasHighlightedSites && SitesIndex != 0); }
  bool IsExportHighlightedSites() const { return !HasHighlightedSites || SitesIndex == 1; }
  bool IsExportUnHighlightedSites() const { return !HasHighlightedSites || SitesIndex == 2; }
  bool IsCodonByCodonWriting() const;
  // The format of the selected entry (zefZova when none is selected).
  TZovaExportFormat SelectedFormat() const;

  // A new options object filled from the controls; the caller owns it.
  std::unique_ptr<TSeqExportOptions> ExportOptions();

 private:
  bool FIsChooseBases = false;
};

// The window's form of the codon-by-codon rule: protein-coding nucleotides
// shown untranslated, no codon position removed, and all sites exported
// while a highlight is current.
bool IsCodonByCodonWriting(bool IsCodingNucShownUntranslated, bool Remove1st, bool Remove2nd, bool Remove3rd,
                           bool HighlightCurrent, bool AllSites);

// The file extension of a format (".nex", ".zov", ...); "" for values beyond zefNexus.
std::string GetFileExtensionForExportType(TZovaExportFormat Format);
// The save-dialog filter of a format in the "Name|*.a|Name2|*.b" form.
std::string GetFileExportFilter(TZovaExportFormat Format);
// FileName with the format's extension in place of its own (formats beyond
// zefNexus leave it unchanged).
std::string ForceExportExtension(const std::string& FileName, TZovaExportFormat Format);
// The proposed name of an export: the data file's name, or "sequence_data"
// when that is empty or blank.
std::string ProposedExportFileName(const std::string& DataFileName);

}  // namespace zova

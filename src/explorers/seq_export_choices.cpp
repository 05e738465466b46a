/*
 * Keeps the state of a sequence export consistent and turns it into a TSeqExportOptions, and maps
 * each format to its destination file's extension, filter and name. A change handler has to run
 * after the field it reacts to has been set, since it reads that field and corrects the dependent
 * ones in place. ExportOptions then copies the state as it stands and runs no handler itself. The
 * free functions below it share no state with the dialog.
 */
#include "explorers/seq_export_choices.h"

#include <filesystem>

#include "common/string_utils.h"
#include "data/data_export.h"

namespace zova {

void TSeqExportDlgState::SetFileTitle(const std::string& Text) { Title = Trim(Text); }

std::string TSeqExportDlgState::GetFileTitle() const { return Trim(Title); }

void TSeqExportDlgState::SetFileDescription(const std::string& Text) { DescriptionLines = {Trim(Text)}; }

std::string TSeqExportDlgState::GetFileDescription() {
  std::string result;
  // A blank line trims to empty and is skipped. The lines "Intro ", "" and "Data" give " Intro
  // Data", with a leading blank. Trimming alters the stored lines, which is why neither this
  // method nor ExportOptions is const.
  for (std::string& line : DescriptionLines) {
    line = TrimRight(line);
    if (!line.empty()) result += " " + line;
  }
  return result;
}

// The Force...Format setters change only FormatIndex, so the other fields follow only once this
// runs. Leaving Fasta or Excel unlocks the interleaving box but keeps the value that format forced
// on it. An index of -1 takes the last branch.
void TSeqExportDlgState::FormatChanged() {
  if (FormatIndex == SeqExportFastaFormatIndex) {
    Interleaved = false;
    InterleavedEnabled = false;
  } else if (FormatIndex == SeqExportExcelFormatIndex) {
    Interleaved = true;
    InterleavedEnabled = false;
    SitesPerLineMax = SeqExportExcelSitesPerLineMax;
    // A lowered value is not restored later: 400 becomes 250 here and stays 250 after a change to
    // PHYLIP.
    if (SitesPerLine > SitesPerLineMax) SitesPerLine = SitesPerLineMax;
  } else {
    SitesPerLineMax = SeqExportSitesPerLineMax;
    if (SitesPerLine > SitesPerLineMax) SitesPerLine = SitesPerLineMax;
    InterleavedEnabled = true;
  }
}

void TSeqExportDlgState::InterleavedChanged() {
  // Together with SiteNumChanged this keeps numbers on top (index 1) tied to interleaved output,
  // whichever of the two controls moved last. FormatChanged sets Interleaved without calling it.
  if (!Interleaved && SiteNumIndex == 1) SiteNumIndex = 2;
}

std::string TSeqExportDlgState::SiteNumChanged() {
  if (SiteNumIndex != 1 || Interleaved) return {};
  SiteNumIndex = 2;
  return MsgSiteNumbersNeedInterleaving;
}

bool TSeqExportDlgState::IsCodonByCodonWriting() const {
  // Removing noncoding sites does not matter here, only the three codon positions do. With
  // highlighted sites present, SitesIndex 1 or 2 makes the result false.
  return IsNucData && FIsChooseBases && !IsRemove1stBase() && !IsRemove2ndBase() && !IsRemove3rdBase() &&
         (!HasHighlightedSites || IsExportAllSites());
}

TZovaExportFormat TSeqExportDlgState::SelectedFormat() const {
  // The order must match SeqExportFormatItems and the index constants, for example 4 for zefExcel
  // and 6 for zefFasta. A new entry also changes the bound 7 here and in ExportOptions.
  static constexpr TZovaExportFormat formats[] = {zefZova, zefPaup4, zefPaup3, zefPhylip, zefExcel, zefCsv, zefFasta};
  return FormatIndex >= 0 && FormatIndex < 7 ? formats[FormatIndex] : zefZova;
}

std::unique_ptr<TSeqExportOptions> TSeqExportDlgState::ExportOptions() {
  auto o = std::make_unique<TSeqExportOptions>();
  o->isNucData = IsNucData;
  o->isChooseBases = FIsChooseBases;
  o->KeepFullCodons = FIsChooseBases && KeepFullCodonsBox;
  o->IsRemove1stBase = IsRemove1stBase();
  o->IsRemove2ndBase = IsRemove2ndBase();
  o->IsRemove3rdBase = IsRemove3rdBase();
  o->IsRemove0thBase = IsRemove0thBase();
  // MissingGapIndex 1 sets both this flag and the next, 2 only this one, 3 only the gap flag.
  o->IsRemoveMissData = IsRemoveMissData();
  o->IsRemoveGapData = IsRemoveGapData();
  o->IsWriteSiteNumAtEnd = IsWriteSiteNumAtEnd();
  o->IsWriteSiteNumAtTop = IsWriteSiteNumAtTop();
  o->IsInterleaved = IsInterleaved();
  // Without highlighted sites both flags are true. With them, SitesIndex 0 makes both false, and 1
  // or 2 sets just the matching one.
  o->IsExportHighlightedSites = IsExportHighlightedSites();
  o->IsExportUnHighlightedSites = IsExportUnHighlightedSites();
  o->IsPAUP4Format = IsPAUP4Format();
  o->IsPAUP3Format = IsPAUP3Format();
  o->IsZOVAFormat = IsZOVAFormat();
  o->IsFastaFormat = IsFastaFormat();
  o->IsPhylipFormat = IsPhylipFormat();
  o->IsEXCELFormat = IsEXCELFormat();
  o->IsCSVFormat = IsCSVFormat();
  o->IsCodonByCodonWriting = IsCodonByCodonWriting() && !IsFastaFormat();
  o->SitesPerLine = SitesPerLine;
  o->FileTitle = GetFileTitle();
  o->FileDescription = GetFileDescription();
  o->IsStandardNames = false;
  // With nothing selected the format is left unset, so the zefZova fallback of SelectedFormat is
  // not recorded as a choice.
  if (FormatIndex >= 0 && FormatIndex < 7) o->SetExportFormat(SelectedFormat());
  return o;
}

bool IsCodonByCodonWriting(bool IsCodingNucShownUntranslated, bool Remove1st, bool Remove2nd, bool Remove3rd,
                           bool HighlightCurrent, bool AllSites) {
  return IsCodingNucShownUntranslated && !Remove1st && !Remove2nd && !Remove3rd && (!HighlightCurrent || AllSites);
}

std::string GetFileExtensionForExportType(TZovaExportFormat Format) {
  switch (Format) {
    case zefPaup4:
    case zefPaup3:
    case zefNexus:
      return ".nex";
    case zefZova:
      return ".zov";
    case zefFasta:
      return ".fas";
    case zefPhylip:
      return ".phy";
    case zefExcel:
      return ".xls";
    case zefExcelXml:
      return ".xlsx";
    case zefOds:
      return ".ods";
    case zefCsv:
      return ".csv";
    case zefTxt:
      return ".txt";
  }
  return {};
}

std::string GetFileExportFilter(TZovaExportFormat Format) {
  switch (Format) {
    case zefPaup4:
    case zefPaup3:
    case zefNexus:
      return "Paup-Nexus (*.nex)|*.nex|All files (*.*)|*.*";
    case zefZova:
      return "ZOVA file (*.zov)|*.zov|All files (*.*)|*.*";
    case zefFasta:
      return "Fasta file (*.fas, *.fasta)|*.fasta;*.fas|All files (*.*)|*.*";
    case zefPhylip:
      return "Phylip file (*.phy)|*.phy|All files (*.*)|*.*";
    case zefExcel:
    // Both Excel kinds share one filter although their extensions differ, so the picked name may
    // carry the other kind's extension until ForceExportExtension replaces it.
    case zefExcelXml:
      return "Excel file (*.xlsx, *.xls)|*.xlsx;*.xls|All files (*.*)|*.*";
    case zefOds:
      return "Open/Libre Office file(*.ods)|*.ods|All files (*.*)|*.*";
    case zefCsv:
      return "CSV file (*.csv)|*.csv|All files (*.*)|*.*";
    case zefTxt:
      return "Text file (*.txt)|*.txt|All files (*.*)|*.*";
  }
  return {};
}

std::string ForceExportExtension(const std::string& FileName, TZovaExportFormat Format) {
  const std::string ext = GetFileExtensionForExportType(Format);
  if (ext.empty()) return FileName;
  // Only the part after the last dot is replaced: "run.v2" as CSV becomes "run.csv".
  return std::filesystem::path(FileName).replace_extension(ext).string();
}

std::string ProposedExportFileName(const std::string& DataFileName) {
  return Trim(DataFileName).empty() ? std::string("sequence_data") : DataFileName;
}

}  // namespace zova

// TD_InputSeqData: the export table of the motif-search hits.

#include <fmt/format.h>

#include <algorithm>

#include "common/errors.h"
#include "common/export_kinds.h"
#include "common/string_list.h"
#include "common/string_utils.h"
#include "data/composition_stats.h"
#include "data/input_seq_data.h"
#include "table_writer/excel_write.h"

namespace zova {
namespace {

// Each '?' of the searched motif counts as one: "A?G?" gives 2.
int32_t AmbiguityCount(const TSearchResult& Hit) {
  return static_cast<int32_t>(std::count(Hit.SearchedMotif.begin(), Hit.SearchedMotif.end(), '?'));
}

int32_t HitTextWidth(const std::string& S) { return static_cast<int32_t>(S.size()); }

}  // namespace

// The sorted hits become one table row each, and ExportType decides where the table goes: EXtext
// and the CSV kinds append to Lines, the workbook kinds save to FileName and leave Lines alone.
// Kinds the switch does not list still build the rows but give no output.
void TD_InputSeqData::WriteSearchResultsOnALine(TStringList& Lines, const std::string& FileName,
                                                TExportType ExportType) {
  const std::vector<TSearchResult*> hits = SortSearchResultsBySeqName();
  const int32_t n = static_cast<int32_t>(hits.size());
  // A hit whose SeqIndex lies outside the taxon list, or a data set without a list, gets an empty
  // name instead of an index error.
  auto taxonName = [this](const TSearchResult& Hit) {
    const bool known = FOtuInfos && Hit.SeqIndex >= 0 && Hit.SeqIndex < FOtuInfos->GetNoOfOtus();
    return known ? FOtuInfos->GetOtuInfo(Hit.SeqIndex)->GetName() : std::string();
  };
  const std::string status = "Exporting search results...";

  if (ExportType == EXtext) {
    Lines.Add("Search Results:");
    CalculateMaxTaxaNameLen(*this);
    const int32_t nameWidth = FMaxTaxaNameLen;
    // These starting widths are at least as long as their captions, so short hits cannot make a
    // column narrower than its heading. The first loop only widens them, as the widths must be
    // final before the heading is padded.
    int32_t motifWidth = 10, kWidth = 9, searchedWidth = 16, matchedWidth = 8;
    for (int32_t i = 0; i < n; ++i) {
      // The two passes share one progress scale: with four hits this one reports 0, 12, 25, 37 and
      // the next 49, 61, 74, 86. Without hits neither loop runs, so the division never sees n = 0.
      if (DoProgressCheckCancel(i * 100 / (2 * n), status)) return;
      const TSearchResult& hit = *hits[static_cast<size_t>(i)];
      motifWidth = std::max(motifWidth, HitTextWidth(hit.UserMotif));
      kWidth = std::max(kWidth, HitTextWidth(std::to_string(AmbiguityCount(hit))));
      searchedWidth = std::max(searchedWidth, HitTextWidth(hit.SearchedMotif));
      matchedWidth = std::max(matchedWidth, HitTextWidth(hit.MatchedText));
    }
    Lines.Add(PadStrToWidth("Sequence Name", nameWidth) + "  " + PadStrToWidth("User Motif", motifWidth) + "  " +
              PadStrToWidth("K (ambig)", kWidth) + "  " + PadStrToWidth("Searched Motif", searchedWidth) +
              PadStrToWidth("Curr Seq", matchedWidth) + " Start Location");
    for (int32_t i = 0; i < n; ++i) {
      // Cancelling here leaves the heading and the rows added so far in Lines.
      if (DoProgressCheckCancel(i * 100 / (2 * n) + 49, status)) return;
      const TSearchResult& hit = *hits[static_cast<size_t>(i)];
      // StartSite counts from 0, the printed location from 1.
      Lines.Add(PadStrToWidth(taxonName(hit), nameWidth) + ", " + PadStrToWidth(hit.UserMotif, motifWidth) + ", " +
                PadStrToWidth(std::to_string(AmbiguityCount(hit)), kWidth) + ", " +
                PadStrToWidth(hit.SearchedMotif, searchedWidth) + ", " + PadStrToWidth(hit.MatchedText, matchedWidth) +
                ", " + std::to_string(hit.StartSite + 1));
    }
    return;
  }

  TExcelWrite xl("Search Results");
  xl.SetIsExcelOutput(true);
  for (const char* caption :
       {"Sequence Name", "User Motif", "K (ambig)", "Searched Motif", "Curr Seq", "Start Location"})
    xl.Add(TCellValue(caption));
  xl.WriteLine(0, 'A', "", false);
  for (int32_t i = 0; i < n; ++i) {
    // Cancelling leaves the loop but not the method, so the rows gathered so far still go to the
    // output below.
    if (DoProgressCheckCancel(i * 100 / n, status)) break;
    const TSearchResult& hit = *hits[static_cast<size_t>(i)];
    xl.Add(TCellValue(taxonName(hit)));
    xl.Add(TCellValue(hit.UserMotif));
    xl.Add(TCellValue(AmbiguityCount(hit)));
    xl.Add(TCellValue(hit.SearchedMotif));
    xl.Add(TCellValue(hit.MatchedText));
    xl.Add(TCellValue(hit.StartSite + 1));
    xl.WriteLine(0, 'A', "", false);
  }
  switch (ExportType) {
    case EXexcelDisp:
    case EXexcelSave:
    case EXexcelXmlDisp:
    case EXexcelXmlSave:
    case EXodsDisp:
    case EXodsSave:
      // A failed save reaches the caller as an exception that carries the writer's own reason.
      if (!xl.SaveFile(FileName, ExcelExportToFileType(ExportType)))
        throw EFileError(fmt::format("Unable to save the search results to {}: {}", FileName, xl.LastSaveError()));
      break;
    case EXcsvDisp:
    case EXcsvSave:
      Lines.AddStrings(*xl.GetCSVList());
      break;
    default:
      break;
  }
}

}  // namespace zova

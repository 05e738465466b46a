#pragma once
// Composition and frequency statistics of the active sequence data set:
// nucleotide composition, amino-acid composition, codon usage with relative
// synonymous codon usage, and nucleotide pair frequencies. Each report is
// written twice at once: as text lines appended to a string list (the results
// window) and as rows of cells in a table writer (saved as a workbook or CSV).
// Reports count the used taxa (in the order of the taxon list) and the sites
// in use, broken down by gene or domain.
//
// They run on the composition-statistics worker thread on the share of the
// data set it was launched with, and report to the worker's own progress
// check (TCompositionStatsView::CheckCancel); they only read the set.

#include <cstdint>
#include <memory>
#include <string>

#include "common/zova_consts.h"
#include "platform/callbacks.h"

namespace zova {

class TD_InputSeqData;
class TExcelWrite;
class TStringList;

// What the reports read of the sequence data explorer beyond the shared view
// state. The explorer's view state (VS_SeqDataExplorer) implements it; without
// it every selected site is used and no spreadsheet output is asked for.
class ICompositionStatsExplorerState {
 public:
  virtual ~ICompositionStatsExplorerState() = default;
  // The choice to use only the highlighted sites.
  virtual bool GetUseOnlyHighlightedSites() const = 0;
  // The highlight count text the explorer shows (such as "Conserved: 12/40").
  virtual std::string GetHighlightCountText() const = 0;
  // Whether results go to a spreadsheet.
  virtual bool IsXLS() const = 0;
};

// What a report follows besides the data: the explorer choices, taken on
// the user-interface thread (the explorer may close while a worker runs the
// report), and the caller's progress check.
struct TCompositionStatsView {
  bool HighlightFilter = false;
  TSiteAttrType Attr = zovNone;
  std::string HighlightText;
  bool IsXLS = false;
  // The data's file name and title the report's header names, taken with the
  // view on the main thread: a report on a worker names the set it reads,
  // not whatever set is open when it writes.
  std::string DataFileName;
  std::string DataTitle;
  // PrepareCompositionStats ran on the main thread: a report on a worker
  // then leaves the data set's attributes, which the explorer draws, alone.
  bool Prepared = false;
  // The report's progress (percent, status); true stops it. Empty: the data
  // set's own progress, on the main thread.
  TCheckCancelFunc CheckCancel;
};
TCompositionStatsView CurrentCompositionStatsView();

// Brings the site attributes, amino-acid codon starts and name width that
// the reports read up to date; on the main thread, before a report starts
// on a worker with a view whose Prepared is then set.
void PrepareCompositionStats(TD_InputSeqData& Data);

// Raises the data set's longest taxon-name length (FMaxTaxaNameLen) to the
// length of any longer name, used or not; it is never lowered.
void CalculateMaxTaxaNameLen(TD_InputSeqData& Data);

// XL is prepared by the caller: output switched on or off and a second
// worksheet "Info" added; worksheet 0 takes the tables, worksheet 1 the
// header rows. The string argument is not used. View: the explorer choices
// (the installed explorer's, read now, when null).
//
// A cancelled nucleotide report returns normally with the text written so
// far; other failures (and a cancelled amino-acid or pair report) switch the
// writer's output off and raise a plain error with the failure's message.
void StatNucComposition(TD_InputSeqData& Data, TStringList& Results, TExcelWrite& XL, const std::string& Unused,
                        const TCompositionStatsView* View = nullptr);
void StatAminoAcidComposition(TD_InputSeqData& Data, TStringList& Results, TExcelWrite& XL, const std::string& Unused,
                              const TCompositionStatsView* View = nullptr);
// Fewer than two used taxa raise "You need to select at least two sequences.".
void StatPairFreq(TD_InputSeqData& Data, TStringList& Results, TExcelWrite& XL, const std::string& Unused,
                  bool IsDirectional, const TCompositionStatsView* View = nullptr);
// Empties Results; creates its own writer ("Codon Usage", with an "Info"
// worksheet) and hands it back through XL. Failures pass on unchanged.
void StatCodonUsage(TD_InputSeqData& Data, TStringList& Results, std::unique_ptr<TExcelWrite>& XL,
                    const std::string& Unused, const TCompositionStatsView* View = nullptr);

}  // namespace zova

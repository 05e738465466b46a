#pragma once
// Data subsets for analyses. Every analysis of sequence data takes its data
// from the active sequence data set through these operations: they choose the
// sites (genes, domains, labels, codon positions, handling of gaps and missing
// data), take the taxa in the order the caller gives, code each character
// (letters, codon codes, translated amino acids, recoded letters, distance
// codes or parsimony state sets) and hand back one row per taxon together with
// the 1-based numbers of the sites kept.
//
// The operations run on the user-interface thread. A launcher that wants
// progress shown sets the data set's progress window (SetProgress) before the
// call; the preparations clear it again. The site-label list is installed in
// the data set's site marks only for the duration of a call.
//
// State the data set keeps between calls: FIncludedSites (the input sites of
// the last preparation), FStopCodonSites (the sites whose stops the last
// preparation turned into missing data) and FGapCounts (gap counting of the
// likelihood preparation).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/analysis_kinds.h"
#include "common/zova_consts.h"
#include "data/otu_info.h"
#include "data/partition_list.h"

namespace zova {

class IAnalysisSummarySink;
class IRuntimeProgress;
class TD_InputSeqData;
class TStringList;
class TTreeList;

// The rows a preparation hands to an analysis, one per taxon in the order of
// the taxa given. Each row holds the kept sites followed by one zero cell.
// Cells are one byte, except in the amino-acid parsimony map, whose rows are
// "wide": one four-byte state set per site.
class TSeqRowList {
 public:
  TSeqRowList() = default;
  TSeqRowList(const TSeqRowList&) = delete;
  TSeqRowList& operator=(const TSeqRowList&) = delete;
  TSeqRowList(TSeqRowList&&) noexcept = default;
  TSeqRowList& operator=(TSeqRowList&&) noexcept = default;

  int32_t Count() const { return static_cast<int32_t>(FRows.size() + FWideRows.size()); }
  bool IsEmpty() const { return FRows.empty() && FWideRows.empty(); }
  bool IsWide() const { return !FWideRows.empty(); }
  void Clear() {
    FRows.clear();
    FWideRows.clear();
  }

  // Unchecked access to the byte row i.
  uint8_t* operator[](int32_t i) const { return FRows[static_cast<size_t>(i)].get(); }
  uint8_t* Row(int32_t i) const { return FRows.at(static_cast<size_t>(i)).get(); }
  int32_t* WideRow(int32_t i) const { return FWideRows.at(static_cast<size_t>(i)).get(); }
  // A list holds byte rows or wide rows, never both.
  void Add(std::unique_ptr<uint8_t[]> Row) { FRows.push_back(std::move(Row)); }
  void AddWide(std::unique_ptr<int32_t[]> Row) { FWideRows.push_back(std::move(Row)); }
  // Hands byte row i to the caller; the list keeps an empty slot.
  std::unique_ptr<uint8_t[]> ExtractRow(int32_t i) { return std::move(FRows.at(static_cast<size_t>(i))); }

 private:
  std::vector<std::unique_ptr<uint8_t[]>> FRows;
  std::vector<std::unique_ptr<int32_t[]>> FWideRows;
};

// What the likelihood preparation and the empty-sequence check read and write
// of an analysis descriptor. The analysis descriptor (TAnalysisInfo)
// implements it over its own fields.
class IDataSubsetAnalysisInfo {
 public:
  virtual ~IDataSubsetAnalysisInfo() = default;

  virtual TDataSubsetOptions GetSubsetOptions() const = 0;
  // MyUsedOtuInfos: the taxon records of the analysis, in analysis order.
  virtual const TOtuInfoList& GetUsedOtuInfos() const = 0;
  // Removes record Index from the used taxa (freeing it when the descriptor owns its records).
  virtual void DeleteUsedOtuInfo(int32_t Index) = 0;
  // MyLabelsUsed; null when no label list was chosen.
  virtual const TStringList* GetLabelsUsed() const = 0;
  virtual std::string GetRecodeScheme() const = 0;
  // The site-coverage percentage with partial deletion, else -1.
  virtual int32_t GetSiteCoverage() const = 0;
  // MyUsrOperation: the analysis kind.
  virtual TDistTreeDlgOption GetUsrOperation() const = 0;
  // MySeqStrings: the prepared sequences, one string per taxon.
  virtual TStringList& GetSeqStrings() = 0;
  virtual int32_t GetNoOfSeqs() const = 0;
  virtual void SetNoOfSeqs(int32_t Value) = 0;
  virtual int32_t GetNoOfSites() const = 0;
  virtual void SetNoOfSites(int32_t Value) = 0;
  // MyOtuNames: one name per prepared sequence.
  virtual TStringList& GetOtuNames() = 0;
  virtual std::string GetUserNewickTree() const = 0;
  virtual void SetUserNewickTree(const std::string& Value) = 0;
  // MyOriTreeList; null when the analysis has no input trees.
  virtual TTreeList* GetOriTreeList() = 0;
  // Null when the descriptor has none.
  virtual IAnalysisSummarySink* GetAnalysisSummary() = 0;
  virtual IRuntimeProgress* GetProgress() = 0;
  // The developer option that analyses the transposed matrix.
  virtual bool GetTransposeData() const = 0;
  // Records that taxa were dropped because they have no data.
  virtual void SetTaxaRemovedForLackOfData(bool Value) = 0;
};

// ---- Site choice ----

// Whether a site (or, with dsoUseCodon on coding data, the codon of Site,
// Site2 and Site3) enters a subset. Labels only says whether a label list was
// given; the labels themselves must be installed in the site marks.
bool GetIsSiteIncluded(TD_InputSeqData& Data, TDataSubsetOptions Options, const TStringList* Labels, int32_t Site,
                       int32_t Site2 = -1, int32_t Site3 = -1);
// The number of sites (codons) that pass GetIsSiteIncluded. Runs the pending
// codon-position jobs first.
int32_t GetMaxSitesIncluded(TD_InputSeqData& Data, TDataSubsetOptions Options, const TStringList* Labels);
// The largest number of ambiguous characters a kept site may hold: 0 with
// complete deletion; n - c with partial deletion, c = max(1, ceil(n x
// coverage / 100)) in single precision; else n.
int32_t GetMaxAmbiguousAllowed(TDataSubsetOptions Options, int32_t NoOfTaxa, int32_t SiteCoverage);

// ---- Preparations ----
// Each empties Rows (or appends to Partitions), sets both counts and returns
// the 1-based numbers of the sites (codons) kept. A failure frees the rows and
// raises error 4523; nothing passing the filters is not an error (counts 0).

// Distance, clock, neutrality, coverage and least-squares timing analyses.
TIntArray PrepareDataForDistAnalysis(TD_InputSeqData& Data, TDataSubsetOptions Options, TSeqRowList& Rows,
                                     const TOtuInfoList& Taxa, int32_t& NoOfTaxa, int32_t& NoOfSites,
                                     const TStringList* Labels, const std::string& RecodeScheme, int32_t SiteCoverage);
// Parsimony: every kept site stays in the rows; NoOfInfoSites counts the
// parsimony-informative ones and ConstContribute adds the steps of the others.
TIntArray PrepareDataForParsimAnalysis(TD_InputSeqData& Data, TDataSubsetOptions Options, TSeqRowList& Rows,
                                       const TOtuInfoList& Taxa, int32_t& NoOfTaxa, int32_t& NoOfSites,
                                       int32_t& NoOfInfoSites, int32_t& ConstContribute, const TStringList* Labels,
                                       const std::string& RecodeScheme, int32_t SiteCoverage);
// Likelihood analyses: fills the descriptor's sequence strings and counts.
// Info null raises "Application error: Invalid call to
// PrepareDataForMLAnalysis. Requires TAnalysisInfo".
TIntArray PrepareDataForMLAnalysis(TD_InputSeqData& Data, IDataSubsetAnalysisInfo* Info);
// The same, counting the gaps of every prepared sequence into FGapCounts when CountGaps.
TIntArray PrepareDataForMLAnalysis(TD_InputSeqData& Data, IDataSubsetAnalysisInfo* Info, bool CountGaps);
// One partition per included gene or domain, appended to Partitions; NoOfSites
// is the total of the partitions' site counts.
TIntArray PrepareDataForPartitionedMLAnalysis(TD_InputSeqData& Data, TDataSubsetOptions Options,
                                              TDataPartitionList& Partitions, const TOtuInfoList& Taxa, int32_t& NoOfTaxa,
                                              int32_t& NoOfSites, const TStringList* Labels,
                                              const std::string& RecodeScheme, int32_t SiteCoverage);
// Codon-based selection tests: rows of nucleotides, three per kept codon;
// NoOfSites counts nucleotides and the result gives 3k + 1 for codon k.
TIntArray PrepareDataForCodonOmegaAnalysis(TD_InputSeqData& Data, TDataSubsetOptions Options, TSeqRowList& Rows,
                                           const TOtuInfoList& Taxa, int32_t& NoOfTaxa, int32_t& NoOfSites,
                                           const TStringList* Labels, int32_t SiteCoverage);

// The sites (codons) whose stops the last preparation turned into missing data.
TIntArray GetStopCodonsSitesConvertedToMissingData(const TD_InputSeqData& Data);
// Empties List and fills it with the used taxon records of the current taxa.
void PreProcessDataFromVelocronAnalysis(TOtuInfoList& List);

// ---- Checks of prepared data ----

// Offers to drop the taxa whose prepared sequence holds nothing but gaps;
// false when the user refuses. Info null raises "Application error:
// CheckFilterEmptySequences requires TAnalysisInfo".
bool CheckFilterEmptySequences(IDataSubsetAnalysisInfo* Info);
// Whether prepared sequences can enter a likelihood analysis; Msg says why not.
bool SeqDataIsValidForLikelihoodAnalysis(const TStringList& SeqStrings, std::string& Msg);
// The question CheckFilterEmptySequences asks: at most nine names, then "+n more".
std::string TaxaWithNoDataMsg(const TIntArray& Indices, const TOtuInfoList& Taxa);

}  // namespace zova

#pragma once
// TD_InputSeqData: the active sequence data set. It holds the aligned
// characters of every taxon (one byte per site, in buffers the data set owns),
// the taxa with their groups and labels, the genes, domains and site labels,
// the genetic code of coding data, one attribute set per site and the order in
// which the taxa are shown. The program has at most one active set, reached
// through D_InputSeqData on the main thread only (null while no sequence
// data are open).
//
// A set's lifetime is shared: the active slot holds one share and every
// worker that reads the set holds another, taken at its launch on the main
// thread (TSeqDataReader, data/seq_data_workers.h, which states the rule).
// The last share frees the set on the main thread.
//
// A reader creates the data set, fills it (taxa, character buffers, flags,
// symbols, genes, domains, site marks), installs it and calls Initialize.
// Display rows map to taxa through the display list; sites are 0-based.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/longint_list.h"
#include "common/zova_consts.h"
#include "data/allele_frequency.h"
#include "data/codons.h"
#include "data/data_services.h"
#include "data/domain_info.h"
#include "data/motif_search.h"
#include "data/otu_info.h"
#include "data/site_attributes.h"

namespace zova {

class TStringList;
class TSequenceList;
class TSeqRowList;
struct TSeqDataSessionImage;

// A group name with its number of taxa.
class TGroupCount {
 public:
  explicit TGroupCount(std::string AName) : Name(std::move(AName)) {}
  void Increment() { ++Count; }
  std::string Name;
  int32_t Count = 0;
};

// Objects kept in insertion order and found by name in constant time; the
// list owns them.
template <class T>
class THashList {
 public:
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  T* Find(const std::string& Name) const {
    auto it = FIndex.find(Name);
    return it == FIndex.end() ? nullptr : FItems[it->second].second.get();
  }
  // Adds Item under Name; an existing entry of that name is replaced.
  T* Add(const std::string& Name, std::unique_ptr<T> Item) {
    T* raw = Item.get();
    auto it = FIndex.find(Name);
    if (it != FIndex.end()) {
      FItems[it->second].second = std::move(Item);
    } else {
      FIndex.emplace(Name, FItems.size());
      FItems.emplace_back(Name, std::move(Item));
    }
    return raw;
  }
  const std::string& NameOfIndex(int32_t Index) const { return FItems.at(static_cast<size_t>(Index)).first; }
  T* Items(int32_t Index) const { return FItems.at(static_cast<size_t>(Index)).second.get(); }
  // Hands the item at Index over to the caller; the entry stays, empty.
  std::unique_ptr<T> Extract(int32_t Index) { return std::move(FItems.at(static_cast<size_t>(Index)).second); }

 private:
  std::vector<std::pair<std::string, std::unique_ptr<T>>> FItems;
  std::unordered_map<std::string, size_t> FIndex;
};

// The file a data set came from, kept for the writers (a parsed NEXUS file).
class IDataSourceFile {
 public:
  virtual ~IDataSourceFile() = default;
};

class TD_InputSeqData {
 public:
  // NoGUI: created without a window system (the wait dialog has no form).
  explicit TD_InputSeqData(bool NoGUI = false);
  static std::unique_ptr<TD_InputSeqData> CreateWithoutGUI() { return std::make_unique<TD_InputSeqData>(true); }
  virtual ~TD_InputSeqData();
  TD_InputSeqData(const TD_InputSeqData&) = delete;
  TD_InputSeqData& operator=(const TD_InputSeqData&) = delete;

  // ---- Life cycle and settings ----
  // Finishes the set-up once a reader has filled the data set.
  void Initialize();
  // Frees every character buffer.
  void ClearSequenceDataAndNames();
  void SetNexusFile(std::unique_ptr<IDataSourceFile> File);
  void SetAllDomainInfo(std::unique_ptr<TAllDomainInfo> Info);
  TAllDomainInfo* GetAllDomainInfo() const { return FAllDomainInfo.get(); }
  // Installs a 64-letter genetic code; other lengths raise "Invalid code table: ...".
  void SetCodeTable(std::string_view CodeTable);
  std::string GetCodeTable() const { return std::string(FCodeTable.data(), FCodeTable.size()); }
  bool GetUseUnlabeledSites() const;
  void SetUseUnlabeledSites(bool Value);
  void SortBy(const std::string& /*Name*/) {}
  void ClearComputedStatsCache() { FComputedAttrCounts.Clear(); }
  // Whether this set is too large for the data explorers (Initialize judges
  // it; an installer may decide otherwise). The main window's switch follows
  // the set that is active: it is set here while this set is active, and by
  // SetActiveSeqData when the set becomes active.
  void SetExplorersDisabled(bool Value);
  bool GetExplorersDisabled() const { return FExplorersDisabled; }

  // ---- Filling (readers) ----
  // A zero-filled character buffer of Bytes bytes, owned by the data set.
  char* AddSequenceBuffer(size_t Bytes);
  // Shares of the sequence and translated buffers the taxon records point at.
  std::vector<TCharacterKeeper> CharacterKeepers() const { return {FSeqData, FTranslatedBuffers}; }
  // Appends a taxon (used, Id = its position) with a copy of Sequence. The
  // first taxon fixes the number of sites; later ones must match it.
  TOtuInfo* AddTaxon(const std::string& Name, std::string_view Sequence, const std::string& GroupName = {});
  void SetOtuInfos(std::unique_ptr<TAllOtuInfo> Infos);
  TAllOtuInfo* GetOtuInfos() const { return FOtuInfos.get(); }
  void SetDomainMarks(std::unique_ptr<TAllSiteDomainMark> Marks);
  TAllSiteDomainMark* GetDomainMarks() const { return FDomainMarks.get(); }
  void SetNoOfTaxa(int32_t Value) { FNoOfTaxa = Value; }
  int32_t GetNoOfTaxa() const { return FNoOfTaxa; }
  void SetNoOfSites(int32_t Value) { FNoOfSites = Value; }
  // Sites of the current view (codons while coding data are shown translated).
  int32_t GetNoOfSites() const { return FNoOfSites; }
  int32_t GetNoOfNucSites() const { return FNoOfNucSites; }
  // Bytes of character data per taxon.
  int32_t GetCharDataLength() const { return FIsNuc && FNoOfNucSites >= 0 ? FNoOfNucSites : FNoOfSites; }
  void SetIsNuc(bool Value) { FIsNuc = Value; }
  bool GetIsNuc() const { return FIsNuc; }
  void SetIsAmino(bool Value) { FIsAmino = Value; }
  bool GetIsAmino() const { return FIsAmino; }
  void SetIsCoding(bool Value) { FIsCoding = Value; }
  bool GetIsCoding() const { return FIsCoding; }
  void SetGapSym(char Value) { FGapSym = Value; }
  char GetGapSym() const { return FGapSym; }
  void SetMissSym(char Value) { FMissSym = Value; }
  char GetMissSym() const { return FMissSym; }
  void SetIdenSym(char Value) { FIdenSym = Value; }
  char GetIdenSym() const { return FIdenSym; }
  void SetCodeName(const std::string& Value) { FCodeName = Value; }
  const std::string& GetCodeName() const { return FCodeName; }
  void SetDataFileName(const std::string& Value) { FDataFileName = Value; }
  const std::string& GetDataFileName() const { return FDataFileName; }
  TCodonInfo* GetCodonInfo() const { return FCodonInfo.get(); }
  const TLongintList* GetCodonPos1() const { return FCodonPos1.get(); }
  const TLongintList* GetCodonPos2() const { return FCodonPos2.get(); }
  const TLongintList* GetCodonPos3() const { return FCodonPos3.get(); }
  const TLongintList* GetDispTaxaList() const { return FDispTaxaList.get(); }
  const char* GetFirstSeq() const { return FFirstSeq; }
  // The reference row becomes the first displayed taxon (after the display order changed).
  void ResetFirstSeq() { FFirstSeq = GetSequence(0); }

  // ---- Taxa, groups and labels (by display row) ----
  // The taxon shown at a display row; null outside the display list.
  TOtuInfo* GetOtuInfoAtRow(int32_t Row) const;
  std::string GetTaxaName(int32_t Row) const;
  std::string GetGpName(int32_t Row) const;
  std::string GetSpName(int32_t Row) const;
  std::string GetPopName(int32_t Row) const;
  bool GetSeqUsed(int32_t Row) const;
  TGeographicalInfo* GetGeographicalInfo(int32_t Row) const;
  // The translated buffer while coding data are shown translated, else the
  // character data. Failures raise "Error in GetSequence: " + message.
  const char* GetSequence(int32_t Row) const;
  std::unique_ptr<TStringList> GetTaxaNamesList() const;
  bool HasGroups() const;
  bool HasSpecies() const;
  bool HasPopulations() const;
  int32_t CountNoOfGps() const;
  int32_t CountNoOfPopulations() const;
  bool HasAnyGeographicalInfo() const;
  int64_t GetTotalNumBases() const;
  std::unique_ptr<THashList<TGroupCount>> GetGroupCounts() const;
  std::unique_ptr<THashList<TGroupCount>> GetLargestGroups(int32_t N) const;
  std::unique_ptr<THashList<TOtuInfoList>> GetGroupsSortedByTime() const;
  void SelectAllSeqs();
  void SelectFirstInEachGroup();
  std::unique_ptr<TSequenceList> GenerateTSequenceList() const;

  // ---- Sites, genes and labels ----
  TDomainInfo* GetDomainMark(int32_t Site) const;
  std::string GetDomainName(int32_t Site) const;
  std::string GetGeneName(int32_t Site) const;
  int32_t GetDomainCount() const;
  int32_t GetNoOfDomains() const;
  char GetSiteLabel(int32_t Site) const;
  char GetSiteLabelType(int32_t Index) const;
  int32_t GetNoOfSiteLabelTypes() const;
  bool HasSiteLabels() const;
  std::string GetCodonStringAtNucSite(int32_t Site, int32_t Row) const;
  static bool IsGoodNuc(char Ch);
  char GetAA(char C1, char C2, char C3) const;

  // ---- Translation, progress and display ----
  bool DoTranslation();
  void DoUntranslation();
  void UpdateDispTaxaList();
  // Rows are 1-based here; -1 when no pass finds one.
  int32_t FindSequence(const std::string& Query, int32_t StartRow, IRuntimeProgress* Progress);
  int32_t FindPrevSequence(const std::string& Query, int32_t StartRow, IRuntimeProgress* Progress);
  int32_t FindGroup(const std::string& Query, int32_t StartRow, IRuntimeProgress* Progress);
  int32_t FindPrevGroup(const std::string& Query, int32_t StartRow, IRuntimeProgress* Progress);
  // Main thread: the progress of work on the set (the preparation's
  // progress window, else the set's wait window); true to stop. A worker
  // passes its own check to what it calls instead.
  bool DoProgressCheckCancel(int32_t Percent, const std::string& Status);
  void HideProgressDlg();
  // The progress window of an analysis being prepared on the main thread (not owned).
  void SetProgress(IRuntimeProgress* Progress) { FProgress = Progress; }
  IRuntimeProgress* GetProgress() const { return FProgress; }
  IPleaseWait* GetWaitDlg() const { return FWaitDlg.get(); }

  // The explorer's view state: on the main thread VS_SeqDataExplorer while
  // an explorer is open, else the data set's own. A worker sees the view as
  // it was when the first of the set's running readers was launched (the
  // explorer may go meanwhile; its edits wait for the readers).
  TSeqDataExplorerState& ViewState() const;
  bool IsShowingTranslation() const { return FIsNuc && ViewState().DispTranslated; }

  // ---- Site attributes (site_attributes.cpp) ----
  void UpdateSiteAttrArray(bool ComputeAll);
  void UpdateCodonSitesType();
  void UpdateAACodonStarts();
  void UpdateNucVar();
  void UpdateAminoVar();
  void UpdateDegeneracy();
  void UpdateLabelledSites();
  void UpdateSpecial();
  bool GetSiteUsed(int32_t Site) const;
  int32_t CountAttrSites(TSiteAttrType Attr) const;
  bool HasAttribute(int32_t Site, TSiteAttrType Attr) const;
  bool NeedsComputed(TSiteAttrType Attr) const;
  // The cached count of an attribute (current for the members of GetComputedAttrCounts).
  int32_t GetAttrCount(TSiteAttrType Attr) const { return FAttrCounts[Attr]; }
  TSiteAttr GetComputedAttrCounts() const { return FComputedAttrCounts; }
  int32_t GetNoOfSitesUsed() const { return FNoOfSitesUsed; }
  int32_t GetNoOfCodonSitesUsed() const { return FNoOfCodonSitesUsed; }
  const TSiteAttr& GetSiteAttr(int32_t Site) const { return FSiteAttrArray.at(static_cast<size_t>(Site)); }
  TToJobsPending GetJobsPending() const { return FJobsPending; }
  void AddJobsPending(TToJobsPending Jobs) { FJobsPending += Jobs; }
  // The jobs to set after a change, with the count cache emptied: the
  // selection of taxa; the genes, domains or labels in use; the genes and
  // domains themselves (their ranges, coding flags or codon starts).
  void TaxaSelectionChanged();
  void SiteChoiceChanged();
  void DomainsChanged();

  // ---- NEXUS files for outside programs (nexus_writers.cpp) ----
  // Appends the NEXUS text of codon-test rows (NSites bytes each) labelled
  // with the names of Taxa (one per row, in row order) to Lines.
  void WriteCodonMapsToNexus(TStringList& Lines, const TSeqRowList& Rows, int32_t NSites, const std::string& DataType,
                             const TOtuInfoList& Taxa) const;
  // Writes the NEXUS file of prepared likelihood rows for IQ-TREE: rows
  // upper-cased, N (X for amino acids) written as the missing symbol. Raises
  // EFileError when the file cannot be written.
  void WriteIQTreeInputToNexus(const TStringList& Names, const TStringList& Seqs, bool IsAmino,
                               const std::string& FileName) const;

  // ---- Motif, k-mer and epitope search (motif_search.cpp, search_results_export.cpp) ----
  // Hits are owned by the data set; SeqIndex is the taxon's taxa-list index.
  void InitSearchResults() { FSearchResults.clear(); }
  void AddSearchResult(std::unique_ptr<TSearchResult> Result);
  // Raises "Out of Bounds error, accessing invalid index of FSearchResults".
  TSearchResult* GetSearchResult(int32_t Index) const;
  int32_t GetNumOfSearchRes() const { return static_cast<int32_t>(FSearchResults.size()); }
  void ClearSearchResults() { FSearchResults.clear(); }
  void ClearSearchResult() { ClearSearchResults(); }
  // The last hit of a find-next search (not in the hit list); null before one.
  void ReportNextLoc(std::unique_ptr<TSearchResult> Result) { FLastSearchResult = std::move(Result); }
  const TSearchResult* GetLastSearchResult() const { return FLastSearchResult.get(); }
  // Does Motif occur at StartSite (0-based, current view) of display row Row
  // with at most AllowedMismatches mismatches, gaps skipped? Fails on a site
  // excluded by the gene, domain or label choices. With Record, a hit is
  // added. Scratch is the caller's (one per thread); the form without it
  // makes its own, so any thread may call it.
  bool CheckKmer(const std::string& Motif, int32_t Row, int32_t StartSite, int32_t AllowedMismatches, bool Record,
                 TKmerScratch& Scratch);
  bool CheckKmer(const std::string& Motif, int32_t Row, int32_t StartSite, int32_t AllowedMismatches, bool Record);
  // Scans every shown row; returns the hits added (meaningless when Cancelled is set).
  int32_t SearchForKmer(const std::string& Motif, int32_t AllowedMismatches, bool Record, IRuntimeProgress* Progress,
                        int32_t StepNum, int32_t StepCount, bool PerVariant, bool& Cancelled);
  // Adds to List every copy of Motif with 1 to Depth - Target more "."
  // wildcards (List made sorted without duplicates when Depth is 9).
  static void ConstructKmer(const std::string& Motif, int32_t Depth, int32_t Target, TStringList& List);
  void BestEpitope(std::string& Msg, const std::string& Epitope, IRuntimeProgress* Progress, int32_t StepNum,
                   int32_t StepCount, bool& Cancelled);
  void FindEpitope(std::string& Msg, const std::string& Epitope, IRuntimeProgress* Progress, int32_t StepNum,
                   int32_t StepCount, bool& Cancelled, int32_t AllowedMismatches);
  void BestEpitopes(std::string& Msg, const TStringList& Epitopes, IRuntimeProgress* Progress);
  void FindEpitopes(std::string& Msg, const TStringList& Epitopes, IRuntimeProgress* Progress,
                    int32_t AllowedMismatches);
  // Starts one thread per motif of 3 characters or more (Progress may be
  // null; not owned). Threads report on the main thread.
  bool SearchForMotifs(const TStringList& Motifs, int32_t StartRow, int32_t StartSite, bool StopAtFirst,
                       IRuntimeProgress* Progress, bool FindNext);
  void MotifProgressUpdate(int32_t ThreadIndex, int32_t Percent);
  void CheckRemainingSearchThreads(bool FindNext);
  bool GetSearchCanceled() const;
  bool GetSearchDone() const { return FSearchDone; }
  // Waits until the motif-search threads have ended (main thread).
  void WaitForSearchThreads() { FMotifThreads.WaitForAll(); }
  // Renumbers hits before the taxon at grid row From moves to grid row To (1-based).
  void UpdateSearchResults(int32_t FromRow, int32_t ToRow);
  // The hits by SeqIndex, then StartSite (the list does not own them).
  std::vector<TSearchResult*> SortSearchResultsBySeqName() const;
  // The display row showing the taxon at TaxonIndex when it is used; -1 otherwise.
  int32_t SRIndexInVisual(int32_t TaxonIndex) const;
  // The hit table as text lines (EXtext), CSV lines, or a workbook saved to FileName.
  void WriteSearchResultsOnALine(TStringList& Lines, const std::string& FileName, TExportType ExportType);

  // ---- Allele frequencies, identical sequences, site labels (allele_frequencies.cpp) ----
  // Sites are those of the current view (codons while translated); the
  // comparison sites remember which they were.
  // CheckCancel: the caller's progress (a worker's); empty, the set's own.
  int32_t ComputeAlleleFrequencies(bool UseRef, bool CountRef, double Low, double High,
                                   const TCheckCancelFunc& CheckCancel = {});
  std::unique_ptr<TStringList> GetAlleleFrequenciesAsStringList(bool UseRef, bool CountRef, double Low, double High,
                                                                const TCheckCancelFunc& CheckCancel = {});
  int32_t NumAlleleComparisonSitesUsed() const { return static_cast<int32_t>(FAlleleComparisonSites.size()); }
  const std::vector<int32_t>& GetAlleleComparisonSites() const { return FAlleleComparisonSites; }
  const std::vector<TAlleleFrequency>& GetAlleleFrequencies() const { return FAlleleFrequencies; }
  void ClearAlleleFrequencies() { FAlleleFrequencies.clear(); }
  void ComputeSequenceEntropy(const TCheckCancelFunc& CheckCancel = {});
  void ClearEntropyList() { FEntropyList.clear(); }
  // Identity of two taxa (taxa-list indices) at the comparison sites.
  bool AreIdentical(int32_t TaxonA, int32_t TaxonB);
  // Gives each group of used taxa identical at the comparison sites a name
  // "Group-n" and every other taxon none; returns the number of groups. With
  // Names the names go there (one per taxon, taxa-list order) and the taxa
  // are left as they are: a worker's result, which its completion installs.
  int32_t GroupIdenticalSeqs(double Low, double High, const TCheckCancelFunc& CheckCancel = {},
                             std::vector<std::string>* Names = nullptr);
  void LabelSitesUsedForMinorAlleleIdentityComparisons(char Label);
  void AddDomainsToSitesUsedFromMinorAlleleIdentityComparisons();
  void AutoLabelSites(TSiteAttrType Attr);
  std::string SiteAttributesToString(int64_t Site) const;
  bool MostSparseSequenceInfo(std::string& Name, int32_t& Index, int32_t& NumSites) const;

  // ---- Restoring a data session (data_session.cpp) ----
  // After Initialize: installs the per-site state the session stored (the
  // attribute sets, members 0 to 31; the attribute counts; the used-site
  // counts; the codon-position lists of coding data; the pending jobs), so
  // the data set is as it was saved. What a session cannot hold is made
  // pending again: the translated buffers and the degeneracy members above
  // 31 of coding data, and the summary members of a set saved while shown
  // translated (it is restored untranslated). State that does not fit the
  // data set (other site counts, uneven codon lists) is left as Initialize
  // computed it.
  void RestoreSessionSiteState(const TSeqDataSessionImage& Image);

  // ---- Readers (data/seq_data_workers.h) ----
  // The workers reading this set now; any thread.
  int32_t ReaderCount() const { return FReaders.load(); }
  // Main thread: runs Then on the main thread once no worker reads this set
  // (at once when none does). Then must check that what it edits is still there.
  void WhenNoReaders(std::function<void()> Then);

  // ---- Kept for later operations ----
  std::vector<int32_t> FGapCounts;
  bool FCountGaps = false;
  std::vector<int32_t> FIncludedSites;  // 1-based input sites of the last prepared analysis
  bool FConvertStopsToMissing = false;
  TLongintList FStopCodonSites;
  int32_t FMaxTaxaNameLen = 0;

 private:
  struct TFindPass;
  int32_t FindRow(const std::string& Query, int32_t StartRow, IRuntimeProgress* Progress, bool Forward, bool Groups);
  void RaiseIfStopped(int32_t Percent, const std::string& Status);
  // The amino-acid sites of the current data: codons of coding data, sites of protein data.
  int32_t NoOfAminoSites() const;
  bool IsAminoView() const { return FIsAmino || IsShowingTranslation(); }
  // Forgets every cached count: the attributes they were taken of change.
  void AttributesChanging() { FComputedAttrCounts.Clear(); }

  friend class TSeqDataReader;
  // Where the share was taken (the main thread, for the active set): one
  // more reader; the first takes the view the readers see.
  void AddReader();
  // Any thread: one reader fewer; the last hands the waiting edits to the main thread.
  void RemoveReader();

  std::atomic<int32_t> FReaders{0};
  mutable TSeqDataExplorerState FReaderView;
  std::mutex FNoReadersLock;
  std::vector<std::function<void()>> FWhenNoReaders;
  bool FExplorersDisabled = false;
  bool FComputeAll = false;
  TSiteAttr FComputedAttrCounts;
  std::unique_ptr<IPleaseWait> FWaitDlg;
  std::string FDataFileName;
  IRuntimeProgress* FProgress = nullptr;
  bool FIsNuc = false;
  bool FIsAmino = false;
  char FGapSym = '-';
  char FMissSym = '?';
  char FIdenSym = '.';
  bool FIsCoding = false;
  std::array<char, 64> FCodeTable{};
  std::string FCodeName;
  int32_t FNoOfTaxa = -1;
  std::unique_ptr<TAllOtuInfo> FOtuInfos;
  int32_t FNoOfSites = -1;
  int32_t FNoOfNucSites = -1;
  std::unique_ptr<TAllSiteDomainMark> FDomainMarks;
  std::unique_ptr<TLongintList> FCodonPos1;
  std::unique_ptr<TLongintList> FCodonPos2;
  std::unique_ptr<TLongintList> FCodonPos3;
  const char* FFirstSeq = nullptr;
  std::unique_ptr<TCodonInfo> FCodonInfo;
  TSiteAttrArray FSiteAttrArray;
  std::array<int32_t, EnumMemberCount<TSiteAttrType>> FAttrCounts{};
  int32_t FNoOfSitesUsed = 0;
  int32_t FNoOfCodonSitesUsed = 0;
  TToJobsPending FJobsPending;
  std::unique_ptr<TLongintList> FDispTaxaList;
  bool FNoGUI = false;
  std::unique_ptr<TAllDomainInfo> FAllDomainInfo;
  std::unique_ptr<IDataSourceFile> FNexusFile;
  // The character buffers are shared: the taxa an analysis copied keep a
  // share (CharacterKeepers), so a result window still reads them after this
  // data set is closed. A rebuild makes new buffers instead of reusing them.
  using TCharBuffers = std::vector<std::unique_ptr<char[]>>;
  std::shared_ptr<TCharBuffers> FSeqData = std::make_shared<TCharBuffers>();
  // The translated buffers, one per taxon; each taxon's TranslatedData points into one.
  std::shared_ptr<TCharBuffers> FTranslatedBuffers = std::make_shared<TCharBuffers>();
  mutable TSeqDataExplorerState FOwnViewState;

  // Search and allele-frequency state (motif_search.cpp, allele_frequencies.cpp).
  // The character data the allele tools compare: translated buffers when the
  // comparison sites are codons.
  const char* AlleleDataOf(const TOtuInfo& Info) const;
  // CheckCancel when given, else the set's own progress; true to stop.
  bool CheckProgress(const TCheckCancelFunc& CheckCancel, int32_t Percent, const std::string& Status);
  // The matching rule of motif letters in the current view, and whether a
  // view site may take part in a k-mer.
  const TResidueMatchTable& KmerTable() const;
  bool KmerSiteUsed(int64_t Site) const;
  TSearchResults FSearchResults;
  std::unique_ptr<TSearchResult> FLastSearchResult;
  std::vector<int32_t> FSearchThreadProgress;
  IRuntimeProgress* FSearchProgress = nullptr;  // the given window or FOwnSearchProgress
  std::unique_ptr<IRuntimeProgress> FOwnSearchProgress;
  int32_t FSearchProgressShown = -1;
  bool FSearchDone = true;
  std::vector<TAlleleFrequency> FAlleleFrequencies;
  std::vector<int32_t> FAlleleComparisonSites;
  bool FAlleleSitesAreCodons = false;
  std::vector<TShannonEntropy> FEntropyList;
  // Declared last: destroyed first, so running searches stop while the data they read still exist.
  TMotifSearchThreads FMotifThreads;
};

// The accessor of the active sequence data set (D_InputSeqData). It reaches
// the set on the main thread only (or in work handed to it), because a
// worker that reads the active set reads a set that the main thread may
// close, replace or edit meanwhile; a worker reads the share it was given at
// launch instead. Called from any other thread it logs the fault and raises
// EZovaError(MsgActiveSetReachedFromWorker), which fails that run only; in a
// test program (StopAtProgramFaults) it stops the program, naming the fault.
// What the run that reached it fails with (its log line says the same).
inline constexpr char MsgActiveSetReachedFromWorker[] =
    "Application error: this run read the open data from a worker thread instead of its own copy of them, and "
    "was stopped. Please report this error; the data and the other windows are not affected.";

class TActiveSeqData {
 public:
  // The set, or null while none is open.
  TD_InputSeqData* get() const;
  TD_InputSeqData* operator->() const { return get(); }
  TD_InputSeqData& operator*() const { return *get(); }
  operator TD_InputSeqData*() const { return get(); }
  // A share of the set; empty while none is open.
  std::shared_ptr<TD_InputSeqData> Share() const;
};
inline constexpr TActiveSeqData D_InputSeqData{};

// Main thread. Installs Data (may be null) in place of the active set, whose
// share is dropped: it is freed now unless a worker still reads it. The
// explorers' large-data switch then follows Data (enabled without data).
void SetActiveSeqData(std::unique_ptr<TD_InputSeqData> Data);
void FreeActiveSeqData();
// Main thread. Takes the active set's share out of the slot (none is active
// afterwards), and puts a set so taken back.
std::shared_ptr<TD_InputSeqData> TakeActiveSeqData();
void RestoreActiveSeqData(std::shared_ptr<TD_InputSeqData> Data);

}  // namespace zova

#pragma once
// TD_InputSeqData: the active sequence data set. It holds the aligned
// characters of every taxon (one byte per site, in buffers the data set owns),
// the taxa with their groups and labels, the genes, domains and site labels,
// the genetic code of coding data, one attribute set per site and the order in
// which the taxa are shown. The program holds at most one, in the global
// D_InputSeqData (null while no sequence data are open).
//
// A reader creates the data set, fills it (taxa, character buffers, flags,
// symbols, genes, domains, site marks), installs it and calls Initialize.
// Display rows map to taxa through the display list; sites are 0-based.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/longint_list.h"
#include "common/zova_consts.h"
#include "data/codons.h"
#include "data/data_services.h"
#include "data/domain_info.h"
#include "data/otu_info.h"
#include "data/site_attributes.h"

namespace zova {

class TStringList;
class TSequenceList;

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

  // ---- Filling (readers) ----
  // A zero-filled character buffer of Bytes bytes, owned by the data set.
  char* AddSequenceBuffer(size_t Bytes);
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
  // True to stop.
  bool DoProgressCheckCancel(int32_t Percent, const std::string& Status);
  void HideProgressDlg();
  // The progress window of an analysis being prepared (not owned).
  void SetProgress(IRuntimeProgress* Progress) { FProgress = Progress; }
  IRuntimeProgress* GetProgress() const { return FProgress; }
  // Installed by a worker thread for the time it reads the data set.
  void SetCheckCancel(TCheckCancelFunc Func) { FCheckCancel = std::move(Func); }
  void SetInWorkerThread(bool Value) { FInWorkerThread = Value; }
  bool GetInWorkerThread() const { return FInWorkerThread; }
  IPleaseWait* GetWaitDlg() const { return FWaitDlg.get(); }

  // The explorer's view state: VS_SeqDataExplorer while an explorer is open,
  // else the data set's own.
  TSeqDataExplorerState& ViewState() const { return VS_SeqDataExplorer ? *VS_SeqDataExplorer : FOwnViewState; }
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

  // ---- Kept for later operations ----
  std::vector<int32_t> FGapCounts;
  bool FCountGaps = false;
  std::vector<int32_t> FIncludedSites;  // 1-based input sites of the last prepared analysis
  bool FConvertStopsToMissing = false;
  TLongintList FStopCodonSites;
  TSearchResults FSearchResults;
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

  bool FInWorkerThread = false;
  bool FComputeAll = false;
  TSiteAttr FComputedAttrCounts;
  std::unique_ptr<IPleaseWait> FWaitDlg;
  std::string FDataFileName;
  TCheckCancelFunc FCheckCancel;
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
  std::vector<std::unique_ptr<char[]>> FSeqData;
  // The translated buffers, one per taxon; each taxon's TranslatedData points into one.
  std::vector<std::unique_ptr<char[]>> FTranslatedBuffers;
  mutable TSeqDataExplorerState FOwnViewState;
};

// The active sequence data set; null while none is open. Its owner (the main
// window) frees it through FreeActiveSeqData.
extern TD_InputSeqData* D_InputSeqData;
// Frees the active data set (if any) and installs Data.
void SetActiveSeqData(std::unique_ptr<TD_InputSeqData> Data);
void FreeActiveSeqData();

}  // namespace zova

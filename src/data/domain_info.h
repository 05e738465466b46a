#pragma once
// Genes, domains and site labels. A gene or domain (TDomainInfo) is a named
// range of sites with its own flags; TAllDomainInfo owns them; the per-site
// marks (TAllSiteDomainMark) say which record owns each site, carry each
// site's one-character label and decide which sites analyses use.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/zova_consts.h"

namespace zova {

class TStringList;

class TDomainInfo {
 public:
  TDomainInfo() = default;
  TDomainInfo(const TDomainInfo&) = delete;
  TDomainInfo& operator=(const TDomainInfo&) = delete;

  // Copy the names, flags and range; never the child list or the parent.
  void Assign(const TDomainInfo& Source);
  void CopyFrom(const TDomainInfo& Source) { Assign(Source); }

  bool GetIsDomain() const { return !IsGene; }
  void SetIsDomain(bool Value) { IsGene = !Value; }
  // -1 while the range is not set.
  int32_t GetNoOfSites() const;
  // {zov0thBase} for non-coding records, else the codon position of Site.
  TSiteAttr GetCodonSiteAttr(int32_t Site) const;
  std::string GetInfoString() const;
  std::string GetSiteRangeString() const;
  std::string GetFullInfoString() const;
  // Grows a gene's range to cover its children.
  void UpdateGeneBoundaries();
  TZovaCheckBoxState CheckBoxState() const;
  bool IsChild(const TDomainInfo* Other) const;
  bool IsSibling(const TDomainInfo* Other) const;
  bool IsParent(const TDomainInfo* Other) const { return Other && ParentGene == Other; }

  std::string Name;
  std::string GeneName;  // for a domain its gene; for a gene its own name
  bool IsGene = false;
  bool IsCoding = false;
  int32_t CodonStart = 0;  // 0..2: offset from FromSite of the first first position
  int32_t FromSite = -1;   // zero-based, inclusive
  int32_t ToSite = -1;
  bool IsUsed = true;
  std::vector<TDomainInfo*> ChildDomains;  // not owned
  TDomainInfo* ParentGene = nullptr;       // not owned
};

using TDomainInfoArray = std::vector<TDomainInfo*>;

class TAllDomainInfo {
 public:
  TAllDomainInfo() = default;
  TAllDomainInfo(const TAllDomainInfo&) = delete;
  TAllDomainInfo& operator=(const TAllDomainInfo&) = delete;

  void Clear() { FDomainInfos.clear(); }
  int32_t GetNoOfDomains() const { return static_cast<int32_t>(FDomainInfos.size()); }
  int32_t Count() const { return GetNoOfDomains(); }
  TDomainInfo* GetDomainInfo(int32_t Index) const;
  TDomainInfo* operator[](int32_t Index) const { return GetDomainInfo(Index); }
  // Replaces (and frees) the record at Index.
  TDomainInfo* SetDomainInfo(int32_t Index, std::unique_ptr<TDomainInfo> Info);
  TDomainInfo* Add(std::unique_ptr<TDomainInfo> Info);
  // Takes Info out of the list without freeing it: ownership passes to
  // Removed. Returns its former index, -1 when it is not in the list.
  int32_t Remove(TDomainInfo* Info, std::unique_ptr<TDomainInfo>& Removed);
  int32_t IndexOf(const TDomainInfo* Info) const;

  // Deep copy of the records (not their child lists or parents).
  void Assign(const TAllDomainInfo& Source);
  void UnselectAll();
  // Some domain (not a gene) is named Name, ignoring case.
  bool DomainNameIsUsed(std::string_view Name) const;
  std::string NextAvailableDomainName() const;
  TDomainInfo* GetGeneByGeneName(std::string_view Name) const;
  TDomainInfo* GetDomainByGeneName(std::string_view Name) const;
  TDomainInfoArray GetGeneChildDomains(std::string_view Name) const;
  std::string SummaryString() const;
  std::unique_ptr<TStringList> FullInfosStringList() const;

  const std::vector<std::unique_ptr<TDomainInfo>>& DomainInfos() const { return FDomainInfos; }

 private:
  std::vector<std::unique_ptr<TDomainInfo>> FDomainInfos;
};

// A label shown at a site instead of its own.
class TSiteLabel {
 public:
  TSiteLabel(int64_t ASiteIndex, char ALabelChar) : SiteIndex(ASiteIndex), LabelChar(ALabelChar) {}
  int64_t SiteIndex;
  char LabelChar;
};
using TSiteLabelArray = std::vector<std::unique_ptr<TSiteLabel>>;

class TAllSiteDomainMark {
 public:
  TAllSiteDomainMark() = default;
  TAllSiteDomainMark(const TAllSiteDomainMark&) = delete;
  TAllSiteDomainMark& operator=(const TAllSiteDomainMark&) = delete;

  // Allocates the per-site arrays once; a second call raises
  // "TAllSiteDomainMark" (code -1).
  void SetNoOfSites(int32_t N);
  int32_t GetNoOfSites() const { return NoOfSites; }

  TDomainInfo* GetDomainMark(int32_t Site) const {
    return (Site >= 0 && Site < NoOfSites) ? FDomainMarks[static_cast<size_t>(Site)] : nullptr;
  }
  void SetDomainMark(int32_t Site, TDomainInfo* Info);
  // Marks sites From..To (inclusive) as owned by Info.
  void SetDomainMarks(int32_t FromSite, int32_t ToSite, TDomainInfo* Info);
  void ClearAll();

  int32_t GetNoOfDomains() const;
  int32_t GetNoOfIncludedDomains() const;
  void GetIncludedDomains(TDomainInfoArray& Domains) const;
  bool IsCoding() const;
  int32_t GetIndependentCount();

  // The override label, else '_' for an unlabelled site, else the own label.
  char GetSiteMark(int32_t Site) const;
  void SetSiteMark(int32_t Site, char Mark);
  // The site's own label; ' ' for none.
  char GetOwnSiteMark(int32_t Site) const { return FSiteMarks[static_cast<size_t>(Site)]; }
  std::string SiteLabelsString() const;
  bool HasLabelledSites() const { return LabelledSiteCount > 0; }
  bool HasLabelOverride(int32_t Site) const;
  // Drops the override label of a site (its own label shows again).
  void RemoveLabelOverride(int32_t Site);
  const TSiteLabel* GetLabelOverride(int32_t Site) const;
  void ClearSiteMarks();

  int32_t GetNoOfSiteLabelTypes() const { return static_cast<int32_t>(FLabelTypes.size()); }
  char GetSiteLabelType(int32_t Index) const;
  bool GetIsSiteMarkTypeUsed(char Mark) const;
  void SetIsSiteMarkTypeUsed(char Mark, bool Value);
  // Only the label types whose characters start the strings of Labels are
  // included (none for no list).
  void SetSiteLabelsToInclude(const TStringList* Labels);

  // Labels the one-based sites of SiteList with Label as overrides; problems
  // go to Msg (one line each) and make the result false.
  bool AddSiteLabelOverrides(char Label, const std::string& SiteList, std::string& Msg);

  bool GetIsSiteUsed(int32_t Site) const;
  bool IsSiteUsedWithNoLabel(int32_t Site) const;
  bool IsSiteUsedWithLabel(int32_t Site, bool CheckLabels) const;

  // Takes the labels, flags and label types of Source (only on an object
  // without sites). Each site's gene or domain is looked up by name in
  // Domains, the list that will own the records here; without it, or when a
  // name is not there, the site stays independent.
  void Assign(const TAllSiteDomainMark& Source, const TAllDomainInfo* Domains = nullptr);

  bool IsDirty = false;
  bool UseIndependentSites = true;
  int32_t IndependentCount = -1;
  int32_t LabelledSiteCount = 0;
  bool UseUnlabeledSites = true;

 private:
  struct TLabelType {
    char Label;
    bool Included;
  };
  int32_t LabelTypeIndex(char Mark) const { return FLabelTypeIndex[static_cast<unsigned char>(Mark)]; }
  int32_t CheckedLabelTypeIndex(char Mark) const;
  void AddLabelType(char Mark);
  void CheckSite(int32_t Site) const;

  int32_t NoOfSites = 0;
  bool FAllocated = false;
  TSiteLabelArray FLabelOverrides;
  std::vector<TDomainInfo*> FDomainMarks;
  std::vector<char> FSiteMarks;
  std::vector<TLabelType> FLabelTypes;
  std::array<int16_t, 256> FLabelTypeIndex{};  // label char -> index in FLabelTypes, -1 when none
};

class TDomainInfoSearch {
 public:
  TDomainInfoSearch(const std::vector<TDomainInfo*>& List, const std::string& Query);

  void SetSearchQuery(const std::string& Query);
  bool DomainNameIsMatch(const TDomainInfo* Info) const;
  bool IsMatch(int32_t Index) const;
  TDomainInfo* GetDomainInfo(int32_t Index) const { return DomainList.at(static_cast<size_t>(Index)); }
  void FindNumMatches();
  TDomainInfo* FindFirst();
  TDomainInfo* FindNext();
  TDomainInfo* FindPrevious();
  TDomainInfo* FindLast();

  int32_t CurrentMatchNo = -1;
  std::vector<TDomainInfo*> DomainList;
  int32_t NumMatches = 0;
  std::string Query;
  int32_t CurrentIndex = -1;
};

}  // namespace zova

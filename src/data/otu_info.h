#pragma once
// One record per taxon (TOtuInfo) and the ordered list of them (TAllOtuInfo)
// that every data set keeps. The list's order is the display order; the input
// order is kept in each record's Id. The character data of a taxon belong to
// the data set; a record only points at them. TOwnedOtuInfos holds copies of
// records for whatever must outlive the data set (analyses, result windows).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/date_time.h"
#include "common/zova_consts.h"
#include "data/geographical_info.h"

namespace zova {

class TAllOtuInfo;
class TLongintList;

// One parsed sampling date of a taxon, as the tip-date readers of the
// divergence-time analyses give it.
struct TTipDate {
  std::string Name;  // the cleaned taxon label
  uint16_t Year = 0;
  uint16_t Month = 0;  // 1..12
  uint16_t Day = 0;
  double SampleTime = 0.0;  // date-time
};

class TOtuInfo {
 public:
  TOtuInfo();
  ~TOtuInfo();
  TOtuInfo(const TOtuInfo&) = delete;
  TOtuInfo& operator=(const TOtuInfo&) = delete;

  // Copies everything but DistFromFirst; the data references are shared.
  void Assign(const TOtuInfo& Source);
  void AssignGeographicalInfo(const TGeographicalInfo& Source);
  // Raises "invalid tip date name: expected <Name> but got <tip name>" when
  // the names differ (exactly).
  void AssignTipDate(const TTipDate& TipDate);
  // Replaces the group name by the attribute Index names.
  void SetGroupSource(TGroupTagIndex Index);

  const std::string& GetName() const { return FName; }
  // Renaming keeps the owning list's name index current.
  void SetName(const std::string& Value);

  // The taxon's data, not owned: one character per site (DataType
  // DataString) or a row of doubles (DataDist).
  const char* GetSequence() const { return DataType == DataString ? static_cast<const char*>(Data) : nullptr; }
  char* GetSequence() { return DataType == DataString ? static_cast<char*>(Data) : nullptr; }
  double* GetDistRow() const { return DataType == DataDist ? static_cast<double*>(Data) : nullptr; }
  void SetSequence(char* Seq) {
    DataType = DataString;
    Data = Seq;
  }
  void SetDistRow(double* Row) {
    DataType = DataDist;
    Data = Row;
  }

  // ---- Attributes (held in the geographical record) ----
  std::string GetGpName() const { return GeographicalInfo ? GeographicalInfo->GpName : std::string(); }
  void SetGpName(const std::string& Value) { GeographicalInfo->GpName = Value; }
  std::string GetSpName() const { return GeographicalInfo ? GeographicalInfo->SpName : std::string(); }
  void SetSpName(const std::string& Value) { GeographicalInfo->SpName = Value; }
  std::string GetPopName() const { return GeographicalInfo ? GeographicalInfo->PopName : std::string(); }
  void SetPopName(const std::string& Value) { GeographicalInfo->PopName = Value; }
  std::string GetContinent() const { return GeographicalInfo ? GeographicalInfo->Continent : std::string(); }
  void SetContinent(const std::string& Value) { GeographicalInfo->Continent = Value; }
  std::string GetCountry() const { return GeographicalInfo ? GeographicalInfo->Country : std::string(); }
  void SetCountry(const std::string& Value) { GeographicalInfo->Country = Value; }
  std::string GetCity() const { return GeographicalInfo ? GeographicalInfo->City : std::string(); }
  void SetCity(const std::string& Value) { GeographicalInfo->City = Value; }
  int16_t GetYear() const { return GeographicalInfo ? GeographicalInfo->Year : int16_t(-1); }
  void SetYear(int16_t Value) { GeographicalInfo->Year = Value; }
  TCalendarMonth GetMonth() const { return GeographicalInfo ? GeographicalInfo->Month : NoMonth; }
  void SetMonth(TCalendarMonth Value) { GeographicalInfo->Month = Value; }
  uint8_t GetDay() const { return GeographicalInfo ? GeographicalInfo->Day : uint8_t(0); }
  void SetDay(uint8_t Value) { GeographicalInfo->Day = Value; }
  // Without a record: 1 January of year 1 (the smallest date-time).
  double GetReferenceTime() const { return GeographicalInfo ? GeographicalInfo->ReferenceTime : zova::MinDateTime; }
  void SetReferenceTime(double Value) { GeographicalInfo->ReferenceTime = Value; }
  bool GetHasAnyGeographicalInfo() const { return GeographicalInfo && GeographicalInfo->HasAnyInfo(); }
  bool GetHasDateInfo() const { return GeographicalInfo && GeographicalInfo->HasDateInfo(); }

  int32_t Id = -1;                   // position in the input file
  long double DistFromFirst = 0.0L;  // sort key of the similarity sorts
  std::string RsvGpName;             // the group name as first read
  bool IsUsed = false;
  bool IsHidden = false;
  TOtuDataType DataType = DataString;
  void* Data = nullptr;
  char* TranslatedData = nullptr;  // one amino acid per codon; the data set owns it
  bool IsOutgroupMember = false;
  std::unique_ptr<TGeographicalInfo> GeographicalInfo;

 private:
  friend class TAllOtuInfo;
  std::string FName;
  TAllOtuInfo* FOwner = nullptr;
};

// Non-owning lists of records (selections, groups).
using TOtuInfoList = std::vector<TOtuInfo*>;

// A share of a data set's character buffers (sequences, translations,
// distance rows): while one is held the buffers stay, whatever becomes of
// the data set.
using TCharacterKeeper = std::shared_ptr<const void>;

// Taxon records that belong to their holder: copies of the records of a data
// set, with shares of the character buffers those copies point at. What an
// analysis keeps of its taxa lives in one of these, so opening, closing or
// replacing the active data set frees nothing it reads.
class TOwnedOtuInfos {
 public:
  TOwnedOtuInfos() = default;
  // Copies every record of Source (null entries stay null) and holds Keepers.
  TOwnedOtuInfos(const TOtuInfoList& Source, std::vector<TCharacterKeeper> Keepers);
  // Takes the records over.
  explicit TOwnedOtuInfos(std::vector<std::unique_ptr<TOtuInfo>> Records);
  TOwnedOtuInfos(const TOwnedOtuInfos& Source);
  TOwnedOtuInfos& operator=(const TOwnedOtuInfos& Source);
  TOwnedOtuInfos(TOwnedOtuInfos&&) noexcept = default;
  TOwnedOtuInfos& operator=(TOwnedOtuInfos&&) noexcept = default;
  ~TOwnedOtuInfos();

  // The records in order, for the routines that read a list of records.
  const TOtuInfoList& List() const { return FList; }
  operator const TOtuInfoList&() const { return FList; }  // NOLINT(google-explicit-constructor)
  TOtuInfoList::const_iterator begin() const { return FList.begin(); }
  TOtuInfoList::const_iterator end() const { return FList.end(); }
  size_t size() const { return FList.size(); }
  bool empty() const { return FList.empty(); }
  TOtuInfo* operator[](size_t Index) const { return FList[Index]; }
  TOtuInfo* at(size_t Index) const { return FList.at(Index); }

  void clear();
  // Removes and frees the record at Index.
  void erase(size_t Index);
  // Exchanges the places of two records.
  void Swap(size_t A, size_t B);

 private:
  std::vector<std::unique_ptr<TOtuInfo>> FRecords;
  TOtuInfoList FList;  // FRecords' pointers, in the same order
  std::vector<TCharacterKeeper> FKeepers;
};

class TAllOtuInfo {
 public:
  TAllOtuInfo() = default;
  ~TAllOtuInfo();
  TAllOtuInfo(const TAllOtuInfo&) = delete;
  TAllOtuInfo& operator=(const TAllOtuInfo&) = delete;

  // Creates N empty slots; raises "Memory error in TAllOtuInfo.SetNoOfOtus"
  // (code 4523) when the list has slots already.
  void SetNoOfOtus(int32_t N);
  int32_t GetNoOfOtus() const { return NoOfOtus; }
  // "Out of Bounds." past the end; a list-index error below 0.
  TOtuInfo* GetOtuInfo(int32_t Index) const;
  TOtuInfo* operator[](int32_t Index) const { return GetOtuInfo(Index); }
  // Stores Info in a slot (freeing a record already there).
  TOtuInfo* SetOtuInfo(int32_t Index, std::unique_ptr<TOtuInfo> Info);
  TOtuInfo* Insert(int32_t Index, std::unique_ptr<TOtuInfo> Info);
  void Move(int32_t FromIndex, int32_t ToIndex);

  int32_t FindById(int32_t Id) const;
  // The first record (in list order) whose name equals Name ignoring case;
  // null when none. Constant time once the name index is built.
  TOtuInfo* GetOtuInfoByName(std::string_view Name) const;
  // List position of that record; -1 when none.
  int32_t IndexOfName(std::string_view Name) const;
  std::string GetFirstUsedSequenceName() const;
  int32_t GetNoOfSelOtus() const;
  int32_t GetNoOfSelGroups() const;
  void UsedOtuInfos(TOtuInfoList& List, bool NeedsGroup) const;
  void UsedOtuInfosStrell(TOtuInfoList& List, bool NeedsGroup, std::string& FirstName, std::string& FirstSequence,
                          int32_t NoOfSites) const;
  // Indices of the records that are used and not hidden; 0 for no list.
  int32_t ConstructSelTaxaList(TLongintList* List) const;
  void HideUnselected();
  void UnhideAll();

  bool OutgroupIsDefined() const;
  bool OutgroupIsDefinedAndIsActive() const;
  int32_t NumActiveOutgroupMembers() const;

  bool HasGroupNames() const;
  bool HasSpeciesNames() const;
  bool HasPopulation() const;
  bool HasContinent() const;
  bool HasCountry() const;
  bool HasCity() const;
  bool HasYear() const;
  bool HasMonth() const;
  bool HasDay() const;
  bool HasTime() const;
  bool AllOtusHaveDateInfo() const;
  void GetHasGeoInfoAllAtOnce(bool& Group, bool& Species, bool& Population, bool& AContinent, bool& ACountry,
                              bool& ACity, bool& Time, bool& AMonth, bool& ADay, bool& AYear) const;

  void BackupGroupNames();
  void SetGroupSource(TGroupTagIndex Index);
  // Tip dates in taxon order (null entries are skipped).
  void AssignTipDates(const std::vector<const TTipDate*>& TipDates);

  // Similarity to the first visible taxon, for SortBySimilarityToFirstOtu.
  // NoOfSites is the number of characters compared; Translated picks the
  // translated buffers.
  void CountDifferencesFromFirstVisibleSequence(int32_t NoOfSites, bool Translated);
  // Takes them from the active sequence data set.
  void CountDifferencesFromFirstVisibleSequence();
  void CountPairwiseDistFromFirstVisibleOtu();

  void SortByInputOrder();
  void SortByTaxaNameAsc();
  void SortByTaxaNameDes();
  void SortByGroupNameAsc();
  void SortByGroupNameDes();
  void SortByGroupAndTaxaName();
  void SortBySpeciesNameAsc();
  void SortBySpeciesNameDes();
  void SortByPopulationNameAsc();
  void SortByPopulationNameDes();
  void SortByTaxaGpsDlg();
  void SortBySimilarityToFirstOtu();

  // Called by a record when it is renamed.
  void NameChanged() { FNameIndexValid = false; }

  const std::vector<std::unique_ptr<TOtuInfo>>& Items() const { return OtuInfos; }

  bool GroupNamesBackedUp = false;
  int32_t NoOfOtus = 0;
  bool IsDirty = true;

 private:
  template <class Less>
  void SortWith(Less Compare);
  void Adopt(TOtuInfo* Info);
  void RebuildNameIndex() const;

  std::vector<std::unique_ptr<TOtuInfo>> OtuInfos;
  // Folded name -> first list position; rebuilt when the list or a name changes.
  mutable std::unordered_map<std::string, int32_t> FNameIndex;
  mutable bool FNameIndexValid = false;
};

// ---- Routines of the module ----

// What the taxon list needs of the active distance data set; that data set
// installs itself here while it is open.
class IActiveDistTaxa {
 public:
  virtual ~IActiveDistTaxa() = default;
  virtual TAllOtuInfo* GetOtuInfos() = 0;
  // Distance between the taxa at list positions I and J.
  virtual double GetDistance(int32_t I, int32_t J) = 0;
  // A share of the distance rows the records point at.
  virtual TCharacterKeeper CharacterKeeper() const { return nullptr; }
};
IActiveDistTaxa* ActiveDistTaxa();
void SetActiveDistTaxa(IActiveDistTaxa* Value);

// The taxa of the active sequence data set, else of the active distance data
// set, else null.
TAllOtuInfo* CurrentAllOtuInfos();
// Shares of the character buffers of the data set CurrentAllOtuInfos comes
// from; empty without data.
std::vector<TCharacterKeeper> CurrentCharacterKeepers();
// Distinct non-empty group names, compared exactly; 0 for no list.
int32_t CountNoOfGpsInOtuInfos(const TOtuInfoList* OtuInfos);
// Numbers the groups 0, 1, 2 ... in order of first appearance (names compared
// ignoring case); taxa without a group get -1. Does nothing for an empty
// GpIds; GpIds grows to the number of records when it is shorter.
void GetGpIdForOtuInfos(const TOtuInfoList& OtuInfos, std::vector<int32_t>& GpIds);
// Chronological order: year, month, day, then name.
int CompareOtuByTimeStamp(const TOtuInfo* A, const TOtuInfo* B);

}  // namespace zova

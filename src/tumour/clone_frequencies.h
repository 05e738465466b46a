#pragma once
// Clone frequency tables: for every tumour sample, the share of each inferred
// clone, with an optional p-value text per share. The clone-frequency
// parsers fill them, the tumour window shows and saves them, and
// GetAlleleFreqData turns one into allele-frequency data (tumours as
// populations, clones as the alleles of one locus).
//
// All items of one table carry the same clone names in the same order; the
// operations that need clone names read them from the first item. The list
// owns its items. Out-of-range reads through the list answer empty text,
// null or -1; the entry accessors of an item require a valid index.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zova {

class TOtuInfo;
class TLocusInfo;
class TLocusPopFreqInfo;

struct TCloneFrequencyEntry {
  std::string CloneName;
  double Frequency = -1.0;
  std::string PValue;
};

class TTumorCloneFrequencies {
 public:
  std::string TumorName;
  void SetTumorName(const std::string& Value) { TumorName = Value; }
  // Resizes (p-value texts stay) and names entry i "i" with frequency -1.
  void SetNumClones(int32_t Count);
  int32_t GetNumClones() const { return static_cast<int32_t>(FEntries.size()); }
  const TCloneFrequencyEntry& GetCloneFrequency(int32_t Index) const { return FEntries.at(static_cast<size_t>(Index)); }
  void SetCloneFrequency(int32_t Index, const TCloneFrequencyEntry& Entry) { FEntries.at(static_cast<size_t>(Index)) = Entry; }
  // TumorName, then TAB and "%.5f" of every frequency.
  std::string AsText() const;
  void Assign(const TTumorCloneFrequencies& Source);

 private:
  std::vector<TCloneFrequencyEntry> FEntries;
};

// What GetAlleleFreqData makes: taxa, one locus and one frequency record per tumour.
struct TCloneAlleleFreqData {
  std::vector<std::unique_ptr<TOtuInfo>> Pops;
  std::vector<std::unique_ptr<TLocusInfo>> Locus;
  std::vector<std::unique_ptr<TLocusPopFreqInfo>> Freqs;
  TCloneAlleleFreqData();
  ~TCloneAlleleFreqData();
  TCloneAlleleFreqData(TCloneAlleleFreqData&&) noexcept;
  TCloneAlleleFreqData& operator=(TCloneAlleleFreqData&&) noexcept;
};

class TTumorCloneFrequenciesList {
 public:
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  int32_t Add(std::unique_ptr<TTumorCloneFrequencies> Item);
  void Clear() { FItems.clear(); }
  // Null when Index is outside the list.
  TTumorCloneFrequencies* GetItem(int32_t Index) const;
  int32_t GetNumClones() const { return FItems.empty() ? 0 : FItems[0]->GetNumClones(); }
  std::string GetCloneName(int32_t Index) const;
  std::string GetTumorName(int32_t Index) const;
  // -1 when either index is out of range.
  double GetCloneFrequency(int32_t TumorIndex, int32_t CloneIndex) const;
  int32_t LengthOfLongestCloneName() const;
  // The first tumour name of the greatest length.
  std::string LongestTumorName() const;
  std::string GetHeaderStr() const;
  std::string GetHeaderStrInverted() const;
  std::vector<std::string> AsStringList() const;
  std::vector<std::string> AsStringListInverted() const;
  std::string AsText() const;
  // Nothing for an empty list.
  TCloneAlleleFreqData GetAlleleFreqData() const;
  void Assign(const TTumorCloneFrequenciesList& Source);

 private:
  std::vector<std::unique_ptr<TTumorCloneFrequencies>> FItems;
};

}  // namespace zova

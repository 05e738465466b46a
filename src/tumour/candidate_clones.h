#pragma once
// Candidate clones of the clone inference: named SNV genotypes ("A" where the
// clone carries the reference base, "T" the variant), each with the
// frequencies at which it occurs in the tumour samples; and the cluster
// clones found inside one tumour, which can join a candidate set for it.
//
// Names and genotypes compare ordinally and case-sensitively unless said
// otherwise; frequencies equal within 1e-12 count as equal. Sets own their
// clones. Index getters answer null (or "") out of range; nothing raises on
// a bad index. The two file writers raise EFileError when the file cannot be
// written.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zova {

class TTumorSampleProfileList;

inline constexpr long double CloneFreqTolerance = 1e-12L;

class TCloneFrequency {
 public:
  TCloneFrequency(std::string ATumorName, std::string ACloneName, long double AFrequency)
      : TumorName(std::move(ATumorName)), CloneName(std::move(ACloneName)), Frequency(AFrequency) {}
  // The identifier when set, else tumour name followed by clone name.
  std::string GetIdentifier() const { return FIdentifier.empty() ? TumorName + CloneName : FIdentifier; }
  void SetIdentifier(const std::string& Value) { FIdentifier = Value; }
  // Tumour name and frequency only.
  void Assign(const TCloneFrequency& Source) {
    TumorName = Source.TumorName;
    Frequency = Source.Frequency;
  }
  // "T1 0.2500"
  std::string DisplayString() const;

  std::string TumorName;
  std::string CloneName;
  long double Frequency = 0.0L;

 private:
  std::string FIdentifier;
};

class TClone {
 public:
  TClone(std::string AName, std::string AGenotype) : Name(std::move(AName)), Genotype(std::move(AGenotype)) {}
  // Name, genotype and fresh copies of the frequencies (identifiers not copied).
  void Assign(const TClone& Source);
  // The genotype character at the 1-based Index; "" outside.
  std::string GetItems(int32_t Index) const;
  void ClearFrequencies() { Frequencies.clear(); }
  void AddFrequency(const std::string& TumorName, long double Frequency) {
    Frequencies.push_back(std::make_unique<TCloneFrequency>(TumorName, Name, Frequency));
  }
  long double SumOfFrequencies() const;
  // Null outside 0..count-1.
  TCloneFrequency* GetFrequency(int32_t Index) const;
  // Trimmed names compared ignoring case; -1 when none.
  int32_t TumorNameToFrequencyIndex(const std::string& TumorName) const;
  void SortFrequenciesByTumorName();

  std::string Name;
  std::string Genotype;
  std::vector<std::unique_ptr<TCloneFrequency>> Frequencies;
};

class TCandidateClones {
 public:
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  TClone* GetItems(int32_t Index) const;
  // Length of the first genotype; 0 when empty.
  int32_t GetNumSites() const { return FItems.empty() ? 0 : static_cast<int32_t>(FItems[0]->Genotype.size()); }
  void ClearItems() { FItems.clear(); }
  void Assign(const TCandidateClones& Source);
  // One clone per profile: its name and presence string.
  void InitFromTSP(const TTumorSampleProfileList& Profiles);
  void AddCandidateClone(const std::string& Name, const std::string& Genotype);
  // The own-format text of "#Normal" and the clones, duplicate genotypes removed.
  std::vector<std::string> GenotypesToZovaAlignment() const;
  // Of every group of equal genotypes the lowest index stays; order kept.
  int32_t RemoveDuplicateGenotypes();
  int32_t NumDuplicateGenotypes() const;
  // Clones whose frequency at TumorIndex is 0 (within 1e-12); negative ones stay.
  int32_t RemoveCandidatesWithZeroFreq(int32_t TumorIndex);
  // Clones whose frequencies sum to 0 (within 1e-12) or below.
  int32_t RemoveInsignificantCandidates();
  // Clears the frequencies of clones whose sum is below Cutoff by more than 1e-12.
  void DiscardInsignificantFrequencies(long double Cutoff);
  std::vector<std::string> GetCloneNames() const;
  void SortByName();
  void SortByGenotype();
  void ClearCloneFrequencies();
  std::vector<std::string> Genotypes() const;

 private:
  template <class Pred>
  int32_t RemoveIf(Pred P);
  std::vector<std::unique_ptr<TClone>> FItems;
};

// One line "%.4f tumor=%s clone=%s" per frequency, an empty line after each inner array.
bool CloneFrequencyArrayArrayToFile(const std::vector<std::vector<TCloneFrequency>>& Frequencies,
                                    const std::string& FileName);

class TTumivarClusterClone {
 public:
  TTumivarClusterClone(std::string ATumorName, std::string AClusterId, std::string ASequence, long double AFrequency)
      : TumorName(std::move(ATumorName)), ClusterId(std::move(AClusterId)), Sequence(std::move(ASequence)),
        Frequency(AFrequency) {}
  std::string GetName() const { return TumorName + ClusterId; }
  // Share of "T" in the sequence; 0 for an empty one.
  long double ProportionMutantSites() const;

  std::string TumorName;
  std::string ClusterId;
  std::string Sequence;
  long double Frequency = 0.0L;
};

// The candidates of one tumour: this set without the clones of zero frequency
// there, plus every cluster clone whose share of mutant sites is at least 0.05.
std::unique_ptr<TCandidateClones> GetClusterCloneCandidates(const TCandidateClones& Clones, int32_t TumorIndex,
                                                            const std::vector<TTumivarClusterClone>& Clusters);

// One line per cluster clone: "freq=%.4f " then name "=" sequence.
bool TumivarClusterCloneArrayToFile(const std::vector<TTumivarClusterClone>& Clones, const std::string& FileName);

}  // namespace zova

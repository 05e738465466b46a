/*
 * Keeps and edits sets of candidate clone genotypes for tumour samples. A set is filled from
 * sample profiles, from another set or one clone at a time, and is then filtered and sorted in
 * place; GetClusterCloneCandidates does this on a copy made for one tumour. The removal by
 * frequency goes through RemoveIf, with one shared tolerance for zero. A tumour is addressed by
 * its position in each clone's own frequency list, so those lists have to follow the same order.
 * The file writers go through WriteTextFile, which raises on failure, so a normal return means the
 * file was written.
 */
#include "tumour/candidate_clones.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <set>

#include <fmt/format.h>

#include "common/errors.h"
#include "common/string_utils.h"
#include "platform/replace_file.h"
#include "tumour/tumivar_alignment.h"
#include "tumour/tumor_sample_profile.h"

namespace zova {

namespace {

// Absorbs rounding in sums of fractions: 1e-13 and -1e-13 count as zero, 1e-11 does not.
bool IsZero(long double Value) { return std::fabs(Value) <= CloneFreqTolerance; }

// Replaces FileName whole with what Produce writes; a write the disk refuses
// is raised with the file and the reason, and an earlier file stays.
bool WriteTextFile(const std::string& FileName, const std::function<void(std::ostream&)>& Produce) {
  std::string error;
  if (!ReplaceFileSafely(FileName, Produce, error)) throw EFileError(error);
  return true;
}

}  // namespace

std::string TCloneFrequency::DisplayString() const {
  return fmt::format("{} {:.4f}", TumorName, static_cast<double>(Frequency));
}

// The entries are rebuilt one by one because a unique_ptr cannot be copied, and each keeps the
// clone name its source entry held. Source must be another object, since the own list is emptied
// before Source's is read.
void TClone::Assign(const TClone& Source) {
  Name = Source.Name;
  Genotype = Source.Genotype;
  Frequencies.clear();
  for (const auto& f : Source.Frequencies)
    Frequencies.push_back(std::make_unique<TCloneFrequency>(f->TumorName, f->CloneName, f->Frequency));
}

// For "AT" index 2 gives "T", while 0 and 3 give an empty string.
std::string TClone::GetItems(int32_t Index) const {
  if (Index < 1 || Index > static_cast<int32_t>(Genotype.size())) return {};
  return std::string(1, Genotype[static_cast<size_t>(Index - 1)]);
}

long double TClone::SumOfFrequencies() const {
  long double sum = 0.0L;
  for (const auto& f : Frequencies) sum += f->Frequency;
  return sum;
}

TCloneFrequency* TClone::GetFrequency(int32_t Index) const {
  return Index < 0 || Index >= static_cast<int32_t>(Frequencies.size()) ? nullptr
                                                                         : Frequencies[static_cast<size_t>(Index)].get();
}

// The first match wins when a tumour occurs twice; " T1 " finds "t1".
int32_t TClone::TumorNameToFrequencyIndex(const std::string& TumorName) const {
  const std::string wanted = Trim(TumorName);
  for (size_t i = 0; i < Frequencies.size(); ++i)
    if (SameText(Trim(Frequencies[i]->TumorName), wanted)) return static_cast<int32_t>(i);
  return -1;
}

// Plain string order puts "T10" before "T2". Positions used with GetFrequency change here, so an
// index found earlier has to be looked up again.
void TClone::SortFrequenciesByTumorName() {
  std::stable_sort(Frequencies.begin(), Frequencies.end(),
                   [](const auto& a, const auto& b) { return a->TumorName < b->TumorName; });
}

// ---- TCandidateClones ----

TClone* TCandidateClones::GetItems(int32_t Index) const {
  return Index < 0 || Index >= Count() ? nullptr : FItems[static_cast<size_t>(Index)].get();
}

// Goes through TClone::Assign for each clone, so later edits of this set leave Source alone.
void TCandidateClones::Assign(const TCandidateClones& Source) {
  ClearItems();
  for (const auto& c : Source.FItems) {
    auto copy = std::make_unique<TClone>(c->Name, c->Genotype);
    copy->Assign(*c);
    FItems.push_back(std::move(copy));
  }
}

void TCandidateClones::InitFromTSP(const TTumorSampleProfileList& Profiles) {
  ClearItems();
  for (int32_t i = 0; i < Profiles.GetCount(); ++i) {
    const TTumorSampleProfile& p = Profiles.GetTumorSampleProfile(i);
    AddCandidateClone(p.Name, p.AsAlignmentString());
  }
}

// The new clone starts without frequencies: its sum is 0 and GetFrequency answers null until
// AddFrequency is called.
void TCandidateClones::AddCandidateClone(const std::string& Name, const std::string& Genotype) {
  FItems.push_back(std::make_unique<TClone>(Name, Genotype));
}

std::vector<std::string> TCandidateClones::GenotypesToZovaAlignment() const {
  TTumivarAlignment alignment;
  alignment.InitializeFromCandidateClones(*this);
  return alignment.GetAlignmentStrings(true);
}

int32_t TCandidateClones::RemoveDuplicateGenotypes() {
  std::set<std::string> seen;
  std::vector<std::unique_ptr<TClone>> kept;
  for (auto& c : FItems)
    if (seen.insert(c->Genotype).second) kept.push_back(std::move(c));
  // Moving the kept clones out leaves null pointers in FItems but not a shorter list, so the count
  // must be taken before FItems is replaced. For genotypes A, T, A it is 3 - 2 = 1.
  const auto removed = static_cast<int32_t>(FItems.size() - kept.size());
  FItems = std::move(kept);
  return removed;
}

int32_t TCandidateClones::NumDuplicateGenotypes() const {
  std::set<std::string> seen;
  int32_t duplicates = 0;
  for (const auto& c : FItems)
    if (!seen.insert(c->Genotype).second) ++duplicates;
  return duplicates;
}

// Survivors keep their order. The dropped clones are destroyed, so pointers to them obtained from
// GetItems must not be used afterwards.
template <class Pred>
int32_t TCandidateClones::RemoveIf(Pred P) {
  const size_t before = FItems.size();
  std::erase_if(FItems, [&P](const std::unique_ptr<TClone>& c) { return P(*c); });
  return static_cast<int32_t>(before - FItems.size());
}

// A clone with no entry at TumorIndex stays, because null is not taken for zero.
int32_t TCandidateClones::RemoveCandidatesWithZeroFreq(int32_t TumorIndex) {
  return RemoveIf([TumorIndex](const TClone& c) {
    const TCloneFrequency* f = c.GetFrequency(TumorIndex);
    return f && IsZero(f->Frequency);
  });
}

// A clone without frequencies sums to 0 and goes too, so a set fresh from InitFromTSP would be
// emptied.
int32_t TCandidateClones::RemoveInsignificantCandidates() {
  return RemoveIf([](const TClone& c) {
    const long double sum = c.SumOfFrequencies();
    return IsZero(sum) || sum < 0.0L;
  });
}

// The clones themselves stay in the set. With Cutoff 0.05 a sum of 0.04 is cleared and a sum of
// 0.05 is kept; a cleared clone then falls to RemoveInsignificantCandidates.
void TCandidateClones::DiscardInsignificantFrequencies(long double Cutoff) {
  for (auto& c : FItems)
    if (Cutoff - c->SumOfFrequencies() > CloneFreqTolerance) c->ClearFrequencies();
}

std::vector<std::string> TCandidateClones::GetCloneNames() const {
  std::vector<std::string> names;
  for (const auto& c : FItems) names.push_back(c->Name + "=" + c->Genotype);
  return names;
}

// The frequency lists are reordered as well, so a TumorIndex taken before this call may point to
// another tumour.
void TCandidateClones::SortByName() {
  std::stable_sort(FItems.begin(), FItems.end(), [](const auto& a, const auto& b) { return a->Name < b->Name; });
  for (auto& c : FItems) c->SortFrequenciesByTumorName();
}

void TCandidateClones::SortByGenotype() {
  std::stable_sort(FItems.begin(), FItems.end(),
                   [](const auto& a, const auto& b) { return a->Genotype < b->Genotype; });
}

void TCandidateClones::ClearCloneFrequencies() {
  for (auto& c : FItems) c->ClearFrequencies();
}

std::vector<std::string> TCandidateClones::Genotypes() const {
  std::vector<std::string> g;
  for (const auto& c : FItems) g.push_back(c->Genotype);
  return g;
}

bool CloneFrequencyArrayArrayToFile(const std::vector<std::vector<TCloneFrequency>>& Frequencies,
                                    const std::string& FileName) {
  return WriteTextFile(FileName, [&](std::ostream& out) {
    for (const auto& inner : Frequencies) {
      for (const auto& f : inner)
        out << fmt::format("{:.4f} tumor={} clone={}\n", static_cast<double>(f.Frequency), f.TumorName, f.CloneName);
      out << '\n';
    }
  });
}

// ---- Cluster clones ----

long double TTumivarClusterClone::ProportionMutantSites() const {
  // Guards the division below; "ATAA" gives 1/4 = 0.25.
  if (Sequence.empty()) return 0.0L;
  return static_cast<long double>(std::count(Sequence.begin(), Sequence.end(), 'T')) /
         static_cast<long double>(Sequence.size());
}

std::unique_ptr<TCandidateClones> GetClusterCloneCandidates(const TCandidateClones& Clones, int32_t TumorIndex,
                                                            const std::vector<TTumivarClusterClone>& Clusters) {
  auto result = std::make_unique<TCandidateClones>();
  result->Assign(Clones);
  // Filters the copy, so Clones keeps its zero-frequency members. The cluster clones join
  // afterwards and carry no frequencies in the result. One T in 20 sites (0.05) is enough to join,
  // one in 21 (about 0.048) is not.
  result->RemoveCandidatesWithZeroFreq(TumorIndex);
  for (const auto& c : Clusters)
    if (c.ProportionMutantSites() >= 0.05L - CloneFreqTolerance) result->AddCandidateClone(c.GetName(), c.Sequence);
  return result;
}

bool TumivarClusterCloneArrayToFile(const std::vector<TTumivarClusterClone>& Clones, const std::string& FileName) {
  return WriteTextFile(FileName, [&](std::ostream& out) {
    for (const auto& c : Clones)
      out << fmt::format("freq={:.4f} {}={}\n", static_cast<double>(c.Frequency), c.GetName(), c.Sequence);
  });
}

}  // namespace zova

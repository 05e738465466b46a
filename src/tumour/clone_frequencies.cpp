/*
 * Builds, prints and copies tables of clone shares per tumour. An item is sized first, which fills
 * its entries with placeholder names and -1, then has its entries set and is handed to the list,
 * which owns it from then on. The list takes the number of clones and their names from its first
 * item, so headers and row counts follow that item. Text output comes with tumours as rows or, in
 * the inverted form, clones as rows, and the same items can be turned into population and allele
 * records.
 */
#include "tumour/clone_frequencies.h"

#include <fmt/format.h>

#include "common/string_utils.h"
#include "data/loci.h"
#include "data/otu_info.h"

namespace zova {

void TTumorCloneFrequencies::SetNumClones(int32_t Count) {
  FEntries.resize(static_cast<size_t>(Count < 0 ? 0 : Count));
  for (size_t i = 0; i < FEntries.size(); ++i) {
    FEntries[i].CloneName = std::to_string(i);
    FEntries[i].Frequency = -1.0;
  }
}

// An entry never set prints its placeholder: name "T1" with 0.25 and -1 gives "T1", "0.25000" and
// "-1.00000", separated by tabs.
std::string TTumorCloneFrequencies::AsText() const {
  std::string text = TumorName;
  for (const auto& e : FEntries) text += fmt::format("\t{:.5f}", e.Frequency);
  return Trim(text);
}

void TTumorCloneFrequencies::Assign(const TTumorCloneFrequencies& Source) {
  SetNumClones(Source.GetNumClones());
  TumorName = Source.TumorName;
  FEntries = Source.FEntries;
}

// These members are defined here because destroying the unique_ptr elements needs the complete
// types, which the header only forward-declares.
TCloneAlleleFreqData::TCloneAlleleFreqData() = default;
TCloneAlleleFreqData::~TCloneAlleleFreqData() = default;
TCloneAlleleFreqData::TCloneAlleleFreqData(TCloneAlleleFreqData&&) noexcept = default;
TCloneAlleleFreqData& TCloneAlleleFreqData::operator=(TCloneAlleleFreqData&&) noexcept = default;

// Item must not be null, since the text and copy methods dereference it unchecked. The result is
// the new item's index.
int32_t TTumorCloneFrequenciesList::Add(std::unique_ptr<TTumorCloneFrequencies> Item) {
  FItems.push_back(std::move(Item));
  return Count() - 1;
}

// The list keeps ownership. The pointer survives later calls of Add, because items live on the
// heap, but not Clear or Assign.
TTumorCloneFrequencies* TTumorCloneFrequenciesList::GetItem(int32_t Index) const {
  return Index < 0 || Index >= Count() ? nullptr : FItems[static_cast<size_t>(Index)].get();
}

std::string TTumorCloneFrequenciesList::GetCloneName(int32_t Index) const {
  if (FItems.empty() || Index < 0 || Index >= FItems[0]->GetNumClones()) return {};
  return FItems[0]->GetCloneFrequency(Index).CloneName;
}

std::string TTumorCloneFrequenciesList::GetTumorName(int32_t Index) const {
  const TTumorCloneFrequencies* item = GetItem(Index);
  return item ? item->TumorName : std::string();
}

// The -1 for a bad index equals the placeholder of an unset entry, so the result alone does not
// tell the two apart.
double TTumorCloneFrequenciesList::GetCloneFrequency(int32_t TumorIndex, int32_t CloneIndex) const {
  const TTumorCloneFrequencies* item = GetItem(TumorIndex);
  if (!item || CloneIndex < 0 || CloneIndex >= item->GetNumClones()) return -1.0;
  return item->GetCloneFrequency(CloneIndex).Frequency;
}

int32_t TTumorCloneFrequenciesList::LengthOfLongestCloneName() const {
  size_t longest = 0;
  for (int32_t i = 0; i < GetNumClones(); ++i) longest = std::max(longest, GetCloneName(i).size());
  return static_cast<int32_t>(longest);
}

std::string TTumorCloneFrequenciesList::LongestTumorName() const {
  std::string longest;
  for (const auto& item : FItems)
    if (item->TumorName.size() > longest.size()) longest = item->TumorName;
  return longest;
}

std::string TTumorCloneFrequenciesList::GetHeaderStr() const {
  std::string header = "TumorName";
  for (int32_t i = 0; i < GetNumClones(); ++i) header += "\t" + GetCloneName(i);
  return Trim(header);
}

std::string TTumorCloneFrequenciesList::GetHeaderStrInverted() const {
  // The first cell is blank padding above the clone names, at least one space wide. Only the right
  // end is trimmed, as losing this cell would shift every tumour name one column left. With a
  // longest clone name of 3, the line starts with three spaces and a tab.
  const size_t width = std::max<size_t>(1, static_cast<size_t>(LengthOfLongestCloneName()));
  std::string header(width, ' ');
  for (const auto& item : FItems) header += "\t" + item->TumorName;
  return TrimRight(header);
}

std::vector<std::string> TTumorCloneFrequenciesList::AsStringList() const {
  std::vector<std::string> lines{GetHeaderStr()};
  for (const auto& item : FItems) lines.push_back(item->AsText());
  return lines;
}

std::vector<std::string> TTumorCloneFrequenciesList::AsStringListInverted() const {
  const int32_t width = LengthOfLongestCloneName();
  std::vector<std::string> lines{GetHeaderStrInverted()};
  for (int32_t i = 0; i < GetNumClones(); ++i) {
    std::string line = fmt::format("{:<{}}", GetCloneName(i), width);
    // Rows follow the first item's clones, so an item with fewer entries makes the checked access
    // throw std::out_of_range.
    for (const auto& item : FItems) line += fmt::format("\t{:.5f}", item->GetCloneFrequency(i).Frequency);
    lines.push_back(Trim(line));
  }
  return lines;
}

std::string TTumorCloneFrequenciesList::AsText() const {
  std::string text;
  for (const auto& line : AsStringList()) text += line + "\n";
  return text;
}

// Pops and Freqs are filled in item order, so index i means the same tumour in both.
TCloneAlleleFreqData TTumorCloneFrequenciesList::GetAlleleFreqData() const {
  TCloneAlleleFreqData data;
  if (FItems.empty()) return data;
  for (const auto& item : FItems) {
    auto otu = std::make_unique<TOtuInfo>();
    otu->SetName(item->TumorName);
    otu->IsUsed = true;
    data.Pops.push_back(std::move(otu));
  }
  auto locus = std::make_unique<TLocusInfo>();
  // Allele names go in by clone index, matching the order of Freqs and PValues below.
  for (int32_t i = 0; i < GetNumClones(); ++i) locus->AddAlleleName(GetCloneName(i));
  data.Locus.push_back(std::move(locus));
  for (const auto& item : FItems) {
    auto freq = std::make_unique<TLocusPopFreqInfo>();
    freq->NoOfAlleles = item->GetNumClones();
    freq->NChr = 1.0;
    freq->HasMissingData = false;
    for (int32_t i = 0; i < item->GetNumClones(); ++i) {
      freq->Freqs.push_back(item->GetCloneFrequency(i).Frequency);
      freq->PValues.push_back(item->GetCloneFrequency(i).PValue);
    }
    data.Freqs.push_back(std::move(freq));
  }
  return data;
}

void TTumorCloneFrequenciesList::Assign(const TTumorCloneFrequenciesList& Source) {
  // Source must be a different list, because its items would be gone before the copying starts.
  Clear();
  for (const auto& item : Source.FItems) {
    auto copy = std::make_unique<TTumorCloneFrequencies>();
    copy->Assign(*item);
    Add(std::move(copy));
  }
}

}  // namespace zova

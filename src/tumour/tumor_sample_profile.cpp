/*
 * Holds the input of a clone analysis in three families: read counts per tumour sample, copy
 * numbers per sample, and cancer-cell fractions. Lists own their items through unique_ptr; Add
 * takes an item over and answers its index, and Assign makes a deep copy that shares nothing with
 * its source. Read counts and fractions raise on a bad index, but copy numbers answer null. The
 * text methods of the sample list put one read count on each row and the samples side by side.
 */
#include "tumour/tumor_sample_profile.h"

#include <fmt/format.h>

#include "common/errors.h"
#include "common/numeric_utils.h"
#include "common/string_utils.h"

namespace zova {

double TReadCount::RefFrequency() const {
  const int32_t total = Total();
  // No reads gives 0.0 rather than a division by zero. The cast keeps the division from being done
  // in integers.
  return total <= 0 ? 0.0 : static_cast<double>(RefCount) / total;
}

double TReadCount::AltFrequency() const {
  const int32_t total = Total();
  return total <= 0 ? 0.0 : static_cast<double>(AltCount) / total;
}

bool TReadCount::IsLowQuality(double TotalCutoff, double MutantCutoff) const {
  // Too few reads in total is low quality whatever the alternative count. Above that, a count of
  // zero passes, because it is a clear absence and not weak evidence: with cut-offs 50 and 2, a
  // total of 60 fails with 1 alternative read but passes with 0 or 2.
  if (Total() < TotalCutoff) return true;
  return AltCount > 0 && AltCount < MutantCutoff;
}

void TReadCount::Assign(const TReadCount& Source) { *this = Source; }

// ---- TTumorSampleProfile ----

TReadCount& TTumorSampleProfile::GetReadCount(int32_t Index) const {
  if (Index < 0 || Index >= GetCount()) throw EZovaError("Invalid index for read count access");
  // The const stops at the container: a const profile still hands out a read count that can be
  // changed.
  return *FReadCounts[static_cast<size_t>(Index)];
}

int32_t TTumorSampleProfile::Add(std::unique_ptr<TReadCount> ReadCount) {
  // Items sit behind pointers, so references from GetReadCount stay valid when the vector grows.
  FReadCounts.push_back(std::move(ReadCount));
  return GetCount() - 1;
}

std::string TTumorSampleProfile::AsAlignmentString() const {
  std::string result;
  result.reserve(FReadCounts.size());
  // One letter per read count, with no quality cut-off applied: alternative counts 0, 3 and 1 give
  // "ATT".
  for (const auto& rc : FReadCounts) result += rc->AltCount > 0 ? 'T' : 'A';
  return result;
}

std::vector<long double> TTumorSampleProfile::GetObservedAltFreqs(bool FilterLowQuality, double TotalCutoff,
                                                                  double MutantCutoff) const {
  if (!FilterLowQuality) return GetAllObservedAltFreqs();
  std::vector<long double> result;
  for (const auto& rc : FReadCounts)
    if (!rc->IsLowQuality(TotalCutoff, MutantCutoff)) result.push_back(rc->AltFrequency());
  return result;
}

std::vector<long double> TTumorSampleProfile::GetAllObservedAltFreqs() const {
  std::vector<long double> result;
  result.reserve(FReadCounts.size());
  for (const auto& rc : FReadCounts) result.push_back(rc->AltFrequency());
  return result;
}

void TTumorSampleProfile::Assign(const TTumorSampleProfile& Source) {
  // The old content goes first, so Source must be a different object.
  Clear();
  for (const auto& rc : Source.FReadCounts) {
    auto copy = std::make_unique<TReadCount>();
    copy->Assign(*rc);
    Add(std::move(copy));
  }
  Name = Source.Name;
}

// ---- TTumorSampleProfileList ----

TTumorSampleProfile& TTumorSampleProfileList::GetTumorSampleProfile(int32_t Index) const {
  if (Index < 0 || Index >= GetCount()) throw EZovaError("Invalid tumor sample profile access");
  return *FProfiles[static_cast<size_t>(Index)];
}

int32_t TTumorSampleProfileList::Add(std::unique_ptr<TTumorSampleProfile> Profile) {
  FProfiles.push_back(std::move(Profile));
  return GetCount() - 1;
}

bool TTumorSampleProfileList::HasIds() const {
  // Only the first profile is asked, as the rows of AsText take their IDs from it. An empty list
  // raises here, and so do the four text methods that call this one.
  const TTumorSampleProfile& first = GetTumorSampleProfile(0);
  for (int32_t i = 0; i < first.GetCount(); ++i) {
    const std::string& id = first.GetReadCount(i).Id;
    if (id != "-1" && !id.empty()) return true;
  }
  return false;
}

std::string TTumorSampleProfileList::AsTextHeader() const {
  std::string result = HasIds() ? "ID" : "";
  for (const auto& p : FProfiles) result += fmt::format("\t{}:ref\t{}:alt", p->Name, p->Name);
  // Each name is preceded by a tab; without an ID column the trim takes off the leading one, so
  // the header lines up with the rows.
  return Trim(result);
}

std::string TTumorSampleProfileList::AsText() const {
  const bool ids = HasIds();
  const int32_t n = GetNumReadCounts();
  std::string result = AsTextHeader() + "\n";
  // Row i joins item i of every profile, so the profiles must run in parallel; one with fewer than
  // n read counts raises midway.
  for (int32_t i = 0; i < n; ++i) {
    if (ids) result += FProfiles[0]->GetReadCount(i).Id;
    for (size_t j = 0; j < FProfiles.size(); ++j) {
      const TReadCount& rc = FProfiles[j]->GetReadCount(i);
      // The first sample gets a tab only when an ID stands before it.
      if (ids || j > 0) result += '\t';
      result += fmt::format("{:4d}\t{:4d}", rc.RefCount, rc.AltCount);
    }
    result += '\n';
  }
  return Trim(result);
}

std::string TTumorSampleProfileList::AsProportionsTextHeader() const {
  std::string result = HasIds() ? "ID" : "";
  for (const auto& p : FProfiles) result += "\t" + p->Name;
  return Trim(result);
}

std::string TTumorSampleProfileList::AsProportionsText() const {
  const bool ids = HasIds();
  const int32_t n = GetNumReadCounts();
  std::string result = AsProportionsTextHeader() + "\n";
  for (int32_t i = 0; i < n; ++i) {
    if (ids) result += FProfiles[0]->GetReadCount(i).Id;
    for (size_t j = 0; j < FProfiles.size(); ++j) {
      if (ids || j > 0) result += '\t';
      // Whole percentages, ties going to the even number: a frequency of 0.125 shows as "12%", and
      // 0.05 as " 5%" with a leading blank.
      result += fmt::format("{:2d}%", RoundEven(FProfiles[j]->GetAltFrequency(i) * 100.0));
    }
    result += '\n';
  }
  return Trim(result);
}

bool TTumorSampleProfileList::HasLowQualitySNV(int32_t Index, double TotalCutoff, double MutantCutoff) const {
  // One poor sample is enough to condemn the position for the whole list. A list without profiles
  // answers false.
  for (const auto& p : FProfiles)
    if (p->GetReadCount(Index).IsLowQuality(TotalCutoff, MutantCutoff)) return true;
  return false;
}

std::vector<std::string> TTumorSampleProfileList::GetTumorNamesList() const {
  std::vector<std::string> names;
  for (const auto& p : FProfiles) names.push_back(p->Name);
  return names;
}

void TTumorSampleProfileList::Assign(const TTumorSampleProfileList& Source) {
  Clear();
  for (const auto& p : Source.FProfiles) {
    auto copy = std::make_unique<TTumorSampleProfile>();
    // Copies the read counts too, which is what lets TTumivarThread keep its own profiles while
    // the window changes its data.
    copy->Assign(*p);
    Add(std::move(copy));
  }
  Name = Source.Name;
}

// ---- Copy numbers ----

TCnvData* TCnvProfile::GetCnvData(int32_t Index) const {
  // Null marks a bad index, so callers must test the answer before using it, as CnvCellText does.
  return Index < 0 || Index >= GetCount() ? nullptr : FData[static_cast<size_t>(Index)].get();
}

int32_t TCnvProfile::Add(std::unique_ptr<TCnvData> Data) {
  FData.push_back(std::move(Data));
  return GetCount() - 1;
}

void TCnvProfile::Assign(const TCnvProfile& Source) {
  Clear();
  Name = Source.Name;
  for (const auto& d : Source.FData) {
    auto copy = std::make_unique<TCnvData>();
    copy->Assign(*d);
    Add(std::move(copy));
  }
}

TCnvProfile* TCnvProfileList::GetCnvProfile(int32_t Index) const {
  // Null outside the range, as in GetCnvData.
  return Index < 0 || Index >= GetCount() ? nullptr : FProfiles[static_cast<size_t>(Index)].get();
}

int32_t TCnvProfileList::Add(std::unique_ptr<TCnvProfile> Profile) {
  FProfiles.push_back(std::move(Profile));
  return GetCount() - 1;
}

void TCnvProfileList::Assign(const TCnvProfileList& Source) {
  Clear();
  for (const auto& p : Source.FProfiles) {
    auto copy = std::make_unique<TCnvProfile>();
    copy->Assign(*p);
    Add(std::move(copy));
  }
}

// ---- Cancer-cell fractions ----

TCancerCellFraction& TCancerCellFractionList::GetCancerCellFraction(int32_t Index) const {
  if (Index < 0 || Index >= Count()) throw EZovaError(fmt::format("List index out of bounds ({})", Index));
  return *FItems[static_cast<size_t>(Index)];
}

void TCancerCellFractionList::SetCancerCellFraction(int32_t Index, std::unique_ptr<TCancerCellFraction> Value) {
  if (Index < 0 || Index >= Count()) throw EZovaError(fmt::format("List index out of bounds ({})", Index));
  // The fraction held before is destroyed, so references to it from GetCancerCellFraction end
  // here. The list does not grow: Index must already exist.
  FItems[static_cast<size_t>(Index)] = std::move(Value);
}

int32_t TCancerCellFractionList::Add(std::unique_ptr<TCancerCellFraction> Item) {
  FItems.push_back(std::move(Item));
  return Count() - 1;
}

void TCancerCellFractionList::Assign(const TCancerCellFractionList& Source) {
  // Clears before copying, so a list must not be assigned to itself.
  ClearFractions();
  for (const auto& f : Source.FItems) {
    auto copy = std::make_unique<TCancerCellFraction>();
    copy->Assign(*f);
    Add(std::move(copy));
  }
}

std::vector<std::string> TCancerCellFractionList::AsStringList() const {
  // The heading is there even for an empty list. Values have four decimals, so 0.5 is written as
  // 0.5000.
  std::vector<std::string> lines{"ECM1\tECM2\tECPT"};
  for (const auto& f : FItems) lines.push_back(fmt::format("{:.4f}\t{:.4f}\t{:.4f}", f->ECM1, f->ECM2, f->ECpt));
  return lines;
}

std::string TCancerCellFractionList::AsText() const {
  std::string text;
  // Every line ends in a line feed, the last included; the sample list's AsText trims its last
  // one.
  for (const auto& line : AsStringList()) text += line + "\n";
  return text;
}

}  // namespace zova

/*
 * Holds the allele frequencies by locus and population and answers what each cell of the
 * explorer's grid shows. SetData checks and takes over the data, then Initialize derives missing
 * frequencies, flags, name widths and the column map; the grid methods rely on both having run in
 * that order. RebuildRows keeps the map from grid rows to populations and runs again when a
 * population is toggled or the filter changes. CellLook turns a column and row into text and
 * colours through these maps. A negative frequency means missing throughout.
 */
#include "explorers/allelefreq/allele_freq_explorer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "common/errors.h"
#include "common/number_format.h"
#include "common/string_list.h"
#include "common/string_utils.h"
#include "data/otu_info.h"

namespace zova {

// Created on first use and kept until the program ends. The caller gets a reference, so changes to
// it are seen by later callers; the two functions below work the same way.
TOneLocusOnePopChoices& OneLocusOnePopSettings() {
  static TOneLocusOnePopChoices settings;
  return settings;
}
TOneLocusMultiPopChoices& OneLocusMultiPopSettings() {
  static TOneLocusMultiPopChoices settings;
  return settings;
}
TMultiLocusMultiPopChoices& MultiLocusMultiPopSettings() {
  static TMultiLocusMultiPopChoices settings;
  return settings;
}

std::string StatToStrWidth(double Value, int32_t Width, int32_t Decimals) {
  // Right-aligns "n/a" to the width a number would take: width 8 gives five spaces and the text.
  // Widths below 3 give the bare text, which is then wider than asked.
  if (!std::isfinite(Value)) return std::string(static_cast<size_t>(std::max(Width - 3, 0)), ' ') + "n/a";
  return FloatToStrWidth(Value, Width, Decimals);
}

namespace {

// Allele frequencies from the lower triangle of genotype frequencies; -1 for
// an allele one of whose genotypes is missing.
std::vector<double> AlleleFreqsFromGenotypes(const TDistanceMatrix& G, int32_t K) {
  // An allele's frequency is its homozygote's frequency plus half of each heterozygote's. With
  // genotypes 0/0 = 0.25, 1/0 = 0.5 and 1/1 = 0.25, allele 0 gets 0.25 + 0.5/2 = 0.5. The loop
  // asks for pairs in both orders, so it relies on Value giving the same result for (j, l) and (l,
  // j). One missing heterozygote therefore marks both of its alleles as missing.
  std::vector<double> p(static_cast<size_t>(K), 0.0);
  for (int32_t j = 0; j < K; ++j) {
    double sum = 0;
    bool missing = false;
    for (int32_t l = 0; l < K; ++l) {
      const double g = G.Value(j, l);
      if (g < 0) {
        missing = true;
        break;
      }
      sum += l == j ? g : g / 2;
    }
    p[static_cast<size_t>(j)] = missing ? -1 : sum;
  }
  return p;
}

bool AnyMissing(const TLocusPopFreqInfo& R) {
  for (double f : R.Freqs)
    if (f < 0) return true;
  if (R.FreqMatrix)
    for (double g : R.FreqMatrix.Cells())
      if (g < 0) return true;
  return false;
}

}  // namespace

// ---- The data ----

void TAlleleFreqExplorerState::CheckData(const std::vector<TOtuInfo*>& Pops,
                                         const std::vector<std::unique_ptr<TLocusInfo>>& Loci,
                                         const std::vector<TAlleleFreqPopRecords>& FreqInfo) const {
  // Throws at the first mismatch. The loops elsewhere index loci, records and populations side by
  // side and follow their pointers without a null test, so they depend on these checks.
  if (Pops.empty()) throw EZovaError("The allele-frequency data hold no population");
  for (size_t i = 0; i < Pops.size(); ++i)
    if (!Pops[i]) throw EZovaError(fmt::format("Population {} has no record", i + 1));
  if (Loci.size() != FreqInfo.size())
    throw EZovaError(
        fmt::format("The allele-frequency data name {} loci but hold frequencies of {}", Loci.size(), FreqInfo.size()));
  for (size_t l = 0; l < Loci.size(); ++l) {
    if (!Loci[l]) throw EZovaError(fmt::format("Locus {} has no record", l + 1));
    const std::string& name = Loci[l]->Name;
    const int32_t k = Loci[l]->GetNoOfAlleles();
    if (FreqInfo[l].size() != Pops.size())
      throw EZovaError(
          fmt::format("Locus {} has records of {} populations instead of {}", name, FreqInfo[l].size(), Pops.size()));
    for (size_t p = 0; p < Pops.size(); ++p) {
      const TLocusPopFreqInfo* r = FreqInfo[l][p].get();
      if (!r) throw EZovaError(fmt::format("Locus {} has no record for population {}", name, Pops[p]->GetName()));
      // Empty Freqs are accepted when a genotype matrix is there, because Initialize computes them
      // from it; a record with neither is refused below.
      const bool freqsOk = r->Freqs.empty() || static_cast<int32_t>(r->Freqs.size()) == k;
      const bool genoOk = !r->FreqMatrix || (!r->FreqMatrix.IsSquare() && r->FreqMatrix.NoOfTaxa() == k);
      if (r->NoOfAlleles != k || !freqsOk || !genoOk || (r->Freqs.empty() && !r->FreqMatrix))
        throw EZovaError(fmt::format("The record of locus {} in population {} does not hold {} alleles", name,
                                     Pops[p]->GetName(), k));
    }
  }
}

void TAlleleFreqExplorerState::SetData(bool HasGenotypeFreq, char MissingSymbol, std::vector<TOtuInfo*> Pops,
                                       std::vector<std::unique_ptr<TLocusInfo>> Loci,
                                       std::vector<TAlleleFreqPopRecords> FreqInfo) {
  // Checked before any member changes, so a throw leaves the earlier data in place.
  CheckData(Pops, Loci, FreqInfo);
  FHasGenotypeFreq = HasGenotypeFreq;
  FMissingSymbol = MissingSymbol;
  // The state keeps plain pointers to the population records, and TogglePopulation writes to them,
  // so they must stay alive while it is in use.
  FPops = std::move(Pops);
  // Counted from the member, as the parameter has been moved from.
  FNoOfPops = static_cast<int32_t>(FPops.size());
  FLoci = std::move(Loci);
  FNoOfLoci = static_cast<int32_t>(FLoci.size());
  FFreqInfo = std::move(FreqInfo);
  // Makes the next Initialize do its work again; until then the row and column maps still describe
  // the earlier data.
  FInitialized = false;
}

std::string TAlleleFreqExplorerState::SourceFileNameOnly() const {
  return std::filesystem::path(FSourceFileName).filename().string();
}

// Does its work once per SetData; further calls return at once. The order matters: frequencies
// come first, then the missing flags that look at them, then the per-locus exclusion that reads
// those flags.
void TAlleleFreqExplorerState::Initialize() {
  if (FInitialized) return;
  FInitialized = true;
  for (auto& locus : FFreqInfo)
    for (auto& record : locus) {
      if (record->Freqs.empty() && record->FreqMatrix)
        record->Freqs = AlleleFreqsFromGenotypes(record->FreqMatrix, record->NoOfAlleles);
      // The flag is raised here but not cleared, so one that came with the data stays set.
      if (AnyMissing(*record)) record->HasMissingData = true;
    }
  FNoOfUsedPops = 0;
  FMaxPopNameLen = 0;
  for (const TOtuInfo* pop : FPops) {
    if (pop->IsUsed) ++FNoOfUsedPops;
    FMaxPopNameLen = std::max(FMaxPopNameLen, static_cast<int32_t>(pop->GetName().size()));
  }
  FMaxLocusNameLen = 0;
  FCompDelExcluded.assign(static_cast<size_t>(FNoOfLoci), 0);
  FColLocus.clear();
  FColAllele.clear();
  for (int32_t l = 0; l < FNoOfLoci; ++l) {
    const TLocusInfo& locus = *FLoci[static_cast<size_t>(l)];
    FMaxLocusNameLen = std::max(FMaxLocusNameLen, static_cast<int32_t>(locus.Name.size()));
    // Excludes a locus that is switched off or has missing data in at least one used population;
    // gaps in unused populations do not count.
    FCompDelExcluded[static_cast<size_t>(l)] = !locus.IsUsed || GetHasMissingDataInSubPop(l);
    if (!locus.IsUsed) continue;
    // Each allele of a used locus gets one column. Two used loci with 2 and 3 alleles give
    // FColLocus 0,0,1,1,1 and FColAllele 0,1,0,1,2.
    for (int32_t a = 0; a < locus.GetNoOfAlleles(); ++a) {
      FColLocus.push_back(l);
      FColAllele.push_back(a);
    }
  }
  RebuildRows();
}

const std::string& TAlleleFreqExplorerState::PopName(int32_t Pop) const {
  return FPops.at(static_cast<size_t>(Pop))->GetName();
}

bool TAlleleFreqExplorerState::PopUsed(int32_t Pop) const { return FPops.at(static_cast<size_t>(Pop))->IsUsed; }

// Both indexes are bounds-checked by at(), which throws std::out_of_range; the pointer is non-null
// after CheckData.
const TLocusPopFreqInfo& TAlleleFreqExplorerState::Record(int32_t Locus, int32_t Pop) const {
  return *FFreqInfo.at(static_cast<size_t>(Locus)).at(static_cast<size_t>(Pop));
}

int32_t TAlleleFreqExplorerState::NoOfCompDelLoci() const {
  int32_t n = 0;
  for (int32_t l = 0; l < FNoOfLoci; ++l)
    if (FLoci[static_cast<size_t>(l)]->IsUsed && !FCompDelExcluded.at(static_cast<size_t>(l))) ++n;
  return n;
}

bool TAlleleFreqExplorerState::GetHasMissingDataInSubPop(int32_t Locus) const {
  for (int32_t p = 0; p < FNoOfPops; ++p)
    if (PopUsed(p) && Record(Locus, p).HasMissingData) return true;
  return false;
}

double TAlleleFreqExplorerState::GetSampleSize(int32_t Locus, int32_t Pop) const { return Record(Locus, Pop).NChr; }

// Divides the number of counted populations by the sum of 1/n. Sizes 10 and 40 give 2 / (0.1 +
// 0.025) = 16. Unused populations and sizes of zero or less are left out, which also avoids a
// division by zero; -1 means that none was left.
double TAlleleFreqExplorerState::GetSampleSizeHarmonicMean(int32_t Locus) const {
  int32_t m = 0;
  double inverseSum = 0;
  for (int32_t p = 0; p < FNoOfPops; ++p) {
    const double n = PopUsed(p) ? GetSampleSize(Locus, p) : 0;
    if (n > 0) {
      ++m;
      inverseSum += 1 / n;
    }
  }
  return m > 0 ? m / inverseSum : -1;
}

int32_t TAlleleFreqExplorerState::GetMaximumAlleleNameLen(int32_t Locus) const {
  // The parameter hides the method of the same name, hence this->.
  const TLocusInfo& locus = this->Locus(Locus);
  int32_t longest = 1;
  for (int32_t a = 0; a < locus.GetNoOfAlleles(); ++a)
    longest = std::max(longest, static_cast<int32_t>(locus.GetAlleleName(a).size()));
  return longest;
}

// Goes by the populations loaded, not by those ticked, so toggling populations does not change
// these choices.
TAlleleFreqEnabling TAlleleFreqExplorerState::Enabling() const {
  TAlleleFreqEnabling e;
  e.ShowSelectedPops = FNoOfPops > 1;
  e.OneLocusMultiPop = FNoOfPops > 1;
  e.MultiLocusMultiPop = FNoOfPops >= 2 && FNoOfLoci >= 2;
  e.OneLocusOnePop = true;
  return e;
}

// ---- The grid ----

void TAlleleFreqExplorerState::RebuildRows() {
  FDisplayedPops.clear();
  for (int32_t p = 0; p < FNoOfPops; ++p)
    if (!FShowSelectedOnly || PopUsed(p)) FDisplayedPops.push_back(p);
}

void TAlleleFreqExplorerState::SetShowSelectedPopsOnly(bool Value) {
  FShowSelectedOnly = Value;
  RebuildRows();
}

int32_t TAlleleFreqExplorerState::DisplayedPop(int32_t Row) const {
  // Rows 0 and 1 are the locus and allele headers, so row 2 is the first population shown. Callers
  // take -1 as "no population here".
  const int32_t i = Row - 2;
  return i >= 0 && i < static_cast<int32_t>(FDisplayedPops.size()) ? FDisplayedPops[static_cast<size_t>(i)] : -1;
}

int32_t TAlleleFreqExplorerState::ColLocus(int32_t Col) const {
  // Column 0 holds the population names, so column 1 is the first allele.
  const int32_t i = Col - 1;
  return i >= 0 && i < static_cast<int32_t>(FColLocus.size()) ? FColLocus[static_cast<size_t>(i)] : -1;
}

int32_t TAlleleFreqExplorerState::ColAllele(int32_t Col) const {
  const int32_t i = Col - 1;
  return i >= 0 && i < static_cast<int32_t>(FColAllele.size()) ? FColAllele[static_cast<size_t>(i)] : -1;
}

// The name column is handled first, since ColLocus gives -1 for it and the test after it would
// return an empty cell. Positions outside the grid return the default cell.
TAlleleFreqCell TAlleleFreqExplorerState::CellLook(int32_t Col, int32_t Row) const {
  using K = TAlleleFreqCell::TKind;
  TAlleleFreqCell cell;
  if (Col == 0) {
    if (Row == 0) {
      cell.Kind = K::LocusHeader;
      cell.Text = "Locus->  ";
    } else if (Row == 1) {
      cell.Kind = K::AlleleHeader;
      cell.Text = "Allele->  ";
    } else if (const int32_t pop = DisplayedPop(Row); pop >= 0) {
      cell.Kind = K::Population;
      cell.Text = PopName(pop);
      cell.Checked = PopUsed(pop);
    }
    return cell;
  }
  const int32_t locus = ColLocus(Col);
  const int32_t allele = ColAllele(Col);
  if (locus < 0) return cell;
  if (Row == 0) {
    cell.Kind = K::LocusName;
    cell.Text = Locus(locus).Name;
    return cell;
  }
  if (Row == 1) {
    cell.Kind = K::AlleleName;
    cell.Text = Locus(locus).GetAlleleName(allele);
    return cell;
  }
  const int32_t pop = DisplayedPop(Row);
  if (pop < 0) return cell;
  const TLocusPopFreqInfo& record = Record(locus, pop);
  if (FDisplayPValues) {
    cell.Kind = K::PValue;
    // Allele-frequency files carry no p-values: such cells stay empty.
    if (allele >= 0 && allele < static_cast<int32_t>(record.PValues.size())) {
      cell.Text = record.PValues[static_cast<size_t>(allele)];
      const std::string trimmed = Trim(cell.Text);
      // "NA" in any letter case is greyed and a number above 0.95 gets the green background; other
      // text is shown plainly.
      double value = 0;
      if (SameText(trimmed, "NA"))
        cell.GreyText = true;
      else if (TryStrToFloat(trimmed, value) && value > 0.95)
        cell.GreenBackground = true;
    }
    return cell;
  }
  cell.Kind = K::Frequency;
  // An allele without a stored frequency is treated like a missing one, and both show a red "?".
  const double f = allele >= 0 && allele < static_cast<int32_t>(record.Freqs.size())
                       ? record.Freqs[static_cast<size_t>(allele)]
                       : -1;
  if (f < 0) {
    cell.Text = "?";
    cell.Red = true;
    return cell;
  }
  std::string text = Trim(FloatToStrWidth(f, FDecimals + 4, FDecimals));
  const size_t point = text.find('.');
  // Splits the number so that Text starts at its units digit and Lead holds the digits before it.
  // "12.500" has its point at 2, so Lead is "1" and Text "2.500"; "0.250" leaves Lead empty.
  const size_t units = point == std::string::npos ? text.size() - 1 : (point == 0 ? 0 : point - 1);
  cell.Lead = text.substr(0, units);
  cell.Text = text.substr(units);
  // Judged by the value, not the rounded text: 0.00001 at four decimals reads 0.0000 but is not
  // greyed.
  cell.GreyText = std::fabs(f) < 1e-7;
  return cell;
}

// Flips the population shown in a grid row. Message is filled just when the last used population
// would be switched off; a row without a population returns false and leaves it untouched.
bool TAlleleFreqExplorerState::TogglePopulation(int32_t Row, std::string& Message) {
  const int32_t pop = DisplayedPop(Row);
  if (pop < 0) return false;
  TOtuInfo* record = FPops[static_cast<size_t>(pop)];
  if (record->IsUsed) {
    if (FNoOfUsedPops <= 1) {
      Message = MsgCannotUnselectAllPops;
      return false;
    }
    record->IsUsed = false;
    --FNoOfUsedPops;
  } else {
    record->IsUsed = true;
    ++FNoOfUsedPops;
  }
  // With the selected-only filter on, an unticked population loses its row and those below move
  // up, so row numbers held from before the call may no longer fit.
  RebuildRows();
  return true;
}

}  // namespace zova

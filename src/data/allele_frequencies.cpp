// TD_InputSeqData: allele frequencies and comparison sites, identical
// sequences, labels and domains for the comparison sites, auto-labelling of
// sites by attribute, and two small reports.
//
// In the translated view the frequencies are counted on the translated
// sequences and the comparison sites are codons. The data set remembers that
// (FAlleleSitesAreCodons): the entropies and the identity test then read the
// translated sequences at those codons, and labels and domains go to each
// codon's three nucleotide sites, so codon numbers never stand for sites.

#include <fmt/format.h>

#include <array>
#include <chrono>
#include <cmath>

#include "common/errors.h"
#include "common/number_format.h"
#include "common/stat_functions.h"
#include "common/string_list.h"
#include "data/input_seq_data.h"

namespace zova {
namespace {

using TAlleleClock = std::chrono::steady_clock;

// True once a second at most: the time of the last report is moved on.
bool SecondPassed(TAlleleClock::time_point& Last) {
  const TAlleleClock::time_point now = TAlleleClock::now();
  // Exactly one second still counts as not passed. Last stays untouched on a false answer, so
  // short steps add up until they exceed a second.
  if (now - Last <= std::chrono::seconds(1)) return false;
  Last = now;
  return true;
}

// Rounds to the nearest whole percent, halves upwards: 1 of 3 gives 33, 1 of 8 (12.5) gives 13. A
// total of zero or less gives 100 instead of dividing by it.
int32_t RoundedPercent(int64_t Done, int64_t Total) {
  return Total > 0 ? static_cast<int32_t>(std::lround(static_cast<double>(Done) / static_cast<double>(Total) * 100.0))
                   : 100;
}

// Indexed directly by TSiteAttrType in SiteAttributesToString, so the order must follow the
// enumeration.
constexpr std::array<std::string_view, 35> SiteAttrNames = {"zovNone",
                                                            "zovUse",
                                                            "zov0thBase",
                                                            "zov1stBase",
                                                            "zov2ndBase",
                                                            "zov3rdBase",
                                                            "zovGap",
                                                            "zovMissing",
                                                            "zovConst",
                                                            "zovVar",
                                                            "zovParsimInfo",
                                                            "zovSingleton",
                                                            "zovLabelled",
                                                            "zov0Fold",
                                                            "zov2Fold",
                                                            "zov4Fold",
                                                            "zovCoverage",
                                                            "zovCpG",
                                                            "zovAminoConst",
                                                            "zovAminoVar",
                                                            "zovAminoParsimInfo",
                                                            "zovAminoSingleton",
                                                            "zovAminoLabelled",
                                                            "zovAminoGap",
                                                            "zovAminoMissing",
                                                            "zovNucConst",
                                                            "zovNucGap",
                                                            "zovNucMissing",
                                                            "zovNucVar",
                                                            "zovNucParsimInfo",
                                                            "zovNucSingleton",
                                                            "zovNucLabelled",
                                                            "zovCod0Fold",
                                                            "zovCod2Fold",
                                                            "zovCod4Fold"};
// Catches an attribute added or removed on one side only. Two names in swapped places would still
// compile and give wrong reports.
static_assert(SiteAttrNames.size() == zovLast);

}  // namespace

// Goes by the flag stored with the comparison sites, not by the current view: switching the view
// after the computation must not make codon numbers index nucleotide data. The result may be null,
// which callers check before reading letters.
const char* TD_InputSeqData::AlleleDataOf(const TOtuInfo& Info) const {
  return FAlleleSitesAreCodons ? Info.TranslatedData : Info.GetSequence();
}

// The caller's function takes precedence; without one the data set's own progress check is asked.
// The callers that use the answer take true as a request to stop.
bool TD_InputSeqData::CheckProgress(const TCheckCancelFunc& CheckCancel, int32_t Percent, const std::string& Status) {
  return CheckCancel ? CheckCancel(Percent, Status) : DoProgressCheckCancel(Percent, Status);
}

// ---- Allele frequencies ----

int32_t TD_InputSeqData::ComputeAlleleFrequencies(bool UseRef, bool CountRef, double Low, double High,
                                                  const TCheckCancelFunc& CheckCancel) {
  auto last = TAlleleClock::now();
  // Read once, so that counting, site selection and the stored flag all describe the same view
  // even though progress calls run in between.
  const bool codons = IsShowingTranslation();
  const bool amino = FIsAmino || codons;
  const int32_t nSites = std::max(FNoOfSites, 0);
  const int32_t nTaxa = FOtuInfos ? FOtuInfos->GetNoOfOtus() : 0;
  // AlleleDataOf would be wrong here: its flag still belongs to the previous comparison sites
  // until this run stores its own.
  auto dataOf = [codons](const TOtuInfo& Info) { return codons ? Info.TranslatedData : Info.GetSequence(); };

  ClearAlleleFrequencies();
  const int32_t selected = FOtuInfos ? FOtuInfos->GetNoOfSelOtus() : 0;
  FAlleleFrequencies.reserve(static_cast<size_t>(nSites));
  // One counter per site, at the index of the site; in the translated view the index is a codon
  // number.
  for (int32_t s = 0; s < nSites; ++s) FAlleleFrequencies.emplace_back(amino, selected, nSites, CountRef, UseRef);

  // The reference is the first used taxon. If taxa 0 and 1 are unused it is taxon 2, and the
  // counting below starts at 2, or at 3 when the reference fixes the major alleles but is not
  // counted.
  int32_t reference = -1;
  for (int32_t t = 0; t < nTaxa && reference < 0; ++t)
    if (FOtuInfos->GetOtuInfo(t)->IsUsed) reference = t;
  if (reference < 0) throw EZovaError("cannot compute allele frequencies because no sequences are used");

  // This has to come before the counting, so that the counters know their major allele from the
  // reference rather than from the counts. A reference without data leaves the major alleles
  // unset.
  if (UseRef) {
    const char* ref = dataOf(*FOtuInfos->GetOtuInfo(reference));
    for (int32_t s = 0; ref && s < nSites; ++s)
      FAlleleFrequencies[static_cast<size_t>(s)].SetMajorAlleleFromReferenceSequence(ref[s]);
  }
  // Only a reference that fixes the major alleles can be left out of the
  // counts; without one every selected sequence counts (the frequencies
  // divide by all of them).
  for (int32_t t = CountRef || !UseRef ? reference : reference + 1; t < nTaxa; ++t) {
    const TOtuInfo& info = *FOtuInfos->GetOtuInfo(t);
    // An unused taxon and one without data both end up as null here, and the null makes the inner
    // loop do nothing.
    const char* data = info.IsUsed ? dataOf(info) : nullptr;
    for (int32_t s = 0; data && s < nSites; ++s) FAlleleFrequencies[static_cast<size_t>(s)].IncrementFrequency(data[s]);
    // The clock is tested first, so the progress function is called about once a second at most,
    // not once per taxon. A stop returns 0 before the new site list and its codon flag are stored.
    if (SecondPassed(last) && CheckProgress(CheckCancel, RoundedPercent(t, nTaxa), "Computing allele frequencies..."))
      return 0;
  }

  // Collected locally and moved into the member only after the last site, so a stop never leaves a
  // half-filled list there.
  std::vector<int32_t> sites;
  for (int32_t s = 0; s < nSites; ++s) {
    const TAlleleFrequency& f = FAlleleFrequencies[static_cast<size_t>(s)];
    // A site whose major allele is undetermined is left out whatever its frequency. Both bounds
    // belong to the range, so a minor allele exactly at Low or High is kept.
    if (f.GetMajorAllele() != f.UndeterminedCode() && IsInRangeInclusive(f.MinorAllelePercentFrequency(), Low, High))
      sites.push_back(s);
    if (SecondPassed(last) && CheckProgress(CheckCancel, RoundedPercent(s, nSites), "Finding used sites...")) return 0;
  }
  FAlleleComparisonSites = std::move(sites);
  // Must change together with the site list, since it tells whether those numbers are codons or
  // nucleotide sites.
  FAlleleSitesAreCodons = codons;
  // The entropies were computed for the former sites. Emptying the list makes AreIdentical compute
  // them again on its next call.
  FEntropyList.clear();
  return NumAlleleComparisonSitesUsed();
}

std::unique_ptr<TStringList> TD_InputSeqData::GetAlleleFrequenciesAsStringList(bool UseRef, bool CountRef, double Low,
                                                                               double High,
                                                                               const TCheckCancelFunc& CheckCancel) {
  // The results are read from the members afterwards, so the count returned here is not needed.
  ComputeAlleleFrequencies(UseRef, CountRef, Low, High, CheckCancel);
  auto lines = std::make_unique<TStringList>();
  const int32_t count = NumAlleleComparisonSitesUsed();
  lines->Add(
      fmt::format("Shown below are major and minor allele frequencies for all {} sites whose minor allele is", count));
  // Low and High are fractions: 0.05 is printed as 5.0000%.
  lines->Add(fmt::format("in the specified range ({:.4f}% to {:.4f}%)", Low * 100, High * 100));
  lines->Add("These are the sites that were used to compare sequence identity. All other sites were ignored.");
  if (UseRef)
    lines->Add(fmt::format("Major alleles are assumed to be the reference sequence ({}) alleles",
                           FOtuInfos ? FOtuInfos->GetFirstUsedSequenceName() : std::string()));
  lines->Add("");
  auto last = TAlleleClock::now();
  for (int32_t i = 0; i < count; ++i) {
    const int32_t site = FAlleleComparisonSites[static_cast<size_t>(i)];
    // DeveloperString gets the site number counted from 1, while the lists count from 0.
    if (site >= 0 && site < static_cast<int32_t>(FAlleleFrequencies.size()))
      lines->Add(FAlleleFrequencies[static_cast<size_t>(site)].DeveloperString(site + 1));
    // Dividing by count - 1 lets the last site report 100; with a single site the total is 0,
    // which RoundedPercent also turns into 100. A stop ends the listing, and the lines made so far
    // are returned.
    if (SecondPassed(last) &&
        CheckProgress(CheckCancel, RoundedPercent(i, count - 1), "Calculating allele frequencies..."))
      break;
  }
  return lines;
}

// ---- Identical sequences ----

void TD_InputSeqData::ComputeSequenceEntropy(const TCheckCancelFunc& CheckCancel) {
  // Builds one entry for each taxon, used or not, so that a taxon's index is also its index in
  // this list. AreIdentical relies on that and takes any other length as a sign that the list must
  // be rebuilt.
  FEntropyList.clear();
  const int32_t nTaxa = FOtuInfos ? FOtuInfos->GetNoOfOtus() : 0;
  FEntropyList.reserve(static_cast<size_t>(nTaxa));
  const std::vector<int32_t> noSites;
  for (int32_t t = 0; t < nTaxa; ++t) {
    const char* data = AlleleDataOf(*FOtuInfos->GetOtuInfo(t));
    // A taxon without data gets an empty site list, so there is no site to read through the null
    // pointer, yet it still fills its place.
    FEntropyList.emplace_back(data, data ? FAlleleComparisonSites : noSites, FIsAmino || FAlleleSitesAreCodons);
    // The answer is not used: the loop runs on to the last taxon and the list reaches its full
    // length.
    CheckProgress(CheckCancel, RoundedPercent(t, nTaxa), "Computing Sequence Entropy...");
  }
}

// Compares in two steps: the entropies first, as a cheap test that rejects most differing pairs
// without touching the letters, then the letters at the comparison sites. Indexes out of range
// give false.
bool TD_InputSeqData::AreIdentical(int32_t TaxonA, int32_t TaxonB) {
  const int32_t nTaxa = FOtuInfos ? FOtuInfos->GetNoOfOtus() : 0;
  if (TaxonA < 0 || TaxonB < 0 || TaxonA >= nTaxa || TaxonB >= nTaxa) return false;
  if (static_cast<int32_t>(FEntropyList.size()) != nTaxa) ComputeSequenceEntropy();
  const long double diff =
      FEntropyList[static_cast<size_t>(TaxonA)].Entropy() - FEntropyList[static_cast<size_t>(TaxonB)].Entropy();
  // Different entropies prove that the sequences differ, but equal ones do not prove them
  // identical, hence the letter comparison below. The small tolerance absorbs rounding.
  if (std::fabs(diff) > 1e-12L) return false;
  const char* a = AlleleDataOf(*FOtuInfos->GetOtuInfo(TaxonA));
  const char* b = AlleleDataOf(*FOtuInfos->GetOtuInfo(TaxonB));
  // Without comparison sites there is nothing to differ in, so the pair counts as identical, even
  // if a sequence has no data.
  if (FAlleleComparisonSites.empty()) return true;
  if (!a || !b) return false;
  // Plain character comparison: a gap or missing-data sign matches only the same sign, not any
  // base.
  for (int32_t s : FAlleleComparisonSites)
    if (a[s] != b[s]) return false;
  return true;
}

// Works on the comparison sites already stored; Low and High only appear in the status text, so
// ComputeAlleleFrequencies has to run first with the same range. With Names the groups go to the
// caller and the taxa stay unchanged; without it they become the taxa's group names.
int32_t TD_InputSeqData::GroupIdenticalSeqs(double Low, double High, const TCheckCancelFunc& CheckCancel,
                                            std::vector<std::string>* Names) {
  const int32_t n = FOtuInfos ? FOtuInfos->GetNoOfOtus() : 0;
  std::string status = fmt::format("Searching for identical seqs ({:.3f}% - {:.3f}%, using {} sites)", Low * 100,
                                   High * 100, NumAlleleComparisonSitesUsed());
  // Widened before multiplying: 100,000 taxa make 4,999,950,000 pairs, too many for 32 bits.
  const int64_t pairs = static_cast<int64_t>(n) * (n - 1) / 2;
  std::vector<uint8_t> grouped(static_cast<size_t>(n), 0);
  std::vector<std::string> ownNames;
  std::vector<std::string>& names = Names ? *Names : ownNames;
  names.assign(static_cast<size_t>(n), std::string());
  // The names are given however the search ends (a stop keeps the groups found).
  struct TGiveNames {
    // References, because the names are filled in after this object is made. Being declared after
    // ownNames, it is destroyed first, so the names still exist when it reads them.
    TD_InputSeqData& Data;
    const std::vector<std::string>& Names;
    bool Give;
    // Also runs when an exception leaves the search. Taxa outside any group have an empty name
    // here, which replaces a group name from an earlier search.
    ~TGiveNames() {
      if (!Give) return;
      for (size_t t = 0; t < Names.size(); ++t)
        Data.FOtuInfos->GetOtuInfo(static_cast<int32_t>(t))->SetGpName(Names[t]);
    }
  } give{*this, names, Names == nullptr};
  // Filled before the pair loop, so AreIdentical finds a list of the right length and does not
  // rebuild it there.
  ComputeSequenceEntropy(CheckCancel);
  int32_t groups = 0;
  int64_t done = 0;
  auto last = TAlleleClock::now();
  for (int32_t j = 0; j + 1 < n; ++j) {
    const TOtuInfo* first = FOtuInfos->GetOtuInfo(j);
    if (!first->IsUsed) {
      done += n - j;
      continue;
    }
    for (int32_t k = j + 1; k < n; ++k) {
      ++done;
      const TOtuInfo* other = FOtuInfos->GetOtuInfo(k);
      // A taxon already in a group is not compared again as the second of a pair. With sequences
      // X, Y, X, Y, taxon 0 takes 2 into Group-1, taxon 1 takes 3 into Group-2, and the result is
      // 2.
      if (other->IsUsed && !grouped[static_cast<size_t>(k)] && AreIdentical(j, k)) {
        // The group is opened only at the first match, so a sequence without a twin gets neither a
        // name nor a number.
        if (!grouped[static_cast<size_t>(j)]) {
          ++groups;
          grouped[static_cast<size_t>(j)] = 1;
          names[static_cast<size_t>(j)] = fmt::format("Group-{}", groups);
        }
        names[static_cast<size_t>(k)] = names[static_cast<size_t>(j)];
        grouped[static_cast<size_t>(k)] = 1;
      }
      if (SecondPassed(last)) {
        if (groups > 1)
          status = fmt::format("Completed {} pairwise comparisons, created {} groups", FormatFloatN(done, 0),
                               FormatFloatN(groups, 0));
        if (CheckProgress(CheckCancel, RoundedPercent(done, pairs), status)) return groups;
      }
    }
  }
  return groups;
}

// ---- Labels and domains ----

namespace {
// The nucleotide sites of a comparison site: itself, or the codon's three positions.
template <class F>
void ForEachNucSite(int32_t Site, bool Codon, const TLongintList* P1, const TLongintList* P2, const TLongintList* P3,
                    F&& Do) {
  // If the three position lists hold 12, 13 and 20 at index Site, Do is called with 12, 13 and 20.
  // A null list or an index outside it is skipped, so a codon may yield fewer than three calls, or
  // none.
  if (!Codon) {
    Do(Site);
    return;
  }
  for (const TLongintList* p : {P1, P2, P3})
    if (p && Site >= 0 && Site < p->Count()) Do(p->Get(Site));
}
}  // namespace

void TD_InputSeqData::LabelSitesUsedForMinorAlleleIdentityComparisons(char Label) {
  if (FAlleleComparisonSites.empty() || !FDomainMarks) return;
  for (int32_t s : FAlleleComparisonSites)
    ForEachNucSite(s, FAlleleSitesAreCodons, FCodonPos1.get(), FCodonPos2.get(), FCodonPos3.get(),
                   [this, Label](int32_t Site) { FDomainMarks->SetSiteMark(Site, Label); });
  FDomainMarks->IsDirty = true;
  // Told once after all marks are set, not for each site.
  SiteChoiceChanged();
}

// Makes a separate domain for each comparison site, even where sites are neighbours. Without
// comparison sites or domain marks nothing changes.
void TD_InputSeqData::AddDomainsToSitesUsedFromMinorAlleleIdentityComparisons() {
  if (FAlleleComparisonSites.empty() || !FDomainMarks) return;
  if (!FAllDomainInfo) FAllDomainInfo = std::make_unique<TAllDomainInfo>();
  for (int32_t s : FAlleleComparisonSites) {
    auto info = std::make_unique<TDomainInfo>();
    // -1 means no nucleotide site seen yet. Positions 12, 13 and 20 give a domain from 12 to 20.
    int32_t from = -1, to = -1;
    ForEachNucSite(s, FAlleleSitesAreCodons, FCodonPos1.get(), FCodonPos2.get(), FCodonPos3.get(), [&](int32_t Site) {
      from = from < 0 ? Site : std::min(from, Site);
      to = std::max(to, Site);
    });
    if (from < 0) continue;
    info->FromSite = from;
    info->ToSite = to;
    // Asked for after the previous domain was added, so the search for a free name can take that
    // one into account.
    info->Name = FAllDomainInfo->NextAvailableDomainName();
    info->IsUsed = true;
    info->SetIsDomain(true);
    info->IsCoding = FIsCoding;
    // Ownership passes to FAllDomainInfo; the marks and the hook below use the plain pointer it
    // returns.
    TDomainInfo* domain = FAllDomainInfo->Add(std::move(info));
    // Only the codon's own positions are marked. Sites lying between them, such as 14 to 19 in a
    // codon at 12, 13 and 20, keep their marks.
    ForEachNucSite(s, FAlleleSitesAreCodons, FCodonPos1.get(), FCodonPos2.get(), FCodonPos3.get(),
                   [this, domain](int32_t Site) { FDomainMarks->SetDomainMark(Site, domain); });
    FDomainMarks->IsDirty = true;
    SeqExplorerSearchHooks().AddDomainInfo(domain);
  }
  DomainsChanged();
}

void TD_InputSeqData::AutoLabelSites(TSiteAttrType Attr) {
  struct TAutoLabel {
    TSiteAttrType Attr;
    TSiteAttrType AminoAttr;  // zovNone: not labelled in the translated view
    char Letter;
  };
  // The fold classes have no amino-acid counterpart, so their second column is zovNone.
  static constexpr std::array<TAutoLabel, 7> Labels = {{{zovConst, zovAminoConst, 'c'},
                                                        {zovVar, zovAminoVar, 'v'},
                                                        {zovParsimInfo, zovAminoParsimInfo, 'p'},
                                                        {zovSingleton, zovAminoSingleton, 's'},
                                                        {zov0Fold, zovNone, '0'},
                                                        {zov2Fold, zovNone, '2'},
                                                        {zov4Fold, zovNone, '4'}}};
  const TAutoLabel* label = nullptr;
  for (const TAutoLabel& l : Labels)
    if (l.Attr == Attr) label = &l;
  // An attribute outside the table is a caller's error and throws, even when there are no marks to
  // set.
  if (!label) throw EZovaError("unexpected site attribute");
  if (!FDomainMarks) return;

  // The attributes must be current; a highlighted label view would skip the class passes.
  TSeqDataExplorerState& view = ViewState();
  struct TRestoreHighlight {
    TSeqDataExplorerState& View;
    TSiteAttrType Old;
    // Puts the user's highlight back on every way out, including the early return below and an
    // exception from the update.
    ~TRestoreHighlight() { View.CurAttrDisp = Old; }
  } restore{view, view.CurAttrDisp};
  view.CurAttrDisp = zovNone;
  UpdateSiteAttrArray(true);

  const int32_t attrSites = static_cast<int32_t>(FSiteAttrArray.size());
  if (IsShowingTranslation()) {
    // Fold classes cannot be labelled in the translated view: the call returns with the marks
    // unchanged and nobody told.
    if (label->AminoAttr == zovNone) return;
    // In this view the attribute array is read by codon number, and each hit is spread over the
    // codon's nucleotide sites. The loop stops at the shorter of the two lengths.
    const int32_t codons = FCodonPos1 ? FCodonPos1->Count() : 0;
    for (int32_t c = 0; c < codons && c < attrSites; ++c)
      if (FSiteAttrArray[static_cast<size_t>(c)].Contains(label->AminoAttr))
        ForEachNucSite(c, true, FCodonPos1.get(), FCodonPos2.get(), FCodonPos3.get(),
                       [this, label](int32_t Site) { FDomainMarks->SetSiteMark(Site, label->Letter); });
  } else {
    // Only sites with the attribute get the letter; labels on the others stay as they are.
    for (int32_t s = 0; s < FNoOfSites && s < attrSites; ++s)
      if (FSiteAttrArray[static_cast<size_t>(s)].Contains(Attr)) FDomainMarks->SetSiteMark(s, label->Letter);
  }
  FDomainMarks->IsDirty = true;
  SiteChoiceChanged();
}

// ---- Reports ----

std::string TD_InputSeqData::SiteAttributesToString(int64_t Site) const {
  // A site outside the attribute array gives an empty text, as does a site without attributes.
  if (Site < 0 || Site >= static_cast<int64_t>(FSiteAttrArray.size())) return {};
  std::string text;
  // The bound keeps the index inside the name table. Each name is followed by a space, the last
  // one too.
  for (TSiteAttrType a : FSiteAttrArray[static_cast<size_t>(Site)].Members())
    if (a < zovLast) text += std::string(SiteAttrNames[a]) + " ";
  return text;
}

bool TD_InputSeqData::MostSparseSequenceInfo(std::string& Name, int32_t& Index, int32_t& NumSites) const {
  // On false the three output arguments are left untouched.
  if (FGapCounts.empty() || !FOtuInfos) return false;
  const int32_t n = std::min<int32_t>(static_cast<int32_t>(FGapCounts.size()), FOtuInfos->GetNoOfOtus());
  if (n == 0) return false;
  int32_t best = 0;
  for (int32_t i = 1; i < n; ++i)
    if (FOtuInfos->GetOtuInfo(i)->IsUsed && FGapCounts[static_cast<size_t>(i)] > FGapCounts[static_cast<size_t>(best)])
      best = i;
  Name = FOtuInfos->GetOtuInfo(best)->GetName();
  Index = best;
  // The sites that are not gaps: 1000 sites with a gap count of 250 give 750.
  NumSites = FNoOfSites - FGapCounts[static_cast<size_t>(best)];
  return true;
}

}  // namespace zova

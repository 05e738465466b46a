// TD_InputSeqData: motif, k-mer and epitope search and the hit list. The
// export of the hits is in search_results_export.cpp.

#include "data/motif_search.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "common/errors.h"
#include "common/string_list.h"
#include "common/string_utils.h"
#include "data/data_services.h"
#include "data/input_seq_data.h"
#include "data/motif_search_thread.h"
#include "platform/dialogs.h"

namespace zova {

// ---- Residue matching ----

TResidueMatchTable::TResidueMatchTable(bool Iupac) {
  // Rows are motif letters, columns sequence characters. The casts to unsigned char keep a
  // negative char from indexing before the table.
  auto allow = [this](char MotifLetter, std::string_view SeqChars) {
    for (char c : SeqChars) FTable[static_cast<unsigned char>(MotifLetter)][static_cast<unsigned char>(c)] = true;
  };
  // The exact table is just the diagonal. It folds no case, so MatchKmer and BuildKmerTexts
  // upper-case both sides before asking.
  if (!Iupac) {
    for (int c = 0; c < 256; ++c) FTable[static_cast<size_t>(c)][static_cast<size_t>(c)] = true;
    return;
  }
  allow('-', "-");
  allow('A', "A");
  allow('C', "C");
  allow('G', "G");
  // T and U stand for each other, so an RNA motif finds DNA text and the reverse.
  allow('T', "TU");
  allow('U', "UT");
  allow('R', "AGR");
  allow('Y', "CTUY");
  allow('K', "GKTU");
  allow('M', "ACM");
  allow('S', "CGS");
  allow('W', "ATUW");
  // A code also takes the narrower codes whose bases it wholly covers: B (C, G, T) matches K, S
  // and Y, but not R, which could be an A. A letter given no row here matches nothing.
  allow('B', "BCGKSTUY");
  allow('D', "ADGKRTUW");
  allow('H', "ACHMTUWY");
  allow('V', "ACGMRSV");
  // In the other direction, an N in the sequence is matched by no motif letter except N.
  FTable[static_cast<unsigned char>('N')].fill(true);
}

const TResidueMatchTable& TResidueMatchTable::Nucleotide() {
  // A function-local static is built on the first call, and C++ makes that initialisation
  // thread-safe, so concurrent searches can share the one table.
  static const auto table = std::make_unique<TResidueMatchTable>(true);
  return *table;
}

const TResidueMatchTable& TResidueMatchTable::Exact() {
  static const auto table = std::make_unique<TResidueMatchTable>(false);
  return *table;
}

// ---- Threads and hooks ----

TMotifSearchThreads::TMotifSearchThreads() = default;

TMotifSearchThreads::~TMotifSearchThreads() {
  // All threads are asked to stop before the first wait, so they wind down side by side instead of
  // one after another.
  TerminateAll();
  WaitForAll();
}

void TMotifSearchThreads::Start(std::unique_ptr<TMotifSearchThread> Thread) {
  // The set owns the thread before it starts running, so a later TerminateAll or WaitForAll
  // reaches it.
  FThreads.push_back(std::move(Thread));
  FThreads.back()->Start();
}

void TMotifSearchThreads::TerminateAll() {
  for (auto& t : FThreads) t->Terminate();
}

void TMotifSearchThreads::WaitForAll() {
  for (auto& t : FThreads) t->WaitFor();
  // Thread objects are freed only after every wait has returned; the emptied set can then take the
  // threads of a new search.
  FThreads.clear();
}

namespace {
ISeqExplorerSearchHooks& DefaultHooks() {
  static ISeqExplorerSearchHooks hooks;
  return hooks;
}
std::atomic<ISeqExplorerSearchHooks*> gHooks{nullptr};
}  // namespace

ISeqExplorerSearchHooks& SeqExplorerSearchHooks() {
  // The pointer is loaded once into a local, so a concurrent change of hooks cannot slip in
  // between the null test and the use.
  ISeqExplorerSearchHooks* h = gHooks.load();
  return h ? *h : DefaultHooks();
}

ISeqExplorerSearchHooks* SetSeqExplorerSearchHooks(ISeqExplorerSearchHooks* Hooks) { return gHooks.exchange(Hooks); }

// ---- The hit list ----

void TD_InputSeqData::AddSearchResult(std::unique_ptr<TSearchResult> Result) {
  // A null result is dropped, which lets the methods below dereference the entries without testing
  // them.
  if (Result) FSearchResults.push_back(std::move(Result));
}

// The list keeps ownership; the pointer is good only as long as the entry stays in the list.
TSearchResult* TD_InputSeqData::GetSearchResult(int32_t Index) const {
  if (Index < 0 || Index >= GetNumOfSearchRes())
    throw EZovaError("Out of Bounds error, accessing invalid index of FSearchResults");
  return FSearchResults[static_cast<size_t>(Index)].get();
}

// Orders by taxon index and then by start site, not by the text of the names. Only the returned
// pointers are sorted: FSearchResults keeps its order and still owns the hits. Hits equal in both
// keys stay in the order they were found.
std::vector<TSearchResult*> TD_InputSeqData::SortSearchResultsBySeqName() const {
  std::vector<TSearchResult*> sorted;
  sorted.reserve(FSearchResults.size());
  for (const auto& r : FSearchResults) sorted.push_back(r.get());
  std::stable_sort(sorted.begin(), sorted.end(), [](const TSearchResult* A, const TSearchResult* B) {
    return A->SeqIndex != B->SeqIndex ? A->SeqIndex < B->SeqIndex : A->StartSite < B->StartSite;
  });
  return sorted;
}

// Finds the display row by a linear scan of the taxa list. Gives -1 when the taxon is not
// displayed or its row is not in use, so callers must be ready for that value.
int32_t TD_InputSeqData::SRIndexInVisual(int32_t TaxonIndex) const {
  if (!FDispTaxaList) return -1;
  const int32_t rows = std::min(FNoOfTaxa, FDispTaxaList->Count());
  for (int32_t row = 0; row < rows; ++row)
    if (FDispTaxaList->Get(row) == TaxonIndex && GetSeqUsed(row)) return row;
  return -1;
}

// Renumbers the hits when a displayed row moves; both rows are 1-based, and a row outside the list
// changes nothing. With rows 1 to 5 showing taxa 0 to 4, moving row 4 to row 2 gives p = 3 and q =
// 1: hits of taxon 3 are parked at -1, taxon 2 becomes 3, taxon 1 becomes 2, and the parked hits
// become 1.
void TD_InputSeqData::UpdateSearchResults(int32_t FromRow, int32_t ToRow) {
  if (!FDispTaxaList || FromRow == ToRow) return;
  const int32_t rows = FDispTaxaList->Count();
  if (FromRow < 1 || ToRow < 1 || FromRow > rows || ToRow > rows) return;
  const int32_t p = FDispTaxaList->Get(FromRow - 1);
  const int32_t q = FDispTaxaList->Get(ToRow - 1);
  auto renumber = [this](int32_t From, int32_t To) {
    for (auto& r : FSearchResults)
      if (r->SeqIndex == From) r->SeqIndex = To;
  };
  // -1 serves as a parking value, so the moved taxon's hits cannot be mixed up with those of a
  // neighbour that is shifted onto its old index.
  renumber(p, -1);
  if (FromRow > ToRow) {
    // The walk starts at the vacated end. Going the other way, hits just raised from 1 to 2 would
    // be raised again when taxon 2 had its turn.
    for (int32_t d = FromRow - 1; d >= ToRow - 1; --d) {
      const int32_t taxon = FDispTaxaList->Get(d);
      renumber(taxon, taxon + 1);
    }
  } else {
    // The mirror case walks upwards for the same reason: moving row 2 to row 4 turns taxon 2 into
    // 1 first, then 3 into 2.
    for (int32_t d = FromRow - 1; d <= ToRow - 1; ++d) {
      const int32_t taxon = FDispTaxaList->Get(d);
      renumber(taxon, taxon - 1);
    }
  }
  renumber(-1, q);
}

// ---- The k-mer test ----

namespace {

// The k-mer test at Start of one sequence: gaps are skipped, a site that is
// not used fails the test, running off the end fails it. Returns the sites
// examined (letters consumed plus gaps), or -1 when the test fails. SiteUsed
// answers for a site of the current view.
template <class FSiteUsed>
int64_t MatchKmer(const char* Seq, int64_t NSites, std::string_view Motif, int64_t Start, int32_t Allowed,
                  const TResidueMatchTable& Table, FSiteUsed&& SiteUsed) {
  const int64_t length = static_cast<int64_t>(Motif.size());
  int64_t k = 0, gaps = 0;
  int32_t mismatches = 0;
  while (k < length) {
    // Letters matched so far plus gaps skipped give the offset from Start. Motif ACG on the text
    // A-CG ends with k = 3 and gaps = 1, so 4 sites were examined.
    const int64_t p = Start + k + gaps;
    // The range test must stay ahead of SiteUsed and the read of Seq: the SiteUsed passed by
    // SearchForKmer indexes a vector without a check of its own.
    if (p >= NSites) return -1;
    if (!SiteUsed(p)) return -1;
    const char c = Seq[p];
    if (c == '-') {
      ++gaps;
      continue;
    }
    // The count rises only on a mismatch, because && skips the increment when the letters match.
    // Exactly Allowed mismatches still pass.
    if (!Table.Matches(UpperChar(Motif[static_cast<size_t>(k)]), UpperChar(c)) && ++mismatches > Allowed) return -1;
    ++k;
  }
  return k + gaps;
}

// The texts of a k-mer hit: the motif with "?" at each mismatch and the characters examined.
void BuildKmerTexts(const char* Seq, std::string_view Motif, int64_t Start, int64_t Examined,
                    const TResidueMatchTable& Table, TKmerScratch& Scratch) {
  Scratch.Searched.clear();
  // Examined must come from a successful MatchKmer with the same arguments; then the copied text
  // holds one letter per motif letter, and k cannot run past the motif.
  Scratch.Matched.assign(Seq + Start, static_cast<size_t>(Examined));
  size_t k = 0;
  for (char c : Scratch.Matched) {
    if (c == '-') continue;
    const char letter = UpperChar(Motif[k++]);
    // Gaps stay in Matched but leave no mark in Searched: motif ACGT on A-CTT gives Searched AC?T
    // and Matched A-CTT.
    Scratch.Searched += Table.Matches(letter, UpperChar(c)) ? letter : '?';
  }
}

}  // namespace

const TResidueMatchTable& TD_InputSeqData::KmerTable() const {
  // Translated nucleotide data shows amino acids, whose letters would be misread as IUPAC base
  // codes, so it uses the exact table.
  return FIsNuc && !IsShowingTranslation() ? TResidueMatchTable::Nucleotide() : TResidueMatchTable::Exact();
}

bool TD_InputSeqData::KmerSiteUsed(int64_t Site) const {
  if (!FDomainMarks) return true;
  // In the translated view a site is a codon; its use is that of its first position.
  const bool translated = IsShowingTranslation();
  // A codon site beyond the end of FCodonPos1 has no first position to look up and counts as not
  // used.
  if (translated && (!FCodonPos1 || Site >= FCodonPos1->Count())) return false;
  const int32_t mark = translated ? FCodonPos1->Get(static_cast<int32_t>(Site)) : static_cast<int32_t>(Site);
  return FDomainMarks->GetIsSiteUsed(mark);
}

bool TD_InputSeqData::CheckKmer(const std::string& Motif, int32_t Row, int32_t StartSite, int32_t AllowedMismatches,
                                bool Record) {
  // Convenience form for a single test; a caller making many tests can pass its own scratch and
  // reuse the string buffers.
  TKmerScratch scratch;
  return CheckKmer(Motif, Row, StartSite, AllowedMismatches, Record, scratch);
}

bool TD_InputSeqData::CheckKmer(const std::string& Motif, int32_t Row, int32_t StartSite, int32_t AllowedMismatches,
                                bool Record, TKmerScratch& Scratch) {
  if (!GetSeqUsed(Row) || StartSite < 0) return false;
  const char* seq = GetSequence(Row);
  if (!seq) return false;
  const TResidueMatchTable& table = KmerTable();
  const int64_t examined = MatchKmer(seq, FNoOfSites, Motif, StartSite, AllowedMismatches, table,
                                     [this](int64_t Site) { return KmerSiteUsed(Site); });
  if (examined < 0) return false;
  if (Record) {
    BuildKmerTexts(seq, Motif, StartSite, examined, table, Scratch);
    // The hit stores the taxon index behind the row, not the row itself. Its third value is one
    // past the last character examined: a start at 10 with 4 examined gives 14.
    AddSearchResult(std::make_unique<TSearchResult>(StartSite, FDispTaxaList->Get(Row),
                                                    static_cast<int32_t>(StartSite + examined), Motif,
                                                    Scratch.Searched, Scratch.Matched));
  }
  return true;
}

int32_t TD_InputSeqData::SearchForKmer(const std::string& Motif, int32_t AllowedMismatches, bool Record,
                                       IRuntimeProgress* Progress, int32_t StepNum, int32_t StepCount,
                                       bool PerVariant, bool& Cancelled) {
  // The result is the growth of the hit list during this call, so hits of earlier searches do not
  // count, and neither do matches found with Record off.
  const int32_t before = GetNumOfSearchRes();
  const int32_t rows = FDispTaxaList ? std::min(FNoOfTaxa, FDispTaxaList->Count()) : 0;
  const int32_t length = static_cast<int32_t>(Motif.size());
  const int32_t variants = std::max(length - AllowedMismatches + 1, 1);
  const int32_t steps = std::max(StepCount, 1);
  const TResidueMatchTable& table = KmerTable();
  // Which sites are used is asked once per scan, not once per start.
  std::vector<uint8_t> used(static_cast<size_t>(std::max(FNoOfSites, 0)));
  for (int32_t s = 0; s < FNoOfSites; ++s) used[static_cast<size_t>(s)] = KmerSiteUsed(s) ? 1 : 0;
  auto siteUsed = [&used](int64_t Site) { return used[static_cast<size_t>(Site)] != 0; };
  TKmerScratch scratch;
  // Progress starts at this step's share of the whole run: step 1 of 4 (counted from 0) begins at
  // 25.
  int32_t overall = StepNum * 100 / steps;
  for (int32_t r = 0; r < rows; ++r) {
    if (Progress) {
      int32_t percent = r * 100 / rows;
      if (PerVariant) percent /= variants;
      ProcessPendingEvents();
      // The status update also tells whether the user pressed Stop.
      if (Progress->ProgressAndStatusCheckCancel(overall, "%Variants Done", fmt::format("{}%", percent))) {
        // Hits from the rows already scanned stay in the list; the caller decides whether to keep
        // them.
        Cancelled = true;
        return GetNumOfSearchRes() - before;
      }
    }
    const char* seq = GetSeqUsed(r) ? GetSequence(r) : nullptr;
    // An unused row has a null seq and is passed over. A motif longer than the view makes the
    // bound negative, so no start is tried. Gaps may still push a test past the end, which
    // MatchKmer answers with a failure.
    for (int32_t j = 0; seq && j <= FNoOfSites - length; ++j) {
      // MatchKmer would skip leading gaps, so without this test the text -ACG would give motif ACG
      // two hits, one from the gap and one from the A.
      if (seq[j] == '-') continue;
      const int64_t examined = MatchKmer(seq, FNoOfSites, Motif, j, AllowedMismatches, table, siteUsed);
      if (examined < 0) continue;
      if (Record) {
        BuildKmerTexts(seq, Motif, j, examined, table, scratch);
        AddSearchResult(std::make_unique<TSearchResult>(j, FDispTaxaList->Get(r), static_cast<int32_t>(j + examined),
                                                        Motif, scratch.Searched, scratch.Matched));
      }
      if (Progress) Progress->UpdateRunStatusInfo("Matches Found", std::to_string(GetNumOfSearchRes()));
    }
    // The row share is scaled to one step and added to the finished steps: with 4 rows and 2
    // steps, the end of row 1 in step 1 gives 50 / 2 + 50 = 75.
    overall = (r + 1) * 100 / rows / steps + StepNum * 100 / steps;
    if (Progress) Progress->SetProgress(overall);
  }
  return GetNumOfSearchRes() - before;
}

void TD_InputSeqData::ConstructKmer(const std::string& Motif, int32_t Depth, int32_t Target, TStringList& List) {
  if (Depth == 9) {
    List.SetDuplicates(dupIgnore);
    List.SetSorted(true);
  }
  // Depth - Target is the largest number of letters replaced by dots. This test ends the
  // recursion, and nothing is added when Depth starts at or below Target.
  if (Depth == Target || Depth < Target) return;
  for (size_t i = 0; i < Motif.size(); ++i) {
    if (Motif[i] == '.') continue;
    std::string copy = Motif;
    copy[i] = '.';
    // ACG with Depth 3 and Target 2 adds .CG, A.G and AC. to the list. One level deeper, ..G is
    // reached through both .CG and A.G, so it is offered to the list twice.
    List.Add(copy);
    ConstructKmer(copy, Depth - 1, Target, List);
  }
}

// ---- Epitopes ----

namespace {
const char* const NoEpitopeMatches = "No matches were found for the current Epitope.";
}

// Widens the mismatch allowance from 0 until a scan adds a hit, so the hits recorded are those
// with the fewest mismatches.
void TD_InputSeqData::BestEpitope(std::string& Msg, const std::string& Epitope, IRuntimeProgress* Progress,
                                  int32_t StepNum, int32_t StepCount, bool& Cancelled) {
  if (Progress) Progress->UpdateRunStatusInfo("Status", "Searching for Motif(s)");
  const int32_t length = static_cast<int32_t>(Epitope.size());
  int32_t m = 0;
  for (;;) {
    const int32_t added = SearchForKmer(Epitope, m, true, Progress, StepNum, StepCount, true, Cancelled);
    ++m;
    // The allowance stops at length - 3, which leaves at least three letters that must match: a
    // 9-letter epitope is tried with 0 to 6 mismatches. The test comes after the scan, so even a
    // very short epitope is searched once, exactly.
    if (added > 0 || Cancelled || m > length - 3) break;
  }
  if (GetNumOfSearchRes() == 0)
    Msg = NoEpitopeMatches;
  else
    Msg = fmt::format("The best match for epitope: {} had {} ambiguities.  Highlighted are matches with {} ambiguities.",
                      Epitope, m - 1, m - 1);
}

void TD_InputSeqData::FindEpitope(std::string& Msg, const std::string& Epitope, IRuntimeProgress* Progress,
                                  int32_t StepNum, int32_t StepCount, bool& Cancelled, int32_t AllowedMismatches) {
  Msg.clear();
  // An epitope under three letters is not searched and leaves Msg empty.
  if (Epitope.size() < 3) return;
  SearchForKmer(Epitope, AllowedMismatches, true, Progress, StepNum, StepCount, false, Cancelled);
  if (GetNumOfSearchRes() == 0)
    Msg = NoEpitopeMatches;
  else
    Msg = fmt::format("There were {} matches to {} with <= {} ambiguities.", GetNumOfSearchRes(), Epitope,
                      AllowedMismatches);
}

namespace {
// Asks whether to keep the hits of a stopped search; true to keep them.
TModalResult AskKeepResults() {
  return Dialogs().MessageDlg("Would you like to keep the search results found so far?", TMsgDlgType::mtConfirmation,
                              {mbYes, mbNo}, 0);
}
}  // namespace

void TD_InputSeqData::BestEpitopes(std::string& Msg, const TStringList& Epitopes, IRuntimeProgress* Progress) {
  const int32_t count = Epitopes.Count();
  for (int32_t i = 0; i < count; ++i) {
    if (Progress) Progress->UpdateRunStatusInfo("Current Motif", Epitopes[i]);
    ProcessPendingEvents();
    bool cancelled = false;
    // Msg is only passing through here: the abort text or the total after the loop replaces what
    // BestEpitope writes.
    BestEpitope(Msg, Epitopes[i], Progress, i, count, cancelled);
    if (cancelled) {
      Msg = "User aborted search.";
      if (AskKeepResults() == mrNo) ClearSearchResults();
      return;
    }
  }
  Msg = GetNumOfSearchRes() > 0 ? fmt::format("{} matches were found.", GetNumOfSearchRes()) : "No results were found.";
}

void TD_InputSeqData::FindEpitopes(std::string& Msg, const TStringList& Epitopes, IRuntimeProgress* Progress,
                                   int32_t AllowedMismatches) {
  const int32_t count = Epitopes.Count();
  if (Progress) Progress->SetProgress(0);
  for (int32_t i = 0; i < count; ++i) {
    if (Progress) Progress->UpdateRunStatusInfo("Epitope Searching", Epitopes[i]);
    ProcessPendingEvents();
    bool cancelled = false;
    // The index and count let SearchForKmer place its rows within this epitope's share of the
    // progress bar.
    FindEpitope(Msg, Epitopes[i], Progress, i, count, cancelled, AllowedMismatches);
    if (cancelled) {
      Msg = "User aborted search.";
      if (AskKeepResults() != mrYes) ClearSearchResults();
      return;
    }
    // Also moves the bar on for epitopes too short to be searched, which report no progress
    // themselves.
    if (Progress) Progress->SetProgress((i + 1) * 100 / count);
  }
  if (Progress) Progress->SetProgress(100);
  Msg = GetNumOfSearchRes() > 0 ? fmt::format("{} matches were found.", GetNumOfSearchRes()) : "No results were found.";
}

// ---- Motif-search threads ----

bool TD_InputSeqData::SearchForMotifs(const TStringList& Motifs, int32_t StartRow, int32_t StartSite,
                                      bool StopAtFirst, IRuntimeProgress* Progress, bool FindNext) {
  // A search still running from before is stopped first: its reports would mix with this one's.
  FMotifThreads.TerminateAll();
  // The progress state below is reset only after this wait, because the old threads' main-thread
  // calls are still served during it.
  FMotifThreads.WaitForAll();
  FSearchThreadProgress.clear();
  FOwnSearchProgress.reset();
  FSearchProgress = Progress;
  // -1 equals no possible mean, so the first report is shown even when it is 0.
  FSearchProgressShown = -1;
  FSearchDone = false;
  if (Progress) Progress->UpdateRunStatusInfo("Status", "Searching all motifs simultaneously");
  std::vector<int32_t> searched;
  for (int32_t i = 0; i < Motifs.Count(); ++i)
    if (Motifs[i].size() >= 3) searched.push_back(i);
  // Without a thread no end report will come.
  if (searched.empty()) {
    FSearchDone = true;
    return true;
  }
  // Every thread is listed before the first starts: a thread that ends at
  // once must not find itself the last one and report the end of the search.
  FSearchThreadProgress.assign(searched.size(), 0);
  for (size_t t = 0; t < searched.size(); ++t)
    FMotifThreads.Start(std::make_unique<TMotifSearchThread>(*this, Motifs[searched[t]], StartRow, StartSite,
                                                             StopAtFirst, static_cast<int32_t>(t), FindNext));
  return true;
}

void TD_InputSeqData::MotifProgressUpdate(int32_t ThreadIndex, int32_t Percent) {
  // A report without a slot is ignored, for instance one arriving after the slots were cleared.
  if (ThreadIndex < 0 || ThreadIndex >= static_cast<int32_t>(FSearchThreadProgress.size())) return;
  // Stored before any window is looked for, since CheckRemainingSearchThreads depends on these
  // values even when no progress is shown.
  FSearchThreadProgress[static_cast<size_t>(ThreadIndex)] = Percent;
  if (!FSearchProgress) {
    FOwnSearchProgress = SeqExplorerSearchHooks().CreateSearchProgress();
    FSearchProgress = FOwnSearchProgress.get();
  }
  if (!FSearchProgress) return;
  FSearchProgress->UpdateRunStatusInfo("Matches Found", std::to_string(GetNumOfSearchRes()));
  int64_t sum = 0;
  for (int32_t p : FSearchThreadProgress) sum += p;
  // Every thread weighs the same, and the division rounds down: 100 and 45 show as 72.
  const int32_t mean = static_cast<int32_t>(sum / static_cast<int64_t>(FSearchThreadProgress.size()));
  if (mean != FSearchProgressShown) {
    FSearchProgressShown = mean;
    FSearchProgress->SetProgress(mean);
    ProcessPendingEvents();
  }
}

void TD_InputSeqData::CheckRemainingSearchThreads(bool FindNext) {
  // A thread counts as finished when its slot holds exactly 100; one lower value leaves the ending
  // to a later call.
  for (int32_t p : FSearchThreadProgress)
    if (p != 100) return;
  // A progress lent by the caller is only hidden, while one created here is destroyed by the reset
  // below. The raw pointer may refer to either, so it is cleared with them.
  if (FSearchProgress && !FOwnSearchProgress) FSearchProgress->Hide();
  FOwnSearchProgress.reset();
  FSearchProgress = nullptr;
  ISeqExplorerSearchHooks& hooks = SeqExplorerSearchHooks();
  hooks.RefreshDataGrid();
  if (FindNext) {
    // FindNext can end without a hit, in which case there is nowhere to jump.
    if (FLastSearchResult)
      hooks.JumpTo(SRIndexInVisual(FLastSearchResult->SeqIndex), FLastSearchResult->StartSite);
  } else {
    hooks.NotifySearchCompletion(GetNumOfSearchRes());
  }
  FSearchThreadProgress.clear();
  FSearchDone = true;
}

bool TD_InputSeqData::GetSearchCanceled() const {
  // With no progress to press Stop on, the search cannot have been cancelled.
  if (!FSearchProgress) return false;
  // The status check needs a percentage to show, so the -1 that stands for nothing shown yet is
  // raised to 0.
  return FSearchProgress->ProgressAndStatusCheckCancel(std::max(FSearchProgressShown, 0), "Matches Found",
                                                       std::to_string(GetNumOfSearchRes()));
}

}  // namespace zova

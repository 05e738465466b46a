// TComputeParsimInfo: the enumeration of equally parsimonious reconstructions,
// the change matrix and the average parsimony branch lengths.
#include <fmt/format.h>

#include <chrono>

#include "common/errors.h"
#include "data/data_services.h"
#include "parsimony/compute_parsim_info.h"
#include "parsimony/parsim_info_services.h"
#include "platform/dialogs.h"
#include "platform/main_thread.h"

namespace zova {

namespace {

std::string Sci(double x) { return fmt::format("{:.3e}", x); }

// Questions and the paths dialog live on the user-interface thread; from a
// worker they are asked there and the worker waits for the answer.
bool AskYes(const std::string& Question) {
  // Yes is written through a reference, which relies on Synchronize returning only after the
  // lambda has run. Closing the box without choosing Yes counts as No.
  bool Yes = false;
  Synchronize([&] { Yes = Dialogs().MessageDlg(Question, TMsgDlgType::mtConfirmation, {mbYes, mbNo}, 0) == mrYes; });
  return Yes;
}

// Only the user-interface thread has events to process.
void PumpOnMainThread() {
  if (MainThread().IsMainThread()) ProcessPendingEvents();
}

// The dialog of one site's enumeration, made, asked and freed on the
// user-interface thread.
class TSiteEvoPathsDialog {
 public:
  TSiteEvoPathsDialog() = default;
  TSiteEvoPathsDialog(const TSiteEvoPathsDialog&) = delete;
  TSiteEvoPathsDialog& operator=(const TSiteEvoPathsDialog&) = delete;
  ~TSiteEvoPathsDialog() {
    // Without a question no dialog was made, and the destructor then spares the trip to the other
    // thread.
    if (FDialog) Synchronize([this] { FDialog.reset(); });
  }
  TEvoPathsAnswer Ask(int32_t NumPathsToTry) {
    TEvoPathsAnswer Answer;
    Synchronize([&] {
      // Made at the first question and kept, so later questions about the same site reuse it.
      if (!FDialog) FDialog = CreateEvoPathsDialog();
      Answer = FDialog->ShowModal(NumPathsToTry);
    });
    return Answer;
  }

 private:
  std::unique_ptr<IEvoPathsDialog> FDialog;
};

}  // namespace

void TComputeParsimInfo::SetRow(const std::string& Name, const std::string& Value) {
  // FProgress is set only while ComputeAvgMPBLens runs; for the other enumerations the rows go
  // nowhere.
  if (FProgress) FProgress->UpdateRunStatusInfo(Name, Value);
}

// Turns the final sets of the loaded site into lists of candidate states, so both passes must have
// run. Index mode stores state numbers with -1 for unknown, value mode single-bit words with 0 for
// unknown: the set 0101 becomes 0, 2 or 1, 4.
void TComputeParsimInfo::UpdateMPRBaseLists(bool UseIndex) {
  if (FNoOfStates != 4 && FNoOfStates != 20) throw EZovaError("Unable to handle the number of states");
  FIndexMode = UseIndex;
  const uint32_t All = FNoOfStates == 4 ? 0xFu : 0xFFFFFu;
  FMPRBaseLists.resize(static_cast<size_t>(FNoOfNodes - 1));
  for (int32_t i = 0; i < FNoOfNodes - 1; ++i) {
    auto& L = FMPRBaseLists[static_cast<size_t>(i)];
    L.clear();
    const uint32_t Set = FFinalSets[static_cast<size_t>(i)];
    if (Set == UnknownCode()) {
      // Unknown gets a single entry instead of every state, which keeps it from multiplying the
      // reconstructions.
      L.push_back(UseIndex ? -1 : 0);
      continue;
    }
    for (uint32_t s = Set & All; s; s &= s - 1) {
      const int32_t k = __builtin_ctz(s);
      L.push_back(UseIndex ? k : static_cast<int32_t>(1u << k));
    }
    // A list must never be empty, because GetCurMPRBase reads entry 0 without a check.
    if (L.empty()) L.push_back(UseIndex ? -1 : 0);
  }
}

int32_t TComputeParsimInfo::GetCurMPRBase(int32_t Node) const {
  return FMPRBaseLists[static_cast<size_t>(Node)][static_cast<size_t>(FCurMPRIndex[static_cast<size_t>(Node)])];
}

// The root gets no state of its own: its two children are compared directly, as the ends of one
// branch of the unrooted tree. This keeps a change there from being counted twice.
void TComputeParsimInfo::EvaluatePathwaysWithRoot() {
  const auto [d1, d2] = FNodes[static_cast<size_t>(FRoot)];
  const int32_t a = GetCurMPRBase(d1), b = GetCurMPRBase(d2);
  // A non-empty matrix selects matrix counting and needs index mode, as the states serve as
  // subscripts. With 4 states, a = 1 and b = 2 add to entry 6; equal states add to the diagonal
  // without counting as a change.
  if (!FPathChangeMatrix.empty()) {
    if (a >= 0 && b >= 0) {
      if (a != b) ++FPathChanges;
      ++FPathChangeMatrix[static_cast<size_t>(a * FNoOfStates + b)];
    }
  } else if (Known(a) && Known(b) && a != b) {
    ++FPathChanges;
    // The joint branch is credited to d1 alone, so the entry of d2 stays 0.
    if (!FPathNodeChanges.empty()) ++FPathNodeChanges[static_cast<size_t>(d1)];
  }
  if (FHavePathStates) {
    FPathStates[static_cast<size_t>(d1)] = a;
    FPathStates[static_cast<size_t>(d2)] = b;
  }
  if (d1 >= FNoOfOTUs) EvaluatePathway(d1);
  if (d2 >= FNoOfOTUs) EvaluatePathway(d2);
}

void TComputeParsimInfo::EvaluatePathway(int32_t Node) {
  if (FPathStatus == -1) return;
  // Wrapping back to 0 keeps the counter away from -1, the value that marks an abort.
  if (++FPathStatus > 100) FPathStatus = 0;
  const int32_t c = GetCurMPRBase(Node);
  const auto [d1, d2] = FNodes[static_cast<size_t>(Node)];
  const int32_t Kid[2] = {d1, d2};
  int32_t s[2];
  for (int k = 0; k < 2; ++k) {
    s[k] = GetCurMPRBase(Kid[k]);
    if (Known(s[k]) && s[k] != c) ++FPathChanges;
  }
  // Past the best count this reconstruction cannot be most parsimonious.
  if (FNoOfMPPaths > 0 && FPathChanges > FMinChanges) return;
  // Tables are filled only after the check above. A reconstruction cut off there leaves them
  // incomplete, which does no harm because OutputPathway rejects it by its change count.
  for (int k = 0; k < 2; ++k) {
    if (!FPathChangeMatrix.empty()) {
      if (s[k] >= 0 && c >= 0) ++FPathChangeMatrix[static_cast<size_t>(c * FNoOfStates + s[k])];
    } else if (!FPathNodeChanges.empty() && Known(s[k]) && s[k] != c) {
      ++FPathNodeChanges[static_cast<size_t>(Kid[k])];
    }
    if (FHavePathStates)
      FPathStates[static_cast<size_t>(Kid[k])] = s[k] == 0 && !FIndexMode ? static_cast<int32_t>(0x0FFFFFFF) : s[k];
  }
  for (int k = 0; k < 2; ++k)
    if (Kid[k] >= FNoOfOTUs) EvaluatePathway(Kid[k]);
}

// Keeps the tallies of the best reconstructions seen so far. With change counts 4, 3, 3, 5 the
// first is stored, the second wipes it and sets the minimum to 3, the third is added and the
// fourth ignored, leaving FNoOfMPPaths at 2.
void TComputeParsimInfo::OutputPathway() {
  if (FNoOfMPPaths == 0 || FPathChanges < FMinChanges) {
    std::fill(FMPChangeMatrix.begin(), FMPChangeMatrix.end(), 0);
    std::fill(FMPNodeChanges.begin(), FMPNodeChanges.end(), 0);
    if (FPathList) FPathList->clear();
    FMinChanges = FPathChanges;
    FNoOfMPPaths = 0;
  }
  if (FPathChanges > FMinChanges) return;
  // Tables not in use are empty, so their loop does nothing. Those in use need the same size as
  // their FPath counterpart.
  for (size_t i = 0; i < FMPChangeMatrix.size(); ++i) FMPChangeMatrix[i] += FPathChangeMatrix[i];
  for (size_t i = 0; i < FMPNodeChanges.size(); ++i) FMPNodeChanges[i] += FPathNodeChanges[i];
  if (FPathList) FPathList->push_back(FPathStates);
  ++FNoOfMPPaths;
}

// Tries every combination of the candidate states, so the work is the product of the list lengths:
// ten nodes with two states each make 1024 reconstructions. UpdateMPRBaseLists must have run for
// the site. False means stopped, with the tallies incomplete.
bool TComputeParsimInfo::CalculateEquivocalPathways() {
  FMinChanges = FNoOfMPPaths = 0;
  std::fill(FMPNodeChanges.begin(), FMPNodeChanges.end(), 0);
  std::fill(FMPChangeMatrix.begin(), FMPChangeMatrix.end(), 0);
  FCurMPRIndex.assign(static_cast<size_t>(FNoOfNodes - 1), 0);
  FPathStatus = 0;
  int64_t Explored = 0, SinceRefresh = 0;
  int64_t Interval = 1000;
  auto Last = std::chrono::steady_clock::now();
  TSiteEvoPathsDialog Dialog;
  const int32_t Top = FNoOfNodes - 2;  // nodes 0 .. 2n-3
  for (;;) {
    // The evaluation only adds to these tables, so each reconstruction has to start from zero.
    std::fill(FPathNodeChanges.begin(), FPathNodeChanges.end(), 0);
    std::fill(FPathChangeMatrix.begin(), FPathChangeMatrix.end(), 0);
    FPathChanges = 0;
    EvaluatePathwaysWithRoot();
    if (FPathStatus == -1) return false;
    OutputPathway();
    ++Explored;
    // The clock is read once per Interval reconstructions rather than at each one. Interval also
    // serves as the minimum number of milliseconds between updates, and on long runs it grows from
    // 1000 through 2000 and 4000 to 5000.
    if (++SinceRefresh >= Interval) {
      SinceRefresh = 0;
      const auto Now = std::chrono::steady_clock::now();
      if (FProgress && Now - Last > std::chrono::milliseconds(Interval)) {
        SetRow("Paths Explored(current site)", Sci(static_cast<double>(Explored)));
        SetRow("Equivocal Paths Found(current site)", Sci(FNoOfMPPaths));
        if (Explored > 100000) Interval = std::min<int64_t>(Interval * 2, 5000);
        Last = Now;
      }
    }
    // Once AskAgain is false the limit no longer applies and the enumeration runs to its end.
    if (AskAgain && Explored >= MaxPathsToExplore) {
      SetRow("Paths Explored(current site)", Sci(static_cast<double>(Explored)));
      // Counting starts afresh, so after the answer a full new quota is explored before the next
      // question.
      Explored = 0;
      const TEvoPathsAnswer A = Dialog.Ask(MaxPathsToExplore);
      if (A.Result == mrOk || A.Result == mrAbort) {
        MaxPathsToExplore = A.NumPaths;
        SetRow("Max Paths to Explore(per site)", Sci(MaxPathsToExplore));
        AskAgain = A.AskAgain;
        // Returns true, so the caller uses the reconstructions found so far as the result of this
        // site.
        if (A.Result == mrAbort) return true;
      }
    }
    // Next reconstruction: an odometer over every node below the root, the
    // highest number turning fastest (taxa with ambiguous states included).
    int32_t k = Top;
    while (k >= 0 && FCurMPRIndex[static_cast<size_t>(k)] + 1 >=
                         static_cast<int32_t>(FMPRBaseLists[static_cast<size_t>(k)].size()))
      --k;
    if (k < 0) return true;
    ++FCurMPRIndex[static_cast<size_t>(k)];
    for (int32_t j = k + 1; j <= Top; ++j) FCurMPRIndex[static_cast<size_t>(j)] = 0;
    if (Explored % 1000 == 0) {
      PumpOnMainThread();
      // Comes before the Stop button because a stop from here is already confirmed and needs no
      // question.
      if (FStopRequested && FStopRequested()) {
        FPathStatus = -1;
        return false;
      }
      if (FProgress && FProgress->GetUserCancelled()) {
        FProgress->Hide();
        if (AskYes("Do you want to abort calculation of average branch lengths?")) {
          FPathStatus = -1;
          return false;
        }
        FProgress->SetStopButtonDown(false);
        FProgress->Show();
      }
    }
  }
}

// Besides freeing memory this resets the mode: which tables are non-empty, and whether FPathList
// is set, decides what the evaluation records. Each computation therefore calls it before setting
// up its own tables. FMinChanges and FNoOfMPPaths survive.
void TComputeParsimInfo::FreeEnumeration() {
  FMPRBaseLists.clear();
  FCurMPRIndex.clear();
  FPathStates.clear();
  FHavePathStates = false;
  FPathList = nullptr;
  FPathNodeChanges.clear();
  FMPNodeChanges.clear();
  FPathChangeMatrix.clear();
  FMPChangeMatrix.clear();
}

void TComputeParsimInfo::ComputeChangeMatrix(std::vector<double>* Freqs, std::vector<std::vector<double>>* Matrix) {
  const int32_t S = FNoOfStates;
  FreeEnumeration();
  FPathChangeMatrix.assign(static_cast<size_t>(S * S), 0);
  FMPChangeMatrix.assign(static_cast<size_t>(S * S), 0);
  std::vector<double> Change(static_cast<size_t>(S * S), 0.0), Sum(static_cast<size_t>(S), 0.0);
  for (int32_t s = 0; s < NoOfSites; ++s) {
    LoadCurSite(s);
    if (!FIsValidSite) continue;
    if (FIsConstantSite) {
      uint32_t U = 0;
      for (uint32_t x : FSiteStates) U |= x;
      const int32_t i = GetBaseIndex(U);
      // An unrooted tree of n taxa has 2n - 3 branches, 7 for n = 5, and on a constant site each
      // joins equal states.
      Change[static_cast<size_t>(i * S + i)] += 2 * FNoOfOTUs - 3;
      Sum[static_cast<size_t>(i)] += FNoOfOTUs;
      continue;
    }
    DownSteps();
    BuildUpPass(FRoot);
    UpdateMPRBaseLists(true);
    // The result needs no test: without a progress window and a stop check, nothing here can end
    // it with false.
    CalculateEquivocalPathways();
    // Each site adds the mean over its reconstructions, so sites with many equal solutions weigh
    // no more than others. An entry tallied 3 times in one and once in the other of two
    // reconstructions adds 2.
    if (FNoOfMPPaths > 0)
      for (size_t k = 0; k < Change.size(); ++k) Change[k] += static_cast<double>(FMPChangeMatrix[k]) / FNoOfMPPaths;
    for (int32_t t = 0; t < FNoOfOTUs; ++t) {
      const auto& L = FMPRBaseLists[static_cast<size_t>(t)];
      // Only taxa with one definite state enter the frequencies.
      if (L.size() == 1 && L[0] >= 0) ++Sum[static_cast<size_t>(L[0])];
    }
  }
  FreeEnumeration();
  double Total = 0;
  for (double x : Sum) Total += x;
  if (Total == 0) throw EZovaError("No valid sites in the data");
  for (auto& x : Sum) x /= Total;
  for (int32_t i = 0; i < S; ++i)
    for (int32_t j = i + 1; j < S; ++j) {
      // The direction of a change depends on where the root lies, so both directions get their
      // mean: 3 and 1 become 2 and 2. The diagonal is left as it is.
      const double h = (Change[static_cast<size_t>(i * S + j)] + Change[static_cast<size_t>(j * S + i)]) / 2;
      Change[static_cast<size_t>(i * S + j)] = Change[static_cast<size_t>(j * S + i)] = h;
    }
  if (Matrix) {
    Matrix->assign(static_cast<size_t>(S), std::vector<double>(static_cast<size_t>(S)));
    for (int32_t i = 0; i < S; ++i)
      for (int32_t j = 0; j < S; ++j)
        (*Matrix)[static_cast<size_t>(i)][static_cast<size_t>(j)] = Change[static_cast<size_t>(i * S + j)];
  }
  if (Freqs) *Freqs = Sum;
}

void TComputeParsimInfo::ComputeMPRPathways(int32_t Site, std::vector<std::vector<int32_t>>& Pathways,
                                            int32_t& MinChanges) {
  FreeEnumeration();
  std::vector<std::vector<int32_t>> List;
  // Points at a local vector, so FreeEnumeration has to clear it before this method ends.
  FPathList = &List;
  FPathStates.assign(static_cast<size_t>(FNoOfNodes - 1), 0);
  FHavePathStates = true;
  LoadCurSite(Site);
  if (!FIsValidSite) {
    FreeEnumeration();
    throw EZovaError("Site does not have a valid configuration");
  }
  DownSteps();
  BuildUpPass(FRoot);
  // Value mode, as the pathways are handed out as state words. Constant sites take the same route
  // and give 0 changes.
  UpdateMPRBaseLists(false);
  CalculateEquivocalPathways();
  MinChanges = FMinChanges;
  // Appends to whatever Pathways already holds.
  for (auto& P : List) Pathways.push_back(std::move(P));
  FreeEnumeration();
}

void TComputeParsimInfo::ComputeAvgMPBLens(std::vector<double>& BLens, IRuntimeProgress* Progress,
                                           std::function<bool()> StopRequested) {
  // The window and the stop check belong to this call only.
  struct TCallState {
    TComputeParsimInfo& Self;
    // Runs on every way out, exceptions included. FProgress is cleared before the owned window is
    // freed, so it never points at a dead one.
    ~TCallState() {
      Self.FProgress = nullptr;
      Self.FOwnProgress.reset();
      Self.FStopRequested = {};
      Self.FreeEnumeration();
    }
  } CallState{*this};
  if (Progress) {
    FProgress = Progress;
  } else {
    FOwnProgress = CreateParsimProgress("Maximum Parsimony Analysis");
    FProgress = FOwnProgress.get();
  }
  FStopRequested = std::move(StopRequested);
  FProgress->UpdateRunStatusInfo("Status", "Computing average branch lengths");
  FProgress->SetProgress(0);
  FProgress->Show();
  BLens.assign(static_cast<size_t>(FNoOfNodes - 1), 0.0);
  FreeEnumeration();
  // Filling the per-node tables while the matrix tables stay empty selects counting per branch.
  // The root's entry is there but remains 0.
  FPathNodeChanges.assign(static_cast<size_t>(FNoOfNodes), 0);
  FMPNodeChanges.assign(static_cast<size_t>(FNoOfNodes), 0);
  std::vector<double> Avg(static_cast<size_t>(FNoOfNodes), 0.0);
  // A limit changed in the paths dialog lasts for the remaining sites of this call, not for the
  // next call. AskAgain is not restored here.
  MaxPathsToExplore = InitialMaxPathsToExplore;
  FProgress->SetFixedColWidthForStr("Equivocal Paths Found(current site)  ");
  SetRow("Current Site ", "1");
  SetRow("Max Paths to Explore(per site)", Sci(MaxPathsToExplore));
  SetRow("Paths Explored(current site)", "0");
  SetRow("Equivocal Paths Found(current site)", "0");
  int32_t Used = 0;
  bool Stopped = false;
  for (int32_t s = 0; s < NoOfSites && !Stopped; ++s) {
    PumpOnMainThread();
    if (FStopRequested && FStopRequested()) {
      Stopped = true;
      break;
    }
    if (FProgress->GetUserCancelled()) {
      FProgress->Hide();
      if (AskYes("Do you want to cancel calculation of average branch lengths?")) {
        Stopped = true;
        break;
      }
      FProgress->SetStopButtonDown(false);
      FProgress->Show();
    }
    SetRow("Current Site ", fmt::format("{}", s + 1));
    LoadCurSite(s);
    if (FIsValidSite && !FIsConstantSite) {
      DownSteps();
      BuildUpPass(FRoot);
      UpdateMPRBaseLists(false);
      // The stopped site is left out whole: its partial tallies are not added and Used does not
      // advance.
      if (!CalculateEquivocalPathways()) {
        FProgress->Hide();
        Stopped = true;
        break;
      }
      // After a true result FNoOfMPPaths is at least 1, since the first reconstruction is always
      // accepted. A branch that changes in one of two reconstructions gains 0.5.
      for (int32_t i = 0; i < FNoOfNodes; ++i)
        Avg[static_cast<size_t>(i)] += static_cast<double>(FMPNodeChanges[static_cast<size_t>(i)]) / FNoOfMPPaths;
      if (s % 5 == 0) FProgress->SetProgress(static_cast<int32_t>(100LL * s / std::max(1, NoOfSites)));
    }
    // Constant sites and sites without data count as used too, although they add no change.
    Used = s + 1;
  }
  FSitesUsed = Used;
  FAvgMPBLensStopped = Stopped;
  if (Stopped) {
    const std::string Note = "Only estimates from the first " + std::to_string(Used) + " sites will be used";
    Synchronize([&] { Dialogs().ShowMessage(Note); });
  }
  // Drops the root's entry, which has no branch. The values are sums over sites, not divided by
  // their number, and after a stop they cover the finished sites only.
  for (int32_t i = 0; i < FNoOfNodes - 1; ++i) BLens[static_cast<size_t>(i)] = Avg[static_cast<size_t>(i)];
  HasAvgMPBLens = true;
}

}  // namespace zova

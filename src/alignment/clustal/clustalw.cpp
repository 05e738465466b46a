/*
 * Runs one alignment at a time on a worker thread and hands the result back through a callback.
 * Align checks the input, works on a cleaned copy of the rows, keeps what is needed to undo the
 * cleaning, and starts the worker. OnClustalWTerminate later puts the replaced letters back or
 * restores the caller's rows, then raises OnTerminate. Progress goes to a window made by the
 * installed factory or, without a window, to a small adapter over the delegate. The settings
 * travel separately, as JSON to and from a session file, under one lock shared by the process.
 */
#include "alignment/clustal/clustalw.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>

#include "alignment/clustal/clustal_thread.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/private_files.h"
#include "common/string_utils.h"
#include "platform/dialogs.h"
#include "platform/reports_progress.h"

namespace zova {

namespace {

// Guards the settings file of every component in the process.
std::mutex& AlignmentSessionPropsCI() {
  static std::mutex lock;
  return lock;
}

TClustalWProgressFactory& ProgressFactory() {
  static TClustalWProgressFactory factory;
  return factory;
}

// Only C is upper-cased, so the letters of Set must be in upper case: 'a' matches an 'A' in Set,
// but not an 'a'. The cast to unsigned char is needed because toupper is undefined for negative
// char values.
bool InSet(char C, std::string_view Set) {
  return Set.find(static_cast<char>(std::toupper(static_cast<unsigned char>(C)))) != std::string_view::npos;
}

// The keys are the format of the session file: SetSessionProperties looks them up under the same
// spelling, so a key renamed here alone would no longer be read back. The matrices are stored as
// enum ordinals, which ties saved files to the order of the enumerators.
nlohmann::ordered_json SettingsObject(const TClustalSettings& S) {
  nlohmann::ordered_json o;
  o["DNAMatrix"] = static_cast<int32_t>(S.DNAMatrix);
  o["ProteinMatrix"] = static_cast<int32_t>(S.ProteinMatrix);
  o["DNAPWGapOpenPenalty"] = S.DNAPWGapOpenPenalty;
  o["DNAPWGapExtendPenalty"] = S.DNAPWGapExtendPenalty;
  o["DNAGapOpenPenalty"] = S.DNAGapOpenPenalty;
  o["DNAGapExtendPenalty"] = S.DNAGapExtendPenalty;
  o["ProteinPWGapOpenPenalty"] = S.ProteinPWGapOpenPenalty;
  o["ProteinPWGapExtendPenalty"] = S.ProteinPWGapExtendPenalty;
  o["ProteinGapOpenPenalty"] = S.ProteinGapOpenPenalty;
  o["ProteinGapExtendPenalty"] = S.ProteinGapExtendPenalty;
  o["DivergentCutoff"] = S.DivergentCutoff;
  o["TransitionWeight"] = S.TransitionWeight;
  o["UseNegativeMatrix"] = S.UseNegativeMatrix;
  o["ResidueSpecificPenalty"] = S.ResidueSpecificPenalty;
  o["HydrophilicPenalty"] = S.HydrophilicPenalty;
  o["EndGapSeparation"] = S.EndGapSeparation;
  o["GapSeparationDistance"] = S.GapSeparationDistance;
  o["ResetGaps"] = S.ResetGaps;
  return o;
}

const char* TrueFalse(bool B) { return B ? "True" : "False"; }

// Without a window (no user interface, or ShowProgress off) a workflow's
// delegate still hears the run: half of each stage's percentage.
class TDelegateProgress : public IClustalWProgress {
 public:
  explicit TDelegateProgress(IReportsProgress* Delegate) : FDelegate(Delegate) {}
  void StartRun(int32_t PairwiseMax, int32_t MultipleMax) override {
    // At least 1, because Report divides by both maxima.
    FPairwiseMax = std::max(1, PairwiseMax);
    FMultipleMax = std::max(1, MultipleMax);
    FPairwise = FMultiple = 0;
  }
  void StepPairwiseProgress(int32_t Steps) override {
    FPairwise = std::min(FPairwiseMax, FPairwise + Steps);
    Report();
  }
  void StepMultipleProgress(int32_t Steps) override {
    FMultiple = std::min(FMultipleMax, FMultiple + Steps);
    Report();
  }
  void EndRun() override {}
  bool HasProgressDelegate() const override { return true; }
  void SetProgressDelegate(IReportsProgress* Delegate) override { FDelegate = Delegate; }
  void SetCancelHandler(std::function<void()>) override {}

 private:
  // Both stages are rounded on their own and added. With 5 of 10 pairwise steps and 1 of 4
  // multiple steps done, 25 and 12.5 become 25 and 13, so the delegate hears 38; both stages full
  // give 100.
  void Report() {
    if (FDelegate)
      FDelegate->SetProgress(static_cast<int32_t>(std::lround(50.0 * FPairwise / FPairwiseMax) +
                                                  std::lround(50.0 * FMultiple / FMultipleMax)));
  }
  IReportsProgress* FDelegate;
  int32_t FPairwiseMax = 1, FMultipleMax = 1, FPairwise = 0, FMultiple = 0;
};

}  // namespace

TClustalWProgressFactory SetClustalWProgressFactory(TClustalWProgressFactory Factory) {
  TClustalWProgressFactory previous = std::move(ProgressFactory());
  ProgressFactory() = std::move(Factory);
  return previous;
}

std::string DefaultClustalSessionFileName() { return GetPrivateOutputFile(ClustalSessionFile); }

TCustomClustalW::TCustomClustalW() { SetDefaults(); }

TCustomClustalW::~TCustomClustalW() {
  // Set before the thread goes: a termination handler that runs during the reset returns at once
  // instead of touching a half-destroyed component. The worker must end before the progress
  // objects are freed, as it may hold a raw pointer to one of them.
  FDestroying = true;
  FThread.reset();  // stops and waits for a running worker
  FProgress.reset();
  FDelegateProgress.reset();
  if (SaveOnDestroy) {
    try {
      SaveSessionProperties(DefaultClustalSessionFileName());
    } catch (...) {
      // Saving settings on the way out must never fail the owner's destruction.
    }
  }
}

void TCustomClustalW::SetDefaults() {
  FSettings = TClustalSettings{};
  SetShowProgress(true);
}

void TCustomClustalW::SetSequences(const std::vector<std::string>& Rows) {
  if (!Rows.empty()) FSequences = Rows;
}

void TCustomClustalW::SetSeqNames(const std::vector<std::string>& Names) {
  if (!Names.empty()) FSeqNames = Names;
}

// Turning it on twice keeps the existing window. A new window is told of a delegate set earlier,
// so the order of this call and SetProgressDelegate does not matter. Align passes the raw window
// pointer to the worker, so do not switch this off during a run.
void TCustomClustalW::SetShowProgress(bool Value) {
  FShowProgress = Value;
  if (!Value) {
    FProgress.reset();
  } else if (!FProgress && ProgressFactory()) {
    FProgress = ProgressFactory()();
    if (FProgress && FDelegate) FProgress->SetProgressDelegate(FDelegate);
  }
}

void TCustomClustalW::SetProgressDelegate(IReportsProgress* Delegate) {
  FDelegate = Delegate;
  if (FProgress) FProgress->SetProgressDelegate(Delegate);
}

bool TCustomClustalW::Running() const { return FThread && FThread->Started() && !FThread->Finished(); }

void TCustomClustalW::WaitFor() {
  if (FThread) FThread->WaitFor();
}

void TCustomClustalW::Cancel() {
  if (FThread) FThread->Terminate();
}

void TCustomClustalW::FreeThread() { FThread.reset(); }

bool TCustomClustalW::Refuse(const std::string& Msg) {
  FErrorMessage = Msg;
  if (ShowErrors) Dialogs().ShowMessage("Oh no! An error occurred: " + Msg);
  return false;
}

// The checks come first and the cleaning works on a copy, so a refusal leaves FSequences as it
// was. The worker, the saved rows and the progress target change only once nothing can be refused
// any more.
bool TCustomClustalW::Align() {
  if (Running()) return Refuse("An alignment by ClustalW is already running.");
  FErrorMessage.clear();
  FSucceeded = false;
  if (FSequences.size() < 2) return Refuse("ClustalW needs at least two sequences to align.");
  std::string msg;
  if (!CheckClustalSettings(FSettings, msg)) return Refuse(msg);
  std::vector<std::string> rows = FSequences;
  if (FSettings.ResetGaps)
    for (auto& r : rows) std::erase(r, '-');
  int32_t withResidues = 0;
  // An empty row counts as one without residues, as does a row of gaps: "AC-", "---" and "" give
  // 1, and the run is refused.
  for (const auto& r : rows)
    if (r.find_first_not_of('-') != std::string::npos) ++withResidues;
  if (withResidues < 2) return Refuse("At least two sequences must hold residues; the others hold only gaps.");
  // Letters outside the aligner's set wait in ReplacedChars and come back after the run.
  const std::string_view valid = FIsDNA ? ClustalNucleotideLetters : ClustalAminoAcidLetters;
  const char stand = FIsDNA ? 'N' : 'X';
  std::string replaced;
  // The saved letters are in row order, left to right, without positions. For DNA rows "AC*T" and
  // "G?A", with * and ? outside the set, the worker gets "ACNT" and "GNA" and replaced holds "*?".
  for (auto& r : rows)
    for (char& c : r)
      if (!InSet(c, valid)) {
        replaced.push_back(c);
        c = stand;
      }
  // Frees the finished worker of an earlier run before the progress adapter it may point to.
  FreeThread();
  FOriginalSequences = FSequences;
  FReplacedChars = std::move(replaced);
  if (FProgress) FProgress->SetCancelHandler([this] { Cancel(); });
  FDelegateProgress.reset();
  IClustalWProgress* progress = FProgress.get();
  // The adapter serves only when there is no window; a window has the delegate already and
  // forwards to it, so using both would report the run twice.
  if (!progress && FDelegate) {
    FDelegateProgress = std::make_unique<TDelegateProgress>(FDelegate);
    progress = FDelegateProgress.get();
  }
  const TClustalEngineSettings engine = ClustalEngineSettingsFrom(FSettings, FIsDNA, NoOfThreads);
  FThread = std::make_unique<TClustalWThread>(engine, std::move(rows), progress);
  // Set before Start, or a short run could end with no handler in place. The cast holds because
  // FThread is filled only here, with a TClustalWThread.
  FThread->OnTerminate = [this](TZOVAThread* Sender) { OnClustalWTerminate(static_cast<TClustalWThread*>(Sender)); };
  FThread->Start();
  return true;
}

void TCustomClustalW::OnClustalWTerminate(TClustalWThread* Thread) {
  if (FDestroying) return;
  FSucceeded = false;
  if (FProgress) FProgress->EndRun();
  if (!Thread->Aborted() && Thread->ReturnValue == 0) {
    std::vector<std::string> out = std::move(Thread->Output());
    const char stand = FIsDNA ? 'N' : 'X';
    // The nth stand letter of the output takes the nth saved one, so the output must keep the row
    // order of the input and FIsDNA must not change during a run. Saved "*?" turns "ACNT" and
    // "G-NA" into "AC*T" and "G-?A".
    size_t next = 0;
    for (auto& r : out)
      for (char& c : r)
        if (c == stand && next < FReplacedChars.size()) c = FReplacedChars[next++];
    FSequences = std::move(out);
    FSucceeded = true;
  } else {
    // A stopped or failed run gives the caller's rows back untouched.
    FSequences = FOriginalSequences;
    FErrorMessage = Thread->ErrorMessage();
    if (!FErrorMessage.empty() && ShowErrors) Dialogs().ShowMessage(FErrorMessage);
  }
  FOriginalSequences.clear();
  FReplacedChars.clear();
  // Raised last, when the rows, FSucceeded and FErrorMessage are settled, because the handler
  // reads them and may give up its ownership of this component.
  if (OnTerminate) OnTerminate(this);
}

void TCustomClustalW::SaveSessionProperties(const std::string& FileName) const {
  const std::string text = SettingsObject(FSettings).dump();
  std::lock_guard<std::mutex> guard(AlignmentSessionPropsCI());
  // Replaced whole or not at all: a full disk or a crash must not leave the
  // user's settings cut short. Failing to save them is not worth a message.
  try {
    WriteFileReplacing(FileName, [&](std::ostream& Out) { Out << text; });
  } catch (const EFileError&) {
  }
}

bool TCustomClustalW::LoadSessionProperties(const std::string& FileName, std::string& ErrorMsg) {
  ErrorMsg.clear();
  std::string text;
  {
    std::lock_guard<std::mutex> guard(AlignmentSessionPropsCI());
    if (!RegularFileExists(FileName)) return false;
    text = FileToString(FileName);
  }
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) return false;
  nlohmann::json obj = nlohmann::json::parse(text, nullptr, false);
  if (obj.is_discarded() || !obj.is_object()) {
    ErrorMsg = fmt::format(
        "The ClustalW settings file \"{}\" is damaged (it does not hold the settings as JSON); the default settings "
        "are used.",
        FileName);
    return false;
  }
  // SetSessionProperties writes straight into FSettings without checking the penalties' ranges, so
  // this copy is what undoes a file that fails CheckClustalSettings.
  TClustalSettings before = FSettings;
  SetSessionProperties(obj);
  std::string rangeMsg;
  if (!CheckClustalSettings(FSettings, rangeMsg)) {
    FSettings = before;
    ErrorMsg = fmt::format("The ClustalW settings file \"{}\" is damaged ({}); the default settings are used.",
                           FileName, rangeMsg);
    return false;
  }
  return true;
}

void TCustomClustalW::GetSessionProperties(nlohmann::json& Obj) const {
  for (const auto& [key, value] : SettingsObject(FSettings).items()) Obj[key] = value;
}

void TCustomClustalW::SetSessionProperties(const nlohmann::json& Obj) {
  if (!Obj.is_object()) return;
  auto real = [&](const char* Key, double& Value) {
    auto it = Obj.find(Key);
    if (it != Obj.end() && it->is_number()) Value = it->get<double>();
  };
  // Takes JSON integers only: 30 is read, while 30.0 is a float and leaves the value alone. The
  // lambda for real values accepts both.
  auto whole = [&](const char* Key, int32_t& Value) {
    auto it = Obj.find(Key);
    if (it != Obj.end() && it->is_number_integer()) Value = it->get<int32_t>();
  };
  // Takes JSON booleans only; the words "True" and "False" that GetSettingsAsJSON writes are
  // ignored.
  auto flag = [&](const char* Key, bool& Value) {
    auto it = Obj.find(Key);
    if (it != Obj.end() && it->is_boolean()) Value = it->get<bool>();
  };
  TClustalSettings& s = FSettings;
  // Started from the current matrices, so a missing key keeps them. The bounds 2 and 4 below must
  // follow the enums: a protein ordinal of 3 is taken, 4 gives gonnet.
  int32_t dna = static_cast<int32_t>(s.DNAMatrix), protein = static_cast<int32_t>(s.ProteinMatrix);
  whole("DNAMatrix", dna);
  whole("ProteinMatrix", protein);
  // An ordinal outside the list gives the default matrix.
  s.DNAMatrix = dna >= 0 && dna < 2 ? static_cast<TDNAMatrix>(dna) : TDNAMatrix::iub;
  s.ProteinMatrix = protein >= 0 && protein < 4 ? static_cast<TProteinMatrix>(protein) : TProteinMatrix::gonnet;
  real("DNAPWGapOpenPenalty", s.DNAPWGapOpenPenalty);
  real("DNAPWGapExtendPenalty", s.DNAPWGapExtendPenalty);
  real("DNAGapOpenPenalty", s.DNAGapOpenPenalty);
  real("DNAGapExtendPenalty", s.DNAGapExtendPenalty);
  real("ProteinPWGapOpenPenalty", s.ProteinPWGapOpenPenalty);
  real("ProteinPWGapExtendPenalty", s.ProteinPWGapExtendPenalty);
  real("ProteinGapOpenPenalty", s.ProteinGapOpenPenalty);
  real("ProteinGapExtendPenalty", s.ProteinGapExtendPenalty);
  whole("DivergentCutoff", s.DivergentCutoff);
  real("TransitionWeight", s.TransitionWeight);
  flag("UseNegativeMatrix", s.UseNegativeMatrix);
  flag("ResidueSpecificPenalty", s.ResidueSpecificPenalty);
  flag("HydrophilicPenalty", s.HydrophilicPenalty);
  flag("EndGapSeparation", s.EndGapSeparation);
  whole("GapSeparationDistance", s.GapSeparationDistance);
  flag("ResetGaps", s.ResetGaps);
}

// Reports just the penalties that apply to the current IsDNA. Matrices appear by name and flags as
// words, so SetSessionProperties cannot read this object back in full.
nlohmann::ordered_json TCustomClustalW::GetSettingsAsJSON() const {
  const TClustalSettings& s = FSettings;
  nlohmann::ordered_json o;
  o["Analysis"] = "Sequence Alignment";
  o["Statistical Method"] = "ClustalW";
  if (FIsDNA) {
    o["DNAMatrix"] = std::string(DNAMatrixJSONNames[static_cast<size_t>(s.DNAMatrix)]);
    o["DNAPWGapOpenPenalty"] = s.DNAPWGapOpenPenalty;
    o["DNAPWGapExtendPenalty"] = s.DNAPWGapExtendPenalty;
    o["DNAGapOpenPenalty"] = s.DNAGapOpenPenalty;
    o["DNAGapExtendPenalty"] = s.DNAGapExtendPenalty;
  } else {
    o["ProteinMatrix"] = std::string(ProteinMatrixJSONNames[static_cast<size_t>(s.ProteinMatrix)]);
    o["ProteinPWGapOpenPenalty"] = s.ProteinPWGapOpenPenalty;
    o["ProteinPWGapExtendPenalty"] = s.ProteinPWGapExtendPenalty;
    o["ProteinGapOpenPenalty"] = s.ProteinGapOpenPenalty;
    o["ProteinGapExtendPenalty"] = s.ProteinGapExtendPenalty;
  }
  o["DivergentCutoff"] = s.DivergentCutoff;
  o["TransitionWeight"] = s.TransitionWeight;
  o["UseNegativeMatrix"] = TrueFalse(s.UseNegativeMatrix);
  o["ResidueSpecificPenalty"] = TrueFalse(s.ResidueSpecificPenalty);
  o["HydrophilicPenalty"] = TrueFalse(s.HydrophilicPenalty);
  o["EndGapSeparation"] = TrueFalse(s.EndGapSeparation);
  o["GapSeparationDistance"] = s.GapSeparationDistance;
  o["ResetGaps"] = TrueFalse(s.ResetGaps);
  return o;
}

}  // namespace zova

/*
 * Drives the user from a gene tree to a running duplication search and then delivers the result.
 * Free functions choose the next step from three facts, while the wizard object carries out the
 * steps and keeps those facts mirrored in its analysis descriptor. Each loading, mapping or
 * rooting step works on fresh or restorable data and commits it late. The launch moves the
 * descriptor and trees out of the wizard into the thread and its completion callback, where
 * OnGeneDupThreadDone picks between an open Tree Explorer and a new window.
 */
#include "genedups/gene_dup_wizard.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "analysis/analysis_info.h"
#include "analysis/analysis_kinds_text.h"
#include "analysis/analysis_summary.h"
#include "analysis/progress/runtime_progress.h"
#include "analysis/tree_pack.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/string_utils.h"
#include "common/taxon_names.h"
#include "genedups/gene_dup_thread.h"
#include "genedups/taxon_species.h"
#include "launch/launch_support.h"
#include "platform/dialogs.h"
#include "platform/file_dialogs.h"
#include "platform/result_display.h"
#include "trees/tree_list.h"

namespace zova {

// ---- step rules ----

namespace {

// Used once the gene tree's rooting is settled. Only a species tree that is both in use and
// unrooted still needs a step; otherwise the search can start.
TGDProcessStep AfterGeneTreeRooting(const TGDWizardFacts& F) {
  return F.UsingSpeciesTree && !F.SpeciesTreeRooted ? gdpsRootSpeciesTree : gdpsLaunchAnalysis;
}

// Uses the error_code form of current_path, so a folder that no longer exists gives an empty
// initial folder instead of an exception.
std::string CurrentFolder() {
  std::error_code Ec;
  const auto P = std::filesystem::current_path(Ec);
  return Ec ? std::string() : P.string();
}

std::string FolderOf(const std::string& File) { return std::filesystem::path(File).parent_path().string(); }

std::unique_ptr<TTreeList> CopyOf(const TTreeList& List) {
  auto Copy = std::make_unique<TTreeList>();
  Copy->Assign(List);
  return Copy;
}

std::vector<std::string> NamesOf(const TTreeList& List) {
  std::vector<std::string> Names;
  for (int32_t I = 0; I < List.NoOfOTUs(); ++I) Names.push_back(List.GetOTUName(I));
  return Names;
}

// Runs a step, reporting its error; false after an error.
template <class F>
bool ReportedStep(const char* Prefix, F&& Step) {
  // A step that returns false itself shows no message, which keeps a cancelled window silent; only
  // an exception derived from std::exception brings up the box.
  try {
    return Step();
  } catch (const std::exception& E) {
    Dialogs().ShowMessage(std::string(Prefix) + UserErrorText(E));
    return false;
  }
}

}  // namespace

// Mapping precedes loading the species tree, unlike the order of the enumerators, because
// ValidateSpeciesTree compares tips with species already set on the gene tree. With a rooted gene
// tree and an unrooted species tree, the path is map, load species tree, root species tree,
// launch.
TGDProcessStep NextStepAfter(TGDProcessStep Step, const TGDWizardFacts& F) {
  switch (Step) {
    case gdpsLoadGeneTree:
      return gdpsMapSpecies;
    case gdpsMapSpecies:
      return gdpsLoadSpeciesTree;
    case gdpsLoadSpeciesTree:
      return F.GeneTreeRooted ? AfterGeneTreeRooting(F) : gdpsRootGeneTree;
    case gdpsRootGeneTree:
      return AfterGeneTreeRooting(F);
    case gdpsRootSpeciesTree:
    case gdpsLaunchAnalysis:
      return gdpsLaunchAnalysis;
  }
  // Reached only by a value that is none of the enumerators; the wizard then stays where it is.
  return Step;
}

TGDProcessStep StepAfterSkip(TGDProcessStep Step, const TGDWizardFacts& F) {
  switch (Step) {
    case gdpsLoadSpeciesTree:
      // Without a species tree there is none to root, so only the gene tree's rooting matters
      // here.
      return F.GeneTreeRooted ? gdpsLaunchAnalysis : gdpsRootGeneTree;
    case gdpsRootGeneTree:
      // Skipping leaves the gene tree unrooted, and the search then tries every rooting; an
      // unrooted species tree must still be rooted first.
      return AfterGeneTreeRooting(F);
    case gdpsRootSpeciesTree:
      return gdpsLaunchAnalysis;
    // The remaining steps cannot be skipped, so the wizard stays on them.
    default:
      return Step;
  }
}

TGDProcessStep FirstStepFromTreeExplorer(bool AllTaxaHaveSpecies) {
  return AllTaxaHaveSpecies ? gdpsLoadSpeciesTree : gdpsMapSpecies;
}

// ---- the wizard ----

TGeneDuplicationsWizard::TGeneDuplicationsWizard(IGeneDupWizardHost& Host) : FHost(Host) {}

TGeneDuplicationsWizard::~TGeneDuplicationsWizard() = default;

TGDWizardFacts TGeneDuplicationsWizard::Facts() const {
  return {FGeneTreeRooted, FUsingSpeciesTree, FSpeciesTreeRooted};
}

// Keeps the flag and the descriptor in step. The descriptor may be absent, before a tree is loaded
// or after a launch, and then only the flag changes.
void TGeneDuplicationsWizard::SetGeneTreeRooted(bool Value) {
  FGeneTreeRooted = Value;
  if (FAnalysisInfo) FAnalysisInfo->SetGeneTreeRooted(Value);
}

void TGeneDuplicationsWizard::SetSpeciesTreeRooted(bool Value) {
  FSpeciesTreeRooted = Value;
  if (FAnalysisInfo) FAnalysisInfo->SetSpeciesTreeRooted(Value);
}

void TGeneDuplicationsWizard::SetUsingSpeciesTree(bool Value) {
  FUsingSpeciesTree = Value;
  if (FAnalysisInfo) FAnalysisInfo->SetUsedSpeciesTree(Value);
}

bool TGeneDuplicationsWizard::LoadGeneTree() {
  TFileDialogOptions O;
  O.Title = "Please select the gene tree file in which to search for gene duplications";
  O.DefaultExt = "NWK";
  O.Filter = NewickFilesFilter;
  O.InitialDir = CurrentFolder();
  const std::string File = FileDialogs().OpenFileName(O);
  if (File.empty()) return false;
  return ReportedStep(MsgStepFailed, [&] {
    if (!RegularFileExists(File)) throw EZovaError(MsgGeneTreeMissing);
    // Built aside: a file that fails leaves what was loaded before.
    auto Info = std::make_unique<TAnalysisInfo>(dtdoGeneDupInference, nullptr);
    // The result window is named by the tree searched: the active data, if
    // any, have nothing to do with a tree read from a file.
    Info->DataFilename = File;
    Info->SetIsGeneDups(true);
    Info->MyTreePack = std::make_unique<TTreePack>();
    auto Trees = std::make_unique<TTreeList>();
    if (!Trees->ImportFromNewickFile(File, nullptr, true) || Trees->NoOfTrees() == 0)
      throw EZovaError("failed to parse gene tree" +
                       (Trees->ErrorMsg.empty() ? std::string() : ": " + Trees->ErrorMsg));
    if (Trees->NoOfOTUs() < 2) throw EZovaError("The gene tree needs at least two genes");
    // The names are read while Trees still owns the list; it is moved into the descriptor below.
    Info->MyOtuNames = TStringList(NamesOf(*Trees));
    // Two lists are kept from here on: the descriptor's holds the tree as loaded and supplies the
    // taxa for mapping, while this copy is the one that gets rooted and searched.
    FGeneTreeList = CopyOf(*Trees);
    const bool Rooted = Trees->isRooted();
    Info->SetMyOriTreeList(std::move(Trees));
    // The checks that can reject the file are behind this point. The descriptor is replaced before
    // SetGeneTreeRooted so that the flag lands in the new one.
    FAnalysisInfo = std::move(Info);
    FGeneTreeFromFile = true;
    // The old map named the genes of the previous tree.
    FSpeciesMap.clear();
    SetGeneTreeRooted(Rooted);
    SwitchDirectory(FolderOf(File));
    return true;
  });
}

// SpeciesForGenes throws if any gene lacks a species, and does so before the first name is set, so
// the list is either labelled completely or left alone. The names set are lower case: a map line
// "HBA=Human" puts "human" on HBA.
void TGeneDuplicationsWizard::ApplySpeciesMap(TTreeList& List) const {
  const std::vector<std::string> Species = SpeciesForGenes(NamesOf(List), FSpeciesMap);
  for (int32_t I = 0; I < static_cast<int32_t>(Species.size()); ++I) List.SetSpeciesName(I, Species[I]);
}

bool TGeneDuplicationsWizard::MapSpeciesNames() {
  return ReportedStep(MsgStepFailed, [&] {
    if (!FAnalysisInfo || !FAnalysisInfo->MyOriTreeList) throw EZovaError("There is no gene tree to map");
    std::vector<std::string> Lines;
    if (!FHost.MapSpecies(NamesOf(*FAnalysisInfo->MyOriTreeList), Lines)) return false;
    std::vector<std::string> Map;
    for (const std::string& L : Lines) {
      const size_t Eq = L.find('=');
      std::string Species = Eq == std::string::npos ? std::string() : L.substr(Eq + 1);
      TrimTaxaName2(Species);
      // A line without "=" is taken whole as the gene, since Eq is then npos, and becomes "gene="
      // with an empty species. ApplySpeciesMap below then rejects that gene unless another line
      // gives it a species.
      Map.push_back(L.substr(0, Eq) + "=" + Species);
    }
    // ApplySpeciesMap reads the member, so the new map has to be in place before it is tried; the
    // old one is put back if a gene is left without a species.
    const std::vector<std::string> Previous = std::move(FSpeciesMap);
    FSpeciesMap = Map;
    try {
      ApplySpeciesMap(*FAnalysisInfo->MyOriTreeList);
      if (FGeneTreeList) ApplySpeciesMap(*FGeneTreeList);
    } catch (...) {
      FSpeciesMap = Previous;
      throw;
    }
    // The Tree Explorer hears of the map only after the lists have accepted it.
    if (FExplorer) FExplorer->SetSpeciesNames(FSpeciesMap);
    return true;
  });
}

// The std::set gives both the sorting and the removal of repeats: "a=X", "b=Y", "c=X" yield X and
// Y. Lines without "=" or with an empty species add nothing.
std::vector<std::string> TGeneDuplicationsWizard::GetSpeciesNames() const {
  std::set<std::string> Names;
  for (const std::string& L : FSpeciesMap) {
    const size_t Eq = L.find('=');
    if (Eq == std::string::npos) continue;
    std::string Species = L.substr(Eq + 1);
    TrimTaxaName2(Species);
    if (!Species.empty()) Names.insert(Species);
  }
  return {Names.begin(), Names.end()};
}

// The test runs one way: tips that no gene uses are allowed, but each species of the gene tree
// must have a tip. Gene species keep their stored spelling for the message and are folded to lower
// case only for the lookup.
bool TGeneDuplicationsWizard::ValidateSpeciesTree(std::string& Msg) const {
  Msg.clear();
  std::set<std::string> Gene;
  if (FGeneTreeList)
    for (int32_t I = 0; I < FGeneTreeList->NoOfOTUs(); ++I) {
      std::string S = FGeneTreeList->SpeciesName(I);
      TrimTaxaName2(S);
      if (!S.empty()) Gene.insert(S);
    }
  if (Gene.empty()) return false;
  std::set<std::string> Tips;
  // Without a species tree the set of tips stays empty, so the first gene species is reported as
  // not found.
  if (FSpeciesTreeList)
    for (int32_t I = 0; I < FSpeciesTreeList->NoOfOTUs(); ++I) Tips.insert(LowerCase(FSpeciesTreeList->GetOTUName(I)));
  for (const std::string& S : Gene)
    if (!Tips.count(LowerCase(S))) {
      Msg = "A species from the gene tree is not found in the species tree: " + S;
      return false;
    }
  return true;
}

bool TGeneDuplicationsWizard::LoadSpeciesTree() {
  TFileDialogOptions O;
  O.Title = "Please select the species tree newick file to use";
  O.DefaultExt = "NWK";
  O.Filter = NewickFilesFilter;
  O.InitialDir = CurrentFolder();
  const std::string File = FileDialogs().OpenFileName(O);
  if (File.empty()) return false;
  return ReportedStep(MsgStepFailed, [&] {
    auto Trees = std::make_unique<TTreeList>();
    if (!Trees->ImportFromNewickFile(File, nullptr, true) || Trees->NoOfTrees() == 0)
      throw EZovaError(MsgSpeciesTreeParse);
    // Each tip of a species tree is its own species.
    for (int32_t I = 0; I < Trees->NoOfOTUs(); ++I) Trees->SetSpeciesName(I, Trees->GetOTUName(I));
    // ValidateSpeciesTree looks at the member, so the new tree is installed before the check and
    // the previous one is restored if it fails. The flags below are touched only after the tree
    // has passed.
    std::unique_ptr<TTreeList> Previous = std::move(FSpeciesTreeList);
    FSpeciesTreeList = std::move(Trees);
    std::string Reason;
    if (!ValidateSpeciesTree(Reason)) {
      FSpeciesTreeList = std::move(Previous);
      Dialogs().ShowMessage(MsgSpeciesTreeInvalid + Reason);
      return false;
    }
    SetUsingSpeciesTree(true);
    SetSpeciesTreeRooted(FSpeciesTreeList->isRooted());
    SwitchDirectory(FolderOf(File));
    return true;
  });
}

// Answers false without a message when the chosen tree is not loaded. Otherwise the rooted copy
// replaces the wizard's list only after the user's OK, and the matching rooted flag changes with
// it.
bool TGeneDuplicationsWizard::RootATree(bool GeneTree) {
  TTreeList* List = GeneTree ? FGeneTreeList.get() : FSpeciesTreeList.get();
  if (!List) return false;
  if (FExplorer) FExplorer->SetHidden(true);
  const bool Done = ReportedStep("Oh no! an error occurred: ", [&] {
    // The window roots a copy: a cancelled rooting leaves the tree as it was.
    std::unique_ptr<TTreeList> Work = CopyOf(*List);
    if (!FHost.RootTree(*Work)) return false;
    Work->SetIsRooted(true);
    if (GeneTree) {
      FGeneTreeList = std::move(Work);
      SetGeneTreeRooted(true);
    } else {
      FSpeciesTreeList = std::move(Work);
      SetSpeciesTreeRooted(true);
    }
    return true;
  });
  // Reached after success, cancel or a reported error alike, because ReportedStep catches the
  // exception; the Tree Explorer would otherwise stay hidden.
  if (FExplorer) FExplorer->SetHidden(false);
  return Done;
}

void TGeneDuplicationsWizard::InitFromTreeExplorer(std::unique_ptr<TAnalysisInfo> Info,
                                                   std::shared_ptr<IGeneDupsExplorer> Explorer) {
  FExplorer = std::move(Explorer);
  // Stored before the rooted flag is set further down, so that SetGeneTreeRooted also writes it
  // into this descriptor.
  FAnalysisInfo = std::move(Info);
  if (!FAnalysisInfo) return;
  FAnalysisInfo->SetIsGeneDups(true);
  FAnalysisInfo->InitialUsrOperation = dtdoGeneDupInference;
  FGeneTreeFromFile = false;
  if (!FAnalysisInfo->MyOriTreeList) return;
  const TTreeList& Shown = *FAnalysisInfo->MyOriTreeList;
  FGeneTreeList = CopyOf(Shown);
  SetGeneTreeRooted(Shown.isRooted());
  FSpeciesMap.clear();
  // A tree that already carries species brings its own map, which the launch applies again;
  // without one the map stays empty until MapSpeciesNames fills it.
  if (Shown.HasSpeciesNames()) {
    const TStringList Lines = Shown.GetOTUToSpeciesMapList();
    FSpeciesMap = Lines.ToVector();
  }
}

void TGeneDuplicationsWizard::Cancelled() {
  if (FExplorer) FExplorer->WizardEnded();
  FExplorer.reset();
}

void TGeneDuplicationsWizard::UpdateAnalysisSummary(TAnalysisInfo& Info) const {
  // The summary is optional; without one there is nothing to fill in.
  if (!Info.AnalysisSummary) return;
  IAnalysisSummary& S = *Info.AnalysisSummary;
  S.SetAnalysisName(OperationTypeString(dtdoGeneDupInference));
  S.SetNumTaxa(FGeneTreeList ? FGeneTreeList->NoOfOTUs() : 0);
  S.AddOptionString(std::string("Gene Tree is Rooted=") + (FGeneTreeRooted ? "True" : "False"));
  S.AddOptionString(std::string("Using Species Tree=") + (FUsingSpeciesTree ? "True" : "False"));
}

bool TGeneDuplicationsWizard::LaunchGeneDuplicationThread() {
  return ReportedStep("An application error has occurred: ", [&] {
    if (!FAnalysisInfo || !FGeneTreeList) throw EZovaError("There is no gene tree to search");
    // Throws when a gene has no species. It runs before HideWizard, so in that case the wizard is
    // still on screen and its descriptor and trees have not been moved.
    ApplySpeciesMap(*FGeneTreeList);
    // The flag alone is not enough: a species tree must also be loaded. The progress window,
    // descriptor and thread are all given this combined value.
    const bool UseSpecies = FUsingSpeciesTree && FSpeciesTreeList;
    FHost.HideWizard();

    auto Progress = std::make_unique<TRuntimeProgress>();
    Progress->SetDataFilename(FAnalysisInfo->DataFilename);
    Progress->SetDataTitle(GetActiveDataTitle());
    Progress->SetCaption("Gene Duplication Inference");
    Progress->AddAnalysisOptions("Gene Tree is Rooted", FGeneTreeRooted ? "True" : "False", true);
    Progress->AddAnalysisOptions("Using Species Tree", UseSpecies ? "True" : "False", true);
    Progress->AddRunStatusInfo("Status", "Searching Gene Tree");
    // The descriptor takes ownership of the progress window below, so a plain pointer is kept for
    // the calls that follow.
    TRuntimeProgress* ProgressPtr = Progress.get();
    // From here the wizard's setters no longer reach the descriptor, so the facts are written into
    // Info directly.
    std::unique_ptr<TAnalysisInfo> Info = std::move(FAnalysisInfo);
    Info->SetOwnedARP(std::move(Progress));
    Info->SetIsGeneDups(true);
    Info->SetGeneTreeRooted(FGeneTreeRooted);
    Info->SetUsedSpeciesTree(UseSpecies);
    Info->SetSpeciesTreeRooted(FSpeciesTreeRooted);
    Info->SetNumSpecies(static_cast<int32_t>(GetSpeciesNames().size()));
    UpdateAnalysisSummary(*Info);

    auto Thread = std::make_unique<TGeneDuplicationThread>(FGeneTreeFromFile);
    std::shared_ptr<IGeneDupsExplorer> Explorer = std::move(FExplorer);
    // Every rooting is a new tree: the result of an unrooted one opens in a
    // window of its own, and the window it came from stays as it was.
    if (Explorer && FGeneTreeRooted) {
      // Being weak, this reference does not keep the Tree Explorer alive by itself; the
      // OnTerminate callback below holds a shared one. Searched is a copy of the facts at launch,
      // independent of later changes in the wizard.
      std::weak_ptr<IGeneDupsExplorer> Weak = Explorer;
      const TGDWizardFacts Searched{FGeneTreeRooted, UseSpecies, FSpeciesTreeRooted};
      Thread->OnDrawGeneDupsEvent = [Weak, Searched](const TTreeList& Result) {
        if (auto E = Weak.lock()) E->SetGeneDuplications(Result, Searched);
      };
    }
    Thread->GeneTreeRooted = FGeneTreeRooted;
    Thread->UsingSpeciesTree = UseSpecies;
    Thread->SpeciesTreeRooted = FSpeciesTreeRooted;
    Thread->SetProgressDlg(ProgressPtr);
    Thread->Initialize(std::move(FGeneTreeList), UseSpecies ? std::move(FSpeciesTreeList) : nullptr);
    // A std::function must be copyable and a unique_ptr is not, so the descriptor travels inside a
    // shared_ptr and is moved out when the handler runs.
    auto Done = std::make_shared<std::unique_ptr<TAnalysisInfo>>(std::move(Info));
    Thread->OnTerminate = [Done, Explorer](TZOVAThread* Sender) {
      OnGeneDupThreadDone(*static_cast<TGeneDuplicationThread*>(Sender), std::move(*Done), Explorer);
    };
    ProgressPtr->SetThread(Thread.get());
    ProgressPtr->Show();
    // Ownership leaves the unique_ptr here. Once the thread is started the wizard forgets the
    // pointer; with DeferStart it stays available through LaunchedThread.
    FLaunched = Thread.release();
    if (!DeferStart) {
      FLaunched->Start();
      FLaunched = nullptr;
    }
    return true;
  });
}

void OnGeneDupThreadDone(TGeneDuplicationThread& Thread, std::unique_ptr<TAnalysisInfo> Info,
                         const std::shared_ptr<IGeneDupsExplorer>& Explorer) {
  try {
    IRuntimeProgress* Progress = Info ? Info->GetARP() : nullptr;
    // The thread goes after this handler: the progress window must not reach it.
    if (Progress) Progress->SetThread(nullptr);
    // A Stop arrives with IsSuccess still true, so both conditions are needed to catch the two
    // endings, and only a failure shows a message. The run is released before that message box
    // opens.
    if (!Thread.IsSuccess || Thread.Canceled()) {
      if (Explorer) Explorer->WizardEnded();
      ReleaseRun(std::move(Info));
      if (!Thread.IsSuccess) Dialogs().ShowMessage(MsgGeneDupSearchFailed + Thread.ErrorMessage);
      return;
    }
    if (Progress) {
      Progress->UpdateRunStatusInfo("Status", "Preparing display...");
      Progress->Refresh();
    }
    // The draw event is set only for a rooted gene tree, so an unrooted search falls through to a
    // new window even while its Tree Explorer is open.
    if (Explorer && Explorer->IsOpen() && Thread.OnDrawGeneDupsEvent) {
      Thread.DoDrawGeneDupsEvent();
      Explorer->WizardEnded();
      ReleaseRun(std::move(Info));
      return;
    }
    // The searched list replaces the tree as loaded, so the result window shows the flagged tree
    // or the best rootings.
    Info->SetMyOriTreeList(Thread.TakeGeneTreeList());
    ResultDisplay().ShowGeneDupsTree(Info);
    if (Explorer) Explorer->WizardEnded();
    ReleaseRun(std::move(Info));
  } catch (const std::exception& E) {
    // An error while displaying must also give the Tree Explorer its editing back and release the
    // run before it is reported.
    if (Explorer) Explorer->WizardEnded();
    ReleaseRun(std::move(Info));
    Dialogs().ShowMessage(MsgGeneDupSearchFailed + std::string(UserErrorText(E)));
  }
}

}  // namespace zova

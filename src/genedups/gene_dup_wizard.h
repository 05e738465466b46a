#pragma once
// The gene duplication wizard without its window: the steps (load the gene
// tree, map genes to species, load a species tree, root either tree), the
// rules that move from step to step, and the launch of the search with its
// progress window and completion handler.
//
// The wizard is entered from the main window (the gene tree comes from a
// Newick file and the result opens in a new Tree Explorer) or from a Tree
// Explorer (InitFromTreeExplorer: the window's tree; a rooted result is
// drawn into that window, an unrooted one opens a new window).
//
// What it borrows from windows comes through IGeneDupWizardHost (the
// gene-to-species window, the rooting-only Tree Explorer) and IGeneDupsExplorer
// (the Tree Explorer it was started from); file choices and messages come
// through the platform dialogs, results through ResultDisplay().
//
// Ownership: the wizard owns its descriptor and both tree lists until the
// launch hands them to the search thread and its completion handler. Every
// step reports its own errors in a message box and answers false; a failed
// or cancelled step changes nothing. User-interface thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zova {

class TAnalysisInfo;
class TGeneDuplicationThread;
class TTreeList;

enum TGDProcessStep : uint8_t {
  gdpsLoadGeneTree,
  gdpsLoadSpeciesTree,
  gdpsMapSpecies,
  gdpsRootGeneTree,
  gdpsRootSpeciesTree,
  gdpsLaunchAnalysis
};

struct TGDWizardFacts {
  bool GeneTreeRooted = false;
  bool UsingSpeciesTree = false;
  bool SpeciesTreeRooted = false;
};

// The step after Step succeeded (for gdpsLaunchAnalysis: itself).
TGDProcessStep NextStepAfter(TGDProcessStep Step, const TGDWizardFacts& Facts);
// The step after the user skipped Step (loading the species tree, rooting
// either tree), with Facts already telling what the skip recorded.
TGDProcessStep StepAfterSkip(TGDProcessStep Step, const TGDWizardFacts& Facts);
// The first step of a wizard opened from a Tree Explorer.
TGDProcessStep FirstStepFromTreeExplorer(bool AllTaxaHaveSpecies);

inline constexpr char MsgGeneTreeMissing[] = "The specified gene tree file does not exist";
inline constexpr char MsgSpeciesTreeParse[] =
    "Failed to parse the species tree. Either it is not formatted correctly or the provided species names do not "
    "match those in the tree file";
inline constexpr char MsgSpeciesTreeInvalid[] = "Failed to validate the provided species tree: ";
inline constexpr char MsgGeneDupSearchFailed[] = "An error has occurred during the gene duplication search: ";
inline constexpr char MsgStepFailed[] = "Oh no! An error has occurred: ";

// The windows the wizard borrows.
class IGeneDupWizardHost {
 public:
  virtual ~IGeneDupWizardHost() = default;
  // The gene-to-species window for Taxa, shown modally. True with one
  // "gene=species" line per taxon after Save; false when cancelled.
  virtual bool MapSpecies(const std::vector<std::string>& Taxa, std::vector<std::string>& MapLines) = 0;
  // A rooting-only Tree Explorer over tree 0 of List, shown modally. True
  // after OK with List holding the tree as rooted by the user (names and
  // species kept); false when cancelled, List then as it was.
  virtual bool RootTree(TTreeList& List) = 0;
  // The wizard window hides while the search runs.
  virtual void HideWizard() {}
};

// The Tree Explorer a wizard was started from.
class IGeneDupsExplorer {
 public:
  virtual ~IGeneDupsExplorer() = default;
  // The map the user gave ("gene=species" lines): the window shows species.
  virtual void SetSpeciesNames(const std::vector<std::string>& MapLines) = 0;
  // The window hides while a rooting window is up, and shows again after.
  virtual void SetHidden(bool Hidden) = 0;
  // The search's flags on the window's tree as shown (rooted gene trees),
  // and how it searched (the caption tells).
  virtual void SetGeneDuplications(const TTreeList& Result, const TGDWizardFacts& Searched) = 0;
  // The wizard is over (cancelled, failed or drawn): the window offers its
  // editing actions again.
  virtual void WizardEnded() = 0;
  // False once the window has been closed: a result meant for it opens in a
  // window of its own.
  virtual bool IsOpen() const = 0;
};

class TGeneDuplicationsWizard {
 public:
  explicit TGeneDuplicationsWizard(IGeneDupWizardHost& Host);
  ~TGeneDuplicationsWizard();
  TGeneDuplicationsWizard(const TGeneDuplicationsWizard&) = delete;
  TGeneDuplicationsWizard& operator=(const TGeneDuplicationsWizard&) = delete;

  // ---- the steps (each reports its errors and answers false) ----
  bool LoadGeneTree();
  bool MapSpeciesNames();
  bool LoadSpeciesTree();
  // True when every species of the gene tree is a tip of the species tree
  // (ignoring case); else the reason, empty when the gene tree has no species.
  bool ValidateSpeciesTree(std::string& Msg) const;
  bool RootATree(bool GeneTree);
  // Starts the search; false (reported) when it could not start. The
  // descriptor and trees go to the search.
  bool LaunchGeneDuplicationThread();

  // Takes the descriptor of a Tree Explorer, whose MyOriTreeList holds the
  // shown tree. Explorer may be null.
  void InitFromTreeExplorer(std::unique_ptr<TAnalysisInfo> Info, std::shared_ptr<IGeneDupsExplorer> Explorer);
  // A cancelled wizard lets its Tree Explorer go.
  void Cancelled();

  void SetGeneTreeRooted(bool Value);
  void SetSpeciesTreeRooted(bool Value);
  void SetUsingSpeciesTree(bool Value);
  TGDWizardFacts Facts() const;
  bool GeneTreeFromFile() const { return FGeneTreeFromFile; }
  const std::vector<std::string>& SpeciesMap() const { return FSpeciesMap; }
  const TTreeList* GeneTreeList() const { return FGeneTreeList.get(); }
  const TTreeList* SpeciesTreeList() const { return FSpeciesTreeList.get(); }
  const TAnalysisInfo* AnalysisInfo() const { return FAnalysisInfo.get(); }
  // The distinct species of the map, sorted.
  std::vector<std::string> GetSpeciesNames() const;

  // The launched thread before it starts (tests use it to stop it); null
  // outside a launch.
  TGeneDuplicationThread* LaunchedThread() const { return FLaunched; }
  // Tests: the thread is made but not started (the test starts it).
  bool DeferStart = false;

 private:
  // Sets the species of the map on every taxon of List.
  void ApplySpeciesMap(TTreeList& List) const;
  void UpdateAnalysisSummary(TAnalysisInfo& Info) const;
  IGeneDupWizardHost& FHost;
  std::vector<std::string> FSpeciesMap;
  std::unique_ptr<TTreeList> FGeneTreeList;
  std::unique_ptr<TTreeList> FSpeciesTreeList;
  std::unique_ptr<TAnalysisInfo> FAnalysisInfo;
  std::shared_ptr<IGeneDupsExplorer> FExplorer;
  bool FGeneTreeFromFile = false;
  bool FGeneTreeRooted = false;
  bool FSpeciesTreeRooted = false;
  bool FUsingSpeciesTree = false;
  TGeneDuplicationThread* FLaunched = nullptr;
};

// The completion handler of the search (user-interface thread, the thread
// still alive): an error is shown; a Stop shows nothing; a result is drawn
// into the Tree Explorer (rooted gene tree from a Tree Explorer still open)
// or opens in a new one, and the Tree Explorer it came from offers its
// editing again. The progress window and the descriptor are released on
// every way that does not hand them to a result window.
void OnGeneDupThreadDone(TGeneDuplicationThread& Thread, std::unique_ptr<TAnalysisInfo> Info,
                         const std::shared_ptr<IGeneDupsExplorer>& Explorer);

}  // namespace zova

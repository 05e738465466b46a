#pragma once
// From a finished tree analysis to a Tree Explorer window. A completion
// handler calls one of the Show... routines with the analysis descriptor; the
// routine makes a TTreeDisplaySetup, which fills the tree list's information
// lines and value names, checks the bootstrap replicates, computes the
// parsimony indices of parsimony trees, makes and fills a Tree Explorer
// (through ITreeViewWindow), hands it the descriptor, records the analysis
// summary and, in the session self-test, round-trips the window through a
// tree session file. The routines for trees from files and tree lists are
// here too.
//
// Ownership: the descriptor passes to the set-up and from there to the
// window (SetData); displays that show no window free it. A set-up refuses to
// be destroyed before it has handed everything over; that refusal is kept as
// an error the entry routine raises (never from a destructor).
//
// User-interface thread only. Displays catch and report their own errors as
// each kind says; the session self-test re-raises them.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/zova_consts.h"

namespace zova {

class ITreeViewWindow;
class TAnalysisInfo;
class TExcelWrite;
class TComputeParsimInfo;
class TTreeData;
class TTreeList;
class TStringList;

class TTreeDisplaySetup {
 public:
  TTreeDisplaySetup();
  ~TTreeDisplaySetup();
  TTreeDisplaySetup(const TTreeDisplaySetup&) = delete;
  TTreeDisplaySetup& operator=(const TTreeDisplaySetup&) = delete;

  // ---- result kinds ----
  void ShowDistTree(std::unique_ptr<TAnalysisInfo> Info);
  void ShowDistBootTree(std::unique_ptr<TAnalysisInfo> Info);
  void ShowParsimTree(std::unique_ptr<TAnalysisInfo> Info);
  void ShowParsimBootTree(std::unique_ptr<TAnalysisInfo> Info);
  void ShowMLTree(std::unique_ptr<TAnalysisInfo> Info);
  // False when the bootstrap was aborted (too few replicates succeeded).
  bool ShowMLBootTree(std::unique_ptr<TAnalysisInfo> Info);
  // The first tree of a site-coverage analysis with its coverage at the
  // nodes.
  void ShowSiteCoverage(std::unique_ptr<TAnalysisInfo> Info);
  // A likelihood tree of little bootstraps: "Median BCL" supports when trees
  // were inferred, the report of the run for developers.
  void ShowLittleBootstrapsMLTree(std::unique_ptr<TAnalysisInfo> Info);
  // A gene-duplication tree with its duplication and speciation markers.
  void ShowGeneDupsTree(std::unique_ptr<TAnalysisInfo> Info);
  // A tumour clone tree rooted on the normal cell lineage, with its
  // ancestral states. OnWindow gets the window before it is filled (the
  // tumour-clone window keeps it as its tree window).
  void ShowTumivarResults(std::unique_ptr<TAnalysisInfo> Info,
                          std::function<void(ITreeViewWindow&)> OnWindow = {});
  // The tree of an imputation of missing bases with states at the tips, and
  // its table (Table, may be null) written where the user chooses.
  void ShowVimpResults(std::unique_ptr<TAnalysisInfo> Info, std::unique_ptr<TExcelWrite> Table);
  // The trees of an IQ-TREE 2 run; the window finds the run's results menu
  // through the descriptor. Null when nothing is shown (the reason shown).
  ITreeViewWindow* ShowIQTreeResult(std::unique_ptr<TAnalysisInfo> Info);
  // A time tree on the time-tree tab, the tree it was computed on on the
  // original tab: times from given branch lengths, from least-squares
  // lengths, or after a likelihood fit. A failure is shown and the
  // descriptor freed.
  void ShowVelocronBLenResults(std::unique_ptr<TAnalysisInfo> Info);
  void ShowVelocronLSResults(std::unique_ptr<TAnalysisInfo> Info);
  void ShowVelocronMLResults(std::unique_ptr<TAnalysisInfo> Info);

  // ---- the common road ----
  // Hides the progress window and adds the descriptor to its summary.
  void Initialize();
  // Information lines, support name and denominator, taxon names of a
  // distance or parsimony tree list (and of the bootstrap partitions).
  void UpdateTreeList();
  // The same for likelihood trees; also makes, fills and shows the window.
  void UpdateTreeListML();
  void InitTreeViewForm();
  // True when the display is to be aborted; reports partial failures.
  bool CheckAbortBootstrapAnalysis(TAnalysisInfo& Info);
  // Consistency, retention and rescaled indices and the tree length of the
  // first parsimony tree, into the summary and the tree list; the window
  // gets the parsimony computer.
  void DoComputeParsimInfo();
  void FinalizeSetup();
  // Saves the window's session to a temporary file and reads it back; false
  // after a failure of either, which is raised in the self-test.
  bool DoSessionTest(ITreeViewWindow& Window);
  // The error held back by the destructor's refusal, if any (see header).
  bool IsFinalized() const { return FIsFinalized; }

  // The parsimony indices of the last DoComputeParsimInfo.
  double CI = 0, RI = 0, RC = 0, iCI = 0, iRI = 0, iRC = 0;

 private:
  void Cleanup();
  void ShowDistTreeCommon();
  void ShowParsimCommon(bool Bootstrap);
  void ShowMLCommon();
  // Frees what an aborted bootstrap display holds and marks it finalized.
  void AbortDisplay(bool KeepAnalyzer);
  // Hands the descriptor to the window and shows it fitted.
  void FillAndShow();

  enum class TTimeTreeRun { BLens, LeastSquares, Likelihood };
  void ShowVelocronResults(std::unique_ptr<TAnalysisInfo> Info, TTimeTreeRun Run);
  // The little-bootstrap report of the descriptor's run (developers only).
  void ShowLittleBootstrapReport(bool InferTree);

  bool FIsFinalized = false;
  std::function<void(ITreeViewWindow&)> FOnWindow;
  std::unique_ptr<TAnalysisInfo> AnalysisInfo;
  // The descriptor after it went to the window (the window owns it).
  TAnalysisInfo* FHandedOver = nullptr;
  std::unique_ptr<TComputeParsimInfo> ParsimInfo;
  ITreeViewWindow* TreeViewForm = nullptr;
};

// Closes and frees the progress window of a finished run's display, once,
// whether the descriptor owns it or only points at it.
void ReleaseProgress(TAnalysisInfo& Info);

// ---- entry routines ----
// Each makes a set-up, runs the display of that name and frees the set-up;
// a set-up that was not finalized raises "tree display setup not finalized".
void ShowDistTree(std::unique_ptr<TAnalysisInfo> Info);
void ShowDistBootTree(std::unique_ptr<TAnalysisInfo> Info);
void ShowParsimTree(std::unique_ptr<TAnalysisInfo> Info);
void ShowParsimBootTree(std::unique_ptr<TAnalysisInfo> Info);
void ShowMLTree(std::unique_ptr<TAnalysisInfo> Info);
bool ShowMLBootTree(std::unique_ptr<TAnalysisInfo> Info);
void ShowSiteCoverage(std::unique_ptr<TAnalysisInfo> Info);
void ShowLittleBootstrapsMLTree(std::unique_ptr<TAnalysisInfo> Info);
void ShowGeneDupsTree(std::unique_ptr<TAnalysisInfo> Info);
void ShowTumivarResults(std::unique_ptr<TAnalysisInfo> Info, std::function<void(ITreeViewWindow&)> OnWindow = {});
void ShowVimpResults(std::unique_ptr<TAnalysisInfo> Info, std::unique_ptr<TExcelWrite> Table);
ITreeViewWindow* ShowIQTreeResult(std::unique_ptr<TAnalysisInfo> Info);
void ShowVelocronBLenResults(std::unique_ptr<TAnalysisInfo> Info);
void ShowVelocronLSResults(std::unique_ptr<TAnalysisInfo> Info);
void ShowVelocronMLResults(std::unique_ptr<TAnalysisInfo> Info);

// Roots every tree of List on the taxon "Normal" (the normal cell lineage of
// a tumour clone tree), which becomes an outgroup member. A list without that
// taxon is left as it is.
void RootOnHg19(TTreeList& List);

// A tree file (Newick, or a tree session by its extension) in a new window;
// an empty name asks with the window's open dialog. Null when nothing is
// shown (the reason has been shown).
ITreeViewWindow* ShowTreeFromFile(const std::string& FileName);
// A tree list read from FileName in a new window; null when nothing is shown.
ITreeViewWindow* ShowTreeFromTreeList(std::unique_ptr<TTreeList> List, const std::string& FileName);
// The tree converts to the linked-node form; otherwise the reason is shown
// ("The input tree failed sanity checks and therefore failed to load: ...").
bool CheckTreePassesSanityCheck(const TTreeData& Tree, bool IsRooted, const TStringList& Names);

inline constexpr char MsgNewickImportProblem[] =
    "ZOVA encountered a problem importing your newick file, it may not be a valid newick standard file.";
inline constexpr char MsgSetupNotFinalized[] = "tree display setup not finalized";

}  // namespace zova

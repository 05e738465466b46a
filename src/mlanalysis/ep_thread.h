#pragma once
// TEpThread: evolutionary probabilities (EP) of one focal sequence. For every
// analysed site and state, the probability of that state at the focal taxon
// as the other sequences and the tree predict it, averaged over the trees
// made by removing the focal taxon's closest relatives clade by clade, each
// tree weighted by the time its taxa with data at the site span:
//   EP(s, k) = sum_i u_i(s) P_i(s, k) / sum_i u_i(s)
// with P_i the focal taxon's expected state probabilities under the model
// fitted to pruned tree i and u_i(s) the ungapped time of time tree i at s.
//
// Steps: the focal taxon goes first among the taxa; with a timed user tree
// (KeepUserTreeTimes) the tree's own times are used and it must be
// ultrametric, otherwise branch lengths are fitted, the tree is rooted on
// its outgroup and made a time tree by the installed time-tree maker (the
// divergence-time engine; without one the run says that step is not
// available); the tree is pruned around the focal taxon; the posterior
// thread evaluates each pruned tree; the time tree is pruned the same way;
// weights and averages follow. States are in the order of the probability
// records (alphabetical).
//
// Ownership: the thread owns the descriptor handed to it (and, through it,
// the progress object when the descriptor owns one). It frees itself on
// termination; its completion handler (TEpThreadTerminator) runs first and
// reads the results. Failures and a user's stop end the run with messages
// (Messages) and the flags IsSuccess / Cancelled; nothing escapes Execute.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/string_list.h"
#include "common/zova_thread.h"
#include "mlanalysis/calc_posterior_probs_thread.h"
#include "platform/callbacks.h"
#include "trees/simple_tree_data_adapter.h"

namespace zova {

class TAnalysisInfo;
class TExcelWrite;
class TTreeData;

// Makes a time tree (relative times as branch lengths) of the same topology
// from a rooted tree with branch lengths and a maximum rate ratio. The
// program installs the divergence-time engine's at start-up; a run that
// needs it without one fails with MsgEpTimeTreeMakerNotInstalled before any
// fitting.
inline constexpr char MsgEpTimeTreeMakerNotInstalled[] =
    "Developer error: no divergence-time engine is installed to time the tree of the EP calculation";
using TEpTimeTreeMaker = std::function<std::unique_ptr<TTreeData>(const TTreeData& Tree, long double MaxRateRatio)>;
TEpTimeTreeMaker SetEpTimeTreeMaker(TEpTimeTreeMaker Maker);

using T2DExtArray = std::vector<std::vector<long double>>;

class TEpThread : public TZOVAThread {
 public:
  // Raises the descriptor's errors for a focal sequence it does not hold.
  explicit TEpThread(std::unique_ptr<TAnalysisInfo> AnalysisInfo);
  ~TEpThread() override;

  std::string AnalysisDescription() const override { return "Evolutionary Probabilities"; }
  void SetCheckCancelFunc(TProgressCheckCancelFunc Func) { FCheckCancel = std::move(Func); }
  void SetSubtasksCheckCancel(TCheckCancelFunc Func) { FSubtasksCheckCancel = std::move(Func); }
  TRunStatusProc RunStatusProc;
  std::vector<int32_t> StopCodonSites;

  // ---- for the completion handler ----
  TAnalysisInfo& Info() { return *FAnalysisInfo; }
  const TStringList& Messages() const { return FMessages; }
  bool Cancelled() const { return FCancelled.load(); }
  // The table: a header, one line per site, an empty line and the caption.
  std::unique_ptr<TStringList> GetTextOutput();
  // The same as a workbook with a "Caption" worksheet.
  std::unique_ptr<TExcelWrite> GetXlOutput();

  // ---- results, for inspection ----
  const T2DExtArray& EpValues() const { return FEpValues; }            // [state][site]
  const T2DExtArray& UngappedTimes() const { return FUngappedTimes; }  // [time tree][site]
  long double WholeTimeSpan() const { return FWholeTimeSpan; }
  const TStringList& PrunedNewick() const { return FPrunedNewick; }
  // The state letters of the output's columns.
  std::vector<std::string> StateNames() const;

 protected:
  void Execute() override;

 private:
  bool CheckMoveFocalSeqToFirst();
  static bool CheckIsUltrametric(const TTreeData& Tree);
  void ComputeBranchLengths();
  bool PruneTrees();
  void CalculatePosteriorProbs();
  void GenerateDiviZezos();
  static bool ValidateNamesList(const std::vector<std::unique_ptr<TStringList>>& First,
                                const std::vector<std::unique_ptr<TStringList>>& Second, std::string& Message);
  T2DExtArray GetUngappedTimes();
  long double GetUngappedTime(const TTreeData& Tree, const TStringList& Names, const TStringList& Gaps);
  void CalcNormalizedTimes();
  void CalculateEPValues();
  long double CalculateEPValue(int32_t Site, int32_t State) const;
  TStringList GenerateCaption();
  void UpdateRunStatus(const std::string& Name, const std::string& Value);
  void DoCheckCancel(int32_t Progress);
  void DoSubtaskCheckCancel(int32_t Progress, const std::string& Status);
  void HideProgress();

  std::unique_ptr<TAnalysisInfo> FAnalysisInfo;
  long double FWholeTimeSpan = 0;
  std::unique_ptr<TTreeData> FTree;
  TProgressCheckCancelFunc FCheckCancel;
  TCheckCancelFunc FSubtasksCheckCancel;
  bool FKeepUserTreeTimes = false;
  T2DExtArray FNormalizedTimes;  // [site][time tree]
  T2DExtArray FEpValues;         // [state][site]
  T2DExtArray FUngappedTimes;    // [time tree][site]
  std::vector<std::unique_ptr<TTreeData>> FPrunedTrees;
  std::vector<std::unique_ptr<TTreeData>> FTimedTrees;
  TStringList FPrunedNewick;
  TStringList FSeqs;
  std::vector<std::unique_ptr<TStringList>> FNamesLists;
  TStringList FMessages;
  TSimpleTreeDataAdapter FAdapter;
  TAncStateRecArrayArrayArray FPosteriorProbs;
  int32_t FNumStates = 4;
  std::atomic<bool> FCancelled{false};
  int32_t FNumOtus = 0;
  std::string FFocalSeq;
  std::string FFocalSeqName;
  TStringList FOtuNames;
};

}  // namespace zova

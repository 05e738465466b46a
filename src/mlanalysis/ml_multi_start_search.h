#pragma once
// The course of the multi-start ML tree search (the search thread's
// ExecuteMultiStartTreeSearch runs it): one neighbor-joining start tree and
// up to NumStartingMPTrees parsimony start trees, each searched in turn; a
// parsimony start tree whose start log likelihood lies more than 2 units
// below that of the current best tree's start is skipped (the first one is
// always searched); the tree with the highest final log likelihood wins,
// ties keeping the earlier tree (the NJ tree before any parsimony tree).
// Every step goes, time-stamped, into the given message log.
//
// The steps that need an analyzer and the sweeps (making the start trees,
// searching one of them) come from the caller through
// IMultiStartSearchSteps, so the course is the same for the thread and its
// tests.
//
// Trees are TMPMLTreeData (start log likelihood, final log likelihood,
// parsimony length, sum of branch lengths). An empty list of parsimony
// start trees leaves the NJ tree's search as the result (logged). The steps'
// exceptions (EAbort for a stop while start trees are made) pass through.

#include <cstdint>
#include <memory>
#include <string>

#include "common/date_time.h"

namespace zova {

class TMPMLTreeData;
class TStringList;
class TTreeList;

class IMultiStartSearchSteps {
 public:
  virtual ~IMultiStartSearchSteps() = default;
  // The neighbor-joining start tree with its start log likelihood (NJ
  // topology, branch lengths optimised).
  virtual std::unique_ptr<TMPMLTreeData> GenerateStartingNJTree() = 0;
  // Appends the parsimony start trees (TMPMLTreeData with TreeLength and
  // InitialLogLikelihood) to Trees; returns the start-tree maker's message.
  virtual std::string MakeParsimonyStartTrees(int32_t NumTrees, TTreeList& Trees) = 0;
  // Searches from Tree (a fresh analyzer, two series of sweeps); Tree
  // receives the searched topology and branch lengths, its Value kept.
  // Returns the final log likelihood.
  virtual double SearchMultiStartTree(TMPMLTreeData& Tree) = 0;
  virtual void UpdateRunStatusInfo(const std::string& Name, const std::string& Value) = 0;
  virtual void RemoveRunStatusInfo(const std::string& Name) = 0;
};

struct TMultiStartResult {
  // The best searched tree, its LogLikelihood and Value the final log likelihood.
  std::unique_ptr<TMPMLTreeData> Best;
  // The NJ tree plus the parsimony trees that were searched.
  int32_t NoOfTreesSearched = 0;
};

// The neighbor-joining tree, then the parsimony trees (sorted and cut to
// NumStartingMPTrees); Names are the taxon names of the tree lists.
TMultiStartResult RunMultiStartSearch(IMultiStartSearchSteps& Steps, int32_t NumStartingMPTrees,
                                      const TStringList& Names, TStringList& Log);

// Sorts the parsimony start trees by parsimony length, then by higher start
// log likelihood (CompareTreeLenAndInitLnL), and frees those past Keep.
// Raises EZovaError for a tree that is not a TMPMLTreeData.
void SortParsimonyStartTrees(TTreeList& Trees, int32_t Keep);

// "<yyyy-mm-dd hh:nn:ss.zzz> <Msg>": the time stamp padded to 20 characters
// (it has 23, so one blank separates it from the message).
std::string MultiStartLogLine(TDateTime When, const std::string& Msg);
// Appends MultiStartLogLine(Now(), Msg) to Log.
void UpdateMessagesLog(TStringList& Log, const std::string& Msg);

// Writes "TreeLength,StartingTreeLnl,FinalTreeLnl,FinalTreeSBL" and one line
// per tree ("%d,%.8f,%.8f,%.8f") to FileName; true when the file exists
// afterwards. A tree that is not a TMPMLTreeData raises EZovaError.
bool DumpStartingTreesData(const TTreeList& Trees, const std::string& FileName);

}  // namespace zova

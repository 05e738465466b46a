#pragma once
// Site coverage: for every interior node of a tree, the share of the
// analysed sites that hold usable data in at least one taxon of each of its
// two child clades.
//
// Which characters are usable depends on the data the descriptor holds,
// taken in this order: the likelihood site strings ("-" and "?" unusable;
// when the list is empty its original list is used, and when both are empty
// "ML seq data is missing when calculating site coverages" is raised), the
// distance coding (the missing code: 4 for nucleotides, 20 for amino acids),
// the parsimony maps (the set of all bases, or of all twenty residues:
// such a site says nothing), else no site is covered.
//
// The count keeps one bit set of sites per node, the tips' from their data,
// an interior node's the union of its children's; a node's count is the
// number of sites in both children's sets. Progress is asked at most every
// 1000 sites and 500 ms.
//
// ComputeSiteCoverage(Info) and ComputeSiteCoverage(Info, Tree) compute on
// the calling thread (the tree-search threads call them on theirs); they are
// fast and never wait for another thread, so calling them on the
// user-interface thread cannot deadlock. The stand-alone analysis
// (ComputeSiteCoverage(Pack)) runs a TSiteCoverageThread that ends in the
// main window's SiteCoverageThreadDone.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/zova_thread.h"

namespace zova {

class IRuntimeProgress;
class TAnalysisInfo;
class TProcessPack;
class TTreeData;

class TSiteCoverageComputer {
 public:
  // Percent 0 to 100; true asks to stop.
  using TCheckCancel = std::function<bool(int32_t Percent)>;
  explicit TSiteCoverageComputer(TCheckCancel CheckCancel = {});

  // Computes the coverage of Tree's interior nodes from Info's data, writes
  // it into the tree and marks the tree. Raises EAbort "site coverage
  // calculation cancelled by user" when a check asks to stop.
  void ComputeSiteCoverage(const TAnalysisInfo& Info, TTreeData& Tree);
  bool Done() const { return FDone; }

 private:
  void UpdateProgress(int32_t Site, int32_t Sites);
  TCheckCancel FCheckCancel;
  std::chrono::steady_clock::time_point FLastReport;
  bool FDone = false;
};

// Coverage of the first tree of Info's tree list; false when there are no
// sites or no tree. A tree already marked is left as it is (true).
bool ComputeSiteCoverage(TAnalysisInfo& Info);
// Coverage of Tree; true when it was computed, false with no sites, on a
// failure or a stop (Error receives the reason when given).
bool ComputeSiteCoverage(TAnalysisInfo& Info, TTreeData& Tree, std::string* Error = nullptr);

// The stand-alone analysis over a user tree.
void ComputeSiteCoverage(TProcessPack& Pack);

class TSiteCoverageThread : public TZOVAThread {
 public:
  // Takes Info over; Tree is Info's (its first tree).
  TSiteCoverageThread(std::unique_ptr<TAnalysisInfo> Info, TTreeData* Tree);
  ~TSiteCoverageThread() override;
  std::string AnalysisDescription() const override { return "Site Coverage"; }

  bool Cancelled() const { return FCancelled; }
  TAnalysisInfo* Info() const { return FInfo.get(); }
  std::unique_ptr<TAnalysisInfo> TakeAnalysisInfo();
  // The progress object's answer for Percent.
  bool CheckCancel(int32_t Percent);

 protected:
  void Execute() override;

 private:
  std::unique_ptr<TAnalysisInfo> FInfo;
  TTreeData* FTree;
  IRuntimeProgress* FProgress = nullptr;
  bool FCancelled = false;
  int32_t FLastPercent = 0;
  std::unique_ptr<TSiteCoverageComputer> FComputer;
};

}  // namespace zova

/*
 * Times each bootstrap replicate tree with the Velocron engine, pools the node times per clade and
 * puts the pooled values on one reference tree. EstimateDivergenceTimes runs the steps in a fixed
 * order: Initialize times the replicates and links the nodes, CollectReplicateTimes fills the
 * pools, SetNodeTimes attaches them and derives branch lengths, and ApplyTimeSmoothing retimes a
 * result whose tips do not line up. FNodes is the shared state behind the queries, the table and
 * the Nexus and session writers; its Data pointers borrow from FNodeTimeData and must not outlive
 * it. A session load restores the nodes and pools without timing anything again.
 */
#include "mlanalysis/lbs_time_tree.h"

#include <fmt/format.h>
#include <fmt/printf.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <istream>
#include <ostream>
#include <unordered_map>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/number_format.h"
#include "common/session_io.h"
#include "common/string_utils.h"
#include "common/taxon_names.h"
#include "divtime/nexus_writer.h"
#include "divtime/velocron_computer.h"
#include "divtime/velocron_tree_node.h"
#include "trees/calibration_records.h"
#include "trees/node_time_data.h"
#include "trees/time_tree_routines.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

// Times and branch lengths within this distance of zero are treated as zero.
constexpr double TimeEps = 1e-12;
constexpr long double LbsMaxRateRatio = 20.0L;
// The leading blank separates the mark from a name; ResultsFootnote drops it with substr(1).
constexpr char OutgroupMarker[] = " [*]";

// A pool exists for each clade of the reference, even one that no replicate contained, so the
// presence of a pool does not prove that it holds times.
bool HasReplicateTimes(const TMultiSampleNodeTimeData& D) {
  for (int32_t s = 0; s < D.NumSamples(); ++s)
    if (D.GetNodeTimeData(s)->Velocrons.Count() > 0) return true;
  return false;
}

// The parent of every node of Tree (-1 for the root).
std::vector<int32_t> Parents(const TTreeData& Tree) {
  // An empty vector signals an invalid tree. Turning it into an exception here lets callers index
  // the result by node without a check.
  std::vector<int32_t> P = NodeParents(Tree);
  if (P.empty()) throw EZovaError("invalid tree: a descendant is out of range");
  return P;
}

}  // namespace

// Takes over the subsample lists but clones the reference, so the caller may free its tree
// afterwards.
TLbsTimeTree::TLbsTimeTree(TTreeListArray SubsampleTrees, const TTreeData& Reference, const TStringList& Names)
    : FSubsampleTrees(std::move(SubsampleTrees)), FOtuNames(Names), FTreeData(Reference.Clone()) {}

TLbsTimeTree::~TLbsTimeTree() = default;

std::string TLbsTimeTree::GetLogText() const { return FLog.Count() == 0 ? std::string() : FLog.Text(); }

// ---- the linked reference tree ----

void TLbsTimeTree::LinkNodes(const TTreeData& Tree) {
  // A rooted tree of n taxa has 2n - 1 nodes, tips first. With n = 4 the tips are 0 to 3 and the
  // internal nodes 4 to 6, and node 4 is entry 0 of GetNode.
  const int32_t n = Tree.NoOfOTUs();
  const std::vector<int32_t> P = Parents(Tree);
  // This wipes heights and Data pointers as well, so linking has to come before SetNodeTimes.
  FNodes.assign(static_cast<size_t>(2 * n - 1), TNode{});
  int32_t Roots = 0;
  for (int32_t v = 0; v < 2 * n - 1; ++v) {
    TNode& N = FNodes[static_cast<size_t>(v)];
    N.Anc = P[static_cast<size_t>(v)];
    N.IsOtu = v < n;
    if (N.IsOtu) N.IsOutgroup = Tree.IsOutgroupMember(v);
    if (v >= n) {
      const TNodeData d = Tree.GetNode(v - n);
      N.Des1 = d.des1;
      N.Des2 = d.des2;
    }
    // The root has no branch above it, so the branch values below are not read for it.
    if (N.Anc < 0) {
      N.IsRoot = true;
      ++Roots;
      continue;
    }
    if (Tree.isBLen()) N.BLen = Tree.GetBLen(v);
    if (Tree.isSE()) N.SE = Tree.GetSE(v);
    if (Tree.HasMeanBcl()) N.MeanBcl = Tree.GetMeanBcl(v);
    if (Tree.isStats()) N.Extra = Tree.GetStats(v);
  }
  // Other methods climb by Anc until they meet IsRoot and index Anc for each node that is not the
  // root, so exactly one root is required.
  if (Roots != 1) throw EZovaError("invalid tree: it has no single root");
  // An internal node belongs to the outgroup when both its descendants do;
  // descendants may carry higher numbers, so repeat until nothing changes.
  for (bool Changed = true; Changed;) {
    Changed = false;
    for (int32_t v = n; v < 2 * n - 1; ++v) {
      TNode& N = FNodes[static_cast<size_t>(v)];
      // Node 5 with child 6 shows why one pass may not do: 5 is looked at while 6 is still
      // unmarked and gets its mark in the next pass. Marks of internal nodes only go from false to
      // true, so the loop ends.
      const bool Out = FNodes[static_cast<size_t>(N.Des1)].IsOutgroup && FNodes[static_cast<size_t>(N.Des2)].IsOutgroup;
      if (Out != N.IsOutgroup) {
        N.IsOutgroup = Out;
        Changed = true;
      }
    }
  }
}

// Null stands for an id outside the tree or a node without a pool, such as a tip. The time queries
// turn it into 0.
TMultiSampleNodeTimeData* TLbsTimeTree::DataOf(int32_t NodeId) const {
  if (NodeId < 0 || NodeId >= static_cast<int32_t>(FNodes.size())) return nullptr;
  return FNodes[static_cast<size_t>(NodeId)].Data;
}

// The partition strings come first because one pool is built for each of them. Linking comes last
// and leaves the nodes without pools until SetNodeTimes attaches them.
void TLbsTimeTree::Initialize() {
  GetInternalNodePartitionStrings(FPartitionIds, *FTreeData, FOtuNames);
  GenerateVelocronTrees();
  if (!FFromSession) {
    FNodeTimeData.clear();
    // Each pool has one slot per subsample; CollectReplicateTimes fills slot j from the replicates
    // of list j.
    for (int32_t i = 0; i < FPartitionIds.Count(); ++i) {
      auto D =
          std::make_unique<TMultiSampleNodeTimeData>(static_cast<int32_t>(FSubsampleTrees.size()), FPartitionIds[i]);
      D->HasDivTimes = Calibrated();
      FNodeTimeData.push_back(std::move(D));
    }
  }
  LinkNodes(*FTreeData);
}

// ---- timing every replicate ----

void TLbsTimeTree::PrepareCalibrations() {
  // Taxon ids are looked up in the first list and then serve all lists, which relies on the lists
  // holding the taxa in the same order. GenerateVelocronTrees names the lists before it calls
  // this.
  if (!FCalibrations || FSubsampleTrees.empty()) return;
  const TTreeList& First = *FSubsampleTrees.front();
  for (int32_t i = 0; i < FCalibrations->Count(); ++i) {
    TCalibrationTime& c = *FCalibrations->GetCalibration(i);
    c.SetNodeName("");
    // Like with like: a name kept as written finds the tree's cleaned one and the other way round.
    c.NodeIDA = IndexOfTaxonName(First.OTUNameList(), c.NodeA);
    c.NodeIDB = IndexOfTaxonName(First.OTUNameList(), c.NodeB);
  }
}

// Times each replicate tree on its own and stores the results of list l in FDiviZezos[l]. With
// calibrations, a replicate whose timing throws is logged and skipped, so that vector can be
// shorter than its list. Without calibrations such an exception ends the whole run, and a null
// result does so in both cases.
void TLbsTimeTree::GenerateVelocronTrees() {
  FDiviZezos.clear();
  FNumTimed = 0;
  // Each list gets its own entry even if none of its replicates can be timed, which keeps both
  // containers aligned by subsample.
  for (auto& List : FSubsampleTrees) {
    if (List->OTUNameList().Count() == 0) List->SetOTUNames(FOtuNames);
    FDiviZezos.emplace_back();
  }
  PrepareCalibrations();
  for (size_t l = 0; l < FSubsampleTrees.size(); ++l) {
    TTreeList& List = *FSubsampleTrees[l];
    for (int32_t k = 0; k < List.NoOfTrees(); ++k) {
      TTreeData& Tree = *List.Items(k);
      TVelocronComputer Engine;
      std::unique_ptr<TTreeData> Result;
      if (FCalibrations) {
        try {
          for (int32_t i = 0; i < FCalibrations->Count(); ++i) {
            TCalibrationTime& c = *FCalibrations->GetCalibration(i);
            // The node a calibration belongs to differs from tree to tree, so the id left by the
            // previous replicate is dropped before this tree is resolved.
            c.SetNodeId(-1);
            // The group's two taxa as the list names them: the lookups
            // compare like with like, so they need no cleaning.
            if (dynamic_cast<TGroupCalibrationTime*>(&c)) List.ResolveGroupCalibrationTimeName(c);
          }
          Tree.ResolveVelocronTimes(*FCalibrations);
          Result = Engine.ComputeLbsDivTimes(Tree, *FCalibrations);
        } catch (const std::exception&) {
          FLog.Add(fmt::format(
              "skipping div time estimation for replicate {} from subsample {} because Velocron failed", k + 1, l + 1));
          continue;
        }
      } else {
        Result = Engine.ComputeVelocronBLens(Tree, LbsMaxRateRatio);
      }
      if (!Result)
        throw EZovaError(fmt::format("failed to generate a Velocron tree for replicate {} in sample {}", k + 1, l + 1));
      ++FNumTimed;
      const int32_t n = Result->NoOfOTUs();
      auto D = std::make_unique<TDivizezoData>(n, Result->isBLen(), Result->isSE(), Result->isStats(), Calibrated());
      D->Assign(*Result);
      // Zeros cover what the loop below does not fill: the tips, the root and, without
      // calibrations, the divergence times.
      for (auto* a :
           {&D->NodeHeights, &D->MinNodeHeights, &D->MaxNodeHeights, &D->DivTimes, &D->MinDivTimes, &D->MaxDivTimes})
        a->assign(static_cast<size_t>(2 * n - 1), 0.0L);
      for (int32_t v = n; v < 2 * n - 1; ++v) {
        const TVelocronTreeNode* Node = Engine.GetNode(v);
        // A node without an ancestor is the root; it keeps its zeros, and CollectReplicateTimes
        // passes over it too.
        if (!Node || !Node->anc) continue;
        const size_t i = static_cast<size_t>(v);
        D->NodeHeights[i] = Engine.NodeHeight(v);
        D->MinNodeHeights[i] = Engine.MinNodeHeight(v);
        D->MaxNodeHeights[i] = Engine.MaxNodeHeight(v);
        if (Calibrated()) {
          D->DivTimes[i] = Engine.DivTime(v);
          D->MinDivTimes[i] = Engine.MinDivTime(v);
          D->MaxDivTimes[i] = Engine.MaxDivTime(v);
        }
      }
      D->TimeFactor = Engine.GetTimeFactor();
      D->MinTimeFactor = Engine.GetMinTimeFactor();
      D->MaxTimeFactor = Engine.GetMaxTimeFactor();
      FDiviZezos[l].push_back(std::move(D));
    }
  }
  // Single failures are tolerated, but with no timed replicate at all there would be nothing to
  // pool.
  if (FNumTimed == 0) throw EZovaError(MsgLbsTimingAllFailed);
}

// Timing writes names and node ids into the calibrations, so it works on a copy and not on the
// caller's set. Null drops the set held so far. The copy is complete before the old set is
// released, so passing in the set already held also works.
void TLbsTimeTree::KeepCopyOf(const TCalibrations* Calibrations) {
  if (!Calibrations) {
    FOwnedCalibrations.reset();
    FCalibrations = nullptr;
    return;
  }
  auto Copy = std::make_unique<TCalibrations>();
  Copy->Assign(*Calibrations);
  FOwnedCalibrations = std::move(Copy);
  FCalibrations = FOwnedCalibrations.get();
}

// Times the replicates without pooling them or linking the reference tree, so the node queries
// have nothing to work on after this call alone. Failure shows as an exception and not as false.
// Null here removes calibrations set earlier.
bool TLbsTimeTree::DoTimingForReplicateTreesOnly(TCalibrations* Calibrations) {
  KeepCopyOf(Calibrations);
  FPartitionIds.Clear();
  GenerateVelocronTrees();
  return true;
}

// ---- pooling per clade ----

void TLbsTimeTree::CollectReplicateTimes() {
  // Clades are matched by partition string and not by node number, since replicates may number the
  // same clade differently.
  std::unordered_map<std::string, TMultiSampleNodeTimeData*> Map;
  for (auto& D : FNodeTimeData) Map.emplace(D->Id, D.get());
  TStringList Ids;
  for (size_t j = 0; j < FDiviZezos.size(); ++j)
    for (const auto& D : FDiviZezos[j]) {
      const int32_t n = D->NoOfOTUs();
      const std::vector<int32_t> P = Parents(*D);
      GetInternalNodePartitionStrings(Ids, *D, FOtuNames);
      for (int32_t v = n; v < 2 * n - 1; ++v) {
        if (P[static_cast<size_t>(v)] < 0) continue;  // the root gets no times
        const auto It = Map.find(Ids[v - n]);
        // A clade that the reference tree lacks is left out of the pools.
        if (It == Map.end()) continue;
        TNodeTimeData& S = *It->second->GetNodeTimeData(static_cast<int32_t>(j));
        const size_t i = static_cast<size_t>(v);
        // The seven lists grow together, so entry k of each belongs to the same replicate.
        S.Velocrons.Add(D->NodeHeights[i]);
        // A lower bound cannot lie below the present: -0.002 is stored as 0.
        S.MinVelocrons.Add(std::max(0.0L, D->MinNodeHeights[i]));
        S.MaxVelocrons.Add(D->MaxNodeHeights[i]);
        // A tree without standard errors still adds a 0, which keeps the lists equally long.
        S.StdErrs.Add(D->isSE() ? D->GetSE(v) : 0.0);
        S.DivTimes.Add(D->DivTimes[i]);
        S.MinDivTimes.Add(std::max(0.0L, D->MinDivTimes[i]));
        S.MaxDivTimes.Add(D->MaxDivTimes[i]);
      }
    }
}

// Gives each internal node its pool and its height. Partition i belongs to node n + i, so with
// four taxa partition 1 is node 5. The height is the divergence time with calibrations and the
// relative time without.
void TLbsTimeTree::SetNodeTimes() {
  std::unordered_map<std::string, TMultiSampleNodeTimeData*> Map;
  for (auto& D : FNodeTimeData) Map.emplace(D->Id, D.get());
  const int32_t n = GetNumOtus();
  for (int32_t i = 0; i < FPartitionIds.Count(); ++i) {
    const auto It = Map.find(FPartitionIds[i]);
    if (It == Map.end()) throw EZovaError("missing partition string");
    const int32_t v = n + i;
    if (v >= static_cast<int32_t>(FNodes.size())) throw EZovaError("missing partition string for node");
    TNode& N = FNodes[static_cast<size_t>(v)];
    N.Data = It->second;
    // The session record stores this index, and CreateFromSessionFile uses it to hand the pool
    // back to its node.
    N.Data->NodeIndex = v;
    N.Height = static_cast<double>(HasCalibrations() ? N.Data->DivTime() : N.Data->Velocron());
  }
  // A length needs the height of the parent, so this waits until the loop has set all heights.
  SetBranchLengthsFromNodeHeights();
}

// A length is the parent's height minus the node's own, with tips at 0: a node at 0.12 under a
// parent at 0.30 gets 0.18, and a tip under that node gets 0.12.
void TLbsTimeTree::SetBranchLengthsFromNodeHeights() {
  for (TNode& N : FNodes) {
    if (N.IsRoot) continue;
    const double Len = FNodes[static_cast<size_t>(N.Anc)].Height - (N.IsOtu ? 0.0 : N.Height);
    // Pooled heights can put a node above its parent. A node at 0.15 under a parent at 0.10 gets 0
    // instead of -0.05; its tips then lie 0.15 below the parent, while a tip directly under the
    // parent lies 0.10 below it. IsUltrametric detects such a mismatch.
    N.BLen = static_cast<float>(Len) < -TimeEps ? 0.0 : Len;
  }
  FHeightsSet = true;
}

// Null keeps the calibrations already held, unlike in DoTimingForReplicateTreesOnly. Exceptions
// end here: the reason goes to the log for GetLogText and the caller gets false.
bool TLbsTimeTree::EstimateDivergenceTimes(TCalibrations* Calibrations) {
  FSmoothed = false;
  if (Calibrations) KeepCopyOf(Calibrations);
  try {
    Initialize();
    CollectReplicateTimes();
    SetNodeTimes();
    // Clades are pooled from different sets of replicates, so the pooled heights need not fit
    // together. Smoothing runs only when they do not.
    if (!IsUltrametric() && !ApplyTimeSmoothing()) throw EZovaError(MsgLbsSmoothingFailed);
    return true;
  } catch (const std::exception& E) {
    FLog.Add(UserErrorText(E));
    return false;
  }
}

// ---- smoothing a non-ultrametric result ----

std::unique_ptr<TTreeData> TLbsTimeTree::ScratchTree() const {
  // FTreeData still has the reference's own lengths, so the current ones are written from FNodes
  // into a new tree.
  const int32_t n = GetNumOtus();
  auto T = std::make_unique<TTreeData>(n, true, FTreeData->isSE(), FTreeData->isStats());
  GetTreeData(*T);
  return T;
}

// Lets the engine time the tree again from the pooled branch lengths. Each node takes its new time
// from the engine and keeps the width of its pooled interval, moved along with the time.
bool TLbsTimeTree::ApplyTimeSmoothing() {
  try {
    const std::unique_ptr<TTreeData> Scratch = ScratchTree();
    TVelocronComputer Engine;
    TStringList Text;
    const std::unique_ptr<TTreeData> Result =
        FCalibrations ? Engine.ComputeVelocronBLens(*Scratch, &Text, FOtuNames, *FCalibrations, LbsMaxRateRatio)
                      : Engine.ComputeVelocronBLens(*Scratch, &Text, FOtuNames, LbsMaxRateRatio);
    if (!Result) return false;
    // All new values first: a node that cannot take them leaves the tree as
    // it was. Nodes no replicate timed (the root, outgroup nodes, clades no
    // replicate had) have no interval to move and keep their values.
    struct TNew {
      int32_t Node;
      long double h, MinH, MaxH, Se, t, MinT, MaxT;
    };
    std::vector<TNew> New;
    const int32_t n = GetNumOtus();
    for (int32_t v = n; v < 2 * n - 1; ++v) {
      TMultiSampleNodeTimeData* D = FNodes[static_cast<size_t>(v)].Data;
      if (!D || !HasReplicateTimes(*D)) continue;
      const long double Rel = D->Velocron();
      if (static_cast<float>(Rel) <= TimeEps)
        throw EZovaError(
            "LBS Invalid State Error: time smoothing for a non-ultrametric tree failed. Possible, at least one branch "
            "has zero BCL and therefore, no valid CI to map to an adjusted time");
      TNew X{};
      X.Node = v;
      X.h = Engine.NodeHeight(v);
      // The interval keeps its distances from the time: 0.20 with bounds 0.15 and 0.28, moved to
      // 0.25, gets bounds 0.20 and 0.33. The lower bound stops at 0.
      X.MinH = std::max(0.0f, static_cast<float>(X.h - (Rel - D->MinVelocron())));
      X.MaxH = X.h + (D->MaxVelocron() - Rel);
      const TVelocronTreeNode* E = Engine.GetNode(v);
      // The engine holds a variance in vh, so the root gives the standard error; GetNexusStrings
      // squares it again for the writer.
      X.Se = E ? std::sqrt(E->vh) : 0.0L;
      if (FCalibrations) {
        X.t = Engine.DivTime(v);
        X.MinT = std::max(0.0f, static_cast<float>(X.t - (D->DivTime() - D->MinDivTime())));
        X.MaxT = X.t + (D->MaxDivTime() - D->DivTime());
      }
      New.push_back(X);
    }
    for (const TNew& X : New) {
      TNode& N = FNodes[static_cast<size_t>(X.Node)];
      // Reset leaves a single slot that receives one smoothed entry, so the queries stop seeing
      // the replicate values. The old interval was read in the loop above because it is gone after
      // this.
      N.Data->Reset(1);
      TNodeTimeData& S = *N.Data->GetNodeTimeData(0);
      S.Velocrons.Add(X.h);
      S.MinVelocrons.Add(X.MinH);
      S.MaxVelocrons.Add(X.MaxH);
      S.StdErrs.Add(X.Se);
      S.DivTimes.Add(X.t);
      S.MinDivTimes.Add(X.MinT);
      S.MaxDivTimes.Add(X.MaxT);
      N.Height = static_cast<double>(FCalibrations ? X.t : X.h);
    }
    // All lengths are derived again, since a changed height affects the branch above the node and
    // those below it.
    SetBranchLengthsFromNodeHeights();
    FSmoothed = true;
    return true;
  } catch (const std::exception& E) {
    FLog.Add(std::string("error when trying to apply time smoothing to a non-ultrametric divizezo: ") +
             UserErrorText(E));
    return false;
  }
}

// ---- queries ----

void TLbsTimeTree::GetTreeData(TTreeData& Tree) const {
  // The target must have the same number of taxa. Its own flags decide whether lengths and errors
  // are written, so the caller chooses by how it creates the tree.
  if (FNodes.empty()) throw EZovaError(MsgLbsTimeTreeNotInitialized);
  const int32_t n = GetNumOtus();
  if (Tree.NoOfOTUs() != n) throw EZovaError("the time tree and the target tree differ in their taxa");
  for (int32_t v = n; v < 2 * n - 1; ++v) {
    const TNode& N = FNodes[static_cast<size_t>(v)];
    Tree.SetNode(v - n, N.Des1, N.Des2);
  }
  for (int32_t v = 0; v < 2 * n - 1; ++v) {
    const TNode& N = FNodes[static_cast<size_t>(v)];
    if (v < n) Tree.SetIsOutgroupMember(v, N.IsOutgroup);
    // The root has no branch, and a node number beyond the tree's branches has no slot to write
    // to.
    if (N.IsRoot || v >= Tree.NumBranches()) continue;
    if (Tree.isBLen()) Tree.SetBLen(v, N.BLen);
    if (Tree.isSE()) Tree.SetSE(v, N.SE);
  }
}

// Adds up the lengths from each ingroup tip to the root and compares each sum with that of the
// first such tip. Against 0.3000, a sum of 0.30005 passes and 0.3002 fails. Outgroup tips are
// ignored because the outgroup gets no times. An unlinked tree counts as not ultrametric.
bool TLbsTimeTree::IsUltrametric() const {
  if (FNodes.empty()) return false;
  const int32_t n = GetNumOtus();
  bool First = true;
  double Ref = 0;
  for (int32_t v = 0; v < n; ++v) {
    if (FNodes[static_cast<size_t>(v)].IsOutgroup) continue;
    double d = 0;
    for (int32_t u = v; !FNodes[static_cast<size_t>(u)].IsRoot; u = FNodes[static_cast<size_t>(u)].Anc)
      d += FNodes[static_cast<size_t>(u)].BLen;
    if (First) {
      Ref = d;
      First = false;
    } else if (std::fabs(d - Ref) > 1e-4) {
      return false;
    }
  }
  return true;
}

bool TLbsTimeTree::HasCalibrations() const { return FCalibrations && FCalibrations->Count() > 0; }

double TLbsTimeTree::GetNodeTime(int32_t NodeIndex, bool UseDivTimes) const {
  TMultiSampleNodeTimeData* D = DataOf(NodeIndex);
  // A tip has no pool and so gets time 0, which GetNewickNoOutgroup relies on for the lengths of
  // tip branches.
  if (!D) return 0.0;
  return static_cast<double>(UseDivTimes ? D->DivTime() : D->Velocron());
}

double TLbsTimeTree::StdErr(int32_t NodeIndex) const {
  TMultiSampleNodeTimeData* D = DataOf(NodeIndex);
  return D ? static_cast<double>(D->StdErr()) : 0.0;
}

double TLbsTimeTree::DivTime(int32_t NodeId) const { return GetNodeTime(NodeId, FCalibrations != nullptr); }

double TLbsTimeTree::MinTime(int32_t NodeId) const {
  TMultiSampleNodeTimeData* D = DataOf(NodeId);
  if (!D) return 0.0;
  return static_cast<double>(FCalibrations ? D->MinDivTime() : D->MinVelocron());
}

double TLbsTimeTree::MaxTime(int32_t NodeId) const {
  TMultiSampleNodeTimeData* D = DataOf(NodeId);
  if (!D) return 0.0;
  return static_cast<double>(FCalibrations ? D->MaxDivTime() : D->MaxVelocron());
}

void TLbsTimeTree::ErrorBarHeight(int32_t NodeId, double& Up, double& Down) const {
  Up = Down = 0.0;
  TMultiSampleNodeTimeData* D = DataOf(NodeId);
  if (!D) return;
  Up = static_cast<double>(D->MaxVelocron() - D->Velocron());
  Down = static_cast<double>(D->Velocron() - D->MinVelocron());
}

double TLbsTimeTree::GetIngroupRootDivTime() const {
  for (size_t v = 0; v < FNodes.size(); ++v) {
    const TNode& R = FNodes[v];
    if (!R.IsRoot || R.IsOtu) continue;
    // The ingroup is the root's child that is not marked as outgroup. If neither child is marked,
    // Des2 is taken.
    const int32_t c = FNodes[static_cast<size_t>(R.Des2)].IsOutgroup ? R.Des1 : R.Des2;
    return DivTime(c);
  }
  return 0.0;
}

// ---- text ----

std::string TLbsTimeTree::GetNewickNoOutgroup(bool UseDivTimes) const {
  const TNode* Root = nullptr;
  for (const TNode& N : FNodes)
    if (N.IsRoot) Root = &N;
  if (!Root || Root->IsOtu) return ";";
  auto Length = [&](int32_t Node, int32_t Child) {
    // A branch length is the node's time minus the child's; a tip has time 0, so its branch is as
    // long as the time of the node above.
    const double d = GetNodeTime(Node, UseDivTimes) - GetNodeTime(Child, UseDivTimes);
    // A zero would come out in exponent form ("0.00E+000").
    if (std::fabs(d) <= TimeEps) return std::string("0");
    return Trim(FormatDoubleSafe(d, 7, 16));
  };
  // Iterative: deep trees must not overflow the stack. Each frame writes
  // its node in three steps (open, after the first child, after the second).
  std::string S;
  // Writing starts at the root's first child, so leaving out the outgroup relies on the outgroup
  // being Des2.
  std::vector<std::pair<int32_t, int32_t>> Stack{{Root->Des1, 0}};
  while (!Stack.empty()) {
    // push_back may move the stack and leave v and Step dangling, so Step is set before each push
    // and neither is read after it.
    auto& [v, Step] = Stack.back();
    const TNode& N = FNodes[static_cast<size_t>(v)];
    if (N.IsOtu) {
      S += TTreeList::CleanOTUNameForExport(FOtuNames[v]);
      Stack.pop_back();
      continue;
    }
    const int32_t Node = v;
    if (Step == 0) {
      S += "(";
      Step = 1;
      Stack.push_back({N.Des1, 0});
    } else if (Step == 1) {
      // The child's own text is complete when its parent comes back on top, so its length follows
      // now. A node at time t with tips A and B comes out as (A:t,B:t).
      S += ":" + Length(Node, N.Des1) + ",";
      Step = 2;
      Stack.push_back({N.Des2, 0});
    } else {
      S += ":" + Length(Node, N.Des2) + ")";
      Stack.pop_back();
    }
  }
  return S + ";";
}

// Also sets FNameFormat, which the lines below the header reuse so that the columns line up.
std::string TLbsTimeTree::GetTabularOutputHeader() {
  const int32_t n = GetNumOtus();
  int32_t Width = 0;
  for (int32_t i = 0; i < FOtuNames.Count(); ++i)
    Width = std::max<int32_t>(Width, static_cast<int32_t>(FOtuNames[i].size()));
  // A longest name of 10 characters gives a width of 14; with 30 taxa the column is widened to 30.
  // Above 50 taxa only the names count.
  Width += 4;
  if (n <= 50 && Width < n) Width = n;
  FNameFormat = fmt::format("%-{}s", Width);
  std::string H = fmt::sprintf(FNameFormat, "NodeLabel") + fmt::sprintf("%6s%6s%6s", "NodeId", "Des1", "Des2");
  const bool Cal = HasCalibrations();
  // Without calibrations there is no DivTime column, and the CI columns hold the bounds of the
  // relative times.
  for (const char* c : {"Velocron", "StdErr", "DivTime", "CI-Lower", "CI-Upper"}) {
    if (!Cal && std::string(c) == "DivTime") continue;
    H += fmt::sprintf("%16s", c);
  }
  return H;
}

std::string TLbsTimeTree::GetTabularOutputLine(int32_t i) {
  if (FNameFormat.empty()) GetTabularOutputHeader();
  const int32_t n = GetNumOtus();
  const bool Cal = HasCalibrations();
  // The number and order of the values must match the header: five columns with calibrations, four
  // without.
  const int32_t Columns = Cal ? 5 : 4;
  const TNode& N = FNodes.at(static_cast<size_t>(i));
  std::string Dash;
  for (int32_t c = 0; c < Columns; ++c) Dash += fmt::sprintf("%16s", "-");
  if (N.IsOtu) {
    const std::string Name = FOtuNames[i] + (N.IsOutgroup ? OutgroupMarker : "");
    // Node numbers are printed from 1, so node 0 appears as 1, and the descendants of internal
    // nodes are shifted in the same way.
    return fmt::sprintf(FNameFormat, Name) + fmt::sprintf("%6d%6s%6s", i + 1, "-", "-") + Dash;
  }
  std::string Label = n <= 46 && i - n < FPartitionIds.Count() ? fmt::format("{{ {} }}", FPartitionIds[i - n]) : "";
  const bool NoTimes = N.IsRoot || N.IsOutgroup;
  if (NoTimes) Label += OutgroupMarker;
  std::string L = fmt::sprintf(FNameFormat, Label) + fmt::sprintf("%6d%6d%6d", i + 1, N.Des1 + 1, N.Des2 + 1);
  // This return must come before N.Data is used, because root and outgroup nodes may have no pool,
  // as in a loaded session.
  if (NoTimes) return L + Dash;
  TMultiSampleNodeTimeData& D = *N.Data;
  std::vector<long double> V{D.Velocron(), D.StdErr()};
  if (Cal)
    V.insert(V.end(), {D.DivTime(), D.MinDivTime(), D.MaxDivTime()});
  else
    V.insert(V.end(), {D.MinVelocron(), D.MaxVelocron()});
  for (long double x : V) L += fmt::sprintf("%16.6f", static_cast<double>(x));
  return L;
}

std::string TLbsTimeTree::ResultsFootnote() const {
  std::string S = fmt::format(
      "Note: {} indicates members of the outgroup. The timing method does not estimate times for outgroup nodes.",
      std::string(OutgroupMarker).substr(1));
  S += "\n";
  S += FSmoothed
           ? "Note: times were computed by applying the Velocron method to a non-ultrametric divizezo. Confidence "
             "intervals were estimated by applying the Velocron (using branch lengths) method to each bootstrap "
             "replicate produced by iterative subsampling and then taking the mean CIs among replicate Velocron trees"
           : "Note: times and confidence intervals were estimated by applying the Velocron (using branch lengths) "
             "method to each bootstrap replicate produced using bootstrap subsampling and then taking the mean times "
             "and CIs among replicate Velocron trees";
  return S;
}

TStringList TLbsTimeTree::TabularOutputToStringList() {
  TStringList L;
  // The header goes first because it fixes the name column width for the lines that follow.
  L.Add(GetTabularOutputHeader());
  for (int32_t i = 0; i < static_cast<int32_t>(FNodes.size()); ++i) L.Add(GetTabularOutputLine(i));
  L.Add("");
  L.Add(ResultsFootnote());
  return L;
}

// ---- files ----

std::vector<std::string> TLbsTimeTree::GetNexusStrings() const {
  if (FNodes.empty()) throw EZovaError(MsgLbsTimeTreeNotInitialized);
  // The writer reads the engine's node form: one borrowed node per node.
  std::vector<std::unique_ptr<TVelocronTreeNode>> Owned;
  // These pointers and the links between nodes borrow from Owned, which has to live until the
  // strings are built.
  std::vector<const TVelocronTreeNode*> Nodes;
  for (size_t v = 0; v < FNodes.size(); ++v) {
    Owned.push_back(std::make_unique<TVelocronTreeNode>(static_cast<int32_t>(v)));
    Nodes.push_back(Owned.back().get());
  }
  const TVelocronTreeNode* Root = nullptr;
  // Linking needs a second pass, as a parent or child may have a higher number than the node that
  // points to it.
  for (size_t v = 0; v < FNodes.size(); ++v) {
    const TNode& N = FNodes[v];
    TVelocronTreeNode& E = *Owned[v];
    if (N.Anc >= 0) E.anc = Owned[static_cast<size_t>(N.Anc)].get();
    if (!N.IsOtu) {
      E.des1 = Owned[static_cast<size_t>(N.Des1)].get();
      E.des2 = Owned[static_cast<size_t>(N.Des2)].get();
    }
    E.outgroup = N.IsOutgroup;
    E.blen = N.BLen;
    // The height remains the relative time even with calibrations; the calibrated times reach the
    // writer through DivTimeFunc.
    E.height = GetNodeTime(static_cast<int32_t>(v), false);
    const double Se = StdErr(static_cast<int32_t>(v));
    // The engine's node keeps a variance, so a standard error of 0.02 goes in as 0.0004.
    E.vh = Se * Se;
    if (N.IsRoot) Root = &E;
  }
  TNexusWriter W;
  if (HasCalibrations()) {
    W.SetData(Root, Nodes, FOtuNames, GetNumOtus(), 1.0L);
    W.DivTimeFunc = [this](int32_t v) { return static_cast<long double>(GetNodeTime(v, true)); };
  } else {
    W.SetData(Root, Nodes, FOtuNames, GetNumOtus());
  }
  W.MinDivTimeFunc = [this](int32_t v) { return static_cast<long double>(MinTime(v)); };
  W.MaxDivTimeFunc = [this](int32_t v) { return static_cast<long double>(MaxTime(v)); };
  W.SetHasVelocronStdErr(true);
  return W.BuildNexusStrings();
}

// Writes one Newick file per subsample that has timed replicates and returns the names of the
// files written. The number in a name is the subsample's own, counted from 1: if the second has no
// timed replicate, the files end in 1 and 3. Files already written stay on disk when a later one
// throws. A tree loaded from a session has no replicates and yields no files.
std::vector<std::string> TLbsTimeTree::ExportReplicateTimeTrees(const std::string& Prefix) const {
  std::vector<std::string> Files;
  for (size_t l = 0; l < FDiviZezos.size(); ++l) {
    if (FDiviZezos[l].empty()) continue;
    TTreeList List;
    List.SetOTUNames(FOtuNames);
    List.SetIsRooted(true);
    for (const auto& D : FDiviZezos[l]) {
      // The flags and lengths are changed on a copy, which leaves the stored replicate as it was.
      auto Copy = std::make_unique<TDivizezoData>(D->NoOfOTUs(), true, false, false, D->IsCalibrated);
      Copy->Clone(*D);
      Copy->SetIsSE(false);
      Copy->SetIsStats(false);
      // Calibrated trees are written with lengths in divergence times; the others keep the lengths
      // the engine gave them.
      if (D->IsCalibrated) SetBranchLengthsFromDivTimes(*Copy, true, FOtuNames, "divtimes");
      List.Add(std::move(Copy));
    }
    const std::string File = fmt::format("{}_subsample_{}.nwk", Prefix, l + 1);
    std::string Text;
    for (int32_t k = 0; k < List.NoOfTrees(); ++k) {
      const std::string Line = List.OutputNewickTree(k, true, false, 0.0);
      if (Line.empty())
        throw EZovaError(fmt::format("replicate time tree {} of subsample {} could not be written", k + 1, l + 1));
      Text += Line + '\n';
    }
    // The whole text is ready before the file is touched, so a replicate that cannot be written
    // leaves an existing file in place.
    SaveFileReplacing(File, Text);
    Files.push_back(File);
  }
  return Files;
}

// ---- session record ----

bool TLbsTimeTree::SaveToSessionFile(std::ostream& F) const {
  using namespace session_io;
  // CreateFromSessionFile reads these fields back in the same order and with the same types, so
  // the two must change together. An uninitialized tree throws, while a failed write only shows in
  // the returned stream state.
  if (FNodes.empty() || !FTreeData) throw EZovaError(MsgLbsTimeTreeNotInitialized);
  // The tree goes first because the reader links its nodes from it; the node records therefore
  // hold no ancestors or descendants.
  FTreeData->WriteToFile(F);
  WriteInt32(F, static_cast<int32_t>(FNodes.size()));
  for (size_t v = 0; v < FNodes.size(); ++v) {
    const TNode& N = FNodes[v];
    WriteInt32(F, static_cast<int32_t>(v));
    WriteBool(F, N.IsOtu);
    WriteBool(F, N.IsOutgroup);
    WriteBool(F, N.IsRoot);
    WriteDouble(F, N.Height);
    WriteDouble(F, N.MeanBcl);
    WriteDouble(F, N.Extra);
    WriteDouble(F, N.SE);
  }
  WriteInt32(F, static_cast<int32_t>(FNodeTimeData.size()));
  for (const auto& D : FNodeTimeData) D->SaveToSessionFile(F);
  WriteBool(F, FSmoothed);
  return static_cast<bool>(F);
}

// Rebuilds a time tree from the fields SaveToSessionFile wrote, without timing anything. Counts
// and node numbers are checked before they serve as indexes, and content that does not fit is
// reported through RaiseDamaged.
std::unique_ptr<TLbsTimeTree> TLbsTimeTree::CreateFromSessionFile(std::istream& F, int32_t SessionVersion,
                                                                  bool ExtendedAs10Bytes, int32_t NumTaxa,
                                                                  const TStringList& Names) {
  using namespace session_io;
  if (NumTaxa < 2) RaiseDamaged("a time tree of fewer than two taxa");
  std::unique_ptr<TLbsTimeTree> T(new TLbsTimeTree());
  T->FOtuNames = Names;
  T->FFromSession = true;
  T->FTimeFactor = 1.0;
  T->FTreeData = std::make_unique<TTreeData>(NumTaxa, true, false, true);
  T->FTreeData->ReadFromFile(F, SessionVersion);
  const int32_t N = ReadInt32(F);
  // Five taxa need exactly nine nodes; the loop below uses this count to index FNodes.
  if (N != 2 * NumTaxa - 1) RaiseDamaged(fmt::format("a time tree of {} taxa with {} nodes", NumTaxa, N));
  try {
    T->LinkNodes(*T->FTreeData);
  } catch (const EZovaError& E) {
    RaiseDamaged(E.what());
  }
  for (int32_t v = 0; v < N; ++v) {
    TNode& Node = T->FNodes[static_cast<size_t>(v)];
    // The stored node number is read only to move past it; the position in the record decides the
    // node.
    ReadInt32(F);
    // Tip and root follow from the tree read above; a record that says
    // otherwise would send the writers past the taxa.
    const bool IsOtu = ReadBool(F);
    // The stored mark replaces the one LinkNodes derived, while tip and root marks are only
    // compared.
    Node.IsOutgroup = ReadBool(F);
    const bool IsRoot = ReadBool(F);
    if (IsOtu != Node.IsOtu || IsRoot != Node.IsRoot)
      RaiseDamaged(fmt::format("node {} of the time tree is stored as {}a tip and {}the root", v, IsOtu ? "" : "not ",
                               IsRoot ? "" : "not "));
    // The check below is written as a negated comparison so that NaN, for which any such
    // comparison is false, is rejected along with infinities.
    Node.Height = ReadDouble(F);
    Node.MeanBcl = ReadDouble(F);
    Node.Extra = ReadDouble(F);
    Node.SE = ReadDouble(F);
    // The drawing places the node and its error bar by these.
    for (const double x : {Node.Height, Node.SE, Node.MeanBcl})
      if (!(std::fabs(x) <= 1e100)) RaiseDamaged(fmt::format("node {} of the time tree holds {}", v, x));
  }
  const int32_t M = ReadInt32(F);
  // There can be at most one record per internal node, so five taxa allow 0 to 4.
  if (M < 0 || M > NumTaxa - 1) RaiseDamaged(fmt::format("{} node-time records for {} internal nodes", M, NumTaxa - 1));
  for (int32_t i = 0; i < M; ++i) {
    auto D = std::make_unique<TMultiSampleNodeTimeData>(1, "");
    D->LoadFromSessionFile(F, ExtendedAs10Bytes);
    const int32_t v = D->NodeIndex;
    if (v < NumTaxa || v >= N) RaiseDamaged(fmt::format("a node time for node {} of {}", v, N));
    // The pointer is taken before the move; moving the unique_ptr into the vector does not move
    // the object, so it stays valid.
    T->FNodes[static_cast<size_t>(v)].Data = D.get();
    T->FNodeTimeData.push_back(std::move(D));
  }
  // Every timed node (inside, neither the root nor in the outgroup) has its times.
  for (int32_t v = NumTaxa; v < N; ++v) {
    // GetTabularOutputLine uses Data unchecked for exactly these nodes, so a gap has to be found
    // while loading.
    const TNode& Node = T->FNodes[static_cast<size_t>(v)];
    if (!Node.IsRoot && !Node.IsOutgroup && !Node.Data)
      RaiseDamaged(fmt::format("node {} of the time tree has no times", v));
  }
  T->FSmoothed = ReadBool(F);
  // The partition strings are not part of the record; they follow from the tree and the taxon
  // names.
  GetInternalNodePartitionStrings(T->FPartitionIds, *T->FTreeData, T->FOtuNames);
  T->FHeightsSet = true;
  return T;
}

// Registers the session reader as a function that returns the base type, so the code that calls it
// need not know TLbsTimeTree.
void InstallLbsTimeTreeReader() {
  SetLittleBootstrapsReader([](std::istream& F, int32_t SessionVersion, bool ExtendedCompatible, int32_t NoOfOtus,
                               const TStringList& OtuNames) -> std::unique_ptr<TLittleBootstrapsDivizezo> {
    return TLbsTimeTree::CreateFromSessionFile(F, SessionVersion, ExtendedCompatible, NoOfOtus, OtuNames);
  });
}

}  // namespace zova

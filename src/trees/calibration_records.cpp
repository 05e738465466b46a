/*
 * Holds the behaviour of calibration records and their list: names built on demand, deep copies
 * that keep a record's type, and the search for the tree node a record stands for. Copying runs
 * from TCalibrations::Assign through each item's Clone to TCalibrationTime::Assign. The node
 * searches work on a parent array with tips numbered 0 to n - 1 and internal nodes from n up.
 * FindMrcaId stores an index with n taken off, while GetIngroupRootIndex returns the full number,
 * so the two results must not be mixed.
 */
#include "trees/calibration_records.h"

#include <algorithm>

#include "common/string_list.h"
#include "common/string_utils.h"
#include "trees/time_tree_routines.h"
#include "trees/tree_data.h"

namespace zova {

// The target chosen here decides whether FinalizeCalibration looks for a tip or for an internal
// node.
TCalibrationTime::TCalibrationTime(bool IsSamplingTime)
    : CalibrationTarget(IsSamplingTime ? ctLeafNode : ctInternalNode), FIsSamplingTime(IsSamplingTime) {}

std::string TCalibrationTime::GetMrcaName() const {
  if (!MrcaName.empty()) return MrcaName;
  if (NodeA.empty() || NodeB.empty()) return {};
  // Names of 50 and 45 characters would make 50 + 1 + 45 = 96, over the limit of 90, so each is
  // shortened by Mince first. The built name is not stored and follows later changes of NodeA and
  // NodeB.
  if (NodeA.size() + 1 + NodeB.size() > 90) return Mince(NodeA, 40) + "-" + Mince(NodeB, 40);
  return NodeA + "-" + NodeB;
}

std::string TCalibrationTime::GetCalibrationName() const {
  if (!CalibrationName.empty()) return CalibrationName;
  // Sampling times are tested first: the reader gives them the same NodeA and NodeB, which the
  // next branch would turn into a split of a taxon from itself.
  if (FIsSamplingTime && !NodeA.empty()) {
    const std::string Name = NodeA + "-sample_time";
    return Name.size() > 90 ? Mince(NodeA, 80) + "-sample_time" : Name;
  }
  if (!NodeA.empty() && !NodeB.empty()) {
    const std::string Name = NodeA + "-" + NodeB + "-split";
    return Name.size() > 90 ? Mince(NodeA, 40) + "-" + Mince(NodeB, 40) + "-split" : Name;
  }
  return {};
}

void TCalibrationTime::Assign(const TCalibrationTime& Source) {
  if (&Source == this) return;
  Index = Source.Index;
  NodeID = Source.NodeID;
  // The getter may return a built name, which the copy then stores as its own. Later changes to
  // the copy's NodeA or NodeB no longer alter it.
  SetMrcaName(Source.GetMrcaName());
  SetNodeName(Source.GetNodeName());
  NodeIDA = Source.NodeIDA;
  NodeIDB = Source.NodeIDB;
  NodeA = Source.NodeA;
  NodeB = Source.NodeB;
  NeedsMRCA = Source.NeedsMRCA;
  NumTaxa = Source.NumTaxa;
  SetCalibrationName(Source.GetCalibrationName());
  TreeViewFormNodeId = Source.TreeViewFormNodeId;
  IsValid = Source.IsValid;
  FIsSamplingTime = Source.FIsSamplingTime;
  IsSelected = Source.IsSelected;
  FromChronora = Source.FromChronora;
  IndexBLens = Source.IndexBLens;
  CalibrationTarget = Source.CalibrationTarget;
  CalibrationCategory = Source.CalibrationCategory;
  SampledMinTimes = Source.SampledMinTimes;
  SampledMaxTimes = Source.SampledMaxTimes;
  SampledDivTimes = Source.SampledDivTimes;
  OrigMinTime = Source.OrigMinTime;
  OrigMaxTime = Source.OrigMaxTime;
  // The density is owned by its record, so the copy gets a new one; a source without one must also
  // clear what the target held.
  if (Source.CalibrationDensity)
    CalibrationDensity = std::make_unique<TCalibrationDensity>(*Source.CalibrationDensity);
  else
    CalibrationDensity.reset();
  MinTime = Source.MinTime;
  MaxTime = Source.MaxTime;
}

std::unique_ptr<TCalibrationTime> TCalibrationTime::Clone() const {
  auto Copy = std::make_unique<TCalibrationTime>(FIsSamplingTime);
  Copy->Assign(*this);
  return Copy;
}

// The taxa go in through the constructor because Assign does not copy them. Returning a group
// record also keeps the type that ResolveCalibrationTimeNames tests for.
std::unique_ptr<TCalibrationTime> TGroupCalibrationTime::Clone() const {
  auto Copy = std::make_unique<TGroupCalibrationTime>(FTaxaNames);
  Copy->Assign(*this);
  return Copy;
}

TIngroupRootCalibration::TIngroupRootCalibration() { FNodeName = "ingroup-root"; }

std::unique_ptr<TCalibrationTime> TIngroupRootCalibration::Clone() const {
  auto Copy = std::make_unique<TIngroupRootCalibration>();
  Copy->Assign(*this);
  return Copy;
}

namespace {
// "primates" becomes "ingroup-root-primates". A name that already holds the mark, in any case,
// comes back unchanged, so setting a name taken from another such record does not double it.
std::string IngroupRootName(const std::string& Value) {
  return LowerCase(Value).find("ingroup-root") != std::string::npos ? Value : "ingroup-root-" + Value;
}
}  // namespace

void TIngroupRootCalibration::SetMrcaName(const std::string& Value) { MrcaName = IngroupRootName(Value); }
void TIngroupRootCalibration::SetCalibrationName(const std::string& Value) { CalibrationName = IngroupRootName(Value); }

// The list takes ownership and needs validating again. The result is a position from 0, unlike the
// record's Index, which the reader counts from 1.
int32_t TCalibrations::Add(std::unique_ptr<TCalibrationTime> Calibration) {
  FItems.push_back(std::move(Calibration));
  IsValidated = false;
  return Count() - 1;
}

void TCalibrations::Assign(const TCalibrations& Source) {
  // Without this test, Clear would empty the source before it was copied.
  if (&Source == this) return;
  Clear();
  CalibrationsType = Source.CalibrationsType;
  for (const auto& Item : Source.FItems) FItems.push_back(Item->Clone());
  IsBLensOnly = Source.IsBLensOnly;
  NumTaxa = Source.NumTaxa;
  IsValidated = Source.IsValidated;
}

int32_t TCalibrations::NumSelectedCalibrations() const {
  int32_t n = 0;
  for (const auto& Item : FItems) n += Item->IsSelected ? 1 : 0;
  return n;
}

int32_t TCalibrations::NumChronoraCalibrations() const {
  int32_t n = 0;
  for (const auto& Item : FItems) n += Item->FromChronora ? 1 : 0;
  return n;
}

bool TCalibrations::GetUsesCalibrationDensities() const {
  for (const auto& Item : FItems)
    if (Item->CalibrationDensity) return true;
  return false;
}

void TCalibrations::ForgetDensitySampling() {
  for (const auto& Item : FItems) Item->ForgetDensitySampling();
}

namespace {

// Lowest common ancestor of the given nodes (node numbers); -1 when none.
int32_t CommonAncestor(const std::vector<int32_t>& Parent, const std::vector<int32_t>& Nodes) {
  if (Nodes.empty() || Parent.empty()) return -1;
  const size_t N = Parent.size();
  // Counts the steps up to the root, whose parent is negative. The limit of N steps ends the walk
  // even if the parents form a loop.
  auto Depth = [&](int32_t v) {
    int32_t d = 0;
    for (size_t Steps = 0; Parent[static_cast<size_t>(v)] >= 0 && Steps < N; ++Steps, ++d)
      v = Parent[static_cast<size_t>(v)];
    return d;
  };
  int32_t a = Nodes[0];
  // Folds the nodes in one by one, with a as the ancestor so far. With parents 0→3, 1→3, 2→4 and
  // 3→4, nodes 0 and 2 have depths 2 and 1: a climbs to 3, then both step to 4. Levelling the
  // depths first is what makes the joint steps meet.
  for (size_t k = 1; k < Nodes.size(); ++k) {
    int32_t b = Nodes[k];
    int32_t da = Depth(a), db = Depth(b);
    while (da > db) {
      a = Parent[static_cast<size_t>(a)];
      --da;
    }
    while (db > da) {
      b = Parent[static_cast<size_t>(b)];
      --db;
    }
    while (a != b && a >= 0 && b >= 0) {
      a = Parent[static_cast<size_t>(a)];
      b = Parent[static_cast<size_t>(b)];
    }
    if (a < 0 || b < 0) return -1;
  }
  return a;
}

}  // namespace

void TGroupCalibrationTime::FindMrcaId(const TTreeData& Tree, const TStringList& Names) {
  const int32_t n = Tree.NoOfOTUs();
  std::vector<int32_t> Taxa;
  for (const std::string& Name : FTaxaNames) {
    // Case is ignored and the first match wins. A name that is not found is skipped, so callers
    // that need every taxon must check beforehand.
    for (int32_t i = 0; i < Names.Count() && i < n; ++i) {
      if (SameText(Names.Get(i), Name)) {
        Taxa.push_back(i);
        break;
      }
    }
  }
  const std::vector<int32_t> Parent = NodeParents(Tree);
  int32_t Node = CommonAncestor(Parent, Taxa);
  // One taxon: the node above it.
  if (Node >= 0 && Node < n) Node = Parent[static_cast<size_t>(Node)];
  // Stores the index among internal nodes: with 5 taxa, node 7 becomes 2. If no taxon matched,
  // Node is -1 and NodeID keeps its old value.
  if (Node >= n) SetNodeId(Node - n);
}

// Returns a full node number, or -1 if there is no usable tree, no ingroup taxon, or only a tip to
// return.
int32_t GetIngroupRootIndex(const TTreeData& Tree) {
  const int32_t n = Tree.NoOfOTUs();
  const std::vector<int32_t> Parent = NodeParents(Tree);
  if (Parent.empty()) return -1;
  const int32_t N = 2 * n - 1;
  int32_t NoOut = 0;
  for (int32_t t = 0; t < n; ++t) NoOut += Tree.IsOutgroupMember(t) ? 1 : 0;
  const int32_t NoIn = n - NoOut;
  if (NoIn == 0) return -1;
  // Taxa and outgroup taxa below every node (children before parents).
  std::vector<int32_t> Size(static_cast<size_t>(N), 0), Out(static_cast<size_t>(N), 0);
  std::vector<int32_t> Order;
  int32_t Root = -1;
  for (int32_t v = 0; v < N; ++v)
    if (Parent[static_cast<size_t>(v)] < 0) Root = v;
  if (Root < 0) return -1;
  std::vector<int32_t> Stack{Root};
  while (!Stack.empty() && static_cast<int32_t>(Order.size()) <= N) {
    const int32_t v = Stack.back();
    Stack.pop_back();
    Order.push_back(v);
    if (v >= n) {
      const TNodeData Nd = Tree.GetNode(v - n);
      Stack.push_back(Nd.des1);
      Stack.push_back(Nd.des2);
    }
  }
  // Order lists parents before children, so walking it backwards completes a node's sums before
  // they are added to its parent.
  for (auto It = Order.rbegin(); It != Order.rend(); ++It) {
    const int32_t v = *It;
    if (v < n) {
      Size[static_cast<size_t>(v)] = 1;
      Out[static_cast<size_t>(v)] = Tree.IsOutgroupMember(v) ? 1 : 0;
    }
    const int32_t p = Parent[static_cast<size_t>(v)];
    if (p >= 0) {
      Size[static_cast<size_t>(p)] += Size[static_cast<size_t>(v)];
      Out[static_cast<size_t>(p)] += Out[static_cast<size_t>(v)];
    }
  }
  int32_t InRoot = -1;
  if (NoOut > 0) {
    for (int32_t v : Order) {
      if (v == Root) continue;
      const int32_t s = Size[static_cast<size_t>(v)], o = Out[static_cast<size_t>(v)];
      if (o == 0 && s == NoIn) {  // the ingroup hangs below v
        InRoot = v;
        break;
      }
      // If the outgroup hangs straight from the root, the ingroup is the other child. Otherwise
      // the node where the outgroup joins is taken. With 5 taxa and 2 in the outgroup, v must hold
      // 2 taxa, both of them outgroup.
      if (o == NoOut && s == NoOut) {  // the outgroup hangs below v
        const int32_t p = Parent[static_cast<size_t>(v)];
        if (p != Root) {
          InRoot = p;
        } else {
          const TNodeData Nd = Tree.GetNode(p - n);
          InRoot = Nd.des1 == v ? Nd.des2 : Nd.des1;
        }
        break;
      }
    }
  }
  // Reached when there is no outgroup, where the ancestor of all taxa is the root, or when neither
  // group stands alone below one node. The ancestor may then have outgroup taxa below it too.
  if (InRoot < 0) {
    std::vector<int32_t> Ingroup;
    for (int32_t t = 0; t < n; ++t)
      if (!Tree.IsOutgroupMember(t)) Ingroup.push_back(t);
    InRoot = CommonAncestor(Parent, Ingroup);
  }
  return InRoot >= n ? InRoot : -1;
}

}  // namespace zova

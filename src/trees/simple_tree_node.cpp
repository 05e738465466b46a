/*
 * Describes, walks, prints, stores and copies binary trees whose nodes point to their ancestor and
 * two descendants. The walks use an explicit stack instead of recursion, so a very unbalanced tree
 * cannot exhaust the call stack. Both pre-order tables pass through the same walk, which hands the
 * nodes one by one to a formatter that returns a text line. Writing and reading a session record
 * are a matched pair that must keep the same field order. Copying a tree relies on NodeIndex being
 * the node's position in its array, because pointers are translated through that number.
 */
#include "trees/simple_tree_node.h"

#include <fmt/format.h>

#include <algorithm>

#include "common/errors.h"
#include "common/session_io.h"
#include "common/string_utils.h"

namespace zova {

namespace {

std::string Underscored(const std::string& s) {
  std::string r = s;
  std::replace(r.begin(), r.end(), ' ', '_');
  return r;
}

// Pre-order: node, first subtree, second subtree.
template <class F>
void PreOrder(const TSimpleTreeNode* Root, F&& Visit) {
  // The second descendant is pushed before the first so that the first is popped, and its whole
  // subtree visited, before the second. Pointers left on a taxon are not followed. A null Root
  // visits nothing.
  std::vector<const TSimpleTreeNode*> Stack;
  if (Root) Stack.push_back(Root);
  while (!Stack.empty()) {
    const TSimpleTreeNode* p = Stack.back();
    Stack.pop_back();
    Visit(p);
    if (!p->IsOtu) {
      if (p->Des2) Stack.push_back(p->Des2);
      if (p->Des1) Stack.push_back(p->Des1);
    }
  }
}

// Null entries are passed over. With no root in the array the result is null, and the table built
// from it holds just its header line.
const TSimpleTreeNode* FirstRoot(const TSimpleTreeNodeArray& Nodes) {
  for (const TSimpleTreeNode* p : Nodes)
    if (p && !p->Ancestor) return p;
  return nullptr;
}

}  // namespace

TSimpleTreeNode::TSimpleTreeNode() {
  SpeciesNamesList.SetCaseSensitive(true);
  SpeciesNamesList.SetSorted(true);
}

TSimpleTreeNode::~TSimpleTreeNode() = default;

std::string TSimpleTreeNode::GetSpeciesName() const {
  if (!Texts[1].empty()) return Texts[1];
  if (!FSpeciesName.empty()) return FSpeciesName;
  return Texts[2];
}

void TSimpleTreeNode::SetSpeciesName(const std::string& Name) { FSpeciesName = LowerCase(Name); }

// For a root whose first descendant joins taxa 0 and 1 and whose second is taxon 2, the stack
// yields 0, 1, 2. A missing descendant is skipped rather than reported.
std::vector<int32_t> TSimpleTreeNode::GetLeafNodeIds() const {
  std::vector<int32_t> Ids;
  if (IsOtu) return Ids;
  std::vector<const TSimpleTreeNode*> Stack;
  if (Des2) Stack.push_back(Des2);
  if (Des1) Stack.push_back(Des1);
  while (!Stack.empty()) {
    const TSimpleTreeNode* p = Stack.back();
    Stack.pop_back();
    if (p->IsOtu) {
      Ids.push_back(p->NodeIndex);
      continue;
    }
    if (p->Des2) Stack.push_back(p->Des2);
    if (p->Des1) Stack.push_back(p->Des1);
  }
  return Ids;
}

bool TSimpleTreeNode::BothDescendentsAreOTUs() const { return Descendent1IsOTU() && Descendent2IsOTU(); }
// Testing IsOtu first means that a descendant pointer left on a taxon does not count.
bool TSimpleTreeNode::Descendent1IsOTU() const { return !IsOtu && Des1 && Des1->IsOtu; }
bool TSimpleTreeNode::Descendent2IsOTU() const { return !IsOtu && Des2 && Des2->IsOtu; }

// A Partition of true, false, true gives Id "101" and IdComplement "010". An empty Partition
// leaves both strings empty.
void TSimpleTreeNode::SetIdFromPartition() {
  Id.assign(Partition.size(), '0');
  IdComplement.assign(Partition.size(), '1');
  for (size_t i = 0; i < Partition.size(); ++i) {
    if (Partition[i]) {
      Id[i] = '1';
      IdComplement[i] = '0';
    }
  }
}

void TSimpleTreeNode::SetHasPatristicDists(bool Value) {
  if (Value) {
    // Asking for distances twice keeps the object already there with its contents. A fresh object
    // holds no entries yet, so GetHasPatristicDists depends on its being filled, not on this call
    // alone.
    if (!PatristicDistances) PatristicDistances = std::make_unique<TPatristicDistances>();
  } else {
    PatristicDistances.reset();
  }
}

std::string TSimpleTreeNode::StringDescription() const {
  if (IsOtu)
    return fmt::format("{:>8} {:>7} {:>6} {:>6} {:>6} {:>6} {:>6} {:>6} {:>6} {:<12} {:<30} {:<20}", TempIndex,
                       AncSpeciesIndex, Depth, NodeIndex + 1, BoolToStr(IsOutgroup), "-", "-", BoolToStr(IsOtu),
                       BoolToStr(IsDuplication), Id, OtuName, GetSpeciesName());
  // Node numbers are printed from 1, so 0 stands for a descendant that is not set.
  return fmt::format("{:>8} {:>7} {:>6} {:>6} {:>6} {:>6} {:>6} {:>6} {:>6} {:<12}", TempIndex, AncSpeciesIndex, Depth,
                     NodeIndex + 1, BoolToStr(IsOutgroup), Des1 ? Des1->NodeIndex + 1 : 0,
                     Des2 ? Des2->NodeIndex + 1 : 0, BoolToStr(IsOtu), BoolToStr(IsDuplication), Id);
}

// Spaces in the taxon name become underscores, so the name stays one word and the line can be
// split at blanks. An internal node shows "-" as its name, and a root shows "-" as its ancestor.
std::string TSimpleTreeNode::StringDescription2() const {
  if (IsOtu) {
    if (Ancestor)
      return fmt::format("{:<30} {:>6} {:>6} {:>6} {:>6} {:.8f}", Underscored(OtuName), NodeIndex + 1,
                         Ancestor->NodeIndex + 1, "-", "-", BLen);
    return fmt::format("{:<30} {:>6} {:>6} {:>6} {:>6} {:.8f}", Underscored(OtuName), NodeIndex + 1, "-", "-", "-",
                       BLen);
  }
  const int32_t d1 = Des1 ? Des1->NodeIndex + 1 : 0;
  const int32_t d2 = Des2 ? Des2->NodeIndex + 1 : 0;
  if (Ancestor)
    return fmt::format("{:<30} {:>6} {:>6} {:>6} {:>6} {:.8f}", "-", NodeIndex + 1, Ancestor->NodeIndex + 1, d1, d2,
                       BLen);
  return fmt::format("{:<30} {:>6} {:>6} {:>6} {:>6} {:.8f}", "-", NodeIndex + 1, "-", d1, d2, BLen);
}

// The order and width of these writes are the record format. ReadFromDivizezoFile takes the fields
// back in the same order, so a change here needs the same change there.
void TSimpleTreeNode::WriteToDivizezoFile(std::ostream& F) const {
  using namespace session_io;
  WriteInt32(F, NodeIndex);
  WriteBool(F, IsOtu);
  WriteBool(F, IsOutgroup);
  WriteBool(F, ExtraFlag);
  WriteDouble(F, Stats);
  WriteDouble(F, MeanBcl);
  WriteDouble(F, ExtraValue);
  WriteDouble(F, SE);
}

// Links, names and branch length are not in the record and keep the values they had before the
// call.
void TSimpleTreeNode::ReadFromDivizezoFile(std::istream& F, int32_t /*SessionVersion*/) {
  using namespace session_io;
  NodeIndex = ReadInt32(F);
  IsOtu = ReadBool(F);
  IsOutgroup = ReadBool(F);
  ExtraFlag = ReadBool(F);
  Stats = ReadDouble(F);
  MeanBcl = ReadDouble(F);
  ExtraValue = ReadDouble(F);
  SE = ReadDouble(F);
}

// Nodes 3, 1, 4, 0, 2 with taxa 0 to 2 sort as 0, 1, 2, 4, 3. Neither pointer may be null.
int CompareSimpleTreeNodes(const TSimpleTreeNode* a, const TSimpleTreeNode* b) {
  if (a->IsOtu != b->IsOtu) return a->IsOtu ? -1 : 1;
  if (a->NodeIndex == b->NodeIndex) return 0;
  if (a->IsOtu) return a->NodeIndex < b->NodeIndex ? -1 : 1;
  return a->NodeIndex > b->NodeIndex ? -1 : 1;
}

TStringList TreeAsTable(const TSimpleTreeNode* Root) {
  TStringList L;
  L.Add(fmt::format("{:>8} {:>7} {:>6} {:>6} {:>6} {:>6} {:>6} {:>6} {:>6} {:<12} {:>20} {:>20}", "TempInd", "AncInd",
                    "Depth", "NodeId", "outgroup", "Des1", "Des2", "IsOtu", "IsDup", "Id", "OtuName", "SpName"));
  PreOrder(Root, [&](const TSimpleTreeNode* p) { L.Add(p->StringDescription()); });
  return L;
}

TStringList TreeAsTable(const TSimpleTreeNodeArray& Nodes) { return TreeAsTable(FirstRoot(Nodes)); }

TStringList TreeAsTable2(const TSimpleTreeNode* Root) {
  TStringList L;
  L.Add(fmt::format("{:>20} {:>6} {:>6} {:>6} {:>6} {:>8}", "Name", "NodeIndex", "Anc", "Des1", "Des2", "Blen"));
  PreOrder(Root, [&](const TSimpleTreeNode* p) { L.Add(p->StringDescription2()); });
  return L;
}

TStringList TreeAsTable2(const TSimpleTreeNodeArray& Nodes) {
  TStringList L;
  L.Add(fmt::format("{:<30} {:>6} {:>6} {:>6} {:>6} {:>8}", "Name", "Index", "Anc", "Des1", "Des2", "Blen"));
  for (const TSimpleTreeNode* p : Nodes)
    if (p) L.Add(p->StringDescription2());
  return L;
}

void CloneTreeNodeArray(const TSimpleTreeNodeArray& Source, TSimpleTreeNodeArray& Target) {
  if (Target.size() < Source.size())
    throw EZovaError(fmt::format("cannot clone a tree of {} nodes into {} nodes", Source.size(), Target.size()));
  // Finds the node of Target at the position given by NodeIndex. This hits the right copy provided
  // that Source[i] has NodeIndex i, since the loop below pairs nodes by position. A null link
  // stays null.
  auto Map = [&](const TSimpleTreeNode* p) -> TSimpleTreeNode* {
    if (!p) return nullptr;
    if (p->NodeIndex < 0 || static_cast<size_t>(p->NodeIndex) >= Target.size())
      throw EZovaError(fmt::format("invalid node index {} in a tree of {} nodes", p->NodeIndex, Source.size()));
    return Target[static_cast<size_t>(p->NodeIndex)];
  };
  for (size_t i = 0; i < Source.size(); ++i) {
    const TSimpleTreeNode& s = *Source[i];
    TSimpleTreeNode& t = *Target[i];
    t.SetSpeciesName(s.SpeciesName());
    t.Depth = s.Depth;
    t.Ancestor = Map(s.Ancestor);
    if (!s.IsOtu) {
      t.Des1 = Map(s.Des1);
      t.Des2 = Map(s.Des2);
    }
    t.NodeIndex = s.NodeIndex;
    t.TempIndex = s.TempIndex;
    t.IsDuplication = s.IsDuplication;
    t.IsSpeciation = s.IsSpeciation;
    t.IsOtu = s.IsOtu;
    t.ExtraFlag = s.ExtraFlag;
    t.OtuName = s.OtuName;
    t.SpeciesNamesList.Assign(s.SpeciesNamesList);
    t.AncSpeciesIndex = s.AncSpeciesIndex;
    t.Id = s.Id;
    t.Texts = s.Texts;
    t.Stats = s.Stats;
    if (s.PatristicDistances) {
      // The target's object must exist before Assign can fill it. One that is already there is
      // reused.
      t.SetHasPatristicDists(true);
      t.PatristicDistances->Assign(*s.PatristicDistances);
    }
  }
}

}  // namespace zova

// Resolving the words that name a calibration's node (two taxa, a node label,
// a group of taxa, the ingroup root, a tip) against tree 0 of a tree list.

#include <fmt/format.h>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/string_utils.h"
#include "common/taxon_names.h"
#include "trees/calibration_records.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

// The reference is writable although the list is const, so labels set through it change tree 0
// itself. An empty list throws here, before Items(0) is reached.
TTreeData& AnalysisTree(const TTreeList& List) {
  if (List.NoOfTrees() == 0) throw EZovaError("no tree to resolve the calibrations against");
  return *List.Items(0);
}

// NodeID counts internal nodes from 0. A rooted binary tree of n taxa has n - 1 of them, so with 5
// taxa the accepted values are 0 to 3; -1 and anything above 3 are passed over without an error.
void LabelNode(TTreeData& Tree, int32_t NodeID, const std::string& Label) {
  if (NodeID >= 0 && NodeID < Tree.NoOfOTUs() - 1) Tree.SetInternalNodeLabel(NodeID, Label);
}

// The name a resolved calibration keeps for taxon Id: the given name cleaned,
// where that is the tree's name (case aside); else the tree's own spelling
// ("O'Brien's frog", "Sample#1"), which later look-ups by name find.
std::string ResolvedTaxonName(const TTreeList& List, int32_t Id, const std::string& Given) {
  const std::string Cleaned = TrimmedTaxaName(Given);
  const std::string Own = List.GetOTUName(Id);
  return SameText(Cleaned, Own) ? Cleaned : Own;
}

}  // namespace

void TTreeList::ResolveCalibrationTimeNames(TCalibrations& Calibrations) {
  for (int32_t i = 0; i < Calibrations.Count(); ++i) {
    TCalibrationTime& c = *Calibrations.GetCalibration(i);
    try {
      if (dynamic_cast<TGroupCalibrationTime*>(&c))
        ResolveGroupCalibrationTimeName(c);
      else
        ResolveCalibrationTimeName(c);
    } catch (const std::exception& E) {
      // Positions are shown from 1, so the item at i = 0 is reported as #1. The first failure ends
      // the loop: calibrations before it stay resolved, and those after it are not looked at.
      throw EZovaError(fmt::format("Error parsing calibration #{}: {}", i + 1, UserErrorText(E)));
    }
  }
}

void TTreeList::ResolveCalibrationTimeName(TCalibrationTime& c) {
  TTreeData& Tree = AnalysisTree(*this);
  const bool IsIngroupRoot = dynamic_cast<TIngroupRootCalibration*>(&c) != nullptr;
  // This is a full node number (tips first, then internal nodes) or -1, whereas the other internal
  // nodes are stored by an index that starts at 0.
  if (IsIngroupRoot) c.SetNodeId(GetIngroupRootIndex(Tree));

  // Names compare like with like (IndexOfTaxonName), so that any name the
  // tree reader keeps can be calibrated.
  if (c.IsSamplingTime()) {
    const std::string Name = c.GetNodeName();
    c.SetNodeId(IndexOfTaxonName(OTUNameList(), Name));
    if (c.NodeID < 0)
      throw EZovaError("Invalid taxon name '" + Name + "'" + " provided for sampling time, not found in tree file");
    c.SetNodeName(ResolvedTaxonName(*this, c.NodeID, Name));
    return;
  }

  if (c.GetNodeName().empty() || IsIngroupRoot) {
    if (!Trim(c.NodeA).empty()) {
      c.NodeIDA = IndexOfTaxonName(OTUNameList(), c.NodeA);
      if (!Trim(c.NodeB).empty()) c.NodeIDB = IndexOfTaxonName(OTUNameList(), c.NodeB);
      if (c.NodeIDA == -1) throw EZovaError("Invalid taxon name '" + Trim(c.NodeA));
      if (c.NodeIDB == -1) throw EZovaError("Invalid taxon name '" + Trim(c.NodeB));
      c.NodeA = ResolvedTaxonName(*this, c.NodeIDA, c.NodeA);
      if (!Trim(c.NodeB).empty()) c.NodeB = ResolvedTaxonName(*this, c.NodeIDB, c.NodeB);
      // The ingroup root stays the node found above (a full node index).
      if (!IsIngroupRoot) {
        c.SetNodeId(Tree.MRCA(c.NodeIDA, c.NodeIDB));
        // GetMrcaName may build its text from NodeA and NodeB, so it is read after both have taken
        // their resolved spelling.
        const std::string Mrca = c.GetMrcaName();
        if (!Trim(Mrca).empty()) LabelNode(Tree, c.NodeID, Mrca);
      }
    } else if (const int32_t Internal = IsIngroupRoot ? c.NodeID - Tree.NoOfOTUs() : c.NodeID;
               Internal >= 0 && FindTwoExtantTaxaIDs(Internal, c.NodeIDA, c.NodeIDB)) {
      // With no TaxonA given, two tips are found from the node instead. For the ingroup root the
      // full number first becomes an internal index: with 5 taxa, node 7 becomes 2. A root that
      // was not found (-1) stays negative and skips this.
      c.NodeA = GetOTUName(c.NodeIDA);
      c.NodeB = GetOTUName(c.NodeIDB);
    }
    return;
  }

  const std::string Label = c.GetNodeName();
  const int32_t Id = NodeLabelToID(Label);
  if (Id == -1) throw EZovaError("Invalid node label '" + Label + "' provided for calibration, not found in tree file");
  c.SetNodeId(Id);
  LabelNode(Tree, Id, Label);
  // The names are kept only when both were given. With one missing the pair is replaced as a
  // whole, so that names and IDs come from the same search.
  if (c.NodeA.empty() || c.NodeB.empty()) {
    if (!FindTwoExtantTaxaIDs(Id, c.NodeIDA, c.NodeIDB)) throw EZovaError("failed to resolve calibration node IDs");
    c.NodeA = GetOTUName(c.NodeIDA);
    c.NodeB = GetOTUName(c.NodeIDB);
  }
}

void TTreeList::ResolveGroupCalibrationTimeName(TCalibrationTime& Calibration) {
  auto* g = dynamic_cast<TGroupCalibrationTime*>(&Calibration);
  if (!g) {
    ResolveCalibrationTimeName(Calibration);
    return;
  }
  TTreeData& Tree = AnalysisTree(*this);
  // Names are checked before the search because FindMrcaId skips a name it cannot match and would
  // settle on the ancestor of a smaller group without an error.
  for (const std::string& Name : g->TaxaNames())
    if (NodeNameToID(Name) < 0)
      throw EZovaError(
          fmt::format("calibration taxa names not validated properly ({}) should have been removed "
                      "from the list as it does not exist in the current data set ",
                      Name));
  g->FindMrcaId(Tree, OTUNameList());
  const std::string Mrca = g->GetMrcaName();
  if (!Trim(Mrca).empty()) LabelNode(Tree, g->NodeID, Mrca);
  if (FindTwoExtantTaxaIDs(g->NodeID, g->NodeIDA, g->NodeIDB)) {
    g->NodeA = GetOTUName(g->NodeIDA);
    g->NodeB = GetOTUName(g->NodeIDB);
  }
}

// A tip that cannot be found is marked invalid and unselected, while an internal node goes to
// ResolveCalibrationTimeName, which throws. Both branches return true, so the outcome for a tip
// has to be read from IsValid.
bool TTreeList::FinalizeCalibration(TCalibrationTime& c) {
  if (c.CalibrationTarget != ctInternalNode) {
    if (c.NodeID < 0) c.SetNodeId(NodeNameToID(c.NodeA));
    if (c.NodeID < 0) {
      c.IsValid = false;
      c.IsSelected = false;
    }
    c.NeedsMRCA = false;
  } else {
    ResolveCalibrationTimeName(c);
  }
  return true;
}

// An unknown name or an empty list gives -1 here, where the resolving methods above throw.
int32_t TTreeList::FindMrca(const std::string& NameA, const std::string& NameB) const {
  const int32_t a = NodeNameToID(NameA);
  const int32_t b = NodeNameToID(NameB);
  if (a < 0 || b < 0 || NoOfTrees() == 0) return -1;
  return Items(0)->MRCA(a, b);
}

}  // namespace zova

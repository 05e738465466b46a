// TTreeViewModel: filling the boxes from analysis results, tree lists and
// Newick files; groups and taxon records; the branch-length callbacks of
// parsimony, distance and likelihood trees.

#include <cmath>

#include "analysis/analysis_info.h"
#include "analysis/result_kinds.h"
#include "analysis/tree_pack.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/taxon_names.h"
#include "common/version.h"
#include "data/data_services.h"
#include "data/otu_info.h"
#include "distance/trees/tree_est_func.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "parsimony/compute_parsim_info.h"
#include "parsimony/parsim_info_services.h"
#include "treedraw/tree_box.h"
#include "treeexplorer/tree_view_model.h"
#include "treeexplorer/tree_view_names_files.h"
#include "trees/splits.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

// Fills the window's boxes from a finished analysis, a tree list or Newick input, and gives them
// the functions that work out branch lengths on demand. SetData copies the taxon records first
// because the list setters pass them on, then loads the original tree, the bootstrap tree, the
// rooting and the likelihood analyzer. The original and time tree setters make their box the
// current one; the bootstrap setters do so only when none is current. Imports clear the earlier
// trees through ResetForImport and then fill OriTree. The installed functions capture the model or
// its analyzer, which must stay alive while a box can call them.
bool PackHas(const TAnalysisInfo* Info, TTreeType Type) { return Info && TreePackHas(*Info, Type); }

std::string TreeExplorerTitle() { return VER_ZOVA_WIN_CAPTION_PREFIX() + ": Tree Explorer"; }

}  // namespace

std::string TreeExplorerWindowTitle(const std::string& ActiveDataFile) {
  // Only the file name is shown, without its folder: "data/apes.zov" ends the title with ":
  // (apes.zov)".
  if (ActiveDataFile.empty()) return TreeExplorerTitle();
  return TreeExplorerTitle() + ": (" + ExtractFileName(ActiveDataFile) + ")";
}

std::string TTreeViewModel::OwnDataFileName() const {
  // The analysis's own file name wins; the name SetData took from the data host serves when there
  // is no analysis or its name is empty.
  if (FAnalysisInfo && !FAnalysisInfo->DataFilename.empty()) return FAnalysisInfo->DataFilename;
  return FDataFileName;
}

// ---- taxon records and groups ----

void TTreeViewModel::SetOtuInfos(const std::vector<const TOtuInfo*>& Infos) {
  // The old records are destroyed before the new ones are read, so Infos must not point into
  // FOtuInfos. Null entries are dropped and later ones move up: from {A, null, B}, B lands at
  // index 1.
  FOtuInfos.clear();
  bool groups = false, dates = false, continents = false;
  for (const TOtuInfo* info : Infos) {
    if (!info) continue;
    auto copy = std::make_unique<TOtuInfo>();
    copy->Assign(*info);
    // The explorer reads names and attributes only; a copy keeps no pointer
    // into a data set's character buffers.
    copy->Data = nullptr;
    copy->TranslatedData = nullptr;
    groups = groups || !copy->GetGpName().empty();
    dates = dates || copy->GetHasDateInfo();
    continents = continents || !copy->GetContinent().empty();
    FOtuInfos.push_back(std::move(copy));
  }
  // One record with the attribute is enough to enable its sort, but only if MetaDataToolsEnabled
  // was already set when this method was called.
  SortByGroupEnabled = MetaDataToolsEnabled && groups;
  SortByYearEnabled = MetaDataToolsEnabled && dates;
  SortByContinentEnabled = MetaDataToolsEnabled && continents;
}

void TTreeViewModel::ClearOtuInfos() { FOtuInfos.clear(); }

void TTreeViewModel::SetGroupInfo(const TStringList& Groups) {
  std::vector<TTreeBoxDrawing*> others;
  OriTree->SetGroupInfo(Groups);
  if (IsVelocronTree()) {
    VelocronTree->SetGroupInfo(Groups);
    others.push_back(VelocronTree);
  }
  // Bootstrap groups are filled here only once HasBootTree is set, so SetData hands them to a box
  // loaded later itself.
  if (HasBootTree) {
    BootTree->SetGroupInfo(Groups);
    others.insert(others.begin(), BootTree);
  }
  for (int32_t i = 0; i < OriTree->GroupAttrib.Count(); ++i) {
    TNodeAttrib& attrib = *OriTree->GroupAttrib[i];
    // The stored options are laid over the original tree's attribute first, so that the copies
    // made below carry them to the other boxes.
    LoadGroupOption(attrib);
    if (attrib.ShowTaxonMarker) OriTree->SetTaxonMarkerOfGroup(attrib.Name, attrib.Marker);
    for (TTreeBoxDrawing* box : others) {
      // Groups are paired by position, not by name, so each box has to list them in the same
      // order; a box with fewer groups is passed over for the rest.
      if (i >= box->GroupAttrib.Count()) continue;
      box->GroupAttrib[i]->Assign(attrib);
      if (attrib.ShowTaxonMarker) box->SetTaxonMarkerOfGroup(attrib.Name, attrib.Marker);
    }
  }
}

// ---- the setters that hand trees to a box ----

void TTreeViewModel::SetOriTrees(std::unique_ptr<TTreeList> List) {
  if (!List) return;
  // Installed before the list is handed over, so the box already has its length function when it
  // takes the trees.
  SetComputeParsimInfo();
  // Cloned now because the list is moved into the box below and List is null from then on.
  FDistanceMatrix = List->DistanceMatrix ? List->DistanceMatrix->Clone() : TDistanceMatrix();
  const bool transposed = FAnalysisInfo && FAnalysisInfo->TransposeData;
  if (!OriTree->SetTreeList(std::move(List), !PreserveOriginalTreeRoot()))
    throw EZovaError("The tree list could not be shown");
  if (!FOtuInfos.empty() && !transposed) {
    std::vector<const TOtuInfo*> infos;
    for (const auto& i : FOtuInfos) infos.push_back(i.get());
    OriTree->SetOTUInfo(infos);
  }
  SetTree(OriTree);
  Title = TreeExplorerTitle();
  TreesChanged = true;
}

void TTreeViewModel::SetOriPartitions(std::unique_ptr<TPartitionList> List) {
  if (!List) return;
  SetComputeParsimInfo();
  FDistanceMatrix = List->DistanceMatrix() ? List->DistanceMatrix().Clone() : TDistanceMatrix();
  if (!OriTree->SetPartitionList(std::move(List))) throw EZovaError("The partition list could not be shown");
  SetTree(OriTree);
  Title = "Tree Explorer";
  TreesChanged = true;
}

void TTreeViewModel::SetBootTrees(std::unique_ptr<TTreeList> List) {
  if (!List) return;
  SetComputeParsimInfo();
  if (!BootTree->SetTreeList(std::move(List), true)) throw EZovaError("The bootstrap trees could not be shown");
  if (!FOtuInfos.empty()) {
    std::vector<const TOtuInfo*> infos;
    for (const auto& i : FOtuInfos) infos.push_back(i.get());
    BootTree->SetOTUInfo(infos);
  }
  // A tree already shown stays current; the bootstrap tree comes up by itself only when there is
  // no other.
  if (!Tree) SetTree(BootTree);
  HasBootTree = true;
  TreesChanged = true;
}

void TTreeViewModel::SetBootPartitions(std::unique_ptr<TPartitionList> List) {
  if (!List) return;
  SetComputeParsimInfo();
  if (!BootTree->SetPartitionList(std::move(List))) throw EZovaError("The bootstrap consensus tree could not be shown");
  if (!Tree) SetTree(BootTree);
  HasBootTree = true;
  TreesChanged = true;
}

void TTreeViewModel::SetVelocronTrees(std::unique_ptr<TTreeList> List) {
  if (!List) return;
  FDistanceMatrix = List->DistanceMatrix ? List->DistanceMatrix->Clone() : TDistanceMatrix();
  if (!VelocronTree->SetTreeList(std::move(List), true)) throw EZovaError("The time tree could not be shown");
  // Set after the box has taken the list, so that loading cannot undo these switches, and before
  // SetTree makes the box current.
  VelocronTree->ShowRoot = false;
  VelocronTree->IsRooted = true;
  VelocronTree->ForceLinearized = true;
  VelocronTree->ShowHeightErrBar = true;
  // A time tree is read on its time axis; a distance axis beside it would
  // count branch lengths from the tips in the time tree's decimals.
  VelocronTree->ShowScale = false;
  VelocronTree->ShowTimeScale = true;
  SetTree(VelocronTree);
  Title = TreeExplorerTitle();
  TreesChanged = true;
}

// ---- a finished analysis ----

void TTreeViewModel::SetData(std::unique_ptr<TAnalysisInfo> Info) {
  if (!Info) throw EZovaError("Application Error: no analysis results to show");
  for (TTreeBoxDrawing* box : {OriTree, BootTree, VelocronTree}) box->ResetBaseNodeAttribFonts();
  if (!Info->MyUsedOtuInfos.empty()) {
    // Must come before SetOtuInfos, which combines this switch with what it finds in the records.
    MetaDataToolsEnabled = true;
    SetOtuInfos(std::vector<const TOtuInfo*>(Info->MyUsedOtuInfos.begin(), Info->MyUsedOtuInfos.end()));
  }
  VelocronUnavailable = !Host().HasSequenceData();
  FDataTitle = DataHost().GetDataTitle();
  FDataFileName = DataHost().GetDataFileName();
  // Info is null after this move; the rest of the method works through the reference into the
  // member.
  FAnalysisInfo = std::move(Info);
  TAnalysisInfo& info = *FAnalysisInfo;
  const TStringList groups = info.MyGpNames();
  // A timing analysis ends here: none of the original, bootstrap or likelihood steps below run for
  // it. The display is prepared before the groups because SetGroupInfo asks IsVelocronTree()
  // whether the time box gets them.
  if (info.IsTimingAnalysis()) {
    RootOnMidpointChecked = false;
    PrepareForVelocronDisplay();
    SetGroupInfo(groups);
    TreesChanged = true;
    if (!OpenedByWizard) Title = ConvertToZovaWinCaption("TreeExplorer (" + info.DataFilename + ")");
    return;
  }
  RootOnMidpointChecked = DecideRootOnMidpoint(info.InitialUsrOperation);
  HasSpeciesNames = info.IsGeneDupsTree() || (info.MyOriTreeList && info.MyOriTreeList->HasSpeciesNames());

  const bool upgma = PackHas(&info, ttUPGMA);
  const bool mp = PackHas(&info, ttMP);
  const bool ml = PackHas(&info, ttML);
  const bool boot = PackHas(&info, ttBootstrap);
  OriTree->ShowRoot = info.IsAncestralSeqsOperation();
  // Tree is used here before any list has been loaded, so a box must already be current when
  // SetData is called.
  if (info.InitialUsrOperation == dtdoGeneDupInference || info.IsGeneDupsTree()) {
    const bool geneTree = !JustRootingATree && info.IsGeneDupsTree();
    Tree->IsGeneDups = geneTree;
    Tree->ShowGeneDupMarkers = geneTree;
  } else {
    Tree->IsGeneDups = false;
  }
  if (upgma) OriTree->IsUPGMA = true;
  if (info.MyOriTreeList) {
    // The box keeps the list it is given; the descriptor keeps a copy.
    auto copy = std::make_unique<TTreeList>();
    // Copied before the hand-over, since SetOriTrees takes the list itself and leaves
    // MyOriTreeList null until the copy is put back.
    copy->Assign(*info.MyOriTreeList);
    SetOriTrees(std::move(info.MyOriTreeList));
    info.MyOriTreeList = std::move(copy);
  }
  SetGroupInfo(groups);
  if (FAncStateData) OriTree->SetShowBLen(false);

  if (upgma) {
    OriTree->ForceLinearized = true;
    // This overrides the ShowRoot set from the operation above: a UPGMA tree shows its root only
    // when there is no bootstrap pack.
    OriTree->ShowRoot = !boot;
  } else if (mp) {
    OriTree->SetTopologyOnly(true);
    // Site indexes count from 0, so 500 sites give a maximum of 499.
    OriTree->SetMaxSiteIndex(info.NoOfSites - 1);
    InitVelocronTreeViewStates();
  }

  if (boot) {
    // UPGMA gets no length function, and parsimony and likelihood start with a copy of the one
    // OriTree has now. Other methods fit by least squares on FDistanceMatrix, which SetOriTrees
    // has filled. For likelihood, SetMLAnalyzer later puts in a function of its own.
    if (upgma)
      BootTree->BLenFunc = nullptr;
    else if (mp || ml)
      BootTree->BLenFunc = OriTree->BLenFunc;
    else
      BootTree->BLenFunc = [this](TTreeData& T) { return SetOLSBranchLength(T); };
    if (!info.IsSubsampling && info.MyBootPartitionList) {
      SetBootPartitions(std::move(info.MyBootPartitionList));
      if (upgma) {
        // The outgroup marks are only borrowed: they are copied by taxon number, counted from 1,
        // used once to root the consensus tree, and then cleared so that no taxon stays marked.
        for (int32_t t = 1; t <= OriTree->NoOfOTUs(); ++t) BootTree->SetOutgroup(t, OriTree->GetOutgroup(t));
        BootTree->MakeRootByOutgroup(false);
        for (int32_t t = 1; t <= BootTree->NoOfOTUs(); ++t) BootTree->SetOutgroup(t, false);
        BootTree->ForceLinearized = true;
      }
      BootTree->SetShowStatsRange(true);
      if (mp) BootTree->SetTopologyOnly(true);
      HasBootTree = true;
      // SetGroupInfo ran before this box had its trees, so the groups are given to it directly.
      BootTree->SetGroupInfo(groups);
    }
    OriTree->SetShowStatsRange(true);
  }
  // The flag can become true without a partition list having been loaded, which is why the rooting
  // loop below asks HoldsTrees first.
  if (!info.IsSubsampling) HasBootTree = HasBootTree || boot;
  if (!upgma) {
    // A given outgroup decides the root, so midpoint rooting is switched off and the balanced
    // order replaces the input order.
    if (OriTree->GetIsOutgroup()) {
      RootOnMidpointChecked = false;
      BalancedTreeChecked = true;
      InputOrderTreeChecked = false;
    }
    if (HasBootTree) BootTree->SetGroupInfo(groups);
    for (TTreeBoxDrawing* box : {OriTree, BootTree})
      if (HoldsTrees(box) && box->GetIsOutgroup()) box->MakeRootByOutgroup(true);
  }
  if (PackHas(&info, ttCPTest)) OriTree->SetShowStats(true);
  if (ml && !info.IsSubsampling) {
    // The descriptor keeps ownership and this is a plain pointer into it. An analyzer of another
    // type gives null, on which both calls below return at once.
    FMLAnalyzer = dynamic_cast<TMLTreeAnalyzer*>(info.MyMLAnalyzer.get());
    NormalizeMLAnalyzer();
    SetMLAnalyzer();
  }
  if (!upgma) Tree->SetIsTimes(false);
  if (Tree->isAncState()) Tree->SetSiteIndex(0);
  if (!OpenedByWizard) {
    Title = ConvertToZovaWinCaption("TreeExplorer (" + info.DataFilename + ")");
    // The hidden bootstrap box takes the shown tree's spacing and width, so both views start with
    // the same layout.
    if (HasBootTree && Tree != BootTree) {
      BootTree->SetPixelsPerOTU(Tree->GetPixelsPerOTU());
      BootTree->SetTreeWidth(Tree->GetTreeWidth());
    }
  }
}

// ---- the engines' callbacks ----

void TTreeViewModel::NormalizeMLAnalyzer() {
  // A session load rebuilds the likelihood tree from its stored record; the
  // window shows the tree so rebuilt, so that what it saves reads back as the
  // same tree. The worker that made the analyzer has usually done this.
  if (!FMLAnalyzer) return;
  FMLAnalyzer->NormalizeForSession(FAnalysisInfo ? FAnalysisInfo->MyOutgroupMembersArray() : TBoolArray());
}

void TTreeViewModel::SetMLAnalyzer() {
  if (!FMLAnalyzer) return;
  TMLTreeAnalyzer* analyzer = FMLAnalyzer;
  // Branch lengths of a topology by maximum likelihood: the analyzer fits
  // them on a copy of the tree and writes them back.
  auto fit = [](TMLTreeAnalyzer& A, TTreeData& T) {
    auto copy = T.Clone();
    // When the analyzer refuses the tree, T is left as it was and 0 is returned.
    if (!A.SetTreeData(copy)) return 0.0;
    A.OptimizeBLens();
    A.GetTreeData(T);
    return T.GetSBL();
  };
  // This fits on the window's own analyzer and so replaces the tree it holds; the consensus tree
  // gets a separate analyzer below.
  OriTree->BLenFunc = [analyzer, fit](TTreeData& T) { return fit(*analyzer, T); };
  // Drawn linearized, a likelihood tree is its clock tree; the status line
  // then shows the clock tree's log likelihood, the box's second value.
  auto clockTree = [this](TTreeBoxDrawing* Box) {
    return [this, Box](TTreeData& T) {
      const double lnL = MLLinearize(T);
      // The second value is stored only when the clock tree succeeded, so a failed attempt leaves
      // the earlier one in place, though lnL is still returned.
      if (MLClockTreeError().empty()) Box->SetValue2(Box->GetTreeIndex(), lnL);
      return lnL;
    };
  };
  OriTree->LinearizeFunc = clockTree(OriTree);
  OriTree->SetMaxSiteIndex(FAnalysisInfo ? FAnalysisInfo->NoOfSites - 1 : 0);
  // The consensus tree is fitted on a copy made when first asked for: the
  // window's analyzer keeps the likelihood tree it shows (the caption's log
  // likelihood, its ancestral states, what a session stores).
  if (HasBootTree)
    BootTree->BLenFunc = [analyzer, fit, own = std::shared_ptr<TMLTreeAnalyzer>()](TTreeData& T) mutable {
      // The shared pointer keeps the closure copyable, as a stored function must be. Copies made
      // after the first call share one analyzer.
      if (!own) {
        own = std::make_shared<TMLTreeAnalyzer>(nullptr, nullptr, nullptr);
        own->Assign(*analyzer);
      }
      return fit(*own, T);
    };
  if (HasBootTree) BootTree->LinearizeFunc = clockTree(BootTree);
}

void TTreeViewModel::SetComputeParsimInfo() {
  // Without ancestral state data the functions already installed stay as they are.
  if (!FAncStateData) return;
  auto blens = [this](TTreeData& T) { return SetAverageMPBranchLength(T); };
  OriTree->BLenFunc = blens;
  if (HasBootTree) BootTree->BLenFunc = blens;
}

namespace {

// The topology of a tree: each internal node's two descendants.
std::vector<int32_t> MPBLensTopologyKey(const TTreeData& T) {
  std::vector<int32_t> Key;
  // Two entries for each internal node: 4 taxa have 3 such nodes and give 6 numbers. The key
  // follows node numbering and the order of descendants, so the same shape numbered otherwise
  // counts as a new topology. The max keeps the size at 0 for an empty tree.
  Key.reserve(static_cast<size_t>(2 * std::max(0, T.NoOfOTUs() - 1)));
  for (int32_t k = 0; k < T.NoOfOTUs() - 1; ++k) {
    const TNodeData d = T.GetNode(k);
    Key.push_back(d.des1);
    Key.push_back(d.des2);
  }
  return Key;
}

void ApplyMPBLens(TTreeData& T, const std::vector<double>& Lengths) {
  T.SetIsBLen(true);
  // A tree of n taxa has 2n - 2 branches here, so 4 taxa take 6 lengths. Extra values are ignored,
  // and a short list leaves the remaining branches unchanged.
  for (int32_t i = 0; i < static_cast<int32_t>(Lengths.size()) && i < 2 * T.NoOfOTUs() - 2; ++i)
    T.SetBLen(i, Lengths[static_cast<size_t>(i)]);
}

}  // namespace

bool TTreeViewModel::HasMPBLensFor(const TTreeData& Tree) const { return FMPBLens.count(MPBLensTopologyKey(Tree)) > 0; }

double TTreeViewModel::SetAverageMPBranchLength(TTreeData& T) {
  std::vector<int32_t> Key = MPBLensTopologyKey(T);
  // Lengths are kept per topology, so a tree seen before is filled at once. Otherwise they come
  // from a job started through StartMPBLens or, without one, are computed on the spot. The result
  // is -1 on every path.
  if (const auto Known = FMPBLens.find(Key); Known != FMPBLens.end()) {
    ApplyMPBLens(T, Known->second);
    return -1.0;
  }
  if (StartMPBLens) {
    // Shown as a topology until the lengths come.
    T.SetIsBLen(false);
    // One job runs at a time. Another topology asked for meanwhile stays without lengths until it
    // is asked for again after the job ends.
    if (ComputingMPBLens) return -1.0;
    // Set before the start, so that a job which calls back at once can still clear it.
    ComputingMPBLens = true;
    // The callback only stores the lengths; a tree gets them the next time this method is called
    // for its topology. It changes the map without a lock, so it must run on the thread that calls
    // this method. An empty result is not stored, and the next request starts a new job.
    StartMPBLens(T, [this, Key = std::move(Key)](std::vector<double> Lengths, const std::string&) {
      ComputingMPBLens = false;
      if (!Lengths.empty()) {
        FMPBLens[Key] = std::move(Lengths);
        if (FAncStateData) FAncStateData->HasAvgMPBLens = true;
      }
    });
    return -1.0;
  }
  // Clears the flag on leaving the scope, even when the computation raises.
  struct TBusy {
    bool& Flag;
    explicit TBusy(bool& F) : Flag(F) { Flag = true; }
    ~TBusy() { Flag = false; }
  } busy(ComputingMPBLens);
  FAncStateData->SetTreeData(T);
  std::vector<double> lengths;
  FAncStateData->ComputeAvgMPBLens(lengths);
  // The lengths are applied before the next line moves them into the map.
  ApplyMPBLens(T, lengths);
  FMPBLens[std::move(Key)] = std::move(lengths);
  FAncStateData->HasAvgMPBLens = true;
  return -1.0;
}

double TTreeViewModel::SetOLSBranchLength(TTreeData& T) {
  T.SetIsBLen(true);
  // Without a distance matrix the tree is still marked as having lengths, but none are computed.
  if (!FDistanceMatrix) return 0.0;
  return FastOLSBranchLength(T, FDistanceMatrix);
}

// ---- tree lists and Newick files ----

void TTreeViewModel::ResetForImport(bool ClearDivizezo) {
  MetaDataToolsEnabled = false;
  SortByGroupEnabled = SortByYearEnabled = SortByContinentEnabled = false;
  if (ClearDivizezo) DivizezoFlags.Clear();
  // The switches above are cleared in any case; the boxes and the matrix only if trees were loaded
  // since the last reset.
  if (!TreesChanged) return;
  TreesChanged = false;
  HasBootTree = false;
  FDistanceMatrix.Free();
  for (TTreeBoxDrawing* box : {OriTree, BootTree, VelocronTree}) box->ResetMem();
  Title = ConvertToZovaWinCaption("TreeExplorer");
}

bool TTreeViewModel::ImportTreeList(std::unique_ptr<TTreeList> List, const std::string& FileName, std::string& Error) {
  try {
    // Runs before the list is checked, so a refused list still costs the window the trees it
    // showed.
    ResetForImport(true);
    if (!List || List->NoOfTrees() == 0) throw EZovaError("The tree list holds no trees");
    // These are read now because the list is gone once it has been moved into the box.
    const bool stats = List->isStats();
    const bool blen = List->isBLen();
    const int32_t taxa = List->NoOfOTUs();
    if (stats) {
      OriTree->AllowNegativeNodeStats = true;
      AllowNegativeStatsChecked = true;
    } else {
      OriTree->SetShowStats(false);
    }
    if (!OriTree->SetTreeList(std::move(List), false)) throw EZovaError("The tree list could not be shown");
    // Lengths are switched on for up to 1000 taxa: 1000 shows them, 1001 leaves the setting alone.
    if (blen && taxa <= 1000) OriTree->SetShowBLen(true);
    FDistanceMatrix = OriTree->DistanceMatrix() ? OriTree->DistanceMatrix()->Clone() : TDistanceMatrix();
    SetTree(OriTree);
    TreeFileName = ExtractFileName(FileName);
    Title = ConvertToZovaWinCaption("TreeExplorer (" + TreeFileName + ")");
    RootOnMidpointChecked = false;
    BalancedTreeChecked = false;
    InputOrderTreeChecked = true;
    TreesChanged = true;
    VelocronUnavailable = true;
    return true;
  } catch (const std::exception& E) {
    Error = UserErrorText(E);
    return false;
  }
}

bool TTreeViewModel::ImportNewickStandard(const std::string& FileName, bool IgnoreRoot, std::string& Error) {
  ResetForImport(false);
  Host().ProcessMessages();
  if (!OriTree->ImportFromNewickStandard(FileName, IgnoreRoot)) {
    // The boxes were cleared before reading, so a failed import does not bring the earlier trees
    // back.
    Error = OriTree->LastImportError();
    return false;
  }
  Host().ProcessMessages();
  FDistanceMatrix = OriTree->DistanceMatrix() ? OriTree->DistanceMatrix()->Clone() : TDistanceMatrix();
  SetTree(OriTree);
  TreeFileName = ExtractFileName(FileName);
  Title = ConvertToZovaWinCaption("TreeExplorer (" + FileName + ")");
  RootOnMidpointChecked = BalancedTreeChecked = InputOrderTreeChecked = false;
  TreesChanged = true;
  VelocronUnavailable = true;
  return true;
}

bool TTreeViewModel::ImportFromNewickString(const std::string& Newick, const TStringList* Names) {
  ResetForImport(false);
  // Failure is told by the result alone, without a text. On success the title and TreeFileName are
  // not set here, as there is no file to name.
  if (!OriTree->ImportFromNewickString(Newick, Names)) return false;
  FDistanceMatrix = OriTree->DistanceMatrix() ? OriTree->DistanceMatrix()->Clone() : TDistanceMatrix();
  SetTree(OriTree);
  RootOnMidpointChecked = BalancedTreeChecked = InputOrderTreeChecked = false;
  TreesChanged = true;
  VelocronUnavailable = true;
  return true;
}

}  // namespace zova

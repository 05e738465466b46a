// TMLTreeAnalyzer: its block of tree session files and the developer dump.

#include <fmt/format.h>

#include <algorithm>
#include <istream>
#include <ostream>
#include <sstream>

#include "common/errors.h"
#include "common/number_format.h"
#include "common/string_list.h"
#include "common/string_utils.h"
#include "divtime/velocron_computer.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "trees/tree_data.h"
#include "trees/tree_session.h"

namespace zova {

// Saves a likelihood analyzer as one block of a session stream, rebuilds it from such a block, and
// lists its state as text lines. WriteToFile gathers settings, tree, sequences, model and clock
// values into one struct for WriteMLSessionBlock; ReadFromFile goes the opposite way and replaces
// the analyzer's data. NormalizeForSession chains the two through memory, so a fresh analyzer ends
// up holding what a reopened one would. Clock values travel in ClockSessionValues, which
// RestoreClockTree copies into the new likelihood tree, so that tree must be in place first.
void TMLTreeAnalyzer::WriteToFile(std::ostream& F) const {
  if (!MLTree || !Seqs || !Model)
    throw EZovaError("Developer error: only an analyzer with a likelihood tree is stored in a session");
  const int32_t n = GetNoOfSeqs();
  TTreeData Tree(n, true, false, true);
  MLTree->GetTreeData(Tree);

  TMLSessionBlockOut Out;
  Out.Settings.Version = Version;
  Out.Settings.NeedsRootByOutgroup = NeedsRootByOutgroup;
  Out.Settings.IsLittleBootstrap = IsLittleBootstrap;
  Out.Settings.FNoOfRates = FNoOfRates;
  Out.Settings.FSearchLevel = FSearchLevel;
  Out.Settings.FIsGlobalClock = FIsGlobalClock;
  Out.Settings.FGlobalClockLevel = FGlobalClockLevel;
  Out.Settings.NoOfClockOTUs = NoOfClockOTUs;
  // The clock tree of the likelihood tree, when one was made, is what the
  // block keeps; else what an earlier block gave.
  TVelocronSessionValues Clock = ClockSessionValues;
  if (MLTree && MLTree->VelocronComputer && MLTree->VelocronComputer->NumNodes() == 2 * n - 1) {
    const TVelocronComputer& E = *MLTree->VelocronComputer;
    // Clock starts as a copy of the earlier values, so their nodes must go first. With 4 taxa,
    // appending 7 new nodes to 7 old ones would store 14, and RestoreClockTree accepts only 2n - 1
    // = 7.
    Clock.Nodes.clear();
    for (int32_t i = 0; i < E.NumNodes(); ++i) {
      const TVelocronTreeNode& v = *E.GetNode(i);
      Clock.Nodes.push_back({v.rate, v.vh, v.vb, v.vr, v.height, v.maxh, v.minh});
    }
    Clock.FTimeFactor = E.GetTimeFactor();
    Clock.FLatestTime = E.GetLatestTime();
    Clock.FMaxTimeFactor = E.GetMaxTimeFactor();
    Clock.FMinTimeFactor = E.GetMinTimeFactor();
  }
  // Out only points at Clock and Tree, which are locals, so the block has to be written before
  // this method returns.
  Out.Clock = &Clock;
  Out.Seqs = Seqs.get();
  Out.Model = Model.get();
  Out.Tree = &Tree;
  Out.InitTree = InitTree.get();
  // A count other than n would not read back: such a list is left out.
  if (SamplingTimes.size() == static_cast<size_t>(n)) Out.SamplingTimes = SamplingTimes;
  Out.LogLikelihood = MLTree->LogLikelihood();
  WriteMLSessionBlock(F, Out);
}

bool TMLTreeAnalyzer::ReadFromFile(std::istream& F, int32_t SessionVersion, bool RealsAreExtended,
                                   const TBoolArray& OutgroupFlags) {
  // Everything is read and built aside; the analyzer changes only once the
  // whole block has been read and its likelihood computed.
  TMLSessionBlock B = ReadMLSessionBlock(F, SessionVersion, RealsAreExtended);
  const int32_t n = B.Seqs.Count();
  // Flags and taxa may differ in number: 6 flags for 4 taxa mark the first 4, and 2 flags leave
  // the other taxa as the block gave them. The marks are set before the likelihood tree is built,
  // because it is built from B.Tree.
  const size_t Marked = std::min(OutgroupFlags.size(), static_cast<size_t>(n));
  for (size_t i = 0; i < Marked; ++i) B.Tree->SetIsOutgroupMember(static_cast<int32_t>(i), OutgroupFlags[i] != 0);

  auto NewSeqs = std::make_unique<TStringList>(std::move(B.Seqs));
  // A block may lack this setting; the analyzer's present value then decides the rooting, and the
  // member keeps that value below.
  const bool RootByOutgroup = B.Settings.NeedsRootByOutgroup.value_or(NeedsRootByOutgroup);
  auto NewTree = std::make_unique<TMLTree>(*NewSeqs, *B.Tree, *B.Model, RootByOutgroup);
  NewTree->NoOfThreads = std::max(FNoOfThreadsToUse, 1);
  NewTree->LinkCancelFlag(&IsCancelled);
  NewTree->Initialize(false, true);
  // A stored value is set over whatever Initialize left; a block without one keeps the result of
  // Initialize.
  if (B.LogLikelihood) NewTree->SetLogLikelihood(*B.LogLikelihood);

  // The likelihood tree goes first: the old one refers to the old data.
  MLTree = std::move(NewTree);
  // The new tree was built on the objects behind these pointers. Moving a unique_ptr passes on
  // ownership without relocating the object, so the tree's references stay valid.
  Seqs = std::move(NewSeqs);
  Model = std::move(B.Model);
  InitTree = std::move(B.InitTree);
  Version = B.Settings.Version;
  if (B.Settings.NeedsRootByOutgroup) NeedsRootByOutgroup = *B.Settings.NeedsRootByOutgroup;
  if (B.Settings.IsLittleBootstrap) IsLittleBootstrap = *B.Settings.IsLittleBootstrap;
  // The replicate's site count is not stored; its sequences hold exactly the
  // sites it was fitted on, so the site loops keep working after a reopen.
  if (IsLittleBootstrap && Seqs && Seqs->Count() > 0) LbsNoOfSites = static_cast<int64_t>((*Seqs)[0].size());
  FNoOfRates = B.Settings.FNoOfRates;
  FSearchLevel = B.Settings.FSearchLevel;
  FIsGlobalClock = B.Settings.FIsGlobalClock;
  FGlobalClockLevel = B.Settings.FGlobalClockLevel;
  NoOfClockOTUs = B.Settings.NoOfClockOTUs;
  // Stored times win. Without them the present list survives only if its length fits the new taxon
  // count: 5 times held from before are dropped for a block of 4 taxa.
  if (B.SamplingTimes)
    SamplingTimes = std::move(*B.SamplingTimes);
  else if (SamplingTimes.size() != static_cast<size_t>(n))
    SamplingTimes.clear();  // one per taxon or none
  ClockSessionValues = std::move(B.Clock);
  // Works on the members, not on the block, so it has to follow the assignments of MLTree and
  // ClockSessionValues; run earlier it would combine old and new data.
  RestoreClockTree(*B.Tree);
  InitAncStateEst();
  // Marks the data as already in session form, which makes a later NormalizeForSession return at
  // once.
  FSessionNormalized = true;
  return true;
}

// A std::exception ends the attempt without reaching the caller. The flag then stays false, so the
// next call tries again.
void TMLTreeAnalyzer::NormalizeForSession(const TBoolArray& OutgroupFlags) {
  if (FSessionNormalized || !MLTree) return;
  try {
    std::stringstream Block;
    WriteToFile(Block);
    ReadFromFile(Block, TreeSessionVersion, true, OutgroupFlags);
  } catch (const std::exception&) {
  }
}

void TMLTreeAnalyzer::RestoreClockTree(const TTreeData& Tree) {
  // The stored clock nodes become the likelihood tree's clock engine again.
  const TVelocronSessionValues& C = ClockSessionValues;
  // Clock values are used only when they cover the whole rooted tree, 7 nodes for 4 taxa; an empty
  // list leaves the tree's clock alone.
  if (!MLTree || C.Nodes.size() != static_cast<size_t>(2 * GetNoOfSeqs() - 1)) return;
  TVelocronComputer& E = MLTree->Clock();
  // Must precede the copying: the node count is checked after it, and the loop then pairs nodes
  // with stored values purely by index, the order in which WriteToFile saved them.
  E.InitFromSessionFile(Tree);
  if (E.NumNodes() != static_cast<int32_t>(C.Nodes.size())) return;
  for (int32_t i = 0; i < E.NumNodes(); ++i) {
    TVelocronTreeNode& v = *E.GetNode(i);
    const TVelocronNodeValues& x = C.Nodes[static_cast<size_t>(i)];
    v.SetRate(x.rate);
    v.SetVh(x.vh);
    v.SetVb(x.vb);
    v.SetVr(x.vr);
    v.SetHeight(x.height);
    v.SetMaxH(x.maxh);
    v.SetMinH(x.minh);
  }
  // The minimum is passed before the maximum here, the reverse of the order in which WriteToFile
  // fills them.
  E.SetTimeFactors(C.FTimeFactor, C.FMinTimeFactor, C.FMaxTimeFactor);
  E.SetLatestTime(C.FLatestTime);
}

// A part that is absent is listed with the value nil instead of being skipped. A non-empty Comment
// gets its own line and is also handed to the dumps of InitTree and MLTree.
std::unique_ptr<TStringList> TMLTreeAnalyzer::StateToStringList(const std::string& Comment) const {
  auto List = std::make_unique<TStringList>();
  const std::string Separator = "\n";
  auto Line = [&](const std::string& Name, const std::string& Value) {
    List->Add("TMLTreeAnalyzer." + Name + "=" + Value);
  };
  List->Add("TMLTreeAnalyzer=MyName");
  if (!Comment.empty()) Line("Comment", Comment);
  Line("InitialTreeOption", std::to_string(InitialTreeOption));
  Line("FNoOfThreadsToUse", std::to_string(FNoOfThreadsToUse));
  Line("FNoOfRates", std::to_string(FNoOfRates));
  Line("FSearchLevel", std::to_string(FSearchLevel));
  Line("FGlobalClockLevel", std::to_string(FGlobalClockLevel));
  Line("SearchFilter", FormatFixed(SearchFilter, 5));
  Line("FIsGlobalClock", BoolToStr(FIsGlobalClock));
  Line("FIsUserSuppliedTree", BoolToStr(FIsUserSuppliedTree));
  if (SeqNames) {
    List->Add("TMLTreeAnalyzer.SeqNames");
    for (int32_t i = 0; i < SeqNames->Count(); ++i) Line(fmt::format("SeqNames[{}]", i), (*SeqNames)[i]);
    List->Add(Separator);
  }
  Line("OptimizeMessage", OptimizeMessage);

  auto TreeDump = [&](const char* Name, const TTreeData* Tree, const std::string& TreeComment) {
    if (!Tree) {
      Line(Name, "nil");
      return;
    }
    List->Add(Separator);
    Line(Name, "MyName");
    List->AddStrings(Tree->StateToStringList(false, TreeComment));
  };
  TreeDump("InitTree", InitTree.get(), Comment);
  TreeDump("NonClockTree", NonClockTree.get(), std::string());
  if (MLTree) {
    List->Add(Separator);
    Line("MLTree", "MyName");
    List->AddStrings(*MLTree->StateToStringList(Comment));
  } else {
    Line("MLTree", "nil");
  }
  // An empty list is reported as nil, just like a missing one.
  if (ModelInfoList && ModelInfoList->Count() > 0) {
    for (int32_t i = 0; i < ModelInfoList->Count(); ++i) {
      List->Add(Separator);
      Line(fmt::format("TModelInfo_{}", i), "MyName");
      ModelInfoToStringList(*ModelInfoList->GetItems(i), *List);
    }
  } else {
    Line("ModelInfoList", "nil");
  }
  return List;
}

}  // namespace zova

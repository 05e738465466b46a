/*
 * Computes for each interior node of a rooted tree the share of sites that have usable data on
 * both sides of the node. Tips get one bit per site, and a walk from the children upwards counts
 * the bits two children have in common and passes their union to the parent. The same computer
 * object serves a direct call on a descriptor's tree and a worker thread for the stand-alone
 * analysis. Progress and cancelling go through one callback, and a cancel leaves the computation
 * by an exception.
 */
#include "launch/site_coverage.h"

#include <fmt/format.h>

#include <bit>
#include <vector>

#include "analysis/analysis_info.h"
#include "analysis/progress/runtime_progress.h"
#include "analysis/tree_pack.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/string_list.h"
#include "data/data_services.h"
#include "data/data_subsets.h"
#include "distance/trees/tree_search_thread.h"
#include "launch/launch_data.h"
#include "launch/launch_support.h"
#include "platform/dialogs.h"
#include "platform/main_thread.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

constexpr int32_t WordBits = 64;

// Fills the usable-site bits of every taxon (Words words per taxon) from
// the first data form the descriptor holds.
void FillTipBits(const TAnalysisInfo& Info, int32_t n, int32_t Sites, int32_t Words, std::vector<uint64_t>& Bits) {
  // Each taxon owns a run of Words words. With 2 words per taxon, site 70 of taxon 2 is bit 6 of
  // word 5. The cast comes first so that the product is formed in the wide type.
  auto SetBit = [&Bits, Words](int32_t Taxon, int32_t Site) {
    Bits[static_cast<size_t>(Taxon) * Words + Site / WordBits] |= uint64_t{1} << (Site % WordBits);
  };
  if (Info.MySeqStrings) {
    const TStringList* Seqs = Info.MySeqStrings;
    // An empty list falls back to the original strings; if those are missing or empty as well, the
    // run cannot go on.
    if (Seqs->IsEmpty()) Seqs = Info.MyOriSeqStrings;
    if (!Seqs || Seqs->IsEmpty()) throw EZovaError("ML seq data is missing when calculating site coverages");
    for (int32_t i = 0; i < n && i < Seqs->Count(); ++i) {
      const std::string& Seq = (*Seqs)[i];
      // A sequence shorter than the site count leaves its remaining sites unset, so they count as
      // missing.
      const int32_t Len = std::min<int32_t>(Sites, static_cast<int32_t>(Seq.size()));
      for (int32_t s = 0; s < Len; ++s)
        if (Seq[static_cast<size_t>(s)] != '-' && Seq[static_cast<size_t>(s)] != '?') SetBit(i, s);
    }
    return;
  }
  if (!Info.MyDistSeqData.IsEmpty()) {
    const uint8_t Missing = Info.SubsetOptions.Contains(dsoUseAmino) ? 20 : 4;
    for (int32_t i = 0; i < n && i < Info.MyDistSeqData.Count(); ++i) {
      const uint8_t* Row = Info.MyDistSeqData.Row(i);
      for (int32_t s = 0; s < Sites; ++s)
        if (Row[s] != Missing) SetBit(i, s);
    }
    return;
  }
  // If this form is empty too, no bit is set and every node ends with coverage 0.
  if (!Info.MySiteData.IsEmpty()) {
    if (Info.MySiteData.IsWide()) {
      // An amino-acid state set holding every residue says nothing of the site.
      constexpr uint32_t AllResidues = 0xFFFFFu;
      for (int32_t i = 0; i < n && i < Info.MySiteData.Count(); ++i) {
        const int32_t* Row = Info.MySiteData.WideRow(i);
        for (int32_t s = 0; s < Sites; ++s)
          if ((static_cast<uint32_t>(Row[s]) & AllResidues) != AllResidues) SetBit(i, s);
      }
    } else {
      // Only a full set counts as missing. A partly ambiguous set such as 0x5 still marks the site
      // as usable, while 0xF does not.
      constexpr uint8_t AllBases = 0xF;
      for (int32_t i = 0; i < n && i < Info.MySiteData.Count(); ++i) {
        const uint8_t* Row = Info.MySiteData.Row(i);
        for (int32_t s = 0; s < Sites; ++s)
          if ((Row[s] & AllBases) != AllBases) SetBit(i, s);
      }
    }
  }
}

}  // namespace

TSiteCoverageComputer::TSiteCoverageComputer(TCheckCancel CheckCancel) : FCheckCancel(std::move(CheckCancel)) {}

void TSiteCoverageComputer::UpdateProgress(int32_t Site, int32_t Sites) {
  const auto Now = std::chrono::steady_clock::now();
  // Reports are at least half a second apart, so a cancel may be noticed that much later.
  if (Now - FLastReport < std::chrono::milliseconds(500)) return;
  FLastReport = Now;
  // The product is formed in 64 bits because 30 million sites times 100 would overflow 32. Site
  // 250 of 1000 reports 25.
  if (FCheckCancel && FCheckCancel(static_cast<int32_t>(static_cast<int64_t>(Site) * 100 / std::max(Sites, 1))))
    throw EAbort("site coverage calculation cancelled by user");
}

void TSiteCoverageComputer::ComputeSiteCoverage(const TAnalysisInfo& Info, TTreeData& Tree) {
  // Done stays false until the last line, so an exception on the way leaves the run marked as
  // unfinished.
  FDone = false;
  FLastReport = std::chrono::steady_clock::now();
  if (FCheckCancel) FCheckCancel(1);
  const int32_t n = Tree.NoOfOTUs();
  const int32_t Sites = std::max(Info.NoOfSites, 0);
  // Rounded up to whole words: 130 sites need 3.
  const int32_t Words = (Sites + WordBits - 1) / WordBits;
  // A rooted binary tree of n tips has 2n - 1 nodes, the tips first. At least one word per node is
  // reserved so that taking an element's address also works with zero sites.
  std::vector<uint64_t> Bits(static_cast<size_t>(2 * n - 1) * static_cast<size_t>(std::max(Words, 1)), 0);
  FillTipBits(Info, n, Sites, Words, Bits);
  // Interior nodes after their children: a walk from the root, reversed.
  const int32_t Root = Tree.RootIndex();
  // Indexes below n are tips, so a root must be n or higher.
  if (Root < n) throw EZovaError("site coverage needs a tree with a root");
  std::vector<int32_t> Order;
  Order.reserve(static_cast<size_t>(n));
  // An explicit stack keeps a very deep tree from exhausting the call stack. Parents enter Order
  // before their children. With tips 0 to 2, node 3 = (0, 1) and root 4 = (3, 2), Order is 4, 3,
  // and reading it backwards handles 3 first.
  std::vector<int32_t> Stack{Root};
  while (!Stack.empty()) {
    const int32_t Node = Stack.back();
    Stack.pop_back();
    if (Node < n) continue;
    Order.push_back(Node);
    // The tree numbers its interior nodes from zero, hence the subtraction of n.
    const TNodeData d = Tree.GetNode(Node - n);
    Stack.push_back(d.des1);
    Stack.push_back(d.des2);
  }
  for (auto it = Order.rbegin(); it != Order.rend(); ++it) {
    const int32_t Node = *it;
    const TNodeData d = Tree.GetNode(Node - n);
    const uint64_t* A = &Bits[static_cast<size_t>(d.des1) * Words];
    const uint64_t* B = &Bits[static_cast<size_t>(d.des2) * Words];
    uint64_t* Out = &Bits[static_cast<size_t>(Node) * Words];
    // Over four sites, children with bits 0111 and 0110 share two, so the node's coverage is 0.5
    // and 0111 goes up to its parent. A site needs just one usable taxon on each side to count.
    int64_t Both = 0;
    for (int32_t w = 0; w < Words; ++w) {
      Both += std::popcount(A[w] & B[w]);
      Out[w] = A[w] | B[w];
    }
    Tree.SetDataCoverage(Node - n, Sites > 0 ? static_cast<double>(Both) / Sites : 0.0);
    if (Sites >= 1000) UpdateProgress(static_cast<int32_t>(it - Order.rbegin()) * Sites / std::max(1, n - 1), Sites);
  }
  // Set only once all nodes have their value, because the overload for a whole descriptor skips a
  // tree that carries this flag.
  Tree.DataCoverageComputed = true;
  if (FCheckCancel) FCheckCancel(100);
  FDone = true;
}

bool ComputeSiteCoverage(TAnalysisInfo& Info, TTreeData& Tree, std::string* Error) {
  // Without sites the result is false and Error is left untouched; a text is written only when an
  // exception was caught.
  if (Info.NoOfSites <= 0) return false;
  IRuntimeProgress* Progress = Info.GetARP();
  try {
    // Without a progress object the callback answers false, so the calculation cannot be
    // cancelled.
    TSiteCoverageComputer Computer([Progress](int32_t Percent) {
      return Progress ? Progress->ProgressCheckCancel(Percent) : false;
    });
    if (Progress) {
      Progress->RemoveRunStatusInfo("Bootstrap Rep #");
      Progress->UpdateRunStatusInfo("Status", "Calculating Site Coverages");
    }
    Computer.ComputeSiteCoverage(Info, Tree);
    return Computer.Done();
  } catch (const std::exception& E) {
    if (Error) *Error = UserErrorText(E);
    return false;
  }
}

bool ComputeSiteCoverage(TAnalysisInfo& Info) {
  if (Info.NoOfSites <= 0 || !Info.MyOriTreeList || Info.MyOriTreeList->NoOfTrees() == 0) return false;
  // Only the first tree of the list is handled, and one already computed counts as success.
  TTreeData& Tree = *Info.MyOriTreeList->Items(0);
  if (Tree.DataCoverageComputed) return true;
  return ComputeSiteCoverage(Info, Tree);
}

// ---- The stand-alone analysis ----

TSiteCoverageThread::TSiteCoverageThread(std::unique_ptr<TAnalysisInfo> Info, TTreeData* Tree)
    : TZOVAThread(true), FInfo(std::move(Info)), FTree(Tree) {
  // The completion handler reads the flags while the thread object still
  // exists; it frees itself afterwards.
  FreeOnTerminate = true;
  IsSuccess = false;
  FProgress = FInfo ? FInfo->GetARP() : nullptr;
  // The callback captures this thread, which also owns the computer, so the pointer lasts as long
  // as the computer does.
  FComputer = std::make_unique<TSiteCoverageComputer>([this](int32_t Percent) { return CheckCancel(Percent); });
  if (FProgress) {
    FProgress->RemoveRunStatusInfo("Bootstrap Rep #");
    FProgress->UpdateRunStatusInfo("Status", "Calculating Site Coverages");
  }
}

TSiteCoverageThread::~TSiteCoverageThread() = default;

std::unique_ptr<TAnalysisInfo> TSiteCoverageThread::TakeAnalysisInfo() {
  // The progress object is reached through the descriptor, so the pointer is dropped when the
  // descriptor leaves.
  FProgress = nullptr;
  return std::move(FInfo);
}

bool TSiteCoverageThread::CheckCancel(int32_t Percent) {
  if (!FProgress) return false;
  FLastPercent = Percent;
  // The answer is kept in a member because the worker wrapper in Execute is given it as the cancel
  // flag.
  FCancelled = FProgress->ProgressCheckCancel(Percent);
  return FCancelled;
}

void TSiteCoverageThread::Execute() {
  RunWorkerBody(*this, FCancelled, [this] {
    FComputer->ComputeSiteCoverage(*FInfo, *FTree);
    IsSuccess = FComputer->Done();
    if (!IsSuccess) Log().Add("failed to compute site coverage");
  });
}

void ComputeSiteCoverage(TProcessPack& Pack) {
  TLaunchGuard Run(NewLaunchDescriptor(dtdoSiteCoverage, &Pack));
  TAnalysisInfo& Info = Run.Info();
  TRuntimeProgress* Progress = Run.Progress();
  try {
    if (!Run.GetAnalysisOptions(dtdoSiteCoverage, Pack)) return;
    Progress->WriteAnalysisOptionsToStdOut();
    Progress->AddRunStatusInfo("Status", "Preparing data");
    Progress->Refresh();
    if (!Info.GetUserTreeInput(dtdoSiteCoverage, Info.UserTreeFile, Progress, nullptr, ttNJ, true)) return;
    PrepareDistanceSubset(Info, Info.MyUsedOtuInfos);
    Progress->AddAnalysisOptions("No. of Seqs", FormatCount(Info.NoOfSeqs), false);
    Progress->AddAnalysisOptions("No. of Sites", FormatCount(Info.NoOfSites), false);
    Progress->Show();
    if (Info.MyOtuNames.IsEmpty())
      for (const TOtuInfo* Taxon : Info.MyUsedOtuInfos) Info.MyOtuNames.Add(Taxon->GetName());
    Info.MyOriTreeList = std::make_unique<TTreeList>();
    // An import that succeeds but yields no tree is also refused, since the first tree is taken
    // right after.
    if (!Info.MyOriTreeList->ImportFromNewick(Info.MyUserNewickTree, &Info.MyOtuNames) ||
        Info.MyOriTreeList->NoOfTrees() == 0)
      throw EZovaError("The user tree could not be read: " + Info.MyOriTreeList->ErrorMsg);
    // Taken before the descriptor is released into the thread. The tree stays where it is and
    // belongs to that descriptor, so it lives as long as the thread holds the run.
    TTreeData* Tree = Info.MyOriTreeList->Items(0);
    auto Thread = std::make_unique<TSiteCoverageThread>(Run.Release(), Tree);
    // The handler must be in place before the start, as the thread may finish at once. The thread
    // frees itself, which is why the pointer is released and not kept.
    Thread->OnTerminate = MainWindowHandlers().SiteCoverageThreadDone;
    Thread.release()->Start();
  } catch (const std::exception& E) {
    ReleaseRun(Run.Release());
    Dialogs().ShowMessage(fmt::format("Application error: {}", UserErrorText(E)));
  }
}

}  // namespace zova

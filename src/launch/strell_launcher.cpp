/*
 * Takes a placement request from its options to a running tree thread. ProcessStrellSeqCommand
 * fills one descriptor step by step, and the order matters because later steps read what earlier
 * ones left there: query, pair alignments, site subset, names, user tree, both sets of distances,
 * then the augmented matrix. The aligner is shared by the whole process: SetStrellAligner swaps it
 * under a mutex and each run works with its own copy. A TLaunchGuard owns the descriptor until
 * StartComputeTree takes it, and exceptions raised before or during that call go to its
 * ReportException.
 */
#include "launch/strell_launcher.h"

#include <mutex>
#include <new>

#include "analysis/analysis_info.h"
#include "analysis/dist_pack.h"
#include "analysis/process_pack.h"
#include "analysis/progress/runtime_progress.h"
#include "analysis/tree_pack.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/taxon_names.h"
#include "data/sequence_list.h"
#include "distance/nuc_dist.h"
#include "distance/seq_dist_base.h"
#include "launch/dist_command_thread.h"
#include "launch/dist_tree_launchers.h"
#include "launch/launch_data.h"
#include "launch/launch_support.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

std::mutex AlignerLock;
// A function-local static is built on first use, so an aligner can be installed even during static
// initialisation. Callers must hold AlignerLock for as long as they use the reference.
TStrellAligner& InstalledAligner() {
  static TStrellAligner Aligner;
  return Aligner;
}

constexpr char NotSupportedText[] = "Strell analysis is not yet supported for this version of ZOVA.";

// The references' distances into a symmetric matrix with a zero diagonal.
TDistanceMatrix ReferenceDistances(TStrellAnalysisInfo& Info) {
  std::unique_ptr<TSeqDistBase> Computer = NewDistComputer(*Info.MyDistPack);
  if (!Computer) throw EZovaError("DistComputer not initialized");
  TDistanceMatrix D(Info.NoOfSeqs, true);
  WireDistComputer(*Computer, Info);
  Computer->FRaiseOnInvalidDist = true;
  // The computer writes through this pointer into the local matrix, so it must not compute again
  // once D has been returned.
  Computer->FDistMat = &D;
  try {
    // Both conditions are needed: another computer, or a nucleotide one without gdMCL, takes the
    // plain path.
    if (dynamic_cast<TNucDist*>(Computer.get()) && Info.MyDistPack->DoesContain(gdMCL))
      Computer->ComputeDistancesSE();
    else
      Computer->ComputeDistances();
  } catch (const std::bad_alloc&) {
    // These two handlers must stay ahead of the general one, which would rewrap a stop or a memory
    // failure as an EZovaError and lose its type.
    throw;  // out of memory is said as such
  } catch (const EAbort&) {
    throw;
  } catch (const std::exception& E) {
    throw EZovaError(std::string("The distances among the reference sequences could not be computed: ") +
                     UserErrorText(E));
  }
  // Only the entries with j < i are taken from the computer. For three references, (1,0), (2,0)
  // and (2,1) are copied to their mirror cells.
  for (int32_t i = 0; i < Info.NoOfSeqs; ++i) {
    D[i][i] = 0;
    for (int32_t j = 0; j < i; ++j) D[j][i] = D[i][j];
  }
  return D;
}

}  // namespace

TStrellAligner SetStrellAligner(TStrellAligner Aligner) {
  std::lock_guard Guard(AlignerLock);
  // Moving out and assigning happen under one lock, so no run can copy the moved-from state in
  // between.
  TStrellAligner Previous = std::move(InstalledAligner());
  InstalledAligner() = std::move(Aligner);
  return Previous;
}

void ProcessStrellSeqCommand(TProcessPack& Pack) {
  auto Made = std::make_unique<TStrellAnalysisInfo>(dtdoStrell, &Pack);
  TStrellAnalysisInfo& Info = *Made;
  {
    // The launch frame of every launcher, around a Strell descriptor.
    auto Frame = NewLaunchDescriptor(dtdoStrell, &Pack);
    // The frame is a temporary source: its settings and progress object move to the Strell
    // descriptor, and it is detached from Pack before it is destroyed.
    Info.DataFilename = Frame->DataFilename;
    Info.PropagateConstraints = Frame->PropagateConstraints;
    Info.SetOwnedARP(Frame->ReleaseARP());
    Frame->SetMyProcessPack(nullptr);
  }
  // Only the owning pointer moves, so the reference Info stays valid until Release below.
  TLaunchGuard Run(std::move(Made));
  try {
    if (!Run.GetAnalysisOptions(dtdoStrell, Pack)) return;
    TRuntimeProgress* Progress = Run.Progress();
    Progress->WriteAnalysisOptionsToStdOut();
    // A request that names no aligner cannot run, whatever its query.
    if (!Pack.HasProcessType(ppMuscle) && !Pack.HasProcessType(ppClustalW)) throw EZovaError(NotSupportedText);
    TStrellAligner Aligner;
    {
      // The aligner is copied under the lock and called outside it, so a long alignment does not
      // block SetStrellAligner, and a swap during the run does not affect it.
      std::lock_guard Guard(AlignerLock);
      Aligner = InstalledAligner();
    }
    if (!Aligner) throw EZovaError(MsgStrellAlignerNotInstalled);
    Info.ReadTargetData(Info.DataFilename);
    if (Info.StrellTargetName.empty() || Info.StrellTargetSequence.empty())
      throw EZovaError("The query file names no query sequence: " + Info.DataFilename);
    Info.PairWiseAlignments = Aligner(Info, Pack);
    if (!Info.PairWiseAlignments) throw EZovaError("The query could not be aligned against the reference sequences");
    Progress->AddRunStatusInfo("Status", "Preparing data for distance based analysis");
    PrepareDistanceSubset(Info, Info.MyUsedOtuInfos);
    if (Info.NoOfSites < 1)
      RaiseErrorMessage(HC_NoCommonSites,
                        "No common sites found for computing distances.  This is NOT an error with ZOVA, please click "
                        "the help button for an explanation the problem.");
    // Names that are already present are kept. Otherwise they follow the order of the used taxa.
    if (Info.MyOtuNames.IsEmpty())
      for (const TOtuInfo* Taxon : Info.MyUsedOtuInfos) Info.MyOtuNames.Add(Taxon->GetName());
    Progress->AddRunStatusInfo("Status", "Parsing user tree...");
    if (!Info.GetUserTreeInput(dtdoStrell, Info.UserTreeFile, Progress, nullptr, ttNJ, true))
      throw EZovaError("Strell analysis is not yet supported in this version of ZOVA");
    // The query joins the tree beside the references; the names are read in
    // the order the augmented matrix will have (query last, the former last
    // reference first).
    const std::string Newick = AddTaxaNameToNewickString(Info.StrellTargetName, Info.MyUserNewickTree);
    // With references A, B, C and query Q, the insert gives Q, A, B, C and the exchange C, A, B,
    // Q.
    TStringList Names = Info.MyOtuNames;
    Names.Insert(0, Info.StrellTargetName);
    Names.Exchange(0, Names.Count() - 1);
    auto List = std::make_unique<TTreeList>();
    if (!List->ImportFromNewick(Newick, &Names) || List->NoOfTrees() == 0)
      throw EZovaError("The user tree with the query could not be read: " + List->ErrorMsg);
    Progress->AddRunStatusInfo("Status", "Computing pairwise distances for target sequence...");
    Progress->Show();
    Info.ComputePwDistances();
    Progress->AddRunStatusInfo("Status", "Computing pairwise distances among reference sequences...");
    Info.MyOriD = ReferenceDistances(Info);
    // Needs the query's distances and the reference matrix, so it comes after both.
    Info.UpdateAugmentedMatrix();
    // Cloned after the query was added, so the shown matrix includes it too.
    Info.MyShowD = Info.MyOriD.Clone();
    Info.MyOriTreeList = std::move(List);
    if (!Info.MyTreePack) Info.MyTreePack = std::make_unique<TTreePack>();
    if (!Info.MyTreePack->DoesContain(ttBLens)) Info.MyTreePack->AddType(ttBLens);
    Progress->AddRunStatusInfo("Status", "Performing least squares analysis for placements in user tree...");
    // Release ends this function's ownership, so Info must not be touched after it.
    StartComputeTree(Run.Release(), "The placement of the query could not be started.");
  } catch (const std::exception& E) {
    Run.ReportException(E);
  }
}

}  // namespace zova

#include "launch/tumivar_launcher.h"

#include "analysis/analysis_info.h"
#include "analysis/progress/runtime_progress.h"
#include "analysis/tree_pack.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/string_utils.h"
#include "common/zova_switches.h"
#include "data/otu_info.h"
#include "launch/launch_support.h"
#include "parsimony/parsim_data.h"
#include "platform/dialogs.h"
#include "platform/main_thread.h"
#include "platform/result_display.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"
#include "tumour/tumivar_alignment.h"
#include "tumour/tumivar_host.h"
#include "tumour/tumivar_thread.h"

namespace zova {

namespace {

TTumivarSearchSettings SearchSettingsOf(const TTreePack& Trees) {
  TTumivarSearchSettings s;
  if (Trees.DoesContain(ttSPR))
    s.Method = TSearchMethod::SPR;
  else if (Trees.DoesContain(ttTBR))
    s.Method = TSearchMethod::TBR;
  else
    throw EZovaError("APPLICATION ERROR: heuristic search method not set correctly");
  s.NoOfInitTrees = std::max(1, Trees.RandomAddReps);
  s.SearchLevel = Trees.SearchLevel < 0 ? 3 : Trees.SearchLevel;
  s.MaxNoOfTrees = std::max(1, Trees.MaxTrees);
  return s;
}

}  // namespace

std::string TTumivarDone::GetLastLinesOfMessages(const TStringList& Messages, int32_t Count) {
  std::string text;
  for (int32_t i = Messages.Count() - 1; i >= 0 && i >= Messages.Count() - Count; --i) text += Messages[i] + "\n";
  return text;
}

void DescribeClones(TAnalysisInfo& Info, const TTumivarResult& Result) {
  const TTumivarTree& tree = Result.CloneTree;
  Info.MyOtuNames.Clear();
  Info.MySiteData.Clear();
  std::vector<std::string> seqs;
  const size_t sites = Result.Clones.Count() > 0 ? Result.Clones.GetItems(0)->Genotype.size() : 0;
  for (const std::string& name : tree.Names) {
    std::string seq(sites, 'A');  // the normal sample carries no variant
    for (int32_t c = 0; c < Result.Clones.Count(); ++c)
      if (Result.Clones.GetItems(c)->Name == name) seq = Result.Clones.GetItems(c)->Genotype;
    seqs.push_back(std::move(seq));
    Info.MyOtuNames.Add(name == "hg19" ? "Normal" : name);
  }
  // The tree's taxa are clones, not the samples of the alignment the run
  // started from; that alignment (and its taxon records) goes when the
  // tumour window makes the clone sequences the active data, so the
  // display keeps records of its own.
  std::vector<std::unique_ptr<TOtuInfo>> taxa;
  for (int32_t i = 0; i < Info.MyOtuNames.Count(); ++i) {
    auto taxon = std::make_unique<TOtuInfo>();
    taxon->Id = i;
    taxon->SetName(Info.MyOtuNames[i]);
    taxa.push_back(std::move(taxon));
  }
  Info.SetOwnedOtuInfos(std::move(taxa));
  const TParsimTextMaps maps(seqs, false);
  for (size_t t = 0; t < seqs.size(); ++t) {
    // Site rows end in one zero cell, as every preparation's do: copies of the
    // descriptor read it.
    auto row = std::make_unique<uint8_t[]>(sites + 1);
    for (size_t s = 0; s < sites; ++s)
      row[s] = static_cast<uint8_t>(maps.Rows().Code(static_cast<int32_t>(t), static_cast<int32_t>(s)));
    Info.MySiteData.Add(std::move(row));
  }
  Info.NoOfSeqs = static_cast<int32_t>(seqs.size());
  Info.NoOfSites = static_cast<int32_t>(sites);
  Info.SetMyOriTreeList(CloneTreeList(tree));
}

void TTumivarDone::ComputeClonesFinished(TTumivarThread& Thread, std::unique_ptr<TAnalysisInfo> Info) {
  try {
    if (IRuntimeProgress* progress = Info->GetARP()) {
      progress->SetThread(nullptr);
      progress->Hide();
    }
    if (Thread.Cancelled) {
      Thread.RemoveTempFiles();
      ReleaseRun(std::move(Info));
      return;
    }
    if (!Thread.IsSuccess || !Thread.Result) {
      std::string text = GetLastLinesOfMessages(Thread.Log(), 5);
      if (text.size() > 200) text = Mince(text, 200);
      ReleaseRun(std::move(Info));
      throw EZovaError("The Tumivar analysis returned failure: " + text);
    }
    // The window holds other read counts now: these clones are not theirs.
    if (ITumivarHost* host = TumivarHost(); host && host->DataVersion() != Thread.HostDataVersion) {
      ReleaseRun(std::move(Info));
      Thread.RemoveTempFiles();
      Dialogs().ShowMessage(
          "The clone inference ended after another read counts file was opened. Its results belong to the data it "
          "started on and are not shown; run Infer Clones again on the data now open.");
      return;
    }
    DescribeClones(*Info, *Thread.Result);
    auto display = std::make_shared<TAnalysisInfo>();
    display->Assign(*Info);
    Thread.Result->CloneTreeDisplay = std::move(display);
    if (ITumivarHost* host = TumivarHost()) host->TumivarResultsReady(std::move(Thread.Result));
    ResultDisplay().ShowTumivarResults(Info);
    if (Info) ReleaseRun(std::move(Info));
    Thread.RemoveTempFiles();
  } catch (const EZovaError& e) {
    ShowErrorMessage(e);
  } catch (const std::exception& e) {
    ShowErrorMessage(EZovaError("The results of the Tumivar analysis could not be shown: " + UserErrorText(e)));
  }
  // A run that succeeded needs its exchange files no more, shown or not; a
  // failed one keeps them for the user to look at.
  if (Thread.IsSuccess) Thread.RemoveTempFiles();
}

void ComputeBootstrapClones(TAnalysisInfo&) { Dialogs().ShowMessage("Bootstrap is not implemented for Tumivar"); }

void ComputeClones(std::unique_ptr<TAnalysisInfo> Info, const TTumivarOptions& Options) {
  ITumivarHost* host = TumivarHost();
  if (!host || !host->TumorSampleProfiles()) throw EZovaError("To infer clones, please load tumor profile data first");
  auto thread = std::make_unique<TTumivarThread>();
  thread->UpdateTumivarOptions(Options);
  thread->SetProfileList(*host->TumorSampleProfiles());
  thread->HostDataVersion = host->DataVersion();
  thread->SetSearchSettings(SearchSettingsOf(*Info->MyTreePack));
  if (!Options.Command.empty()) thread->SetInputDataFormat(Options.Command);
  IRuntimeProgress* progress = Info->GetARP();
  // The progress window is asked on the main thread; the worker waits for the answer.
  thread->CheckCancel = [progress](int32_t Percent, const std::string&) {
    bool stop = false;
    if (progress) TZOVAThread::Synchronize([&] { stop = progress->ProgressCheckCancel(Percent); });
    return stop;
  };
  auto done = std::make_shared<std::unique_ptr<TAnalysisInfo>>(std::move(Info));
  thread->OnTerminate = [done](TZOVAThread* Sender) {
    auto* run = static_cast<TTumivarThread*>(Sender);
    TTumivarDone().ComputeClonesFinished(*run, std::move(*done));
    // Freed through the main thread's queue: after this handler where an event
    // loop runs, at once where none does (the thread allows both).
    QueueOnMainThread([run] { delete run; });
  };
  if (progress) progress->SetThread(thread.get());
  thread.release()->Start();
}

void ProcessTumivarCommand(TDistTreeDlgOption Kind, TProcessPack& Pack) {
  TLaunchGuard Run(NewLaunchDescriptor(Kind, &Pack));
  try {
    TAnalysisInfo& Info = Run.Info();
    if (!Info.GetTumivarOptions(Kind)) return;
    // The parsimony search settings of the clone trees.
    if (!Run.GetAnalysisOptions(dtdoMPTree, Pack)) return;
    if (IsPrototyper) return;
    const TTreePack& Trees = *Info.MyTreePack;
    TRuntimeProgress* Progress = Run.Progress();
    if (Trees.DoesContain(ttBootstrap)) {
      ComputeBootstrapClones(Info);
      return;
    }
    Progress->WriteAnalysisOptionsToStdOut();
    Progress->AddRunStatusInfo("Status", "Preparing Tumivar data");
    Progress->Show();
    ITumivarHost* host = TumivarHost();
    if (!host || !host->TumorSampleProfiles())
      throw EZovaError("To infer clones, please load tumor profile data first");
    TTumivarAlignment alignment;
    alignment.Initialize(*host->TumorSampleProfiles());
    alignment.RemoveDuplicates();
    CheckTumivarData(alignment.Sequences());
    Progress->AddRunStatusInfo("No. of Sites", std::to_string(host->TumorSampleProfiles()->GetNumReadCounts()));
    Progress->UpdateRunStatusInfo("Status", "Searching for MP trees");
    ComputeClones(Run.Release(), host->ChosenOptions());
  } catch (const EZovaError& e) {
    ShowErrorMessage(e);
  } catch (const std::exception& e) {
    ShowErrorMessage(EZovaError("The Tumivar analysis could not be started: " + UserErrorText(e)));
  }
}

}  // namespace zova

/*
 * Runs IQ-TREE 2 from the options of a process pack and brings its tree and report back into the
 * program. The command handler prepares the data on the calling thread, writes them into a private
 * run folder and hands folder, arguments and descriptor to a worker thread. The worker keeps the
 * exit code, the output lines and any error text, and the completion handler reads them once the
 * run has ended. Taxa travel as T1, T2 and so on, so the order of the names must stay the same
 * from writing the data to reading the tree. A small check of VIMP sequences stands at the end.
 */
#include "launch/iqtree_launcher.h"
#include "launch/vimp_thread.h"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "analysis/analysis_info.h"
#include "analysis/analysis_summary.h"
#include "analysis/dist_pack.h"
#include "analysis/process_pack.h"
#include "analysis/progress/runtime_progress.h"
#include "analysis/progress/stoppable_thread.h"
#include "analysis/tree_pack.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/number_format.h"
#include "common/private_files.h"
#include "common/string_utils.h"
#include "common/zova_thread.h"
#include "data/data_subsets.h"
#include "data/input_seq_data.h"
#include "launch/launch_data.h"
#include "launch/launch_support.h"
#include "launch/ml_launch_support.h"
#include "links/iqtree_link.h"
#include "platform/child_process.h"
#include "platform/dialogs.h"
#include "platform/replace_file.h"
#include "platform/result_display.h"
#include "trees/outgroup_rooting.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

// Index 0 gives "T1". Writing the data and reading the tree both build their ids here, so a change
// of the pattern reaches both sides together.
std::string TaxonId(int32_t i) { return "T" + std::to_string(i + 1); }

// The worker that waits for IQ-TREE; Stop ends the child process.
class TIQTreeRunThread : public TZOVAThread, public IStoppableThread {
 public:
  TIQTreeRunThread(TIQTreeRun Run, IRuntimeProgress* Progress) : FRun(std::move(Run)), FProgress(Progress) {}
  std::string AnalysisDescription() const override { return "IQ-TREE 2"; }
  // Kills nothing itself: it raises a flag that the running link polls through ShouldStop, so the
  // child ends a little later, on the worker's side.
  bool TerminateAppLinkProcess() override {
    FStop.store(true);
    return true;
  }
  void SetCanceled(bool Value) override { FStop.store(Value); }
  bool Stopped() const { return FStop.load(); }
  const TIQTreeRun& Run() const { return FRun; }
  // The run folder holds a copy of the user's sequences: it goes once the
  // results are read or the run has ended otherwise.
  void RemoveRunFolder() { FRun.Folder.Remove(); }
  // Stays -1 until RunIQTree returns, so an exception leaves it negative.
  int32_t ExitCode = -1;
  // An exception cannot leave the worker, so its text waits here and IQTreeDone throws it again
  // where a dialog can be shown.
  std::string Failure;
  // The whole output is kept, because the last lines explain a non-zero exit code.
  TStringList Lines;

 protected:
  void Execute() override {
    StartExecute();
    try {
      ExitCode = RunIQTree(
          FRun,
          [this](const std::string& Line) {
            Lines.Add(Line);
            // The lines arrive on the worker, while the progress window belongs to the
            // user-interface thread; Synchronize carries the call over.
            if (FProgress) Synchronize([&] { FProgress->AddCommandLine(Line); });
          },
          [this] { return FStop.load() || Terminated(); });
    } catch (const std::exception& e) {
      Failure = UserErrorText(e);
      IsSuccess = false;
    }
    EndExecute();
  }

 private:
  TIQTreeRun FRun;
  IRuntimeProgress* FProgress;
  // Atomic because Stop sets it from another thread while the worker polls it.
  std::atomic<bool> FStop{false};
};

// The completion handler: shows the tree and the report, or what went wrong.
void IQTreeDone(TIQTreeRunThread& T, std::unique_ptr<TAnalysisInfo> Info) {
  if (IRuntimeProgress* p = Info->GetARP()) {
    // The thread frees itself after this handler, so the progress window must let go of its
    // pointer first.
    p->SetThread(nullptr);
    p->Hide();
  }
  try {
    if (!T.Failure.empty()) throw EZovaError(T.Failure);
    // Asked before the exit code: a stopped run also ends with a non-zero code and would otherwise
    // be reported as a failure.
    if (T.Stopped() || T.Terminated()) {
      T.RemoveRunFolder();
      Dialogs().ShowMessage("IQ-TREE 2 was stopped");
      ReleaseRun(std::move(Info));
      return;
    }
    if (T.ExitCode != 0) {
      std::string tail;
      // Quotes at most the last five lines: with 12 lines i runs from 7 to 11, with 3 lines from 0
      // to 2.
      for (int32_t i = std::max(0, T.Lines.Count() - 5); i < T.Lines.Count(); ++i) tail += "\n" + T.Lines.Get(i);
      throw EZovaError(fmt::format("IQ-TREE 2 ended with exit code {}:{}", T.ExitCode, tail));
    }
    // Everything needed is read into memory here, since the run folder is removed before the tree
    // window opens.
    TIQTreeResults results = ReadIQTreeResults(T.Run());
    ResultDisplay().ShowTextPage(results.Report.ToVector(), "IQ-TREE 2 report");
    if (Info->AnalysisSummary) {
      Info->AnalysisSummary->AddCalculatedValue("Log Likelihood", FormatFixed(results.LogLikelihood, 4));
      Info->AnalysisSummary->AddCalculatedValue("IQ-TREE Model", results.Model);
    }
    // Values and rooting are set while the trees are still in results; the next statement moves
    // them into the descriptor.
    PrepareIQTreeResultTrees(*Info, *results.Trees, results.LogLikelihood);
    Info->SetMyOriTreeList(std::move(results.Trees));
    T.RemoveRunFolder();
    ResultDisplay().ShowTreeList(Info, "IQ-TREE 2 tree");
  } catch (const std::exception& e) {
    T.RemoveRunFolder();
    Dialogs().ShowMessage(UserErrorText(e, "Could not show the IQ-TREE 2 results"));
  }
  // Both the shown result and the reported error end here; the stop branch above releases the run
  // itself.
  ReleaseRun(std::move(Info));
}

}  // namespace

// Picks the first table entry the options contain, then adds the rate suffixes. gdLGPi with
// gdGamma and 5 categories gives "LG+F+G5".
std::string IQTreeModelName(const TAnalysisInfo& Info) {
  if (!Info.MyDistPack) return "MFP";
  const TDistPack& p = *Info.MyDistPack;
  struct TName {
    TDistType Type;
    const char* Name;
  };
  // Order decides when the options hold more than one of these types. The Pi variants are entries
  // of their own and carry "+F", IQ-TREE's sign for frequencies counted from the data.
  static const TName names[] = {
      {gdJukesCantor, "JC"},  {gdKimura2para, "K2P"},     {gdHKY, "HKY"},       {gdTamuraNei, "TN"},
      {gdREV, "GTR"},         {gdPoisson, "Poisson"},     {gdJones, "JTT"},     {gdJonesPi, "JTT+F"},
      {gdDayhoff, "Dayhoff"}, {gdDayhoffPi, "Dayhoff+F"}, {gdMtRev24, "mtREV"}, {gdMtRev24Pi, "mtREV+F"},
      {gdCpRev, "cpREV"},     {gdCpRevPi, "cpREV+F"},     {gdRtRev, "rtREV"},   {gdRtRevPi, "rtREV+F"},
      {gdWAG, "WAG"},         {gdWAGPi, "WAG+F"},         {gdLG, "LG"},         {gdLGPi, "LG+F"}};
  std::string model;
  for (const TName& n : names)
    if (p.DoesContain(n.Type)) {
      model = n.Name;
      break;
    }
  // Only gdTamura raises. Any other choice outside the table becomes plain "MFP", without +G or
  // +I, because ModelFinder settles the rates too.
  if (model.empty()) {
    // Options without a model of their own: IQ-TREE's ModelFinder chooses.
    if (!p.DoesContain(gdTamura)) return "MFP";
    throw EZovaError("The chosen substitution model is not one IQ-TREE 2 offers under its name");
  }
  // A category count of 0 or 1 is lifted to 2, giving "+G2".
  if (p.DoesContain(gdGamma)) model += "+G" + std::to_string(std::max(2, p.NoOfGammaCategories));
  if (p.DoesContain(gdInvar)) model += "+I";
  return model;
}

TIQTreeRun PrepareIQTreeRun(const TAnalysisInfo& Info, const std::string& Parent) {
  TIQTreeRun run;
  try {
    // A folder failure is an EFileError; it is turned into EZovaError so that the message says
    // which step failed.
    run.Folder = TPrivateFolder(Parent, "run-");
  } catch (const EFileError& E) {
    throw EZovaError(std::string("Cannot make a run folder for IQ-TREE 2: ") + E.what());
  }
  run.DataFile = run.Folder.File("data.nex");
  run.Prefix = run.Folder.File("iqtree");
  // This copy fixes the numbering: T1 is Names[0], and ReadIQTreeResults relies on the same order
  // to restore the names.
  run.Names.Assign(Info.MyOtuNames);
  TStringList ids;
  for (int32_t i = 0; i < run.Names.Count(); ++i) ids.Add(TaxonId(i));
  if (!D_InputSeqData) throw EZovaError("This analysis requires sequence data.");
  if (!Info.MySeqStrings) throw EZovaError("The data of the IQ-TREE 2 run were not prepared");
  // Row i of the sequences is written under ids[i], so sequences and names must have the same
  // order and count.
  D_InputSeqData->WriteIQTreeInputToNexus(ids, *Info.MySeqStrings, Info.isAminoAcid(), run.DataFile);
  // Each argument is its own string, so paths with spaces need no quoting. The thread count is at
  // least 1, and a seed that is missing or not positive becomes 1, which keeps such runs on one
  // fixed seed.
  run.Args = {
      "-s",       run.DataFile,
      "-m",       IQTreeModelName(Info),
      "-T",       std::to_string(std::max(1, Info.NumberOfThreads)),
      "--seed",   std::to_string(Info.MyDistPack && Info.MyDistPack->RandSeed > 0 ? Info.MyDistPack->RandSeed : 1),
      "--prefix", run.Prefix,
      "-redo"};
  // A blank tree text adds no "-te", and IQ-TREE then searches for the tree itself; with "-te" it
  // keeps the given topology.
  if (!Trim(Info.MyUserNewickTree).empty()) {
    TTreeList tree;
    // The import matches leaves against the real names. Only then are they renamed to the ids, so
    // that the tree file agrees with the names in the data file.
    if (!tree.ImportFromNewick(Info.MyUserNewickTree, &run.Names) || tree.NoOfTrees() == 0)
      throw EZovaError("The user tree could not be read: " + tree.ErrorMsg);
    tree.SetOTUNames(ids);
    run.TreeFile = run.Folder.File("usertree.nwk");
    // The user's branch lengths are IQ-TREE's starting values.
    std::string error;
    if (!ReplaceFileText(run.TreeFile, tree.OutputNewickTree(0, tree.isBLen(), false, 0.0) + '\n', error))
      throw EZovaError("Cannot give the user tree to IQ-TREE 2. " + error);
    run.Args.push_back("-te");
    run.Args.push_back(run.TreeFile);
  }
  return run;
}

TIQTreeResults ReadIQTreeResults(const TIQTreeRun& Run) {
  // Builds the exception without throwing it, so each caller writes "throw fail(...)" and all
  // messages share one opening.
  auto fail = [](const std::string& Why) {
    return EZovaError("IQ-TREE 2 finished but its results could not be read: " + Why);
  };
  TIQTreeResults r;
  std::ifstream treeFile(Run.Prefix + ".treefile");
  std::string newick;
  // Takes the first line of the file as the tree; a missing file, an empty file and a blank first
  // line are treated alike.
  if (!treeFile || !std::getline(treeFile, newick) || Trim(newick).empty())
    throw fail("no tree in " + Run.Prefix + ".treefile");
  TStringList ids;
  for (int32_t i = 0; i < Run.Names.Count(); ++i) ids.Add(TaxonId(i));
  r.Trees = std::make_unique<TTreeList>();
  // Demands exactly one tree with every taxon of the run. A leaf "T3" gets index 2 through ids,
  // which is what makes the renaming below give it Names[2].
  if (!r.Trees->ImportFromNewick(newick, &ids) || r.Trees->NoOfTrees() != 1 || r.Trees->NoOfOTUs() != Run.Names.Count())
    throw fail("the tree in " + Run.Prefix + ".treefile does not hold the taxa of the run");
  r.Trees->SetOTUNames(Run.Names);
  std::ifstream report(Run.Prefix + ".iqtree");
  if (!report) throw fail("no report " + Run.Prefix + ".iqtree");
  std::string line;
  bool haveLnL = false;
  while (std::getline(report, line)) {
    r.Report.Add(line);
    const std::string lnl = "Log-likelihood of the tree:";
    // rfind with position 0 tests whether the line starts with the label. The rest of the line,
    // say "-1234.5678 (s.e. 12.3)", is cut at its first space, position 10, leaving "-1234.5678";
    // without a space the whole text is taken. If the number does not parse, haveLnL stays false
    // and a later line may still supply it.
    if (!haveLnL && line.rfind(lnl, 0) == 0) {
      std::string number = Trim(line.substr(lnl.size()));
      number = number.substr(0, number.find(' '));
      haveLnL = TryStrToFloat(number, r.LogLikelihood);
    }
    const std::string model = "Model of substitution:";
    if (r.Model.empty() && line.rfind(model, 0) == 0) r.Model = Trim(line.substr(model.size()));
  }
  // The likelihood is required, while a report without a model line just leaves Model empty.
  if (!haveLnL) throw fail("the report " + Run.Prefix + ".iqtree gives no log likelihood");
  return r;
}

void PrepareIQTreeResultTrees(const TAnalysisInfo& Info, TTreeList& Trees, std::optional<long double> LogLikelihood) {
  if (LogLikelihood) {
    Trees.ValueName = "LogL";
    for (int32_t t = 0; t < Trees.NoOfTrees(); ++t) Trees.Items(t)->SetValue(static_cast<double>(*LogLikelihood));
  }
  bool outgroup = false, ingroup = false;
  const int32_t n = std::min<int32_t>(Trees.NoOfOTUs(), static_cast<int32_t>(Info.MyUsedOtuInfos.size()));
  // Sets one of the two flags per taxon, so afterwards both are true only if the taxa are split.
  // If all or none are outgroup members there is nothing to root between, and the trees stay as
  // they came.
  for (int32_t i = 0; i < n; ++i) (Info.MyUsedOtuInfos[static_cast<size_t>(i)]->IsOutgroupMember ? outgroup : ingroup) = true;
  if (!outgroup || !ingroup) return;
  for (int32_t t = 0; t < Trees.NoOfTrees(); ++t) {
    TTreeData& tree = *Trees.Items(t);
    // The membership must be in the tree before the rooting call, which is given nothing but the
    // tree.
    for (int32_t i = 0; i < n; ++i) tree.SetIsOutgroupMember(i, Info.MyUsedOtuInfos[static_cast<size_t>(i)]->IsOutgroupMember);
    RootTreeDataOnOutgroup(tree);
  }
  Trees.SetIsRooted(true);
}

int32_t RunIQTree(const TIQTreeRun& Run, const std::function<void(const std::string&)>& OnLine,
                  const std::function<bool()>& ShouldStop) {
  // The one road of IQ-TREE runs: the link, here with the launcher's own arguments.
  std::unique_ptr<TIQTreeLink> link = TIQTreeLink::CreateInFolder(Run.Folder.Path());
  link->SetExplicitArgs(Run.Args);
  if (OnLine) link->FOnNewLine = OnLine;
  link->FOnPollCancel = ShouldStop;
  link->RunAppLink();
  // A negative code with a message means the link itself failed, and that message is thrown. Other
  // codes go back to the caller: a 2 is returned, and IQTreeDone reports it with the last output
  // lines.
  if (link->ExitCode() < 0 && !link->Messages().IsEmpty()) throw EZovaError(link->Messages().Get(0));
  return link->ExitCode();
}

void ProcessSeqIQTreeCommand(TDistTreeDlgOption Kind, TProcessPack& Pack) {
  // The guard holds the descriptor until Release, so each early return and each exception before
  // that leaves the clean-up to it.
  TLaunchGuard Run(NewLaunchDescriptor(Kind, &Pack));
  try {
    TAnalysisInfo& Info = Run.Info();
    if (!Run.GetAnalysisOptions(Kind, Pack)) return;
    TRuntimeProgress* Progress = Run.Progress();
    if (TreePackHas(Info, ttUserTree) &&
        !Info.GetUserTreeInput(Kind, Info.UserTreeFile, Progress, nullptr, ttNJ, false))
      return;
    if (!D_InputSeqData) throw EZovaError("This analysis requires sequence data.");
    Progress->Show();
    Progress->AddRunStatusInfo("Status", "Preparing data");
    {
      // The block ends the preparation, and with it the prepared data object, before the checks
      // and the launch begin.
      TDataPreparation preparation(Info, Progress);
      Info.GetSeqStrings().Clear();
      Info.SiteNumbers = PrepareDataForMLAnalysis(preparation.Data(), &Info, false);
    }
    CheckCommonSites(Info);
    if (Info.NoOfSeqs < 3)
      RaiseErrorMessage(HC_NotEnoughTaxa, "At least three sequences are needed for likelihood analysis");
    if (TreePackHas(Info, ttBootstrap) && Info.NoOfSeqs < 4)
      RaiseErrorMessage(HC_NotEnoughTaxa, "At least four taxa are needed for bootstrapping.");
    // Looked up before the run folder is made, so a missing program leaves no files behind.
    if (FindExecutable(IQTreeProgram()).empty()) throw EZovaError(MsgIQTreeMissing);
    // The last part "run" is dropped by parent_path; the result is the "runs" folder in which each
    // run gets its own folder.
    const std::string parent =
        std::filesystem::path(GetPrivateOutputFile("Private/IQTree/runs/run")).parent_path().string();
    TIQTreeRun files = PrepareIQTreeRun(Info, parent);
    Progress->SetHasCmdLineOutput(true);
    Progress->DisplayCommandLineTab();
    Progress->UpdateRunStatusInfo("Status", "Running IQ-TREE 2");
    // IQ-TREE tells no share of its work: the gauge says it runs, not the
    // preparation's 100 %.
    Progress->SetMarqueeMode(true);
    // This joined text is for display; the process itself gets the separate strings of Args.
    std::string command = IQTreeProgram();
    for (const std::string& a : files.Args) command += " " + a;
    Progress->AddCommandLine(command);
    // The run stays with the completion handler while IQ-TREE works.
    struct THeldRun {
      std::unique_ptr<TAnalysisInfo> Info;
    };
    // Shared because OnTerminate needs a copyable callable, and a lambda that captured the
    // unique_ptr itself could not be copied.
    auto held = std::make_shared<THeldRun>();
    auto thread = std::make_unique<TIQTreeRunThread>(std::move(files), Progress);
    thread->OnTerminate = [held](TZOVAThread* Sender) {
      if (auto* t = dynamic_cast<TIQTreeRunThread*>(Sender))
        IQTreeDone(*t, std::move(held->Info));
      else
        ReleaseRun(std::move(held->Info));
    };
    thread->FreeOnTerminate = true;
    Progress->SetThread(thread.get());
    // Done as late as possible: until here an exception finds the descriptor still with the guard,
    // afterwards the completion handler owns it.
    held->Info = Run.Release();
    // The unique_ptr gives up the thread before it starts, as FreeOnTerminate makes the thread
    // delete itself.
    thread.release()->Start();
  } catch (const std::exception& E) {
    Run.ReportException(E);
  }
}

// ---- VIMP ----

bool ValidateVIMPData(const TStringList& Sequences, std::string& Message) {
  Message.clear();
  for (int32_t i = 0; i < Sequences.Count(); ++i) {
    // Lower-case bases pass because the line is raised first. The message therefore names the
    // raised character: "ATg?" reports G. An empty line has nothing to check and passes.
    const std::string line = UpperCase(Sequences.Get(i));
    for (char c : line)
      if (c != '?' && c != 'A' && c != 'T') {
        Message = fmt::format(
            "invalid character {} found in VIMP sequence data. Only \"A\", \"T\", and \"?\" are allowed", c);
        return false;
      }
  }
  return true;
}

void ProcessSeqMLVIMPCommand(TDistTreeDlgOption Kind, TProcessPack& Pack) { RunVimpCommand(Kind, Pack); }

}  // namespace zova

/*
 * Carries an IQ-TREE run of the wizard from the analysis options to its results. The options step
 * yields a descriptor with prepared sequences, from which a link is built that holds the run's
 * files, and the launch step adds the checked arguments and starts a worker thread. When the
 * worker ends, its link is taken back and the handler shows a tree, a report or the reason for
 * failure. Descriptor and link are passed on by unique_ptr, so each has one owner at a time. The
 * taxa are called T1, T2 and so on in the run's files, in the order of the descriptor's names.
 */
#include "launch/iqtree_wizard_run.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "analysis/analysis_info.h"
#include "analysis/analysis_prefs.h"
#include "analysis/analysis_summary.h"
#include "analysis/process_pack.h"
#include "analysis/progress/runtime_progress.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/number_format.h"
#include "common/private_files.h"
#include "common/string_utils.h"
#include "common/zova_switches.h"
#include "common/zova_thread.h"
#include "data/data_subsets.h"
#include "data/input_seq_data.h"
#include "launch/iqtree_launcher.h"
#include "launch/launch_data.h"
#include "launch/launch_support.h"
#include "launch/ml_launch_support.h"
#include "platform/dialogs.h"
#include "platform/file_dialogs.h"
#include "platform/replace_file.h"
#include "platform/result_display.h"
#include "trees/tree_list.h"

namespace zova {

namespace fs = std::filesystem;

namespace {

// RunNames(3) gives T1, T2, T3. The data file, the user tree and the returned tree all depend on
// this same numbering.
TStringList RunNames(int32_t Count) {
  TStringList ids;
  for (int32_t i = 0; i < Count; ++i) ids.Add("T" + std::to_string(i + 1));
  return ids;
}

// parent_path drops the final "run", which is there so that the path has a file part to drop.
std::string RunParentFolder() {
  return fs::path(GetPrivateOutputFile("Private/IQTree/runs/run")).parent_path().string();
}

// The message for a run that did not succeed, by the link's result code.
std::string FailureMessage(const TIQTreeLink& Link, const std::string& ThreadLog) {
  switch (Link.ErrorCode()) {
    // Called only for failed runs, so noError means the link found no cause, and the thread's own
    // log is quoted as the remaining clue.
    case noError:
      return "Error: IQ-TREE2 analysis failed with an unknown error - " + ThreadLog;
    case noOutput:
      return "Error: IQ-TREE2 application did not produce any output!";
    case notFinished:
      return "Error: IQ-TREE2 Log file did not end properly, suggesting an unhandled exception.";
    case notEnoughMemory:
      return "Error: Computer reported lack of enough memory (RAM). Try freeing up memory by closing other programs "
             "and starting over.";
    case notEnoughMemorySpecified:
      return "Error. IQ-TREE2 needs more memory than you specified. You can try to re-run the analysis and specify a "
             "higher value for max memory (MB)";
    case noLogFile:
      return "Error: No IQ-TREE2 log file was found.";
    case FatalException:
      return "Error: IQ-TREE2 has encountered a Fatal Exception.";
    default:
      return "Error: IQ-TREE2 ended without a result - " + ThreadLog;
  }
}

// A failed run leaves a log that explains what was asked and answered.
void WriteFailureLog(const TIQTreeLink& Link) {
  // A log that already exists is left alone, since it tells more than this substitute. After this
  // call the handler can load the file in either case.
  if (fs::exists(Link.RunLogFile())) return;
  std::ofstream log(Link.RunLogFile());
  log << "IQ-TREE2 did not produce a result. This usually means that incompatible options were selected and IQ-TREE2 "
         "aborted the analysis. Please review the options chosen and make any necessary changes.\n"
      << "The command-line given to IQ-TREE2 was:\n\t" << Link.CommandLine() << "\n";
  if (!Link.RunLog().IsEmpty()) {
    log << "IQ-TREE2 standard out was:\n";
    for (int32_t i = 0; i < Link.RunLog().Count(); ++i) log << "\t" << Link.RunLog().Get(i) << "\n";
  }
}

// Info comes by reference because the caller still passes whatever it holds to ReleaseRun, also
// when this throws.
void ShowTreeSearchResult(TIQTreeLink& Link, std::unique_ptr<TAnalysisInfo>& Info) {
  std::string newick;
  std::ifstream in(Link.TreeFile());
  // Reads the first line only; a missing file and a blank line give the same error.
  if (!std::getline(in, newick) || Trim(newick).empty()) throw EZovaError("IQ-TREE2 Error - results file not created");
  // The tree keeps IQ-TREE's name as a Newick file of the run.
  const std::string nwk = fs::path(Link.TreeFile()).replace_extension(".nwk").string();
  // A failed rename throws, so the link is told the new name only once the file really bears it.
  fs::rename(Link.TreeFile(), nwk);
  Link.SetTreeFile(nwk);
  const TStringList ids = RunNames(Link.TaxonNames.Count());
  auto trees = std::make_unique<TTreeList>();
  // Reading against the ids gives leaf "T2" index 1, and the renaming below then gives it
  // TaxonNames[1]. The count check refuses a tree that lacks some of the taxa.
  if (!trees->ImportFromNewick(newick, &ids) || trees->NoOfOTUs() != Link.TaxonNames.Count())
    throw EZovaError("IQ-TREE2 finished but its tree does not hold the taxa of the run");
  trees->SetOTUNames(Link.TaxonNames);
  // The report's "-1234.5678 (s.e. 12.3)": its first number.
  std::optional<long double> lnL;
  const TStringList words = SplitOnWhiteSpace(Link.LogLikelihoodStr());
  // If the first word is no number, lnL stays empty: the tree is still shown, but without a
  // likelihood as its value.
  if (long double v = 0; words.Count() > 0 && TryStrToFloat(words.Get(0), v)) lnL = v;
  PrepareIQTreeResultTrees(*Info, *trees, lnL);
  if (Info->AnalysisSummary) {
    // The summary keeps the full text with its standard error, unlike the tree value, which is the
    // bare number.
    Info->AnalysisSummary->AddCalculatedValue("Log Likelihood", Link.LogLikelihoodStr());
    Info->AnalysisSummary->AddCalculatedValue("IQ-TREE Analysis", Link.AnalysisTypeStr());
  }
  Info->SetMyOriTreeList(std::move(trees));
  Link.SetHasTreeViewer(true);
  // Must come before the window opens, because the window looks up the run by this descriptor.
  RememberIQTreeResultInfo(Info.get(), Link.Id());
  // The window finds the run's results menu through the descriptor.
  ResultDisplay().ShowIQTreeResult(Info);
}

void IQTreeThreadFinished(TIQTreeLinkThread& T, std::unique_ptr<TAnalysisInfo> Info) {
  // Info may be null here. The progress window drops its thread pointer before the thread frees
  // itself.
  if (IRuntimeProgress* p = Info ? Info->GetARP() : nullptr) {
    p->SetThread(nullptr);
    p->Hide();
  }
  // Taken off the thread at once, so that the link and its files can outlive it when the results
  // are offered at the end.
  std::unique_ptr<TIQTreeLink> link = T.ReleaseLink();
  try {
    if (!link) throw EZovaError("IQ-TREE2 ended without its link");
    // A stop can show in the exit code or in the thread's flag. Either one is handled before
    // IsSuccess, so that a stopped run is not reported as failed and gets no failure log.
    if (link->ExitCode() == AppLinkStoppedExitCode || T.Cancelled()) {
      Dialogs().ShowMessage(MsgIQTreeCancelled);
      ReleaseRun(std::move(Info));
      return;
    }
    if (!T.IsSuccess) {
      // Written first, because the log is loaded from that file just below.
      WriteFailureLog(*link);
      const std::string msg = FailureMessage(*link, T.MessagesLogText());
      TStringList log;
      log.LoadFromFile(link->RunLogFile());
      ResultDisplay().ShowTextPage(log.ToVector(), "IQ-TREE2 Run Log");
      // Thrown after the log page is shown, so the common handler below displays the cause as a
      // dialog.
      throw EZovaError(msg);
    }
    // A run that does not search for a tree has the report as its result, so the report file must
    // exist; a tree search opens a tree window instead.
    if (link->FIsTreeSearch) {
      ShowTreeSearchResult(*link, Info);
    } else {
      if (!fs::exists(link->ReportFile())) throw EZovaError("IQ-TREE2 Error - results file not created");
      ResultDisplay().ShowTextPage(link->Report().ToVector(), "IQ-TREE2 Analysis Summary");
    }
    // Comes last because it gives the link away. An error before this point leaves it in the local
    // pointer, which destroys it on return.
    OfferIQTreeResults(std::move(link));
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(UserErrorText(e, "Could not show the IQ-TREE 2 results"));
  }
  ReleaseRun(std::move(Info));
}

// Whole codons of the coding sites, as nucleotides: IQ-TREE reads them as
// codons through the run's partition file.
void PrepareIQTreeCodons(TD_InputSeqData& Data, TAnalysisInfo& Info) {
  if (!Data.GetIsCoding()) throw EZovaError(MsgIQTreeCodonsNeedCoding);
  // All three positions are switched on whatever the user had chosen, since a codon with a
  // position left out could not be read as a codon. This changes the descriptor's own options.
  for (dsoDataSubsetOption o : {dsoUse1stPos, dsoUse2ndPos, dsoUse3rdPos}) Info.SubsetOptions.Include(o);
  TSeqRowList rows;
  Info.SiteNumbers =
      PrepareDataForCodonOmegaAnalysis(Data, Info.SubsetOptions, rows, Info.MyUsedOtuInfos, Info.NoOfSeqs,
                                       Info.NoOfSites, Info.MyLabelsUsed, Info.SiteCoverage());
  // NoOfSites counts nucleotides here, so fewer than 3 means not even one whole codon is left.
  if (Info.NoOfSites < 3) throw EZovaError(MsgIQTreeNeedsSites);
  TStringList& seqs = Info.GetSeqStrings();
  seqs.Reserve(rows.Count());
  // The rows are raw buffers; their length is taken from NoOfSites and not from a terminator.
  for (int32_t t = 0; t < rows.Count(); ++t)
    seqs.Add(std::string(reinterpret_cast<const char*>(rows[t]), static_cast<size_t>(Info.NoOfSites)));
}

}  // namespace

std::string IQTreeDataWordOf(const TAnalysisInfo& Info) {
  // The choice as the descriptor kept it once the preferences closed (the
  // dialog's own rows are gone by then); the data's kind from the dialog,
  // which knows it also in prototyper mode, where the packs stay empty.
  const TAnalysisPrefs* prefs = Info.Prefs();
  // The stored setting wins; the pick list is asked only if the setting is absent.
  const std::string type = Info.HasSetting("Substitutions Type") ? Info.GetStringSetting("Substitutions Type")
                                                                 : Info.GetPickListSettingValue("Substitutions Type");
  return IQTreeDataWord(type, prefs ? prefs->GetIsAmino() : Info.isAminoAcid());
}

// Decides between codon and ordinary preparation, and later the data type of the link. Both go
// through this one test so that they cannot disagree.
bool IQTreeRunsOnCodons(const TAnalysisInfo& Info) { return IQTreeDataWordOf(Info) == "CODON"; }

void SaveIQTreeZaoFile(const TAnalysisInfo& Info, const TStringList& ShortArgs) {
  try {
    TAnalysisPrefs* prefs = Info.Prefs();
    // Thrown to reach the handler at the end of this function, so a save that fails ends in a
    // message and not in an exception for the caller.
    if (!prefs) throw EZovaError("the analysis preferences are not available");
    std::string file;
    // The preferences decide on title, name and folder and call this back to ask the user, which
    // keeps the file dialog out of them.
    const auto choose = [](const std::string& Title, const std::string& FileName, const std::string& Filter,
                           const std::string& InitialDir) {
      TFileDialogOptions o;
      o.Title = Title;
      o.FileName = FileName;
      o.Filter = Filter;
      o.InitialDir = InitialDir;
      o.DefaultExt = "zao";
      return FileDialogs().SaveFileName(o);
    };
    // False means no location was obtained, and nothing is written.
    if (!prefs->GetZaoFileSaveLocation(file, choose)) return;
    TStringList lines = prefs->GenerateZaoFile();
    // The IQ-TREE arguments follow the analysis settings under a heading of their own, so the two
    // parts can be told apart in the file.
    lines.Add(IQTreeOptionsSection);
    lines.AddStrings(ShortArgs);
    lines.SaveToFile(file);
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("Application error when saving zao file: ") + UserErrorText(e));
  }
}

// Returns the message of the first check that fails, or an empty string if the data will do. The
// null check must stay first, as the others read the data: 2 taxa give the message about three
// sequences, whatever the sites are.
std::string CheckIQTreeData() {
  if (!D_InputSeqData) return "IQ-TREE2 requires sequence data.";
  if (D_InputSeqData->GetNoOfTaxa() < 3) return MsgIQTreeNeedsThreeSeqs;
  if (D_InputSeqData->GetCharDataLength() < 1) return MsgIQTreeNeedsSites;
  if (!D_InputSeqData->GetIsNuc() && !D_InputSeqData->GetIsAmino()) return MsgIQTreeNeedsNucOrAmino;
  return {};
}

std::string ReadIQTreeUserTree(const std::string& FileName) {
  TTreeList trees;
  // The parsed tree serves as a test that the file can be read. What is returned is the file's own
  // text, trimmed; whether its taxa fit the data is checked in CreateIQTreeWizardLink.
  if (!trees.ImportFromNewickFile(FileName) || trees.NoOfTrees() < 1)
    throw EZovaError("Failed to load tree: " + (trees.ErrorMsg.empty() ? FileName : trees.ErrorMsg));
  std::string newick;
  std::ifstream in(FileName);
  std::stringstream s;
  s << in.rdbuf();
  newick = Trim(s.str());
  return newick;
}

// Null means that the user did not accept the options, while unusable data raise an exception. A
// descriptor that is returned holds the prepared sequences, except in prototyper mode.
std::unique_ptr<TAnalysisInfo> GetIQTreeAnalysisOptions(TDistTreeDlgOption Kind, TProcessPack& Pack) {
  TLaunchGuard Run(NewLaunchDescriptor(Kind, &Pack));
  if (IsPrototyper) {
    // The options go to an options file with the IQ-TREE settings: the
    // dialog stores them and hands on to those settings; no data to prepare.
    const bool accepted = Run.Info().GetZovaAndAppLinkerOptions(Kind);
    if (TAnalysisPrefs* prefs = Run.Info().Prefs()) {
      // Kept as a run keeps them, so the IQ-TREE settings fit the chosen
      // substitution type (the dialog's rows do not outlast it).
      Run.Info().ClearAnalysisSettings();
      if (accepted) prefs->TransferSettings(Run.Info().AnalysisSettings);
    }
    return accepted ? Run.Release() : nullptr;
  }
  if (!Run.GetAnalysisOptions(Kind, Pack)) return nullptr;
  TAnalysisInfo& Info = Run.Info();
  if (!D_InputSeqData) throw EZovaError("This analysis requires sequence data.");
  {
    TDataPreparation preparation(Info, Run.Progress());
    // Emptied first because the codon preparation appends its rows to whatever is there.
    Info.GetSeqStrings().Clear();
    if (IQTreeRunsOnCodons(Info))
      PrepareIQTreeCodons(preparation.Data(), Info);
    else
      Info.SiteNumbers = PrepareDataForMLAnalysis(preparation.Data(), &Info, false);
  }
  // Counted again from the sequences that were really prepared, since the run writes exactly
  // these.
  Info.NoOfSeqs = Info.GetSeqStrings().Count();
  if (Info.NoOfSeqs < 3) throw EZovaError(MsgIQTreeNeedsThreeSeqs);
  if (Info.NoOfSites < 1) throw EZovaError(MsgIQTreeNeedsSites);
  return Run.Release();
}

std::unique_ptr<TIQTreeLink> CreateIQTreeWizardLink(const TAnalysisInfo& Info, const std::string& UserTreeNewick,
                                                    bool TreeSearch) {
  auto link = std::make_unique<TIQTreeLink>(RunParentFolder());
  link->FIsTreeSearch = TreeSearch;
  link->TaxonNames.Assign(Info.MyOtuNames);
  // Exactly one of the three types ends up true. Codons win over protein, and what is neither is
  // DNA: amino acid data without the codon choice give false, true, false.
  link->IscDNA = IQTreeRunsOnCodons(Info);
  link->IsProtein = !link->IscDNA && Info.isAminoAcid();
  link->SetDNA(!link->IsProtein && !link->IscDNA);
  const TStringList ids = RunNames(Info.MyOtuNames.Count());
  if (!Info.MySeqStrings) throw EZovaError("The data of the IQ-TREE2 run were not prepared");
  // Codon data go out as nucleotides, because IsProtein is false for them; the partition file
  // written at launch says how to read them.
  D_InputSeqData->WriteIQTreeInputToNexus(ids, *Info.MySeqStrings, link->IsProtein, link->InputNexusFile());
  if (!Trim(UserTreeNewick).empty()) {
    TTreeList tree;
    // Leaves are matched by the real names and renamed to the ids afterwards, so that the tree and
    // the data file speak of the same taxa.
    if (!tree.ImportFromNewick(UserTreeNewick, &Info.MyOtuNames) || tree.NoOfTrees() == 0)
      throw EZovaError("The tree does not match the data: " + tree.ErrorMsg);
    // Matching names are not enough: a tree of 8 taxa for an analysis of 10 is refused here,
    // before IQ-TREE sees it.
    if (tree.NoOfOTUs() != Info.MyOtuNames.Count())
      throw EZovaError("The tree does not match the data: it has " + std::to_string(tree.NoOfOTUs()) +
                       " taxa and the analysis " + std::to_string(Info.MyOtuNames.Count()));
    tree.SetOTUNames(ids);
    link->FUserTreeFile = link->Folder() + "usertree.nwk";
    // A cut tree would be IQ-TREE's start: a write the disk does not take stops the run.
    std::string error;
    if (!ReplaceFileText(link->FUserTreeFile, tree.OutputNewickTree(0, tree.isBLen(), false, 0.0) + '\n', error))
      throw EZovaError("Cannot give the user tree to IQ-TREE 2. " + error);
  }
  return link;
}

TIQTreeRowsContext IQTreeRowsContextOf(const TIQTreeLink& Link, const TAnalysisInfo& Info) {
  TIQTreeRowsContext c;
  c.TaxonNames = Info.MyOtuNames;
  c.UserTreeFile = Link.FUserTreeFile;
  c.AlignmentFile = Link.InputNexusFile();
  c.NumSeqs = Info.MyOtuNames.Count();
  c.Processors = GetNoOfProcessors();
  // Without sequence data the genetic code of the context keeps its initial value.
  if (D_InputSeqData) c.GeneticCode = D_InputSeqData->GetCodeName();
  return c;
}

// Takes over link and descriptor. If a step before the start throws, they are destroyed with the
// local owners and the caller gets the exception.
void LaunchIQTreeWizardRun(std::unique_ptr<TIQTreeLink> Link, std::unique_ptr<TAnalysisInfo> Info,
                           const TStringList& ShortArgs) {
  std::string missing;
  if (!ExtractIQTreeFiles(missing)) throw EZovaError(missing);
  TStringList args;
  // Keeps only options with a value: "-m=GTR" stays, while "-m=", "-m= " and a line without "="
  // are dropped. IQ-TREE thus never gets an option whose value was left blank.
  for (int32_t i = 0; i < ShortArgs.Count(); ++i) {
    const std::string& line = ShortArgs.Get(i);
    const size_t eq = line.find('=');
    if (eq != std::string::npos && !Trim(line.substr(eq + 1)).empty()) args.Add(line);
  }
  if (Link->IscDNA) {
    // The genetic code reaches IQ-TREE through the partition file.
    const std::string code = Trim(args.Values("-code-table"));
    if (code.empty()) throw EZovaError("Codon models need a genetic code table");
    std::string error;
    if (!WriteIQTreePartitionsFile(Link->PartitionsFile(), code, Info->NoOfSites, error))
      throw EZovaError("Unable to write the partition file of the IQ-TREE2 run. " + error);
  }
  // Options and program path must be set now, as the link moves into the thread a few lines
  // further down.
  Link->SetOptions(args);
  Link->SetExecutablePath(IQTreeProgram());
  // May be null, in which case the run goes on without a window and without these callbacks.
  TRuntimeProgress* progress = LaunchProgress(*Info);
  auto thread = std::make_unique<TIQTreeLinkThread>(std::move(Link));
  if (progress) {
    progress->SetHasCmdLineOutput(true);
    progress->DisplayCommandLineTab();
    // IQ-TREE tells no share of its work: the gauge says it runs, not the
    // preparation's 100 %.
    progress->SetMarqueeMode(true);
    // The callbacks hold a plain pointer to the progress object; the descriptor it came from stays
    // with the completion handler until the worker has ended.
    thread->RunStatusProc = [progress](const std::string& N, const std::string& V) {
      progress->UpdateRunStatusInfo(N, V);
    };
    thread->UpdateProgressProc = [progress](int32_t P) { progress->UpdatePercentProgress(P); };
    thread->NewLineProc = [progress](const std::string& L) { progress->AddCommandLine(L); };
    // The line itself reaches the window through NewLineProc.
    thread->NewLineCheckCancelProc = [progress](const std::string&) { return progress->GetUserCancelled(); };
    progress->SetThread(thread.get());
    progress->Show();
  }
  struct THeld {
    std::unique_ptr<TAnalysisInfo> Info;
  };
  // OnTerminate must be copyable, which a captured unique_ptr would prevent; the shared holder
  // carries the descriptor instead.
  auto held = std::make_shared<THeld>();
  held->Info = std::move(Info);
  // Set before Start, because a short run could otherwise end before there is a handler.
  thread->OnTerminate = [held](TZOVAThread* Sender) {
    if (auto* t = dynamic_cast<TIQTreeLinkThread*>(Sender))
      IQTreeThreadFinished(*t, std::move(held->Info));
    else
      ReleaseRun(std::move(held->Info));
  };
  thread->FreeOnTerminate = true;
  // From here the thread deletes itself, so the local pointer has to give it up before it starts.
  thread.release()->Start();
}

}  // namespace zova

/*
 * Runs the evolutionary-probability calculation on a worker thread, from a user tree and an
 * alignment to one value per state and site. Execute fixes the order: move the focal sequence to
 * the front, fit or check the tree, prune it, evaluate the pruned trees by likelihood, prune a
 * timed tree the same way, and average the probabilities weighted by time. Index i means the same
 * pruned tree in FNamesLists, FPosteriorProbs, FTimedTrees and FUngappedTimes. Child threads do
 * the fitting while this one waits, and a stop travels as EAbort back to Execute. GetTextOutput
 * and GetXlOutput format the stored results.
 */
#include "mlanalysis/ep_thread.h"

#include <fmt/format.h>

#include <cmath>

#include "analysis/analysis_info.h"
#include "analysis/dist_pack.h"
#include "analysis/tree_pack.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/string_utils.h"
#include "data/data_services.h"
#include "mlanalysis/ml_tree_analyze_thread.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "platform/dialogs.h"
#include "results/caption_engine/legend_generator.h"
#include "table_writer/excel_write.h"
#include "trees/outgroup_rooting.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

// The holder is a local static, so it exists from the first call on, even one made while other
// statics are being initialised. It stays empty until SetEpTimeTreeMaker fills it.
TEpTimeTreeMaker& InstalledMaker() {
  static TEpTimeTreeMaker maker;
  return maker;
}

}  // namespace

// Returns the maker that was installed before, so a caller can put it back later.
TEpTimeTreeMaker SetEpTimeTreeMaker(TEpTimeTreeMaker Maker) {
  return std::exchange(InstalledMaker(), std::move(Maker));
}

TEpThread::TEpThread(std::unique_ptr<TAnalysisInfo> AnalysisInfo)
    : TZOVAThread(true), FAnalysisInfo(std::move(AnalysisInfo)) {
  FreeOnTerminate = true;
  TAnalysisInfo& info = *FAnalysisInfo;
  SetAnalysisInfo(&info, info.GetAnalysisSummary());
  // FOtuNames and FSeqs are private copies of the full alignment. CalculatePosteriorProbs leaves
  // the descriptor holding the names and sequences of a pruned tree, so the steps after it must
  // read these copies.
  FOtuNames.Assign(info.MyOtuNames);
  if (info.MySeqStrings) FSeqs.Assign(*info.MySeqStrings);
  // Remembered because each pruned tree overwrites NoOfSeqs in the descriptor; Execute restores it
  // from here.
  FNumOtus = info.MyOriTreeList ? info.MyOriTreeList->NoOfOTUs() : info.MyOtuNames.Count();
  FNumStates = info.isAminoAcid() ? 20 : 4;
  FKeepUserTreeTimes = info.KeepUserTreeTimes;
  FFocalSeq = info.GetEPFocalSequence();
  FFocalSeqName = info.EpFocalSequenceName;
}

TEpThread::~TEpThread() = default;

// ---- plumbing to the user-interface thread ----

void TEpThread::UpdateRunStatus(const std::string& Name, const std::string& Value) {
  if (RunStatusProc) Synchronize([&] { RunStatusProc(Name, Value); });
}

// The callback runs on the user-interface thread. A stop only sets the flag and calls Terminate,
// without throwing, so the caller must test FCancelled afterwards to leave its own work.
void TEpThread::DoCheckCancel(int32_t Progress) {
  if (!FCheckCancel) return;
  bool stop = false;
  Synchronize([&] { stop = FCheckCancel(Progress); });
  if (stop) {
    FCancelled.store(true);
    Terminate();
  }
}

void TEpThread::DoSubtaskCheckCancel(int32_t Progress, const std::string& Status) {
  if (!FSubtasksCheckCancel) return;
  bool stop = false;
  Synchronize([&] { stop = FSubtasksCheckCancel(Progress, Status); });
  if (stop) {
    FCancelled.store(true);
    Terminate();
  }
}

void TEpThread::HideProgress() {
  IRuntimeProgress* p = FAnalysisInfo ? FAnalysisInfo->GetARP() : nullptr;
  if (p) Synchronize([p] { p->Hide(); });
}

// ---- the run ----

void TEpThread::Execute() {
  ReturnValue = 1;
  StartExecute();
  try {
    UpdateRunStatus("Focal Sequence", FFocalSeqName);
    // This has to come before pruning and fitting, because the posterior step reads its
    // probabilities for taxon 0.
    if (CheckMoveFocalSeqToFirst())
      FMessages.Add("Focal sequence has been moved to the first position in the sequence alignment");
    TAnalysisInfo& info = *FAnalysisInfo;
    if (!info.MyOriTreeList || info.MyOriTreeList->NoOfTrees() == 0)
      throw EZovaError("EP calculation requires a user tree but none was given");
    // A clone, because the posterior step removes MyOriTreeList from the descriptor while
    // GenerateDiviZezos still needs the whole tree.
    FTree = info.MyOriTreeList->Items(0)->Clone();
    if (FKeepUserTreeTimes) {
      // Times supplied by the user are taken as they are, without a fit, so every tip has to lie
      // at the same distance from the root.
      if (!CheckIsUltrametric(*FTree))
        throw EZovaError("EP calculation failed because the provided tree with times is not ultrametric");
    } else {
      // Known before hours of fitting: without the engine there is no time tree.
      if (!InstalledMaker()) throw EZovaError(MsgEpTimeTreeMakerNotInstalled);
      ComputeBranchLengths();
      RootTreeDataOnOutgroup(*FTree);
    }
    IsSuccess = PruneTrees();
    if (!IsSuccess) throw EZovaError("failed to prune tree");
    // The list ends with a repeat of its last tree, which the likelihood
    // evaluations do not need.
    FPrunedNewick.Delete(FPrunedNewick.Count() - 1);
    // Both lists lose their last entry so that their indices still agree. FNamesLists keeps its
    // repeat, because ValidateNamesList compares it with the full set of lists from the timed
    // tree.
    FPrunedTrees.pop_back();
    CalculatePosteriorProbs();
    GenerateDiviZezos();
    if (IsSuccess) {
      FUngappedTimes = GetUngappedTimes();
      CalcNormalizedTimes();
      CalculateEPValues();
      ReturnValue = 0;
    }
    // The full count must be back before UpdateAnalysisSummary runs.
    info.NoOfSeqs = FNumOtus;
    HideProgress();
    EndExecute();
    UpdateAnalysisSummary();
  } catch (const EAbort&) {
    HideProgress();
    FCancelled.store(true);
    IsSuccess = false;
  } catch (const std::exception& e) {
    HideProgress();
    FMessages.Add(UserErrorText(e));
    IsSuccess = false;
  }
  // Also reached after an error or a stop, when the descriptor may still hold the smaller count of
  // a pruned tree.
  if (FAnalysisInfo) FAnalysisInfo->NoOfSeqs = FNumOtus;
}

// Gives true only when something was moved. An empty focal name or a focal sequence already in
// front changes nothing, and an unknown name ends the run.
bool TEpThread::CheckMoveFocalSeqToFirst() {
  if (FFocalSeqName.empty()) return false;
  const int32_t i = FOtuNames.IndexOf(FFocalSeqName);
  if (i < 0)
    throw EZovaError(
        fmt::format("the specified focal sequence ({}) was not found. Please check your inputs", FFocalSeqName));
  if (i == 0) return false;
  TAnalysisInfo& info = *FAnalysisInfo;
  TStringList outgroup;
  // The outgroup names are read now because the tree list holding them is replaced below.
  if (info.MyOriTreeList && info.MyOriTreeList->NoOfTrees() > 0) info.MyOriTreeList->GetOutgroupTaxaNames(0, outgroup);
  // A swap, not a shift: with the focal taxon D at position 3, A, B, C, D becomes D, B, C, A.
  // Every list that runs parallel to the names needs the same swap, or names would be paired with
  // other taxa's sequences.
  FOtuNames.Exchange(0, i);
  FSeqs.Exchange(0, i);
  info.MyOtuNames.Exchange(0, i);
  if (info.MySeqStrings && info.MySeqStrings->Count() > i) info.MySeqStrings->Exchange(0, i);
  if (static_cast<int32_t>(info.MyUsedOtuInfos.size()) > i)
    info.MyUsedOtuInfos.Swap(0, static_cast<size_t>(i));
  if (Trim(info.MyUserNewickTree).empty()) throw EZovaError("Application Error: missing newick string");
  auto list = std::make_unique<TTreeList>();
  // The tree list is built anew against the reordered names, and then gets the outgroup and its
  // rooting back.
  if (!list->ImportFromNewick(info.MyUserNewickTree, &FOtuNames))
    throw EZovaError("failed to import newick file: " + list->ErrorMsg);
  if (outgroup.Count() > 0) list->SetOutgroupMembers(outgroup);
  RootTreeDataOnOutgroup(*list->Items(0));
  info.SetMyOriTreeList(std::move(list));
  return true;
}

bool TEpThread::CheckIsUltrametric(const TTreeData& Tree) {
  TSimpleTreeDataAdapter a;
  a.SetTreeData(Tree, true, TStringList());
  return a.IsUltrametric();
}

// Fits branch lengths and model parameters on the whole tree and writes the result into FTree. The
// analyzer arrives through the shared descriptor, so the fit must have ended before it is read.
void TEpThread::ComputeBranchLengths() {
  if (FCancelled.load()) throw EAbort("user cancelled");
  UpdateRunStatus("EP thread", "computing branch lengths");
  TAnalysisInfo& info = *FAnalysisInfo;
  IRuntimeProgress* progress = info.GetARP();
  auto thread = std::make_unique<TMLTreeAnalyzeThread>(nullptr);
  thread->FreeOnTerminate = false;
  thread->ComputeDataCoverage = false;
  thread->DoOptimizeBLens = true;
  thread->DoOptimizeParams = true;
  thread->SetProgressDlg(progress);
  thread->ShowProgress = true;
  // The first tenth of the gauge; the pruned trees fill it up to 90.
  thread->SetProgressRange(0, 10);
  TStringList groups;
  groups.Assign(info.MyGpNames());
  // The thread gets only a pointer to this local list, so it must be waited for before the
  // function returns.
  thread->GroupNames = &groups;
  if (FSubtasksCheckCancel) thread->SubTaskCheckCancel = FSubtasksCheckCancel;
  if (progress) Synchronize([&] { progress->SetThread(thread.get()); });
  thread->Start();
  thread->WaitFor();
  if (progress) Synchronize([&] { progress->SetThread(this); });
  // A stopped fit stops the run: its lengths are not the model's.
  if (thread->Canceled() || Terminated()) {
    FCancelled.store(true);
    throw EAbort("user cancelled");
  }
  auto* analyzer = dynamic_cast<TMLTreeAnalyzer*>(info.MyMLAnalyzer.get());
  // A fit can end without an analyzer, so both the thread's own flag and the object are checked
  // before FTree is touched.
  if (!thread->IsSuccess || !analyzer)
    throw EZovaError("The branch lengths of the EP tree could not be fitted: " + Trim(thread->GetLogText()));
  // The fitted tree, as the likelihood tree holds it (its root may lie
  // elsewhere; the caller roots it on the outgroup again).
  FTree->SetIsBLen(true);
  analyzer->GetTreeData(*FTree);
  // The lengths are now in FTree, so the whole-tree analyzer is released before the pruned trees
  // are fitted.
  info.MyMLAnalyzer.reset();
}

bool TEpThread::PruneTrees() {
  UpdateRunStatus("EP thread", "Pruning trees");
  TAnalysisInfo& info = *FAnalysisInfo;
  // Rootedness is asked of the descriptor's tree list, so this step must run before
  // CalculatePosteriorProbs, which drops that list.
  if (!info.MyOriTreeList->isRooted())
    throw EZovaError("EP calculation requires a rooted tree but the input tree is not rooted");
  FAdapter.SetTreeData(*FTree, true, info.MyOriTreeList->OTUNameList());
  FPrunedNewick.Clear();
  FNamesLists.clear();
  // One call fills three parallel lists: trees, Newick texts and taxon names. Entry 0 of the names
  // later serves as the full list in which sequence positions are looked up.
  FPrunedTrees = FAdapter.GetPrunedEpTreeList(FFocalSeqName, FPrunedNewick, FNamesLists);
  return !FPrunedTrees.empty();
}

void TEpThread::CalculatePosteriorProbs() {
  UpdateRunStatus("EP thread", "Calculating posterior probabilities");
  TAnalysisInfo& info = *FAnalysisInfo;
  auto thread = std::make_unique<TCalcPosteriorProbsThread>(info, FPrunedNewick, FNamesLists, FSeqs);
  thread->FreeOnTerminate = false;
  // A fitted tree has already used the gauge from 0 to 10; with the user's times there was no fit,
  // so the pruned trees start at 0.
  thread->ProgressFrom = FKeepUserTreeTimes ? 0 : 10;
  thread->ProgressTo = 90;
  thread->RunStatusProc = RunStatusProc;
  if (FSubtasksCheckCancel) thread->SetSubTaskCheckCancel(FSubtasksCheckCancel);
  IRuntimeProgress* progress = info.GetARP();
  if (progress) Synchronize([&] { progress->SetThread(thread.get()); });
  thread->Start();
  const int32_t code = thread->WaitFor();
  if (progress) Synchronize([&] { progress->SetThread(this); });
  if (thread->Cancelled() || Terminated()) {
    FCancelled.store(true);
    throw EAbort("user cancelled");
  }
  if (code != 0) {
    // The child's messages are copied before it is destroyed, and the exception below adds the
    // failure code after them.
    for (int32_t k = 0; k < thread->Messages().Count(); ++k) FMessages.Add(thread->Messages().Get(k));
    throw EZovaError(fmt::format("TCalcPosteriorProbsThread returned failure status: {}", code));
  }
  FPosteriorProbs = std::move(thread->PosteriorProbs());
  info.MyMLAnalyzer.reset();
  DoCheckCancel(90);
  if (FCancelled.load()) throw EAbort("user cancelled");
}

// Makes the timed counterparts of the pruned trees. The whole tree, either with the user's times
// or converted by the installed maker, is pruned by the same routine and focal name as in
// PruneTrees, which is what lets the two sets be paired by index.
void TEpThread::GenerateDiviZezos() {
  UpdateRunStatus("EP thread", "Generating divizezos");
  TAnalysisInfo& info = *FAnalysisInfo;
  std::unique_ptr<TTreeData> timeTree;
  if (FKeepUserTreeTimes) {
    timeTree = FTree->Clone();
  } else {
    if (!InstalledMaker()) throw EZovaError(MsgEpTimeTreeMakerNotInstalled);
    timeTree = InstalledMaker()(*FTree, info.MaxRateRatio);
    if (!timeTree) throw EZovaError("The time tree of the EP calculation could not be made");
  }
  // Taken before pruning: the outputs divide each site's time span by this total.
  FWholeTimeSpan = timeTree->GetSBL();
  TSimpleTreeDataAdapter adapter;
  adapter.SetTreeData(*timeTree, true, FOtuNames);
  TStringList newick;
  std::vector<std::unique_ptr<TStringList>> names;
  FTimedTrees = adapter.GetPrunedEpTreeList(FFocalSeqName, newick, names);
  // Time tree i goes with pruned tree i: different taxa would mix the trees up.
  std::string message;
  if (!ValidateNamesList(FNamesLists, names, message))
    throw EZovaError("The time tree does not match the pruned trees: " + message);
}

// Compares names by position, so the same taxa in another order also fail: A, B, C against A, C, B
// stops at the second name. Message describes the first difference found.
bool TEpThread::ValidateNamesList(const std::vector<std::unique_ptr<TStringList>>& First,
                                  const std::vector<std::unique_ptr<TStringList>>& Second, std::string& Message) {
  Message.clear();
  if (First.size() != Second.size()) {
    Message = fmt::format("unequal number of name lists - {} versus {}", First.size(), Second.size());
    return false;
  }
  for (size_t i = 0; i < First.size(); ++i) {
    const TStringList& a = *First[i];
    const TStringList& b = *Second[i];
    if (a.Count() != b.Count()) {
      Message = fmt::format("names lists have unequal counts - {} versus {}", a.Count(), b.Count());
      return false;
    }
    for (int32_t k = 0; k < a.Count(); ++k)
      if (a.Get(k) != b.Get(k)) {
        Message = "mismatched names: \"" + a.Get(k) + "\" versus \"" + b.Get(k) + "\"";
        return false;
      }
  }
  return true;
}

// Gives, as [tree][site], the total branch length left in each timed tree once the taxa with a gap
// at that site are removed. Only '-' counts as a gap, and a sequence that ends before the site
// counts as having none.
T2DExtArray TEpThread::GetUngappedTimes() {
  UpdateRunStatus("EP thread", "Getting ungapped times");
  const size_t sites = FSeqs.Count() > 0 ? FSeqs.Get(0).size() : 0;
  const size_t trees = FTimedTrees.size();
  T2DExtArray result(trees, std::vector<long double>(sites, 0.0L));
  const TStringList& all = *FNamesLists[0];
  for (size_t i = 0; i < trees; ++i) {
    DoSubtaskCheckCancel(static_cast<int32_t>(std::lround(100.0 * static_cast<double>(i) / trees)),
                         "Getting ungapped times");
    if (FCancelled.load()) throw EAbort("user cancelled");
    const TStringList& names = *FNamesLists[i];
    std::vector<const std::string*> seqs;
    for (int32_t k = 0; k < names.Count(); ++k) seqs.push_back(&FSeqs.Get(all.IndexOf(names.Get(k))));
    const long double whole = FTimedTrees[i]->GetSBL();
    std::string lastKey;
    long double lastValue = 0;
    TStringList gaps;
    for (size_t s = 0; s < sites; ++s) {
      gaps.Clear();
      std::string key;
      for (size_t k = 0; k < seqs.size(); ++k)
        if (s < seqs[k]->size() && (*seqs[k])[s] == '-') {
          gaps.Add(names.Get(static_cast<int32_t>(k)));
          // The line break keeps neighbouring names apart, so the gapped taxa "A" and "B" do not
          // give the same key as a single taxon "AB".
          key += names.Get(static_cast<int32_t>(k)) + '\n';
        }
      if (gaps.Count() == 0) {
        result[i][s] = whole;
        continue;
      }
      // Pruning is costly and neighbouring sites often share their gaps, so the last pattern's
      // value is reused. Gap-free sites skip this test and leave it in place: for the gaps B, B,
      // none, B the tree is pruned once. lastKey starts empty and a key here never is, so the
      // first gapped site is computed.
      if (key != lastKey) {
        lastKey = key;
        lastValue = GetUngappedTime(*FTimedTrees[i], names, gaps);
      }
      result[i][s] = lastValue;
    }
  }
  return result;
}

long double TEpThread::GetUngappedTime(const TTreeData& Tree, const TStringList& Names, const TStringList& Gaps) {
  // Fewer than two remaining taxa have no branch between them: 5 names with 4 gaps leave 1 taxon
  // and a time of 0.
  if (Names.Count() - Gaps.Count() < 2) return 0;
  if (Gaps.Count() == 0) return Tree.GetSBL();
  // Each gap pattern starts from a newly loaded adapter, so removals do not add up from site to
  // site.
  TSimpleTreeDataAdapter a;
  a.SetTreeData(Tree, true, Names);
  a.RemoveLeafNodes(Gaps);
  return a.SumOfBlens();
}

void TEpThread::CalcNormalizedTimes() {
  UpdateRunStatus("EP thread", "Normalizing times");
  const size_t sites = FSeqs.Count() > 0 ? FSeqs.Get(0).size() : 0;
  // The indices turn round here, from [tree][site] to [site][tree], so that one site's weights lie
  // together.
  FNormalizedTimes.assign(sites, std::vector<long double>(FUngappedTimes.size(), 0.0L));
  for (size_t s = 0; s < sites; ++s) {
    long double total = 0;
    for (size_t i = 0; i < FUngappedTimes.size(); ++i) {
      FNormalizedTimes[s][i] = FUngappedTimes[i][s];
      total += FUngappedTimes[i][s];
    }
    // Scales the weights of a site to a sum of 1: times 3 and 1 become 0.75 and 0.25. A total at
    // or near zero is left unscaled, which avoids dividing by it.
    if (total > 1e-7L)
      for (long double& v : FNormalizedTimes[s]) v /= total;
  }
}

void TEpThread::CalculateEPValues() {
  UpdateRunStatus("EP thread", "Calculating EP values");
  const int32_t sites = FAnalysisInfo->NoOfSites;
  // Stored as [state][site]. NoOfSites must not exceed the length of the first sequence, which
  // sized the weights that CalculateEPValue looks up by site.
  FEpValues.assign(static_cast<size_t>(FNumStates), std::vector<long double>(static_cast<size_t>(sites), 0.0L));
  for (int32_t s = 0; s < sites; ++s)
    for (int32_t k = 0; k < FNumStates; ++k)
      FEpValues[static_cast<size_t>(k)][static_cast<size_t>(s)] = CalculateEPValue(s, k);
}

long double TEpThread::CalculateEPValue(int32_t Site, int32_t State) const {
  const size_t m = FPrunedTrees.size();
  long double w = 0, sum = 0;
  const auto& weights = FNormalizedTimes[static_cast<size_t>(Site)];
  for (size_t i = 0; i < m && i < weights.size() && i < FPosteriorProbs.size(); ++i) {
    const auto& site = FPosteriorProbs[i];
    // A tree without a probability for this site and state is passed over together with its
    // weight, so the mean covers only the trees that have one.
    if (static_cast<size_t>(Site) >= site.size() ||
        static_cast<size_t>(State) >= site[static_cast<size_t>(Site)].size())
      continue;
    w += weights[i];
    sum += weights[i] * site[static_cast<size_t>(Site)][static_cast<size_t>(State)].Prob;
  }
  // FTimedTrees still ends with the repeated tree, so the weights used here add up to less than 1
  // and must be rescaled. Times 10, 6, 4 and the repeat 4 total 24; the first three weights sum to
  // 20/24, and dividing by that gives 0.5, 0.3 and 0.2. If all weights are 0, the result is 0.
  return w > 0 ? sum / w : sum;
}

// ---- outputs ----

std::vector<std::string> TEpThread::StateNames() const {
  std::vector<std::string> names;
  if (!FPosteriorProbs.empty() && !FPosteriorProbs[0].empty())
    for (const TAncStateRec& r : FPosteriorProbs[0][0]) names.push_back(r.Name.substr(0, 1));
  while (static_cast<int32_t>(names.size()) < FNumStates) names.push_back("?");
  return names;
}

TStringList TEpThread::GenerateCaption() {
  TStringList lines;
  try {
    TAnalysisInfo& info = *FAnalysisInfo;
    TLegendGenerator g;
    g.LoadTemplateFromFile("evolutionary_probabilities.htm");
    g.BindData(&info);
    g.BindData(info.MyDistPack.get());
    g.BindData(info.MyTreePack.get());
    g.AssignData("NoOfSeqs", std::to_string(info.NoOfSeqs));
    g.AssignData("TaxonName", FFocalSeqName);
    g.AssignData("NoOfSites", std::to_string(info.NoOfSites));
    if (info.MyDistPack && info.MyDistPack->DoesContain(gdGamma))
      g.AssignData("NoOfGCats", std::to_string(info.NoOfGammaCat));
    else
      g.AssignData("GammaPara", "N/A");
    if (!info.MyDistPack || !info.MyDistPack->DoesContain(gdInvar)) g.AssignData("PropOfInvariant", "N/A");
    g.GenerateLegendAsText(lines);
  } catch (const std::exception& e) {
    // A caption that cannot be made is reported and left empty, so the table itself is still
    // produced.
    Dialogs().ShowMessage(std::string("Oh no! Failed to generate caption: ") + UserErrorText(e));
    lines.Clear();
  }
  return lines;
}

std::unique_ptr<TStringList> TEpThread::GetTextOutput() {
  auto out = std::make_unique<TStringList>();
  const std::vector<std::string> states = StateNames();
  std::string head = "Site\tBase\t";
  // One letter plus 9 blanks is 10 characters, the width of a value such as 0.12345678 below it.
  for (const std::string& s : states) head += s + std::string(9, ' ') + "\t";
  out->Add(head + "Absolute-Timespan\tTimespan-Normalized-to-1");
  const TAnalysisInfo& info = *FAnalysisInfo;
  for (int32_t s = 0; s < info.NoOfSites; ++s) {
    // SiteNumbers gives the number to show for an analysed site; where it has no entry, sites are
    // counted from 1.
    const int32_t site =
        s < static_cast<int32_t>(info.SiteNumbers.size()) ? info.SiteNumbers[static_cast<size_t>(s)] : s + 1;
    const char base = static_cast<size_t>(s) < FFocalSeq.size() ? FFocalSeq[static_cast<size_t>(s)] : ' ';
    std::string line = fmt::format("{}\t{}\t", site, base);
    for (size_t k = 0; k < FEpValues.size(); ++k)
      line += fmt::format("{:.8f}\t", static_cast<double>(FEpValues[k][static_cast<size_t>(s)]));
    // The span comes from the first timed tree after removing taxa with gaps here. The last column
    // divides it by the whole tree's span, so 6 out of 8 shows 0.75; it is not the tree weight
    // from CalcNormalizedTimes.
    const long double span = FUngappedTimes.empty() ? 0.0L : FUngappedTimes[0][static_cast<size_t>(s)];
    line += fmt::format("{:10.8f}\t{:10.8f}", static_cast<double>(span),
                        FWholeTimeSpan != 0 ? static_cast<double>(span / FWholeTimeSpan) : 0.0);
    out->Add(line);
  }
  out->Add("");
  const TStringList caption = GenerateCaption();
  for (int32_t i = 0; i < caption.Count(); ++i) out->Add(caption.Get(i));
  return out;
}

// Holds the same columns as GetTextOutput, but the values go in as numbers rather than text cut to
// 8 decimals, and the caption gets a worksheet of its own.
std::unique_ptr<TExcelWrite> TEpThread::GetXlOutput() {
  auto b = std::make_unique<TExcelWrite>("Evolutionary Probabilities");
  b->SetIsExcelOutput(true);
  b->Add("Site");
  b->Add("Base");
  for (const std::string& s : StateNames()) b->Add(s);
  b->Add("Absolute-Timespan");
  b->Add("Timespan-Normalized-to-1");
  b->WriteLine(0);
  const TAnalysisInfo& info = *FAnalysisInfo;
  for (int32_t s = 0; s < info.NoOfSites; ++s) {
    const int32_t site =
        s < static_cast<int32_t>(info.SiteNumbers.size()) ? info.SiteNumbers[static_cast<size_t>(s)] : s + 1;
    b->Add(site);
    b->Add(static_cast<size_t>(s) < FFocalSeq.size() ? FFocalSeq[static_cast<size_t>(s)] : ' ');
    for (size_t k = 0; k < FEpValues.size(); ++k) b->Add(static_cast<double>(FEpValues[k][static_cast<size_t>(s)]));
    const long double span = FUngappedTimes.empty() ? 0.0L : FUngappedTimes[0][static_cast<size_t>(s)];
    b->Add(static_cast<double>(span));
    b->Add(FWholeTimeSpan != 0 ? static_cast<double>(span / FWholeTimeSpan) : 0.0);
    b->WriteLine(0);
  }
  b->AddCaptionAsWorksheet(GenerateCaption(), "Caption");
  return b;
}

}  // namespace zova

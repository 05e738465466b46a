// TTreeViewModel: a time tree of the divergence-time engine on the time-tree
// tab. The box's nodes are matched to the engine's by the taxa below them,
// so the times shown are the engine's whatever the order in which either
// numbers its inner nodes.

#include <algorithm>
#include <cmath>
#include <memory>

#include "analysis/analysis_info.h"
#include "analysis/velocron_results.h"
#include "common/errors.h"
#include "common/export_kinds.h"
#include "common/file_utils.h"
#include "common/private_files.h"
#include "common/string_utils.h"
#include "divtime/correlation_test.h"
#include "divtime/density_sampler.h"
#include "divtime/velocron_computer.h"
#include "divtime/velocron_export_builder.h"
#include "likelihood/likelihood_tree.h"
#include "mlanalysis/changes_list.h"
#include "mlanalysis/lbs_time_tree.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "platform/dialogs.h"
#include "results/tables/output_prompt.h"
#include "table_writer/excel_write.h"
#include "treedraw/custom_divizezo_box.h"
#include "treedraw/tree_box.h"
#include "treeexplorer/tree_view_model.h"
#include "trees/calibration_records.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

// Engine node index of every box node (1-based; -1 where none matches).
std::vector<int32_t> MatchEngineNodes(const TTreeBoxDrawing& Box, const TVelocronComputer& Engine) {
  const int32_t n = Box.NoOfOTUs();
  std::vector<int32_t> match(static_cast<size_t>(Box.GetNoOfNodes()) + 1, -1);
  for (int32_t i = 1; i <= n; ++i) match[static_cast<size_t>(i)] = i - 1;
  for (int32_t i = n + 1; i <= Box.GetNoOfNodes(); ++i) {
    int32_t a = 0, b = 0;
    if (Box.FindTwoExtantTaxa(i, a, b)) match[static_cast<size_t>(i)] = Engine.FindMRCA(a - 1, b - 1);
  }
  return match;
}

}  // namespace

std::string DivergenceTimeCaption(const TCalibrations* Calibrations) {
  // Times the divergence-time service gave are millions of years ago; the
  // user's own calibrations name no unit.
  return Calibrations && Calibrations->NumChronoraCalibrations() > 0 ? "Divergence Time (MYA)" : "Divergence Time";
}

void TTreeViewModel::SetVelocronResult(std::unique_ptr<TTreeList> TimeTrees, std::unique_ptr<TVelocronComputer> Engine,
                                       bool Calibrated) {
  if (!TimeTrees || !Engine || Engine->Empty()) throw EZovaError("The time tree could not be shown: no times computed");
  if (TimeTrees->NoOfOTUs() != Engine->NoOfOtus())
    throw EZovaError("The time tree could not be shown: its taxa are not those the times were computed for");
  SetVelocronTrees(std::move(TimeTrees));
  VelocronComputer = std::move(Engine);
  TTreeBoxDrawing& box = *VelocronTree;
  box.SetIsTimes(true);
  box.ShowDivergenceTimes = true;
  box.ShowTimeScale = true;
  box.TimeUnit = Calibrated ? "Divergence Time" : "Relative Time";
  ConnectVelocronTimes();
  // Relative times are fractions of a substitution per site: the labels
  // take one decimal more than the time axis's step needs.
  double oldest = 0;
  for (int32_t i = box.NoOfOTUs() + 1; i <= box.GetNoOfNodes(); ++i)
    oldest = std::max(oldest, box.GetDivergenceTime(i));
  const double step = TTreeDrawing::NiceStep(oldest / 5);
  if (step > 0) box.DivTimeDecimals = TTreeDrawing::StepDecimals(step) + 1;
  // The axis ticks every fifth of the oldest time. Derived from the box's
  // distance scale instead, the step of a likelihood time tree could pass
  // its whole age: the axis then showed one "0.0" beside the tips.
  if (step > 0 && !VelocronComputer->IsSamplingTime()) {
    box.TimeValue = box.TimeFactor < 0 ? -step : step;
    box.TimeTick = step;
    box.TimeText = FormatFixed(step + box.LatestTime, TTreeDrawing::StepDecimals(step));
  }
  DivizezoFlags.Include(tttVelocronMain);
  // A fixed evolutionary rate makes a strict-clock tree: its exports take
  // the strict-clock layouts.
  if (VelocronComputer->GetIsStrictClockTree()) DivizezoFlags.Include(tttStrictClocksMain);
}

void TTreeViewModel::ConnectVelocronTimes() {
  TTreeBoxDrawing& box = *VelocronTree;
  auto match = std::make_shared<std::vector<int32_t>>(MatchEngineNodes(box, *VelocronComputer));
  auto engineIndex = [match](int32_t Index) {
    return Index >= 0 && Index < static_cast<int32_t>(match->size()) ? (*match)[static_cast<size_t>(Index)] : -1;
  };
  box.DivTimeFunc = [this, engineIndex](int32_t Index) {
    const int32_t k = engineIndex(Index);
    return k < 0 || !VelocronComputer ? 0.0 : static_cast<double>(VelocronComputer->DivTime(k));
  };
  box.MinTimeFunc = [this, engineIndex](int32_t Index) {
    const int32_t k = engineIndex(Index);
    return k < 0 || !VelocronComputer ? 0.0 : static_cast<double>(VelocronComputer->MinDivTime(k));
  };
  box.MaxTimeFunc = [this, engineIndex](int32_t Index) {
    const int32_t k = engineIndex(Index);
    return k < 0 || !VelocronComputer ? 0.0 : static_cast<double>(VelocronComputer->MaxDivTime(k));
  };
  // The bars reach from the node's height to its bounds, never below 0.
  box.HeightErrBarProc = [this, engineIndex](int32_t Index, double& Upper, double& Lower) {
    const int32_t k = engineIndex(Index);
    if (k < 0 || !VelocronComputer || VelocronComputer->Empty()) return;
    const long double h = VelocronComputer->NodeHeight(k);
    Upper = std::max(0.0f, static_cast<float>(VelocronComputer->MaxNodeHeight(k) - h));
    Lower = std::max(0.0f, static_cast<float>(h - VelocronComputer->MinNodeHeight(k)));
  };
  // The axis counts what the labels show: the engine's time per unit of
  // relative height (its time factor over the clock rate), from its latest
  // time. A rate that is not a positive number would make the factor
  // infinite: the axis then stays in relative heights.
  const double rate = VelocronComputer->GetStrictClockRate();
  const double factor = static_cast<double>(VelocronComputer->GetTimeFactor());
  const bool scaled = std::fabs(factor) >= 1e-12;
  const double perHeight = (scaled ? factor : 1.0) / rate;
  box.SetTimeFactor(rate > 0 && std::isfinite(perHeight) ? perHeight : 1.0);
  box.SetLatestTime(scaled ? static_cast<double>(VelocronComputer->GetLatestTime()) : 0.0);
}

void TTreeViewModel::RestoreVelocronResult() {
  DivizezoFlags.Include(tttVelocronMain);
  SessionHasDivizezo = true;
  // The session keeps the outgroup's taxa; its inner nodes, which carry no
  // time of their own, are marked again so that they show none.
  if (VelocronTree->GetIsOutgroup()) VelocronTree->MarkOutgroupNodes();
  const TTreeData* engineTree = VelocronComputer ? VelocronComputer->GetTreeData() : nullptr;
  if (!engineTree || VelocronComputer->Empty()) return;
  if (engineTree->NoOfOTUs() != VelocronTree->NoOfOTUs())
    throw EFileError("Damaged session data: the time tree's engine has another number of taxa");
  // The block holds the engine's nodes without their links; they come from
  // the engine's own tree, in its node numbering.
  VelocronComputer->InitParentChildRelationships(*engineTree->Clone());
  const std::vector<std::string> labels = VelocronComputer->GetTreeData()->GetInternalNodeLabels();
  VelocronComputer->InitSpreadsheetExportFromSessionFile(VelocronTree->GetTreeList()->OTUNameList(), &labels);
  ConnectVelocronTimes();
  RestoreTimeTreeNodeLabels();
  // As a run shows it: the root focused.
  VelocronTree->FocusOnRoot();
}

void TTreeViewModel::RestoreTimeTreeNodeLabels() {
  // The session keeps no node labels with the time tree, but the run's
  // calibrations: each names its node as the run did, by its MRCA name, in
  // the drawn tree and in the engine that writes the exports.
  const TCalibrations* list = FAnalysisInfo ? FAnalysisInfo->Calibrations : nullptr;
  if (!list) return;
  const int32_t n = VelocronTree->NoOfOTUs();
  const TStringList names = VelocronTree->GetTreeList()->OTUNameList();
  // The engines: the window's, and the likelihood tree's clock, which writes
  // a likelihood time tree's Newick text.
  std::vector<TVelocronComputer*> engines{VelocronComputer.get()};
  if (FMLAnalyzer && FMLAnalyzer->MLTree && FMLAnalyzer->MLTree->VelocronComputer)
    engines.push_back(FMLAnalyzer->MLTree->VelocronComputer.get());
  for (int32_t i = 0; i < list->Count(); ++i) {
    const TCalibrationTime& c = *list->GetCalibration(i);
    const std::string label = c.GetMrcaName();
    if (c.IsSamplingTime() || Trim(label).empty()) continue;
    const int32_t a = names.IndexOf(Trim(c.NodeA)), b = names.IndexOf(Trim(c.NodeB));
    if (a < 0 || b < 0) continue;
    const int32_t shown = VelocronTree->FindMRCA(a + 1, b + 1);
    if (shown > n && Trim(VelocronTree->GetInternalNodeLabel(shown)).empty())
      VelocronTree->SetInternalNodeLabel(shown, label);
    for (TVelocronComputer* engine : engines) {
      if (engine->Empty() || engine->NoOfOtus() != n) continue;
      std::vector<std::string> labels = engine->GetNodeLabels();
      labels.resize(static_cast<size_t>(n - 1));
      const int32_t timed = engine->FindMRCA(a, b) - n;
      if (timed < 0 || timed >= n - 1 || !Trim(labels[static_cast<size_t>(timed)]).empty()) continue;
      labels[static_cast<size_t>(timed)] = label;
      engine->SetNodeLabels(labels);
    }
  }
}

namespace {

constexpr char VelocronPostProcessingLine[] =
    "  Post Processing ----------------- Estimate Divergence Times (Velocron)";

// Matches each calibration to the timed tree by its taxa's names: the
// engine reads a node calibration's two taxa and a tip date's taxon as
// positions in Names.
void VelocronResolveOnNames(TCalibrations& List, const TStringList& Names) {
  auto position = [&Names](const std::string& Name) {
    const int32_t k = Names.IndexOf(Trim(Name));
    if (k < 0) throw EZovaError("A calibration names a taxon that is not in the tree: " + Name);
    return k;
  };
  for (int32_t i = 0; i < List.Count(); ++i) {
    TCalibrationTime& c = *List.GetCalibration(i);
    if (c.IsSamplingTime()) {
      const std::string name = c.GetNodeName().empty() ? c.NodeA : c.GetNodeName();
      c.SetNodeId(position(name));
      continue;
    }
    if (Trim(c.NodeA).empty() || Trim(c.NodeB).empty()) continue;
    c.NodeIDA = position(c.NodeA);
    c.NodeIDB = position(c.NodeB);
  }
}

// The likelihood road checks the calibrations first: a check that leaves
// no calibration to anchor on is an error, one that only set some aside a
// warning.
void VelocronValidateForML(TCalibrations& List, const TStringList& Names, const TTreeData& Tree) {
  if (List.IsValidated) return;
  std::string msg;
  if (List.DoAllValidations(msg, false, Names, Tree)) return;
  bool anyLeft = false;
  for (int32_t i = 0; i < List.Count(); ++i)
    anyLeft = anyLeft || (List.GetCalibration(i)->IsSelected && List.GetCalibration(i)->IsValid);
  if (!anyLeft) throw EZovaError("Validation of time constraints failed: " + Trim(msg));
  Dialogs().ShowMessage("TimeConstraints validation warning: " + Trim(msg));
}

// Densities give the bounds the times are anchored on by sampling, as the
// runs sample them (the same draws, so the same bounds on the same tree).
void VelocronSampleDensities(const TTreeData& Tree, TCalibrations& List, const TStringList& Names,
                             long double MaxRateRatio, int32_t Threads) {
  TVelocronComputer nodes;
  if (!nodes.ComputeVelocronBLens(Tree, MaxRateRatio)) throw EZovaError(Trim(nodes.GetMessages().Text()));
  if (!nodes.CheckCalibrationIds(List)) throw EZovaError("No calibrations were given");
  CalibrationsAsInternalNodes(List, Tree.NoOfOTUs());
  TCalibrationDensitySampler sampler(List, Tree, Names, false);
  if (!sampler.DoSampling() || !sampler.DoVelocron(Tree, MaxRateRatio, Threads))
    throw EZovaError("The calibration densities could not be sampled");
}

// The information lines of the original tree with the post-processing line
// as their third line (at their end when there are fewer than two).
TStringList VelocronInformationLines(const TStringList& Original) {
  TStringList lines(Original);
  if (lines.Count() < 2)
    lines.Add(VelocronPostProcessingLine);
  else
    lines.Insert(2, VelocronPostProcessingLine);
  return lines;
}

// The time tree to show, made like the tree it replaces. It names the
// calibrated nodes as its engine's table does, as a run's time tree does.
// A recalibrated one (KeepRootOrder) keeps the root's two sides in the order
// of the tree it times (the engine puts the outgroup second): the drawing
// treats the root's first child as its own, and an unchanged recalibration
// must show what the run showed.
void LikeTheTreeTimed(TTreeData& Times, const TTreeData& Timed, const TVelocronComputer& Engine, bool KeepRootOrder) {
  const int32_t n = Times.NoOfOTUs();
  if (KeepRootOrder && Timed.NoOfOTUs() == n) {
    const int32_t root = Times.RootIndex() - n;
    const TNodeData was = Timed.GetNode(Timed.RootIndex() - n), now = Times.GetNode(root);
    if (root >= 0 && was.des1 == now.des2 && was.des2 == now.des1) Times.SetNode(root, was);
  }
  const std::vector<std::string>& labels = Engine.GetNodeLabels();
  for (size_t i = 0; i < labels.size() && i + 1 < static_cast<size_t>(n); ++i)
    if (!Trim(labels[i]).empty()) Times.SetInternalNodeLabel(static_cast<int32_t>(i), labels[i]);
}

}  // namespace

void TTreeViewModel::RecalibrateDivizezo(const TCalibrations& Calibrations) {
  const TTreeData* timed = VelocronComputer && !VelocronComputer->Empty() ? VelocronComputer->GetTreeData() : nullptr;
  if (timed && (timed->NoOfOTUs() != OriTree->NoOfOTUs() || !timed->isBLen())) timed = nullptr;
  // The engine is replaced by the new one.
  const std::unique_ptr<TTreeData> tree = timed ? timed->Clone() : nullptr;
  const long double ratio = timed ? VelocronComputer->GetMaxRateRatio() : 20.0L;
  ComputeDivizezo(&Calibrations, ratio >= 1 ? ratio : 20.0L, tree.get());
}

void TTreeViewModel::ComputeDivizezo(const TCalibrations* Given, long double MaxRateRatio, const TTreeData* Timed) {
  if (OriTree->NamesAreChanged) throw EZovaError(MsgNoRecalibrationAfterRenaming);
  if (!HoldsTrees(OriTree)) throw EZovaError("There is no tree to time");
  const int32_t n = OriTree->NoOfOTUs();
  std::unique_ptr<TTreeData> tree;
  if (Timed) {
    tree = Timed->Clone();
  } else {
    tree = std::make_unique<TTreeData>(n, true, VelocronUsesML && OriTree->GetIsSE(), false);
    OriTree->GetTreeData(*tree, false);
    if (!VelocronUsesML) tree->SetIsSE(false);
  }
  tree->SetIsStats(false);
  const TStringList names = OriTree->GetTreeList()->OTUNameList();
  auto calibrations = std::make_unique<TCalibrations>();
  if (Given) calibrations->Assign(*Given);
  // The bounds an earlier sampling found are not the calibrations.
  calibrations->ForgetDensitySampling();
  VelocronResolveOnNames(*calibrations, names);
  const bool anchored = calibrations->Count() > 0;
  const bool tipDates = anchored && calibrations->IsSampleTimes();
  if (anchored && VelocronUsesML) VelocronValidateForML(*calibrations, names, *tree);
  if (anchored && !tipDates && calibrations->GetUsesCalibrationDensities())
    VelocronSampleDensities(*tree, *calibrations, names, MaxRateRatio,
                            FAnalysisInfo ? FAnalysisInfo->NumberOfThreads : 0);

  auto engine = std::make_unique<TVelocronComputer>();
  // A recalibrated time tree keeps the table of the one it replaces: one
  // timed from branch lengths has no data coverage to show.
  if (Timed && VelocronComputer) engine->FIsBlensOnly = VelocronComputer->FIsBlensOnly;
  TStringList table;
  std::unique_ptr<TTreeData> times;
  if (tipDates) {
    TDivTimesArray sampled;
    calibrations->PrepareSamplingTimeArray(sampled, names);
    times = engine->ComputeVelocronBLens(*tree, sampled, MaxRateRatio);
    if (times) {
      std::vector<std::string> labels;
      for (int32_t i = n + 1; i < 2 * n; ++i) labels.push_back(OriTree->GetNode(i)->Name);
      engine->GenerateSampledTimesClockTreeExport(table, names, labels, sampled);
    }
  } else if (anchored) {
    times = engine->ComputeVelocronBLens(*tree, &table, names, *calibrations, MaxRateRatio);
  } else {
    times = engine->ComputeVelocronBLens(*tree, &table, names, MaxRateRatio);
  }
  if (!times) {
    const std::string why = Trim(engine->GetMessages().Text());
    throw EZovaError(why.empty() ? std::string("the times could not be computed") : why);
  }
  LikeTheTreeTimed(*times, *tree, *engine, Timed != nullptr);
  const bool fixedRate = !anchored && FAnalysisInfo && FAnalysisInfo->UseFixedEvolutionaryRate;
  if (fixedRate) {
    // The clock rate per unit of the engine's relative time.
    const double factor = static_cast<double>(engine->GetTimeFactor());
    const double rate = FAnalysisInfo->FixedEvolutionaryRate * (std::fabs(factor) < 1e-12 ? 1.0 : factor);
    if (!(rate > 0) || !std::isfinite(rate)) throw EZovaError("The evolutionary rate is not a positive number");
    engine->SetStrictClockRate(rate);
    VelocronRateFactor = rate;
  }
  const std::vector<std::string> nexus = engine->GenerateNexusVelocronExport(names, anchored, true, true);
  // Dates without a clock signal give times that mean nothing: said here and in the caption.
  const std::string signalWarning = tipDates ? TipDateSignalWarning(engine->GetTipDateSignal()) : std::string();
  ShowComputedDivizezo(std::move(times), std::move(engine), std::move(calibrations), names);
  TTreeBoxDrawing& box = *VelocronTree;
  box.TimeUnit = tipDates    ? "Divergence Time"
                 : anchored  ? DivergenceTimeCaption(Calibrations.get())
                 : fixedRate ? ""
                             : "Relative Times";
  if (FAnalysisInfo) {
    FAnalysisInfo->VelocronExportLines = std::make_unique<TStringList>(table);
    VelocronResultsOf(*FAnalysisInfo).NexusExport = TStringList(nexus);
    VelocronResultsOf(*FAnalysisInfo).ClockSignalWarning = signalWarning;
  }
  if (!signalWarning.empty()) Dialogs().MessageDlg(signalWarning, TMsgDlgType::mtWarning, {mbOK}, 0);
}

void TTreeViewModel::UseOutgroupForTimeTree(const TStringList& Outgroup) {
  if (Outgroup.IsEmpty() || !HoldsTrees(OriTree)) return;
  for (int32_t i = 1; i <= OriTree->NoOfOTUs(); ++i)
    OriTree->SetOutgroup(i, Outgroup.IndexOf(OriTree->GetOTUName(i)) >= 0);
  const bool locked = OriTree->IsRooted;
  OriTree->IsRooted = false;
  if (OriTree->GetIsOutgroup()) OriTree->MakeRootByOutgroup(true);
  OriTree->IsRooted = locked;
}

void TTreeViewModel::ShowComputedDivizezo(std::unique_ptr<TTreeData> Times, std::unique_ptr<TVelocronComputer> Engine,
                                          std::unique_ptr<TCalibrations> Used, const TStringList& Names) {
  const bool anchored = Used->Count() > 0;
  const bool tipDates = anchored && Used->IsSampleTimes();
  auto shown = std::make_unique<TTreeList>();
  shown->SetOTUNames(Names);
  shown->SetIsRooted(true);
  shown->SetInformation(VelocronInformationLines(OriTree->GetTreeList()->Information()));
  shown->Add(std::move(Times));
  // Subtree colours of an earlier time tree belong to its node numbers.
  VelocronTree->ResetMem();
  SetVelocronResult(std::move(shown), std::move(Engine), anchored && !tipDates);
  TTreeBoxDrawing& box = *VelocronTree;
  box.ShowHeightErrBar = false;
  box.ShowScale = false;
  box.IsSamplingTimes = tipDates;
  box.ShowSamplingTimeScale = tipDates;
  box.IsLinearized = !tipDates;
  box.ShowCalibratedNodeMarkers = anchored && !tipDates;
  if (anchored && !tipDates) box.UpdateCalibratedNodes(Used.get(), false);
  if (FAnalysisInfo) {
    auto copy = std::make_unique<TCalibrations>();
    copy->Assign(*Used);
    FAnalysisInfo->SetCalibrations(anchored ? std::move(copy) : nullptr);
  }
  Calibrations = std::move(Used);
  DivizezoFlags.Include(tttVelocronLocal);
  DivizezoFlags.Exclude(tttStrictClocksLocal);
  DivizezoFlags.Exclude(tttStrictClocksMain);
  VelocronUnavailable = true;
  SetTree(VelocronTree);
  if (box.GetIsOutgroup()) ColorOutgroupCluster(0xC0C0C0);
}

namespace {

bool IsBLensKind(TDistTreeDlgOption Kind) { return Kind == dtdoVelocronBLens || Kind == dtdoVcdtBlens; }

// The engine that timed the run's tree: the run's own (branch lengths and
// least squares), else a copy of the likelihood tree's clock. A run that
// kept none (little bootstraps on mean branch lengths) is timed anew on the
// tree it timed, as the run did.
std::unique_ptr<TVelocronComputer> RunEngine(TAnalysisInfo& Info, TMLTreeAnalyzer* Analyzer, const TTreeData& Timed,
                                             const TStringList& Names, bool Calibrated) {
  auto engine = std::make_unique<TVelocronComputer>();
  if (auto* results = dynamic_cast<TVelocronRunResults*>(Info.MyVelocronComputer.get());
      results && results->Computer && !results->Computer->Empty()) {
    engine = std::move(results->Computer);
  } else if (Analyzer && Analyzer->MLTree && !Analyzer->MLTree->Clock().Empty()) {
    engine->Assign(Analyzer->MLTree->Clock());
  } else {
    std::unique_ptr<TTreeData> times =
        Calibrated ? engine->ComputeVelocronBLens(Timed, nullptr, Names, *Info.Calibrations, 20.0L)
                   : engine->ComputeVelocronBLens(Timed, 20.0L);
    if (!times) throw EZovaError("The time tree could not be shown: " + engine->GetMessages().Text());
  }
  if (Info.UseFixedEvolutionaryRate) engine->SetStrictClockRate(Info.FixedEvolutionaryRate);
  // Times are heights over the clock rate: a rate of 0 would make them
  // infinite.
  const double rate = engine->GetStrictClockRate();
  if (!(rate > 0) || !std::isfinite(rate))
    throw EZovaError("The time tree could not be shown: the evolutionary rate is not a positive number");
  return engine;
}

}  // namespace

void TTreeViewModel::PrepareForVelocronDisplay() {
  if (!FAnalysisInfo || !FAnalysisInfo->MyOriTreeList || FAnalysisInfo->MyOriTreeList->NoOfTrees() == 0)
    throw EZovaError("The time tree could not be shown: the analysis left no time tree");
  TAnalysisInfo& info = *FAnalysisInfo;
  const TDistTreeDlgOption kind = info.InitialUsrOperation;
  const bool ml = IsVelocronMLAnalysis(kind);
  const int32_t n = IsBLensKind(kind) ? info.MyOtuNames.Count() : info.NoOfSeqs;
  TTreeList& given = *info.MyOriTreeList;
  if (n <= 2 || given.NoOfOTUs() != n)
    throw EZovaError("The time tree could not be shown: its taxa are not those of the analysis");
  TStringList names;
  for (int32_t i = 0; i < n; ++i) names.Add(info.MyOtuNames.Count() > i ? info.MyOtuNames[i] : given.GetOTUName(i));
  FMLAnalyzer = ml ? dynamic_cast<TMLTreeAnalyzer*>(info.MyMLAnalyzer.get()) : nullptr;
  const bool tipDates = info.Calibrations && info.Calibrations->Count() > 0 && info.Calibrations->IsSampleTimes();
  const bool calibrated = info.HasCalibrations() && !tipDates;

  // The tree the times were computed on: the list's second tree, or its
  // only one.
  const TTreeData& source = *given.Items(given.NoOfTrees() >= 2 ? 1 : 0);
  auto original = std::make_unique<TTreeData>(n, true, false, source.isStats());
  original->Assign(source);
  const double sbl = original->GetSBL();
  auto oriList = std::make_unique<TTreeList>();
  oriList->SetInformation(given.Information());
  oriList->SetOTUNames(names);
  if (ml && !info.IsSubsampling && FMLAnalyzer) {
    oriList->ValueName = "LogL";
    original->SetValue(static_cast<double>(FMLAnalyzer->GetLogLikelihood()));
    original->SetValue2(sbl);
  } else if (info.IsSubsampling) {
    oriList->ValueName = "SBL";
    original->SetValue(sbl);
    original->SetValue2(sbl);
    oriList->SetMaxStats(given.MaxStats());
  } else {
    original->SetValue2(sbl);
  }
  std::unique_ptr<TVelocronComputer> engine = RunEngine(info, FMLAnalyzer, *original, names, calibrated);
  oriList->Add(std::move(original));
  if (!OriTree->SetTreeList(std::move(oriList), true)) throw EZovaError("The tree list could not be shown");
  if (!IsBLensKind(kind) && !FOtuInfos.empty()) {
    std::vector<const TOtuInfo*> infos;
    for (const auto& i : FOtuInfos) infos.push_back(i.get());
    OriTree->SetOTUInfo(infos);
  }
  OriTree->ShowRoot = false;
  OriTree->IsRooted = false;
  if (OriTree->GetIsOutgroup()) OriTree->MakeRootByOutgroup(true);
  OriTree->IsRooted = true;

  // The time tree on its tab with the engine's times.
  auto timeTree = std::make_unique<TTreeData>(n, true, true, false);
  timeTree->Assign(*given.Items(0));
  timeTree->SetIsStats(false);
  auto shown = std::make_unique<TTreeList>();
  shown->SetInformation(given.Information());
  shown->SetOTUNames(names);
  shown->SetIsRooted(true);
  shown->Add(std::move(timeTree));
  SetVelocronResult(std::move(shown), std::move(engine), calibrated);
  TTreeBoxDrawing& box = *VelocronTree;
  if (!FOtuInfos.empty() && !IsBLensKind(kind)) {
    std::vector<const TOtuInfo*> infos;
    for (const auto& i : FOtuInfos) infos.push_back(i.get());
    box.SetOTUInfo(infos);
  }
  box.ShowHeightErrBar = false;
  box.SetMaxSiteIndex(info.NoOfSites - 1);
  box.IsSamplingTimes = tipDates;
  box.ShowSamplingTimeScale = tipDates;
  if (tipDates) {
    box.ScaleUnit = "Branch Length";
    box.ShowCalibratedNodeMarkers = false;
    box.TimeUnit = "Divergence Time";
  } else if (calibrated) {
    box.UpdateCalibratedNodes(info.Calibrations, true);
    box.TimeUnit = DivergenceTimeCaption(info.Calibrations);
  }
  box.IsLinearized = !tipDates;
  box.ShowScale = false;
  box.ShowDivergenceTimes = true;
  box.ShowTimeScale = true;
  // The engine rooted the time tree on its outgroup, which is drawn silver.
  SetTree(VelocronTree);
  if (box.GetIsOutgroup()) ColorOutgroupCluster(0xC0C0C0);
}

namespace {

// The tree of a little-bootstraps time tree over the run's taxa (Names, when
// given), its lengths from its times, its value "SBL".
std::unique_ptr<TTreeList> LbsTimeTreeList(const TLittleBootstrapsDivizezo* TimeTree, const TStringList* Names) {
  if (!TimeTree) throw EZovaError("The little-bootstraps time tree could not be shown: there is none");
  const int32_t n = TimeTree->GetNumOtus();
  if (n < 3 || (Names && Names->Count() != n))
    throw EZovaError("The little-bootstraps time tree could not be shown: its taxa are not those of the analysis");
  auto tree = std::make_unique<TTreeData>(n, true, true, false);
  TimeTree->GetTreeData(*tree);
  const double sbl = tree->GetSBL();
  tree->SetValue(sbl);
  tree->SetValue2(sbl);
  auto list = std::make_unique<TTreeList>();
  if (Names) list->SetOTUNames(*Names);
  list->SetIsRooted(true);
  list->ValueName = "SBL";
  list->Add(std::move(tree));
  return list;
}

}  // namespace

void TTreeViewModel::InitCustomDivizezo(TCustomDivizezoDrawing& Box,
                                        std::unique_ptr<TLittleBootstrapsDivizezo> TimeTree) {
  std::unique_ptr<TTreeList> list =
      LbsTimeTreeList(TimeTree.get(), FAnalysisInfo ? &FAnalysisInfo->MyOtuNames : nullptr);
  const double factor = TimeTree->TimeFactor();
  Box.SetLbsTree(std::move(TimeTree));
  if (!Box.SetTreeList(std::move(list), false)) {
    Box.SetLbsTree(nullptr);
    throw EZovaError("The little-bootstraps time tree could not be shown");
  }
  if (static_cast<float>(factor) > 1e-12f) Box.TimeFactor = factor;
  CustomDivizezoBox = &Box;
  DivizezoFlags.Include(tttCustomChronora);
}

namespace {

// The outgroup carries no times: its tips are drawn level with the others
// (each outgroup tip's branch reaches as far from the root as the farthest tip).
void LevelOutgroupTips(TTreeData& Tree) {
  const int32_t n = Tree.NoOfOTUs();
  std::vector<int32_t> parent(static_cast<size_t>(2 * n - 1), -1);
  for (int32_t k = 0; k < n - 1; ++k) {
    const TNodeData d = Tree.GetNode(k);
    parent[static_cast<size_t>(d.des1)] = parent[static_cast<size_t>(d.des2)] = n + k;
  }
  std::vector<double> depth(static_cast<size_t>(n), 0.0);
  double deepest = 0;
  for (int32_t i = 0; i < n; ++i) {
    for (int32_t v = i; parent[static_cast<size_t>(v)] >= 0; v = parent[static_cast<size_t>(v)])
      depth[static_cast<size_t>(i)] += Tree.GetBLen(v);
    deepest = std::max(deepest, depth[static_cast<size_t>(i)]);
  }
  for (int32_t i = 0; i < n; ++i)
    if (Tree.IsOutgroupMember(i)) Tree.SetBLen(i, Tree.GetBLen(i) + deepest - depth[static_cast<size_t>(i)]);
}

}  // namespace

void TTreeViewModel::ShowLbsTimeTree(std::unique_ptr<TLittleBootstrapsDivizezo> TimeTree) {
  std::unique_ptr<TTreeList> list =
      LbsTimeTreeList(TimeTree.get(), FAnalysisInfo ? &FAnalysisInfo->MyOtuNames : nullptr);
  LevelOutgroupTips(*list->Items(0));
  // Subtree colours of an earlier time tree belong to its node numbers.
  VelocronTree->ResetMem();
  SetVelocronTrees(std::move(list));
  ConnectLbsTimes(std::move(TimeTree));
}

void TTreeViewModel::ConnectLbsTimes(std::unique_ptr<TLittleBootstrapsDivizezo> TimeTree) {
  LbsTimeTree = std::move(TimeTree);
  TTreeBoxDrawing& box = *VelocronTree;
  // Box node i is the time tree's node i - 1.
  box.DivTimeFunc = [this](int32_t Index) { return LbsTimeTree ? LbsTimeTree->DivTime(Index - 1) : 0.0; };
  box.MinTimeFunc = [this](int32_t Index) { return LbsTimeTree ? LbsTimeTree->MinTime(Index - 1) : 0.0; };
  box.MaxTimeFunc = [this](int32_t Index) { return LbsTimeTree ? LbsTimeTree->MaxTime(Index - 1) : 0.0; };
  box.HeightErrBarProc = [this](int32_t Index, double& Upper, double& Lower) {
    if (LbsTimeTree) LbsTimeTree->ErrorBarHeight(Index - 1, Upper, Lower);
  };
  box.SetIsTimes(true);
  box.ShowDivergenceTimes = true;
  box.ShowTimeScale = true;
  box.ShowScale = false;
  box.TimeUnit = LbsTimeTree->HasCalibrations() ? "Divergence Time" : "Relative Time";
  const double factor = LbsTimeTree->TimeFactor();
  box.SetTimeFactor(static_cast<float>(factor) > 1e-12f ? factor : 1.0);
  // The engine's times no longer belong to the tab.
  VelocronComputer = std::make_unique<TVelocronComputer>();
  DivizezoFlags.Include(tttVelocronMain);
  DivizezoFlags.Include(tttCustomChronora);
  SetTree(VelocronTree);
  if (box.GetIsOutgroup()) ColorOutgroupCluster(0xC0C0C0);
}

bool TTreeViewModel::ToggleDivergenceTimes() {
  if (!Tree || (Tree != VelocronTree && Tree != CustomDivizezoBox)) return false;
  Tree->ShowDivergenceTimes = !Tree->ShowDivergenceTimes;
  Tree->ShowCalibratedNodeMarkers = Tree->ShowDivergenceTimes;
  return Tree->ShowDivergenceTimes;
}

bool TTreeViewModel::ToggleErrorBars() {
  VelocronTree->ShowHeightErrBar = !VelocronTree->ShowHeightErrBar;
  return VelocronTree->ShowHeightErrBar;
}

void TTreeViewModel::SetShowTimeScale(bool Value) {
  if (!Tree) return;
  Tree->ShowTimeScale = Value;
  Tree->ShowCalibratedNodeMarkers = Value;
}

bool TTreeViewModel::GetHasCalibrations() const {
  if (Tree && Tree->HasCalibrations()) return true;
  if (!FAnalysisInfo) return false;
  return VelocronTree->NumCalibrations() > 0 || (Calibrations && Calibrations->Count() > 0) ||
         FAnalysisInfo->HasCalibrations();
}

void TTreeViewModel::GetStrictClockMinMaxTimes(std::vector<double>& MinTimes, std::vector<double>& MaxTimes) const {
  const size_t nodes = static_cast<size_t>(std::max(0, VelocronTree->GetNoOfNodes()));
  MinTimes.assign(nodes, 0.0);
  MaxTimes.assign(nodes, 0.0);
  if (VelocronTree->NumCalibrations() != 1) return;
  const int32_t node = VelocronTree->CalibratedNodeIndices.front();
  if (node < 1 || node > static_cast<int32_t>(nodes)) return;
  MinTimes[static_cast<size_t>(node - 1)] = MaxTimes[static_cast<size_t>(node - 1)] =
      VelocronTree->GetDivergenceTime(node);
}

std::unique_ptr<TCorrelationTest> TTreeViewModel::RunRatelink() const {
  if (!IsVelocronTree() || !VelocronComputer || VelocronComputer->Empty())
    throw EZovaError("There is no time tree to test");
  std::unique_ptr<TCorrelationTest> test = VelocronComputer->AutomaticCorrelationTest(MaxRateRatio());
  if (!test) throw EZovaError("The rate correlation test returned no result");
  return test;
}

// ---- exports ----

namespace {

std::vector<std::string> BoxLabels(const TTreeBoxDrawing& Box) {
  std::vector<std::string> labels;
  for (int32_t i = Box.NoOfOTUs() + 1; i <= Box.GetNoOfNodes(); ++i) labels.push_back(Box.GetNode(i)->Name);
  return labels;
}

// The labels of the time tree's exports: the engine's, which its table
// writes (the calibrated nodes), else the names shown. A drawn node's name
// may be an attribute's caption instead of its label: the ingroup root,
// when it is the root's first child, shows the root branch's caption.
std::vector<std::string> TimeTreeLabels(const TTreeBoxDrawing& Box, const TVelocronComputer& Engine) {
  std::vector<std::string> labels = BoxLabels(Box);
  const std::vector<std::string>& own = Engine.GetNodeLabels();
  for (size_t i = 0; i < labels.size() && i < own.size(); ++i)
    if (!Trim(own[i]).empty()) labels[i] = own[i];
  return labels;
}

std::string WithoutExtension(const std::string& Name) {
  const std::string ext = ExtractFileExt(Name);
  return ext.empty() ? Name : Name.substr(0, Name.size() - ext.size());
}

const TExportTypeSet DivizezoOutputKinds = {EXtext,      EXtextSave,     EXcsvDisp,      EXcsvSave, EXexcelDisp,
                                            EXexcelSave, EXexcelXmlDisp, EXexcelXmlSave, EXodsDisp, EXodsSave};

}  // namespace

TStringList TTreeViewModel::DivizezoTableLines() {
  if (!IsVelocronTree() || !VelocronComputer || VelocronComputer->Empty())
    throw EZovaError("There is no time tree to export");
  if (ShowingStrictClockTree()) {
    std::vector<double> lo, hi;
    GetStrictClockMinMaxTimes(lo, hi);
    TStringList lines;
    VelocronComputer->GenerateCalibratedClockTreeExport(
        lines, VelocronTree->GetTreeList()->OTUNameList(), TimeTreeLabels(*VelocronTree, *VelocronComputer),
        TDivTimesArray(lo.begin(), lo.end()), TDivTimesArray(hi.begin(), hi.end()));
    return lines;
  }
  if (FAnalysisInfo && FAnalysisInfo->VelocronExportLines && FAnalysisInfo->VelocronExportLines->Count() > 0)
    return *FAnalysisInfo->VelocronExportLines;
  // A time tree of this window (or of a session) has only its engine.
  TStringList lines;
  const std::vector<std::string> labels = TimeTreeLabels(*VelocronTree, *VelocronComputer);
  VelocronComputer->GenerateClockTreeExport(lines, VelocronTree->GetTreeList()->OTUNameList(), &labels);
  return lines;
}

std::unique_ptr<TExcelWrite> TTreeViewModel::DivizezoWorkbook(const TStringList& Caption) {
  if (!IsVelocronTree() || !VelocronComputer || VelocronComputer->Empty())
    throw EZovaError("There is no time tree to export");
  const TStringList names = VelocronTree->GetTreeList()->OTUNameList();
  const std::vector<std::string> labels = TimeTreeLabels(*VelocronTree, *VelocronComputer);
  if (ShowingStrictClockTree()) {
    if (VelocronTree->NumCalibrations() == 0)
      return VelocronComputer->GenerateStrictClockSpreadsheetExport(names, &labels, &Caption);
    std::vector<double> lo, hi;
    GetStrictClockMinMaxTimes(lo, hi);
    return VelocronComputer->GenerateStrictClockSpreadsheetExport(names, &labels, TDivTimesArray(lo.begin(), lo.end()),
                                                                  TDivTimesArray(hi.begin(), hi.end()), &Caption);
  }
  // The builder is set up anew for the engine's layout (it may have been
  // handed out by an earlier export), used and given back.
  VelocronComputer->InitSpreadsheetExportFromSessionFile(names, &labels);
  std::unique_ptr<TVelocronExportBuilder> builder = VelocronComputer->ReleaseControlOfSpreadsheetExport();
  builder->AddCaptionAsWorksheet(Caption);
  std::unique_ptr<TExcelWrite> book = builder->GenerateExport();
  VelocronComputer->AcceptControlOfSpreadsheetExport(std::move(builder));
  return book;
}

bool TTreeViewModel::ShowsLbsTimeTree() const {
  return LbsTimeTree && (!VelocronComputer || VelocronComputer->Empty());
}

TStringList TTreeViewModel::DivizezoNexusLines() const {
  if (ShowsLbsTimeTree())
    if (const auto* Lbs = dynamic_cast<const TLbsTimeTree*>(LbsTimeTree.get()))
      return TStringList(Lbs->GetNexusStrings());
  if (FAnalysisInfo)
    if (const TVelocronRunResults* results = FindVelocronResults(*FAnalysisInfo);
        results && results->NexusExport.Count() > 0)
      return results->NexusExport;
  if (!IsVelocronTree() || !VelocronComputer || VelocronComputer->Empty())
    throw EZovaError("There is no time tree to export");
  const bool calibrated = std::fabs(static_cast<double>(VelocronComputer->GetTimeFactor())) >= 1e-12;
  return TStringList(VelocronComputer->GenerateNexusVelocronExport(VelocronTree->GetTreeList()->OTUNameList(),
                                                                   calibrated, true, !VelocronComputer->FIsBlensOnly));
}

std::string TTreeViewModel::DivizezoExportName() const {
  std::string base = FAnalysisInfo ? FAnalysisInfo->UserTreeFile : std::string();
  if (Trim(base).empty()) base = SessionFileName;
  // A shipped example is read in place: its results go to the user's folder.
  const std::string proposed = OutsideProgramFolders(WithoutExtension(base) + "-divizezo");
  const std::string folder = ExtractFilePath(proposed);
  if (folder.empty() || DirExists(folder)) return proposed;
  // The tree was handed over from another window in a scratch folder that
  // went with the wizard (or its folder was removed since): the name stays,
  // in the user's folder, as while that scratch folder lasted.
  return GetHomeDirectory() + ExtractFileName(proposed);
}

namespace {

// The text page's title: the tree file's (else the session's) name with
// "_divizezo.txt" for its extension.
std::string DivizezoPageTitle(const TAnalysisInfo* Info, const std::string& SessionFileName) {
  std::string base = Info ? Info->UserTreeFile : std::string();
  if (Trim(base).empty()) base = SessionFileName;
  return WithoutExtension(ExtractFileName(base)) + "_divizezo.txt";
}

}  // namespace

bool TTreeViewModel::ExportDivizezo(
    const TStringList& Caption,
    const std::function<void(const std::string&, const std::vector<std::string>&)>& ShowPage) {
  std::string file = DivizezoExportName();
  const TExportType kind = PromptForOutput(file, true, EXexcelXmlDisp, DivizezoOutputKinds);
  if (kind == EXnone || Trim(file).empty()) return false;
  if (kind == EXtext || kind == EXtextSave) {
    const TStringList lines = DivizezoTableLines();
    if (kind == EXtext) {
      ShowPage(DivizezoPageTitle(FAnalysisInfo.get(), SessionFileName), lines.ToVector());
      return true;
    }
    // Saved where the user chose.
    if (!SaveLinesToFile(lines.ToVector(), file)) throw EZovaError("The file could not be written: " + file);
    return true;
  }
  std::unique_ptr<TExcelWrite> book = DivizezoWorkbook(Caption);
  if (!book || !DeliverTable(*book, kind, file, "Divizezo", false))
    throw EZovaError("The file could not be written: " + file);
  return true;
}

std::string TTreeViewModel::VelocronActionRefusal() {
  if (Tree && !Tree->GetIsOutgroup() && !Host().HasSequenceData()) {
    VelocronUnavailable = true;
    return MsgVelocronNeedsWizard;
  }
  if (OriTree->NamesAreChanged) return MsgNoVelocronAfterRenaming;
  // A user tree that left data taxa out (or was pruned) times other taxa
  // than the alignment holds.
  if (const TAnalysisInfo* info = FAnalysisInfo.get(); info && info->TaxaDroppedByUserTree) {
    VelocronUnavailable = true;
    return MsgNoVelocronForUnresolvedTree;
  }
  return {};
}

}  // namespace zova

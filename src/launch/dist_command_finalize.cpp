/*
 * Turns the raw numbers of a finished distance run into a window-ready result and passes it on,
 * either to the display or into a workflow's descriptor. Prepare builds it in a fixed order of
 * labels, names, values and caption, and moves the matrices out of FResults, so a finaliser can
 * build its result once. Execute wraps Prepare, turns exceptions into log text and picks the route
 * by IsWorkflowRun. FInfo is owned until HandToWorkflow releases it; a descriptor still held at
 * the end goes to ReleaseRun in the destructor. ShowDistCalculationResults later displays what
 * HandToWorkflow stored.
 */
#include "launch/dist_command_finalize.h"

#include "analysis/analysis_info.h"
#include "analysis/analysis_summary.h"
#include "analysis/dist_pack.h"
#include "analysis/process_pack.h"
#include "analysis/progress/runtime_progress.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "data/data_services.h"
#include "data/input_dist_data.h"
#include "distance/seq_dist_base.h"
#include "launch/dist_command_thread.h"
#include "launch/launch_support.h"
#include "platform/result_display.h"
#include "results/caption_engine/legend_generator.h"

namespace zova {

TDistanceMatrixResult::TDistanceMatrixResult() = default;
TDistanceMatrixResult::~TDistanceMatrixResult() = default;

// Empties the thread: descriptor, computer and results are moved out of it, while the test flags
// are copied. The other constructor leaves both flags false, so its callers must use the setters
// before Prepare or Execute reads them.
TDistCommandFinalize::TDistCommandFinalize(TDistCommandThread& Thread)
    : FInfo(Thread.TakeAnalysisInfo()),
      FKind(Thread.Kind()),
      FComputer(Thread.TakeDistComputer()),
      FResults(Thread.GetResultsData()),
      FIsDisparityTest(Thread.IsDisparityTest),
      FIsSelectionTest(Thread.IsSelectionTest) {}

TDistCommandFinalize::TDistCommandFinalize(std::unique_ptr<TAnalysisInfo> Info, TDistTreeDlgOption Kind,
                                           std::unique_ptr<TSeqDistBase> Computer,
                                           std::unique_ptr<TDistCommandResultsData> Results)
    : FInfo(std::move(Info)), FKind(Kind), FComputer(std::move(Computer)), FResults(std::move(Results)) {}

// FInfo is null here when HandToWorkflow has released it. A failed Execute leaves the descriptor,
// and a progress object it still holds, to this call.
TDistCommandFinalize::~TDistCommandFinalize() { ReleaseRun(std::move(FInfo)); }

// Gives an empty list, not null, when the descriptor has no summary or one of another type,
// because dynamic_cast yields null for both. Blank names are skipped, but the counts are written
// even when zero.
std::unique_ptr<TStringList> SummaryLines(const TAnalysisInfo& Info) {
  auto Lines = std::make_unique<TStringList>();
  if (const auto* Basic = dynamic_cast<const TBasicAnalysisSummary*>(Info.AnalysisSummary.get())) {
    if (!Basic->AnalysisName.empty()) Lines->Add("Analysis=" + Basic->AnalysisName);
    if (!Basic->DataFileName.empty()) Lines->Add("Data File=" + Basic->DataFileName);
    Lines->Add("No. of Taxa=" + std::to_string(Basic->NumTaxa));
    Lines->Add("No. of Sites=" + std::to_string(Basic->NumSites));
    for (const std::string& Line : Basic->Options) Lines->Add(Line);
    for (const std::string& Line : Basic->CalculatedValues) Lines->Add(Line);
    for (const std::string& Line : Basic->Messages) Lines->Add(Line);
  }
  return Lines;
}

namespace {

// Several command kinds share one display kind, so Prepare goes back to FKind where the difference
// matters. The selection-test kinds have no case and would throw; they must have been rewritten to
// the distance kind they test before they get here.
TDistType DisplayKindOf(TDistTreeDlgOption Kind) {
  switch (Kind) {
    case dtdoPairwiseDist:
    case dtdoCompositionDistance:
    case dtdoDisparityIndex:
    case dtdoDisparityIndexTest:
      return gdPairwise;
    case dtdoOverallMean:
    case dtdoAvgDiversityForEntirePop:
    case dtdoInterPopDiversity:
    case dtdoPropOfInterPopDiversity:
      return gdOverallMean;
    case dtdoWithinGroupMean:
      return gdWithinGroupMean;
    case dtdoAvgDiversityWithinSubPops:
      return gdAvgDiversityWithinSubPops;
    case dtdoBetweenGroupMean:
      return gdBetweenGroupMean;
    case dtdoNetGroupMean:
      return gdNetGroupMean;
    default:
      throw EZovaError("The distance-matrix window cannot show this kind of result.");
  }
}

// The flags are tested before Kind because a test runs under an ordinary kind: a Z-test on pairs
// has dtdoPairwiseDist and would otherwise be captioned as pairwise distances. An exact test wins
// over a Z-test, and a selection pack without a recognised hypothesis gives an empty string.
std::string ResultCaption(TDistTreeDlgOption Kind, const TDistPack& Pack, bool Disparity, bool Selection,
                          const TAnalysisInfo& Info) {
  if (Disparity) return ": " + Info.DisparityInfoCaption();
  if (Selection) {
    if (Pack.DoesContain(gdExactTest)) return ": Test Selection: Fisher's Exact Test";
    if (Pack.DoesContain(gdZSelectionTest)) {
      if (Pack.DoesContain(gdNeutralEvolTest)) return ": Z-Test of Neutral Evolution";
      if (Pack.DoesContain(gdPosSelTest)) return ": Z-Test of Positive Selection";
      if (Pack.DoesContain(gdPurifySelTest)) return ": Z-Test of Purifying Selection";
    }
    return {};
  }
  switch (Kind) {
    case dtdoPairwiseDist:
      return ": Pairwise Distances";
    case dtdoOverallMean:
      return ": Overall mean distance";
    case dtdoWithinGroupMean:
      return ": Within Group Mean Distance";
    case dtdoBetweenGroupMean:
      return ": Between Group Mean Distance";
    case dtdoNetGroupMean:
      return ": Net Between Group Mean Distances";
    case dtdoAvgDiversityWithinSubPops:
      return ": Mean Diversity Within Subpopulations";
    case dtdoAvgDiversityForEntirePop:
      return ": Mean Diversity in Entire Population";
    case dtdoInterPopDiversity:
      return ": Mean Interpopulational Diversity";
    case dtdoPropOfInterPopDiversity:
      return ": Coefficient of Differentiation";
    default:
      return {};
  }
}

}  // namespace

// Throws unless there are results and a descriptor with a distance pack; Execute turns that into a
// log entry. M refers to the heap object owned by R, so its address stays the same when R is
// returned or moved on.
std::unique_ptr<TDistanceMatrixResult> TDistCommandFinalize::Prepare() {
  if (!FInfo || !FInfo->MyDistPack) throw EZovaError("the distance results have no analysis descriptor");
  if (!FResults) throw EZovaError("the distance results are missing");
  TAnalysisInfo& Info = *FInfo;
  const TDistPack& Pack = *Info.MyDistPack;
  IRuntimeProgress* Progress = Info.GetARP();
  const bool HasVar = Pack.GetVarType() != gdNone;
  auto R = std::make_unique<TDistanceMatrixResult>();
  R->Kind = FKind;
  R->ViewState = std::make_unique<TVS_DisplayMatrix>();
  R->Data = std::make_unique<TD_DisplayMatrix>();
  TD_DisplayMatrix& M = *R->Data;
  M.LinkVisualStatusClass(R->ViewState.get());
  M.FDisplayKind = DisplayKindOf(FKind);

  // Labels, and the rows that tell what the two values are.
  auto Row = [Progress](const std::string& Name, const std::string& Value) {
    // Without a progress object just the explanatory rows are lost; the labels below are set
    // either way.
    if (Progress) Progress->AddAnalysisOptions(Name, Value, false);
  };
  bool ShowsStdErr = false;
  // With a variance type, the disparity test fills both values: the probability in the main cells
  // and the index in the second ones. Without one there is a single estimate under the pack's
  // acronym.
  if (FIsDisparityTest && HasVar) {
    M.FValueLabel = "Prob";
    M.FStdErrLabel = "ID";
    ShowsStdErr = true;
    Row("Prob (black)",
        "Probability computed (must be <0.05 for hypothesis rejection at 5% level [yellow background])");
    Row("Stat (blue)", "Disparity Index.");
  } else if (FIsDisparityTest) {
    M.FValueLabel = Pack.GetAcronym();
    Row(Pack.GetAcronym(), "Estimate");
  } else if (FIsSelectionTest) {
    M.FValueLabel = "Prob";
    M.FStdErrLabel = "Stat";
    // Both labels are set for a selection test, but the second value is shown just when the pack
    // names a variance type.
    ShowsStdErr = HasVar;
    Row("Prob (black)", "Probability computed (must be <0.05 for hypothesis rejection at 5% level [yellow backgroud])");
    if (HasVar) Row("Stat (blue)", "Statistic used to compute the probability (blue).");
  } else {
    M.FValueLabel = Pack.GetAcronym();
    Row(Pack.GetAcronym(), "Estimate");
    if (HasVar) {
      M.FStdErrLabel = "S.E.";
      ShowsStdErr = true;
      Row("S.E", "Standard error");
    }
  }
  M.FTitle = GetActiveDataTitle();
  // The cast also gives null for a null Progress, so a run without a progress object falls back to
  // the descriptor's own option strings.
  if (const auto* Runtime = dynamic_cast<const TRuntimeProgress*>(Progress))
    M.SetDescription(Runtime->OptionsList());
  else
    M.SetDescription(Info.ChosenOptionStrings());
  M.FMethodName = Pack.GetName();
  // A disparity run gives false whatever the pack says, a selection test gives true because its
  // statistic can be negative, and a plain distance run gives true just when the pack holds a
  // difference.
  M.FAllowNegative = !FIsDisparityTest && (FIsSelectionTest || Pack.HasDifference());
  M.FIsTestResult = FIsSelectionTest || (FIsDisparityTest && HasVar);
  if (Progress) Progress->UpdateRunStatusInfo("Status", "Preparing display of results");

  // Same precedence as in ResultCaption. A selection pack with neither test type falls through to
  // the plain distance template.
  if (FIsDisparityTest)
    R->CaptionTemplate = "Homogeneity_Test.htm";
  else if (FIsSelectionTest && Pack.DoesContain(gdExactTest))
    R->CaptionTemplate = "Fishers_Exact_Test.htm";
  else if (FIsSelectionTest && Pack.DoesContain(gdZSelectionTest))
    R->CaptionTemplate = "Codon_based_Z_test.htm";
  else
    R->CaptionTemplate = "Distance_Matrix.htm";

  // Names and groups.
  auto GroupName = [&Info](int32_t Group) {
    // Names are stored on the taxa, so a group takes the name of the first taxon with its id: with
    // ids 0, 0, 1, group 1 is named by the third taxon. The two arrays run in parallel, hence both
    // lengths bound the loop. A group without taxa gets an empty name.
    for (size_t i = 0; i < Info.MyUsedOtuInfos.size() && i < Info.MyGpIds.size(); ++i)
      if (Info.MyGpIds[i] == Group) return Info.MyUsedOtuInfos[i]->GetGpName();
    return std::string();
  };
  switch (M.FDisplayKind) {
    case gdPairwise: {
      M.SetNoOfTaxa(Info.NoOfSeqs);
      // The matrix is sized by NoOfSeqs, while naming stops at the shorter of the two counts, so a
      // short taxon list is not read past its end.
      for (int32_t i = 0; i < Info.NoOfSeqs && i < static_cast<int32_t>(Info.MyUsedOtuInfos.size()); ++i) {
        M.SetTaxonName(i, Info.MyUsedOtuInfos[static_cast<size_t>(i)]->GetName());
        if (Info.NoOfGps > 0) M.SetGpName(i, Info.MyUsedOtuInfos[static_cast<size_t>(i)]->GetGpName());
      }
      if (Info.NoOfGps > 0) M.SetNoOfGps(Info.NoOfGps);
      break;
    }
    case gdOverallMean: {
      M.SetNoOfGps(1);
      // The diversity kinds share this display kind with the overall mean, and FKind alone tells
      // them apart.
      const bool Diversity = FKind != dtdoOverallMean;
      M.SetGpName(0, Diversity ? "Diversity" : "Overall");
      // A single value is offered without the own distance format; the other layouts keep the
      // default set, which includes it.
      R->ExportOptions = TMatrixExportOptionsSet{meCsv, meExcel, meText};
      break;
    }
    default:
      M.SetNoOfGps(Info.NoOfGps);
      // Group results have one label per group, whether the values form a list (within groups) or
      // a matrix (between groups).
      for (int32_t g = 0; g < Info.NoOfGps; ++g) M.SetGpName(g, GroupName(g));
      break;
  }

  // Values; the display data own them from here on.
  TDistCommandResultsData& D = *FResults;
  const bool TestValues = FIsSelectionTest || FIsDisparityTest;
  switch (M.FDisplayKind) {
    case gdPairwise:
    case gdBetweenGroupMean:
    case gdNetGroupMean: {
      // The side of the matrix, which the conversion below needs: sequences for pairs, groups
      // otherwise.
      const int32_t n = M.FDisplayKind == gdPairwise ? Info.NoOfSeqs : Info.NoOfGps;
      M.FNxNDist = std::move(D.DistMat);
      if (ShowsStdErr && D.VarMat) {
        // Variances become standard errors here, 0.04 turning into 0.2, but the cells of a test
        // hold a statistic that a square root would corrupt. Pairwise cells are therefore
        // converted for plain distances alone, and group matrices unless this is a selection test.
        if (!TestValues || (M.FDisplayKind != gdPairwise && !FIsSelectionTest))
          ConvertVarToStdErrMat(D.VarMat, n, false);
        M.FNxNStdErr = std::move(D.VarMat);
      }
      break;
    }
    default: {
      std::vector<double> Values = std::move(D.MeanArray);
      std::vector<double> Vars = std::move(D.MeanVarArray);
      if (M.FDisplayKind == gdOverallMean) {
        if (Values.empty()) Values.resize(1);
        // For an overall mean the computer writes to the scalars while the arrays arrive with
        // zeros, so slot 0 is filled from the scalars. An empty Vars means that the run has no
        // variance, and it stays empty so that no second value is shown.
        Values[0] = D.SingleMean;
        if (!Vars.empty()) Vars[0] = D.SingleMeanVar;
      }
      if (ShowsStdErr && !Vars.empty()) {
        // After a selection test these are Z statistics, not variances, and are kept as they are.
        if (!FIsSelectionTest) ConvertVarToStdErrArray(Vars, static_cast<int32_t>(Vars.size()));
        M.F1xNStdErr = std::move(Vars);
      }
      M.F1xNDist = std::move(Values);
      break;
    }
  }

  R->WindowCaption = WindowCaptionPrefix() + ResultCaption(FKind, Pack, FIsDisparityTest, FIsSelectionTest, Info);
  // Keep this after the names, groups and values have been set and before the caption is bound.
  M.Initialize();
  // The caption: the template with the options, the data and the analysis
  // bound (the window binds itself when its caption is asked for).
  TLegendGenerator& Caption = M.LegendGenerator();
  // A template that cannot be loaded does not fail the run: the result is returned with nothing
  // bound to its caption.
  if (Caption.LoadTemplateFromFile(R->CaptionTemplate)) {
    Caption.BindData(&Pack);
    if (!FIsDisparityTest) Caption.BindData(&M);
    Caption.BindData(&Info);
  }
  if (!Info.DataFilename.empty()) R->WindowCaption += " (" + ExtractFileName(Info.DataFilename) + ")";
  R->Summary = SummaryLines(Info);
  return R;
}

// Answers false once the descriptor has been released, so it has to be asked before
// HandToWorkflow.
bool TDistCommandFinalize::IsWorkflowRun() const {
  const TProcessPack* Pack = FInfo ? FInfo->GetMyProcessPack() : nullptr;
  return Pack && Pack->IsWorkflowPack;
}

bool TDistCommandFinalize::Execute() {
  try {
    FResult = Prepare();
    // The run's progress window goes once its result is in place.
    auto CloseProgress = [this] {
      // Ownership is taken out of the descriptor first; the progress object is closed and then
      // destroyed at the end of the if statement.
      if (!FInfo) return;
      if (std::unique_ptr<IRuntimeProgress> Progress = FInfo->ReleaseARP()) Progress->Close();
      FInfo->SetARP(nullptr);
    };
    if (IsWorkflowRun()) {
      // Must come before HandToWorkflow, which can release FInfo; CloseProgress would then return
      // at its null check and no longer reach the progress window.
      CloseProgress();
      HandToWorkflow();
      return true;
    }
    ResultDisplay().ShowDistanceMatrix(FResult);
    CloseProgress();
    return true;
  } catch (const std::exception& E) {
    // Errors from the display or the workflow callback land here as well, not just those of
    // Prepare.
    FLog.Add(UserErrorText(E));
    return false;
  }
}

// Expects a result in FResult and a process pack in the descriptor, which IsWorkflowRun has
// established. The text is written while FResult still owns the matrix; moving the result into the
// wrapper first would leave a null pointer to dereference. If no lines come back, ExportText stays
// empty.
void TDistCommandFinalize::HandToWorkflow() {
  auto Wrapper = std::make_unique<TDistCommandResultsWrapper>();
  Wrapper->Kind = FKind;
  const std::unique_ptr<TDistExportOptions> Options = GetDefaultExportOptions(*FResult->Data);
  if (const std::unique_ptr<TStringList> Lines = FResult->Data->WriteExportToFile(*Options))
    Wrapper->ExportText = *Lines;
  Wrapper->Result = std::move(FResult);
  FInfo->WorkflowResults = std::move(Wrapper);
  // The descriptor now lives as long as the workflow keeps it.
  if (TWorkflowElementFinishedCallBack Notify = FInfo->WorkflowElementFinishedCallback) {
    // Notify is a local copy, so it does not depend on the descriptor, which the receiver now owns
    // and may destroy during the call. FInfo is null from here on.
    Notify(FInfo.release());
    return;
  }
  // Without a callback the step's request keeps it, unless it holds another
  // descriptor already (then no workflow waits for this one: it goes with
  // the finaliser).
  TProcessPack* Pack = FInfo->GetMyProcessPack();
  if (!Pack->AnalysisInfo) Pack->AnalysisInfo = FInfo.release();
}

std::unique_ptr<TDistExportOptions> GetDefaultExportOptions(const TD_DisplayMatrix& Data) {
  auto O = std::make_unique<TDistExportOptions>();
  O->Precision = 8;
  O->OutputFormat = ExportZova;
  // Both flags follow whether there are second values, so a test's statistic is exported in the
  // standard-error column under its own label, such as Stat.
  O->AllowStdErr = !Data.DistOnly();
  O->IsStdErr = !Data.DistOnly();
  O->IsLowerLeft = Data.isDataLowerLeft;
  O->Title = Data.FTitle;
  O->ColumnCaption = Data.FValueLabel;
  O->StdErrColumnCaption = Data.FStdErrLabel;
  O->NoOfRows = Data.NoOfRows();
  O->AllowNegative = Data.FAllowNegative;
  O->IsColumnar = Data.IsOneColumnKind();
  O->SaveLocation = "skip_save_file";
  return O;
}

void ShowDistCalculationResults(TAnalysisInfo& Info, IFormObserver* Step) {
  if (!Info.WorkflowResults) throw EZovaError("missing required TDistCommandResultsWrapper");
  auto* Wrapper = dynamic_cast<TDistCommandResultsWrapper*>(Info.WorkflowResults.get());
  if (!Wrapper) throw EZovaError("invalid type cast for TDistCommandResultsWrapper");
  if (!Wrapper->Result) throw EZovaError("missing required TDistCommandResultsWrapper");
  // The summary is rebuilt from Info as it stands now, replacing the lines Prepare made. It and
  // the observer are set before the call below, which may take the result away.
  Wrapper->Result->Summary = SummaryLines(Info);
  Wrapper->Result->Observer = Step;
  ResultDisplay().ShowDistanceMatrix(Wrapper->Result);
}

}  // namespace zova

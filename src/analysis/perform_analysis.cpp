// Dispatch of analysis requests: TProcessPack::PPtoDTDO and
// TProcessPack::PerformAnalysis, and the launcher registry they call.

#include <fmt/format.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "analysis/analysis_kinds_text.h"
#include "analysis/analysis_launchers.h"
#include "analysis/process_pack.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/number_format.h"
#include "common/version.h"
#include "common/zova_switches.h"
#include "data/input_dist_data.h"
#include "data/input_seq_data.h"
#include "platform/dialogs.h"

namespace zova {

// ---- Launcher registry ----

namespace {

// The table of installed launchers, one slot for each TAnalysisLauncher member, with the
// enumeration value as its index. An empty slot means that no launcher is installed.
struct TLauncherRegistry {
  // Guards Funcs. Every function here that reads or writes a slot takes it first, and none keeps
  // it while a launcher runs.
  std::mutex Lock;
  std::array<TAnalysisLaunchFunc, EnumMemberCount<TAnalysisLauncher>> Funcs;
};

TLauncherRegistry& Registry() {
  // Created on first use, so a launcher can be registered from a static initialiser in another
  // source file, whatever the order in which the files are initialised.
  static TLauncherRegistry r;
  return r;
}

}  // namespace

// Puts Func into its slot and replaces a launcher already there. An empty Func clears the slot,
// after which HasLauncher returns false.
void RegisterLauncher(TAnalysisLauncher Launcher, TAnalysisLaunchFunc Func) {
  // An out-of-range value is ignored without an error. The test has to come before the slot is
  // used, as the array does no range check of its own.
  if (Launcher >= EnumMemberCount<TAnalysisLauncher>) return;
  std::lock_guard Guard(Registry().Lock);
  Registry().Funcs[Launcher] = std::move(Func);
}

bool HasLauncher(TAnalysisLauncher Launcher) {
  if (Launcher >= EnumMemberCount<TAnalysisLauncher>) return false;
  std::lock_guard Guard(Registry().Lock);
  return static_cast<bool>(Registry().Funcs[Launcher]);
}

// Returns a copy, which stays usable after the slot is replaced. A caller can keep it, install
// another launcher and later put the first one back with RegisterLauncher. The result is empty
// when nothing is installed or Launcher is out of range.
TAnalysisLaunchFunc InstalledLauncher(TAnalysisLauncher Launcher) {
  if (Launcher >= EnumMemberCount<TAnalysisLauncher>) return {};
  std::lock_guard Guard(Registry().Lock);
  return Registry().Funcs[Launcher];
}

std::string LauncherName(TAnalysisLauncher Launcher) {
  // The position is the link: the name at index i belongs to the enumeration member with value i,
  // so a new member needs its name at the same place. The array has the size of the enumeration,
  // so a surplus name does not compile, but a forgotten one leaves a null pointer at the end.
  static constexpr std::array<const char*, EnumMemberCount<TAnalysisLauncher>> Names = {
      "ProcessSeqDistPhylogenyCommand",
      "ProcessDistDistPhylogenyCommand",
      "ProcessSeqParsimPhylogenyCommand",
      "ProcessTumivarCommand",
      "ProcessSeqMLPhylogenyCommand",
      "ProcessSeqIQTreeCommand",
      "ProcessDistanceCommand",
      "ProcessTajimaNeutralityTestCommand",
      "ProcessCodonOmegaCommand",
      "ProcessTajimaClockCommand",
      "ProcessSeqMLVelocronCCCommand",
      "ProcessPhylogenyBLensCommand",
      "ProcessSeqVelocronCCCommand",
      "ProcessMCLCommand",
      "ProcessDisparityIndexTestCommand",
      "ProcessStrellSeqCommand",
      "AlignSequences",
      "ComputeSiteCoverage",
      "ProcessSeqMLVIMPCommand",
      "AvgGpsCalculation",
  };
  return Launcher < Names.size() ? Names[Launcher] : std::string();
}

// The one way from the dispatch table to a launcher. An out-of-range Launcher leaves Func empty
// and so ends in the same error as a launcher that was never installed, only with an empty
// launcher name in the text.
void CallLauncher(TAnalysisLauncher Launcher, TDistTreeDlgOption Kind, TProcessPack& Pack) {
  TAnalysisLaunchFunc Func;
  if (Launcher < EnumMemberCount<TAnalysisLauncher>) {
    std::lock_guard Guard(Registry().Lock);
    // Copied under the lock, so that another thread may replace the slot while the launcher runs
    // without destroying the function in use.
    Func = Registry().Funcs[Launcher];
  }
  // The registry lock is not held while the launcher runs: a launcher may
  // dispatch again (workflows) or register others.
  if (!Func)
    throw EZovaError(fmt::format("The analysis \"{}\" is not available: no launcher for {} is installed",
                                 OperationTypeString(Kind), LauncherName(Launcher)));
  Func(Kind, Pack);
}

// Translates the three group-mean kinds into the matching distance type. Any other kind gives
// gdNone, by which a caller can tell that no group mean is meant.
TDistType GroupMeanDistType(TDistTreeDlgOption Kind) {
  switch (Kind) {
    case dtdoWithinGroupMean:
      return gdWithinGroupMean;
    case dtdoBetweenGroupMean:
      return gdBetweenGroupMean;
    case dtdoNetGroupMean:
      return gdNetGroupMean;
    default:
      return gdNone;
  }
}

// ---- PPtoDTDO ----

TDistTreeDlgOption TProcessPack::PPtoDTDO() const {
  // The first entry names the analysis and the second its method or scope. The third matters only
  // for ancestral sequences and least-squares user trees. No data are looked at, so the kind can
  // be asked for before any are loaded. An unknown combination raises EZovaError.
  const TProcessType P0 = ProcessType[0], P1 = ProcessType[1], P2 = ProcessType[2];
  switch (P0) {
    case ppInfer:
      switch (P1) {
        case ppNJ:
          return dtdoNJTree;
        case ppME:
          return dtdoMETree;
        case ppUPGMA:
          return dtdoUPGMATree;
        case ppMP:
          return dtdoMPTree;
        case ppML:
          return dtdoMLTree;
        case ppMLIQTree:
          return dtdoMLIQTree;
        default:
          // Reached for a method outside the cases above. Dispatch calls this function on purpose
          // to raise this error, so its own list of methods must stay in step with this one.
          throw EZovaError("Unable to determine what Statistical Method to use to perform a " + ProcessTypeName(P1));
      }
    case ppZtest:
      return dtdoSelectionZTest;
    case ppFisherExact:
      return dtdoSelectionExactTest;
    case ppTajimaNeutrality:
      return dtdoTajimaNeutralityTest;
    case ppEstimateSelectionCodons:
      return dtdoMLCodonOmega;
    case ppTajimaRelativeRate:
      return dtdoTajimaClockTest;
    case ppMLClock:
      return dtdoMLClockTest;
    case ppMLClockLocal:
      return dtdoMLClockTestLocal;
    case ppVelocronML:
      return dtdoVelocronML;
    case ppVelocronBLens:
      return dtdoVelocronBLens;
    case ppVelocronLS:
      return dtdoVelocronLS;
    case ppVcdtMl:
      return dtdoVcdtML;
    case ppVcdtLs:
      return dtdoVcdtLS;
    case ppVcdtBlens:
      return dtdoVcdtBlens;
    case ppAncSeq:
      // A third entry without a meaning for the method falls back to plain inference: ppAncSeq,
      // ppMP, ppEpML gives dtdoMPInferAncSeq, while ppAncSeq, ppML, ppEpML gives dtdoEpML.
      if (P1 == ppMP) return P2 == ppPredictLivingSeq ? dtdoMPPredictLivingSeq : dtdoMPInferAncSeq;
      if (P1 == ppML) {
        if (P2 == ppPredictLivingSeq) return dtdoMLPredictLivingSeq;
        if (P2 == ppEpML) return dtdoEpML;
        return dtdoMLInferAncSeq;
      }
      throw EZovaError("Unable to determine what Statistical Method to use to perform an " + ProcessTypeName(P1));
    case ppModelSelML:
      return dtdoMLModelTest;
    case ppModelSelIQTree:
      return dtdoMLModelTestIQTree;
    case ppPruvexML:
      return dtdoMLPruvex;
    case ppSubPatternEstML:
      return dtdoMLComputePattern;
    case ppTsTvML:
      return dtdoMLTsTvBias;
    case ppEstRateVarAmongSitesML:
      return dtdoMLGammRates;
    case ppSubPatternEstMCL:
      return dtdoMCLComputePattern;
    case ppTsTvMCL:
      return dtdoMCLTsTvBias;
    case ppEstRateBySite:
      return dtdoMLInferSiteBySiteRates;
    case ppDistTestPatternHomo:
      return dtdoDisparityIndexTest;
    case ppEstCompDist:
      return dtdoCompositionDistance;
    case ppEstDispIndex:
      return dtdoDisparityIndex;
    case ppDistEst:
      switch (P1) {
        case ppPairTaxa:
          return dtdoPairwiseDist;
        case ppWithinGpAvg:
          return dtdoWithinGroupMean;
        case ppBetweenGpAvg:
          return dtdoBetweenGroupMean;
        case ppNetBetweenGpAvg:
          return dtdoNetGroupMean;
        case ppOverallMean:
          return dtdoOverallMean;
        case ppAvgInSubPops:
          return dtdoAvgDiversityWithinSubPops;
        case ppAvgOverallPops:
          return dtdoAvgDiversityForEntirePop;
        case ppInterPopDiversity:
          return dtdoInterPopDiversity;
        case ppPorportionInterDiversity:
          return dtdoPropOfInterPopDiversity;
        default:
          throw EZovaError("Unable to determine what Scope to use to perform a " + ProcessTypeName(P1));
      }
    case ppAnalyzeUserTree:
      switch (P1) {
        case ppMP:
          return dtdoMPComputeUserTreeBLens;
        case ppML:
        case ppMLIQTree:
          return dtdoMLComputeUserTreeBLens;
        case ppLeastSquares:
          return P2 == ppStrell ? dtdoStrell : dtdoOLSComputeUserTreeBLens;
        case ppLbsAnalyzeTree:
          return dtdoLbsAnalyzeTree;
        default:
          throw EZovaError("Unable to determine which Statistical Method to use to " + ProcessTypeName(P1));
      }
    case ppLbsAnalyzeTree:
      return dtdoLbsAnalyzeTree;
    case ppLbsInference:
      return dtdoLbsInference;
    case ppLbsTiming:
      return dtdoLbsTiming;
    case ppOLSInteriorBranchTest:
      return dtdoOLSInteriorBranchTest;
    // Both alignment requests give the same kind, so the kind alone does not tell which one was
    // asked for.
    case ppAlign:
    case ppMuscle:
      return dtdoAlign;
    case ppRatelinkBlens:
      return dtdoRatelinkBlens;
    case ppRatelinkML:
      return dtdoRatelinkML;
    case ppVIMP:
      return dtdoVIMP;
    case ppSiteCoverage:
      return dtdoSiteCoverage;
    default:
      throw EZovaError(
          "Unable to recognize type of Analysis.  Please check that your Analysis Preferences has not been corrupted");
  }
}

// ---- PerformAnalysis ----

namespace {

// The mean of all valid distances, shown as the program always showed it:
// rounded to 14 significant digits, then written with 10 decimals.
std::string OverallMeanText(double Mean) {
  // The rounding shows once the whole part is long: 12345.678901234567 becomes 12345.678901235 and
  // is written as 12345.6789012350. Without this step the last digits would be 2346. For a mean
  // below 1 the 10 decimals hide it.
  const double Rounded = std::strtod(fmt::format("{:.13e}", Mean).c_str(), nullptr);
  return FormatFixed(Rounded, 10);
}

// Answers an overall-mean request on distance data without a launcher: the mean comes straight
// from the active distance data. Dispatch calls it only when the request uses distance data and no
// sequence data.
void ShowOverallMeanOfDistances() {
  Dialogs().MessageDlg("The overall average is " + OverallMeanText(D_InputDistData->GetAvgAll()),
                       TMsgDlgType::mtInformation, {mbOK}, 0);
}

// Declared as never returning, so the default case of Dispatch can end with it.
[[noreturn]] void UnrecognisedRequest() {
  throw EZovaError("Unable to recognize type of Analysis. Please report this bug at " + WEBSITE_URL() + "/bugs");
}

// The dispatch table; returns without running anything for the requests
// whose data are absent and that the table leaves without an error.
void Dispatch(TProcessPack& Pack) {
  const TProcessType P0 = Pack.ProcessType[0], P1 = Pack.ProcessType[1], P2 = Pack.ProcessType[2];
  // Both are asked once, before anything runs. Where a case accepts either kind of data, it tests
  // Seq first, so sequences win when both are true.
  const bool Seq = Pack.UseSequenceData();
  const bool Dist = Pack.UseDistanceData();

  // Runs Launcher with Kind when Condition holds, else reports the missing data.
  auto RunOrNeed = [&Pack](bool Condition, TAnalysisLauncher Launcher, TDistTreeDlgOption Kind, const char* DataKind) {
    // The launcher call below has no else, so only an exception from Needs keeps it from running
    // without its data. The ppVelocronLS and ppVcdtLs cases depend on the same thing: they end
    // with Needs, and control would otherwise run into the next case.
    if (!Condition) Pack.Needs(DataKind);
    CallLauncher(Launcher, Kind, Pack);
  };

  switch (P0) {
    case ppInfer:
      switch (P1) {
        case ppNJ:
        case ppME:
        case ppUPGMA: {
          const TDistTreeDlgOption Kind = P1 == ppNJ ? dtdoNJTree : P1 == ppME ? dtdoMETree : dtdoUPGMATree;
          // With neither sequences nor distances the request ends here quietly: no launcher runs
          // and no error is raised.
          if (Seq)
            CallLauncher(alSeqDistPhylogeny, Kind, Pack);
          else if (Dist)
            CallLauncher(alDistDistPhylogeny, Kind, Pack);
          return;
        }
        case ppMP:
          // Clone finding arrives as a parsimony request with an extra process type. It has to be
          // tested before the plain parsimony branch, which would otherwise take the request
          // whenever there are sequences.
          if (Pack.HasProcessType(ppFindClones))
            CallLauncher(alTumivar, dtdoFindClones, Pack);
          else if (Seq)
            CallLauncher(alSeqParsimPhylogeny, dtdoMPTree, Pack);
          return;
        case ppML:
          // CallLauncher returns nothing, so this return merely ends the case after the launcher
          // has finished. No data test is made here, unlike for the requests that go through
          // RunOrNeed.
          return CallLauncher(alSeqMLPhylogeny, dtdoMLTree, Pack);
        case ppMLIQTree:
          return CallLauncher(alSeqMLPhylogeny, dtdoMLIQTree, Pack);
        default:
          // The result is dropped, as the call is made for its exception. PPtoDTDO knows the same
          // six methods as this switch, so any method that gets here raises the error. A method
          // added only there would make this case return without doing anything.
          Pack.PPtoDTDO();  // raises the method error
      }
      return;
    case ppZtest:
      return RunOrNeed(Pack.HasCodonData(), alDistance, dtdoSelectionZTest, "Coding");
    case ppFisherExact:
      return RunOrNeed(Pack.HasCodonData(), alDistance, dtdoSelectionExactTest, "Coding");
    case ppTajimaNeutrality:
      return RunOrNeed(Seq, alTajimaNeutralityTest, dtdoTajimaNeutralityTest, "Sequence");
    case ppEstimateSelectionCodons:
      // Not among the kinds that "require a sequence alignment", so the
      // request's own test would always say no: ask the active data.
      return RunOrNeed(D_InputSeqData && D_InputSeqData->GetIsNuc() && D_InputSeqData->GetIsCoding(), alCodonOmega,
                       dtdoMLCodonOmega, "Coding");
    case ppTajimaRelativeRate:
      return RunOrNeed(Seq, alTajimaClock, dtdoTajimaClockTest, "Sequence");
    case ppMLClock:
      return RunOrNeed(Seq, alSeqMLPhylogeny, dtdoMLClockTest, "Sequence");
    case ppMLClockLocal:
      // Asks for active sequence data directly instead of using Seq, so the request's own answer
      // about sequence data plays no part here.
      return RunOrNeed(D_InputSeqData != nullptr, alSeqMLPhylogeny, dtdoMLClockTestLocal, "Sequence");
    case ppVelocronML:
      return RunOrNeed(Seq, alSeqMLVelocronCC, dtdoVelocronML, "Sequence");
    case ppVelocronBLens:
      return CallLauncher(alPhylogenyBLens, dtdoVelocronBLens, Pack);
    case ppVelocronLS:
      // Sequences and distances go to different launchers with the same kind. Only when both are
      // absent is the missing data reported, and then as sequences.
      if (Seq) return CallLauncher(alSeqVelocronCC, dtdoVelocronLS, Pack);
      if (Dist) return CallLauncher(alDistDistPhylogeny, dtdoVelocronLS, Pack);
      Pack.Needs("Sequence");
    case ppAncSeq:
      if (P1 == ppMP) {
        // Tested ahead of the variants, so that all the parsimony launches below have sequences.
        if (!Seq) Pack.Needs("Sequence");
        if (P2 == ppPredictLivingSeq) return CallLauncher(alSeqParsimPhylogeny, dtdoMPPredictLivingSeq, Pack);
        // Comes after the test for ppPredictLivingSeq, so a request with both is a prediction.
        // PPtoDTDO does not look at ppQuenbyAncestInfer and gives dtdoMPInferAncSeq where this
        // branch launches dtdoMPInferAncSeqQuenby. The likelihood branch below follows the same
        // order, with ppEpML in between.
        if (Pack.HasProcessType(ppQuenbyAncestInfer))
          return CallLauncher(alSeqParsimPhylogeny, dtdoMPInferAncSeqQuenby, Pack);
        return CallLauncher(alSeqParsimPhylogeny, dtdoMPInferAncSeq, Pack);
      }
      if (P1 == ppML) {
        if (!Seq) Pack.Needs("Sequence");
        if (P2 == ppPredictLivingSeq) return CallLauncher(alSeqMLPhylogeny, dtdoMLPredictLivingSeq, Pack);
        if (P2 == ppEpML) return CallLauncher(alSeqMLPhylogeny, dtdoEpML, Pack);
        if (Pack.HasProcessType(ppQuenbyAncestInfer))
          return CallLauncher(alSeqMLPhylogeny, dtdoMLInferAncSeqQuenby, Pack);
        return CallLauncher(alSeqMLPhylogeny, dtdoMLInferAncSeq, Pack);
      }
      Pack.PPtoDTDO();  // raises the method error
      return;
    case ppModelSelML:
      return RunOrNeed(Seq, alSeqMLPhylogeny, dtdoMLModelTest, "Sequence");
    case ppSubPatternEstML:
      return RunOrNeed(Seq, alSeqMLPhylogeny, dtdoMLComputePattern, "Sequence");
    case ppTsTvML:
      return RunOrNeed(Pack.HasNucleotideData(), alSeqMLPhylogeny, dtdoMLTsTvBias, "Nucleotide");
    case ppEstRateVarAmongSitesML:
      // Accepts nucleotide or amino acid data. With neither, the request ends without a launcher
      // and without an error.
      if (Pack.HasNucleotideData() || Pack.HasAminoAcidData()) CallLauncher(alSeqMLPhylogeny, dtdoMLGammRates, Pack);
      return;
    case ppSubPatternEstMCL:
      return RunOrNeed(Pack.HasNucleotideData(), alMCL, dtdoMCLComputePattern, "Nucleotide");
    case ppTsTvMCL:
      return RunOrNeed(Pack.HasNucleotideData(), alMCL, dtdoMCLTsTvBias, "Nucleotide");
    case ppEstRateBySite:
      return RunOrNeed(Seq, alSeqMLPhylogeny, dtdoMLInferSiteBySiteRates, "Sequence");
    case ppDistTestPatternHomo:
      // This request and the two after it share one launcher, which can tell them apart by the
      // kind it is given.
      return RunOrNeed(Seq, alDisparityIndexTest, dtdoDisparityIndexTest, "Sequence");
    case ppEstCompDist:
      return RunOrNeed(Seq, alDisparityIndexTest, dtdoCompositionDistance, "Sequence");
    case ppEstDispIndex:
      return RunOrNeed(Seq, alDisparityIndexTest, dtdoDisparityIndex, "Sequence");
    case ppDistEst:
      switch (P1) {
        case ppPairTaxa:
          return RunOrNeed(Seq, alDistance, dtdoPairwiseDist, "Sequence");
        case ppWithinGpAvg:
        case ppBetweenGpAvg:
        case ppNetBetweenGpAvg: {
          // The case labels admit three scopes, so what is neither ppWithinGpAvg nor
          // ppBetweenGpAvg must be ppNetBetweenGpAvg and becomes dtdoNetGroupMean. A fourth label
          // would need its own test here, or it would be run as a net mean.
          const TDistTreeDlgOption Kind = P1 == ppWithinGpAvg    ? dtdoWithinGroupMean
                                          : P1 == ppBetweenGpAvg ? dtdoBetweenGroupMean
                                                                 : dtdoNetGroupMean;
          if (Seq)
            CallLauncher(alDistance, Kind, Pack);
          else if (Dist)
            CallLauncher(alDistGroupAverages, Kind, Pack);
          return;
        }
        case ppOverallMean:
          if (Seq)
            CallLauncher(alDistance, dtdoOverallMean, Pack);
          else if (Dist)
            ShowOverallMeanOfDistances();
          return;
        case ppAvgInSubPops:
          return RunOrNeed(Seq, alDistance, dtdoAvgDiversityWithinSubPops, "Sequence");
        case ppAvgOverallPops:
          return RunOrNeed(Seq, alDistance, dtdoAvgDiversityForEntirePop, "Sequence");
        case ppInterPopDiversity:
          return RunOrNeed(Seq, alDistance, dtdoInterPopDiversity, "Sequence");
        case ppPorportionInterDiversity:
          return RunOrNeed(Seq, alDistance, dtdoPropOfInterPopDiversity, "Sequence");
        default:
          // PPtoDTDO lists the same scopes as this switch, so it throws for whatever gets here.
          Pack.PPtoDTDO();  // raises the scope error
      }
      return;
    case ppAnalyzeUserTree:
      switch (P1) {
        case ppMP:
          // Changes the caller's request, and does so before the launch so that the launcher finds
          // ppCalcBlens in it. The entry is still there when the launcher returns.
          Pack.AddProcessType(ppCalcBlens);
          return CallLauncher(alSeqParsimPhylogeny, dtdoMPComputeUserTreeBLens, Pack);
        case ppML:
          return RunOrNeed(Seq, alSeqMLPhylogeny, dtdoMLComputeUserTreeBLens, "Sequence");
        case ppMLIQTree:
          return RunOrNeed(Seq, alSeqIQTree, dtdoMLIQTree, "Sequence");
        case ppLeastSquares:
          if (Seq)
            CallLauncher(alSeqDistPhylogeny, dtdoOLSComputeUserTreeBLens, Pack);
          else if (Dist)
            CallLauncher(alDistDistPhylogeny, dtdoOLSComputeUserTreeBLens, Pack);
          return;
        case ppLbsAnalyzeTree:
          return RunOrNeed(Seq, alSeqMLPhylogeny, dtdoLbsAnalyzeTree, "Sequence");
        default:
          // P1 is none of the methods PPtoDTDO accepts for a user tree, so the call throws and
          // only ppStrell requests go on to the lines below.
          if (P2 != ppStrell) Pack.PPtoDTDO();  // raises the method error
          IsStrellAnalysis = true;
          if (!Seq) throw EZovaError("Strell analysis requires sequence data.");
          return CallLauncher(alStrellSeq, dtdoStrell, Pack);
      }
    case ppOLSInteriorBranchTest:
      return RunOrNeed(Seq, alSeqDistPhylogeny, dtdoOLSInteriorBranchTest, "Sequence");
    case ppAlign:
      return CallLauncher(alAlignSequences, dtdoAlign, Pack);
    case ppRatelinkBlens:
      return CallLauncher(alPhylogenyBLens, dtdoRatelinkBlens, Pack);
    case ppRatelinkML:
      return RunOrNeed(Seq, alSeqMLVelocronCC, dtdoRatelinkML, "Sequence");
    case ppVcdtMl:
      return RunOrNeed(Seq, alSeqMLVelocronCC, dtdoVcdtML, "Sequence");
    case ppVcdtLs:
      // Same choice as for ppVelocronLS: sequences first, then distances, and an error only when
      // both are absent.
      if (Seq) return CallLauncher(alSeqVelocronCC, dtdoVcdtLS, Pack);
      if (Dist) return CallLauncher(alDistDistPhylogeny, dtdoVcdtLS, Pack);
      Pack.Needs("Sequence");
    case ppVcdtBlens:
      return CallLauncher(alPhylogenyBLens, dtdoVcdtBlens, Pack);
    case ppVIMP:
      return CallLauncher(alSeqMLVIMP, dtdoVIMP, Pack);
    case ppSiteCoverage:
      return RunOrNeed(Seq, alSiteCoverage, dtdoSiteCoverage, "Sequence");
    case ppModelSelIQTree:
      return RunOrNeed(Seq, alSeqMLPhylogeny, dtdoMLModelTestIQTree, "Sequence");
    case ppPruvexML:
      return RunOrNeed(Seq, alSeqMLPhylogeny, dtdoMLPruvex, "Sequence");
    // Reached for a first entry without a case above. This is an error and not a quiet return, so
    // an analysis added to the process types needs its case here before it can run.
    default:
      UnrecognisedRequest();
  }
}

}  // namespace

// Runs the request and returns when its launcher has finished. Outside a session test, errors pass
// unchanged to the caller. In a session test they end the program with a message and an exit code,
// so that a script can notice the failure.
void TProcessPack::PerformAnalysis() {
  if (!IsSessionTest) {
    Dispatch(*this);
    return;
  }
  try {
    // A request that Dispatch ends quietly for lack of data raises nothing, so it does not count
    // as a failure here. Exceptions not derived from std::exception are not caught.
    Dispatch(*this);
  } catch (const std::exception& E) {
    std::printf("session test failed: %s\n", UserErrorText(E).c_str());
    // Puts the message out before the exit handlers and static destructors run.
    std::fflush(stdout);
    // Ends the whole process from here: static objects are destroyed, but the local objects of the
    // calling functions are not.
    std::exit(SessionTestFailureExitCode);
  }
}

}  // namespace zova

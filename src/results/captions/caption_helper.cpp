/*
 * Chooses the caption template for a tree and fills the legend generator with the values it needs.
 * UpdateFigureGenerator drives the filling: it assigns the ancestral caption if one applies, then
 * one main sentence, then the model values, and last hands over the forms, tree box, descriptor
 * and packs through BindData. Most of the inputs are pointers that may be null, and the branches
 * depend on which of them are present as well as on the operation the user started.
 */
#include "results/captions/caption_helper.h"

#include <cstdlib>

#include "analysis/analysis_info.h"
#include "analysis/dist_pack.h"
#include "analysis/little_bootstraps_summary.h"
#include "analysis/tree_pack.h"
#include "common/export_kinds.h"
#include "common/version.h"
#include "common/zova_switches.h"
#include "likelihood/model_info.h"
#include "results/caption_engine/legend_generator.h"
#include "results/captions/caption_facts.h"
#include "results/captions/caption_sources.h"
#include "results/captions/caption_text.h"
#include "results/captions/tree_captions.h"

namespace zova {

using namespace caption_text;
using namespace caption_facts;

// The first match wins, so the order of the tests is the rule. An ancestral tree made by
// likelihood gets the ancestral template, not the ML one, because that test comes before the
// acronym.
std::string ChooseTreeCaptionTemplate(const TAnalysisInfo* AnalysisInfo, TTreeboxType BoxType, bool IsIQTree) {
  if (BoxType == tttCustomDivizezoBox) return "lbs_divizezo.htm";
  if (BoxType == tttVelocronTree) return "Velocron.htm";
  if (AnalysisInfo && AnalysisInfo->IsSubsampling) return "ML_tree.htm";
  if (IsIQTree) return "IQTree.htm";
  // The tests above also work without a descriptor; those below need one, so this line must stay
  // between them.
  if (!AnalysisInfo) return "Default_tree.htm";
  const TAnalysisInfo& info = *AnalysisInfo;
  if (info.ClockType == ctLocal) return "Velocron.htm";
  if (info.InitialUsrOperation == dtdoVIMP) return "VIMP.htm";
  if (info.MyTreePack && info.MyTreePack->GetIsAncesteral()) return "Infer_ancestral_sequences.htm";
  // Must come before the plain clock test, which a user tree with a clock would also pass and so
  // get Molecular_clock.htm.
  if (TreePackHas(info, ttUserTree) && TreePackHas(info, ttClock)) return "ML_tree.htm";
  if (TreePackHas(info, ttClock) || TreePackHas(info, ttClockTest)) return "Molecular_clock.htm";
  // Without a tree pack the acronym is empty, which leaves only the gene duplication and default
  // templates.
  const std::string acronym = info.MyTreePack ? info.MyTreePack->GetNameAcronym() : std::string();
  if (acronym == "ML") return "ML_tree.htm";
  if (acronym == "MP") return "MP_tree.htm";
  if (info.InitialUsrOperation == dtdoGeneDupInference) return "Gene_duplication.htm";
  return "Default_tree.htm";
}

bool TTemplateHelper::LoadTemplate(const TAnalysisInfo* AnalysisInfo, TTreeboxType BoxType, bool IsIQTree,
                                   TLegendGenerator& Generator, std::string& Msg) {
  const std::string name = ChooseTreeCaptionTemplate(AnalysisInfo, BoxType, IsIQTree);
  const bool loaded = Generator.LoadTemplateFromFile(name);
  // Msg is written on failure only; after a success it still holds what the caller put there.
  if (!loaded) Msg = "failed to load " + name;
  return loaded;
}

// Assigns one main sentence at most. The Velocron box comes first, even when an analyzer is
// present; next comes any analyzer, then the three Lbs operations, which use the same ML caption
// without an analyzer, then parsimony, then the default caption. Without a descriptor nothing is
// assigned.
void TCaptionHelper::BindCaptionSentence(TLegendGenerator& Generator) {
  // dtdoUnknown matches none of the operations tested below, so a missing descriptor needs no
  // separate case.
  const TDistTreeDlgOption K = AnalysisInfo ? AnalysisInfo->InitialUsrOperation : dtdoUnknown;
  const auto bind = [&Generator](const std::string& Name, const std::string& Text) {
    Generator.ClearCitations();
    Generator.AssignMarkup(Name, Text);
  };
  if (TreeBox && AnalysisInfo && TreeBox->TreeboxType() == tttVelocronTree) {
    const std::string text = GenerateVelocronCaption(*AnalysisInfo, *TreeBox, MLAnalyzer);
    // The text is the same in all three cases; only the name changes, to the first one the
    // generator has, with "VelocronCaption" as the fallback.
    if (Generator.HasData("DefaultTreeCaption"))
      bind("DefaultTreeCaption", text);
    else if (Generator.HasData("MLTreeCaption"))
      bind("MLTreeCaption", text);
    else
      bind("VelocronCaption", text);
  } else if (MLAnalyzer && AnalysisInfo && TreeBox) {
    bind("MLTreeCaption", GenerateMLTreeCaption(*AnalysisInfo, MLAnalyzer, *TreeBox));
  } else if (AnalysisInfo && TreeBox && (K == dtdoLbsInference || K == dtdoLbsAnalyzeTree || K == dtdoLbsTiming)) {
    bind("MLTreeCaption", GenerateMLTreeCaption(*AnalysisInfo, nullptr, *TreeBox));
  } else if (AnalysisInfo && TreeViewForm && (K == dtdoMPTree || K == dtdoMPComputeUserTreeBLens)) {
    bind("MpTreeCaption", GenerateMPTreeCaption(*AnalysisInfo, *TreeViewForm));
  } else if (TreeViewForm && TreeBox && AnalysisInfo) {
    bind("DefaultTreeCaption", GenerateDefaultTreeCaption(*AnalysisInfo, TreeViewForm, TreeBox));
  }
}

// Works in two parts. The first takes its values from the analyzer's fit, or, without one, from
// the descriptor alone; the second describes the tree's origin and runs in both cases.
void TCaptionHelper::BindModelValues(TLegendGenerator& Generator) {
  const TAnalysisInfo* info = AnalysisInfo;
  const TDistTreeDlgOption K = info ? info->InitialUsrOperation : dtdoUnknown;
  // The null test comes first, so without a descriptor both flags are simply false.
  const bool invar = info && DistPackHas(*info, gdInvar);
  const bool gamma = info && DistPackHas(*info, gdGamma);
  if (MLAnalyzer) {
    Generator.AssignData("LogLikelihoodCE", Grouped(static_cast<double>(MLAnalyzer->GetLogLikelihood()), 2));
    TModelInfo fit;
    MLAnalyzer->GetModelInfo(fit);
    Generator.AssignData("FullModelName", fit.FullName);
    // The fit holds a proportion and the caption shows a percentage: 0.1234 becomes 12.34. When
    // the flag is false, UpdateFigureGenerator has already assigned "N/A" under this name, and it
    // does the same for "GammaPara".
    if (invar) Generator.AssignData("PropOfInvariant", Fixed(fit.Invar * 100, 2));
    if (gamma) {
      Generator.AssignData("GammaPara", Fixed(fit.Gamma, 4));
      Generator.AssignData("NoOfGCats", std::to_string(fit.NoOfRates));
    }
    if (info && (TreePackHas(*info, ttClock) || TreePackHas(*info, ttClockTest)))
      Generator.AssignData("MolecularClockTest", Fixed(MolecularClockTest, 4));
    if (info && info->ClockType == ctLocal) {
      // The Vcdt operations share the name of their Velocron counterparts, so one value stands for
      // each method. Other operations leave "Operation" unassigned here.
      switch (K) {
        case dtdoVelocronML:
        case dtdoVcdtML:
          Generator.AssignData("Operation", "dtdoVelocronML");
          break;
        case dtdoVelocronBLens:
        case dtdoVcdtBlens:
          Generator.AssignData("Operation", "dtdoVelocronBLens");
          break;
        case dtdoVelocronLS:
        case dtdoVcdtLS:
          Generator.AssignData("Operation", "dtdoVelocronLS");
          break;
        case dtdoGeneDupInference:
          Generator.AssignData("Operation", "dtdoGeneDupInference");
          break;
        default:
          break;
      }
      const TClockLevel level = info->ClockLevel;
      Generator.AssignData("ClockLevel", level == clOneStdErr     ? "1"
                                         : level == clTwoStdErr   ? "2"
                                         : level == clThreeStdErr ? "3"
                                                                  : "Unknown");
      Generator.AssignData("MergeRates", info->MergeRates ? "True" : "False");
      Generator.AssignData("DisplayingDivTimes", DisplayingDivTimes ? "True" : "False");
      Generator.AssignData("DisplayingErrorBars", DisplayingErrorBars ? "True" : "False");
    }
  } else if (info) {
    // Without an analyzer the operation alone decides, and the clock type is not looked at.
    if (IsVelocronBLensAnalysis(K)) {
      Generator.AssignData("Operation", "dtdoVelocronBLens");
    } else if (K == dtdoVelocronLS || K == dtdoVcdtLS) {
      // Assigned here because UpdateFigureGenerator gives this name its "N/A" only when there is
      // an analyzer.
      Generator.AssignData("GammaPara", "N/A");
      Generator.AssignData("Operation", "dtdoVelocronLS");
    } else if (K == dtdoOLSComputeUserTreeBLens) {
      Generator.AssignData("Operation", "dtdoOLSComputeUserTreeBLens");
    } else if (K == dtdoMPComputeUserTreeBLens) {
      Generator.AssignData("Operation", "dtdoMPComputeUserTreeBLens");
    }
    // Just these two distances get a plain-language name here; for other models this branch
    // assigns no "FullModelName".
    if (info->MyDistPack) {
      if (info->MyDistPack->GetDistModel() == gdNoOfDiff)
        Generator.AssignData("FullModelName", "number of differences");
      else if (info->MyDistPack->GetDistModel() == gdPropDist)
        Generator.AssignData("FullModelName", "p-distance");
    }
  }
  if (info && TreePackHas(*info, ttML)) {
    if (TreePackHas(*info, ttInferTree)) {
      // Data whose type cannot be told counts as not amino acid and so gets the nucleotide
      // wording. The protein branch assigns no citation.
      if (IsAminoAcidData(*info)) {
        Generator.AssignData("InitialMlTreeModel", "the Poisson model");
        Generator.AssignData("DataType", "protein");
      } else {
        Generator.AssignData("InitialMlTreeModel", "the Jukes-Cantor model");
        Generator.AssignData("InitialTreeModelCitation", "JCCitation");
        Generator.AssignData("DataType", "nucleotide");
      }
    } else {
      Generator.AssignData("AnalyzeUserTree", "True");
    }
  }
  // Covers user trees of methods other than likelihood as well. A likelihood user tree may have
  // been given the same value just above, which does no harm.
  if (info && AnalyzesUserTree(*info)) Generator.AssignData("AnalyzeUserTree", "True");
}

// Can be called with any of the pointers tested here missing; the values that depend on them are
// then left out. An exception from any step is handled in one place at the end.
void TCaptionHelper::UpdateFigureGenerator(TLegendGenerator& Generator) {
  try {
    Generator.AssignData("MajorVersion", VER_ZOVA_MAJOR());
    if (MLAnalyzer) {
      // Fills the gaps that BindModelValues leaves: with an analyzer present, a model without
      // invariant sites or gamma still has a value under each of these names.
      if (!AnalysisInfo || !DistPackHas(*AnalysisInfo, gdInvar)) Generator.AssignData("PropOfInvariant", "N/A");
      if (!AnalysisInfo || !DistPackHas(*AnalysisInfo, gdGamma)) Generator.AssignData("GammaPara", "N/A");
    }
    if (AnalysisInfo && TreeBox) {
      const TDistTreeDlgOption K = AnalysisInfo->InitialUsrOperation;
      // Either sign is enough: a tree box showing ancestral states or an operation that infers
      // them. This caption is additional, and the main sentence is still assigned below.
      if (TreeBox->IsAncState() || K == dtdoMPInferAncSeq || K == dtdoMLInferAncSeq || K == dtdoMPPredictLivingSeq ||
          K == dtdoMPInferAncSeqQuenby || K == dtdoMLInferAncSeqQuenby)
        Generator.AssignMarkup(
            "AncestralStatesCaption",
            GenerateAncestralStatesCaption(*AnalysisInfo, AncStateDisplayMode, ExtendedCodes, *TreeBox));
    }
    BindCaptionSentence(Generator);
    if (TreeBox && AnalysisInfo && TreeBox->TreeboxType() == tttVelocronTree && AnalysisInfo->IsSubsampling) {
      // Applies only to a subsampled analysis shown in the Velocron box. "InferTree" is "False"
      // for operations other than dtdoLbsInference, such as a timing run on a given tree.
      Generator.AssignData("IsBlensTimingMethod", "True");
      Generator.AssignData("InferTree", AnalysisInfo->InitialUsrOperation == dtdoLbsInference ? "True" : "False");
    }
    BindModelValues(Generator);
    Generator.BindData(TreeInfoForm);
    Generator.BindData(TreeBox);
    Generator.BindData(AnalysisInfo);
    if (AnalysisInfo) {
      Generator.BindData(AnalysisInfo->LittleBootstrapsSummary.get());
      // For Velocron branch-length operations the tree pack is not handed over, while the
      // bootstrap summary and the distance pack still are.
      if (!IsVelocronBLensAnalysis(AnalysisInfo->InitialUsrOperation))
        Generator.BindData(AnalysisInfo->MyTreePack.get());
      Generator.BindData(AnalysisInfo->MyDistPack.get());
    }
    Generator.BindData(IQTreeLink);
  } catch (...) {
    // The session self-test must not go on past a caption it cannot make.
    if (IsSessionTest) std::exit(500);
    // Outside the self-test the caller receives the original exception. Values assigned before the
    // failure remain in the generator, so it may be partly filled.
    throw;
  }
}

}  // namespace zova

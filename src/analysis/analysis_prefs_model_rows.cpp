// TAnalysisPrefs: the substitution-model rows. Their pick lists follow the
// analysis kind, the data type and the dialog's distance option pack, which
// is rebuilt from the chosen rows whenever a model row changes.

#include <algorithm>

#include "analysis/analysis_host.h"
#include "analysis/analysis_kinds_text.h"
#include "analysis/analysis_prefs.h"
#include "analysis/dist_pack.h"
#include "common/string_utils.h"
#include "common/taxon_names.h"

namespace zova {

namespace {

bool InKinds(TDistTreeDlgOption k, std::initializer_list<TDistTreeDlgOption> Kinds) {
  return std::find(Kinds.begin(), Kinds.end(), k) != Kinds.end();
}

// These two texts are compared with the value of the Rates among Sites row, so they must match the
// pick-list entries letter for letter.
constexpr char Uniform[] = "Uniform Rates";
constexpr char Invariant[] = "Has Invariant Sites (I)";

}  // namespace

// Lays out the rows in their starting state; UpdateModelRows later narrows the lists and switches
// rows as choices change. The order of the branches matters: a kind with its own layout, such as
// dtdoMLTsTvBias, is tested before the general IsMLCompute branch, which would otherwise claim it
// if it counts as an ML kind. Without sequence data no row is added.
void TAnalysisPrefs::AddSubsModelRows() {
  if (!FHasSeqData) return;
  const TDistTreeDlgOption k = FOperation;
  const bool Coding = FIsNuc && FIsCoding;
  const bool NonCoding = FIsNuc && !FIsCoding;
  auto Header = [this] { AddHeaderRow("Substitution Model"); };

  if (IsJustDistCompute(k) || IsDistWithTreeCompute(k)) {
    Header();
    if (Coding) {
      AddNamedPickList("Substitutions Type", "NucSynAminoPickList");
      AddGeneticCodeRow();
      // The Substitutions Type row must already exist at this point. SetupSubsModelPickList
      // chooses the model list from its value and does nothing when the row is missing.
      SetupSubsModelPickList();
      AddFloatSetting("Fixed Transition/Transversion Ratio", true, true);
      // The choices for this row depend on the model, so it is only a placeholder until
      // SetupSubsToIncludePickList gives it a list.
      AddStringSetting("Substitutions to Include", "", false, true);
    } else if (NonCoding) {
      AddStringSetting("Substitutions Type", "Nucleotide", true, true);
      SetupSubsModelPickList();
      AddStringSetting("Substitutions to Include", "", false, true);
    } else {
      AddStringSetting("Substitutions Type", "Amino acid", true, true);
      SetupSubsModelPickList();
    }
    AddHeaderRow("Rates and Patterns");
    AddNamedPickList("Rates among Sites", "RateAmongSitesPickList");
    // Starts switched off; UpdateModelDependentRows turns it on once the chosen rates and model
    // call for a gamma parameter.
    AddFloatSetting("Gamma Parameter", true, false);
    AddNamedPickList("Pattern among Lineages", "PatternAmongLineagePickList");
  } else if (k == dtdoMLCodonOmega) {
    Header();
    AddStringSetting("Substitutions Type", "Syn-Nonsynonymous", true, true);
    AddGeneticCodeRow();
  } else if (k == dtdoMLTsTvBias) {
    Header();
    AddStringSetting("Substitutions Type", "Nucleotide", true, true);
    AddGeneticCodeRow();
    SetupSubsModelPickList();
    AddHeaderRow("Rates and Patterns");
    AddNamedPickList("Rates among Sites", "RateAmongSitesGammaPickList");
    AddIntegerSetting("No of Discrete Gamma Categories", true, false);
  } else if (k == dtdoMLIQTree) {
    AddSubstitutionsTypeRow();
    AddGeneticCodeRow();
  } else if (k == dtdoVIMP) {
    Header();
    AddStringSetting("Substitutions Type", "SNV", true, true);
    AddHeaderRow("Rates and Patterns");
    AddStringSetting("Rates among Sites", "Gamma Distributed (G)", true, true);
    AddIntegerSetting("No of Discrete Gamma Categories", false, true);
  } else if (IsMLCompute(k)) {
    Header();
    AddSubstitutionsTypeRow();
    AddGeneticCodeRow();
    // These kinds get neither a model row nor rate rows. SetupSubsModelPickList excludes the same
    // three, so a kind added to one list belongs in the other too.
    if (!InKinds(k, {dtdoMLModelTest, dtdoMLModelTestIQTree, dtdoMLPruvex})) {
      SetupSubsModelPickList();
      AddHeaderRow("Rates and Patterns");
      AddNamedPickList("Rates among Sites",
                       k == dtdoMLGammRates || k == dtdoMLInferSiteBySiteRates ? "RateAmongSitesNoUniformPickList"
                                                                              : "RateAmongSitesGammaPickList");
      AddIntegerSetting("No of Discrete Gamma Categories", true, false);
      if (k == dtdoMLComputeUserTreeBLens) {
        AddNamedPickList("Assume Molecular Clock", "MolClockPickList");
        // UpdateClockRows sets the state of this row from the Assume Molecular Clock row added
        // just above.
        AddStringSetting("Clock Stringency Type", "Global clocks", true, true);
      }
    }
  } else if (IsMPCompute(k)) {
    Header();
    AddSubstitutionsTypeRow();
    AddGeneticCodeRow();
  } else if (k == dtdoSelectionExactTest || k == dtdoSelectionZTest) {
    Header();
    AddStringSetting("Substitutions Type", "Syn-Nonsynonymous", true, true);
    SetupSubsModelPickList();
    AddFloatSetting("Fixed Transition/Transversion Ratio", true, true);
  } else if (k == dtdoTajimaNeutralityTest) {
    Header();
    AddSubstitutionsTypeRow();
  } else if (k == dtdoTajimaClockTest) {
    Header();
    AddSubstitutionsTypeRow();
    AddGeneticCodeRow();
    // Reads the type row that AddSubstitutionsTypeRow has just added, so these steps cannot be
    // swapped.
    if (IsCurrentSetting("Substitutions Type", "Nucleotide"))
      AddNamedPickList("Substitutions to Include", "TajimaClockTsTvPickList");
    else
      AddNamedPickList("Substitutions to Include", "AllStr");
  } else if (IsDisparityCompute(k) || k == dtdoSiteCoverage) {
    Header();
    AddSubstitutionsTypeRow();
    AddGeneticCodeRow();
  } else if (k == dtdoMCLComputePattern || k == dtdoMCLTsTvBias) {
    Header();
    AddStringSetting("Substitutions Type", "Nucleotide", true, true);
    AddGeneticCodeRow();
    SetupSubsModelPickList();
  }
}

void TAnalysisPrefs::AddSubstitutionsTypeRow() {
  const bool Coding = FIsNuc && FIsCoding;
  const bool NonCoding = FIsNuc && !FIsCoding;
  // A remembered type that these data cannot have is dropped.
  if (FPreviousOptions.Find("Substitutions Type")) {
    const std::string Remembered = PreviousOptionStr("Substitutions Type");
    if ((NonCoding && Remembered == "Amino acid") || (FIsAmino && Remembered != "Amino acid"))
      RemovePreviousOption("Substitutions Type");
  }
  if (Coding) {
    // Only coding data leave a choice of type, so the other cases below get fixed text. The two
    // IQTree kinds use a separate list here.
    AddNamedPickList("Substitutions Type", FOperation == dtdoMLIQTree || FOperation == dtdoMLModelTestIQTree
                                               ? "NucAminoCodonPickList"
                                               : "NucAminoPickList");
  } else if (NonCoding) {
    AddStringSetting("Substitutions Type", "Nucleotide", true, true);
  } else {
    AddStringSetting("Substitutions Type", "Amino acid", true, true);
  }
}

void TAnalysisPrefs::AddGeneticCodeRow() {
  // Amino acid and non-coding data get no such row, so callers can call this without checking the
  // data type first.
  if (!(FIsNuc && FIsCoding)) return;
  AddNamedPickList("Genetic Code Table",
                   FOperation == dtdoMLCodonOmega ? "GeneticCodeTableCodonOmegaList" : "GeneticCodeTablePickList");
  // The data were read with a code: that code is the one offered, not the
  // list's first (Standard) nor one remembered from other data. Names match
  // as the code tables match them (blanks as underscores, case ignored).
  TAnalysisSetting* CodeRow = CurrentOption("Genetic Code Table");
  // The type is checked before the downcast, since the static_cast below is valid only for a
  // pick-list row.
  if (CodeRow && CodeRow->GetSettingType() == stPicklist) {
    auto* Row = static_cast<TPickListAnalysisSetting*>(CodeRow);
    const std::string DataCode = OtuNameToZovaStr(AnalysisHost().GetCodeTableName());
    const TStringList Items = Row->PickListStrings();
    for (int32_t i = 0; i < Items.Count(); ++i)
      if (SameText(OtuNameToZovaStr(Items[i]), DataCode)) {
        // The list's own spelling is stored, not the host's, so the value stays one of the row's
        // items. If no item matches, the row keeps the value it had.
        SetRowValue(*Row, Items[i]);
        break;
      }
  }
  // This relies on Substitutions Type having been added first. The code stays visible but is
  // switched off while sites are compared as nucleotides, where translation plays no part.
  if (IsCurrentSetting("Substitutions Type", "Nucleotide")) SetRowState("Genetic Code Table", true, false);
}

// Repeats the editable check each time the type changes, so switching from "Nucleotide" to "Amino
// acid" unlocks the code table and switching back locks it.
void TAnalysisPrefs::UpdateGeneticCodeRow() {
  if (!HasSetting("Genetic Code Table")) return;
  if (HasSetting("Substitutions Type")) {
    const bool Editable = IsCurrentSetting("Substitutions Type", "Amino acid") ||
                          IsCurrentSetting("Substitutions Type", "Syn-Nonsynonymous") || FOperation == dtdoMLCodonOmega;
    SetRowState("Genetic Code Table", !Editable, Editable);
  }
  // Keeps the row editable for this kind even when there is no Substitutions Type row to judge by.
  if (FOperation == dtdoMLCodonOmega) SetRowState("Genetic Code Table", false, true);
}

// Serves both to create the Model/Method row and to refresh it, so it can be called again after
// each type change. The result says only that a Substitutions Type row exists; it is true even
// when no list was chosen and the model row was left as it was.
bool TAnalysisPrefs::SetupSubsModelPickList() {
  if (!HasSetting("Substitutions Type")) return false;
  const TDistTreeDlgOption k = FOperation;
  const std::string T = CurrentOptionStr("Substitutions Type");
  std::string ListName;
  if (IsJustDistCompute(k) || IsDistWithTreeCompute(k)) {
    if (T == "Nucleotide")
      ListName = "DistNucPickList";
    else if (T == "Amino acid")
      ListName = "DistAminoPickList";
    else if (T == "Syn-Nonsynonymous")
      ListName = "DistSynNonsynPickList";
  } else if (k == dtdoSelectionExactTest) {
    ListName = "DistFisherSelTestModelPickList";
  } else if (k == dtdoSelectionZTest) {
    ListName = "DistSelTestModelPickList";
  } else if (k == dtdoMCLComputePattern || k == dtdoMCLTsTvBias) {
    // These kinds have a single fixed model, so the row holds plain text and ListName stays empty,
    // which skips the list step below.
    if (HasSetting("Model/Method"))
      UpdateRow("Model/Method", "Tamura-Nei model");
    else
      AddStringSetting("Model/Method", "Tamura-Nei model", true, true);
  } else if (k == dtdoVIMP) {
    AddStringSetting("Model/Method", "Jukes-Cantor model", true, true);
  } else if (IsMLCompute(k) && !InKinds(k, {dtdoMLModelTest, dtdoMLIQTree, dtdoMLModelTestIQTree, dtdoMLPruvex})) {
    if (T == "Nucleotide")
      ListName = k == dtdoMLTsTvBias ? "MLNucTsTvPickList" : "MLNucPickList";
    else if (T == "Amino acid")
      ListName = "MLAminoPickList";
  }
  if (!ListName.empty()) {
    // An existing row is updated in place rather than added again, which would give the dialog a
    // second row with the same name.
    if (HasSetting("Model/Method"))
      UpdatePickList("Model/Method", PickListItems(ListName), ListName);
    else
      AddNamedPickList("Model/Method", ListName);
  }
  return true;
}

// A true result tells UpdateModelDependentRows that it may restore the remembered choice. The
// lists are picked from FDistPack, so the pack must match the current rows before this is called.
bool TAnalysisPrefs::SetupSubsToIncludePickList() {
  if (!HasSetting("Substitutions to Include") || CurrentOptionStr("Substitutions Type").empty()) return false;
  const TDistTreeDlgOption k = FOperation;
  const std::string T = CurrentOptionStr("Substitutions Type");
  const TDistPack& Pack = *FDistPack;
  std::string ListName;
  if (k == dtdoTajimaClockTest) {
    if (T == "Nucleotide")
      ListName = "TajimaClockTsTvPickList";
    else if (T == "Amino acid")
      UpdateRow("Substitutions to Include", NotApplicableStr);
  } else if (IsJustDistCompute(k) || IsDistWithTreeCompute(k)) {
    const bool Tree = IsDistWithTreeCompute(k);
    if (T == "Nucleotide") {
      // The order of the tests matters: an allele frequency distance gets its own list before the
      // pack is asked whether transitions and transversions can be separated.
      if (Pack.DoesContain(gdAlleleFreqDist))
        ListName = "AlleleFreqDistPickList";
      else if (Pack.CanSeparateTsTv())
        ListName = Tree ? "TsTvTreePickList" : "TsTvPickList";
      else
        ListName = "AllStr";
    } else if (T == "Syn-Nonsynonymous") {
      // For a Nei-Gojobori type the tree kinds have one list, while the plain distance kinds have
      // a separate one for the number of differences.
      if (Tree)
        ListName = Pack.IsNeiGojoboriType() ? "NGTreePickList" : "LwlTreePickList";
      else if (!Pack.IsNeiGojoboriType())
        ListName = "LwlPickList";
      else
        ListName = Pack.DoesContain(gdNoOfDiff) ? "NG_NoOfDiffPickList" : "NGPickList";
    } else if (T == "Amino acid") {
      ListName = Pack.DoesContain(gdAlleleFreqDist) ? "AlleleFreqDistPickList" : "AllStr";
    }
  }
  if (!ListName.empty()) UpdatePickList("Substitutions to Include", PickListItems(ListName), ListName);
  return true;
}

// Entry point for a change to a model row; other row names are ignored. Data flows from the rows
// to the string list, from there to the pack, and from the pack back to the lists and states of
// the dependent rows.
void TAnalysisPrefs::UpdateModelRows(const std::string& RowName) {
  if (RowName != "Substitutions Type" && RowName != "Model/Method" && RowName != "Substitutions to Include") return;
  // The pack is filled from FCurrentOptionsStringList, so this list must be brought up to date
  // before the pack is cleared and refilled.
  UpdateCurrentOptionsStringList();
  FDistPack->Clear();
  FDistPack->AddOperationTypeAndScope(FOperation, FCurrentOptionsStringList, FIsCoding);
  FDistPack->AddPrimaryModelType(FCurrentOptionsStringList, FIsCoding);
  const TAnalysisSetting* Row = CurrentOption(RowName);
  // With no value in the changed row, the method stops here: the pack then holds only what the two
  // calls above added, and the dependent rows keep their state.
  if (!Row || Row->GetStringValue().empty()) return;
  if (RowName == "Substitutions Type") {
    UpdateGeneticCodeRow();
    SetupSubsModelPickList();
  }
  // The model row may have just changed: the pack is built from the rows as they are now.
  RebuildDistPackFromRows();
  UpdateModelDependentRows();
  if (HasSetting("Assume Molecular Clock")) {
    // The remembered answer is restored first because UpdateClockRows derives the state of Clock
    // Stringency Type from it.
    TakeRemembered("Assume Molecular Clock");
    UpdateClockRows();
  }
}

// Expects a pack rebuilt from the current rows. For most rows the pattern is the same: the pack
// says what the model allows, the list is swapped to fit, and only then is the remembered value
// restored, so that it is applied to the new list.
void TAnalysisPrefs::UpdateModelDependentRows() {
  const TDistTreeDlgOption k = FOperation;
  const TDistPack& Pack = *FDistPack;
  if (SetupSubsToIncludePickList()) TakeRemembered("Substitutions to Include");

  // dtdoVIMP is left out because its rates row is fixed text, with no list to swap.
  if (HasSetting("Rates among Sites") && k != dtdoVIMP) {
    if (Pack.CanCorrectForGammaRatesPlusInv(k)) {
      const char* List = k == dtdoMLGammRates || k == dtdoMLInferSiteBySiteRates ? "RateAmongSitesNoUniformPickList"
                                                                                  : "RateAmongSitesGammaPickList";
      UpdatePickList("Rates among Sites", PickListItems(List), List);
      TakeRemembered("Rates among Sites");
    } else if (Pack.CanCorrectForOnlyGammaRates()) {
      UpdatePickList("Rates among Sites", PickListItems("RateAmongSitesPickList"), "RateAmongSitesPickList");
      TakeRemembered("Rates among Sites");
    } else {
      UpdatePickList("Rates among Sites", PickListItems("RateAmongSitesPickList1"), "RateAmongSitesPickList1");
    }
    // Read only after the list swap and the restore above, since either may have changed the
    // value.
    const std::string Rates = CurrentOptionStr("Rates among Sites");
    // Invariant sites alone count as uniform here, because without a gamma distribution there is
    // neither a shape parameter nor a number of categories to set.
    const bool UniformRates = Rates == Uniform || Rates == Invariant;
    if (HasSetting("Gamma Parameter")) {
      const bool Syn = IsCurrentSetting("Substitutions Type", "Syn-Nonsynonymous");
      const bool NoGammaModel = CurrentOptionIsInArray("Model/Method", {"LogDet (Tamura-Kumar)", "No. of differences",
                                                                        "p-distance"});
      if (UniformRates || Syn || NoGammaModel) {
        UpdateRow("Gamma Parameter", NotApplicableStr);
        // The list shrinks to uniform rates only when the model or type rules gamma out. If the
        // user merely picked uniform rates, the full list stays, so gamma can be chosen again.
        if (NoGammaModel || Syn)
          UpdatePickList("Rates among Sites", PickListItems("RateAmonSitesUniformOnlyPickList"),
                         "RateAmonSitesUniformOnlyPickList");
      } else {
        SetRowState("Gamma Parameter", false, true);
        TakeRemembered("Gamma Parameter");
      }
    }
    if (HasSetting("No of Discrete Gamma Categories")) {
      if (UniformRates) {
        UpdateRow("No of Discrete Gamma Categories", NotApplicableStr);
      } else {
        SetRowState("No of Discrete Gamma Categories", false, true);
        // A remembered not-applicable mark is no usable count, so the default replaces it. If
        // uniform rates had left that mark behind, switching to gamma gives the default, while a
        // remembered 5 would be kept.
        const std::string Remembered = PreviousOptionStr("No of Discrete Gamma Categories");
        UpdateRow("No of Discrete Gamma Categories",
                  Remembered.empty() || Remembered == NotApplicableStr
                      ? GetDefaultOptions("No of Discrete Gamma Categories")
                      : Remembered);
      }
    }
  }
  if (HasSetting("Pattern among Lineages")) {
    if (Pack.CanCorrectForPatternHeterogeneity()) {
      UpdatePickList("Pattern among Lineages", PickListItems("PatternAmongLineagePickList"),
                     "PatternAmongLineagePickList");
      TakeRemembered("Pattern among Lineages");
    } else {
      UpdatePickList("Pattern among Lineages", PickListItems("HomoPatternPickStr"), "HomoPatternPickStr");
    }
  }
  if (HasSetting("Fixed Transition/Transversion Ratio")) {
    const bool Needs = Pack.NeedsFixedRValue();
    // The ratio is open for input only when the pack says the model needs a fixed value; for other
    // models the row is locked and marked not applicable.
    SetRowState("Fixed Transition/Transversion Ratio", !Needs, Needs);
  }
  if (HasSetting("Select Codon Positions")) {
    if (IsCurrentSetting("Substitutions Type", "Nucleotide")) {
      SetRowState("Select Codon Positions", false, true);
      // Each pass under "Nucleotide" selects all four position classes again, replacing the
      // not-applicable mark left by another type.
      UpdateRow("Select Codon Positions", "1st,2nd,3rd,Non-Coding");
    } else {
      SetRowState("Select Codon Positions", true, false);
      UpdateRow("Select Codon Positions", NotApplicableStr);
    }
  }
  UpdateVarEstimationRow();
}

void TAnalysisPrefs::UpdateVarEstimationRow() {
  const TDistTreeDlgOption k = FOperation;
  // These three kinds are skipped because UpdateClockRows looks after their variance row.
  if (!HasSetting("Variance Estimation Method") || k == dtdoVelocronML || k == dtdoRatelinkML || k == dtdoVcdtML)
    return;
  const TDistPack& Pack = *FDistPack;
  if (!Pack.CanComputeVar()) {
    UpdateRow("Variance Estimation Method", NotApplicableStr);
    // Replicates only serve the variance estimate, so both rows are marked together, and the
    // return keeps the code below from switching them on again.
    UpdateRow("Bootstrap Replicates", NotApplicableStr);
    return;
  }
  if (k == dtdoSelectionZTest) {
    // The Z-test takes its method from the pack rather than from the user: analytical for a
    // pairwise scope that supports it, bootstrap otherwise.
    if (Pack.DoesContain(gdPairwise) && Pack.CanComputeAnalyticalVar())
      UpdateRow("Variance Estimation Method", "Analytical method");
    else
      UpdateRow("Variance Estimation Method", "Bootstrap method");
  } else {
    const char* List =
        k == dtdoPairwiseDist && Pack.CanComputeAnalyticalVar() ? "StdErrBootAnalPickList" : "StdErrBootPickList";
    UpdatePickList("Variance Estimation Method", PickListItems(List), List);
    TakeRemembered("Variance Estimation Method");
  }
  // Checked after the method has been set or restored above, so that it sees the final value.
  // "Bootstrap method" switches the replicate count on, while "None" or "Analytical method"
  // switches it off.
  const bool NoReps = CurrentOptionIsInArray("Variance Estimation Method", {"None", "Analytical method"});
  SetRowState("Bootstrap Replicates", NoReps, !NoReps);
}

void TAnalysisPrefs::SubstTypeChange(const std::string& Text) {
  const TDistType Component = DistComponentForText(Text);
  const TDistType Current = FDistPack->GetDistComponent();
  // Swaps just the component in the pack and leaves its other entries in place, unlike
  // UpdateModelRows, which clears the pack and fills it again. If the text maps to the component
  // already held, nothing changes.
  if (Component != Current) FDistPack->Replace(Current, Component);
}

}  // namespace zova

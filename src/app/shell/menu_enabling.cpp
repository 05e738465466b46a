#include "app/shell/menu_enabling.h"

#include <initializer_list>

namespace zova {

namespace {

void AddAll(std::vector<TActionEnabling>& Out, std::initializer_list<const char*> Names, bool Enabled) {
  for (const char* n : Names) Out.push_back({n, Enabled, std::nullopt});
}

}  // namespace

std::vector<TActionEnabling> EnableMenusForActiveDataType(const TMenuEnablingState& S) {
  const TSnTokenCode d = S.DataType;
  const bool p = S.IsPrototyper;
  const bool noTree = d != snTree;
  const bool sequenceLike = d != snDistance && d != snTree;
  const bool nucleotideLike = d != snProtein && d != snDistance && d != snTree;

  std::vector<TActionEnabling> out;
  AddAll(out, {"CloseDataAction", "DataOpenAFileAction"}, !p);
  AddAll(out, {"AlignDnaMuscleAction", "AlignDnaClustalAction"}, d == snNucleotide);
  AddAll(out, {"AlignCodonsMuscleAction", "AlignCodonsClustalAction"}, S.ProtoCoding && nucleotideLike);
  AddAll(out, {"AlignProteinMuscleAction", "AlignProteinClustalAction"}, d == snProtein);
  AddAll(out, {"FindBestDNAAction",           "SubstitutionMatrixAction",
               "DisparityIndexAction",        "CompositionDistanceAction",
               "PatternDisparityAction",      "PairwiseDistanceAction",
               "OverallMeanDistanceAction",   "WithinMeanDistanceAction",
               "BetweenMeanAction",           "NetMeanAction",
               "MeanDiversityWithinAction",   "MeanDiversityEntireAction",
               "MeanDiversityInterPopAction", "CoefficientOfDifferentiationAction",
               "ConstructMLTreeAction",       "ConstructMPTreeAction",
               "AnalyzeTreeMLAction",         "AnalyzeTreeMPAction",
               "AncestralSeqsMLAction",       "AncestralSeqsMPAction",
               "GammaParameterMLAction",      "PositionByPositionRatesMLAction",
               "MolecularClockTestAction",    "ComputeDivizezoMLAction",
               "TajimaRateTestAction",        "RatelinkMLAction",
               "VcdtMLAction"},
         sequenceLike);
  AddAll(out, {"TransitionBiasAction", "MCLMatrixAction", "MCLBiasAction"}, nucleotideLike);
  AddAll(out,
         {"AminoAcidCompAction", "NucleotideCompAction", "CodonUsageAction", "OpenTreeSessionAction", "EditTreeAction",
          "DisplayNewickTreeAction", "GeneDupsAction", "DiagnoseMutationAction"},
         !p);
  AddAll(out,
         {"ConstructNJTreeAction", "ConstructMETreeAction", "ConstructUPGMATreeAction", "AnalyzeTreeLSAction",
          "ComputeDivizezoLSAction", "VcdtLSAction"},
         noTree);
  out.push_back({"PredictLivingSequenceAction", S.IsDeveloper && sequenceLike, S.IsDeveloper});
  AddAll(out, {"CodonZTestAction", "CodonFisherTestAction"}, (!p || S.ProtoCoding) && nucleotideLike);
  AddAll(out, {"TajimaNeutralityTestAction"}, noTree && !(p && d == snDistance));
  AddAll(out, {"RatelinkBlensAction"}, d == snTree);
  AddAll(out, {"VelocronBlensAction", "VcdtBlensAction"}, d == snTree || !p);
  AddAll(out, {"ThirdPartyToolsAction"}, S.IsDeveloper);
  AddAll(out, {"IQTREETreeInfAction", "IQTREEModelSelAction"}, S.IQTreeEnabled);
  // Whatever the data, the Quorvel command is there only when switched on.
  out.push_back({"QuorvelAction", S.QuorvelEnabled, S.QuorvelEnabled});
  return out;
}

std::vector<TActionEnabling> EnableMenusForRunMode(bool IsPrototyper) {
  std::vector<TActionEnabling> out;
  AddAll(out, {"DataBtn", "ExamplesBtn", "DiagnoseBtn"}, !IsPrototyper);
  return out;
}

const TProtoDataType* ProtoDataTypeAt(int32_t Index) {
  static const TProtoDataType Types[ProtoDataTypeCount] = {
      {"Private/prototyper/nuc.zov", snNucleotide, false, "Nucleotide (Non-coding) data specified"},
      {"Private/prototyper/cnuc.zov", snNucleotide, true, "Nucleotide (coding) data specified"},
      {"Private/prototyper/prot.zov", snProtein, std::nullopt, "Protein (amino acid) data specified"},
      {"Private/prototyper/dist.zov", snDistance, std::nullopt, "Distance matrix (ZOVA format) specified"},
      {"", snTree, std::nullopt, "Newick Tree (with branch lengths) specified"},
  };
  if (Index < 0 || Index >= ProtoDataTypeCount) return nullptr;
  return &Types[Index];
}


}  // namespace zova

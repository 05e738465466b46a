/*
 * Builds the option rows for MUSCLE or ClustalW from a program and a data kind, writes them out as
 * JSON documents, and marks the rows that MUSCLE 5 does not take. Rows in memory and rows in the
 * files both come from BuildAlignerRows, so a changed row reaches the files only once they are
 * regenerated. Row order matters, because the JSON keys are numbered by position.
 */
#include "links/aligner_option_defs.h"

#include <fstream>
#include <stdexcept>

#include "common/errors.h"
#include "links/option_rows_builder.h"
#include "platform/replace_file.h"

namespace zova {

namespace {

using namespace option_rows;

// Choices are picked by position, so inserting an entry shifts the index of those after it. Both
// aligners use this text and start at index 0, Standard.
constexpr char AlignerGeneticCodes[] =
    "Standard,Vertebrate Mitochondrial,Invertebrate Mitochondrial,Yeast Mitochondrial,Mold Mitochondrial,Protozoan "
    "Mitochondrial,Coelenterate Mitochondrial,Mycoplasma,Spiroplasma,Ciliate Nuclear,Dasycladacean Nuclear,Hexamita "
    "Nuclear,Echinoderm Mitochondrial,Euplotid Nuclear,Bacterial Plastid,Plant Plastid,Alternative Yeast "
    "Nuclear,Ascidian Mitochondrial,Flatworm Mitochondrial,Blepharisma Macronuclear,Chlorophycean "
    "Mitochondrial,Trematode Mitochondrial,Scenedesmus obliquus Mitochondrial,Thraustochytrium Mitochondrial";
constexpr double MinInt32 = -2147483648.0;
constexpr double MaxInt32 = 2147483647.0;
constexpr char ClusterItems[] = "UPGMA, UPGMB, Neighbor Joining";

// Adds a pick list and then selects its entry Default, counted from 0. The cast is unchecked: it
// relies on Pick having just appended a TPickListAnalysisSetting as the last row.
void PickAt(TBuilder& B, const std::string& Name, const std::string& Caption, const std::string& Long,
            const std::string& Items, const std::string& LongList, int32_t Default) {
  B.Pick(Name, Caption, "AV", "", Long, Items, "", LongList, "");
  static_cast<TPickListAnalysisSetting&>(*B.Rows.back()).SetItemIndex(Default);
}

void MuscleRows(TBuilder& B, TAlignerDataKind Kind) {
  B.Header("Gap Penalties");
  B.RealRange("Gap Open", "", "AV", "-gapopen", -1.0, MinInt32, 0.0, 0.1, 2);
  B.RealRange("Gap Extend", "", "AV", "-gapextend", 0.0, MinInt32, 0.0, 0.1, 2);
  if (Kind != TAlignerDataKind::DNA)
    B.RealRange("Hydrophobicity Multiplier", "", "AV", "-hydrofactor", 1.2, 0.0, MaxInt32, 0.1, 2);
  B.Header("Memory/Iterations");
  B.Integer("Max Memory in MB", "", "AV", "", "-maxmb", 2048, 256, 2147483647, 256, "");
  B.Integer("Max Iterations", "", "AV", "", "-maxiters", 16, 1, 2147483647, 1, "");
  B.Header("Advanced Options");
  // This row has a long flag too, which is why IsMuscle38OnlyRow exempts it by name before it
  // looks at flags.
  if (Kind == TAlignerDataKind::Codons)
    PickAt(B, "Genetic Code", "", GeneticCodeTableFlag, AlignerGeneticCodes, "", 0);
  // No flag is given; the whole option sits in the long entries, which must keep the order of
  // ClusterItems. Index 0, UPGMA, pairs with -cluster1 upgma, and index 2 with -cluster1
  // neighborjoining.
  PickAt(B, "Cluster Method (Iterations 1,2)", "", "", ClusterItems,
         "-cluster1 upgma, -cluster1 upgmb, -cluster1 neighborjoining", 0);
  PickAt(B, "Cluster Method (Other Iterations)", "", "", ClusterItems,
         "-cluster2 upgma, -cluster2 upgmb, -cluster2 neighborjoining", 0);
  B.Integer("Min Diag Length (Lambda)", "", "AV", "", "-diaglength", 24, 0, 2147483647, 1, "");
}

void ClustalPenalty(TBuilder& B, const std::string& Name, const std::string& Caption, double Value) {
  B.RealRange(Name, Caption, "AV", "", Value, 0.0, 100.0, 0.1, 2);
}

void ClustalRows(TBuilder& B, TAlignerDataKind Kind) {
  // Codons take the protein branch throughout: the penalty names start with Protein and the gap
  // defaults are 10.0 and 0.2, against 15.0 and 6.66 for DNA.
  const bool dna = Kind == TAlignerDataKind::DNA;
  const std::string kind = dna ? "DNA" : "Protein";
  const double open = dna ? 15.0 : 10.0, extend = dna ? 6.66 : 0.2;
  B.Header("Pairwise Alignment");
  ClustalPenalty(B, kind + "PWGapOpeningPenalty", "Gap Openening Penalty", open);
  ClustalPenalty(B, kind + "PWGapExtensionPenalty", "Gap Extension Penalty", extend);
  B.Header("Multiple Alignment");
  ClustalPenalty(B, kind + "MAGapOpeningPenalty", "Gap Openening Penalty", open);
  ClustalPenalty(B, kind + "MAGapExtensionPenalty", "Gap Extension Penalty", extend);
  B.Header("Global Options");
  if (dna) {
    PickAt(B, "DNAWeightMatrix", "DNA Weight Matrix", "", "IUB, ClustalW (1.6)", "", 0);
    B.RealRange("TransitionWeightNEdit", "Transition Weight", "AV", "", 0.5, 0.0, 1.0, 0.1, 2);
    PickAt(B, "UseNegativeMatrix", "Use Negative Matrix", "", "ON, OFF", "", 0);
  } else {
    PickAt(B, "ProteinWeightMatrix", "Protein Weight Matrix", "", "BLOSUM, PAM, Gonnet, Identity", "", 0);
    PickAt(B, "Residue-specificPenalties", "Residue-specific Penalties", "", "ON, OFF", "", 0);
    PickAt(B, "HydrophillicPenalties", "Hydrophilic Penalties", "", "ON, OFF", "", 0);
    B.Integer("GapSeperationDistance", "Gap Separation Distance", "AV", "", "", 4, 0, 100, 1, "");
    // The entries run OFF, ON here, so index 1 means ON, while in the ON, OFF lists above index 0
    // does.
    PickAt(B, "EndGapSeperation", "End Gap Separation", "", "OFF, ON", "", 1);
    if (Kind == TAlignerDataKind::Codons)
      PickAt(B, "Genetic Code", "Genetic Code Table", "", AlignerGeneticCodes, "", 0);
    // Amino-acid data starts at index 1, ON, and codons at index 0, OFF. The DNA row of the same
    // name lists ON first, so its index 0 is ON.
    PickAt(B, "UseNegativeMatrix", "Use Negative Matrix", "", "OFF, ON", "", Kind == TAlignerDataKind::Amino ? 1 : 0);
  }
  B.Integer("DelayDivergentCutoff", "Delay Divergence Cutoff(%)", "AV", "", "", 30, 0, 100, 1, "");
  PickAt(B, "KeepPredefinedGaps", "Keep Predefined Gaps", "", "True, False", "", 0);
}

}  // namespace

std::string AlignerDefinitionFileName(TAppOptionsProgram Program, TAlignerDataKind Kind) {
  const char* kind = Kind == TAlignerDataKind::DNA ? "dna" : Kind == TAlignerDataKind::Codons ? "codons" : "amino";
  return std::string(Program == TAppOptionsProgram::Clustal ? "clustal_" : "muscle_") + kind + ".json";
}

std::vector<std::unique_ptr<TAnalysisSetting>> BuildAlignerRows(TAppOptionsProgram Program, TAlignerDataKind Kind) {
  TBuilder b;
  if (Program == TAppOptionsProgram::Clustal)
    ClustalRows(b, Kind);
  else
    MuscleRows(b, Kind);
  // The move must be explicit: a member of a local is not moved on return by itself, and a vector
  // of unique_ptr cannot be copied.
  return std::move(b.Rows);
}

nlohmann::ordered_json AlignerDefinitionJSON(TAppOptionsProgram Program, TAlignerDataKind Kind) {
  nlohmann::ordered_json doc;
  if (Program != TAppOptionsProgram::Clustal)
    doc["MUSCLE Settings"] = Kind == TAlignerDataKind::DNA ? "DNA" : Kind == TAlignerDataKind::Codons ? "cDNA" : "Amino Acids";
  const auto rows = BuildAlignerRows(Program, Kind);
  doc["Count"] = rows.size();
  // Keys count from 0, so with a Count of 3 they run from FSettings-0 to FSettings-2.
  for (size_t i = 0; i < rows.size(); ++i) doc["FSettings-" + std::to_string(i)] = rows[i]->GetJSON();
  return doc;
}

void GenerateAlignerJSONFiles(const std::string& Folder) {
  for (TAppOptionsProgram p : {TAppOptionsProgram::Muscle, TAppOptionsProgram::Clustal})
    for (TAlignerDataKind k : {TAlignerDataKind::DNA, TAlignerDataKind::Codons, TAlignerDataKind::Amino}) {
      const std::string path = Folder + "/" + AlignerDefinitionFileName(p, k);
      std::string error;
      if (!ReplaceFileText(path, AlignerDefinitionJSON(p, k).dump() + '\n', error)) throw EZovaError(error);
    }
}

bool IsMuscle38OnlyRow(const TAnalysisSetting& Row) {
  if (Row.GetName() == "Genetic Code") return false;
  if (!Row.GetLongCmdFlag().empty()) return true;
  const auto* pick = dynamic_cast<const TPickListAnalysisSetting*>(&Row);
  return pick && !pick->GetLongCmdValue().empty();
}

// Works in both directions: passing false makes the same rows editable again and clears their
// hint, so it can be called at each change of version.
void MarkMuscle38OnlyRows(std::vector<std::unique_ptr<TAnalysisSetting>>& Rows, bool Muscle5) {
  for (auto& row : Rows) {
    if (!IsMuscle38OnlyRow(*row)) continue;
    row->SetIsReadOnly(Muscle5);
    row->SetHint(Muscle5 ? MsgMuscle38OnlyHint : "");
  }
}

}  // namespace zova

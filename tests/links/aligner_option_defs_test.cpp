// The six aligner option-definition files: what ships equals the rows built
// in code, the row counts, order and defaults are the documented ones, and
// the options grid turns them into the documented MUSCLE arguments.
//
// To regenerate the shipped files after changing a row:
//   ZOVA_WRITE_ALIGNER_OPTION_FILES=Private/json build/tests/links/test_links --gtest_filter='AlignerDefs.Shipped*'
#include "links/aligner_option_defs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "common/string_utils.h"
#include "links/options_grid_model.h"
#include "scratch_dir.h"
#include "zova_test_paths.h"

namespace zova {
namespace aligner_option_defs_test {

using P = TAppOptionsProgram;
using K = TAlignerDataKind;

// Two programs times three data kinds. The list is written by hand and nothing here looks for
// files on disk, so a new kind needs its pair added or its file goes uncompared.
const std::pair<P, K> Files[] = {{P::Muscle, K::DNA},  {P::Muscle, K::Codons},  {P::Muscle, K::Amino},
                                 {P::Clustal, K::DNA}, {P::Clustal, K::Codons}, {P::Clustal, K::Amino}};

// Binary mode keeps line ends as they are, so the comparison is byte for byte. A path that can't
// be opened gives an empty string instead of an error, which the caller then reports as a
// mismatch.
std::string ReadFile(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(AlignerDefs, ShippedFilesEqualTheRowsInCode) {
  // Writing comes before comparing, so one run can both refresh and check the files. The
  // comparison below reads from Private/json under the source directory, so the variable has to
  // name that same directory for the refresh to count.
  if (const char* out = std::getenv("ZOVA_WRITE_ALIGNER_OPTION_FILES")) GenerateAlignerJSONFiles(out);
  for (const auto& [p, k] : Files) {
    const std::string path = std::string(ZOVA_SOURCE_DIR) + "/Private/json/" + AlignerDefinitionFileName(p, k);
    // dump() without an indent gives the JSON on one line, and the file adds a single newline. A
    // shipped file with the same content but other spacing or key order fails too.
    EXPECT_EQ(ReadFile(path), AlignerDefinitionJSON(p, k).dump() + "\n") << path;
  }
}

TEST(AlignerDefs, RowsOrderAndDefaults) {
  struct TCase {
    P Program;
    K Kind;
    // Row names in grid order, headings such as "Gap Penalties" included. The vectors are compared
    // whole, so an extra, missing or swapped row fails.
    std::vector<std::string> Names;
  } cases[] = {
      {P::Muscle, K::DNA, {"Gap Penalties", "Gap Open", "Gap Extend", "Memory/Iterations", "Max Memory in MB",
                           "Max Iterations", "Advanced Options", "Cluster Method (Iterations 1,2)",
                           "Cluster Method (Other Iterations)", "Min Diag Length (Lambda)"}},
      {P::Muscle, K::Codons, {"Gap Penalties", "Gap Open", "Gap Extend", "Hydrophobicity Multiplier",
                              "Memory/Iterations", "Max Memory in MB", "Max Iterations", "Advanced Options",
                              "Genetic Code", "Cluster Method (Iterations 1,2)", "Cluster Method (Other Iterations)",
                              "Min Diag Length (Lambda)"}},
      {P::Muscle, K::Amino, {"Gap Penalties", "Gap Open", "Gap Extend", "Hydrophobicity Multiplier",
                             "Memory/Iterations", "Max Memory in MB", "Max Iterations", "Advanced Options",
                             "Cluster Method (Iterations 1,2)", "Cluster Method (Other Iterations)",
                             "Min Diag Length (Lambda)"}},
      {P::Clustal, K::DNA, {"Pairwise Alignment", "DNAPWGapOpeningPenalty", "DNAPWGapExtensionPenalty",
                            "Multiple Alignment", "DNAMAGapOpeningPenalty", "DNAMAGapExtensionPenalty",
                            "Global Options", "DNAWeightMatrix", "TransitionWeightNEdit", "UseNegativeMatrix",
                            "DelayDivergentCutoff", "KeepPredefinedGaps"}},
      {P::Clustal, K::Codons, {"Pairwise Alignment", "ProteinPWGapOpeningPenalty", "ProteinPWGapExtensionPenalty",
                               "Multiple Alignment", "ProteinMAGapOpeningPenalty", "ProteinMAGapExtensionPenalty",
                               "Global Options", "ProteinWeightMatrix", "Residue-specificPenalties",
                               "HydrophillicPenalties", "GapSeperationDistance", "EndGapSeperation", "Genetic Code",
                               "UseNegativeMatrix", "DelayDivergentCutoff", "KeepPredefinedGaps"}},
      {P::Clustal, K::Amino, {"Pairwise Alignment", "ProteinPWGapOpeningPenalty", "ProteinPWGapExtensionPenalty",
                              "Multiple Alignment", "ProteinMAGapOpeningPenalty", "ProteinMAGapExtensionPenalty",
                              "Global Options", "ProteinWeightMatrix", "Residue-specificPenalties",
                              "HydrophillicPenalties", "GapSeperationDistance", "EndGapSeperation",
                              "UseNegativeMatrix", "DelayDivergentCutoff", "KeepPredefinedGaps"}},
  };
  for (const TCase& c : cases) {
    // Rows are built straight from code, with no JSON or file between, so a failure here points at
    // the row builders.
    const auto rows = BuildAlignerRows(c.Program, c.Kind);
    std::vector<std::string> names;
    for (const auto& r : rows) names.push_back(r->GetName());
    EXPECT_EQ(names, c.Names) << AlignerDefinitionFileName(c.Program, c.Kind);
  }
  // Values shown by the grid, by file and row.
  struct TValue {
    P Program;
    K Kind;
    // Value is the text the row shows, not the number behind it: "-1.00" would not match "-1". Row
    // is the internal name used for the lookup, and Caption is what the user reads, which may
    // differ, as "DNAPWGapExtensionPenalty" and "Gap Extension Penalty" do.
    std::string Row, Value, Caption;
  } values[] = {
      {P::Muscle, K::DNA, "Gap Open", "-1.00", "Gap Open"},
      {P::Muscle, K::Amino, "Hydrophobicity Multiplier", "1.20", "Hydrophobicity Multiplier"},
      {P::Muscle, K::DNA, "Max Memory in MB", "2048", "Max Memory in MB"},
      {P::Muscle, K::Codons, "Genetic Code", "Standard", "Genetic Code"},
      {P::Clustal, K::DNA, "DNAPWGapExtensionPenalty", "6.66", "Gap Extension Penalty"},
      {P::Clustal, K::DNA, "UseNegativeMatrix", "ON", "Use Negative Matrix"},
      {P::Clustal, K::Codons, "UseNegativeMatrix", "OFF", "Use Negative Matrix"},
      {P::Clustal, K::Amino, "UseNegativeMatrix", "ON", "Use Negative Matrix"},
      {P::Clustal, K::Amino, "EndGapSeperation", "ON", "End Gap Separation"},
      {P::Clustal, K::Codons, "ProteinMAGapOpeningPenalty", "10.00", "Gap Openening Penalty"},
      {P::Clustal, K::Codons, "Genetic Code", "Standard", "Genetic Code Table"},
      {P::Clustal, K::DNA, "Pairwise Alignment", "====================", "Pairwise Alignment"},
  };
  for (const TValue& v : values) {
    const auto rows = BuildAlignerRows(v.Program, v.Kind);
    // Borrowed from rows, which lives until the end of this loop turn; the pointer must not be
    // kept longer.
    const TAnalysisSetting* row = nullptr;
    for (const auto& r : rows)
      if (r->GetName() == v.Row) row = r.get();
    // Ends the test when no row has the name, before the pointer is used below.
    ASSERT_NE(row, nullptr) << v.Row;
    EXPECT_EQ(row->GetStringValue(), v.Value) << v.Row;
    // Blanks around a display name are trimmed off first, so this pins the wording of a caption
    // but not its indentation.
    EXPECT_EQ(Trim(row->GetDisplayName()), v.Caption) << v.Row;
  }
  // The document is const, so operator[] can't add a key here: the rows read below have to exist.
  const auto amino = AlignerDefinitionJSON(P::Clustal, K::Amino);
  // The two neighbouring rows are compared with each other and not with a literal, so they may
  // change type as long as they change together.
  EXPECT_EQ(amino["FSettings-5"]["FSettingType"], amino["FSettings-4"]["FSettingType"]);
  // The codon file names its data kind "cDNA", not "Codons" like the enum value.
  EXPECT_EQ(AlignerDefinitionJSON(P::Muscle, K::Codons)["MUSCLE Settings"], "cDNA");
}

TEST(AlignerDefs, TheGridGivesMuscleItsArgumentsAndTheGeneticCode) {
  test::TTempDir dir;
  const std::string path = dir / "muscle_codons.json";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before LoadJSON opens it.
  std::ofstream(path) << AlignerDefinitionJSON(P::Muscle, K::Codons).dump() << "\n";
  TOptionsGridModel model;
  std::string why;
  ASSERT_TRUE(model.LoadJSON(path, snCodingDna, why)) << why;
  // One cluster row is changed and the other left at its default, so the two come out differently
  // below: "neighborjoining" for the changed one and "upgma" for the other. The shown text
  // "Neighbor Joining" is not what goes into the argument.
  model.GetSetting("Cluster Method (Other Iterations)")->SetValueFromStr("Neighbor Joining");
  TStringList args;
  model.GetCmdArgs(args);
  // The codon file has twelve rows, three of them headings that give no argument, which leaves
  // nine lines. The cluster rows have nothing before the "=", since flag and choice together form
  // the value. The genetic code goes under its caption without a dash, so it reads as a setting
  // and not as a MUSCLE flag.
  EXPECT_EQ(args.ToVector(),
            (std::vector<std::string>{"-gapopen=-1.00", "-gapextend=0.00", "-hydrofactor=1.20", "-maxmb=2048",
                                      "-maxiters=16", "Genetic Code Table=Standard", "=-cluster1 upgma",
                                      "=-cluster2 neighborjoining", "-diaglength=24"}));
  // Which rows MUSCLE 5 leaves unused.
  for (const char* row : {"Gap Open", "Max Iterations", "Cluster Method (Iterations 1,2)", "Min Diag Length (Lambda)"})
    EXPECT_TRUE(IsMuscle38OnlyRow(*model.GetSetting(row))) << row;
  // A heading and the genetic code are not counted among the unused rows.
  for (const char* row : {"Genetic Code", "Gap Penalties"}) EXPECT_FALSE(IsMuscle38OnlyRow(*model.GetSetting(row))) << row;
}

}  // namespace aligner_option_defs_test
}  // namespace zova

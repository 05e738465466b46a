// The six IQ-TREE option-definition files: what ships equals what the rows
// in code build, row counts and defaults are the documented ones, and the
// files load back through the options-grid model.
//
// To regenerate the shipped files after changing a row:
//   ZOVA_WRITE_IQTREE_OPTION_FILES=Private/json build/tests/links/test_links --gtest_filter='IQTreeDefs.Shipped*'
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "links/iqtree_option_defs.h"
#include "links/options_grid_model.h"
#include "zova_test_paths.h"

namespace zova {
namespace {

using A = TIQTreeAnalysis;
using K = TIQTreeDataKind;

struct TFile {
  // Analysis and Kind together select a file; Count is its expected number of rows.
  A Analysis;
  K Kind;
  int Count;
};
// The codon files have one row more than the other two of the same analysis: 33 against 32 and 21
// against 20. Adding or removing a row means changing the count here as well.
const TFile Files[] = {{A::TreeInference, K::Amino, 32},  {A::TreeInference, K::DNA, 32},
                       {A::TreeInference, K::Codon, 33},  {A::ModelSelection, K::Amino, 20},
                       {A::ModelSelection, K::DNA, 20},   {A::ModelSelection, K::Codon, 21}};

// Read in binary so that line ends are compared too. A missing file gives an empty string.
std::string ReadFile(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(IQTreeDefs, ShippedFilesEqualTheRowsInCode) {
  const char* out = std::getenv("ZOVA_WRITE_IQTREE_OPTION_FILES");
  // Runs before the comparison, so the refreshed files are checked at once, provided the variable
  // names the directory that the paths below lead to.
  if (out) GenerateIQTreeJSONFiles(out);
  for (const TFile& f : Files) {
    const std::string path = std::string(ZOVA_SOURCE_DIR) + "/" + IQTreeDefinitionRelativePath(f.Analysis, f.Kind);
    const std::string shipped = ReadFile(path);
    // Reports a missing file by its path instead of as a long difference in text.
    ASSERT_FALSE(shipped.empty()) << path;
    // Indented by two blanks and ended with one newline; the layout is part of what is compared.
    EXPECT_EQ(shipped, IQTreeDefinitionJSON(f.Analysis, f.Kind).dump(2) + "\n") << path;
  }
}

TEST(IQTreeDefs, RowCountsNumberingAndPickListDefaults) {
  for (const TFile& f : Files) {
    const auto doc = IQTreeDefinitionJSON(f.Analysis, f.Kind);
    const std::string file = IQTreeDefinitionFileName(f.Analysis, f.Kind);
    EXPECT_EQ(doc["Count"].get<int>(), f.Count) << file;
    // A tree inference file for DNA has 32 rows and so 35 keys. A stray key fails even when Count
    // is right.
    EXPECT_EQ(doc.size(), static_cast<size_t>(f.Count) + 3) << file;  // Analysis, DataType, Count
    for (int i = 0; i < f.Count; ++i) {
      // Rows are numbered from 0 without gaps; at() throws if one is missing.
      const auto& row = doc.at("FSettings-" + std::to_string(i));
      // A row without a hint leaves the key out and doesn't store an empty text.
      if (row.contains("FHint")) EXPECT_FALSE(row["FHint"].get<std::string>().empty());
      const std::string type = row["FSettingType"];
      if (type != "stPicklist" && type != "stMultiPickList") continue;
      // Every pick list stands at its first item.
      EXPECT_EQ(row["FItemIndex"].get<int>(), 0) << file << " " << row["FName"];
      std::string first = row["FPickListString"].get<std::string>();
      // The first item ends at the first comma, and blanks before the comma are dropped: "The
      // Standard Code ,..." becomes "The Standard Code". A list with one item has no comma and is
      // taken whole.
      first = first.substr(0, first.find(','));
      while (!first.empty() && first.back() == ' ') first.pop_back();
      EXPECT_EQ(row["FValue"].get<std::string>(), first) << file << " " << row["FName"];
      // These rows have no single long flag.
      if (type == "stMultiPickList") EXPECT_EQ(row["FLongCmdFlag"].get<std::string>(), "") << file;
    }
  }
}

// Finds a row of a document by name.
nlohmann::ordered_json Row(const nlohmann::ordered_json& Doc, const std::string& Name) {
  // Searches by name because the row numbers differ between files; the caller gets a copy.
  for (int i = 0; i < Doc["Count"].get<int>(); ++i) {
    const auto& r = Doc["FSettings-" + std::to_string(i)];
    if (r["FName"] == Name) return r;
  }
  // Gives a JSON null, which is_object() tells apart from a found row.
  return {};
}

TEST(IQTreeDefs, DocumentedValuesOfSingleRows) {
  const auto codonInf = IQTreeDefinitionJSON(A::TreeInference, K::Codon);
  const auto code = Row(codonInf, "Genetic Code Table");
  EXPECT_EQ(code["FValue"], "The Standard Code");
  // Nineteen characters reach just past the first comma, so the blank before it is pinned as part
  // of the stored text.
  EXPECT_EQ(code["FPickListString"].get<std::string>().substr(0, 19), "The Standard Code ,");
  EXPECT_EQ(code["FLongCmdFlag"], "vparam.codon_type_");
  EXPECT_EQ(Row(codonInf, "Correct for Ascertainment bias (+ASC)")["FValue"], "No");
  EXPECT_EQ(Row(codonInf, "Tree File")["FIsApplicable"], false);
  EXPECT_EQ(codonInf["DataType"], "Codon");
  // The two analyses spell the kind differently, "Codon" and "Codons", and both spellings are
  // pinned.
  EXPECT_EQ(IQTreeDefinitionJSON(A::ModelSelection, K::Codon)["DataType"], "Codons");

  const auto dna = IQTreeDefinitionJSON(A::TreeInference, K::DNA);
  EXPECT_TRUE(Row(dna, "Min correlation coefficient").is_object());
  // The name stands without the flag in brackets, unlike the seed row's name. Code that looks rows
  // up by name depends on the exact text.
  EXPECT_FALSE(Row(dna, "Min correlation coefficient (-bcor)").is_object());
  EXPECT_EQ(Row(dna, "Input Data")["FIsVisible"], true);
  EXPECT_EQ(Row(IQTreeDefinitionJSON(A::TreeInference, K::Amino), "Input Data")["FIsVisible"], false);
  EXPECT_EQ(Row(dna, "Data Type")["FStringValue"], "DNA");
  // The largest signed 32-bit integer.
  EXPECT_EQ(Row(dna, "Number of Quartets")["FMax"], 2147483647);
  EXPECT_EQ(Row(dna, "DNA model")["FValue"], "HKY");
  // No hint on rows without one, also right after a row with a hint.
  EXPECT_FALSE(Row(dna, "Partition File").contains("FHint"));
  EXPECT_FALSE(Row(dna, "Cluster File").contains("FHint"));
  EXPECT_FALSE(Row(dna, "General Parameters").contains("FHint"));
  EXPECT_EQ(Row(dna, "Starting Tree")["FLongCmdFlagPickList"], "vparam.use_nj_=BIONJ, vparam.use_nj_=RANDOM");
  const auto prot = Row(IQTreeDefinitionJSON(A::TreeInference, K::Amino), "Protein model");
  // The comma closes the item, so a longer name with the same start doesn't match.
  EXPECT_NE(prot["FLongCmdFlagPickList"].get<std::string>().find("vparam.specify_protmodel_=TESTNEWONLY,"),
            std::string::npos);
}

TEST(IQTreeDefs, AFileLoadsIntoTheGridAndItsSavedFormLoadsAlike) {
  for (const TFile& f : Files) {
    const std::string path = std::string(ZOVA_SOURCE_DIR) + "/" + IQTreeDefinitionRelativePath(f.Analysis, f.Kind);
    TOptionsGridModel shipped;
    std::string msg;
    ASSERT_TRUE(shipped.LoadJSON(path, snNucleotide, msg)) << msg;
    EXPECT_EQ(static_cast<int>(shipped.Settings().size()), f.Count);
    TOptionsGridModel saved;
    // Goes through text and not a file, so this covers the model's own saved form.
    ASSERT_TRUE(saved.LoadJSONText(shipped.GetJSON().dump(), snNucleotide, msg)) << msg;
    // The two models are compared with each other, not with the shipped text: saving and loading
    // again must lose nothing.
    EXPECT_EQ(saved.GetJSON(), shipped.GetJSON());
    TStringList a, b;
    shipped.GetShortCmdArgs(a);
    saved.GetShortCmdArgs(b);
    // Equal JSON is not enough; the arguments built from both models have to agree as well.
    EXPECT_TRUE(a.Equals(b));
  }
}

}  // namespace
}  // namespace zova

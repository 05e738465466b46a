// The gene-to-species window's rules: search order and wrapping, paste, copy and
// the check before save.

#include <gtest/gtest.h>

#include "genedups/taxon_species_rules.h"

namespace zova {
namespace {

using TLines = std::vector<std::string>;

TEST(SpeciesMapSearch, GeneHitsFirstThenSpeciesAndWrapping) {
  const TLines Genes = {"HBA_human", "HBB_mouse", "MYO_Human"};
  const TLines Species = {"homo", "mus", "homo sapiens"};
  // The query is trimmed and matched as a case-insensitive substring, so "  HUM " finds rows 0 and
  // 2 of the genes and nothing among the species.
  const auto Hits = BuildSpeciesMapSearchResults(Genes, Species, "  HUM ");
  ASSERT_EQ(Hits.size(), 2u);
  EXPECT_EQ(Hits[1].Row, 2);
  // Column 0 is the gene and column 1 the species; gene hits come first even when a species hit
  // has a lower row, as {0, 2} before {1, 0} shows.
  const auto Homo = BuildSpeciesMapSearchResults(Genes, Species, "o");
  std::vector<std::pair<int, int>> Got;
  for (auto H : Homo) Got.push_back({H.Col, H.Row});
  EXPECT_EQ(Got, (std::vector<std::pair<int, int>>{{0, 1}, {0, 2}, {1, 0}, {1, 2}}));
  EXPECT_TRUE(BuildSpeciesMapSearchResults(Genes, Species, "  ").empty());
  struct TCase {
    int32_t Current, Count;
    bool Down;
    int32_t Next;
  };
  // A current index of -1 means no hit is selected yet: down starts at 0 and up at the last hit.
  // With no hits the answer is -1.
  for (const TCase C : {TCase{-1, 4, true, 0}, TCase{-1, 4, false, 3}, TCase{3, 4, true, 0}, TCase{0, 4, false, 3},
                        TCase{1, 4, true, 2}, TCase{2, 4, false, 1}, TCase{0, 1, true, 0}, TCase{0, 0, true, -1}})
    EXPECT_EQ(NextSearchResult(C.Current, C.Count, C.Down), C.Next) << C.Current << " " << C.Down;
}

TEST(SpeciesMapPaste, OneLineFillsTheSelectionSeveralFillDownwards) {
  struct TCase {
    std::string Text;
    int32_t First, Last;
    TLines Species;
  };
  // Several lines start at First and may run past Last: "a\r\nb\n" with only row 1 selected also
  // fills row 2, and its final line break adds no extra row.
  const TCase Cases[] = {
      {"homo", 1, 2, {"", "homo", "homo", ""}},
      {"a\r\nb\n", 1, 1, {"", "a", "b", ""}},
      {"a\nb\nc\nd\ne", 2, 2, {"", "", "a", "b"}},  // stops when the taxa run out
      {"  \n ", 0, 3, {"", "", "", ""}},
  };
  for (const auto& C : Cases) {
    TLines S(4);
    PasteSpeciesText(C.Text, C.First, C.Last, S);
    EXPECT_EQ(S, C.Species) << C.Text;
  }
}

TEST(SpeciesMapCopy, TabSeparatedWithHeadingsAndNoTrailingBlanks) {
  const TLines Genes = {"g1", "g2"}, Species = {"homo", ""};
  // The numbers are first row, last row, first column, last column, and row -1 stands for the
  // headings.
  EXPECT_EQ(CopySpeciesMapText(Genes, Species, -1, 1, 0, 1), "Taxon\tSpecies\ng1\thomo\ng2");
  EXPECT_EQ(CopySpeciesMapText(Genes, Species, 0, 0, 1, 1), "homo");
}

TEST(SpeciesMapSave, FirstBlankSpeciesAndOverwriteCount) {
  EXPECT_EQ(FirstTaxonWithoutSpecies({"a", " ", ""}, 3), 1);
  EXPECT_EQ(FirstTaxonWithoutSpecies({"a", "b"}, 3), 2);
  EXPECT_EQ(FirstTaxonWithoutSpecies({"a", "b"}, 2), -1);
  // Row 1 is blank and row 7 lies past the end of the list, so only rows 0 and 2 count as
  // overwritten.
  EXPECT_EQ(SpeciesOverwrittenCount({"a", " ", "c"}, {0, 1, 2, 7}), 2);
}

}  // namespace
}  // namespace zova

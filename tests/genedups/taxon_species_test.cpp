// Gene-to-species list files: parsing with bad lines named, import into the
// taxa of a gene tree, the saved map kept between runs, and the species
// handed to the duplication search.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/errors.h"
#include "common/private_files.h"
#include "genedups/taxon_species.h"
#include "scratch_dir.h"

namespace zova {
namespace {

using TLines = std::vector<std::string>;

TEST(SpeciesMapText, EntriesAndBadLinesWithTheirNumbers) {
  struct TCase {
    const char* Text;
    TLines Entries;  // gene|species
    TLines BadLines;
  };
  // A line is bad when it lacks "=" or has nothing before it; "a=" is still an entry, with an
  // empty species. A bad line does not stop the parse: b=rat is read after two of them.
  const TCase Cases[] = {
      {"a=human\nb=mouse\n", {"a|human", "b|mouse"}, {}},
      {"a=human\r\nb=mouse", {"a|human", "b|mouse"}, {}},
      {"a=x=y\n", {"a|x=y"}, {}},  // the species is everything after the first "="
      {"a=\n", {"a|"}, {}},
      {"\n  \na=human\n", {"a|human"}, {}},
      {"a=human\nnothing here\n=mouse\nb=rat\n",
       {"a|human", "b|rat"},
       {"Line 2 has no \"=\": nothing here", "Line 3 has no gene name before \"=\""}},
      {"", {}, {}},
  };
  for (const auto& C : Cases) {
    const auto P = ParseSpeciesMapText(C.Text);
    TLines Got;
    for (const auto& E : P.Entries) Got.push_back(E.Gene + "|" + E.Species);
    EXPECT_EQ(Got, C.Entries) << C.Text;
    EXPECT_EQ(P.BadLines, C.BadLines) << C.Text;
  }
  EXPECT_EQ(ParseSpeciesMapText("x\n\nb=rat\n").Entries[0].LineNo, 3);
}

TEST(SpeciesMapImport, MatchesTaxaIgnoringCaseAndBlanksAndNamesTheRest) {
  const TLines Taxa = {"HBA human", "HBA_mouse", "HBB_rat"};
  TLines Species;
  // Species starts empty and comes back with one element per taxon, in taxon order; HBA_mouse has
  // no line in the file and so keeps "". Names and species are trimmed, but the species keeps its
  // letter case.
  const auto R = ImportSpeciesMap("  hba_HUMAN = Homo sapiens \nHBB_rat=Rattus\nMYO_frog=Xenopus\nbad line\n", Taxa,
                                  Species);
  EXPECT_EQ(Species, (TLines{"Homo sapiens", "", "Rattus"}));
  EXPECT_EQ(R.Applied, 2);
  EXPECT_EQ(R.NotFound, TLines{"MYO_frog"});
  EXPECT_EQ(R.BadLines, TLines{"Line 4 has no \"=\": bad line"});
  EXPECT_EQ(ImportAnomaliesMessage(R),
            "Some lines of the file are not gene=species pairs and were skipped: \r\n"
            "   Line 4 has no \"=\": bad line\r\n"
            "Some imported names were not found in the active data: \r\n"
            "   MYO_frog\r\n");
}

TEST(SpeciesMapImport, ListsAtMostFiveMissingNames) {
  TLines Species;
  // With "x" as the only taxon, all six genes are missing, one more than the message lists: g5 is
  // the last one named and g6 gives way to the closing note.
  const auto R = ImportSpeciesMap("g1=a\ng2=a\ng3=a\ng4=a\ng5=a\ng6=a\n", {"x"}, Species);
  const std::string Msg = ImportAnomaliesMessage(R);
  EXPECT_NE(Msg.find("   g5\r\n"), std::string::npos);
  EXPECT_EQ(Msg.find("g6"), std::string::npos);
  EXPECT_NE(Msg.find("Only the first 5 anomolies are shown"), std::string::npos);
}

TEST(SpeciesMapImport, EmptyFileIsAnErrorAndChangesNothing) {
  // The old content makes a partial import visible: the error has to come before Species is
  // resized or cleared. FAIL() records a failure and returns instead of throwing EZovaError, so
  // the catch below can't hide it.
  TLines Species = {"kept"};
  try {
    ImportSpeciesMap("", {"a"}, Species);
    FAIL() << "an empty file must be refused";
  } catch (const EZovaError& E) {
    EXPECT_STREQ(E.what(), "no key/value pairs found");
  }
  EXPECT_EQ(Species, TLines{"kept"});
}

// A saved map naming a gene twice used to be dropped whole without a word:
// the map is now kept, the first (newest) line wins, and the gene is named.
TEST(SavedSpeciesMap, AGeneNamedTwiceKeepsTheMapAndIsNamed) {
  // g1 has three lines, yet it is reported once, and human from its first line is the species
  // used.
  const auto M = ReadSavedSpeciesMapText("g1=human\ng2=mouse\ng1=chimp\ng3=rat\ng1=dog\n");
  EXPECT_EQ(M.RepeatedGenes, TLines{"g1"});
  TLines Species;
  EXPECT_EQ(ApplySavedSpeciesMap(M, {"g1", "g2", "g3", "G2"}, Species), 3);
  EXPECT_EQ(Species, (TLines{"human", "mouse", "rat", ""}));  // G2 differs in case: not filled
  EXPECT_EQ(RepeatedGenesMessage(M),
            "The saved gene-to-species list names these genes more than once; their first (newest) species was used: g1");
  EXPECT_EQ(RepeatedGenesMessage(ReadSavedSpeciesMapText("a=b\n")), "");
}

TEST(SavedSpeciesMap, MergeKeepsNewestFirstAndOlderGenesNotInIt) {
  // Unlike applying a saved map, merging compares gene names without regard to case: G2=mouse
  // displaces the older g2=rat. The blank line in the old text is dropped, and the older genes
  // that remain keep their order after the new ones.
  const TLines New = {"g1=human", "G2=mouse"};
  EXPECT_EQ(MergeSavedSpeciesMap(New, "g2=rat\ng3=dog\n\ng1=cat\ng4=cow\n"),
            (TLines{"g1=human", "G2=mouse", "g3=dog", "g4=cow"}));
  EXPECT_EQ(MergeSavedSpeciesMap(New, ""), New);
}

TEST(SavedSpeciesMap, MergeStopsAtTheLineLimitUnlessTheNewMapIsLonger) {
  // The old text alone already fills the limit. The new line takes one place, so old0 up to
  // old(limit - 2) still fit and the last old line falls out.
  std::string Old;
  for (int I = 0; I < MaxSavedSpeciesMapLines; ++I) Old += "old" + std::to_string(I) + "=s\n";
  const auto Merged = MergeSavedSpeciesMap({"new=s"}, Old);
  ASSERT_EQ(Merged.size(), size_t(MaxSavedSpeciesMapLines));
  EXPECT_EQ(Merged.front(), "new=s");
  EXPECT_EQ(Merged.back(), "old" + std::to_string(MaxSavedSpeciesMapLines - 2) + "=s");
  // The limit holds back older lines only. A new map that is longer is kept whole, and its
  // repeated "n" lines are not folded into one.
  TLines Huge(MaxSavedSpeciesMapLines + 3, "n=s");
  EXPECT_EQ(MergeSavedSpeciesMap(Huge, Old).size(), Huge.size());
}

TEST(SavedSpeciesMap, SavedInThePrivateFolderAndReadBack) {
  const auto Dir = test::ScratchDir() / "taxon_species_user";
  // The folder may remain from an earlier run, and a map left in it would break the check below
  // that nothing is saved yet.
  std::filesystem::remove_all(Dir);
  setenv(UserDataDirEnvVar, Dir.c_str(), 1);
  EXPECT_TRUE(LoadSavedSpeciesMap().Lookup.empty());  // no file yet
  SaveSpeciesMap({"g1=human", "g2=mouse"});
  // The second save merges with the file instead of replacing it: g2 changes from mouse to rat,
  // and g1, absent from the new map, moves behind the new lines.
  SaveSpeciesMap({"g2=rat", "g3=dog"});
  const std::string Path = SavedSpeciesMapFile();
  EXPECT_NE(Path.find("Private/Ini/geneToSpeciesMap.ini"), std::string::npos);
  std::ifstream In(Path);
  std::string Text((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  EXPECT_EQ(Text, "g2=rat\ng3=dog\ng1=human\n");
  EXPECT_EQ(LoadSavedSpeciesMap().Lookup.at("g2"), "rat");
  // The variable belongs to the whole process, so tests that run later would otherwise keep using
  // this scratch folder.
  unsetenv(UserDataDirEnvVar);
}

TEST(SpeciesForGenes, LowerCasedSpeciesPerGene) {
  // B takes Rattus from its exact line although b=Mus stands earlier and would match when case is
  // ignored. The species are trimmed and lower-cased, and come back in the order of the genes.
  EXPECT_EQ(SpeciesForGenes({"a", "B", "c"}, {"a= Homo ", "b=Mus", "B=Rattus", "c=DOG"}),
            (TLines{"homo", "rattus", "dog"}));  // exact names first, then ignoring case
}

TEST(SpeciesForGenes, GenesWithoutSpeciesAreNamed) {
  struct TCase {
    TLines Genes;
    TLines Map;
    const char* Message;
  };
  // A species of blanks counts as none, and a map line without "=" is passed over without an error
  // of its own. At most ten genes are named, so 12 missing genes give g1 to g10 and "2 more".
  const TCase Cases[] = {
      {{"a", "b"}, {"a=x"}, "The gene-to-species list gives no species for 1 gene: b"},
      {{"a", "b", "c"}, {"a=x", "b=  ", "nonsense"}, "The gene-to-species list gives no species for 2 genes: b, c"},
      {{"g1", "g2", "g3", "g4", "g5", "g6", "g7", "g8", "g9", "g10", "g11", "g12"},
       {},
       "The gene-to-species list gives no species for 12 genes: g1, g2, g3, g4, g5, g6, g7, g8, g9, g10 and 2 more"},
  };
  for (const auto& C : Cases) {
    try {
      SpeciesForGenes(C.Genes, C.Map);
      // Reached only when nothing was thrown. ADD_FAILURE does not leave the test, so the
      // remaining cases still run.
      ADD_FAILURE() << C.Message;
    } catch (const EZovaError& E) {
      EXPECT_STREQ(E.what(), C.Message);
    }
  }
}

TEST(SpeciesMapLines, BuiltPerTaxonAndWrittenOnePerLine) {
  // A taxon without a species still gets its line, "g2=", which the parser accepts, so the round
  // trip keeps both genes.
  const auto Lines = BuildSpeciesMapLines({"g1", "g2"}, {"human", ""});
  EXPECT_EQ(Lines, (TLines{"g1=human", "g2="}));
  EXPECT_EQ(SpeciesMapLinesToText(Lines), "g1=human\ng2=\n");
  const auto Back = ParseSpeciesMapText(SpeciesMapLinesToText(Lines));
  // This has to be an ASSERT, since the next line reads the second entry.
  ASSERT_EQ(Back.Entries.size(), 2u);
  EXPECT_EQ(Back.Entries[1].Gene, "g2");
}

}  // namespace
}  // namespace zova

// The translated view: the amino acids shown (against Biopython's
// translations under each built-in code), where the cursor goes, what each
// view remembers, and a new genetic code while translated.

#include <gtest/gtest.h>

#include "common/genetic_codes.h"
#include "sde_test_support.h"

namespace zova::test {
namespace {

using SeqExplorerTranslate = SeqExplorerTest;

// Joins the texts of one row's cells as the grid would draw them, leaving out the fixed columns.
// Since it reads what is shown and not the data, letters replaced by the identical symbol would
// appear as that symbol, so callers switch it off first.
std::string ShownRow(const TSeqExplorerCore& Core, int32_t Row) {
  std::string text;
  for (int32_t c = Core.FixedCols(); c < Core.ColCount(); ++c) text += Core.CellLook(c, Row, false).Text;
  return text;
}

TEST_F(SeqExplorerTranslate, ShowsBiopythonsTranslationUnderEachCode) {
  const TFastaRows fasta = ReadFastaFixture("explorers/sde_coding.fas");
  const std::map<std::string, std::pair<std::string, std::string>> codes = {
      {"1", {"Standard", GetStandardGeneticCode()}},
      {"2", {"Vertebrate_Mitochondrial", GetVertebrateMtGeneticCode()}},
      {"3", {"Yeast_Mitochondrial", GetYeastMtGeneticCode()}},
      {"5", {"Invertebrate_Mitochondrial", GetInvertebrateMtGeneticCode()}}};
  OpenCoding(fasta.Rows, fasta.Names);
  Core->ToggleUseIdenticalSymbol();
  std::string lastTable;
  for (const auto& line : ReadTsvFixture("explorers/sde_coding_translations.tsv")) {
    // The code is changed only when the fixture moves on to another table. A table number absent
    // from the map makes at() throw, which fails the test.
    if (line[1] != lastTable) {
      // Translate switches between the two views, so the grid must be back on nucleotides here for
      // the call below to turn translation on.
      if (View->DispTranslated) Core->Translate();
      Host.ChosenCodeName = codes.at(line[1]).first;
      Host.ChosenCodeTable = codes.at(line[1]).second;
      Core->SelectCodeTable();
      EXPECT_EQ(Host.MainWindowCodeName, Host.ChosenCodeName);
      Core->Translate();
      ASSERT_TRUE(View->DispTranslated);
      lastTable = line[1];
    }
    const auto& names = fasta.Names;
    const int32_t row = static_cast<int32_t>(std::find(names.begin(), names.end(), line[0]) - names.begin()) + 1;
    EXPECT_EQ(ShownRow(*Core, row), line[2]) << line[0] << " table " << line[1];
  }
}

// Site 13 is 4 * 3 + 1, so the cursor goes to amino acid 4, which the site box counts as 5, and 30
// nucleotides leave 10 columns. Going back must return to 13 and not to 12, the start of the
// codon, so the position within the codon has to be kept.
TEST_F(SeqExplorerTranslate, TheCursorKeepsItsPlace) {
  std::string row(30, 'A');
  OpenCoding({row, row});
  // The second position of the fifth codon.
  Core->SelectCell(ColOfSite(13), 1);
  Core->Translate();
  EXPECT_EQ(Core->Col(), ColOfSite(4));
  EXPECT_EQ(Core->SiteBoxValue(), 5);
  EXPECT_EQ(Core->ColCount(), Core->FixedCols() + 10);
  Core->Translate();
  EXPECT_FALSE(View->DispTranslated);
  EXPECT_EQ(Core->Col(), ColOfSite(13));
  EXPECT_EQ(Core->ColCount(), Core->FixedCols() + 30);
}

TEST_F(SeqExplorerTranslate, CursorBetweenOrAfterCodons) {
  auto data = testing_data::MakeSeqDataOf({std::string(17, 'C'), std::string(17, 'C')});
  testing_data::AddDomains(*data, {{0, 5, true, "g1"}, {6, 8, false, "nc"}, {9, 14, true, "g2"}, {15, 16, false, "t"}});
  data->SetCodeTable(GetStandardGeneticCode());
  Open(std::move(data));
  // The coding domains give amino acids 0 and 1 from sites 0 to 5, and 2 and 3 from sites 9 to 14.
  // Site 7 lies between them and falls back to the last codon before it, 1. Site 16 lies after
  // every codon and goes to the first amino acid.
  const struct { int32_t NucSite, AminoSite; } cases[] = {{7, 1}, {9, 2}, {14, 3}, {16, 0}, {0, 0}};
  for (const auto& c : cases) {
    Core->SelectCell(ColOfSite(c.NucSite), 1);
    Core->Translate();
    EXPECT_EQ(Core->Col(), ColOfSite(c.AminoSite)) << c.NucSite;
    // The next case selects by nucleotide site, so the view has to be switched back first.
    Core->Translate();
    EXPECT_EQ(TSeqExplorerCore::AminoSiteForNucSite(Data(), c.NucSite), c.AminoSite) << c.NucSite;
  }
}

// The highlight is dropped on switching because it belongs to nucleotide sites: the rows differ
// only in GGG and GGA, which are both glycine. Motifs are kept apart for each view, as a
// nucleotide motif means nothing among amino acids.
TEST_F(SeqExplorerTranslate, EachViewKeepsItsMotifsAndNoHighlight) {
  OpenCoding({"ATGAAACCCGGG", "ATGAAACCCGGA"});
  Core->HighlightActionExecute(TSeqHighlightKind::Variable);
  Core->FindMotif();
  Core->SearchBoxChanged("AAAC");
  Core->SearchBtnClick();
  Core->Translate();
  EXPECT_EQ(View->CurAttrDisp, zovNone);
  EXPECT_EQ(View->FStatusStrings.Get(1), "Highlighted: None");
  EXPECT_TRUE(Core->SearchHistory().empty());
  EXPECT_EQ(Core->SearchText(), MsgSearchForAMotif);
  EXPECT_EQ(Core->TranslateHint(), "Display nucleotides");
  Core->SearchBoxChanged("KP");
  Core->SearchBtnClick();
  // The first row reads M, K, P, G, so KP begins at amino acid 1.
  EXPECT_EQ(Core->Col(), ColOfSite(1));
  Core->Translate();
  EXPECT_EQ(Core->SearchHistory(), (std::vector<std::string>{"AAAC"}));
  EXPECT_EQ(Core->SearchText(), "AAAC");
  EXPECT_EQ(Core->TranslateHint(), "Translate Sequences");
  // A third switch shows that the amino acid motifs also survived the time spent in the nucleotide
  // view.
  Core->Translate();
  EXPECT_EQ(Core->SearchHistory(), (std::vector<std::string>{"KP"}));
}

// The only coding domain has two sites, one short of a codon. The refusal must leave nothing half
// switched: the view, the action's check mark and the four nucleotide columns stay as they were.
TEST_F(SeqExplorerTranslate, NoFullCodonKeepsTheNucleotides) {
  auto data = testing_data::MakeSeqDataOf({"ACGT", "ACGA"});
  testing_data::AddDomains(*data, {{0, 1, true, "short"}, {2, 3, false, "rest"}});
  data->SetCodeTable(GetStandardGeneticCode());
  Open(std::move(data));
  Core->Translate();
  EXPECT_EQ(LastMessage(), "There are 0 full codons in the data, so no translation is possible.");
  EXPECT_FALSE(View->DispTranslated);
  EXPECT_FALSE(Core->Actions().Checked("ActionTranslate"));
  EXPECT_EQ(Core->ColCount(), Core->FixedCols() + 4);
}

// AGA is arginine in the standard code and a stop in vertebrate mitochondria.
TEST_F(SeqExplorerTranslate, ANewCodeTranslatesAgain) {
  OpenCoding({"AGATGG", "AGATGA"});
  Core->ToggleUseIdenticalSymbol();
  Core->Translate();
  EXPECT_EQ(ShownRow(*Core, 1), "RW");
  EXPECT_EQ(ShownRow(*Core, 2), "R*");
  Host.ChosenCodeName = "Vertebrate_Mitochondrial";
  Host.ChosenCodeTable = GetVertebrateMtGeneticCode();
  // The new code takes effect in the translated view without another call to Translate. TGA also
  // changes, from a stop to tryptophan, so both rows become "*W".
  Core->SelectCodeTable();
  // The dialog was opened with the code in force before the choice.
  EXPECT_EQ(Host.CodeDialogName, "Standard");
  EXPECT_EQ(Data().GetCodeName(), "Vertebrate_Mitochondrial");
  EXPECT_EQ(ShownRow(*Core, 1), "*W");
  EXPECT_EQ(ShownRow(*Core, 2), "*W");
}

}  // namespace
}  // namespace zova::test

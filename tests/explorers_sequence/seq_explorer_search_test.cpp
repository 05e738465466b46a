// The search panel: finding taxa by name and group, stepping through motif
// occurrences, the cells marked as hits, stored hits under the mouse, and
// the motif count (checked against overlapping regular-expression counts).

#include <gtest/gtest.h>

#include "explorers/sequence/motif_count.h"
#include "sde_test_support.h"

namespace zova::test {
namespace {

using SeqExplorerSearch = SeqExplorerTest;

void SearchMotif(TSeqExplorerCore& Core, const std::string& Motif) {
  Core.FindMotif();
  Core.SearchBoxChanged(Motif);
  Core.SearchBtnClick();
}

TEST_F(SeqExplorerSearch, PanelModesAndSingleKeys) {
  OpenRows({"ACGT", "ACGA"});
  Core->ShowFind(true);
  EXPECT_TRUE(Core->SearchPanelVisible());
  EXPECT_EQ(Core->SearchType(), TSeqSearchType::Motif);
  for (const std::string& name : SingleKeyActions()) EXPECT_EQ(Core->Actions().Get(name).Shortcut, "") << name;
  Core->HideFind();
  EXPECT_EQ(Core->Actions().Get("ActionTranslate").Shortcut, "T");
  EXPECT_EQ(Core->Actions().Get("ActionHighlight4FoldDegenSites").Shortcut, "4");
  Core->FindSeqName();
  EXPECT_EQ(Core->SearchType(), TSeqSearchType::Name);
  Core->SearchBoxChanged(MsgSearchForAMotif);
  Core->SearchBoxEnter();
  EXPECT_EQ(Core->SearchText(), "");
}

TEST_F(SeqExplorerSearch, NamesAreFoundExactFirstThenByPrefixThenAnywhere) {
  OpenRows({"A", "A", "A", "A"});
  Taxon(0).SetName("Mus spretus");
  Taxon(1).SetName("Rattus");
  Taxon(2).SetName("Mus");
  Taxon(3).SetName("Musca");
  Core->FindSeqName();
  Core->SearchBoxChanged("mus");
  Core->SearchBtnClick();
  EXPECT_EQ(Core->Row(), 3);
  EXPECT_EQ(Core->FoundTaxonName(), "Mus");
  EXPECT_EQ(View->FNameRangeStart, 3);
  EXPECT_TRUE(Core->SearchFoundState());
  EXPECT_TRUE(Core->CellLook(0, 3, false).Bold);
  Core->FindNext();
  EXPECT_EQ(Core->Row(), 4);  // begins with "mus"
  Core->FindNext();
  EXPECT_EQ(LastMessage(), MsgNoMoreNames);
  EXPECT_EQ(Core->Row(), 4);
  Core->FindPrevious();
  EXPECT_EQ(Core->Row(), 3);
  Core->CloseSearchPanel();
  EXPECT_EQ(Core->FoundTaxonName(), "");
  EXPECT_EQ(View->FNameRangeStart, -1);
}

TEST_F(SeqExplorerSearch, AMissingNameAsksToStartAgainOnlyBelowTheTop) {
  OpenRows({"A", "A", "A"});
  Core->FindSeqName();
  Core->SearchBoxChanged("nothing");
  Core->SearchBtnClick();
  EXPECT_EQ(Messages(), (std::vector<std::string>{MsgQueryNotFound}));
  Dialogs.Clear();
  Core->SelectCell(1, 3);
  Dialogs.PushReply(mrYes);
  Core->SearchBtnClick();
  EXPECT_EQ(Messages(), (std::vector<std::string>{MsgQueryNotFoundAskTop, MsgQueryNotFound}));
}

TEST_F(SeqExplorerSearch, GroupsAreSearchedLikeNames) {
  OpenRows({"A", "A", "A"});
  Taxon(1).SetGpName("rodents");
  Taxon(2).SetGpName("rodentia");
  Core->ShowFind(false);
  Core->SetSearchType(TSeqSearchType::Group);
  Core->SearchBoxChanged("rodent");
  Core->SearchBtnClick();
  EXPECT_EQ(Core->Row(), 2);
  Core->FindNext();
  EXPECT_EQ(Core->Row(), 3);
  Core->FindNext();
  EXPECT_EQ(LastMessage(), MsgNoMoreGroups);
}

// The first search reports an occurrence at the first site of the first row.
TEST_F(SeqExplorerSearch, FirstMotifSearchStartsAtTheFirstSite) {
  OpenRows({"ACGACG", "TTACGT"});
  SearchMotif(*Core, "acg");
  EXPECT_EQ(View->MotifQuery, "ACG");
  EXPECT_EQ(Core->Row(), 1);
  EXPECT_EQ(Core->Col(), ColOfSite(0));
  Core->FindNext();
  EXPECT_EQ(Core->Col(), ColOfSite(3));
  Core->FindNext();
  EXPECT_EQ(Core->Row(), 2);
  EXPECT_EQ(Core->Col(), ColOfSite(2));
  Core->FindNext();
  EXPECT_EQ(LastMessage(), MsgNoMoreMotifs);
  Core->FindPrevious();
  EXPECT_EQ(Core->Row(), 1);
  EXPECT_EQ(Core->Col(), ColOfSite(3));
  Core->FindPrevious();
  EXPECT_EQ(Core->Col(), ColOfSite(0));
  Core->FindPrevious();
  EXPECT_EQ(LastMessage(), MsgNoEarlierMotifs);
  EXPECT_EQ(Core->SearchHistory(), (std::vector<std::string>{"ACG"}));
}

// An occurrence that ends at the last site is found, and stepping on from it
// leaves the row instead of finding it again.
TEST_F(SeqExplorerSearch, StepsNeverStickAtTheEndOfARow) {
  OpenRows({"TTTTACG", "ACGTTTT"});
  Core->ToggleShowGroupNames();  // a second fixed column must not skip sites
  SearchMotif(*Core, "ACG");
  EXPECT_EQ(Core->Row(), 1);
  EXPECT_EQ(Core->Col(), ColOfSite(4));
  Core->FindNext();
  EXPECT_EQ(Core->Row(), 2);
  EXPECT_EQ(Core->Col(), ColOfSite(0));
  Core->FindPrevious();
  EXPECT_EQ(Core->Row(), 1);
  EXPECT_EQ(Core->Col(), ColOfSite(4));
}

TEST_F(SeqExplorerSearch, MotifRulesAmbiguityGapsStrandAndSelection) {
  OpenRows({"ACGTT", "AC-GT", "GGGGG"});
  Taxon(2).IsUsed = false;
  // The reverse complement of AAC (GTT) occurs, AAC itself does not.
  SearchMotif(*Core, "AAC");
  EXPECT_EQ(LastMessage(), MsgNoMoreMotifs);
  SearchMotif(*Core, "CGT");  // across the gap of row 2 too
  Core->FindNext();
  EXPECT_EQ(Core->Row(), 2);
  EXPECT_EQ(Core->Col(), ColOfSite(1));
  Dialogs.Clear();
  SearchMotif(*Core, "GGG");  // only in an unselected row
  EXPECT_EQ(LastMessage(), MsgNoMoreMotifs);
  Dialogs.Clear();
  SearchMotif(*Core, "ACGTTA");
  EXPECT_EQ(LastMessage(), MsgMotifTooLong);
  SearchMotif(*Core, "ACGTT");  // as long as the data
  EXPECT_EQ(Core->Col(), ColOfSite(0));
  Dialogs.Clear();
  SearchMotif(*Core, "");
  EXPECT_EQ(LastMessage(), MsgSpecifyMotif);
}

TEST_F(SeqExplorerSearch, MatchingLettersOfNucleotideAndAminoMotifs) {
  OpenRows({"ACGT", "ACGA"});
  const struct {
    const char* Motif;
    const char* Text;
    bool Match;
  } nuc[] = {{"RN", "AG", true}, {"RN", "GT", true}, {"RN", "R-", true},   {"RN", "CG", false},
             {"T", "U", true},   {"U", "t", true},   {"-", "-", true},     {"A", "-", false},
             {"B", "A", false},  {"B", "K", true},   {"ACG", "AC", false}, {"", "A", false}};
  for (const auto& c : nuc) {
    View->MotifQuery = c.Motif;
    EXPECT_EQ(Core->MatchSearchBox(c.Text), c.Match) << c.Motif << " " << c.Text;
  }
  OpenRows({"MKVL", "MKVI"}, false);
  const struct {
    const char* Text;
    bool Match;
  } amino[] = {{"ACK", true}, {"AWK", true}, {"ACR", false}};
  View->MotifQuery = "AXK";
  for (const auto& c : amino) EXPECT_EQ(Core->MatchSearchBox(c.Text), c.Match) << c.Text;
}

TEST_F(SeqExplorerSearch, MarkedCellsAroundGaps) {
  OpenRows({"A-CGT", "AC-GT", "A-CGT"});
  View->MotifQuery = "ACG";
  // Without a gap in the motif an occurrence may run across gaps.
  const bool row0[] = {true, true, true, true, false};
  for (int s = 0; s < 5; ++s) EXPECT_EQ(Core->SiteInSearchBox(0, s + 1), row0[s]) << s;
  // A gap cell is marked only while fewer than L letters stand at or before it.
  View->MotifQuery = "AC";
  EXPECT_TRUE(Core->SiteInSearchBox(0, 2));
  EXPECT_FALSE(Core->SiteInSearchBox(1, 3));
  View->MotifQuery = "C-G";
  const bool row1[] = {false, true, true, true, false};
  for (int s = 0; s < 5; ++s) EXPECT_EQ(Core->SiteInSearchBox(1, s + 1), row1[s]) << s;
  // Drawing never asks anything about sites before the first.
  EXPECT_FALSE(Core->SiteInSearchBox(0, 0));
  EXPECT_TRUE(Dialogs.Shown().empty());
}

TEST_F(SeqExplorerSearch, StoredHitsAreFoundUnderTheMouse) {
  OpenRows({"ACGT", "ACGT", "TTTT"});
  Data().AddSearchResult(std::make_unique<TSearchResult>(1, 1, 3, "CG", "CG", "CG"));
  EXPECT_EQ(Core->GetSearchResult(1, 0), nullptr);
  ASSERT_NE(Core->GetSearchResult(1, 2), nullptr);
  EXPECT_EQ(Core->GetSearchResult(1, 2)->UserMotif, "CG");
  EXPECT_EQ(Core->GetSearchResult(1, 3), nullptr);
  EXPECT_EQ(Core->GetSearchResult(0, 2), nullptr);
  EXPECT_EQ(Core->GetSearchResult(5, 2), nullptr);
  // The hit follows its taxon when rows move.
  Core->MoveRow(2, 1);
  EXPECT_NE(Core->GetSearchResult(0, 2), nullptr);
}

TEST(MotifCount, HandCases) {
  auto data = testing_data::MakeReadySeqData({"AAAA", "A-CA", "AAAA"});
  data->GetOtuInfos()->GetOtuInfo(2)->IsUsed = false;
  data->UpdateDispTaxaList();
  EXPECT_EQ(CountMotifOccurrences(*data, "AA"), 3);
  EXPECT_EQ(CountMotifOccurrences(*data, "AC"), 1);
  EXPECT_EQ(CountMotifOccurrences(*data, "AAAAA"), 0);
}

TEST(MotifCount, EqualsOverlappingRegexCounts) {
  for (const auto& line : ReadTsvFixture("explorers/sde_motif_counts.tsv")) {
    const TFastaRows fasta = ReadFastaFixture("explorers/" + line[0]);
    auto data = TD_InputSeqData::CreateWithoutGUI();
    data->SetIsNuc(true);
    for (size_t i = 0; i < fasta.Rows.size(); ++i) data->AddTaxon(fasta.Names[i], fasta.Rows[i]);
    data->Initialize();
    EXPECT_EQ(CountMotifOccurrences(*data, line[1]), std::stoll(line[2])) << line[0] << " " << line[1];
  }
}

TEST_F(SeqExplorerSearch, CountFollowsAFirstSearchAndLabelsIt) {
  OpenFasta("explorers/sde_woodmouse.fas");
  SearchMotif(*Core, "gatc");
  EXPECT_EQ(Core->MotifCountText(), MsgCountingMotifs);
  Core->WaitForMotifCount();
  EXPECT_EQ(Core->MotifCountText(), "Motif 'GATC' found 44 times");
  EXPECT_EQ(View->FStatusStrings.Get(1), "Motif 'GATC' found 44 times");
  Core->UpdateMotifCountLabel("ACGTACGTACGT", 12345);
  EXPECT_EQ(Core->MotifCountText(), "Motif found 12,345 times");
  Core->UpdateMotifCountLabel("ACG", 1);
  EXPECT_EQ(Core->MotifCountText(), "Motif 'ACG' found 1 time");
  Core->UpdateMotifCountLabel("ACG", 0);
  EXPECT_EQ(Core->MotifCountText(), "Motif not found");
  // Editing the query clears the label.
  Core->SearchBoxChanged("GAT");
  EXPECT_EQ(Core->MotifCountText(), "");
}

// Taxa are not edited while a count reads them: the edit waits for the count.
TEST_F(SeqExplorerSearch, EditsWaitForARunningCount) {
  OpenFasta("explorers/sde_woodmouse.fas");
  SearchMotif(*Core, "aa");
  Core->SortByNameDesc();
  EXPECT_FALSE(Core->MotifCountRunning());
  EXPECT_EQ(Core->MotifCountText(), "Motif 'AA' found 1181 times");
}

}  // namespace
}  // namespace zova::test

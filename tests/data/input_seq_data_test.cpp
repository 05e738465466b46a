/*
 * Builds small sequence data sets in memory and checks how the set answers for them: large-data
 * limits, name and group searches, display rows, translation, progress reporting and the refusal
 * of bad input. Most tests add rows to an uninitialised set, change taxa or marks, then call
 * Initialize and read the results. The fixture installs its own data host for each test, and that
 * host shares the switch for the explorers with whichever set is active. Tests that make a set
 * active go through SetActiveSeqData and free it again before they end.
 */
#include "data/input_seq_data.h"

#include <gtest/gtest.h>

#include <thread>

#include "common/errors.h"
#include "common/genetic_codes.h"
#include "common/string_list.h"
#include "common/zova_switches.h"
#include "data/sequence_list.h"
#include "platform/recording_dialogs.h"

namespace zova {
namespace {

struct TRow {
  TRow(std::string AName, std::string ASeq, std::string AGroup = {})
      : Name(std::move(AName)), Seq(std::move(ASeq)), Group(std::move(AGroup)) {}
  std::string Name;
  std::string Seq;
  std::string Group;
};

// The set comes back uninitialised, so a test can still change years, selection or marks before it
// calls Initialize. All rows need the same length, since AddTaxon throws on a row that differs.
std::unique_ptr<TD_InputSeqData> MakeNucData(const std::vector<TRow>& Rows) {
  auto data = TD_InputSeqData::CreateWithoutGUI();
  data->SetIsNuc(true);
  for (const TRow& r : Rows) data->AddTaxon(r.Name, r.Seq, r.Group);
  return data;
}

// Coding data: one coding domain over all sites, codons from site 0.
std::unique_ptr<TD_InputSeqData> MakeCodingData(const std::vector<TRow>& Rows) {
  auto data = MakeNucData(Rows);
  data->SetIsCoding(true);
  auto domains = std::make_unique<TAllDomainInfo>();
  auto d = std::make_unique<TDomainInfo>();
  d->Name = "gene";
  d->IsCoding = true;
  d->FromSite = 0;
  // ToSite is inclusive: nine sites give a domain from 0 to 8.
  d->ToSite = data->GetNoOfSites() - 1;
  // Add takes over the domain; the raw pointer is kept so that the site marks can refer to the
  // same object. It stays valid when the list is moved into the set, because only the ownership of
  // the list changes hands.
  TDomainInfo* raw = domains->Add(std::move(d));
  auto marks = std::make_unique<TAllSiteDomainMark>();
  marks->SetNoOfSites(data->GetNoOfSites());
  marks->SetDomainMarks(0, data->GetNoOfSites() - 1, raw);
  data->SetAllDomainInfo(std::move(domains));
  data->SetDomainMarks(std::move(marks));
  return data;
}

// Keeps the status rows as "Name=Value" in the order they arrive, so a test can compare the
// sequence of search passes.
class TRecordingProgress : public IRuntimeProgress {
 public:
  void SetProgress(int32_t Percent) override { LastPercent = Percent; }
  void UpdateRunStatusInfo(const std::string& Name, const std::string& Value) override {
    Rows.push_back(Name + "=" + Value);
  }
  // Returning false means the work is never cancelled. The name and status are not stored, so Rows
  // holds only what came through UpdateRunStatusInfo.
  bool ProgressAndStatusCheckCancel(int32_t Percent, const std::string&, const std::string&) override {
    LastPercent = Percent;
    return false;
  }
  void Show() override {}
  void Hide() override {}
  std::vector<std::string> Rows;
  // -1 marks that no percentage has been reported yet.
  int32_t LastPercent = -1;
};

// The data host and IsDeveloper are global, so both are put back after each test; otherwise one
// test's settings would reach the next.
class InputSeqDataTest : public ::testing::Test {
 protected:
  // SetDataHost returns the host it replaces, which TearDown needs to restore it.
  void SetUp() override { FPrevious = SetDataHost(&Host); }
  void TearDown() override {
    SetDataHost(FPrevious);
    IsDeveloper = false;
  }
  TDefaultDataHost Host;
  TScopedRecordingDialogs Dialogs;

 private:
  IDataHost* FPrevious = nullptr;
};

// A set of 50,000 taxa without character data, initialised.
std::unique_ptr<TD_InputSeqData> SizedData(int32_t Sites) {
  auto data = TD_InputSeqData::CreateWithoutGUI();
  data->SetIsNuc(true);
  // Only the dimensions are given, no rows, so a set of two billion bases can be tested without
  // holding them.
  data->SetNoOfSites(Sites);
  data->SetNoOfTaxa(50000);
  data->Initialize();
  return data;
}

TEST_F(InputSeqDataTest, LargeDataDisablesTheExplorersOutsideDeveloperMode) {
  struct TCase {
    int32_t Sites;
    bool Developer;
    bool Disabled;
  };
  // The cases straddle the limit: 40000 x 50000 = 2,000,000,000 bases leaves the explorers
  // enabled, and one site more, 2,000,050,000, disables them. The third case is over the limit
  // too, but developer mode lifts it.
  for (const TCase& c : {TCase{40000, false, false}, TCase{40001, false, true}, TCase{40001, true, false}}) {
    IsDeveloper = c.Developer;
    auto data = SizedData(c.Sites);
    EXPECT_EQ(data->GetExplorersDisabled(), c.Disabled) << c.Sites << " " << c.Developer;
    EXPECT_EQ(data->GetTotalNumBases(), int64_t{c.Sites} * 50000);
    // The set is moved away here, so its own values have to be checked first. From here on the
    // host's switch is what counts.
    SetActiveSeqData(std::move(data));
    EXPECT_EQ(Host.GetExplorersDisabledForLargeData(), c.Disabled) << c.Sites << " " << c.Developer;
    FreeActiveSeqData();
    EXPECT_FALSE(Host.GetExplorersDisabledForLargeData());  // enabled again when the data close
  }
}

TEST_F(InputSeqDataTest, TheLargeDataSwitchFollowsTheActiveSetInEveryOrder) {
  constexpr int32_t Small = 10, Large = 40001;
  // A large set is active throughout: sets built and dropped beside it (a
  // failed open, a session that could not be read) leave its switch alone.
  SetActiveSeqData(SizedData(Large));
  for (int32_t sites : {Small, Large}) {
    auto other = SizedData(sites);
    // Changing the switch of a set that is not active must not reach the host, and neither must
    // its destruction on the next line.
    other->SetExplorersDisabled(false);
    other.reset();
    EXPECT_TRUE(Host.GetExplorersDisabledForLargeData()) << sites;
  }
  // Opening small data over it: the old set goes, the new one's switch counts.
  SetActiveSeqData(SizedData(Small));
  EXPECT_FALSE(Host.GetExplorersDisabledForLargeData());
  // A large set built beside small data and dropped leaves it enabled.
  SizedData(Large).reset();
  EXPECT_FALSE(Host.GetExplorersDisabledForLargeData());
  // Large over small, then an installer's own decision on the active set.
  SetActiveSeqData(SizedData(Large));
  EXPECT_TRUE(Host.GetExplorersDisabledForLargeData());
  // On the active set the same call goes through to the host at once.
  D_InputSeqData->SetExplorersDisabled(false);
  EXPECT_FALSE(Host.GetExplorersDisabledForLargeData());
  // A set initialised after it became active decides at once.
  auto late = TD_InputSeqData::CreateWithoutGUI();
  late->SetIsNuc(true);
  late->SetNoOfSites(Large);
  late->SetNoOfTaxa(50000);
  // The dimensions are already large, but the decision is taken in Initialize, so the host still
  // reports the explorers as enabled.
  SetActiveSeqData(std::move(late));
  EXPECT_FALSE(Host.GetExplorersDisabledForLargeData());
  D_InputSeqData->Initialize();
  EXPECT_TRUE(Host.GetExplorersDisabledForLargeData());
  FreeActiveSeqData();
  EXPECT_FALSE(Host.GetExplorersDisabledForLargeData());
}

TEST_F(InputSeqDataTest, CodonsToAminoAcids) {
  auto data = TD_InputSeqData::CreateWithoutGUI();
  data->SetCodeTable(GetStandardGeneticCode());
  EXPECT_EQ(data->GetAA('A', 'T', 'G'), 'M');
  // Case is ignored and U counts as T.
  EXPECT_EQ(data->GetAA('a', 'u', 'g'), 'M');
  // A gap in the codon gives a gap, while an ambiguous base gives '?'.
  EXPECT_EQ(data->GetAA('A', '-', 'G'), '-');
  EXPECT_EQ(data->GetAA('A', 'N', 'G'), '?');
  EXPECT_EQ(data->GetAA('T', 'A', 'A'), '*');
  EXPECT_EQ(data->GetCodeTable(), GetStandardGeneticCode());
  // The table is refused before it replaces anything: the standard code is still in place
  // afterwards.
  EXPECT_THROW(data->SetCodeTable("ACDE"), EZovaError);
  EXPECT_EQ(data->GetCodeTable(), GetStandardGeneticCode());
  EXPECT_TRUE(TD_InputSeqData::IsGoodNuc('u'));
  EXPECT_FALSE(TD_InputSeqData::IsGoodNuc('N'));
}

TEST_F(InputSeqDataTest, FindRunsThreePassesAndTheEarliestPassWins) {
  auto data = MakeNucData({{"xxABCx", "A"}, {"ABCdef", "A"}, {"ABC", "A"}});
  data->Initialize();
  TRecordingProgress progress;
  // Results are one-based. Row 1 contains "abc" and row 2 begins with it, but row 3 equals it, so
  // the exact pass returns 3 although the other rows come earlier.
  EXPECT_EQ(data->FindSequence("abc", 1, &progress), 3);
  // No name equals "abcd", so the second pass finds "ABCdef" in row 2; "bcx" below is found only
  // by the third pass, inside row 1.
  EXPECT_EQ(data->FindSequence("abcd", 1, &progress), 2);
  EXPECT_EQ(data->FindSequence("bcx", 1, &progress), 1);
  EXPECT_EQ(data->FindPrevSequence("abcd", 3, &progress), 2);
  // Searching backwards from row 0 leaves no row to look at, hence -1 even though row 1 matches
  // exactly.
  EXPECT_EQ(data->FindPrevSequence("xxabcx", 0, &progress), -1);

  progress.Rows.clear();
  // Row 4 lies past the last of three taxa. Nothing can match, but all three passes still report
  // themselves, which shows their order.
  EXPECT_EQ(data->FindSequence("abc", 4, &progress), -1);
  EXPECT_EQ(progress.Rows,
            (std::vector<std::string>{"Searching=For an exact match ...", "Searching=For \"begins with\" ...",
                                      "Searching=For query anywhere in Taxa"}));
  progress.Rows.clear();
  EXPECT_EQ(data->FindGroup("zz", 1, &progress), -1);
  EXPECT_EQ(progress.Rows.back(), "Searching=For query anywhere in Group");
  // The progress object is optional.
  EXPECT_EQ(data->FindSequence("abc", 1, nullptr), 3);
}

TEST_F(InputSeqDataTest, GroupsCountCaseSensitivelyButSelectFirstIgnoresCase) {
  auto data = MakeNucData({{"a", "A", "Alpha"},
                           {"b", "A", "alpha"},
                           {"c", "A", "  "},
                           {"d", "A", "Beta"},
                           {"e", "A", "Beta"},
                           {"f", "A", ""},
                           {"g", "A", "Alpha"}});
  data->Initialize();
  // The blank name of two spaces counts as a group, but the empty name of "f" does not.
  EXPECT_EQ(data->CountNoOfGps(), 4);  // "Alpha", "alpha", "  ", "Beta"
  auto counts = data->GetGroupCounts();
  ASSERT_EQ(counts->Count(), 4);
  EXPECT_EQ(counts->Find("Alpha")->Count, 2);
  EXPECT_EQ(counts->Find("alpha")->Count, 1);
  EXPECT_EQ(counts->Find("Beta")->Count, 2);

  auto largest = data->GetLargestGroups(2);
  ASSERT_EQ(largest->Count(), 2);
  // Beta and Alpha both have two members, so the tie rule decides their order.
  EXPECT_EQ(largest->Items(0)->Name, "Beta");  // ties in reverse alphabetical order, ignoring case
  EXPECT_EQ(largest->Items(1)->Name, "Alpha");
  // Asking for none gives an empty list, and asking for more than exist gives all four.
  EXPECT_EQ(data->GetLargestGroups(0)->Count(), 0);
  EXPECT_EQ(data->GetLargestGroups(99)->Count(), 4);

  data->GetOtuInfos()->GetOtuInfo(4)->IsUsed = false;
  data->SelectFirstInEachGroup();
  std::vector<bool> used;
  for (const auto& info : data->GetOtuInfos()->Items()) used.push_back(info->IsUsed);
  // "b" and "g" fall out because "a" already stands for Alpha when case is ignored, and "e"
  // because "d" stands for Beta. "f" has no group and stays selected.
  EXPECT_EQ(used, (std::vector<bool>{true, false, true, true, false, true, false}));
  data->SelectAllSeqs();
  EXPECT_EQ(data->GetOtuInfos()->GetNoOfSelOtus(), 7);
}

TEST_F(InputSeqDataTest, GroupsSortedByTime) {
  auto data = MakeNucData({{"late", "A", "G"}, {"early", "A", "G"}, {"undated", "A", "G"}, {"other", "A", "H"}});
  data->GetOtuInfos()->GetOtuInfo(0)->SetYear(2005);
  data->GetOtuInfos()->GetOtuInfo(1)->SetYear(2001);
  data->Initialize();
  auto groups = data->GetGroupsSortedByTime();
  ASSERT_EQ(groups->Count(), 2);
  const TOtuInfoList* g = groups->Find("G");
  ASSERT_EQ(g->size(), 3u);
  // A taxon without a year sorts before the dated ones; those follow from 2001 to 2005. "other" is
  // in group H and does not appear here.
  EXPECT_EQ((*g)[0]->GetName(), "undated");
  EXPECT_EQ((*g)[1]->GetName(), "early");
  EXPECT_EQ((*g)[2]->GetName(), "late");
}

TEST_F(InputSeqDataTest, DisplayRowsFollowTheSelectedTaxaChoice) {
  auto data = MakeNucData({{"a", "A"}, {"b", "C"}, {"c", "G"}});
  data->GetOtuInfos()->GetOtuInfo(1)->IsUsed = false;
  data->Initialize();
  // While all taxa are displayed, the unselected "b" keeps its row.
  EXPECT_EQ(data->GetTaxaName(1), "b");
  EXPECT_EQ(std::string(data->GetSequence(2), 1), "G");
  // Rows out of range give an empty name and a null sequence instead of an error.
  EXPECT_EQ(data->GetTaxaName(5), "");
  EXPECT_EQ(data->GetSequence(-1), nullptr);
  data->ViewState().DispSelTaxaItem = true;
  // The choice takes effect through the rebuilt display list: row 1 moves from "b" to "c".
  data->UpdateDispTaxaList();
  EXPECT_EQ(data->ViewState().NoOfTaxaDisplayed, 2);
  EXPECT_EQ(data->GetTaxaName(1), "c");
  EXPECT_FALSE(data->GetSeqUsed(5));
  EXPECT_TRUE(data->GetSeqUsed(0));
  auto names = data->GetTaxaNamesList();
  // The list of names ignores the display choice and still includes "b".
  EXPECT_EQ(names->ToVector(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(InputSeqDataTest, TranslationOfCodingData) {
  // The second row puts a gap into codon 1 and an unknown base into codon 2, so its translation
  // reads "M-?" beside "MF*".
  auto data = MakeCodingData({{"s1", "ATGTTTTAA"}, {"s2", "ATG-TTa?g"}});
  data->Initialize();
  EXPECT_EQ(data->GetCodeTable(), GetStandardGeneticCode());  // the standard code when none is given
  // Site 1 is the middle of the first codon; the whole codon ATG is described, not just the base
  // at that site.
  EXPECT_EQ(data->GetCodonStringAtNucSite(1, 0), "M (MET)");
  EXPECT_EQ(data->GetCodonStringAtNucSite(8, 0), "* (***)");
  ASSERT_TRUE(data->DoTranslation());
  EXPECT_EQ(data->GetNoOfSites(), 3);
  EXPECT_TRUE(data->ViewState().DispTranslated);
  EXPECT_EQ(std::string(data->GetSequence(0)), "MF*");
  EXPECT_EQ(std::string(data->GetSequence(1)), "M-?");
  // Translation shrinks the domain marks along with the sites: index 2 is the last amino acid, and
  // 3 is past the end.
  EXPECT_EQ(data->GetDomainMark(2)->Name, "gene");
  EXPECT_EQ(data->GetDomainMark(3), nullptr);
  data->DoUntranslation();
  EXPECT_EQ(data->GetNoOfSites(), 9);
  // The original bases return, so the length is nine again and has to be given to read the row.
  EXPECT_EQ(std::string(data->GetSequence(0), 9), "ATGTTTTAA");
  EXPECT_TRUE(data->GetJobsPending().Contains(svUpdateBasicCounts));
}

TEST_F(InputSeqDataTest, TranslationWithoutAFullCodonFails) {
  auto data = MakeNucData({{"s1", "ATGTT"}});
  data->SetIsCoding(true);  // no coding gene, so no codon
  data->Initialize();
  try {
    data->DoTranslation();
    // Reached only if no error was thrown; without it the test would pass silently in that case.
    FAIL();
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "There are 0 full codons in the data, so no translation is possible.");
  }
  // The failed call must leave the set as it was: five sites, not translated and no wait dialog
  // left open.
  EXPECT_EQ(data->GetNoOfSites(), 5);
  EXPECT_FALSE(data->ViewState().DispTranslated);
  EXPECT_FALSE(data->GetWaitDlg()->GetVisible());
}

TEST_F(InputSeqDataTest, TranslatedLabelsAgreeOrShowUnderscore) {
  auto data = MakeCodingData({{"s1", "ATGTTT"}});
  // The three sites of codon 0 carry a, a and b, which disagree, so its label becomes '_'. Codon 1
  // carries c three times and keeps it.
  data->GetDomainMarks()->SetSiteMark(0, 'a');
  data->GetDomainMarks()->SetSiteMark(1, 'a');
  data->GetDomainMarks()->SetSiteMark(2, 'b');
  for (int s = 3; s < 6; ++s) data->GetDomainMarks()->SetSiteMark(s, 'c');
  data->Initialize();
  EXPECT_EQ(data->GetSiteLabel(2), 'b');
  ASSERT_TRUE(data->DoTranslation());
  EXPECT_EQ(data->GetSiteLabel(0), '_');
  EXPECT_EQ(data->GetSiteLabel(1), 'c');
  EXPECT_EQ(data->GetNoOfSiteLabelTypes(), 3);
  EXPECT_TRUE(data->HasSiteLabels());
}

TEST_F(InputSeqDataTest, ProgressGoesToTheCallbackThenTheWindowThenTheWaitDialog) {
  auto data = MakeNucData({{"a", "A"}});
  EXPECT_FALSE(data->DoProgressCheckCancel(40, "Working"));
  auto* wait = dynamic_cast<TSilentPleaseWait*>(data->GetWaitDlg());
  ASSERT_NE(wait, nullptr);
  EXPECT_TRUE(wait->GetVisible());
  EXPECT_EQ(wait->Action(), "Working");
  EXPECT_EQ(wait->Percent(), 40);

  TRecordingProgress progress;
  // Once a progress object is set, it receives the percentages.
  data->SetProgress(&progress);
  EXPECT_FALSE(data->DoProgressCheckCancel(55, "x"));
  EXPECT_EQ(progress.LastPercent, 55);

  // A worker passes its own check to what it calls: from its thread the
  // set's windows, the main thread's, are left alone.
  bool stop = true;
  std::thread worker([&] {
    stop = data->DoProgressCheckCancel(1, "y");
    data->HideProgressDlg();
  });
  // Joining first makes it valid to read stop here, and its starting value of true shows that the
  // call really returned false.
  worker.join();
  EXPECT_FALSE(stop);
  EXPECT_EQ(progress.LastPercent, 55);
  EXPECT_TRUE(wait->GetVisible());
  // The same call from the main thread does close the dialog.
  data->HideProgressDlg();
  EXPECT_FALSE(wait->GetVisible());
}

TEST_F(InputSeqDataTest, SequenceListForTheAlignmentExplorer) {
  Host.DataTitle = "My data";
  auto data = MakeNucData({{"a", "ACGT", "G1"}, {"b", "AC-T"}});
  data->Initialize();
  auto list = data->GenerateTSequenceList();
  EXPECT_EQ(list->Title, "My data");
  EXPECT_TRUE(list->IsDNA);
  EXPECT_FALSE(list->IsProteinCoding);
  ASSERT_EQ(list->Count(), 2);
  EXPECT_EQ((*list)[0]->SeqName, "a");
  EXPECT_EQ((*list)[0]->GroupName, "G1");
  // Gaps are carried over into the list unchanged.
  EXPECT_EQ((*list)[1]->GetSeqData(), "AC-T");
}

TEST_F(InputSeqDataTest, BadShapesAreRefused) {
  auto data = MakeNucData({{"a", "ACGT"}});
  EXPECT_THROW(data->AddTaxon("b", "ACG"), EZovaError);
  // The row of three sites is refused before it is added, so the count stays at one.
  EXPECT_EQ(data->GetNoOfTaxa(), 1);
  auto marks = std::make_unique<TAllSiteDomainMark>();
  marks->SetNoOfSites(3);
  // Marks over three sites are accepted here for a set of four; the mismatch is only detected by
  // Initialize.
  data->SetDomainMarks(std::move(marks));
  EXPECT_THROW(data->Initialize(), EZovaError);
}

TEST_F(InputSeqDataTest, ActiveDataSetIsFoundThroughTheGlobal) {
  EXPECT_EQ(CurrentAllOtuInfos(), nullptr);
  auto data = MakeNucData({{"a", "ACGT"}});
  // Taken before the move, since data is null afterwards; comparing the addresses shows that the
  // global leads to the same object.
  TAllOtuInfo* taxa = data->GetOtuInfos();
  SetActiveSeqData(std::move(data));
  EXPECT_EQ(CurrentAllOtuInfos(), taxa);
  FreeActiveSeqData();
  EXPECT_EQ(D_InputSeqData, nullptr);
}

}  // namespace
}  // namespace zova

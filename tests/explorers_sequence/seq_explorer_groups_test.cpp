// Groups, species and populations given from the explorer, the group
// source, and the rules that select, sort and move taxa.

#include <gtest/gtest.h>

#include "data/geographical_info.h"
#include "sde_test_support.h"

namespace zova::test {
namespace {

using SeqExplorerGroups = SeqExplorerTest;

// Rows count from 1 and both ends are included. A single number gives a range of one row, so "3"
// yields 3 and 3. Blanks around the whole text and after the hyphen are accepted, but a blank
// before the hyphen is not: "3- 5" passes and "3 - 5" fails. A reversed range such as "5-3" is
// rejected, not swapped.
TEST(SeqExplorerRowRange, TypedRanges) {
  const struct {
    const char* Text;
    bool Valid;
    int32_t First, Last;
  } cases[] = {{"3-5", true, 3, 5},  {"3", true, 3, 3},  {" 4 ", true, 4, 4},  {"3 - 5", false, 0, 0},
               {"3- 5", true, 3, 5}, {"0", false, 0, 0}, {"5-3", false, 0, 0}, {"7", false, 0, 0},
               {"2-7", false, 0, 0}, {"a", false, 0, 0}, {"", false, 0, 0},    {"1-", false, 0, 0}};
  for (const auto& c : cases) {
    int32_t first = 0, last = 0;
    // The 6 is the highest row allowed, which is why "7" and "2-7" fail although they are well
    // formed.
    EXPECT_EQ(ParseRowRange(c.Text, 6, first, last), c.Valid) << c.Text;
    // The outputs are compared for accepted text alone; what they hold after a rejection is left
    // open here.
    if (c.Valid) {
      EXPECT_EQ(first, c.First) << c.Text;
      EXPECT_EQ(last, c.Last) << c.Text;
    }
  }
}

TEST_F(SeqExplorerGroups, AddGroupAsksForRowsAndMarksOutgroups) {
  OpenNamed({{"a", ""}, {"b", ""}, {"c", ""}, {"d", ""}});
  // Answers are used up in the order the boxes open: first the range, then the name. Rows 2-3 are
  // the taxa at indices 1 and 2, because row 0 of the grid is the header.
  Answer("2-3");
  Answer("Outgroup");
  Core->AddGroup();
  EXPECT_EQ(Asked.front(), "Taxa in new group|What taxa (or range) should be in the new group ex. 1-10|");
  // The part after the last bar is the value the box offers before it is answered, so here no name
  // is suggested.
  EXPECT_EQ(Asked.back(), "New Group|Group Name|");
  EXPECT_EQ(Taxon(1).GetGpName(), "Outgroup");
  EXPECT_TRUE(Taxon(1).IsOutgroupMember);
  EXPECT_TRUE(Taxon(2).IsOutgroupMember);
  EXPECT_FALSE(Taxon(0).IsOutgroupMember);
  EXPECT_TRUE(Data().GetOtuInfos()->IsDirty);
  // With rows marked the name is asked at once, the marked taxon's group offered.
  Answer("out group");
  // The rows given to the first call are still marked, so this call opens one box and one scripted
  // answer is enough.
  Core->AddGroup();
  EXPECT_EQ(Asked.back(), "New Group|Group Name (for selected taxa)|Outgroup");
  // Membership follows the new name: "out group" with a space does not count as the outgroup name,
  // so the flag set by the first call is taken off again.
  EXPECT_FALSE(Taxon(1).IsOutgroupMember);
  EXPECT_EQ(Core->GroupCounts()->Find("out group")->Count, 2);
  // A bad range and a cancelled name change nothing.
  View->ClearNameRange();
  // With no rows marked the range is asked again. The blank before the hyphen makes it invalid,
  // and the call ends with the message.
  Answer("3 - 4");
  Core->AddGroup();
  EXPECT_EQ(LastMessage(), MsgInvalidRowRange);
  // Row 4 is the last of the four taxa and so a valid range; it is the cancelled name box that
  // stops this call.
  Answer("4");
  Cancel();
  Core->AddGroup();
  EXPECT_EQ(LastMessage(), "Group has not been added.");
  EXPECT_EQ(Taxon(3).GetGpName(), "");
}

TEST_F(SeqExplorerGroups, MenusListNamesInTheirOrderWithTheRowsOwnChecked) {
  OpenNamed({{"a", "beta"}, {"b", "  Alpha"}, {"c", "gamma"}, {"d", "beta"}});
  Taxon(0).SetSpName("Mus b");
  Taxon(1).SetSpName("Mus a");
  std::vector<std::string> captions;
  // Row 4 shows taxon "d", whose group is "beta", so that entry carries the check. "beta" belongs
  // to two taxa but is listed once, and "  Alpha" is listed without its leading blanks.
  for (const auto& item : Core->NameMenuItems(TSeqExplorerCore::TNameMenuKind::Group, 4)) {
    captions.push_back(item.Caption);
    EXPECT_EQ(item.Checked, item.Caption == "beta");
  }
  EXPECT_EQ(captions, (std::vector<std::string>{"Alpha", "beta", "gamma"}));
  captions.clear();
  for (const auto& item : Core->NameMenuItems(TSeqExplorerCore::TNameMenuKind::Species, 1))
    captions.push_back(item.Caption);
  // Species come in the order of the taxa, unlike the sorted groups, and the two taxa without a
  // species add no entry.
  EXPECT_EQ(captions, (std::vector<std::string>{"Mus b", "Mus a"}));
  // The trimmed name goes to the marked rows; a species to the clicked row only.
  Core->FixedCellClick(3, false);
  // The ampersand is the menu's accelerator mark and must be dropped before the caption is used as
  // a name.
  Core->ChangeNameClick(TSeqExplorerCore::TNameMenuKind::Group, "&Alpha", 3);
  EXPECT_EQ(Taxon(2).GetGpName(), "Alpha");
  EXPECT_EQ(Host.TreeRefills, 1);
  Core->ChangeNameClick(TSeqExplorerCore::TNameMenuKind::Species, "Mus a", 4);
  EXPECT_EQ(Taxon(3).GetSpName(), "Mus a");
  EXPECT_EQ(Taxon(2).GetSpName(), "");
}

TEST_F(SeqExplorerGroups, GroupSourceMakesSpeciesTheGroups) {
  OpenNamed({{"a", "g1"}, {"b", "g1"}, {"c", "g2"}});
  Taxon(0).SetSpName("sp1");
  Taxon(1).SetSpName("sp2");
  Taxon(2).SetSpName("sp2");
  // The items are enabled by what the taxa hold, so this runs after the species are set. No taxon
  // here was given a month or a population, and those items stay disabled.
  Core->EnableDisableGroupTagItems();
  EXPECT_TRUE(Core->Actions().Enabled("SpeciesItem"));
  EXPECT_FALSE(Core->Actions().Enabled("MonthItem"));
  EXPECT_FALSE(Core->Actions().Enabled("PopulationItem"));
  Core->Execute("SpeciesItem");
  EXPECT_EQ(Taxon(1).GetGpName(), "sp2");
  EXPECT_EQ(Core->GroupCounts()->Find("sp2")->Count, 2);
  EXPECT_EQ(Core->GroupTagCheckedIndex(), 1);
  EXPECT_FALSE(Core->Actions().Checked("GroupItem"));
  // Going back brings the earlier names with it: "b" went from "g1" to "sp2" and is "g1" again, so
  // the group names have to be kept while species stand in for them.
  Core->Execute("GroupItem");
  EXPECT_EQ(Taxon(1).GetGpName(), "g1");
}

TEST_F(SeqExplorerGroups, TaxaGroupsDialogChangesAreApplied) {
  OpenNamed({{"a", "g1"}, {"b", "g1"}, {"c", "g2"}});
  // This plays the user in the dialog: one taxon is unselected and the data marked dirty, with the
  // group source left as it was.
  Host.OnTaxaGpsDlg = [this](int32_t& Index, bool& SourceChanged) {
    Taxon(2).IsUsed = false;
    Data().GetOtuInfos()->IsDirty = true;
    Index = 0;
    SourceChanged = false;
  };
  Core->EditGroups();
  // The host starts with -1 here, so 0 proves that the current source was handed to the dialog.
  EXPECT_EQ(Host.DialogIndex, 0);
  EXPECT_FALSE(Data().GetOtuInfos()->IsDirty);
  EXPECT_TRUE(View->SubsetChanged);
  EXPECT_EQ(View->FNoOfSelOtus, 2);
}

// Groups of 5 (two unselected), 2 and 3 with a minimum of 3: only the group of 2 goes.
TEST_F(SeqExplorerGroups, UnselectSmallGroupsCountsUnselectedMembers) {
  std::vector<std::pair<std::string, std::string>> taxa;
  for (int i = 0; i < 5; ++i) taxa.push_back({"a" + std::to_string(i), "five"});
  for (int i = 0; i < 2; ++i) taxa.push_back({"b" + std::to_string(i), "two"});
  for (int i = 0; i < 3; ++i) taxa.push_back({"c" + std::to_string(i), "three"});
  taxa.push_back({"loner", ""});
  OpenNamed(taxa);
  Taxon(0).IsUsed = Taxon(1).IsUsed = false;
  // "zero" and "-1" are not accepted as a minimum and the box opens again, which makes three boxes
  // in all.
  Answer("zero");
  Answer("-1");
  Answer("3");
  Core->UnselectSmallGroups();
  EXPECT_EQ(Asked.size(), 3u);
  // The two members unselected beforehand are not switched back on, and "loner", having no group,
  // is left selected.
  EXPECT_EQ(Selection(), (std::vector<bool>{false, false, true, true, true, false, false, true, true, true, true}));
}

TEST_F(SeqExplorerGroups, UngroupedAreUnselectedButOneStays) {
  // A group name of a single blank counts as no group, so "c" is unselected along with "a".
  OpenNamed({{"a", ""}, {"b", "g"}, {"c", " "}});
  Core->UnselectUngrouped();
  EXPECT_EQ(Selection(), (std::vector<bool>{false, true, false}));
  // With no grouped taxon at all, the first one is kept so that the selection does not become
  // empty.
  OpenNamed({{"a", ""}, {"b", ""}});
  Core->UnselectUngrouped();
  EXPECT_EQ(Selection(), (std::vector<bool>{true, false}));
}

// Alpha, Beta and Gamma of four taxa each, n = 2: Gamma and Beta stay.
TEST_F(SeqExplorerGroups, LargestGroupsTieByNameFromTheEnd) {
  std::vector<std::pair<std::string, std::string>> taxa;
  for (const char* g : {"Alpha", "Beta", "Gamma"})
    for (int i = 0; i < 4; ++i) taxa.push_back({g + std::to_string(i), g});
  taxa.push_back({"none", ""});
  OpenNamed(taxa);
  Taxon(5).IsUsed = false;  // a Beta member comes back
  Answer("2");
  Core->SelectLargestGroups();
  // Indices 0 to 3 are Alpha and 12 is the taxon without a group; both go. Index 5 is expected to
  // be true although it was unselected before the call.
  std::vector<bool> expected(13, true);
  for (int i = 0; i < 4; ++i) expected[static_cast<size_t>(i)] = false;
  expected[12] = false;
  EXPECT_EQ(Selection(), expected);
}

TEST_F(SeqExplorerGroups, FirstOfEachGroupIgnoringCase) {
  // "A" and "a" are one group. Its first member is unselected beforehand, so the choice falls on
  // "a2" at index 2, and "a1" is not brought back. "x" has no group and stays.
  OpenNamed({{"x", ""}, {"a1", "A"}, {"a2", "a"}, {"a3", "A"}, {"b", "B"}});
  Taxon(1).IsUsed = false;
  Core->SelectOneFromEachGroup();
  EXPECT_EQ(Selection(), (std::vector<bool>{true, false, true, false, true}));
}

TEST_F(SeqExplorerGroups, EarliestDatedMemberOfEachGroup) {
  OpenNamed({{"a", "g"}, {"b", "g"}, {"c", "g"}, {"d", "h"}, {"e", "h"}, {"f", ""}});
  // Month and day are the same for every taxon dated here, so the year alone decides.
  auto date = [this](int32_t I, int16_t Year) {
    Taxon(I).SetYear(Year);
    Taxon(I).SetMonth(IntToMonth(6));
    Taxon(I).SetDay(15);
  };
  date(1, 2001);
  date(2, 1999);
  // "d" gets the oldest date of all, yet it must stay unselected because its group had no selected
  // member.
  Taxon(3).IsUsed = Taxon(4).IsUsed = false;
  date(3, 1990);
  Core->SelectEarliestDatedSequenceInEachGroup();
  // g keeps its earliest dated member; h had nobody selected; f has no group.
  EXPECT_EQ(Selection(), (std::vector<bool>{false, false, true, false, false, true}));
  // Without dates everywhere the date format is asked; here no parser is
  // installed (the program installs one at start-up).
  Answer("yyyymmdd");
  Core->SelectEarliestDatedSeqInEachGroup();
  EXPECT_EQ(Asked.back(),
            "ZOVA can try to find date information in sequence names|Please provide the date format for "
            "timestamps|yyyymmdd");
  EXPECT_EQ(LastMessage(), MsgTipDateParserNotInstalled);
}

TEST_F(SeqExplorerGroups, TipDatesFromAParserSelectTheEarliest) {
  OpenNamed({{"a", "g"}, {"b", "g"}});
  std::string format;
  std::vector<std::string> searched;
  // The dates reach the taxa through the search the explorer owns.
  struct TFakeSearch : ITipDateSearch {
    // Just "b" receives a date, so it is the earliest of its group and "a" loses its selection.
    void AssignTipDates(TAllOtuInfo& Taxa) const override {
      Taxa.GetOtuInfo(1)->SetYear(1980);
      Taxa.GetOtuInfo(1)->SetMonth(IntToMonth(1));
      Taxa.GetOtuInfo(1)->SetDay(2);
    }
  };
  TTipDateParser previous =
      SetTipDateParser([&](std::vector<std::string> Names, const std::string& Format, TTipDatesDone Done) {
        format = Format;
        searched = std::move(Names);
        // The callback runs before the search object is returned, so the explorer does not hold
        // the search yet when the message arrives. The message does not stop the dates from being
        // applied afterwards.
        Done(false, false, "a name had no date");
        return std::make_unique<TFakeSearch>();
      });
  Answer("yyyy");
  Core->SelectEarliestDatedSeqInEachGroup();
  // The parser is installed globally and refers to this test's local variables, so the earlier one
  // is put back before they go.
  SetTipDateParser(previous);
  EXPECT_EQ(format, "yyyy");
  EXPECT_EQ(searched, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(LastMessage(),
            "Searching for timestamps in sequence names returned the following messsage: a name had no date");
  EXPECT_EQ(Selection(), (std::vector<bool>{false, true}));
}

// The explorer goes with its data while the search's message is open (the
// main window opened another file meanwhile): nothing of it runs after the
// message is answered, and the taxa keep their selection.
TEST_F(SeqExplorerGroups, AnExplorerGoneWhileTheDatesMessageIsOpenDoesNothingMore) {
  OpenNamed({{"a", "g"}, {"b", "g"}});
  class TClosingDialogs final : public IUserDialogs {
   public:
    void ShowMessage(const std::string&, const std::string&) override {}
    TModalResult MessageDlg(const std::string&, TMsgDlgType, TMsgDlgButtons, int32_t, const std::string&) override {
      if (OnMessage) OnMessage();
      return mrOk;
    }
    TModalResult MessageDlgCheck(const TCheckDialogRequest&, bool&) override { return mrOk; }
    void ShowHelpContext(int32_t) override {}
    void ShowContextSensitiveHelp(const std::string&) override {}
    std::function<void()> OnMessage;
  } dialogs;
  // The core is destroyed while its own method is still on the call stack. Once the message
  // returns, that method may no longer touch any member.
  dialogs.OnMessage = [this] { Core.reset(); };
  IUserDialogs* previousDialogs = SetDialogs(&dialogs);
  struct TFakeSearch : ITipDateSearch {
    void AssignTipDates(TAllOtuInfo& Taxa) const override { Taxa.GetOtuInfo(1)->SetYear(1980); }
  };
  TTipDateParser previous =
      SetTipDateParser([](std::vector<std::string>, const std::string&, TTipDatesDone Done) {
        Done(false, false, "a name had no date");
        return std::make_unique<TFakeSearch>();
      });
  Answer("yyyy");
  Core->SelectEarliestDatedSeqInEachGroup();
  SetTipDateParser(previous);
  SetDialogs(previousDialogs);
  EXPECT_EQ(Core, nullptr);
  // Had the dates been applied, "b" would be the earliest and "a" unselected; both still selected
  // shows that the work stopped.
  EXPECT_EQ(Selection(), (std::vector<bool>{true, true}));
}

TEST_F(SeqExplorerGroups, SortsKeepSelectionsAndRestoreInputOrder) {
  OpenNamed({{"delta", "y"}, {"Alpha", "x"}, {"charlie", ""}, {"bravo", "x"}});
  Taxon(2).IsUsed = false;
  Core->SortSequences("DispSortByGpItem");
  // Taxa without a group come after the named groups, so "charlie" is last.
  EXPECT_EQ(DisplayedNames(), (std::vector<std::string>{"Alpha", "bravo", "delta", "charlie"}));
  EXPECT_TRUE(Core->Actions().Checked("DispSortByGpItem"));
  Core->SortSequences("DispSortBySeqNameItem");
  EXPECT_EQ(DisplayedNames(), (std::vector<std::string>{"Alpha", "bravo", "charlie", "delta"}));
  EXPECT_FALSE(Core->Actions().Checked("DispSortByGpItem"));
  // The submenu's "Restore Input Order" restores the input order.
  Core->SortSequences("AsperTaxaGroupOrganizerItem");
  EXPECT_EQ(DisplayedNames(), (std::vector<std::string>{"delta", "Alpha", "charlie", "bravo"}));
  // The selection travels with the taxon: "charlie" was unselected before the sorts and is still
  // the unselected one at index 2.
  EXPECT_EQ(Selection(), (std::vector<bool>{true, true, false, true}));
  Core->SortByNameDesc();
  EXPECT_EQ(DisplayedNames(), (std::vector<std::string>{"delta", "charlie", "bravo", "Alpha"}));
  Core->RestoreInputOrder();
  EXPECT_EQ(DisplayedNames(), (std::vector<std::string>{"delta", "Alpha", "charlie", "bravo"}));
  // The Taxa/Groups dialog's order.
  View->SetTaxaGpsDlgOrder(0, 3);
  View->SetTaxaGpsDlgOrder(1, 0);
  View->SetTaxaGpsDlgOrder(2, 2);
  View->SetTaxaGpsDlgOrder(3, 1);
  Core->SortByTaxaGpsDlg();
  EXPECT_EQ(DisplayedNames(), (std::vector<std::string>{"Alpha", "bravo", "charlie", "delta"}));
}

TEST_F(SeqExplorerGroups, SimilarityToTheFirstSequenceThenNames) {
  // Differences from the first row are 0, 2, 4, 1 and 0, which gives the order first, zero, one,
  // two, four.
  OpenRows({"AAAA", "AACC", "CCCC", "AAAC", "AAAA"});
  const char* names[] = {"first", "two", "four", "one", "zero"};
  for (int i = 0; i < 5; ++i) Taxon(i).SetName(names[i]);
  Core->SortBySimilarityToFirstSequence();
  EXPECT_EQ(DisplayedNames(), (std::vector<std::string>{"first", "zero", "one", "two", "four"}));
}

TEST_F(SeqExplorerGroups, MovesFollowTheRowShown) {
  OpenNamed({{"a", ""}, {"b", ""}, {"c", ""}, {"d", ""}});
  Taxon(1).IsUsed = false;
  Core->ToggleShowOnlySelected();
  // Row 2 now shows c.
  Core->MoveToTop(2);
  // The filter goes off before the names are read, because DisplayedNames walks the rows shown and
  // would miss the hidden taxon.
  Core->ToggleShowOnlySelected();
  EXPECT_EQ(DisplayedNames(), (std::vector<std::string>{"c", "a", "b", "d"}));
  Core->MoveToBottom(1);
  EXPECT_EQ(DisplayedNames(), (std::vector<std::string>{"a", "b", "d", "c"}));
  // There is no row 9 among four taxa, so the call leaves the order alone.
  Core->MoveToTop(9);
  EXPECT_EQ(DisplayedNames(), (std::vector<std::string>{"a", "b", "d", "c"}));
}

}  // namespace
}  // namespace zova::test

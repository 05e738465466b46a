// Highlighting classes of sites in the Sequence Data Explorer: the counts
// it reports (checked against R on ape's woodmouse and by hand on a coding
// pair), one class at a time, the percentage box, and stepping between
// highlighted sites.

#include <gtest/gtest.h>

#include <map>

#include "sde_test_support.h"

namespace zova::test {
namespace {

using SeqExplorerHighlight = SeqExplorerTest;

std::string StatusOf(const TVS_SeqDataExplorer& View) { return View.FStatusStrings.Get(1); }

TEST_F(SeqExplorerHighlight, WoodmouseCountsMatchR) {
  OpenFasta("explorers/sde_woodmouse.fas");
  std::map<std::string, std::string> counts;
  for (const auto& line : ReadTsvFixture("explorers/sde_woodmouse_site_classes.tsv")) counts[line[0]] = line[1];
  const std::string of = "/" + counts["sites"];
  const struct {
    TSeqHighlightKind Kind;
    std::string Expected;
  } cases[] = {
      {TSeqHighlightKind::Conserved, "Conserved: " + counts["conserved"] + of},
      {TSeqHighlightKind::Variable, "Variable: " + counts["variable"] + of},
      {TSeqHighlightKind::ParsimInfo, "Parsim-info: " + counts["informative"] + of},
      {TSeqHighlightKind::Singleton, "Singleton: " + counts["singleton"] + of},
  };
  for (const auto& c : cases) {
    Core->HighlightActionExecute(c.Kind);
    EXPECT_EQ(StatusOf(*View), c.Expected);
    // Each class leaves exactly its own action checked.
    EXPECT_TRUE(Core->Actions().Checked(TSeqExplorerCore::HighlightActionName(c.Kind)));
  }
  EXPECT_FALSE(Core->Actions().Checked("ActionHighlightConserved"));
}

// TTT GCT: positions 0-fold, 0-fold, 2-fold, 0-fold, 0-fold, 4-fold under the standard code.
TEST_F(SeqExplorerHighlight, DegeneracyIsCountedAgainstCodingSites) {
  OpenCoding({"TTTGCT", "TTTGCT"});
  const struct {
    TSeqHighlightKind Kind;
    const char* Expected;
  } cases[] = {{TSeqHighlightKind::ZeroFold, "Zero-fold: 4/6"},
               {TSeqHighlightKind::TwoFold, "Two-fold: 1/6"},
               {TSeqHighlightKind::FourFold, "Four-fold: 1/6"}};
  for (const auto& c : cases) {
    Core->HighlightActionExecute(c.Kind);
    EXPECT_EQ(StatusOf(*View), c.Expected);
  }
  EXPECT_TRUE(View->IsHighlighted(Data(), 5));
  EXPECT_FALSE(View->IsHighlighted(Data(), 2));
}

TEST_F(SeqExplorerHighlight, PressingAClassAgainTurnsItOff) {
  OpenRows({"AACGTT", "AACGTA", "AACGTA"});
  Core->HighlightActionExecute(TSeqHighlightKind::Conserved);
  EXPECT_EQ(View->CurAttrDisp, zovConst);
  EXPECT_TRUE(Core->Actions().Enabled("ActionNextHighlight"));
  EXPECT_TRUE(Core->Actions().Enabled("ActionHighlightedSites"));
  Core->HighlightActionExecute(TSeqHighlightKind::Variable);
  EXPECT_EQ(View->CurAttrDisp, zovVar);
  EXPECT_FALSE(View->HighlightConserved);
  EXPECT_FALSE(Core->Actions().Checked("ActionHighlightConserved"));
  Core->HighlightActionExecute(TSeqHighlightKind::Variable);
  EXPECT_EQ(View->CurAttrDisp, zovNone);
  EXPECT_FALSE(Core->Actions().Checked("ActionHighlightVariableSites"));
  EXPECT_FALSE(Core->Actions().Enabled("ActionNextHighlight"));
  EXPECT_FALSE(Core->Actions().Enabled("ActionPreviousHighlight"));
  EXPECT_EQ(StatusOf(*View), "Highlighted: None");
}

TEST_F(SeqExplorerHighlight, AClassWithoutSitesIsNotLeftOn) {
  OpenRows({"AACGTT", "AACGTT", "AACGTT"});
  Core->HighlightActionExecute(TSeqHighlightKind::Variable);
  EXPECT_EQ(View->CurAttrDisp, zovNone);
  EXPECT_FALSE(View->HighlightVariable);
  EXPECT_FALSE(Core->Actions().Checked("ActionHighlightVariableSites"));
  EXPECT_EQ(StatusOf(*View), "Highlighted: None");
}

TEST_F(SeqExplorerHighlight, PercentageBoxComesBackUntilValid) {
  OpenRows({"ACGTACGT", "AC-TACGT", "ACGTA?GT", "ACGTACGT"});
  for (const char* bad : {"0", "101", "abc", ""}) Answer(bad);
  Answer("75");
  Core->HighlightActionExecute(TSeqHighlightKind::Coverage);
  EXPECT_EQ(Asked.size(), 5u);
  EXPECT_EQ(Asked.front(), "Coverage Percentage|Percentage 1-100|100");
  // Each refused answer is explained, and the box comes back with it.
  EXPECT_EQ(Messages(), std::vector<std::string>(4, MsgPercentageOutOfRange));
  EXPECT_EQ(Asked[2], "Coverage Percentage|Percentage 1-100|101");
  EXPECT_EQ(View->CoveragePercent, 75);
  EXPECT_EQ(Core->Actions().Get("ActionCoverage").Caption, "Coverage (75%)");
  // At 75% a site may lack one base of four: all eight sites.
  EXPECT_EQ(StatusOf(*View), "Coverage (75%): 8/8");
  EXPECT_TRUE(Core->SpecialButtonDown());
  Answer("100");
  Core->HighlightActionExecute(TSeqHighlightKind::Coverage);
  EXPECT_EQ(StatusOf(*View), "Coverage (100%): 6/8");
}

// Cancelling the percentage box keeps the highlight that was on.
TEST_F(SeqExplorerHighlight, CancelledPercentageRestoresThePreviousHighlight) {
  OpenRows({"AACGTT", "AACGTA", "AACGTA"});
  Core->HighlightActionExecute(TSeqHighlightKind::Conserved);
  const std::string before = StatusOf(*View);
  Cancel();
  Core->HighlightActionExecute(TSeqHighlightKind::CpG);
  EXPECT_EQ(View->CurAttrDisp, zovConst);
  EXPECT_TRUE(View->HighlightConserved);
  EXPECT_FALSE(View->FSpecial);
  EXPECT_FALSE(Core->SpecialButtonDown());
  EXPECT_TRUE(Core->Actions().Checked("ActionHighlightConserved"));
  EXPECT_EQ(View->FHighlightSender, TSeqHighlightKind::Conserved);
  EXPECT_EQ(StatusOf(*View), before);
}

// Variable sites 2 and 7 of ten.
TEST_F(SeqExplorerHighlight, StepsBetweenHighlightedSites) {
  OpenRows({"AAAAAAAAAA", "AAGAAAACAA", "AAAAAAAAAA"});
  Core->SelectCell(ColOfSite(5), 1);
  Core->HighlightActionExecute(TSeqHighlightKind::Variable);
  // After a new highlight Next starts at the first site, Previous before the cursor.
  Core->NextHighlight();
  EXPECT_EQ(Core->Col(), ColOfSite(2));
  EXPECT_EQ(Core->SiteBoxValue(), 3);
  Core->NextHighlight();
  EXPECT_EQ(Core->Col(), ColOfSite(7));
  // At the last one: asked whether to go on from the start.
  Dialogs.PushReply(mrYes);
  Core->NextHighlight();
  EXPECT_EQ(LastMessage(), MsgNoHighlightedSiteForward);
  EXPECT_EQ(Core->Col(), ColOfSite(2));
  Dialogs.PushReply(mrNo);
  Core->PreviousHighlight();
  EXPECT_EQ(LastMessage(), MsgNoHighlightedSiteBackward);
  EXPECT_EQ(Core->Col(), ColOfSite(2));

  Core->HighlightActionExecute(TSeqHighlightKind::Variable);
  Core->HighlightActionExecute(TSeqHighlightKind::Variable);
  Core->SelectCell(ColOfSite(5), 1);
  Core->PreviousHighlight();
  EXPECT_EQ(Core->Col(), ColOfSite(2));
}

// Unticking a taxon changes the classes; a refresh shows the same class again.
TEST_F(SeqExplorerHighlight, RefreshKeepsTheClassOn) {
  OpenRows({"AACGTT", "AACGTA", "AACGTA", "TACGTA"});
  Core->HighlightActionExecute(TSeqHighlightKind::Variable);
  EXPECT_EQ(StatusOf(*View), "Variable: 2/6");
  Taxon(3).IsUsed = false;
  Data().GetOtuInfos()->IsDirty = true;
  Core->ApplyUpdate();
  EXPECT_EQ(View->CurAttrDisp, zovVar);
  EXPECT_TRUE(Core->Actions().Checked("ActionHighlightVariableSites"));
  EXPECT_EQ(StatusOf(*View), "Variable: 1/6");
}

}  // namespace
}  // namespace zova::test

/*
 * Exercises four small taxon dialogs: finding names in a tree, picking an outgroup, choosing a
 * group name and cleaning species names. Each test sets the widgets directly, triggers a button or
 * action, and then reads the labels, the result lists or the callback counters. The find dialog
 * searches through an interface, so a scripted tree takes the place of a real one. Messages and
 * file answers pass through the recorders of the shared ExplorerTest fixture.
 */
#include "explorers/ui/taxon_dialogs.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "explorers_ui_support.h"

namespace zova {
namespace {

using test::ExplorerTest;

// A scripted search target that pretends to have three matching tips and one matching node. It
// records what the dialog asked for, so the test can tell a new search from a continued one.
class TCountingTree : public ITreeNameSearchTarget {
 public:
  // Returns the total and puts the position of the current match in Pos, so successive calls give
  // 1, 2 and 3 of 3. After that the result is -1 and Pos is left alone until NewSearch resets
  // Next. An empty query is counted as a request to clear.
  int32_t SearchTipNames(const std::string& Query, bool Contains, bool, bool NewSearch, int32_t& Pos) override {
    LastContains = Contains;
    if (Query.empty()) {
      ++Clears;
      return -1;
    }
    if (NewSearch) Next = 0;
    if (Next >= 3) return -1;
    Pos = ++Next;
    return 3;
  }
  int32_t SearchLabelledNodes(const std::string&, bool, bool, bool, int32_t& Pos) override {
    Pos = 1;
    return 1;
  }
  int32_t Next = 0, Clears = 0;
  bool LastContains = false;
};

TEST_F(ExplorerTest, FindDialogStepsAndClearsWithTheQuery) {
  TCountingTree tree;
  TFindDlg dlg;
  dlg.TreeControl = &tree;
  EXPECT_EQ(dlg.windowTitle().toStdString(), "Find Taxon Name");
  dlg.TaxaNameEdit->setText(QStringLiteral("Mus"));
  for (int i = 1; i <= 3; ++i) {
    dlg.NextAction->trigger();
    EXPECT_EQ(dlg.ResultsInfoLabel->text().toStdString(), "Focused on #" + std::to_string(i) + " of 3 matches found");
  }
  EXPECT_TRUE(tree.LastContains);
  // The fourth step gets -1, which empties the label.
  dlg.NextAction->trigger();  // no further match
  EXPECT_EQ(dlg.ResultsInfoLabel->text().toStdString(), "");
  // Next is still 3 here, so reaching #1 again proves that changing the match mode makes the
  // dialog ask for a new search.
  dlg.StartsWithBtn->setChecked(true);
  dlg.NextAction->trigger();  // starts again
  EXPECT_EQ(dlg.ResultsInfoLabel->text().toStdString(), "Focused on #1 of 3 matches found");
  EXPECT_FALSE(tree.LastContains);
  dlg.TaxaNameEdit->clear();
  EXPECT_GE(tree.Clears, 1);
  dlg.SetIsNodeSearch(true);
  EXPECT_EQ(dlg.windowTitle().toStdString(), "Find Labelled Node");
  dlg.TaxaNameEdit->setText(QStringLiteral("x"));
  dlg.NextAction->trigger();
  EXPECT_EQ(dlg.ResultsInfoLabel->text().toStdString(), "1 match found");
}

TEST_F(ExplorerTest, OutgroupPickerMovesAndImports) {
  TSelectOutgroupTaxaDlg dlg;
  const std::vector<std::string> in = {"A", "B", "C", "D"};
  dlg.SetTaxaGroups(&in, nullptr);
  // D is selected before B, yet the result is B, D: moved names follow list order and not the
  // order of selection.
  dlg.IngroupListBox->item(3)->setSelected(true);
  dlg.IngroupListBox->item(1)->setSelected(true);
  dlg.ToOutgroupBtn->click();
  EXPECT_EQ(dlg.OutgroupTaxa, (std::vector<std::string>{"B", "D"}));
  EXPECT_EQ(dlg.IngroupTaxa, (std::vector<std::string>{"A", "C"}));
  const std::string file = Dir / "out.txt";
  // OUTGROUP in capitals still counts, so A moves. Z is unknown and raises the message, but the
  // move of A made before it stands.
  std::ofstream(file) << "A=OUTGROUP\nC=ingroup\nZ=outgroup\n";
  Files.PushAnswer(file);
  dlg.ImportAction->trigger();
  EXPECT_EQ(LastMessage(), "Oh no! An error has occurred: Unknown taxon name found: Z");
  EXPECT_EQ(dlg.OutgroupTaxa, (std::vector<std::string>{"B", "D", "A"}));
  EXPECT_EQ(dlg.OutgroupListBox->count(), 3);
  EXPECT_EQ(dlg.IngroupTaxa, std::vector<std::string>{"C"});
}

TEST_F(ExplorerTest, GroupNamesEditor) {
  TGroupNamesEditor dlg;
  EXPECT_EQ(dlg.windowTitle().toStdString(), "Z12: Group Names Editor");
  dlg.SetGroupNames({"rodents", "primates"});
  dlg.SetTaxonGroupName("Homo", "");
  EXPECT_EQ(dlg.GroupLabel->text().toStdString(), "Group Name for Homo");
  EXPECT_EQ(dlg.GetGroupName(), "");
  // The signal is emitted directly in place of a real double click. Item 1 is primates, so the
  // list keeps the order it was given.
  emit dlg.NamesListBox->itemDoubleClicked(dlg.NamesListBox->item(1));
  EXPECT_EQ(dlg.GetGroupName(), "primates");
}

TEST_F(ExplorerTest, CleaningDialogValidatesBeforeCallingItsOwner) {
  TCleanSpNamesDlg dlg;
  int applied = 0, reverted = 0, done = 0;
  dlg.OnApply = [&](TCleanSpNamesDlg*) { ++applied; };
  dlg.OnRevert = [&](TCleanSpNamesDlg*) { ++reverted; };
  dlg.OnDone = [&](TCleanSpNamesDlg*) { ++done; };
  // Puts all five options into a known state, so the first Apply has nothing to check.
  for (QCheckBox* b : {dlg.StripNumericTokensCheckbox, dlg.StripNonAlphaNumericCheckBox, dlg.StripTextCheckBox,
                       dlg.StripByRegexCheckBox, dlg.MaxTokensCheckbox})
    b->setChecked(false);
  dlg.ApplyBtn->click();
  EXPECT_EQ(applied, 1);  // nothing checked: applied at once
  dlg.StripTextCheckBox->setChecked(true);
  // Text of spaces alone counts as empty. The regex option is invalid as well, yet one message
  // appears: checking stops at the first fault and OnApply is not called.
  dlg.StripByTextEdit->setText(QStringLiteral("   "));
  dlg.StripByRegexCheckBox->setChecked(true);
  dlg.StripByRegexEdit->clear();
  dlg.ApplyBtn->click();
  EXPECT_EQ(applied, 1);
  EXPECT_EQ(Dialogs.Shown().size(), 1u);
  EXPECT_EQ(Dialogs.Shown()[0].Msg, "To use the text option, please provide some text");
  dlg.StripByTextEdit->setText(QStringLiteral("  sp.  "));
  EXPECT_EQ(dlg.GetTextString(), "sp.");
  dlg.StripByRegexCheckBox->setChecked(false);
  dlg.MaxTokensCheckbox->setChecked(true);
  // The limit must be at least 1, so 0 is refused and applied stays at 1 until 3 is entered.
  dlg.MaxTokensEdit->setText(QStringLiteral("0"));
  dlg.ApplyBtn->click();
  EXPECT_EQ(LastMessage(), "To use the max tokens option, please provide a positive integer value");
  dlg.MaxTokensEdit->setText(QStringLiteral("3"));
  dlg.ApplyBtn->click();
  EXPECT_EQ(applied, 2);
  EXPECT_EQ(dlg.GetMaxTokens(), 3);
  dlg.RevertBtn->click();
  EXPECT_EQ(reverted, 1);
  dlg.show();
  dlg.close();  // the close box counts as Done
  EXPECT_EQ(done, 1);
}

}  // namespace
}  // namespace zova

/*
 * Checks the rules of three dialogs through plain values, without opening them: stepping through
 * search matches, moving names between an ingroup and an outgroup list, and cleaning species
 * names. The search tests run against TFakeTree, which stands in for a tree control and records
 * how it was asked. The functions that return an optional hand back a message, and an empty result
 * means that there was nothing to report.
 */
#include "explorers/taxon_dialogs_rules.h"

#include <gtest/gtest.h>

#include "common/string_list.h"
#include "platform/recording_dialogs.h"

namespace zova {
namespace {

// A tree control's search over tip names: hits in order, a repeated search
// steps on and reports -1 past the last hit.
class TFakeTree : public ITreeNameSearchTarget {
 public:
  static std::string Lower(std::string S) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char can hold.
    for (char& c : S) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return S;
  }
  std::vector<std::string> Tips = {"Homo", "Mus musculus", "Mus spretus", "Rattus"};
  // Number of hits already given out, and so also the index of the next one.
  int32_t Next = 0;
  bool LastNew = false;
  int32_t NodeSearches = 0;
  // Returns -1 for an empty query or when the hits are used up, 0 when no tip matches, and
  // otherwise the total number of hits, with Pos counted from 1. Pos is left alone in the first
  // two cases.
  int32_t SearchTipNames(const std::string& Query, bool Contains, bool, bool NewSearch, int32_t& Pos) override {
    LastNew = NewSearch;
    if (Query.empty()) return -1;
    std::vector<int32_t> hits;
    const std::string query = Lower(Query);
    for (size_t i = 0; i < Tips.size(); ++i) {
      const size_t at = Lower(Tips[i]).find(query);
      // Without Contains, the query must stand at the start of the name. A tip counts once,
      // however often the query occurs in it.
      if (Contains ? at != std::string::npos : at == 0) hits.push_back(static_cast<int32_t>(i));
    }
    if (hits.empty()) return 0;
    if (NewSearch) Next = 0;
    if (Next >= static_cast<int32_t>(hits.size())) return -1;
    Pos = ++Next;
    return static_cast<int32_t>(hits.size());
  }
  // Gives a fixed count above 999, so the label needs a thousands separator.
  int32_t SearchLabelledNodes(const std::string&, bool, bool, bool, int32_t& Pos) override {
    ++NodeSearches;
    Pos = 1;
    return 1500;
  }
};

TEST(FindDlgState, RepeatedSearchesStepThroughTheMatches) {
  TFakeTree tree;
  TFindDlgState find;
  EXPECT_EQ(find.Search(&tree, "Mus", true), "Focused on #1 of 2 matches found");
  EXPECT_TRUE(tree.LastNew);
  EXPECT_EQ(find.Search(&tree, "mus", true), "Focused on #2 of 2 matches found");  // same query, case aside
  EXPECT_FALSE(tree.LastNew);
  // Past the last match: the label clears and the next search starts again.
  EXPECT_EQ(find.Search(&tree, "Mus", true), "");
  EXPECT_EQ(find.LastQuery(), "");
  EXPECT_EQ(find.Search(&tree, "Mus", true), "Focused on #1 of 2 matches found");
  EXPECT_EQ(find.Search(&tree, "Ho", false), "1 match found");
  // "omo" is inside "Homo" but not at its start, so this search finds nothing.
  EXPECT_EQ(find.Search(&tree, "omo", false), "");
  EXPECT_EQ(find.Search(nullptr, "x", true), "");
  // Node labels, with thousands separators.
  EXPECT_EQ(*find.SetIsNodeSearch(true), "Find Labelled Node");
  // A title comes back only when the mode really changes.
  EXPECT_FALSE(find.SetIsNodeSearch(true));
  EXPECT_EQ(find.Search(&tree, "x", true), "Focused on #1 of 1,500 matches found");
  EXPECT_EQ(tree.NodeSearches, 1);
  EXPECT_EQ(*find.SetIsNodeSearch(false), "Find Taxon Name");
}

TEST(OutgroupPicker, MovesKeepOrderAndImportStopsAtUnknownNames) {
  std::vector<std::string> in = {"A", "B", "C", "D"}, out;
  // The indices refer to the list before the move and may come in any order; the names still
  // arrive in list order.
  MoveSelectedNames(in, out, {3, 1});
  EXPECT_EQ(out, (std::vector<std::string>{"B", "D"}));
  EXPECT_EQ(in, (std::vector<std::string>{"A", "C"}));

  in = {"A", "B", "C"};
  out.clear();
  // A name with nothing after the equals sign goes to the outgroup as well, while "ingroup" leaves
  // C where it is.
  EXPECT_FALSE(ImportOutgroupLines(TStringList{"A=outgroup", "B=", "C=ingroup"}, in, out));
  EXPECT_EQ(out, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(in, std::vector<std::string>{"C"});

  in = {"A", "B", "Mus musculus"};
  out.clear();
  // Underscores match blanks and the group word ignores case. Z ends the import, so the line for A
  // is never reached.
  const auto error = ImportOutgroupLines(TStringList{"Mus_musculus=OUTGROUP", "Z=outgroup", "A="}, in, out);
  EXPECT_EQ(*error, "Unknown taxon name found: Z");
  EXPECT_EQ(out, std::vector<std::string>{"Mus musculus"});  // moved before the stop
  // A blank line is an outgroup line without a name.
  in = {"A"};
  out.clear();
  EXPECT_EQ(*ImportOutgroupLines(TStringList{""}, in, out), "Unknown taxon name found: ");
  EXPECT_FALSE(ImportOutgroupLines(TStringList{}, in, out));
}

TEST(CleanSpNames, ValidationInTheDialogsOrder) {
  using TBox = TCleanSpNamesProblem::TBox;
  TCleanSpNamesChoices c;
  EXPECT_FALSE(ValidateCleanSpNames(c));
  c.TextFilter = true;
  c.Text = "   ";
  c.RegexFilter = true;
  // Both options are incomplete, and the text one is reported first. Blanks alone do not count as
  // text.
  EXPECT_EQ(ValidateCleanSpNames(c)->Box, TBox::Text);
  EXPECT_EQ(ValidateCleanSpNames(c)->Message, "To use the text option, please provide some text");
  c.Text = "sp.";
  EXPECT_EQ(ValidateCleanSpNames(c)->Message, "To use the regex option, please provide a regular expression");
  c.RegexFilter = false;
  c.MaxTokensFilter = true;
  for (const char* bad : {"0", "-2", "", "x"}) {
    c.MaxTokens = bad;
    ASSERT_TRUE(ValidateCleanSpNames(c)) << bad;
    EXPECT_EQ(ValidateCleanSpNames(c)->Message,
              "To use the max tokens option, please provide a positive integer value");
  }
  c.MaxTokens = " 3 ";
  EXPECT_FALSE(ValidateCleanSpNames(c));
  c.MaxTokensFilter = false;
  c.MaxTokens = "junk";
  // A value is checked only while its option is on.
  EXPECT_FALSE(ValidateCleanSpNames(c));
}

TEST(CleanSpNames, FiltersApplyInTurn) {
  TScopedRecordingDialogs dialogs;
  TStringList names{"Homo sapiens 1990 (x)", "Mus musculus sp. nov", "untouched 42"};
  TCleanSpNamesChoices c;
  c.NumberFilter = c.NonAlphaNumericFilter = true;
  EXPECT_TRUE(ApplyCleanSpNames(c, names, {0, 1}));
  // Whole words go: "1990" for its digits, "(x)" and "sp." for their punctuation. The third name
  // keeps its number because its index was not passed.
  EXPECT_EQ(names.ToVector(), (std::vector<std::string>{"Homo sapiens", "Mus musculus nov", "untouched 42"}));
  TCleanSpNamesChoices keepTwo;
  keepTwo.MaxTokensFilter = true;
  keepTwo.MaxTokens = "2";
  keepTwo.TextFilter = true;
  keepTwo.Text = "sap";
  EXPECT_TRUE(ApplyCleanSpNames(keepTwo, names, {1}));
  EXPECT_EQ(names[1], "Mus musculus");
  // The name already has two words and does not contain "sap", so nothing changes and the result
  // is false.
  EXPECT_FALSE(ApplyCleanSpNames(keepTwo, names, {1}));
  // A bad expression is reported and changes nothing.
  TCleanSpNamesChoices bad;
  bad.RegexFilter = true;
  bad.Regex = "([";
  EXPECT_FALSE(ApplyCleanSpNames(bad, names, {0}));
  ASSERT_FALSE(dialogs.Shown().empty());
  EXPECT_NE(dialogs.Shown().back().Msg.find("Oh no! An error occurred: "), std::string::npos);
}

}  // namespace
}  // namespace zova

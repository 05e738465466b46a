/*
 * Tests the single option rows on their own: how the integer, float, string and pick-list kinds
 * read text, limit or refuse values, and copy themselves. Text goes in through SetValueFromStr,
 * SetStringValue or SetPickList and comes back through GetStringValue, where a row that does not
 * apply can show "Not Applicable" in place of its value. The stored value survives underneath and
 * returns once the row applies again or is asked for directly. Rows are built by hand, so no
 * dialog or settings file is involved.
 */
#include "analysis/analysis_settings.h"

#include <gtest/gtest.h>

#include "common/errors.h"

namespace zova {
namespace {

TEST(AnalysisSettingTest, ApplicabilityOfOptionalRows) {
  TIntegerAnalysisSetting i(0);
  TFloatAnalysisSetting f(0);
  TStringAnalysisSetting s(0);
  TPickListAnalysisSetting p(0, "list");
  TMultiPickListSetting m(0, "multi");
  s.SetStringValue("text");
  p.SetPickList("a,b");
  for (TAnalysisSetting* x : std::initializer_list<TAnalysisSetting*>{&i, &f, &s, &p, &m}) {
    // An optional row applies only while it is checked. The loop leaves every row unchecked, which
    // the strings below rely on.
    x->SetIsOptional(true);
    EXPECT_FALSE(x->GetIsApplicable());
    x->SetIsChecked(true);
    EXPECT_TRUE(x->GetIsApplicable());
    x->SetIsChecked(false);
  }
  EXPECT_EQ(i.GetStringValue(), "Not Applicable");
  EXPECT_EQ(f.GetStringValue(), "Not Applicable");
  EXPECT_EQ(p.GetStringValue(), "Not Applicable");
  EXPECT_EQ(m.GetStringValue(), "Not Applicable");
  // A string setting looks at its applicable flag alone.
  EXPECT_EQ(s.GetStringValue(), "text");
  s.SetIsApplicable(false);
  EXPECT_EQ(s.GetStringValue(), "Not Applicable");
  // The stored text is still there; only the displayed string is replaced.
  EXPECT_EQ(s.StoredValueString(), "text");
}

TEST(AnalysisSettingTest, NamesAndPrettyStrings) {
  TIntegerAnalysisSetting i(1);
  i.SetName("Gaps");
  i.SetIntValue(7);
  // Three blanks per indent level: level 1 gives three, and level 2 below gives six.
  EXPECT_EQ(i.GetDisplayName(), "   Gaps");
  EXPECT_EQ(i.GetPrettyString(10), "   Gaps     = 7");
  i.SetIsAdaptive(true);
  EXPECT_EQ(i.GetPrettyString(10), "   Gaps    = Adaptive");
  // The width is a minimum: the indented name already has 7 characters, so a width of 2 adds no
  // padding.
  EXPECT_EQ(i.GetPrettyString(2), "   Gaps = Adaptive");  // never cut
  i.SetName("Other");
  EXPECT_EQ(i.GetDisplayName(), "   Gaps");  // the display name was set already
  TIntegerAnalysisSetting j(2);
  j.SetName("x");
  EXPECT_EQ(j.GetDisplayName(), "      x");
  EXPECT_EQ(j.NameValueString(), "x=0");
  // The format receives the name and then the value; each is padded here to five characters.
  EXPECT_EQ(j.ZaoString("{:<5} = {:<5}"), "x     = 0    ");
  // The third placeholder has no argument to fill it, and the formatting failure has to surface as
  // EZovaError.
  EXPECT_THROW(j.ZaoString("{:<5} = {} {}"), EZovaError);
}

TEST(AnalysisSettingTest, IntegerValuesFromText) {
  TIntegerAnalysisSetting i(0);
  EXPECT_TRUE(i.SetValueFromStr("42"));
  EXPECT_EQ(i.GetValue(), 42);
  // Above the default maximum of 100. Like the malformed "4x", it is refused and leaves the 42 in
  // place.
  EXPECT_FALSE(i.SetValueFromStr("101"));
  EXPECT_FALSE(i.SetValueFromStr("4x"));
  EXPECT_EQ(i.GetValue(), 42);
  // This sentence is accepted although it is no number: it is shown instead of the value and makes
  // the row read-only and not applicable, while the 42 stays stored.
  EXPECT_TRUE(i.SetValueFromStr("Multithreading restricted to single ML analysis"));
  EXPECT_EQ(i.GetStringValue(), "Multithreading restricted to single ML analysis");
  EXPECT_TRUE(i.GetIsReadOnly());
  EXPECT_FALSE(i.GetIsApplicable());
  EXPECT_EQ(i.StoredValueString(), "42");
  // A valid number does not make the setting applicable again.
  EXPECT_TRUE(i.SetValueFromStr("3"));
  EXPECT_EQ(i.GetStringValue(), "Not Applicable");
}

TEST(AnalysisSettingTest, FloatValuesAndTheirRange) {
  TFloatAnalysisSetting f(0);
  f.SetMin(1.0);
  f.SetMax(5.0);
  f.SetPrecision(3);
  EXPECT_TRUE(f.SetValueFromStr("2.5"));
  EXPECT_EQ(f.GetStringValue(), "2.500");
  EXPECT_TRUE(f.SetValueFromStr("Not Applicable"));
  EXPECT_FALSE(f.GetIsApplicable());
  // Unlike an integer row, a float row becomes applicable again as soon as it gets a valid number.
  EXPECT_TRUE(f.SetValueFromStr("5"));
  EXPECT_TRUE(f.GetIsApplicable());
  EXPECT_FALSE(f.SetValueFromStr("5.1"));
  EXPECT_EQ(f.GetValue(), 5.0);

  // The lower limit has a small tolerance and the upper one has none: 5e-13 below 1 passes, 5e-13
  // above 5 does not.
  EXPECT_TRUE(f.IsValidValue(1.0 - 5e-13));
  EXPECT_FALSE(f.IsValidValue(5.0 + 5e-13));
  TFloatAnalysisSetting src(0);
  // A wider maximum lets the source hold values that lie beyond the range of f.
  src.SetMax(10);
  src.SetFloatValue(5.0 + 5e-13);
  try {
    // A value just above the maximum throws, whereas the 9 further down is cut to 5 and the -3
    // raised to 1.
    f.AssignValues(src);
    ADD_FAILURE();
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "Application error - invalid float value");
  }
  src.SetFloatValue(9);
  f.AssignValues(src);
  EXPECT_EQ(f.GetValue(), 5.0);
  src.SetFloatValue(-3);
  f.AssignValues(src);
  EXPECT_EQ(f.GetValue(), 1.0);

  TIntegerAnalysisSetting a(0), b(0);
  b.SetMax(1000);
  b.SetIntValue(500);
  b.SetName("n");
  a.AssignValues(b);
  // The target keeps its own limits: 500 is cut to the default maximum of 100, while the name is
  // taken over.
  EXPECT_EQ(a.GetValue(), 100);
  EXPECT_EQ(a.GetName(), "n");
}

TEST(AnalysisSettingTest, PickLists) {
  TPickListAnalysisSetting p(0, "Model");
  p.SetPickList("\"only\"");
  // With a single item there is nothing to choose, so the row is read-only until a longer list
  // arrives.
  EXPECT_TRUE(p.GetIsReadOnly());
  EXPECT_EQ(p.GetStringValue(), "only");
  p.SetPickList("\"a\",\"b\",\"c\"");
  EXPECT_FALSE(p.GetIsReadOnly());
  EXPECT_EQ(p.GetPickListString(), "a,b,c");
  EXPECT_EQ(p.GetValue(), "a");
  p.SetStringValue("c");
  EXPECT_EQ(p.GetItemIndex(), 2);
  // Text outside the list is kept and shown as it is, with -1 as its index.
  p.SetStringValue("zzz");
  EXPECT_EQ(p.GetItemIndex(), -1);
  EXPECT_EQ(p.GetStringValue(), "zzz");
  p.SetItemIndex(1);
  EXPECT_EQ(p.GetStringValue(), "b");
  EXPECT_THROW(p.SetItemIndex(3), std::exception);
  p.SetStringValue("Not Applicable");
  // For a pick list this text only locks the row: it still counts as applicable and keeps "b" as
  // its value.
  EXPECT_TRUE(p.GetIsReadOnly());
  EXPECT_EQ(p.GetValue(), "b");
  EXPECT_TRUE(p.GetIsApplicable());
  EXPECT_TRUE(p.SetValueFromStr("a"));
  EXPECT_EQ(p.GetStringValue(), "a");

  p.RemoveValue("nothing");
  EXPECT_EQ(p.GetPickListString(), "a,b,c");
  // The removed item was the chosen one, so the choice moves to the first item left. Removing the
  // last item of a list leaves an empty text.
  p.RemoveValue("a");
  EXPECT_EQ(p.GetPickListString(), "b,c");
  EXPECT_EQ(p.GetValue(), "b");
  TPickListAnalysisSetting one(0, "x");
  one.SetPickList("only");
  one.RemoveValue("only");
  EXPECT_EQ(one.GetPickListString(), "");
  EXPECT_EQ(one.GetValue(), "");
}

TEST(AnalysisSettingTest, DefaultsOfTheWellKnownLists) {
  TPickListAnalysisSetting p(0, "x");
  // A known caption brings its own default, here the second item. An unknown one, like "Other"
  // below, starts on the first.
  p.Update("Gaps/Missing Data Treatment", "Complete deletion,Pairwise deletion,Partial deletion");
  EXPECT_EQ(p.GetStringValue(), "Pairwise deletion");
  p.Update("Model/Method", "\"Nei-Gojobori method (Proportion)\",\"Modified Nei-Gojobori method (Proportion)\"");
  EXPECT_EQ(p.GetStringValue(), "Nei-Gojobori method (Proportion)");
  p.Update("Other", "x,y");
  EXPECT_EQ(p.GetStringValue(), "x");
  EXPECT_EQ(p.GetName(), "Other");
}

// A genetic-code list whose items hold commas keeps its items whole, also
// when it is split again later.
TEST(AnalysisSettingTest, ItemsWithCommasStayWhole) {
  TPickListAnalysisSetting p(0, "Genetic Code");
  p.SetPickList("\"Standard\",\"Vertebrate mitochondrial, (2)\",\"Yeast mitochondrial, (3)\"");
  EXPECT_EQ(p.PickListStrings().ToVector(),
            (std::vector<std::string>{"Standard", "Vertebrate mitochondrial, (2)", "Yeast mitochondrial, (3)"}));
  p.SetItemIndex(1);
  EXPECT_EQ(p.GetStringValue(), "Vertebrate mitochondrial, (2)");
  p.SetStringValue("Yeast mitochondrial, (3)");
  EXPECT_EQ(p.GetItemIndex(), 2);
  EXPECT_TRUE(p.HasValue("Vertebrate mitochondrial, (2)"));
  // The chosen item moves from index 2 to 1, but the choice itself has to stay, as the clone
  // shows.
  p.RemoveValue("Standard");
  EXPECT_EQ(p.PickListStrings().Count(), 2);
  auto c = p.GetClone();
  EXPECT_EQ(c->GetStringValue(), "Yeast mitochondrial, (3)");
}

// Any item, quoted where it needs it, reads back as itself; text written by
// hand keeps its old reading.
TEST(AnalysisSettingTest, PickListTextsReadBackAsWritten) {
  const std::vector<std::string> items = {"plain", "a,b", "say \"hi\"", "\"", " lead", "trail\t", "",
                                          "<b onclick=\"x()\">", "line\nbreak", "x"};
  TStringList list;
  for (const std::string& i : items) list.Add(i);
  EXPECT_EQ(SplitPickList(JoinPickList(list)).ToVector(), items);
  std::string quoted;
  // Quoting the items one by one and joining them with commas has to read back just like
  // JoinPickList's text.
  for (const std::string& i : items) quoted += (quoted.empty() ? "" : ",") + QuotePickListItem(i);
  EXPECT_EQ(SplitPickList(quoted).ToVector(), items);
  // In text written by hand, blanks round an item are trimmed and empty items dropped: "a, b,,c"
  // gives three items. A quoted empty item, as in the list above, is kept.
  const std::pair<const char*, std::vector<std::string>> written[] = {
      {"a, b,,c", {"a", "b", "c"}},
      {"\"Vertebrate, (2)\" , x", {"Vertebrate, (2)", "x"}},
      {"x \"y\" z", {"x y z"}},
  };
  for (const auto& [text, expected] : written) EXPECT_EQ(SplitPickList(text).ToVector(), expected) << text;
  // Control characters appear as their Unicode pictures: tab, bell and delete. The literal is
  // split after \x07 because the hex escape would otherwise take in the following "c".
  EXPECT_EQ(PickListItemCaption("a\tb\x07" "c\x7f<i>"), "a\u2409b\u2407c\u2421<i>");
}

TEST(AnalysisSettingTest, CommandFlagsOfPickLists) {
  TPickListAnalysisSetting p(0, "m");
  p.SetPickList("GTR,HKY,JC");
  // Both flag lists run parallel to the items: the item at index 1, HKY, takes "-h" and
  // "--model=HKY".
  p.SetShortCmdPickList("-g,-h,-j");
  p.SetLongCmdPickList("--model=GTR,--model=HKY,--jc");
  EXPECT_TRUE(p.ValidatePickList());
  p.SetStringValue("HKY");
  EXPECT_EQ(p.GetShortCmdFlag(), "-h");
  EXPECT_EQ(p.GetShortCmdValue(), "-h");
  EXPECT_EQ(p.GetLongCmdFlag(), "--model");
  EXPECT_EQ(p.GetLongCmdValue(), "HKY");
  // An entry without "=" has no flag part; the whole text is returned as the value.
  p.SetStringValue("JC");
  EXPECT_EQ(p.GetLongCmdFlag(), "");
  EXPECT_EQ(p.GetLongCmdValue(), "--jc");
  p.SetIsApplicable(false);
  EXPECT_EQ(p.GetLongCmdValue(), "");
  // One entry against three items: the lists no longer match, so validation fails.
  p.SetLongCmdPickList("a=1");
  EXPECT_FALSE(p.ValidatePickList());
}

TEST(AnalysisSettingTest, MultiPickLists) {
  TMultiPickListSetting m(0, "sites");
  m.SetPickList("1st,2nd,3rd");
  EXPECT_EQ(m.GetStringValue(), "");
  m.SetChecked(0, true);
  m.SetChecked(2, true);
  EXPECT_EQ(m.GetStringValue(), "1st,3rd");
  EXPECT_EQ(m.GetLongCmdFlag(), "1st,3rd");
  // Reading past the end gives false, but setting index 3 in a list of three throws.
  EXPECT_FALSE(m.GetChecked(7));
  try {
    m.SetChecked(3, true);
    ADD_FAILURE();
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "Application error: index (3) out of bounds");
  }
  // A clone is a multi pick list with the same check marks.
  auto c = m.GetClone();
  ASSERT_EQ(c->GetSettingType(), stMultiPickList);
  auto* mc = dynamic_cast<TMultiPickListSetting*>(c.get());
  ASSERT_NE(mc, nullptr);
  EXPECT_TRUE(mc->GetChecked(2));
  EXPECT_EQ(c->GetStringValue(), "1st,3rd");
}

TEST(AnalysisSettingTest, ClonesAndAssign) {
  TStringAnalysisSetting s(1);
  s.SetName("File");
  s.SetStringValue("a.txt");
  s.SetIsApplicable(false);
  auto c = s.GetClone();
  EXPECT_EQ(c->GetStringValue(), "Not Applicable");
  EXPECT_EQ(c->GetIndentLevel(), 1);

  TIntegerAnalysisSetting i(0);
  i.SetMax(1000);
  i.SetIntValue(500);
  i.SetIsOptional(true);
  i.SetIsChecked(true);
  auto ic = i.GetClone();
  // The clone has to take over the raised maximum along with the value; under the default limit of
  // 100 the 500 could not stand.
  EXPECT_EQ(ic->GetStringValue(), "500");
  EXPECT_THROW(ic->AssignSetting(s), EZovaError);

  // Refused in both directions, even though both kinds hold plain text.
  TPickListValueSetting v(0);
  EXPECT_THROW(v.AssignSetting(s), EZovaError);
  TStringAnalysisSetting s2(0);
  EXPECT_THROW(s2.AssignSetting(v), EZovaError);
}

// A copied pick list gets its own copy of the linked value setting; each
// value setting is freed once, by its one owner.
TEST(AnalysisSettingTest, LinkedValueSettingHasOneOwner) {
  TPickListValueSetting remembered(0);
  remembered.SetName("Model");
  TPickListAnalysisSetting p(0, "Model");
  p.SetPickList("x,y");
  // The row writes its choices through to this setting without owning it. The setting is declared
  // first, so it outlives the row.
  p.SetValueSetting(&remembered);
  p.SetStringValue("y");
  EXPECT_EQ(remembered.GetStringValue(), "y");
  {
    auto c = p.GetClone();
    auto* pc = dynamic_cast<TPickListAnalysisSetting*>(c.get());
    ASSERT_NE(pc, nullptr);
    ASSERT_NE(pc->GetValueSetting(), nullptr);
    EXPECT_NE(pc->GetValueSetting(), &remembered);
    pc->SetStringValue("x");
    EXPECT_EQ(pc->GetValueSetting()->GetStringValue(), "x");
    EXPECT_EQ(remembered.GetStringValue(), "y");
    TPickListAnalysisSetting plain(0, "Model");
    // Assigning from a row without a link removes the link of the target as well.
    pc->Assign(plain);
    EXPECT_EQ(pc->GetValueSetting(), nullptr);
  }
  // The clone is gone by now, and the original's link is untouched by its end.
  EXPECT_EQ(p.GetValueSetting(), &remembered);
}

TEST(AnalysisSettingTest, LongestName) {
  std::vector<std::unique_ptr<TAnalysisSetting>> list;
  EXPECT_EQ(LengthOfLongestNameString(list), 0);
  list.push_back(std::make_unique<TIntegerAnalysisSetting>(0));
  list.back()->SetName("abc");
  list.push_back(std::make_unique<TStringAnalysisSetting>(0));
  list.back()->SetName("abcdef");
  EXPECT_EQ(LengthOfLongestNameString(list), 6);
  // A span of plain pointers works too, so a selection of rows can be measured without moving
  // their owners.
  const TAnalysisSetting* raw[] = {list[0].get()};
  EXPECT_EQ(LengthOfLongestNameString(raw), 3);
}

}  // namespace
}  // namespace zova

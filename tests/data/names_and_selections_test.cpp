// The sequence-name filter, the taxa-name search and the codon-translation selection map.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/string_list.h"
#include "data/codon_translation_selection_map.h"
#include "data/sequence_list.h"
#include "data/sequence_name_filter.h"
#include "data/taxa_names_search.h"

namespace zova {
namespace {

// Filters every row from the first on, row by row, and returns the names;
// the one-pass filter of the FASTA loader must give the same.
std::vector<std::string> FilterAllNames(const std::vector<std::string>& Names, int32_t MaxLength = 1024) {
  // Pass 0 calls FilterName once per row and pass 1 calls FilterAll once. Each pass builds its own
  // list, because the filter rewrites SeqName in place and a second run over cleaned names would
  // prove nothing.
  std::vector<std::string> out[2];
  for (int pass = 0; pass < 2; ++pass) {
    TSequenceList list;
    for (const auto& n : Names) {
      auto s = std::make_unique<TSequence>();
      s->SeqName = n;
      list.Add(std::move(s));
    }
    TSequenceNameFilter filter(list, MaxLength);
    if (pass == 0)
      for (int32_t i = 0; i < list.Count(); ++i) filter.FilterName(*list.GetItems(i), i);
    else
      filter.FilterAll();
    for (int32_t i = 0; i < list.Count(); ++i) out[pass].push_back(list.GetItems(i)->SeqName);
  }
  // A mismatch is recorded without stopping, so the caller still gets the row-by-row names and
  // compares them with its own expected values.
  EXPECT_EQ(out[0], out[1]);
  return out[0];
}

// A name is compared with the names of all other rows, those below included. In {"", "Sequence 1"}
// the blank first row gets "Sequence 2", since the row under it already holds "Sequence 1".
TEST(SequenceNameFilter, CleansNamesRowByRow) {
  struct TCase {
    std::vector<std::string> In;
    std::vector<std::string> Out;
  };
  // With {"dup", "dup", "dup(2)"}, row 0 finds "dup" in row 1 and "dup(2)" in row 2, so it becomes
  // "dup(3)". Row 1 then has no twin left and keeps its name, which is why the last duplicate
  // stays bare. In the non-ASCII case both bytes of each accented letter are dropped, leaving "t".
  const std::vector<TCase> cases = {
      {{""}, {"Sequence 1"}},
      {{"", "Sequence 1"}, {"Sequence 2", "Sequence 1"}},
      {{"_lead", " blank inside", "a,b;c#d"}, {"lead", "blank inside", "abcd"}},
      {{"\xC3\xA9t\xC3\xA9"}, {"t"}},
      {{"@@@", "!!"}, {"Sequence 1", "Sequence 2"}},
      {{"@@@", ""}, {"Sequence 1", "Sequence 2"}},
      {{"dup", "dup"}, {"dup(2)", "dup"}},
      {{"dup", "dup", "dup(2)"}, {"dup(3)", "dup", "dup(2)"}},
      // A name given to an earlier row is not given again.
      {{"dup", "dup", "dup"}, {"dup(2)", "dup(3)", "dup"}},
      {{"ce macaque", "ce macaque"}, {"ce macaque(2)", "ce macaque"}},
      {{"a|b/c:d=e\\f*g+h(i).j"}, {"a|b/c:d=e\\f*g+h(i).j"}},
  };
  for (const TCase& c : cases) EXPECT_EQ(FilterAllNames(c.In), c.Out);
}

TEST(SequenceNameFilter, LongNamesAreCutToTheLimit) {
  // This equals the default MaxLength of FilterAllNames, so it is the longest name that passes
  // unchanged.
  const std::string exact(1024, 'x');
  EXPECT_EQ(FilterAllNames({exact})[0], exact);
  // The name has 1021 + 9 = 1030 characters. The cut keeps 1021 and adds three dots, which makes
  // exactly 1024.
  const std::string longName = std::string(1021, 'a') + "bcdefghij";
  EXPECT_EQ(FilterAllNames({longName})[0], std::string(1021, 'a') + "...");
  // A repeated long name keeps the limit with its suffix.
  const std::vector<std::string> twice = FilterAllNames({exact, exact});
  // The suffix counts towards the limit: 1021 + 3 = 1024. Here "(2)" takes the place of the last
  // three letters and no dots are added.
  EXPECT_EQ(twice[0], std::string(1021, 'x') + "(2)");
  EXPECT_EQ(twice[1], exact);
}

// The result is 0 for an acceptable name, otherwise the 1-based position of the first character at
// fault. With a limit of 5, "abcdefg" gives 6, the first position past the limit.
TEST(SequenceNameFilter, CheckZovaSeqNamePositions) {
  TSequenceList list;
  TSequenceNameFilter filter(list, 5);
  EXPECT_EQ(filter.CheckZovaSeqName(""), 0);
  EXPECT_EQ(filter.CheckZovaSeqName("abc"), 0);
  EXPECT_EQ(filter.CheckZovaSeqName("_abc"), 1);
  EXPECT_EQ(filter.CheckZovaSeqName("ab#c"), 3);
  EXPECT_EQ(filter.CheckZovaSeqName("abcdefg"), 6);
  TSequenceNameFilter tiny(list, 1);
  // A requested limit of 1 is raised to 4.
  EXPECT_EQ(tiny.MaxNameLength, 4);
}

// ---- Taxa-name search ----

TNodeDisplayInfoList DisplayNodes(const std::vector<std::string>& Names) {
  TNodeDisplayInfoList nodes;
  // The second argument is the node index and the third the order of appearance. Starting the
  // indexes at 10 keeps them distinct from list positions, so a mix-up of the two shows.
  for (size_t i = 0; i < Names.size(); ++i)
    nodes.push_back(std::make_unique<TNodeDisplayInfo>(Names[i], static_cast<int32_t>(10 + i), static_cast<int32_t>(i + 1)));
  return nodes;
}

TEST(TaxaNamesSearch, PrefixAndSubstringSearchesStepForward) {
  const TNodeDisplayInfoList nodes = DisplayNodes({"Pan_homo", "Homo_sapiens", "Gorilla", "homology"});
  TTaxaNamesSearch search;
  // True asks for names that begin with the query, ignoring case: "Homo_sapiens" (11) and
  // "homology" (13) match, "Pan_homo" does not.
  EXPECT_EQ(search.NewSearch("hom", nodes, true), 2);
  EXPECT_EQ(search.CurrentNodeIndex, 11);
  EXPECT_EQ(search.CurrentMatchNo, 1);
  EXPECT_FALSE(search.IsMatch(0));
  EXPECT_TRUE(search.HasNext());
  EXPECT_EQ(search.AdvanceToNext(), 13);
  EXPECT_EQ(search.CurrentMatchNo, 2);
  EXPECT_FALSE(search.HasNext());
  // Past the last match the call returns -1 but leaves the current node where it was.
  EXPECT_EQ(search.AdvanceToNext(), -1);
  EXPECT_EQ(search.CurrentNodeIndex, 13);

  // Without the prefix flag "Pan_homo" matches as well, so the count is 3 and the search starts at
  // node 10.
  EXPECT_EQ(search.NewSearch("HOM", nodes, false), 3);
  EXPECT_EQ(search.CurrentNodeIndex, 10);
  EXPECT_EQ(search.GetNumNodes(), 4);
  // The search keeps copies: the caller's nodes are untouched.
  EXPECT_FALSE(nodes[0]->IsMatch);
  EXPECT_EQ(search.GetItems(4), nullptr);
}

TEST(TaxaNamesSearch, EmptyQueryFindsNothingAndKeepsTheMatchNumber) {
  const TNodeDisplayInfoList nodes = DisplayNodes({"a", "b"});
  TTaxaNamesSearch search;
  EXPECT_EQ(search.CurrentMatchNo, -1);
  search.NewSearch("a", nodes, true);
  search.AdvanceToNext();
  EXPECT_EQ(search.NewSearch("", nodes, false), 0);
  // The value 1 is left over from the search for "a". An empty query resets the two indexes to -1
  // but not this number.
  EXPECT_EQ(search.CurrentMatchNo, 1);
  EXPECT_EQ(search.CurrentIndex, -1);
  EXPECT_EQ(search.CurrentNodeIndex, -1);
}

TEST(TaxaNamesSearch, CsvLines) {
  TNodeDisplayInfoList nodes = DisplayNodes({"x y"});
  nodes[0]->IsMatch = true;
  auto lines = NodeDisplayInfoListToStringList(&nodes);
  ASSERT_EQ(lines->Count(), 2);
  EXPECT_EQ((*lines)[0], "OrderOfAppearance,NodeIndex,TaxonName,IsMatch");
  EXPECT_EQ((*lines)[1], "1,10,x y,True");
  // A null list still yields the header line.
  EXPECT_EQ(NodeDisplayInfoListToStringList(nullptr)->Count(), 1);
  EXPECT_TRUE(NodeDisplayInfoListHasNodeDisplayInfo(nodes, 10));
  EXPECT_FALSE(NodeDisplayInfoListHasNodeDisplayInfo(nodes, 11));
}

// ---- Selection map ----

TEST(CodonTranslationSelectionMap, SelectionsMapBetweenViews) {
  TCodonTranslationSelectionMap map(1, 1);
  // Rectangles are left, top, right, bottom. Codon n covers sites 3n-2 to 3n, so sites 2 to 4
  // touch codons 1 and 2. Rows carry over unchanged, and MaxDnaSites grows from 1 to the right
  // edge, 4.
  map.SetCodingDnaSelection({2, 0, 4, 3});
  EXPECT_EQ(map.AASelection, (TSelectionRect{1, 0, 2, 3}));
  EXPECT_EQ(map.MaxDnaSites, 4);
  // In this direction whole codons are selected: 3 * 3 - 2 = 7 up to 3 * 4 = 12.
  map.SetAminoAcidSelection({3, 1, 4, 1});
  EXPECT_EQ(map.DnaSelection, (TSelectionRect{7, 1, 12, 1}));
  EXPECT_EQ(map.MaxDnaSites, 12);
}

TEST(CodonTranslationSelectionMap, ChecksNameTheFault) {
  struct TCase {
    TSelectionRect Dna;
    TSelectionRect Amino;
    int64_t MaxSites;
    const char* Message;
  };
  // The amino acid limit is MaxSites / 3, here 3. The second case breaks both right limits and
  // expects the DNA message, so the DNA rectangle is checked first.
  const std::vector<TCase> cases = {
      {{0, 0, 3, 0}, {1, 0, 1, 0}, 9, "DnaSelection.Left=0 but the min value is 1"},
      {{1, 0, 12, 0}, {1, 0, 4, 0}, 9, "DnaSelection.Right=12 but the max value is 9"},
      {{5, 0, 4, 0}, {2, 0, 2, 0}, 9, "DnaSelection.Left=5 is greater than DnaSelection.Right=4"},
      {{1, 2, 3, 1}, {1, 0, 1, 0}, 9, "DnaSelection.Bottom=1 is less than DnaSelection.Top=2"},
      {{1, 0, 3, 0}, {0, 0, 1, 0}, 9, "AASelection.Left=0 but the min value is 1"},
      {{1, 0, 3, 0}, {1, 0, 4, 0}, 9, "AASelection.Right=4 but the max value is 3"},
      {{1, 0, 3, 0}, {2, 0, 1, 0}, 9, "AASelection.Left=2 is greater than AASelection.Right=1"},
  };
  for (const TCase& c : cases) {
    TCodonTranslationSelectionMap map(1, c.MaxSites);
    // The fields are set directly because the setters would derive one rectangle from the other,
    // and most of these combinations could not arise.
    map.DnaSelection = c.Dna;
    map.AASelection = c.Amino;
    try {
      map.Validate();
      ADD_FAILURE() << c.Message << " not raised";
    } catch (const EZovaError& e) {
      EXPECT_STREQ(e.what(), c.Message);
    }
  }
  // Through the setter only the first checks can fail; the rectangles stay set.
  TCodonTranslationSelectionMap map(1, 1);
  EXPECT_THROW(map.SetCodingDnaSelection({0, 0, 3, 0}), EZovaError);
  EXPECT_EQ(map.DnaSelection.Left, 0);
  EXPECT_EQ(map.MaxDnaSites, 3);
}

}  // namespace
}  // namespace zova

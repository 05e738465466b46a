/*
 * Checks the taxon list and its records: grouping, sorting, lookup, selection, dates and copying.
 * Most tests build a list with MakeList, change single records through GetOtuInfo, call one list
 * operation and read the resulting order back with Names. The list owns its records, while AllOf
 * hands out plain pointers for the free functions that number and count groups. Sorts reorder the
 * list itself, so later steps of a test depend on the order left by earlier ones, and the Id given
 * at creation is what leads back to the input order.
 */
#include "data/otu_info.h"

#include <gtest/gtest.h>

#include "common/errors.h"
#include "common/longint_list.h"
#include "data/data_services.h"

namespace zova {
namespace {

struct TTaxon {
  const char* Name;
  const char* Group;
};

std::unique_ptr<TAllOtuInfo> MakeList(std::initializer_list<TTaxon> Taxa) {
  auto list = std::make_unique<TAllOtuInfo>();
  // The slots must exist before SetOtuInfo fills them, since an index at or beyond the count
  // throws.
  list->SetNoOfOtus(static_cast<int32_t>(Taxa.size()));
  int32_t i = 0;
  for (const TTaxon& t : Taxa) {
    auto info = std::make_unique<TOtuInfo>();
    // The Id is the input position. SortByInputOrder and FindById rely on it after the list has
    // been reordered.
    info->Id = i;
    info->SetName(t.Name);
    info->SetGpName(t.Group);
    info->IsUsed = true;
    list->SetOtuInfo(i++, std::move(info));
  }
  return list;
}

std::vector<std::string> Names(const TAllOtuInfo& List) {
  std::vector<std::string> names;
  for (const auto& info : List.Items()) names.push_back(info->GetName());
  return names;
}

TOtuInfoList AllOf(const TAllOtuInfo& List) {
  TOtuInfoList all;
  // The pointers stay owned by List and must not outlive it. The order is that of the moment of
  // the call.
  for (const auto& info : List.Items()) all.push_back(info.get());
  return all;
}

// "X" and "x" are one group for GetNoOfSelGroups and for the numbering, which ignore case, but two
// for CountNoOfGpsInOtuInfos, which does not.
TEST(OtuInfoTest, GroupCountsCompareNamesDifferently) {
  auto list = MakeList({{"a", "X"}, {"A", "x"}});
  EXPECT_EQ(list->GetNoOfSelGroups(), 1);
  const TOtuInfoList all = AllOf(*list);
  EXPECT_EQ(CountNoOfGpsInOtuInfos(&all), 2);
  std::vector<int32_t> ids(2, 99);
  GetGpIdForOtuInfos(all, ids);
  EXPECT_EQ(ids, (std::vector<int32_t>{0, 0}));
  EXPECT_EQ(CountNoOfGpsInOtuInfos(nullptr), 0);
}

// A name of three blanks counts as a group for HasGroupNames and CountNoOfGpsInOtuInfos.
// GetNoOfSelGroups trims first and finds none. An empty name is never counted.
TEST(OtuInfoTest, BlankGroupNamesCountOnlyWhereUntrimmed) {
  auto list = MakeList({{"a", "   "}, {"b", ""}});
  EXPECT_TRUE(list->HasGroupNames());
  const TOtuInfoList all = AllOf(*list);
  EXPECT_EQ(CountNoOfGpsInOtuInfos(&all), 1);
  EXPECT_EQ(list->GetNoOfSelGroups(), 0);

  TOtuInfoList used;
  // True keeps only taxa with a group name, and the blank one passes.
  list->UsedOtuInfos(used, true);
  ASSERT_EQ(used.size(), 1u);
  EXPECT_EQ(used[0]->GetName(), "a");
  list->UsedOtuInfos(used, false);
  // Two rather than three entries: the call replaces what the vector held before.
  EXPECT_EQ(used.size(), 2u);
}

// Taxa without a group used to end the numbering, leaving every later group
// without a number; they are now skipped.
TEST(OtuInfoTest, GroupNumberingSkipsTaxaWithoutGroup) {
  auto list = MakeList({{"t1", "A"}, {"t2", ""}, {"t3", "a"}, {"t4", "B"}, {"t5", "C"}, {"t6", "b"}});
  std::vector<int32_t> ids(6, 99);
  GetGpIdForOtuInfos(AllOf(*list), ids);
  // Numbers are given by first appearance, ignoring case: A is 0, B is 1, C is 2. The later "a"
  // and "b" reuse 0 and 1, and the taxon without a group gets -1.
  EXPECT_EQ(ids, (std::vector<int32_t>{0, -1, 0, 1, 2, 1}));

  // An empty vector is left empty, so a caller must give it at least one element to get numbers.
  // Any other size is adjusted to the number of taxa, here from 1 to 6.
  std::vector<int32_t> none;
  GetGpIdForOtuInfos(AllOf(*list), none);
  EXPECT_TRUE(none.empty());
  std::vector<int32_t> shortIds(1, 5);
  GetGpIdForOtuInfos(AllOf(*list), shortIds);
  EXPECT_EQ(shortIds.size(), 6u);
}

TEST(OtuInfoTest, SortByGroupNameAscTiesByTaxonNameAndPutsUngroupedLast) {
  auto list = MakeList({{"ta", "b"}, {"tb", ""}, {"tc", "a"}, {"td", "B"}});
  list->SortByGroupNameAsc();
  // Groups "b" and "B" tie because case is ignored, so the taxon names decide and "ta" comes
  // before "td".
  EXPECT_EQ(Names(*list), (std::vector<std::string>{"tc", "ta", "td", "tb"}));
  list->SortByInputOrder();
  EXPECT_EQ(Names(*list), (std::vector<std::string>{"ta", "tb", "tc", "td"}));
  list->SortByGroupNameDes();
  // The descending sort also turns round the place of ungrouped taxa, which now come first.
  EXPECT_EQ(list->GetOtuInfo(0)->GetName(), "tb");
  EXPECT_EQ(list->GetOtuInfo(3)->GetName(), "tc");
}

TEST(OtuInfoTest, NameSortsAndAttributeSorts) {
  auto list = MakeList({{"beta", ""}, {"Alpha", ""}, {"gamma", ""}});
  list->SortByTaxaNameAsc();
  EXPECT_EQ(Names(*list), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
  list->SortByTaxaNameDes();
  EXPECT_EQ(Names(*list), (std::vector<std::string>{"gamma", "beta", "Alpha"}));

  list->GetOtuInfoByName("beta")->SetSpName("Mus");
  list->GetOtuInfoByName("gamma")->SetSpName("homo");
  list->SortBySpeciesNameAsc();
  // Case is ignored, so "homo" sorts before "Mus", which plain byte order would reverse. "Alpha"
  // has no species and goes last, or first in the descending sort.
  EXPECT_EQ(Names(*list), (std::vector<std::string>{"gamma", "beta", "Alpha"}));
  list->SortBySpeciesNameDes();
  EXPECT_EQ(Names(*list), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
}

TEST(OtuInfoTest, SimilaritySortTreatsNearValuesAsEqual) {
  auto list = MakeList({{"z", ""}, {"b", ""}, {"a", ""}});
  list->GetOtuInfo(0)->DistFromFirst = 3.0L + 1e-13L;
  list->GetOtuInfo(1)->DistFromFirst = 1.0L;
  list->GetOtuInfo(2)->DistFromFirst = 3.0L;
  list->SortBySimilarityToFirstOtu();
  EXPECT_EQ(Names(*list), (std::vector<std::string>{"b", "a", "z"}));
}

TEST(OtuInfoTest, DifferencesFromFirstVisibleSequence) {
  auto list = MakeList({{"hidden", ""}, {"ref", ""}, {"x", ""}, {"y", ""}});
  // The records keep pointers to these arrays, not copies, so the arrays must live as long as the
  // list uses them.
  char s0[] = "TTTT", s1[] = "ACGT", s2[] = "acgt", s3[] = "AC-T";
  list->GetOtuInfo(0)->SetSequence(s0);
  list->GetOtuInfo(0)->IsHidden = true;
  list->GetOtuInfo(1)->SetSequence(s1);
  list->GetOtuInfo(2)->SetSequence(s2);
  list->GetOtuInfo(3)->SetSequence(s3);
  // The reference is "ref", the first record that is not hidden. "TTTT" against "ACGT" differs at
  // the first three of the four sites, and in "AC-T" the gap counts as one difference.
  list->CountDifferencesFromFirstVisibleSequence(4, false);
  EXPECT_EQ(list->GetOtuInfo(1)->DistFromFirst, 0);
  EXPECT_EQ(list->GetOtuInfo(0)->DistFromFirst, 3);  // hidden taxa are counted too
  EXPECT_EQ(list->GetOtuInfo(2)->DistFromFirst, 4);  // case counts as a difference
  EXPECT_EQ(list->GetOtuInfo(3)->DistFromFirst, 1);
  list->SortBySimilarityToFirstOtu();
  EXPECT_EQ(Names(*list), (std::vector<std::string>{"ref", "y", "hidden", "x"}));
}

TEST(OtuInfoTest, GroupSourceSwitchesAndRestores) {
  auto list = MakeList({{"a", "G1"}, {"b", "G2"}});
  list->GetOtuInfo(0)->SetYear(1999);
  list->GetOtuInfo(0)->SetMonth(March);
  list->GetOtuInfo(1)->SetCountry("Chile");
  // The first switch saves the original group names before overwriting them with the attribute.
  list->SetGroupSource(gtiYear);
  EXPECT_TRUE(list->GroupNamesBackedUp);
  EXPECT_EQ(list->GetOtuInfo(0)->GetGpName(), "1999");
  // Unset attributes become text in different ways: a year gives "-1", a month an empty name and a
  // day "0".
  EXPECT_EQ(list->GetOtuInfo(1)->GetGpName(), "-1");
  list->SetGroupSource(gtiMonth);
  EXPECT_EQ(list->GetOtuInfo(0)->GetGpName(), "March");
  EXPECT_EQ(list->GetOtuInfo(1)->GetGpName(), "");
  list->SetGroupSource(gtiDay);
  EXPECT_EQ(list->GetOtuInfo(1)->GetGpName(), "0");
  list->SetGroupSource(gtiCountry);
  EXPECT_EQ(list->GetOtuInfo(1)->GetGpName(), "Chile");
  list->SetGroupSource(gtiNone);
  EXPECT_EQ(list->GetOtuInfo(0)->GetGpName(), "");
  // This source restores the saved names. They survive all the switches above, including gtiNone,
  // which blanks the current names.
  list->SetGroupSource(gtiRsv);
  EXPECT_EQ(list->GetOtuInfo(0)->GetGpName(), "G1");
  EXPECT_EQ(list->GetOtuInfo(1)->GetGpName(), "G2");
}

TEST(OtuInfoTest, SizingAndIndexErrors) {
  TAllOtuInfo list;
  list.SetNoOfOtus(2);
  try {
    // A sized list refuses another count and keeps its 2 slots, which start out null.
    list.SetNoOfOtus(3);
    FAIL();
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "Memory error in TAllOtuInfo.SetNoOfOtus");
  }
  EXPECT_EQ(list.NoOfOtus, 2);
  EXPECT_EQ(list.GetOtuInfo(1), nullptr);
  try {
    list.GetOtuInfo(2);
    FAIL();
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "Out of Bounds.");
  }
  EXPECT_THROW(list.GetOtuInfo(-1), EZovaError);
  EXPECT_THROW(list.SetOtuInfo(2, std::make_unique<TOtuInfo>()), EZovaError);
}

TEST(OtuInfoTest, LookupByNameFollowsRenamesMovesAndSorts) {
  auto list = MakeList({{"Beta", ""}, {"alpha", ""}, {"BETA", ""}});
  EXPECT_EQ(list->GetOtuInfoByName("beta"), list->GetOtuInfo(0));
  EXPECT_EQ(list->GetOtuInfoByName("nothing"), nullptr);
  // The order is now alpha, BETA, Beta. Lookup ignores case and returns the first match in list
  // order, so any cached index has to follow moves, sorts and renames made directly on a record.
  list->Move(0, 2);  // the other "beta" is now first
  EXPECT_EQ(list->GetOtuInfoByName("beta")->GetName(), "BETA");
  list->GetOtuInfo(0)->SetName("gamma");  // was "alpha"
  EXPECT_EQ(list->GetOtuInfoByName("Gamma"), list->GetOtuInfo(0));
  EXPECT_EQ(list->GetOtuInfoByName("alpha"), nullptr);
  list->SortByTaxaNameDes();
  EXPECT_EQ(list->IndexOfName("GAMMA"), 0);
  // The result is a position, not an Id: the record with Id 1, once "alpha", is now "gamma" and
  // sorted to the front.
  EXPECT_EQ(list->FindById(1), 0);
  EXPECT_EQ(list->FindById(7), -1);
}

TEST(OtuInfoTest, SelectionOutgroupAndDisplayList) {
  auto list = MakeList({{"a", ""}, {"b", ""}, {"c", ""}, {"d", ""}});
  list->GetOtuInfo(1)->IsUsed = false;
  list->GetOtuInfo(2)->IsHidden = true;
  list->GetOtuInfo(3)->IsOutgroupMember = true;
  // Hidden taxa count as selected here, while ConstructSelTaxaList leaves them out: a, c and d
  // give 3, but only rows 0 and 3 are listed.
  EXPECT_EQ(list->GetNoOfSelOtus(), 3);
  TLongintList rows;
  EXPECT_EQ(list->ConstructSelTaxaList(&rows), 2);
  EXPECT_EQ(rows.ToArray(), (std::vector<int32_t>{0, 3}));
  EXPECT_EQ(list->ConstructSelTaxaList(nullptr), 0);
  EXPECT_TRUE(list->OutgroupIsDefinedAndIsActive());
  list->GetOtuInfo(3)->IsUsed = false;
  EXPECT_TRUE(list->OutgroupIsDefined());
  EXPECT_FALSE(list->OutgroupIsDefinedAndIsActive());
  list->HideUnselected();
  EXPECT_TRUE(list->GetOtuInfo(1)->IsHidden);
  // HideUnselected sets the flag both ways, so the used taxon that was hidden before becomes
  // visible.
  EXPECT_FALSE(list->GetOtuInfo(2)->IsHidden);
  list->UnhideAll();
  EXPECT_FALSE(list->GetOtuInfo(1)->IsHidden);
}

TEST(OtuInfoTest, AttributePresenceInOnePass) {
  auto list = MakeList({{"a", ""}, {"b", "G"}});
  list->GetOtuInfo(0)->SetCity("Oslo");
  list->GetOtuInfo(1)->SetYear(2000);
  list->GetOtuInfo(1)->SetMonth(May);
  list->GetOtuInfo(1)->SetDay(3);
  // The flags start uninitialised, so the call has to set all ten, including those that are false.
  bool gp, sp, pop, cont, country, city, time, month, day, year;
  list->GetHasGeoInfoAllAtOnce(gp, sp, pop, cont, country, city, time, month, day, year);
  EXPECT_TRUE(gp && city && time && month && day && year);
  EXPECT_FALSE(sp || pop || cont || country);
  EXPECT_EQ(gp, list->HasGroupNames());
  // The time flag is true although only year, month and day were set.
  EXPECT_EQ(time, list->HasTime());
  EXPECT_FALSE(list->AllOtusHaveDateInfo());
  TAllOtuInfo empty;
  // With no taxa there is none without a date, so the answer is true.
  EXPECT_TRUE(empty.AllOtusHaveDateInfo());
  EXPECT_FALSE(empty.HasYear());
}

TEST(OtuInfoTest, TipDates) {
  auto list = MakeList({{"a", ""}, {"b", ""}});
  TTipDate da{"a", 2010, 2, 28, 0.0};
  TTipDate wrong{"c", 2011, 1, 1, 0.0};
  try {
    list->AssignTipDates({&da});
    FAIL();
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "expected 2 tip dates but got 1");
  }
  EXPECT_EQ(list->GetOtuInfo(0)->GetYear(), -1);  // nothing changed before the error

  // A null entry counts towards the expected number but leaves its taxon unchanged.
  list->AssignTipDates({&da, nullptr});
  EXPECT_EQ(list->GetOtuInfo(0)->GetYear(), 2010);
  EXPECT_EQ(list->GetOtuInfo(0)->GetMonth(), February);
  EXPECT_EQ(list->GetOtuInfo(0)->GetDay(), 28);
  EXPECT_EQ(list->GetOtuInfo(1)->GetYear(), -1);
  try {
    // Dates are matched by position and the name is only checked: slot 1 holds "b", so a date for
    // "c" is refused.
    list->AssignTipDates({&da, &wrong});
    FAIL();
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "invalid tip date name: expected b but got c");
  }

  TAllOtuInfo empty;
  // An empty list returns before the count check, so three dates for no taxa raise no error.
  empty.AssignTipDates({&da, &wrong, nullptr});  // nothing to do
}

TEST(OtuInfoTest, TimeStampOrder) {
  TOtuInfo a, b;
  a.SetName("a");
  b.SetName("b");
  EXPECT_LT(CompareOtuByTimeStamp(&a, &b), 0);  // no dates: by name
  b.SetYear(1990);
  EXPECT_LT(CompareOtuByTimeStamp(&a, &b), 0);  // a missing year comes first
  a.SetYear(1990);
  a.SetMonth(May);
  // Years are equal now, so the month decides, and b without a month comes first. The same holds
  // for the day below, where a has none.
  EXPECT_GT(CompareOtuByTimeStamp(&a, &b), 0);
  b.SetMonth(May);
  b.SetDay(2);
  EXPECT_LT(CompareOtuByTimeStamp(&a, &b), 0);
}

TEST(OtuInfoTest, AssignCopiesReferencesNotSortKey) {
  TOtuInfo src;
  char data[] = "ACGT";
  src.Id = 4;
  src.SetName("n");
  src.IsUsed = true;
  src.SetSequence(data);
  src.DistFromFirst = 9;
  src.SetSpName("sp");
  TOtuInfo dst;
  dst.Assign(src);
  EXPECT_EQ(dst.Id, 4);
  EXPECT_EQ(dst.GetName(), "n");
  // The pointers are equal, so the sequence is shared and not copied. The geographic record, in
  // contrast, is a separate object with the same values.
  EXPECT_EQ(dst.GetSequence(), data);
  EXPECT_EQ(dst.GetSpName(), "sp");
  EXPECT_EQ(dst.DistFromFirst, 0);
  EXPECT_NE(dst.GeographicalInfo.get(), src.GeographicalInfo.get());
}

TEST(OtuInfoTest, TaxaGpsDlgOrderComesFromTheExplorer) {
  struct TOrder : TSeqDataExplorerState {
    // Ids 0, 1 and 2 give 10, 9 and 8, so an ascending sort on this value reverses the list.
    int32_t GetTaxaGpsDlgOrder(int32_t Id) const override { return 10 - Id; }
  } order;
  auto list = MakeList({{"a", ""}, {"b", ""}, {"c", ""}});
  VS_SeqDataExplorer = &order;
  list->SortByTaxaGpsDlg();
  // The global points to a local object and must be cleared before that object goes out of scope,
  // or later tests would see a dangling pointer.
  VS_SeqDataExplorer = nullptr;
  EXPECT_EQ(Names(*list), (std::vector<std::string>{"c", "b", "a"}));
}

}  // namespace
}  // namespace zova

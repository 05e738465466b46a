/*
 * Tests the list that owns model records through unique pointers: adding moves a record in, while
 * Extract and SetItems hand one back to the caller. Assign copies the records instead, so two
 * lists never share one. The tests use made-up names and scores, as no model or alignment is
 * needed.
 */
#include "mlanalysis/model_info_list.h"

#include <gtest/gtest.h>

#include "common/errors.h"

namespace zova {
namespace {

std::unique_ptr<TModelInfo> Info(const std::string& Name, const std::string& FullName, double BIC = 0) {
  auto info = std::make_unique<TModelInfo>();
  info->ModelName = Name;
  info->FullName = FullName;
  info->BIC = BIC;
  return info;
}

// The caps equal the lengths of the standard candidate lists, 24 for nucleotides and 64 for
// proteins. The record is added before the error is raised, so the list ends with one more than
// the cap.
TEST(ModelInfoList, CapOfDataTypeRaisesPastTheLastAllowedIndexAndKeepsTheRecord) {
  struct Case {
    bool IsAminoAcid;
    int32_t Cap;
  };
  for (const Case c : {Case{false, 24}, Case{true, 64}}) {
    TModelInfoList list;
    for (int32_t i = 0; i < c.Cap; ++i) EXPECT_EQ(list.AddByDataType(Info("M", "Model"), c.IsAminoAcid), i);
    try {
      list.AddByDataType(Info("X", "Extra"), c.IsAminoAcid);
      FAIL() << "no error past the cap";
    } catch (const EZovaError& e) {
      // The text is compared exactly, including its trailing space, and gives the cap rather than
      // the new count.
      EXPECT_EQ(std::string(e.what()), "TModelInfoList has more models (" + std::to_string(c.Cap) +
                                           ") than allowed when using amino acid data is " +
                                           (c.IsAminoAcid ? "True" : "False") + " ");
    }
    EXPECT_EQ(list.Count(), c.Cap + 1);
    EXPECT_EQ(list[c.Cap]->ModelName, "X");
  }
}

TEST(ModelInfoList, AssignMakesIndependentCopiesAndEmptySourceEmptiesTarget) {
  TModelInfoList source;
  source.Add(Info("GTR+G", "General Time Reversible model (+G)", 100));
  source[0]->NoOfSites = 77;
  TModelInfoList copy;
  copy.Add(Info("old", "old"));
  copy.Assign(source);
  ASSERT_EQ(copy.Count(), 1);
  EXPECT_NE(copy[0], source[0]);
  EXPECT_EQ(copy[0]->ModelName, "GTR+G");
  EXPECT_EQ(copy[0]->NoOfSites, 77);  // the site counts travel with a fresh copy
  source[0]->BIC = 5;
  // Deleting the source's records shows that the copy holds its own: its BIC stays 100 after the
  // source's was set to 5 and the record destroyed.
  source.DeleteAll();
  EXPECT_DOUBLE_EQ(copy[0]->BIC, 100);

  copy.Assign(TModelInfoList{});
  EXPECT_EQ(copy.Count(), 0);
}

TEST(ModelInfoList, LookUpsByFullAndBaseName) {
  TModelInfoList list;
  EXPECT_EQ(list.ModelNames(), "");
  list.Add(Info("GTR+I", "General Time Reversible model (+I)"));
  EXPECT_EQ(list.ModelNames(), "GTR+I");
  list.Add(Info("GTR", "General Time Reversible model"));
  list.Add(Info("HKY+G", "Hasegawa-Kishino-Yano model (+G)", 1));
  EXPECT_EQ(list.ModelNames(), "GTR+I, GTR, HKY+G");
  EXPECT_EQ(list.GetBaseModel("GTR"), list[0]);
  EXPECT_EQ(list.GetBaseModel("HKY"), list[2]);
  EXPECT_EQ(list.GetBaseModel("JC"), nullptr);
  // Full names decide, whatever the fit.
  EXPECT_TRUE(list.ContainsSameModelInfo(*Info("other", "Hasegawa-Kishino-Yano model (+G)", 42)));
  // The short name matches here, but the full name differs in case, which is enough to make it
  // another model.
  EXPECT_FALSE(list.ContainsSameModelInfo(*Info("HKY+G", "hasegawa-kishino-yano model (+G)")));
}

TEST(ModelInfoList, ExtractHandsRecordsOverAndPackDropsEmptySlots) {
  TModelInfoList list;
  list.Add(Info("A", "A"));
  list.Add(Info("B", "B"));
  list.Add(Info("C", "C"));
  std::unique_ptr<TModelInfo> b = list.Extract(1);
  EXPECT_EQ(b->ModelName, "B");
  EXPECT_EQ(list.ModelNames(), "A, C");
  // Putting null in a slot returns the old record and keeps the slot, which stays empty until Pack
  // removes it.
  std::unique_ptr<TModelInfo> a = list.SetItems(0, nullptr);
  EXPECT_EQ(a->ModelName, "A");
  list.Pack();
  EXPECT_EQ(list.ModelNames(), "C");
  EXPECT_THROW(list.Extract(5), std::out_of_range);

  TModelInfoList sorted;
  for (double bic : {3.0, 1.0, 2.0}) sorted.Add(Info(std::to_string(static_cast<int>(bic)), "x", bic));
  sorted.Sort([](const TModelInfo& x, const TModelInfo& y) { return x.BIC < y.BIC; });
  EXPECT_EQ(sorted.ModelNames(), "1, 2, 3");
}

}  // namespace
}  // namespace zova

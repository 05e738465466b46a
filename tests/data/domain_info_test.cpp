/*
 * Checks the domain and gene records, the marks that tie sites to them, the one-letter site labels
 * and the text search over records. Records are built by MakeDomain and handed to a
 * TAllDomainInfo, which owns them. The raw pointers returned by Add are then placed on site ranges
 * of a TAllSiteDomainMark, so the owner is declared first and outlives the marks. Site numbers
 * passed as integers are 0-based with inclusive ends, while site lists and site ranges in text
 * count from 1. A mark set is sized once before sites are marked by hand.
 */
#include "data/domain_info.h"

#include <gtest/gtest.h>

#include "common/errors.h"
#include "common/string_list.h"

namespace zova {
namespace {

// The caller owns the record until it is moved into Add. Fields without a parameter, such as
// IsCoding, CodonStart and the parent and child links, keep their defaults, and a test that needs
// them sets them afterwards.
std::unique_ptr<TDomainInfo> MakeDomain(const std::string& Name, int32_t From, int32_t To, bool Used = true,
                                        bool Gene = false, const std::string& GeneName = {}) {
  auto d = std::make_unique<TDomainInfo>();
  d->Name = Name;
  d->FromSite = From;
  d->ToSite = To;
  d->IsUsed = Used;
  d->IsGene = Gene;
  d->GeneName = GeneName;
  return d;
}

// Of 20 sites, A takes 0..9 and the unused B takes 15..19, which leaves 10..14 as the 5
// independent sites. Site 12 is independent and so follows UseIndependentSites; site 16 follows
// B's IsUsed. Site 20, one past the end, is simply unused and has no domain, but a negative site
// raises an error.
TEST(SiteDomainMarkTest, RunsIncludedDomainsAndIndependentSites) {
  TAllDomainInfo all;
  TDomainInfo* a = all.Add(MakeDomain("A", 0, 9));
  TDomainInfo* b = all.Add(MakeDomain("B", 15, 19, false));
  TAllSiteDomainMark marks;
  marks.SetNoOfSites(20);
  marks.SetDomainMarks(0, 9, a);
  marks.SetDomainMarks(15, 19, b);
  EXPECT_EQ(marks.GetNoOfDomains(), 2);
  EXPECT_EQ(marks.GetNoOfIncludedDomains(), 1);
  TDomainInfoArray included;
  marks.GetIncludedDomains(included);
  EXPECT_EQ(included, TDomainInfoArray{a});
  EXPECT_EQ(marks.GetIndependentCount(), 5);
  EXPECT_TRUE(marks.GetIsSiteUsed(12));
  EXPECT_FALSE(marks.GetIsSiteUsed(16));
  marks.UseIndependentSites = false;
  EXPECT_FALSE(marks.GetIsSiteUsed(12));
  EXPECT_TRUE(marks.GetIsSiteUsed(3));
  EXPECT_FALSE(marks.GetIsSiteUsed(20));
  EXPECT_EQ(marks.GetDomainMark(20), nullptr);
  try {
    marks.GetIsSiteUsed(-3);
    FAIL();
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "Tried to get DomainInfo for site: -3");
  }
}

// Domains are counted as runs of marked sites, not as records: A on 0..4 and again on 8..9 gives
// 2, with sites 5, 6 and 7 independent. The first GetIndependentCount call matters, as it puts a
// count in the cache that the later marks have to invalidate.
TEST(SiteDomainMarkTest, SplitDomainCountsTwiceAndCachedCountFollowsMarks) {
  TAllDomainInfo all;
  TDomainInfo* a = all.Add(MakeDomain("A", 0, 9));
  TAllSiteDomainMark marks;
  marks.SetNoOfSites(10);
  marks.SetDomainMarks(0, 4, a);
  marks.SetDomainMarks(8, 9, a);
  EXPECT_EQ(marks.GetNoOfDomains(), 2);
  EXPECT_EQ(marks.GetIndependentCount(), 3);
  // Marking more sites must not leave the cached count behind.
  marks.SetDomainMark(5, a);
  EXPECT_EQ(marks.GetIndependentCount(), 2);
  marks.ClearAll();
  EXPECT_EQ(marks.GetIndependentCount(), 10);
}

// A mark set takes its size once. The refused second call must leave the first size of 3 in place.
TEST(SiteDomainMarkTest, SizingTwiceIsRefused) {
  TAllSiteDomainMark marks;
  marks.SetNoOfSites(3);
  try {
    marks.SetNoOfSites(4);
    FAIL();
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "TAllSiteDomainMark");
  }
  EXPECT_EQ(marks.GetNoOfSites(), 3);
}

// LabelledSiteCount follows sites, so replacing A by B on one site keeps it at 1 and a blank takes
// it back to 0. The list of label types only grows here: A and B stay known after their last site
// is blanked, and even after ClearSiteMarks. Asking about a letter that was never set raises an
// error.
TEST(SiteDomainMarkTest, LabelsKeepTheirCountAndTypes) {
  TAllSiteDomainMark marks;
  marks.SetNoOfSites(3);
  EXPECT_EQ(marks.SiteLabelsString(), "___");
  marks.SetSiteMark(1, 'A');
  EXPECT_EQ(marks.LabelledSiteCount, 1);
  marks.SetSiteMark(1, 'B');
  EXPECT_EQ(marks.LabelledSiteCount, 1);
  marks.SetSiteMark(1, ' ');
  EXPECT_EQ(marks.LabelledSiteCount, 0);
  EXPECT_FALSE(marks.HasLabelledSites());
  ASSERT_EQ(marks.GetNoOfSiteLabelTypes(), 2);
  EXPECT_EQ(marks.GetSiteLabelType(0), 'A');
  EXPECT_EQ(marks.GetSiteLabelType(1), 'B');
  EXPECT_TRUE(marks.GetIsSiteMarkTypeUsed('A'));
  EXPECT_THROW(marks.GetIsSiteMarkTypeUsed('Q'), EZovaError);

  marks.SetSiteMark(0, 'A');
  marks.SetSiteMark(2, 'B');
  EXPECT_EQ(marks.SiteLabelsString(), "A_B");
  TStringList only{"B"};
  marks.SetSiteLabelsToInclude(&only);
  // The second argument decides whether the include list is applied: site 0 carries A, which is
  // not in the list, so it is refused with true and accepted with false. An unlabelled site fails
  // this test whatever the list holds.
  EXPECT_FALSE(marks.IsSiteUsedWithLabel(0, true));
  EXPECT_TRUE(marks.IsSiteUsedWithLabel(0, false));
  EXPECT_TRUE(marks.IsSiteUsedWithLabel(2, true));
  EXPECT_FALSE(marks.IsSiteUsedWithLabel(1, true));
  EXPECT_TRUE(marks.IsSiteUsedWithNoLabel(1));
  EXPECT_FALSE(marks.IsSiteUsedWithNoLabel(0));
  marks.UseUnlabeledSites = false;
  EXPECT_FALSE(marks.GetIsSiteUsed(1));
  // GetIsSiteUsed does not consult the include list: site 0 still counts as used although its
  // label A is not included.
  EXPECT_TRUE(marks.GetIsSiteUsed(0));

  marks.ClearSiteMarks();
  EXPECT_EQ(marks.LabelledSiteCount, 0);
  EXPECT_EQ(marks.SiteLabelsString(), "___");
  EXPECT_EQ(marks.GetNoOfSiteLabelTypes(), 2);
}

// Overrides are a second layer of labels over a site's own ones. GetSiteMark gives the override
// first, GetOwnSiteMark the label beneath it, and a site carrying both is counted once.
TEST(SiteDomainMarkTest, LabelOverridesFromASiteList) {
  TAllSiteDomainMark marks;
  marks.SetNoOfSites(10);
  std::string msg;
  EXPECT_FALSE(marks.AddSiteLabelOverrides('#', "1", msg));
  EXPECT_EQ(msg, "site label must be one of A-z a-z 0-9 * + - _");

  msg.clear();
  marks.SetSiteMark(4, 'q');  // site 5 already carries a label of its own
  EXPECT_EQ(marks.LabelledSiteCount, 1);
  // Empty items are skipped and blanks trimmed. The good items 3 and 5 are applied to indexes 2
  // and 4 even though x and 99 make the call return false, so a false result does not mean that
  // nothing changed.
  EXPECT_FALSE(marks.AddSiteLabelOverrides('k', ",,3, 5 ,x,99,", msg));
  EXPECT_EQ(msg, "\nx is not a valid integer\n99 is not a valid site number");
  EXPECT_EQ(marks.GetSiteMark(2), 'k');
  EXPECT_EQ(marks.GetSiteMark(4), 'k');
  EXPECT_TRUE(marks.HasLabelOverride(2));
  EXPECT_EQ(marks.GetOwnSiteMark(4), 'q');
  EXPECT_EQ(marks.LabelledSiteCount, 2);
  // Overrides play no part in the use of a site.
  marks.UseUnlabeledSites = false;
  EXPECT_FALSE(marks.GetIsSiteUsed(2));

  msg.clear();
  // Blanks separate items as well as commas. Site 3 already had an override, so k becomes m
  // without a new count, and site 10 raises the count from 2 to 3.
  EXPECT_TRUE(marks.AddSiteLabelOverrides('m', "3 10", msg));
  EXPECT_EQ(marks.GetSiteMark(2), 'm');
  EXPECT_EQ(marks.LabelledSiteCount, 3);
  EXPECT_FALSE(marks.AddSiteLabelOverrides('m', "0", msg));
}

// CodonStart is the offset from FromSite to the first full codon. With FromSite 10 and CodonStart
// 1 that codon starts at 11, so site 10 is the third base of a codon begun earlier. A domain that
// is not coding gives zov0thBase.
TEST(DomainInfoTest, CodonPositions) {
  TDomainInfo d;
  d.FromSite = 10;
  d.ToSite = 30;
  EXPECT_EQ(d.GetCodonSiteAttr(12), TSiteAttr{zov0thBase});
  d.IsCoding = true;
  d.CodonStart = 1;
  EXPECT_EQ(d.GetCodonSiteAttr(10), TSiteAttr{zov3rdBase});
  EXPECT_EQ(d.GetCodonSiteAttr(11), TSiteAttr{zov1stBase});
  EXPECT_EQ(d.GetCodonSiteAttr(12), TSiteAttr{zov2ndBase});
  d.CodonStart = 2;
  EXPECT_EQ(d.GetCodonSiteAttr(8), TSiteAttr{zov0thBase});
  d.CodonStart = 0;
  EXPECT_EQ(d.GetCodonSiteAttr(9), TSiteAttr{zov3rdBase});
}

// Sites 4..99 are shown as 5 - 100 and CodonStart 2 as 3, while GetNoOfSites counts both ends: 99
// - 4 + 1 = 96. A record without a range says so in its text and gives -1 sites.
TEST(DomainInfoTest, TextForms) {
  auto d = MakeDomain("Kinase", 4, 99);
  d->IsCoding = true;
  d->CodonStart = 2;
  EXPECT_EQ(d->GetInfoString(), "active Coding; CodonStart = 3;");
  EXPECT_EQ(d->GetSiteRangeString(), "(5 - 100)");
  EXPECT_EQ(d->GetFullInfoString(),
            "Domain:  Kinase                          (5 - 100) active Coding; CodonStart = 3;");
  EXPECT_EQ(d->GetNoOfSites(), 96);
  TDomainInfo none;
  EXPECT_EQ(none.GetSiteRangeString(), "(Undefined)");
  EXPECT_EQ(none.GetNoOfSites(), -1);
  none.IsUsed = false;
  EXPECT_EQ(none.GetInfoString(), "inactive ");
}

// Child domains are found by GeneName in the order they were added, without the gene itself, which
// carries the same GeneName. The links in both directions are set by hand here, and the check box
// state and the boundaries are worked out from them.
TEST(DomainInfoTest, GenesChildrenAndCheckBoxes) {
  TAllDomainInfo all;
  TDomainInfo* gene = all.Add(MakeDomain("G", 10, 20, true, true, "G"));
  TDomainInfo* d1 = all.Add(MakeDomain("d1", 5, 12, true, false, "G"));
  TDomainInfo* d2 = all.Add(MakeDomain("d2", 13, 25, true, false, "G"));
  TDomainInfo* d3 = all.Add(MakeDomain("d3", 26, 27, false, false, "G"));
  gene->ChildDomains = all.GetGeneChildDomains("G");
  for (TDomainInfo* d : gene->ChildDomains) d->ParentGene = gene;
  EXPECT_EQ(gene->ChildDomains, (TDomainInfoArray{d1, d2, d3}));
  EXPECT_EQ(gene->CheckBoxState(), cbsPartiallyChecked);
  d3->IsUsed = true;
  EXPECT_EQ(gene->CheckBoxState(), cbsChecked);
  gene->IsUsed = false;
  EXPECT_EQ(gene->CheckBoxState(), cbsUnchecked);
  gene->IsUsed = true;
  all.UnselectAll();
  EXPECT_EQ(d1->CheckBoxState(), cbsUnchecked);
  gene->IsUsed = true;
  // A used gene with no used child shows as unchecked, so the state needs both the gene's own flag
  // and its children's.
  EXPECT_EQ(gene->CheckBoxState(), cbsUnchecked);

  // The range 10..20 widens to the smallest start and largest end of the children, 5 and 27. The
  // children are unselected at this point and still count.
  gene->UpdateGeneBoundaries();
  EXPECT_EQ(gene->FromSite, 5);
  EXPECT_EQ(gene->ToSite, 27);
  EXPECT_TRUE(gene->IsChild(d1));
  EXPECT_TRUE(d1->IsSibling(d2));
  EXPECT_TRUE(d1->IsParent(gene));
  EXPECT_FALSE(gene->IsParent(d1));
  EXPECT_EQ(all.GetGeneByGeneName("G"), gene);
  EXPECT_EQ(all.GetDomainByGeneName("G"), d1);
  EXPECT_EQ(all.GetGeneByGeneName("g"), nullptr);

  TAllDomainInfo copy;
  copy.Assign(all);
  ASSERT_EQ(copy.GetNoOfDomains(), 4);
  EXPECT_EQ(copy[0]->Name, "G");
  // Links are not copied, so the copy holds no pointers to records owned by the source.
  EXPECT_TRUE(copy[0]->ChildDomains.empty());
  EXPECT_EQ(copy[1]->ParentGene, nullptr);

  std::unique_ptr<TDomainInfo> removed;
  // Remove returns the old index and hands the record over to the caller, which keeps d2 valid for
  // the second call; that one no longer finds it and gives -1.
  EXPECT_EQ(all.Remove(d2, removed), 2);
  EXPECT_EQ(removed.get(), d2);
  EXPECT_EQ(all.GetNoOfDomains(), 3);
  EXPECT_EQ(all.Remove(d2, removed), -1);
}

// Domain names are compared without regard to case, so domain-1 takes the number 1. Genes are left
// out of the comparison, and Domain-3 is still free although a gene bears it.
TEST(DomainInfoTest, NamesAndSummaries) {
  TAllDomainInfo all;
  EXPECT_EQ(all.SummaryString(), "0 genes and 0 domains defined");
  all.Add(MakeDomain("domain-1", 0, 1));
  all.Add(MakeDomain("Domain-2", 2, 3));
  all.Add(MakeDomain("Domain-3", 4, 5, true, true));
  EXPECT_EQ(all.NextAvailableDomainName(), "Domain-3");
  EXPECT_TRUE(all.DomainNameIsUsed("DOMAIN-1"));
  EXPECT_FALSE(all.DomainNameIsUsed("Domain-3"));
  EXPECT_EQ(all.SummaryString(), "1 gene and 2 domains defined");
  all.Add(MakeDomain("x", 6, 7, true, true));
  all.Add(MakeDomain("y", 6, 7, true, true));
  EXPECT_EQ(all.SummaryString(), "3 genes and 2 domains defined");
  auto lines = all.FullInfosStringList();
  ASSERT_EQ(lines->Count(), 5);
  EXPECT_EQ((*lines)[2].substr(0, 8), "Gene:   ");

  TAllDomainInfo one;
  one.Add(MakeDomain("g", 0, 1, true, true));
  one.Add(MakeDomain("d", 0, 1));
  EXPECT_EQ(one.SummaryString(), "1 gene and 1 domain defined");
}

// KD matches through its GeneName, not its Name, and the record between the two matches is
// skipped. Walking off the front leaves CurrentIndex at -1 with match number 0; walking off the
// end leaves it at the list size, 3. An empty query matches nothing.
TEST(DomainInfoSearchTest, WalksMatchesBothWays) {
  TAllDomainInfo all;
  TDomainInfo* gene = all.Add(MakeDomain("Kinase", 0, 9, true, true, "Kinase"));
  TDomainInfo* other = all.Add(MakeDomain("Other", 10, 19, true, false, ""));
  TDomainInfo* kd = all.Add(MakeDomain("KD", 0, 4, true, false, "Kinase"));
  TDomainInfoSearch search({gene, other, kd}, "KIN");
  EXPECT_EQ(search.NumMatches, 2);
  EXPECT_EQ(search.FindLast(), kd);
  EXPECT_EQ(search.CurrentMatchNo, 2);
  EXPECT_EQ(search.FindPrevious(), gene);
  EXPECT_EQ(search.CurrentMatchNo, 1);
  EXPECT_EQ(search.FindPrevious(), nullptr);
  EXPECT_EQ(search.CurrentIndex, -1);
  EXPECT_EQ(search.CurrentMatchNo, 0);
  EXPECT_EQ(search.FindFirst(), gene);
  EXPECT_EQ(search.CurrentMatchNo, 1);
  EXPECT_EQ(search.FindNext(), kd);
  EXPECT_EQ(search.CurrentMatchNo, 2);
  EXPECT_EQ(search.FindNext(), nullptr);
  EXPECT_EQ(search.CurrentIndex, 3);
  EXPECT_FALSE(search.IsMatch(1));
  EXPECT_FALSE(search.IsMatch(5));
  search.SetSearchQuery("");
  EXPECT_EQ(search.NumMatches, 0);
  EXPECT_EQ(search.FindFirst(), nullptr);
}

TEST(SiteDomainMarkTest, AssignTakesLabelsAndMatchesRecordsByName) {
  TAllDomainInfo all;
  TDomainInfo* a = all.Add(MakeDomain("A", 0, 1));
  TAllSiteDomainMark src;
  src.SetNoOfSites(4);
  src.SetDomainMarks(0, 1, a);
  src.SetSiteMark(3, 'x');
  src.UseIndependentSites = false;
  TAllDomainInfo copyOfAll;
  copyOfAll.Assign(all);
  TAllSiteDomainMark dst;
  // The marks are translated by name to the records of copyOfAll, which therefore has to be filled
  // first. Pointing at the source's own records would tie dst to the lifetime of another list.
  dst.Assign(src, &copyOfAll);
  EXPECT_EQ(dst.GetDomainMark(0), copyOfAll[0]);
  EXPECT_EQ(dst.GetDomainMark(2), nullptr);
  EXPECT_EQ(dst.GetSiteMark(3), 'x');
  EXPECT_EQ(dst.LabelledSiteCount, 1);
  EXPECT_FALSE(dst.UseIndependentSites);
  EXPECT_EQ(dst.GetNoOfSiteLabelTypes(), 1);
}

}  // namespace
}  // namespace zova

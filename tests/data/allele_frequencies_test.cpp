// Allele frequencies, identical-sequence groups, site labels and domains for
// the comparison sites, and auto-labelling of sites.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/errors.h"
#include "common/string_list.h"
#include "data/allele_frequency.h"
#include "data/input_seq_data.h"
#include "seq_data_builders.h"

namespace zova {
namespace {

using testing_data::MakeSeqDataOf;

std::unique_ptr<TD_InputSeqData> AlleleData(const std::vector<std::string>& Rows, bool Nuc = true) {
  return testing_data::MakeReadySeqData(Rows, Nuc);
}

std::vector<std::string> GroupNamesOf(const TD_InputSeqData& Data) {
  std::vector<std::string> g;
  for (const auto& info : Data.GetOtuInfos()->Items()) g.push_back(info->GetGpName());
  return g;
}

TEST(AlleleFrequency, CountsMajorAndMinorAlleles) {
  TAlleleFrequency f(false, 5, 1, true, false);
  for (char c : std::string("AAAgN")) f.IncrementFrequency(c);
  EXPECT_EQ(f.GetMajorAllele(), 0);  // A
  EXPECT_EQ(f.GetMinorAllele(), 3);  // G before N: both once, the lower code wins
  EXPECT_DOUBLE_EQ(f.MinorAllelePercentFrequency(), 0.2);
  // Minor allele undetermined: frequency 0.
  TAlleleFrequency n(false, 4, 1, true, false);
  for (char c : std::string("AA--")) n.IncrementFrequency(c);
  EXPECT_DOUBLE_EQ(n.MinorAllelePercentFrequency(), 0.0);
  // The reference fixes the major allele; not counting it divides by one fewer.
  TAlleleFrequency r(false, 5, 1, false, true);
  r.SetMajorAlleleFromReferenceSequence('C');
  for (char c : std::string("AAAC")) r.IncrementFrequency(c);
  EXPECT_EQ(r.GetMajorAllele(), 2);
  EXPECT_EQ(r.GetMinorAllele(), 0);
  EXPECT_DOUBLE_EQ(r.MinorAllelePercentFrequency(), 0.75);
}

// Entropies by hand: characters count by their distance codes, so letter
// case, T against U and the kind of unknown character make no difference.
TEST(ShannonEntropy, CountsDistanceCodesNotBytes) {
  const struct {
    const char* Seq;
    bool IsAmino;
    double Bits;
  } cases[] = {
      {"ACGT", false, 2.0},
      {"acgu", false, 2.0},
      {"AC-N?R", false, 1.2516291673878228},  // A, C and four of the other code
      {"AAAA", false, 0.0},
      {"ACDX*BZ", true, 1.6644977792004612},  // three residues and four X
      {"acdefghiklmnpqrstvwy", true, 4.321928094887363},
      {"", false, 0.0},
  };
  for (const auto& c : cases) {
    std::vector<int32_t> sites(std::string(c.Seq).size());
    for (size_t s = 0; s < sites.size(); ++s) sites[s] = static_cast<int32_t>(s);
    EXPECT_NEAR(static_cast<double>(TShannonEntropy(c.Seq, sites, c.IsAmino).Entropy()), c.Bits, 1e-12) << c.Seq;
  }
}

TEST(AlleleFrequencies, ComparisonSitesAreThoseInTheRange) {
  // Site 0 constant, site 1 minor 0.25, site 2 minor 0.5, site 3 mostly N.
  auto data = AlleleData({"AAGN", "AAGN", "ACCN", "AACA"});
  EXPECT_EQ(data->ComputeAlleleFrequencies(false, true, 0.25, 0.5), 2);
  EXPECT_EQ(data->GetAlleleComparisonSites(), (std::vector<int32_t>{1, 2}));
  // Bounds count within 1e-12.
  EXPECT_EQ(data->ComputeAlleleFrequencies(false, true, 0.25 + 1e-13, 0.5 - 1e-13), 2);
  EXPECT_EQ(data->ComputeAlleleFrequencies(false, true, 0.26, 0.49), 0);
  // N as the most frequent residue never makes a comparison site.
  EXPECT_EQ(data->ComputeAlleleFrequencies(false, true, 0.0, 1.0), 3);
  EXPECT_EQ(data->GetAlleleComparisonSites(), (std::vector<int32_t>{0, 1, 2}));
}

TEST(AlleleFrequencies, ReferenceUsedButNotCounted) {
  auto data = AlleleData({"C", "A", "A", "C"});
  ASSERT_EQ(data->ComputeAlleleFrequencies(true, false, 0.0, 1.0), 1);
  const TAlleleFrequency& f = data->GetAlleleFrequencies()[0];
  EXPECT_EQ(f.GetMajorAllele(), 2);  // C, from the reference
  EXPECT_EQ(f.Count(2), 1);          // the reference's own C is not counted
  EXPECT_DOUBLE_EQ(f.MinorAllelePercentFrequency(), 2.0 / 3.0);
}

TEST(AlleleFrequencies, NoSelectedSequenceIsAnError) {
  auto data = AlleleData({"A", "C"});
  for (const auto& info : data->GetOtuInfos()->Items()) info->IsUsed = false;
  try {
    data->ComputeAlleleFrequencies(false, true, 0, 1);
    ADD_FAILURE() << "no error";
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "cannot compute allele frequencies because no sequences are used");
  }
}

TEST(AlleleFrequencies, ReportListsTheComparisonSites) {
  auto data = AlleleData({"AA", "AC", "AC", "AC"});
  auto report = data->GetAlleleFrequenciesAsStringList(true, true, 0.2, 0.8);
  ASSERT_EQ(report->Count(), 6);
  EXPECT_EQ((*report)[0], "Shown below are major and minor allele frequencies for all 1 sites whose minor allele is");
  EXPECT_EQ((*report)[1], "in the specified range (20.0000% to 80.0000%)");
  EXPECT_EQ((*report)[3], "Major alleles are assumed to be the reference sequence (t1) alleles");
  EXPECT_EQ((*report)[5],
            "site=    2  Major=A(25.00%)  Minor=C(75.00%)     A=1          T=0          C=3          G=0          "
            "N=0         ");
}

// The per-site values of the report, from hand counts.
TEST(AlleleFrequency, MajorAndMinorAllelesOfHandCountedSites) {
  // A 5, T 3, C 3, G 0, N 1 over 12 sequences.
  auto site = [](bool UseRefInFrequency, bool FirstIsReference) {
    TAlleleFrequency f(false, 12, 99, UseRefInFrequency, FirstIsReference);
    for (char c : std::string("AAAAATTTCCCN")) f.IncrementFrequency(c);
    return f;
  };
  TAlleleFrequency f = site(true, false);
  EXPECT_EQ(f.GetMajorAllele(), 0);  // A
  EXPECT_EQ(f.GetMinorAllele(), 1);  // T, the first of the two counts of 3
  EXPECT_DOUBLE_EQ(f.MajorAllelePercentFrequency(), 5.0 / 12);
  EXPECT_DOUBLE_EQ(f.MinorAllelePercentFrequency(), 0.25);
  // The reference's C is the major allele; the most frequent one is the minor.
  f.SetMajorAlleleFromReferenceSequence('C');
  EXPECT_EQ(f.GetMajorAllele(), 2);
  EXPECT_EQ(f.GetMinorAllele(), 0);
  EXPECT_DOUBLE_EQ(f.MinorAllelePercentFrequency(), 5.0 / 12);
  TAlleleFrequency notCounted = site(false, true);
  notCounted.SetMajorAlleleFromReferenceSequence('C');
  EXPECT_DOUBLE_EQ(notCounted.MinorAllelePercentFrequency(), 5.0 / 11);

  // Gaps and ambiguities (N) most frequent: no major frequency; the minor is
  // the most frequent real base below, at its true frequency.
  TAlleleFrequency gaps(false, 6, 99, true, false);
  for (char c : std::string("---RAA")) gaps.IncrementFrequency(c);
  EXPECT_EQ(gaps.GetMajorAllele(), gaps.UndeterminedCode());
  EXPECT_DOUBLE_EQ(gaps.MajorAllelePercentFrequency(), 0);
  EXPECT_EQ(gaps.GetMinorAllele(), 0);
  EXPECT_DOUBLE_EQ(gaps.MinorAllelePercentFrequency(), 2.0 / 6);

  // A site split evenly: the second of the tied codes is the minor allele.
  TAlleleFrequency even(false, 4, 99, true, false);
  for (char c : std::string("GGCC")) even.IncrementFrequency(c);
  EXPECT_EQ(even.GetMajorAllele(), 2);
  EXPECT_EQ(even.GetMinorAllele(), 3);
  EXPECT_DOUBLE_EQ(even.MinorAllelePercentFrequency(), 0.5);

  // Only X at an amino-acid site: X both ways, both frequencies 0.
  TAlleleFrequency xs(true, 3, 99, true, false);
  for (char c : std::string("XX?")) xs.IncrementFrequency(c);
  EXPECT_EQ(xs.GetMajorAllele(), 20);
  EXPECT_EQ(xs.GetMinorAllele(), 20);
  EXPECT_DOUBLE_EQ(xs.MajorAllelePercentFrequency(), 0);
  EXPECT_DOUBLE_EQ(xs.MinorAllelePercentFrequency(), 0);
}

TEST(AlleleFrequency, TheSiteFieldWidensWithTheNumberOfSites) {
  struct TCase {
    int32_t Sites;
    std::string Format;
    std::string Start;
  };
  for (const TCase& c : std::vector<TCase>{{999, "site=%5.0n", "site=   12"},
                                           {99999, "site=%7.0n", "site=     12"},
                                           {100000, "site=%8.0n", "site=      12"},
                                           {1000000000, "site=%15.0n", "site=             12"}}) {
    TAlleleFrequency f(false, 2, c.Sites, true, false);
    EXPECT_EQ(f.NumSitesFormatString(), c.Format);
    EXPECT_EQ(f.DeveloperString(12).substr(0, c.Start.size() + 2), c.Start + "  ");
  }
  TAlleleFrequency big(true, 1, 5000, true, false);
  big.IncrementFrequency('W');
  EXPECT_EQ(big.DeveloperString(1234).substr(0, 40), "site= 1,234  Major=W(100.00%)  Minor=X( ");
}

TEST(AlleleFrequencies, IdenticalSequencesAreGrouped) {
  auto data = AlleleData({"AAGT", "AAGT", "ACGT", "AAGT"});
  ASSERT_EQ(data->ComputeAlleleFrequencies(false, true, 0.2, 0.3), 1);
  EXPECT_EQ(data->GroupIdenticalSeqs(0.2, 0.3), 1);
  EXPECT_EQ(GroupNamesOf(*data), (std::vector<std::string>{"Group-1", "Group-1", "", "Group-1"}));

  auto pairs = AlleleData({"AC", "GT", "AC", "TT", "GT", "TT", "AG"});
  pairs->GetOtuInfos()->GetOtuInfo(6)->SetGpName("old");
  pairs->GetOtuInfos()->GetOtuInfo(6)->IsUsed = false;
  ASSERT_EQ(pairs->ComputeAlleleFrequencies(false, true, 0.0, 1.0), 2);
  EXPECT_EQ(pairs->GroupIdenticalSeqs(0.0, 1.0), 3);
  EXPECT_EQ(GroupNamesOf(*pairs),
            (std::vector<std::string>{"Group-1", "Group-2", "Group-1", "Group-3", "Group-2", "Group-3", ""}));
  EXPECT_TRUE(pairs->AreIdentical(0, 2));
  EXPECT_FALSE(pairs->AreIdentical(0, 1));
}

TEST(AlleleFrequencies, TranslatedViewComparesCodonsAndMarksTheirSites) {
  // Rows 0 and 1 differ only at a synonymous third position (CTT/CTC, both L).
  auto data = testing_data::MakeCodingData({"ATGCTTAAA", "ATGCTCAAA", "ATGGTTAAA", "ATGCTTAAG"});
  data->DoTranslation();
  ASSERT_TRUE(data->IsShowingTranslation());
  // Codon 1 (L/V) has a minor allele of 0.25; codon 2 is K in all.
  ASSERT_EQ(data->ComputeAlleleFrequencies(false, true, 0.2, 0.3), 1);
  EXPECT_EQ(data->GetAlleleComparisonSites(), (std::vector<int32_t>{1}));
  EXPECT_TRUE(data->AreIdentical(0, 1));
  EXPECT_FALSE(data->AreIdentical(0, 2));
  EXPECT_EQ(data->GroupIdenticalSeqs(0.2, 0.3), 1);
  EXPECT_EQ(GroupNamesOf(*data), (std::vector<std::string>{"Group-1", "Group-1", "", "Group-1"}));

  data->LabelSitesUsedForMinorAlleleIdentityComparisons('m');
  for (int32_t site = 0; site < 9; ++site)
    EXPECT_EQ(data->GetDomainMarks()->GetOwnSiteMark(site), site >= 3 && site <= 5 ? 'm' : ' ') << site;

  data->AddDomainsToSitesUsedFromMinorAlleleIdentityComparisons();
  const TDomainInfo* added = data->GetAllDomainInfo()->GetDomainInfo(data->GetNoOfDomains() - 1);
  EXPECT_EQ(added->Name, "Domain-1");
  EXPECT_EQ(added->FromSite, 3);
  EXPECT_EQ(added->ToSite, 5);
  EXPECT_TRUE(added->IsCoding);
  EXPECT_EQ(data->GetDomainMarks()->GetDomainMark(4), added);
}

TEST(AlleleFrequencies, UntranslatedDomainsAreOneSiteEach) {
  auto data = AlleleData({"AAC", "AGC", "AGC"});
  ASSERT_EQ(data->ComputeAlleleFrequencies(false, true, 0.1, 0.5), 1);
  data->AddDomainsToSitesUsedFromMinorAlleleIdentityComparisons();
  const TDomainInfo* added = data->GetAllDomainInfo()->GetDomainInfo(data->GetNoOfDomains() - 1);
  EXPECT_EQ(added->FromSite, 1);
  EXPECT_EQ(added->ToSite, 1);
  EXPECT_FALSE(added->IsCoding);
}

TEST(AlleleFrequencies, AutoLabelsByAttribute) {
  auto data = AlleleData({"AACA", "AGCA", "AGCT"});
  data->AutoLabelSites(zovConst);
  EXPECT_EQ(data->GetDomainMarks()->GetOwnSiteMark(0), 'c');
  EXPECT_EQ(data->GetDomainMarks()->GetOwnSiteMark(1), ' ');
  EXPECT_EQ(data->GetDomainMarks()->GetOwnSiteMark(2), 'c');
  data->AutoLabelSites(zovVar);
  EXPECT_EQ(data->GetDomainMarks()->GetOwnSiteMark(1), 'v');
  EXPECT_EQ(data->GetDomainMarks()->GetOwnSiteMark(3), 'v');
  try {
    data->AutoLabelSites(zovGap);
    ADD_FAILURE() << "no error";
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "unexpected site attribute");
  }
  EXPECT_NE(data->SiteAttributesToString(0).find("zovConst "), std::string::npos);
  EXPECT_EQ(data->SiteAttributesToString(99), "");
}

TEST(AlleleFrequencies, TranslatedAutoLabelsMarkWholeCodons) {
  auto data = testing_data::MakeCodingData({"ATGCTTAAA", "ATGGTTAAA", "ATGCTCAAA"});
  data->DoTranslation();
  data->AutoLabelSites(zov4Fold);  // no degeneracy in the translated view
  for (int32_t site = 0; site < 9; ++site) EXPECT_EQ(data->GetDomainMarks()->GetOwnSiteMark(site), ' ');
  data->AutoLabelSites(zovVar);
  std::string marks;
  for (int32_t site = 0; site < 9; ++site) marks += data->GetDomainMarks()->GetOwnSiteMark(site);
  EXPECT_EQ(marks, "   vvv   ");
}

TEST(AlleleFrequencies, MostSparseSequence) {
  auto data = AlleleData({"ACGT", "A--T", "----"});
  std::string name;
  int32_t index = -1, sites = -1;
  EXPECT_FALSE(data->MostSparseSequenceInfo(name, index, sites));
  data->FGapCounts = {0, 2, 4};
  data->GetOtuInfos()->GetOtuInfo(2)->IsUsed = false;
  ASSERT_TRUE(data->MostSparseSequenceInfo(name, index, sites));
  EXPECT_EQ(name, "t2");
  EXPECT_EQ(index, 1);
  EXPECT_EQ(sites, 2);
}

}  // namespace
}  // namespace zova

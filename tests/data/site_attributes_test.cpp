#include <gtest/gtest.h>

#include "common/errors.h"
#include "data/input_seq_data.h"
#include "data/seq_data_workers.h"
#include "platform/recording_dialogs.h"

namespace zova {
namespace {

std::unique_ptr<TD_InputSeqData> MakeData(const std::vector<std::string>& Rows, bool Nuc = true) {
  auto data = TD_InputSeqData::CreateWithoutGUI();
  data->SetIsNuc(Nuc);
  data->SetIsAmino(!Nuc);
  for (size_t i = 0; i < Rows.size(); ++i) data->AddTaxon("t" + std::to_string(i + 1), Rows[i]);
  return data;
}

// One coding domain per range; ranges with the same gene name form one gene.
struct TCodingRange {
  int32_t From, To, CodonStart;
  std::string Gene;
};

void AddCodingRanges(TD_InputSeqData& Data, const std::vector<TCodingRange>& Ranges) {
  Data.SetIsCoding(true);
  auto domains = std::make_unique<TAllDomainInfo>();
  auto marks = std::make_unique<TAllSiteDomainMark>();
  marks->SetNoOfSites(Data.GetNoOfSites());
  int n = 0;
  for (const TCodingRange& r : Ranges) {
    auto d = std::make_unique<TDomainInfo>();
    d->Name = "d" + std::to_string(++n);
    d->GeneName = r.Gene;
    d->IsCoding = true;
    d->CodonStart = r.CodonStart;
    d->FromSite = r.From;
    d->ToSite = r.To;
    marks->SetDomainMarks(r.From, r.To, domains->Add(std::move(d)));
  }
  Data.SetAllDomainInfo(std::move(domains));
  Data.SetDomainMarks(std::move(marks));
}

std::vector<int32_t> SitesWith(const TD_InputSeqData& Data, TSiteAttrType Attr, int32_t NoOfSites) {
  std::vector<int32_t> sites;
  for (int32_t s = 0; s < NoOfSites; ++s)
    if (Data.HasAttribute(s, Attr)) sites.push_back(s);
  return sites;
}

class SiteAttributesTest : public ::testing::Test {
 protected:
  void SetUp() override { FPrevious = SetDataHost(&Host); }
  void TearDown() override { SetDataHost(FPrevious); }
  TDefaultDataHost Host;
  TScopedRecordingDialogs Dialogs;

 private:
  IDataHost* FPrevious = nullptr;
};

// Columns, one per site, of taxa t1..t4; t5 is not selected:
//   0: A A A C   1: A A C C   2: A C ? ?   3: A A - ?
//   4: A - ? ?   5: A ? ? ?   6: a A u T   7: A A A A (t5: G)
const std::vector<std::string> ClassRows = {"AAAAAAaA", "AACA-?AA", "AC?-??uA", "CC????TA", "GGGGGGGG"};

TEST_F(SiteAttributesTest, NucleotideClassesByHand) {
  auto data = MakeData(ClassRows);
  data->GetOtuInfos()->GetOtuInfo(4)->IsUsed = false;
  data->Initialize();
  data->UpdateSiteAttrArray(true);
  EXPECT_EQ(SitesWith(*data, zovNucVar, 8), (std::vector<int32_t>{0, 1, 2, 6}));
  EXPECT_EQ(SitesWith(*data, zovNucSingleton, 8), (std::vector<int32_t>{0}));
  EXPECT_EQ(SitesWith(*data, zovNucParsimInfo, 8), (std::vector<int32_t>{1, 6}));
  EXPECT_EQ(SitesWith(*data, zovNucConst, 8), (std::vector<int32_t>{3, 7}));
  EXPECT_EQ(SitesWith(*data, zovNucGap, 8), (std::vector<int32_t>{3, 4}));
  EXPECT_EQ(SitesWith(*data, zovNucMissing, 8), (std::vector<int32_t>{2, 3, 4, 5}));
  // Every site is in use, so the summary members copy the nucleotide ones.
  EXPECT_EQ(SitesWith(*data, zovVar, 8), SitesWith(*data, zovNucVar, 8));
  EXPECT_EQ(SitesWith(*data, zovGap, 8), SitesWith(*data, zovNucGap, 8));
  EXPECT_EQ(SitesWith(*data, zov0thBase, 8).size(), 8u);
  EXPECT_EQ(data->GetNoOfSitesUsed(), 8);
  EXPECT_EQ(data->GetAttrCount(zovVar), 4);
  EXPECT_EQ(data->GetAttrCount(zovParsimInfo), 2);
  EXPECT_EQ(data->GetAttrCount(zovSingleton), 1);
  EXPECT_EQ(data->GetAttrCount(zovConst), 2);
  EXPECT_TRUE(data->GetJobsPending().Empty() || !data->GetJobsPending().Contains(svUpdateNucVar));
}

TEST_F(SiteAttributesTest, UnusedSitesGetNoSummary) {
  auto data = MakeData({"AC", "CC", "GC"});
  auto marks = std::make_unique<TAllSiteDomainMark>();
  marks->SetNoOfSites(2);
  marks->SetSiteMark(1, 'x');
  marks->UseUnlabeledSites = false;
  data->SetDomainMarks(std::move(marks));
  data->Initialize();
  data->UpdateSiteAttrArray(true);
  EXPECT_TRUE(data->HasAttribute(0, zovNucVar));
  EXPECT_FALSE(data->HasAttribute(0, zovVar));
  EXPECT_TRUE(data->HasAttribute(1, zovConst));
  EXPECT_EQ(data->GetNoOfSitesUsed(), 1);
}

// A count cached for the highlighted attribute used to keep the class pass
// from running again, so a new selection of taxa left stale attributes and
// counts behind. Whenever a pass runs, the counts are taken again.
TEST_F(SiteAttributesTest, CachedCountsFollowChangedSelections) {
  auto data = MakeData(ClassRows);
  data->GetOtuInfos()->GetOtuInfo(4)->IsUsed = false;
  data->Initialize();
  data->ViewState().CurAttrDisp = zovVar;
  data->UpdateSiteAttrArray(false);
  ASSERT_TRUE(data->GetComputedAttrCounts().Contains(zovVar));
  EXPECT_EQ(data->GetAttrCount(zovVar), 4);

  // The caller sets the jobs but forgets to empty the count cache.
  data->GetOtuInfos()->GetOtuInfo(4)->IsUsed = true;
  data->AddJobsPending(TToJobsPending{svUpdateNucVar, svUpdateBasicCounts});
  data->UpdateSiteAttrArray(false);
  EXPECT_EQ(SitesWith(*data, zovVar, 8).size(), 8u);
  EXPECT_EQ(data->GetAttrCount(zovVar), 8);

  // Switching the highlight counts the new attribute from current attributes.
  data->ViewState().CurAttrDisp = zovConst;
  data->UpdateSiteAttrArray(false);
  EXPECT_EQ(data->GetAttrCount(zovConst), 0);

  data->GetOtuInfos()->GetOtuInfo(4)->IsUsed = false;
  data->TaxaSelectionChanged();
  data->UpdateSiteAttrArray(false);
  EXPECT_EQ(data->GetAttrCount(zovConst), 2);
}

TEST_F(SiteAttributesTest, CountsFollowTheViewSwitch) {
  // Codon 0 (sites 0-2) is constant at the amino-acid level (CTT and CTC are
  // both Leu) while site 2 varies; codon 1 differs in both views.
  auto data = MakeData({"CTTATG", "CTCATG", "CTCTTG"});
  AddCodingRanges(*data, {{0, 5, 0, "g"}});
  data->Initialize();
  data->ViewState().CurAttrDisp = zovVar;
  data->UpdateSiteAttrArray(false);
  EXPECT_EQ(data->GetAttrCount(zovVar), 2);  // sites 2 and 3
  ASSERT_TRUE(data->DoTranslation());
  data->UpdateSiteAttrArray(false);
  EXPECT_EQ(data->GetAttrCount(zovVar), 1);  // codon 1 only
  EXPECT_TRUE(data->HasAttribute(0, zovAminoConst));
  EXPECT_TRUE(data->HasAttribute(1, zovAminoVar));
  data->DoUntranslation();
  data->UpdateSiteAttrArray(false);
  EXPECT_EQ(data->GetAttrCount(zovVar), 2);
}

TEST_F(SiteAttributesTest, AminoAcidClassesOfProteinData) {
  auto data = MakeData({"MKB-", "MRW?", "MRWX", "mKW?"}, false);
  data->Initialize();
  data->UpdateSiteAttrArray(true);
  EXPECT_TRUE(data->HasAttribute(0, zovAminoConst));
  EXPECT_TRUE(data->HasAttribute(1, zovAminoParsimInfo));
  EXPECT_TRUE(data->HasAttribute(2, zovAminoConst));  // B is no standard residue
  EXPECT_TRUE(data->HasAttribute(2, zovAminoMissing));
  EXPECT_TRUE(data->HasAttribute(3, zovAminoGap));
  EXPECT_TRUE(data->HasAttribute(3, zovAminoMissing));
  EXPECT_EQ(data->GetAttrCount(zovConst), 2);
  EXPECT_EQ(data->GetAttrCount(zovParsimInfo), 1);
  EXPECT_EQ(SitesWith(*data, zov0thBase, 4).size(), 4u);
}

TEST_F(SiteAttributesTest, CodonsAcrossIntronsButNotAcrossGenes) {
  // Sites 0-1 first and second positions, site 2 non-coding, site 3 a third
  // position (codon start 1 in its own range).
  struct TCase {
    std::string Gene1, Gene2;
    int32_t Codons;
  };
  for (const TCase& c : {TCase{"G", "G", 1}, TCase{"G", "H", 0}, TCase{"", "", 0}}) {
    auto data = MakeData({"ATxG"});
    AddCodingRanges(*data, {{0, 1, 0, c.Gene1}, {3, 3, 1, c.Gene2}});
    data->Initialize();
    EXPECT_TRUE(data->HasAttribute(0, zov1stBase));
    EXPECT_TRUE(data->HasAttribute(1, zov2ndBase));
    EXPECT_TRUE(data->HasAttribute(2, zov0thBase));
    EXPECT_TRUE(data->HasAttribute(3, zov3rdBase));
    data->AddJobsPending(TToJobsPending{svUpdateCodonStarts});
    data->UpdateAACodonStarts();
    ASSERT_EQ(data->GetCodonPos1()->Count(), c.Codons) << c.Gene1 << "/" << c.Gene2;
    if (c.Codons == 1) {
      EXPECT_EQ(data->GetCodonPos2()->Get(0), 1);
      EXPECT_EQ(data->GetCodonPos3()->Get(0), 3);
      ASSERT_TRUE(data->DoTranslation());
      EXPECT_EQ(std::string(data->GetSequence(0)), "M");
    }
  }
}

TEST_F(SiteAttributesTest, DegeneracyNeedsAllTaxaToAgree) {
  // Codon 0: CTT (Leu) and TTT (Phe): first and second positions 0-fold in
  // both, third 4-fold against 2-fold. Codon 1: CTT and ambiguous: 4-fold.
  // Codon 2: only ambiguous codons: no class.
  auto data = MakeData({"CTTCTTNNN", "TTTCTN-TT"});
  AddCodingRanges(*data, {{0, 8, 0, "g"}});
  data->Initialize();
  data->UpdateSiteAttrArray(true);
  EXPECT_EQ(SitesWith(*data, zovCod0Fold, 9), (std::vector<int32_t>{0, 1, 3, 4}));
  EXPECT_EQ(SitesWith(*data, zovCod4Fold, 9), (std::vector<int32_t>{5}));
  EXPECT_TRUE(SitesWith(*data, zovCod2Fold, 9).empty());
  EXPECT_EQ(SitesWith(*data, zov0Fold, 9), (std::vector<int32_t>{0, 1, 3, 4}));
  EXPECT_EQ(data->GetAttrCount(zov4Fold), 1);
  EXPECT_EQ(data->GetNoOfCodonSitesUsed(), 9);

  auto two = MakeData({"TTT", "TTC"});
  AddCodingRanges(*two, {{0, 2, 0, "g"}});
  two->Initialize();
  two->UpdateSiteAttrArray(true);
  EXPECT_TRUE(two->HasAttribute(2, zovCod2Fold));
}

TEST_F(SiteAttributesTest, CoverageThresholds) {
  // Ten taxa; site 0 lacks a base in two of them, site 1 in three, site 2 in none.
  std::vector<std::string> rows(10, "AAA");
  rows[0] = "??A";
  rows[1] = "N-A";
  rows[2] = "A?A";
  auto data = MakeData(rows);
  data->Initialize();
  data->ViewState().CurAttrDisp = zovCoverage;
  data->ViewState().CoveragePercent = 80;
  data->UpdateSiteAttrArray(false);
  EXPECT_EQ(SitesWith(*data, zovCoverage, 3), (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(data->GetAttrCount(zovCoverage), 2);

  data->ViewState().CoveragePercent = 0;  // read as 100
  data->AddJobsPending(TToJobsPending{svUpdateSpecial});
  data->UpdateSiteAttrArray(false);
  EXPECT_EQ(data->ViewState().CoveragePercent, 100);
  EXPECT_EQ(SitesWith(*data, zovCoverage, 3), (std::vector<int32_t>{2}));
  EXPECT_EQ(data->GetAttrCount(zovCoverage), 1);
}

// The explorer shows the active set. A set closed or replaced while a worker
// reads it is brought up to date on the main thread with the view its
// readers were launched with: not with the view of the explorer over the set
// that replaced it, which it leaves as it was.
TEST_F(SiteAttributesTest, ASetReadWhileReplacedKeepsItsReadersView) {
  std::vector<std::string> rows(10, "AAA");
  rows[0] = "??A";
  rows[1] = "N-A";
  rows[2] = "A?A";
  TSeqDataExplorerState shown;
  shown.CurAttrDisp = zovCoverage;
  shown.CoveragePercent = 80;
  VS_SeqDataExplorer = &shown;
  std::unique_ptr<TD_InputSeqData> owned = MakeData(rows);
  TD_InputSeqData& data = *owned;
  data.Initialize();
  SetActiveSeqData(std::move(owned));
  TSeqDataReader reader = TSeqDataReader::OfActiveSet();
  // Another file opens; its explorer highlights coverage at 100% (0 is read as 100).
  TSeqDataExplorerState other;
  other.CurAttrDisp = zovCoverage;
  other.CoveragePercent = 0;
  VS_SeqDataExplorer = &other;
  SetActiveSeqData(MakeData({"AC", "AC"}));
  data.AddJobsPending(TToJobsPending{svUpdateSpecial});
  data.UpdateSiteAttrArray(false);
  // 80%: a site may lack a base in 2 of the 10 taxa.
  EXPECT_EQ(SitesWith(data, zovCoverage, 3), (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(other.CoveragePercent, 0);
  reader.Release();
  FreeActiveSeqData();
  VS_SeqDataExplorer = nullptr;
}

TEST_F(SiteAttributesTest, CpGMarksBothSitesOfThePair) {
  auto data = MakeData({"ACGTCA", "TCGTCA", "ACGACA"});
  data->Initialize();
  // The job waits while neither coverage nor CpG is on show.
  data->UpdateSiteAttrArray(true);
  EXPECT_TRUE(data->GetJobsPending().Contains(svUpdateSpecial));
  data->ViewState().CurAttrDisp = zovCpG;
  data->ViewState().CoveragePercent = 100;
  data->UpdateSiteAttrArray(false);
  // CG at 1-2 in all taxa; CA at 4-5 in all taxa; TC at 3 is no pair.
  EXPECT_EQ(SitesWith(*data, zovCpG, 6), (std::vector<int32_t>{1, 2, 4, 5}));
  EXPECT_EQ(data->GetAttrCount(zovCpG), 4);
}

TEST_F(SiteAttributesTest, HighlightedLabelsRefreshOnlyLabels) {
  auto data = MakeData({"ACGT", "ACGA"});
  data->Initialize();
  data->GetDomainMarks()->SetSiteMark(1, 'k');
  std::string msg;
  ASSERT_TRUE(data->GetDomainMarks()->AddSiteLabelOverrides('z', "4", msg));
  data->ViewState().CurAttrDisp = zovLabelled;
  data->UpdateSiteAttrArray(false);
  EXPECT_EQ(SitesWith(*data, zovLabelled, 4), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(SitesWith(*data, zovNucLabelled, 4), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(data->GetAttrCount(zovLabelled), 2);
  EXPECT_TRUE(data->GetJobsPending().Contains(svUpdateNucVar));
  EXPECT_FALSE(data->HasAttribute(3, zovNucVar));
}

// A stopped class pass used to leave its job done with half-written
// attributes; it now stays due and runs in full next time.
TEST_F(SiteAttributesTest, StoppedPassRunsAgain) {
  std::vector<std::string> rows(300, std::string(200, 'A'));
  rows[7] = std::string(200, 'C');
  auto data = MakeData(rows);
  data->Initialize();
  struct TStopAtHalf : IRuntimeProgress {
    void SetProgress(int32_t) override {}
    void UpdateRunStatusInfo(const std::string&, const std::string&) override {}
    bool ProgressAndStatusCheckCancel(int32_t Percent, const std::string&, const std::string&) override {
      return Percent >= 50;
    }
    void Show() override {}
    void Hide() override {}
  } stopAtHalf;
  data->SetProgress(&stopAtHalf);
  EXPECT_THROW(data->UpdateSiteAttrArray(true), EAbort);
  EXPECT_TRUE(data->GetJobsPending().Contains(svUpdateNucVar));
  data->SetProgress(nullptr);
  data->UpdateSiteAttrArray(true);
  EXPECT_FALSE(data->GetJobsPending().Contains(svUpdateNucVar));
  EXPECT_EQ(data->GetAttrCount(zovVar), 200);
  EXPECT_EQ(data->GetAttrCount(zovSingleton), 200);
}

TEST_F(SiteAttributesTest, GeneChangesMakeCodonPositionsDue) {
  auto data = MakeData({"ATGAAA", "ATGAAG"});
  AddCodingRanges(*data, {{0, 5, 0, "g"}});
  data->Initialize();
  data->UpdateSiteAttrArray(true);
  EXPECT_TRUE(data->HasAttribute(5, zov3rdBase));
  data->GetAllDomainInfo()->GetDomainInfo(0)->IsCoding = false;
  data->DomainsChanged();
  data->UpdateSiteAttrArray(true);
  EXPECT_TRUE(data->HasAttribute(5, zov0thBase));
  EXPECT_FALSE(data->HasAttribute(5, zov3rdBase));
  EXPECT_FALSE(data->HasAttribute(5, zov2Fold));
  EXPECT_EQ(data->GetNoOfCodonSitesUsed(), 0);
}

}  // namespace
}  // namespace zova

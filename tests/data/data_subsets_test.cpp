/*
 * Exercises the routines that turn sequence data, a list of taxa and a set of options into rows of
 * cells and 1-based site numbers, for distance, parsimony, likelihood, partitioned and
 * codon-selection analysis. Most distance tests go through one helper that copies the result into
 * a plain value, which also lets the real preparation be compared with a slow column-by-column
 * walk. The likelihood tests pass a fake descriptor that the preparation reads and writes, with
 * dialog replies queued beforehand. The data object carries state between calls, such as the
 * stop-conversion flag, the included sites and the converted-stop sites, so several tests run two
 * preparations on the same data.
 */
#include "data/data_subsets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "common/char_codes.h"
#include "common/errors.h"
#include "common/string_list.h"
#include "common/string_utils.h"
#include "data/codons.h"
#include "data/input_seq_data.h"
#include "data/seq_data_builders.h"
#include "platform/analysis_summary_sink.h"
#include "platform/recording_dialogs.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

using namespace testing_data;

TDataSubsetOptions Opts(std::initializer_list<dsoDataSubsetOption> Members) { return TDataSubsetOptions(Members); }

// The length is passed in because the cells may be numeric codes rather than text, so no search
// for a terminator is made. Sites must not exceed the length of the row.
std::string RowText(const TSeqRowList& Rows, int32_t Row, int32_t Sites) {
  return std::string(reinterpret_cast<const char*>(Rows[Row]), static_cast<size_t>(Sites));
}

// Reads byte cells, so it suits narrow rows only; wide parsimony rows are read with WideRow
// instead. An empty list gives an empty vector.
std::vector<std::string> AllRows(const TSeqRowList& Rows, int32_t Sites) {
  std::vector<std::string> result;
  for (int32_t i = 0; i < Rows.Count(); ++i) result.push_back(RowText(Rows, i, Sites));
  return result;
}

// The result of a distance preparation, in one value.
struct TPrepared {
  TIntArray Sites;
  std::vector<std::string> Rows;
  // Both counts start at -1 so that a count the preparation never wrote can be told from a real 0.
  int32_t NoOfTaxa = -1;
  int32_t NoOfSites = -1;
};

// Runs on all taxa of Data and copies the rows out before the local row list goes away. Coverage
// matters only with partial deletion, so most callers leave it at its default.
TPrepared Dist(TD_InputSeqData& Data, TDataSubsetOptions Options, const TStringList* Labels = nullptr,
               const std::string& Scheme = {}, int32_t Coverage = 50) {
  TPrepared p;
  TSeqRowList rows;
  p.Sites =
      PrepareDataForDistAnalysis(Data, Options, rows, AllTaxa(Data), p.NoOfTaxa, p.NoOfSites, Labels, Scheme, Coverage);
  // Must come after the preparation, which sets the NoOfSites used here as the row length.
  p.Rows = AllRows(rows, p.NoOfSites);
  return p;
}

// Keeps calculated values as "Name=Value" strings and messages as plain text, both in the order of
// arrival, so that a test can compare them by index.
class TRecordingSummary : public IAnalysisSummarySink {
 public:
  void AddCalculatedValue(const std::string& Name, const std::string& Value) override {
    Values.push_back(Name + "=" + Value);
  }
  void AddMessage(const std::string& Text) override { Messages.push_back(Text); }
  std::vector<std::string> Values;
  std::vector<std::string> Messages;
};

// Both ways of reporting a percentage feed the same list, so the number and order of the reports
// can be checked together. Show and hide go to a separate list.
class TProgressEventRecorder : public IRuntimeProgress {
 public:
  void SetProgress(int32_t Percent) override { Percents.push_back(Percent); }
  void UpdateRunStatusInfo(const std::string&, const std::string&) override {}
  bool ProgressAndStatusCheckCancel(int32_t Percent, const std::string&, const std::string&) override {
    Percents.push_back(Percent);
    // The answer is the same at each check, so no test run is cancelled through this recorder.
    return false;
  }
  void Show() override { Events.push_back("show"); }
  void Hide() override { Events.push_back("hide"); }
  std::vector<int32_t> Percents;
  std::vector<std::string> Events;
};

// An analysis descriptor as the likelihood preparation sees it.
class TFakeAnalysisInfo : public IDataSubsetAnalysisInfo {
 public:
  TDataSubsetOptions GetSubsetOptions() const override { return Options; }
  const TOtuInfoList& GetUsedOtuInfos() const override { return Used; }
  // Removes only the pointer; the taxon itself stays with the data. Names is not touched here, so
  // whoever calls this must shorten the name list as well. Later indices move down by one, so
  // several deletions have to run from the highest index to the lowest.
  void DeleteUsedOtuInfo(int32_t Index) override { Used.erase(Used.begin() + Index); }
  const TStringList* GetLabelsUsed() const override { return nullptr; }
  std::string GetRecodeScheme() const override { return {}; }
  // Has no effect in these tests, because the descriptor is used with pairwise deletion, where the
  // limit does not depend on coverage.
  int32_t GetSiteCoverage() const override { return -1; }
  TDistTreeDlgOption GetUsrOperation() const override { return Operation; }
  // Returned by reference, so the preparation edits the descriptor's own list in place.
  // GetOtuNames works the same way.
  TStringList& GetSeqStrings() override { return Seqs; }
  int32_t GetNoOfSeqs() const override { return NoOfSeqs; }
  void SetNoOfSeqs(int32_t Value) override { NoOfSeqs = Value; }
  int32_t GetNoOfSites() const override { return NoOfSites; }
  void SetNoOfSites(int32_t Value) override { NoOfSites = Value; }
  TStringList& GetOtuNames() override { return Names; }
  std::string GetUserNewickTree() const override { return Newick; }
  void SetUserNewickTree(const std::string& Value) override { Newick = Value; }
  TTreeList* GetOriTreeList() override { return Trees; }
  IAnalysisSummarySink* GetAnalysisSummary() override { return &Summary; }
  IRuntimeProgress* GetProgress() override { return &Progress; }
  bool GetTransposeData() const override { return Transpose; }
  void SetTaxaRemovedForLackOfData(bool Value) override { Removed = Value; }

  // Every taxon of Data, with its name.
  void UseAllTaxa(const TD_InputSeqData& Data) {
    // Used and Names are kept parallel: entry i of one belongs to entry i of the other. Names is
    // cleared first so that a second call does not append duplicates.
    Used = AllTaxa(Data);
    Names.Clear();
    for (const TOtuInfo* info : Used) Names.Add(info->GetName());
  }

  TDataSubsetOptions Options{dsoUseNuc, dsoPairwiseDeletion};
  TOtuInfoList Used;
  TDistTreeDlgOption Operation = dtdoMLTree;
  TStringList Seqs;
  int32_t NoOfSeqs = 0;
  int32_t NoOfSites = 0;
  TStringList Names;
  std::string Newick;
  // Not owned. A test that needs trees points this at its own local list, and null means that
  // there is no input tree.
  TTreeList* Trees = nullptr;
  TRecordingSummary Summary;
  TProgressEventRecorder Progress;
  bool Transpose = false;
  bool Removed = false;
};

class DataSubsetsTest : public ::testing::Test {
 protected:
  // The framework builds a new fixture for each test, so queued replies and recorded dialogs do
  // not carry over from one test to the next.
  TScopedRecordingDialogs Dialogs;
};

// ---- Site choice and ambiguity limit ----

TEST_F(DataSubsetsTest, AmbiguityLimitFollowsTheDeletionOption) {
  struct TCase {
    TDataSubsetOptions Options;
    int32_t Taxa, Coverage, Expected;
  } cases[] = {
      {Opts({dsoPartialDeletion}), 10, 70, 3},   // c = 7
      {Opts({dsoPartialDeletion}), 10, 0, 9},    // one taxon with data is still required
      {Opts({dsoPartialDeletion}), 10, 100, 0},  // as complete deletion
      {Opts({dsoPartialDeletion}), 7, 50, 3},    // c = ceil(3.5) = 4
      {Opts({dsoPartialDeletion}), 3, 95, 0},    // c = ceil(2.85) = 3
      {Opts({dsoCompleteDeletion}), 10, 70, 0}, {Opts({dsoPairwiseDeletion}), 10, 70, 10},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(GetMaxAmbiguousAllowed(c.Options, c.Taxa, c.Coverage), c.Expected) << c.Taxa << " " << c.Coverage;
}

// The partly ambiguous base R counts just like N, a gap or a question mark. Only the second taxon
// is affected, yet complete deletion removes site 2 from all three rows, leaving the 1-based sites
// 1 and 3.
TEST_F(DataSubsetsTest, CompleteDeletionDropsAnyAmbiguousCharacterPairwiseKeepsIt) {
  for (const char ch : {'N', '-', '?', 'R'}) {
    auto data = MakeSeqDataOf({"ACG", std::string("A") + ch + "G", "ACG"});
    data->Initialize();
    const TPrepared complete = Dist(*data, Opts({dsoUseNuc, dsoCompleteDeletion}));
    EXPECT_EQ(complete.Sites, (TIntArray{1, 3})) << ch;
    EXPECT_EQ(complete.Rows, (std::vector<std::string>{"AG", "AG", "AG"})) << ch;
    const TPrepared pairwise = Dist(*data, Opts({dsoUseNuc, dsoPairwiseDeletion}));
    EXPECT_EQ(pairwise.Sites, (TIntArray{1, 2, 3})) << ch;
    EXPECT_EQ(pairwise.Rows[1], std::string("A") + ch + "G") << ch;
  }
}

TEST_F(DataSubsetsTest, PartialDeletionKeepsSitesWithEnoughData) {
  // Ten taxa; site k has k ambiguous characters.
  std::vector<std::string> rows(10, std::string(6, 'A'));
  // Site k gets a question mark in the first k taxa, which yields columns with exactly 0 to 5
  // ambiguous characters.
  for (int site = 0; site < 6; ++site)
    for (int t = 0; t < site; ++t) rows[static_cast<size_t>(t)][static_cast<size_t>(site)] = '?';
  auto data = MakeSeqDataOf(rows);
  data->Initialize();
  // At 70% the limit is 3 of 10, so the columns with 0, 1, 2 and 3 ambiguous characters pass,
  // which are sites 1 to 4. At 100% only the column without any passes.
  EXPECT_EQ(Dist(*data, Opts({dsoUseNuc, dsoPartialDeletion}), nullptr, {}, 70).Sites, (TIntArray{1, 2, 3, 4}));
  EXPECT_EQ(Dist(*data, Opts({dsoUseNuc, dsoPartialDeletion}), nullptr, {}, 100).Sites, (TIntArray{1}));
}

TEST_F(DataSubsetsTest, LettersAreUpperCasedAndDistanceCodesMapped) {
  auto data = MakeSeqDataOf({"acgtu", "ACGTU"});
  data->Initialize();
  const TPrepared letters = Dist(*data, Opts({dsoUseNuc, dsoPairwiseDeletion}));
  // U is kept as U rather than folded into T, in the letters and in the mapped codes below.
  EXPECT_EQ(letters.Rows, (std::vector<std::string>{"ACGTU", "ACGTU"}));
  const TPrepared codes = Dist(*data, Opts({dsoUseNuc, dsoPairwiseDeletion, dsoDistMap}));
  // Built from a list of characters, so each code becomes one byte of the string whatever its
  // value.
  const std::string expected{char(gdBaseA), char(gdBaseC), char(gdBaseG), char(gdBaseT), char(gdBaseU)};
  EXPECT_EQ(codes.Rows[0], expected);
  EXPECT_EQ(codes.NoOfTaxa, 2);
  // The data object also remembers the sites of the latest preparation, in the same 1-based
  // numbering.
  EXPECT_EQ(data->FIncludedSites, (std::vector<int32_t>{1, 2, 3, 4, 5}));
}

TEST_F(DataSubsetsTest, RowsEndWithAZeroCellAndFollowTheGivenTaxonOrder) {
  auto data = MakeSeqDataOf({"AAAA", "CCCC", "GGGG"});
  data->Initialize();
  // Taxon 2 is listed before taxon 0 and taxon 1 is left out, so the rows show whether the
  // caller's order is followed rather than the order in the data.
  TOtuInfoList taxa = {data->GetOtuInfos()->GetOtuInfo(2), data->GetOtuInfos()->GetOtuInfo(0)};
  TSeqRowList rows;
  int32_t nTaxa = 0, nSites = 0;
  PrepareDataForDistAnalysis(*data, Opts({dsoUseNuc, dsoCompleteDeletion}), rows, taxa, nTaxa, nSites, nullptr, {}, 0);
  ASSERT_EQ(rows.Count(), 2);
  EXPECT_EQ(RowText(rows, 0, 4), "GGGG");
  EXPECT_EQ(RowText(rows, 1, 4), "AAAA");
  // Four sites need five cells: index 4 is the closing zero, which nSites does not count.
  EXPECT_EQ(rows[0][4], 0);
}

TEST_F(DataSubsetsTest, RecodingReplacesLettersBeforeTheAmbiguityTest) {
  auto data = MakeSeqDataOf({"ACGTN", "GTACA"});
  data->Initialize();
  // Purines become A, pyrimidines C; N (in no group) becomes N.
  const TPrepared p = Dist(*data, Opts({dsoUseNuc, dsoPairwiseDeletion, dsoRecodeBases}), nullptr, "(AG|CT)");
  EXPECT_EQ(p.Rows, (std::vector<std::string>{"ACACN", "ACACA"}));
  // Without the option the scheme is ignored.
  EXPECT_EQ(Dist(*data, Opts({dsoUseNuc, dsoPairwiseDeletion}), nullptr, "(AG|CT)").Rows[0], "ACGTN");
}

TEST_F(DataSubsetsTest, CodonPositionsAndNonCodingSitesFollowTheirOptions) {
  // Sites 0-5 coding (two codons), 6-7 independent (non-coding).
  auto data = MakeSeqDataOf({"ATGGCTAA", "ATGGCTAA"});
  // Domain bounds are 0-based and inclusive, while the prepared site lists are 1-based. First and
  // second positions are 0, 1, 3 and 4, reported as 1, 2, 4 and 5. The third positions 2 and 5
  // plus the non-coding 6 and 7 are reported as 3, 6, 7 and 8.
  AddDomains(*data, {{0, 5, true, "gene"}});
  data->Initialize();
  EXPECT_EQ(Dist(*data, Opts({dsoUseNuc, dsoPairwiseDeletion, dsoUse1stPos, dsoUse2ndPos})).Sites,
            (TIntArray{1, 2, 4, 5}));
  EXPECT_EQ(Dist(*data, Opts({dsoUseNuc, dsoPairwiseDeletion, dsoUse3rdPos, dsoUseNonCod})).Sites,
            (TIntArray{3, 6, 7, 8}));
  EXPECT_EQ(GetMaxSitesIncluded(*data, Opts({dsoUseNuc, dsoUse1stPos}), nullptr), 2);
  // With the codon option the unit is a whole codon, so six coding nucleotides count as 2.
  EXPECT_EQ(GetMaxSitesIncluded(*data, Opts({dsoUseCodon}), nullptr), 2);
}

TEST_F(DataSubsetsTest, SiteLabelsChooseSitesOnlyForTheCall) {
  auto data = MakeSeqDataOf({"AAAA", "AAAA"});
  data->Initialize();
  TAllSiteDomainMark* marks = data->GetDomainMarks();
  // Marks are set by 0-based index: sites 1 and 3 of the results carry 'a', site 2 carries 'b' and
  // site 4 has no label.
  marks->SetSiteMark(0, 'a');
  marks->SetSiteMark(1, 'b');
  marks->SetSiteMark(2, 'a');
  TStringList labels{"a"};
  EXPECT_EQ(Dist(*data, Opts({dsoUseNuc, dsoPairwiseDeletion, dsoUseOnlyLabelledSites}), &labels).Sites,
            (TIntArray{1, 3}));
  // Without a label list the labelled-only option does not restrict anything, so even the unmarked
  // site 4 is kept.
  EXPECT_EQ(Dist(*data, Opts({dsoUseNuc, dsoPairwiseDeletion, dsoUseOnlyLabelledSites})).Sites,
            (TIntArray{1, 2, 3, 4}));
  EXPECT_EQ(Dist(*data, Opts({dsoUseNuc, dsoPairwiseDeletion, dsoUseOnlyUnlabelledSites})).Sites, (TIntArray{4}));
  // The label list was taken back.
  EXPECT_FALSE(marks->GetIsSiteMarkTypeUsed('a'));
}

TEST_F(DataSubsetsTest, NothingPassingIsNotAnErrorAndAllocatesNoRows) {
  auto data = MakeSeqDataOf({"ACGT", "ACGT"});
  // The last field marks the domain as not used. It covers all four sites, so no site can pass.
  AddDomains(*data, {{0, 3, false, "d", "", 0, false}});
  data->Initialize();
  const TPrepared p = Dist(*data, Opts({dsoUseNuc, dsoPairwiseDeletion}));
  EXPECT_TRUE(p.Sites.empty());
  EXPECT_TRUE(p.Rows.empty());
  // The taxon count is 0 as well, although two taxa were passed in: with no sites there are no
  // rows.
  EXPECT_EQ(p.NoOfTaxa, 0);
  EXPECT_EQ(p.NoOfSites, 0);
}

TEST_F(DataSubsetsTest, ATaxonWithoutDataFailsWithCode4523AndLeavesNoRows) {
  auto data = MakeSeqDataOf({"ACGT", "ACGT"});
  data->Initialize();
  // A taxon with a name but no sequence. It lives on the stack, and the list holds only its
  // address.
  TOtuInfo bare;
  bare.SetName("bare");
  TOtuInfoList taxa = {data->GetOtuInfos()->GetOtuInfo(0), &bare};
  TSeqRowList rows;
  int32_t nTaxa = 0, nSites = 0;
  try {
    PrepareDataForDistAnalysis(*data, Opts({dsoUseNuc, dsoPairwiseDeletion}), rows, taxa, nTaxa, nSites, nullptr, {},
                               0);
    // Reached only when no exception was thrown; without it a silent success would pass the test.
    FAIL() << "no error";
  } catch (const EZovaError& E) {
    EXPECT_NE(std::string(E.what()).find("bare"), std::string::npos);
  }
  // After the failure the caller's list must not hold the row of the first, valid taxon.
  EXPECT_TRUE(rows.IsEmpty());
}

// ---- Stops ----

// Codons: ATG, then a stop (TAA) in t1 only, then GCT.
std::unique_ptr<TD_InputSeqData> StopData() { return MakeCodingData({"ATGTAAGCT", "ATGTACGCT", "ATGTACGCC"}); }

TEST_F(DataSubsetsTest, CodonColumnsWithStopsAreDroppedUnlessConverted) {
  auto data = StopData();
  const TPrepared amino = Dist(*data, Opts({dsoUseAmino, dsoUseCodon, dsoPairwiseDeletion}));
  // Sites are numbered by codon here, while FIncludedSites lists the nucleotides behind them:
  // codons 1 and 3 become 1, 2, 3 and 7, 8, 9. The stop in t1 alone removes codon 2 from all taxa.
  EXPECT_EQ(amino.Sites, (TIntArray{1, 3}));
  EXPECT_EQ(amino.Rows, (std::vector<std::string>{"MA", "MA", "MA"}));
  EXPECT_EQ(data->FIncludedSites, (std::vector<int32_t>{1, 2, 3, 7, 8, 9}));
  const TPrepared codes = Dist(*data, Opts({dsoUseCodon, dsoPairwiseDeletion}));
  EXPECT_EQ(codes.Sites, (TIntArray{1, 3}));
  EXPECT_EQ(static_cast<uint8_t>(codes.Rows[0][0]), TCodons::MakeCodonBitMap('A', 'T', 'G'));

  // With conversion on, the column stays and only the stop is replaced: TAA in t1 becomes a
  // question mark, while TAC in the other two taxa still reads as Y.
  data->FConvertStopsToMissing = true;
  const TPrepared converted = Dist(*data, Opts({dsoUseAmino, dsoUseCodon, dsoPairwiseDeletion}));
  EXPECT_EQ(converted.Sites, (TIntArray{1, 2, 3}));
  EXPECT_EQ(converted.Rows, (std::vector<std::string>{"M?A", "MYA", "MYA"}));
  EXPECT_EQ(GetStopCodonsSitesConvertedToMissingData(*data), (TIntArray{2}));
  const TPrepared convertedCodes = Dist(*data, Opts({dsoUseCodon, dsoPairwiseDeletion}));
  EXPECT_EQ(static_cast<uint8_t>(convertedCodes.Rows[0][1]), MissingCodonCode);
  // Codon codes record no sites.
  EXPECT_TRUE(GetStopCodonsSitesConvertedToMissingData(*data).empty());
}

TEST_F(DataSubsetsTest, ConvertedStopSitesDescribeOnlyTheLastPreparation) {
  auto data = StopData();
  data->FConvertStopsToMissing = true;
  Dist(*data, Opts({dsoUseAmino, dsoUseCodon, dsoPairwiseDeletion}));
  // The repeated run shows that the record is rebuilt each time; if it were appended to, it would
  // now hold 2 twice.
  Dist(*data, Opts({dsoUseAmino, dsoUseCodon, dsoPairwiseDeletion}));
  EXPECT_EQ(GetStopCodonsSitesConvertedToMissingData(*data), (TIntArray{2}));
  data->FConvertStopsToMissing = false;
  // A run without conversion must also clear the record left by the run before it.
  Dist(*data, Opts({dsoUseAmino, dsoUseCodon, dsoPairwiseDeletion}));
  EXPECT_TRUE(GetStopCodonsSitesConvertedToMissingData(*data).empty());
}

TEST_F(DataSubsetsTest, ProteinStopsAreDroppedOrConvertedBySite) {
  auto data = MakeSeqDataOf({"MK*A", "MKLA"}, false);
  data->Initialize();
  // The asterisk at site 3 of the first protein removes that site for both taxa. With conversion
  // it becomes a question mark before the distance code is looked up, as the third cell below
  // shows.
  EXPECT_EQ(Dist(*data, Opts({dsoUseAmino, dsoPairwiseDeletion})).Sites, (TIntArray{1, 2, 4}));
  data->FConvertStopsToMissing = true;
  const TPrepared p = Dist(*data, Opts({dsoUseAmino, dsoPairwiseDeletion, dsoDistMap}));
  EXPECT_EQ(p.Sites, (TIntArray{1, 2, 3, 4}));
  EXPECT_EQ(static_cast<uint8_t>(p.Rows[0][2]), AminoToDistMap('?'));
  EXPECT_EQ(GetStopCodonsSitesConvertedToMissingData(*data), (TIntArray{3}));
}

// ---- Agreement with a column-by-column walk ----

// The preparation as a plain walk over the columns, one column buffer at a time.
TPrepared ColumnWalk(TD_InputSeqData& Data, TDataSubsetOptions O, const TOtuInfoList& Taxa, const TStringList* Labels,
                     const std::string& Scheme, int32_t Coverage, TIntArray& Stops) {
  // Each column passes through fixed steps: site choice, upper-casing, translation where needed,
  // recoding, ambiguity limit, stops, and finally mapping to codes. The limit is applied before
  // conversion, so a question mark made from a stop is not counted against the column. The site
  // test, the limit and the column functions are the program's own, so a comparison checks how the
  // steps are combined rather than those functions themselves.
  TPrepared p;
  const int32_t n = static_cast<int32_t>(Taxa.size());
  const int32_t a = GetMaxAmbiguousAllowed(O, n, Coverage);
  TArrayAtoZofChar table{};
  const bool recode = O.Contains(dsoRecodeBases) && !Scheme.empty();
  // The last argument is the character for letters in no group: X for amino acids and N for
  // nucleotides.
  if (recode) ConvertStringToRecodeScheme(Scheme, table, O.Contains(dsoUseAmino) ? 'X' : 'N');
  const auto rec = [&](char c) { return recode ? RecodeNucOrAmino(c, table) : c; };
  const auto up = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
  const std::string code = Data.GetCodeTable();
  const bool convert = Data.FConvertStopsToMissing;
  const bool distMap = O.Contains(dsoDistMap);
  p.Rows.assign(Taxa.size(), "");
  std::vector<char> col(Taxa.size());
  std::vector<uint8_t> codes(Taxa.size());
  // The label choice is stored in the data's domain marks, not passed along, so it has to be set
  // before the first site test and taken back at the end. Left in place, it would affect the next
  // preparation on the same data.
  Data.GetDomainMarks()->SetSiteLabelsToInclude(Labels);
  if (O.Contains(dsoUseCodon) && Data.GetIsCoding()) {
    Data.UpdateAACodonStarts();
    // The three position lists are parallel: entry k of each gives one nucleotide of codon k, and
    // the codon is reported as k + 1.
    for (int32_t k = 0; k < Data.GetCodonPos1()->Count(); ++k) {
      const int32_t s1 = Data.GetCodonPos1()->Get(k), s2 = Data.GetCodonPos2()->Get(k),
                    s3 = Data.GetCodonPos3()->Get(k);
      if (!GetIsSiteIncluded(Data, O, Labels, s1, s2, s3)) continue;
      if (O.Contains(dsoUseAmino)) {
        for (int32_t t = 0; t < n; ++t) {
          const char* s = Taxa[t]->GetSequence();
          // Recoding follows translation because the scheme groups amino acids here; applied to
          // the bases, it would change which amino acid results.
          col[t] = rec(up(Data.GetAA(up(s[s1]), up(s[s2]), up(s[s3]))));
        }
        if (CountAmbiguousInAminoCol(col.data(), n) > a) continue;
        if (convert) {
          // Only a column that passed the limit and in which something was replaced is recorded,
          // by its 1-based codon number.
          if (ConvertStopToMissingData(col.data(), n)) Stops.push_back(k + 1);
        } else if (HasStopAminoInAminoCol(col.data(), n)) {
          continue;
        }
        for (int32_t t = 0; t < n; ++t) p.Rows[t] += distMap ? static_cast<char>(AminoToDistMap(col[t])) : col[t];
      } else {
        for (int32_t t = 0; t < n; ++t) {
          const char* s = Taxa[t]->GetSequence();
          // Codon codes are built from the upper-cased bases without recoding, so a scheme has no
          // effect in this mode.
          codes[t] = TCodons::MakeCodonBitMap(up(s[s1]), up(s[s2]), up(s[s3]));
        }
        // Conversion in this branch adds nothing to Stops, which matches the empty record expected
        // for codon codes.
        if (CountAmbiguousInCodonMapCol(codes.data(), n) > a) continue;
        if (convert)
          ConvertCodonMapStopToMissingData(codes.data(), n, code);
        else if (HasStopCodonInCodonMapCol(codes.data(), n, code))
          continue;
        for (int32_t t = 0; t < n; ++t) p.Rows[t] += static_cast<char>(codes[t]);
      }
      p.Sites.push_back(k + 1);
    }
  } else {
    const int32_t N = Data.GetIsNuc() ? Data.GetNoOfNucSites() : Data.GetNoOfSites();
    for (int32_t i = 0; i < N; ++i) {
      if (!GetIsSiteIncluded(Data, O, Labels, i)) continue;
      for (int32_t t = 0; t < n; ++t) col[t] = rec(up(Taxa[t]->GetSequence()[i]));
      if (O.Contains(dsoUseNuc)) {
        if (CountAmbiguousInNucCol(col.data(), n) > a) continue;
        for (int32_t t = 0; t < n; ++t) p.Rows[t] += distMap ? static_cast<char>(NucToDistMap(col[t])) : col[t];
      } else if (O.Contains(dsoUseAmino)) {
        // Also reached for nucleotide data when the amino option is set without the codon option.
        // The letters are then not translated but tested and mapped as if they were amino acids.
        if (CountAmbiguousInAminoCol(col.data(), n) > a) continue;
        if (convert) {
          if (ConvertStopToMissingData(col.data(), n)) Stops.push_back(i + 1);
        } else if (HasStopAminoInAminoCol(col.data(), n)) {
          continue;
        }
        for (int32_t t = 0; t < n; ++t) p.Rows[t] += distMap ? static_cast<char>(AminoToDistMap(col[t])) : col[t];
      } else {
        for (int32_t t = 0; t < n; ++t) p.Rows[t] += col[t];
      }
      p.Sites.push_back(i + 1);
    }
  }
  Data.GetDomainMarks()->SetSiteLabelsToInclude(nullptr);
  p.NoOfSites = static_cast<int32_t>(p.Sites.size());
  // Rows began as one empty string per taxon. They are cleared so that an empty result has no
  // rows, as the real preparation reports it.
  if (p.NoOfSites == 0 && p.Sites.empty()) p.Rows.clear();
  return p;
}

TEST_F(DataSubsetsTest, AgreesWithAColumnByColumnWalkOnRandomData) {
  // The fixed seed repeats the same generator output on each run, so a failing round can be
  // reproduced.
  std::mt19937 rng(20240611);
  // Takes the remainder directly instead of using a standard distribution, whose results may
  // differ between library implementations. Returns 0 to n - 1, so n must be at least 1.
  const auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  for (int round = 0; round < 300; ++round) {
    const int kind = pick(3);  // 0 non-coding DNA, 1 coding DNA, 2 protein
    const bool nuc = kind != 2;
    // ACGT is repeated in the nucleotide alphabet so that most letters are plain bases: only N, R,
    // the gap and the question mark, 4 of 21, are ambiguous. Otherwise nearly all columns would
    // fail the stricter limits.
    const std::string alphabet = nuc ? "ACGTACGTACGTUacgtNR-?" : "ACDEFGHIKLMNPQRSTVWYacdX*-?BZ";
    const int nTaxa = 2 + pick(7);
    const int nSites = 3 + pick(40);
    std::vector<std::string> rows(static_cast<size_t>(nTaxa));
    for (auto& r : rows)
      for (int s = 0; s < nSites; ++s) r += alphabet[static_cast<size_t>(pick(static_cast<int>(alphabet.size())))];
    auto data = MakeSeqDataOf(rows, nuc);
    if (kind == 1) {
      // Lies between 1 and nSites - 1, so both domains hold at least one site: with 10 sites and a
      // split of 4 they cover 0-3 and 4-9. The second domain is switched off in about one round in
      // four.
      const int split = 1 + pick(nSites - 1);
      AddDomains(*data, {{0, split - 1, true, "g1", "", pick(3)},
                         {split, nSites - 1, pick(2) == 0, "g2", "", 0, pick(4) != 0}});
    }
    data->Initialize();
    const bool labelled = pick(3) == 0;
    if (labelled) {
      for (int s = 1; s < nSites; s += 1 + pick(3)) data->GetDomainMarks()->SetSiteMark(s, pick(2) ? 'a' : 'b');
      // Guarantees that label 'a' occurs in the data, since the label list used below names it.
      data->GetDomainMarks()->SetSiteMark(0, 'a');
    }

    TDataSubsetOptions o;
    // Non-coding DNA draws mode 0 or 1, coding DNA 0 to 3 and protein only 1, so the two codon
    // modes occur only with coding data.
    const int mode = nuc ? pick(kind == 1 ? 4 : 2) : 1;
    if (mode == 0) o.Include(dsoUseNuc);
    if (mode == 1) o.Include(dsoUseAmino);
    if (mode == 2) o += Opts({dsoUseAmino, dsoUseCodon});
    if (mode == 3) o.Include(dsoUseCodon);
    // The two draws give each deletion option the same share: one third complete, then half of the
    // rest partial and half pairwise.
    o.Include(pick(3) == 0 ? dsoCompleteDeletion : pick(2) ? dsoPartialDeletion : dsoPairwiseDeletion);
    for (dsoDataSubsetOption m : {dsoUseNonCod, dsoUse1stPos, dsoUse2ndPos, dsoUse3rdPos, dsoDistMap, dsoRecodeBases})
      if (pick(2)) o.Include(m);
    if (pick(4) == 0) o.Include(pick(2) ? dsoUseOnlyLabelledSites : dsoUseOnlyUnlabelledSites);
    TStringList labels{"a"};
    // A label list names labels of the data.
    const TStringList* labelList = labelled && pick(2) ? &labels : nullptr;
    const std::string scheme = mode == 0 ? "(AG|CT)" : "(ACDE|FGHI|KLMN)";
    const int coverage = pick(101);
    data->FConvertStopsToMissing = pick(3) == 0;

    TOtuInfoList taxa = AllTaxa(*data);
    std::shuffle(taxa.begin(), taxa.end(), rng);
    // The size never exceeds the current one, so this only cuts the shuffled list. Preparations
    // thus run on subsets in random order, down to a single taxon.
    taxa.resize(static_cast<size_t>(1 + pick(nTaxa)));

    TIntArray stops;
    // Runs on the same data object before the real preparation, so the two agree only if this walk
    // leaves no label choice behind.
    const TPrepared expected = ColumnWalk(*data, o, taxa, labelList, scheme, coverage, stops);
    TSeqRowList rowList;
    int32_t nT = -1, nS = -1;
    const TIntArray sites = PrepareDataForDistAnalysis(*data, o, rowList, taxa, nT, nS, labelList, scheme, coverage);
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_EQ(sites, expected.Sites);
    ASSERT_EQ(nS, expected.NoOfSites);
    // When no site passes, the preparation reports 0 taxa and no rows, so there is nothing to
    // compare.
    if (!sites.empty()) {
      ASSERT_EQ(AllRows(rowList, nS), expected.Rows);
      EXPECT_EQ(nT, static_cast<int32_t>(taxa.size()));
    }
    EXPECT_EQ(GetStopCodonsSitesConvertedToMissingData(*data), stops);
  }
}

// ---- Parsimony ----

TEST_F(DataSubsetsTest, ParsimonyCountsInformativeSitesAndConstantSteps) {
  // Column 1: A A C C T (informative); column 2: A A A C T (2 steps).
  auto data = MakeSeqDataOf({"AA", "AA", "CA", "CC", "TT"});
  // In column 1 both A and C occur twice, which makes it informative, and it adds nothing to the
  // constant steps. In column 2 only A is repeated; C and T each cost one step, giving the total
  // of 2.
  data->Initialize();
  TSeqRowList rows;
  int32_t nTaxa = 0, nSites = 0, info = -1, constant = -1;
  const TIntArray sites = PrepareDataForParsimAnalysis(*data, Opts({dsoUseNuc, dsoPairwiseDeletion}), rows,
                                                       AllTaxa(*data), nTaxa, nSites, info, constant, nullptr, {}, 0);
  EXPECT_EQ(sites, (TIntArray{1, 2}));
  EXPECT_EQ(info, 1);
  EXPECT_EQ(constant, 2);
  EXPECT_EQ(AllRows(rows, nSites), (std::vector<std::string>{"AA", "AA", "CA", "CC", "TT"}));

  // The same row list is passed again while it still holds letters, so the call has to replace its
  // contents.
  PrepareDataForParsimAnalysis(*data, Opts({dsoUseNuc, dsoPairwiseDeletion, dsoParsimMap}), rows, AllTaxa(*data), nTaxa,
                               nSites, info, constant, nullptr, {}, 0);
  EXPECT_EQ(rows[2][0], pmBaseC);
  EXPECT_EQ(rows[4][1], pmBaseT);
  EXPECT_FALSE(rows.IsWide());
}

TEST_F(DataSubsetsTest, ParsimonyCountsMatchTheColumnTestOnRandomColumns) {
  std::mt19937 rng(7);
  const std::string alphabet = "ACGTUN-?acgtR";
  for (int round = 0; round < 50; ++round) {
    const int nTaxa = 3 + static_cast<int>(rng() % 8);
    const int nSites = 1 + static_cast<int>(rng() % 3000);  // several blocks
    std::vector<std::string> rows(static_cast<size_t>(nTaxa));
    for (auto& r : rows)
      for (int s = 0; s < nSites; ++s) r += alphabet[rng() % alphabet.size()];
    auto data = MakeSeqDataOf(rows);
    data->Initialize();
    int32_t expectedInfo = 0, expectedConst = 0;
    std::vector<char> col(static_cast<size_t>(nTaxa));
    for (int s = 0; s < nSites; ++s) {
      // The generated rows contain lower-case letters, and the preparation upper-cases before
      // counting, so the expected values must do the same.
      for (int t = 0; t < nTaxa; ++t) col[t] = UpperChar(rows[t][s]);
      // Reset for each column and added whether or not the column is informative, so the total
      // covers all columns.
      int32_t steps = 0;
      if (IsNucColParsimInfo(col.data(), nTaxa, steps)) ++expectedInfo;
      expectedConst += steps;
    }
    TSeqRowList out;
    int32_t nT = 0, nS = 0, info = 0, constant = 0;
    PrepareDataForParsimAnalysis(*data, Opts({dsoUseNuc, dsoPairwiseDeletion, dsoParsimMap}), out, AllTaxa(*data), nT,
                                 nS, info, constant, nullptr, {}, 0);
    ASSERT_EQ(info, expectedInfo);
    ASSERT_EQ(constant, expectedConst);
    ASSERT_EQ(nS, nSites);
  }
}

TEST_F(DataSubsetsTest, AminoAcidParsimonyMapHasFourByteCells) {
  auto data = MakeSeqDataOf({"MKX", "MRL", "MKL"}, false);
  data->Initialize();
  TSeqRowList rows;
  int32_t nTaxa = 0, nSites = 0, info = 0, constant = 0;
  PrepareDataForParsimAnalysis(*data, Opts({dsoUseAmino, dsoPairwiseDeletion, dsoParsimMap}), rows, AllTaxa(*data),
                               nTaxa, nSites, info, constant, nullptr, {}, 0);
  // The wide form has to be read through WideRow. It keeps the closing zero cell too, here at
  // index 3 after three sites.
  ASSERT_TRUE(rows.IsWide());
  ASSERT_EQ(rows.Count(), 3);
  EXPECT_EQ(rows.WideRow(0)[0], pmResiM);
  EXPECT_EQ(rows.WideRow(1)[1], pmResiR);
  EXPECT_EQ(rows.WideRow(0)[2], AminoToParsimMap('X'));
  EXPECT_EQ(rows.WideRow(2)[3], 0);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(constant, 1);  // K R K: one step; X L L: none (X is not counted)
}

// ---- Likelihood preparation ----

TEST_F(DataSubsetsTest, LikelihoodPreparationFillsTheDescriptor) {
  auto data = MakeSeqDataOf({"ACGT", "ACGA", "AC-T", "TCGT"});
  data->Initialize();
  TFakeAnalysisInfo info;
  info.UseAllTaxa(*data);
  // An entry from before the call, which must be gone afterwards: the preparation replaces the
  // list instead of adding to it.
  info.Seqs.Add("stale");
  const TIntArray sites = PrepareDataForMLAnalysis(*data, &info);
  EXPECT_EQ(sites, (TIntArray{1, 2, 3, 4}));
  EXPECT_EQ(info.Seqs.ToVector(), (std::vector<std::string>{"ACGT", "ACGA", "AC-T", "TCGT"}));
  EXPECT_EQ(info.NoOfSeqs, 4);
  EXPECT_EQ(info.NoOfSites, 4);
  // All four taxa have data, so no question about removing taxa is asked. The gap in t3 stays in
  // its row because the descriptor asks for pairwise deletion.
  EXPECT_TRUE(Dialogs.Shown().empty());
  EXPECT_THROW(PrepareDataForMLAnalysis(*data, nullptr), EZovaError);
}

TEST_F(DataSubsetsTest, EvolutionaryProbabilityPreparationConvertsStopsOnlyDuringTheCall) {
  auto data = MakeCodingData({"ATGTAAGCT", "ATGTACGCT", "ATGTACGCC", "ATGTACGCA"});
  TFakeAnalysisInfo info;
  info.UseAllTaxa(*data);
  info.Options = Opts({dsoUseAmino, dsoUseCodon, dsoPairwiseDeletion});
  // This operation alone switches conversion on; the test never sets the flag. Afterwards the flag
  // is off again, but the record of converted sites can still be read.
  info.Operation = dtdoEpML;
  PrepareDataForMLAnalysis(*data, &info);
  EXPECT_EQ(info.Seqs[0], "M?A");
  EXPECT_EQ(GetStopCodonsSitesConvertedToMissingData(*data), (TIntArray{2}));
  EXPECT_FALSE(data->FConvertStopsToMissing);
}

TEST_F(DataSubsetsTest, EmptySequencesAreDroppedWhenTheUserAgrees) {
  auto data = MakeSeqDataOf({"ACGT", "----", "ACGA", "TCGT", "TCGA"});
  data->Initialize();
  TTreeList trees;
  ASSERT_TRUE(trees.ImportFromNewick("((t1:1,t2:1):1,(t3:1,(t4:1,t5:1):1):1);"));
  TFakeAnalysisInfo info;
  info.UseAllTaxa(*data);
  info.Trees = &trees;
  // The reply has to be queued before the call, since the question is asked while the preparation
  // runs.
  Dialogs.PushReply(mrYes);
  // Asks for gap counts through the data object instead of the third argument. The four zeros
  // expected at the end belong to t1, t3, t4 and t5; had t2 been counted, its entry would be 4.
  data->FCountGaps = true;
  PrepareDataForMLAnalysis(*data, &info);
  EXPECT_EQ(info.Seqs.ToVector(), (std::vector<std::string>{"ACGT", "ACGA", "TCGT", "TCGA"}));
  EXPECT_EQ(info.NoOfSeqs, 4);
  EXPECT_EQ(info.Names.ToVector(), (std::vector<std::string>{"t1", "t3", "t4", "t5"}));
  ASSERT_EQ(info.Used.size(), 4u);
  // The taxon is only switched off in the data, not deleted, while the descriptor's sequences,
  // names, used taxa and tree all lose it.
  EXPECT_FALSE(data->GetOtuInfos()->GetOtuInfo(1)->IsUsed);
  EXPECT_TRUE(info.Removed);
  EXPECT_EQ(trees.OTUNameList().IndexOf("t2"), -1);
  EXPECT_EQ(info.Newick.find("t2"), std::string::npos);
  ASSERT_FALSE(info.Summary.Messages.empty());
  EXPECT_EQ(info.Summary.Messages[0],
            "Warning: \"t2\" was removed from the input tree because sequence data is missing for that taxon");
  // The question hid the progress window and showed it again.
  EXPECT_EQ(info.Progress.Events, (std::vector<std::string>{"hide", "show"}));
  const auto shown = Dialogs.Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Caption, "Disable unusable sequences?");
  EXPECT_EQ(shown[0].Msg,
            "The following taxa have no data available for the selected analysis:\n\tt2\n"
            "Remove these taxa to allow the analysis to continue?");
  // Gap counts belong to the sequences that remain.
  EXPECT_EQ(data->FGapCounts, (std::vector<int32_t>{0, 0, 0, 0}));
}

TEST_F(DataSubsetsTest, RefusingToDropEmptySequencesAbortsTheAnalysis) {
  auto data = MakeSeqDataOf({"ACGT", "----", "ACGA", "TCGT"});
  data->Initialize();
  TFakeAnalysisInfo info;
  info.UseAllTaxa(*data);
  Dialogs.PushReply(mrNo);
  try {
    PrepareDataForMLAnalysis(*data, &info);
    FAIL() << "no abort";
  } catch (const EAbort& E) {
    EXPECT_STREQ(E.what(), "User aborted the analysis");
  }
  // By the time of the refusal the sequences have already been filled in, the empty one included.
  // What a refusal must not do is switch the taxon off.
  EXPECT_EQ(info.Seqs.Count(), 4);
  EXPECT_TRUE(data->GetOtuInfos()->GetOtuInfo(1)->IsUsed);
}

TEST_F(DataSubsetsTest, GapCountsAndTransposition) {
  auto data = MakeSeqDataOf({"AC-T", "A--T", "ACGT"});
  data->Initialize();
  TFakeAnalysisInfo info;
  info.UseAllTaxa(*data);
  info.Transpose = true;
  PrepareDataForMLAnalysis(*data, &info, true);
  // Gaps are counted per original sequence, hence three entries, although the transposed result
  // has four rows.
  EXPECT_EQ(data->FGapCounts, (std::vector<int32_t>{1, 2, 0}));
  // Row i now holds site i of all taxa in order: site 2 reads C, gap, C. The two counts swap as
  // well, from 3 sequences of 4 sites to 4 of 3, and the names become site names.
  EXPECT_EQ(info.Seqs.ToVector(), (std::vector<std::string>{"AAA", "C-C", "--G", "TTT"}));
  EXPECT_EQ(info.NoOfSeqs, 4);
  EXPECT_EQ(info.NoOfSites, 3);
  EXPECT_EQ(info.Names.ToVector(), (std::vector<std::string>{"site-1", "site-2", "site-3", "site-4"}));
}

// In the second case site 1 has data in two sequences and site 2 in one, so neither reaches three.
// In the third an entirely blank sequence fails the check although the other three have data at
// both sites. In the last, at least three sequences have an A at site 2.
TEST_F(DataSubsetsTest, LikelihoodCheckNeedsThreeSequencesWithDataAtOneSite) {
  struct TCase {
    std::vector<std::string> Seqs;
    bool Valid;
    const char* Msg;
  } cases[] = {
      {{"AC", "AC"}, false, "at least 3 sequences are needed for ML analysis"},
      {{"A-", "-A", "??", "A?"},
       false,
       "insufficient data available for ML analysis. Please validate your sequence data"},
      {{"AC", "  ", "AC", "AC"},
       false,
       "insufficient data available for ML analysis. Please validate your sequence data"},
      {{"-A", "?A", " -A", "AA"}, true, ""},
  };
  for (const TCase& c : cases) {
    std::string msg;
    EXPECT_EQ(SeqDataIsValidForLikelihoodAnalysis(TStringList(c.Seqs), msg), c.Valid);
    EXPECT_EQ(msg, c.Msg);
  }
}

// Twelve taxa give nine listed names and a remainder of 12 - 9 = 3.
TEST_F(DataSubsetsTest, EmptyTaxaQuestionListsNineNamesAndTheRest) {
  auto data = MakeSeqDataOf(std::vector<std::string>(12, "A"));
  TIntArray indices;
  for (int i = 0; i < 12; ++i) indices.push_back(i);
  const std::string msg = TaxaWithNoDataMsg(indices, AllTaxa(*data));
  EXPECT_EQ(msg,
            "The following taxa have no data available for the selected analysis:\n"
            "\tt1\n\tt2\n\tt3\n\tt4\n\tt5\n\tt6\n\tt7\n\tt8\n\tt9\n\t\t+3 more\n"
            "Remove these taxa to allow the analysis to continue?");
}

// ---- Partitions ----

TEST_F(DataSubsetsTest, PartitionsFollowTheIncludedGenesAndDomains) {
  // d1: sites 0-2, d2: sites 3-6 (site 4 has a gap in t2), d3 not used.
  auto data = MakeSeqDataOf({"ACGTACGTA", "ACGT-CGTA"});
  // Complete deletion works inside each partition: index 4 is lost from d2, leaving TCG, and the
  // returned list skips site 5. The domain that is not used yields no partition at all, so two
  // remain.
  AddDomains(*data, {{0, 2, false, "d1"}, {3, 6, false, "d2"}, {7, 8, false, "d3", "", 0, false}});
  data->Initialize();
  TDataPartitionList parts;
  int32_t nTaxa = 0, nSites = 0;
  const TIntArray sites = PrepareDataForPartitionedMLAnalysis(*data, Opts({dsoUseNuc, dsoCompleteDeletion}), parts,
                                                              AllTaxa(*data), nTaxa, nSites, nullptr, {}, 0);
  ASSERT_EQ(parts.Count(), 2);
  EXPECT_EQ(parts[0]->ToVector(), (std::vector<std::string>{"ACG", "ACG"}));
  EXPECT_EQ(parts[1]->ToVector(), (std::vector<std::string>{"TCG", "TCG"}));
  EXPECT_EQ(sites, (TIntArray{1, 2, 3, 4, 6, 7}));
  EXPECT_EQ(nTaxa, 2);
  // The total over the partitions, not the last partition's count.
  EXPECT_EQ(nSites, 6);
}

TEST_F(DataSubsetsTest, CodonPartitionsLeaveStopColumnsOut) {
  auto data = MakeSeqDataOf({"ATGTAAGCTGGG", "ATGTACGCTGGA"});
  AddDomains(*data, {{0, 5, true, "g1"}, {6, 11, true, "g2"}});
  data->Initialize();
  TDataPartitionList parts;
  int32_t nTaxa = 0, nSites = 0;
  data->FConvertStopsToMissing = true;  // partitions never convert
  PrepareDataForPartitionedMLAnalysis(*data, Opts({dsoUseAmino, dsoUseCodon, dsoPairwiseDeletion}), parts,
                                      AllTaxa(*data), nTaxa, nSites, nullptr, {}, 0);
  ASSERT_EQ(parts.Count(), 2);
  EXPECT_EQ(parts[0]->ToVector(), (std::vector<std::string>{"M", "M"}));
  EXPECT_EQ(parts[1]->ToVector(), (std::vector<std::string>{"AG", "AG"}));
  // Counts amino acid columns over both partitions, one from g1 and two from g2, while
  // FIncludedSites lists the nine nucleotides behind them.
  EXPECT_EQ(nSites, 3);
  EXPECT_EQ(data->FIncludedSites, (std::vector<int32_t>{1, 2, 3, 7, 8, 9, 10, 11, 12}));
}

// ---- Codon-selection preparation ----

TEST_F(DataSubsetsTest, CodonSelectionRowsKeepNucleotidesAndNumberCodonsByPosition) {
  // Codon 2 is a gap in every taxon, codon 3 holds a stop in t1.
  auto data = MakeCodingData({"ATG---TAAGCT", "ATG---TACGCC", "ATG---TATGCA"});
  // Here a codon is numbered by its first nucleotide, so the fourth codon is reported as 10, and
  // nSites counts nucleotides: two codons give 6. The all-gap codon is left out even with pairwise
  // deletion.
  TSeqRowList rows;
  int32_t nTaxa = 0, nSites = 0;
  TIntArray sites = PrepareDataForCodonOmegaAnalysis(*data, Opts({dsoPairwiseDeletion}), rows, AllTaxa(*data), nTaxa,
                                                     nSites, nullptr, 0);
  EXPECT_EQ(sites, (TIntArray{1, 10}));
  EXPECT_EQ(nSites, 6);
  EXPECT_EQ(AllRows(rows, nSites), (std::vector<std::string>{"ATGGCT", "ATGGCC", "ATGGCA"}));

  // With conversion the stop becomes missing nucleotides in the rows.
  data->FConvertStopsToMissing = true;
  sites = PrepareDataForCodonOmegaAnalysis(*data, Opts({dsoPairwiseDeletion}), rows, AllTaxa(*data), nTaxa, nSites,
                                           nullptr, 0);
  EXPECT_EQ(sites, (TIntArray{1, 7, 10}));
  EXPECT_EQ(AllRows(rows, nSites), (std::vector<std::string>{"ATG???GCT", "ATGTACGCC", "ATGTATGCA"}));
  // The converted stop is recorded by codon number, 3, although the returned site list gives the
  // same codon as 7.
  EXPECT_EQ(GetStopCodonsSitesConvertedToMissingData(*data), (TIntArray{3}));
}

TEST_F(DataSubsetsTest, CodonSelectionDeletionCountsEachPosition) {
  // The second codon has one missing character, at its middle position. Complete deletion allows
  // none and drops the codon. At 60% of 3 taxa, c = ceil(1.8) = 2, so one ambiguous taxon per
  // position is allowed and the codon starting at 4 stays.
  auto data = MakeCodingData({"ATGGCT", "ATGG?T", "ATGGCA"});
  TSeqRowList rows;
  int32_t nTaxa = 0, nSites = 0;
  EXPECT_EQ(PrepareDataForCodonOmegaAnalysis(*data, Opts({dsoCompleteDeletion}), rows, AllTaxa(*data), nTaxa, nSites,
                                             nullptr, 0),
            (TIntArray{1}));
  EXPECT_EQ(PrepareDataForCodonOmegaAnalysis(*data, Opts({dsoPartialDeletion}), rows, AllTaxa(*data), nTaxa, nSites,
                                             nullptr, 60),
            (TIntArray{1, 4}));
}

// ---- Progress ----

TEST_F(DataSubsetsTest, ProgressIsReportedAboutAHundredTimesAndClearedAfterwards) {
  std::vector<std::string> rows(300, std::string(50, 'A'));
  auto data = MakeSeqDataOf(rows);
  data->Initialize();
  TProgressEventRecorder progress;
  data->SetProgress(&progress);
  Dist(*data, Opts({dsoUseNuc, dsoPairwiseDeletion}));
  // The preparation detaches the progress object when it finishes, so a later run needs
  // SetProgress again. It also means that the data keeps no pointer to this local recorder.
  EXPECT_EQ(data->GetProgress(), nullptr);
  EXPECT_GE(progress.Percents.size(), 50u);
  EXPECT_LE(progress.Percents.size(), 110u);
  EXPECT_TRUE(std::is_sorted(progress.Percents.begin(), progress.Percents.end()));
  EXPECT_LE(progress.Percents.back(), 100);
}

TEST_F(DataSubsetsTest, VelocronPreProcessingTakesTheUsedTaxa) {
  auto data = MakeSeqDataOf({"A", "C", "G"});
  data->Initialize();
  // Has to happen before the data is moved into the active slot, because the local pointer is
  // empty after that.
  data->GetOtuInfos()->GetOtuInfo(1)->IsUsed = false;
  SetActiveSeqData(std::move(data));
  // Starts with a null entry to show that the list is replaced: only t1 and t3 may remain.
  TOtuInfoList list{nullptr};
  PreProcessDataFromVelocronAnalysis(list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->GetName(), "t1");
  EXPECT_EQ(list[1]->GetName(), "t3");
  // Comes last because the list points at taxa of the active data, whose names are read just
  // above.
  FreeActiveSeqData();
}

}  // namespace
}  // namespace zova

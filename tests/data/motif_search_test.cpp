// Motif, k-mer and epitope search of the sequence data set and its hit list.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/string_list.h"
#include "data/data_services.h"
#include "data/input_seq_data.h"
#include "data/motif_search.h"
#include "platform/recording_dialogs.h"
#include "seq_data_builders.h"

namespace zova {
namespace {

using testing_data::AddDomains;
using testing_data::MakeSeqDataOf;

// The set comes back ready to search. Its taxa are named t1, t2 and so on, which the export tests
// rely on.
std::unique_ptr<TD_InputSeqData> MotifData(const std::vector<std::string>& Rows, bool Nuc = true) {
  return testing_data::MakeReadySeqData(Rows, Nuc);
}

// A progress window that records rows and may ask to stop after some checks.
class TMotifProgress : public IRuntimeProgress {
 public:
  void SetProgress(int32_t Percent) override { LastPercent = Percent; }
  // Unlike a log, the map keeps only the latest value for each name.
  void UpdateRunStatusInfo(const std::string& Name, const std::string& Value) override { Rows[Name] = Value; }
  bool ProgressAndStatusCheckCancel(int32_t Percent, const std::string& Name, const std::string& Status) override {
    LastPercent = Percent;
    Rows[Name] = Status;
    // The count is raised before the comparison: with StopAfter at 1 the first check goes on and
    // the second asks to stop. The count is not reset between searches, so a new run needs a new
    // object.
    return ++Checks > StopAfter;
  }
  void Show() override {}
  void Hide() override { Hidden = true; }
  std::map<std::string, std::string> Rows;
  int32_t LastPercent = -1;
  int32_t Checks = 0;
  // Large enough that these tests never reach it, so by default nothing is stopped.
  int32_t StopAfter = 1 << 30;
  bool Hidden = false;
};

// ---- The k-mer test ----

TEST(MotifSearch, KmerMatchesByTheIupacTableOneWay) {
  auto data = MotifData({"ACGT", "acTT", "AC-G", "ACAT", "ACRT", "ACTT", "AGTT"});
  struct TCase {
    const char* Motif;
    int32_t Row;
    int32_t Mismatches;
    bool Hit;
  };
  // R in the motif stands for A or G and matches either, but A in the motif does not match an R in
  // the data (row 4). ACGT differs from ACTT at one site and from AGTT at two, so one allowed
  // mismatch admits only the first. ACGTA is longer than its row and fails however many mismatches
  // are allowed.
  const std::vector<TCase> cases = {
      {"ACN", 0, 0, true},  {"ACN", 1, 0, true},  {"ACN", 2, 0, true},   {"ACR", 3, 0, true},
      {"ACR", 0, 0, true},  {"ACA", 4, 0, false}, {"ACGT", 5, 1, true},  {"ACGT", 6, 1, false},
      {"ACGT", 5, 0, false}, {"acg", 0, 0, true}, {"ACGTA", 0, 3, false},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(data->CheckKmer(c.Motif, c.Row, 0, c.Mismatches, false), c.Hit) << c.Motif << " row " << c.Row;
}

TEST(MotifSearch, RecordedHitDescribesWhatWasExamined) {
  auto data = MotifData({"TTAC-GTT", "ACTTAAAA"});
  ASSERT_TRUE(data->CheckKmer("ACN", 0, 2, 0, true));
  ASSERT_TRUE(data->CheckKmer("ACGT", 1, 0, 1, true));
  ASSERT_EQ(data->GetNumOfSearchRes(), 2);
  const TSearchResult* gap = data->GetSearchResult(0);
  EXPECT_EQ(gap->StartSite, 2);
  // EndSite is exclusive: the hit covers sites 2 to 5, four sites for a motif of three letters.
  EXPECT_EQ(gap->EndSite, 6);  // the gap is skipped and counted
  EXPECT_EQ(gap->MatchedText, "AC-G");
  EXPECT_EQ(gap->SearchedMotif, "ACN");
  EXPECT_EQ(gap->SeqIndex, 0);
  const TSearchResult* mismatch = data->GetSearchResult(1);
  // The position that did not match, G against T, is shown as '?', while UserMotif keeps what was
  // asked for.
  EXPECT_EQ(mismatch->SearchedMotif, "AC?T");
  EXPECT_EQ(mismatch->UserMotif, "ACGT");
  try {
    data->GetSearchResult(2);
    ADD_FAILURE() << "no error";
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "Out of Bounds error, accessing invalid index of FSearchResults");
  }
}

TEST(MotifSearch, KmerStopsAtTheEndAndAtExcludedSites) {
  auto data = MakeSeqDataOf({"GGGACGT"});
  // Domains must be in place before Initialize, so this set is not built with MotifData. The
  // second domain covers sites 4 to 6 and is not in use.
  AddDomains(*data, {{0, 3, false, "used"}, {4, 6, false, "off", "", 0, false}});
  data->Initialize();
  EXPECT_TRUE(data->CheckKmer("GGGA", 0, 0, 0, false));
  // The letters at sites 3 to 5 do match, and three mismatches are allowed, yet the hit is refused
  // because sites 4 and 5 are excluded.
  EXPECT_FALSE(data->CheckKmer("ACG", 0, 3, 3, false));  // crosses the excluded domain
  auto whole = MotifData({"GGGACGT"});
  EXPECT_TRUE(whole->CheckKmer("CGT", 0, 4, 0, false));   // last possible start
  EXPECT_FALSE(whole->CheckKmer("CGTA", 0, 4, 2, false));  // runs off the end
}

TEST(MotifSearch, AminoAcidsAndTranslatedViewsMatchLetterByLetter) {
  auto protein = MotifData({"MKNV", "MKAV"}, false);
  EXPECT_TRUE(protein->CheckKmer("KN", 0, 1, 0, false));
  // In protein data N is an amino acid, not a wildcard, so KN does not match KA.
  EXPECT_FALSE(protein->CheckKmer("KN", 1, 1, 0, false));
  // ATG AAT GTT translates to MNV; in the translated view "N" is the amino acid.
  auto coding = testing_data::MakeCodingData({"ATGAATGTT", "ATGAAAGTT"});
  coding->DoTranslation();
  EXPECT_TRUE(coding->CheckKmer("MN", 0, 0, 0, false));
  // The second codon of this row is AAA, which gives K, so the translated row reads MKV.
  EXPECT_FALSE(coding->CheckKmer("MN", 1, 0, 0, false));
}

TEST(MotifSearch, UnselectedRowsAreNotSearched) {
  auto data = MotifData({"ACGT", "ACGT"});
  data->GetOtuInfos()->GetOtuInfo(1)->IsUsed = false;
  EXPECT_FALSE(data->CheckKmer("ACG", 1, 0, 0, false));
  // An unselected taxon has no display row, which is reported as -1.
  EXPECT_EQ(data->SRIndexInVisual(1), -1);
  EXPECT_EQ(data->SRIndexInVisual(0), 0);
}

// ---- Scans and epitopes ----

TEST(MotifSearch, ScanCountsEveryHitAndSkipsGapStarts) {
  auto data = MotifData({"ACGACG", "-CGACG", "TTTTTT"});
  TMotifProgress progress;
  bool cancelled = false;
  // CG occurs at sites 1 and 4 of the first two rows. In row 1 a scan from the gap at site 0 would
  // skip ahead and find the hit at site 1 a second time, giving five.
  EXPECT_EQ(data->SearchForKmer("CG", 0, true, &progress, 0, 1, false, cancelled), 4);
  EXPECT_FALSE(cancelled);
  EXPECT_EQ(progress.Rows["Matches Found"], "4");
  EXPECT_EQ(progress.LastPercent, 100);
  // Without recording nothing is added.
  EXPECT_EQ(data->SearchForKmer("CG", 0, false, nullptr, 0, 1, false, cancelled), 0);
  // The checks of the first scan still count, so this scan is stopped early.
  progress.StopAfter = 1;
  EXPECT_EQ(data->GetNumOfSearchRes(), 4);
  data->SearchForKmer("TT", 0, true, &progress, 0, 1, false, cancelled);
  EXPECT_TRUE(cancelled);
}

TEST(MotifSearch, BestEpitopeTriesMoreMismatchesUntilAHit) {
  auto data = MotifData({"AAAAAAAAGG"});
  std::string msg;
  bool cancelled = false;
  // CCCAA needs 3 mismatches: tries 0, 1 and 2 only, finds nothing.
  data->BestEpitope(msg, "CCCAA", nullptr, 0, 1, cancelled);
  EXPECT_EQ(msg, "No matches were found for the current Epitope.");
  // The row has no C, so the try without mismatches finds nothing and the next one, with one
  // mismatch, succeeds and ends the search.
  data->BestEpitope(msg, "CAAAA", nullptr, 0, 1, cancelled);
  EXPECT_EQ(msg,
            "The best match for epitope: CAAAA had 1 ambiguities.  Highlighted are matches with 1 ambiguities.");
  EXPECT_GT(data->GetNumOfSearchRes(), 0);
  data->ClearSearchResults();
  // AG does occur, at site 7, but an epitope of two letters produces no message.
  data->FindEpitope(msg, "AG", nullptr, 0, 1, cancelled, 0);
  EXPECT_EQ(msg, "");
  // AAG occurs once, at sites 6 to 8.
  data->FindEpitope(msg, "AAG", nullptr, 0, 1, cancelled, 0);
  EXPECT_EQ(msg, "There were 1 matches to AAG with <= 0 ambiguities.");
}

TEST(MotifSearch, EpitopeListsAskWhetherToKeepHitsWhenStopped) {
  auto data = MotifData({"ACGTACGT", "ACGTACGT"});
  TScopedRecordingDialogs dialogs;
  std::string msg;
  data->FindEpitopes(msg, TStringList{"ACG", "CGT"}, nullptr, 0);
  // Each row has ACG at sites 0 and 4 and CGT at 1 and 5: four hits in each of two rows.
  EXPECT_EQ(msg, "8 matches were found.");

  data->ClearSearchResults();
  TMotifProgress progress;
  progress.StopAfter = 1;  // the first row is searched, then Stop is pressed
  // The reply has to be queued before the search starts, because the question is asked while
  // FindEpitopes is running.
  dialogs.PushReply(mrNo);
  data->FindEpitopes(msg, TStringList{"ACG", "CGT"}, &progress, 0);
  EXPECT_EQ(msg, "User aborted search.");
  // Answering No discards the hits of the row already searched.
  EXPECT_EQ(data->GetNumOfSearchRes(), 0);
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].Msg, "Would you like to keep the search results found so far?");

  TMotifProgress again;
  again.StopAfter = 1;
  dialogs.PushReply(mrYes);
  data->BestEpitopes(msg, TStringList{"ACG", "CGT"}, &again);
  EXPECT_EQ(msg, "User aborted search.");
  // Answering Yes keeps the two ACG hits of the first row; the search ended before CGT had its
  // turn.
  EXPECT_EQ(data->GetNumOfSearchRes(), 2);
  EXPECT_EQ(again.Rows["Current Motif"], "ACG");
}

TEST(MotifSearch, WildcardVariants) {
  TStringList list;
  TD_InputSeqData::ConstructKmer("ACG", 2, 0, list);
  // Each letter is replaced in turn, and each result again at its remaining letters. That gives
  // three variants with one dot and six with two, where "..G" appears twice because its dots can
  // be placed in either order.
  EXPECT_EQ(list.Text(), ".CG\n..G\n.C.\nA.G\n..G\nA..\nAC.\n.C.\nA..\n");
  TStringList sorted;
  TD_InputSeqData::ConstructKmer("ACG", 9, 7, sorted);
  // Here the list is sorted and each variant appears once, so nine entries become six. Even with
  // nine replacements allowed, a motif of dots alone is not produced.
  EXPECT_EQ(sorted.Text(), "..G\n.C.\n.CG\nA..\nA.G\nAC.\n");
}

// ---- Threads ----

class TMotifSearchHooksRecorder : public ISeqExplorerSearchHooks {
 public:
  // Registers itself for its lifetime and puts the previous hooks back in the destructor, so a
  // test must wait for its search threads before this object goes out of scope.
  TMotifSearchHooksRecorder() : FPrevious(SetSeqExplorerSearchHooks(this)) {}
  ~TMotifSearchHooksRecorder() override { SetSeqExplorerSearchHooks(FPrevious); }
  std::unique_ptr<IRuntimeProgress> CreateSearchProgress() override {
    ++ProgressWindows;
    return std::make_unique<TMotifProgress>();
  }
  void RefreshDataGrid() override { ++Refreshes; }
  void JumpTo(int32_t Row, int32_t Site) override {
    JumpRow = Row;
    JumpSite = Site;
  }
  void NotifySearchCompletion(int32_t NumHits) override { Completed = NumHits; }
  // -1 shows that a call has not been made, since 0 is a valid row, site and number of hits.
  int32_t ProgressWindows = 0, Refreshes = 0, JumpRow = -1, JumpSite = -1, Completed = -1;

 private:
  ISeqExplorerSearchHooks* FPrevious;
};

TEST(MotifSearch, ThreadsSearchEveryMotifAndReportTheEnd) {
  auto data = MotifData({"ACGTTTACG", "GGGGGGGGG", "TTACGTTTT"});
  TMotifSearchHooksRecorder hooks;
  ASSERT_TRUE(data->SearchForMotifs(TStringList{"ACG", "GGGG", "AC"}, 0, 0, false, nullptr, false));
  // The search runs on other threads; the results and the hook counters may only be read after
  // this wait.
  data->WaitForSearchThreads();
  EXPECT_TRUE(data->GetSearchDone());
  // ACG: rows 0 (twice) and 2; GGGG: six starts in row 1; "AC" is too short.
  EXPECT_EQ(data->GetNumOfSearchRes(), 9);
  EXPECT_EQ(hooks.Completed, 9);
  EXPECT_EQ(hooks.Refreshes, 1);
  EXPECT_EQ(hooks.ProgressWindows, 1);
  // Sorted by taxon name and then by start, so both hits of the first row come before the one in
  // row 2, whatever order the threads found them in.
  const auto sorted = data->SortSearchResultsBySeqName();
  EXPECT_EQ(sorted[0]->StartSite, 0);
  EXPECT_EQ(sorted[1]->StartSite, 6);
  EXPECT_EQ(sorted[1]->EndSite, 9);
  EXPECT_EQ(sorted.back()->SeqIndex, 2);
  EXPECT_EQ(sorted.back()->MatchedText, "ACG");

  ASSERT_TRUE(data->SearchForMotifs(TStringList{"AC"}, 0, 0, false, nullptr, false));
  // With no motif long enough to search, the search is done at once and there is nothing to wait
  // for.
  EXPECT_TRUE(data->GetSearchDone());
}

TEST(MotifSearch, FindNextJumpsToTheFirstHitAfterTheStart) {
  auto data = MotifData({"ACGTTTACG", "TTACGTTTT"});
  TMotifSearchHooksRecorder hooks;
  data->SearchForMotifs(TStringList{"ACG"}, 0, 1, true, nullptr, true);
  data->WaitForSearchThreads();
  ASSERT_NE(data->GetLastSearchResult(), nullptr);
  EXPECT_EQ(hooks.JumpRow, 0);
  // Row 0 also has a hit at site 0, but it lies before the start of the search, so the next one at
  // site 6 is taken.
  EXPECT_EQ(hooks.JumpSite, 6);
  // The hit found this way is available as the last result and is not added to the list.
  EXPECT_EQ(data->GetNumOfSearchRes(), 0);
}

TEST(MotifSearch, HitsNameTheirTaxaWhenOnlySelectedTaxaAreShown) {
  auto data = MotifData({"TTTT", "ACGT", "TTTT", "ACGA"});
  data->GetOtuInfos()->GetOtuInfo(0)->IsUsed = false;
  data->GetOtuInfos()->GetOtuInfo(2)->IsUsed = false;
  data->ViewState().DispSelTaxaItem = true;
  data->UpdateDispTaxaList();
  ASSERT_EQ(data->GetDispTaxaList()->Count(), 2);
  data->SearchForMotifs(TStringList{"ACG"}, 0, 0, false, nullptr, false);
  data->WaitForSearchThreads();
  bool cancelled = false;
  data->SearchForKmer("CGA", 0, true, nullptr, 0, 1, false, cancelled);
  TStringList lines;
  data->WriteSearchResultsOnALine(lines, "", EXtext);
  // Two heading lines and three hits: ACG in t2 and t4, and CGA in t4 only. Taking display rows 0
  // and 1 for taxon indexes would name t1 and t2 instead.
  ASSERT_EQ(lines.Count(), 5);
  EXPECT_EQ(lines[2].substr(0, 2), "t2");
  EXPECT_EQ(lines[3].substr(0, 2), "t4");
  EXPECT_EQ(lines[4].substr(0, 2), "t4");
  // The display row of a hit's taxon.
  EXPECT_EQ(data->SRIndexInVisual(3), 1);
}

// ---- The hit list ----

TEST(MotifSearch, MovingARowRenumbersItsHits) {
  auto data = MotifData({"A", "A", "A", "A", "A"});
  // One hit for each taxon, so each entry shows where its taxon has gone.
  for (int32_t taxon = 0; taxon < 5; ++taxon)
    data->AddSearchResult(std::make_unique<TSearchResult>(0, taxon, 1, "A", "A", "A"));
  // The positions are one-based: row 5 moves to row 2, so index 4 becomes 1 and indexes 1 to 3
  // each go up by one.
  data->UpdateSearchResults(5, 2);
  std::vector<int32_t> moved;
  for (int32_t i = 0; i < 5; ++i) moved.push_back(data->GetSearchResult(i)->SeqIndex);
  EXPECT_EQ(moved, (std::vector<int32_t>{0, 2, 3, 4, 1}));
  // The move goes down this time: index 1 becomes 3, and indexes 2 and 3 each go down by one.
  data->UpdateSearchResults(2, 4);
  moved.clear();
  for (int32_t i = 0; i < 5; ++i) moved.push_back(data->GetSearchResult(i)->SeqIndex);
  EXPECT_EQ(moved, (std::vector<int32_t>{0, 1, 2, 4, 3}));
}

TEST(MotifSearch, TextExportLinesUpColumns) {
  auto data = MotifData({"ACGT", "ACTT"});
  TStringList none;
  data->WriteSearchResultsOnALine(none, "", EXtext);
  // With no hits, the title and the column headings are still written.
  ASSERT_EQ(none.Count(), 2);
  EXPECT_EQ(none[0], "Search Results:");
  EXPECT_EQ(none[1], "Sequence Name  User Motif  K (ambig)  Searched Motif  Curr Seq Start Location");

  // The hits are added with t2 first, but the export lists them by taxon name.
  data->CheckKmer("ACGT", 1, 0, 1, true);
  data->CheckKmer("CGT", 0, 1, 0, true);
  TStringList lines;
  data->WriteSearchResultsOnALine(lines, "", EXtext);
  ASSERT_EQ(lines.Count(), 4);
  // The start is written one-based, so site 1 appears as 2, and short values are padded to the
  // width of their heading.
  EXPECT_EQ(lines[2], "t1, CGT       , 0        , CGT             , CGT     , 2");
  EXPECT_EQ(lines[3], "t2, ACGT      , 1        , AC?T            , ACTT    , 1");

  TStringList csv;
  data->WriteSearchResultsOnALine(csv, "", EXcsvSave);
  // The CSV form has no title line and no padding: one line of headings and one for each hit.
  ASSERT_EQ(csv.Count(), 3);
  EXPECT_EQ(csv[0], "Sequence Name,User Motif,K (ambig),Searched Motif,Curr Seq,Start Location");
  EXPECT_EQ(csv[2], "t2,ACGT,1,AC?T,ACTT,1");
}

}  // namespace
}  // namespace zova

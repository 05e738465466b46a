// The words of a stopped run: every bootstrap kind says it was stopped and on
// how many of the replicates asked for its supports stand, never that the
// others failed; the little bootstraps count whole subsamples.
#include "analysis/stop_notices.h"

#include <gtest/gtest.h>

#include <string>

namespace zova {
namespace {

TEST(StoppedBootstrapNotice, AStopIsToldAsAStopWithTheFinishedCount) {
  struct TCase {
    int32_t Completed, Requested;
    bool CanShow;
    std::string Text;
  };
  const TCase Cases[] = {
      {24, 100, true,
       "The bootstrap analysis was stopped after 24 of 100 replicates. Do you want to view the tree with bootstrap "
       "supports from these 24 replicates?"},
      {2, 0, true,
       "The bootstrap analysis was stopped after 2 replicates. Do you want to view the tree with bootstrap supports "
       "from these 2 replicates?"},
      {1, 100, false,
       "The bootstrap analysis was stopped after 1 of 100 replicates; at least 2 replicates are needed for bootstrap "
       "supports."},
      {1, 0, false,
       "The bootstrap analysis was stopped after 1 replicate; at least 2 replicates are needed for bootstrap "
       "supports."},
      {0, 100, false, "The bootstrap analysis was stopped before any replicate was completed."},
  };
  for (const TCase& c : Cases) {
    const TStoppedBootstrapNotice N = StoppedBootstrapNotice(c.Completed, c.Requested);
    EXPECT_EQ(N.CanShow, c.CanShow) << c.Completed;
    EXPECT_EQ(N.Text, c.Text);
    EXPECT_EQ(N.Caption, c.CanShow ? "Display Partial Result?" : "");
  }
}

// The notice beside a distance or parsimony tree and the little bootstraps'
// two notices.
TEST(StoppedRunNotices, EachNamesWhatTheResultUses) {
  EXPECT_EQ(StoppedBootstrapTreeNotice(179, 500),
            "The bootstrap analysis was stopped after 179 of 500 replicates; the bootstrap supports are based on "
            "these 179 replicates.");
  EXPECT_EQ(StoppedBootstrapTreeNotice(1, 500),
            "The bootstrap analysis was stopped after 1 of 500 replicates; at least 2 replicates are needed for "
            "bootstrap supports.");
  EXPECT_EQ(StoppedBootstrapTreeNotice(0, 500),
            "The bootstrap analysis was stopped before any replicate was completed.");
  EXPECT_EQ(StoppedLbsResultNotice(5, 12, 73),
            "The little bootstraps analysis was stopped; its result uses 5 subsamples with 12 replicates each (60 of "
            "the 73 replicates finished).");
  // A plan of 10 subsamples of 20 stopped at replicate 85: four whole subsamples.
  EXPECT_EQ(StoppedLbsWithoutResultNotice(4, 10, 20, 85, 5, 10),
            "The little bootstraps analysis was stopped with 4 of its 10 subsamples complete (20 replicates each; 85 "
            "replicates finished in all); a result needs at least 5 subsamples of at least 10 replicates each, so "
            "none is shown.");
  for (const std::string& Text : {StoppedBootstrapTreeNotice(179, 500), StoppedLbsResultNotice(5, 12, 73),
                                  StoppedLbsWithoutResultNotice(4, 10, 20, 85, 5, 10)})
    EXPECT_EQ(Text.find("fail"), std::string::npos) << Text;
}

// A stop confirmed once every replicate asked for was done stopped nothing:
// 20 of 20 is the whole result; an adaptive count (0) is never complete by
// its count alone.
TEST(StoppedBootstrapNotice, EveryReplicateDoneIsNoStop) {
  struct Case {
    int32_t Completed, Requested;
    bool Complete;
  };
  for (const Case c : {Case{20, 20, true}, Case{19, 20, false}, Case{0, 20, false}, Case{500, 500, true},
                       Case{25, 0, false}, Case{2, 1, true}})
    EXPECT_EQ(BootstrapCompletedBeforeTheStop(c.Completed, c.Requested), c.Complete)
        << c.Completed << " of " << c.Requested;
}

}  // namespace
}  // namespace zova

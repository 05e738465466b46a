// The shared distance computer: input checks, group means and diversities,
// bootstrap variances, stops, failed pairs and threads.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "data/data_services.h"
#include "distance/nuc_dist.h"
#include "distance_test_support.h"

namespace zova::test_distance {
namespace {

// Five sequences whose p-distances are |i - j| / 10.
TCodedSeqs StairSeqs() {
  // Row i ends in i T's, so two rows differ exactly where the longer run of T's exceeds the
  // shorter: rows 1 and 4 differ at 3 of 10 sites, which gives 0.3.
  return CodeNucleotides({"AAAAAAAAAA", "AAAAAAAAAT", "AAAAAAAATT", "AAAAAAATTT", "AAAAAATTTT"});
}

// Outputs of a group computation.
struct TGroupRun {
  // Run hands the computer the addresses of these fields, so this object must stay in place until
  // ComputeDistances returns.
  PDistanceMatrix Between, BetweenVar;
  std::vector<double> Within, WithinVar;
  double Overall = 0, OverallVar = 0;

  void Run(TNucDist& Computer, const TDistPack& Pack, const TCodedSeqs& Seqs, std::vector<int32_t> Groups,
           int32_t Threads = 1) {
    // Groups are numbered from 0, so the count is the highest number plus 1: {0, 0, 1, 1, 2} gives
    // 3. An empty list has no maximum to read and means no groups. The count must be taken before
    // Groups is moved into the computer.
    const int32_t g = Groups.empty() ? 0 : *std::max_element(Groups.begin(), Groups.end()) + 1;
    Between = NewDistMatrix(g, true);
    BetweenVar = NewDistMatrix(g, true);
    // No mean distance is negative, so an entry that the computation leaves at -1 cannot pass for
    // an expected mean.
    Within.assign(static_cast<size_t>(g), -1);
    WithinVar.assign(static_cast<size_t>(g), -1);
    Computer.SetDistPack(Pack);
    // The computer receives pointers to the rows, not the rows themselves, so Seqs must outlive
    // the computation.
    Computer.FSequences = Seqs.Pointers();
    Computer.FNoOfSeqs = static_cast<int32_t>(Seqs.Rows.size());
    Computer.FNoOfSites = Seqs.NoOfSites();
    Computer.FNoOfGps = g;
    Computer.FGpId = std::move(Groups);
    // Every group output is attached whatever statistic the pack asks for, which lets one helper
    // serve all the group tests.
    Computer.FBetweenGpDistMat = &Between;
    Computer.FBetweenGpVarMat = &BetweenVar;
    Computer.FWithinGpDist = &Within;
    Computer.FWithinGpVar = &WithinVar;
    Computer.FOverallMeanDist = &Overall;
    Computer.FOverallMeanVar = &OverallVar;
    Computer.FNoOfThreads = Threads;
    Computer.ComputeDistances();
  }
};

TEST(SeqDistGroups, MeansAndDiversities) {
  const TCodedSeqs seqs = StairSeqs();
  // Each call builds a new computer and new outputs, so no statistic can profit from results left
  // by the one before.
  const auto run = [&](TDistType Type, std::vector<int32_t> Groups) {
    TNucDist computer;
    computer.FRaiseOnInvalidDist = false;
    TGroupRun r;
    r.Run(computer, MakePack({gdOneNuc, gdPropDist, Type}), seqs, std::move(Groups));
    return r;
  };
  // All ten distances sum to 2.0.
  EXPECT_NEAR(run(gdOverallMean, {}).Overall, 0.2, 1e-15);
  // Five distinct sequences: 5/4 of the mean.
  EXPECT_NEAR(run(gdAvgDiversityForEntirePop, {}).Overall, 0.25, 1e-15);

  // Groups 0 and 1 have one pair each, of neighbouring rows, hence 0.1 for both.
  const TGroupRun within = run(gdWithinGroupMean, {0, 0, 1, 1, 2});
  EXPECT_NEAR(within.Within[0], 0.1, 1e-15);
  EXPECT_NEAR(within.Within[1], 0.1, 1e-15);
  EXPECT_EQ(within.Within[2], InvalidDistValue);  // a single sequence has no pair

  const TGroupRun between = run(gdBetweenGroupMean, {0, 0, 1, 1, 2});
  EXPECT_NEAR(between.Between[1][0], 0.2, 1e-15);   // 0.2, 0.3, 0.1, 0.2
  EXPECT_NEAR(between.Between[2][0], 0.35, 1e-15);  // 0.4, 0.3
  EXPECT_NEAR(between.Between[2][1], 0.15, 1e-15);  // 0.2, 0.1

  // Net: the single-sequence group contributes 0.
  const TGroupRun net = run(gdNetGroupMean, {0, 0, 1, 1, 2});
  // The net distance is the between-group mean less half the sum of the two within-group means.
  // Here that is 0.2 - (0.1 + 0.1) / 2 = 0.1, and for groups 2 and 0 it is 0.35 - (0.1 + 0) / 2 =
  // 0.3.
  EXPECT_NEAR(net.Between[1][0], 0.1, 1e-15);
  EXPECT_NEAR(net.Between[2][0], 0.3, 1e-15);
  EXPECT_NEAR(net.Between[2][1], 0.1, 1e-15);

  // The expected diversity is the mean pair distance times k / (k - 1) for k distinct sequences.
  // Group 1 has the distances 0.1, 0.1 and 0.2 and k = 3, so 1.5 * 0.4 / 3 = 0.2.
  const TGroupRun diversity = run(gdAvgDiversityWithinSubPops, {0, 0, 1, 1, 1});
  EXPECT_NEAR(diversity.Within[0], 2.0 * 0.1, 1e-15);
  EXPECT_NEAR(diversity.Within[1], 1.5 * (0.4 / 3), 1e-15);

  // Within means 0.1 and 0.4/3, overall 0.2.
  const double w = (0.1 + 0.4 / 3) / 2;
  // The diversity between populations is the overall mean less the average within mean, both
  // without the k / (k - 1) factor: 0.2 - 0.11667 = 0.08333. The proportion divides this by the
  // overall 0.2, giving 0.41667.
  EXPECT_NEAR(run(gdInterPopDiversity, {0, 0, 1, 1, 1}).Overall, 0.2 - w, 1e-15);
  EXPECT_NEAR(run(gdPropOfInterPopDiversity, {0, 0, 1, 1, 1}).Overall, (0.2 - w) / 0.2, 1e-15);
}

TEST(SeqDistGroups, IdenticalMembersHaveNoDiversity) {
  TNucDist computer;
  TGroupRun r;
  // Group 0 holds one distinct sequence twice, group 1 two distinct ones.
  r.Run(computer, MakePack({gdOneNuc, gdPropDist, gdAvgDiversityWithinSubPops}),
        CodeNucleotides({"AAAATTTT", "AAAATTTT", "AAAATTTA", "AAAATTTT"}), {0, 0, 1, 1});
  // With a single distinct sequence k / (k - 1) would divide by 0, so this case has to give an
  // exact 0 and not NaN.
  EXPECT_EQ(r.Within[0], 0.0);
  // One difference in 8 sites is 0.125, and two distinct sequences double it to 0.25.
  EXPECT_NEAR(r.Within[1], 2 * 0.125, 1e-15);
  // Group numbers need not follow the order of the sequences.
  TNucDist reordered;
  TGroupRun r2;
  r2.Run(reordered, MakePack({gdOneNuc, gdPropDist, gdAvgDiversityWithinSubPops}),
         CodeNucleotides({"AAAATTTA", "AAAATTTT", "AAAATTTT", "AAAATTTT"}), {1, 1, 0, 0});
  EXPECT_EQ(r2.Within[0], 0.0);
  EXPECT_NEAR(r2.Within[1], 2 * 0.125, 1e-15);
}

TEST(SeqDistChecks, InputErrorsAreNumberedAndNamed) {
  const TCodedSeqs seqs = StairSeqs();
  struct TCase {
    const char* Name;
    // Spoil runs on a computer that is otherwise ready to compute, so the one thing it changes is
    // what the reported error must be about.
    std::function<void(TNucDist&)> Spoil;
    int32_t Code;
    const char* Message;
  };
  const TCase cases[] = {
      {"one sequence", [](TNucDist& c) { c.FNoOfSeqs = 1; }, HC_Unexpected_Error,
       "Invalid basic information in distance computation."},
      {"no sites", [](TNucDist& c) { c.FNoOfSites = 0; }, HC_Unexpected_Error,
       "Invalid basic information in distance computation."},
      {"long weights", [](TNucDist& c) { c.FFreqTable.assign(11, 1); }, HC_Unexpected_Error,
       "Invalid bootstrap resample/site frequency information in distance computation."},
      {"no group ids",
       [](TNucDist& c) {
         c.FNoOfGps = 2;
         c.FGpId.clear();
       },
       HC_Unexpected_Error, "Group/cluster designation missing for sequences"},
      {"empty group",
       [](TNucDist& c) {
         // Three groups are announced but the numbers reach only 1, which leaves group 2 without a
         // sequence.
         c.FNoOfGps = 3;
         c.FGpId = {0, 0, 1, 1, 1};
       },
       HC_Unexpected_Error, "At least one group/cluster contains 0 sequences."},
      {"no output", [](TNucDist& c) { c.FDistMat = nullptr; }, HC_Unexpected_Error,
       "Distance computer doesn't have (was not provided with) enough memory."},
  };
  for (const TCase& t : cases) {
    TNucDist computer;
    PDistanceMatrix d = NewDistMatrix(5, true);
    computer.SetDistPack(MakePack({gdOneNuc, gdPairwise, gdPropDist}));
    computer.FSequences = seqs.Pointers();
    computer.FNoOfSeqs = 5;
    computer.FNoOfSites = 10;
    computer.FDistMat = &d;
    t.Spoil(computer);
    try {
      computer.ComputeDistances();
      ADD_FAILURE() << t.Name;
    } catch (const EDistComputationError& e) {
      EXPECT_EQ(e.ErrorCode(), t.Code) << t.Name;
      EXPECT_STREQ(e.what(), t.Message) << t.Name;
      // The code must also stay in the computer after the throw, for callers that read its fields
      // instead of the exception.
      EXPECT_EQ(computer.FErrorCode, t.Code) << t.Name;
    }
  }
  // Group statistics the groups cannot give.
  const struct {
    TDistType Type;
    // One group number per stair sequence. The first list has no group with two members, and each
    // of the others has just one where two are needed.
    std::vector<int32_t> Groups;
    const char* Message;
  } groupCases[] = {
      {gdWithinGroupMean, {0, 1, 2, 3, 4}, "No multi-sequence groups found."},
      {gdNetGroupMean, {0, 0, 1, 2, 3}, "At least two groups with two or more sequences needed."},
      {gdAvgDiversityWithinSubPops, {0, 0, 1, 2, 3}, "At least two populations with two or more sequences needed."},
      {gdInterPopDiversity, {0, 1, 2, 3, 3}, "At least two populations with two or more sequences needed."},
  };
  for (const auto& g : groupCases) {
    TNucDist computer;
    TGroupRun r;
    try {
      r.Run(computer, MakePack({gdOneNuc, gdPropDist, g.Type}), seqs, g.Groups);
      ADD_FAILURE() << DistTypeName(g.Type);
    } catch (const EDistComputationError& e) {
      EXPECT_EQ(e.ErrorCode(), HC_NotEnoughGroups);
      EXPECT_STREQ(e.what(), g.Message);
    }
  }
}

TEST(SeqDistChecks, OptionsAndDeltaVariance) {
  TNucDist computer;
  computer.SetDistPack(MakePack({gdOneNuc, gdJukesCantor, gdGamma}, 0));
  EXPECT_EQ(computer.FGammaPara, 5000.0);  // no shape given: practically uniform
  EXPECT_EQ(computer.FInvGammaPara, 1 / 5000.0);
  try {
    // Four values cannot be split into pairs of coefficient and proportion plus a final site
    // count, so the call must fail.
    computer.DeltaVar({1, 2, 3, 4});
    ADD_FAILURE();
  } catch (const EDistComputationError& e) {
    EXPECT_STREQ(e.what(), "Delta function failed.");
  }
  // Coefficient 2, proportion 0.3 and 100 sites: the variance is (c²p - (cp)²) / L = (1.2 - 0.36)
  // / 100 = 0.0084.
  EXPECT_NEAR(static_cast<double>(computer.DeltaVar({2, 0.3L, 100})), (4 * 0.3 - 4 * 0.09) / 100, 1e-17);
}

TEST(SeqDistPairs, FailedPairsAreMissingOrStopTheRun) {
  // Pair (2, 0) differs at 8 of 10 sites: Jukes-Cantor fails there only.
  const TCodedSeqs seqs = CodeNucleotides({"AAAAAAAAAA", "CCCCCAAAAA", "CCCCCCCCAA"});
  const TDistPack pack = MakePack({gdOneNuc, gdPairwise, gdJukesCantor});
  TNucDist lenient;
  // With raising off, the failed pair is marked missing and the others are still computed. The
  // proportion 0.8 makes the logarithm's argument 1 - 0.8 / 0.75 negative, while the other pairs,
  // at 0.5 and 0.3, stay below the limit of 0.75.
  lenient.FRaiseOnInvalidDist = false;
  TPairwiseRun run;
  run.Run(lenient, pack, seqs, 2);
  EXPECT_EQ(run.D[2][0], InvalidDistValue);
  EXPECT_GT(run.D[1][0], 0);
  EXPECT_GT(run.D[2][1], 0);
  EXPECT_EQ(lenient.FErrorCode, HC_JukesCantorFailed);
  // The fields name the failing pair with the larger index first, as in the lower triangle of the
  // matrix.
  EXPECT_EQ(lenient.FErrPairI, 2);
  EXPECT_EQ(lenient.FErrPairJ, 0);

  // This computer keeps the default setting, under which the same pair ends the run with an
  // exception but is still named in the fields.
  TNucDist strict;
  try {
    TPairwiseRun run2;
    run2.Run(strict, pack, seqs, 2);
    ADD_FAILURE();
  } catch (const EDistComputationError& e) {
    EXPECT_EQ(e.ErrorCode(), HC_JukesCantorFailed);
    EXPECT_EQ(strict.FErrPairI, 2);
    EXPECT_EQ(strict.FErrPairJ, 0);
  }
}

// Random related sequences for the thread and bootstrap tests.
TCodedSeqs RandomSeqs(int32_t Count, int32_t Sites, uint32_t Seed) {
  // Every sequence is derived from one root independently of the others. A tenth of the sites are
  // drawn again, but a quarter of those draws hit the old base, so about 7.5% change; another 2%
  // become gaps.
  std::mt19937 rng(Seed);
  std::string root(static_cast<size_t>(Sites), 'A');
  for (char& c : root) c = "ACGT"[rng() % 4];
  std::vector<std::string> texts;
  for (int32_t i = 0; i < Count; ++i) {
    std::string s = root;
    for (char& c : s) {
      const uint32_t r = rng() % 100;
      if (r < 10) c = "ACGT"[rng() % 4];
      else if (r < 12) c = '-';
    }
    texts.push_back(s);
  }
  return CodeNucleotides(texts);
}

// The comparison is bit by bit, stricter than ==: it tells -0 from +0 and accepts equal NaN
// patterns. Only the lower triangle is read, without the diagonal.
bool SameMatrix(const PDistanceMatrix& A, const PDistanceMatrix& B, int32_t n) {
  for (int32_t i = 1; i < n; ++i)
    for (int32_t j = 0; j < i; ++j)
      if (std::memcmp(&A[i][j], &B[i][j], sizeof(double)) != 0) return false;
  return true;
}

TEST(SeqDistThreads, ResultsDoNotDependOnTheNumberOfThreads) {
  const TCodedSeqs seqs = RandomSeqs(23, 700, 5);
  const std::vector<TDistPack> packs = {
      MakePack({gdOneNuc, gdPairwise, gdTamuraNei, gdGamma, gdAnalyticalVar}, 0.8),
      MakePack({gdOneNuc, gdPairwise, gdMCL, gdGamma}, 0.8),
      MakePack({gdOneNuc, gdPairwise, gdKimura2para, gdBootstrapVar}),
  };
  // The loop takes each pack by value because the replicates and the seed are set on it. Results
  // must match to the last bit, so a sum whose order depended on which thread finished first would
  // fail here.
  for (TDistPack pack : packs) {
    pack.BootReps = 30;
    pack.RandSeed = 99;
    TNucDist c1, c5;
    TPairwiseRun one, five;
    one.Run(c1, pack, seqs, 1);
    five.Run(c5, pack, seqs, 5);
    EXPECT_TRUE(SameMatrix(one.D, five.D, 23)) << pack.GetName();
    EXPECT_TRUE(SameMatrix(one.V, five.V, 23)) << pack.GetName();
  }
}

TEST(SeqDistBootstrap, AStoredSeedReproducesTheVariances) {
  const TCodedSeqs seqs = RandomSeqs(8, 400, 11);
  TDistPack pack = MakePack({gdOneNuc, gdPairwise, gdTamuraNei, gdBootstrapVar});
  pack.BootReps = 50;
  pack.RandSeed = 123;
  TNucDist a, b, c, plain;
  TPairwiseRun ra, rb, rc, rplain;
  ra.Run(a, pack, seqs, 1);
  rb.Run(b, pack, seqs, 3);
  EXPECT_TRUE(SameMatrix(ra.V, rb.V, 8));
  pack.RandSeed = 124;
  rc.Run(c, pack, seqs, 1);
  // Another seed must change at least one variance, otherwise the agreement above could come from
  // a seed that is ignored.
  EXPECT_FALSE(SameMatrix(ra.V, rc.V, 8));
  // The distances are those of the data as given, not of the replicates.
  rplain.Run(plain, MakePack({gdOneNuc, gdPairwise, gdTamuraNei}), seqs, 1);
  EXPECT_TRUE(SameMatrix(ra.D, rplain.D, 8));
  for (int i = 1; i < 8; ++i)
    for (int j = 0; j < i; ++j) EXPECT_GT(ra.V[i][j], 0);
  // Group means take the same replicates.
  TNucDist g1, g2;
  TGroupRun gr1, gr2;
  // The new pack replaces the old one with its settings, so the number of replicates is set again.
  // Both group runs share this pack and differ only in their threads.
  pack = MakePack({gdOneNuc, gdTamuraNei, gdBetweenGroupMean, gdBootstrapVar});
  pack.BootReps = 40;
  gr1.Run(g1, pack, seqs, {0, 0, 1, 1, 2, 2, 2, 0}, 1);
  gr2.Run(g2, pack, seqs, {0, 0, 1, 1, 2, 2, 2, 0}, 4);
  EXPECT_TRUE(SameMatrix(gr1.BetweenVar, gr2.BetweenVar, 3));
  EXPECT_GT(gr1.BetweenVar[2][1], 0);
}

// A computer whose pair value is the weight of site 0 in the replicate, valid
// only in the first ValidCalls calls; it keeps the valid values it gave.
class TReplicateProbe : public TSeqDistBase {
 public:
  int32_t ValidCalls = 0;
  int32_t Calls = 0;
  std::vector<double> Given;
  // The probe offers no copies for worker threads, so it has to run on one thread. That also keeps
  // Calls and Given in a single object.
  std::unique_ptr<TSeqDistBase> CreateWorkerCopy() const override { return nullptr; }
  void DoPairwiseAnalysis(int32_t, int32_t) override {
    ++Calls;
    if (!HasFreqTable()) {
      FCurD = 0.5;  // the main pass
      return;
    }
    // An invalid call must not reach the push below; the test's check of the size of Given relies
    // on this.
    if (Calls > ValidCalls) SetErrorStatus(HC_Unexpected_Error, "invalid replicate");
    // A quarter of the weight of site 1 is added to that of site 0, so weights 2 and 1 give 2.25.
    FCurD = FFreqTable[0] + 0.25 * FFreqTable[1];
    Given.push_back(FCurD);
  }
  void DoSimultaneousAnalysis(PDistanceMatrix&, bool) override {}
};

TEST(SeqDistBootstrap, VarianceUsesOnlyValidReplicates) {
  // Of 100 replicates, 24 valid ones are just too few for a variance and 25 are just enough.
  for (int32_t valid : {24, 25, 60}) {
    TReplicateProbe probe;
    probe.ValidCalls = valid;
    probe.FRaiseOnInvalidDist = false;
    // The probe never looks at the bases, so rows of zeros will do; they are there to give the
    // computer valid pointers.
    std::vector<std::vector<uint8_t>> rows(2, std::vector<uint8_t>(30, 0));
    probe.FSequences = {rows[0].data(), rows[1].data()};
    probe.FNoOfSeqs = 2;
    probe.FNoOfSites = 30;
    probe.FNoOfThreads = 1;
    TDistPack pack = MakePack({gdOneNuc, gdPairwise, gdBootstrapVar});
    pack.BootReps = 100;
    PDistanceMatrix d = NewDistMatrix(2, true), v = NewDistMatrix(2, true);
    probe.FDistMat = &d;
    probe.FVarMat = &v;
    probe.SetDistPack(pack);
    probe.ComputeDistances();
    // The distance comes from the pass without weights and must survive even when the variance is
    // missing.
    EXPECT_EQ(d[1][0], 0.5);
    ASSERT_EQ(static_cast<int32_t>(probe.Given.size()), std::min(valid, 100));
    if (valid < 25) {
      EXPECT_EQ(v[1][0], InvalidDistValue) << valid;
      continue;
    }
    // The sample variance of the valid replicates.
    const double n = static_cast<double>(probe.Given.size());
    double mean = 0;
    for (double x : probe.Given) mean += x / n;
    double ss = 0;
    for (double x : probe.Given) ss += (x - mean) * (x - mean);
    EXPECT_NEAR(v[1][0], ss / (n - 1), 1e-12) << valid;
  }
}

// A progress window that says the user asked to stop.
class TStoppingProgress : public IRuntimeProgress {
 public:
  void SetProgress(int32_t) override {}
  void UpdateRunStatusInfo(const std::string&, const std::string&) override {}
  // The status call and GetUserCancelled both answer yes, so the stop is seen whichever of them
  // the computer asks.
  bool ProgressAndStatusCheckCancel(int32_t, const std::string&, const std::string&) override { return true; }
  void Show() override {}
  void Hide() override {}
  bool GetUserCancelled() const override { return true; }
};

TEST(SeqDistStops, AStopEndsTheComputationAsAStop) {
  const TCodedSeqs seqs = RandomSeqs(12, 300, 3);
  // The packs stop the computation in different kinds of work: plain pairs, bootstrap replicates,
  // an overall mean and the joint estimate.
  const std::vector<TDistPack> packs = {MakePack({gdOneNuc, gdPairwise, gdKimura2para}),
                                        MakePack({gdOneNuc, gdPairwise, gdKimura2para, gdBootstrapVar}),
                                        MakePack({gdOneNuc, gdOverallMean, gdKimura2para}),
                                        MakePack({gdOneNuc, gdPairwise, gdMCL})};
  for (const TDistPack& pack : packs)
    for (int32_t threads : {1, 3}) {
      // On one thread the abort check answers yes after a few rows; with
      // several the other workers may take every row meanwhile, so it says
      // yes at once (the last poll comes after the pass).
      TNucDist computer;
      int32_t polls = 0;
      // On one thread the first three polls answer no and the fourth yes; with several threads the
      // first already says yes. Once given, the yes is repeated at every later poll.
      computer.FOnCheckAbort = [&] { return ++polls > (threads == 1 ? 3 : 0); };
      TPairwiseRun run;
      double overall = 0, overallVar = 0;
      // The overall mean needs its own outputs, which the pairwise helper is not given here.
      computer.FOverallMeanDist = &overall;
      computer.FOverallMeanVar = &overallVar;
      // A stop is thrown as EAbort and not as EDistComputationError, so a caller can tell it from
      // a failed computation.
      EXPECT_THROW(run.Run(computer, pack, seqs, threads), EAbort) << pack.GetName() << threads;
      EXPECT_EQ(computer.FErrorCode, HC_User_Stopped) << pack.GetName();
      EXPECT_EQ(computer.FErrorMessage, "User stopped the computation");
    }
  // The cancel callback, and a progress window whose Stop was pressed.
  TNucDist byCallback;
  byCallback.FOnCheckCancel = [](int32_t, const std::string&) { return true; };
  TPairwiseRun run;
  try {
    run.Run(byCallback, packs[0], seqs, 1);
    ADD_FAILURE();
  } catch (const EAbort& e) {
    // The exception carries its own text, different from the message that the computer stores for
    // a stop.
    EXPECT_STREQ(e.what(), "distance calculation aborted");
  }
  TNucDist byWindow;
  TStoppingProgress window;
  byWindow.SetDistPack(packs[0]);
  // A window that is already cancelled ends things when it is attached, before ComputeDistances is
  // called.
  EXPECT_THROW(byWindow.SetRunTimeProgress(&window), EAbort);
}

TEST(SeqDistProgress, ReplicatesAreReported) {
  const TCodedSeqs seqs = RandomSeqs(5, 100, 8);
  TDistPack pack = MakePack({gdOneNuc, gdPairwise, gdPropDist, gdBootstrapVar});
  pack.BootReps = 30;
  TNucDist computer;
  std::vector<std::string> status;
  // The value -1 means that no percentage has arrived yet, which lets the callback recognise the
  // first one.
  int32_t lastPercent = -1;
  computer.FOnRunStatusInfo = [&](const std::string& Name, const std::string& Value) {
    EXPECT_EQ(Name, "Bootstrap Rep #");
    status.push_back(Value);
  };
  computer.FOnCheckCancel = [&](int32_t Percent, const std::string&) {
    // The gauge starts at 0 before the first replicate, whatever it showed
    // before, and never passes the share of replicates done (the one being
    // reported included).
    if (lastPercent < 0) EXPECT_EQ(Percent, 0);
    // Before any status line the bound is 100 * 1 / 30 + 1 = 4 in whole numbers; after ten lines
    // it is 100 * 11 / 30 + 1 = 37.
    EXPECT_LE(Percent, 100 * (static_cast<int32_t>(status.size()) + 1) / 30 + 1);
    EXPECT_GE(Percent, lastPercent);
    lastPercent = Percent;
    return false;
  };
  TPairwiseRun run;
  run.Run(computer, pack, seqs, 2);
  // This is an ASSERT because front and back must not be called on an empty vector. Two threads
  // still have to report each replicate once.
  ASSERT_EQ(status.size(), 30u);
  EXPECT_EQ(status.front(), "1/30");
  EXPECT_EQ(status.back(), "30/30");
  EXPECT_GE(lastPercent, 99);
}

TEST(SeqDistCopies, AssignCopiesSettingsNotWeightsOrOutputs) {
  TNucDist source;
  const TDistPack pack = MakePack({gdOneNuc, gdPairwise, gdTamuraNei, gdGamma}, 0.4);
  source.SetDistPack(pack);
  source.FNoOfSeqs = 4;
  source.FNoOfSites = 10;
  source.FFreqTable.assign(10, 2);
  PDistanceMatrix d = NewDistMatrix(4, true);
  source.FDistMat = &d;
  // An error code is planted in the source to show that the copy starts with -1 and does not
  // inherit an old failure.
  source.FErrorCode = 4508;
  TNucDist copy;
  copy.Assign(source);
  EXPECT_EQ(copy.FNoOfSeqs, 4);
  EXPECT_EQ(copy.FDistModel, gdTamuraNei);
  EXPECT_EQ(copy.FGammaPara, 0.4);
  // The copy gets a table of the right length filled with zeros, not the source's weights of 2.
  EXPECT_EQ(copy.FFreqTable, std::vector<int32_t>(10, 0));
  // The output pointer must not be shared, or the copy would write into the source's matrix.
  EXPECT_EQ(copy.FDistMat, nullptr);
  EXPECT_EQ(copy.FErrorCode, -1);
}

}  // namespace
}  // namespace zova::test_distance

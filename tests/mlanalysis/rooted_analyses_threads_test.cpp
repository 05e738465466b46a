// Every likelihood analysis that roots its tree away from a tip, on data
// simulated on random time trees whose root lies between two clades of many
// taxa, at one to four threads: the same fit on every thread count, and the
// fit without a clock on every rooting the unrooted tree's.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "analysis/analysis_info.h"
#include "analysis/analysis_model_factory.h"
#include "analysis/analysis_summary.h"
#include "analysis/dist_pack.h"
#include "analysis/tree_pack.h"
#include "common/string_list.h"
#include "common/zova_thread.h"
#include "likelihood/likelihood_tree.h"
#include "mlanalysis/ml_clock_test_thread.h"
#include "mlanalysis/ml_fixtures.h"
#include "mlanalysis/ml_tree_analyze_thread.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "mlanalysis/model_info_list.h"
#include "mlanalysis/search_fixtures.h"
#include "sanitizer_build.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

// An alignment simulated under Jukes-Cantor (site rates 0.6 to 1.4) on a
// random time tree whose root joins its first Small taxa to the others, and
// the tree's Newick texts rooted in two places: on its own root, between the
// first clade (Outgroup) and the second, and elsewhere, above the larger
// clade below the second clade's top (OutgroupElsewhere).
struct TRootedData {
  TStringList Names, Seqs;
  std::string Rooted, Unrooted;                    // rooted on a branch, or on a node of three
  std::string RootedElsewhere, UnrootedElsewhere;  // the same tree with its root elsewhere
  TStringList Outgroup, OutgroupElsewhere;         // "name=outgroup" of the clade below the root
};

class TRootedSimulation {
 public:
  TRootedSimulation(int32_t n, int32_t Small, int32_t Sites, double Height, uint32_t Seed)
      : FRng(Seed), FSites(Sites), FN(n), FSeqs(static_cast<size_t>(n)), FNext(n) {
    FLinks.resize(static_cast<size_t>(2 * n - 2));
    for (int32_t s = 0; s < Sites; ++s) FRates.push_back(0.6 + 0.8 * Uniform());
    std::string Root(static_cast<size_t>(Sites), 'A');
    for (char& c : Root) c = "ACGT"[FRng() % 4];
    const double HA = ChildHeight(Height, Small), HB = ChildHeight(Height, n - Small);
    const int32_t A = Clade(0, Small, HA, Evolve(Root, Height - HA));
    const int32_t B = Clade(Small, n, HB, Evolve(Root, Height - HB));
    Link(A, B, 2 * Height - HA - HB);
    // Elsewhere: the branch above the second clade's larger child.
    int32_t Below = -1;
    for (const auto& [c, l] : FLinks[static_cast<size_t>(B)])
      if (c != A && (Below < 0 || Taxa(c, B).size() > Taxa(Below, B).size())) Below = c;
    D.Rooted = RootedOn(A, B);
    D.Unrooted = UnrootedAt(A, B);
    D.RootedElsewhere = RootedOn(Below, B);
    D.UnrootedElsewhere = UnrootedAt(Below, B);
    for (int32_t t = 0; t < n; ++t) {
      D.Names.Add(Name(t));
      D.Seqs.Add(FSeqs[static_cast<size_t>(t)]);
    }
    for (const int32_t t : Taxa(A, B)) D.Outgroup.Add(Name(t) + "=outgroup");
    for (const int32_t t : Taxa(Below, B)) D.OutgroupElsewhere.Add(Name(t) + "=outgroup");
  }

  TRootedData D;

 private:
  static std::string Name(int32_t t) { return "t" + std::to_string(t + 1); }
  static std::string Len(double x) { return fmt::format("{:.10f}", x); }
  double Uniform() { return static_cast<double>(FRng() >> 5) / 134217728.0; }
  // A child's height below a parent at H: 0 for a tip.
  double ChildHeight(double H, int32_t Taxa) { return Taxa == 1 ? 0.0 : H * (0.4 + 0.5 * Uniform()); }
  void Link(int32_t a, int32_t b, double Length) {
    FLinks[static_cast<size_t>(a)].emplace_back(b, Length);
    FLinks[static_cast<size_t>(b)].emplace_back(a, Length);
  }

  std::string Evolve(std::string Seq, double Time) {
    for (int32_t s = 0; s < FSites; ++s) {
      const double Stay = 0.25 + 0.75 * std::exp(-4.0 / 3.0 * FRates[static_cast<size_t>(s)] * Time);
      if (Uniform() < Stay) continue;
      char& c = Seq[static_cast<size_t>(s)];
      const char* Others = c == 'A' ? "CGT" : c == 'C' ? "AGT" : c == 'G' ? "ACT" : "ACG";
      c = Others[FRng() % 3];
    }
    return Seq;
  }

  // The clade of taxa First .. Last - 1 at height H with sequence Seq: its
  // node, split in two at random.
  int32_t Clade(int32_t First, int32_t Last, double H, const std::string& Seq) {
    if (Last - First == 1) {
      FSeqs[static_cast<size_t>(First)] = Seq;
      return First;
    }
    const int32_t v = FNext++;
    const int32_t Cut = First + 1 + static_cast<int32_t>(FRng() % static_cast<uint32_t>(Last - First - 1));
    const double H1 = ChildHeight(H, Cut - First), H2 = ChildHeight(H, Last - Cut);
    Link(v, Clade(First, Cut, H1, Evolve(Seq, H - H1)), H - H1);
    Link(v, Clade(Cut, Last, H2, Evolve(Seq, H - H2)), H - H2);
    return v;
  }

  // The taxa on v's side of the branch to From.
  std::vector<int32_t> Taxa(int32_t v, int32_t From) const {
    if (v < FN) return {v};
    std::vector<int32_t> Out;
    for (const auto& [c, l] : FLinks[static_cast<size_t>(v)])
      if (c != From)
        for (const int32_t t : Taxa(c, v)) Out.push_back(t);
    return Out;
  }
  // v's side of the branch to From, in Newick.
  std::string Side(int32_t v, int32_t From) const {
    if (v < FN) return Name(v);
    std::string Out;
    for (const auto& [c, l] : FLinks[static_cast<size_t>(v)])
      if (c != From) Out += (Out.empty() ? "(" : ",") + Side(c, v) + ":" + Len(l);
    return Out + ")";
  }
  double Length(int32_t a, int32_t b) const {
    for (const auto& [c, l] : FLinks[static_cast<size_t>(a)])
      if (c == b) return l;
    return 0.0;
  }
  // Rooted on the branch a-b, halfway.
  std::string RootedOn(int32_t a, int32_t b) const {
    const std::string Half = Len(Length(a, b) / 2);
    return "(" + Side(a, b) + ":" + Half + "," + Side(b, a) + ":" + Half + ");";
  }
  // Unrooted, its text's root at the inner node a with the branch to b last
  // (read back, the tree is rooted on that branch).
  std::string UnrootedAt(int32_t a, int32_t b) const {
    const std::string Inside = Side(a, b);
    return Inside.substr(0, Inside.size() - 1) + "," + Side(b, a) + ":" + Len(Length(a, b)) + ");";
  }

  std::mt19937 FRng;
  int32_t FSites, FN;
  std::vector<double> FRates;
  std::vector<std::string> FSeqs;
  std::vector<std::vector<std::pair<int32_t, double>>> FLinks;  // each node's neighbours and branch lengths
  int32_t FNext;                                                // the next inner node
};

// More threads than this machine may have processors: each count is used.
struct TRootedProcessors {
  TRootedProcessors() { SetNoOfProcessorsOverride(4); }
  ~TRootedProcessors() { SetNoOfProcessorsOverride(0); }
};

// What an analysis gives: its fit without a clock (when it makes one), its
// clock or time tree's log likelihood, the ancestral states of a few sites,
// and whether a child of the root had an upper table of more rows than
// there are sites (the sister's table with the gaps between its parts).
constexpr double NoFit = std::numeric_limits<double>::quiet_NaN();
struct TRootedResult {
  double Free = NoFit, Clock = NoFit;
  std::vector<double> States;
  bool PastTheSites = false;
};

bool UpperTablesPastTheSites(const TMLTree& T) {
  for (const TMLTreeNode* d : {T.Root->des1, T.Root->des2})
    if (!d->OTU() && d->NoOfConfs0 > T.NoOfSites) return true;
  return false;
}

// The descriptor of a run over D's data and the tree Newick with Model on
// Threads threads.
struct TRootedRun {
  TRootedRun(const TRootedData& D, const std::string& Newick, const std::string& Model, int32_t Threads,
             TDistTreeDlgOption Kind, bool Clock)
      : Seqs(D.Seqs) {
    Info.InitialUsrOperation = Kind;
    Info.MySeqStrings = &Seqs;
    Info.MyOtuNames = D.Names;
    Info.NoOfSeqs = Seqs.Count();
    Info.NoOfSites = static_cast<int32_t>(Seqs[0].size());
    Info.MyUserNewickTree = Newick;
    Info.MyDistPack = test::GammaModelPack(Model);
    Info.MyTreePack = std::make_unique<TTreePack>();
    Info.MyTreePack->AddType(ttUserTree);
    if (Clock) Info.MyTreePack->AddType(ttClock);
    Info.NumberOfThreads = Threads;
    Info.MLSearchFilter = -1;
    Info.AnalysisSummary = std::make_unique<TBasicAnalysisSummary>();
    Progress.SetAnalysisInfo(&Info);
  }

  // Runs the analysis to its end, the taxa of Groups marked as outgroup.
  template <class TThread>
  ::testing::AssertionResult Run(const TStringList* Groups) {
    auto Thread = std::make_unique<TThread>(nullptr);
    Thread->FreeOnTerminate = false;
    Thread->SetProgressDlg(&Progress);
    Thread->DoOptimizeBLens = true;
    Thread->DoOptimizeParams = true;
    Thread->GroupNames = Groups;
    Thread->Start();
    Thread->WaitFor();
    if (!Thread->IsSuccess || Thread->Canceled() || !Info.MyMLAnalyzer)
      return ::testing::AssertionFailure() << Thread->GetLogText();
    return ::testing::AssertionSuccess();
  }

  TMLTreeAnalyzer& Analyzer() const { return dynamic_cast<TMLTreeAnalyzer&>(*Info.MyMLAnalyzer); }

  TStringList Seqs;
  TAnalysisInfo Info;
  mltest::TRecordingProgress Progress;
};

// The marginal states of every node at three sites.
std::vector<double> SomeAncestralStates(TMLTreeAnalyzer& A) {
  std::vector<double> Out;
  const int32_t L = A.GetNoOfSites();
  std::vector<TAncStateRecArray> Probs;
  std::vector<uint8_t> Answered;
  for (const int32_t Site : {1, L / 2, L}) {
    A.GetAncStateProbsOfSite(Site, Probs, Answered);
    for (const TAncStateRecArray& Node : Probs)
      for (const TAncStateRec& r : Node) Out.push_back(r.Prob);
  }
  return Out;
}

// One run of the user-tree analysis thread: the plain user tree (the clock
// with Clock), the ancestral states, or the evolutionary probabilities' fit
// of branch lengths.
TRootedResult RunUserTree(const TRootedData& D, const std::string& Newick, const TStringList* Groups,
                          TDistTreeDlgOption Kind, bool Clock, const std::string& Model, int32_t Threads) {
  TRootedRun Run(D, Newick, Model, Threads, Kind, Clock);
  TRootedResult R;
  const ::testing::AssertionResult Done = Run.Run<TMLTreeAnalyzeThread>(Groups);
  EXPECT_TRUE(Done);
  if (!Done) return R;
  TMLTreeAnalyzer& A = Run.Analyzer();
  if (Clock) {
    R.Clock = static_cast<double>(A.GetLogLikelihood());
    if (A.NonClockTree) R.Free = A.NonClockTree->Value;
  } else {
    R.Free = static_cast<double>(A.GetLogLikelihood());
  }
  if (Kind == dtdoMLInferAncSeq || Kind == dtdoMLInferAncSeqQuenby) R.States = SomeAncestralStates(A);
  R.PastTheSites = UpperTablesPastTheSites(*A.MLTree);
  return R;
}

TRootedResult RunClockTest(const TRootedData& D, const std::string& Newick, const TStringList* Groups,
                           const std::string& Model, int32_t Threads) {
  TRootedRun Run(D, Newick, Model, Threads, dtdoMLClockTest, false);
  TRootedResult R;
  const ::testing::AssertionResult Done = Run.Run<TMLClockTestThread>(Groups);
  EXPECT_TRUE(Done);
  if (!Done) return R;
  // Without the clock, then with it.
  const TModelInfoList& Fits = *Run.Analyzer().ModelInfoList;
  R.Free = Fits[Fits.Count() - 2]->LnL;
  R.Clock = Fits[Fits.Count() - 1]->LnL;
  R.PastTheSites = UpperTablesPastTheSites(*Run.Analyzer().MLTree);
  return R;
}

// The steps of the likelihood time tree (Velocron): the user's tree, its
// outgroup marked, fitted with the model's parameters, then made a time
// tree by the divergence-time engine.
TRootedResult RunVelocronML(const TRootedData& D, const std::string& Newick, const TStringList& Groups,
                            const std::string& Model, int32_t Threads) {
  TTreeList Trees;
  EXPECT_TRUE(Trees.ImportFromNewick(Newick, &D.Names));
  for (int32_t i = 0; i < Groups.Count(); ++i) Trees.MarkTaxonAsOutgroupMember(Groups.Names(i));
  TStringList Seqs = D.Seqs;
  TAnalysisInfo Info;
  Info.MySeqStrings = &Seqs;
  Info.MyDistPack = test::GammaModelPack(Model);
  Info.NumberOfThreads = Threads;
  TMLTreeAnalyzer A(std::make_unique<TStringList>(D.Seqs), Trees.Items(0)->Clone(), CreateSubstitutionModel(Info, {}));
  A.SetNoOfThreadsToUse(Threads);
  A.SeqNames = &D.Names;
  A.SetNeedsRootByOutgroup(true);
  A.FIsGlobalClock = false;
  A.Initialize();
  A.Optimize();
  TRootedResult R;
  R.Free = static_cast<double>(A.GetLogLikelihood());
  const int32_t n = D.Names.Count();
  TTreeData Time(n, true, true, true);
  A.GetTreeData(Time);
  for (int32_t i = 0; i < n; ++i) Time.SetIsOutgroupMember(i, Trees.Items(0)->IsOutgroupMember(i));
  A.MakeClockTree(Time, 20, D.Names);
  R.Clock = static_cast<double>(A.GetLogLikelihood());
  R.PastTheSites = UpperTablesPastTheSites(*A.MLTree);
  return R;
}

using TRootedRunner = std::function<TRootedResult(const TRootedData&, const std::string& Model, int32_t Threads)>;

struct TRootedAnalysis {
  const char* Name;
  TRootedRunner Run;
  bool GlobalClock;  // its clock fit is the global clock's on the tree's own root
};

std::vector<TRootedAnalysis> RootedAnalyses() {
  using D = TRootedData;
  using S = std::string;
  auto UserTree = [](std::string D::*Newick, TStringList D::*Groups, TDistTreeDlgOption Kind, bool Clock) {
    return [=](const D& d, const S& m, int32_t t) {
      return RunUserTree(d, d.*Newick, Groups ? &(d.*Groups) : nullptr, Kind, Clock, m, t);
    };
  };
  auto Velocron = [](std::string D::*Newick, TStringList D::*Groups) {
    return [=](const D& d, const S& m, int32_t t) { return RunVelocronML(d, d.*Newick, d.*Groups, m, t); };
  };
  auto ClockTest = [](std::string D::*Newick, TStringList D::*Groups) {
    return [=](const D& d, const S& m, int32_t t) {
      return RunClockTest(d, d.*Newick, Groups ? &(d.*Groups) : nullptr, m, t);
    };
  };
  TStringList D::*None = nullptr;
  return {
      {"Velocron-ML, outgroup", Velocron(&D::Unrooted, &D::Outgroup), false},
      {"Velocron-ML, outgroup elsewhere", Velocron(&D::UnrootedElsewhere, &D::OutgroupElsewhere), false},
      {"ML clock test, outgroup", ClockTest(&D::Unrooted, &D::Outgroup), true},
      {"ancestral states, outgroup", UserTree(&D::Unrooted, &D::Outgroup, dtdoMLInferAncSeq, false), false},
      {"ancestral states, outgroup elsewhere",
       UserTree(&D::UnrootedElsewhere, &D::OutgroupElsewhere, dtdoMLInferAncSeq, false), false},
      {"ancestral states, rooted as given", UserTree(&D::Rooted, None, dtdoMLInferAncSeqQuenby, false), false},
      {"ancestral states, rooted elsewhere as given",
       UserTree(&D::RootedElsewhere, None, dtdoMLInferAncSeqQuenby, false), false},
      {"EP branch lengths, outgroup", UserTree(&D::Unrooted, &D::Outgroup, dtdoEpML, false), false},
      {"EP branch lengths, outgroup elsewhere", UserTree(&D::UnrootedElsewhere, &D::OutgroupElsewhere, dtdoEpML, false),
       false},
      {"user tree with the clock, rooted as given", UserTree(&D::Rooted, None, dtdoMLComputeUserTreeBLens, true), true},
  };
}

struct TRootedCase {
  int32_t n, Small, Sites;
  double Height;
  const char* Model;
  // Columns nearly all distinct: on two threads or more a child of the root
  // has an upper table past the sites (its sister's parts with their gaps).
  // Long alignments of few taxa repeat their columns and have none.
  bool Gaps = true;
  // Left to the plain build: under the sanitizers a long case costs over a
  // minute (the shorter ones reach the same code).
  bool Long = false;
};

void PrintTo(const TRootedCase& c, std::ostream* Out) {
  *Out << c.n << " taxa x " << c.Sites << " sites, " << c.Model << ", root between " << c.Small << " and "
       << c.n - c.Small << " taxa";
}

class RootedAnalysesOnThreads : public ::testing::TestWithParam<TRootedCase> {};

// Each analysis at one to four threads gives one thread's fit; every fit
// without a clock, wherever its root, is the unrooted tree's (rooted on a
// tip by the plain user-tree analysis), the model being reversible and the
// branch lengths free; the global clock on the tree's own root is one
// maximum, whichever analysis finds it, and lies below the free fit.
TEST_P(RootedAnalysesOnThreads, SameFitOnEveryThreadCountAndRooting) {
  const TRootedCase& c = GetParam();
  if (c.Long && test::SanitizerBuild) GTEST_SKIP() << "a long case, in the plain build only";
  TRootedProcessors Processors;
  const TRootedData D = TRootedSimulation(c.n, c.Small, c.Sites, c.Height, 1000u + static_cast<uint32_t>(c.Sites)).D;
  const double Unrooted = RunUserTree(D, D.Unrooted, nullptr, dtdoMLComputeUserTreeBLens, false, c.Model, 1).Free;
  ASSERT_LT(Unrooted, 0);
  const double Tol = 1e-9 * std::fabs(Unrooted);
  double GlobalClock = NoFit;
  for (const TRootedAnalysis& a : RootedAnalyses()) {
    SCOPED_TRACE(a.Name);
    TRootedResult One;
    for (int32_t Threads = 1; Threads <= 4; ++Threads) {
      const TRootedResult R = a.Run(D, c.Model, Threads);
      if (HasFailure()) return;
      // Parts, and so their gaps, from two threads on.
      if (c.Gaps) {
        EXPECT_EQ(R.PastTheSites, Threads > 1) << Threads << " threads";
      }
      if (!std::isnan(R.Free)) {
        EXPECT_NEAR(R.Free, Unrooted, Tol) << Threads << " threads";
      }
      if (Threads == 1) {
        One = R;
        continue;
      }
      if (!std::isnan(One.Clock)) {
        EXPECT_NEAR(R.Clock, One.Clock, Tol) << Threads << " threads";
      }
      ASSERT_EQ(R.States.size(), One.States.size());
      for (size_t i = 0; i < R.States.size(); ++i) ASSERT_NEAR(R.States[i], One.States[i], 1e-9) << i;
    }
    if (!std::isnan(One.Clock)) {
      EXPECT_LT(One.Clock, Unrooted);
    }
    if (a.GlobalClock) {
      if (std::isnan(GlobalClock)) GlobalClock = One.Clock;
      EXPECT_NEAR(One.Clock, GlobalClock, 1e-6 * std::fabs(GlobalClock));
    }
  }
}

// Woodmouse three times over (2,895 sites, parts on two threads or more)
// on its tree rooted between a clade of two and one of thirteen, HKY+G4,
// on every thread count: the clock test's fit without the clock is three
// times IQ-TREE's on the data once (fit_table_iqtree.txt, the same
// topology), and its clock fit reaches three times phangorn's
// (woodmouse_clock_test.txt; phangorn's optimiser stops short of it).
TEST(RootedClockTestOnThreads, WoodmouseThriceIsThreeTimesItsFits) {
  std::ifstream In(test::TreeFixturePath("woodmouse_clock_test.txt"));
  double PhangornFree = 0, PhangornClock = 0;
  In >> PhangornFree >> PhangornClock;
  ASSERT_LT(PhangornClock, PhangornFree);
  const double Free = mltest::IqTreeLnL("woodmouse", "HKY+G4");
  const test::TAlignment a = test::ReadFasta("woodmouse.fasta");
  TRootedData D;
  D.Names = a.Names;
  for (int32_t i = 0; i < a.Seqs.Count(); ++i) D.Seqs.Add(a.Seqs[i] + a.Seqs[i] + a.Seqs[i]);
  D.Rooted = mltest::ReadText("woodmouse_clock.nwk");
  TRootedProcessors Processors;
  for (int32_t Threads = 1; Threads <= 4; ++Threads) {
    const TRootedResult R = RunClockTest(D, D.Rooted, nullptr, "HKY+G4", Threads);
    EXPECT_NEAR(R.Free, 3 * Free, 0.03) << Threads << " threads";
    EXPECT_GE(R.Clock, 3 * PhangornClock - 0.03) << Threads << " threads";
    EXPECT_LT(R.Clock, R.Free) << Threads << " threads";
  }
}

INSTANTIATE_TEST_SUITE_P(RandomTimeTrees, RootedAnalysesOnThreads,
                         ::testing::Values(TRootedCase{40, 13, 2000, 0.6, "HKY"},
                                           TRootedCase{24, 8, 3000, 1.5, "HKY+G4"},
                                           TRootedCase{16, 5, 10000, 0.8, "HKY+G4", false, true},
                                           TRootedCase{20, 7, 20000, 0.5, "HKY", false, true}),
                         [](const ::testing::TestParamInfo<TRootedCase>& i) {
                           return std::to_string(i.param.n) + "x" + std::to_string(i.param.Sites) +
                                  (std::string(i.param.Model).find("+G") != std::string::npos ? "Gamma" : "");
                         });

}  // namespace
}  // namespace zova

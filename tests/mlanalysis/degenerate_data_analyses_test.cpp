// Every likelihood analysis (the user tree's fit, with and without the
// clock, ancestral states, the clock test, the tree search, the time tree,
// the bootstrap, model selection) on data without pyrimidines, without
// purines, with unknown bases among them, or of one base: the two-base sets
// give a finite fit, the same under HKY, TN93 and GTR (with no base of the
// other class all three are one two-state process), at the optimum of that
// process found by a plain search of its own; one base alone is refused
// with a message naming the missing bases, never a fit of -706 per site or
// a failed search.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "analysis/analysis_info.h"
#include "analysis/analysis_model_factory.h"
#include "analysis/dist_pack.h"
#include "analysis/tree_pack.h"
#include "common/errors.h"
#include "common/string_list.h"
#include "likelihood/likelihood_tree.h"
#include "mlanalysis/ml_bootstrap_thread.h"
#include "mlanalysis/ml_clock_test_thread.h"
#include "mlanalysis/ml_fixtures.h"
#include "mlanalysis/ml_model_test_thread.h"
#include "mlanalysis/ml_tree_analyze_thread.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "mlanalysis/model_info_list.h"
#include "mlanalysis/search_fixtures.h"
#include "trees/splits.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova::degenerate {
namespace {

// Eight taxa on a fixed tree: node k >= 8 joins Join[k - 8]; Len[v] is the
// branch above node v (the root, 14, has none).
constexpr int32_t Taxa = 8, Sites = 300;
constexpr std::array<std::array<int32_t, 2>, 7> Join = {{{0, 1}, {2, 3}, {8, 9}, {4, 5}, {11, 6}, {10, 12}, {13, 7}}};
constexpr std::array<double, 14> Len = {0.1, 0.05, 0.12, 0.08, 0.1, 0.07, 0.15, 0.2, 0.04, 0.03, 0.05, 0.02, 0.06, 0.0};
const char* TrueTree() {
  return "((((t1:0.1,t2:0.05):0.04,(t3:0.12,t4:0.08):0.03):0.05,((t5:0.1,t6:0.07):0.02,t7:0.15):0.06),t8:0.2);";
}

struct TDataSet {
  const char* Name;
  char x, y;        // the bases present (y = x: one base)
  double Unknowns;  // share of N
};

const std::vector<TDataSet>& DataSets() {
  static const std::vector<TDataSet> Sets = {
      {"A and G only", 'A', 'G', 0.0},
      {"C and T only", 'C', 'T', 0.0},
      {"A and G with 2 % N", 'A', 'G', 0.02},
      {"C and T with 2 % N", 'C', 'T', 0.02},
      {"one base", 'A', 'A', 0.0},
      {"one base with 2 % N", 'A', 'A', 0.02},
  };
  return Sets;
}

void PrintTo(const TDataSet& d, std::ostream* Out) { *Out << d.Name; }

// Data evolved under the two-state process of frequencies 0.6 and 0.4 (one
// substitution per unit), then written as x and y, a share of them N.
test::TAlignment Simulate(const TDataSet& d) {
  std::mt19937 Rng(126);
  std::uniform_real_distribution<double> U(0.0, 1.0);
  const double Pi[2] = {0.6, 0.4};
  test::TAlignment a;
  std::vector<std::string> Seqs(Taxa, std::string(Sites, d.x));
  for (int32_t s = 0; s < Sites; ++s) {
    std::array<int32_t, 15> State{};
    State[14] = U(Rng) < Pi[0] ? 0 : 1;
    for (int32_t k = 6; k >= 0; --k)
      for (const int32_t c : Join[static_cast<size_t>(k)]) {
        const double e = std::exp(-Len[static_cast<size_t>(c)] / (2 * Pi[0] * Pi[1]));
        const int32_t From = State[static_cast<size_t>(8 + k)];
        const double Stay = Pi[From] + (1 - Pi[From]) * e;
        State[static_cast<size_t>(c)] = U(Rng) < Stay ? From : 1 - From;
      }
    for (int32_t t = 0; t < Taxa; ++t)
      Seqs[static_cast<size_t>(t)][static_cast<size_t>(s)] = U(Rng) < d.Unknowns             ? 'N'
                                                             : State[static_cast<size_t>(t)] ? d.y
                                                                                             : d.x;
  }
  for (int32_t t = 0; t < Taxa; ++t) {
    a.Names.Add("t" + std::to_string(t + 1));
    a.Seqs.Add(Seqs[static_cast<size_t>(t)]);
  }
  return a;
}

// The optimum of the two-state process (frequencies counted over the known
// bases) over the branch lengths of the true topology, by a plain search:
// golden sections on one branch after another until a round gains nothing.
double TwoStateOptimum(const test::TAlignment& a, char x) {
  long double nx = 0, Known = 0;
  for (int32_t t = 0; t < Taxa; ++t)
    for (const char ch : a.Seqs[t])
      if (ch != 'N') {
        nx += ch == x;
        ++Known;
      }
  const long double Pi[2] = {nx / Known, 1 - nx / Known};
  std::vector<long double> B(Len.begin(), Len.end());
  // The root's two branches are one in an unrooted tree: node 13's carries it.
  B[7] += B[13];
  B[13] = 0;
  std::map<std::string, int32_t> Columns;
  for (int32_t s = 0; s < Sites; ++s) {
    std::string Col;
    for (int32_t t = 0; t < Taxa; ++t) Col += a.Seqs[t][static_cast<size_t>(s)];
    ++Columns[Col];
  }
  auto LnL = [&](const std::vector<long double>& b) {
    long double Sum = 0;
    for (const auto& [Col, Count] : Columns) {
      std::array<std::array<long double, 2>, 15> L{};
      for (int32_t t = 0; t < Taxa; ++t) {
        const char ch = Col[static_cast<size_t>(t)];
        L[static_cast<size_t>(t)] = {ch == x || ch == 'N' ? 1.0L : 0.0L, ch != x ? 1.0L : 0.0L};
      }
      for (int32_t k = 0; k < 7; ++k) {
        L[static_cast<size_t>(8 + k)] = {1, 1};
        for (const int32_t c : Join[static_cast<size_t>(k)]) {
          const long double e = std::exp(-b[static_cast<size_t>(c)] / (2 * Pi[0] * Pi[1]));
          for (int32_t u = 0; u < 2; ++u) {
            const long double Same = Pi[u] + (1 - Pi[u]) * e, Other = 1 - Same;
            L[static_cast<size_t>(8 + k)][static_cast<size_t>(u)] *=
                Same * L[static_cast<size_t>(c)][static_cast<size_t>(u)] +
                Other * L[static_cast<size_t>(c)][static_cast<size_t>(1 - u)];
          }
        }
      }
      Sum += Count * std::log(Pi[0] * L[14][0] + Pi[1] * L[14][1]);
    }
    return Sum;
  };
  long double Best = LnL(B);
  for (int32_t Round = 0; Round < 200; ++Round) {
    const long double Start = Best;
    for (size_t v = 0; v < 13; ++v) {
      long double lo = 0, hi = 2;
      const long double g = (std::sqrt(5.0L) - 1) / 2;
      for (int32_t i = 0; i < 80; ++i) {
        const long double m1 = hi - g * (hi - lo), m2 = lo + g * (hi - lo);
        B[v] = m1;
        const long double f1 = LnL(B);
        B[v] = m2;
        const long double f2 = LnL(B);
        (f1 < f2 ? lo : hi) = f1 < f2 ? m1 : m2;
      }
      B[v] = (lo + hi) / 2;
      Best = LnL(B);
    }
    if (Best - Start < 1e-9L) break;
  }
  return static_cast<double>(Best);
}

// An analysis thread's end: whether it succeeded, its log, its log
// likelihood (the clock test's without the clock), and the rest it gives.
struct TOutcome {
  bool Ok = false;
  std::string Log;
  double LnL = 0.0, Clock = 0.0;
  std::vector<std::pair<std::string, double>> Fits;  // model selection's candidates
  std::vector<double> States;                        // ancestral states of a few sites
};

// A search run's descriptor (search_fixtures.h) on the data with Model
// (HKY, TN or GTR, each with +G4 or without; JC, K2 or T92) on two threads,
// turned to analysis Kind on the true tree (with the clock when asked), or
// left a search from the start tree (Kind dtdoMLTree).
struct TRun {
  TRun(const test::TAlignment& a, const std::string& Model, TDistTreeDlgOption Kind, bool Clock = false)
      : Search(a, Model, 1, 2) {
    Search.Info.InitialUsrOperation = Kind;
    if (Kind == dtdoMLTree) return;  // a search from the start tree
    Search.Info.MyUserNewickTree = TrueTree();
    Search.Info.MyTreePack->AddType(ttUserTree);
    if (Clock) Search.Info.MyTreePack->AddType(ttClock);
    if (Model == "JC" || Model == "K2" || Model == "T92") {
      Search.Info.MyDistPack = std::make_unique<TDistPack>();
      Search.Info.MyDistPack->AddType(gdOneNuc);
      Search.Info.MyDistPack->AddType(Model == "JC" ? gdJukesCantor : Model == "K2" ? gdKimura2para : gdTamura);
    }
    Search.Info.MyInitialTreeMethod = 4;
  }
  template <class TThread>
  TOutcome Run(std::unique_ptr<TThread> Thread) {
    Thread->FreeOnTerminate = false;
    Thread->SetProgressDlg(&Search.Progress);
    Thread->Start();
    Thread->WaitFor();
    TOutcome R;
    R.Ok = Thread->IsSuccess && !Thread->Canceled() && Search.Info.MyMLAnalyzer;
    R.Log = Thread->GetLogText();
    return R;
  }
  // The user-tree or clock-test thread, fitting lengths and parameters.
  template <class TThread>
  TOutcome RunFit() {
    auto T = std::make_unique<TThread>(nullptr);
    T->DoOptimizeBLens = true;
    T->DoOptimizeParams = true;
    return Run(std::move(T));
  }
  TMLTreeAnalyzer& Analyzer() const { return dynamic_cast<TMLTreeAnalyzer&>(*Search.Info.MyMLAnalyzer); }

  test::TSearchRun Search;
};

// The user tree's fit (LnL: with the clock, the clock's fit).
TOutcome UserTree(const test::TAlignment& a, const std::string& Model, TDistTreeDlgOption Kind, bool Clock = false) {
  TRun Run(a, Model, Kind, Clock);
  TOutcome R = Run.RunFit<TMLTreeAnalyzeThread>();
  if (!R.Ok) return R;
  TMLTreeAnalyzer& A = Run.Analyzer();
  R.LnL = static_cast<double>(A.GetLogLikelihood());
  if (Kind == dtdoMLInferAncSeq) {
    std::vector<TAncStateRecArray> Probs;
    std::vector<uint8_t> Answered;
    for (const int32_t Site : {1, Sites / 2, Sites}) {
      A.GetAncStateProbsOfSite(Site, Probs, Answered);
      for (size_t v = 0; v < Probs.size(); ++v) {
        if (v >= Answered.size() || !Answered[v]) continue;
        const TAncStateRecArray& Node = Probs[v];
        double Sum = 0;
        for (const TAncStateRec& r : Node) {
          R.States.push_back(r.Prob);
          Sum += r.Prob;
        }
        if (!Node.empty()) R.States.push_back(Sum - 1);  // each node's total, less 1
      }
    }
  }
  return R;
}

TOutcome ClockTest(const test::TAlignment& a, const std::string& Model) {
  TRun Run(a, Model, dtdoMLClockTest);
  TOutcome R = Run.RunFit<TMLClockTestThread>();
  if (!R.Ok) return R;
  const TModelInfoList& Fits = *Run.Analyzer().ModelInfoList;
  R.LnL = Fits[Fits.Count() - 2]->LnL;
  R.Clock = Fits[Fits.Count() - 1]->LnL;
  return R;
}

TOutcome MLTree(const test::TAlignment& a, const std::string& Model) {
  test::TSearchRun Run(a, Model, 1, 2);
  TMLTreeSearchThread& T = Run.Run();
  TOutcome R;
  R.Ok = T.IsSuccess && !T.Canceled() && Run.Analyzer();
  R.Log = T.GetLogText();
  if (R.Ok) R.LnL = static_cast<double>(Run.Analyzer()->GetLogLikelihood());
  return R;
}

// The likelihood time tree's steps (Velocron): the true tree with t8 its
// outgroup, fitted with the model's parameters on two threads, then made a
// time tree; LnL the fit, Clock the time tree's, States its node times.
TOutcome TimeTree(const test::TAlignment& a, const std::string& Model) {
  TOutcome R;
  try {
    TTreeList Trees;
    if (!Trees.ImportFromNewick(TrueTree(), &a.Names) || !Trees.MarkTaxonAsOutgroupMember("t8")) {
      R.Log = "the true tree cannot be read";
      return R;
    }
    TStringList Seqs = a.Seqs;
    TAnalysisInfo Info;
    Info.MySeqStrings = &Seqs;
    Info.MyDistPack = test::GammaModelPack(Model);
    Info.NumberOfThreads = 2;
    TMLTreeAnalyzer A(std::make_unique<TStringList>(a.Seqs), Trees.Items(0)->Clone(), CreateSubstitutionModel(Info, {}));
    A.SetNoOfThreadsToUse(2);
    A.SeqNames = &a.Names;
    A.SetNeedsRootByOutgroup(true);
    A.FIsGlobalClock = false;
    A.Initialize();
    A.Optimize();
    R.LnL = static_cast<double>(A.GetLogLikelihood());
    TTreeData Time(Taxa, true, true, true);
    A.GetTreeData(Time);
    for (int32_t i = 0; i < Taxa; ++i) Time.SetIsOutgroupMember(i, Trees.Items(0)->IsOutgroupMember(i));
    A.MakeClockTree(Time, 20, a.Names);
    R.Clock = static_cast<double>(A.GetLogLikelihood());
    for (const long double t : A.GetVelocronTimes()) R.States.push_back(static_cast<double>(t));
    R.Ok = true;
  } catch (const EZovaError& e) {
    R.Log = e.what();
  }
  return R;
}

// An ML bootstrap of Reps replicates on two threads: LnL the original
// tree's fit, States the supports of its inner branches.
TOutcome Bootstrap(const test::TAlignment& a, const std::string& Model, int32_t Reps) {
  TRun Run(a, Model, dtdoMLTree);
  Run.Search.Info.MyBootPartitionList = std::make_unique<TPartitionList>(Taxa, 0, false, false);
  auto T = std::make_unique<TBootstrapMLThread>(nullptr);
  T->Replicates.PartitionList = Run.Search.Info.MyBootPartitionList.get();
  T->Replicates.NoOfBootReps = Reps;
  T->Seed = 7;
  TOutcome R = Run.Run(std::move(T));
  if (!R.Ok) return R;
  R.LnL = static_cast<double>(Run.Analyzer().GetLogLikelihood());
  const TTreeData& Tree = *Run.Search.Info.MyOriTreeList->Items(0);
  for (int32_t v = Taxa; v < 2 * Taxa - 2; ++v) R.States.push_back(Tree.GetStats(v));
  return R;
}

TOutcome ModelSelection(const test::TAlignment& a) {
  TRun Run(a, "HKY", dtdoMLModelTest);
  TOutcome R = Run.Run(std::make_unique<TModelTestThread>(nullptr, 2));
  if (!R.Ok) return R;
  const TModelInfoList& List = *Run.Analyzer().ModelInfoList;
  for (int32_t i = 0; i < List.Count(); ++i) R.Fits.emplace_back(List[i]->ModelName, List[i]->LnL);
  return R;
}

class DegenerateDataAnalyses : public ::testing::TestWithParam<TDataSet> {};

// One base: each analysis fails, saying which bases are missing.
void ExpectRefused(const TOutcome& R, const std::string& What) {
  EXPECT_FALSE(R.Ok) << What << " fitted data of one base: " << R.LnL;
  EXPECT_NE(R.Log.find("only A at the sites used (no C, G or T)"), std::string::npos) << What << ": " << R.Log;
}

TEST_P(DegenerateDataAnalyses, FitTheTwoStateProcessOrRefuseOneBase) {
  const TDataSet& d = GetParam();
  const test::TAlignment a = Simulate(d);
  if (d.x == d.y) {
    ExpectRefused(UserTree(a, "HKY", dtdoMLComputeUserTreeBLens), "user tree");
    ExpectRefused(UserTree(a, "GTR+G4", dtdoMLInferAncSeq), "ancestral states");
    ExpectRefused(ClockTest(a, "TN"), "clock test");
    ExpectRefused(MLTree(a, "GTR"), "ML tree");
    ExpectRefused(UserTree(a, "HKY+G4", dtdoMLComputeUserTreeBLens, true), "user tree with the clock");
    ExpectRefused(TimeTree(a, "TN"), "time tree");
    ExpectRefused(Bootstrap(a, "HKY", 4), "bootstrap");
    // The models of fixed frequencies fit it: all lengths 0, where each
    // site (A, or A and N) has the likelihood of A at the root, 1/4 under
    // JC and K2, 1/2 under T92 (no G or C: A and T at 1/2 each).
    for (const auto& [Model, Site] : {std::pair{"JC", 0.25}, std::pair{"K2", 0.25}, std::pair{"T92", 0.5}}) {
      const TOutcome Fit = UserTree(a, Model, dtdoMLInferAncSeq);
      ASSERT_TRUE(Fit.Ok) << Model << ": " << Fit.Log;
      EXPECT_NEAR(Fit.LnL, Sites * std::log(Site), 1e-6) << Model;
      ASSERT_FALSE(Fit.States.empty());
      for (const double p : Fit.States) EXPECT_TRUE(std::isfinite(p) && p >= -1e-9 && p <= 1 + 1e-9) << p;
    }
    return;
  }
  const double Optimum = TwoStateOptimum(a, d.x);
  ASSERT_LT(Optimum, 0);
  const double Tol = 1e-4;
  // The user tree and the clock test's free fit reach the optimum under
  // each model; the clock fits no better.
  for (const char* Model : {"HKY", "TN", "GTR"}) {
    SCOPED_TRACE(Model);
    const TOutcome Fit = UserTree(a, Model, dtdoMLComputeUserTreeBLens);
    ASSERT_TRUE(Fit.Ok) << Fit.Log;
    EXPECT_NEAR(Fit.LnL, Optimum, Tol);
    const TOutcome Clock = ClockTest(a, Model);
    ASSERT_TRUE(Clock.Ok) << Clock.Log;
    EXPECT_NEAR(Clock.LnL, Optimum, Tol);
    EXPECT_LE(Clock.Clock, Clock.LnL);
    const TOutcome Search = MLTree(a, Model);
    ASSERT_TRUE(Search.Ok) << Search.Log;
    EXPECT_GE(Search.LnL, Optimum - Tol);
    EXPECT_LT(Search.LnL, 0);
    // The time tree's free fit is the optimum too (the same unrooted
    // tree), its clock fits no better, and its node times are times.
    const TOutcome Time = TimeTree(a, Model);
    ASSERT_TRUE(Time.Ok) << Time.Log;
    EXPECT_NEAR(Time.LnL, Optimum, Tol);
    EXPECT_TRUE(std::isfinite(Time.Clock) && Time.Clock <= Time.LnL + Tol) << Time.Clock;
    ASSERT_FALSE(Time.States.empty());
    for (const double t : Time.States) EXPECT_TRUE(std::isfinite(t) && t >= 0) << t;
  }
  // The user tree with the clock: a fit no better than the free one.
  const TOutcome Clocked = UserTree(a, "HKY+G4", dtdoMLComputeUserTreeBLens, true);
  ASSERT_TRUE(Clocked.Ok) << Clocked.Log;
  EXPECT_TRUE(std::isfinite(Clocked.LnL) && Clocked.LnL < Optimum + 0.1) << Clocked.LnL;
  // The bootstrap: its original tree searched as the ML tree is, every
  // support a count of the replicates.
  constexpr int32_t Reps = 6;
  const TOutcome Boot = Bootstrap(a, "HKY", Reps);
  ASSERT_TRUE(Boot.Ok) << Boot.Log;
  EXPECT_GE(Boot.LnL, Optimum - Tol);
  EXPECT_LT(Boot.LnL, 0);
  ASSERT_EQ(Boot.States.size(), static_cast<size_t>(Taxa - 2));
  for (const double n : Boot.States) EXPECT_TRUE(n >= 0 && n <= Reps && n == std::floor(n)) << n;
  // With rate variation all three agree too (the data have none: their fit
  // is the limit of a shape without bound, which the fit stops short of);
  // the ancestral states are probabilities, each node's sum 1.
  double GammaFit = 0;
  for (const char* Model : {"HKY+G4", "TN+G4", "GTR+G4"}) {
    SCOPED_TRACE(Model);
    const TOutcome Anc = UserTree(a, Model, dtdoMLInferAncSeq);
    ASSERT_TRUE(Anc.Ok) << Anc.Log;
    EXPECT_NEAR(Anc.LnL, Optimum, 0.1);
    if (GammaFit == 0) GammaFit = Anc.LnL;
    EXPECT_NEAR(Anc.LnL, GammaFit, 1e-3);
    ASSERT_FALSE(Anc.States.empty());
    for (const double p : Anc.States) EXPECT_TRUE(std::isfinite(p) && p >= -1e-9 && p <= 1 + 1e-9) << p;
  }
  // Model selection: every candidate finite, none at the penalty, and the
  // models that reduce to the two-state process at one fit per rate option.
  const TOutcome Sel = ModelSelection(a);
  ASSERT_TRUE(Sel.Ok) << Sel.Log;
  ASSERT_FALSE(Sel.Fits.empty());
  std::map<std::string, double> ByRates;
  for (const auto& [Name, LnL] : Sel.Fits) {
    EXPECT_TRUE(std::isfinite(LnL) && LnL < 0 && LnL > -20.0 * Sites) << Name << " " << LnL;
    const std::string Base = Name.substr(0, Name.find('+'));
    if (Base != "HKY" && Base != "TN93" && Base != "GTR") continue;
    const std::string Rates = Name.substr(Base.size());
    if (!ByRates.count(Rates)) ByRates[Rates] = LnL;
    EXPECT_NEAR(LnL, ByRates[Rates], 1e-2) << Name;
    if (Rates.empty()) {
      EXPECT_NEAR(LnL, Optimum, 1e-2) << Name;
    }
  }
  EXPECT_EQ(ByRates.size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(Sets, DegenerateDataAnalyses, ::testing::ValuesIn(DataSets()),
                         [](const ::testing::TestParamInfo<TDataSet>& i) {
                           std::string n = i.param.Name;
                           std::string Out;
                           for (const char c : n)
                             if (std::isalnum(static_cast<unsigned char>(c))) Out += c;
                           return Out;
                         });

}  // namespace
}  // namespace zova::degenerate

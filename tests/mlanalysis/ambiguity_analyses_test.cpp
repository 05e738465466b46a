// The likelihood analyses on data of two bases with ambiguity letters: A/G,
// C/T, A/C and G/T with R, Y or N (tests/fixtures/likelihood/ambiguity, made
// by make_ambiguity_fixtures.py), and the reports' shapes, under every
// nucleotide model, plain, +G4, +I and +G4+I, on 1 to 8 threads (and a
// taxon of three known letters among four bases, whose branch the data would
// lengthen without end): the user
// tree's fit, model selection, the bootstrap and the time tree. A model
// under which a letter allows only bases of frequency 0 (a Y among purines,
// an R among pyrimidines, under HKY, TN93 and GTR, whose frequencies are
// counted) is refused naming the letter and the bases, and model selection
// leaves it out saying why; every log likelihood told is the plain pruning
// of reference_pruning.h at the tree and parameters the analysis reports
// (never a sum that holds the penalty of an impossible site), and no branch
// is longer than the fit's bound.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "analysis/analysis_info.h"
#include "analysis/analysis_model_factory.h"
#include "analysis/dist_pack.h"
#include "analysis/tree_pack.h"
#include "common/errors.h"
#include "common/string_list.h"
#include "likelihood/gtr_model.h"
#include "likelihood/hky_model.h"
#include "likelihood/likelihood_tree.h"
#include "likelihood/reference_pruning.h"
#include "likelihood/tn93_model.h"
#include "mlanalysis/ml_bootstrap_thread.h"
#include "mlanalysis/ml_model_test_thread.h"
#include "mlanalysis/ml_tree_analyze_thread.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "mlanalysis/model_info_list.h"
#include "mlanalysis/search_fixtures.h"
#include "trees/splits.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova::ambiguity {
namespace {

// The longest branch IQ-TREE 2 gives by default, the fit's bound too.
constexpr double PeersLongestBranch = 10.0;

const std::vector<std::string>& Sets() {
  static const std::vector<std::string> s = {
      "pair_ag_r", "pair_ag_y", "pair_ag_n", "pair_ct_r", "pair_ct_y", "pair_ct_n", "pair_ac_r", "pair_ac_y",
      "pair_ac_n", "pair_gt_r", "pair_gt_y", "pair_gt_n", "ag_y_4x10", "ac_r_18x5", "ct_y_24x3", "sparse_taxon"};
  return s;
}

const std::vector<std::string>& Models() {
  static const std::vector<std::string> m = [] {
    std::vector<std::string> v;
    for (const char* Base : {"JC", "K2", "T92", "HKY", "TN93", "GTR"})
      for (const char* Rates : {"", "+G4", "+I", "+G4+I"}) v.push_back(std::string(Base) + Rates);
    return v;
  }();
  return m;
}

// A Y among purines and an R among pyrimidines have no likelihood where the
// model counts its frequencies.
bool Refused(const std::string& Set, const std::string& Model) {
  const bool Counted = Model.starts_with("HKY") || Model.starts_with("TN93") || Model.starts_with("GTR");
  const bool Impossible = Set == "pair_ag_y" || Set == "pair_ct_r" || Set == "ag_y_4x10";
  return Counted && Impossible;
}
std::string RefusalText(const std::string& Set) {
  return Set.find("ag") != std::string::npos ? "Y (C or T) at" : "R (A or G) at";
}
std::string RefusedBases(const std::string& Set) {
  return Set.find("ag") != std::string::npos ? "gives C and T the frequency 0" : "gives A and G the frequency 0";
}

struct TData {
  test::TAlignment Aln;
  std::string Newick;
};

TData Load(const std::string& Set) {
  TData d;
  d.Aln = test::ReadFasta("../ambiguity/" + Set + ".fasta");
  std::ifstream In(test::TreeFixturePath("../ambiguity/" + Set + ".nwk"));
  std::getline(In, d.Newick);
  return d;
}

std::unique_ptr<TDistPack> Pack(const std::string& Model) {
  auto P = std::make_unique<TDistPack>();
  P->AddType(gdOneNuc);
  const std::string Base = Model.substr(0, Model.find('+'));
  P->AddType(Base == "JC"     ? gdJukesCantor
             : Base == "K2"   ? gdKimura2para
             : Base == "T92"  ? gdTamura
             : Base == "HKY"  ? gdHKY
             : Base == "TN93" ? gdTamuraNei
                              : gdREV);
  if (Model.find("+G4") != std::string::npos) {
    P->AddType(gdGamma);
    P->NoOfGammaCategories = 4;
  }
  if (Model.find("+I") != std::string::npos) P->AddType(gdInvar);
  return P;
}

// The plain pruning's model from the analysis's model as it ended.
test::TRefModel RefOf(const TGammaRateVariationModel& M) {
  std::array<long double, 4> Pi{};
  for (int32_t k = 0; k < 4; ++k) Pi[static_cast<size_t>(k)] = M.GetFreq(k);
  test::TRefModel R;
  if (const auto* Gtr = dynamic_cast<const TGTRModel*>(&M))
    R = test::RefGTR(Pi, Gtr->GetParams());
  else if (const auto* Tn = dynamic_cast<const TTN93Model*>(&M))
    R = test::RefTamuraNei(Pi, Tn->GetKappaR(), Tn->GetKappaY());
  else
    R = test::RefTamuraNei(Pi, dynamic_cast<const THKYModel&>(M).GetKappa(),
                           dynamic_cast<const THKYModel&>(M).GetKappa());
  R.Rates.clear();
  for (int32_t c = 0; c < M.NoOfRates(); ++c) R.Rates.push_back(M.GetRate(c));
  R.Invar = M.UseInvar() ? M.Invar() : 0.0L;
  return R;
}

// The log likelihood the analyzer tells is the pruning of its data at its
// tree and model, and no branch of that tree passes the bound.
void ExpectTrueLikelihood(const TMLTreeAnalyzer& A, const std::string& What) {
  const long double LnL = A.GetLogLikelihood();
  ASSERT_TRUE(std::isfinite(static_cast<double>(LnL)) && LnL < 0) << What << ": " << static_cast<double>(LnL);
  TTreeData Tree(A.GetNoOfSeqs(), true, true, false);
  ASSERT_TRUE(A.MLTree && A.MLTree->GetTreeData(Tree)) << What;
  for (int32_t v = 0; v < 2 * Tree.NoOfOTUs() - 2; ++v)
    EXPECT_LE(Tree.GetBLen(v), PeersLongestBranch) << What << ", branch " << v;
  const long double Ref = test::RefLogLikelihood(*A.Seqs, Tree, RefOf(*A.GetModel()));
  EXPECT_NEAR(static_cast<double>(LnL), static_cast<double>(Ref), 1e-8 * std::fabs(static_cast<double>(Ref))) << What;
}

// A run's descriptor over the set: the fixed tree as the user's tree, the
// model's options, Threads threads.
struct TRun {
  TRun(const TData& d, const std::string& Model, TDistTreeDlgOption Kind, int32_t Threads)
      : Search(d.Aln, "HKY", 1, Threads) {
    Search.Info.MyDistPack = Pack(Model);
    Search.Info.InitialUsrOperation = Kind;
    if (Kind == dtdoMLTree) return;
    Search.Info.MyUserNewickTree = d.Newick;
    Search.Info.MyTreePack->AddType(ttUserTree);
    Search.Info.MyInitialTreeMethod = 4;
  }
  template <class TThread>
  bool Run(TThread& Thread) {
    Thread.FreeOnTerminate = false;
    Thread.SetProgressDlg(&Search.Progress);
    Thread.Start();
    Thread.WaitFor();
    Log = Thread.GetLogText();
    return Thread.IsSuccess && !Thread.Canceled() && Search.Info.MyMLAnalyzer;
  }
  TMLTreeAnalyzer& Analyzer() const { return dynamic_cast<TMLTreeAnalyzer&>(*Search.Info.MyMLAnalyzer); }

  test::TSearchRun Search;
  std::string Log;
};

void ExpectRefusal(const std::string& Set, const std::string& Log, const std::string& What) {
  EXPECT_NE(Log.find(RefusalText(Set)), std::string::npos) << What << ": " << Log;
  EXPECT_NE(Log.find(RefusedBases(Set)), std::string::npos) << What << ": " << Log;
}

// The user tree's fit, every model on every set.
TEST(AmbiguityAnalyses, UserTreeFitsAreTrueLikelihoodsOrRefusals) {
  int32_t Case = 0;
  for (const std::string& Set : Sets()) {
    const TData d = Load(Set);
    for (const std::string& Model : Models()) {
      const int32_t Threads = 1 + Case++ % 8;
      const std::string What = Set + " " + Model + " on " + std::to_string(Threads) + " threads";
      TRun R(d, Model, dtdoMLComputeUserTreeBLens, Threads);
      TMLTreeAnalyzeThread T(nullptr);
      T.DoOptimizeBLens = true;
      T.DoOptimizeParams = true;
      const bool Ok = R.Run(T);
      if (Refused(Set, Model)) {
        EXPECT_FALSE(Ok) << What << " fitted";
        ExpectRefusal(Set, R.Log, What);
        continue;
      }
      ASSERT_TRUE(Ok) << What << ": " << R.Log;
      ExpectTrueLikelihood(R.Analyzer(), What);
    }
  }
}

// Model selection on each set: the candidates that cannot be fitted are
// left out and named in the caption with the reason, the rest are listed,
// each at the fit of its own model on the same tree.
TEST(AmbiguityAnalyses, ModelSelectionLeavesOutTheImpossibleModelsSayingWhy) {
  int32_t Case = 0;
  for (const std::string& Set : Sets()) {
    const TData d = Load(Set);
    const int32_t Threads = 1 + Case++ % 8;
    const std::string What = Set + " on " + std::to_string(Threads) + " threads";
    TRun R(d, "HKY", dtdoMLModelTest, Threads);
    TModelTestThread T(nullptr, Threads);
    ASSERT_TRUE(R.Run(T)) << What << ": " << R.Log;
    const TModelInfoList& List = *R.Analyzer().ModelInfoList;
    std::set<std::string> Listed;
    for (int32_t i = 0; i < List.Count(); ++i) {
      const TModelInfo& m = *List[i];
      Listed.insert(m.ModelName);
      EXPECT_TRUE(std::isfinite(m.LnL) && m.LnL < 0 &&
                  m.LnL > -20.0 * static_cast<double>(d.Aln.Seqs[0].size()) * d.Aln.Seqs.Count())
          << What << ", " << m.ModelName << ": " << m.LnL;
      EXPECT_GT(m.BIC, 0) << What << ", " << m.ModelName;
    }
    const bool Impossible = Refused(Set, "HKY");
    EXPECT_EQ(List.Count(), Impossible ? 12 : 24) << What;
    const std::string& Caption = R.Search.Info.ModelSelectionCaption;
    for (const std::string& Model : Models()) {
      // The table's names: "+G+I" for "+G4+I".
      std::string Name = Model;
      if (const size_t p = Name.find("+G4"); p != std::string::npos) Name.replace(p, 3, "+G");
      if (Refused(Set, Model)) {
        EXPECT_EQ(Listed.count(Name), 0u) << What << ", " << Name;
        EXPECT_NE(Caption.find(Name), std::string::npos) << What << ", " << Name << ": " << Caption;
      } else {
        EXPECT_EQ(Listed.count(Name), 1u) << What << ", " << Name;
      }
    }
    if (Impossible) {
      EXPECT_NE(Caption.find("were left out of this selection, as they cannot be fitted to these data"),
                std::string::npos)
          << What << ": " << Caption;
      ExpectRefusal(Set, Caption, What);
    } else {
      EXPECT_EQ(Caption.find("left out"), std::string::npos) << What << ": " << Caption;
    }
  }
}

// The bootstrap of a search on each set: refused, or supports that count
// replicates, the original tree's fit a true likelihood.
TEST(AmbiguityAnalyses, BootstrapsFitOrRefuse) {
  constexpr int32_t Reps = 3;
  int32_t Case = 0;
  for (const std::string& Set : Sets()) {
    const TData d = Load(Set);
    for (const std::string& Model : {std::string("HKY+G4"), std::string("GTR+I"), std::string("K2+G4+I")}) {
      const int32_t Threads = 1 + Case++ % 8;
      const std::string What = Set + " " + Model + " on " + std::to_string(Threads) + " threads";
      TRun R(d, Model, dtdoMLTree, Threads);
      const int32_t n = d.Aln.Seqs.Count();
      R.Search.Info.MyBootPartitionList = std::make_unique<TPartitionList>(n, 0, false, false);
      TBootstrapMLThread T(nullptr);
      T.Replicates.PartitionList = R.Search.Info.MyBootPartitionList.get();
      T.Replicates.NoOfBootReps = Reps;
      T.Seed = 7;
      const bool Ok = R.Run(T);
      if (Refused(Set, Model)) {
        EXPECT_FALSE(Ok) << What << " fitted";
        ExpectRefusal(Set, R.Log, What);
        continue;
      }
      ASSERT_TRUE(Ok) << What << ": " << R.Log;
      ExpectTrueLikelihood(R.Analyzer(), What);
      const TTreeData& Tree = *R.Search.Info.MyOriTreeList->Items(0);
      for (int32_t v = n; v < 2 * n - 2; ++v) {
        const double s = Tree.GetStats(v);
        EXPECT_TRUE(s >= 0 && s <= Reps && s == std::floor(s)) << What << ", node " << v << ": " << s;
      }
    }
  }
}

// The time tree on each set (t1 the outgroup): the fit without the clock,
// then the clock tree, heights fitted by likelihood (a global clock) or the
// engine's relative times; each a true likelihood, the clock's no better,
// every node time a time.
TEST(AmbiguityAnalyses, TimeTreesAreTrueLikelihoodsOrRefusals) {
  int32_t Case = 0;
  for (const std::string& Set : Sets()) {
    const TData d = Load(Set);
    // Three models on each set: over the sets every model with the global
    // clock, then again with relative times; and on each set GTR+G4 with the
    // global clock, whose fitted heights meet (a length below 0 by round-off).
    for (const int32_t k : {0, 1, 2, 3}) {
      const int32_t Index = 3 * Case + k;
      const std::string& Model = k == 3 ? Models()[21] : Models()[static_cast<size_t>(Index % 24)];
      const int32_t Threads = 1 + Index % 8;
      const bool Global = k == 3 || Index < 24;
      const std::string What = Set + " " + Model + (Global ? " global clock" : " relative times") + " on " +
                               std::to_string(Threads) + " threads";
      TTreeList Trees;
      ASSERT_TRUE(Trees.ImportFromNewick(d.Newick, &d.Aln.Names) && Trees.MarkTaxonAsOutgroupMember("t1")) << What;
      TAnalysisInfo Info;
      TStringList Seqs = d.Aln.Seqs;
      Info.MySeqStrings = &Seqs;
      Info.MyDistPack = Pack(Model);
      Info.NumberOfThreads = Threads;
      try {
        TMLTreeAnalyzer A(std::make_unique<TStringList>(d.Aln.Seqs), Trees.Items(0)->Clone(),
                          CreateSubstitutionModel(Info, {}));
        A.SetNoOfThreadsToUse(Threads);
        A.SeqNames = &d.Aln.Names;
        A.SetNeedsRootByOutgroup(true);
        A.FIsGlobalClock = Global;
        A.Initialize();
        A.Optimize();
        ASSERT_FALSE(Refused(Set, Model)) << What << " fitted";
        ExpectTrueLikelihood(A, What + ", without the clock");
        const long double Free = A.GetLogLikelihood();
        TTreeData Time(d.Aln.Seqs.Count(), true, true, true);
        A.GetTreeData(Time);
        for (int32_t i = 0; i < d.Aln.Seqs.Count(); ++i)
          Time.SetIsOutgroupMember(i, Trees.Items(0)->IsOutgroupMember(i));
        A.MakeClockTree(Time, 20, d.Aln.Names);
        ExpectTrueLikelihood(A, What + ", the clock tree");
        EXPECT_LE(A.GetLogLikelihood(), Free + 1e-3) << What;
        for (const long double t : A.GetVelocronTimes())
          EXPECT_TRUE(std::isfinite(static_cast<double>(t)) && t >= 0) << What << ": " << static_cast<double>(t);
      } catch (const EModelNotApplicable& e) {
        EXPECT_TRUE(Refused(Set, Model)) << What << ": " << e.what();
        ExpectRefusal(Set, e.what(), What);
      } catch (const std::exception& e) {
        ADD_FAILURE() << What << ": " << e.what();
      }
    }
    ++Case;
  }
}

}  // namespace
}  // namespace zova::ambiguity

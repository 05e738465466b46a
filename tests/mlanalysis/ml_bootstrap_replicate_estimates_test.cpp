// ML bootstraps of data whose resamples often cannot support an estimate of
// their own: one variable column among constant ones (a replicate without it
// has no variable site for an invariant proportion, or holds one base), a
// rare base beside an ambiguity letter of it (a replicate without the base
// but with the letter has a site of no likelihood under its own
// frequencies), and gappy data (a replicate without its two full columns
// has no site compared among three sequences for a gamma shape). Each such
// replicate once failed the whole bootstrap while the fit of the data
// succeeded. A replicate starts from its own estimates where it supports
// them and from the original data's otherwise (over its own sites), each
// checked against what the test counts in the replicate's columns; every
// replicate is counted, and the supports are the same on 1 to 8 threads.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "analysis/analysis_info.h"
#include "analysis/analysis_summary.h"
#include "analysis/dist_pack.h"
#include "analysis/tree_pack.h"
#include "common/string_list.h"
#include "likelihood/gamma_model.h"
#include "likelihood/model_factory.h"
#include "mlanalysis/boot_fixtures.h"
#include "mlanalysis/ml_bootstrap_thread.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "trees/splits.h"
#include "trees/tree_data.h"

namespace zova {
namespace {

constexpr int32_t Taxa = 8;

struct TDataCase {
  const char* Name;
  std::vector<std::string> Columns;  // Taxa letters each
  std::vector<const char*> Models;
};

// Column k of the pattern list, repeated to Count columns, with Special put in at the given places.
std::vector<std::string> Columns(const std::vector<std::string>& Patterns, int32_t Count,
                                 const std::vector<std::pair<int32_t, std::string>>& Special) {
  std::vector<std::string> C;
  for (int32_t k = 0; k < Count; ++k) C.push_back(Patterns[static_cast<size_t>(k) % Patterns.size()]);
  for (const auto& [At, Column] : Special) C.insert(C.begin() + At, Column);
  return C;
}

// Gappy data: every pair of taxa alone in a column (each shares sites with
// every other), and two full columns, the only ones compared among three.
std::vector<std::string> GappyColumns() {
  std::vector<std::string> C;
  int32_t k = 0;
  for (int32_t i = 0; i < Taxa; ++i)
    for (int32_t j = i + 1; j < Taxa; ++j, ++k) {
      std::string c(Taxa, '-');
      c[static_cast<size_t>(i)] = "ACGT"[k % 4];
      c[static_cast<size_t>(j)] = "ACGT"[(k + (k % 3 == 0 ? 1 : 0)) % 4];
      C.push_back(c);
    }
  C.insert(C.begin() + 10, "AACCGGTT");
  C.insert(C.begin() + 20, "AAAACCCC");
  return C;
}

const std::vector<TDataCase>& Cases() {
  static const std::vector<TDataCase> All = {
      {"one variable column among constant ones of every base",
       Columns({"AAAAAAAA", "CCCCCCCC", "GGGGGGGG", "TTTTTTTT"}, 59, {{30, "CCCCTTTT"}}),
       {"HKY+I", "JC+I", "GTR+I+G4"}},
      {"C everywhere but one column of C and T",
       Columns({"CCCCCCCC"}, 59, {{30, "CCCCTTTT"}}),
       {"HKY", "TN+G4", "GTR+I"}},
      {"G and T with N, a Y and one column of T",
       Columns({"GGGGGGGG", "GGNGGGGG", "GGGGGGNG"}, 38, {{3, "GGGGTTTT"}, {20, "GGGGGGGY"}}),
       {"HKY", "TN+I"}},
      {"A in one column among C and T, and an R",
       Columns({"CCTTCCTT", "CTCTCTCT", "CCCCTTTT", "CCCCCCCC", "TTTTTTTT", "CCTTTTCC", "TCCCCCCC"}, 38,
               {{0, "AAAACCCC"}, {1, "CCCCCCCR"}}),
       {"HKY", "TN+I"}},
      {"pairs of taxa alone in a column, two full columns", GappyColumns(), {"HKY+G4", "K2P+G4"}},
  };
  return All;
}

// The dialog's model: nucleotides, its base model, +G4 and +I as named.
std::unique_ptr<TDistPack> ModelPack(const std::string& Model) {
  auto Pack = std::make_unique<TDistPack>();
  Pack->AddType(gdOneNuc);
  const std::string Base = Model.substr(0, Model.find('+'));
  Pack->AddType(Base == "GTR"   ? gdREV
                : Base == "TN"  ? gdTamuraNei
                : Base == "K2P" ? gdKimura2para
                : Base == "JC"  ? gdJukesCantor
                                : gdHKY);
  if (Model.find("+G4") != std::string::npos) {
    Pack->AddType(gdGamma);
    Pack->NoOfGammaCategories = 4;
  }
  if (Model.find("+I") != std::string::npos) Pack->AddType(gdInvar);
  return Pack;
}

// What the test counts in a replicate's columns (its sequences, weighted by
// the model's site table): the unambiguous bases (A T C G) of every site;
// and, among the sites where as many sequences hold a base as at the
// coverage the model takes (the c that maximises c x the sites held by c
// or more, among those that half of the sites reach; ties: the larger),
// those compared among three or more sequences (with a difference, and in
// all) and the constant ones (one base among the unambiguous letters).
// Impossible: a letter all of whose bases are missing.
struct TReplicateCounts {
  std::array<long double, 4> Bases{};
  int64_t Sites = 0, Compared = 0, ComparedVariable = 0, Constant = 0;
  bool Impossible = false;

  TReplicateCounts(const TStringList& Seqs, const PArrayOfInt& Weights) {
    auto Base = [](char c) {
      switch (std::toupper(static_cast<unsigned char>(c))) {
        case 'A':
          return 0;
        case 'T':
        case 'U':
          return 1;
        case 'C':
          return 2;
        case 'G':
          return 3;
        default:
          return -1;
      }
    };
    const size_t L = Seqs[0].size();
    std::vector<int32_t> Cover(L, 0);
    std::vector<uint32_t> Seen(L, 0);
    for (size_t k = 0; k < L; ++k) {
      const int32_t w = Weights[k + 1];
      Sites += w;
      for (int32_t t = 0; t < Seqs.Count(); ++t) {
        const int32_t b = Base(Seqs[t][k]);
        if (b < 0) continue;
        ++Cover[k];
        Seen[k] |= 1u << b;
        Bases[static_cast<size_t>(b)] += w;
      }
    }
    int32_t Coverage = 0;
    int64_t Best = 0;
    for (int32_t c = 1; c <= Seqs.Count(); ++c) {
      int64_t Held = 0;
      for (size_t k = 0; k < L; ++k) Held += Cover[k] >= c ? Weights[k + 1] : 0;
      if (2 * Held < Sites) break;
      if (c * Held >= Best) {
        Best = c * Held;
        Coverage = c;
      }
    }
    for (size_t k = 0; k < L; ++k) {
      if (Cover[k] < Coverage) continue;
      const int32_t w = Weights[k + 1];
      const bool OneBase = Seen[k] != 0 && (Seen[k] & (Seen[k] - 1)) == 0;
      if (OneBase) Constant += w;
      if (Cover[k] >= 3) {
        Compared += w;
        if (!OneBase) ComparedVariable += w;
      }
    }
    // Ambiguity letters of these data: R (A or G) and Y (C or T).
    for (size_t k = 0; k < L; ++k)
      for (int32_t t = 0; t < Seqs.Count(); ++t) {
        const char c = Seqs[t][k];
        Impossible = Impossible || (c == 'R' && Bases[0] + Bases[3] == 0) || (c == 'Y' && Bases[1] + Bases[2] == 0);
      }
  }
  int32_t NoOfBases() const {
    return static_cast<int32_t>(std::count_if(Bases.begin(), Bases.end(), [](long double n) { return n > 0; }));
  }
  long double Total() const { return Bases[0] + Bases[1] + Bases[2] + Bases[3]; }
};

// The bootstrap with each replicate's starting values checked just before
// its search.
class TCheckedBootstrap : public TBootstrapMLThread {
 public:
  explicit TCheckedBootstrap(const std::string& Model)
      : TBootstrapMLThread(nullptr),
        FFrequencies(Model.rfind("HKY", 0) == 0 || Model.rfind("TN", 0) == 0 || Model.rfind("GTR", 0) == 0),
        FInvar(Model.find("+I") != std::string::npos),
        FGamma(Model.find("+G4") != std::string::npos) {}
  std::atomic<int32_t> Own{0}, Kept{0};

 protected:
  bool SearchTree(TMLTreeAnalyzer& An, bool IsReplicate) override {
    if (!IsReplicate) {
      const bool Done = TBootstrapMLThread::SearchTree(An, false);
      FWhole = CopyModel(An.Model.get());
      return Done;
    }
    const TGammaRateVariationModel& M = *An.Model;
    const TReplicateCounts N(*An.Seqs, *M.BootTable());
    // What the model's own estimates would need.
    const bool Supported = (!FFrequencies || (N.NoOfBases() >= 2 && !N.Impossible)) &&
                           (!FInvar || N.ComparedVariable > 0) && (!FGamma || N.Compared > 0);
    if (Supported) {
      ++Own;
      for (size_t b = 0; b < 4; ++b)
        EXPECT_NEAR(static_cast<double>(M.Freqs()[b]),
                    FFrequencies ? static_cast<double>(N.Bases[b] / N.Total()) : 0.25, 1e-15)
            << "base " << b << " of a replicate's own estimate";
    } else {
      ++Kept;
      for (size_t b = 0; b < 4; ++b)
        EXPECT_EQ(M.Freqs()[b], FWhole->Freqs()[b]) << "base " << b << " of a replicate that keeps the data's";
      EXPECT_EQ(M.Gamma(), FWhole->Gamma());
      EXPECT_EQ(M.Invar(), std::min(FWhole->Invar(), static_cast<long double>(N.Constant) / N.Sites));
    }
    // Its own sites either way.
    EXPECT_EQ(M.NoOfWeightedSites(), N.Sites);
    EXPECT_EQ(M.NoOfConstSites(), N.Constant);
    return TBootstrapMLThread::SearchTree(An, true);
  }

 private:
  const bool FFrequencies, FInvar, FGamma;
  std::unique_ptr<TGammaRateVariationModel> FWhole;
};

struct TOutcome {
  bool Ok = false;
  std::string Log;
  int32_t Counted = 0, Own = 0, Kept = 0;
  double Total = 0;
  std::vector<std::pair<std::string, double>> Splits;
};

TOutcome RunBootstrap(const TDataCase& Case, const std::string& Model, int32_t Threads, int32_t Reps) {
  TStringList Names, Seqs;
  for (int32_t t = 0; t < Taxa; ++t) {
    Names.Add("t" + std::to_string(t));
    std::string s;
    for (const std::string& c : Case.Columns) s += c[static_cast<size_t>(t)];
    Seqs.Add(s);
  }
  TAnalysisInfo Info;
  Info.MyDistPack = ModelPack(Model);
  Info.MyTreePack = std::make_unique<TTreePack>();
  Info.MyInitialTreeMethod = 4;
  Info.MySeqStrings = &Seqs;
  Info.MyOtuNames.Assign(Names);
  Info.NoOfSeqs = Taxa;
  Info.NoOfSites = static_cast<int32_t>(Seqs[0].size());
  Info.NumberOfThreads = Threads;
  Info.AnalysisSummary = std::make_unique<TBasicAnalysisSummary>();
  Info.MyBootPartitionList = std::make_unique<TPartitionList>(Taxa, 0, false, false);
  test::TQuietBootProgress Progress(&Info);
  TCheckedBootstrap Thread(Model);
  Thread.FreeOnTerminate = false;
  Thread.SetProgressDlg(&Progress);
  Thread.Replicates.PartitionList = Info.MyBootPartitionList.get();
  Thread.Replicates.NoOfBootReps = Reps;
  Thread.Seed = 20270101;
  Thread.Start();
  Thread.WaitFor();
  Info.MySeqStrings = nullptr;
  TOutcome R;
  R.Ok = Thread.IsSuccess && !Thread.Canceled();
  R.Log = Thread.GetLogText();
  R.Own = Thread.Own.load();
  R.Kept = Thread.Kept.load();
  if (!R.Ok) return R;
  R.Counted = Thread.Replicates.NoOfBootReps;
  R.Total = Info.MyBootPartitionList->GetTotalFrequency();
  // Every split the replicates found, with its count.
  const TPartitionList& P = *Info.MyBootPartitionList;
  for (int32_t i = 0; i < P.GetNoOfPartitions(); ++i)
    R.Splits.emplace_back(P.GetPartition(i)->GetPartitionString(), P.GetPartition(i)->Freq);
  std::sort(R.Splits.begin(), R.Splits.end());
  return R;
}

class MLBootstrapReplicateEstimates : public ::testing::TestWithParam<TDataCase> {};

TEST_P(MLBootstrapReplicateEstimates, AReplicateThatCannotSupportAnEstimateKeepsTheDatas) {
  const TDataCase& Case = GetParam();
  constexpr int32_t Reps = 30;
  for (const char* Model : Case.Models) {
    SCOPED_TRACE(Model);
    const TOutcome One = RunBootstrap(Case, Model, 1, Reps);
    ASSERT_TRUE(One.Ok) << One.Log;
    EXPECT_EQ(One.Counted, Reps);
    EXPECT_NEAR(One.Total, Reps, 1e-9);
    // Both kinds of replicate occur (with this seed).
    EXPECT_GT(One.Own, 0);
    EXPECT_GT(One.Kept, 0);
    EXPECT_EQ(One.Own + One.Kept, Reps);
    for (int32_t Threads = 2; Threads <= 8; ++Threads) {
      SCOPED_TRACE(testing::Message() << Threads << " threads");
      const TOutcome Many = RunBootstrap(Case, Model, Threads, Reps);
      ASSERT_TRUE(Many.Ok) << Many.Log;
      EXPECT_EQ(Many.Counted, Reps);
      EXPECT_EQ(Many.Kept, One.Kept);
      EXPECT_EQ(Many.Splits, One.Splits);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Data, MLBootstrapReplicateEstimates, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<TDataCase>& i) {
                           std::string Out;
                           bool Up = true;
                           for (const char c : std::string(i.param.Name)) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) {
                               Up = true;
                               continue;
                             }
                             Out += Up ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
                             Up = false;
                           }
                           return Out;
                         });

}  // namespace
}  // namespace zova

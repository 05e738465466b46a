// The fit table: every nucleotide model (JC, K2P, HKY, TN, GTR; plain, +I,
// +G4, +I+G4) on woodmouse and Laurasiatherian and every protein model
// (Dayhoff, JTT, mtREV, cpREV, rtREV, WAG, LG, Poisson; +F, +I, +G4) on
// chloroplast, fitted on the fixed trees, reaches the better of IQ-TREE 2
// and phangorn's optimum (fit_table_iqtree.txt, fit_table_phangorn.txt and
// fit_table_own_tables.txt, made by the scripts beside them), and fits from
// other starting values reach the same optimum.
//
// The whole table takes minutes; by default a subset runs that covers every
// model family and every kind of rate variation (all of woodmouse, one
// Laurasiatherian model, one variant of each protein family). The whole
// table: ZOVA_FIT_TABLE=full build/tests/likelihood/test_likelihood
// --gtest_filter='Peers/FitTable.*' (each fit records its log likelihood and
// the peers' best as test properties: add --gtest_output=xml:FILE).
//
// The program's Dayhoff, JTT and mtREV24 are other versions than the tables
// IQ-TREE 2 and phangorn give those names (Dayhoff and JTT: the accepted
// point mutations over the products of the published 4-decimal frequencies,
// the DCMut form; IQ-TREE's and phangorn's are PAML's dayhoff.dat and
// jones.dat. mtREV24: integers, 10 x the relative rates, where the peers
// carry 1.9 x the rates to 2 decimals, 0.6 units apart on chloroplast), so
// these three compare only with phangorn fed the program's own tables
// (fit_table_own_tables.txt, which also gives +F of the other tables).

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "likelihood/fit_models.h"

namespace zova::test {

namespace {

struct TPeerFit {
  std::string Dataset, Model;
  double Best = 0.0;  // the better peer's log likelihood
  std::string Peers;  // which peers have the model
};

// OwnTables: the peer was given the program's tables, so it is a reference
// for the three models whose tables differ from IQ-TREE's and phangorn's.
void ReadPeer(const std::string& File, const std::string& Peer, bool OwnTables, std::map<std::string, TPeerFit>& Fits) {
  ForEachFixtureRow(File, [&](std::istringstream& s) {
    std::string Dataset, Model;
    double LnL = 0.0;
    s >> Dataset >> Model >> LnL;
    TPeerFit& f = Fits[Dataset + " " + Model];
    f.Dataset = Dataset;
    f.Model = Model;
    // Another table of the same name is no reference (see above).
    const bool OtherTable = Model.starts_with("Dayhoff") || Model.starts_with("JTT") || Model.starts_with("mtREV");
    if (OtherTable && !OwnTables) return;
    if (f.Peers.empty() || LnL > f.Best) f.Best = LnL;
    f.Peers += f.Peers.empty() ? Peer : " " + Peer;
  });
}

std::vector<TPeerFit> PeerFits() {
  std::map<std::string, TPeerFit> Fits;
  ReadPeer("fit_table_iqtree.txt", "IQ-TREE", false, Fits);
  ReadPeer("fit_table_phangorn.txt", "phangorn", false, Fits);
  ReadPeer("fit_table_own_tables.txt", "phangorn (own tables)", true, Fits);
  std::vector<TPeerFit> v;
  for (auto& [Key, f] : Fits) v.push_back(f);
  return v;
}

// Within this of the better peer, or above it.
constexpr double FitTol = 0.01;

bool FullTable() {
  const char* v = std::getenv("ZOVA_FIT_TABLE");
  return v && std::string(v) == "full";
}

bool InDefaultSubset(const TPeerFit& c) {
  if (c.Dataset == "woodmouse") return true;
  static const char* const Subset[] = {"laurasiatherian HKY+I+G4", "chloroplast JTT+I",    "chloroplast cpREV+F",
                                       "chloroplast rtREV+I",      "chloroplast WAG+F+G4", "chloroplast LG+I+G4",
                                       "chloroplast Poisson+F+I",  "chloroplast mtREV+F",  "chloroplast Dayhoff"};
  for (const char* k : Subset)
    if (c.Dataset + " " + c.Model == k) return true;
  return false;
}

class FitTable : public testing::TestWithParam<TPeerFit> {};

}  // namespace

void PrintTo(const TPeerFit& f, std::ostream* os) { *os << f.Dataset << " " << f.Model << " " << f.Best; }

namespace {}  // namespace

TEST_P(FitTable, ReachesTheBetterPeer) {
  const TPeerFit& c = GetParam();
  if (!FullTable() && !InDefaultSubset(c)) GTEST_SKIP() << "in the whole table only (ZOVA_FIT_TABLE=full)";
  TFitted f = Build(c.Dataset, c.Model, 2);
  EXPECT_TRUE(f.T->Optimize(nullptr, "", true));
  RecordProperty("lnL", fmt::format("{:.4f}", static_cast<double>(f.T->LogLikelihood())));
  RecordProperty("peer", fmt::format("{:.4f}", c.Best));
  ASSERT_FALSE(c.Peers.empty()) << "every model has a peer";
  EXPECT_GT(static_cast<double>(f.T->LogLikelihood()), c.Best - FitTol)
      << c.Peers << "; shape " << static_cast<double>(f.Model->Gamma()) << ", invariant "
      << static_cast<double>(f.Model->Invar()) << " const " << f.Model->NoOfConstSites() << " of "
      << f.Model->NoOfSites();
  // The stored value is the likelihood of the tree as it stands.
  f.T->ResetProb();
  EXPECT_NEAR(static_cast<double>(f.T->ResetL1()), static_cast<double>(f.T->LogLikelihood()), 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Peers, FitTable, testing::ValuesIn(PeerFits()), [](const testing::TestParamInfo<TPeerFit>& i) {
  std::string s = i.param.Dataset + "_" + i.param.Model;
  std::replace(s.begin(), s.end(), '+', '_');
  return s;
});

}  // namespace zova::test

namespace zova::test {

// Fits started far from the optimum (shape, invariant proportion and rate
// ratios on either side) reach the same value as the default start: the
// scan of the invariant proportion and the line searches do not depend on
// where the parameters start. Woodmouse by default; with the whole table also
// Laurasiatherian GTR+I+G4 and chloroplast WAG+F+I+G4.
TEST(FitTableStarts, OtherStartsReachTheSameOptimum) {
  struct TStart {
    long double Shape, InvarShare, RateFactor;
  };
  const TStart Starts[] = {{5.0L, 0.0L, 4.0L}, {0.1L, 0.9L, 0.25L}};
  std::vector<std::pair<std::string, std::string>> Cases = {
      {"woodmouse", "GTR+I+G4"}, {"woodmouse", "K2P+I+G4"}, {"woodmouse", "TN+I"}};
  if (FullTable()) {
    Cases.emplace_back("laurasiatherian", "GTR+I+G4");
    Cases.emplace_back("chloroplast", "WAG+F+I+G4");
  }
  for (const auto& [Dataset, Model] : Cases) {
    TFitted d = Build(Dataset, Model, 2);
    d.T->Optimize(nullptr, "", false);
    for (const TStart& s : Starts) {
      TFitted f = Build(Dataset, Model, 2);
      TGammaRateVariationModel& M = *f.Model;
      if (M.NoOfRates() > 1) M.SetGamma(s.Shape);
      if (M.UseInvar()) M.SetInvar(s.InvarShare * M.NoOfConstSites() / M.NoOfSites());
      if (auto* g = dynamic_cast<TGTRModel*>(&M)) {
        TGTRModel::TRateParams r = g->GetParams();
        for (size_t k = 0; k < r.size(); ++k) r[k] *= k % 2 ? s.RateFactor : 1.0L / s.RateFactor;
        g->SetParams(r);
      } else if (auto* t = dynamic_cast<TTN93Model*>(&M)) {
        t->SetParams(s.RateFactor * 10.0L, 1.0L / s.RateFactor);
      } else if (auto* h = dynamic_cast<THKYModel*>(&M)) {
        h->SetParams(s.RateFactor * 10.0L);
      }
      f.T->ResetProb();
      f.T->SetLogLikelihood(f.T->ResetL1());
      f.T->Optimize(nullptr, "", false);
      EXPECT_NEAR(static_cast<double>(f.T->LogLikelihood()), static_cast<double>(d.T->LogLikelihood()), 0.01)
          << Dataset << " " << Model << " from shape " << static_cast<double>(s.Shape);
    }
  }
}

}  // namespace zova::test

// The ML bootstrap end to end (tree searches included) against IQ-TREE 2's
// supports of the same data and model (tests/fixtures/mlanalysis, made by
// make_iqtree_bootstrap.sh: HKY+G4, 100 replicates). The proportion of our
// replicates that contain each split of IQ-TREE's ML tree must lie within
// sampling error of IQ-TREE's support: both are binomial estimates, so the
// allowance is 3.5 standard errors of their difference plus 10 points for
// the differences of the two programs' fits (shape bounds, search depth).
// The replicates start from neighbor-joining trees on their own weighted
// distances (initial-tree method 0), so no start tree carries the original
// data into a replicate. 30 replicates keep the run near ten seconds.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/analysis_info.h"
#include "analysis/analysis_summary.h"
#include "analysis/dist_pack.h"
#include "analysis/tree_pack.h"
#include "common/string_list.h"
#include "data/data_services.h"
#include "mlanalysis/ml_bootstrap_thread.h"
#include "trees/splits.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

std::string MlFixture(const std::string& Name) { return std::string(ZOVA_TEST_DATA_DIR) + "/mlanalysis/" + Name; }

class TQuietProgress : public IRuntimeProgress {
 public:
  explicit TQuietProgress(TAnalysisInfo* Info) : FInfo(Info) {}
  void SetProgress(int32_t) override {}
  void UpdateRunStatusInfo(const std::string&, const std::string&) override {}
  bool ProgressAndStatusCheckCancel(int32_t, const std::string&, const std::string&) override { return false; }
  void Show() override {}
  void Hide() override {}
  TAnalysisInfo* GetAnalysisInfo() const override { return FInfo; }

 private:
  TAnalysisInfo* FInfo;
};

TEST(MLBootstrapAgainstIqTree, TwelveMammalsSupportsAreWithinSamplingError) {
  TStringList Names, Seqs;
  {
    std::ifstream In(MlFixture("laura12.fasta"));
    std::string Line;
    std::vector<std::string> Rows;
    while (std::getline(In, Line)) {
      if (Line.empty()) continue;
      if (Line[0] == '>') {
        Names.Add(Line.substr(1));
        Rows.emplace_back();
      } else if (!Rows.empty()) {
        Rows.back() += Line;
      }
    }
    for (const std::string& r : Rows) Seqs.Add(r);
  }
  ASSERT_EQ(Seqs.Count(), 12);
  TAnalysisInfo Info;
  Info.MyDistPack = std::make_unique<TDistPack>();
  Info.MyDistPack->AddType(gdOneNuc);
  Info.MyDistPack->AddType(gdHKY);
  Info.MyDistPack->AddType(gdGamma);
  Info.MyDistPack->NoOfGammaCategories = 4;
  Info.MyTreePack = std::make_unique<TTreePack>();
  Info.MyInitialTreeMethod = 0;
  Info.MySeqStrings = &Seqs;
  Info.MyOtuNames.Assign(Names);
  Info.NoOfSeqs = 12;
  Info.NoOfSites = static_cast<int32_t>(Seqs[0].size());
  Info.NumberOfThreads = 2;
  Info.AnalysisSummary = std::make_unique<TBasicAnalysisSummary>();
  Info.MyBootPartitionList = std::make_unique<TPartitionList>(12, 0, false, false);
  TQuietProgress Progress(&Info);

  constexpr int32_t Reps = 30;
  TBootstrapMLThread Thread(nullptr);
  Thread.FreeOnTerminate = false;
  Thread.SetProgressDlg(&Progress);
  Thread.Replicates.PartitionList = Info.MyBootPartitionList.get();
  Thread.Replicates.NoOfBootReps = Reps;
  Thread.Seed = 12;
  Thread.Start();
  Thread.WaitFor();
  Info.MySeqStrings = nullptr;
  ASSERT_TRUE(Thread.IsSuccess) << Thread.GetLogText();

  std::ifstream In(MlFixture("laura12_iqtree_boot100.nwk"));
  std::stringstream Text;
  Text << In.rdbuf();
  TTreeList Iq;
  ASSERT_TRUE(Iq.ImportFromNewick(Text.str(), &Names));
  const TTreeData& T = *Iq[0];
  std::vector<double> Ours(12, 0);
  Info.MyBootPartitionList->Compare(T.NodeArray(), Ours.data());
  int32_t Compared = 0;
  for (int32_t k = 0; k < 10; ++k) {
    const double IqSupport = T.GetStats(12 + k);
    if (IqSupport <= 0) continue;  // the root's own side of a resolved trifurcation
    const double p = IqSupport / 100;
    const double Allowance = 350 * std::sqrt(std::max(p * (1 - p), 0.01) * (1.0 / Reps + 1.0 / 100)) + 10;
    EXPECT_NEAR(100 * Ours[static_cast<size_t>(k)] / Reps, IqSupport, Allowance) << "branch above node " << 12 + k;
    ++Compared;
  }
  EXPECT_GE(Compared, 8);
}

}  // namespace
}  // namespace zova

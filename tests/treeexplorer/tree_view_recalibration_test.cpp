// Recalibrating a likelihood time tree: the first eight woodmouse sequences
// (JC, No0908S the outgroup) timed on calibration densities by the anchored
// likelihood run. The reference for every recalibration is a fresh run on
// the same calibrations, not the window's own numbers.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "analysis/analysis_info.h"
#include "analysis/dist_pack.h"
#include "analysis/progress/runtime_progress.h"
#include "analysis/tree_pack.h"
#include "launch/velocron_launchers.h"
#include "launch/velocron_ml_threads.h"
#include "results/summary/analysis_summary.h"
#include "treedraw/tree_box.h"
#include "treeexplorer/anchored_ml_run.h"
#include "treeexplorer/tree_view_model.h"
#include "treeexplorer/woodmouse8_ml_fixture.h"
#include "treeexplorer_test_support.h"
#include "trees/calibration_records.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

// A node's time and its interval, keyed by clade.
struct TNodeTimes {
  double Time = 0, Min = 0, Max = 0;
};
using TCladeTimes = std::map<std::string, TNodeTimes>;

TCladeTimes TimesOf(const TTreeBoxDrawing& Box) {
  TCladeTimes times;
  for (int32_t i = Box.NoOfOTUs() + 1; i <= Box.GetNoOfNodes(); ++i) {
    // The root above the outgroup carries no time.
    if (!Box.GetNode(i)->Anc) continue;
    times[test::Clade(Box, i)] = {Box.GetDivergenceTime(i), Box.MinTimeFunc(i), Box.MaxTimeFunc(i)};
  }
  return times;
}

void ExpectSameTimes(const TCladeTimes& Is, const TCladeTimes& Expected) {
  ASSERT_EQ(Is.size(), Expected.size());
  for (const auto& [clade, e] : Expected) {
    SCOPED_TRACE(clade);
    ASSERT_TRUE(Is.count(clade));
    const TNodeTimes& t = Is.at(clade);
    EXPECT_NEAR(t.Time, e.Time, 1e-6 * e.Time);
    EXPECT_NEAR(t.Min, e.Min, 1e-6 * e.Time);
    EXPECT_NEAR(t.Max, e.Max, 1e-6 * e.Time);
  }
}

const std::vector<std::string> DensityCalibrations = {
    "!MRCA='wood' TaxonA='No0909S' TaxonB='No0912S' Distribution=uniform mintime=6 maxtime=8;",
    "!MRCA='ingroup' TaxonA='No0909S' TaxonB='No0906S' Distribution=normal mean=40 stddev=2;",
};

// Unchanged calibrations give back the time tree the run gave; new ones
// the tree a fresh run on them gives.
TEST(TimeTreeRecalibration, GivesTheTreeAFreshRunOnTheSameCalibrationsGives) {
  const std::unique_ptr<TCalibrations> entered = test::CalibrationsOf(DensityCalibrations);
  TStringList seqs, freshSeqs;
  test::TTestExplorer x;
  x.Model.SetData(test::AnchoredRun(seqs, *entered));
  const TCladeTimes run = TimesOf(x.Velocron);
  ASSERT_EQ(run.size(), 6u);

  // What the editor is given is what was entered.
  TCalibrations offered;
  offered.Assign(*x.Model.AnalysisInfo()->Calibrations);
  offered.ForgetDensitySampling();
  ASSERT_EQ(offered.Count(), 2);
  for (int32_t i = 0; i < offered.Count(); ++i) {
    SCOPED_TRACE(i);
    const TCalibrationDensity* d = offered.GetCalibration(i)->GetCalibrationDensity();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->AsCalibrationString(), entered->GetCalibration(i)->GetCalibrationDensity()->AsCalibrationString());
  }
  EXPECT_EQ(offered.GetCalibration(0)->IntervalString(), "[6.0 - 8.0]");
  EXPECT_EQ(offered.GetCalibration(1)->IntervalString(), "[36.1 - 43.9]");

  x.Model.RecalibrateDivizezo(offered);
  ExpectSameTimes(TimesOf(x.Velocron), run);
  // The run's calibrations themselves, with the estimates they carry.
  x.Model.RecalibrateDivizezo(*x.Model.AnalysisInfo()->Calibrations);
  ExpectSameTimes(TimesOf(x.Velocron), run);

  // Other calibrations: a fresh run on them is the reference.
  const std::unique_ptr<TCalibrations> other = test::CalibrationsOf({
      "!MRCA='wood' TaxonA='No0909S' TaxonB='No0912S' MinTime=5 MaxTime=9;",
      "!MRCA='ingroup' TaxonA='No0909S' TaxonB='No0906S' Distribution=normal mean=30 stddev=3;",
  });
  x.Model.RecalibrateDivizezo(*other);
  test::TTestExplorer fresh;
  fresh.Model.SetData(test::AnchoredRun(freshSeqs, *other));
  ExpectSameTimes(TimesOf(x.Velocron), TimesOf(fresh.Velocron));
}

}  // namespace
}  // namespace zova

namespace zova {
namespace {

// An unchanged recalibration gives back the run's table: the node labels of
// the calibrated nodes, and for a time tree from branch lengths no "Data
// Coverage" column (it gained one that read 0.00% at every node).
TEST(TimeTreeRecalibration, AnUnchangedRecalibrationGivesBackTheRunsTable) {
  const std::unique_ptr<TCalibrations> entered = test::CalibrationsOf(DensityCalibrations);
  TStringList seqs;
  const std::function<std::unique_ptr<TAnalysisInfo>()> runs[] = {
      [&] { return test::AnchoredRun(seqs, *entered); },
      [] { return test::BLensRun(14.400517869034396); },
  };
  for (size_t r = 0; r < std::size(runs); ++r) {
    SCOPED_TRACE(r == 0 ? "likelihood" : "branch lengths");
    test::TTestExplorer x;
    x.Model.SetData(runs[r]());
    const std::string table = x.Model.DivizezoTableLines().Text();
    EXPECT_EQ(table.find("Data Coverage") == std::string::npos, r == 1) << table;
    if (r == 0) EXPECT_NE(table.find("\nwood "), std::string::npos) << table;
    TCalibrations offered;
    offered.Assign(*x.Model.AnalysisInfo()->Calibrations);
    offered.ForgetDensitySampling();
    x.Model.RecalibrateDivizezo(offered);
    EXPECT_EQ(x.Model.DivizezoTableLines().Text(), table);
  }
}

}  // namespace
}  // namespace zova

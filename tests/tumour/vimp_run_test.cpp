// A whole VIMP run on single-cell calls drawn from two clones: a missing
// call and a dropped variant inside a clone are imputed from the clone, the
// final tree covers the cells only and the table lists every call. The
// likelihood posteriors themselves are checked against phangorn with the
// analyzer.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "common/errors.h"
#include "scratch_dir.h"
#include "common/string_list.h"
#include "likelihood/jc_model.h"
#include "trees/tree_data.h"
#include "tumour/vimp_run.h"
#include "vimp_test_support.h"

namespace zova {
namespace {

// On one likelihood thread and on several the calls are the same.
class VimpRunThreads : public ::testing::TestWithParam<int32_t> {};

TEST_P(VimpRunThreads, CellsOfAClonePullTheirCallsTogether) {
  const std::vector<std::string> cells = {"TTTTAAAAAA", "TTTTAAAAAA", "TTT?AAAAAA", "TTTTAAAAAA",
                                          "AAAAATTTTT", "AAAAATTTTT", "AAAAATATTT", "AAAAATTTTT"};
  std::vector<std::string> names;
  for (size_t i = 0; i < cells.size(); ++i) names.push_back("cell" + std::to_string(i + 1));
  TVimpRun run(cells, names, 10.0, test::JcModelFactory());
  run.Threads = GetParam();
  const TVimpRunResult result = run.Run();
  ASSERT_EQ(result.ImputedSeqs.size(), cells.size());
  EXPECT_EQ(result.ImputedSeqs[2], "TTTTAAAAAA");  // the missing call joins its clone
  EXPECT_EQ(result.ImputedSeqs[6], "AAAAATTTTT");  // the dropped variant too
  EXPECT_EQ(run.Data().SnvInfos[2][3].ImputationTypeToString(), "MB");
  EXPECT_EQ(run.Data().SnvInfos[6][6].ImputationTypeToString(), "FN");
  EXPECT_EQ(result.ImputedSeqs[0], cells[0]);
  ASSERT_NE(result.FinalTree, nullptr);
  EXPECT_EQ(result.FinalTree->NoOfOTUs(), 8);
  EXPECT_EQ(result.Table[0][0], "Imputed Data for 8 cell sequences");
  EXPECT_EQ(result.Table[2 + 5 * 2][0], "cell3");
}

INSTANTIATE_TEST_SUITE_P(Threads, VimpRunThreads, ::testing::Values(1, 3));

TEST(VimpRun, ResultsWorkbookReadsBackWithOpenpyxl) {
  if (std::system("/usr/bin/python3 -c 'import openpyxl' > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "needs /usr/bin/python3 with python3-openpyxl";
  TVimpImputation data({"TA?", "AAT"}, {"c1", "c2"}, 0.0);
  test::TTempDir dir;
  data.WriteResultsWorkbook(dir / "vimp.xlsx");
  const std::string script =
      "import openpyxl,sys; ws=openpyxl.load_workbook(sys.argv[1])['VIMP Results'];"
      "print(ws['A1'].value, ws['C2'].value, ws['A3'].value, ws['E3'].value, ws['B7'].value, ws['A8'].value)";
  const std::string cmd = "/usr/bin/python3 -c \"" + script + "\" " + (dir / "vimp.xlsx") + " > " + (dir / "out.txt");
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream in(dir / "out.txt");
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "Imputed Data for 2 cell sequences site-1 c1 ? Imputation c2");
}

TEST(VimpRun, StopIsACancel) {
  TVimpRun run({"TTAA", "TTAA", "AATT", "AATT"}, {"a", "b", "c", "d"}, 0.0, test::JcModelFactory());
  run.CheckCancel = [](int32_t, const std::string&) { return true; };
  EXPECT_THROW(run.Run(), EAbort);
  // A failing step names itself and its cause.
  TVimpRun noModel({"TTAA", "TTAA", "AATT"}, {"a", "b", "c"}, 0.0,
                   [](const TStringList&) -> std::unique_ptr<TGammaRateVariationModel> { throw EZovaError("no model"); });
  try {
    noModel.Run();
    FAIL();
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "failed to construct initial ML tree: no model");
  }
  try {
    TVimpRun bad({"TTAA", "TCAA"}, {"a", "b"}, 0.0, test::JcModelFactory());
    FAIL();
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "invalid VIMP snv info: got C but expected one of \"T\", \"A\", or \"?\" (cell b, site 2)");
  }
}

}  // namespace
}  // namespace zova

// The binomial replicates script through its link: the four arguments, the
// replicates' means and variances against n p and n p (1 - p), and a bad
// profile reported with the script's own message. Runs the real
// /usr/bin/python3 with numpy and skips, naming it, without them.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "scratch_dir.h"
#include "tumour/binomial_replicates.h"
#include "zova_test_paths.h"

namespace zova {
namespace {

bool HavePythonWithNumpy() {
  // Status 0 needs both a working interpreter and a successful numpy import, so the absence of
  // either leads to a skip.
  return std::system("/usr/bin/python3 -c 'import numpy' > /dev/null 2>&1") == 0;
}

// Sets the script path and nothing else; the caller supplies the profile and results files before
// Execute.
TBinomialReplicatesLink ShippedLink() {
  TBinomialReplicatesLink link;
  link.SetScriptFile(std::string(ZOVA_SOURCE_DIR) + "/Private/Tumivar/BinomialReplicatesWrapper.py");
  return link;
}

// Nothing is executed here, so the named files need not exist. The order matters because the
// arguments are positional.
TEST(BinomialReplicates, ArgumentsAreScriptProfileResultsAndCount) {
  TBinomialReplicatesLink link;
  link.SetScriptFile("s.py");
  link.SetProfileFile("p.txt");
  link.SetResultsFile("r.txt");
  link.SetNumReplicates(7);
  EXPECT_EQ(link.ComputeCmdArgs(), (std::vector<std::string>{"s.py", "p.txt", "r.txt", "7"}));
}

TEST(BinomialReplicates, ReplicatesHaveBinomialMeansAndVariances) {
  if (!HavePythonWithNumpy()) GTEST_SKIP() << "needs /usr/bin/python3 with python3-numpy";
  test::TTempDir dir;
  // n = 200, p = 0.3 and n = 50, p = 0.9.
  std::ofstream(dir / "profile.txt") << "T1:ref\tT1:alt\n140\t60\n5\t45\n";
  TBinomialReplicatesLink link = ShippedLink();
  const int32_t reps = 4000;
  link.SetProfileFile(dir / "profile.txt");
  link.SetResultsFile(dir / "replicates.txt");
  link.SetNumReplicates(reps);
  int32_t lines = 0;
  // The callback runs once per output line, and the script is expected to print one line per
  // replicate.
  link.Execute(dir.Path().string(), [&lines](const std::string&) { ++lines; });
  EXPECT_EQ(lines, reps);
  std::ifstream in(dir / "replicates.txt");
  std::vector<double> alt[2];
  std::string line;
  int32_t row = -1;
  while (std::getline(in, line)) {
    if (line.rfind("# replicate", 0) == 0) {
      row = -1;
      continue;
    }
    // After a "# replicate" line row is -1, so the header is skipped and leaves row at 0. The two
    // samples then see row as 1 and 2, hence the row - 1 index below.
    if (row++ < 0) continue;  // header
    std::istringstream cells(line);
    int ref = 0, a = 0;
    cells >> ref >> a;
    // A replicate redraws the alternative count but keeps the depth: 140 + 60 = 200 and 5 + 45 =
    // 50.
    EXPECT_EQ(ref + a, row == 1 ? 200 : 50);
    alt[row - 1].push_back(a);
  }
  const double n[2] = {200, 50}, p[2] = {0.3, 0.9};
  for (int s = 0; s < 2; ++s) {
    ASSERT_EQ(alt[s].size(), static_cast<size_t>(reps));
    double mean = 0, var = 0;
    for (double a : alt[s]) mean += a / reps;
    for (double a : alt[s]) var += (a - mean) * (a - mean) / (reps - 1);
    const double expVar = n[s] * p[s] * (1 - p[s]);
    // Four standard errors of the mean. For the first sample the variance is 200 x 0.3 x 0.7 = 42,
    // so the mean must lie within about 0.41 of 60.
    EXPECT_NEAR(mean, n[s] * p[s], 4 * std::sqrt(expVar / reps)) << s;
    // The relative standard error of a variance from 4000 draws is about 2.2%, so 10% leaves room
    // for chance.
    EXPECT_NEAR(var, expVar, 0.1 * expVar) << s;
  }
}

TEST(BinomialReplicates, ABadProfileReportsTheScriptsMessage) {
  if (!HavePythonWithNumpy()) GTEST_SKIP() << "needs /usr/bin/python3 with python3-numpy";
  test::TTempDir dir;
  // The second row has one cell where the header promises two.
  std::ofstream(dir / "profile.txt") << "T1:ref\tT1:alt\n140\n";
  TBinomialReplicatesLink link = ShippedLink();
  link.SetProfileFile(dir / "profile.txt");
  link.SetResultsFile(dir / "replicates.txt");
  try {
    link.Execute(dir.Path().string());
    // FAIL returns from the test instead of throwing, so the handler below does not take it for
    // the script's error.
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("the table ends inside a row"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace zova

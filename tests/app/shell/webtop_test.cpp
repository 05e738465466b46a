/*
 * Runs ProcessParamsForWebtop on argument lists and reads back the status file it writes. The
 * fixture keeps status files and analysis lists in two scratch folders and passes a function that
 * finds a list by name. Errors take two ways: a bad request number gives exit code 2 and no status
 * file, while a bad data type gives exit code 0 with the message in the status file.
 */
#include "app/shell/webtop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "scratch_dir.h"
#include "thread_cpu_clock.h"

namespace zova {
namespace {

std::string ReadStatus(const std::string& File) {
  std::ifstream in(File, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Webtop : public ::testing::Test {
 protected:
  // Only the "coding" list is created, which is what makes "nuc" an unreadable list below.
  Webtop() {
    std::ofstream(Lists / "coding.txt", std::ios::binary)
        << "Codon-based Z-test of Selection\nCompute Codon Usage Bias\n";
  }
  TWebtopResult Run(const std::vector<std::string>& Args) {
    return ProcessParamsForWebtop(Args, Status / "status", [this](const std::string& Name) { return Lists / Name; });
  }
  test::TTempDir Status, Lists;
};

TEST_F(Webtop, AnswersAreWrittenInOrderIntoOneStatusFile) {
  // Processor time of this thread, so a busy machine does not fail the limit.
  const double start = test::ThreadCpuMilliseconds();
  // The capitals show that case is ignored, and "-zao x" that unknown arguments add nothing to the
  // answer.
  const TWebtopResult r = Run({"-WEBTOP", "7", "-dataTypes", "-showAnalyses", "coding", "-zao", "x"});
  EXPECT_LT(test::ThreadCpuMilliseconds() - start, 200.0);
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.StatusFile, Status / "status/ZOVA7");
  const std::string text = ReadStatus(r.StatusFile);
  EXPECT_EQ(text,
            std::string(WebtopDataTypesLine) + "\n\rCodon-based Z-test of Selection\n\rCompute Codon Usage Bias\n\r");
  // The data-types line is one JSON object with the four types in order.
  const auto j = nlohmann::json::parse(WebtopDataTypesLine);
  ASSERT_EQ(j.at("datatypes").size(), 4u);
  EXPECT_EQ(j["datatypes"][0]["descName"], "Nucleotide (Non-Coding)");
  EXPECT_EQ(j["datatypes"][3]["flag"], "dist");
}

TEST_F(Webtop, BadRequestsGetClearMessages) {
  struct TCase {
    std::vector<std::string> Args;
    int32_t Exit;
    const char* Needle;  // in Error, or in the status file when Exit is 0
  };
  // "rna" is refused as a type, whereas "nuc" is accepted and fails only when its file is read.
  const TCase cases[] = {
      {{"-webtop"}, 2, "none was given"},
      {{"-webtop", "seven", "-dataTypes"}, 2, "\"seven\" is not one"},
      {{"-webtop", "-1"}, 2, "is not one"},
      {{"-webtop", "3", "-showAnalyses", "rna"}, 0, "Error:unknown data type \"rna\""},
      {{"-webtop", "3", "-showAnalyses", "nuc"}, 0, "Error:cannot read the analysis list Private/Webtop/nuc.txt"},
  };
  for (const TCase& c : cases) {
    const TWebtopResult r = Run(c.Args);
    EXPECT_EQ(r.ExitCode, c.Exit) << c.Args[0];
    const std::string where = c.Exit == 0 ? ReadStatus(r.StatusFile) : r.Error;
    EXPECT_NE(where.find(c.Needle), std::string::npos) << where;
    if (c.Exit != 0) {
      EXPECT_TRUE(r.StatusFile.empty());
    }
  }
  EXPECT_TRUE(IsWebtopRequest({"x", "-WebTop"}));
  EXPECT_FALSE(IsWebtopRequest({"-dataTypes"}));
}

}  // namespace
}  // namespace zova

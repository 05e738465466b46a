/*
 * Compares JSON usage records, parsed back from text, with a stored fixture and with literal
 * values. One builder turns an analysis summary and a set of data facts into a record; the other
 * makes a shorter record for a simple command from facts alone. Values that depend on the machine
 * are checked by shape only, and the sections fixed by the input are compared in full.
 */
#include "results/summary/usage_record.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "common/date_time.h"
#include "common/errors.h"
#include "results/summary/analysis_summary.h"
#include "scratch_dir.h"
#include "zova_test_paths.h"

namespace zova {
namespace {

using TJson = nlohmann::ordered_json;

// A file that cannot be opened gives an empty string, so the JSON parser then throws.
std::string Read(const std::string& File) {
  std::ifstream in(File, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Member names, their order and their JSON types agree.
void ExpectSameShape(const TJson& Ours, const TJson& Expected, const std::string& Where) {
  // The assertion leaves only this call, so sibling members are still compared. The JSON type
  // separates integers from floats: 15 and 15.0 do not match.
  ASSERT_EQ(Ours.type(), Expected.type()) << Where;
  if (!Expected.is_object()) return;
  // The ordered JSON type keeps members as they were written, so comparing the key lists also
  // checks their order.
  std::vector<std::string> a, b;
  for (const auto& [k, v] : Ours.items()) a.push_back(k);
  for (const auto& [k, v] : Expected.items()) b.push_back(k);
  EXPECT_EQ(a, b) << Where;
  for (const auto& [k, v] : Expected.items())
    if (Ours.contains(k)) ExpectSameShape(Ours[k], v, Where + "/" + k);
}

TEST(UsageRecord, MembersOrderAndTypesMatchPythonFixture) {
  test::TTempDir dir;
  const std::string treeFile = dir / "my_tree.nwk";
  // The temporary stream closes at the end of the statement, so the tree is on disk before the
  // record is built.
  std::ofstream(treeFile) << "(a,b);";
  TAnalysisSummary s;
  s.DataType = snCoding;
  s.AnalysisName = "Phylogeny Reconstruction";
  s.NumTaxa = 15;
  s.NumSites = 965;
  s.AddOptionString("Statistical Method=Maximum Likelihood");
  s.AddOptionString("Model/Method=Tamura-Nei model");
  s.AddOptionString("Statistical Method=Neighbor-joining");  // the first one wins
  s.AddOptionString("User Tree File=" + treeFile);
  s.AddOptionString("Constraint Tree=" + treeFile);  // a path under another name
  s.AddOptionString("Output Folder=/home/someone/results");
  TUsageDataFacts facts;
  facts.HasSeqData = true;
  facts.SeqGroups = 2;
  facts.SeqDomains = 1;
  facts.CodeTable = "Standard";
  const std::string text = GetUsageDataAsJsonString(s, false, facts);
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_EQ(text.find(treeFile), std::string::npos);
  EXPECT_EQ(text.find("/home/someone"), std::string::npos);
  TJson ours = TJson::parse(text);
  TJson expected = TJson::parse(Read(std::string(ZOVA_TEST_DATA_DIR) + "/app/usage/usage_record.json"));
  // Free memory may be unknown: then the key is spelled with one blank and holds "n/a".
  if (ours["[Technical Info]"].contains("Available RAM (MB)")) {
    // A key added again goes to the end of its section, and the order check then expects it there.
    expected["[Technical Info]"].erase("Available RAM  (MB)");
    expected["[Technical Info]"]["Available RAM (MB)"] = "n/a";
  }
  ExpectSameShape(ours, expected, "");
  EXPECT_EQ(ours["[General Info]"], expected["[General Info]"]);
  EXPECT_EQ(ours["[Analysis Settings]"], expected["[Analysis Settings]"]);
  // The end time was never set: it is now, and stays in the summary.
  EXPECT_GT(s.EndTime, s.StartTime - 1e-9);
  // Times count in days, so the casts compare whole days.
  EXPECT_NE(static_cast<int64_t>(s.EndTime), static_cast<int64_t>(MinDateTime));
}

TEST(UsageRecord, NamelessAnalysisDistanceDataAndExecutionTime) {
  TAnalysisSummary s;
  s.DataType = snDistance;
  s.NumTaxa = 4;
  s.StartTime = EncodeDate(2026, 1, 2) + EncodeTime(10, 0, 0, 0);
  // 4000.5 seconds as a fraction of a day; the record shows them with a thousands comma and four
  // decimals.
  s.EndTime = s.StartTime + 4000.5 / 86400.0;
  TUsageDataFacts facts;
  facts.HasSeqData = true;
  facts.SeqDomains = 3;
  facts.CodeTable = "Standard";
  facts.HasDistData = true;
  facts.DistGroups = 0;
  const TJson j = TJson::parse(GetUsageDataAsJsonString(s, true, facts));
  EXPECT_EQ(j["[Analysis Settings]"]["Analysis"], "NOT DEFINED");
  // The sequence facts set above and the zero group count must not appear for distance data.
  EXPECT_EQ(j["[General Info]"], TJson::parse(R"({"Data Type":"distance matrix","No. of Taxa":4})"));
  EXPECT_EQ(j["[Analysis Statistics]"]["Execution Time (seconds)"], "4,000.5000");
}

TEST(UsageRecord, SimpleCommandRecordAndItsErrors) {
  TUsageDataFacts facts;
  facts.HasSeqData = true;
  facts.SeqTaxa = 15;
  facts.SeqSites = 965;
  const TJson j =
      TJson::parse(GetSimpleCommandUsageJson("nucleotide pair freqs", snNucleotide, {"isDirectional=False"}, facts));
  std::vector<std::string> keys;
  for (const auto& [k, v] : j.items()) keys.push_back(k);
  // A simple command has no statistics section.
  EXPECT_EQ(keys, (std::vector<std::string>{"[Technical Info]", "[General Info]", "[Analysis Settings]"}));
  EXPECT_EQ(j["[General Info]"]["No. of Sites"], 965);
  EXPECT_EQ(j["[Analysis Settings]"], TJson::parse(R"({"Analysis":"nucleotide pair freqs","isDirectional":"False"})"));
  // Refused are a record without any data facts, distance data with only sequence facts, and a
  // tree data type.
  EXPECT_THROW(GetSimpleCommandUsageJson("x", snNucleotide, {}, TUsageDataFacts{}), EZovaError);
  EXPECT_THROW(GetSimpleCommandUsageJson("x", snDistance, {}, facts), EZovaError);
  EXPECT_THROW(GetSimpleCommandUsageJson("x", snTree, {}, facts), EZovaError);
}

}  // namespace
}  // namespace zova

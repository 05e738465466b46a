// Per-node times over replicate trees: hand-computed bounds from the
// replicates' distances to their bounds, the median form, the interval
// checks, the CSV lines and the session records (refused identifiers leave
// the record as it was).

#include "trees/node_time_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "common/errors.h"
#include "common/extended_io.h"
#include "common/session_io.h"
#include "independent_readers.h"
#include "scratch_dir.h"

namespace zova {
namespace {

void AddReplicate(TNodeTimeData& d, long double Lo, long double V, long double Hi) {
  d.MinVelocrons.Add(Lo);
  d.Velocrons.Add(V);
  d.MaxVelocrons.Add(Hi);
  d.StdErrs.Add(0.5);
}

std::string Raised(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "nothing raised";
}

TEST(NodeTimeData, BoundsFromTheReplicatesDistancesToTheirBounds) {
  // No values at all: everything 0, no error.
  TMultiSampleNodeTimeData Empty(3, "1100");
  EXPECT_EQ(Empty.Velocron(), 0);
  EXPECT_EQ(Empty.MaxVelocron(), 0);
  EXPECT_EQ(Empty.MinVelocron(), 0);

  // One sample, times 5 and 5, bounds 4..7: distances without spread.
  TMultiSampleNodeTimeData One(1, "a");
  AddReplicate(*One.GetNodeTimeData(0), 4, 5, 7);
  AddReplicate(*One.GetNodeTimeData(0), 4, 5, 7);
  EXPECT_DOUBLE_EQ(static_cast<double>(One.MaxVelocron()), 7);
  EXPECT_DOUBLE_EQ(static_cast<double>(One.MinVelocron()), 4);
  EXPECT_DOUBLE_EQ(static_cast<double>(One.StdErr()), 0.5);

  // Two samples: upper distances {3, 2} (mean 2.5, sd sqrt(0.5)) and {4}
  // (sd 0); pooled time (10 + 12 + 11) / 3; the 0.975 quantile of the
  // sample means {2.5, 4} is 4.
  TMultiSampleNodeTimeData Two(2, "b");
  AddReplicate(*Two.GetNodeTimeData(0), 9, 10, 13);
  AddReplicate(*Two.GetNodeTimeData(0), 12, 12, 14);
  AddReplicate(*Two.GetNodeTimeData(1), 11.5, 11, 15);  // a lower bound above its time counts 0
  const double M = (2.5 + 4) / 2, S = std::sqrt(0.5) / 2;
  EXPECT_NEAR(static_cast<double>(Two.Velocron()), 11, 1e-12);
  EXPECT_NEAR(static_cast<double>(Two.MaxVelocron()), 11 + M + S * 4 / M, 1e-12);
  // Lower distances {1, 0} and {0}: mean 0.5 and 0, sd sqrt(0.5) and 0,
  // quantile 0.5.
  const double Ml = 0.25, Sl = std::sqrt(0.5) / 2;
  EXPECT_NEAR(static_cast<double>(Two.MinVelocron()), static_cast<float>(11 - Ml - Sl * 0.5 / Ml), 1e-6);

  // The median form: a median time above the median upper bound is refused.
  TMultiSampleNodeTimeData Bad(1, "c");
  AddReplicate(*Bad.GetNodeTimeData(0), 9, 10, 9.5);
  EXPECT_EQ(Raised([&] { Bad.FinalizeUsingMedian(); }),
            "invalid CI - velocron is 10.00000000 but upper bound is 9.50000000");
  EXPECT_FALSE(Bad.IsFinalized);

  // Reset keeps one sample, and the next read finalises over it.
  TMultiSampleNodeTimeData Five(5, "d");
  Five.NodeIndex = 7;
  Five.Velocron();
  Five.Reset(1);
  EXPECT_EQ(Five.NumSamples(), 1);
  EXPECT_EQ(Five.GetNodeTimeData(0)->NodeIndex, 7);
  AddReplicate(*Five.GetNodeTimeData(0), 2, 3, 4);
  EXPECT_DOUBLE_EQ(static_cast<double>(Five.Velocron()), 3);
  EXPECT_EQ(Five.GetNodeTimeData(1), nullptr);
  EXPECT_EQ(Raised([&] { Five.SetNodeTimeData(1, std::make_unique<TNodeTimeData>()); }), "list index out of bounds");
}

TEST(NodeTimeData, CsvLinesAndSessionRecords) {
  TNodeTimeData d("0110");
  AddReplicate(d, 0.5, 1, 2);
  AddReplicate(d, 1.5, 2, 3);
  const TStringList Csv = d.ToCsvStringList("%.2f");
  ASSERT_EQ(Csv.Count(), 7);
  EXPECT_EQ(Csv[1], "Velocron: 1.00,2.00,");

  // A record not yet finalised is not saved; a finalised one is 84 bytes
  // and its identifier, and reads back.
  TMultiSampleNodeTimeData m(1, "0110");
  AddReplicate(*m.GetNodeTimeData(0), 1, 2, 3);
  std::ostringstream Out;
  EXPECT_EQ(Raised([&] { m.SaveToSessionFile(Out); }),
            "trying to save session for TMultiTreeNodeTimeData which has not been finalized");
  EXPECT_TRUE(Out.str().empty());
  m.Velocron();
  m.SaveToSessionFile(Out);
  EXPECT_EQ(Out.str().size(), 84u + 4u);
  TMultiSampleNodeTimeData Back(0, "");
  std::istringstream In(Out.str());
  Back.LoadFromSessionFile(In, true);
  EXPECT_TRUE(Back.IsFinalized);
  EXPECT_EQ(Back.Id, "0110");
  EXPECT_EQ(Back.MaxVelocron(), m.MaxVelocron());

  std::ostringstream One;
  d.SaveToSessionFile(One);
  TNodeTimeData r;
  std::istringstream InOne(One.str());
  r.LoadFromSessionFile(InOne, true);
  EXPECT_EQ(r.Velocron(), d.Velocron());
  EXPECT_EQ(r.Id, "0110");

  // An identifier beyond 65,536 characters is refused before the record
  // takes anything from the file.
  std::ostringstream Long;
  session_io::WriteInt32(Long, 3);
  for (int i = 0; i < 7; ++i) WriteExtended(Long, 1.5L);
  session_io::WriteInt32(Long, 70000);
  TNodeTimeData Kept("x");
  std::istringstream InLong(Long.str());
  EXPECT_EQ(Raised([&] { Kept.LoadFromSessionFile(InLong, true); }),
            "Application Error: invalid number of characters(got 70,000 but limit is 65,536) when loading node "
            "time data");
  EXPECT_EQ(Kept.Velocrons.Count(), 0);
  EXPECT_EQ(Kept.NodeIndex, -1);
}

TEST(NodeTimeData, TheCsvTextGoesToTheEndOfItsFileAndReadsBackAsCsv) {
  ZOVA_SKIP_WITHOUT_READER("csv");
  test::TTempDir Dir;
  const std::string File = Dir / "node_times.csv";
  TNodeTimeData d("0011");
  AddReplicate(d, 0.5, 1, 2);
  AddReplicate(d, 1.5, 2, 3.25);
  d.DivTimes.Add(10);
  d.DivTimes.Add(20);
  const std::string Text = d.ToCsvString("%.2f");
  EXPECT_EQ(Text.substr(0, Text.find('\n', Text.find('\n') + 1) + 1),
            "MinVelocron: 0.50,1.50,\nVelocron: 1.00,2.00,\n");
  EXPECT_EQ(std::count(Text.begin(), Text.end(), '\n'), 7);
  // Written twice: the second record follows the first after a blank line.
  ASSERT_TRUE(d.CsvStringToFile(File, "%.2f"));
  ASSERT_TRUE(d.CsvStringToFile(File, "%.2f"));
  EXPECT_EQ(test::ReadFileBytes(File), Text + "\n" + Text + "\n");
  // Python's csv module reads the rows: the label, the values, and the empty
  // field after the closing comma.
  std::string Out, Err;
  const std::string Script =
      "import csv,sys\n"
      "rows=[r for r in csv.reader(open(sys.argv[1], newline='')) if r]\n"
      "print(len(rows))\n"
      "print('|'.join(rows[1]))\n"
      "print('|'.join(rows[11]))\n";
  ASSERT_EQ(test::RunProgram({test::ReaderPython(), "-c", Script, File}, Out, Err, Dir / "err.txt"), 0) << Err;
  EXPECT_EQ(Out, "14\nVelocron: 1.00|2.00|\nDivtime: 10.00|20.00|\n");
  // A file that cannot be written says so and stays as it was.
  std::filesystem::create_directory(Dir / "folder.csv");
  EXPECT_THROW(d.CsvStringToFile(Dir / "folder.csv", "%.2f"), EFileError);
  EXPECT_THROW(d.CsvStringToFile(Dir / "missing/node_times.csv", "%.2f"), EFileError);
}

}  // namespace
}  // namespace zova

// Query files: the line rule of the service's examples, the whole-file check,
// and chunking into files of at most 1,000 input lines.

#include "mutation/query_file.h"

#include <gtest/gtest.h>

#include "mutation_test_support.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "scratch_dir.h"

namespace zova {
namespace {

using test::TTempDir;

// Binary mode keeps line ends exactly as the test wrote them. The stream is a temporary that
// closes at the end of its statement, so the file is complete before its path is returned.
std::string WriteQuery(const TTempDir& Dir, const std::string& Name, const std::string& Text) {
  const std::string file = (Dir.Path() / Name).string();
  std::ofstream(file, std::ios::binary) << Text;
  return file;
}

// The closing slash is required: chunk paths are the folder text followed directly by the file
// name.
std::string Folder(const TTempDir& Dir) { return Dir.Path().string() + "/"; }

// Commas, blanks and tabs all separate the three fields, and trailing blanks or a carriage return
// are ignored. Case is free in the identifier but not in the residue, which must be a single
// capital amino acid letter, so "k", "KR" and "B" fail. A version suffix, a signed position, an
// identifier without digits and a stray comma at either end fail too.
TEST(QueryLineRule, TheServiceExamples) {
  const struct {
    const char* Line;
    bool Valid;
  } cases[] = {
      {"NP_000252,76,K", true},
      {"NP_000252   76   K", true},
      {"NP_000252 , 76 , K", true},
      {"np_000252,76,K", true},
      {"XNP_000252,76,K", true},
      {"NP_000252,76,K ", true},
      {"NP_000252\t76\tK\r", true},
      {"NP_000252.1,76,K", false},
      {"NP_000252,76,k", false},
      {"NP_000252,76,KR", false},
      {"NP_000252,+76,K", false},
      {"NP_000252,76", false},
      {"NM_000261,76,K", false},
      {",NP_000252,76,K", false},
      {"NP_000252,76,K,", false},
      {"NP_000252,76,B", false},
      {"NP_,76,K", false},
      {"NP_1,76,K,X", false},
      {"", false},
      {"   ", false},
  };
  // The quotes make the empty and the all-blank case visible in a failure message.
  for (const auto& c : cases) EXPECT_EQ(IsValidQueryLine(c.Line), c.Valid) << '"' << c.Line << '"';
}

TEST(QueryFileCheck, NamesTheFirstInvalidLineWithItsNumber) {
  TTempDir dir;
  EXPECT_FALSE(FirstInvalidQueryLine(WriteQuery(dir, "empty.txt", "")).has_value());
  const auto bad = FirstInvalidQueryLine(WriteQuery(dir, "q.txt", "NP_1,2,K\nNP_1 3 A\n\nNP_1,4,k\n"));
  ASSERT_TRUE(bad.has_value());
  EXPECT_EQ(bad->LineNo, 3);
  EXPECT_EQ(bad->Text, "");
  EXPECT_EQ(InvalidQueryLineMessage({7, "NP_1,x,K"}),
            "Oh no! A failure occurred when validating the mutation data input file:\nInvalid data at line: 7\n \n"
            "NP_1,x,K");
  // A file that can't be opened throws here, whereas ChunkQueryFile reports it in its Error field.
  EXPECT_THROW(FirstInvalidQueryLine((dir.Path() / "missing.txt").string()), std::exception);
}

// 2500 lines make chunks of 1000, 1000 and 500. Only the last extension is cut from the name, so
// "variants.list.txt" becomes "variants.list_0.txt". The lower-case "np_" of the input must come
// out as "NP_".
TEST(QueryFileChunks, ThousandLinesAChunkUpperCasedAndNumberedFromZero) {
  TTempDir dir;
  std::string text;
  for (int i = 0; i < 2500; ++i) text += "np_" + std::to_string(i) + "," + std::to_string(i + 1) + ",K\n";
  const std::string query = WriteQuery(dir, "variants.list.txt", text);
  std::vector<int32_t> percents;
  const TChunkResult r = ChunkQueryFile(query, Folder(dir), [&](int32_t p) {
    percents.push_back(p);
    // Returning true lets the chunking go on; false cancels it.
    return true;
  });
  ASSERT_FALSE(r.HasBadLines()) << r.Error;
  // This has to be an ASSERT, since the lines below index three files.
  ASSERT_EQ(r.CacheFiles.size(), 3u);
  EXPECT_EQ(r.CacheFiles[0], Folder(dir) + "variants.list_0.txt");
  EXPECT_EQ(r.CacheFiles[2], Folder(dir) + "variants.list_2.txt");
  const std::string first = test::ReadAll(r.CacheFiles[0]);
  EXPECT_EQ(first.substr(0, 15), "NP_0,1,K\nNP_1,2");
  size_t lines[3];
  for (int k = 0; k < 3; ++k) {
    const std::string s = test::ReadAll(r.CacheFiles[k]);
    lines[k] = static_cast<size_t>(std::count(s.begin(), s.end(), '\n'));
  }
  EXPECT_EQ(lines[0], 1000u);
  EXPECT_EQ(lines[1], 1000u);
  EXPECT_EQ(lines[2], 500u);
  ASSERT_FALSE(percents.empty());
  EXPECT_EQ(percents.back(), 100);
}

// An empty input is no error: the caller still gets one file to work with. The empty callback
// shows that progress reporting is optional.
TEST(QueryFileChunks, AnEmptyFileGivesOneEmptyChunk) {
  TTempDir dir;
  const TChunkResult r = ChunkQueryFile(WriteQuery(dir, "none.txt", ""), Folder(dir), {});
  ASSERT_FALSE(r.HasBadLines());
  ASSERT_EQ(r.CacheFiles.size(), 1u);
  EXPECT_EQ(std::filesystem::path(r.CacheFiles[0]).filename(), "none_0.txt");
  EXPECT_EQ(test::ReadAll(r.CacheFiles[0]), "");
}

TEST(QueryFileChunks, BadLinesStopAtFiftyAndLeaveNoChunk) {
  TTempDir dir;
  std::string text;
  for (int i = 0; i < 1500; ++i) text += (i % 10 == 3 ? "bad line " + std::to_string(i) : "NP_9,1,A") + "\n";
  const std::string query = WriteQuery(dir, "q.txt", text);
  const TChunkResult r = ChunkQueryFile(query, Folder(dir), {});
  // 150 bad lines in all, 100 in the first chunk: reading stops after it.
  EXPECT_EQ(r.BadLines.size(), 100u);
  EXPECT_TRUE(r.CacheFiles.empty());
  // The good lines of the first chunk must not stay behind on disk either.
  EXPECT_FALSE(std::filesystem::exists(Folder(dir) + "q_0.txt"));
  EXPECT_EQ(r.BadLines[0].LineNo, 4);
  EXPECT_EQ(r.BadLines[0].Text, "bad line 3");
  const std::string msg = BadQueryLinesMessage(r);
  EXPECT_NE(msg.find("The following lines are not formatted correctly (only first 50 shown)\n"), std::string::npos);
  EXPECT_NE(msg.find("Line: 4           Value: bad line 3\n"), std::string::npos);
  // Two heading lines and 50 listed ones. The limit of 50 applies to the message; the result
  // itself keeps all 100 bad lines found.
  EXPECT_EQ(std::count(msg.begin(), msg.end(), '\n'), 52);

  // With a short list the heading drops its "only first 50 shown" note, and an empty line is
  // listed with nothing after "Value: ".
  TChunkResult few;
  few.BadLines = {{3, ""}};
  EXPECT_EQ(BadQueryLinesMessage(few),
            "Validation of the input file failed.\nThe following lines are not formatted correctly:\n"
            "Line: 3           Value: \n");
  // An error replaces the list of lines altogether.
  TChunkResult failed;
  failed.Error = "disk full";
  EXPECT_EQ(BadQueryLinesMessage(failed), "An error occurred when validating the input file:\ndisk full");
}

TEST(QueryFileChunks, ErrorsAndCancel) {
  TTempDir dir;
  const TChunkResult missing = ChunkQueryFile((dir.Path() / "absent.txt").string(), Folder(dir), {});
  EXPECT_FALSE(missing.Error.empty());
  EXPECT_TRUE(missing.CacheFiles.empty());
  const TChunkResult unwritable =
      ChunkQueryFile(WriteQuery(dir, "q.txt", "NP_1,1,A\n"), Folder(dir) + "no/such/folder/", {});
  EXPECT_NE(unwritable.Error.find("Cannot write the chunk file"), std::string::npos);

  // 3500 lines would fill four chunks, but the callback refuses at once, so only one is finished.
  // A cancelled run leaves that file on disk and names it in CacheFiles, so removing it is up to
  // the caller.
  std::string text;
  for (int i = 0; i < 3500; ++i) text += "NP_1,1,A\n";
  const TChunkResult cancelled =
      ChunkQueryFile(WriteQuery(dir, "big.txt", text), Folder(dir), [](int32_t) { return false; });
  EXPECT_TRUE(cancelled.Cancelled);
  ASSERT_EQ(cancelled.CacheFiles.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(cancelled.CacheFiles[0]));
  DeleteFiles(cancelled.CacheFiles);
  EXPECT_FALSE(std::filesystem::exists(cancelled.CacheFiles[0]));
}

// The size in bytes is divided by 1000 and rounded up: 120000 gives 120 and one byte more gives
// 121. Zero and a negative size still count as one chunk.
TEST(QueryFileChunks, EstimateDividesBytes) {
  EXPECT_EQ(EstimatedChunkCount(-1), 1);
  EXPECT_EQ(EstimatedChunkCount(0), 1);
  EXPECT_EQ(EstimatedChunkCount(120000), 120);
  EXPECT_EQ(EstimatedChunkCount(120001), 121);
}

// The clock starts after the input is written, so the limit covers just the whole-file check and
// the chunking, each of which reads all the lines. Positions run from 0 to 899, so a position of 0
// has to pass the line rule.
TEST(QueryFileChunks, HundredThousandLinesCheckedAndChunkedUnderOneSecond) {
  TTempDir dir;
  std::string text;
  for (int i = 0; i < 100000; ++i) text += "NP_" + std::to_string(100000 + i) + " " + std::to_string(i % 900) + " W\n";
  const std::string query = WriteQuery(dir, "speed.txt", text);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(FirstInvalidQueryLine(query).has_value());
  const TChunkResult r = ChunkQueryFile(query, Folder(dir), [](int32_t) { return true; });
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(r.CacheFiles.size(), 100u);
  EXPECT_LT(seconds, 1.0);
}

}  // namespace
}  // namespace zova

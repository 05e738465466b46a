/*
 * Checks TCharScanner against real files on disk: size in bytes, reading one character at a time,
 * and the two separate end tests. Each case writes its own file through the fixture, scans it, and
 * leaves the removal to TearDown.
 */
#include "common/char_scanner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/errors.h"
#include "scratch_dir.h"

namespace zova {
namespace {

class CharScannerTest : public ::testing::Test {
 protected:
  // The stream closes when this returns, so the content is on disk before the scanner opens the
  // path. Counter and test name together keep paths distinct.
  std::string Write(const std::string& content) {
    const auto path = test::ScratchDir() / ("zova_char_scanner_" + std::to_string(++FCount) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::ofstream out(path, std::ios::binary);
    out << content;
    FPaths.push_back(path);
    return path.string();
  }
  void TearDown() override {
    for (const auto& p : FPaths) std::filesystem::remove(p);
  }

 private:
  int FCount = 0;
  std::vector<std::filesystem::path> FPaths;
};

TEST_F(CharScannerTest, EmptyFile) {
  TCharScanner s(Write(""));
  // HasNext starts true even with nothing to read; the failed Read below turns it false.
  EXPECT_TRUE(s.HasNext());
  EXPECT_EQ(s.SizeInBytes(), 0);
  char c = 0;
  EXPECT_FALSE(s.Read(c));
  EXPECT_FALSE(s.HasNext());
  EXPECT_TRUE(s.EndOfFile());
}

TEST_F(CharScannerTest, EndOfFileIgnoresTrailingWhiteSpace) {
  TCharScanner s(Write("ACGT\n  \t"));
  EXPECT_EQ(s.SizeInBytes(), 8);
  EXPECT_FALSE(s.EndOfFile());
  std::string got;
  char c = 0;
  for (int i = 0; i < 4 && s.Read(c); ++i) got += c;
  EXPECT_EQ(got, "ACGT");
  EXPECT_TRUE(s.EndOfFile());
  EXPECT_TRUE(s.HasNext());  // only a failed Read clears it
}

TEST_F(CharScannerTest, ReadsAcrossBufferReloads) {
  // Larger than one buffer, with a NUL byte inside.
  std::string content(TCharScanner::BufferSize + 1234, 'A');
  // A letter every 97 bytes makes a lost or repeated block show up in the final comparison.
  for (size_t i = 0; i < content.size(); i += 97) content[i] = static_cast<char>('a' + (i / 97) % 26);
  content[100] = '\0';
  TCharScanner s(Write(content));
  std::string got;
  got.reserve(content.size());
  char c = 0;
  while (s.Read(c)) {
    got += c;
    if (got.size() == static_cast<size_t>(TCharScanner::BufferSize)) {
      // At this point one full buffer is used up and 1234 bytes remain.
      EXPECT_FALSE(s.EndOfFile());  // more bytes wait in the file
    }
  }
  EXPECT_FALSE(s.HasNext());
  EXPECT_EQ(got, content);
}

TEST_F(CharScannerTest, MissingFileRaises) { EXPECT_THROW(TCharScanner("/nonexistent/zova/file.fas"), EFileError); }

}  // namespace
}  // namespace zova

#include "common/string_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zova {
namespace {

TEST(StringBuilder, FillsChunksInOrder) {
  TZovaStringBuilder b;
  EXPECT_EQ(b.GenerateString(), "");
  b.Add("");
  EXPECT_EQ(b.ChunkCount(), 0);  // an empty text changes nothing
  b.Add("ab");
  std::string expected = "ab";
  for (int i = 0; i < 5000; ++i) {
    b.Add("x");
    expected += 'x';
  }
  EXPECT_EQ(b.TotalLength(), 5002u);
  ASSERT_EQ(b.ChunkCount(), 2);
  EXPECT_EQ(b.ChunkUsed(0), 4096);
  EXPECT_EQ(b.ChunkUsed(1), 906);
  EXPECT_EQ(b.GenerateString(), expected);
  // Generating leaves the builder as it was: it can keep growing.
  b.Add("yz");
  EXPECT_EQ(b.GenerateString(), expected + "yz");
  b.Clean();
  EXPECT_EQ(b.GenerateString(), "");
  EXPECT_EQ(b.TotalLength(), 0u);
  EXPECT_EQ(b.ChunkCount(), 0);
}

TEST(StringBuilder, ExactChunkAndLongPieces) {
  TZovaStringBuilder b;
  b.Add(std::string(4096, 'a'));
  EXPECT_EQ(b.ChunkCount(), 1);
  b.Add("b");
  EXPECT_EQ(b.ChunkCount(), 2);
  EXPECT_EQ(b.ChunkUsed(1), 1);

  // One piece spanning several chunks, starting mid-chunk.
  TZovaStringBuilder c;
  std::string piece;
  for (int i = 0; i < 10000; ++i) piece += static_cast<char>('a' + i % 26);
  c.Add("head");
  c.Add(piece);
  c.Add('!');
  c.Add({"one", "", "two"});
  const std::vector<std::string> more{"x", "y"};
  c.Add(more);
  EXPECT_EQ(c.GenerateString(), "head" + piece + "!onetwoxy");
  EXPECT_EQ(c.ChunkCount(), 3);

  // A moved-from builder is empty and independent of the one it moved into.
  TZovaStringBuilder moved(std::move(c));
  c.Add("new");
  EXPECT_EQ(c.GenerateString(), "new");
  EXPECT_EQ(moved.GenerateString(), "head" + piece + "!onetwoxy");
}

TEST(StringBuilder, ArrayOfExtToDelimitedStr) {
  const std::vector<long double> values{1.5L, 2.0L};
  EXPECT_EQ(ArrayOfExtToDelimitedStr(values, ";"), "1.5;2");
  EXPECT_EQ(ArrayOfExtToDelimitedStr({}, ";"), "");
  const std::vector<long double> more{0.1L, -3.0L, 1e20L, 1.0L / 3};
  EXPECT_EQ(ArrayOfExtToDelimitedStr(more, ", "), "0.1, -3, 1E20, 0.333333333333333");
}

}  // namespace
}  // namespace zova

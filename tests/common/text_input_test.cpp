/*
 * Checks how text input treats a UTF-8 byte order mark and binary data. Each mark case goes
 * through four entry points, a string view, a string edited in place, a stream and a C file, and
 * they must agree. The library's readers then run on a marked file, and the binary probe is tried
 * on memory and on files.
 */
#include "common/text_input.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "common/char_scanner.h"
#include "common/csv_line.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/string_list.h"
#include "scratch_dir.h"

namespace zova {
namespace {

const std::string Bom = "\xEF\xBB\xBF";

// Binary mode keeps the bytes as given. The temporary stream closes at the end of its statement,
// so the file is complete before the path is returned.
std::string WriteFile(const std::string& Name, const std::string& Bytes) {
  const std::string path = test::ScratchPath(Name);
  std::ofstream(path, std::ios::binary) << Bytes;
  return path;
}

std::string Rest(std::istream& In) {
  std::stringstream s;
  // With nothing left to copy this sets the failbit of s, but str() still gives the empty string
  // that the row with the mark alone expects.
  s << In.rdbuf();
  return s.str();
}

std::string Rest(std::FILE* F) {
  std::string out;
  // c is an int so that a byte 0xFF stays distinct from EOF.
  for (int c = std::fgetc(F); c != EOF; c = std::fgetc(F)) out += static_cast<char>(c);
  return out;
}

// The mark goes; anything else, also a mark cut short or a mark later on, stays.
TEST(TextInput, ByteOrderMarkIsSkippedOnlyAtTheStart) {
  struct TCase {
    std::string Text;
    std::string Expected;
  };
  const TCase cases[] = {
      {Bom + ">a\nACGT\n", ">a\nACGT\n"},
      {">a\n" + Bom, ">a\n" + Bom},
      {"\xEF\xBB>a", "\xEF\xBB>a"},
      {Bom, ""},
      {"", ""},
      {"ab", "ab"},
  };
  int n = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(SkipUtf8Bom(std::string_view(c.Text)), c.Expected);
    std::string copy = c.Text;
    StripUtf8Bom(copy);
    EXPECT_EQ(copy, c.Expected);
    std::istringstream in(c.Text);
    SkipUtf8Bom(in);
    EXPECT_EQ(Rest(in), c.Expected);
    const std::string path = WriteFile("bom_" + std::to_string(++n), c.Text);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    SkipUtf8Bom(f);
    EXPECT_EQ(Rest(f), c.Expected);
    std::fclose(f);
  }
}

// The line and character readers of the library start after the mark.
TEST(TextInput, LibraryReadersSkipTheMark) {
  const std::string path = WriteFile("marked.csv", Bom + "name,value\nMus,2\n");
  TStringList lines;
  lines.LoadFromFile(path);
  EXPECT_EQ(lines[0], "name,value");
  EXPECT_EQ(FileToString(path), "name,value\nMus,2\n");
  TwpsCsvParser csv;
  csv.LoadFromFile(path);
  ASSERT_TRUE(csv.ReadLn());
  EXPECT_EQ(csv.Values()[0], "name");
  TCharScanner scanner(path);
  char c = 0;
  ASSERT_TRUE(scanner.Read(c));
  EXPECT_EQ(c, 'n');
}

TEST(TextInput, BinaryFilesAreRefusedByTheirFirstZeroByte) {
  EXPECT_EQ(FindBinaryByte("ACGT\n"), std::nullopt);
  // The explicit length keeps the zero bytes, at which a plain C string would end. Eight bytes
  // come before the first zero, hence offset 8.
  EXPECT_EQ(FindBinaryByte(std::string("\x89PNG\r\n\x1a\n\0\0", 10)), 8u);
  // Only the head counts: a zero far into a text file is the reader's business.
  std::string late(BinaryProbeBytes + 10, 'A');
  late[BinaryProbeBytes + 2] = '\0';
  EXPECT_EQ(FindBinaryByte(late), std::nullopt);

  const std::string binary = WriteFile("picture.fas", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  try {
    RefuseBinaryFile(binary);
    FAIL() << "not refused";
  } catch (const EFileError& e) {
    EXPECT_EQ(std::string(e.what()), binary + " holds binary data (a zero byte at offset 8), not text");
  }
  EXPECT_NO_THROW(RefuseBinaryFile(WriteFile("text.fas", Bom + ">a\nACGT\n")));
  // A file that does not exist raises nothing either, so passing this check does not prove that a
  // file can be opened.
  EXPECT_NO_THROW(RefuseBinaryFile(test::ScratchPath("missing.fas")));
}

}  // namespace
}  // namespace zova

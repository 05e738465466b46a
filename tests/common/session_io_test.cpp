/*
 * Checks the binary fields of a session at byte level and in a round trip, then feeds damaged
 * input to the readers. The readers take no type tags, so fields must be read in the order in
 * which they were written. Failures are compared by message, because callers are to see one common
 * prefix whatever went wrong.
 */
#include "common/session_io.h"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>

#include "common/errors.h"
#include "common/extended_io.h"

namespace zova {
namespace {

using namespace session_io;

TEST(SessionIo, FieldsAreLittleEndianAndReadBack) {
  std::ostringstream out;
  WriteInt32(out, -2);
  WriteDouble(out, 0.1);
  WriteBool(out, true);
  WriteString(out, "ab");
  WriteString(out, "");
  const std::string bytes = out.str();
  EXPECT_EQ(bytes.substr(0, 4), std::string("\xFE\xFF\xFF\xFF", 4));
  // The string starts at offset 13, after 4 bytes of integer, 8 of double and 1 of bool, and is a
  // 4-byte length followed by its letters.
  EXPECT_EQ(bytes.substr(13, 6), std::string("\x02\0\0\0ab", 6));
  std::istringstream in(bytes);
  EXPECT_EQ(ReadInt32(in), -2);
  EXPECT_EQ(ReadDouble(in), 0.1);
  EXPECT_TRUE(ReadBool(in));
  EXPECT_EQ(ReadString(in, 10), "ab");
  EXPECT_EQ(ReadString(in, 10), "");
  EXPECT_EQ(RemainingBytes(in), 0);
}

// Every way a session can be damaged reads the same way.
TEST(SessionIo, DamageIsReportedInOneForm) {
  auto message = [](const std::string& Bytes, auto Read) {
    std::istringstream in(Bytes);
    try {
      Read(in);
    } catch (const EFileError& E) {
      return std::string(E.what());
    }
    return std::string("no error");
  };
  const std::string prefix = MsgDamagedSessionData;
  const std::string five = std::string("\x05\0\0\0", 4);
  // In order: a cut integer, a string shorter than its length of 5, a length over the limit of 4,
  // a length of -1, two items of 4 bytes in a 3-byte stream, a skip past the end, and too few
  // bytes for an extended value.
  const std::string cases[] = {
      message("\x01\x02", [](std::istream& F) { ReadInt32(F); }),
      message(five + "abc", [](std::istream& F) { ReadString(F, 100); }),
      message(five + "abcde", [](std::istream& F) { ReadString(F, 4); }),
      message(std::string("\xFF\xFF\xFF\xFF", 4), [](std::istream& F) { ReadString(F, 100); }),
      message("abc", [](std::istream& F) { CheckCount(F, "taxa", 2, INT32_MAX, 4); }),
      message("abc", [](std::istream& F) { SkipBytes(F, 4); }),
      message("123456789", [](std::istream& F) { ReadExtended(F); }),
  };
  for (const std::string& m : cases) EXPECT_EQ(m.rfind(prefix, 0), 0u) << m;
  EXPECT_EQ(cases[4], prefix + "taxa 2 needs more data than the file holds");
}

}  // namespace
}  // namespace zova

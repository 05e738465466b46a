// Tree sessions whose fields hold the limits of their types: each such file
// is either refused with a message that names what is damaged, or read and
// then drawn with the values it holds (under the sanitizers no drawing step
// overflows). The values a real session holds still read.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

#include "common/errors.h"
#include "common/session_io.h"
#include "scratch_dir.h"
#include "session_limit_values.h"
#include "treedraw/treedraw_test_support.h"
#include "treeexplorer/tree_session_seeds.h"
#include "treeexplorer/treeexplorer_test_support.h"

namespace zova {
namespace {

using test::TTestExplorer;

// Every offset when ZOVA_EVERY_BYTE is set (the sanitizer runs); else about
// Samples offsets spread over the file, a different spread for each seed.
size_t LimitStride(size_t Size, size_t Samples) {
  return std::getenv("ZOVA_EVERY_BYTE") ? 1 : std::max<size_t>(1, Size / Samples);
}

TEST(TreeSessionLimits, EveryFieldAtTheLimitsOfItsTypeIsRefusedOrDrawn) {
  test::TTempDir dir;
  const std::string file = dir / "limit.ztsx";
  for (const test::TTreeSessionSeed& seed : test::TreeSessionSeeds(dir)) {
    SCOPED_TRACE(seed.Name);
    int read = 0;
    int refused = 0;
    const size_t stride = LimitStride(seed.Bytes.size(), 200);
    test::SweepLimitValues(seed.Bytes, seed.Bytes.size() % stride, stride,
                           [&](const std::string& Bytes, size_t At, const test::TLimitValue& V) {
                             test::WriteBytes(file, Bytes);
                             const test::TSessionOutcome o = test::ReadAndDrawTreeSession(file);
                             if (o.Read) {
                               ++read;
                               EXPECT_TRUE(o.Drawn.empty()) << V.Name << " at " << At << ": " << o.Drawn;
                             } else {
                               ++refused;
                               EXPECT_TRUE(o.OwnMessage) << V.Name << " at " << At << ": " << o.Message;
                             }
                           });
    EXPECT_GT(read, 0);
    EXPECT_GT(refused, 0);
  }
}

std::string Int32Bytes(int32_t Value) { return test::LittleEndian(static_cast<uint32_t>(Value), 4); }

// Where Field's value stands in Bytes: it must stand there once.
size_t OnlyPlaceOf(const std::string& Bytes, const std::string& Value, const char* Field) {
  const size_t at = Bytes.find(Value);
  EXPECT_NE(at, std::string::npos) << Field;
  EXPECT_EQ(Bytes.find(Value, at + 1), std::string::npos) << Field << " is not the only field with its value";
  return at;
}

// A field whose value no drawing can use is refused with the field's name,
// and nothing of the file stays in the window; the same session with the
// values it was saved with reads and draws.
TEST(TreeSessionLimits, AValueNoDrawingCanUseIsRefusedNamingItsField) {
  test::TTempDir dir;
  TTestExplorer a;
  auto list = std::make_unique<TTreeList>();
  ASSERT_TRUE(list->ImportFromNewick("((A:1.234567,B:2):1,(C:1,(D:2,E:1):1):2);"));
  std::string err;
  ASSERT_TRUE(a.Model.ImportTreeList(std::move(list), "five.nwk", err)) << err;
  TNodeAttrib bracket;
  bracket.Caption = "Clade";
  bracket.ShowCaption = true;
  bracket.ShowBracket = true;
  bracket.SetBracketLineWidth(997);
  bracket.LinePen.Width = 998;
  a.Ori.SetSubtreeAttrib(bracket, test::NodeByName(a.Ori, "A")->Anc->Index);
  const double pixelsPerUnit = a.Ori.GetPixelsPerUnit();
  ASSERT_GT(pixelsPerUnit, 0);
  const std::string good = test::SavedSession(a.Model, dir / "good.ztsx");
  const test::TSessionOutcome kept = test::ReadAndDrawTreeSession(dir / "good.ztsx");
  EXPECT_TRUE(kept.Read) << kept.Message;
  EXPECT_EQ(kept.Drawn, "");

  struct TCase {
    const char* Field;
    std::string Saved;
    std::string Damaged;
    std::string Message;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<TCase> cases = {
      {"bracket line width", Int32Bytes(997), Int32Bytes(INT32_MAX),
       "bracket line width 2147483647 is outside 0..1000"},
      {"line width", Int32Bytes(998), Int32Bytes(-1), "line width -1 is outside 0..1000"},
      {"branch length", test::DoubleBytes(1.234567), test::DoubleBytes(inf), "the branch length inf of branch "},
      {"branch length", test::DoubleBytes(1.234567), test::DoubleBytes(1e300), "the branch length 1e+300 of branch "},
      {"pixels per unit", test::DoubleBytes(pixelsPerUnit), test::DoubleBytes(1e300), "pixels per unit 1e+300 draw "},
      {"attribute record version", Int32Bytes(-NodeAttribRecordVersion), Int32Bytes(INT32_MIN),
       "attribute record version 2147483648"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Field);
    std::string bytes = good;
    bytes.replace(OnlyPlaceOf(good, c.Saved, c.Field), c.Damaged.size(), c.Damaged);
    test::WriteBytes(dir / "damaged.ztsx", bytes);
    TTestExplorer b;
    try {
      b.Model.RetrieveSession(dir / "damaged.ztsx");
      ADD_FAILURE() << "read";
    } catch (const EZovaError& e) {
      const std::string message = e.what();
      EXPECT_EQ(message.rfind(std::string(MsgDamagedSessionData) + c.Message, 0), 0u) << message;
    }
    EXPECT_EQ(b.Ori.NoOfOTUs(), 0) << "nothing half-read stays";
  }
}

// Sessions the fuzz target once stopped at (tests/fixtures/treeexplorer/
// session_fuzz): refused with the program's words, or read and drawn. They
// stopped it under the sanitizers (a count of attributes at the lowest
// integer overflowed when the reader took one off).
TEST(TreeSessionLimits, SessionsTheFuzzTargetOnceStoppedAtAreRefusedOrDrawn) {
  const std::filesystem::path folder = std::filesystem::path(ZOVA_TEST_DATA_DIR) / "treeexplorer" / "session_fuzz";
  int seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    ++seen;
    const test::TSessionOutcome o = test::ReadAndDrawTreeSession(entry.path().string());
    if (o.Read)
      EXPECT_EQ(o.Drawn, "") << entry.path();
    else
      EXPECT_TRUE(o.OwnMessage) << entry.path() << ": " << o.Message;
  }
  EXPECT_GT(seen, 0);
}

}  // namespace
}  // namespace zova

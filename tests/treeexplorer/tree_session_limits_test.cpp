// Tree sessions whose fields hold the limits of their types: each such file
// is either refused with a message that names what is damaged, or read and
// then drawn with the values it holds (under the sanitizers no drawing step
// overflows). The values a real session holds still read.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/errors.h"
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
    const size_t stride = LimitStride(seed.Bytes.size(), 300);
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

}  // namespace
}  // namespace zova

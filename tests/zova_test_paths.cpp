/*
 * Turns two path macros set by the build into linkable functions.
 */
#include "zova_test_paths.h"

namespace zova::test_paths {
const char* FixtureDir() { return ZOVA_TEST_FIXTURE_DIR_VALUE; }
const char* SourceDir() { return ZOVA_SOURCE_DIR_VALUE; }
}  // namespace zova::test_paths

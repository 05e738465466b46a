// Where tests find their fixtures and the source tree.
//
// The two paths are compiled into one small object per build (zova_test_paths.cpp)
// instead of into every test source, so the sources compile to the same command line in
// every clone and worktree and the compiler cache serves them across checkouts. With
// precompiled headers off, the build defines the two macros as plain string literals.
#pragma once

#ifndef ZOVA_TEST_DATA_DIR
namespace zova::test_paths {
const char* FixtureDir();
const char* SourceDir();
}  // namespace zova::test_paths
#define ZOVA_TEST_DATA_DIR (::zova::test_paths::FixtureDir())
#define ZOVA_SOURCE_DIR (::zova::test_paths::SourceDir())
#endif

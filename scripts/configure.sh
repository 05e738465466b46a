#!/usr/bin/env bash
# Configures the Ninja build of ZOVA in build/ (or $ZOVA_BUILD_DIR); arguments go to cmake.
# Under CI (CI=true) the build keeps line tables only (-g1): a crash or sanitizer report
# still names functions, files and lines, and the build is markedly faster than with
# full debug information. Debug sections are compressed, in the objects (-gz) and in the
# link: each test program links every module statically, and uncompressed the tree
# takes some 11 GB, more than a small machine has free.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZOVA_BUILD_DIR:-$root/build}"
args=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${CI:-}" = "true" ]; then
  args+=("-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -gz -DNDEBUG"
    "-DCMAKE_EXE_LINKER_FLAGS=-Wl,--compress-debug-sections=zlib")
else
  # Full debug information makes each of the forty test programs some 300 MB; compressed
  # in the objects and in the link (gdb reads it as it is) they take some 130 MB and the
  # build tree a fraction.
  args+=("-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g -gz -DNDEBUG"
    "-DCMAKE_EXE_LINKER_FLAGS=-Wl,--compress-debug-sections=zlib")
fi
cmake -S "$root" -B "$build" "${args[@]}" "$@"

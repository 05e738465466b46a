#!/usr/bin/env bash
# Builds the session fuzz target (tests/fuzz/session_fuzz.cpp) with clang, its
# AddressSanitizer, UndefinedBehaviorSanitizer and libFuzzer in build-fuzz/, and
# runs it for a time: the tree, data and alignment session readers fed with
# real sessions whose fields take the limits of their types, and what reads is
# drawn. A report of either sanitizer or of the target stops the run and fails
# it; libFuzzer keeps the input that did it in build-fuzz/ (crash-*).
#
#   scripts/fuzz-sessions.sh [SECONDS [libFuzzer options...]]   (default 600 s)
#
# ZOVA_JOBS limits the build's parallel jobs (default 3). The corpus grows in
# build-fuzz/fuzz-corpus, seeded with real sessions at each start.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-600}"
shift || true
jobs="${ZOVA_JOBS:-3}"
export CCACHE_DIR="${CCACHE_DIR:-${HOME:-/tmp}/.cache/ccache}"
build="$root/build-fuzz"
flags="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
links="-fsanitize=address,undefined -Wl,--compress-debug-sections=zlib"
if [ ! -f "$build/build.ninja" ]; then
  # As the sanitizer builds: line tables only, -O1.
  CI=true ZOVA_BUILD_DIR="$build" "$root/scripts/configure.sh" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DZOVA_FUZZ=ON -DZOVA_BUILD_BENCH=OFF "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -gz -DNDEBUG" \
    "-DCMAKE_CXX_FLAGS=$flags" "-DCMAKE_EXE_LINKER_FLAGS=$links" "-DCMAKE_SHARED_LINKER_FLAGS=$links"
fi
cmake --build "$build" -j "$jobs" --target fuzz_sessions
corpus="$build/fuzz-corpus"
mkdir -p "$corpus"
export ZOVA_FUZZ_SEEDS="$corpus"
# The target's input files go to a folder of the build's, never the shared one.
export TMPDIR="$build/tmp"
mkdir -p "$TMPDIR"
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$build"
# Newer kernels randomise more address bits than the sanitizers allow.
setarch "$(uname -m)" -R "$build/tests/fuzz/fuzz_sessions" -max_total_time="$seconds" -max_len=32768 -timeout=60 \
  -rss_limit_mb=4096 -print_final_stats=1 "$@" "$corpus"

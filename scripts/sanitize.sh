#!/usr/bin/env bash
# Builds ZOVA with a sanitizer in a build folder of its own and runs tests there.
#
#   scripts/sanitize.sh address   AddressSanitizer and UndefinedBehaviorSanitizer
#                                 (build-asan/), the whole suite through ctest
#   scripts/sanitize.sh engine    the same build, only the engine's test programs
#                                 (no Qt library is built): what CI runs after
#                                 the suite, failing on any report
#   scripts/sanitize.sh thread    ThreadSanitizer (build-tsan/), the test programs
#                                 whose code runs on several threads; Qt programs
#                                 too when named (ZOVA_SANITIZE_PROGRAMS): races
#                                 wholly inside Qt are left out there
#
# Extra arguments go to ctest (address) or to every test program (engine, thread), for
# example -R ModelTestPool or --gtest_filter='ModelTestPool.*'. ZOVA_JOBS limits
# the parallel jobs (default 3). ZOVA_SANITIZE_PROGRAMS (test program names without
# test_, blank-separated) builds and runs only those programs, in either kind. ZOVA_COMPILER=clang builds with clang++ instead of
# g++ (in build-asan-clang/ or build-tsan-clang/); the two compilers find
# different faults.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
kind="${1:-address}"
shift || true
jobs="${ZOVA_JOBS:-3}"
export CCACHE_DIR="${CCACHE_DIR:-${HOME:-/tmp}/.cache/ccache}"
export QT_QPA_PLATFORM=offscreen
# As scripts/test.sh: the per-user folders of Qt and the single-instance guard
# go to a runtime folder of the run's own, not to the shared temporary folder.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR="$(mktemp -d "${TMPDIR:-/tmp}/zova-sanitize-runtime-XXXXXX")"
  export XDG_RUNTIME_DIR
  trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
fi

# The engine's test programs that CI runs under AddressSanitizer and
# UndefinedBehaviorSanitizer: the computations, and the stop logic of the
# searches and of the progress window (distance_trees, parsimony_threads,
# progress). On CI's two cores the whole CI path must stay under an hour; the
# launch and alignment programs would add about 11 and over 12 minutes (their
# libraries' build and their run), so they run under the sanitizers in the
# whole suite (address) only.
engine_programs=(likelihood mlanalysis data formats distance distance_trees parsimony parsimony_threads progress divtime
  trees)

# Engine programs that start threads; the Qt programs are left out of the
# thread run because the Qt libraries are not instrumented.
thread_programs=(common platform progress analysis data formats trees likelihood distance distance_trees parsimony
  parsimony_threads mlanalysis explorers explorers_sequence alignment shell launch divtime genedups links mutation
  tumour timewizard workflow)
chosen_programs=()

# Chromium inside Qt WebEngine (not instrumented, its own allocator) frees
# some of its objects through a base of another size and keeps blocks the
# leak checker cannot see; those reports name no frame of ZOVA's. The tests
# of the programs that load it run with these two checks off, whether the
# whole suite runs or the programs are named.
# (links_ui: a setting's help page; workflow_ui: a run's result pages.)
webengine_programs=(browser_ui treeexplorer_web app links_ui workflow_ui)
webengine_relief="detect_leaks=0:new_delete_type_mismatch=0"
loads_webengine() {
  local w
  for w in "${webengine_programs[@]}"; do [ "$w" = "$1" ] && return 0; done
  return 1
}
if [ -n "${ZOVA_SANITIZE_PROGRAMS:-}" ]; then
  read -r -a chosen_programs <<< "$ZOVA_SANITIZE_PROGRAMS"
  thread_programs=("${chosen_programs[@]}")
fi

# A step that fails ends the script with its message: a later step would only
# repeat the failure (a program that was not built cannot run).
fail() {
  echo "sanitize.sh: $*" >&2
  exit 1
}

# Builds the named test programs and runs each from its own folder; the status
# fails when any program reports.
run_programs() {
  local targets=() p program status=0
  for p in "$@"; do targets+=("test_$p"); done
  cmake --build "$build" -j "$jobs" --target "${targets[@]}" ||
    fail "building ${targets[*]} in $build failed (see the compiler's messages above)"
  for p in "$@"; do
    echo "=== test_$p"
    local started=$SECONDS
    program="$(find "$build/tests" -name "test_$p" -type f -print -quit)"
    [ -n "$program" ] || fail "test_$p was not found under $build/tests (is $p a test program's name?)"
    local logs="$build/$reports/test_$p"
    rm -f "$logs".*
    mkdir -p "$build/$reports"
    # Quoted: the sanitizers split their options at blanks, and a clone's path may hold one.
    if [ "$kind" = thread ]; then
      export TSAN_OPTIONS="$tsan_options:log_path='$logs'"
      run_suites "$program" || status=1
    # Newer kernels randomise more address bits than ThreadSanitizer allows.
    elif ! (cd "$(dirname "$program")" && relieve_webengine "$p" && export ASAN_OPTIONS="$ASAN_OPTIONS:log_path='$logs'" &&
      setarch "$(uname -m)" -R "$program" --gtest_brief=1 "${program_args[@]}"); then
      status=1
    fi
    # The reports of ZOVA's code fail the program; races wholly inside the
    # uninstrumented Qt libraries, and leaks wholly inside libdbus, are only
    # counted (see the scripts' headers).
    if [ "$kind" != thread ] && "$report_reader" --cut "$logs".*; then
      judge_with_whole_stacks "$p" "$program" "$logs" "${program_args[@]}" || status=1
    elif ! "$report_reader" "$logs".*; then
      status=1
    fi
    echo "=== test_$p: $((SECONDS - started)) s"
  done
  return "$status"
}

# The fast unwinder stops in libdbus (built without frame pointers), so a
# leak stack that ends there does not say who called libdbus. Runs program
# $2 (test program name $1) once more with whole unwinding, its reports in
# $3.whole.*, and judges those: slower, so only for a program that left such
# a stack. The remaining arguments go to the program.
judge_with_whole_stacks() {
  local p="$1" program="$2" logs="$3"
  shift 3
  echo "=== test_$p: a leak stack ends in libdbus; judged again with whole unwinding"
  rm -f "$logs".whole.*
  (cd "$(dirname "$program")" && relieve_webengine "$p" &&
    export ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=0:log_path='$logs.whole'" &&
    setarch "$(uname -m)" -R "$program" --gtest_brief=1 "$@") || return 1
  "$report_reader" "$logs".whole.*
}

# The whole suite's form of the above: ctest ran program $2 (test program
# name $1) once per test, some with arguments of their own (the X11 program
# once more under openbox), so those same tests run again, as ctest runs
# them, with whole unwinding; their reports go to $3.whole.* and are judged.
# The remaining arguments are the suite's ctest arguments.
judge_suite_with_whole_stacks() {
  local p="$1" program="$2" logs="$3" numbers
  shift 3
  echo "=== test_$p: a leak stack ends in libdbus; its tests judged again with whole unwinding"
  # The numbers of the tests whose command runs the program.
  numbers="$(ctest --show-only=json-v1 | python3 -c '
import json, os, sys
tests = json.load(sys.stdin)["tests"]
print(",".join(str(i + 1) for i, t in enumerate(tests)
               if t.get("command") and os.path.realpath(t["command"][0]) == os.path.realpath(sys.argv[1])))' \
    "$program")" || return 1
  [ -n "$numbers" ] || { echo "sanitize.sh: no test of ctest runs $program" >&2; return 1; }
  rm -f "$logs".whole.*
  (relieve_webengine "$p" &&
    export ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=0:log_exe_name=1:log_path='$logs.whole'" &&
    ctest --output-on-failure -j "$jobs" -I "0,0,0,$numbers" "$@") || return 1
  "$report_reader" "$logs".whole.*
}

# In the subshell that runs program $1: the WebEngine relief (above) for a
# program that loads it.
relieve_webengine() {
  if [ "$kind" != thread ] && loads_webengine "$1"; then export ASAN_OPTIONS="$ASAN_OPTIONS:$webengine_relief"; fi
  return 0
}

# Under ThreadSanitizer each test suite runs in a process of its own. Qt
# starts an outside program (QProcess) with clone(CLONE_VM | CLONE_VFORK)
# called directly, past the sanitizer's vfork handling: the child runs the
# sanitizer's interceptors on the parent's own state and leaves it off
# balance, so that the parent's later locks go unseen and sound code is
# reported. A suite of its own confines that to the suite that started one.
run_suites() {
  local program="$1" list suite tests status=0
  list="$(cd "$(dirname "$program")" && setarch "$(uname -m)" -R "$program" --gtest_list_tests "${program_args[@]}")" ||
    fail "$(basename "$program") could not list its tests"
  while IFS= read -r suite; do
    # The suite's tests (as the arguments chose them), as one filter.
    tests="$(awk -v s="$suite" '!/^ / {cur = $1} /^  / && cur == s {printf "%s%s%s", sep, s, $1; sep = ":"}' <<<"$list")"
    [ -n "$tests" ] || continue
    # The last --gtest_filter is the one that counts.
    if ! (cd "$(dirname "$program")" && setarch "$(uname -m)" -R "$program" --gtest_brief=1 "${program_args[@]}" \
      "--gtest_filter=$tests"); then
      status=1
    fi
  done < <(grep -v '^ ' <<<"$list" | grep -v '^Running main' | awk '{print $1}' | grep '\.$')
  return "$status"
}

compiler="${ZOVA_COMPILER:-gcc}"
suffix=""
compiler_args=()
case "$compiler" in
  gcc) ;;
  clang)
    suffix="-clang"
    compiler_args=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
    ;;
  *)
    echo "ZOVA_COMPILER is gcc or clang, not $compiler" >&2
    exit 2
    ;;
esac

case "$kind" in
  address | engine)
    build="$root/build-asan$suffix"
    flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
    ;;
  thread)
    build="$root/build-tsan$suffix"
    flags="-fsanitize=thread -fno-omit-frame-pointer"
    ;;
  *)
    echo "usage: $0 address|engine|thread [test arguments]" >&2
    exit 2
    ;;
esac

# GCC 12 crashes (an internal compiler error) in its constant propagation
# across functions on the likelihood kernels under either sanitizer.
if [ "$compiler" = gcc ]; then flags="$flags -fno-ipa-cp"; fi

# Compressed debug sections (-gz, and in the link) keep the folder small.
compress_link="-Wl,--compress-debug-sections=zlib"
if [ ! -f "$build/build.ninja" ]; then
  # Line tables only: reports still name functions, files and lines, and the
  # folder stays a fraction of the size.
  # -O1: the sanitizers' usual level; builds markedly faster than -O2.
  CI=true ZOVA_BUILD_DIR="$build" "$root/scripts/configure.sh" "${compiler_args[@]}" \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -gz -DNDEBUG" "-DCMAKE_CXX_FLAGS=$flags" "-DCMAKE_EXE_LINKER_FLAGS=$flags $compress_link" "-DCMAKE_SHARED_LINKER_FLAGS=$flags" ||
    fail "configuring $build failed"
elif ! grep -qF -- "CMAKE_CXX_FLAGS:STRING=$flags" "$build/CMakeCache.txt"; then
  # A folder configured by an earlier version of this script keeps its flags
  # (an older one lacked -fno-ipa-cp): take the current ones.
  cmake "$build" "-DCMAKE_CXX_FLAGS=$flags" "-DCMAKE_EXE_LINKER_FLAGS=$flags $compress_link" "-DCMAKE_SHARED_LINKER_FLAGS=$flags" ||
    fail "configuring $build failed"
fi

program_args=("$@")
if [ "$kind" != thread ]; then
  # A leak ends the program without failing it (exitcode=0): scripts/lsan-reports.py
  # reads the reports from the log files and judges each leak by its whole
  # stack. Every other report still aborts the program (abort_on_error).
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_init_order=1:exitcode=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  reports=asan-reports
  report_reader="$root/scripts/lsan-reports.py"
else
  reports=tsan-reports
  report_reader="$root/scripts/tsan-reports.py"
fi
if [ "$kind" = engine ]; then
  status=0
  run_programs "${engine_programs[@]}" || status=1
  exit "$status"
fi
if [ "$kind" = address ]; then
  if [ "${#chosen_programs[@]}" -gt 0 ]; then
    status=0
    run_programs "${chosen_programs[@]}" || status=1
    exit "$status"
  fi
  cmake --build "$build" -j "$jobs" || fail "building $build failed (see the compiler's messages above)"
  cd "$build"
  suites=()
  for p in "${webengine_programs[@]}"; do
    list="$("$build/tests/$p/test_$p" --gtest_list_tests)" || fail "test_$p could not list its tests"
    while IFS= read -r s; do suites+=("${s%.}"); done < <(grep -v '^ ' <<<"$list")
  done
  webengine_tests="^($(IFS='|'; echo "${suites[*]}"))\\."
  status=0
  # The reports go to these files (one per process); they are read at the end.
  logs="$build/$reports/suite"
  rm -rf "${build:?}/$reports"
  mkdir -p "$build/$reports"
  # log_exe_name: each log names its program (suite.test_x.PID), so that a
  # program whose leak stack ends in libdbus can be run again whole.
  ASAN_OPTIONS="$ASAN_OPTIONS:log_exe_name=1:log_path='$logs'" \
    ctest --output-on-failure -j "$jobs" -E "$webengine_tests" "$@" || status=1
  ASAN_OPTIONS="$ASAN_OPTIONS:$webengine_relief:log_exe_name=1:log_path='$logs'" \
    ctest --output-on-failure -j "$jobs" -R "$webengine_tests" "$@" || status=1
  shopt -s nullglob
  judged=()
  for log in "$logs".*; do
    name="${log#"$logs".}"
    name="${name%.*}"
    if [[ " ${judged[*]} " == *" $name "* ]]; then continue; fi
    judged+=("$name")
    program="$(find "$build/tests" -name "$name" -type f -print -quit)"
    # The process number follows the name: test_results.* would take test_results_ui's too.
    if [ -n "$program" ] && "$report_reader" --cut "$logs.$name".[0-9]*; then
      judge_suite_with_whole_stacks "${name#test_}" "$program" "$logs.$name" "$@" || status=1
    else
      "$report_reader" "$logs.$name".[0-9]* || status=1
    fi
  done
  exit "$status"
else
  # Reports go to log files that scripts/tsan-reports.py reads: it prints
  # every report of ZOVA's code, and a program with any ends with a failing
  # status; the program's own status is its tests'. A longer history keeps
  # both stacks of a race restorable.
  tsan_options="second_deadlock_stack=1:history_size=7:exitcode=0"
  status=0
  run_programs "${thread_programs[@]}" || status=1
  exit "$status"
fi

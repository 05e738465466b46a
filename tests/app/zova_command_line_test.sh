#!/usr/bin/env bash
# Runs the zova executable as scripts and CI do: "zova session_test" on the
# offscreen platform (its exit status and log), and the "-webtop" answers
# (no window; a request without an identifier is refused with a message).
# Each run gets scratch user and home folders.
set -u
zova="$1"
private="$2"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/home" "$dir/runtime"
chmod 700 "$dir/runtime"
export QT_QPA_PLATFORM=offscreen HOME="$dir/home" ZOVA_USER_DATA_DIR="$dir/user" ZOVA_PRIVATE_DIR="$private" \
  XDG_RUNTIME_DIR="$dir/runtime" QTWEBENGINE_DISABLE_SANDBOX=1
fail() { echo "FAILED: $*"; exit 1; }

status=0
timeout 300 "$zova" session_test >"$dir/out.txt" 2>&1 || status=$?
log="$(find "$dir/user" -name session_test.log | head -1)"
[ "$status" -eq 0 ] || { cat "$dir/out.txt"; [ -n "$log" ] && cat "$log"; fail "session_test ended with $status"; }
[ -n "$log" ] || fail "no session_test.log in the user folder"
grep -q " Successful test for new session files$" "$log" || fail "no success line in $log"
[ "$(tail -1 "$log")" = "all session tests completed" ] || fail "the log does not end with the completion line"
leftover="$(find "${TMPDIR:-/tmp}" -maxdepth 1 -name "zova_session_test_*" -newer "$dir/home" 2>/dev/null | head -1)"
[ -z "$leftover" ] || fail "temporary session file left: $leftover"

# An old session file that does not open is a failed test, logged, with a failure status.
status=0
timeout 120 "$zova" "$dir/missing.zdsx" session_test >"$dir/out2.txt" 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "a failed old-session test ended with status 0"
grep -q "FAILED test for old session file: $dir/missing.zdsx" "$log" || fail "no failure line for the old session file"

start=$(date +%s%N)
"$zova" -webtop 7 -dataTypes -showAnalyses coding || fail "-webtop ended with $?"
end=$(date +%s%N)
answer="$(find "$dir/user" -path '*status/ZOVA7' | head -1)"
[ -n "$answer" ] || fail "no status file ZOVA7"
head -c 14 "$answer" | grep -q '{"datatypes":' || fail "status file does not start with the data types"
grep -q "Compute Codon Usage Bias" "$answer" || fail "the coding analyses are missing"
echo "webtop answered in $(( (end - start) / 1000000 )) ms"

status=0
"$zova" -webtop -dataTypes 2>"$dir/err.txt" || status=$?
[ "$status" -eq 2 ] || fail "-webtop without an identifier ended with $status"
grep -q "needs a request identifier" "$dir/err.txt" || fail "no clear message: $(cat "$dir/err.txt")"
echo "ok"

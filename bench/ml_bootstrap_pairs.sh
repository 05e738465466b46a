#!/bin/bash
# The ML bootstrap of this build beside another build's (an older commit's, made in a
# worktree of its own), as whole processes of bench_ml_peers on the same pinned cores:
# paired runs alternating the two builds (the first of each pair alternates too, so
# neither always runs on a warm cache), after a check that both give the same supports.
# Prints every pair, then per build the median, the quartiles and the range of the
# analysis seconds (the figure bench_ml_peers prints: the search of the original data
# and the replicates), and the median, quartiles and range of the pairs' ratios
# other / this (above 1: this build is faster).
#
#   bench/ml_bootstrap_pairs.sh OTHER_BUILD [THIS_BUILD]
#
# Environment: PAIRS (default 15), CORES (default 12,13), THREADS (default 2), REPS
# (replicates, default 100), DATA (a FASTA file, default woodmouse), MODEL (default
# HKY+G4). A pair run while another process used the cores is disturbed: check
# uptime and the cores' load first, and repeat a run whose pair stands out.
# Run from the top of the repository; build bench_ml_peers in both builds first.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
other=${1:?usage: $0 OTHER_BUILD [THIS_BUILD]}
this=${2:-$top/build}
PAIRS=${PAIRS:-15}
CORES=${CORES:-12,13}
THREADS=${THREADS:-2}
REPS=${REPS:-100}
DATA=${DATA:-$top/tests/fixtures/likelihood/tree/woodmouse.fasta}
MODEL=${MODEL:-HKY+G4}
for b in "$other" "$this"; do
  [ -x "$b/bench/bench_ml_peers" ] || { echo "build bench_ml_peers in $b first" >&2; exit 1; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# run BUILD [SPLITS]: the analysis seconds of one bootstrap.
run() {
  taskset -c "$CORES" "$1/bench/bench_ml_peers" bootstrap "$DATA" "$MODEL" "$THREADS" "$REPS" ${2:+"$2"} |
    sed -n 's/.*seconds=\([0-9.]*\).*/\1/p'
}

run "$other" "$tmp/other.splits" > /dev/null
run "$this" "$tmp/this.splits" > /dev/null
cmp -s "$tmp/other.splits" "$tmp/this.splits" || { echo "the two builds give different supports" >&2; exit 1; }

echo "pair  other s   this s   other/this"
for ((p = 1; p <= PAIRS; p++)); do
  if ((p % 2)); then
    o=$(run "$other"); t=$(run "$this")
  else
    t=$(run "$this"); o=$(run "$other")
  fi
  echo "$o $t" >> "$tmp/pairs"
  awk -v p="$p" -v o="$o" -v t="$t" 'BEGIN { printf "%4d  %7.3f  %7.3f  %6.3f\n", p, o, t, o / t }'
done

# summary COLUMN NAME: median, quartiles and range of one column.
summary() {
  awk -v c="$1" '{ print (c == 3 ? $1 / $2 : $c) }' "$tmp/pairs" | sort -g |
    awk -v name="$2" '{ v[NR] = $1 }
      function q(f,  i, h) { h = (NR - 1) * f + 1; i = int(h); return v[i] + (h - i) * (v[i + 1 < NR ? i + 1 : NR] - v[i]) }
      END { printf "%-11s median %.3f  quartiles %.3f-%.3f  range %.3f-%.3f  (%d pairs)\n", name, q(0.5), q(0.25), q(0.75), v[1], v[NR], NR }'
}
echo "data $(basename "$DATA") model $MODEL threads $THREADS replicates $REPS cores $CORES"
summary 1 "other s"
summary 2 "this s"
summary 3 "other/this"

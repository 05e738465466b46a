#!/bin/sh
# Times Debian's clustalw 2.1 and our ClustalW on the same simulated sets in
# one run and prints the ratios (clustalw's time over ours). Our alignments
# equal clustalw's on these settings (tests/alignment/clustal_engine_test.cpp),
# so the two do the same work.
#   bench/clustal_compare.sh [build dir] [set ...]
# Needs clustalw (apt-get install clustalw) and a built bench_clustal. The
# load average is printed first: measure when the machine is quiet.
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
[ $# -gt 0 ] && shift
sets="${*:-protein_100 protein_250 dna_100}"
data="$root/bench/data/clustal"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
printf "%-12s %10s %10s %10s %10s %8s %8s\n" set clustalw ours_1 ours_4 ours_all x1 x4
for set in $sets; do
  case $set in dna*) type=DNA ;; *) type=PROTEIN ;; esac
  cp "$data/$set.fas" "$work/"
  start=$(date +%s.%N)
  (cd "$work" && clustalw -INFILE="$set.fas" -TYPE=$type -OUTPUT=FASTA -OUTORDER=INPUT > /dev/null)
  cw=$(echo "$(date +%s.%N) - $start" | bc)
  "$build/bench/bench_clustal" --benchmark_filter="^BM_ClustalAlign/${set}_" --benchmark_format=csv 2> /dev/null |
    awk -F, -v set="$set" -v cw="$cw" '
      /one_core/ { t1 = $3 } /four_threads/ { t4 = $3 } /all_cores/ { ta = $3 }
      END { printf "%-12s %10.2f %10.2f %10.2f %10.2f %8.2f %8.2f\n", set, cw, t1, t4, ta, cw / t1, cw / t4 }'
done

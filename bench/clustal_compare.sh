#!/bin/sh
# Times Debian's clustalw 2.1 and our ClustalW on the same simulated sets in
# one run and prints the ratios (clustalw's time over ours), the vector width
# our pairwise stage uses on this processor, and whether our alignment (one
# thread and four) is clustalw's row for row, so that both did the same work.
#   bench/clustal_compare.sh [build dir] [set ...]
# Needs clustalw (apt-get install clustalw) and a built bench_clustal. The
# load average is printed first: measure when the machine is quiet.
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
[ $# -gt 0 ] && shift
sets="${*:-protein_40 protein_100 protein_250 dna_40 dna_100}"
data="$root/bench/data/clustal"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
printf "%-12s %10s %10s %10s %10s %8s %8s %6s %s\n" set clustalw ours_1 ours_4 ours_all x1 x4 vbits same
for set in $sets; do
  case $set in dna*) type=DNA ;; *) type=PROTEIN ;; esac
  cp "$data/$set.fas" "$work/"
  start=$(date +%s.%N)
  (cd "$work" && clustalw -INFILE="$set.fas" -TYPE=$type -OUTPUT=FASTA -OUTORDER=INPUT > /dev/null)
  cw=$(echo "$(date +%s.%N) - $start" | bc)
  mkdir -p "$work/out"
  ZOVA_CLUSTAL_BENCH_OUT="$work/out" \
    "$build/bench/bench_clustal" --benchmark_filter="^BM_ClustalAlign/${set}_(one_core|four_threads|all_cores)" \
    --benchmark_format=csv 2> /dev/null > "$work/times.csv"
  same=$(python3 - "$work/$set.fasta" "$work/out/$set.t1.ours.fas" "$work/out/$set.t4.ours.fas" << 'PY'
import sys
def rows(p):
    out, cur = [], None
    for line in open(p):
        line = line.strip()
        if line.startswith('>'):
            cur = []; out.append(cur)
        elif cur is not None:
            cur.append(line.upper())
    return [''.join(r) for r in out]
ref = rows(sys.argv[1])
print('yes' if all(rows(p) == ref for p in sys.argv[2:]) else 'NO')
PY
)
  awk -F, -v set="$set" -v cw="$cw" -v same="$same" '
    NR == 1 { for (i = 1; i <= NF; ++i) if ($i ~ /vector_bits/) vb = i; next }
    /one_core/ { t1 = $3 } /four_threads/ { t4 = $3 } /all_cores/ { ta = $3; bits = $vb }
    END { printf "%-12s %10.2f %10.2f %10.2f %10.2f %8.2f %8.2f %6d %s\n", set, cw, t1, t4, ta, cw / t1, cw / t4, bits, same }' \
    "$work/times.csv"
done

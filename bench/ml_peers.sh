#!/bin/bash
# Likelihood analyses of ZOVA next to IQ-TREE 2 (iqtree2) on the same input,
# model, thread count and pinned cores, as whole processes (wall seconds from
# start to end of each process, the best of REPS runs, the user CPU seconds
# and the peak resident MiB of that run). Prints one row per case:
#   task data model threads | ours: s cpu MiB lnL | iqtree: s cpu MiB lnL | iqtree s / ours s
#
#   fit        fixed-tree fit (branch lengths and model parameters), -te tree -m MODEL
#   search     ours: NJ start tree + nearest-neighbour sweeps; next to --fast and -n 0
#   modeltest  20 shared candidates (JC K2P HKY TN GTR x plain +I +G4 +I+G4) on the
#              fixed tree; next to -m TESTONLY -mset ... -mrate E,I,G,I+G (whole run, and
#              ModelFinder's own wall time from its log in the last column)
#   bootstrap  100 replicates (NJ start tree and sweeps each); next to -b 100 --fast
#   lbs        little bootstraps (the program's adaptive settings) beside our own standard
#              bootstrap of LBS_REPS replicates and IQ-TREE 2's -B 1000 (ultrafast) on one
#              simulated alignment of LBS_TAXA x LBS_SITES (HKY+G4 along a random tree, branch
#              lengths 0.005 to 0.08 times LBS_SCALE): wall
#              s, cpu s and peak RSS of each process; then every branch of the little-
#              bootstraps tree beside the standard bootstrap (median BCL within three combined
#              standard errors: its precision and the binomial error of LBS_REPS replicates)
#              and how many true splits it holds. Not in the default TASKS: at the default
#              100 x 50,000 it takes about half an hour on three cores (TASKS=lbs THREADS=3
#              FIRST_CORE=8 REPS=1), most of it the standard bootstrap and IQ-TREE.
#
# Environment: TASKS (default "fit search modeltest bootstrap"), LBS_TAXA (100),
# LBS_SITES (50000), LBS_REPS (100), LBS_SCALE (1), THREADS
# (default "1 2 all"), REPS (default 3), BOOT_DATA (default woodmouse;
# laurasiatherian takes minutes), BUILD (default build), OUT (a file that
# receives the table too), FIRST_CORE (default 0): thread count n runs on
# cores FIRST_CORE..FIRST_CORE+n-1 (all: every core of the machine), RT=1
# runs both programs at real-time priority (chrt -f 10; root only), which
# keeps other work on a shared machine off their cores.
# Measure on a quiet machine: check uptime first. On a virtual machine two
# cores may share data slowly (another host socket or cache): compare a
# few FIRST_CORE values for the two-thread rows.
# Run from the top of the repository: bench/ml_peers.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$top/build}
ours=$build/bench/bench_ml_peers
[ -x "$ours" ] || { echo "build bench_ml_peers first ($ours)" >&2; exit 1; }
command -v iqtree2 >/dev/null || { echo "iqtree2 is not installed" >&2; exit 1; }
TASKS=${TASKS:-"fit search modeltest bootstrap"}
THREADS=${THREADS:-"1 2 all"}
REPS=${REPS:-3}
BOOT_DATA=${BOOT_DATA:-woodmouse}
ncores=$(nproc --all)
fix=$top/tests/fixtures/likelihood/tree
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$ours" simulate "$tmp"

first=${FIRST_CORE:-0}
cores() { [ "$1" = all ] && echo "0-$((ncores - 1))" || echo "$first-$((first + $1 - 1))"; }
prio=()
[ "${RT:-0}" = 1 ] && prio=(chrt -f 10)
nthreads() { [ "$1" = all ] && echo "$ncores" || echo "$1"; }

# best_of CORES CMD...: runs the command REPS times pinned to CORES; sets
# best (wall s), bestcpu (user+sys s), bestmem (peak MiB) and keeps the best
# run's standard output in $tmp/best.out.
best_of() {
  local c=$1; shift
  best=; bestcpu=; bestmem=
  for ((r = 0; r < REPS; r++)); do
    /usr/bin/time -f "%e %U %S %M" -o "$tmp/time" "${prio[@]}" taskset -c "$c" "$@" > "$tmp/run.out" 2> "$tmp/run.err" ||
      { echo "failed: $*" >&2; cat "$tmp/run.err" >&2; return 1; }
    read -r wall user sys kib < <(tail -1 "$tmp/time")
    if [ -z "$best" ] || awk -v a="$wall" -v b="$best" 'BEGIN { exit !(a < b) }'; then
      best=$wall
      bestrss=$kib
      bestcpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }')
      bestmem=$(awk -v k="$kib" 'BEGIN { printf "%.0f", k / 1024 }')
      cp "$tmp/run.out" "$tmp/best.out"
    fi
  done
}

ours_lnl() { sed -n 's/.*lnL=\([-0-9.]*\).*/\1/p' "$tmp/best.out" | tail -1; }
iq_lnl() { grep -m1 'Log-likelihood of the tree:' "$1.iqtree" | awk '{print $5}'; }

row() {  # task data model threads ours_s ours_cpu ours_lnl iq_s iq_cpu iq_lnl [extra]; MiB: $om ours, $bestmem iqtree
  local line
  line=$(printf "%-9s %-15s %-7s %-3s | %7.2f %7.2f %5s %12s | %7.2f %7.2f %5s %12s | %5.2f %s" "$1" "$2" "$3" "$4" \
    "$5" "$6" "$om" "$7" "$8" "$9" "$bestmem" "${10}" "$(awk -v a="$8" -v b="$5" 'BEGIN { print a / b }')" "${11:-}")
  echo "$line"
  [ -n "${OUT:-}" ] && echo "$line" >> "$OUT"
  return 0
}

header="task      data            model   thr |  ours s    cpu s   MiB          lnL |    iq s    cpu s   MiB          lnL | iq/ours"
echo "$header"
[ -n "${OUT:-}" ] && echo "$header" >> "$OUT"

for task in $TASKS; do
  case $task in
  fit)
    for set in "laurasiatherian $fix/laurasiatherian GTR+G4" "laurasiatherian $fix/laurasiatherian HKY+G4" \
      "gen200 $tmp/gen200 HKY+G4" "gen200 $tmp/gen200 GTR+G4"; do
      read -r name stem model <<< "$set"
      for t in $THREADS; do
        c=$(cores "$t"); n=$(nthreads "$t")
        best_of "$c" "$ours" fit "$stem.fasta" "$stem.nwk" "$model" "$n"
        o=$best; oc=$bestcpu; om=$bestmem; ol=$(ours_lnl)
        best_of "$c" iqtree2 -s "$stem.fasta" -te "$stem.nwk" -m "$model" -nt "$n" -seed 1 -pre "$tmp/iq" -quiet -redo
        row fit "$name" "$model" "$n" "$o" "$oc" "$ol" "$best" "$bestcpu" "$(iq_lnl "$tmp/iq")"
      done
    done
    ;;
  search)
    stem=$fix/laurasiatherian; model=GTR+G4
    for t in $THREADS; do
      c=$(cores "$t"); n=$(nthreads "$t")
      best_of "$c" "$ours" search "$stem.fasta" "$model" "$n" 1
      o=$best; oc=$bestcpu; om=$bestmem; ol=$(ours_lnl)
      best_of "$c" iqtree2 -s "$stem.fasta" -m "$model" -nt "$n" -seed 1 --fast -pre "$tmp/iq" -quiet -redo
      row search laurasiatherian "$model" "$n" "$o" "$oc" "$ol" "$best" "$bestcpu" "$(iq_lnl "$tmp/iq")" "--fast"
      best_of "$c" iqtree2 -s "$stem.fasta" -m "$model" -nt "$n" -seed 1 -n 0 -pre "$tmp/iq" -quiet -redo
      row search laurasiatherian "$model" "$n" "$o" "$oc" "$ol" "$best" "$bestcpu" "$(iq_lnl "$tmp/iq")" "-n 0"
    done
    ;;
  modeltest)
    stem=$fix/laurasiatherian
    for t in $THREADS; do
      c=$(cores "$t"); n=$(nthreads "$t")
      best_of "$c" "$ours" modeltest "$stem.fasta" "$stem.nwk" "$n"
      o=$best; oc=$bestcpu; om=$bestmem; ol=$(ours_lnl)
      ob=$(sed -n 's/.*best=\([^ ]*\).*/\1/p' "$tmp/best.out")
      best_of "$c" iqtree2 -s "$stem.fasta" -te "$stem.nwk" -m TESTONLY -mset JC,K2P,HKY,TN,GTR -mrate E,I,G,I+G \
        -nt "$n" -seed 1 -pre "$tmp/iq" -quiet -redo
      ib=$(sed -n 's/^Best-fit model: \([^ ]*\) chosen according to BIC.*/\1/p' "$tmp/iq.log" | head -1)
      step=$(grep -m1 'Wall-clock time for ModelFinder' "$tmp/iq.log" | awk '{print $5}' || true)
      row modeltest laurasiatherian 20cand "$n" "$o" "$oc" "$ol" "$best" "$bestcpu" "$(iq_lnl "$tmp/iq")" \
        "ours $ob, iqtree $ib, ModelFinder step ${step:-?} s"
    done
    ;;
  bootstrap)
    stem=$fix/$BOOT_DATA
    model=HKY+G4
    [ "$BOOT_DATA" = laurasiatherian ] && model=GTR+G4
    for t in $THREADS; do
      c=$(cores "$t"); n=$(nthreads "$t")
      best_of "$c" "$ours" bootstrap "$stem.fasta" "$model" "$n" 100
      o=$best; oc=$bestcpu; om=$bestmem; ol=$(ours_lnl)
      best_of "$c" iqtree2 -s "$stem.fasta" -m "$model" -nt "$n" -seed 1 -b 100 --fast -pre "$tmp/iq" -quiet -redo
      row bootstrap "$BOOT_DATA" "$model" "$n" "$o" "$oc" "$ol" "$best" "$bestcpu" "$(iq_lnl "$tmp/iq")" "-b 100 --fast"
    done
    ;;
  lbs)
    taxa=${LBS_TAXA:-100}; sites=${LBS_SITES:-50000}; reps=${LBS_REPS:-100}
    stem=$tmp/lbs${taxa}x${sites}; model=HKY+G4; data="${taxa}x${sites}"
    "$ours" simulate "$tmp" "$taxa" "$sites" "lbs${taxa}x${sites}" "${LBS_SCALE:-1}"
    for t in $THREADS; do
      c=$(cores "$t"); n=$(nthreads "$t")
      best_of "$c" "$ours" lbs "$stem.fasta" "$model" "$n" "$tmp/lbs.splits" "$stem.nwk"
      lbs_s=$best; lbs_cpu=$bestcpu; lbs_rss=$bestrss
      lbs_line=$(grep '^lbs ' "$tmp/best.out")
      best_of "$c" "$ours" bootstrap "$stem.fasta" "$model" "$n" "$reps" "$tmp/boot.splits"
      boot_s=$best; boot_cpu=$bestcpu; boot_rss=$bestrss
      best_of "$c" iqtree2 -s "$stem.fasta" -m "$model" -nt "$n" -seed 1 -B 1000 -pre "$tmp/iq" -quiet -redo
      iq_s=$best; iq_cpu=$bestcpu; iq_rss=$bestrss
      line=$(printf "lbs       %-15s %-7s %-3s | lbs %8.1f s %8.1f cpu %7d KB | boot%-4s %8.1f s %8.1f cpu %7d KB | iq -B 1000 %8.1f s %8.1f cpu %7d KB | boot/lbs %.1f" \
        "$data" "$model" "$n" "$lbs_s" "$lbs_cpu" "$lbs_rss" "$reps" "$boot_s" "$boot_cpu" "$boot_rss" "$iq_s" "$iq_cpu" \
        "$iq_rss" "$(awk -v a="$boot_s" -v b="$lbs_s" 'BEGIN { print a / b }')")
      echo "$line"
      [ -n "${OUT:-}" ] && echo "$line" >> "$OUT"
      agree=$(awk -v N="$reps" 'NR == FNR { p[$1] = $2; next }
        { b = $2; s = $3; q = ($1 in p) ? p[$1] : 0; se = sqrt(s * s + q * (100 - q) / N);
          d = b - q; if (d < 0) d = -d; n++; if (d <= 3 * se + 1e-9) ok++; else bad = bad " " $1 "(" b "/" q ")" }
        END { printf "%d of %d branches within 3 SE%s", ok, n, bad }' "$tmp/boot.splits" "$tmp/lbs.splits")
      echo "          supports: $agree; ${lbs_line#lbs }"
      [ -n "${OUT:-}" ] && echo "          supports: $agree; ${lbs_line#lbs }" >> "$OUT"
    done
    ;;
  *) echo "unknown task $task" >&2; exit 2 ;;
  esac
done

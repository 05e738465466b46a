#!/bin/bash
# The likelihood and distance engines on several cores, as the table of their
# aims. Likelihood: the
# fixed-tree fits of Laurasiatherian (47 x 3,179, GTR+G4) and of the
# generated 200 x 10,000 alignment (HKY+G4) on 1, 2 and 4 threads, each as a
# whole process pinned to cores FIRST_CORE.. (wall seconds and peak resident
# memory from /usr/bin/time, the median of REPS rounds), with IQ-TREE 2 on
# the same cores and input beside it when iqtree2 is installed, its runs
# alternating with ours so that both see the same load. A round runs every
# thread count once; the speed-ups and IQ-TREE 2's ratio are the medians of
# the rounds' own ratios. Prints per row the median time, the speed-up and
# the memory over one thread, and at the end each aim with
# the value measured in this run:
#   two threads >= 1.7x one thread (both fits), four >= 3x (200 x 10,000),
#   peak memory on two threads <= 1.2x one thread,
#   IQ-TREE 2 >= 3x slower on one thread and >= 2.5x on two.
# Before and after the fits, the round trip of a cache line between each
# two of the cores used. Then, for information, what the machine gives busy
# cores (copies of the one-thread fits on each core at once, and threads in
# lockstep on balanced work of their own), and the
# Laurasiatherian fit on one thread on each core alone, what splitting a
# pass in two costs on two of them, and the fit on two threads beside a busy
# program on the second core, and on one thread.
# Distances: the Tamura-Nei gamma matrix of 1,000 x 10,000 generated sites
# on one thread (bench_distance's BM_TamuraNeiGamma/1) beside ape::dist.dna
# on the same alignment when R with ape is installed:
#   ape >= 50x slower.
#
# Environment: BUILD (default build), REPS (default 3), THREADS (default
# "1 2 4"), FIRST_CORE (default 0), OUT (a file that receives the output
# too), RT=1 (both programs at real-time priority, chrt -f 10; root only:
# keeps low-priority work that is not pinned elsewhere off the cores, which
# otherwise takes time slices in the middle of a run). Timings are only as
# good as the machine is quiet: the load average is printed first. On a
# virtual machine two virtual cores may share data slowly (another cache of
# the host), and which ones do may change between runs: alternate runs and
# read the medians.
# Run from the top of the repository after building bench_ml_peers and
# bench_distance:
#   bench/scaling_aims.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$top/build}
ours=$build/bench/bench_ml_peers
[ -x "$ours" ] || { echo "build bench_ml_peers first ($ours)" >&2; exit 1; }
REPS=${REPS:-3}
THREADS=${THREADS:-"1 2 4"}
first=${FIRST_CORE:-0}
fix=$top/tests/fixtures/likelihood/tree
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$ours" simulate "$tmp"
peer=0
command -v iqtree2 > /dev/null && peer=1
prio=()
[ "${RT:-0}" = 1 ] && prio=(chrt -f 10)

say() {
  echo "$*"
  [ -n "${OUT:-}" ] && echo "$*" >> "$OUT"
  return 0
}

# timed CORES CMD...: one run pinned to CORES; prints "wall-s peak-MiB",
# keeps its standard output in $tmp/run.out.
timed() {
  local c=$1
  shift
  /usr/bin/time -f "%e %M" -o "$tmp/time" "${prio[@]}" taskset -c "$c" "$@" > "$tmp/run.out" 2> "$tmp/run.err" ||
    { echo "failed: $*" >&2; cat "$tmp/run.err" >&2; return 1; }
  tail -1 "$tmp/time" | awk '{ printf "%s %.0f\n", $1, $2 / 1024 }'
}

# Ticks of cores FIRST_CORE..FIRST_CORE+3 as "all stolen" from /proc/stat:
# on a virtual machine the host may run other guests on them (steal time),
# which no pinning here prevents, and the table is then only a rough guide.
ticks() {
  awk -v f="$first" '$1 ~ /^cpu[0-9]+$/ { n = substr($1, 4) + 0; if (n >= f && n < f + 4) {
    for (i = 2; i <= 9; i++) all += $i; stolen += $9 } } END { print all, stolen }' /proc/stat
}

# The median of the numbers given.
median() { printf "%s\n" "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
# Two decimals, or the text itself where it is no number ("-").
two() { awk -v v="$1" 'BEGIN { if (v == "-") print v; else printf "%.2f", v }'; }
aim() {  # text value op limit
  local ok
  ok=$(awk -v v="$2" -v l="$4" -v o="$3" 'BEGIN { print ((o == ">=" ? v >= l : v <= l) ? "met" : "NOT met") }')
  say "$(printf "  %-58s %6s  (aim %s %s) %s" "$1" "$2" "$3" "$4" "$ok")"
}

# The round trip of a cache line between each two of the cores the fits
# use (nanoseconds): on a virtual machine two neighbouring virtual cores may
# sit on different caches of the host (hundreds of nanoseconds against
# tens), which the meetings of threads pay for, and which pairs do may change
# while the script runs. Printed before and after the fits.
roundtrips() {
  local last=$((first + ${THREADS##* } - 1)) a b line=""
  for ((a = first; a < last; a++)); do
    for ((b = a + 1; b <= last; b++)); do
      line+="$a-$b $("$ours" roundtrip "$a" "$b" | sed 's/.*ns=//') "
    done
  done
  say "round trip of a cache line between two cores, ns ($1): $line"
}

read -r all0 stolen0 < <(ticks)
say "$(uptime)"
say "$(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'), $(nproc --all) cores; cores from $first; median of $REPS${prio:+; real-time priority}"
roundtrips "before the fits"
say ""
say "fit                         thr |  ours s  speed-up  peak MiB  mem/1thr | iqtree s  iq/ours              lnL"
declare -A T M I S W
# rounds: each round runs every thread count of a fit in turn, ours then
# IQ-TREE 2, in rising order on even rounds and falling on odd ones; a
# speed-up is the median of the rounds' own ratios (one thread over t in the
# same round), so that a change of the machine's state between rounds, which
# here comes within minutes, does not set one thread count's runs against
# another's in another state.
for set in "laurasiatherian $fix/laurasiatherian GTR+G4" "gen200x10000 $tmp/gen200 HKY+G4"; do
  read -r name stem model <<< "$set"
  declare -A ws=() ms=() iqs=()
  for ((r = 0; r < REPS; r++)); do
    read -ra order <<< "$THREADS"
    if [ $((r % 2)) = 1 ]; then
      read -ra rising <<< "$THREADS"
      order=()
      for ((i = ${#rising[@]} - 1; i >= 0; i--)); do order+=("${rising[i]}"); done
    fi
    for t in "${order[@]}"; do
      c="$first-$((first + t - 1))"
      read -r w m < <(timed "$c" "$ours" fit "$stem.fasta" "$stem.nwk" "$model" "$t")
      [ -n "$w" ] || exit 1
      ws[$t,$r]=$w
      ms[$t,$r]=$m
      lnl=$(sed -n 's/.*lnL=\([-0-9.]*\).*/\1/p' "$tmp/run.out" | tail -1)
      W[$name,$t]=$lnl
      if [ "$peer" = 1 ]; then
        read -r w m < <(timed "$c" iqtree2 -s "$stem.fasta" -te "$stem.nwk" -m "$model" -nt "$t" -seed 1 \
          -pre "$tmp/iq" -quiet -redo)
        [ -n "$w" ] || exit 1
        iqs[$t,$r]=$w
      fi
    done
  done
  for t in $THREADS; do
    tw=()
    tm=()
    ti=()
    sp=()
    iqr=()
    for ((r = 0; r < REPS; r++)); do
      tw+=("${ws[$t,$r]}")
      tm+=("${ms[$t,$r]}")
      sp+=("$(ratio "${ws[1,$r]:-${ws[$t,$r]}}" "${ws[$t,$r]}")")
      if [ "$peer" = 1 ]; then
        ti+=("${iqs[$t,$r]}")
        iqr+=("$(ratio "${iqs[$t,$r]}" "${ws[$t,$r]}")")
      fi
    done
    T[$name,$t]=$(median "${tw[@]}")
    M[$name,$t]=$(median "${tm[@]}")
    S[$name,$t]=$(two "$(median "${sp[@]}")")
    iq="-"
    I[$name,$t]="-"
    if [ "$peer" = 1 ]; then
      iq=$(two "$(median "${ti[@]}")")
      I[$name,$t]=$(two "$(median "${iqr[@]}")")
    fi
    say "$(printf "%-20s %-6s %3s | %7.2f  %8s  %8s  %8s | %8s  %7s  %15s" "$name" "$model" "$t" "${T[$name,$t]}" \
      "${S[$name,$t]}" "${M[$name,$t]}" "$(ratio "${M[$name,$t]}" "${M[$name,1]}")" "$iq" "${I[$name,$t]}" \
      "${W[$name,$t]}")"
  done
  unset ws ms iqs
done
say "$(uptime)"
roundtrips "after the fits"
read -r all1 stolen1 < <(ticks)
say "$(awk -v a=$((all1 - all0)) -v s=$((stolen1 - stolen0)) 'BEGIN { printf "time the host took from these cores (steal): %.0f %%", (a > 0 ? 100 * s / a : 0) }')"
say ""
say "aims (this run):"
has() { [[ " $THREADS " == *" $1 "* ]]; }
for name in laurasiatherian gen200x10000; do
  has 2 && aim "$name: two threads over one" "${S[$name,2]}" ">=" 1.7
  has 2 && aim "$name: peak memory two threads over one" "$(ratio "${M[$name,2]}" "${M[$name,1]}")" "<=" 1.2
  if [ "$peer" = 1 ]; then
    aim "$name: IQ-TREE 2 over ours, one thread" "${I[$name,1]}" ">=" 3
    has 2 && aim "$name: IQ-TREE 2 over ours, two threads" "${I[$name,2]}" ">=" 2.5
  fi
done
has 4 && aim "gen200x10000: four threads over one" "${S[gen200x10000,4]}" ">=" 3

# What this machine gives t busy cores: t one-thread copies of a fit at
# once, each on a core of its own, against one copy alone just before.
# Where the copies run slower than one alone (the cores share caches,
# memory and, on a virtual machine, the host's physical cores with each
# other and with other guests), t x alone / slowest copy falls below t.
# The copies move t times the data of one process, while the threads of one
# fit share its tables: a reading of the machine under load, not a bound.
# No aim; shown beside the speed-ups above.
copies() {  # t stem model: prints "alone slowest" in seconds
  local t=$1 stem=$2 model=$3 i alone
  read -r alone _ < <(timed "$first" "$ours" fit "$stem.fasta" "$stem.nwk" "$model" 1)
  for ((i = 0; i < t; i++)); do
    /usr/bin/time -f "%e" -o "$tmp/copy$i" "${prio[@]}" taskset -c "$((first + i))" "$ours" fit "$stem.fasta" \
      "$stem.nwk" "$model" 1 > /dev/null 2>&1 &
  done
  wait
  echo "$alone $(for ((i = 0; i < t; i++)); do tail -1 "$tmp/copy$i"; done | sort -g | tail -1)"
}
say ""
say "this machine: t one-thread copies of a fit at once, one per core, against one alone (medians)"
for set in "laurasiatherian $fix/laurasiatherian GTR+G4" "gen200x10000 $tmp/gen200 HKY+G4"; do
  read -r name stem model <<< "$set"
  for t in $THREADS; do
    [ "$t" -gt 1 ] || continue
    alones=()
    slowests=()
    gains=()
    for ((r = 0; r < REPS; r++)); do
      read -r a s < <(copies "$t" "$stem" "$model")
      alones+=("$a")
      slowests+=("$s")
      gains+=("$(awk -v t="$t" -v a="$a" -v s="$s" 'BEGIN { printf "%.3f", t * a / s }')")
    done
    say "$(printf "  %-20s %d copies: alone %.2f s, slowest copy %.2f s, %d x alone / slowest %.2f" "$name" "$t" \
      "$(median "${alones[@]}")" "$(median "${slowests[@]}")" "$t" "$(median "${gains[@]}")")"
  done
done

# Lockstep: t threads on the fits' cores, each streaming over data of its
# own in chunks of equal work and all meeting after every chunk, against one
# thread doing all the chunks (bench_ml_peers lockstep). Nothing is shared
# and the work is balanced, so the gain is what these cores give any job
# that meets as often (a fit's parts meet every 50-300 us); the fits'
# speed-ups above fall short of it by what they themselves lose. No aim.
say ""
say "this machine: t threads in lockstep on equal work of their own, against one thread (medians)"
for t in $THREADS; do
  [ "$t" -gt 1 ] || continue
  line=""
  for us in 50 300; do
    gains=()
    for ((r = 0; r < REPS; r++)); do
      gains+=("$("${prio[@]}" "$ours" lockstep "$first" "$t" "$us" 0.3 | sed 's/.*gain=//')")
    done
    line+="$(printf "meeting every %d us %.2f (%.2f-%.2f)  " "$us" "$(median "${gains[@]}")" \
      "$(printf "%s\n" "${gains[@]}" | sort -g | head -1)" "$(printf "%s\n" "${gains[@]}" | sort -g | tail -1)")"
  done
  say "  $t threads: $line"
done

# Each core alone: the one-thread fit of Laurasiatherian on each core the
# fits use, the cores in turn in each of REPS rounds (median, and the
# fastest and slowest run). A pass in parts waits for its slowest part, so
# t threads gain at most t times the slowest core's speed over the first
# core's; on a virtual machine the host serves its cores unevenly, and
# which ones changes within minutes. No aim.
declare -A C
for ((r = 0; r < REPS; r++)); do
  for ((c = first; c < first + ${THREADS##* }; c++)); do
    read -r w m < <(timed "$c" "$ours" fit "$fix/laurasiatherian.fasta" "$fix/laurasiatherian.nwk" GTR+G4 1)
    C[$c]+="$w "
  done
done
line=""
for ((c = first; c < first + ${THREADS##* }; c++)); do
  read -r -a runs <<< "${C[$c]}"
  line+="$(printf "core %d %.2f (%.2f-%.2f)  " "$c" "$(median "${runs[@]}")" \
    "$(printf "%s\n" "${runs[@]}" | sort -g | head -1)" "$(printf "%s\n" "${runs[@]}" | sort -g | tail -1)")"
done
say ""
say "laurasiatherian GTR+G4 on one thread, each core alone, s: $line"

# What splitting a pass in two costs, on the first two cores (bench_ml_peers
# halves): the sites of the tree's two parts as trees of their own, alone on
# their cores, side by side and meeting after every pass, against the whole tree's
# pass in parts and on one thread; and the rows the parts compute over one
# tree's (a pattern seen in both halves is computed twice). One over parts
# is the pass's speed-up; it stays below two by the rows, by what two busy
# cores lose against one (side by side over alone), by the meetings and by
# the tree's own layout (parts over meeting). No aim.
if has 2; then
  say ""
  say "the pass over all lower tables split in two, cores $first and $((first + 1)), us a pass (medians):"
  for set in "laurasiatherian $fix/laurasiatherian GTR+G4 300" "gen200x10000 $tmp/gen200 HKY+G4 20"; do
    read -r name stem model passes <<< "$set"
    out=$("${prio[@]}" taskset -c "$first-$((first + 1))" "$ours" halves "$stem.fasta" "$stem.nwk" "$model" \
      "$first" "$((first + 1))" "$passes" $((2 * REPS + 1)))
    say "$(awk -v name="$name" '
      /^halves rows/ { for (i = 3; i <= NF; ++i) { split($i, kv, "="); r[kv[1]] = kv[2] } }
      /^halves pass_us/ { for (i = 3; i <= NF; ++i) { split($i, kv, "="); t[kv[1]] = kv[2] } }
      END { split(t["alone"], a, ",")
        printf "  %-16s halves alone %.0f / %.0f, side by side %.0f, meeting every pass %.0f; the tree in parts %.0f, on one thread %.0f: one over parts %.2f; rows in parts over one tree'"'"'s %.3f",
          name, a[1], a[2], t["side_by_side"], t["meeting"], t["parts"], t["one_thread"], t["one_thread"] / t["parts"], r["parts"] / r["whole"] }' <<< "$out")"
  done
fi

# Two threads beside a busy program: a loop of the shell on the second of
# their two cores (a user's other work). Shown beside one thread on the
# first core; no aim, but two threads should not fall far behind one.
if has 2; then
  busy=()
  one=()
  sh -c 'while :; do :; done' &
  loop=$!
  # The loop goes however the script ends.
  trap 'kill "$loop" 2> /dev/null || true; rm -rf "$tmp"' EXIT
  taskset -pc "$((first + 1))" "$loop" > /dev/null
  for ((r = 0; r < REPS; r++)); do
    read -r w m < <(timed "$first-$((first + 1))" "$ours" fit "$fix/laurasiatherian.fasta" "$fix/laurasiatherian.nwk" \
      GTR+G4 2)
    busy+=("$w")
    read -r w m < <(timed "$first" "$ours" fit "$fix/laurasiatherian.fasta" "$fix/laurasiatherian.nwk" GTR+G4 1)
    one+=("$w")
  done
  kill "$loop"
  say ""
  say "laurasiatherian GTR+G4 beside a busy program on core $((first + 1)): two threads $(median "${busy[@]}") s," \
    "one thread on core $first $(median "${one[@]}") s"
fi

dist=$build/bench/bench_distance
if [ -x "$dist" ]; then
  ZOVA_BENCH_FASTA=$tmp/dist.fasta "${prio[@]}" taskset -c "$first" "$dist" --benchmark_filter='BM_TamuraNeiGamma/1/' \
    --benchmark_format=csv > "$tmp/dist.csv" 2> /dev/null
  # real_time in ms, the third column of the benchmark's row
  ds=$(awk -F, '/BM_TamuraNeiGamma/ { printf "%.3f", $3 / 1000 }' "$tmp/dist.csv")
  say ""
  say "distances: Tamura-Nei gamma, 1,000 x 10,000, one thread: ours $ds s"
  if command -v Rscript > /dev/null && Rscript -e 'library(ape)' > /dev/null 2>&1; then
    as=$("${prio[@]}" taskset -c "$first" Rscript "$top/bench/distance_ape_speed.R" "$tmp/dist.fasta")
    say "  ape::dist.dna $as s"
    aim "distances: ape::dist.dna over ours, one thread" "$(ratio "$as" "$ds")" ">=" 50
  fi
fi
exit 0

#!/usr/bin/env bash
# Times the CI path from a clean clone: set-up (packages present), configure, build, the
# whole test suite and the engine's programs under the sanitizers (.ci/run's steps), as
# CI runs them (CI=true), on N cores and without the compiler cache, printing the wall and CPU (user+sys) seconds of each step and the slowest build
# steps.
#
#   scripts/time-build.sh [-c CPUS] [-r REV] [-d DIR] [-k]
#     -c CPUS  cores to pin to with taskset (default 0,1: two cores)
#     -r REV   commit to clone (default HEAD of this repository)
#     -d DIR   scratch folder (default a new /tmp/zova-timing-XXXXXX)
#     -k       keep the scratch folder afterwards
set -euo pipefail

# The whole script is one function, read before it runs, so editing this file during a
# run does not change the run.
main() {
root="$(cd "$(dirname "$0")/.." && pwd)"
cpus="0,1"
rev="HEAD"
dir=""
keep=0
while getopts "c:r:d:k" opt; do
  case "$opt" in
    c) cpus="$OPTARG" ;;
    r) rev="$OPTARG" ;;
    d) dir="$OPTARG" ;;
    k) keep=1 ;;
    *) sed -n '2,12p' "$0"; exit 2 ;;
  esac
done
[ -n "$dir" ] || dir="$(mktemp -d /tmp/zova-timing-XXXXXX)"
[ "$keep" -eq 1 ] || trap 'rm -rf "$dir"' EXIT

commit="$(git -C "$root" rev-parse --verify "$rev^{commit}")"
git clone -q --no-checkout "$root" "$dir/src"
git -C "$dir/src" checkout -q "$commit"

# Everything below runs on the chosen cores only; nproc (and so the scripts' job counts)
# sees just those.
export CCACHE_DISABLE=1
export CI=true
export ZOVA_BUILD_DIR="$dir/build"
export QT_QPA_PLATFORM=offscreen
pin=(taskset -c "$cpus")
ncores="$("${pin[@]}" nproc)"

results=()
step() {
  local name="$1"
  shift
  local t0 t1 u0 u1
  t0="$(date +%s.%N)"
  u0="$(awk '{print $14+$15+$16+$17}' /proc/$$/stat)"
  if ! "${pin[@]}" "$@" >"$dir/$name.log" 2>&1; then
    echo "step '$name' failed; log follows" >&2
    tail -n 50 "$dir/$name.log" >&2
    exit 1
  fi
  t1="$(date +%s.%N)"
  u1="$(awk '{print $14+$15+$16+$17}' /proc/$$/stat)"
  local ticks
  ticks="$(getconf CLK_TCK)"
  results+=("$(awk -v n="$name" -v a="$t0" -v b="$t1" -v c="$u0" -v d="$u1" -v t="$ticks" \
    'BEGIN { printf "%-10s %8.1f %8.1f", n, b - a, (d - c) / t }')")
}

cd "$dir/src"
step setup scripts/setup-debian.sh
step configure scripts/configure.sh
step build cmake --build "$ZOVA_BUILD_DIR" -j "$ncores"
step test ctest --test-dir "$ZOVA_BUILD_DIR" --output-on-failure -j "$ncores"
step sanitize env ZOVA_JOBS="$ncores" scripts/sanitize.sh engine

echo "commit $(git -C "$dir/src" log -1 --format='%h %s' | cut -c1-70)"
echo "cores $cpus ($ncores), compiler cache off, $(($(wc -l <"$ZOVA_BUILD_DIR/.ninja_log") - 1)) build steps"
printf '%-10s %8s %8s\n' step wall_s cpu_s
total_wall=0
total_cpu=0
for r in "${results[@]}"; do
  echo "$r"
  read -r _ w c <<<"$r"
  total_wall="$(awk -v x="$total_wall" -v y="$w" 'BEGIN { print x + y }')"
  total_cpu="$(awk -v x="$total_cpu" -v y="$c" 'BEGIN { print x + y }')"
done
printf '%-10s %8.1f %8.1f\n' total "$total_wall" "$total_cpu"
echo "slowest build steps (s):"
# sed reads to the end: head would leave sort writing into a closed pipe, and
# under pipefail its SIGPIPE would end the script before the test summary.
awk -F'\t' 'NR > 1 { printf "%8.1f  %s\n", ($2 - $1) / 1000, $4 }' "$ZOVA_BUILD_DIR/.ninja_log" |
  sort -rn | sed -n '1,12p'
grep -E 'tests passed|Total Test time' "$dir/test.log" || true
echo "sanitizer step: $(grep -c '^\[[0-9]*/[0-9]*\]' "$dir/sanitize.log") build steps"
grep -E '^=== |tests? (ran|passed|failed)|FAILED' "$dir/sanitize.log" | sed -n '1,40p' || true
}

main "$@"

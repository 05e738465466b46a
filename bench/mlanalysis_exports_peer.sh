#!/bin/bash
# IQ-TREE 2's marginal ancestral states (--ancestral) next to ZOVA's
# exports on the same generated alignment (200 taxa x 10,000 sites), tree,
# and fixed HKY+G4 model (kappa 4, frequencies A C G T 0.3 0.2 0.2 0.3, shape
# 0.5; branch lengths kept), one thread: wall seconds of the whole IQ-TREE
# process, which reads the data, evaluates the tree once and writes every
# node's state probabilities of every site.
# Run from the top of the repository after building bench_mlanalysis_exports.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$top/build}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
ZOVA_BENCH_INPUT_DIR=$dir "$build/bench/bench_mlanalysis_exports" --benchmark_filter=MostProbableFasta
start=$(date +%s.%N)
iqtree2 -s "$dir/exports.fasta" -te "$dir/exports.nwk" -m "HKY{4}+F{0.3,0.2,0.2,0.3}+G4{0.5}" -blfix \
  --ancestral -T 1 --prefix "$dir/iq" -redo -quiet >/dev/null
end=$(date +%s.%N)
echo "iqtree2 --ancestral: $(echo "$end - $start" | bc) s"

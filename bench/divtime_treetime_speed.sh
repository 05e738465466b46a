#!/bin/sh
# The treetime peer of bench_divtime: 1,000 dated tips x 1,000 sites. R makes
# a coalescent tree of 1,000 taxa sampled over 30 years on a strict clock
# (0.005 substitutions per site per year, Jukes-Cantor, phangorn::simSeq);
# treetime (Debian python3-treetime) then dates it on its true topology with
# lengths, the root kept. Prints treetime's wall time and peak memory.
#   sh bench/divtime_treetime_speed.sh
set -e
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
Rscript -e '
suppressMessages({ library(ape); library(phangorn) })
set.seed(1000)
n <- 1000
tr <- rcoal(n)
tr$edge.length <- tr$edge.length * 30 / max(branching.times(tr))
dates <- 1990 + runif(n, 0, 30)
names(dates) <- tr$tip.label
term <- match(seq_len(n), tr$edge[, 2])
tr$edge.length[term] <- tr$edge.length[term] + (dates[tr$tip.label] - 1990)
tr$edge.length <- tr$edge.length * 0.005
write.tree(tr, "tree.nwk")
write.dna(as.DNAbin(simSeq(tr, l = 1000, type = "DNA")), "aln.fas", format = "fasta", colsep = "", nbcol = -1)
writeLines(c("name,date", sprintf("%s,%.6f", names(dates), dates)), "dates.csv")
'
/usr/bin/time -f "treetime 1,000 dated tips x 1,000 sites: %e s elapsed, peak %M kB" \
  treetime --aln aln.fas --tree tree.nwk --dates dates.csv --keep-root --clock-filter 0 --outdir out > log.txt 2> time.txt ||
  { tail -20 log.txt; exit 1; }
tail -1 time.txt
grep -A1 'Root-Tip-Regression' log.txt | tail -1

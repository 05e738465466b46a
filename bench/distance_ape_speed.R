# ape::dist.dna on a FASTA file as bench_distance's BM_TamuraNeiGamma computes
# it (Tamura-Nei, gamma shape 0.5, pairwise deletion, with variances); prints
# the elapsed seconds of dist.dna alone.
#   Rscript bench/distance_ape_speed.R FILE.fasta
suppressMessages(library(ape))
args <- commandArgs(trailingOnly = TRUE)
x <- read.dna(args[1], format = "fasta")
t <- system.time(d <- dist.dna(x, model = "TN93", gamma = 0.5, variance = TRUE, pairwise.deletion = TRUE))
cat(sprintf("%.3f\n", t[["elapsed"]]))

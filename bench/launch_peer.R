# The peer of bench_launch's NJ: ape's NJ of Tamura-Nei distances (pairwise
# deletion) on the alignment the benchmark writes (ZOVA_BENCH_FASTA), with
# the time and the peak resident memory of this R process.
#   Rscript bench/launch_peer.R /tmp/nj1000.fas
suppressMessages(library(ape))
args <- commandArgs(trailingOnly = TRUE)
x <- read.dna(args[1], format = "fasta")
t <- system.time({ tree <- nj(dist.dna(x, model = "TN93", pairwise.deletion = TRUE)) })
status <- readLines("/proc/self/status")
cat(sprintf("ape::nj(dist.dna(x, \"TN93\")) on %d x %d: %.2f s elapsed, %s\n", nrow(x), ncol(x), t[["elapsed"]],
            trimws(sub("VmHWM:", "", grep("^VmHWM", status, value = TRUE)))))

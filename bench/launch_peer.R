# The peers of bench_launch, with the time and the peak resident memory of
# this R process, on the alignments the benchmark writes:
#   Rscript bench/launch_peer.R /tmp/nj1000.fas       (ZOVA_BENCH_FASTA)
#     ape's NJ of Tamura-Nei distances, pairwise deletion;
#   Rscript bench/launch_peer.R --mp /tmp/mp200.fas   (ZOVA_BENCH_MP_FASTA)
#     phangorn's parsimony search from ten random-addition trees, each
#     improved by nearest-neighbour interchanges alone (as the launch's
#     default search level 1 does) and, again, by SPR rearrangements that
#     move a subtree to any branch of the tree; the shortest of each kept.
suppressMessages(library(ape))
args <- commandArgs(trailingOnly = TRUE)
peak <- function() {
  status <- readLines("/proc/self/status")
  trimws(sub("VmHWM:", "", grep("^VmHWM", status, value = TRUE)))
}
if (args[1] == "--mp") {
  suppressMessages(library(phangorn))
  x <- phyDat(read.dna(args[2], format = "fasta"), type = "DNA")
  for (r in c("NNI", "SPR")) {
    set.seed(1)
    t <- system.time({
      best <- Inf
      for (i in 1:10) {
        tree <- optim.parsimony(random.addition(x), x, rearrangements = r, trace = 0)
        best <- min(best, parsimony(tree, x))
      }
    })
    cat(sprintf("phangorn random.addition + optim.parsimony(%s) x 10 on %d x %d: length %d, %.2f s elapsed, %s\n",
                r, length(x), sum(attr(x, "weight")), as.integer(best), t[["elapsed"]], peak()))
  }
} else {
  x <- read.dna(args[1], format = "fasta")
  t <- system.time({ tree <- nj(dist.dna(x, model = "TN93", pairwise.deletion = TRUE)) })
  cat(sprintf("ape::nj(dist.dna(x, \"TN93\")) on %d x %d: %.2f s elapsed, %s\n", nrow(x), ncol(x), t[["elapsed"]],
              peak()))
}

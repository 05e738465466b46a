# The peer figure of bench_divtime: ape::chronos (correlated model, the
# ingroup root calibrated between 90 and 110) on coalescent trees of 1,000
# and 10,000 taxa whose lengths are scaled by random rates.
#   Rscript bench/divtime_chronos_speed.R [sizes...]
suppressMessages(library(ape))
set.seed(54)
sizes <- as.integer(commandArgs(trailingOnly = TRUE))
if (length(sizes) == 0) sizes <- c(1000L, 10000L)
for (n in sizes) {
  tr <- rcoal(n)
  tr$edge.length <- tr$edge.length * runif(length(tr$edge.length), 0.5, 2)
  cal <- makeChronosCalib(tr, node = "root", age.min = 90, age.max = 110)
  t <- system.time(suppressWarnings(chronos(tr, model = "correlated", calibration = cal, quiet = TRUE)))
  cat(sprintf("chronos %d tips: %.2f s elapsed\n", n, t[["elapsed"]]))
}

# The peer figures of bench_treedraw_ui's export benchmarks: ape's plot.phylo
# draws a random 10,000-tip tree (rtree) into PDF, SVG and PNG devices of
# 2000 x 30000 units, the size of the benchmark's drawing.
#   Rscript bench/ape_export_speed.R OUTPUT_FOLDER
suppressMessages(library(ape))
set.seed(1)
tr <- rtree(10000)
out <- commandArgs(trailingOnly = TRUE)[1]
timeit <- function(label, open, file) {
  t <- system.time({ open(); plot.phylo(tr, cex = 0.3); dev.off() })
  cat(sprintf("%s %.2f s elapsed, %.2f s user, %d bytes\n", label, t[["elapsed"]], t[["user.self"]], file.size(file)))
}
f <- file.path(out, "ape.pdf"); timeit("pdf", function() pdf(f, width = 2000 / 72, height = 30000 / 72), f)
f <- file.path(out, "ape.svg"); timeit("svg", function() svg(f, width = 2000 / 72, height = 30000 / 72), f)
f <- file.path(out, "ape.png"); timeit("png", function() png(f, width = 2000, height = 30000), f)
unlink(file.path(out, c("ape.pdf", "ape.svg", "ape.png")))

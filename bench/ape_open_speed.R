# The peer figure of bench_treeexplorer_ui: ape reads a Newick file of a
# random 10,000-tip tree with lengths (rtree) and draws it once on a PNG
# device of the window's size.
#   Rscript bench/ape_open_speed.R OUTPUT_FOLDER
suppressMessages(library(ape))
set.seed(1)
out <- commandArgs(trailingOnly = TRUE)[1]
f <- file.path(out, "ape_open.nwk")
write.tree(rtree(10000), f)
img <- file.path(out, "ape_open.png")
t <- system.time({ tr <- read.tree(f); png(img, width = 1000, height = 700); plot.phylo(tr, cex = 0.3); dev.off() })
cat(sprintf("read.tree + plot.phylo %.2f s elapsed, %.2f s user\n", t[["elapsed"]], t[["user.self"]]))
t <- system.time(tr <- read.tree(f))
cat(sprintf("read.tree alone %.2f s elapsed\n", t[["elapsed"]]))
unlink(c(f, img))

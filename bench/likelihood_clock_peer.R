# The peer figure of bench_likelihood_clock: phangorn's rooted (clock) fit,
# optim.pml(optRooted = TRUE), under HKY+G4 with the data's base frequencies
# kept (subs = c(0, 1, 0, 0, 1, 0) with optBf = FALSE; model = "HKY" would
# estimate the frequencies too), kappa and shape optimised, on the
# Laurasiatherian tree rooted as the benchmark roots it (the file's basal
# trifurcation resolved by joining its first two clades, so the root parts
# the third, of 36 taxa, from the rest). Prints the seconds taken and the
# log likelihood reached. Runs on a loaded machine: 27.5 s and 41.0 s, lnL
# -45232.0426, where bench_likelihood_clock takes 2.8 s and stops at lnL
# -45362.80, 130.8 units lower: a shortfall of the fit still open. The
# program evaluates phangorn's optimum at the same -45232.04, but a clock
# fit started from it sets out at -45410.26 (the first heights) and ends at
# -45362.80 again: its height search settles in a worse local optimum.
#   Rscript bench/likelihood_clock_peer.R   (from the repository's root)
suppressMessages({library(ape); library(phangorn)})
data(Laurasiatherian)
tr <- read.tree("tests/fixtures/likelihood/tree/laurasiatherian.nwk")
root_children <- tr$edge[tr$edge[, 1] == length(tr$tip.label) + 1, 2]
tr <- root(tr, node = root_children[3], resolve.root = TRUE)
tr$edge.length[tr$edge.length <= 0] <- 1e-8
fit <- pml(tr, Laurasiatherian, k = 4, bf = baseFreq(Laurasiatherian))
t <- system.time(fit <- suppressWarnings(optim.pml(fit, optQ = TRUE, subs = c(0, 1, 0, 0, 1, 0), optBf = FALSE,
                                                   optRooted = TRUE, optGamma = TRUE,
                                                   control = pml.control(trace = 0))))
cat(sprintf("phangorn optim.pml(optRooted = TRUE): %.2f s, lnL %.4f\n", t[["elapsed"]], fit$logLik))

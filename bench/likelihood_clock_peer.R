# The peer figure of bench_likelihood_clock: phangorn's rooted (clock) fit,
# optim.pml(optRooted = TRUE) with HKY+G4 (kappa and shape optimised, the
# data's base frequencies), on the Laurasiatherian tree rooted as the
# benchmark roots it (the file's basal trifurcation resolved by joining its
# first two clades, so the root parts the third, of 36 taxa, from the rest).
# Prints the seconds taken and the log likelihood reached. One run on a
# loaded machine: 27.9 s, lnL -44986.2637, where bench_likelihood_clock
# takes 2.8 s and stops at lnL -45362.80, 376 units lower: a shortfall of
# the fit still open (the free fit on the unrooted tree falls short of
# phangorn's too, -45105.73 against -44849.69).
#   Rscript bench/likelihood_clock_peer.R   (from the repository's root)
suppressMessages({library(ape); library(phangorn)})
data(Laurasiatherian)
tr <- read.tree("tests/fixtures/likelihood/tree/laurasiatherian.nwk")
root_children <- tr$edge[tr$edge[, 1] == length(tr$tip.label) + 1, 2]
tr <- root(tr, node = root_children[3], resolve.root = TRUE)
tr$edge.length[tr$edge.length <= 0] <- 1e-8
fit <- pml(tr, Laurasiatherian, k = 4, bf = baseFreq(Laurasiatherian))
t <- system.time(fit <- suppressWarnings(optim.pml(fit, model = "HKY", optRooted = TRUE, optGamma = TRUE,
                                                   optBf = FALSE, control = pml.control(trace = 0))))
cat(sprintf("phangorn optim.pml(optRooted = TRUE): %.2f s, lnL %.4f\n", t[["elapsed"]], fit$logLik))

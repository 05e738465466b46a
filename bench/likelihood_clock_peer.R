# The peer figure of bench_likelihood_clock: phangorn's rooted (clock) fit,
# optim.pml(optRooted = TRUE), under HKY+G4 with the data's base frequencies
# kept (subs = c(0, 1, 0, 0, 1, 0) with optBf = FALSE; model = "HKY" would
# estimate the frequencies too), kappa and shape optimised, on the
# Laurasiatherian tree rooted as the benchmark roots it, made ultrametric
# (laurasiatherian_clock_start.R): from a tree whose tips stand at unequal
# depths optRooted keeps those depths, so its figure is not a clock tree's
# (from the NJ tree as it stands it reports lnL -45232.04, 130.8 units above
# the best clock tree, its tip depths 0.16 to 0.25). Prints the seconds
# taken and the log likelihood reached. On a loaded machine: 19.1 s, lnL
# -45362.8492 (-45362.8487 with eps 1e-10, laurasiatherian_clock_opt.lnl),
# where bench_likelihood_clock takes 2.1 s and reaches -45362.80 from the
# NJ tree.
#   Rscript bench/likelihood_clock_peer.R   (from the repository's root)
suppressMessages({library(ape); library(phangorn)})
data(Laurasiatherian)
source("tests/fixtures/likelihood/tree/laurasiatherian_clock_start.R")
tr <- laurasiatherian_clock_start("tests/fixtures/likelihood/tree")
fit <- pml(tr, Laurasiatherian, k = 4, bf = baseFreq(Laurasiatherian))
t <- system.time(fit <- suppressWarnings(optim.pml(fit, optQ = TRUE, subs = c(0, 1, 0, 0, 1, 0), optBf = FALSE,
                                                   optRooted = TRUE, optGamma = TRUE,
                                                   control = pml.control(trace = 0))))
cat(sprintf("phangorn optim.pml(optRooted = TRUE): %.2f s, lnL %.4f\n", t[["elapsed"]], fit$logLik))

# Simulated sets for the ClustalW benchmark: 40, 100, 250 and 500 sequences,
# protein of about 350 and DNA of about 1,000 sites, evolved by
# phangorn::simSeq on a seeded random tree, then seeded insertions and
# deletions (geometric lengths) applied along each sequence, gaps removed.
# The true alignment is written beside each set (<set>.true.fas).
#   Rscript bench/clustal_simulate.R    (writes bench/data/clustal/)
suppressMessages(library(phangorn))
out <- file.path("bench", "data", "clustal")
dir.create(out, recursive = TRUE, showWarnings = FALSE)

simulate <- function(n, sites, type, seed) {
  set.seed(seed)
  tree <- rtree(n, br = function(k) rexp(k, 12))
  if (type == "AA") {
    seqs <- as.character(simSeq(tree, l = sites, type = "AA", model = "WAG"))
  } else {
    seqs <- as.character(simSeq(tree, l = sites, type = "DNA", rate = 1))
  }
  seqs <- toupper(seqs)
  # Indels: a handful of events per set, each removing or adding a run of
  # columns in the rows of one clade, so the true alignment has gaps.
  cols <- matrix("", nrow = n, ncol = sites)
  cols[] <- seqs
  events <- max(4, round(sites / 40))
  alphabet <- if (type == "AA") c("A","R","N","D","C","Q","E","G","H","I","L","K","M","F","P","S","T","W","Y","V") else c("A","C","G","T")
  for (e in seq_len(events)) {
    len <- min(rgeom(1, 0.4) + 1, 8)
    node <- sample((n + 1):(n + tree$Nnode), 1)
    tips <- intersect(Descendants(tree, node, "tips")[[1]], seq_len(n))
    if (runif(1) < 0.5) {
      start <- sample(seq_len(ncol(cols) - len), 1)
      cols[tips, start:(start + len - 1)] <- "-"
    } else {
      start <- sample(seq_len(ncol(cols) - 1), 1)
      ins <- matrix("-", nrow = n, ncol = len)
      ins[tips, ] <- sample(alphabet, length(tips) * len, replace = TRUE)
      cols <- cbind(cols[, 1:start], ins, cols[, (start + 1):ncol(cols)])
    }
  }
  keep <- apply(cols, 2, function(x) any(x != "-"))
  cols <- cols[, keep]
  names <- paste0("s", seq_len(n))
  rows <- apply(cols, 1, paste, collapse = "")
  name <- sprintf("%s_%d", if (type == "AA") "protein" else "dna", n)
  writeLines(paste0(">", names, "\n", rows), file.path(out, paste0(name, ".true.fas")))
  writeLines(paste0(">", names, "\n", gsub("-", "", rows)), file.path(out, paste0(name, ".fas")))
}

for (n in c(40, 100, 250, 500)) {
  simulate(n, 350, "AA", 1000 + n)
  simulate(n, 1000, "DNA", 2000 + n)
}

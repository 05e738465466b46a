# Writes the example files of Private/Examples that are derived from public
# data or from a simulation (Debian packages r-cran-ape and r-cran-phangorn):
#   Distance_Data.zov            Kimura 2-parameter distances of the woodmice
#   command_statements.zov       the woodmice with gene, domain and group statements
#   command_statements_dists.zov their distances with the same groups
#   mtCDNA.nwk                   a neighbor-joining tree of the woodmice
#   mtCDNAOutgroup.txt           its outgroup (the smaller side of its midpoint root)
#   mtCDNACalibration.txt        an illustrative calibration of the ingroup
#   mtCDNACalibrationDensities.txt  the same node as a normal density
#   velocron_with_dated_tips_VCDT_*  sequences simulated on a tree of dated tips
# The calibration times are illustrative, not published dates.
# Run once from the repository root: Rscript scripts/examples/make_derived_examples.R
suppressMessages({ library(ape); library(phangorn) })
out <- "Private/Examples"
set.seed(20261229)

data(woodmouse)
wm <- toupper(as.character(woodmouse))
names_wm <- rownames(wm)
seqs_of <- function(m, from = 1, to = ncol(m)) apply(m[, from:to, drop = FALSE], 1, paste, collapse = "")
missing_as_q <- function(s) gsub("N", "?", s)

# Two groups of sampling sites (illustrative).
group_of <- ifelse(names_wm %in% c("No305", "No304", "No306", "No0906S", "No0908S", "No1114S", "No1202S"),
                   "North", "South")

lower_left <- function(d, digits = 8) {
  m <- as.matrix(d)
  rows <- character(0)
  for (i in 2:nrow(m)) rows <- c(rows, paste(formatC(m[i, 1:(i - 1)], format = "f", digits = digits), collapse = " "))
  rows
}

write_dist <- function(file, title, descr, taxa, d) {
  con <- file(file.path(out, file), "w")
  writeLines(c("#ZOVA", paste0("!Title ", title, ";"), paste0("!Description ", descr, ";"),
               sprintf("!Format DataType=Distance DataFormat=LowerLeft NTaxa=%d;", length(taxa)), "",
               "[ taxa ]", paste0("#", taxa), "", "[ distances ]", lower_left(d)), con)
  close(con)
}

# Kimura 2-parameter distances, each pair over the sites both sequences have.
k80 <- dist.dna(woodmouse, model = "K80", pairwise.deletion = TRUE)
write_dist("Distance_Data.zov", "Kimura 2-parameter distances of 15 woodmice",
           "ape dist.dna(woodmouse, K80, pairwise deletion)", names_wm, k80)
write_dist("command_statements_dists.zov", "Distances of 15 woodmice in two groups",
           "ape dist.dna(woodmouse, K80, pairwise deletion), groups by sampling site (illustrative)",
           paste0(names_wm, "{", group_of, "}"), k80)

# The woodmice with command statements: a gene in two coding domains and a
# non-coding stretch, group marks on the names.
con <- file(file.path(out, "command_statements.zov"), "w")
writeLines(c("#ZOVA", "!Title Cytochrome b of 15 woodmice, with command statements;",
             "!Description ape data set woodmouse, with gene and domain statements and groups by sampling site (illustrative);",
             sprintf("!Format DataType=DNA DataFormat=Interleaved NSeqs=%d NSites=%d CodeTable=Vertebrate_Mitochondrial Indel=- Missing=? Identical=.;",
                     nrow(wm), ncol(wm)), ""), con)
blocks <- list(c(1, 480, "!Domain=cytb_first Gene=cytb Property=Coding CodonStart=1;"),
               c(481, 960, "!Domain=cytb_second Gene=cytb Property=Coding CodonStart=1;"),
               c(961, 965, "!Domain=tail Property=Noncoding;"))
for (b in blocks) {
  from <- as.integer(b[1]); to <- as.integer(b[2])
  writeLines(b[3], con)
  rows <- missing_as_q(seqs_of(wm, from, to))
  first <- from == 1
  labels <- if (first) paste0("#", names_wm, "{", group_of, "}") else paste0("#", names_wm)
  writeLines(paste(labels, rows), con)
  writeLines("", con)
}
close(con)

# A neighbor-joining tree, rooted at its midpoint; the smaller side of the root is the outgroup.
tree <- midpoint(nj(k80))
tree$edge.length <- round(tree$edge.length, 6)
write.tree(tree, file.path(out, "mtCDNA.nwk"))
sides <- lapply(Children(tree, Ntip(tree) + 1), function(n) if (n <= Ntip(tree)) tree$tip.label[n] else
  tree$tip.label[Descendants(tree, n, "tips")[[1]]])
outgroup <- sides[[which.min(lengths(sides))]]
ingroup <- setdiff(tree$tip.label, outgroup)
writeLines(paste0(outgroup, "=outgroup"), file.path(out, "mtCDNAOutgroup.txt"))

# The ingroup's common ancestor: one taxon from each of its two sides spans it.
top <- getMRCA(tree, ingroup)
first_tip <- function(n) if (n <= Ntip(tree)) tree$tip.label[n] else tree$tip.label[Descendants(tree, n, "tips")[[1]][1]]
kids <- Children(tree, top)
a <- first_tip(kids[1]); b <- first_tip(kids[2])
writeLines(sprintf("!MRCA='woodmice' TaxonA='%s' TaxonB='%s' MinTime=0.40 MaxTime=0.60 calibrationName='illustrative';",
                   a, b), file.path(out, "mtCDNACalibration.txt"))
writeLines(sprintf("!MRCA='woodmice' TaxonA='%s' TaxonB='%s' Distribution=normal mean=0.50 stddev=0.05 calibrationName='illustrative';",
                   a, b), file.path(out, "mtCDNACalibrationDensities.txt"))

# Dated tips: a coalescent tree of 19 viruses sampled 1990-2020 under a
# strict clock, and an outgroup joined below its root.
n <- 19
rate <- 4e-3  # substitutions per site per year
years <- round(runif(n, 1990, 2020), 2)
ingroup_tree <- rcoal(n, tip.label = sprintf("V%02d", seq_len(n)))
ingroup_tree$edge.length <- ingroup_tree$edge.length * (40 / max(node.depth.edgelength(ingroup_tree)))
# Each tip grows from 1990 to its own sampling year; the ingroup root lies 40 years before 1990.
tips <- match(seq_len(n), ingroup_tree$edge[, 2])
ingroup_tree$edge.length[tips] <- ingroup_tree$edge.length[tips] + (years - 1990)
labels <- sprintf("V%02d_%d", seq_len(n), floor(years))
ingroup_tree$tip.label <- labels
# The outgroup, sampled in 2020, splits off 10 years before the ingroup root.
inner <- sub(";$", "", write.tree(ingroup_tree))
dated <- read.tree(text = sprintf("(%s:10,Outgroup_2020:%g);", inner, 10 + 40 + 30))
labels <- c(labels, "Outgroup_2020")
years <- c(years, 2020)
sim_tree <- dated
sim_tree$edge.length <- sim_tree$edge.length * rate
aln <- simSeq(sim_tree, l = 1500, type = "DNA", Q = c(1, 4, 1, 1, 4, 1), bf = c(0.3, 0.2, 0.2, 0.3))
am <- toupper(as.character(aln))
con <- file(file.path(out, "velocron_with_dated_tips_VCDT_alignment.zov"), "w")
writeLines(c("#ZOVA", "!Title Sequences of dated tips (simulated);",
             sprintf("!Description simulated with phangorn simSeq under HKY (kappa 4) on a tree of tips sampled 1990-2020, clock rate %g per site per year;", rate),
             sprintf("!Format DataType=DNA DataFormat=Interleaved NSeqs=%d NSites=%d Indel=- Missing=? Identical=.;", nrow(am), ncol(am)), ""), con)
writeLines(paste0("#", rownames(am), "  ", seqs_of(am)), con)
close(con)
topology <- dated
topology$edge.length <- NULL
write.tree(topology, file.path(out, "velocron_with_dated_tips_VCDT_tree.nwk"))
writeLines("Outgroup_2020=outgroup", file.path(out, "velocron_with_dated_tips_VCDT_outgroup.txt"))
writeLines(sprintf("!Taxon='%s' Time=%.2f;", labels, years),
           file.path(out, "velocron_with_dated_tips_VCDT_sample_times.txt"))

# Writes Private/OphrixExample/Ophrix_Example.zip, the example data of the
# Ophrix analysis, from the data set "yeast" of the Debian package
# r-cran-phangorn (Rokas et al. 2003: 106 genes of eight yeasts, concatenated).
# The data set does not keep the gene boundaries, so the example cuts its
# first 24,000 sites into twelve blocks of 2,000 sites, one FASTA file each.
# The tree is the neighbor-joining tree of the whole alignment (JC69
# distances), rooted on Candida albicans (Calb), the outgroup of the study.
# Run once from the repository root: Rscript scripts/examples/make_ophrix_example.R
suppressMessages({ library(ape); library(phangorn) })
data(yeast)
m <- toupper(as.character(yeast))
stage <- file.path(tempdir(), "ophrix_example")
unlink(stage, recursive = TRUE)
top <- file.path(stage, "Ophrix", "Fungi_example_slow")
dir.create(file.path(top, "gene_alignments"), recursive = TRUE)
for (g in 1:12) {
  cols <- ((g - 1) * 2000 + 1):(g * 2000)
  con <- file(file.path(top, "gene_alignments", sprintf("block_%02d.fas", g)), "w")
  for (i in seq_len(nrow(m))) writeLines(c(paste0(">", rownames(m)[i]), paste(m[i, cols], collapse = "")), con)
  close(con)
}
tree <- root(nj(dist.dna(as.DNAbin(yeast), model = "JC69")), outgroup = "Calb", resolve.root = TRUE)
write.tree(tree, file.path(top, "Rooted_Fungi_Tree.nwk"))
writeLines(c(
  "Ophrix example: eight yeasts",
  "",
  "gene_alignments/block_01.fas ... block_12.fas: twelve consecutive blocks of",
  "2,000 sites of the concatenated alignment of 106 genes of eight yeasts",
  "(Rokas, Williams, King and Carroll 2003, Nature 425:798-804), as shipped in",
  "the data set \"yeast\" of the R package phangorn (Schliep; GPL-2 or later).",
  "Rooted_Fungi_Tree.nwk: the neighbor-joining tree of the whole alignment,",
  "rooted on Candida albicans (Calb).",
  "Run Ophrix on the clade of the Saccharomyces species from this tree with",
  "\"Use FASTA Files From Directory\" set to the gene_alignments folder."),
  file.path(stage, "Ophrix", "README.txt"))
out <- normalizePath("Private/OphrixExample")
zip_file <- file.path(out, "Ophrix_Example.zip")
unlink(zip_file)
old <- setwd(stage)
utils::zip(zip_file, files = list.files("Ophrix", recursive = TRUE, full.names = TRUE), flags = "-X -q")
setwd(old)

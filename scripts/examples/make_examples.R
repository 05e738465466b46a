# Writes the public example data sets of Private/Examples from the data of
# the Debian packages r-cran-ape and r-cran-phangorn. Run once from the
# repository root: Rscript scripts/examples/make_examples.R
suppressMessages({ library(ape); library(phangorn) })
out <- "Private/Examples"

write_zov <- function(file, title, descr, format, names, rows) {
  con <- file(file.path(out, file), "w")
  writeLines(c("#ZOVA", paste0("!Title ", title, ";"), paste0("!Description ", descr, ";"),
               paste0("!Format ", format, ";"), ""), con)
  for (i in seq_along(names)) writeLines(paste0("#", names[i], "  ", rows[i]), con)
  close(con)
}
seqs_of <- function(m) apply(m, 1, paste, collapse = "")

# woodmouse (ape): cytochrome b of 15 woodmice, protein-coding mitochondrial DNA.
data(woodmouse)
wm <- toupper(as.character(woodmouse))
write_zov("mtCDNA.zov", "Cytochrome b of 15 woodmice (Apodemus sylvaticus)",
          "ape data set woodmouse (Michaux et al. 2003), protein-coding mitochondrial DNA",
          sprintf("DataType=DNA DataFormat=Interleaved NSeqs=%d NSites=%d CodeTable=Vertebrate_Mitochondrial Indel=- Missing=? Identical=.",
                  nrow(wm), ncol(wm)),
          rownames(wm), sapply(seqs_of(wm), function(s) gsub("N", "?", s)))

# Laurasiatherian (phangorn): 47 placental mammals, non-coding DNA.
data(Laurasiatherian)
la <- toupper(as.character(Laurasiatherian))
write_zov("Laurasiatherian.zov", "Laurasiatherian mammals",
          "phangorn data set Laurasiatherian (Hasegawa et al.)",
          sprintf("DataType=DNA DataFormat=Interleaved NSeqs=%d NSites=%d Indel=- Missing=? Identical=.", nrow(la), ncol(la)),
          rownames(la), seqs_of(la))

# chloroplast (phangorn): 19 plants, amino-acid sequences of chloroplast genes.
data(chloroplast)
cp <- toupper(as.character(chloroplast))
cp[cp == "?"] <- "?"
write_zov("Chloroplast_Olvex.zov", "Chloroplast proteins of 19 plants",
          "phangorn data set chloroplast",
          sprintf("DataType=Protein DataFormat=Interleaved NSeqs=%d NSites=%d Indel=- Missing=? Identical=.", nrow(cp), ncol(cp)),
          gsub("[^A-Za-z0-9_]", "_", rownames(cp)), seqs_of(cp))

# bird.orders (ape): the tree of 23 bird orders (Sibley and Ahlquist 1990).
data(bird.orders)
write.tree(bird.orders, file.path(out, "NewickTree.nwk"))

#!/usr/bin/python3
"""Makes and checks Private/Clustal/ClustalMatrices.txt, the weight matrices
of the program's ClustalW aligner, from clustalw 2.1's published tables.

  scripts/clustal_matrices.py MATRICES_H          rewrite the file
  scripts/clustal_matrices.py MATRICES_H --check  exit 1 when the file differs

Source: the weight-matrix tables of clustalw 2.1 (Thompson, Higgins & Gibson
1994; Larkin et al. 2007), file src/substitutionMatrix/matrices.h of Debian's
source package clustalw 2.1+lgpl-7. Only those data tables are taken: in a
scratch folder outside the repository, with a deb-src line for the Debian
archive in the apt sources,

  apt-get source --download-only clustalw
  tar xzf clustalw_2.1+lgpl.orig.tar.gz clustalw-2.1/src/substitutionMatrix/matrices.h

The tables there are packed lower triangles, row by row, in the amino-acid
order "ABCDEFGHIKLMNPQRSTVWXYZ" or the nucleotide order "ABCDGHKMNRSTUVWXY";
tables inside comments are not used. Their values are copied as they stand
(BLOSUM and PAM in whole units, Gonnet in tenths, the DNA tables times 10).
"""
import os
import re
import sys

AA = "ABCDEFGHIKLMNPQRSTVWXYZ"
NT = "ABCDGHKMNRSTUVWXY"
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Private", "Clustal", "ClustalMatrices.txt")
# Our name, the table's name in the source, its residue order.
WANTED = [("BLOSUM30MT", "blosum30mt", AA), ("BLOSUM40MT", "blosum40mt", AA), ("BLOSUM45MT", "blosum45mt", AA),
          ("BLOSUM62MT2", "blosum62mt2", AA), ("BLOSUM80MT", "blosum80mt", AA), ("PAM20MT", "pam20mt", AA),
          ("PAM60MT", "pam60mt", AA), ("PAM120MT", "pam120mt", AA), ("PAM350MT", "pam350mt", AA),
          ("GON80MT", "gon80mt", AA), ("GON120MT", "gon120mt", AA), ("GON160MT", "gon160mt", AA),
          ("GON250MT", "gon250mt", AA), ("GON350MT", "gon350mt", AA), ("IDMAT", "idmat", AA),
          ("SWGAPDNAMT", "swgapdnamt", NT), ("CLUSTALVDNAMT", "clustalvdnamt", NT)]


def read_tables(path):
    text = open(path).read()
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)  # tables left out by their authors
    out = {}
    for m in re.finditer(r"short\s+(\w+)\s*\[\s*\]\s*=\s*\{([^}]*)\}", text):
        out[m.group(1)] = [int(v) for v in m.group(2).replace(",", " ").split()]
    return out


def build(path):
    tables = read_tables(path)
    lines = ["# Weight matrices of the ClustalW aligner: name, residue order, then the",
             "# packed lower triangle row by row. Made by scripts/clustal_matrices.py",
             "# from clustalw 2.1's published tables; do not edit by hand."]
    for name, src, order in WANTED:
        vals = tables.get(src)
        n = len(order)
        if vals is None or len(vals) != n * (n + 1) // 2:
            sys.exit("%s: table %s missing or not %d values" % (path, src, n * (n + 1) // 2))
        lines.append("matrix %s %s" % (name, order))
        k = 0
        for i in range(n):
            lines.append(" ".join(str(v) for v in vals[k:k + i + 1]))
            k += i + 1
    return "\n".join(lines) + "\n"


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    if len(args) != 1:
        sys.exit(__doc__)
    text = build(args[0])
    if "--check" in sys.argv:
        same = os.path.exists(OUT) and open(OUT).read() == text
        print("matrices agree with their source" if same else "matrices differ from their source")
        return 0 if same else 1
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    open(OUT, "w").write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())

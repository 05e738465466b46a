#!/usr/bin/python3
"""Makes and checks Private/Clustal/ClustalMatrices.txt, the weight matrices
of the program's ClustalW aligner, from published data.

  scripts/clustal_matrices.py          rewrite the file
  scripts/clustal_matrices.py --check  exit 1 when the file differs

Sources (Debian packages; `apt-get install emboss-data python3-biopython
python3-numpy`):
  BLOSUM 30, 40, 45, 62, 80   Henikoff & Henikoff (1992) PNAS 89:10915, as
                              distributed with EMBOSS (EBLOSUMnn).
  PAM 20, 60, 120, 350        Dayhoff, Schwartz & Orcutt (1978), made by the
                              "pam" program, as distributed with EMBOSS (EPAMnn).
  Gonnet 250                  Gonnet, Cohen & Benner (1992) Science 256:1443,
                              figure 2 (Biopython's GONNET1992), times 10.
  Gonnet 80, 120, 160, 350    derived here from Gonnet 250: the frequencies
                              that make the 250-PAM mutation matrix a
                              probability matrix, its 250th root raised to
                              the wanted distance, 10 log10 odds, times 10.
  IUB, ClustalW (1.6)         the DNA matrices as documented for ClustalW:
                              IUB scores every pair of compatible IUB codes
                              (N and X match all) 1.9, others 0; ClustalW
                              (1.6) scores identical A, C, G, T, U 1.0 (T and
                              U alike), every other pair 0. Stored times 10.
  Identity                    10 for identical letters, 0 otherwise.

Each matrix is a packed lower triangle, row by row, in the order written on
its line (amino acids "ABCDEFGHIKLMNPQRSTVWXYZ", nucleotides
"ABCDGHKMNRSTUVWXY"). B and Z of the Gonnet series are the rounded means of
N/D and Q/E; X scores 0 against everything there.
"""
import os
import sys

import numpy as np

AA = "ABCDEFGHIKLMNPQRSTVWXYZ"
NT = "ABCDGHKMNRSTUVWXY"
EMBOSS = "/usr/share/EMBOSS/data/"
GONNET = "/usr/lib/python3/dist-packages/Bio/Align/substitution_matrices/data/GONNET1992"
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Private", "Clustal", "ClustalMatrices.txt")


def read_square(path):
    cols, rows = None, {}
    for line in open(path):
        if line.startswith("#") or not line.strip():
            continue
        parts = line.split()
        if cols is None:
            cols = parts
            continue
        rows[parts[0]] = dict(zip(cols, (float(x) for x in parts[1:])))
    return rows


def packed(score, order):
    return [score(order[i], order[j]) for i in range(len(order)) for j in range(i + 1)]


def emboss(name):
    m = read_square(EMBOSS + name)
    return packed(lambda a, b: int(m[a][b]), AA)


def gonnet_series():
    g = read_square(GONNET)
    letters = sorted(g)
    s = np.array([[g[a][b] for b in letters] for a in letters])
    r = 10.0 ** (s / 10.0)
    f = np.linalg.solve(r, np.ones(len(letters)))
    m250 = r * f[None, :]
    d = np.sqrt(f)
    sym = (d[:, None] * m250) / d[None, :]
    w, v = np.linalg.eigh((sym + sym.T) / 2)
    out = {}
    for pam in (80, 120, 160, 250, 350):
        if pam == 250:
            sc = np.round(s * 10)
        else:
            mp = (v * np.clip(w, 1e-12, None) ** (pam / 250.0)) @ v.T
            mp = mp / d[:, None] * d[None, :]
            sc = np.round(100.0 * np.log10(mp / f[None, :]))
        idx = {a: k for k, a in enumerate(letters)}

        def score(a, b, sc=sc, idx=idx):
            def expand(x):
                return {"B": "ND", "Z": "QE"}.get(x, x)

            if a == "X" or b == "X":
                return 0
            vals = [sc[idx[x], idx[y]] for x in expand(a) for y in expand(b)]
            return int(np.round(np.mean(vals)))

        out["GON%dMT" % pam] = packed(score, AA)
    return out


IUPAC = {"A": "A", "C": "C", "G": "G", "T": "T", "U": "T", "R": "AG", "Y": "CT", "M": "AC", "K": "GT",
         "S": "CG", "W": "AT", "B": "CGT", "D": "AGT", "H": "ACT", "V": "ACG", "N": "ACGT", "X": "ACGT"}


def iub(a, b):
    return 10 if set(IUPAC[a]) & set(IUPAC[b]) else -9


def clustalv(a, b):
    plain = "ACGTU"
    return 10 if a in plain and b in plain and IUPAC[a] == IUPAC[b] else 0


def build():
    mats = [("BLOSUM30MT", AA, emboss("EBLOSUM30")), ("BLOSUM40MT", AA, emboss("EBLOSUM40")),
            ("BLOSUM45MT", AA, emboss("EBLOSUM45")), ("BLOSUM62MT2", AA, emboss("EBLOSUM62")),
            ("BLOSUM80MT", AA, emboss("EBLOSUM80")), ("PAM20MT", AA, emboss("EPAM20")),
            ("PAM60MT", AA, emboss("EPAM60")), ("PAM120MT", AA, emboss("EPAM120")),
            ("PAM350MT", AA, emboss("EPAM350"))]
    mats += [(k, AA, v) for k, v in sorted(gonnet_series().items())]
    mats.append(("IDMAT", AA, packed(lambda a, b: 10 if a == b else 0, AA)))
    mats.append(("SWGAPDNAMT", NT, packed(iub, NT)))
    mats.append(("CLUSTALVDNAMT", NT, packed(clustalv, NT)))
    lines = ["# Weight matrices of the ClustalW aligner: name, residue order, then the",
             "# packed lower triangle row by row. Made by scripts/clustal_matrices.py,",
             "# which names the publications; do not edit by hand."]
    for name, order, vals in mats:
        lines.append("matrix %s %s" % (name, order))
        k = 0
        for i in range(len(order)):
            lines.append(" ".join(str(v) for v in vals[k:k + i + 1]))
            k += i + 1
    return "\n".join(lines) + "\n"


def main():
    text = build()
    if "--check" in sys.argv:
        same = os.path.exists(OUT) and open(OUT).read() == text
        print("matrices agree with their sources" if same else "matrices differ from their sources")
        return 0 if same else 1
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    open(OUT, "w").write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())

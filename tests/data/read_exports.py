#!/usr/bin/python3
"""Reads an exported data file with a reader independent of ZOVA and prints
what it holds as JSON.

    read_exports.py KIND FILE

KIND is one of
    nexus, fasta, phylip, phylip-sequential   Biopython's AlignIO readers
    zova                                       the own sequence format, read
                                               here from its grammar
    zova-dist                                  the own distance format

Sequence kinds print {"names": [...], "seqs": [...]} in file order; zova adds
"labels" (the label characters of the sites, one string), "domains" (the
domain statements: name, gene, coding flag, codon start and the index of the
first site they stand before), "domain_ends" and the counts of its format
statement ("nseqs", "nsites", "datatype", "codetable"). zova-dist prints
{"names": [...], "matrix": [[...]]} with null for "?" and on the diagonal.
A missing Biopython ends the script with code 3 and a message naming it.
"""

import json
import re
import sys


def fail_import(module, package):
    sys.stderr.write("Python module %s is missing: install the Debian package %s\n" % (module, package))
    sys.exit(3)


def read_biopython(kind, path):
    try:
        from Bio import AlignIO
    except ImportError:
        fail_import("Bio", "python3-biopython")
    alignment = AlignIO.read(path, kind)
    return {"names": [r.id for r in alignment], "seqs": [str(r.seq) for r in alignment]}


def strip_comments(line):
    return re.sub(r"\[[^\]]*\]", "", line)


def statements(path):
    """Yields ("cmd", text) for each !command (joined over lines) and ("row", line) otherwise."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    if not lines or lines[0].strip().upper() != "#ZOVA":
        raise SystemExit("not an own-format file: first line %r" % (lines[0] if lines else ""))
    pending = None
    for raw in lines[1:]:
        if pending is not None:
            pending += " " + raw
            if ";" in raw:
                yield ("cmd", pending[: pending.index(";")])
                pending = None
            continue
        line = strip_comments(raw).strip()
        if line.startswith("!"):
            if ";" in line:
                yield ("cmd", line[: line.index(";")])
            else:
                pending = line
        elif line:
            yield ("row", line)


def key_values(text):
    return {k.lower(): v for k, v in re.findall(r"(\w+)=(\S+)", text)}


def read_zova(path):
    names, seqs, index = [], [], {}
    labels = ""
    domains, domain_ends = [], []
    fmt = {}
    current = None
    for kind, text in statements(path):
        if kind == "cmd":
            word = re.match(r"!(\w+)", text).group(1).lower()
            if word == "format":
                fmt = key_values(text)
            elif word == "label":
                labels += re.sub(r"\s", "", text[len("!label"):])
            elif word == "domain":
                kv = key_values("domain" + text[len("!domain"):])
                site = len(seqs[0]) if seqs else 0
                if kv.get("property", "").lower() == "domainend":
                    domain_ends.append({"name": kv["domain"], "site": site})
                else:
                    domains.append({"name": kv["domain"], "gene": kv.get("gene", ""),
                                    "coding": kv.get("property", "").lower() == "coding",
                                    "codonstart": int(kv.get("codonstart", "0")), "site": site})
            continue
        if text.startswith("#"):
            parts = text[1:].split(None, 1)
            current = parts[0]
            if current not in index:
                index[current] = len(names)
                names.append(current)
                seqs.append("")
            if len(parts) > 1:
                seqs[index[current]] += re.sub(r"\s", "", parts[1])
        else:
            seqs[index[current]] += re.sub(r"\s", "", text)
    identical = fmt.get("identical", ".")
    reference = seqs[0] if seqs else ""
    seqs = [s if i == 0 else "".join(reference[p] if c == identical else c for p, c in enumerate(s))
            for i, s in enumerate(seqs)]
    return {"names": names, "seqs": seqs, "labels": labels, "domains": domains, "domain_ends": domain_ends,
            "nseqs": int(fmt.get("nseqs", "-1")), "nsites": int(fmt.get("nsites", "-1")),
            "datatype": fmt.get("datatype", ""), "codetable": fmt.get("codetable", "")}


def read_zova_dist(path):
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    if lines[0].strip().upper() != "#ZOVA":
        raise SystemExit("not an own-format file")
    fmt = {}
    names = []
    matrix = None
    first, last = 0, -1
    for raw in lines[1:]:
        line = raw.strip()
        if line.startswith("!"):
            if line.lower().startswith("!format"):
                fmt = key_values(line.rstrip(";"))
            continue
        row_number = re.match(r"\[\s*(\d+)\]", line)
        body = strip_comments(line).strip()
        if body.startswith("#"):
            names.append(body[1:].strip())
            continue
        if line.startswith("[") and not row_number:
            columns = [int(v) for v in re.findall(r"\d+", line)]
            first = columns[0] - 1 if columns else 0
            last = columns[-1] - 1 if columns else -1
            continue
        if not row_number or not body:
            continue
        n = int(fmt["ntaxa"])
        if matrix is None:
            matrix = [[None] * n for _ in range(n)]
        row = int(row_number.group(1)) - 1
        values = body.split()
        lower = fmt.get("dataformat", "lowerleft").lower() == "lowerleft"
        columns = range(first, min(row, last + 1)) if lower else range(max(first, row + 1), last + 1)
        for col, text in zip(columns, values):
            value = None if text == "?" else float(text)
            matrix[row][col] = value
            matrix[col][row] = value
    return {"names": names, "matrix": matrix or [], "ntaxa": int(fmt.get("ntaxa", "-1")),
            "dataformat": fmt.get("dataformat", "")}


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    kind, path = sys.argv[1], sys.argv[2]
    if kind == "zova":
        result = read_zova(path)
    elif kind == "zova-dist":
        result = read_zova_dist(path)
    else:
        result = read_biopython(kind, path)
    json.dump(result, sys.stdout)


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Sum-of-pairs (SP) and total-column (TC) scores of alignments against the
true alignment of a simulated set (bench/clustal_simulate.R).

  bench/clustal_score.py TRUE.fas TEST.fas [TEST.fas ...]

SP: the share of the true alignment's aligned residue pairs that the test
alignment aligns too. TC: the share of the true gap-free columns found whole.
"""
import sys


def read(path):
    names, rows = [], []
    for line in open(path):
        line = line.strip()
        if not line:
            continue
        if line.startswith(">"):
            names.append(line[1:].split()[0])
            rows.append("")
        else:
            rows[-1] += line.upper()
    return dict(zip(names, rows))


def residue_columns(rows, names):
    """For each row, the column of each of its residues."""
    out = []
    for n in names:
        out.append([c for c, ch in enumerate(rows[n]) if ch != "-"])
    return out


def main():
    truth = read(sys.argv[1])
    names = sorted(truth)
    true_cols = residue_columns(truth, names)
    length = len(truth[names[0]])
    # The true alignment column by column: (row, residue index) pairs.
    by_col = [[] for _ in range(length)]
    for r, cols in enumerate(true_cols):
        for k, c in enumerate(cols):
            by_col[c].append((r, k))
    total = sum(len(x) * (len(x) - 1) // 2 for x in by_col)
    full = [x for x in by_col if len(x) == len(names)]
    for path in sys.argv[2:]:
        test = read(path)
        test_cols = residue_columns(test, names)
        agree = 0
        whole = 0
        for x in by_col:
            groups = {}
            for r, k in x:
                groups[test_cols[r][k]] = groups.get(test_cols[r][k], 0) + 1
            agree += sum(v * (v - 1) // 2 for v in groups.values())
            if len(x) == len(names) and len(groups) == 1:
                whole += 1
        print("%s SP %.4f TC %.4f" % (path, agree / max(1, total), whole / max(1, len(full))))


if __name__ == "__main__":
    main()

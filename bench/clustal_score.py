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


def columns(rows):
    names = sorted(rows)
    pos = {n: 0 for n in names}
    out = []
    for c in range(len(next(iter(rows.values())))):
        col = []
        for n in names:
            if rows[n][c] == "-":
                col.append(None)
            else:
                col.append(pos[n])
                pos[n] += 1
        out.append(tuple(col))
    return out


def pairs(cols):
    out = set()
    for col in cols:
        filled = [(k, p) for k, p in enumerate(col) if p is not None]
        for a in range(len(filled)):
            for b in range(a + 1, len(filled)):
                out.add((filled[a], filled[b]))
    return out


def main():
    truth = columns(read(sys.argv[1]))
    true_pairs = pairs(truth)
    full = [c for c in truth if None not in c]
    for path in sys.argv[2:]:
        cols = columns(read(path))
        sp = len(true_pairs & pairs(cols)) / len(true_pairs)
        have = set(cols)
        tc = sum(1 for c in full if c in have) / max(1, len(full))
        print("%s SP %.4f TC %.4f" % (path, sp, tc))


if __name__ == "__main__":
    main()

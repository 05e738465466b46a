#!/usr/bin/env python3
"""Binomial replicates of tumour read counts.

usage: BinomialReplicatesWrapper.py PROFILE_FILE RESULTS_FILE NUM_REPLICATES

PROFILE_FILE is a read-count table in the default format (a header of
"name:ref name:alt" column pairs, then one row of reference and alternative
counts per SNV). For every replicate, every SNV of every sample keeps its
total read count n and draws its alternative count from Binomial(n, p), p the
observed share of alternative reads. RESULTS_FILE receives, per replicate, a
line "# replicate K" followed by the table in the same format. Progress lines
go to standard output; errors to standard error with exit code 1.
"""
import sys

import numpy as np


def read_profile(path):
    with open(path) as f:
        tokens = f.read().split()
        f.seek(0)
        header = f.readline().split()
    if not header or len(header) % 2:
        raise ValueError("the header must hold name:ref name:alt column pairs")
    values = tokens[len(header):]
    if len(values) % len(header):
        raise ValueError("the table ends inside a row")
    counts = np.array([int(v) for v in values], dtype=np.int64).reshape(-1, len(header))
    return header, counts


def main(argv):
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 1
    profile, results, reps = argv[1], argv[2], int(argv[3])
    if reps < 0:
        raise ValueError("the number of replicates must not be negative")
    header, counts = read_profile(profile)
    ref, alt = counts[:, 0::2], counts[:, 1::2]
    total = ref + alt
    share = np.divide(alt, total, out=np.zeros(alt.shape), where=total > 0)
    rng = np.random.default_rng()
    with open(results, "w") as out:
        for k in range(1, reps + 1):
            drawn = rng.binomial(total, share)
            table = np.empty_like(counts)
            table[:, 0::2] = total - drawn
            table[:, 1::2] = drawn
            out.write(f"# replicate {k}\n" + "\t".join(header) + "\n")
            for row in table:
                out.write("\t".join(str(v) for v in row) + "\n")
            print(f"replicate {k} of {reps}", flush=True)
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except Exception as e:  # reported to the link, which shows it
        sys.stderr.write(f"BinomialReplicatesWrapper.py: {e}\n")
        sys.exit(1)

#!/usr/bin/env python3
"""Finds a small cut of a FASTA set whose clustalw 2.1 alignment changes
between two option lists: a fixture that pins the arithmetic the two lists
part on (a penalty or weight that clustalw rounds one way, and a value just
beside it that rounds the other).

  bench/clustal_cut_search.py SET.fas --type DNA --a "-PWGAPOPEN=12.33"
      --b "-PWGAPOPEN=12.3299" [--rows 4-8] [--seed 1] [--tries 400]
      [--codes NM --rate 0.05] [--stage final|pairwise|profile] [--out CUT.fas]

Each try takes ROWS rows of the set at random (whole rows, in the set's
order), with --codes also puts those letters (ambiguity codes) in place of
about RATE of its letters, and runs clustalw with each list; the first cut
whose rows differ is written to --out (or printed). --stage pairwise asks
instead for a cut whose pairwise stage parts (a pair's "Aligned. Score" in
clustalw's log, or its guide tree file); --stage profile for one whose
profile stage parts alone (both lists given the guide tree clustalw made
under the first, so the pairwise stage takes no part). Needs clustalw (Debian); tests never run it."""

import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile


def read_fasta(path):
    rows, name = [], None
    with open(path) as f:
        for line in f:
            line = line.strip()
            if line.startswith(">"):
                name = line[1:]
                rows.append([name, ""])
            elif name is not None:
                rows[-1][1] += line
    return rows


def align(rows, kind, options, folder, stage="final", tree=""):
    """What the stage compares: the alignment, or (pairwise) the log's pair
    scores with the guide tree file."""
    infile = os.path.join(folder, "in.fas")
    with open(infile, "w") as f:
        for name, seq in rows:
            f.write(">%s\n%s\n" % (name, seq.replace("-", "")))
    out = os.path.join(folder, "out.fas")
    extra = ["-USETREE=" + tree] if tree else []
    p = subprocess.run(["clustalw", "-INFILE=" + infile, "-TYPE=" + kind, "-OUTPUT=FASTA", "-OUTORDER=INPUT",
                        "-OUTFILE=" + out] + options.split() + extra, cwd=folder, capture_output=True, text=True,
                       check=True)
    if stage == "pairwise":
        with open(os.path.join(folder, "in.dnd")) as f:
            return "\n".join(re.findall(r"Sequences \(\d+:\d+\) Aligned\. Score:\s*-?\d+", p.stdout)) + f.read()
    with open(out) as f:
        return f.read()


def parts(rows, args, folder):
    if args.stage != "profile":
        return align(rows, args.type, args.a, folder, args.stage) != align(rows, args.type, args.b, folder, args.stage)
    align(rows, args.type, args.a, folder)
    tree = os.path.join(folder, "given.dnd")
    shutil.copy(os.path.join(folder, "in.dnd"), tree)
    return align(rows, args.type, args.a, folder, tree=tree) != align(rows, args.type, args.b, folder, tree=tree)


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("set")
    p.add_argument("--type", default="DNA")
    p.add_argument("--a", required=True)
    p.add_argument("--b", required=True)
    p.add_argument("--rows", default="4-8")
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--tries", type=int, default=400)
    p.add_argument("--codes", default="")
    p.add_argument("--rate", type=float, default=0.05)
    p.add_argument("--stage", choices=["final", "pairwise", "profile"], default="final")
    p.add_argument("--out")
    args = p.parse_args()
    lo, hi = (int(x) for x in args.rows.split("-"))
    rows = read_fasta(args.set)
    rng = random.Random(args.seed)
    with tempfile.TemporaryDirectory() as folder:
        for t in range(args.tries):
            picked = sorted(rng.sample(range(len(rows)), rng.randint(lo, hi)))
            cut = [rows[i] for i in picked]
            if args.codes:
                cut = [[n, "".join(rng.choice(args.codes) if c != "-" and rng.random() < args.rate else c
                                   for c in seq)] for n, seq in cut]
            if parts(cut, args, folder):
                text = "".join(">%s\n%s\n" % (n, s.replace("-", "")) for n, s in cut)
                if args.out:
                    with open(args.out, "w") as f:
                        f.write(text)
                else:
                    sys.stdout.write(text)
                print("try %d: rows %s" % (t, " ".join(n for n, _ in cut)), file=sys.stderr)
                return 0
    print("no cut of %d tries parts the two" % args.tries, file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())

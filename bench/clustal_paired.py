#!/usr/bin/env python3
"""Times our ClustalW (bench/clustal_cli, one thread) against Debian's
clustalw 2.1 and against an earlier build of clustal_cli, in paired runs on
one pinned core, and prints each figure with its median and spread.

  bench/clustal_paired.py --old OLD/bench/clustal_cli [--new build/bench/clustal_cli]
      [--core 14] [--runs 7] [--lanes 8] [SET ...]

SET names a file of bench/data/clustal/ (protein_40 protein_100 protein_250
dna_40 dna_100 by default). First every program aligns every set once and
the rows are compared (ours against clustalw's and against the old build's,
row by row); then each run times the three programs one after another on
the same core, the order turning round from run to run (clustalw, ours,
old; then old, ours, clustalw), so that a change of load falls on all
three. Wall seconds; "x" columns are the median and the range of the ratios
within each run (clustalw over ours, old over ours). --lanes 8 forces the
AVX2 passes (8 lanes) on a processor with AVX-512; 0 takes what the
processor has.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "bench", "data", "clustal")


def rows(path):
    out, cur = [], None
    with open(path) as f:
        for line in f:
            line = line.strip()
            if line.startswith(">"):
                cur = []
                out.append(cur)
            elif cur is not None:
                cur.append(line.upper())
    return ["".join(r) for r in out]


def seq_type(name):
    return "DNA" if name.startswith("dna") else "PROTEIN"


def commands(args, name, work):
    # clustalw writes its guide tree beside the input: a copy in the work folder.
    src = os.path.join(work, name + ".fas")
    shutil.copy(os.path.join(DATA, name + ".fas"), src)
    kind = seq_type(name)
    pin = ["taskset", "-c", str(args.core)]
    ours = lambda cli, out: pin + [cli, src, os.path.join(work, out), "-TYPE=" + kind, "-THREADS=1",
                                   "-LANES=%d" % args.lanes]
    return {
        "clustalw": pin + ["clustalw", "-INFILE=" + src, "-TYPE=" + kind, "-OUTPUT=FASTA", "-OUTORDER=INPUT",
                           "-OUTFILE=" + os.path.join(work, "clustalw.fas")],
        "ours": ours(args.new, "ours.fas"),
        "old": ours(args.old, "old.fas"),
    }


def timed(cmd):
    start = time.perf_counter()
    subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def spread(values, digits=3):
    return "%.*f-%.*f" % (digits, min(values), digits, max(values))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("sets", nargs="*", default=["protein_40", "protein_100", "protein_250", "dna_40", "dna_100"])
    ap.add_argument("--new", default=os.path.join(ROOT, "build", "bench", "clustal_cli"))
    ap.add_argument("--old", required=True)
    ap.add_argument("--core", type=int, default=14)
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("--lanes", type=int, default=8)
    args = ap.parse_args()
    print("load average at start: %s; core %d; %d runs; lanes %d" %
          (" ".join(open("/proc/loadavg").read().split()[:3]), args.core, args.runs, args.lanes))
    header = "| set | clustalw 2.1 s | ours s | old s | x clustalw/ours | x old/ours | rows |"
    print(header)
    print("|" + "---|" * (header.count("|") - 1))
    failed = False
    for name in args.sets:
        with tempfile.TemporaryDirectory() as work:
            cmd = commands(args, name, work)
            for prog in ("clustalw", "ours", "old"):
                timed(cmd[prog])
            ref = rows(os.path.join(work, "clustalw.fas"))
            same = rows(os.path.join(work, "ours.fas")) == ref and rows(os.path.join(work, "old.fas")) == ref
            failed = failed or not same
            times = {p: [] for p in cmd}
            for run in range(args.runs):
                order = ("clustalw", "ours", "old") if run % 2 == 0 else ("old", "ours", "clustalw")
                for prog in order:
                    times[prog].append(timed(cmd[prog]))
            peer = [c / o for c, o in zip(times["clustalw"], times["ours"])]
            old = [c / o for c, o in zip(times["old"], times["ours"])]
            med = {p: statistics.median(t) for p, t in times.items()}
            print("| %s | %.3f (%s) | %.3f (%s) | %.3f (%s) | %.2f (%s) | %.2f (%s) | %s |" %
                  (name, med["clustalw"], spread(times["clustalw"]), med["ours"], spread(times["ours"]), med["old"],
                   spread(times["old"]), statistics.median(peer), spread(peer, 2), statistics.median(old), spread(old, 2),
                   "identical" if same else "DIFFER"), flush=True)
    print("load average at end: %s" % " ".join(open("/proc/loadavg").read().split()[:3]))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

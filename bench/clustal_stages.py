#!/usr/bin/env python3
"""Where the one-core time of an alignment goes: ours (bench/clustal_cli,
one thread) and Debian's clustalw 2.1 on the same set, pinned to one core.

  bench/clustal_stages.py [--cli build/bench/clustal_cli] [--core 14]
      [--lanes 8] [SET ...]

Ours is sampled by `perf record --call-graph dwarf` and each sample goes to
the stage of the outermost engine function on its stack: the pairwise stage
(PairAlign), the guide tree (MakeGuideTree, ReadAndRootTree, CalcSeqWeights,
TreeDistancesToSimilarities), the profile stage (MAlign); anything else is
start-up and the rest (reading, writing, the process itself). clustalw's
binary has no symbols, so its stages are read from the times at which it
prints them (line-buffered through stdbuf): start-up until "Start of
Pairwise alignments", the pairwise stage until its last "Sequences (i:j)
Aligned", the guide tree until "Guide tree file created", the profile stage
until "Alignment Score", and the rest. Needs perf (linux-perf) and clustalw.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "bench", "data", "clustal")
STAGES = ("start-up and rest", "pairwise", "guide tree", "profile")
ENGINE = {
    "PairAlign": "pairwise",
    "MakeGuideTree": "guide tree",
    "ReadAndRootTree": "guide tree",
    "CalcSeqWeights": "guide tree",
    "TreeDistancesToSimilarities": "guide tree",
    "MAlign": "profile",
}

LEAVES = (
    (r"clustal_lanes::|TPairScratch|ClustalStripedHalfPass|Clustal(Forward|Reverse)Lanes|LaneSlots", "pairwise"),
    (r"TProfileDP|FillScores|CalcPrf|CalcGapCoeff|PrfAlign", "profile"),
)


def clustalw_stages(src, kind, core, work):
    cmd = ["taskset", "-c", str(core), "stdbuf", "-oL", "clustalw", "-INFILE=" + src, "-TYPE=" + kind,
           "-OUTPUT=FASTA", "-OUTORDER=INPUT"]
    start = time.perf_counter()
    marks = {}
    with subprocess.Popen(cmd, stdout=subprocess.PIPE, text=True, cwd=work) as p:
        for line in p.stdout:
            t = time.perf_counter() - start
            if line.startswith("Start of Pairwise"):
                marks.setdefault("pairwise", t)
            elif line.startswith("Sequences ("):
                marks["pairwise end"] = t
            elif line.startswith("Guide tree file created"):
                marks["tree end"] = t
            elif line.startswith("Alignment Score"):
                marks["profile end"] = t
    total = time.perf_counter() - start
    return total, {
        "start-up and rest": marks["pairwise"] + total - marks["profile end"],
        "pairwise": marks["pairwise end"] - marks["pairwise"],
        "guide tree": marks["tree end"] - marks["pairwise end"],
        "profile": marks["profile end"] - marks["tree end"],
    }


def our_stages(cli, src, kind, core, lanes, work):
    data = os.path.join(work, "perf.data")
    cmd = ["taskset", "-c", str(core), cli, src, os.path.join(work, "ours.fas"), "-TYPE=" + kind, "-THREADS=1",
           "-LANES=%d" % lanes]
    start = time.perf_counter()
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)
    total = time.perf_counter() - start
    subprocess.run(["perf", "record", "-q", "-F", "2000", "--call-graph", "dwarf,16384", "-o", data] + cmd,
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    script = subprocess.run(["perf", "script", "-i", data, "-F", "ip,sym"], check=True, capture_output=True,
                            text=True).stdout
    counts = dict.fromkeys(STAGES, 0)
    for sample in script.split("\n\n"):
        frames = [l for l in sample.splitlines() if l.strip()]
        if not frames:
            continue
        stage = None
        for frame in frames:  # leaf first: the last match is the outermost
            m = re.search(r"TClustalWEngine::(\w+)\b", frame)
            if m and m.group(1) in ENGINE:
                stage = ENGINE[m.group(1)]
        if stage is None:
            # A stack the unwinder lost (the vector passes realign theirs):
            # the stage of the function sampled.
            stage = "start-up and rest"
            for pattern, leaf in LEAVES:
                if re.search(pattern, frames[0]):
                    stage = leaf
                    break
        counts[stage] += 1
    samples = max(1, sum(counts.values()))
    return total, {s: total * counts[s] / samples for s in STAGES}


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("sets", nargs="*", default=["protein_40", "protein_100"])
    ap.add_argument("--cli", default=os.path.join(ROOT, "build", "bench", "clustal_cli"))
    ap.add_argument("--core", type=int, default=14)
    ap.add_argument("--lanes", type=int, default=8)
    args = ap.parse_args()
    print("load average: %s" % " ".join(open("/proc/loadavg").read().split()[:3]))
    print("| set | program | total s | " + " | ".join(STAGES) + " |")
    print("|---|---|---|" + "---|" * len(STAGES))
    for name in args.sets:
        kind = "DNA" if name.startswith("dna") else "PROTEIN"
        with tempfile.TemporaryDirectory() as work:
            src = os.path.join(work, name + ".fas")
            shutil.copy(os.path.join(DATA, name + ".fas"), src)
            for label, (total, parts) in (("clustalw 2.1", clustalw_stages(src, kind, args.core, work)),
                                          ("ours", our_stages(args.cli, src, kind, args.core, args.lanes, work))):
                cells = " | ".join("%.3f (%.0f %%)" % (parts[s], 100 * parts[s] / total) for s in STAGES)
                print("| %s | %s | %.3f | %s |" % (name, label, total, cells), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())

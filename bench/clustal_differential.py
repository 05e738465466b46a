#!/usr/bin/env python3
"""Differential runs of our ClustalW against Debian's clustalw 2.1.

From a seed, makes sets across a wide range (DNA and protein, 4-250
sequences, 100-1,500 sites, root-to-tip depths up to saturation, indels up
to 0.1 per site, duplicates, fragments, very unequal lengths, N and X), runs
clustalw and our engine (bench/clustal_cli) on each with the defaults and
with one setting drawn at random, and prints per run whether the two
alignments are identical row for row and, when not, the first stage that
differs:

  pairwise     a pair's "Aligned. Score"
  guide tree   a split of the unrooted tree, or a branch length that changes
               clustalw's alignment when it is given our tree
  root branch  clustalw given our rooted tree (-USETREE) aligns as we do and
               its own run took other groups
  child order  the same, with the same groups taken in another order
  profile k    clustalw given our rooted tree differs from us, first at its
               k-th profile step along the tree ("Group" log lines: the
               number of sequences, the score within one)
  divergent stage  every step along the tree alike; the sequences added
               last (clustalw logs no line for them) part
  profile stage    as profile k, where the steps cannot be paired up

  bench/clustal_differential.py --seed 7 --runs 40 [--jobs 6]
      [--cli build/bench/clustal_cli] [--keep DIR] [--only DESCRIPTION]

--keep DIR keeps each differing run's set and logs there. The last lines
give the table: runs, identical, and the differences by stage. Needs
clustalw (apt-get install clustalw); tests never run it.
"""

import argparse
import concurrent.futures
import math
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
AMINO = "ARNDCQEGHILKMFPSTWYV"
# WAG's equilibrium frequencies, in the order of AMINO.
AMINO_FREQ = [0.0867, 0.0440, 0.0391, 0.0570, 0.0193, 0.0367, 0.0581, 0.0833, 0.0244, 0.0485,
              0.0862, 0.0620, 0.0195, 0.0384, 0.0458, 0.0695, 0.0610, 0.0144, 0.0353, 0.0709]
DNA = "ACGT"


# ---------------------------------------------------------------- sets

def random_tree(rng, n):
    """A random rooted tree as (children, branch length) per node; leaves 0..n-1."""
    nodes = [[[], 0.0] for _ in range(n)]
    live = list(range(n))
    while len(live) > 1:
        a, b = rng.sample(live, 2)
        for x in live:
            nodes[x][1] += rng.expovariate(len(live))
        nodes.append([[a, b], 0.0])
        live.remove(a)
        live.remove(b)
        live.append(len(nodes) - 1)
    # Uneven rates across branches, so that the tree is not ultrametric.
    for node in nodes:
        node[1] *= rng.lognormvariate(0, 0.6)
    return nodes, live[0]


def scale_tree(nodes, root, depth):
    tips = []
    stack = [(root, 0.0)]
    while stack:
        x, d = stack.pop()
        if not nodes[x][0]:
            tips.append(d)
        for c in nodes[x][0]:
            stack.append((c, d + nodes[c][1]))
    mean = sum(tips) / len(tips)
    f = depth / mean if mean > 0 else 1.0
    for node in nodes:
        node[1] *= f


def draw_residue(rng, dna):
    if dna:
        return rng.choice(DNA)
    return rng.choices(AMINO, AMINO_FREQ)[0]


def evolve(rng, nodes, root, sites, dna, indel, alpha):
    """Sequences of the leaves: residues with gamma rates, F81-like changes,
    insertions and deletions of geometric length along every branch."""
    seq = [(draw_residue(rng, dna), rng.gammavariate(alpha, 1 / alpha)) for _ in range(sites)]
    out = {}
    stack = [(root, seq)]
    while stack:
        x, parent = stack.pop()
        b = nodes[x][1]
        s = []
        for ch, r in parent:
            if rng.random() < 1 - math.exp(-b * r * (4 / 3 if dna else 20 / 19)):
                ch = draw_residue(rng, dna)
            s.append((ch, r))
        events = poisson(rng, indel * b * max(len(s), 1))
        for _ in range(events):
            length = min(1 + int(math.log(1 - rng.random()) / math.log(0.65)), 12)
            pos = rng.randrange(len(s) + 1)
            if rng.random() < 0.5 and len(s) > length + 10:
                del s[pos:pos + length]
            else:
                s[pos:pos] = [(draw_residue(rng, dna), rng.gammavariate(alpha, 1 / alpha)) for _ in range(length)]
        if not nodes[x][0]:
            out[x] = "".join(c for c, _ in s)
        for c in nodes[x][0]:
            stack.append((c, s))
    return [out[i] for i in range(len(out))]


def poisson(rng, lam):
    if lam <= 0:
        return 0
    if lam > 50:
        return max(0, int(rng.gauss(lam, math.sqrt(lam))))
    k, p, l = 0, 1.0, math.exp(-lam)
    while True:
        p *= rng.random()
        if p < l:
            return k
        k += 1


def make_set(rng):
    """One set: its description and rows."""
    dna = rng.random() < 0.5
    size = rng.random()
    if size < 0.65:
        n = rng.randint(4, 30)
    elif size < 0.95:
        n = rng.randint(30, 80)
    else:
        n = rng.randint(80, 250)
    # Sites, kept so that one run of both programs stays within seconds.
    cap = max(100, min(1500, 25000 // n if n > 16 else 1500))
    sites = rng.randint(100, cap)
    depth = rng.choice([0.02, 0.05, 0.1, 0.2, 0.4, 0.7, 1.0, 1.5, 2.0, 3.0])
    indel = rng.choice([0.0, 0.005, 0.01, 0.02, 0.05, 0.1])
    alpha = rng.choice([0.3, 0.7, 1.5, 100.0])
    nodes, root = random_tree(rng, n)
    scale_tree(nodes, root, depth)
    rows = evolve(rng, nodes, root, sites, dna, indel, alpha)
    extras = []
    if rng.random() < 0.25 and n >= 5:  # duplicates of some rows
        for _ in range(rng.randint(1, max(1, n // 5))):
            i, j = rng.sample(range(n), 2)
            rows[j] = rows[i]
        extras.append("dups")
    if rng.random() < 0.2:  # fragments: a fifth of a row
        for _ in range(rng.randint(1, max(1, n // 6))):
            i = rng.randrange(n)
            k = max(10, len(rows[i]) // 5)
            start = rng.randrange(max(1, len(rows[i]) - k))
            rows[i] = rows[i][start:start + k]
        extras.append("frags")
    if rng.random() < 0.15:  # very unequal lengths: one row much longer
        i = rng.randrange(n)
        rows[i] = "".join(draw_residue(rng, dna) for _ in range(rng.randint(100, 600))) + rows[i] + \
            "".join(draw_residue(rng, dna) for _ in range(rng.randint(0, 400)))
        extras.append("long")
    if rng.random() < 0.2:  # ambiguity letters
        amb = "N" if dna else "X"
        for i in rng.sample(range(n), max(1, n // 4)):
            rows[i] = "".join(amb if rng.random() < 0.01 else c for c in rows[i])
        extras.append(amb)
    rows = [r if len(r) >= 5 else r + "".join(draw_residue(rng, dna) for _ in range(5)) for r in rows]
    desc = "%s n=%d sites=%d depth=%g indel=%g alpha=%g%s" % (
        "DNA" if dna else "protein", n, sites, depth, indel, alpha, " " + ",".join(extras) if extras else "")
    return desc, dna, rows


def draw_option(rng, dna):
    choices = ["-NOWEIGHTS", "-ENDGAPS", "gapdist", "gapopen", "gapext"]
    choices += ["-TRANSWEIGHT", "-DNAMATRIX=CLUSTALW"] if dna else ["-NOPGAP", "-NOHGAP", "matrix"]
    c = rng.choice(choices)
    if c == "gapdist":
        return "-GAPDIST=%d" % rng.randint(0, 12)
    if c == "gapopen":
        return "-GAPOPEN=%g" % rng.choice([1, 2, 5, 7.5, 12, 20, 30, 50])
    if c == "gapext":
        return "-GAPEXT=%g" % (rng.choice([0, 0.5, 1, 2, 3, 4, 8, 10]) if dna else
                               rng.choice([0, 0.05, 0.1, 0.5, 1, 2, 5]))
    if c == "-TRANSWEIGHT":
        return "-TRANSWEIGHT=%g" % rng.choice([0, 0.1, 0.25, 0.75, 1])
    if c == "matrix":
        return "-MATRIX=" + rng.choice(["PAM", "BLOSUM", "GONNET", "ID"])
    return c


# ---------------------------------------------------------------- runs

def read_fasta(path):
    rows, name = {}, None
    order = []
    with open(path) as f:
        for line in f:
            line = line.strip()
            if line.startswith(">"):
                name = line[1:].split()[0]
                rows[name] = ""
                order.append(name)
            elif name is not None:
                rows[name] += line.upper()
    return [rows[k] for k in order]


def steps_of(text):
    return re.findall(r"^(?:Group\s+\d+:\s+Sequences:\s*(\d+)\s+Score:\s*(-?\d+)|Sequence:\s*(\d+)\s+Score:\s*(-?\d+))",
                      text, re.M)


def step_key(m):
    return ("G", int(m[0]), int(m[1])) if m[0] else ("S", int(m[2]), int(m[3]))


def pair_scores(text):
    return {(int(a), int(b)): int(s) for a, b, s in
            re.findall(r"Sequences \((\d+):(\d+)\) Aligned\. Score:\s*(-?\d+)", text)}


def splits(newick, names):
    """Split (frozenset of leaf names on the side without the first name) -> summed length."""
    t = re.sub(r"\s", "", newick).rstrip(";")
    pos = 0
    out = {}
    first = names[0]
    everyone = frozenset(names)

    def add(side, length):
        key = side if first not in side else everyone - side
        if 0 < len(key) < len(everyone):
            out[key] = out.get(key, 0.0) + max(length, 0.0)

    def length():
        nonlocal pos
        if pos < len(t) and t[pos] == ":":
            m = re.match(r":(-?[0-9.eE+-]+)", t[pos:])
            pos += len(m.group(0))
            return float(m.group(1))
        return 0.0

    def node():
        nonlocal pos
        if t[pos] == "(":
            pos += 1
            side = frozenset()
            while True:
                child = node()
                add(child, length())
                side |= child
                if t[pos] == ",":
                    pos += 1
                    continue
                pos += 1
                return side
        m = re.match(r"[^:,()]+", t[pos:])
        pos += len(m.group(0))
        return frozenset([m.group(0)])

    node()
    return out


def run_clustalw(work, fas, dna, option, out, extra=()):
    args = ["clustalw", "-INFILE=" + fas, "-TYPE=" + ("DNA" if dna else "PROTEIN"), "-OUTPUT=FASTA",
            "-OUTORDER=INPUT", "-OUTFILE=" + out] + ([option] if option else []) + list(extra)
    p = subprocess.run(args, cwd=work, capture_output=True, text=True)
    return p.stdout


def run_ours(cli, work, fas, dna, option, out, log):
    args = [cli, fas, out, "-TYPE=" + ("DNA" if dna else "PROTEIN"), "-THREADS=1", "-LOG=" + log]
    if option:
        args.append(option)
    subprocess.run(args, cwd=work, check=True, capture_output=True)
    with open(os.path.join(work, log)) as f:
        return f.read()


def diagnose(cli, work, dna, option, names):
    """Runs both programs on set.fas; returns (identical, stage)."""
    cw_log = run_clustalw(work, "set.fas", dna, option, "cw.fas")
    ours_log = run_ours(cli, work, "set.fas", dna, option, "ours.fas", "ours.log")
    ours = read_fasta(os.path.join(work, "ours.fas"))
    theirs = read_fasta(os.path.join(work, "cw.fas"))
    if ours == theirs:
        return True, ""
    if pair_scores(cw_log) != pair_scores(ours_log):
        return False, "pairwise"
    with open(os.path.join(work, "set.dnd")) as f:
        cw_tree = splits(f.read(), names)
    ours_tree = splits(re.search(r"^TREE (.*)$", ours_log, re.M).group(1), names)
    tree_differs = cw_tree.keys() != ours_tree.keys() or any(abs(cw_tree[k] - ours_tree[k]) > 2e-5 for k in cw_tree)
    if tree_differs and cw_tree.keys() != ours_tree.keys():
        return False, "guide tree"
    with open(os.path.join(work, "ours.rooted.dnd"), "w") as f:
        f.write(re.search(r"^ROOTED (.*)$", ours_log, re.M).group(1) + "\n")
    given_log = run_clustalw(work, "set.fas", dna, option, "given.fas", ["-USETREE=ours.rooted.dnd"])
    given = read_fasta(os.path.join(work, "given.fas"))
    # A branch length that parts but leaves clustalw's own alignment when it
    # is given our tree does not matter; the difference lies further on.
    if tree_differs and given != theirs:
        return False, "guide tree"
    if given == ours:
        own = sorted(step_key(m) for m in steps_of(cw_log))
        took = sorted(step_key(m) for m in steps_of(given_log))
        return False, "child order" if own == took else "root branch"
    # clustalw logs the steps along the tree only, a step with one side
    # still empty as "Delayed" (ours as score 0); scores may part by one in
    # the last digit (its sum is rounded otherwise).
    a = [step_key(m) for m in steps_of(given_log) if m[0]]
    b = [step_key(m) for m in steps_of(ours_log) if m[0] and int(m[1]) != 0]
    for k, (x, y) in enumerate(zip(a, b)):
        if x[1] != y[1] or abs(x[2] - y[2]) > 1:
            return False, "profile %d of %d" % (k + 1, len(a))
    return False, "divergent stage" if len(a) == len(b) else "profile stage"


def one_run(job):
    index, seed, cli, keep, only = job
    rng = random.Random("%d/%d" % (seed, index // 2))
    desc, dna, rows = make_set(rng)
    option = ""
    if index % 2 == 1:
        option = draw_option(random.Random("%d/%d/option" % (seed, index // 2)), dna)
    if only and only not in desc + " " + option:
        return None
    work = tempfile.mkdtemp(prefix="clustal_diff_")
    try:
        names = ["s%d" % (i + 1) for i in range(len(rows))]
        with open(os.path.join(work, "set.fas"), "w") as f:
            for name, row in zip(names, rows):
                f.write(">%s\n%s\n" % (name, row))
        with open(os.path.join(work, "run.txt"), "w") as f:
            f.write("%s\n%s\n%s\n" % ("DNA" if dna else "PROTEIN", option, desc))
        same, stage = diagnose(cli, work, dna, option, names)
        if not same and keep:
            dest = os.path.join(keep, "run%04d" % index)
            shutil.rmtree(dest, ignore_errors=True)
            shutil.copytree(work, dest)
        return index, desc, option or "(defaults)", same, stage
    finally:
        shutil.rmtree(work, ignore_errors=True)


def rerun(a):
    for run in sorted(os.listdir(a.rerun)):
        work = os.path.join(a.rerun, run)
        with open(os.path.join(work, "run.txt")) as f:
            kind, option, desc = (f.read().split("\n") + ["", ""])[:3]
        names = ["s%d" % (i + 1) for i in range(len(read_fasta(os.path.join(work, "set.fas"))))]
        same, stage = diagnose(a.cli, work, kind == "DNA", option, names)
        print("%s  %-9s  %-62s %-20s %s" % (run, "identical" if same else "DIFFERS", desc, option or "(defaults)",
                                           stage), flush=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--seed", type=int, required=True)
    ap.add_argument("--runs", type=int, default=40)
    ap.add_argument("--first", type=int, default=0, help="index of the first run")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--cli", default=os.path.join(ROOT, "build", "bench", "clustal_cli"))
    ap.add_argument("--keep", default="")
    ap.add_argument("--only", default="", help="only runs whose description holds this text")
    ap.add_argument("--rerun", default="", help="diagnose again the runs kept in this folder")
    a = ap.parse_args()
    if a.rerun:
        rerun(a)
        return
    if shutil.which("clustalw") is None:
        sys.exit("clustalw not found (apt-get install clustalw)")
    if a.keep:
        os.makedirs(a.keep, exist_ok=True)
    jobs = [(i, a.seed, a.cli, a.keep, a.only) for i in range(a.first, a.first + a.runs)]
    results = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=min(a.jobs, 6)) as pool:
        for r in pool.map(one_run, jobs):
            if r is None:
                continue
            results.append(r)
            index, desc, option, same, stage = r
            print("%4d  %-9s  %-62s %-20s %s" % (index, "identical" if same else "DIFFERS", desc, option, stage),
                  flush=True)
    same = sum(1 for r in results if r[3])
    print("\nseed %d: %d runs, %d identical (%.1f %%)" % (a.seed, len(results), same,
                                                        100.0 * same / max(1, len(results))))
    stages = {}
    for r in results:
        if not r[3]:
            key = r[4].split(" of ")[0] if not r[4].startswith("profile") else "profile stage"
            stages[key] = stages.get(key, 0) + 1
    for k, v in sorted(stages.items()):
        print("  %-14s %d" % (k, v))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Which edge clustalw 2.1 roots its guide tree on, tested on random sets.

For each set (small, so that every edge can be tried): clustalw aligns it
with its defaults and writes its unrooted guide tree; then, for every
candidate edge of that tree, the tree rooted on that edge (at the point that
balances the mean leaf depths of the two sides, both child orders at the new
root) goes back to clustalw with -USETREE. The edges whose run gives
clustalw's own alignment and its own profile steps (sizes and scores of the
"Group" lines) are the roots clustalw may have taken. Each rule below picks
one edge from the tree alone; the table says on how many of the sets that
tell candidates apart its pick is among them.

A candidate edge is one on which the mean leaf depths of its two sides can
be balanced: diff, the mean depth of the leaves on the far side (measured
from the node below the edge) less the mean depth of the leaves below it,
is 0 or lies between 0 and twice the edge. The tree is taken as clustalw
reads its file back: the top node keeps the first cluster and holds the
other two under an inner node of no length; node order is pre-order.

The rule our engine follows is "nearest reach": every leaf is measured up
to where it meets the path from the candidate node to the top (the node
itself for the leaves below it); the candidate whose largest such reach is
smallest wins, the first in node order on a tie.

  bench/clustal_root_rule.py --seed 3 --sets 400 [--jobs 6]

Needs clustalw (apt-get install clustalw).
"""

import argparse
import concurrent.futures
import os
import random
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import clustal_differential as diff_runs  # noqa: E402


def parse(text):
    """Newick -> nested lists [[child, length], ...]; a leaf is its name."""
    t = "".join(text.split()).rstrip(";")
    pos = 0

    def node():
        nonlocal pos
        if t[pos] == "(":
            pos += 1
            kids = []
            while True:
                c = node()
                length = 0.0
                if t[pos] == ":":
                    e = pos + 1
                    while t[e] not in ",)":
                        e += 1
                    length = float(t[pos + 1:e])
                    pos = e
                kids.append([c, length])
                if t[pos] == ",":
                    pos += 1
                    continue
                pos += 1
                return kids
        e = pos
        while t[e] not in ":,)":
            e += 1
        name = t[pos:e]
        pos = e
        return name

    return node()


def write(n):
    if isinstance(n, str):
        return n
    return "(" + ",".join("%s:%.5f" % (write(c), l) for c, l in n) + ")"


class Tree:
    """The unrooted tree as clustalw reads it back: the top node keeps the
    first cluster and holds the other two under an inner node of no length."""

    def __init__(self, u):
        if len(u) == 3:
            u = [u[0], [[u[1], u[2]], 0.0]]
        self.par, self.dist, self.kids, self.name = [], [], [], []
        self._build(u, -1, 0.0)
        self.n = len(self.par)
        self.leaves = [k for k in range(self.n) if self.name[k]]
        self.depth = [0.0] * self.n
        for k in range(1, self.n):  # parents come first
            self.depth[k] = self.depth[self.par[k]] + self.dist[k]

    def _build(self, n, par, dist):
        k = len(self.par)
        self.par.append(par)
        self.dist.append(dist)
        self.kids.append([])
        self.name.append(n if isinstance(n, str) else None)
        if not isinstance(n, str):
            for c, l in n:
                self.kids[k].append(self._build(c, k, l))
        return k

    def below(self, p):
        out, st = [], [p]
        while st:
            x = st.pop()
            if self.name[x]:
                out.append(x)
            st += self.kids[x]
        return out

    def distance(self, a, b):
        up = {}
        x, acc = a, 0.0
        while x >= 0:
            up[x] = acc
            acc += self.dist[x]
            x = self.par[x]
        x, acc = b, 0.0
        while x not in up:
            acc += self.dist[x]
            x = self.par[x]
        return acc + up[x]

    def candidates(self):
        """(node, diff, facts) of every candidate edge, in node order (pre-order of the file)."""
        out = []
        for p in range(1, self.n):
            b = self.below(p)
            f = [l for l in self.leaves if l not in b]
            d = sum(self.distance(l, p) for l in f) / len(f) - sum(self.distance(l, p) for l in b) / len(b)
            if not (d == 0 or (d > 0 and d < 2 * self.dist[p])):
                continue
            anc = set()
            x = self.par[p]
            while x >= 0:
                anc.add(x)
                x = self.par[x]
            reach = max(self.distance(l, p) for l in b)
            for l in f:
                x = l
                while x not in anc:
                    x = self.par[x]
                reach = max(reach, self.depth[l] - self.depth[x])
            facts = {
                "reach": reach,
                "farthest": max(max(self.distance(l, p) for l in b) + d / 2,
                                max(self.distance(l, p) for l in f) - d / 2),
                "deepest": max(self.depth[l] for l in b),
                "maxbelow": max(self.distance(l, p) for l in b),
                "diff": d,
            }
            out.append((p, d, facts))
        return out

    def rooted(self, p, d, flip):
        """The tree rooted diff / 2 above node p (clamped to the edge), as Newick."""
        adj = {k: [] for k in range(self.n)}
        for k in range(1, self.n):
            adj[k].append((self.par[k], self.dist[k]))
            adj[self.par[k]].append((k, self.dist[k]))

        def sub(x, frm):
            if self.name[x]:
                return self.name[x]
            return [[sub(y, x), l] for y, l in sorted(adj[x], key=lambda e: e[0]) if y != frm]

        x = min(max(d / 2, 0.0), self.dist[p])
        sides = [[sub(p, self.par[p]), x], [sub(self.par[p], p), self.dist[p] - x]]
        if flip:
            sides.reverse()
        return write(sides) + ";"


RULES = {
    # Ours: the smallest largest reach of a leaf to the path up to the top.
    "nearest reach": lambda c: min(c, key=lambda e: e[2]["reach"]),
    # The leaf deepest from the top of the tree as read; the lowest candidate above it.
    "deepest leaf from the top": lambda c: min(c, key=lambda e: (-e[2]["deepest"], e[2]["maxbelow"])),
    # The root point nearest its farthest leaf; the first in node order on a tie.
    "nearest farthest leaf": lambda c: min(c, key=lambda e: e[2]["farthest"]),
    "first candidate": lambda c: c[0],
    "last candidate": lambda c: c[-1],
}


def one_set(job):
    index, seed = job
    rng = random.Random("root/%d/%d" % (seed, index))
    for _ in range(20):
        desc, dna, rows = diff_runs.make_set(rng)
        rows = rows[:rng.randint(5, 10)]
        if len(rows) >= 5:
            break
    work = tempfile.mkdtemp(prefix="clustal_root_")
    try:
        with open(os.path.join(work, "set.fas"), "w") as f:
            for i, row in enumerate(rows):
                f.write(">s%d\n%s\n" % (i + 1, row[:400]))
        log = diff_runs.run_clustalw(work, "set.fas", dna, "", "cw.fas")
        own = diff_runs.read_fasta(os.path.join(work, "cw.fas"))
        own_steps = sorted(diff_runs.steps_of(log))
        with open(os.path.join(work, "set.dnd")) as f:
            tree = Tree(parse(f.read()))
        cands = tree.candidates()
        hits = set()
        for p, d, _ in (cands if len(cands) > 1 else []):
            for flip in (False, True):
                with open(os.path.join(work, "r.dnd"), "w") as f:
                    f.write(tree.rooted(p, d, flip) + "\n")
                log = diff_runs.run_clustalw(work, "set.fas", dna, "", "r.fas", ["-USETREE=r.dnd"])
                if (diff_runs.read_fasta(os.path.join(work, "r.fas")) == own and
                        sorted(diff_runs.steps_of(log)) == own_steps):
                    hits.add(p)
        picks = {name: rule(cands)[0] for name, rule in RULES.items()} if cands else {}
        return index, len(cands), hits, picks
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--seed", type=int, required=True)
    ap.add_argument("--sets", type=int, default=60)
    ap.add_argument("--jobs", type=int, default=4)
    a = ap.parse_args()
    if shutil.which("clustalw") is None:
        sys.exit("clustalw not found (apt-get install clustalw)")
    told = {name: 0 for name in RULES}
    informative = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=min(a.jobs, 6)) as pool:
        for index, ncand, hits, picks in pool.map(one_set, [(i, a.seed) for i in range(a.sets)]):
            # A set tells only when some candidates are ruled out and one is left.
            telling = hits and ncand > len(hits)
            informative += 1 if telling else 0
            for name, pick in picks.items():
                told[name] += 1 if telling and pick in hits else 0
            print("set %3d: %d candidates, clustalw's alignment from %s; picks %s" % (
                index, ncand, sorted(hits) or "none", picks), flush=True)
    print("\n%d of %d sets tell the candidates apart" % (informative, a.sets))
    for name in RULES:
        print("  %-28s %d of %d" % (name, told[name], informative))


if __name__ == "__main__":
    main()

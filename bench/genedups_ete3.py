#!/usr/bin/python3
"""The peer of genedups_bench: ete3's brute force over every rooting of a
random 2,000-gene tree over 40 species (species overlap), timed once.
Needs python3-ete3."""
import random, sys, time
from ete3 import PhyloTree

sys.setrecursionlimit(100000)
rng = random.Random(5)
nodes = ["sp%d_%d" % (rng.randrange(40), k) for k in range(2000)]
while len(nodes) > 1:
    a, b = rng.sample(range(len(nodes)), 2)
    joined = "(%s,%s)" % (nodes[a], nodes[b])
    nodes = [n for k, n in enumerate(nodes) if k not in (a, b)] + [joined]
newick = nodes[0] + ";"
limit = int(sys.argv[1]) if len(sys.argv) > 1 else 50
t = PhyloTree(newick, sp_naming_function=lambda n: n.split("_")[0])
targets = [n for n in t.traverse() if not n.is_leaf() and not n.is_root()][:limit]
start = time.time()
best = None
for node in targets:
    t.set_outgroup(node)
    d = sum(1 for e in t.get_descendant_evol_events() if e.etype == "D")
    best = d if best is None else min(best, d)
per = (time.time() - start) / len(targets)
print("ete3: %d rootings in %.1f s, %.3f s each; every rooting (%d) would take %.0f s"
      % (len(targets), time.time() - start, per, 1998, per * 1998))

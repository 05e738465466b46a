#!/usr/bin/env python3
"""Differential runs of our ClustalW against Debian's clustalw 2.1.

From a seed, makes sets across a wide range and runs clustalw and our
engine (bench/clustal_cli) on each, once with the defaults and once with
one to three settings drawn from every setting the set-up dialog and the
options grid offer, and prints per run whether the two alignments are
identical row for row and, when not, the first stage that differs:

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
  names        the rows part only under the set's own names (diagnosed again
               with the names s1..sN, which then agree)
  timeout / clustalw failed / ours failed   a program ran past --timeout or
               ended without an alignment

The sets: DNA (general time-reversible changes with unequal base
frequencies) and protein (LG's empirical rates and frequencies), gamma rates
and invariant sites, 4-300 sequences of 80-2,000 sites (most small or
medium, the cells of the pairwise stage capped per class so that most runs
take seconds and the largest a few minutes; some sets of 100-300 rows, some
of 1,000-2,000 sites), root-to-tip depths from near-identical to saturated,
insertions and deletions along every branch, duplicates, fragments, one very long row,
IUPAC codes (R Y K M S W B D H V N) and RNA (U) in DNA, X, B, Z and U in
protein, lower case, names with "/", "|", blanks and long names, and
pre-aligned input (the true alignment with its gaps). Both programs get
the rows as the component hands them to the engine: gaps removed, or with
Keep Predefined Gaps each "-" read as N (DNA) or X (protein), and every
letter outside the engine's set replaced by N or X. Where that replacement
changed a letter (B, Z, U in protein, X in DNA), clustalw also aligns the
rows as they were, and the line says whether it still agrees ("raw
letters", not counted in the verdict).

  bench/clustal_differential.py --seed 7101 --runs 200 [--jobs 5]
      [--cli build/bench/clustal_cli] [--keep DIR] [--only TEXT]
      [--timeout 600] [--first K] [--settings="OPTIONS"]
  bench/clustal_differential.py --rerun DIR

--keep DIR keeps each differing run's folder (run.txt: kind, settings and
description; cmd.sh: the two command lines; raw.fas: the rows before the
component's replacement; cw.log, ours.log, given.log: what each run
logged). --only runs only the runs whose description or settings hold
TEXT. --settings runs each set once under the given options (an
experiment on one setting; "keepgaps" keeps predefined gaps). --rerun diagnoses the kept runs again (with the current engine). The
last lines give the table: runs, identical, the differences by stage, by
drawn setting and by kind of set. Needs clustalw (apt-get install clustalw);
tests never run it. At most 5 programs run at a time.
"""

import argparse
import bisect
import concurrent.futures
import math
import os
import random
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
AMINO = "ARNDCQEGHILKMFPSTWYV"
DNA = "ACGT"

# LG (Le and Gascuel 2008, Mol. Biol. Evol. 25:1307-1320), as PAML 4.9 ships
# it in dat/lg.dat: the exchangeabilities s_ij (lower triangle, rows R..V of
# the order of AMINO) and the equilibrium frequencies.
LG_EXCHANGE = [
    0.425093,
    0.276818, 0.751878,
    0.395144, 0.123954, 5.076149,
    2.489084, 0.534551, 0.528768, 0.062556,
    0.969894, 2.807908, 1.695752, 0.523386, 0.084808,
    1.038545, 0.363970, 0.541712, 5.243870, 0.003499, 4.128591,
    2.066040, 0.390192, 1.437645, 0.844926, 0.569265, 0.267959, 0.348847,
    0.358858, 2.426601, 4.509238, 0.927114, 0.640543, 4.813505, 0.423881, 0.311484,
    0.149830, 0.126991, 0.191503, 0.010690, 0.320627, 0.072854, 0.044265, 0.008705, 0.108882,
    0.395337, 0.301848, 0.068427, 0.015076, 0.594007, 0.582457, 0.069673, 0.044261, 0.366317, 4.145067,
    0.536518, 6.326067, 2.145078, 0.282959, 0.013266, 3.234294, 1.807177, 0.296636, 0.697264, 0.159069, 0.137500,
    1.124035, 0.484133, 0.371004, 0.025548, 0.893680, 1.672569, 0.173735, 0.139538, 0.442472, 4.273607, 6.312358,
    0.656604,
    0.253701, 0.052722, 0.089525, 0.017416, 1.105251, 0.035855, 0.018811, 0.089586, 0.682139, 1.112727, 2.592692,
    0.023918, 1.798853,
    1.177651, 0.332533, 0.161787, 0.394456, 0.075382, 0.624294, 0.419409, 0.196961, 0.508851, 0.078281, 0.249060,
    0.390322, 0.099849, 0.094464,
    4.727182, 0.858151, 4.008358, 1.240275, 2.784478, 1.223828, 0.611973, 1.739990, 0.990012, 0.064105, 0.182287,
    0.748683, 0.346960, 0.361819, 1.338132,
    2.139501, 0.578987, 2.000679, 0.425860, 1.143480, 1.080136, 0.604545, 0.129836, 0.584262, 1.033739, 0.302936,
    1.136863, 2.020366, 0.165001, 0.571468, 6.472279,
    0.180717, 0.593607, 0.045376, 0.029890, 0.670128, 0.236199, 0.077852, 0.268491, 0.597054, 0.111660, 0.619632,
    0.049906, 0.696175, 2.457121, 0.095131, 0.248862, 0.140825,
    0.218959, 0.314440, 0.612025, 0.135107, 1.165532, 0.257336, 0.120037, 0.054679, 5.306834, 0.232523, 0.299648,
    0.131932, 0.481306, 7.803902, 0.089613, 0.400547, 0.245841, 3.151815,
    2.547870, 0.170887, 0.083688, 0.037967, 1.959291, 0.210332, 0.245034, 0.076701, 0.119013, 10.649107, 1.702745,
    0.185202, 1.898718, 0.654683, 0.296501, 0.098369, 2.188158, 0.189510, 0.249313,
]
LG_FREQ = [0.079066, 0.055941, 0.041977, 0.053052, 0.012937, 0.040767, 0.071586, 0.057337, 0.022355, 0.062157,
           0.099081, 0.064600, 0.022951, 0.042302, 0.044040, 0.061197, 0.053287, 0.012066, 0.034155, 0.069147]

# The letters the engine takes after upper-casing; the component replaces
# every other character (a kept gap too) by N or X before a run and puts it
# back after it.
ENGINE_DNA_LETTERS = set("ABCDGHKMRSTUVWY")
ENGINE_AMINO_LETTERS = set("ACDEFGHIKLMNPQRSTVWY")
IUPAC = "RYKMSWBDHVN"


# ---------------------------------------------------------------- sets

class Model:
    """A time-reversible substitution model, scaled to one change per site
    per unit of time, for the exact simulation of each site's changes."""

    def __init__(self, letters, exchange, freq):
        k = len(letters)
        self.letters = letters
        self.freq = freq
        self.leave = []
        self.targets = []
        rows = []
        for i in range(k):
            row = [0.0 if i == j else exchange[i][j] * freq[j] for j in range(k)]
            rows.append(row)
            self.leave.append(sum(row))
        mu = sum(f * r for f, r in zip(freq, self.leave))
        self.leave = [r / mu for r in self.leave]
        for row in rows:
            total, cum = sum(row), []
            acc = 0.0
            for q in row:
                acc += q / total
                cum.append(acc)
            cum[-1] = 1.0
            self.targets.append(cum)
        self.root_cum = []
        acc = 0.0
        for f in freq:
            acc += f / sum(freq)
            self.root_cum.append(acc)
        self.root_cum[-1] = 1.0

    def draw(self, rng):
        return bisect.bisect_left(self.root_cum, rng.random())

    def jump(self, rng, state):
        return bisect.bisect_left(self.targets[state], rng.random())


def symmetric(k, lower):
    m = [[0.0] * k for _ in range(k)]
    p = 0
    for i in range(1, k):
        for j in range(i):
            m[i][j] = m[j][i] = lower[p]
            p += 1
    return m


LG = Model(AMINO, symmetric(20, LG_EXCHANGE), LG_FREQ)


def dna_model(rng):
    """General time-reversible DNA: unequal base frequencies (skewed at
    random or AT/GC-rich) and exchangeabilities with a transition bias."""
    kind = rng.choice(["dirichlet", "dirichlet", "at", "gc", "even"])
    if kind == "at":
        freq = [0.36, 0.14, 0.14, 0.36]
    elif kind == "gc":
        freq = [0.12, 0.38, 0.38, 0.12]
    elif kind == "even":
        freq = [0.25] * 4
    else:
        freq = [rng.gammavariate(3.0, 1.0) for _ in range(4)]
    total = sum(freq)
    freq = [f / total for f in freq]
    kappa = rng.choice([1.0, 2.0, 4.0, 8.0])
    ex = [[0.0] * 4 for _ in range(4)]
    for i in range(4):
        for j in range(i):
            v = rng.lognormvariate(0, 0.5)
            if (i, j) in ((2, 0), (3, 1)):  # A-G and C-T
                v *= kappa
            ex[i][j] = ex[j][i] = v
    return Model(DNA, ex, freq), "%s,k%g" % (kind, kappa)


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


def evolve(rng, model, nodes, root, sites, indel, site_rate):
    """The leaves' sites as (column, letter) lists in true-alignment order.

    Each site changes along a branch by the model's jumps at its own rate;
    insertions and deletions of geometric length fall along every branch.
    An insertion's columns come right after the column of the residue before
    it, which keeps every row's order in the true alignment."""
    nxt = {0: None}  # column order as a linked list from the head 0
    prev = 0
    for c in range(1, sites + 1):
        nxt[prev] = c
        prev = c
    nxt[prev] = None
    next_col = [sites + 1]
    seq = [(c, model.draw(rng), site_rate(rng)) for c in range(1, sites + 1)]
    leave, jump = model.leave, model.jump
    out = {}
    stack = [(root, seq)]
    while stack:
        x, parent = stack.pop()
        b = nodes[x][1]
        s = []
        for col, st, r in parent:
            if r > 0:
                t = rng.expovariate(leave[st] * r)
                while t < b:
                    st = jump(rng, st)
                    t += rng.expovariate(leave[st] * r)
            s.append((col, st, r))
        for _ in range(poisson(rng, indel * b * max(len(s), 1))):
            length = min(1 + int(math.log(1 - rng.random()) / math.log(0.65)), 12)
            pos = rng.randrange(len(s) + 1)
            if rng.random() < 0.5 and len(s) > length + 10:
                del s[pos:pos + length]
                continue
            after = s[pos - 1][0] if pos > 0 else 0
            new = []
            for _ in range(length):
                c = next_col[0]
                next_col[0] += 1
                new.append((c, model.draw(rng), site_rate(rng)))
            tail = nxt[after]
            for (c, _, _) in new:
                nxt[after] = c
                after = c
            nxt[after] = tail
            s[pos:pos] = new
        if not nodes[x][0]:
            out[x] = s
        for c in nodes[x][0]:
            stack.append((c, s))
    rank, c, k = {}, nxt[0], 0
    while c is not None:
        rank[c] = k
        k += 1
        c = nxt[c]
    letters = model.letters
    return [[(rank[col], letters[st]) for col, st, _ in out[i]] for i in range(len(out))]


def gamma_rates(rng, alpha, pinv):
    def rate(r):
        if pinv > 0 and r.random() < pinv:
            return 0.0
        g = r.gammavariate(alpha, 1 / alpha) if alpha < 50 else 1.0
        return g / (1 - pinv)
    return rate


def draw_size(rng):
    """Rows and sites. The cells of the pairwise stage (pairs x sites^2) are
    capped by class so that most runs take seconds and the largest a few
    minutes: 300 rows and 2,000 sites each occur, not together."""
    c = rng.random()
    if c < 0.55:
        n, sites, cap = rng.randint(4, 30), rng.randint(80, 600), 4e8
    elif c < 0.83:
        n, sites, cap = rng.randint(30, 100), rng.randint(100, 800), 2.5e9
    elif c < 0.92:
        n, sites, cap = rng.randint(100, 300), rng.randint(80, 300), 4e9
    elif c < 0.98:
        n, sites, cap = rng.randint(4, 25), rng.randint(1000, 2000), 2e9
    else:
        n, sites, cap = rng.randint(100, 300), rng.randint(300, 2000), 2e10
    pairs = n * (n - 1) / 2
    sites = max(80, min(sites, int(math.sqrt(cap / pairs))))
    return n, sites


def odd_names(rng, n):
    """Names with "/", "|", blanks and long names, distinct in their first
    word (clustalw refuses two rows of one name and keeps the first word)."""
    words = ["Homo sapiens", "E.coli K-12", "clone", "strain", "isolate A", "partial cds"]
    out = []
    for i in range(1, n + 1):
        k = rng.randrange(5)
        if k == 0:
            out.append("gi|%d|ref|NP_%06d.1|" % (100000 + i, i))
        elif k == 1:
            out.append("clade%d/sub/%d %s" % (i % 7, i, rng.choice(words)))
        elif k == 2:
            out.append("seq%d %s" % (i, rng.choice(words)))
        elif k == 3:
            out.append("sp|Q%05d|TAXON_%d/1-%d" % (i, i, rng.randint(50, 900)))
        else:
            out.append("a_rather_long_sequence_name_past_thirty_chars_%d" % i)
    return out


def make_raw_set(rng):
    """One set: a dict with its description ("desc"), "dna", the raw rows as
    a user would open them ("rows": with their gaps when "prealigned"), and
    "names"."""
    dna = rng.random() < 0.5
    n, sites = draw_size(rng)
    depth = rng.choice([0.01, 0.03, 0.07, 0.15, 0.3, 0.5, 0.8, 1.2, 2.0, 3.0])
    indel = rng.choice([0.0, 0.005, 0.01, 0.02, 0.05, 0.1])
    alpha = rng.choice([0.2, 0.5, 1.0, 2.0, 100.0])
    pinv = rng.choice([0.0, 0.0, 0.1, 0.3])
    if dna:
        model, model_desc = dna_model(rng)
    else:
        model, model_desc = LG, "LG"
    nodes, root = random_tree(rng, n)
    scale_tree(nodes, root, depth)
    rows = evolve(rng, model, nodes, root, sites, indel, gamma_rates(rng, alpha, pinv))
    extras = []

    def residues(k, first):
        return [(first + p, model.letters[model.draw(rng)]) for p in range(k)]

    if rng.random() < 0.25 and n >= 5:  # duplicates of some rows
        for _ in range(rng.randint(1, max(1, n // 5))):
            i, j = rng.sample(range(n), 2)
            rows[j] = list(rows[i])
        extras.append("dups")
    if rng.random() < 0.2:  # fragments: a fifth of a row
        for _ in range(rng.randint(1, max(1, n // 6))):
            i = rng.randrange(n)
            k = max(10, len(rows[i]) // 5)
            start = rng.randrange(max(1, len(rows[i]) - k))
            rows[i] = rows[i][start:start + k]
        extras.append("frags")
    # Residues added below take columns of their own before or after the rest.
    if rng.random() < 0.12:  # one very long row
        i = rng.randrange(n)
        a, b = rng.randint(100, 800), rng.randint(0, 500)
        rows[i] = residues(a, -a) + rows[i] + residues(b, 10 ** 9)
        extras.append("long")
    rows = [r if len(r) >= 5 else r + residues(5, 2 * 10 ** 9) for r in rows]
    if rng.random() < 0.25:  # ambiguity codes
        codes = rng.choice([IUPAC, "N", IUPAC + "X"]) if dna else rng.choice(["X", "XBZ", "BZ", "XU"])
        rate = rng.choice([0.005, 0.01, 0.03])
        for i in rng.sample(range(n), max(1, n // 4)):
            rows[i] = [(k, rng.choice(codes) if rng.random() < rate else c) for k, c in rows[i]]
        extras.append("amb=" + (codes if len(codes) < 4 else "IUPAC" + codes[11:]))
    if dna and rng.random() < 0.15:  # RNA: U for T in all rows or some
        some = rng.random() < 0.5
        pick = set(rng.sample(range(n), max(1, n // 3))) if some else set(range(n))
        rows = [[(k, "U" if c == "T" and i in pick else c) for k, c in r] for i, r in enumerate(rows)]
        extras.append("U-some" if some else "RNA")
    if rng.random() < 0.15:  # lower case: whole rows, or stretches
        for i in rng.sample(range(n), max(1, n // 3)):
            if rng.random() < 0.5:
                rows[i] = [(k, c.lower()) for k, c in rows[i]]
            else:
                a = rng.randrange(len(rows[i]))
                b = min(len(rows[i]), a + rng.randint(5, 60))
                rows[i] = [(k, c.lower() if a <= p < b else c) for p, (k, c) in enumerate(rows[i])]
        extras.append("lower")
    # Pre-aligned rows: with Keep Predefined Gaps every gap becomes a
    # residue, so a wide true alignment is kept only where its cells stay
    # within a few minutes' run.
    cols = sorted({k for r in rows for k, _ in r})
    prealigned = rng.random() < 0.2 and n * (n - 1) / 2 * len(cols) ** 2 <= 8e9
    if prealigned:
        place = {k: p for p, k in enumerate(cols)}
        out = []
        for r in rows:
            line = ["-"] * len(cols)
            for k, c in r:
                line[place[k]] = c
            out.append("".join(line))
        extras.append("prealigned")
    else:
        out = ["".join(c for _, c in r) for r in rows]
    names = ["s%d" % (i + 1) for i in range(n)]
    if rng.random() < 0.2:
        names = odd_names(rng, n)
        extras.append("names")
    desc = "%s n=%d sites=%d depth=%g indel=%g alpha=%g pinv=%g %s%s" % (
        "DNA" if dna else "protein", n, sites, depth, indel, alpha, pinv, model_desc,
        " " + ",".join(extras) if extras else "")
    return {"desc": desc, "dna": dna, "rows": out, "names": names, "prealigned": prealigned,
            "extras": [e.split("=")[0] for e in extras]}


def component_rows(rows, dna, keep_gaps, replace_letters=True):
    """The rows as the component hands them to the engine: gaps removed
    unless kept; a kept gap and every letter outside the engine's set read
    as N (DNA) or X (protein)."""
    valid = ENGINE_DNA_LETTERS if dna else ENGINE_AMINO_LETTERS
    stand = "N" if dna else "X"
    out = []
    for r in rows:
        if not keep_gaps:
            r = r.replace("-", "")
        if replace_letters:
            r = "".join(c if c.upper() in valid else stand for c in r)
        out.append(r)
    return out


def make_set(rng):
    """One set as the engine gets it with the defaults: (description, dna, rows)."""
    s = make_raw_set(rng)
    return s["desc"], s["dna"], component_rows(s["rows"], s["dna"], False)


# ---------------------------------------------------------------- settings

def two_decimals(rng, top):
    return round(rng.uniform(0, top), 2)


# The transition weight: a round value, two decimals, or three (the dialog
# takes three; clustalw forms the weight times the match score in single
# precision, which falls short of the whole number at some of them: 0.251,
# 0.253, 0.502, 0.506, 0.511 against a match of 1000, and the two-decimal
# 0.13, 0.26, 0.52, 0.53 against the 1900 of the IUB profile stage). The
# draws are kept as they were, so that earlier seeds give their runs again.
def transition_weight(rng, dna):
    pick = rng.random()
    if pick < 0.3:
        return rng.choice([0, 0.1, 0.25, 0.33, 0.75, 0.9, 1])
    if pick < 0.5:
        return two_decimals(rng, 1)
    if pick < 0.7:
        return rng.choice([0.251, 0.253, 0.502, 0.506, 0.511])
    return round(rng.uniform(0, 1), 3)


# Every gap setting takes a value of two decimals over its whole range half
# the time (the single-precision scaling of the pairwise stage parts from a
# double one at many of them), and a round one otherwise.
def gap_open(rng):
    if rng.random() < 0.5:
        return two_decimals(rng, 100)
    return rng.choice([0, 1, 2, 5, 7.5, 12, 20, 30, 50, 100])


def gap_ext(rng, dna):
    if rng.random() < 0.5:
        return two_decimals(rng, 20 if dna else 5)
    if dna:
        return rng.choice([0, 0.5, 1, 2, 3, 4, 6.6, 8, 10, 20])
    return rng.choice([0, 0.01, 0.05, 0.1, 0.2, 0.5, 1, 2, 5])


def flag(*args):
    return lambda rng, dna: list(args)


def value(option, draw):
    return lambda rng, dna: ["%s=%g" % (option, draw(rng, dna))]


# Every setting of the set-up dialog and the options grid, with the clustalw
# options it maps to (our bench/clustal_cli takes the same names). One
# matrix choice sets the pairwise and the multiple matrix alike, as the
# component does. "keep gaps" (Keep Predefined Gaps) has no clustalw
# option: it is how the rows are made (component_rows). The grid's
# defaults differ from the dialog's: Use Negative Matrix ON and Keep
# Predefined Gaps True in both files, and for protein a pairwise gap
# extension of 0.2, BLOSUM and End Gap Separation ON; the codons file keeps
# the negative matrix OFF. The guide tree file is a setting only (the
# engine always builds its own tree), so it is not drawn.
SETTINGS = {
    "pwgapopen": ("both", value("-PWGAPOPEN", lambda rng, dna: gap_open(rng))),
    "pwgapext": ("both", value("-PWGAPEXT", gap_ext)),
    "gapopen": ("both", value("-GAPOPEN", lambda rng, dna: gap_open(rng))),
    "gapext": ("both", value("-GAPEXT", gap_ext)),
    "dnamatrix": ("dna", flag("-DNAMATRIX=CLUSTALW", "-PWDNAMATRIX=CLUSTALW")),
    "transweight": ("dna", value("-TRANSWEIGHT", transition_weight)),
    "matrix": ("protein", lambda rng, dna: [o + "=" + m for m in [rng.choice(["BLOSUM", "PAM", "ID"])]
                                           for o in ("-MATRIX", "-PWMATRIX")]),
    "nopgap": ("protein", flag("-NOPGAP")),
    "nohgap": ("protein", flag("-NOHGAP")),
    "gapdist": ("protein", value("-GAPDIST", lambda rng, dna: rng.choice(
        [0, 1, 2, 3, 5, 6, 8, 10, 12, 20, 50, 100]))),
    "endgaps": ("protein", flag("-ENDGAPS")),
    "negative": ("both", flag("-NEGATIVE")),
    "maxdiv": ("both", value("-MAXDIV", lambda rng, dna: rng.choice(
        [0, 5, 10, 20, 25, 35, 40, 50, 60, 80, 100]))),
    "keepgaps": ("prealigned", flag()),
    "grid": ("both", lambda rng, dna: ["-NEGATIVE"] if dna else
             ["-PWGAPEXT=0.2", "-MATRIX=BLOSUM", "-PWMATRIX=BLOSUM", "-ENDGAPS", "-NEGATIVE"]),
    "gridcodons": ("protein", flag("-PWGAPEXT=0.2", "-MATRIX=BLOSUM", "-PWMATRIX=BLOSUM", "-ENDGAPS")),
}
# The grid bundles keep the gaps, as the grid's files do.
KEEPS_GAPS = {"keepgaps", "grid", "gridcodons"}


def draw_settings(rng, dna, prealigned):
    """One to three settings: (names, clustalw/our options, keep gaps)."""
    pool = [k for k, (kind, _) in SETTINGS.items()
            if kind == "both" or kind == ("dna" if dna else "protein") or (kind == "prealigned" and prealigned)]
    if prealigned:
        pool += ["keepgaps", "keepgaps"]  # drawn often where it tells
    picked = []
    for _ in range(rng.choice([1, 1, 2, 2, 3])):
        k = rng.choice(pool)
        if k not in picked and not (k.startswith("grid") and any(x.startswith("grid") for x in picked)):
            picked.append(k)
    options, keys = [], set()
    for k in picked:
        for o in SETTINGS[k][1](rng, dna):
            key = o.split("=")[0]
            if key not in keys:  # the first value of an option stands
                keys.add(key)
                options.append(o)
    return picked, options, any(k in KEEPS_GAPS for k in picked)
# ---------------------------------------------------------------- runs

def read_fasta(path):
    """The rows of a FASTA file in file order, upper case (by position: the
    names clustalw writes may be cut or alike)."""
    rows = []
    with open(path) as f:
        for line in f:
            line = line.strip()
            if line.startswith(">"):
                rows.append("")
            elif rows:
                rows[-1] += line.upper()
    return rows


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



class RunFailed(Exception):
    """A program ran past the time cap or gave no alignment; the text is the verdict."""


TIMEOUT = [600.0]  # seconds a single program may take (--timeout)
TIMES = {"clustalw": 0.0, "ours": 0.0}


def as_list(option):
    if not option:
        return []
    return [option] if isinstance(option, str) else list(option)


def run_program(name, args, work):
    start = time.monotonic()
    try:
        p = subprocess.run(args, cwd=work, capture_output=True, text=True, timeout=TIMEOUT[0])
    except subprocess.TimeoutExpired:
        raise RunFailed("timeout (%s past %g s)" % (name, TIMEOUT[0]))
    finally:
        TIMES[name] += time.monotonic() - start
    return p


def run_clustalw(work, fas, dna, option, out, extra=()):
    args = ["clustalw", "-INFILE=" + fas, "-TYPE=" + ("DNA" if dna else "PROTEIN"), "-OUTPUT=FASTA",
            "-OUTORDER=INPUT", "-OUTFILE=" + out] + as_list(option) + list(extra)
    p = run_program("clustalw", args, work)
    with open(os.path.join(work, os.path.splitext(out)[0] + ".log"), "w") as f:
        f.write(p.stdout)
    if not os.path.exists(os.path.join(work, out)):
        last = [l for l in (p.stdout + p.stderr).splitlines() if l.strip()]
        raise RunFailed("clustalw failed: " + (last[-1].strip() if last else "no output"))
    return p.stdout


def run_ours(cli, work, fas, dna, option, out, log):
    args = [cli, fas, out, "-TYPE=" + ("DNA" if dna else "PROTEIN"), "-THREADS=1", "-LOG=" + log] + as_list(option)
    p = run_program("ours", args, work)
    if p.returncode != 0 or not os.path.exists(os.path.join(work, out)):
        raise RunFailed("ours failed: exit %d %s" % (p.returncode, p.stderr.strip()[:80]))
    with open(os.path.join(work, log)) as f:
        return f.read()


def command_lines(cli, fas, dna, options):
    kind = "-TYPE=" + ("DNA" if dna else "PROTEIN")
    cw = ["clustalw", "-INFILE=" + fas, kind, "-OUTPUT=FASTA", "-OUTORDER=INPUT", "-OUTFILE=cw.fas"] + options
    ours = [cli, fas, "ours.fas", kind, "-THREADS=1", "-LOG=ours.log"] + options
    return " ".join(shlex.quote(a) for a in cw) + "\n" + " ".join(shlex.quote(a) for a in ours) + "\n"


def write_fasta(path, names, rows):
    with open(path, "w") as f:
        for name, row in zip(names, rows):
            f.write(">%s\n%s\n" % (name, row))


def diagnose(cli, work, dna, option, names, stem="set"):
    """Runs both programs on STEM.fas; returns (identical, stage)."""
    fas = stem + ".fas"
    cw_log = run_clustalw(work, fas, dna, option, "cw.fas")
    ours_log = run_ours(cli, work, fas, dna, option, "ours.fas", "ours.log")
    ours = read_fasta(os.path.join(work, "ours.fas"))
    theirs = read_fasta(os.path.join(work, "cw.fas"))
    if ours == theirs:
        return True, ""
    plain = ["s%d" % (i + 1) for i in range(len(names))]
    if names != plain:
        # Trees are compared by name: diagnose again under plain names.
        write_fasta(os.path.join(work, "plain.fas"), plain,
                    read_fasta_rows_raw(os.path.join(work, fas)))
        same, stage = diagnose(cli, work, dna, option, plain, "plain")
        return False, "names" if same else stage
    if pair_scores(cw_log) != pair_scores(ours_log):
        return False, "pairwise"
    with open(os.path.join(work, stem + ".dnd")) as f:
        cw_tree = splits(f.read(), names)
    ours_tree = splits(re.search(r"^TREE (.*)$", ours_log, re.M).group(1), names)
    tree_differs = cw_tree.keys() != ours_tree.keys() or any(abs(cw_tree[k] - ours_tree[k]) > 2e-5 for k in cw_tree)
    if tree_differs and cw_tree.keys() != ours_tree.keys():
        return False, "guide tree"
    with open(os.path.join(work, "ours.rooted.dnd"), "w") as f:
        f.write(re.search(r"^ROOTED (.*)$", ours_log, re.M).group(1) + "\n")
    given_log = run_clustalw(work, fas, dna, option, "given.fas", ["-USETREE=ours.rooted.dnd"])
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


def read_fasta_rows_raw(path):
    """The rows of a FASTA file as written (case and gaps kept)."""
    rows = []
    with open(path) as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith(">"):
                rows.append("")
            elif rows:
                rows[-1] += line.strip()
    return rows


def set_names(path):
    with open(path) as f:
        return [line[1:].rstrip("\n") for line in f if line.startswith(">")]


def one_run(job):
    index, seed, cli, keep, only, timeout, forced = job
    TIMEOUT[0] = timeout
    TIMES["clustalw"] = TIMES["ours"] = 0.0
    # With forced settings every run is a set of its own under them.
    rng = random.Random("%d/%d" % (seed, index if forced is not None else index // 2))
    s = make_raw_set(rng)
    dna, desc = s["dna"], s["desc"]
    picked, options, keep_gaps = [], [], False
    if forced is not None:
        options = [o for o in forced if o != "keepgaps"]
        keep_gaps = "keepgaps" in forced
    elif index % 2 == 1:
        picked, options, keep_gaps = draw_settings(random.Random("%d/%d/settings" % (seed, index // 2)), dna,
                                                   s["prealigned"])
    label = " ".join(options + (["keepgaps"] if keep_gaps else [])) or "(defaults)"
    if only and only not in desc + " " + label:
        return None
    rows = component_rows(s["rows"], dna, keep_gaps)
    work = tempfile.mkdtemp(prefix="clustal_diff_")
    raw_letters = ""
    try:
        write_fasta(os.path.join(work, "set.fas"), s["names"], rows)
        write_fasta(os.path.join(work, "raw.fas"), s["names"], s["rows"])
        with open(os.path.join(work, "run.txt"), "w") as f:
            f.write("%s\n%s\n%s\n%s\nseed %d run %d\n" % ("DNA" if dna else "PROTEIN", " ".join(options), label, desc,
                                                         seed, index))
        with open(os.path.join(work, "cmd.sh"), "w") as f:
            f.write(command_lines(cli, "set.fas", dna, options))
        try:
            same, stage = diagnose(cli, work, dna, options, s["names"])
        except RunFailed as e:
            same, stage = False, str(e)
        # Letters the component replaced (B, Z, U in protein, X in DNA):
        # does clustalw, given them as they were, still align as we do?
        as_typed = component_rows(s["rows"], dna, keep_gaps, replace_letters=False)
        if same and [r.upper() for r in as_typed] != [r.upper() for r in rows] and not keep_gaps:
            try:
                write_fasta(os.path.join(work, "typed.fas"), ["s%d" % (i + 1) for i in range(len(rows))], as_typed)
                run_clustalw(work, "typed.fas", dna, options, "typed_cw.fas")
                agree = read_fasta(os.path.join(work, "typed_cw.fas")) == read_fasta(os.path.join(work, "ours.fas"))
                raw_letters = "raw letters: " + ("same" if agree else "DIFFER")
            except RunFailed as e:
                raw_letters = "raw letters: " + str(e)
        if (not same or raw_letters.endswith("DIFFER")) and keep:
            dest = os.path.join(keep, "run%04d" % index)
            shutil.rmtree(dest, ignore_errors=True)
            shutil.copytree(work, dest)
        return (index, desc, label, picked, same, stage, raw_letters, TIMES["clustalw"], TIMES["ours"],
                s["extras"])
    finally:
        shutil.rmtree(work, ignore_errors=True)


def rerun(a):
    TIMEOUT[0] = a.timeout
    for run in sorted(os.listdir(a.rerun)):
        work = os.path.join(a.rerun, run)
        with open(os.path.join(work, "run.txt")) as f:
            lines = f.read().split("\n")
        kind, options = lines[0], lines[1].split()
        desc = lines[3] if len(lines) > 4 else lines[2]
        try:
            same, stage = diagnose(a.cli, work, kind == "DNA", options, set_names(os.path.join(work, "set.fas")))
        except RunFailed as e:
            same, stage = False, str(e)
        print("%s  %-9s  %-70s %-30s %s" % (run, "identical" if same else "DIFFERS", desc, " ".join(options) or
                                           "(defaults)", stage), flush=True)


def stage_key(stage):
    if stage.startswith("profile"):
        return "profile stage"
    return stage.split(" (")[0].split(":")[0]


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--seed", type=int)
    ap.add_argument("--runs", type=int, default=40)
    ap.add_argument("--first", type=int, default=0, help="index of the first run")
    ap.add_argument("--jobs", type=int, default=5, help="runs side by side (at most 5)")
    ap.add_argument("--cli", default=os.path.join(ROOT, "build", "bench", "clustal_cli"))
    ap.add_argument("--keep", default="")
    ap.add_argument("--only", default="", help="only runs whose description or settings hold this text")
    ap.add_argument("--timeout", type=float, default=600.0, help="seconds one program may take")
    ap.add_argument("--rerun", default="", help="diagnose again the runs kept in this folder")
    ap.add_argument("--settings", default=None,
                    help="run every set once under these options instead of defaults and drawn ones "
                         "(\"keepgaps\" keeps predefined gaps), e.g. --settings=\"-MAXDIV=100 -NOPGAP\"")
    a = ap.parse_args()
    a.cli = os.path.abspath(a.cli)
    if shutil.which("clustalw") is None:
        sys.exit("clustalw not found (apt-get install clustalw)")
    if a.rerun:
        rerun(a)
        return
    if a.seed is None:
        sys.exit("--seed is needed")
    if a.keep:
        a.keep = os.path.abspath(a.keep)
        os.makedirs(a.keep, exist_ok=True)
    forced = a.settings.split() if a.settings is not None else None
    jobs = [(i, a.seed, a.cli, a.keep, a.only, a.timeout, forced) for i in range(a.first, a.first + a.runs)]
    results = []
    start = time.monotonic()
    with concurrent.futures.ProcessPoolExecutor(max_workers=max(1, min(a.jobs, 5))) as pool:
        for r in pool.map(one_run, jobs):
            if r is None:
                continue
            results.append(r)
            index, desc, label, _, same, stage, raw, tc, to, _ = r
            print("%4d  %-9s  %-84s %-40s %s%s  [%.1f s / %.1f s]" % (
                index, "identical" if same else "DIFFERS", desc, label, stage, ("  " + raw) if raw else "", tc, to),
                flush=True)
    same = sum(1 for r in results if r[4])
    print("\nseed %d: %d runs, %d identical (%.1f %%), %.0f s wall, clustalw %.0f s, ours %.0f s" % (
        a.seed, len(results), same, 100.0 * same / max(1, len(results)), time.monotonic() - start,
        sum(r[7] for r in results), sum(r[8] for r in results)))
    stages = {}
    for r in results:
        if not r[4]:
            stages[stage_key(r[5])] = stages.get(stage_key(r[5]), 0) + 1
    for k, v in sorted(stages.items()):
        print("  %-16s %d" % (k, v))
    print("by drawn setting (runs that differ / runs):")
    for k in SETTINGS:
        runs = [r for r in results if k in r[3]]
        if runs:
            print("  %-12s %d / %d" % (k, sum(1 for r in runs if not r[4]), len(runs)))
    print("by kind of set (runs that differ / runs):")
    kinds = {}
    for r in results:
        for t in [r[1].split()[0], "defaults" if r[2] == "(defaults)" else "drawn"] + r[9]:
            k = kinds.setdefault(t, [0, 0])
            k[0] += 0 if r[4] else 1
            k[1] += 1
    for k, (d, n) in sorted(kinds.items()):
        print("  %-12s %d / %d" % (k, d, n))
    raw = [r for r in results if r[6]]
    if raw:
        print("raw letters (B, Z, U or X replaced; clustalw given them as typed): %d of %d agree" % (
            sum(1 for r in raw if r[6].endswith("same")), len(raw)))


if __name__ == "__main__":
    main()

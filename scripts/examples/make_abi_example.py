#!/usr/bin/python3
"""Writes the example sequencer trace Private/Examples/ABI01.abi: an ABIF
file (big-endian, field by field) whose base calls are the first 240 bases
of the woodmouse No305 cytochrome b sequence of mtCDNA.zov (ape's data set
"woodmouse", GPL-2 or GPL-3), drawn as four Gaussian-peaked channels.
Run from the source tree's top folder:
    /usr/bin/python3 scripts/examples/make_abi_example.py
With Debian's python3-biopython installed it checks the file with
Bio.SeqIO.read(f, "abi") and prints what that reader finds.
"""
import math
import os
import struct

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
EXAMPLES = os.path.join(TOP, "Private", "Examples")
LENGTH = 240
ORDER = "GATC"
SAMPLE = b"No305 cyt b"


def woodmouse_calls():
    with open(os.path.join(EXAMPLES, "mtCDNA.zov")) as f:
        for line in f:
            if line.startswith("#No305"):
                seq = line.split()[1]
                # The trace reads bases; unknown positions are called N.
                return "".join(c if c in "ACGT" else "N" for c in seq[:LENGTH])
    raise SystemExit("No305 not found in mtCDNA.zov")


def channels(calls, peaks, samples):
    out = {b: [] for b in ORDER}
    for x in range(samples):
        for base in ORDER:
            v = 25
            for p, c in zip(peaks, calls):
                if c == base or c == "N":
                    height = 300 if c == "N" else 700 + 300 * ((p * 7) % 5) // 4
                    v += int(height * math.exp(-((x - p) ** 2) / 9.0))
            out[base].append(min(v, 32767))
    return out


def abif(calls):
    spacing = 11
    peaks = [12 + spacing * i for i in range(len(calls))]
    samples = peaks[-1] + 12
    data = channels(calls, peaks, samples)
    quality = bytes([8 if c == "N" else 40 - (i * 13) % 18 for i, c in enumerate(calls)])
    entries = []  # (name, number, type, element size, count, data)
    for i, base in enumerate(ORDER):
        values = data[base]
        entries.append(("DATA", 9 + i, 4, 2, len(values), struct.pack(">%dh" % len(values), *values)))
    entries.append(("FWO_", 1, 2, 1, 4, ORDER.encode()))
    for n in (2, 1):
        entries.append(("PLOC", n, 4, 2, len(peaks), struct.pack(">%dh" % len(peaks), *peaks)))
    for n in (1, 2):
        entries.append(("PBAS", n, 2, 1, len(calls), calls.encode()))
        entries.append(("PCON", n, 2, 1, len(calls), quality))
    entries.append(("SMPL", 1, 18, 1, len(SAMPLE) + 1, bytes([len(SAMPLE)]) + SAMPLE))
    body, offsets = b"", []
    for e in entries:
        if len(e[5]) > 4:
            offsets.append(128 + len(body))
            body += e[5]
        else:
            offsets.append(None)
    dir_offset = 128 + len(body)
    directory = b""
    for e, off in zip(entries, offsets):
        field = struct.pack(">i", off) if off is not None else e[5].ljust(4, b"\0")
        directory += e[0].encode() + struct.pack(">ihhii", e[1], e[2], e[3], e[4], len(e[5])) + field + b"\0\0\0\0"
    head = b"ABIF" + struct.pack(">h", 101)
    head += b"tdir" + struct.pack(">ihhiii", 1, 1023, 28, len(entries), len(directory), dir_offset) + b"\0\0\0\0"
    return head.ljust(128, b"\xff") + body + directory


calls = woodmouse_calls()
target = os.path.join(EXAMPLES, "ABI01.abi")
with open(target, "wb") as f:
    f.write(abif(calls))
print(target, len(calls), "bases")
try:
    from Bio import SeqIO
except ImportError:
    SeqIO = None
if SeqIO:
    record = SeqIO.read(target, "abi")
    assert str(record.seq) == calls, "Biopython reads other calls"
    print("Biopython:", record.id, record.seq)

#!/usr/bin/python3
"""The peer of BM_Export/xlsx: openpyxl's write-only mode writing the same
2,000-taxon lower triangle (a names row, then one row per taxon with its name
and the values left of the diagonal, number format 0.0000). Prints seconds."""

import math
import os
import sys
import tempfile
import time

import openpyxl

n = int(sys.argv[1]) if len(sys.argv) > 1 else 2000
names = ["taxon_%d" % i for i in range(n)]
start = time.perf_counter()
wb = openpyxl.Workbook(write_only=True)
ws = wb.create_sheet("MatrixOutput")
ws.append([None] + names)
for i in range(n):
    row = [names[i]]
    for j in range(i):
        cell = openpyxl.cell.WriteOnlyCell(ws, value=0.01 + math.fmod((i * 7919.0 + j * 104729.0) / 1e4, 0.5))
        cell.number_format = "0.0000"
        row.append(cell)
    ws.append(row)
with tempfile.TemporaryDirectory() as d:
    wb.save(os.path.join(d, "triangle.xlsx"))
print("%.2f s" % (time.perf_counter() - start))

#!/usr/bin/python3
# The peer figure of bench_tumour's BM_NNLS: scipy.optimize.nnls on a
# 1,000 x 200 genotype-like matrix built as the benchmark builds it.
#   /usr/bin/python3 bench/nnls_scipy_speed.py
import time
import numpy as np
from scipy.optimize import nnls

rng = np.random.default_rng(1)
m, n = 1000, 200
A = np.where(rng.random((m, n)) < 0.3, 0.5, 0.0)
w = np.where(rng.random(n) < 0.2, rng.random(n) / n, 0.0)
b = A @ w + 0.01 * (rng.random(m) - 0.5)
t = time.perf_counter()
for _ in range(10):
    nnls(A, b)
print(f"scipy.optimize.nnls 1000 x 200: {(time.perf_counter() - t) / 10 * 1000:.1f} ms")

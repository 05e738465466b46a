#!/bin/sh
# Runs a test program on an emulated AMD EPYC (Rome) processor, which has
# AVX2 and no AVX-512, so that the pairwise stage's AVX2 road (8 lanes, and
# 16 as two halves of 8) is tested on a host that would take AVX-512.
# Exits 77 (skipped) where qemu-user is not installed.
command -v qemu-x86_64 > /dev/null 2>&1 || { echo "qemu-x86_64 missing: apt-get install qemu-user"; exit 77; }
exec qemu-x86_64 -cpu EPYC-Rome "$@"

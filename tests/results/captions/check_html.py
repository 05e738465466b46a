#!/usr/bin/env python3
"""Parses each HTML file given with html5lib and lists every parse error.

Used by the caption tests: a caption must parse without a single error.
Exit status 0 when all files parse cleanly, 1 otherwise, 2 without html5lib.
"""
import sys

try:
    import html5lib
except ImportError:
    print("html5lib is missing (Debian package python3-html5lib)")
    sys.exit(2)

bad = 0
for path in sys.argv[1:]:
    with open(path, "rb") as f:
        data = f.read()
    parser = html5lib.HTMLParser(strict=False)
    parser.parse(data, transport_encoding="utf-8")
    for pos, code, datavars in parser.errors:
        print(f"{path}:{pos[0]}:{pos[1]}: {code} {datavars}")
        bad += 1
sys.exit(1 if bad else 0)

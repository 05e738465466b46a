#!/usr/bin/python3
"""Reads the codon-selection request (a NEXUS file) with Biopython and with
DendroPy, readers independent of ZOVA, and prints what each finds as JSON:

    read_request_nexus.py FILE

{"biopython": {"names": [...], "seqs": [...]}, "dendropy": {...}}, taxa in
file order. A missing module ends the script with code 3 and a message
naming its Debian package.
"""

import json
import sys


def fail_import(module, package):
    sys.stderr.write("Python module %s is missing: install the Debian package %s\n" % (module, package))
    sys.exit(3)


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    path = sys.argv[1]
    try:
        from Bio import AlignIO
    except ImportError:
        fail_import("Bio", "python3-biopython")
    try:
        import dendropy
    except ImportError:
        fail_import("dendropy", "python3-dendropy")
    alignment = AlignIO.read(path, "nexus")
    bio = {"names": [r.id for r in alignment], "seqs": [str(r.seq) for r in alignment]}
    matrix = dendropy.DnaCharacterMatrix.get(path=path, schema="nexus")
    den = {"names": [t.label for t in matrix.taxon_namespace],
           "seqs": [str(matrix[t]) for t in matrix.taxon_namespace]}
    json.dump({"biopython": bio, "dendropy": den}, sys.stdout)


if __name__ == "__main__":
    main()

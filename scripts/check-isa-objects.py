#!/usr/bin/python3
"""Checks that the objects compiled for an instruction set the processor may
lack (-mavx2, -mavx512f) define no weak or unique symbol.

An inline function of the standard library or of the project (a template,
a member defined in a class) that such a file does not inline is emitted
there as a weak symbol; the linker keeps one copy of each for the whole
program, and if it keeps that one, every caller runs instructions a
processor without the set stops on. Such files must call nothing but their
own internal functions and the intrinsics.

  check-isa-objects.py NM OBJECT... --only NAME...

NM is the nm program; of the OBJECTs (for instance a library's
$<TARGET_OBJECTS:...>) those whose file name starts with one of the NAMEs are
checked, and each NAME must match one. Exits 1 listing the symbols found."""

import os
import subprocess
import sys

# nm's letters for weak (V v W w), unique global (u) and indirect (i) symbols.
SHARED_KINDS = set("VvWwui")


def shared_symbols(nm, path):
    out = subprocess.run([nm, "--defined-only", "-C", path], capture_output=True, text=True, check=True).stdout
    found = []
    for line in out.splitlines():
        parts = line.split(None, 2)
        # DW.ref.__gxx_personality_v0: the unwinder's pointer to the
        # personality routine, data alike in every object (ThreadSanitizer
        # builds emit it).
        if len(parts) == 3 and parts[1] in SHARED_KINDS and not parts[2].startswith("DW.ref."):
            found.append("%s %s" % (parts[1], parts[2]))
    return found


def main(argv):
    if "--only" not in argv or len(argv) < 4:
        sys.exit(__doc__)
    k = argv.index("--only")
    nm, objects, names = argv[1], argv[2:k], argv[k + 1:]
    failed = False
    for name in names:
        picked = [o for o in objects if os.path.basename(o).startswith(name + ".")]
        if not picked:
            print("no object of %s among the %d given" % (name, len(objects)))
            failed = True
        for path in picked:
            symbols = shared_symbols(nm, path)
            for s in symbols:
                print("%s: %s" % (os.path.basename(path), s))
            failed = failed or bool(symbols)
    if not failed:
        print("%s: no weak or unique symbol" % ", ".join(names))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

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
  check-isa-objects.py --cases


NM is the nm program; of the OBJECTs (for instance a library's
$<TARGET_OBJECTS:...>) those whose file name starts with one of the NAMEs are
checked, and each NAME must match one. Exits 1 listing the symbols found.
--cases checks the rule on a table of symbols."""

import os
import subprocess
import sys

# nm's letters for weak (V v W w), unique global (u) and indirect (i) symbols.
SHARED_KINDS = set("VvWwui")

# Shared symbols that hold no code, so whichever copy the linker keeps runs
# nothing:
# - DW.ref.__gxx_personality_v0: the unwinder's pointer to the personality
#   routine, data alike in every object (ThreadSanitizer builds emit it);
# - _ZTIF / _ZTSF: the type information (and its name) of a function type,
#   which UndefinedBehaviorSanitizer's function check puts beside every
#   function whose address is taken (clang's -fsanitize=function).
# A class's type information (_ZTIN...) is not among them: it goes with a
# class whose members may be compiled here.
DATA_ONLY_PREFIXES = ("DW.ref.", "_ZTIF", "_ZTSF")


def is_shared_code(kind, mangled):
    """Whether a symbol of nm's KIND letter and MANGLED name is a weak or
    unique symbol that may carry code."""
    return kind in SHARED_KINDS and not mangled.startswith(DATA_ONLY_PREFIXES)


# (nm letter, mangled name, whether it is reported).
CASES = [
    ("W", "_ZNSt6vectorIiSaIiEE9push_backERKi", True),  # an inline library member
    ("w", "_ZN4zova6detail4LaneEv", True),
    ("u", "_ZZN4zova5TableEvE5cache", True),  # a function's static of an inline function
    ("i", "_ZN4zova10LanePickerEv", True),
    ("V", "_ZTIN4zova19TClustalLaneKernelsE", True),  # a class's type information
    ("V", "_ZTVN4zova19TClustalLaneKernelsE", True),  # a class's virtual table
    ("V", "_ZTIFvRKN4zova18TClustalForwardJobEE", False),  # a function type's (the sanitizer's)
    ("V", "_ZTSFbPKiE", False),
    ("V", "DW.ref.__gxx_personality_v0", False),
    ("T", "_ZN4zova22ClustalForwardLanesAvx2ERKNS_18TClustalForwardJobE", False),  # strong code
    ("t", "_ZN4zova12_GLOBAL__N_14StepEv", False),
]


def check_cases():
    wrong = [c for c in CASES if is_shared_code(c[0], c[1]) != c[2]]
    for kind, name, expected in wrong:
        print("%s %s: should %sbe reported" % (kind, name, "" if expected else "not "))
    if not wrong:
        print("%d cases classified as expected" % len(CASES))
    return 1 if wrong else 0


def shared_symbols(nm, path):
    def listing(*extra):
        out = subprocess.run([nm, "--defined-only", *extra, path], capture_output=True, text=True, check=True).stdout
        return [line.split(None, 2) for line in out.splitlines()]

    # The mangled names decide; the demangled ones (the same lines in the
    # same order) are what a reader is shown.
    found = []
    for raw, shown in zip(listing(), listing("-C")):
        if len(raw) == 3 and len(shown) == 3 and is_shared_code(raw[1], raw[2]):
            found.append("%s %s" % (shown[1], shown[2]))
    return found


def main(argv):
    if argv[1:] == ["--cases"]:
        return check_cases()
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

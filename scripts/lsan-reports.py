#!/usr/bin/python3
"""Reads the log files (log_path=...) of the AddressSanitizer runs and prints
every report that counts; exits 1 if there is any.

The runs let a leak end the program without failing it (exitcode=0; every
other report still aborts), so that this script can judge each leak by its
whole stack. Qt's X11 platform opens a session-bus connection through
libdbus, which is not instrumented and keeps a buffer for the process's life.
A leak is left out, and only counted, when every frame of its allocation
stack lies outside ZOVA and one of them is in libdbus: a leak made by ZOVA's
code in a callback that libdbus calls has a frame of ours and is printed.
Printed as well are every other leak and every report of another kind (a
memory error, undefined behaviour), whole.

A frame is ZOVA's when it names a function of namespace zova, a file under
the repository's src/, tests/ or bench/ (as the build writes the path, also
through its build folder: build/../tests/x.cpp), or a module built there
that is not the sanitizer's runtime. gcc's runtime is a library of its own;
clang links it into the program, where its interceptors (malloc,
__interceptor_calloc, operator new, ...) and the C start-up (_start) carry
the program's name: those frames are the runtime's, not ours.

libdbus is built without frame pointers, so the fast unwinder stops in it: a
stack whose last frame is in libdbus (or in no module after it) is cut, and
whoever called libdbus is unknown. Such a leak cannot be judged and is
printed; scripts/sanitize.sh runs that program again with whole unwinding
(fast_unwind_on_malloc=0) and judges the stacks of that run.

  --root DIR        the repository (default: this script's parent folder)
  --cut FILE...     prints nothing; exits 0 when a leak stack in the files is
                    cut in libdbus (a run to repeat with whole unwinding)
  --fixture FOLDER  reads each FOLDER/*.log, whose first line says
                    "# expect: ours=N left_out=M", with /repo as the
                    repository, and exits 1 unless each gives those counts
                    (tests/fixtures/lsan_reports)."""

import os
import re
import sys

# With log_exe_name the program's name comes first ("==test_x==4242==ERROR").
LEAKS = re.compile(r"==(?:[^=\n]+==)?\d+==ERROR: LeakSanitizer: detected memory leaks\n")
LEAK = re.compile(r"^(Direct|Indirect) leak of .*$", re.M)
SUMMARY = re.compile(r"^SUMMARY: AddressSanitizer: \d+ byte\(s\) leaked.*$", re.M)
FRAME = re.compile(r"^\s+#\d+ 0x[0-9a-f]+ (.*)$")
# The sanitizer runtime's own frames (the allocation functions): gcc's
# library, and clang's runtime linked into the program (its interceptors and
# the C start-up code, named but without a source file).
RUNTIME = re.compile(
    r"libasan|liblsan|libsanitizer|compiler-rt/lib|\basan_\w+\.cpp"
    r"|^in (?:__interceptor_\w+|__(?:asan|lsan|sanitizer)\w*|malloc|calloc|realloc|reallocarray|free|valloc|pvalloc"
    r"|memalign|posix_memalign|aligned_alloc|strdup|strndup|_start"
    r"|operator (?:new|delete)(?:\[\])?\([^)]*\)) \([^()]*\+0x[0-9a-f]+\)")
DBUS = re.compile(r"\(/[^()]*libdbus-1\.so[.\d]*\+0x[0-9a-f]+\)|\blibdbus-1\.so")
# A frame in no module the unwinder knew (where a cut stack may end).
UNKNOWN = re.compile(r"\(<unknown module>\)")
# A source path in a frame (the file before ":line").
PATH = re.compile(r"(/[^\s():]+)")


def ours(frame, root):
    if re.search(r"\bzova::", frame):
        return True
    # The build names files through its folders (build/../tests/x.cpp).
    for path in PATH.findall(frame):
        rel = os.path.relpath(os.path.normpath(path), root)
        if rel.split(os.sep)[0] in ("src", "tests", "bench"):
            return True
    # A module of the build (a test program, a library of ours), unsymbolized.
    return re.search(r"\(" + re.escape(root) + r"/[^()]*\+0x[0-9a-f]+\)", frame) is not None


def cut(stack):
    """Whether the fast unwinder stopped in libdbus: its last frame known to a
    module is in libdbus."""
    known = [f for f in stack if not UNKNOWN.search(f)]
    return bool(known) and DBUS.search(known[-1]) is not None


def frames(block):
    found = [m.group(1) for m in map(FRAME.match, block.splitlines()[1:]) if m]
    return [f for f in found if not RUNTIME.search(f)]


def left_out(block, root):
    stack = frames(block)
    return (bool(stack) and not cut(stack) and not any(ours(f, root) for f in stack) and
            any(DBUS.search(f) for f in stack))


def judge(text, root):
    """(reports to print, leaks left out) of one log."""
    printed, skipped = [], 0
    # The rules the sanitizers draw between reports.
    rest = re.sub(r"^=+\n", "", text, flags=re.M)
    while True:
        head = LEAKS.search(rest)
        if not head:
            break
        before = rest[: head.start()].strip()
        if before:
            printed.append(before)
        summary = SUMMARY.search(rest, head.end())
        end = summary.start() if summary else len(rest)
        body = rest[head.end() : end]
        starts = [m.start() for m in LEAK.finditer(body)] + [len(body)]
        for a, b in zip(starts, starts[1:]):
            block = body[a:b].strip()
            if left_out(block, root):
                skipped += 1
            elif cut(frames(block)):
                printed.append("LeakSanitizer (stack cut in libdbus; judge it with fast_unwind_on_malloc=0): " + block)
            else:
                printed.append("LeakSanitizer: " + block)
        if summary is None and not body.strip():
            printed.append("LeakSanitizer: a leak report with no leaks (cut off?)")
        rest = rest[summary.end() :] if summary else ""
    rest = rest.strip()
    if rest:
        printed.append(rest)
    return printed, skipped


def cut_stack_in(path):
    if not os.path.isfile(path):
        return False
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    blocks = re.split(r"\n\s*\n", text)
    return any(LEAK.match(b.strip()) and cut(frames(b.strip())) for b in blocks)


def fixture(folder):
    status = 0
    logs = sorted(n for n in os.listdir(folder) if n.endswith(".log"))
    if not logs:
        print(f"{folder}: no log files")
        return 1
    for name in logs:
        with open(os.path.join(folder, name), encoding="utf-8") as f:
            first, text = f.readline(), f.read()
        m = re.match(r"# expect: ours=(\d+) left_out=(\d+)", first)
        if not m:
            print(f"{name}: no expect line")
            status = 1
            continue
        printed, skipped = judge(text, "/repo")
        if (len(printed), skipped) != (int(m.group(1)), int(m.group(2))):
            print(f"{name}: ours={len(printed)} left_out={skipped}, expected ours={m.group(1)} left_out={m.group(2)}")
            status = 1
    return status


def main(args):
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    if args[:1] == ["--fixture"] and len(args) == 2:
        return fixture(args[1])
    if args[:1] == ["--root"] and len(args) >= 2:
        root, args = os.path.abspath(args[1]), args[2:]
    if args[:1] == ["--cut"]:
        return 0 if any(cut_stack_in(path) for path in args[1:]) else 1
    status, skipped = 0, 0
    for path in args:
        if not os.path.isfile(path):  # a program that reported nothing left no file
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            printed, n = judge(f.read(), root)
        skipped += n
        for report in printed:
            print(f"=== {os.path.basename(path)}\n{report}\n")
            status = 1
    if skipped:
        print(f"lsan-reports.py: {skipped} leak(s) wholly inside libdbus left out")
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

#!/usr/bin/python3
"""Reads ThreadSanitizer's log files (log_path=...) of one test program and
prints every report that concerns ZOVA's code; exits 1 if there is any.

The Qt libraries are not instrumented: ThreadSanitizer sees neither their
atomics nor their futex-based locks, so the work Qt hands to its own thread
pool (image conversion and scaling under a paint, say) shows up as races
between that pool and the thread that queued it. Such a data race is left
out, and only counted, when it lies wholly inside Qt:
  - each racing access is made by Qt code (its innermost frame beyond the
    sanitizer's own is in a libQt6 library or inline code of Qt's headers),
    and
  - at least one of the two is Qt's own work: no frame of its stack lies
    outside the Qt libraries, the C library and the sanitizer runtime; or
    it is a worker handing work to the main thread, where Qt's event queue
    is entered from ZOVA's main-thread bridge (Synchronize, Queue), which
    posts through QMetaObject::invokeMethod under Qt's own lock.
A race in which both accesses come from ZOVA's threads (two of our threads
calling Qt on one shared object, say) is printed even when Qt code makes
both accesses, and so is every report of another kind, and every race with
a stack that ThreadSanitizer could not restore."""

import os
import re
import sys

REPORT = re.compile(r"WARNING: ThreadSanitizer: (.*?)\n(.*?)\nSUMMARY[^\n]*", re.S)
ACCESS = re.compile(r"\s+(Previous )?(atomic )?(write|read)\b", re.I)
FRAME = re.compile(r"\s+#\d+ (.*)")
# The sanitizer runtime and the standard headers inlined into its callers.
RUNTIME = re.compile(r"libtsan|libsanitizer|gthr-default\.h|/usr/include/c\+\+/")
# Qt's code: its libraries, and its headers' inline code compiled into ours.
QT = re.compile(r"\(libQt6\w*\.so[.\d]*\+0x[0-9a-f]+\)|/usr/include/[\w-]+/qt6/")
# The bridge's functions that post to Qt's event queue from a worker.
POSTING = re.compile(r"^zova::(TQtMainThread::)?(Synchronize|Queue|QueueOnMainThread|Post)\(")
SYSTEM = re.compile(r"/usr/include/[\w-]+/qt6/|\((libQt6\w*|libc|libstdc\+\+|libglib-2\.0|ld-linux-x86-64)\.so[.\d]*\+0x[0-9a-f]+\)|sysdeps/|nptl/")


def frames(section):
    return [m.group(1) for m in map(FRAME.match, section.splitlines()[1:]) if m and not RUNTIME.search(m.group(1))]


def inside_qt(kind, body):
    if not kind.startswith("data race"):
        return False
    accesses = [frames(s) for s in body.split("\n\n") if ACCESS.match(s)]
    if len(accesses) < 2 or any(not f for f in accesses):
        return False
    if not all(QT.search(f[0]) for f in accesses):
        return False
    return any(qt_own_work(f) or posted(f) for f in accesses)


def qt_own_work(stack):
    return all(SYSTEM.search(x) for x in stack)


def posted(stack):
    # The first frame past the innermost Qt ones.
    entry = next((x for x in stack if not QT.search(x)), "")
    return bool(POSTING.match(entry))


def main(paths):
    ours = left_out = 0
    for path in paths:
        if not os.path.isfile(path):  # a program that reported nothing left no file
            continue
        with open(path, errors="replace") as f:
            text = f.read()
        for m in REPORT.finditer(text):
            if inside_qt(m.group(1), m.group(2)):
                left_out += 1
            else:
                ours += 1
                print("=" * 18 + "\n" + m.group(0) + "\n" + "=" * 18)
    print(f"ThreadSanitizer: {ours} report(s) of ZOVA's code, {left_out} race(s) wholly inside Qt left out")
    return 1 if ours else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

#!/usr/bin/python3
"""Reads ThreadSanitizer's log files (log_path=...) of one test program and
prints every report that concerns ZOVA's code; exits 1 if there is any.

The Qt libraries are not instrumented: ThreadSanitizer sees neither their
atomics nor their futex-based locks, so the work Qt hands to its own thread
pool (image conversion and scaling under a paint, say) shows up as races
between that pool and the thread that queued it. Such a data race is left
out, and only counted, when it lies wholly inside Qt:
  - each racing access is made by Qt code (its innermost frame beyond the
    sanitizer's own is in a libQt6 library or inline code of Qt's headers;
    under clang the sanitizer's interceptors, malloc, memcpy, operator new,
    pthread_mutex_lock and the like, are linked into the program and carry
    its name, and are the sanitizer's frames too), and
  - at least one of the two is Qt's own work: no frame of its stack lies
    outside the Qt libraries, the C library and the sanitizer runtime; or
    it is a worker handing work to the main thread, where Qt's event queue
    is entered from ZOVA's main-thread bridge (Synchronize, Queue), which
    posts through QMetaObject::invokeMethod under Qt's own lock.
A race in which both accesses come from ZOVA's threads (two of our threads
calling Qt on one shared object, say) is printed even when Qt code makes
both accesses, and so is a race between a thread of ZOVA's (one that our
code started) and a thread of Qt's (one that Qt started, its pool's): our
thread is then using an object that Qt's own work uses too. Printed as well
are every report of another kind, every race with a stack that
ThreadSanitizer could not restore, and every report cut off before its
SUMMARY line (a program that died while writing it).

  --fixture FOLDER  reads each FOLDER/*.log, whose first line says
                    "# expect: ours=N left_out=M", and exits 1 unless each
                    gives those counts (tests/fixtures/tsan_reports)."""

import os
import re
import sys

HEADER = re.compile(r"WARNING: ThreadSanitizer: ([^\n]*)\n")
SUMMARY = re.compile(r"\nSUMMARY[^\n]*")
ACCESS = re.compile(r"\s+(Previous )?(atomic )?(write|read)\b", re.I)
FRAME = re.compile(r"\s+#\d+ (.*)")
# The sanitizer runtime and the standard headers inlined into its callers.
# gcc's runtime is a library of its own (libtsan.so); clang links its runtime
# into the program, where its interceptors (malloc, memcpy, operator new,
# pthread_mutex_lock, ...) carry the program's name and no source file, and
# its own functions live in namespaces __tsan and __sanitizer.
RUNTIME = re.compile(
    r"libtsan|libsanitizer|compiler-rt/lib/|gthr-default\.h|/usr/include/c\+\+/"
    r"|^__(?:interceptor|tsan|sanitizer)\w*"
    r"|^(?:(?:malloc|calloc|realloc|reallocarray|free|cfree|valloc|pvalloc|memalign|posix_memalign|aligned_alloc"
    r"|mem(?:cpy|move|set|cmp|chr|rchr)|bcmp|bzero|str\w+|wcs\w+|pthread_\w+|sem_\w+|clone|fork|vfork|__cxa_\w+)"
    r"|operator (?:new|delete)(?:\[\])?\([^)]*\)) (?:<null>|crtstuff\.c) \([^()/]*\+0x[0-9a-f]+\)")
# Qt's code: its libraries, and its headers' inline code compiled into ours.
QT = re.compile(r"\(libQt6\w*\.so[.\d]*\+0x[0-9a-f]+\)|/usr/include/[\w-]+/qt6/")
# The bridge's functions that post to Qt's event queue from a worker.
POSTING = re.compile(r"^zova::(TQtMainThread::)?(Synchronize|Queue|QueueOnMainThread|Post)\(")
# Who made a thread: "Thread T3 ... created by main thread at:" and its stack.
THREAD = re.compile(r"\s+Thread (T\d+)\b[^\n]*created by")
BY_THREAD = re.compile(r"\bby (main thread|thread (T\d+))")
# Frames of thread creation that say nothing of who asked for the thread.
STARTER = re.compile(r"\((libc|libstdc\+\+|ld-linux-x86-64)\.so[.\d]*\+0x[0-9a-f]+\)|sysdeps/|nptl/|pthread_create")
SYSTEM = re.compile(r"/usr/include/[\w-]+/qt6/|\((libQt6\w*|libc|libstdc\+\+|libglib-2\.0|ld-linux-x86-64)\.so[.\d]*\+0x[0-9a-f]+\)|sysdeps/|nptl/")


def frames(section):
    return [m.group(1) for m in map(FRAME.match, section.splitlines()[1:]) if m and not RUNTIME.search(m.group(1))]


def reports(text):
    """(kind, body, whole text, complete) of each report in a log: a report
    runs to its SUMMARY line, or, cut off, to the next report or the end."""
    heads = list(HEADER.finditer(text))
    for i, head in enumerate(heads):
        end = heads[i + 1].start() if i + 1 < len(heads) else len(text)
        summary = SUMMARY.search(text, head.end(), end)
        if summary:
            yield head.group(1), text[head.end():summary.start()], text[head.start():summary.end()], True
        else:
            whole = text[head.start():end].rstrip().rstrip("=").rstrip()
            yield head.group(1), text[head.end():end], whole, False


def thread_makers(sections):
    """"T3" -> "qt" or "ours": whose code started each thread of a report."""
    makers = {}
    for section in sections:
        m = THREAD.match(section)
        if not m:
            continue
        entry = next((x for x in frames(section) if not STARTER.search(x)), "")
        makers[m.group(1)] = "qt" if QT.search(entry) else "ours"
    return makers


def access_thread(section):
    m = BY_THREAD.search(section.splitlines()[0])
    return m.group(2) if m and m.group(2) else "main"


def inside_qt(kind, body):
    if not kind.startswith("data race"):
        return False
    sections = body.split("\n\n")
    racing = [s for s in sections if ACCESS.match(s)]
    accesses = [frames(s) for s in racing]
    if len(accesses) < 2 or any(not f for f in accesses):
        return False
    if not all(QT.search(f[0]) for f in accesses):
        return False
    # Our thread and one of Qt's on one object: ours is not Qt's to guard.
    makers = thread_makers(sections)
    by = {makers.get(access_thread(s), "unknown") for s in racing}
    if {"ours", "qt"} <= by:
        return False
    return any(qt_own_work(f) or posted(f) for f in accesses)


def qt_own_work(stack):
    return all(SYSTEM.search(x) for x in stack)


def posted(stack):
    # The first frame past the innermost Qt ones.
    entry = next((x for x in stack if not QT.search(x)), "")
    return bool(POSTING.match(entry))


def count(paths, show):
    """(reports of ZOVA's code, races wholly inside Qt) in the log files."""
    ours = left_out = 0
    for path in paths:
        if not os.path.isfile(path):  # a program that reported nothing left no file
            continue
        with open(path, errors="replace") as f:
            text = f.read()
        for kind, body, whole, complete in reports(text):
            if complete and inside_qt(kind, body):
                left_out += 1
                continue
            ours += 1
            if show:
                note = "" if complete else "\n(the report was cut off before its SUMMARY line)"
                print("=" * 18 + "\n" + whole + note + "\n" + "=" * 18)
    return ours, left_out


def check_fixture(folder):
    failed = 0
    logs = sorted(n for n in os.listdir(folder) if n.endswith(".log"))
    for name in logs:
        path = os.path.join(folder, name)
        with open(path, errors="replace") as f:
            expect = re.match(r"# expect: ours=(\d+) left_out=(\d+)", f.readline())
        if not expect:
            print(f"{name}: no \"# expect: ours=N left_out=M\" line")
            failed += 1
            continue
        want = (int(expect.group(1)), int(expect.group(2)))
        got = count([path], False)
        if got != want:
            print(f"{name}: ours={got[0]} left_out={got[1]}, should be ours={want[0]} left_out={want[1]}")
            failed += 1
    if not logs:
        print(f"{folder}: no log files")
        return 1
    return 1 if failed else 0


def main(args):
    if len(args) == 2 and args[0] == "--fixture":
        return check_fixture(args[1])
    ours, left_out = count(args, True)
    print(f"ThreadSanitizer: {ours} report(s) of ZOVA's code, {left_out} race(s) wholly inside Qt left out")
    return 1 if ours else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

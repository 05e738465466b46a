"""What the source checks share: the C++ sources of a tree with their comments
and literals blanked, and the check of a rule on its fixture, whose faulty
lines end in a marking comment."""

import importlib.util
import os

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("function_length", os.path.join(HERE, "check-function-length.py"))
_function_length = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_function_length)
blank = _function_length.blank


def sources(root, folders=("src",), skip=None):
    """(path relative to root, text with comments and literals blanked, raw text)
    of the C++ files under each of root's folders, but those under skip."""
    for top in folders:
        for folder, _, files in sorted(os.walk(os.path.join(root, top))):
            if skip and (folder == skip or folder.startswith(skip + os.sep)):
                continue
            for name in sorted(files):
                if name.endswith((".h", ".cpp")):
                    path = os.path.join(folder, name)
                    with open(path, encoding="utf-8", errors="replace") as f:
                        raw = f.read()
                    yield os.path.relpath(path, root), blank(raw), raw


CLOSERS = {"(": ")", "[": "]", "{": "}"}


def matching(text, start, opener=None, closer=None):
    """The offset of the bracket that closes the one at start (by default the
    kind of text[start]); the end of text if it never closes."""
    opener = opener or text[start]
    closer = closer or CLOSERS[opener]
    depth = 0
    for i in range(start, len(text)):
        if text[i] == opener:
            depth += 1
        elif text[i] == closer:
            depth -= 1
            if depth == 0:
                return i
    return len(text)


def check_fixture(root, findings, mark):
    """The rule (findings: root -> (path, line, text) list) run over a folder
    of sources whose faulty lines end in the comment "// MARK": it must report
    those lines and no others. Answers the exit status."""
    marked = set()
    for path, _, raw in sources(root):
        for number, line in enumerate(raw.split("\n"), 1):
            if line.rstrip().endswith("// " + mark):
                marked.add((path, number))
    found = {(path, line) for path, line, _ in findings(root)}
    for path, line in sorted(marked - found):
        print(f"{path}:{line}: not reported")
    for path, line in sorted(found - marked):
        print(f"{path}:{line}: reported, but not marked as {mark}")
    if not marked:
        print(f"{root}: no line is marked as {mark}")
        return 1
    return 0 if marked == found else 1

#!/usr/bin/python3
"""Lists the places in src/ where the text of a C++ exception can reach a user,
as file:line and the line; exits 1 if there is any.

The rule: an exception that is caught (catch (T& e)), or handed to a function
as a std::exception, is shown to a user through UserErrorText (or
ShowErrorMessage, which uses it), never by its what(). A what() of that
exception is allowed only

  - when T is one of the program's own error classes, whose messages are
    written for the user: EZovaError, EPlatformError and every class that
    derives from them (found in the headers, so a new kind needs no entry);
  - in a statement that writes to a developer's stream only (std::cerr,
    std::clog, stderr, qDebug, qWarning, qCritical);
  - as *e.what(), a test whether there is any text at all (an error already
    reported by a warning dialog carries none).

Anything else that holds what() (a message box, a status text, a log or an
error string handed back, which windows show) counts as shown; so does a
what() wrapped in a new error that is thrown on, since the program's own
errors are shown as written: wrap UserErrorText(e) instead. The helper's
own file, src/common/error_handling.cpp, is where what() is turned into
user's words and is not checked.

  --cases           checks the rule on the snippets of CASES;
  --fixture FOLDER  checks it on FOLDER/src, whose faulty lines end in
                    "// shown" (tests/fixtures/user_messages): exits 1 unless
                    exactly those lines are reported."""

import importlib.util
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("function_length", os.path.join(HERE, "check-function-length.py"))
_function_length = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_function_length)
blank = _function_length.blank

OWN_ROOTS = {"EZovaError", "EPlatformError"}
HELPER_FILE = os.path.join("src", "common", "error_handling.cpp")
DEVELOPER_STREAMS = re.compile(r"std::cerr|std::clog|\bstderr\b|\bqDebug\s*\(|\bqWarning\s*\(|\bqCritical\s*\(")
CLASS_HEAD = re.compile(r"\b(?:class|struct)\s+(\w+)(?:\s+final)?\s*:\s*([^{;]*)\{")
CATCH = re.compile(r"\bcatch\s*\(\s*(?:const\s+)?([\w:]+)\s*&\s*(\w+)\s*\)\s*\{")
EXCEPTION_PARAM = re.compile(r"(?<!catch)\(\s*[^()]*?\bconst\s+std::exception\s*&\s*(\w+)\s*[,)]")


def sources(root):
    """(path relative to root, text with comments and literals blanked, raw text) of root/src."""
    for folder, _, files in sorted(os.walk(os.path.join(root, "src"))):
        for name in sorted(files):
            if name.endswith((".h", ".cpp")):
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    raw = f.read()
                yield os.path.relpath(path, root), blank(raw), raw


def own_error_classes(texts):
    """EZovaError, EPlatformError and the classes derived from them, by name."""
    bases = {}
    for text in texts:
        for m in CLASS_HEAD.finditer(text):
            names = re.findall(r"\b(?:public|protected|private)?\s*(?:[\w]+::)*(\w+)", m.group(2))
            bases.setdefault(m.group(1), set()).update(names)
    own = set(OWN_ROOTS)
    grew = True
    while grew:
        grew = False
        for name, parents in bases.items():
            if name not in own and parents & own:
                own.add(name)
                grew = True
    return own


def block_end(text, open_brace):
    depth = 0
    for i in range(open_brace, len(text)):
        if text[i] == "{":
            depth += 1
        elif text[i] == "}":
            depth -= 1
            if depth == 0:
                return i
    return len(text)


def statement_around(text, pos, start, end):
    """The statement of the body text[start:end] that holds pos."""
    before = max(text.rfind(c, start, pos) for c in ";{}")
    after = min([i for i in (text.find(";", pos, end),) if i >= 0] or [end])
    return text[max(before + 1, start):after]


def shown_whats(text, var, start, end):
    """Offsets of var.what() in text[start:end] that may reach a user."""
    found = []
    for m in re.finditer(r"\b" + re.escape(var) + r"\s*(?:\.|->)\s*what\s*\(\s*\)", text[start:end]):
        pos = start + m.start()
        if text[:pos].rstrip().endswith("*") and not text[:pos].rstrip().endswith("**"):
            continue  # *e.what(): only whether there is any text
        statement = statement_around(text, pos, start, end)
        if DEVELOPER_STREAMS.search(statement):
            continue
        found.append(pos)
    return found


def handlers(text, own):
    """(variable, body start, body end) of every catch handler and exception
    parameter whose what() must not be shown."""
    for m in CATCH.finditer(text):
        if m.group(1).split("::")[-1] in own:
            continue
        open_brace = m.end() - 1
        yield m.group(2), open_brace, block_end(text, open_brace)
    for m in EXCEPTION_PARAM.finditer(text):
        rest = text[m.end():]
        head = re.match(r"[^;{]*\{", rest)
        if not head:
            continue  # a declaration
        open_brace = m.end() + head.end() - 1
        yield m.group(1), open_brace, block_end(text, open_brace)


def shown_lines(text, own):
    """Line numbers (1-based) of the what() calls in text that may reach a user."""
    lines = set()
    for var, start, end in handlers(text, own):
        for pos in shown_whats(text, var, start, end):
            lines.add(text.count("\n", 0, pos) + 1)
    return sorted(lines)


# Snippets and whether the rule flags them: run with --cases.
CASES = [
    ("shown in a box", 'try { f(); } catch (const std::exception& e) { Dialogs().ShowMessage(e.what()); }', True),
    ("handed back as an error string", "catch (const std::exception& e) { Error = e.what(); return false; }", True),
    ("a library's kind", 'catch (const json::exception& e) { Label->setText(QString::fromStdString(e.what())); }',
     True),
    ("through a pointer", "catch (const std::exception* e) { Log.Add(e->what()); }", False),
    ("the helper", "catch (const std::exception& e) { ShowMessage(UserErrorText(e)); }", False),
    ("an own error", 'catch (const EZovaError& e) { ShowMessage(e.what()); }', False),
    ("an own error's kind", "class EFileError : public EZovaError {};\nclass EMine final : public EFileError {};\n"
     "void f() { try { g(); } catch (const EMine& e) { ShowMessage(e.what()); } }", False),
    ("wrapped in an own error", 'catch (const std::exception& e) {\n  throw EZovaError(std::string("x: ") + e.what());\n}',
     True),
    ("wrapped through the helper", 'catch (const std::exception& e) { throw EZovaError("x: " + UserErrorText(e)); }',
     False),
    ("an own error wrapped", 'catch (const EZovaError& e) { throw EZovaError(std::string("x: ") + e.what()); }', False),
    ("a developer's stream", 'catch (const std::exception& e) { std::cerr << "x " << e.what() << std::endl; }', False),
    ("only whether there is text", "catch (const std::exception& e) { if (*e.what()) ShowErrorMessage(e); }", False),
    ("a helper that takes the exception", 'std::string Text(const std::exception& E) { return E.what(); }', True),
    ("its declaration", "std::string Text(const std::exception& E);", False),
    ("another exception's what() in the handler", "catch (const std::exception& e) { Show(Kept.what()); }", False),
]


def run_cases():
    failed = 0
    own = own_error_classes([blank(text) for _, text, _ in CASES])
    for name, text, flagged in CASES:
        got = bool(shown_lines(blank(text), own))
        if got != flagged:
            print(f"{name}: {'flagged' if got else 'passed'}, should be {'flagged' if flagged else 'passed'}")
            failed += 1
    return 1 if failed else 0


def findings(root):
    """(path, line number, line) of every shown what() in root/src."""
    texts = list(sources(root))
    own = own_error_classes([text for _, text, _ in texts])
    found = []
    for path, text, raw in texts:
        if path == HELPER_FILE:
            continue
        lines = raw.split("\n")
        for line in shown_lines(text, own):
            found.append((path, line, lines[line - 1].strip()))
    return found


def check_fixture(root):
    """The rule run over a folder of sources whose faulty lines end in the
    comment "// shown": it must report those lines and no others."""
    marked = set()
    for path, _, raw in sources(root):
        for number, line in enumerate(raw.split("\n"), 1):
            if line.rstrip().endswith("// shown"):
                marked.add((path, number))
    found = {(path, line) for path, line, _ in findings(root)}
    for path, line in sorted(marked - found):
        print(f"{path}:{line}: not reported")
    for path, line in sorted(found - marked):
        print(f"{path}:{line}: reported, but not marked as shown")
    if not marked:
        print(f"{root}: no line is marked as shown")
        return 1
    return 0 if marked == found else 1


def main():
    args = sys.argv[1:]
    if args == ["--cases"]:
        return run_cases()
    if len(args) == 2 and args[0] == "--fixture":
        return check_fixture(args[1])
    found = findings(os.path.join(HERE, ".."))
    for path, line, text in found:
        print(f"{path}:{line}: {text}")
    if found:
        print(f"{len(found)} places show an exception's what(): show UserErrorText(e) instead, after what failed "
              "(\"Could not save the tree: \" + UserErrorText(e))", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

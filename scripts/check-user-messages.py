#!/usr/bin/python3
"""Lists the places in src/ where the text of a C++ exception can reach a user,
as file:line and the line; exits 1 if there is any.

The rule: an exception that is caught (catch (T& e), catch (T const& e)),
another name bound to it (const std::exception& err = e), or one handed to a
function (a parameter of any kind but the program's own errors whose what()
the function calls: std::exception, std::runtime_error, a template's type),
is shown to a user through UserErrorText (or ShowErrorMessage, which uses
it), never by its what(). So is what() in a macro's definition, which stands
for the handler it is used in. A what() of that exception is allowed only

  - when T is one of the program's own error classes, whose messages are
    written for the user: EZovaError, EPlatformError and every class that
    derives from them (found in the headers, so a new kind needs no entry);
  - in a statement that writes to a developer's stream only (std::cerr,
    std::clog, stderr, qDebug, qWarning, qCritical);
  - as *e.what(), a test whether there is any text at all (an error already
    reported by a warning dialog carries none).

An exception's class name (ExceptionClassName(e): "Exception", "EFileError")
is no user's word either: it may be compared ("... == \"EOutOfMemory\"") or
written to a developer's stream, and nothing else (a message, a log line a
window shows, a field that one does: "Error (Exception) in ML search
thread: ..."). The helper's file is not checked for it either.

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

import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
# The shared module is read in place; no compiled copy is left in the tree.
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
from source_rules import blank, check_fixture as check_marked_fixture, matching as block_end, sources  # noqa: E402

OWN_ROOTS = {"EZovaError", "EPlatformError"}
HELPER_FILE = os.path.join("src", "common", "error_handling.cpp")
DEVELOPER_STREAMS = re.compile(r"std::cerr|std::clog|\bstderr\b|\bqDebug\s*\(|\bqWarning\s*\(|\bqCritical\s*\(")
CLASS_HEAD = re.compile(r"\b(?:class|struct)\s+(\w+)(?:\s+final)?\s*:\s*([^{;]*)\{")
CATCH = re.compile(r"\bcatch\s*\(\s*(?:const\s+)?([\w:]+)(?:\s+const)?\s*&\s*(\w+)\s*\)\s*\{")
# A parenthesised list followed by a body: a function's or a lambda's head.
FUNCTION_HEAD = re.compile(
    r"(\b\w+\s*)?\(([^()]*)\)\s*(?:const\b\s*|noexcept\b\s*|override\b\s*|final\b\s*|mutable\b\s*)*"
    r"(?:->\s*[\w:<>,\s*&]+?\s*)?\{")
NOT_FUNCTIONS = {"if", "for", "while", "switch", "catch", "return", "sizeof", "decltype", "alignof"}
# One parameter taken by reference: its type's last name and the name.
REFERENCE_PARAM = re.compile(
    r"^\s*(?:const\s+)?(?:typename\s+)?((?:[\w]+::)*\w+)(?:<[^<>]*>)?(?:\s+const)?\s*&{1,2}\s*(\w+)\s*(?:=.*)?$", re.S)
# Another name bound to the handler's exception: const std::exception& err = e;
ALIAS = r"(?:const\s+)?[\w:]+(?:\s+const)?\s*&&?\s*(\w+)\s*=\s*VAR\s*;"
MACRO = re.compile(r"^[ \t]*#[ \t]*define[ \t]+\w+(?:\([^)]*\))?((?:[^\n]*\\\n)*[^\n]*)", re.M)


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


def statement_around(text, pos, start, end):
    """The statement of the body text[start:end] that holds pos."""
    before = max(text.rfind(c, start, pos) for c in ";{}")
    after = min([i for i in (text.find(";", pos, end),) if i >= 0] or [end])
    return text[max(before + 1, start):after]


def shown_whats(text, var, start, end):
    """Offsets of var.what() in text[start:end] that may reach a user."""
    found = []
    pattern = r"(?:\b" + re.escape(var) + r"|\(\s*" + re.escape(var) + r"\s*\))" if var else r"(?:\b\w+|\))"
    for m in re.finditer(pattern + r"\s*(?:\.|->)\s*what\s*\(\s*\)", text[start:end]):
        pos = start + m.start()
        if text[:pos].rstrip().endswith("*") and not text[:pos].rstrip().endswith("**"):
            continue  # *e.what(): only whether there is any text
        statement = statement_around(text, pos, start, end)
        if DEVELOPER_STREAMS.search(statement):
            continue
        found.append(pos)
    return found


def split_params(params):
    """The parameters of a list, split at the commas outside <...>."""
    parts, depth, current = [], 0, ""
    for c in params:
        depth += c == "<"
        depth -= c == ">" and depth > 0
        if c == "," and depth == 0:
            parts.append(current)
            current = ""
        else:
            current += c
    return parts + [current]


def with_aliases(text, var, start, end):
    """var and every other name bound to it in text[start:end], each with
    where it counts from."""
    names = [(var, start)]
    for m in re.finditer(ALIAS.replace("VAR", re.escape(var)), text[start:end]):
        names.append((m.group(1), start + m.end()))
    return names


def handlers(text, own):
    """(variable, body start, body end) of every catch handler and exception
    parameter whose what() must not be shown; the variable "" stands for any
    what() (a macro's definition)."""
    for m in CATCH.finditer(text):
        if m.group(1).split("::")[-1] in own:
            continue
        open_brace = m.end() - 1
        end = block_end(text, open_brace)
        for name, start in with_aliases(text, m.group(2), open_brace, end):
            yield name, start, end
    for m in FUNCTION_HEAD.finditer(text):
        if m.group(1) and m.group(1).strip() in NOT_FUNCTIONS:
            continue
        open_brace = m.end() - 1
        end = None
        for param in split_params(m.group(2)):
            p = REFERENCE_PARAM.match(param)
            if not p or p.group(1) in own:
                continue
            end = block_end(text, open_brace) if end is None else end
            for name, start in with_aliases(text, p.group(2), open_brace, end):
                yield name, start, end
    for m in MACRO.finditer(text):
        yield "", m.start(1), m.end(1)


CLASS_NAME_CALL = re.compile(r"\bExceptionClassName\s*\(")
COMPARED_AFTER = re.compile(r"\s*(?:==|!=)")
COMPARED_BEFORE = re.compile(r"(?:==|!=)\s*$")
DECLARED_BEFORE = re.compile(r"\b(?:std::string|auto)\s*$")


def shown_class_names(text):
    """Offsets of ExceptionClassName calls whose result may reach a user:
    every one that is neither compared, nor written to a developer's stream,
    nor the function's own declaration."""
    found = []
    for m in CLASS_NAME_CALL.finditer(text):
        before = text[:m.start()]
        if DECLARED_BEFORE.search(before) or COMPARED_BEFORE.search(before):
            continue
        if COMPARED_AFTER.match(text, block_end(text, m.end() - 1, "(", ")") + 1):
            continue
        statement = statement_around(text, m.start(), 0, len(text))
        if DEVELOPER_STREAMS.search(statement):
            continue
        found.append(m.start())
    return found


def shown_lines(text, own):
    """Line numbers (1-based) of the what() calls and exception class names
    in text that may reach a user."""
    lines = set()
    for var, start, end in handlers(text, own):
        for pos in shown_whats(text, var, start, end):
            lines.add(text.count("\n", 0, pos) + 1)
    for pos in shown_class_names(text):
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
    ("another name for the caught one",
     "catch (const std::exception& e) { const std::exception& err = e; Show(err.what()); }", True),
    ("the const after the type", "catch (std::exception const& e) { Show(e.what()); }", True),
    ("a helper that takes a runtime_error", "std::string Text(const std::runtime_error& E) { return E.what(); }", True),
    ("a template helper", "template <class E>\nvoid Report(const E& e) { ShowMessage(e.what()); }", True),
    ("a generic lambda", "auto Report = [](const auto& e) { ShowMessage(e.what()); };", True),
    ("a macro", "#define SHOW_FAILURE(x) ShowMessage((x).what())", True),
    ("a macro over lines", "#define SHOW_FAILURE(x) \\\n  Dialogs().ShowMessage(x.what())", True),
    ("a macro for a developer's stream", "#define TRACE_FAILURE(x) std::cerr << (x).what()", False),
    ("a helper that takes an own error", "void Tell(const EZovaError& E) { ShowMessage(E.what()); }", False),
    ("a helper that takes something else", "void Tell(const std::string& Text) { ShowMessage(Text); }", False),
    ("the class name in a message",
     'catch (const std::exception& E) { Show(fmt::format("Error ({}) in ML search thread: {}", '
     "ExceptionClassName(E), UserErrorText(E))); }", True),
    ("the class name as a log line", "catch (const std::exception& E) { Log().Add(ExceptionClassName(E)); }", True),
    ("the class name kept for a window", "catch (const std::exception& E) { Caption = ExceptionClassName(E); }",
     True),
    ("the class name compared",
     'catch (const std::exception& E) { OutOfMemory = ExceptionClassName(E) == "EOutOfMemory"; }', False),
    ("the class name compared, written the other way",
     'catch (const std::exception& E) { if ("EOutOfMemory" != ExceptionClassName(E)) Retry(); }', False),
    ("the class name for a developer", "catch (const std::exception& E) { std::cerr << ExceptionClassName(E); }",
     False),
    ("the class name's declaration", "std::string ExceptionClassName(const std::exception& E);", False),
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
    return check_marked_fixture(root, findings, "shown")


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
        print(f"{len(found)} places show an exception's what() or its class name: show UserErrorText(e) instead, "
              "after what failed (\"Could not save the tree: \" + UserErrorText(e))", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""Lists the lambdas in src/, tests/ (but its fixtures) and bench/ that
capture a structured binding, as file:line and the line; exits 1 if there is
any.

C++20 lets a lambda capture a name that a structured binding declared
(auto [a, b] = ...; [&] { return a; }); g++ 12 takes it, clang 14 refuses it
("reference to local binding declared in enclosing function"), so the
program would no longer build with clang. Name the parts as variables
instead (const auto& a = pair.first;), or capture by initialiser ([a = a]).

Reported: a use of a binding's name by a lambda introduced in the binding's
scope after it, either named in the capture list ([a], [&a]) or used in the
body under a capture default ([&], [=]) where no parameter of the lambda
hides it. A binding's scope is its range-for statement, else the rest of the
block that declares it. Member names (x.a, x->a, X::a) are not uses.

  --fixture FOLDER  checks the rule on FOLDER/src, whose faulty lines end in
                    "// captured" (tests/fixtures/captured_bindings): exits 1
                    unless exactly those lines are reported."""

import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
# The shared module is read in place; no compiled copy is left in the tree.
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
from source_rules import check_fixture as check_marked_fixture, matching, sources  # noqa: E402

BINDING = re.compile(r"\bauto\s*(?:&&|&)?\s*\[\s*([A-Za-z_]\w*(?:\s*,\s*[A-Za-z_]\w*)*)\s*\]\s*(=|\{|\(|:)")
IDENT = re.compile(r"[A-Za-z_]\w*")


def enclosing_block_end(text, pos):
    """The offset of the brace that closes the block holding pos."""
    depth = 0
    for i in range(pos, len(text)):
        if text[i] == "{":
            depth += 1
        elif text[i] == "}":
            if depth == 0:
                return i
            depth -= 1
    return len(text)


def binding_scope(text, m):
    """(start, end) of the code that sees the binding of match m."""
    if m.group(2) == ":":
        # A range-for: its body, a block or one statement.
        body = m.end()
        depth = 1  # inside the for's parenthesis
        while body < len(text) and depth:
            depth += {"(": 1, ")": -1}.get(text[body], 0)
            body += 1
        rest = text[body:]
        stripped = len(rest) - len(rest.lstrip())
        if rest.lstrip().startswith("{"):
            return body, matching(text, body + stripped)
        end = text.find(";", body)
        return body, len(text) if end < 0 else end
    return m.end(), enclosing_block_end(text, m.end())


def lambdas(text, start, end):
    """(introducer offset, capture list, parameter text, body start, body end)
    of the lambdas that begin between start and end."""
    for i in range(start, end):
        if text[i] != "[" or text.startswith("[[", i) or (i > 0 and text[i - 1] == "["):
            continue
        before = text[:i].rstrip()
        # A subscript follows a name, a call or another subscript; "return [" is a lambda.
        if before and (before[-1].isalnum() or before[-1] in "_)]") and not re.search(r"\breturn$", before):
            continue
        close = matching(text, i)
        after = close + 1
        params = ""
        rest = text[after:]
        head = re.match(r"\s*(\()", rest)
        if head:
            p = after + head.start(1)
            pclose = matching(text, p)
            params = text[p + 1 : pclose]
            after = pclose + 1
        qualifiers = re.match(r"(?:\s*(?:mutable|constexpr|noexcept|->\s*[\w:<>,&*\s]+?))*\s*\{", text[after:])
        if not qualifiers:
            continue
        body = after + qualifiers.end() - 1
        yield i, text[i + 1 : close], params, body, matching(text, body)


def uses(text, names, start, end):
    """(offset, name) of the uses of names between start and end: not members."""
    for m in IDENT.finditer(text, start, end):
        if m.group() not in names:
            continue
        before = text[:m.start()].rstrip()
        if before.endswith((".", "->", "::")):
            continue
        yield m.start(), m.group()


def findings_of_text(path, text):
    found = []
    for m in BINDING.finditer(text):
        names = {n.strip() for n in m.group(1).split(",")}
        start, end = binding_scope(text, m)
        for at, captures, params, body, body_end in lambdas(text, start, end):
            items = [c.strip() for c in captures.split(",") if c.strip()]
            hidden = {n for n in names if re.search(r"\b" + n + r"\s*(?:[,=)]|$)", params)}
            seen = names - hidden
            where = None
            for item in items:
                named = re.fullmatch(r"&?\s*([A-Za-z_]\w*)(?:\s*\.\.\.)?", item)
                if named and named.group(1) in names:
                    where = at + 1 + captures.find(item)
                    break
            if where is None and any(item in ("&", "=") for item in items):
                first = next(uses(text, seen, body, body_end), None)
                if first:
                    where = first[0]
            if where is not None:
                found.append(where)
    return sorted(set(found))


def findings(root, folders=("src",)):
    out = []
    # The rule's own fixture holds the faults on purpose.
    for path, text, raw in sources(root, folders, skip=os.path.join(root, "tests", "fixtures")):
        lines = raw.split("\n")
        for where in findings_of_text(path, text):
            line = text.count("\n", 0, where) + 1
            out.append((path, line, lines[line - 1].strip()))
    return out


def main():
    root = os.path.dirname(HERE)
    args = sys.argv[1:]
    if len(args) == 2 and args[0] == "--fixture":
        return check_marked_fixture(os.path.abspath(args[1]), findings, "captured")
    if args:
        print(__doc__)
        return 2
    found = findings(root, ("src", "tests", "bench"))
    for path, line, text in found:
        print(f"{path}:{line}: {text}")
    if found:
        print(f"{len(found)} lambda(s) capture a structured binding, which clang 14 refuses: "
              "name the parts as variables, or capture by initialiser")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())

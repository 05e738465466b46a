#!/usr/bin/python3
"""Lists the functions in src/ longer than a limit (200 lines by default) as
file:line, length and head, longest first; exits 1 if there is any.

A function is a brace block at namespace or class level whose head holds a
parameter list; comments, strings and character literals are blanked first,
so braces in them do not count. Lambdas and local classes count as part of
the function that holds them."""

import os
import re
import sys


def blank(text):
    """The text with comments and literals turned into spaces (line breaks kept)."""
    out = []
    i, n = 0, len(text)
    while i < n:
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
        elif text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if not m:
                out.append(text[i])
                i += 1
                continue
            j = text.find(")" + m.group(1) + '"', i)
            j = n if j < 0 else j + len(m.group(1)) + 2
        elif text[i] in "\"'" and not (text[i] == "'" and i > 0 and text[i - 1].isalnum()):
            # A digit separator (1'000) is no literal.
            j = i + 1
            while j < n and text[j] != text[i] and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j += 1
        else:
            out.append(text[i])
            i += 1
            continue
        out.append(re.sub(r"[^\n]", " ", text[i:j]))
        i = j
    return "".join(out)


def long_functions(path, limit):
    with open(path, encoding="utf-8", errors="replace") as f:
        text = blank(f.read())
    found = []
    stack = []  # (kind, start offset, head) of the open braces
    last = 0  # where the current statement or head begins
    for m in re.finditer(r"[{};]", text):
        c, pos = m.group(), m.start()
        in_function = any(kind == "fn" for kind, _, _ in stack)
        if c == "{":
            if in_function:
                stack.append(("block", 0, ""))
            else:
                head = text[last:pos]
                if re.search(r'\bnamespace\b|\bextern\s*"C"', head):
                    kind = "namespace"
                elif re.search(r"\b(class|struct|union|enum)\b", head) and not head.rstrip().endswith(")"):
                    kind = "class"
                elif ")" in head:
                    kind = "fn"
                else:
                    kind = "block"
                start = last + len(head) - len(head.lstrip())
                stack.append((kind, start, head.strip()))
            last = pos + 1
        elif c == "}":
            if stack:
                kind, start, head = stack.pop()
                if kind == "fn":
                    first = text.count("\n", 0, start) + 1
                    length = text.count("\n", start, pos) + 1
                    if length > limit:
                        found.append((length, f"{path}:{first}", re.sub(r"\s+", " ", head)[:100]))
            last = pos + 1
        elif not in_function:
            last = pos + 1
    return found


def main():
    limit = int(sys.argv[1]) if len(sys.argv) > 1 else 200
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    os.chdir(root)
    found = []
    for folder, _, files in os.walk("src"):
        for name in sorted(files):
            if name.endswith((".h", ".cpp")):
                found += long_functions(os.path.join(folder, name), limit)
    for length, where, head in sorted(found, reverse=True):
        print(f"{where}: {length} lines: {head}")
    if found:
        print(f"functions over {limit} lines: make each several named steps", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

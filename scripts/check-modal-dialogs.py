#!/usr/bin/python3
"""Lists the places in src/ where a modal dialog runs outside the guarded
helper, as file:line and the line; exits 1 if there is any.

A command that opens a modal dialog goes on after it, and while the dialog
waits its window may go and take the dialog along. So every modal dialog runs
through RunCommandDialog (src/platform_qt/command_dialog.h), which says
whether the command may go on, and is held by a guard (TCommandDialog) or by
its window, never on the command's stack. Reported here:

  - a call of exec() with no arguments (a dialog's own loop: dialog.exec(),
    dialog->exec(), exec() in a dialog's method, QDialog::exec()), and the
    address of an exec (&QDialog::exec), outside the helper's own file,
    src/platform_qt/command_dialog.cpp. An exec() whose receiver the file
    declares as an event loop or an application (QEventLoop loop; ...
    loop.exec()) runs no dialog and is allowed, as is qApp->exec();
  - Qt's static dialogs (QFileDialog::getSaveFileName, QInputDialog::getText,
    QMessageBox::question, QFontDialog::getFont, QColorDialog::getColor and
    the like), which keep their dialog on their stack and cannot say whether
    the window went: src/platform_qt/guarded_dialogs.h has guarded ones;
  - a dialog handed to the helper by address (RunCommandDialog(&dialog)):
    one on the command's stack.

A popup menu's or a drag's exec (with arguments) runs no dialog.

  --fixture FOLDER  checks the rule on FOLDER/src, whose faulty lines end in
                    "// raw" (tests/fixtures/modal_dialogs): exits 1 unless
                    exactly those lines are reported."""

import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
# The shared module is read in place; no compiled copy is left in the tree.
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
from source_rules import check_fixture as check_marked_fixture, sources  # noqa: E402

HELPER_FILE = os.path.join("src", "platform_qt", "command_dialog.cpp")
GUARDED_GETTERS_FILE = os.path.join("src", "platform_qt", "guarded_dialogs.cpp")
# exec() with no arguments and what it is called on, if anything.
EXEC = re.compile(r"(?:(\w+)\s*(?:\.|->)\s*)?(?<![\w])exec\s*\(\s*\)")
EXEC_ADDRESS = re.compile(r"&\s*(?:\w+\s*::\s*)+exec\b")
# Names a file declares as an event loop or an application.
LOOP_DECLARATION = re.compile(
    r"\b(?:QEventLoop|QCoreApplication|QGuiApplication|QApplication|TZovaApplication)\s*[&*]?\s*(?:const\s+)?(\w+)\s*"
    r"[;({=,)]")
ALWAYS_LOOPS = {"qApp"}
STATIC_DIALOG = re.compile(
    r"\bQ(?:FileDialog|InputDialog|MessageBox|ColorDialog|FontDialog)\s*::\s*"
    r"(?:get\w+|question|warning|information|critical|about|aboutQt)\s*\(")
BY_ADDRESS = re.compile(r"\bRunCommandDialog\s*\(\s*&")


def raw_offsets(path, text):
    """Offsets in text of the dialogs run outside the helper."""
    found = []
    if path != HELPER_FILE:
        loops = ALWAYS_LOOPS | set(LOOP_DECLARATION.findall(text))
        # At the exec itself: its receiver may be on the line before.
        found += [m.start() + m.group(0).rindex("exec") for m in EXEC.finditer(text) if m.group(1) not in loops]
        found += [m.start() for m in EXEC_ADDRESS.finditer(text)]
        found += [m.start() for m in BY_ADDRESS.finditer(text)]
    if path != GUARDED_GETTERS_FILE:
        found += [m.start() for m in STATIC_DIALOG.finditer(text)]
    return found


def findings(root):
    """(path, line number, line) of every dialog run outside the helper in root/src."""
    found = []
    for path, text, raw in sources(root):
        lines = raw.split("\n")
        for number in sorted({text.count("\n", 0, pos) + 1 for pos in raw_offsets(path, text)}):
            found.append((path, number, lines[number - 1].strip()))
    return found


def check_fixture(root):
    """The rule run over a folder of sources whose faulty lines end in the
    comment "// raw": it must report those lines and no others."""
    return check_marked_fixture(root, findings, "raw")


def main():
    args = sys.argv[1:]
    if len(args) == 2 and args[0] == "--fixture":
        return check_fixture(args[1])
    found = findings(os.path.join(HERE, ".."))
    for path, line, text in found:
        print(f"{path}:{line}: {text}")
    if found:
        print(f"{len(found)} places run a modal dialog outside the guarded helper: hold it by TCommandDialog (or its "
              "window) and run it through RunCommandDialog (src/platform_qt/command_dialog.h), which says whether "
              "the command may go on", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""Lists the places in src/ where a modal dialog runs outside the guarded
helper, as file:line and the line; exits 1 if there is any.

A command that opens a modal dialog goes on after it, and while the dialog
waits its window may go and take the dialog along. So every modal dialog runs
through RunCommandDialog (src/platform_qt/command_dialog.h), which says
whether the command may go on, and is held by a guard (TCommandDialog) or by
its window, never on the command's stack. Reported here:

  - a call of exec() with no arguments (a dialog's own loop: dialog.exec(),
    dialog->exec(), exec() in a dialog's method, QDialog::exec()), the
    address of an exec (&QDialog::exec) and an exec called by its name
    (QMetaObject::invokeMethod(dialog, "exec")), outside the helper's own
    file, src/platform_qt/command_dialog.cpp. An exec() whose receiver the
    file declares as an event loop or an application (QEventLoop loop; ...
    loop.exec()) runs no dialog and is allowed, as is qApp->exec();
  - a window run modally by an event loop of the command's own: the exec of
    a QEventLoop after which, since the loop was made, a window is shown or
    made modal (show(), open(), setWindowModality(), setModal()) or asked
    whether it is still visible; and a loop that waits while a window is
    visible (while (dialog->isVisible()) ...). The Tree Explorer's
    rooting-only mode is such a run guarded by hand (a hold of the window
    that the loop's end looks at, the loop ended when the window goes) and is
    allowed by name (HAND_GUARDED below);
  - Qt's static dialogs (QFileDialog::getSaveFileName, QFileDialog::
    saveFileContent, QInputDialog::getText, QMessageBox::question,
    QFontDialog::getFont, QColorDialog::getColor and the like), also through
    an alias of their class (using TBox = QMessageBox; TBox::question(...)),
    which keep their dialog on their stack and cannot say whether the window
    went: src/platform_qt/guarded_dialogs.h has guarded ones;
  - a dialog handed to the helper by address (RunCommandDialog(&dialog)):
    one on the command's stack;
  - a zero-time timer (QTimer::singleShot(0, ...)) whose work takes no hold
    of the data (TDataChangeHold, platform/data_change_hold.h): a later step
    of a command queued so must hold the data changes nobody asked for back
    until it has run, as the main window's Queue does.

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
from source_rules import check_fixture as check_marked_fixture, matching, sources  # noqa: E402

HELPER_FILE = os.path.join("src", "platform_qt", "command_dialog.cpp")
GUARDED_GETTERS_FILE = os.path.join("src", "platform_qt", "guarded_dialogs.cpp")
# The queue of the work that waits for the holds: its own timer takes none.
WAIT_QUEUE_FILE = os.path.join("src", "platform_qt", "modal_wait.cpp")
# Windows run modally by a loop of their own that guard themselves by hand:
# (file, function) -> why.
HAND_GUARDED = {
    (os.path.join("src", "treeexplorer", "ui", "tree_view_form_rooting.cpp"), "RunRootingOnly"):
        "the loop ends when the window goes, and the window is touched after it only while a hold of it says it "
        "is there",
    (os.path.join("src", "analysis", "progress", "ui", "runtime_progress_dlg.cpp"), "ShowWindow"):
        "waits a moment at most for its own window to reach the screen, and stops when the window goes",
}
# exec() with no arguments and what it is called on, if anything.
EXEC = re.compile(r"(?:(\w+)\s*(?:\.|->)\s*)?(?<![\w])exec\s*\(\s*\)")
EXEC_ADDRESS = re.compile(r"&\s*(?:\w+\s*::\s*)+exec\b")
# An exec called through the meta-object system by its name (in the raw text).
INVOKE = re.compile(r"\binvokeMethod\s*\(")
INVOKED_EXEC = re.compile(r'[^;]*?"exec"')
# Names a file declares as an event loop or an application.
LOOP_DECLARATION = re.compile(
    r"\b(?:QEventLoop|QCoreApplication|QGuiApplication|QApplication|TZovaApplication)\s*[&*]?\s*(?:const\s+)?(\w+)\s*"
    r"[;({=,)]")
ALWAYS_LOOPS = {"qApp"}
# A local event loop made in a function, and its exec (with or without arguments).
LOCAL_LOOP = re.compile(r"\bQEventLoop\s+(\w+)\s*[;({]")
LOOP_EXEC = r"\b{}\s*\.\s*exec\s*\("
# What makes the loop a dialog's: a window shown or made modal, or watched for being visible.
SHOWS_A_WINDOW = re.compile(
    r"\b(?:show|Show|showNormal|showMaximized|showFullScreen|open|setWindowModality|setModal|isVisible)\s*\(")
# A loop that waits while a window is visible.
VISIBLE_WAIT = re.compile(r"\bwhile\s*\((?:[^()]|\([^()]*\))*\bisVisible\s*\(")
DIALOG_CLASSES = r"Q(?:FileDialog|InputDialog|MessageBox|ColorDialog|FontDialog)"
STATIC_NAMES = r"(?:get\w+|question|warning|information|critical|about|aboutQt|saveFileContent)\s*\("
# An alias of a dialog class (using TBox = QMessageBox; typedef QMessageBox TBox;).
USING_ALIAS = re.compile(r"\busing\s+(\w+)\s*=\s*(?:::\s*)?(\w+)\s*;")
TYPEDEF_ALIAS = re.compile(r"\btypedef\s+(?:::\s*)?(\w+)\s+(\w+)\s*;")
BY_ADDRESS = re.compile(r"\bRunCommandDialog\s*\(\s*&")
# A zero-time timer and the hold its work must take.
ZERO_TIMER = re.compile(r"\bQTimer\s*::\s*singleShot\s*\(\s*0\s*,")
HOLD = re.compile(r"\bTDataChangeHold\b")


def dialog_aliases(texts):
    """Every name that stands for one of Qt's dialog classes in the sources
    (aliases of aliases too)."""
    pairs = []
    for text in texts:
        pairs += [(m.group(1), m.group(2)) for m in USING_ALIAS.finditer(text)]
        pairs += [(m.group(2), m.group(1)) for m in TYPEDEF_ALIAS.finditer(text)]
    names = set()
    grown = True
    while grown:
        grown = False
        for alias, target in pairs:
            if alias not in names and (re.fullmatch(DIALOG_CLASSES, target) or target in names):
                names.add(alias)
                grown = True
    return names


def enclosing_function(text, pos):
    """The name of the function whose definition holds pos: the last line
    before it that starts in the first column with a declaration."""
    for line in reversed(text[:pos].split("\n")):
        if line[:1].isalpha() and "(" in line and not line.startswith(("namespace", "using", "class", "struct")):
            m = re.search(r"(\w+)\s*\(", line)
            return m.group(1) if m else ""
    return ""


def local_loop_dialogs(path, text):
    """Offsets of the execs of local event loops that run a window."""
    found = []
    for decl in LOCAL_LOOP.finditer(text):
        for run in re.finditer(LOOP_EXEC.format(re.escape(decl.group(1))), text[decl.end():]):
            at = decl.end() + run.start()
            if not SHOWS_A_WINDOW.search(text, decl.end(), at):
                continue
            if (path, enclosing_function(text, at)) in HAND_GUARDED:
                continue
            found.append(at + run.group(0).rindex("exec"))
            break
    return found


def raw_offsets(path, text, raw, aliases):
    """Offsets in text of the dialogs run outside the helper."""
    found = []
    if path != HELPER_FILE:
        loops = ALWAYS_LOOPS | set(LOOP_DECLARATION.findall(text))
        # At the exec itself: its receiver may be on the line before.
        found += [m.start() + m.group(0).rindex("exec") for m in EXEC.finditer(text) if m.group(1) not in loops]
        found += [m.start() for m in EXEC_ADDRESS.finditer(text)]
        found += [m.start() for m in BY_ADDRESS.finditer(text)]
        found += [m.start() for m in INVOKE.finditer(text) if INVOKED_EXEC.match(raw, m.end())]
        found += local_loop_dialogs(path, text)
        found += [m.start() for m in VISIBLE_WAIT.finditer(text)
                  if (path, enclosing_function(text, m.start())) not in HAND_GUARDED]
    if path != GUARDED_GETTERS_FILE:
        classes = "|".join([DIALOG_CLASSES] + sorted(re.escape(a) for a in aliases))
        static = re.compile(r"\b(?:" + classes + r")\s*::\s*" + STATIC_NAMES)
        found += [m.start() for m in static.finditer(text)]
    for m in ZERO_TIMER.finditer(text if path != WAIT_QUEUE_FILE else ""):
        if not HOLD.search(text, m.end(), matching(text, text.index("(", m.start())) + 1):
            found.append(m.start())
    return found


def findings(root):
    """(path, line number, line) of every dialog run outside the helper in root/src."""
    found = []
    files = list(sources(root))
    aliases = dialog_aliases(text for _, text, _ in files)
    for path, text, raw in files:
        lines = raw.split("\n")
        for number in sorted({text.count("\n", 0, pos) + 1 for pos in raw_offsets(path, text, raw, aliases)}):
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

#!/usr/bin/env bash
# Builds ZOVA with its tests and runs the whole suite.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# An include that points up the module order fails before the build starts.
"$root/scripts/check-includes.sh"
# So does a catch that shows an exception's own text, not the user's words.
"$root/scripts/check-user-messages.py"
# And a modal dialog run outside the guarded helper, with its rule checked on its fixture.
"$root/scripts/check-modal-dialogs.py"
"$root/scripts/check-modal-dialogs.py" --fixture "$root/tests/fixtures/modal_dialogs"
# And a lambda that captures a structured binding: g++ takes it, clang 14 does not.
"$root/scripts/check-captured-bindings.py"
"$root/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
# Qt and the single-instance guard keep per-user folders in the runtime folder;
# without one they would make them in the shared temporary folder and leave them.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR="$(mktemp -d "${TMPDIR:-/tmp}/zova-tests-runtime-XXXXXX")"
  export XDG_RUNTIME_DIR
  trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
fi
cd "${ZOVA_BUILD_DIR:-$root/build}"
ctest --output-on-failure -j "${ZOVA_JOBS:-$(nproc)}" "$@"

#!/usr/bin/env bash
# Builds ZOVA with its tests and runs the whole suite.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# An include that points up the module order fails before the build starts.
"$root/scripts/check-includes.sh"
"$root/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
cd "${ZOVA_BUILD_DIR:-$root/build}"
ctest --output-on-failure -j "${ZOVA_JOBS:-$(nproc)}" "$@"

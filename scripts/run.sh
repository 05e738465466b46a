#!/usr/bin/env bash
# Builds ZOVA and starts it; arguments are passed to the program (a file to open).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/build.sh" --target zova
exec "${ZOVA_BUILD_DIR:-$root/build}/src/app/zova" "$@"

#!/usr/bin/env bash
# Configures and builds ZOVA in build/ (RelWithDebInfo, Ninja, ccache).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup-debian.sh"
build="${ZOVA_BUILD_DIR:-$root/build}"
jobs="${ZOVA_JOBS:-$(nproc)}"
export CCACHE_DIR="${CCACHE_DIR:-${HOME:-/tmp}/.cache/ccache}"
if [ ! -f "$build/build.ninja" ]; then
  "$root/scripts/configure.sh"
fi
cmake --build "$build" -j "$jobs" "$@"

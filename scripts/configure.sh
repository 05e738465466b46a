#!/usr/bin/env bash
# Configures the Ninja build of ZOVA in build/ (or $ZOVA_BUILD_DIR); arguments go to cmake.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZOVA_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"

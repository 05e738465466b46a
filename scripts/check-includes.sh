#!/usr/bin/env bash
# Lists the includes in src/ that point up the module order of
# scripts/module-order.txt (file:line and the header) and the engine files that
# include a window header or the Qt platform; exits 1 if there is any.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root/src"
order="$root/scripts/module-order.txt"

# Every folder of src/ that holds sources must have its place in the order.
missing=0
for dir in */; do
  dir="${dir%/}"
  if ! grep -qx "$dir" "$order" && [ -n "$(find "$dir" -name '*.h' -o -name '*.cpp' | head -1)" ]; then
    echo "src/$dir: module missing from scripts/module-order.txt" >&2
    missing=1
  fi
done

find . -name '*.h' -o -name '*.cpp' | sed 's#^\./##' | LC_ALL=C sort |
  xargs grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"/]+/[^"]*"' /dev/null |
  awk -v order="$order" '
    BEGIN {
      while ((getline line < order) > 0) {
        if (line ~ /^[[:space:]]*(#|$)/) continue
        rank[line] = ++n
      }
    }
    {
      # file:line:#include "module/..."
      split($0, f, ":")
      file = f[1]; lineno = f[2]
      header = $0; sub(/^[^"]*"/, "", header); sub(/".*$/, "", header)
      from = file; sub(/\/.*$/, "", from)
      to = header; sub(/\/.*$/, "", to)
      if (!(to in rank) || !(from in rank)) next
      if (rank[to] > rank[from]) {
        printf "src/%s:%s: includes %s: module %s is above %s\n", file, lineno, header, to, from
        bad++
      } else if (file !~ /(^|\/)ui\// && from != "platform_qt" && file !~ /^app\/[^\/]+$/ &&
                 (header ~ /(^|\/)ui\// || to == "platform_qt")) {
        printf "src/%s:%s: includes %s: an engine file includes a window header\n", file, lineno, header
        bad++
      }
    }
    END { exit bad > 0 }
  ' || { echo "includes point up the module order (scripts/module-order.txt)" >&2; exit 1; }
exit "$missing"

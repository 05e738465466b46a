#!/usr/bin/env bash
# The README's paragraph on CI names every test program that CI's sanitizer
# step runs (engine_programs in scripts/sanitize.sh), so that a program added
# there is not left out of what the README says CI checks.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
programs="$(bash -c "$(sed -n '/^engine_programs=(/,/)/p' "$root/scripts/sanitize.sh")"'; echo "${engine_programs[@]}"')"
if [ -z "$programs" ]; then
  echo "FAIL: no engine_programs list in scripts/sanitize.sh" >&2
  exit 1
fi
# The paragraph that starts with "CI (`.ci/run`)", up to its blank line.
paragraph="$(awk '/^CI \(`\.ci\/run`\)/{on=1} on && /^$/{exit} on' "$root/README.md" | tr '\n' ' ')"
if [ -z "$paragraph" ]; then
  echo "FAIL: the README has no paragraph on CI" >&2
  exit 1
fi
failures=0
for p in $programs; do
  # A name stands alone: "distance" is not found inside "distance_trees".
  if ! grep -Eq "(^|[^A-Za-z0-9_])${p}([^A-Za-z0-9_]|$)" <<<"$paragraph"; then
    echo "FAIL: the README's CI paragraph does not name the program $p" >&2
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] && echo "the README names all of: $programs"
exit $((failures > 0))

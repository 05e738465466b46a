#!/usr/bin/env bash
# The Debian set-up never removes a package. Each case runs scripts/setup-debian.sh
# with a stand-in apt-get that logs its calls, answers simulations (-s) either
# with a fixed removal or through the real apt-get, and installs nothing.
# Exit 77 (skipped) for the case that needs this machine's muscle and muscle3.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# mode "fixed": a simulated install of zova-test-conflicting removes muscle3;
# mode "real": simulations go to the real apt-get (read-only with -s).
make_fake() {
  cat >"$work/apt-get" <<FAKE
#!/usr/bin/env bash
echo "\$*" >>"$work/calls"
for a in "\$@"; do
  if [ "\$a" = "-s" ]; then
    if [ "$1" = real ]; then exec /usr/bin/apt-get "\$@"; fi
    case " \$* " in *" zova-test-conflicting "*) echo "Remv muscle3 [3.8.1551-2]" ;; esac
    echo "Inst zova-test"
    exit 0
  fi
done
exit 0
FAKE
  chmod +x "$work/apt-get"
  : >"$work/calls"
}

# A user without root goes through sudo: a stand-in that runs the command as
# this user, so that the stand-in apt-get is what it reaches.
mkdir -p "$work/bin"
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
chmod +x "$work/bin/sudo"
path="$PATH"
[ "$(id -u)" -eq 0 ] || path="$work/bin:$PATH"

# Runs the set-up with Packages; checks that Conflicting is named with its
# command, left out of the install, and that apt was never asked to remove.
check_case() {
  local name="$1" packages="$2" conflicting="$3" removed="$4" expect_install="$5"
  PATH="$path" ZOVA_APT_GET="$work/apt-get" ZOVA_SETUP_PACKAGES="$packages" "$root/scripts/setup-debian.sh" \
    >"$work/out" 2>&1
  local rc=$?
  [ $rc -eq 0 ] || fail "$name: the set-up stopped (exit $rc): $(cat "$work/out")"
  grep -q "$conflicting conflicts with the installed $removed " "$work/out" ||
    fail "$name: the conflict is not named: $(cat "$work/out")"
  grep -q "apt-get install $conflicting\$" "$work/out" || fail "$name: no command to install $conflicting"
  if grep -Eq '(^| )(remove|purge|autoremove)( |$)' "$work/calls"; then fail "$name: apt asked to remove"; fi
  local installs
  installs="$(grep -Ev -- '(^| )-s( |$)' "$work/calls" | grep -E '(^| )install( |$)' || true)"
  if [ -n "$expect_install" ]; then
    grep -q -- "--no-remove .*$expect_install" <<<"$installs" || fail "$name: $expect_install not installed with --no-remove: $installs"
  fi
  if grep -q " $conflicting" <<<"$installs"; then fail "$name: $conflicting was installed: $installs"; fi
}

# A package that is never installed here stands for a missing one.
make_fake fixed
check_case fixed "zova-test-conflicting zova-test-plain" zova-test-conflicting muscle3 zova-test-plain

# This machine's own case: muscle (5) installed and muscle3 in the archive.
if dpkg-query -W -f='${Status}' muscle 2>/dev/null | grep -q "install ok installed" &&
   ! dpkg-query -W -f='${Status}' muscle3 2>/dev/null | grep -q "install ok installed" &&
   /usr/bin/apt-get -s install muscle3 2>/dev/null | grep -q '^Remv muscle '; then
  make_fake real
  check_case real "muscle muscle3" muscle3 muscle ""
  dpkg-query -W -f='${Status}' muscle | grep -q "install ok installed" || fail "real: muscle is gone"
  [ $failures -eq 0 ] || exit 1
  echo "setup keeps installed packages: all cases passed"
  exit 0
fi
[ $failures -eq 0 ] || exit 1
echo "setup keeps installed packages: fixed case passed; the muscle/muscle3 case needs muscle installed and muscle3 in the archive"
exit 77

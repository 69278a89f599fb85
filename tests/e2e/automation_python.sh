#!/usr/bin/env bash
# The Python module and its example against real servers on a private
# session bus: members by name and by id, properties as attributes,
# outputs, refusals, a client that dies without releasing, two clients.
set -u
bin="$1"
src="$2"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
export XDG_CONFIG_HOME="$out/config" XDG_DATA_HOME="$out/data"
export TRACEMONT_SERVER="$bin/tracemont"
export QT_QPA_PLATFORM=offscreen
source "$src/tests/e2e/lib/checks.bash"

# Debian's python3 carries python3-dbus; another python3 first on PATH may not.
python=""
for candidate in python3 /usr/bin/python3; do
  if "$candidate" -c "import dbus" 2>/dev/null; then python="$candidate"; break; fi
done
[ -n "$python" ] || fatal "no python3 with python3-dbus (scripts/deps installs it)"
dbus-run-session -- "$python" "$src/tests/e2e/automation_python.py" "$src/clients/python" ||
  fail "the module's checks"

example=$(dbus-run-session -- "$python" "$src/clients/python/example.py" 2>&1) || fail "example: $example"
grep -q '^16 points inside "first swing"$' <<<"$example" || fail "example: unexpected output: $example"
grep -q "^ArrayVar holds 51 elements$" <<<"$example" || fail "example: ArrayVar: $example"

finish "automation python"

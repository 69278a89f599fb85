#!/usr/bin/env bash
# The batch tool's progress line: shown on a terminal (a pseudo-terminal
# here) once the work has taken a second, wiped at the end, never on a pipe
# or file, and never for quick work; standard output is the same either way.
set -u
bin="$1"
src="$2"
cli="$bin/tracemont-cli"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
source "$src/tests/e2e/lib/checks.bash"

# on_terminal OUT ERR COMMAND... < INPUT: runs COMMAND with its standard error
# on a pseudo-terminal; OUT gets standard output, ERR what the terminal showed.
cat >"$work/on_terminal.py" <<'PY'
import os, pty, subprocess, sys
out, err, command = sys.argv[1], sys.argv[2], sys.argv[3:]
master, slave = pty.openpty()
with open(out, "wb") as stdout:
    process = subprocess.Popen(command, stdin=sys.stdin, stdout=stdout, stderr=slave)
os.close(slave)
shown = b""
while True:
    try:
        chunk = os.read(master, 65536)
    except OSError:  # the terminal's last writer has gone
        break
    if not chunk:
        break
    shown += chunk
open(err, "wb").write(shown)
sys.exit(process.wait())
PY
on_terminal() { python3 "$work/on_terminal.py" "$@"; }

# A fit by the classic minimiser over 300,000 points: its 300 iterations,
# a few seconds; a document to convert in no time.
python3 -c '
import sys
points = ",".join("[%g,%g]" % (i * 0.01, 2 + 0.03 * i + (i * 7919 % 101) / 100) for i in range(300000))
print("{\"op\":\"fit\",\"points\":[%s],\"params\":[90,0,1],\"approx\":{\"formula\":\"a+b*u\",\"settings\":[0,0,0]}}" % points)
' >"$work/long.jsonl" || fatal "request"

# The same work on a pipe runs meanwhile, on the other core.
"$cli" fit <"$work/long.jsonl" >"$work/pipe.out" 2>"$work/pipe.err" &
piped=$!
on_terminal "$work/terminal.out" "$work/terminal.err" "$cli" fit <"$work/long.jsonl"
check "fit on a terminal exits" 0 $?
python3 - "$work/terminal.err" <<'PY' || fail "the terminal showed no progress line, or did not end wiped: $(head -c 300 "$work/terminal.err" | od -c | head -5)"
import re, sys
shown = open(sys.argv[1], "rb").read()
lines = re.findall(rb"\rfit: request 1: iterations \[[#.]+\] +(\d+)%\x1b\[K", shown)
percents = [int(p) for p in lines]
ok = len(percents) >= 3 and percents == sorted(percents) and shown.endswith(b"\r\x1b[K")
sys.exit(0 if ok else 1)
PY

wait $piped
check "fit on a pipe exits" 0 $?
[ -s "$work/pipe.err" ] && fail "a pipe got a progress line: $(head -c 200 "$work/pipe.err")"
cmp -s "$work/terminal.out" "$work/pipe.out" || fail "standard output differs on a terminal"
# (300 iterations do not bring the classic minimiser to convergence here:
# the answer is the wizard's error; the progress is what is tested.)
grep -q '^{"' "$work/pipe.out" || fail "no answer to the request"

on_terminal "$work/quick.out" "$work/quick.err" "$cli" convert "$src/examples/demo.tmr" "$work/demo.tmr" </dev/null
check "quick convert exits" 0 $?
[ -s "$work/quick.err" ] && fail "quick work showed progress: $(od -c "$work/quick.err" | head -3)"

finish "cli progress"

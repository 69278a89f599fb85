#!/usr/bin/env bash
# Batch rendering of the example document to PNG, SVG and PDF, and its errors.
set -u
bin="$1"
src="$2"
cli="$bin/tracemont-cli"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
source "$src/tests/e2e/lib/checks.bash"

for kind in png svg pdf; do
  "$cli" render "$src/examples/demo.tmr" "$out/demo.$kind" --dpi 96 >/dev/null || fail "render $kind"
  [ -s "$out/demo.$kind" ] || fail "$kind written"
done
head -c 8 "$out/demo.png" | grep -q "PNG" || fail "png signature"
grep -q "<svg" "$out/demo.svg" || fail "svg content"
head -c 5 "$out/demo.pdf" | grep -q "%PDF" || fail "pdf signature"
[ "$(stat -c %s "$out/demo.png")" -gt 20000 ] || fail "png is not blank"
# Started without a session (cron, a build job): nothing on the error stream.
quiet=$(env -u XDG_RUNTIME_DIR "$cli" render "$src/examples/demo.tmr" "$out/quiet.png" 2>&1 >/dev/null)
[ -z "$quiet" ] || fail "render without XDG_RUNTIME_DIR wrote: $quiet"

"$cli" render "$src/examples/demo.tmr" "$out/demo.bmp" 2>/dev/null && fail "unknown picture type refused"
"$cli" render "$out/absent.tmr" "$out/x.png" 2>/dev/null && fail "missing document refused"
"$cli" render "$src/examples/demo.tmr" "$out/x.png" --dpi 5 2>/dev/null && fail "bad dpi refused"
# A document whose background picture is a FIFO renders without waiting.
mkfifo "$out/pipe.bmp"
python3 - "$src/examples/demo.tmr" "$out/fifo-picture.tmr" "$out/pipe.bmp" <<'PY' || fail "could not make the FIFO document"
import sys
data = open(sys.argv[1], "rb").read()
old = b"\x08Demo.bmp"
assert data.count(old) == 1
at = data.find(old)
# The editor settings end with: shown, centred, stretched, the file name.
shown = (1).to_bytes(4, "little")
data = data[:at - 12] + shown + data[at - 8:at] + bytes([len(sys.argv[3])]) + sys.argv[3].encode() + data[at + len(old):]
open(sys.argv[2], "wb").write(data)
PY
timeout 30 "$cli" render "$out/fifo-picture.tmr" "$out/fifo-picture.png" || fail "render with a FIFO picture did not finish"

finish "cli render"

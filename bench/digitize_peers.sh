#!/usr/bin/env bash
# Side by side in one run: `tracemont-cli digitize` of a 4000 x 3000 picture
# with the region covering all of it, less the same with a 16 x 70 pixel
# region (start-up, decoding the picture, writing the document), beside a
# plain C scan of the same pixels for the red class, compiled with -O2 (the
# floor any tracer pays). Goal: within 4x of the scan.
# Usage: bench/digitize_peers.sh [path/to/bin]
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib.sh
bin="${1:-build/bin}"
python=/usr/bin/python3
if [ ! -x "$bin/tracemont-cli" ] || [ ! -x "$bin/peer_colour_scan" ]; then
  echo "digitize peers: tracemont-cli or peer_colour_scan not built"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# White with grey grid lines every 100 pixels, a black axis and a red and a
# blue sine three pixels thick, as a 24-bit BMP.
"$python" - "$work/graph.bmp" <<'PY'
import math, struct, sys
W, H = 4000, 3000
stride = W * 3
pixels = bytearray(b"\xff" * (stride * H))
def put(x, y, rgb):
    if 0 <= x < W and 0 <= y < H:
        at = (H - 1 - y) * stride + 3 * x  # rows bottom-up, BGR
        pixels[at:at + 3] = bytes((rgb[2], rgb[1], rgb[0]))
for y in range(H):
    for x in range(0, W, 100):
        put(x, y, (200, 200, 200))
for x in range(W):
    put(x, H - 50, (0, 0, 0))
    s = math.sin(x / 300.0)
    for t in (-1, 0, 1):
        put(x, int(1500 + 1000 * s) + t, (255, 0, 0))
        put(x, int(1500 - 1000 * s) + t, (0, 0, 255))
with open(sys.argv[1], "wb") as f:
    f.write(b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54))
    f.write(struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, len(pixels), 2835, 2835, 0, 0))
    f.write(pixels)
PY
digitize() {  # X1 Y1 X2 Y2
  "$bin/tracemont-cli" digitize "$work/graph.bmp" "$work/out.tmr" --color red \
    --region "$@" --limits 0 10 0 5 2>"$work/stderr.txt"
}
# Alternated, so that all three meet the same load of the machine; the
# best of each.
whole="" small="" peer=""
for _ in 1 2 3; do
  t=$(best_ms 1 digitize 0 0 4000 3000) || {
    echo "digitize peers: tracemont-cli digitize failed: $(cat "$work/stderr.txt")"
    exit 1
  }
  if [ -z "$whole" ] || [ "$t" -lt "$whole" ]; then whole=$t; fi
  t=$(best_ms 1 digitize 100 1820 116 1890)
  if [ -z "$small" ] || [ "$t" -lt "$small" ]; then small=$t; fi
  read -r p hits < <("$bin/peer_colour_scan" "$work/graph.bmp" 3)
  if [ -z "$peer" ] || awk -v a="$p" -v b="$peer" 'BEGIN { exit !(a < b) }'; then peer=$p; fi
done
ours=$((whole - small))
pixels=12000000
r=$(ratio "$ours" "$peer")
echo "digitize of a 4000 x 3000 picture: tracemont-cli digitize ${whole} ms, of a 16 x 70 region" \
  "${small} ms: tracing $ours ms ($(awk -v t="$ours" -v n=$pixels 'BEGIN { printf "%.1f", t * 1e6 / n }') ns/px);" \
  "plain colour scan ${peer} ms (${hits} red pixels); ratio ${r} (goal <= 4)"
table_row "digitize a 4000x3000 picture (whole - 16x70 px region)" \
  "${ours} ms ($(awk -v t="$ours" -v n=$pixels 'BEGIN { printf "%.1f", t * 1e6 / n }') ns/px)" \
  "plain colour scan -O2 ${peer} ms" "$r" "<= 4"

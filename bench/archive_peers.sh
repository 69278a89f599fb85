#!/usr/bin/env bash
# Side by side in one run: `tracemont-cli convert` of a 1,000,000-point
# document (reading it and saving it again, the save waiting until the file
# is on the disk) beside a plain C program that read()s the same bytes into
# fresh memory and write()s them to a new file, without fsync (so the
# save's own fsync counts against convert). Goal: convert within 2x of the
# plain read and write.
# Usage: bench/archive_peers.sh [path/to/bin]
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib.sh
bin="${1:-build/bin}"
if [ ! -x "$bin/tracemont-cli" ] || [ ! -x "$bin/peer_raw_copy" ]; then
  echo "archive peers: tracemont-cli or peer_raw_copy not built"
  exit 0
fi
work=$(mktemp -d "${TM_BENCH_DIR:-/tmp}/tm-archive-peers-XXXXXX")
trap 'rm -rf "$work"' EXIT
# The document: one series of a million points, made by the import.
awk 'BEGIN { for (i = 0; i < 1000000; i++) printf "%.3f,%.6f,%d\n", i * 0.001, sin(i * 0.001), i }' \
  >"$work/million.csv"
"$bin/tracemont-cli" import "$work/million.csv" "$work/million.tmr" >/dev/null
bytes=$(stat -c %s "$work/million.tmr")
# Alternated, so that both meet the same state of the page cache and disk.
ours="" peer="" synced=""
for _ in 1 2 3 4 5; do
  t=$(best_ms 1 "$bin/tracemont-cli" convert "$work/million.tmr" "$work/ours.tmr")
  if [ -z "$ours" ] || [ "$t" -lt "$ours" ]; then ours=$t; fi
  p=$("$bin/peer_raw_copy" "$work/million.tmr" "$work/peer.tmr" 1)
  if [ -z "$peer" ] || awk -v a="$p" -v b="$peer" 'BEGIN { exit !(a < b) }'; then peer=$p; fi
done
cmp -s "$work/million.tmr" "$work/ours.tmr" || echo "archive peers: convert changed the bytes"
r=$(ratio "$ours" "$peer")
echo "convert of a 1,000,000-point document ($((bytes / 1000000)) MB): tracemont-cli convert ${ours} ms;" \
  "C read() + write() ${peer} ms; ratio ${r} (goal <= 2)"
table_row "convert of a 1M-point .tmr ($((bytes / 1000000)) MB)" "${ours} ms" \
  "C read() + write() ${peer} ms" "$r" "<= 2"

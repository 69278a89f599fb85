#!/usr/bin/env bash
# Side by side in one run: `tracemont-cli eval` of a Tabulate request of
# 1,000,000 values, its JSON answer included, less the same request of 2
# values (start-up), per value; beside muparser evaluating the same formula
# at the same arguments with each value written by std::to_chars in the
# same form (bench/peers/muparser_tabulate.cpp). Goal: within 1.5x.
# Usage: bench/eval_peers.sh [path/to/bin]
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib.sh
bin="${1:-build/bin}"
if [ ! -x "$bin/tracemont-cli" ] || [ ! -x "$bin/peer_muparser_tabulate" ]; then
  echo "eval peers: tracemont-cli or peer_muparser_tabulate (needs libmuparser-dev) not built"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
formula='2*sin(u)+u^2/(1+abs(u))-exp(-u)'
request() { echo "{\"entry\":\"Tabulate\",\"text\":\"$formula\",\"uMin\":-10,\"uMax\":10,\"n\":$1}"; }
request 999999 >"$work/large.jsonl"
request 1 >"$work/small.jsonl"
# Alternated, so that both meet the same load of the machine; the best of
# each.
large="" small="" peer=""
for _ in 1 2 3 4 5; do
  t=$(best_ms_from "$work/large.jsonl" 1 "$bin/tracemont-cli" eval)
  if [ -z "$large" ] || [ "$t" -lt "$large" ]; then large=$t; fi
  t=$(best_ms_from "$work/small.jsonl" 1 "$bin/tracemont-cli" eval)
  if [ -z "$small" ] || [ "$t" -lt "$small" ]; then small=$t; fi
  p=$("$bin/peer_muparser_tabulate" "$formula" -10 10 999999 1 2>&1 >/dev/null)
  if [ -z "$peer" ] || awk -v a="$p" -v b="$peer" 'BEGIN { exit !(a < b) }'; then peer=$p; fi
done
ours=$(awk -v a="$large" -v b="$small" 'BEGIN { printf "%.0f", (a - b) * 1e6 / 1000000 }')
r=$(ratio "$ours" "$peer")
echo "eval Tabulate of 1,000,000 values with the JSON answer: tracemont-cli eval ${large} ms," \
  "of 2 values ${small} ms: ${ours} ns per value; muparser + std::to_chars ${peer} ns per value;" \
  "ratio ${r} (goal <= 1.5)"
table_row "eval Tabulate 1M values incl. JSON output, per value" "${ours} ns" \
  "muparser + std::to_chars ${peer} ns" "$r" "<= 1.5"

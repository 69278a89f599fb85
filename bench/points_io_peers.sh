#!/usr/bin/env bash
# Side by side in one run: importing a 1,000,000-line CSV of three columns
# with `tracemont-cli import --format text` (reading, the wizard's line
# analysis, writing the document), less the same import of a 2-line file
# (start-up and an almost empty document), beside numpy.loadtxt reading the
# same file into an array, timed inside the interpreter. Goal: at most a
# third of the peer. Then the same file read as a CSV table (quotes, empty
# fields, every row accounted for; what `import` does with .csv files) the
# same way, and that import alone in-process (bench_points_io's
# CsvTable, on this file). Goal: at most the peer. Last, the peak memory
# of both imports beside numpy.loadtxt's.
# Beside the ratio, the floor that no import of this file can go below:
# saving the same document bytes as the program saves (a new file, fsync,
# rename over the old one), from memory and from fresh memory (the
# document is a hundred megabytes of point records that must be made
# somewhere), by a plain C program (peer_raw_save) in the same run.
# The peer comes from Debian's python3-numpy (benchmark only).
# Usage: bench/points_io_peers.sh [path/to/tracemont-cli]
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib.sh
cli="${1:-build/bin/tracemont-cli}"
python=/usr/bin/python3
if [ ! -x "$cli" ]; then
  echo "points io peers: $cli not built"
  exit 0
fi
if ! "$python" -c 'import numpy' 2>/dev/null; then
  echo "points io peers: needs python3-numpy (apt-get install python3-numpy)"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$python" - "$work/points.csv" "$work/two.csv" <<'PY'
import random, sys
random.seed(5)
with open(sys.argv[1], "w") as f:
    for i in range(1_000_000):
        f.write(f"{random.uniform(0, 100):.6f},{random.uniform(-50, 50):.6f},{i}\n")
with open(sys.argv[2], "w") as f:
    f.write("1.5,2.5,0\n3.5,4.5,1\n")
PY
whole=$(best_ms 5 "$cli" import "$work/points.csv" "$work/points.tmr" --format text 2>/dev/null) || {
  echo "points io peers: tracemont-cli import failed"
  exit 1
}
small=$(best_ms 5 "$cli" import "$work/two.csv" "$work/two.tmr" --format text 2>/dev/null)
ours=$((whole - small))
# The interpreter's start-up and numpy's import are not counted: the best of
# five loadtxt calls in one process (the machine is shared: runs vary).
peer=$(env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE "$python" -c '
import sys, time, numpy
best = None
for _ in range(5):
    t = time.perf_counter()
    a = numpy.loadtxt(sys.argv[1], delimiter=",")
    t = time.perf_counter() - t
    best = t if best is None else min(best, t)
assert a.shape == (1000000, 3)
print(round(best * 1000))' "$work/points.csv") || {
  echo "points io peers: numpy.loadtxt failed"
  exit 1
}
r=$(ratio "$ours" "$peer")
echo "import of 1,000,000 CSV lines: tracemont-cli import ${whole} ms, of 2 lines ${small} ms:" \
  "${ours} ms with writing the document; numpy.loadtxt ${peer} ms in-process; ratio ${r} (goal <= 0.33)"
floorText=""
saver="$(dirname "$cli")/peer_raw_save"
if [ -x "$saver" ] && read -r saveAlone saveFresh < <("$saver" "$work/points.tmr" "$work/floor.tmr" 3); then
  floorText="; saving the same document alone ${saveAlone} ms"
  echo "  the floor: saving the same document bytes alone (write, fsync, rename) ${saveAlone} ms," \
    "from fresh memory ${saveFresh} ms, ratio $(ratio "$saveFresh" "$peer") to numpy.loadtxt before reading" \
    "a single number; the import's reading, parsing and document building above that: $((ours - saveFresh)) ms"
fi
table_row "import 1M-line 3-column CSV (whole - 2-line import)" "${ours} ms" \
  "numpy.loadtxt ${peer} ms in-process${floorText}" "$r" "<= 0.33"

# The CSV table: the command, and the import alone in-process.
csvWhole=$(best_ms 5 "$cli" import "$work/points.csv" "$work/points.tmr" 2>/dev/null) || {
  echo "points io peers: tracemont-cli import of the table failed"
  exit 1
}
csvSmall=$(best_ms 5 "$cli" import "$work/two.csv" "$work/two.tmr" 2>/dev/null)
csvOurs=$((csvWhole - csvSmall))
r=$(ratio "$csvOurs" "$peer")
echo "the same as a CSV table: tracemont-cli import ${csvWhole} ms, of 2 lines ${csvSmall} ms:" \
  "${csvOurs} ms with writing the document; ratio ${r} (goal <= 1)"
table_row "import 1M-line CSV as a table (whole - 2-line import)" "${csvOurs} ms" \
  "numpy.loadtxt ${peer} ms in-process" "$r" "<= 1"
bench="$(dirname "$cli")/bench_points_io"
if [ -x "$bench" ]; then
  alone=$(TM_POINTS_CSV="$work/points.csv" "$bench" --benchmark_filter=CsvTable --benchmark_repetitions=3 \
    --benchmark_format=json 2>/dev/null | "$python" -c '
import json, sys
runs = [b for b in json.load(sys.stdin)["benchmarks"] if b.get("run_type") == "iteration"]
print(round(min(b["real_time"] for b in runs)))') || alone=""
  if [ -n "$alone" ]; then
    r=$(ratio "$alone" "$peer")
    echo "  the table import alone (file to points, every row accounted for): ${alone} ms; ratio ${r} (goal <= 1)"
    table_row "CSV table import alone, in-process" "${alone} ms" "numpy.loadtxt ${peer} ms in-process" "$r" "<= 1"
  fi
fi

# Peak memory of the import, text and table, beside numpy.loadtxt's whole
# process, per 24 MB of point data (a million X, Y and Z); the import's own
# share is the peak less that of the 2-line import (the program's start-up).
data_mb=24
numpy_load=(env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE "$python" -c
  "import sys, numpy; numpy.loadtxt(sys.argv[1], delimiter=',')" "$work/points.csv")
peerMib=$(peak_mib /dev/null "${numpy_load[@]}")
for format in text csv; do
  oursMib=$(peak_mib /dev/null "$cli" import "$work/points.csv" "$work/points.tmr" --format "$format")
  baseMib=$(peak_mib /dev/null "$cli" import "$work/two.csv" "$work/two.tmr" --format "$format")
  memory_row "import of 1M points (--format ${format})" import "$oursMib" "$baseMib" numpy.loadtxt "$peerMib" "$data_mb"
done

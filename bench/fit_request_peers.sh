#!/usr/bin/env bash
# Side by side in one run: a `tracemont-cli fit` request of 1,000,000 points
# (a degree-1 polynomial, about 40 MB of JSON on one line) as a whole
# process, less the same request with one point (start-up and answer), so
# that what remains is reading the request and fitting it; beside it numpy
# reading the same JSON (json.load) and fitting it (numpy.polyfit) as a whole
# process. Then the peak resident memory of both on the same request,
# against the point data (x, y and z of a million points as doubles, 24 MB),
# as a whole process and less the program's start-up; goal: within 3x. The peer comes from Debian's python3-numpy
# (benchmark only).
# Usage: bench/fit_request_peers.sh [path/to/tracemont-cli]
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib.sh
cli="${1:-build/bin/tracemont-cli}"
python=/usr/bin/python3
if [ ! -x "$cli" ]; then
  echo "fit request peers: $cli not built"
  exit 0
fi
if ! "$python" -c 'import numpy' 2>/dev/null; then
  echo "fit request peers: needs python3-numpy (apt-get install python3-numpy)"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$python" - "$work/large.jsonl" "$work/small.jsonl" <<'PY'
import random, sys
random.seed(5)
with open(sys.argv[1], "w") as f:
    f.write('{"op":"fit","params":[0,0,1],"points":[')
    f.write(",".join("[%r,%r]" % (i * 0.001 + random.random() * 1e-4,
                                  1.5 + 2 * i * 0.001 + random.gauss(0, 0.1))
                     for i in range(1_000_000)))
    f.write("]}\n")
with open(sys.argv[2], "w") as f:
    f.write('{"op":"fit","params":[0,0,1],"points":[[0.5,1.2]]}\n')
PY
large=$(best_ms_from "$work/large.jsonl" 5 "$cli" fit)
small=$(best_ms_from "$work/small.jsonl" 5 "$cli" fit)
numpy_fit=(env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE "$python" -c
  "import json, sys, numpy; r = json.load(sys.stdin); a = numpy.array(r['points']); print(numpy.polyfit(a[:, 0], a[:, 1], 1))")
peer=$(best_ms_from "$work/large.jsonl" 5 "${numpy_fit[@]}")
echo "fit request of 1,000,000 points ($(( $(stat -c %s "$work/large.jsonl") / 1000000 )) MB):" \
  "tracemont-cli ${large} ms, one point ${small} ms: reading and fitting $(( large - small )) ms (goal <= 250);" \
  "numpy (json.load + polyfit, whole process) ${peer} ms;" \
  "ratio $(ratio "$peer" "$large")x"
data_mb=24
ours_mib=$(peak_mib "$work/large.jsonl" "$cli" fit)
# The program's own start-up (its libraries) is paid by any request; what
# the request adds is the peak less that of a one-point request.
base_mib=$(peak_mib "$work/small.jsonl" "$cli" fit)
peer_mib=$(peak_mib "$work/large.jsonl" "${numpy_fit[@]}")
memory_row "fit request of 1M points" request "$ours_mib" "$base_mib" numpy "$peer_mib" "$data_mb"

#!/usr/bin/env bash
# Side by side in one run: the density of 100,000 points (normal kernel,
# quality 1, A4) of bench_stats beside numpy.histogram2d of the same points
# on the same grid and scipy's gaussian_kde; the inverse-square kernel per
# lattice cell and its bilinear fill. The peers come from Debian's
# python3-numpy and python3-scipy (benchmark only).
# Usage: bench/stats_peers.sh [path/to/bench_stats]
set -euo pipefail
cd "$(dirname "$0")/.."
bench="${1:-build/bin/bench_stats}"
python=/usr/bin/python3
if [ ! -x "$bench" ]; then
  echo "stats peers: $bench not built"
  exit 0
fi
if ! "$python" -c 'import numpy, scipy' 2>/dev/null; then
  echo "stats peers: needs python3-numpy and python3-scipy (apt-get install python3-numpy python3-scipy)"
  exit 0
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$bench" --write "$work/points.txt"
"$bench" --benchmark_out="$work/ours.json" --benchmark_out_format=json >/dev/null 2>&1
env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE "$python" bench/stats_peers.py "$work/ours.json" "$work/points.txt"

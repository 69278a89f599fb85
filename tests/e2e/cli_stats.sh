#!/usr/bin/env bash
# The correlation table of the batch tool (stats) and the display modes of
# render: the numbers of known point sets, and the refusals.
set -u
bin="$1"
src="$2"
cli="$bin/tracemont-cli"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
export XDG_RUNTIME_DIR="$out"
source "$src/tests/e2e/lib/checks.bash"

# Red: two points on a rising line. Black: the corners of a unit square.
printf '0 0\n2 2\n' >"$out/red.txt"
printf '0 0\n0 1\n1 0\n1 1\n' >"$out/black.txt"
"$cli" import "$out/red.txt" "$out/doc.tmr" --color 3 >/dev/null || fatal "import red"
"$cli" import "$out/black.txt" "$out/doc.tmr" --into "$out/doc.tmr" --color 0 >/dev/null || fatal "import black"

# One line per row: index number xMean yMean correlation interfacing.
rows() {
  python3 -c '
import json, sys
answer = json.load(sys.stdin)
print("grid", answer["grid"])
for r in answer["rows"]:
    print(r["index"], r["number"], *("%.6g" % r[k] for k in ("xMean", "yMean", "correlation", "interfacing")))'
}
check_diff "stats, 2 x 2" "grid 2
0 4 0.5 0.5 0 0
1 0 0 0 0 0
2 0 0 0 0 0
3 2 1 1 1 1
4 0 0 0 0 0
5 0 0 0 0 0
sum 6 0.666667 0.666667 0.7 0.333333" "$("$cli" stats "$out/doc.tmr" | rows)"
check "stats, 10 x 10: grid" "grid 10" "$("$cli" stats "$out/doc.tmr" --grid 10 | rows | awk "NR == 1")"
check "stats is one JSON line" "1" "$("$cli" stats "$out/doc.tmr" | wc -l)"

for bad in 1 11 10000 2.5 x -3; do
  check_refused "stats --grid $bad" 2 "$cli" stats "$out/doc.tmr" --grid "$bad"
done
check_refused "stats without a file" 2 "$cli" stats
check_refused "stats of a missing file" 2 "$cli" stats "$out/absent.tmr"
check_refused "stats with an unknown option" 2 "$cli" stats "$out/doc.tmr" --grids 3

# Every display mode renders; they differ from each other.
for mode in none occupation distribution diagram; do
  "$cli" render "$out/doc.tmr" "$out/$mode.png" --dpi 50 --mode "$mode" >/dev/null || fail "render --mode $mode"
done
[ "$(md5sum "$out"/*.png | cut -d' ' -f1 | sort -u | wc -l)" = 4 ] || fail "the four modes draw four pictures"
check_refused "render --mode bogus" 2 "$cli" render "$out/doc.tmr" "$out/x.png" --mode bogus
check_refused "render --mode without a value" 2 "$cli" render "$out/doc.tmr" "$out/x.png" --mode
finish "cli stats"

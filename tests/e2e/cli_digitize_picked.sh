#!/usr/bin/env bash
# Batch digitizing by a picked colour on antialiased plots drawn for the
# test: a curve with a legend inside, labels and error bars of its colour,
# and two curves of one colour. The picked colour with following keeps only
# points on the curves, one series per curve; the colour class of the same
# picture takes the grey grid too.
set -u
bin="$1"
src="$2"
cli="$bin/tracemont-cli"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
source "$src/tests/e2e/lib/checks.bash"

python3 "$src/tests/data/make_plot_pictures.py" "$out" > "$out/formulas.txt" || fatal "pictures"

# on_curves NAME TOLERANCE GAP: every exported point (x right, y up from the
# bottom of the 360-pixel picture) within TOLERANCE pixels of one of the
# picture's curves, and every curve covered with no hole wider than GAP.
on_curves() {
  python3 - "$out/$1.txt" "$1" "$out/formulas.txt" "$2" "$3" <<'PY'
import math, sys
path, name, formulas, tolerance, gap = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4]), float(sys.argv[5])
env = {"sin": math.sin, "cos": math.cos}
curves = [l.split(None, 1)[1].strip() for l in open(formulas) if l.split()[0] == name]
lines = [[(x / 2, eval(f, dict(env, x=x / 2))) for x in range(80, 881)] for f in curves]
points = []
for line in open(path).read().splitlines()[2:]:
    x, y, _ = line.split("\t")
    points.append((float(x.replace(",", ".")) + 0.5, 360 - float(y.replace(",", ".")) + 0.5))
def dist(p, line):
    return min(math.hypot(p[0] - q[0], p[1] - q[1]) for q in line)
worst = max(min(dist(p, l) for l in lines) for p in points)
hole = max(min(math.hypot(p[0] - q[0], p[1] - q[1]) for p in points) for l in lines for q in l[::4])
print(f"{name}: {len(points)} points, farthest {worst:.2f} px, largest hole {hole:.2f} px")
sys.exit(0 if worst <= tolerance and hole <= gap else 1)
PY
}

run() {  # NAME COLOUR-OPTIONS...
  local name="$1"
  shift
  "$cli" digitize "$out/$name.bmp" "$out/$name.tmr" "$@" --region 0 0 480 360 --limits 0 480 0 360 \
    > "$out/$name.out" || { fail "digitize $name $*"; return 1; }
  "$cli" export "$out/$name.tmr" "$out/$name.txt" >/dev/null || { fail "export $name"; return 1; }
}

series_count() { "$cli" info "$out/$1.tmr" | python3 -c 'import json, sys; print(len(json.load(sys.stdin)["series"]))'; }

run legend_bars --color '#1f77b4' && {
  on_curves legend_bars 1.5 8 || fail "picked colour: points off the curve or holes"
  check "one series" 1 "$(series_count legend_bars)"
}
# The class of blue takes the grid (grey is as blue as it is red) and the legend.
run legend_bars --color blue && { on_curves legend_bars 1.5 8 >/dev/null && fail "the blue class left the grid out"; }
# Without following the legend's sample and the error bars stay.
run legend_bars --color '#1f77b4' --no-follow && { on_curves legend_bars 1.5 8 >/dev/null && fail "no following left the bars out"; }

run two_curves --color '#1F77B4' --tolerance 15 && {
  on_curves two_curves 1.5 8 || fail "two curves: points off the curves or holes"
  check "one series per curve" 2 "$(series_count two_curves)"
  check "summary" "in 2 curves" "$(grep -o 'in [0-9]* curves' "$out/two_curves.out")"
}

check_refused "malformed colour" 2 "$cli" digitize "$out/two_curves.bmp" "$out/x.tmr" --color '#12345' --region 0 0 9 9 --limits 0 1 0 1
check_refused "tolerance of a class" 2 "$cli" digitize "$out/two_curves.bmp" "$out/x.tmr" --color blue --tolerance 5 --region 0 0 9 9 --limits 0 1 0 1
check_refused "tolerance beyond 100" 2 "$cli" digitize "$out/two_curves.bmp" "$out/x.tmr" --color '#000000' --tolerance 101 --region 0 0 9 9 --limits 0 1 0 1
check_refused "malformed exclusion" 2 "$cli" digitize "$out/two_curves.bmp" "$out/x.tmr" --color '#000000' --exclude grey --region 0 0 9 9 --limits 0 1 0 1
finish "cli digitize picked"

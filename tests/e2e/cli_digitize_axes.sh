#!/usr/bin/env bash
# Batch digitizing calibrated on the picture's own axes: plots drawn by
# matplotlib (linear and logarithmic) are traced with their axes read off
# the picture (--auto-axes) and with reference points on the axes
# (--axis-x, --axis-y, --log-y) or three places anywhere on a turned scan
# (--point), also on a grey panel without axis lines and with the axes
# through the origin; the values traced follow the curve's formula in the
# plot's own units. Scatter plots give one point per marker (--markers).
# The calibrating options that do not fit together are refused.
set -u
bin="$1"
src="$2"
cli="$bin/tracemont-cli"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
source "$src/tests/e2e/lib/checks.bash"

/usr/bin/python3 "$src/tests/data/make_axes_pictures.py" "$out" > "$out/truth.txt" || fatal "pictures"

# follows NAME TOLERANCE: every exported point lies within TOLERANCE pixels
# (vertically, through the plot's own map) of the curve the plot drew, the
# points run in increasing X, and they cover the X range.
follows() {
  "$cli" export "$out/$1.tmr" "$out/$1.txt" >/dev/null || { fail "export $1"; return 1; }
  /usr/bin/python3 - "$out/$1.txt" "$1" "$out/truth.txt" "$2" <<'PY'
import math, sys
path, name, truth, tolerance = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])
row = next(l.split() for l in open(truth) if l.split()[0] == name)
xa, xb, ylog, ya, yb = float(row[2]), float(row[3]), row[4] == "1", float(row[5]), float(row[6])
# The curves make_axes_pictures.py draws.
if name in ("mpl-linear-640", "mpl-grey-panel"):
    curve, x0, x1 = lambda x: -1 + 2 * (0.5 + 0.4 * math.sin(7 * x / 10)), 0, 10
elif name == "mpl-centred-axes":
    curve, x0, x1 = lambda x: -1 + 2 * (0.5 + 0.4 * math.sin(7 * (x + 4) / 8)), -4, 4
elif name == "mpl-semilogy-800":
    a, b = 0.9 * math.log(1e-2), 0.9 * math.log(1e3)
    curve, x0, x1 = lambda x: math.exp(a + (b - a) * x / 5), 0, 5
warp = (lambda v: math.log10(v)) if ylog else (lambda v: v)
pixel = lambda x, y: (xa + xb * x, ya + yb * warp(y))
drawn = [pixel(x, curve(x)) for x in (x0 + (x1 - x0) * i / 4000 for i in range(4001))]
points = []
for line in open(path).read().splitlines()[2:]:
    x, y, _ = (float(v.replace(",", ".")) for v in line.split("\t"))
    points.append((x, y))
# Distance on the picture, in its pixels, to the curve as drawn.
worst = max(min(math.hypot(px - qx, py - qy) for qx, qy in drawn) for px, py in (pixel(*p) for p in points))
ordered = all(b[0] >= a[0] for a, b in zip(points, points[1:]))
xs = [p[0] for p in points]
covers = min(xs) < x0 + 0.05 * (x1 - x0) and max(xs) > x1 - 0.05 * (x1 - x0)
print(f"{name}: {len(points)} points, farthest {worst:.2f} px, x {min(xs):.3g}..{max(xs):.3g}, ordered {ordered}")
sys.exit(0 if worst <= tolerance and ordered and covers and len(points) > 50 else 1)
PY
}

# Axes read off the picture; the inside of their box is searched.
"$cli" digitize "$out/mpl-linear-640.png" "$out/auto.tmr" --color '#1f77b4' --auto-axes > "$out/auto.out" \
  || fail "digitize --auto-axes"
check "the reading is reported" "linear, the ticks within" "$(grep -o 'linear, the ticks within' "$out/auto.out" | head -1)"
cp "$out/auto.tmr" "$out/mpl-linear-640.tmr"
follows mpl-linear-640 2.0 || fail "auto axes: points off the curve"

# The same plot scanned 1.2 degrees askew: read straightened, the values
# traced still follow the curve.
/usr/bin/python3 - "$out/mpl-linear-640.png" "$out/turned.png" <<'PY' || fatal "turned picture"
import sys
import matplotlib.image as image
from scipy import ndimage
picture = image.imread(sys.argv[1])[:, :, :3]
image.imsave(sys.argv[2], ndimage.rotate(picture, -1.2, reshape=True, order=1, cval=1.0).clip(0, 1))
PY
"$cli" digitize "$out/turned.png" "$out/turned.tmr" --color '#1f77b4' --auto-axes > "$out/turned.out" \
  || fail "digitize --auto-axes on a turned scan"
check "the turn is reported" "turned by 1.2" "$(grep -o 'turned by 1\.[12]' "$out/turned.out" | sed 's/1\.1$/1.2/' | head -1)"
# Shown by its straightened copy, under axes that follow it.
[ -s "$out/turned-straight.png" ] || fail "no straightened copy of the turned scan"
check "the document shows the copy" 1 "$("$cli" info "$out/turned.tmr" | grep -c 'turned-straight.png')"
cp "$out/turned.tmr" "$out/mpl-linear-640.tmr"
follows mpl-linear-640 2.5 || fail "auto axes, turned: points off the curve"

# A grey panel without axis lines: its edges are the axes.
"$cli" digitize "$out/mpl-grey-panel.png" "$out/mpl-grey-panel.tmr" --color '#1f77b4' --auto-axes \
  > /dev/null || fail "digitize --auto-axes on a grey panel"
follows mpl-grey-panel 2.0 || fail "grey panel: points off the curve or missing"

# Axes through the origin: the whole plot is searched, on both sides of them.
"$cli" digitize "$out/mpl-centred-axes.png" "$out/mpl-centred-axes.tmr" --color '#1f77b4' --auto-axes \
  > /dev/null || fail "digitize --auto-axes with the axes through the origin"
follows mpl-centred-axes 2.0 || fail "axes through the origin: points off the curve or missing"

# Turned by 1.5 degrees through a known rotation, calibrated by three
# places anywhere (--point): where the plot put X 0, 10 and Y -1, 1, turned.
/usr/bin/python3 - "$out/mpl-linear-640.png" "$out/turned3.png" "$out/truth.txt" > "$out/points.txt" <<'PY' ||
import math, sys
import numpy as np
import matplotlib.image as image
from scipy import ndimage
picture = image.imread(sys.argv[1])[:, :, :3]
row = next(l.split() for l in open(sys.argv[3]) if l.split()[0] == "mpl-linear-640")
xa, xb, ya, yb = float(row[2]), float(row[3]), float(row[5]), float(row[6])
turn = math.radians(1.5)
r = np.array([[math.cos(turn), -math.sin(turn)], [math.sin(turn), math.cos(turn)]])  # on (row, column)
h, w = picture.shape[:2]
height, width = h + 40, w + 40
inside, outside = np.array([(h - 1) / 2, (w - 1) / 2]), np.array([(height - 1) / 2, (width - 1) / 2])
turned = np.stack([ndimage.affine_transform(picture[:, :, k], r, offset=inside - r @ outside,
                                            output_shape=(height, width), order=1, cval=1.0)
                   for k in range(3)], axis=2)
image.imsave(sys.argv[2], turned.clip(0, 1))
def place(x, y):  # upright picture coordinates (pixel i covers [i, i+1)) once turned
    o = r.T @ (np.array([y - 0.5, x - 0.5]) - inside) + outside
    return o[1] + 0.5, o[0] + 0.5
for vx, vy in ((0, -1), (10, -1), (0, 1)):
    px, py = place(xa + xb * vx, ya + yb * vy)
    print(f"--point {px:.4f} {py:.4f} {vx} {vy}", end=" ")
PY
  fatal "turned picture with known places"
# shellcheck disable=SC2046 # the three --point options, word by word
"$cli" digitize "$out/turned3.png" "$out/turned3.tmr" --color '#1f77b4' --region 0 0 680 520 \
  $(cat "$out/points.txt") > /dev/null || fail "digitize --point on a turned scan"
[ -s "$out/turned3-straight.png" ] || fail "no straightened copy of the scan calibrated by three places"
cp "$out/turned3.tmr" "$out/mpl-linear-640.tmr"
follows mpl-linear-640 2.0 || fail "three places: points off the curve"

"$cli" digitize "$out/mpl-semilogy-800.png" "$out/mpl-semilogy-800.tmr" --color '#1f77b4' --auto-axes \
  > "$out/log.out" || fail "digitize --auto-axes on a logarithmic axis"
check "a logarithmic axis is read" "logarithmic" "$(grep -o 'logarithmic' "$out/log.out" | head -1)"
follows mpl-semilogy-800 2.0 || fail "auto axes, log: points off the curve"

# Reference points where matplotlib put 0 and 10 on X and 1e-2 and 1e3 on Y.
ref() {  # NAME AXIS VALUE: the picture coordinate of a value
  awk -v n="$1" -v axis="$2" -v v="$3" '$1 == n {
    log_ = axis == "x" ? $2 : $5; a = axis == "x" ? $3 : $6; b = axis == "x" ? $4 : $7
    w = log_ == 1 ? log(v) / log(10) : v; printf "%.4f", a + b * w }' "$out/truth.txt"
}
n=mpl-semilogy-800
"$cli" digitize "$out/$n.png" "$out/$n.tmr" --color '#1f77b4' --region 110 80 710 525 \
  --axis-x "$(ref $n x 0)" 0 "$(ref $n x 5)" 5 --axis-y "$(ref $n y 0.01)" 0.01 "$(ref $n y 1000)" 1000 --log-y \
  > /dev/null || fail "digitize --axis-x --axis-y --log-y"
follows $n 1.5 || fail "reference points: points off the curve"

# The document's axes are those of the picture: its logarithmic Y axis too.
check "the document's Y axis is logarithmic" 1 \
  "$("$cli" info "$out/$n.tmr" | python3 -c 'import json, sys; print(json.load(sys.stdin)["axes"][1]["scale"]["type"])' 2>/dev/null)"

# A scatter plot: one point per marker at its centre (--markers), filled
# and hollow markers, some touching; the truth is where matplotlib put them.
/usr/bin/python3 - "$out" <<'PY' || fatal "scatter plots"
import sys
import numpy as np
import matplotlib
matplotlib.use("Agg")
import matplotlib.pyplot as plt
random = np.random.default_rng(11)
x = np.sort(random.uniform(0.3, 9.7, 40))
y = 2 + 0.5 * x + random.normal(0, 0.6, 40)
x[20], y[20] = x[19] + 0.08, y[19] + 0.05  # two markers that overlap
for name, style in (("scatter-filled", dict(marker="o", ms=6)), ("scatter-hollow", dict(marker="s", mfc="none", ms=7))):
    figure, axes = plt.subplots(figsize=(6, 4.5), dpi=100)
    axes.plot(x, y, linestyle="none", color="tab:blue", **style)
    axes.set_xlim(0, 10)
    axes.set_ylim(0, 9)
    figure.savefig(f"{sys.argv[1]}/{name}.png")
    figure.canvas.draw()
    corners = axes.transData.transform([[0, 0], [10, 9]])
    with open(f"{sys.argv[1]}/{name}.truth", "w") as f:
        f.write(" ".join(f"{v:.4f}" for v in (corners[0][0], 450 - corners[0][1], corners[1][0], 450 - corners[1][1])) + "\n")
        for a, b in zip(x, y):
            f.write(f"{a:.6f} {b:.6f}\n")
    plt.close(figure)
PY
# NAME, and the farthest a marker may lie from its point when it stands
# apart and when it overlaps others.
for bounds in "scatter-filled 1.0 1.5" "scatter-hollow 1.0 1.5"; do
  read -r n apart close <<<"$bounds"
  "$cli" digitize "$out/$n.png" "$out/$n.tmr" --color '#1f77b4' --auto-axes --markers > "$out/$n.out" \
    || fail "digitize --markers $n"
  check "$n: one point per marker" "digitized 40 points" "$(tail -1 "$out/$n.out")"
  "$cli" export "$out/$n.tmr" "$out/$n.txt" >/dev/null || fail "export $n"
  /usr/bin/python3 - "$out/$n.txt" "$out/$n.truth" "$apart" "$close" <<'PY' || fail "$n: markers found off their places"
import math, sys
lines = open(sys.argv[2]).read().split("\n")
x0, y0, x1, y1 = map(float, lines[0].split())
pixel = lambda x, y: (x0 + (x1 - x0) * x / 10, y0 + (y1 - y0) * y / 9)
truth = [pixel(*map(float, l.split())) for l in lines[1:] if l]
found = [pixel(*(float(v) for v in l.split("\t")[:2])) for l in open(sys.argv[1]).read().splitlines()[2:]]
# Each marker's nearest point, in the picture's pixels (the reading of the
# axes is within a pixel of matplotlib's own map); a marker stands apart
# when no other lies within 12 pixels (its size and a half).
worst = {True: 0.0, False: 0.0}
for a, b in truth:
    apart = all(math.hypot(a - c, b - d) >= 12 for c, d in truth if (c, d) != (a, b))
    worst[apart] = max(worst[apart], min(math.hypot(a - c, b - d) for c, d in found))
print(f"{sys.argv[1]}: {len(found)} points; the farthest marker {worst[True]:.2f} px from its point"
      f" standing apart, {worst[False]:.2f} px overlapping others")
sys.exit(0 if worst[True] <= float(sys.argv[3]) and worst[False] <= float(sys.argv[4]) else 1)
PY
done

p="$out/mpl-linear-640.png"
check_refused "markers are not followed" 2 "$cli" digitize "$p" "$out/x.tmr" --color red --region 0 0 9 9 \
  --limits 0 1 0 1 --markers --follow
check_refused "no calibration" 2 "$cli" digitize "$p" "$out/x.tmr" --color red --region 0 0 9 9
check_refused "limits and reference points" 2 "$cli" digitize "$p" "$out/x.tmr" --color red --region 0 0 9 9 \
  --limits 0 1 0 1 --axis-x 0 0 10 1
check_refused "one axis only" 2 "$cli" digitize "$p" "$out/x.tmr" --color red --region 0 0 9 9 --axis-x 0 0 10 1
check_refused "--log-x without --axis-x" 2 "$cli" digitize "$p" "$out/x.tmr" --color red --region 0 0 9 9 \
  --auto-axes --log-x
check_refused "reference values alike" 2 "$cli" digitize "$p" "$out/x.tmr" --color red --region 0 0 9 9 \
  --axis-x 0 1 10 1 --axis-y 0 0 10 1
check_refused "a log axis through 0" 2 "$cli" digitize "$p" "$out/x.tmr" --color red --region 0 0 9 9 \
  --axis-x 0 0 10 1 --axis-y 0 0 10 1 --log-y
check_refused "two places" 2 "$cli" digitize "$p" "$out/x.tmr" --color red --region 0 0 9 9 \
  --point 0 0 0 0 --point 10 0 1 0
check_refused "places in one line" 2 "$cli" digitize "$p" "$out/x.tmr" --color red --region 0 0 9 9 \
  --point 0 0 0 0 --point 10 0 1 0 --point 20 0 2 0
check_refused "places and limits" 2 "$cli" digitize "$p" "$out/x.tmr" --color red --region 0 0 9 9 \
  --point 0 0 0 0 --point 10 0 1 0 --point 0 10 0 1 --limits 0 1 0 1
finish "cli digitize axes"

#!/usr/bin/python3
"""Draws plots with matplotlib and gnuplot for the reading of axes, and says
where their axes map values.

usage: make_axes_pictures.py OUT_FOLDER

Writes OUT_FOLDER/NAME.png for every plot and prints one line per plot:

    NAME XLOG XA XB YLOG YA YB

meaning that a value v of the X axis lies at the picture's x coordinate
XA + XB * w, where w is v (XLOG 0) or log10(v) (XLOG 1), and likewise for Y
with y growing downwards. Coordinates are continuous: pixel (i, j) covers
[i, i+1) x [j, j+1). The lines come from each program's own transform, not
from the pictures. Plots of several sizes, fonts, ranges and linear or
logarithmic axes; matplotlib in the default style, a classic one and an
office chart's (no vertical axis line, horizontal grid lines, no ticks),
a grey panel's (no axis lines) and one with the axes through the origin,
gnuplot through cairo (anti-aliased) and libgd (not).
"""
import math
import os
import subprocess
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

OUT = sys.argv[1]
os.makedirs(OUT, exist_ok=True)


def line(name, xlog, xa, xb, ylog, ya, yb):
    print(f"{name} {int(xlog)} {xa:.6f} {xb:.9g} {int(ylog)} {ya:.6f} {yb:.9g}")


def matplotlib_plot(name, size, dpi, xlim, ylim, xlog=False, ylog=False, font=10.0, family="sans-serif",
                    classic=False, office=False, centred=False, style=None):
    with plt.rc_context({"font.size": font, "font.family": family}):
        if classic:
            plt.style.use("classic")
        if style:
            plt.style.use(style)
        fig, ax = plt.subplots(figsize=size, dpi=dpi)
        if xlog:
            ax.set_xscale("log")
        if ylog:
            ax.set_yscale("log")
        if xlog:
            x = np.logspace(math.log10(xlim[0]), math.log10(xlim[1]), 200)
        else:
            x = np.linspace(xlim[0], xlim[1], 200)
        if ylog:
            y = np.exp(np.linspace(math.log(ylim[0]) * 0.9, math.log(ylim[1]) * 0.9, 200))
        else:
            y = ylim[0] + (ylim[1] - ylim[0]) * (0.5 + 0.4 * np.sin(np.linspace(0, 7, 200)))
        ax.plot(x, y, color="#1f77b4")
        ax.set_xlim(*xlim)
        ax.set_ylim(*ylim)
        if office:
            # As office programs draw a scatter chart: no vertical axis line,
            # horizontal grid lines only, a light X axis, no tick marks.
            for side in ("left", "top", "right"):
                ax.spines[side].set_visible(False)
            ax.spines["bottom"].set_color("#bfbfbf")
            ax.yaxis.grid(True, color="#d9d9d9")
            ax.set_axisbelow(True)
            ax.tick_params(length=0, colors="#595959")
        if centred:
            # Axes through the origin, as in a textbook.
            ax.spines["left"].set_position("zero")
            ax.spines["bottom"].set_position("zero")
            ax.spines["right"].set_visible(False)
            ax.spines["top"].set_visible(False)
        ax.set_xlabel("time (s)")
        ax.set_ylabel("signal")
        ax.set_title(name)
        fig.savefig(os.path.join(OUT, name + ".png"), dpi=dpi)
        height = fig.get_size_inches()[1] * dpi
        ww = [math.log10(v) if xlog else v for v in xlim]
        hh = [math.log10(v) if ylog else v for v in ylim]
        (x0, y0), (x1, y1) = ax.transData.transform([(xlim[0], ylim[0]), (xlim[1], ylim[1])])
        xb = (x1 - x0) / (ww[1] - ww[0])
        yb = -(y1 - y0) / (hh[1] - hh[0])
        line(name, xlog, x0 - xb * ww[0], xb, ylog, (height - y0) - yb * hh[0], yb)
        plt.close(fig)
        plt.style.use("default")


def gnuplot_plot(name, terminal, width, height, xr, yr, xlog=False, ylog=False, extra=""):
    png = os.path.join(OUT, name + ".png")
    script = f"""
set terminal {terminal} size {width},{height}
set output "{png}"
{"set logscale x" if xlog else ""}
{"set logscale y" if ylog else ""}
set xrange [{xr[0]}:{xr[1]}]
set yrange [{yr[0]}:{yr[1]}]
set xlabel "time (s)"
set ylabel "signal"
{extra}
plot {"x**0.7" if ylog else "sin(x/2)*0.8"} lw 2 title "{name}"
print GPVAL_TERM_XMIN, GPVAL_TERM_XMAX, GPVAL_TERM_YMIN, GPVAL_TERM_YMAX
"""
    done = subprocess.run(["gnuplot"], input=script, capture_output=True, text=True, check=True)
    xmin, xmax, ymin, ymax = (float(v) for v in done.stderr.split())
    ww = [math.log10(v) if xlog else v for v in xr]
    hh = [math.log10(v) if ylog else v for v in yr]
    # Both terminals draw a term coordinate c on the pixel c (x) and on the
    # row height - 1 - c (y): its centre is c + 0.5.
    xb = (xmax - xmin) / (ww[1] - ww[0])
    yb = -(ymax - ymin) / (hh[1] - hh[0])
    line(name, xlog, xmin + 0.5 - xb * ww[0], xb, ylog, height - 0.5 - ymin - yb * hh[0], yb)


matplotlib_plot("mpl-linear-640", (6.4, 4.8), 100, (0, 10), (-1, 1))
matplotlib_plot("mpl-decimals-1000", (10, 8), 100, (-50, 250), (0, 0.035), font=14)
matplotlib_plot("mpl-small-serif", (4.2, 3.2), 100, (1990, 2020), (200, 900), font=8, family="serif")
matplotlib_plot("mpl-semilogy-800", (8, 6), 100, (0, 5), (1e-2, 1e3), ylog=True)
matplotlib_plot("mpl-office-rows", (6.4, 4.0), 100, (0, 50), (0, 40), office=True)
# Grey panels with white grid lines and no axis lines, with tick marks and
# without (seaborn's darkgrid, named so since matplotlib 3.6).
matplotlib_plot("mpl-grey-panel", (6.4, 4.8), 100, (0, 10), (-1, 1), style="ggplot")
darkgrid = "seaborn-v0_8-darkgrid" if "seaborn-v0_8-darkgrid" in plt.style.available else "seaborn-darkgrid"
matplotlib_plot("mpl-darkgrid", (6.4, 4.8), 100, (0, 10), (-1, 1), style=darkgrid)
# Its X ticks fall on whole pixels (62 per unit): matplotlib snaps each tick
# to a pixel, which on this plot's few ticks would otherwise move the
# drawing up to a pixel off its own transform.
matplotlib_plot("mpl-centred-axes", (6.4, 4.8), 100, (-4, 4), (-1, 1), centred=True)
matplotlib_plot("mpl-loglog-classic", (7, 5), 110, (1, 1e4), (1e-1, 1e2), xlog=True, ylog=True, classic=True)
gnuplot_plot("gnuplot-cairo-800", 'pngcairo font "Liberation Sans,11"', 800, 600, (0, 20), (-1, 1))
gnuplot_plot("gnuplot-cairo-log", 'pngcairo font "DejaVu Sans,9"', 900, 640, (1, 1000), (1, 200), xlog=True,
             ylog=True)
gnuplot_plot("gnuplot-gd-640", 'png font "Liberation Sans,10"', 640, 480, (-3, 3), (-1.5, 1.5))

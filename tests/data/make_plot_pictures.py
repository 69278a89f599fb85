#!/usr/bin/env python3
"""Writes plot-like test pictures with antialiasing, as 24-bit BMP files.

usage: make_plot_pictures.py OUT_FOLDER

Each picture is 480 x 360 pixels: a grey grid, black axes and letter-like
strokes, and curves drawn with their coverage (4 x 4 samples a pixel)
blended over what is there. Printed, one line per curve: PICTURE CURVE-FORMULA
(pixel row of column x, for x from 40 to 440).
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_digit_pictures import write_bmp  # noqa: E402  (24-bit BMP, rows top down)

W, H = 480, 360
BLUE = (31, 119, 180)
GREY = (176, 176, 176)


def blank():
    img = [[(255, 255, 255)] * W for _ in range(H)]
    for x in range(40, W, 40):
        for y in range(H):
            img[y][x] = GREY
    for y in range(40, H, 40):
        for x in range(W):
            img[y][x] = GREY
    return img


def polyline(img, pts, width, ink):
    half = width / 2
    cover = {}
    for (ax, ay), (bx, by) in zip(pts, pts[1:] or pts):
        dx, dy = bx - ax, by - ay
        length = dx * dx + dy * dy
        for y in range(int(min(ay, by) - half) - 1, int(max(ay, by) + half) + 2):
            for x in range(int(min(ax, bx) - half) - 1, int(max(ax, bx) + half) + 2):
                if not (0 <= x < W and 0 <= y < H):
                    continue
                inside = 0
                for i in range(4):
                    for j in range(4):
                        px, py = x + (i + 0.5) / 4, y + (j + 0.5) / 4
                        t = ((px - ax) * dx + (py - ay) * dy) / length if length else 0
                        t = min(1, max(0, t))
                        if math.hypot(px - ax - t * dx, py - ay - t * dy) <= half:
                            inside += 1
                cover[(x, y)] = max(cover.get((x, y), 0), inside / 16)
    for (x, y), a in cover.items():
        old = img[y][x]
        img[y][x] = tuple(round(o + a * (n - o)) for o, n in zip(old, ink))


def curve(img, f, ink, width=1.5):
    pts = [(x / 2, f(x / 2)) for x in range(80, 881)]
    polyline(img, pts, width, ink)


def text(img, x, y, word, size=10):
    for i, ch in enumerate(word):
        cx, k = x + i * size * 0.6, ord(ch)
        polyline(img, [(cx, y), (cx, y - size)], size / 9, (0, 0, 0))
        if k % 2:
            polyline(img, [(cx, y - size), (cx + size * 0.45, y - size / 2)], size / 9, (0, 0, 0))
        if k % 3:
            polyline(img, [(cx, y - size / 2), (cx + size * 0.45, y)], size / 9, (0, 0, 0))


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)

    # A curve with a legend inside, labels and error bars of its colour.
    img = blank()
    polyline(img, [(20, 20), (20, 340)], 1.2, (0, 0, 0))
    polyline(img, [(20, 340), (460, 340)], 1.2, (0, 0, 0))
    for x in range(60, 440, 80):
        text(img, x, 355, "1.0")
    upper = "180-110*sin((x-40)/70)"
    f = lambda x: eval(upper, {"sin": math.sin, "x": x})
    curve(img, f, BLUE)
    for x in range(70, 440, 60):
        polyline(img, [(x, f(x) - 18), (x, f(x) + 14)], 1.5, BLUE)
        polyline(img, [(x - 4, f(x) - 18), (x + 4, f(x) - 18)], 1.5, BLUE)
        polyline(img, [(x - 4, f(x) + 14), (x + 4, f(x) + 14)], 1.5, BLUE)
    for y in range(300, 340):
        for x in range(330, 450):
            img[y][x] = (255, 255, 255)
    polyline(img, [(338, 320), (362, 320)], 1.5, BLUE)
    text(img, 368, 325, "data", 11)
    write_bmp(os.path.join(out, "legend_bars.bmp"), img)
    print("legend_bars", upper)

    # Two curves of one colour that do not touch.
    img = blank()
    first, second = "100+40*cos(x/60)", "260-0.2*x+20*sin(x/45)"
    for formula in (first, second):
        curve(img, lambda x, e=formula: eval(e, {"sin": math.sin, "cos": math.cos, "x": x}), BLUE)
    write_bmp(os.path.join(out, "two_curves.bmp"), img)
    print("two_curves", first)
    print("two_curves", second)


if __name__ == "__main__":
    main()

"""Times numpy.histogram2d (the floor of counting points into cells) and
scipy's gaussian_kde (a smooth density) on the points and grid of
bench_stats, and prints them beside its normal-kernel density (from its
JSON output)."""
import json
import statistics
import sys
import time

import numpy as np
from scipy.stats import gaussian_kde


def median_time(run, repeats):
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        run()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def main():
    ours = {b["name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
    with open(sys.argv[2]) as f:
        nx, ny, cw, ch = (int(v) for v in f.readline().split())
        points = np.loadtxt(f)
    x, y = points[:, 0], points[:, 1]
    edges_x = -cw + cw * np.arange(nx + 1)
    edges_y = -ch + ch * np.arange(ny + 1)

    hist_s = median_time(lambda: np.histogram2d(x, y, bins=(edges_x, edges_y)), 5)
    density_ms = next(b["real_time"] for n, b in ours.items() if n.startswith("BM_DensityNormalKernel"))

    # gaussian_kde on a 500 x 400 grid takes minutes; it is timed on 50 x 40
    # grid points and scaled (its cost grows with the grid points).
    kde = gaussian_kde(np.vstack([x, y]))
    gx, gy = np.meshgrid(np.linspace(x.min(), x.max(), 50), np.linspace(y.min(), y.max(), 40))
    small_s = median_time(lambda: kde(np.vstack([gx.ravel(), gy.ravel()])), 1)
    kde_s = small_s * (500 * 400) / (50 * 40)

    print(f"numpy {np.__version__}, scipy {__import__('scipy').__version__}; {len(x)} points, grid {nx} x {ny}")
    print(f"density, normal kernel, quality 1:  {density_ms:9.1f} ms")
    print(f"numpy.histogram2d, same grid:       {hist_s * 1000:9.1f} ms   ratio {density_ms / (hist_s * 1000):5.2f}"
          " (goal: within 5)")
    print(f"scipy gaussian_kde, 500 x 400 grid: {kde_s * 1000:9.0f} ms   (scaled from 50 x 40)")
    lattice = {n: b for n, b in ours.items() if n.startswith("BM_InverseSquareLattice")}
    fill = next((b for n, b in ours.items() if n.startswith("BM_InverseSquareFill")), None)
    for name, b in sorted(lattice.items()):
        quality = name.split("/")[1]
        print(f"inverse square, quality {quality}: {b['per_lattice_cell'] * 1e6:8.2f} us per lattice cell"
              f" ({int(b['lattice_cells'])} cells, 10,000 points)")
    if fill:
        print(f"bilinear fill, quality 0:   {fill['per_filled_cell'] * 1e9:8.2f} ns per filled cell"
              " (goal: below the lattice cell)")


if __name__ == "__main__":
    main()

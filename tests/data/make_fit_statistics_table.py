#!/usr/bin/env python3
"""Prints the expected fit statistics of tests/core/approx/fit_statistics_test.cpp,
computed with numpy and scipy on the same generated points (run with Debian's
python3, which carries python3-numpy and python3-scipy)."""
import numpy as np
from scipy import optimize, stats

x = np.arange(1, 26, dtype=float)
noise = 0.3 * np.sin(7.3 * x) + 0.2 * np.cos(3.1 * x * x)


def line(name, estimates, errors, r2, rse, dof):
    values = ", ".join("%.17g" % e for e in estimates)
    ses = ", ".join("%.17g" % e for e in errors)
    print('  {"%s", {%s}, {%s}, %.17g, %.17g, %d},' % (name, values, ses, r2, rse, dof))


def summary(y, fitted, p):
    r = y - fitted
    rss = r @ r
    return 1 - rss / ((y - y.mean()) @ (y - y.mean())), np.sqrt(rss / (len(y) - p))


# Polynomial of degree 2.
y = 2 + 0.5 * x - 0.03 * x * x + noise
c, cov = np.polyfit(x, y, 2, cov=True)
line("polynomial", c[::-1], np.sqrt(np.diag(cov))[::-1], *summary(y, np.polyval(c, x), 3), len(x) - 3)

# Power form: ln y = a0 + a1 ln x, fitted in ln y; R2 and the residual error of y.
# The form drops the points below 0.2 of the argument's and the value's range.
y = 1.5 * x ** 0.7 * np.exp(0.05 * noise)
kept = (x >= 0.2 * (x.max() - x.min())) & (y >= 0.2 * (y.max() - y.min()))
xk, yk = x[kept], y[kept]
c, cov = np.polyfit(np.log(xk), np.log(yk), 1, cov=True)
line("power", c[::-1], np.sqrt(np.diag(cov))[::-1],
     *summary(yk, np.exp(np.polyval(c, np.log(xk))), 2), len(xk) - 2)

# Fourier, two harmonics of period 25 (the program's 3.14159), centred values.
y = 5 + 2 * np.cos(2 * 3.14159 / 24 * x) - np.sin(4 * 3.14159 / 24 * x) + noise
w = 2 * 3.14159 / (x.max() - x.min())
basis = np.column_stack([np.ones_like(x), np.cos(w * x), np.sin(w * x), np.cos(2 * w * x),
                         np.sin(2 * w * x)])
centre = (y.min() + y.max()) / 2
coef, *_ = np.linalg.lstsq(basis, y - centre, rcond=None)
r = y - centre - basis @ coef
cov = (r @ r) / (len(x) - 5) * np.linalg.inv(basis.T @ basis)
line("fourier", coef, np.sqrt(np.diag(cov)), *summary(y, centre + basis @ coef, 5), len(x) - 5)

# Non-linear a + b*exp(c*u) through the Jacobian at the solution (curve_fit).
y = 1 + 0.5 * np.exp(0.15 * x) + noise
f = lambda u, a, b, c: a + b * np.exp(c * u)
p, cov = optimize.curve_fit(f, x, y, p0=[1, 1, 0.1])
line("nonlinear", p, np.sqrt(np.diag(cov)), *summary(y, f(x, *p), 3), len(x) - 3)

# Logistic, first form: ln((vmax - vmin)/(v - vmin) - 1) = a0 + a1 u over the
# points strictly inside the value range; R2 and the residual error of v.
y = 1 + 4 / (1 + np.exp(2 - 0.3 * x)) + 0.05 * noise
vmin, vmax = y.min(), y.max()
inside = (y > vmin) & (y < vmax)
t, z = x[inside], np.log((vmax - vmin) / (y[inside] - vmin) - 1)
fit = stats.linregress(t, z)
fitted = vmin + (vmax - vmin) / (np.exp(fit.intercept + fit.slope * x) + 1)
line("logistic", [fit.intercept, fit.slope], [fit.intercept_stderr, fit.stderr],
     *summary(y, fitted, 2), len(x) - 2)

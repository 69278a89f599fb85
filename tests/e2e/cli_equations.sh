#!/usr/bin/env bash
# The equations of fitted functions (tracemont-cli fit --equations all) run
# in their targets: every Python form is executed by python3 with numpy
# (scipy for the Bessel functions) and the gnuplot forms by gnuplot when it
# is installed; each must give the program's own values ("eval") at sample
# points. The statistics of --stats are checked against scipy's curve_fit on
# the same points.
set -u
bin="$1"
src="$2"
source "$src/tests/e2e/lib/checks.bash"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# Debian's python3 carries numpy and scipy (scripts/deps); another python3
# first on PATH may not.
python=""
for candidate in python3 /usr/bin/python3; do
  if "$candidate" -c "import numpy, scipy" 2>/dev/null; then python="$candidate"; break; fi
done
[ -n "$python" ] || fatal "no python3 with numpy and scipy (scripts/deps installs them)"

"$python" - "$bin/tracemont-cli" "$out" <<'PY' || fail "the equations"
import json, shutil, subprocess, sys
import numpy as np
from scipy import optimize

cli, out = sys.argv[1], sys.argv[2]
x = np.linspace(0.5, 9.5, 40)
y = 3 + np.exp(0.25 * x) + 0.3 * np.sin(5 * x)
points = [[float(a), float(b)] for a, b in zip(x, y)]
samples = [float(v) for v in np.linspace(0.7, 9.3, 23)]
# A network of two neurons typed as its vector (training is random).
neural = [70, 0, 24, 0.5, 3, 9.5, 15, 0, 0, 0,
          40, 0.5, 9.5, 2, 0, 0, 0, 4, 1e-4, 300, 9, 0, 0, 3, 1, 2, 1,
          1.5, -2.0, 4.0, 3.0, 0.2, -0.7, 0.1, 0]
cases = {
    "polynomial": {"params": [0, 0, 3]},
    "hyperbolic": {"params": [2, 0, 2]},
    "logarithmic": {"params": [4, 0, 2]},
    "power": {"params": [6, 0, 2]},
    "exponential": {"params": [8, 0, 2]},
    "X = f(Y)": {"params": [0, 1, 2]},
    "constant": {"params": [0, 0, 0]},
    "steps": {"params": [20, 0, 12]},
    "logistic": {"params": [50, 0, 1]},
    "logistic 2": {"params": [51, 0, 1]},
    "fourier": {"params": [60, 0, 3]},
    "non-linear": {"params": [90, 0, 1], "approx": {
        "formula": "a+b*exp(c*u)+d*sin(5*x)", "start": [1, 1, 0.2, 0], "settings": [1, 0, 500]}},
    # The language's functions: pow, max, remainder, int, normal, its own
    # gamma approximation, the decimal log and Bessel functions.
    "functions": {"params": [90, 0, 1], "approx": {
        "formula": "a*u^b+max(c,1)%2+int(u)*d+normal(u-5,2)+gamma(u/3+1.1)+log(u)+besselj0(u)+besseljn(2,u)",
        "start": [1, 1, 1, 0.1], "settings": [1, 0, 500]}},
    "neural": {"op": "vector", "params": neural},
}
requests = []
for case in cases.values():
    request = {"op": case.get("op", "fit"), "params": case["params"], "eval": samples}
    if request["op"] == "fit":
        request["points"] = points
    if "approx" in case:
        request["approx"] = case["approx"]
    requests.append(json.dumps(request))
run = subprocess.run([cli, "fit", "--stats", "--equations", "all"], input="\n".join(requests) + "\n",
                     capture_output=True, text=True)
answers = [json.loads(line) for line in run.stdout.splitlines()]
assert len(answers) == len(cases), run.stderr

failures = []
gnuplot = ""
def compare(name, form, got, want):
    error = np.max(np.abs(np.asarray(got, float) - want) / np.maximum(1, np.abs(want)))
    if not error < 1e-12:
        failures.append("%s, %s: off by %g" % (name, form, error))

for name, answer in zip(cases, answers):
    us = np.array([e[0] for e in answer["eval"]])
    want = np.array([float(e[1]) for e in answer["eval"]])
    equations = answer["equations"]
    for form in ("python", "gnuplot", "spreadsheet", "latex"):
        if not isinstance(equations.get(form), str):
            failures.append("%s: no %s form: %s" % (name, form, equations.get(form)))
    scope = {}
    exec(equations["python"], scope)
    compare(name, "python", scope["f"](us), want)
    compare(name, "python, one number", [scope["f"](float(u)) for u in us], want)
    gnuplot += equations["gnuplot"] + "\n" + "".join(
        "print sprintf('%s|%%.17g', f(%r))\n" % (name, float(u)) for u in us)

if shutil.which("gnuplot"):
    run = subprocess.run(["gnuplot"], input=gnuplot, capture_output=True, text=True)
    values = {}
    for line in (run.stdout + run.stderr).splitlines():
        name, _, value = line.partition("|")
        if value:
            values.setdefault(name, []).append(float(value))
    for name, answer in zip(cases, answers):
        want = np.array([float(e[1]) for e in answer["eval"]])
        if len(values.get(name, [])) != len(want):
            failures.append("%s: gnuplot said %s" % (name, run.stderr[:300]))
        else:
            compare(name, "gnuplot", values[name], want)
else:
    print("gnuplot is not installed: its forms were not run")

# --stats of the non-linear fit against curve_fit: the Jacobian at the solution.
stats = answers[list(cases).index("non-linear")]["statistics"]
f = lambda u, a, b, c, d: a + b * np.exp(c * u) + d * np.sin(5 * u)
p, cov = optimize.curve_fit(f, x, y, p0=[1, 1, 0.2, 0.1])
errors = [e["standardError"] for e in stats["estimates"]]
if [e["name"] for e in stats["estimates"]] != ["a", "b", "c", "d"]:
    failures.append("estimates: %s" % stats["estimates"])
elif not np.allclose(errors, np.sqrt(np.diag(cov)), rtol=1e-5, atol=1e-14):
    failures.append("standard errors %s, scipy %s" % (errors, np.sqrt(np.diag(cov))))
r = y - f(x, *p)
if stats["degreesOfFreedom"] != 36 or not np.isclose(stats["residualStandardError"], np.sqrt(r @ r / 36), rtol=1e-8):
    failures.append("residual standard error %s" % stats)

# Curves that are no formula of their argument say why.
run = subprocess.run([cli, "fit", "--equations", "latex"], capture_output=True, text=True,
                     input=json.dumps({"op": "vector", "params": [30, 0, 8, 0, 0, 1, 1, 0, 0, 0,
                                                                  0, 0, 1, 0, 1, 1, 0, 1, 0, 0]}) + "\n")
if json.loads(run.stdout)["equations"] != {"latex": {"error": "the curve is not a formula of its argument"}}:
    failures.append("closed spline: " + run.stdout)

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
PY

check_refused "an unknown equation form" 2 "$bin/tracemont-cli" fit --equations python,excel
check_refused "an unknown option" 2 "$bin/tracemont-cli" fit --statistics

finish "cli equations"

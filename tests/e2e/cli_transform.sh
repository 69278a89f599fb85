#!/usr/bin/env bash
# The transformation of points from the command line: every point of the
# visible series into one new series, parameters from the points and from
# a function of the document, limits, and the refusals with their messages.
set -u
bin="$1"
src="$2"
cli="$bin/tracemont-cli"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
source "$src/tests/e2e/lib/checks.bash"

# The values of the last series of a document, one "x y z" per line.
last_values() {
  "$cli" info "$1" | python3 -c '
import json, sys
s = json.load(sys.stdin)["series"][-1]
print(s["name"], s["source"], s["aspect"])
for v in s["values"]: print(" ".join("%g" % c for c in v))'
}

printf '0 10 7\n1 20 8\n2 30 9\n3 40 1\n' > "$work/in.txt"
"$cli" import "$work/in.txt" "$work/doc.tmr" --z 3 --title source > /dev/null || fatal "import exited $?"

out="$("$cli" transform "$work/doc.tmr" "$work/same.tmr" --x u --y v)" || fail "plain transform exited $?"
check "summary" "points 4 transformed 4" "$out"
check_diff "defaults reproduce the points with their Z" "Transform 5 1
0 10 7
1 20 8
2 30 9
3 40 1" "$(last_values "$work/same.tmr")"

# 1/u leaves out u = 0; the mean of X over the u limits; the title and aspect.
"$cli" transform "$work/doc.tmr" "$work/t.tmr" --x '1/u' --y 'v-a' --param a=meany \
  --check u 0 2 --title 'shifted' --aspect 25 > /dev/null || fail "limited transform exited $?"
check_diff "u limits, mean Y, failing point" "shifted 5 10
1 0 8
0.5 10 9" "$(last_values "$work/t.tmr")"

# A function of the demo (Y = 1.038 + 0.4507*X) as a parameter: residuals.
"$cli" transform "$src/examples/demo.tmr" "$work/res.tmr" --x u --y 'v-b' --param b=function:1 \
  --param c=const:2.5 > /dev/null || fail "function parameter exited $?"
[ "$("$cli" info "$work/res.tmr" | python3 -c 'import json,sys; print(len(json.load(sys.stdin)["series"]))')" = 5 ] \
  || fail "the residuals are not one new series"

# Refusals: usage errors exit 2, what the sheet refuses exits 1 with its message.
check_refused "no --y" 2 "$cli" transform "$work/doc.tmr" "$work/x.tmr" --x u
check_refused "NaN limit" 2 "$cli" transform "$work/doc.tmr" "$work/x.tmr" --x u --y v --check x nan 1
check_refused "bad source" 2 "$cli" transform "$work/doc.tmr" "$work/x.tmr" --x u --y v --param e=meanx
check_refused "curve function" 2 "$cli" transform "$src/examples/demo.tmr" "$work/x.tmr" --x u --y a --param a=function:2
check_refused "missing function" 2 "$cli" transform "$work/doc.tmr" "$work/x.tmr" --x u --y a --param a=function:1
err="$("$cli" transform "$work/doc.tmr" "$work/x.tmr" --x u --y v --check v 50 60 2>&1)"
check "no point inside" "1 There are no points to calculate." "$? $err"
err="$("$cli" transform "$work/doc.tmr" "$work/x.tmr" --x "$(printf 'u%.0s' {1..10000})" --y 'u/(v-v)' 2>&1)"
check "check message" "1 Check strings, please. Possible errors are:

Formula longer than 255 characters in X(u)
Division by Zero in Y(u)" "$? $err"
err="$("$cli" transform "$work/doc.tmr" "$work/x.tmr" --x u --y 'sqrt(-v)' 2>&1)"
check "nothing left" "1 No point could be transformed: every point failed in a formula or fell outside the x or y limits." "$? $err"
[ -e "$work/x.tmr" ] && fail "a refused transform wrote a document"

finish "cli transform"

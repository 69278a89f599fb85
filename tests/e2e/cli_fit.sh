#!/usr/bin/env bash
# The fitting tool: every op answered on its own line, errors answered and
# skipped, non-finite numbers written as strings. The answers are compared
# whole; each was checked by hand when it was frozen:
#  1 y = 1 + 2x through four points, exactly; 21 at x = 10; the straight
#    sample is the two ends of the range.
#  2 a staircase of two steps of 2 (levels 3, 7) over 0..4: the level of the
#    step holding u; with centres, a flat run to the first step's centre,
#    then the line through the centres (each run starts at the previous end).
#  3 statistics of y = 2x: population deviations sqrt(2/3), 2 sqrt(2/3), 0.
#  4 two points in opposite cells of a 2 x 2 grid: interfacing 1.
#  5 the first of two sections deleted: four values stay.
#  6 not JSON: an error answer; the empty line gets none.
#  7 a line with an infinite slope: 1 + inf*0 is nan, 1 + inf*1 is inf.
#  8 no confidence ellipse for one point: result 0, the header alone.
#  9 a point of one number: an error answer.
# 10 the confidence ellipse of (+-2, +-1): half axes of two deviations, 4
#    and 2.
# 11 the non-linear formula a+b*u by Levenberg-Marquardt (first setting 1):
#    exactly a = 1, b = 2; the record says so at its [3] (row "7": 1), with
#    the default step and 300 iterations, 5 used.
set -u
bin="$1"
src="$2"
cli="$bin/tracemont-cli"
source "$src/tests/e2e/lib/checks.bash"

requests=$(cat <<'REQUESTS'
{"op":"fit","points":[[0,1],[1,3],[2,5],[3,7]],"params":[0,0,1],"eval":[10],"samples":[{"S":5,"straight":1}]}
{"op":"vector","params":[20,0,2,0,0,4,10,0,0,0,3,7,0],"eval":[1,3],"samples":[{"cornerA":[0,0],"cornerC":[4,0],"S":2,"subdivide":1,"centre":1}]}
{"op":"stats","points":[[0,0,1],[1,2,1],[2,4,1]]}
{"op":"interfacing","points":[[0,0],[2,2]],"rows":2,"cols":2}
{"op":"deleteSection","params":[40,0,8,0,0,100,50,0,0,0,0,0,100,0,0,50,100,50,0,0],"index":0}
not json

{"op":"vector","params":[0,0,1,0,0,1,1,"nan",0,0,1,"inf"],"eval":[0,1]}
{"op":"fit","points":[[1,2]],"params":[99,0,0]}
{"op":"fit","points":[[1]],"params":[0,0,1]}
{"op":"fit","points":[[-2,-1],[-2,1],[2,-1],[2,1]],"params":[99,0,0]}
{"op":"fit","points":[[0,1],[1,3],[2,5],[3,7]],"params":[90,0,1],"approx":{"formula":"a+b*u","settings":[1,0,0]},"eval":[10]}
REQUESTS
)
answers=$("$cli" fit <<<"$requests")
check "exit status" 0 $?

expected=$(cat <<'ANSWERS'
{"describe0":["0","   1","1","   2"],"describe1":["Y =    1 +    2*X","   0"],"eval":[[10,21]],"params":[0,0,1,0,1,3,7,0,0,0,1,2,0],"pointwise":true,"result":1,"samples":[[[0,1],[3,7]]]}
{"describe0":["   0","   3","   2","   7","   4","   0"],"describe1":["Lines with step    2","   0"],"eval":[[1,3],[3,7]],"pointwise":true,"samples":[[[0,3],[0.5,3],[1,3],[1,3],[2,5],[3,7]]],"valid":true}
{"correlation":1,"count":3,"deviation":[0.816496580927726,1.632993161855452,0],"max":[2,4,1],"mean":[1,2,1],"min":[0,0,1],"rows":{"0":["Points min","   0","   0","   1"],"1":["Points max","   2","   4","   1"],"2":["(Min+Max)/2","   1","   2","   1"],"3":["Mean","   1","   2","   1"],"4":["Deviation","0.8165","1.633","   0"],"5":["Computed area","   0","   0","   0"],"6":["Correlation","   1","   1","   1"],"7":["Parameter","   0","   0","   0"],"8":[]}}
{"correlationText":"   1","value":1}
{"params":[40,0,4,0,0,100,50,0,0,0,0,50,100,50,0,0],"result":true}
{"error":"malformed JSON: Problem while parsing an atom starting with the letter 'n'"}
{"describe0":["0","   1","1"," inf"],"describe1":["Y =    1 +  inf*X"," nan"],"eval":[[0,"nan"],[1,"inf"]],"pointwise":true,"samples":[],"valid":true}
{"describe0":[],"describe1":[],"eval":[],"params":[99,0,0,1,2,1,2,0,0,0],"pointwise":false,"result":0,"samples":[]}
{"error":"a point of \"points\" must be [x, y] or [x, y, z]"}
{"describe0":["   0","   0","   4","   2","   0","   0","   4","   1","   0"," -16"],"describe1":["Ellipse: 0.0625 *dX2 +    0*dX*dY + 0.25 *dY2 = 1","   0"],"eval":[],"params":[99,0,9,-2,-1,2,1,0,0,0,0,0,4,2,0,0,4,1,0,-16],"pointwise":false,"result":1,"samples":[]}
{"describe0":["4","   4","5","   0","6","   3","7","   1","8","0.0001","9"," 300","10","   5","11","   0","12","   0","13","   0","14","   4","15","   1","16","   2","17","   0","18","   0","19","   0","20","   0"],"describe1":["y=a+b*u; a=1.000000, b=2.000000","   0","u","a+b*u","  1.00","  2.00","  0.00","  0.00"],"eval":[[10,21]],"params":[90,0,25,0,1,3,7,0,0,0,1,117,5,97,43,98,42,117,4,0,3,1,1e-04,300,5,0,0,0,4,1,2,0,0,0,0,0,0],"pointwise":true,"result":1,"samples":[]}
ANSWERS
)
check_diff answers "$expected" "$answers"

# A request of more than a megabyte (its text and parsed form are given
# back before the fit), a bad one of the same size, then a small one on the
# same reader: y = 1 + 2x through 80,000 points.
large() {  # large EVAL
  awk -v eval="$1" 'BEGIN {
    printf "{\"op\":\"fit\",\"params\":[0,0,1],\"eval\":%s,\"points\":[", eval
    for (i = 0; i < 80000; i++) printf "%s[%d,%d]", (i ? "," : ""), i, 1 + 2 * i
    printf "]}\n"
  }'
}
[ "$(large '[10]' | wc -c)" -gt 1048576 ] || fail "the large request is under a megabyte"
answers=$({ large '[10]'; large '["x"]'; echo '{"op":"fit","points":[[0,1],[1,3]],"params":[0,0,1]}'; } |
  "$cli" fit | sed 's/^{"describe0":[^]]*],"describe1":\["\([^"]*\)".*/\1/')
check_diff "large requests" 'Y =    1 +    2*X
{"error":"\"eval\" entry must be a number"}
Y =    1 +    2*X' "$answers"

# The same requests made longer than a megabyte with white space (such
# lines are read while they arrive, their points kept as triples): the same
# answers; only the reader's words for a text that is not JSON differ.
pad() {
  awk 'BEGIN { pad = " "; while (length(pad) < 1100000) pad = pad pad }
    { if (NF) { if (/^[{]/) $0 = "{" pad substr($0, 2); else $0 = pad $0 } print }'
}
malformed() { sed 's/^{"error":"malformed JSON: .*/MALFORMED/'; }
check_diff "padded requests" "$(malformed <<<"$expected")" \
  "$(pad <<<"$requests" | "$cli" fit | malformed)"
# Points that turn out not to be rows of numbers alone, after rows that
# are: a row of four numbers, non-finite numbers as strings, an object;
# rows of two and three numbers mixed.
others='{"op":"fit","params":[0,0,1],"points":[[0,1],[1,3],[2,5,7],[1,2,3,4]]}
{"op":"stats","points":[[0,1],[1,3],["inf",1]]}
{"op":"stats","points":[[0,1],[1,3,5],[2,5],[3,7,-1]]}
{"op":"fit","params":[0,0,1],"points":[[0,1],[1,3,5],[2,5]],"range":[[0,0],[0,9],[9,9],[9,0]]}
{"op":"fit","params":[0,0,1],"points":[[0,1],[1,3],{"x":1}]}
{"op":"fit","params":[[0,0,1]],"points":[[0,1],[1,3]]}
{"op":"fit","params":[0,0,1],"points":[[0,1],[1,3]],"eval":[[1,2]],"samples":[[1,2]]}'
check_diff "padded requests of other values" "$("$cli" fit <<<"$others")" "$(pad <<<"$others" | "$cli" fit)"
answer=$(printf '[%.0s' $(seq 2000) | pad | "$cli" fit)
check "a long text nested too deeply" '{"error":"malformed JSON: the text is nested too deeply"}' "$answer"

# A client that waits for each answer before it writes the next request.
coproc FIT { "$cli" fit; }
to_fit=${FIT[1]} from_fit=${FIT[0]} fit_pid=$FIT_PID
for n in 1 2; do
  echo "{\"op\":\"fit\",\"points\":[[0,$n],[1,$((n + 2))]],\"params\":[0,0,1]}" >&"$to_fit"
  answer=""
  read -r -t 10 answer <&"$from_fit"
  check "answer $n while the input stays open" '"describe1":["Y =' "$(grep -o '"describe1":\["Y =' <<<"$answer")"
done
exec {to_fit}>&-
wait "$fit_pid"

# Fits that fail are answered as errors with the fitting wizard's words,
# not as the constant fit the methods fall back to: a minimisation that
# does not converge (3 iterations), a formula that cannot be read, one that
# has a value at no point, an absent plug-in, a network that does not
# train. The constant fit asked for (n = 0) is no failure.
refused='{"op":"fit","points":[[0,2],[1,1.21],[2,0.74],[3,0.45],[4,0.27]],"params":[90,0,1],"approx":{"formula":"a*exp(-b*u)+c/(u-d)","start":[1,1,0,100],"settings":[0,0.001,3]}}
{"op":"fit","points":[[0,2],[1,1.21],[2,0.74]],"params":[90,0,1],"approx":{"formula":"a*exp(-b*u","start":[1,1],"settings":[1]}}
{"op":"fit","points":[[0,2],[1,1.21],[2,0.74]],"params":[90,0,1],"approx":{"formula":"a*exp(-b*u)+v","start":[1,1],"settings":[1]}}
{"op":"fit","points":[[1,2],[2,1.21]],"params":[90,0,1],"approx":{"formula":"a*ln(u-5)","start":[1,1],"settings":[1]}}
{"op":"fit","points":[[0,2],[1,1.21],[2,0.74]],"params":[80,0,1],"approx":{"plugin":"NoSuchPlugin.so"}}
{"op":"fit","points":[[0,2],[1,1.21],[2,0.74],[3,0.45],[4,0.27]],"params":[70,0,3],"approx":{"settings":[1,0.1,2]}}
{"op":"fit","points":[[0,2],[1,1.21]],"params":[90,0,0],"approx":{"formula":"a*exp(-b*u","start":[1,1]}}'
failed=$(cat <<'ANSWERS'
{"error":"The iterations did not converge\nfor the non-linear function.\n\nChange the start values, the step or the number of iterations\nand repeat the calculation."}
{"error":"Check strings, please. Possible errors are:\nBrackets disballance"}
{"error":"Check strings, please. Possible errors are:\nBad symbol 'v' in expression"}
{"error":"The iterations did not converge\nfor the non-linear function.\n\nChange the start values, the step or the number of iterations\nand repeat the calculation."}
{"error":"User defined function is absent.\n\nChange the plug-in DLL in subdirectory [Appr]\nand repeat the calculation."}
{"error":"The number of iterations had appeared poor\nfor neural network training.\n\nChange the step or the number of neurons\nand repeat the calculation."}
{"describe0":["0","1.605"],"describe1":["Y = 1.605","0.395"],"eval":[],"params":[0,0,0,0,1.21,1,2,0.395,0,0,1.605,0.395],"pointwise":true,"result":1,"samples":[]}
ANSWERS
)
check_diff "failed fits" "$failed" "$("$cli" fit <<<"$refused")"

# The requests the manual page shows as examples are answered, none with
# an error.
examples=$(grep '^{"op"' "$src/packaging/man/cli-fit.h2m" | sed 's/\\-/-/g')
[ "$(wc -l <<<"$examples")" -ge 5 ] || fail "the manual's examples were not found"
answers=$("$cli" fit <<<"$examples")
check "the manual's examples answered" "$(wc -l <<<"$examples")" "$(grep -c '^{"describe0"\|^{"correlation"' <<<"$answers")"

check_refused "fit with an argument" 2 "$cli" fit extra

finish "cli fit"

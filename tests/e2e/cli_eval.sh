#!/usr/bin/env bash
# tracemont-cli eval: JSON requests in, one JSON answer per line out, all
# requests served by one evaluator. Usage: cli_eval.sh BIN_DIR SOURCE_DIR
set -u
bin="${1:?usage: cli_eval.sh BIN_DIR SOURCE_DIR}"
src="${2:?usage: cli_eval.sh BIN_DIR SOURCE_DIR}"
cli="$bin/tracemont-cli"
source "$src/tests/e2e/lib/checks.bash"
[ -x "$cli" ] || fatal "$cli not found"

requests=$(cat <<'EOF'
{"entry":"CalcUV","text":"  2 * x = y","u":3,"v":0,"params":[0,0,0,0]}
{"entry":"CalcWithParams","text":"a+b*u","u":2,"params":[1,10,0,0]}
{"entry":"CalcWithParams","text":"a+b*u","u":2}
{"entry":"CheckOnRange","text":"u/v","uMin":0,"uMax":1}
{"entry":"CheckOnRange","text":"sin(u)","uMin":0,"uMax":1}
{"entry":"Tabulate","text":"1/u","uMin":0,"uMax":1,"n":4,"v":0}
{"entry":"Tabulate","text":"u","uMin":0,"uMax":1,"n":0}
{"entry":"CheckUV","text":"u+v+a+b+c+d+w","u":1,"v":1,"params":[1,1,1,1]}
{"entry":"CalcUV","text":"ln(u)","u":0,"params":[0,0,0,0]}
{"entry":"CalcUV","text":"sqrt(u)","u":"-inf","params":[0,0,0,0]}
{"entry":"CheckWithParams","text":"1/(int(u*32000+0.5)-41)","params":[0,0,0,0]}
{"entry":"CheckWithParams","text":"1/(int(u*32000+0.5)-41)","params":[0,0,0,0]}
{"entry":"CheckUV","text":"max(1,2,3)","params":[0,0,0,0]}

this is not JSON
{"entry":"Evaluate","text":"u"}
{"entry":"Tabulate","text":"u","n":1.5}
{"entry":"CalcUV","text":"\u0070i","params":[0,0,0,0]}
EOF
)

expected=$(cat <<'EOF'
{"ok":true,"value":6,"buffer":"2*u"}
{"ok":true,"value":21,"buffer":"a+b*u"}
{"ok":false,"buffer":"a+b*u"}
{"ok":false,"buffer":"Division by Zero"}
{"ok":true,"buffer":"sin(u)"}
{"ok":true,"values":[0,4,2,1.3333333333333333,1],"buffer":"1/u"}
{"ok":false,"buffer":"u"}
{"ok":false,"buffer":"Bad symbol 'w' in expression"}
{"ok":true,"value":"-inf","buffer":"ln(u)"}
{"ok":true,"value":"nan","buffer":"sqrt(u)"}
{"ok":false,"buffer":"Division by Zero"}
{"ok":true,"buffer":"1/(int(u*32000+0.5)-41)"}
{"ok":false,"buffer":"Unexpected symbol ','"}
{"ok":false,"error":"invalid JSON: Problem while parsing an atom starting with the letter 't'"}
{"ok":false,"error":"unknown entry \"Evaluate\""}
{"ok":false,"error":"\"n\" must be an integer of at most 10000000"}
{"ok":true,"value":3.1415926535897931,"buffer":"pi"}
EOF
)

actual=$(printf '%s\n' "$requests" | "$cli" eval)
check "exit status" 0 $?
check_diff answers "$expected" "$actual"

# A table of 200,001 values, written in many blocks: each value as printf's
# "%.17g" writes it, and 0 at u = 0, where 1/u fails.
out=$(mktemp)
trap 'rm -f "$out"' EXIT
echo '{"entry":"Tabulate","text":"1/u","uMin":-1,"uMax":1,"n":200000}' | "$cli" eval >"$out"
python3 - "$out" <<'PY' || fail "long table"
import sys
want = ",".join("0" if u == 0 else "%.17g" % (1 / u) for u in (-1 + 2.0 * i / 200000 for i in range(200001)))
got = open(sys.argv[1]).read()
sys.exit(0 if got == '{"ok":true,"values":[' + want + '],"buffer":"1/u"}\n' else 1)
PY

# Arguments are refused with a usage message and code 2.
check_refused "eval with an argument" 2 "$cli" eval --bogus

finish "cli eval"

#!/usr/bin/env bash
# The batch tool's command lines: every command answers --help and -h,
# refuses an unknown option and bad values in one line with exit code 2;
# option values after "=", "--" before file names, the last of a repeated
# option, and the completion script.
set -u
bin="$1"
src="$2"
cli="$bin/tracemont-cli"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
source "$src/tests/e2e/lib/checks.bash"

commands="$("$cli" --help | awk '/^Commands:/ { on = 1; next } on && /^$/ { exit } on && /^  [a-z]/ { print $1 }')"
[ "$(wc -w <<<"$commands")" -ge 14 ] || fail "the overview lists the commands: $commands"

# refused NAME OPTION COMMAND...: exit 2, one line on stderr that names OPTION, nothing on stdout
refused() {
  local name="$1" option="$2"
  shift 2
  "$@" >"$work/out" 2>"$work/err" </dev/null
  local status=$?
  [ "$status" -eq 2 ] || fail "$name: exit code $status, expected 2"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$name: not one line: $(cat "$work/err")"
  grep -q -- "$option" "$work/err" || fail "$name: the message does not name $option: $(cat "$work/err")"
  [ -s "$work/out" ] && fail "$name: wrote to standard output"
}

for command in $commands; do
  for flag in --help -h; do
    "$cli" "$command" "$flag" >"$work/help" 2>"$work/err"
    check "$command $flag exits" 0 $?
    grep -q "^Usage: tracemont-cli $command" "$work/help" || fail "$command $flag: no usage line"
    grep -q "^Exit status:" "$work/help" || fail "$command $flag: no exit codes"
    [ -s "$work/err" ] && fail "$command $flag wrote to stderr"
  done
  cmp -s "$work/help" <("$cli" help "$command") || fail "help $command differs from $command --help"
  refused "$command with an unknown option" "--no-such-option" "$cli" "$command" --no-such-option
done

d="$src/examples/demo.tmr"
refused "a word for a number" "--value" "$cli" scale --value abc
refused "a fraction for a whole number" "--grid" "$cli" stats "$d" --grid 2.5
refused "a number out of range" "--dpi" "$cli" render "$d" "$work/x.png" --dpi 5
refused "a column that is no whole number" "--x" "$cli" import "$work/in.txt" "$work/x.tmr" --x 1.5
refused "one of four numbers bad" "--range" "$cli" import "$work/in.txt" "$work/x.tmr" --range 1 2 x 4
refused "values missing at the end" "--limits" "$cli" digitize a.png x.tmr --color red --region 0 0 9 9 --limits 0 1 0
refused "values running into the next option" "--region" "$cli" digitize a.png x.tmr --color red --region 0 0 9 --limits 0 1 0 1
refused "a word not among the choices" "--mode" "$cli" render "$d" "$work/x.png" --mode bogus
refused "an infinite limit" "--limits" "$cli" digitize a.png x.tmr --color red --region 0 0 9 9 --limits 0 1 0 inf
refused "a missing argument" "OUT.tmr" "$cli" convert "$d"
refused "an argument too many" "extra" "$cli" info "$d" extra

# The same scale, written three ways; the last of a repeated option counts.
expected="$("$cli" scale --k 2 --b 10 --lo 1 --hi 11 --value 14)"
check "values after =" "$expected" "$("$cli" scale --k=2 --b=10 --lo=1 --hi=11 --value=14)"
check "the last --value counts" "$expected" "$("$cli" scale --value 3 --k 2 --b 10 --lo 1 --hi 11 --value 14)"

# "--" ends the options: a file whose name starts with a dash.
printf '1 2\n3 4\n' >"$work/-points.txt"
(cd "$work" && "$cli" import -- -points.txt out.tmr >/dev/null) || fail "import of -points.txt after --"

"$cli" --bash-completion >"$work/completion" || fail "--bash-completion exits"
bash -n "$work/completion" || fail "the completion script is no valid bash"
for command in $commands; do
  grep -q "^_tracemont_cli_commands=.*\b$command\b" "$work/completion" || fail "completion lacks $command"
done

finish "cli arguments"

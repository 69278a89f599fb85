# Shared by the end-to-end scripts (sourced, so not a test of its own):
# counting failures, comparing outputs and the closing verdict.
failures=0

fail() {  # fail WHAT
  echo "FAIL $*"
  failures=$((failures + 1))
}

fatal() {  # fatal WHAT: a failure after which nothing else can be checked
  fail "$@"
  exit 1
}

check() {  # check NAME EXPECTED ACTUAL
  [ "$2" = "$3" ] || fail "$1: expected [$2], got [$3]"
}

check_diff() {  # check_diff NAME EXPECTED ACTUAL: whole multi-line outputs, a diff when they differ
  [ "$2" = "$3" ] && return
  fail "$1: output differs from the expected lines (- expected, + actual):"
  diff -u --label expected --label actual <(printf '%s\n' "$2") <(printf '%s\n' "$3")
}

check_refused() {  # check_refused NAME CODE COMMAND...: exits with CODE and says why on stderr
  local name="$1" code="$2" err status
  shift 2
  err=$("$@" 2>&1 >/dev/null </dev/null)
  status=$?
  [ "$status" -eq "$code" ] || fail "$name: exit code $status, expected $code"
  [ -n "$err" ] || fail "$name: no message on stderr"
}

finish() {  # finish NAME: exit 1 after any failure, else say all passed
  [ "$failures" -eq 0 ] || exit 1
  echo "$1: all checks passed"
}

display_start() {  # a display number for xvfb-run -n: tests started at once (ctest -j)
  # would otherwise all take the first free number, and one program then finds no display
  echo $((100 + RANDOM % 30000))
}

#!/usr/bin/env bash
# Points through the command line: a text file imported into a new series,
# exported again as text and XML, and the errors of both commands.
set -u
bin="$1"
src="$2"
cli="$bin/tracemont-cli"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
source "$src/tests/e2e/lib/checks.bash"

crlf() { printf '%s\r\n' "$@"; }

# A header line, separators of every kind, a short row and a label among numbers.
printf 'X Y Z\n1.5;2;3\n4 5 6\n7\nA 8 9\n10|11|12\n' > "$work/in.txt"
out="$("$cli" import "$work/in.txt" "$work/doc.tmr" --x 1 --y 2 --z 3)" || fail "import exited $?"
check "import summary" "read 4 kept 4" "$out"

"$cli" export "$work/doc.tmr" "$work/all.txt" --sort y || fail "text export exited $?"
check "text export" "$(crlf $'Param_X\tParam_Y\tZ' $'cm\tcm\t?' $' 1.500\t 2.000\t3' $' 4.000\t 5.000\t6' $' 0.000\t 8.000\t9' $'10.000\t11.000\t12')" \
  "$(cat "$work/all.txt")"

"$cli" export "$work/doc.tmr" "$work/bare.txt" --no-z --no-axis-title --no-units --divider comma || fail "bare export exited $?"
check "bare export" "$(crlf ' 1.500, 2.000' ' 4.000, 5.000' ' 0.000, 8.000' '10.000,11.000')" "$(cat "$work/bare.txt")"

# Multipliers and a range filter (bounds inclusive, before scaling).
out="$("$cli" import "$work/in.txt" "$work/ranged.tmr" --range 1.5 7 0 100 --multiply-x 2 --multiply-y -3)" || fail "ranged import exited $?"
check "ranged summary" "read 4 kept 2" "$out"
"$cli" export "$work/ranged.tmr" "$work/ranged.txt" --no-axis-title --no-units --no-z || fail "ranged export exited $?"
check "ranged values" "$(crlf $' 3.000\t 0.000' $' 8.000\t 0.000')" "$(cat "$work/ranged.txt")"

# "Recalc" fits the axes to the range as read, before the multipliers.
"$cli" import "$work/in.txt" "$work/recalc.tmr" --multiply-y 10 --recalc-scales > /dev/null || fail "recalc import exited $?"
check "recalc axis start" "2" "$("$cli" info "$work/recalc.tmr" | python3 -c 'import json, sys; print(json.load(sys.stdin)["axes"][1]["scale"]["b"])')"

# XML: Windows-1251 bytes, escaped names, one PLOT per series.
"$cli" import "$work/in.txt" "$work/doc.tmr" --into "$work/doc.tmr" --title 'Ряд & <2>' > /dev/null || fail "second import exited $?"
"$cli" export "$work/doc.tmr" "$work/out.xml" --no-header --no-notes || fail "xml export exited $?"
check "xml declaration" '<?xml version="1.0" encoding="windows-1251" ?>' "$(head -n 1 "$work/out.xml" | tr -d '\r')"
check "xml plots" "2" "$(grep -ac '^<PLOT ID=' "$work/out.xml")"
check "xml escaped cp1251 name" "<STRID>Ряд &amp; &lt;2&gt;</STRID>" \
  "$(grep -a '^<STRID>' "$work/out.xml" | tail -n 1 | tr -d '\r' | iconv -f WINDOWS-1251 -t UTF-8)"
"$cli" export "$work/doc.tmr" "$work/comb.xml" --combine --color 5 || fail "combined export exited $?"
check "combined with no point writes no list" "0" "$(grep -c LISTDOTS "$work/comb.xml")"

# Errors: unknown extension, missing file, a file with no point.
"$cli" export "$work/doc.tmr" "$work/out.dat" 2> /dev/null && fail "export to .dat succeeded"
"$cli" import "$work/none.txt" "$work/x.tmr" 2> /dev/null && fail "import of a missing file succeeded"
printf 'a b c\n' > "$work/words.txt"
"$cli" import "$work/words.txt" "$work/x.tmr" --x 4 2> /dev/null && fail "import without a point succeeded"
[ -e "$work/x.tmr" ] && fail "a document was written without points"

# Hostile input: numbers beyond an int, UTF-16, a device, a line without end.
"$cli" import "$work/in.txt" "$work/x.tmr" --first-line 1e18 2> "$work/err.txt" && fail "--first-line 1e18 accepted"
grep -q -- "--first-line must be a whole number" "$work/err.txt" || fail "--first-line message: $(cat "$work/err.txt")"
"$cli" import "$work/in.txt" "$work/x.tmr" --x 2.5 2> /dev/null && fail "--x 2.5 accepted"
printf '\xfe\xff\x001\x00 \x002\x00\n' > "$work/utf16be.txt"
"$cli" import "$work/utf16be.txt" "$work/x.tmr" 2> "$work/err.txt" && fail "UTF-16BE import accepted"
grep -q "UTF-16 text cannot be read" "$work/err.txt" || fail "UTF-16 message: $(cat "$work/err.txt")"
timeout 10 "$cli" import /dev/zero "$work/x.tmr" 2> "$work/err.txt"
[ $? -eq 2 ] || fail "/dev/zero import did not fail at once"
grep -q "Not a regular file" "$work/err.txt" || fail "/dev/zero message: $(cat "$work/err.txt")"
head -c 3000000 /dev/zero | tr '\0' '7' > "$work/long.txt"
timeout 10 "$cli" import "$work/long.txt" "$work/x.tmr" 2> "$work/err.txt"
grep -q "Line 1 is longer than 1048576 characters" "$work/err.txt" || fail "long line message: $(cat "$work/err.txt")"
[ -e "$work/x.tmr" ] && fail "a document was written from hostile input"

finish "cli points"

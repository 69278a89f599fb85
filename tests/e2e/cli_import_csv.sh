#!/usr/bin/env bash
# CSV files through the command line: a spreadsheet's export with quotes,
# empty fields, comments, a byte-order mark and old line ends imports the
# rows the spreadsheet shows, and every row left out is reported; a text
# file with CR line ends loses no line.
set -u
bin="$1"
src="$2"
cli="$bin/tracemont-cli"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
source "$src/tests/e2e/lib/checks.bash"

values() {  # the exported X and Y of a document, one "x y" a line
  "$cli" export "$1" "$work/out.txt" --no-z --no-axis-title --no-units >/dev/null || fail "export $1"
  tr -d '\r' < "$work/out.txt" | tr '\t' ' ' | tr -s ' ' | sed 's/^ //; s/,/./g'
}

# Semicolons and decimal commas, a BOM, CR LF, a quoted note with a line end
# and a semicolon inside, an empty Y, NA, a comment.
printf '\xef\xbb\xbfsite;depth;temp;note\r\n# field run 3\r\nA;1,5;20,25;"ok; calm"\r\nB;2,5;;"wind\r\nand rain"\r\nC;3;NA;\r\nD;4;19,5;"say ""hi"""\r\n' > "$work/run.csv"
out="$("$cli" import "$work/run.csv" "$work/run.tmr" --x 2 --y 3 2> "$work/err.txt")" || fail "csv import exited $?"
check "csv summary" "read 2 kept 2" "$out"
check "csv points" "$(printf '1.500 20.250\n4.000 19.500')" "$(values "$work/run.tmr")"
check_diff "csv report" "$(printf '%s\n' \
  "$work/run.csv: 6 rows read, 2 kept, 4 skipped (1 header row, 1 comment line, 2 with a missing value)" \
  "  row 1 (line 1): header" "  line 2: comment" "  row 3 (line 4): missing value in column 3" \
  "  row 4 (line 6): missing value in column 3")" "$(cat "$work/err.txt")"

# The same file as text by request: blanks, commas and semicolons split.
"$cli" import "$work/run.csv" "$work/text.tmr" --format text --x 2 --y 3 > /dev/null 2>&1 || fail "text import of a CSV file"

# CR-only line ends (old spreadsheets) are line ends: all three rows come in.
printf 'x y\r1 2\r3 4\r5 6\r' > "$work/old.txt"
out="$("$cli" import "$work/old.txt" "$work/old.tmr" 2> "$work/err.txt")" || fail "CR-only import exited $?"
check "CR-only summary" "read 3 kept 3" "$out"
check "CR-only report" "$work/old.txt: 4 lines read, 3 kept, 1 skipped (1 before the first data line)" "$(head -n 1 "$work/err.txt")"

# A delimiter given by hand, and refused options.
printf '1|2\n3|4\n' > "$work/bars.csv"
out="$("$cli" import "$work/bars.csv" "$work/bars.tmr" --delimiter '|' 2>/dev/null)" || fail "delimiter import"
check "given delimiter" "read 2 kept 2" "$out"
check_refused "unknown format" 2 "$cli" import "$work/bars.csv" "$work/x.tmr" --format xls
check_refused "delimiter of a text" 2 "$cli" import "$work/old.txt" "$work/x.tmr" --delimiter ';'
printf 'a,b\nNA,NA\n' > "$work/none.csv"
check_refused "no point" 1 "$cli" import "$work/none.csv" "$work/x.tmr"
finish "cli import csv"

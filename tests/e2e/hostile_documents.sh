#!/usr/bin/env bash
# Documents that once hung the programs or freed them of their senses: every
# program opens each one with a message or within a bounded wait. The
# batch tool reads (info, convert) without evaluating curves and renders
# them; the desktop program opens them, answers its messages and takes its
# screenshot.
set -u
bin="$1"
src="$2"
cli="$bin/tracemont-cli"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
export XDG_RUNTIME_DIR="$out"
export XDG_CONFIG_HOME="$out/config"
source "$src/tests/e2e/lib/checks.bash"

mkfifo "$out/fifo.bmp"
"$bin/../test-tools/make-hostile-documents" "$out" || fatal "the hostile documents could not be written"

for doc in ticks bessel page picture; do
  timeout 10 "$cli" info "$out/$doc.tmr" > /dev/null || fail "info $doc: $?"
  timeout 10 "$cli" convert "$out/$doc.tmr" "$out/$doc-again.tmr" || fail "convert $doc: $?"
  # A picture, or the message why none can be made (an 8 km page at 48 dpi).
  timeout 60 "$cli" render "$out/$doc.tmr" "$out/$doc.png" --dpi 48 2> "$out/err.txt"
  status=$?
  [ $status -eq 0 ] || { [ $status -eq 2 ] && [ -s "$out/err.txt" ]; } || fail "render $doc: $status"
done
err=$(timeout 10 "$cli" info "$out/bomb.tmr" 2>&1 >/dev/null)
check "a bomb of curves is refused" "Unexpected file format." "$err"

command -v xvfb-run >/dev/null && command -v xdotool >/dev/null || fatal "xvfb-run and xdotool are needed"
unset QT_QPA_PLATFORM
# One run of the window on a document: every message box is answered, the
# run must end by itself (screenshot taken, or the document refused).
cat > "$out/session.sh" <<'INNER'
"$1/tracemont" --screenshot "$3" "$2" >"$3.log" 2>&1 &
app=$!
for _ in $(seq 240); do
  kill -0 $app 2>/dev/null || break
  for box in $(xdotool search --onlyvisible --name '^Tracemont$' 2>/dev/null); do
    xdotool key --window "$box" Return 2>/dev/null
  done
  sleep 0.25
done
kill -0 $app 2>/dev/null && { kill $app; exit 124; }
wait $app
INNER
# Every run on one X server: each start of a server is a chance for a
# program to find none while other tests start theirs.
cat > "$out/sessions.sh" <<'INNER'
for doc in ticks bessel page picture bomb; do
  bash "$1/session.sh" "$2" "$1/$doc.tmr" "$1/$doc-window.png"
  echo "$doc $?"
done
INNER
timeout 300 xvfb-run -a -n "$(display_start)" -s "-screen 0 1280x900x24 -noreset" bash "$out/sessions.sh" "$out" "$bin" \
  > "$out/statuses.txt" || fail "the X server for the window runs did not start"
for doc in ticks bessel page picture bomb; do
  status=$(awk -v doc="$doc" '$1 == doc { print $2 }' "$out/statuses.txt")
  if [ "$doc" = bomb ]; then
    check "the window refuses the bomb and ends" 1 "$status"
  else
    check "the window on $doc ends with its screenshot" 0 "$status"
    # What the program said before it ended otherwise.
    [ "$status" = 0 ] || sed 's/^/  /' "$out/$doc-window.png.log" >&2
    [ -s "$out/$doc-window.png" ] || fail "no screenshot of $doc"
  fi
done

finish "hostile documents"

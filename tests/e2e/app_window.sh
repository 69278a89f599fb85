#!/usr/bin/env bash
# The desktop program under a virtual display: it starts on the example
# document and its screenshot shows the menu bar, the tool bars and the page
# with the example's series, areas, functions and commentaries in their colours.
set -u
bin="$1"
src="$2"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
export XDG_RUNTIME_DIR="$out"
export XDG_CONFIG_HOME="$out/config"  # no settings of the user's: the default window
export XDG_DATA_HOME="$out/data"  # its automation registration too
unset QT_QPA_PLATFORM
source "$src/tests/e2e/lib/checks.bash"

command -v xvfb-run >/dev/null || fatal "xvfb-run is missing (scripts/deps installs xvfb)"
shot="$out/window.png"
timeout 60 xvfb-run -a -n "$(display_start)" -s "-screen 0 1280x900x24 -noreset" \
  "$bin/tracemont" --screenshot "$shot" "$src/examples/demo.tmr" ||
  fail "tracemont did not start and take its screenshot"
[ -s "$shot" ] || fatal "no screenshot"

pixels() { python3 "$src/tests/e2e/lib/png_pixels.py" "$shot" "$@"; }
at_least() {  # at_least NAME MINIMUM COUNT
  [ "$3" -ge "$2" ] || fail "$1: $3 pixels, expected at least $2"
}

# The rectangles below are those of the default 1100 x 780 window.
check "window size" "1100 780" "$(pixels size)"

# Menu titles are dark text on the bar; the tool bars' icons are coloured.
at_least "menu bar text" 200 "$(pixels 0 0 1100 20 dark)"
at_least "main tool bar icons" 400 "$(pixels 0 22 1100 56 coloured)"
at_least "tool column icons" 600 "$(pixels 1000 60 1100 740 coloured)"
at_least "status bar text" 100 "$(pixels 0 758 1100 780 dark)"

# The page in the view, right of the objects panel and below the bars (the
# icons use the same colours, so they stay outside). The colours are those
# of the example's colour indices; each minimum is about half of what the
# example draws, so a page left blank or an object not drawn fails.
checks=(
  "red series line:255,0,0:700"
  "red series fill:255,182,193:1500"
  "blue series fill:173,216,230:450"
  "green series:0,128,0:550"
  "brown series line:165,42,42:600"
  "brown series fill and filled area:255,250,205:12000"
  "blue function and area outline:0,0,128:3500"
  "formula function:120,60,160:90"
  "commentary background:255,255,0:6500"
)
kinds=()
for c in "${checks[@]}"; do kinds+=("$(cut -d: -f2 <<<"$c")"); done
mapfile -t counts < <(pixels 270 60 995 740 "${kinds[@]}")
for i in "${!checks[@]}"; do
  IFS=: read -r name _ minimum <<<"${checks[$i]}"
  at_least "page: $name" "$minimum" "${counts[$i]:-0}"
done

# A file named on the command line that cannot be opened: its message, then
# the run ends (no main window left waiting).
cat > "$out/missing.sh" <<'INNER'
"$1/tracemont" "$2" >/dev/null 2>&1 &
app=$!
box=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tracemont$' | head -1)
[ -n "$box" ] || { kill $app; exit 3; }
sleep 0.5
xdotool windowfocus --sync "$box" key --window "$box" Return 2>/dev/null
for _ in $(seq 50); do kill -0 $app 2>/dev/null || break; sleep 0.2; done
kill -0 $app 2>/dev/null && { kill $app; exit 4; }
wait $app
INNER
timeout 60 xvfb-run -a -n "$(display_start)" -s "-screen 0 1280x900x24 -noreset" bash "$out/missing.sh" "$bin" "$out/none.tmr"
check "exit status after a file that cannot be opened" 1 $?

finish "app window"

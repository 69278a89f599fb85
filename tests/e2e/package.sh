#!/usr/bin/env bash
# The Debian package: cpack writes it from the build tree as it is (it
# installs what was built, it does not build; some ten seconds), dpkg -x
# unpacks it into a temporary root, and everything is used from there: the
# control fields, every program with its manual page, the plug-ins beside
# the installed program, the example opened in the window, the Python
# example against the installed program, the D-Bus service started by the
# bus, and the shell completion.
set -u
bin="$1"
src="$2"
build="$(dirname "$bin")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
source "$src/tests/e2e/lib/checks.bash"
export QT_QPA_PLATFORM=offscreen HOME="$work/home" XDG_CONFIG_HOME="$work/config"
export XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

(cd "$build" && cpack -G DEB -B "$work/package") >"$work/cpack.log" 2>&1 ||
  fatal "cpack: $(tail -5 "$work/cpack.log")"
deb="$(ls "$work"/package/tracemont_*.deb 2>/dev/null | head -1)"
[ -n "$deb" ] || fatal "no package written: $(tail -5 "$work/cpack.log")"
root="$work/root"
dpkg-deb -x "$deb" "$root" || fatal "dpkg -x"
usr="$root/usr"

# Control fields: the dependencies were computed from the programs' libraries.
check "package name" tracemont "$(dpkg-deb -f "$deb" Package)"
check "architecture" "$(dpkg --print-architecture)" "$(dpkg-deb -f "$deb" Architecture)"
check "the changelog's version" "tracemont ($(dpkg-deb -f "$deb" Version))" \
  "$(zcat "$root/usr/share/doc/tracemont/changelog.gz" | head -1 | cut -d' ' -f1-2)"
depends="$(dpkg-deb -f "$deb" Depends)"
for library in libc6 libstdc++6 libqt6widgets6 libqt6dbus6 libcminpack1; do
  grep -q "\b$library\b" <<<"$depends" || fail "Depends lacks $library: $depends"
done

# Every program: a link in bin/ to lib/tracemont/, and a manual page.
has_window=0
[ -e "$usr/bin/tracemont" ] && has_window=1
for program in tracemont-cli $([ $has_window = 1 ] && echo tracemont vesk drovik); do
  [ -x "$usr/bin/$program" ] || fail "$program not in /usr/bin"
  [ "$(readlink "$usr/bin/$program")" = "../lib/tracemont/$program" ] || fail "$program: /usr/bin link"
  [ -s "$usr/share/man/man1/$program.1.gz" ] || fail "$program has no manual page"
done
for program in "$usr"/bin/*; do
  [ -s "$usr/share/man/man1/$(basename "$program").1.gz" ] || fail "$(basename "$program") has no manual page"
done
for file in lib/tracemont/Appr/Gradus.so lib/tracemont/Appr/Harmonic.so lib/tracemont/HTML/index.html \
  lib/tracemont/StrRes/HelpEnglish.lng share/doc/tracemont/copyright share/doc/tracemont/examples/demo.tmr \
  share/bash-completion/completions/tracemont-cli; do
  [ -s "$usr/$file" ] || fail "missing /usr/$file"
done

# The batch tool from the root: its plug-ins, a page of the example, and a
# manual page for each of its commands, found by man as "man tracemont-cli CMD".
cli="$usr/bin/tracemont-cli"
"$cli" plugins | grep -q "^Gradus.so" || fail "the installed tool does not find its plug-ins"
"$cli" render "$usr/share/doc/tracemont/examples/demo.tmr" "$work/demo.png" --dpi 50 >/dev/null ||
  fail "render of the installed example"
commands="$("$cli" --help | awk '/^Commands:/ { on = 1; next } on && /^$/ { exit } on && /^  [a-z]/ { print $1 }')"
[ "$(wc -w <<<"$commands")" -ge 10 ] || fail "commands listed: $commands"
for command in $commands; do
  page="$(MANPATH="$usr/share/man" man -w tracemont-cli "$command" 2>/dev/null)"
  check "man tracemont-cli $command" "$usr/share/man/man1/tracemont-cli-$command.1.gz" "$page"
done
MANPATH="$usr/share/man" MANWIDTH=200 man tracemont-cli import 2>/dev/null | grep -q -- "--range XMIN XMAX YMIN YMAX" ||
  fail "the page of import lacks its options"
MANPATH="$usr/share/man" man tracemont-cli 2>/dev/null | grep -q "^EXAMPLES" || fail "tracemont-cli(1) lacks its examples"

# The completion as installed: commands, options, an option's words.
complete_words() {  # WORDS...: what the installed completion offers for the last word
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    _tracemont_cli; echo "${COMPREPLY[*]}"' _ "$usr/share/bash-completion/completions/tracemont-cli" "$@"
}
check "complete a command" "render" "$(complete_words tracemont-cli ren)"
check "complete an option" "--mode" "$(complete_words tracemont-cli render a.tmr b.png --mo)"
check "complete a value" "distribution diagram" "$(complete_words tracemont-cli render a.tmr b.png --mode di)"

if [ $has_window = 1 ]; then
  # The desktop entry and MIME type name what the package holds.
  grep -q "^Exec=tracemont %f$" "$usr/share/applications/tracemont.desktop" || fail "desktop entry Exec"
  icon="$(sed -n 's/^Icon=//p' "$usr/share/applications/tracemont.desktop")"
  [ -s "$usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "the desktop entry's icon $icon is not installed"
  python3 -c 'import sys, xml.dom.minidom as m; [m.parse(f) for f in sys.argv[1:]]' \
    "$usr/share/mime/packages/tracemont.xml" "$usr/share/icons/hicolor/scalable/apps/$icon.svg" ||
    fail "MIME type or icon is not well-formed XML"

  # The installed example opens in the window.
  "$usr/bin/tracemont" --screenshot "$work/window.png" "$usr/share/doc/tracemont/examples/demo.tmr" \
    >"$work/window.log" 2>&1 || fail "the window on the example: $(tail -3 "$work/window.log")"
  [ "$(stat -c %s "$work/window.png" 2>/dev/null || echo 0)" -gt 10000 ] || fail "no picture of the window"

  # The Python example with the installed module, against the installed program.
  python=""
  for candidate in python3 /usr/bin/python3; do
    if "$candidate" -c "import dbus" 2>/dev/null; then python="$candidate"; break; fi
  done
  if [ -n "$python" ]; then
    example="$(cd "$work" && PYTHONPATH="$usr/lib/python3/dist-packages" TRACEMONT_SERVER="$usr/bin/tracemont" \
      dbus-run-session -- "$python" "$usr/share/doc/tracemont/examples/example.py" 2>&1)" ||
      fail "the Python example: $example"
    grep -q '^16 points inside "first swing"$' <<<"$example" || fail "the Python example's output: $example"
  else
    fail "no python3 with python3-dbus (scripts/deps installs it)"
  fi

  # The D-Bus service: a call to its name starts the installed program
  # (its path moved into the temporary root) on a bus that reads it.
  service="$usr/share/dbus-1/services/org.velmora.Tracemont.service"
  grep -q "^Exec=/usr/lib/tracemont/tracemont --automation" "$service" || fail "D-Bus service Exec: $(cat "$service")"
  mkdir -p "$work/services"
  sed "s|^Exec=/usr/|Exec=$usr/|" "$service" >"$work/services/org.velmora.Tracemont.service"
  cat >"$work/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <servicedir>$work/services</servicedir>
  <include>/usr/share/dbus-1/session.conf</include>
</busconfig>
EOF
  reply="$(dbus-run-session --config-file="$work/bus.conf" -- dbus-send --session --print-reply \
    --reply-timeout=20000 --dest=org.velmora.Tracemont /Document \
    org.velmora.Tracemont.Document.GetIDsOfNames string:Visible 2>&1)"
  grep -q "int32" <<<"$reply" || fail "the bus did not start the service: $reply"
fi

finish "package"

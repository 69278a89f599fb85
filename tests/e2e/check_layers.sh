#!/usr/bin/env bash
# scripts/check-layers: the source tree passes, and trees with a planted
# fault fail with a line naming it. Usage: check_layers.sh BIN_DIR SOURCE_DIR
set -u
src="$2"
source "$src/tests/e2e/lib/checks.bash"
check_layers="$src/scripts/check-layers"

"$check_layers" --root "$src" >/dev/null || fail "the source tree breaks its layers: $("$check_layers" --root "$src")"

tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT

plant() {  # plant NAME EXPECTED-TEXT FILE=CONTENT...: a fresh tree, then the verdict
  local name="$1" expected="$2"
  shift 2
  rm -rf "$tree"/*
  local entry file
  for entry in "$@"; do
    file="$tree/${entry%%=*}"
    mkdir -p "$(dirname "$file")"
    printf '%s\n' "${entry#*=}" >"$file"
  done
  local out
  if out=$("$check_layers" --root "$tree" 2>&1); then
    fail "$name: passed ($out)"
  elif [[ "$out" != *"$expected"* ]]; then
    fail "$name: expected [$expected] in: $out"
  fi
}

plant "a downward include" '"model/doc.h" (document) included from the base layer' \
  'base/a.h=#include "model/doc.h"' 'model/doc.h=//'
plant "a cycle in one layer" 'include cycle between folders' \
  'formula/f.h=#include "approx/a.h"' 'approx/a.h=#include "formula/f.h"'
plant "Qt below the windows" 'Qt header <QString> in the document layer' \
  'model/m.cpp=#include <QString>'
plant "a folder without a layer" 'has no layer' 'gadgets/g.cpp=int g;'
plant "a plug-in reaching into the program" 'plug-ins see only plugins/include/' \
  'plugins/p/p.c=#include "model/doc.h"' 'model/doc.h=//'
plant "the container reaching into the program" 'vesk/ includes "model/doc.h"' \
  'vesk/v.cpp=#include "model/doc.h"' 'model/doc.h=//'

finish check_layers

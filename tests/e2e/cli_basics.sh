#!/usr/bin/env bash
# The batch tool: version, help, the scale commands and their errors.
set -u
bin="$1"
src="$2"
cli="$bin/tracemont-cli"
source "$src/tests/e2e/lib/checks.bash"

check version "tracemont-cli" "$("$cli" --version | cut -d' ' -f1)"
"$cli" --help | grep -q "scale --value" || fail "help lists scale"

# A logarithmic scale with start 0 takes k as its start: 5 maps to distance 0.
check log-start "distance_cm 0" "$("$cli" scale --k 5 --b 0 --type 1 --value 5 | head -1)"
# 2 units per cm from 10, plot range 1..11 cm: 14 lies at 3 cm = 118 plot units.
check linear "plot_units 118" "$("$cli" scale --k 2 --b 10 --lo 1 --hi 11 --value 14 | sed -n 2p)"
check nice "-0.056" "$("$cli" nice -0.0567 -1)"
check labelformat "%6.2f" "$("$cli" labelformat 0.25)"

# Usage errors: code 2 and a message.
check_refused unknown-command 2 "$cli" frobnicate
check_refused missing-value 2 "$cli" scale --k 2
check_refused bad-number 2 "$cli" scale --value abc
check_refused bad-type 2 "$cli" scale --value 1 --type 3
check_refused bad-mode 2 "$cli" nice 1 5
check_refused no-arguments 2 "$cli"

finish "cli basics"

# Shared by the side-by-side scripts (bench/*_peers.sh); sourced, not run.

# best_ms_from INPUT RUNS COMMAND...: the best wall time of RUNS runs in
# milliseconds, with INPUT as standard input.
best_ms_from() {
  local input="$1" runs="$2" best="" t0 t1 ms
  shift 2
  for ((i = 0; i < runs; i++)); do
    t0=$(date +%s%N)
    "$@" <"$input" >/dev/null || return 1
    t1=$(date +%s%N)
    ms=$(((t1 - t0) / 1000000))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}

# best_ms RUNS COMMAND...: the same with no input.
best_ms() { best_ms_from /dev/null "$@"; }

# peak_mib INPUT COMMAND...: the peak resident memory of the command in MiB
# (GNU time), with INPUT as standard input.
peak_mib() {
  local input="$1" kb
  shift
  kb=$(/usr/bin/time -f %M "$@" <"$input" 2>&1 >/dev/null | tail -n 1) || return 1
  awk -v k="$kb" 'BEGIN { printf "%.0f", k / 1024 }'
}

# ratio A B: A / B with two decimals.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }

# mib_ratio MIB MB: MIB mebibytes as a multiple of MB megabytes (of data).
mib_ratio() { ratio "$(awk -v m="$1" 'BEGIN { print m * 1.048576 }')" "$2"; }

# memory_row WORK PART OURS_MIB BASE_MIB PEER PEER_MIB DATA_MB: prints the
# peak memory of a piece of work (OURS_MIB, BASE_MIB of it the program's
# start-up, the rest the PART's own) beside its peer's, as multiples of the
# DATA_MB megabytes of point data (goal 3), and adds its row to the table.
memory_row() {
  local work="$1" part="$2" ours="$3" base="$4" peer="$5" peerMib="$6" data="$7" whole own
  whole=$(mib_ratio "$ours" "$data")
  own=$(mib_ratio $((ours - base)) "$data")
  echo "${work}, peak memory: tracemont-cli ${ours} MiB (start-up ${base} MiB, the ${part} $((ours - base)) MiB)," \
    "${peer} ${peerMib} MiB; ${whole}x the ${data} MB of point data as a whole process, ${own}x for the ${part} (goal <= 3)"
  table_row "${work}: peak memory (per ${data} MB of point data)" "${ours} MiB (${base} at start-up)" \
    "${peer} ${peerMib} MiB" "${whole}x data (${part} ${own}x)" "<= 3x data"
}

# table_row WORK PROJECT PEER RATIO GOAL: one row of the table that
# bench/run prints at the end (kept in $TM_BENCH_TABLE when it is set).
table_row() {
  [ -n "${TM_BENCH_TABLE:-}" ] || return 0
  printf '%s\t%s\t%s\t%s\t%s\n' "$@" >>"$TM_BENCH_TABLE"
}

#!/usr/bin/env bash
# Builds Release and runs the benchmarks: the engine's, then the application's when it is built.
#   bench.sh                                 every benchmark
#   bench.sh pair CASE BASE [REPS] [PROGRAM] one case against its baseline, interleaved: REPS repetitions
#                                            (default 9) of each in random order, then the median ratio
#                                            CASE / BASE with its spread. CASE and BASE are full benchmark
#                                            names; PROGRAM is a program of build/release/bench (default
#                                            zorvan_bench).
#   bench.sh trees CASE BASE_PROGRAM [REPS]  one case of zorvan_bench against the same case in another
#                                            tree's build of it (BASE_PROGRAM), REPS rounds (default 9)
#                                            of one process each in random order, then the median ratio.
#   bench.sh sweep [ARGS]                    the close sweep: every operator on large sources, at its
#                                            defaults and with each integer parameter at its top, and
#                                            every generator at the largest sizes that cook, closed at
#                                            nine moments of its own cook (zorvan_close_sweep --help;
#                                            --list names the cases, --shard K/N splits them).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh build/release -DCMAKE_BUILD_TYPE=Release

# The application's benchmarks draw through OpenGL: without a display they run under a virtual one.
with_display() {
  if [ -n "${DISPLAY:-}" ]; then
    "$@"
  else
    xvfb-run -a -s "-screen 0 1920x1080x24" "$@"
  fi
}

if [ "${1:-}" = "pair" ]; then
  [ $# -ge 3 ] || { echo "usage: bench.sh pair CASE BASE [REPS] [PROGRAM]" >&2; exit 2; }
  case_name=$2 base_name=$3 reps=${4:-9} program=build/release/bench/${5:-zorvan_bench}
  out=$(mktemp)
  trap 'rm -f "$out"' EXIT
  quote() { printf '%s' "$1" | sed 's/[][\.*^$(){}+?|]/\\&/g'; }
  with_display "$program" --benchmark_filter="^($(quote "$case_name")|$(quote "$base_name"))\$" \
    --benchmark_repetitions="$reps" --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=false --benchmark_format=json --benchmark_out="$out" >/dev/null
  python3 scripts/bench_pair.py "$out" "$case_name" "$base_name"
  echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
  exit 0
fi

if [ "${1:-}" = "trees" ]; then
  [ $# -ge 3 ] || { echo "usage: bench.sh trees CASE BASE_PROGRAM [REPS]" >&2; exit 2; }
  python3 scripts/bench_trees.py "$2" build/release/bench/zorvan_bench "$3" "${4:-9}"
  echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
  exit 0
fi

if [ "${1:-}" = "sweep" ]; then
  shift
  exec build/release/bench/zorvan_close_sweep "$@"
fi

build/release/bench/zorvan_bench
for bench in build/release/bench/zorvan_app_bench build/release/bench/zorvan_viewport_bench; do
  if [ -x "$bench" ]; then
    with_display "$bench"
  fi
done

#!/usr/bin/env bash
# The library's query functions at ROWS rows, end to end through the bridge
# (decoding included), next to raw SQLite running the same statements on the
# same file (the floor, from bench/index's index_bench in the same run).
# Usage: bench/queries/run.sh [-r ROWS] [-w WORKDIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd); root=$(cd "$here/../.." && pwd)
ROWS=100000; WORK=${TMPDIR:-/tmp}/vorlane-query-bench
while getopts "r:w:h" o; do case $o in r) ROWS=$OPTARG;; w) WORK=$OPTARG;; *) sed -n 2,5p "$0"; exit 2;; esac; done
TARGET=query_bench FLOOR_RUNS=7
. "$root/bench/lib/rows-index.sh"

echo "== application functions at $ROWS rows"
env "${bench_env[@]}" "$root/build/release/bench/queries/query_bench" 7

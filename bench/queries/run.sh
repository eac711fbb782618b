#!/usr/bin/env bash
# The library's query functions at ROWS rows, end to end through the bridge
# (decoding included), next to raw SQLite running the same statements on the
# same file (the floor, from bench/index's index_bench in the same run).
# Usage: bench/queries/run.sh [-r ROWS] [-w WORKDIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd); root=$(cd "$here/../.." && pwd)
ROWS=100000; WORK=${TMPDIR:-/tmp}/vorlane-query-bench
while getopts "r:w:h" o; do case $o in r) ROWS=$OPTARG;; w) WORK=$OPTARG;; *) sed -n 2,5p "$0"; exit 2;; esac; done
mkdir -p "$WORK"
cmake --preset release -DVORLANE_BENCH=ON >/dev/null
cmake --build "$root/build/release" --target app utils query_bench >/dev/null
cmake -S "$root/bench/index" -B "$root/build/bench-index" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build/bench-index" >/dev/null

# index_bench fills WORK/query-ROWS and times the raw clauses and the floor.
echo "== index library and SQLite floor at $ROWS rows"
"$root/build/bench-index/index_bench" queries "$root/build/release/data/libutils.so" "$WORK" "$ROWS" 7

# The same rows as the application's data directory.
home=$WORK/home; mkdir -p "$home/.config" "$home/data"
ln -sfn "$WORK/query-$ROWS" "$home/data/Vorlane"
echo "== application functions at $ROWS rows"
HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/data "$root/build/release/bench/queries/query_bench" 7

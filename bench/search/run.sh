#!/usr/bin/env bash
# The search dialog at ROWS indexed items: key press to the results drawn,
# typing real words letter by letter, next to the index's own time for the
# same texts; the raw SQLite floor comes from bench/index's index_bench on
# the same file.
# Usage: bench/search/run.sh [-r ROWS] [-n RUNS] [-w WORKDIR] [WORD...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd); root=$(cd "$here/../.." && pwd)
ROWS=100000; RUNS=5; WORK=${TMPDIR:-/tmp}/vorlane-search-bench
while getopts "r:n:w:h" o; do case $o in r) ROWS=$OPTARG;; n) RUNS=$OPTARG;; w) WORK=$OPTARG;; *) sed -n 2,6p "$0"; exit 2;; esac; done
shift $((OPTIND - 1))
words=("$@"); [ ${#words[@]} -gt 0 ] || words=(lantern meadow)
mkdir -p "$WORK"
cmake --preset release -DVORLANE_BENCH=ON >/dev/null
cmake --build "$root/build/release" --target app utils search_bench >/dev/null
cmake -S "$root/bench/index" -B "$root/build/bench-index" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build/bench-index" >/dev/null

echo "== index library and SQLite floor at $ROWS rows"
"$root/build/bench-index/index_bench" queries "$root/build/release/data/libutils.so" "$WORK" "$ROWS" 3

home=$WORK/home; mkdir -p "$home/.config" "$home/data" "$home/Music"
ln -sfn "$WORK/query-$ROWS" "$home/data/Vorlane"
echo "== search dialog at $ROWS rows, typing: ${words[*]}"
HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/data \
  "$root/tests/with-display.sh" "$root/build/release/bench/search/search_bench" "$RUNS" "${words[@]}"

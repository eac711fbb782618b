#!/usr/bin/env bash
# The search dialog at ROWS indexed items: key press to the results drawn,
# typing real words letter by letter, next to the index's own time for the
# same texts; the raw SQLite floor comes from bench/index's index_bench on
# the same file.
# Usage: bench/search/run.sh [-r ROWS] [-n RUNS] [-w WORKDIR] [-m gpu|software] [WORD...]
# -m: the renderer, Qt Quick's OpenGL scene graph (default) or its software one.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd); root=$(cd "$here/../.." && pwd)
ROWS=100000; RUNS=5; WORK=${TMPDIR:-/tmp}/vorlane-search-bench; MODE=gpu
while getopts "r:n:w:m:h" o; do case $o in r) ROWS=$OPTARG;; n) RUNS=$OPTARG;; w) WORK=$OPTARG;; m) MODE=$OPTARG;;
  *) sed -n 2,7p "$0"; exit 2;; esac; done
backend=; [ "$MODE" = software ] && backend=software
shift $((OPTIND - 1))
words=("$@"); [ ${#words[@]} -gt 0 ] || words=(lantern meadow)
TARGET=search_bench FLOOR_RUNS=3
. "$root/bench/lib/rows-index.sh"

echo "== search dialog at $ROWS rows, renderer $MODE, typing: ${words[*]}"
env "${bench_env[@]}" QT_QUICK_BACKEND=$backend "$root/tests/with-display.sh" "$root/build/release/bench/search/search_bench" "$RUNS" "${words[@]}"

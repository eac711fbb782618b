#!/usr/bin/env bash
# Index library benchmark, with its peer and floor in the same run:
#   1. a generated library (../shared/bench/make-corpus.sh, N audio files)
#   2. our full index and unchanged rescan of it (index_bench index)
#   3. the Music Player Daemon on the same corpus (../shared/bench/mpd-index.sh)
#   4. query latency at ROWS rows through the library vs raw SQLite on the same
#      file (index_bench queries), and the naive floor (query-floor.py)
# Usage: bench/index/run.sh [-n 10000] [-r ROWS] [-w WORKDIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd); root=$(cd "$here/../.." && pwd); shared=$root/../shared/bench
N=10000; ROWS=100000; WORK=${TMPDIR:-/tmp}/vorlane-index-bench
while getopts "n:r:w:h" o; do case $o in n) N=$OPTARG;; r) ROWS=$OPTARG;; w) WORK=$OPTARG;; *) sed -n 2,9p "$0"; exit 2;; esac; done
mkdir -p "$WORK"
cmake --preset release >/dev/null && cmake --build "$root/build/release" --target utils >/dev/null
cmake -S "$here" -B "$root/build/bench-index" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build/bench-index" >/dev/null
lib=$root/build/release/data/libutils.so; bench=$root/build/bench-index/index_bench
corpus=$WORK/corpus-$N
[[ -d $corpus ]] || bash "$shared/make-corpus.sh" -n "$N" -o "$corpus" >&2
find "$corpus" -type f -print0 | xargs -0 cat > /dev/null   # warm cache, as mpd-index.sh does
echo "== ours: index $corpus"; "$bench" index "$lib" "$corpus" "$WORK" 3
echo "== peer: mpd"; bash "$shared/mpd-index.sh" -d "$corpus" -r 3
echo "== queries at $ROWS rows"; "$bench" queries "$lib" "$WORK" "$ROWS" 7
echo "== naive floor (query-floor.py)"; python3 "$shared/query-floor.py" --rows "$ROWS" --runs 5 --dir "$WORK/floor"

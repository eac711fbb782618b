#!/usr/bin/env bash
# What watching the library folders costs the index library, in one run:
#   1. a generated library (../shared/bench/make-corpus.sh, N audio files)
#   2. index_bench watch: the library indexes it, then idles SECONDS without
#      watching and SECONDS watching it (CPU time of the whole process, from
#      getrusage), the time to put the watches in place, and the time from a
#      file copied into the library to the pending wire_wait_changes call
#      being answered (median and worst of TRIALS; removals too)
# Usage: bench/index/watch.sh [-n 10000] [-T 30] [-t 7] [-w WORKDIR] [-b BUILDDIR]
#   BUILDDIR: where the library is built (Release; default build/bench-release),
#   the benchmark tool goes to BUILDDIR-tool.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd); root=$(cd "$here/../.." && pwd); shared=$root/../shared/bench
N=10000; SECONDS_IDLE=30; TRIALS=7; WORK=${TMPDIR:-/tmp}/vorlane-index-bench; BUILD=$root/build/bench-release
while getopts "n:T:t:w:b:h" o; do case $o in n) N=$OPTARG;; T) SECONDS_IDLE=$OPTARG;; t) TRIALS=$OPTARG;;
  w) WORK=$OPTARG;; b) BUILD=$OPTARG;; *) sed -n 2,11p "$0"; exit 2;; esac; done
mkdir -p "$WORK"
cmake -S "$root" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$BUILD" --target utils >/dev/null
cmake -S "$here" -B "$BUILD-tool" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD-tool" >/dev/null
corpus=$WORK/corpus-$N
[[ -d $corpus ]] || bash "$shared/make-corpus.sh" -n "$N" -o "$corpus" >&2
echo "== load before: $(uptime)"
"$BUILD-tool/index_bench" watch "$BUILD/data/libutils.so" "$corpus" "$WORK" "$SECONDS_IDLE" "$TRIALS"
echo "== load after: $(uptime)"

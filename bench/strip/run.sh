#!/usr/bin/env bash
# The player page opening a picture in a folder of N pictures (10,000 by
# default): the longest UI-thread stall and the longest frame until the file
# strip holds the whole folder, next to the same for a picture alone in its
# folder (what opening the page costs by itself), in the same run.
# Usage: bench/strip/run.sh [-n FILES] [-r RUNS] [-w WORKDIR] [-b BUILDDIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd); root=$(cd "$here/../.." && pwd)
FILES=10000; RUNS=3; WORK=${TMPDIR:-/tmp}/vorlane-strip-bench; BUILD=$root/build/release
while getopts "n:r:w:b:h" o; do
  case $o in n) FILES=$OPTARG;; r) RUNS=$OPTARG;; w) WORK=$OPTARG;; b) BUILD=$OPTARG;; *) sed -n 2,6p "$0"; exit 2;; esac
done
mkdir -p "$WORK"
cd "$root"
# A build folder of another configuration keeps it (with the benchmarks on).
if [ -f "$BUILD/CMakeCache.txt" ]; then cmake -S "$root" -B "$BUILD" -DVORLANE_BENCH=ON >/dev/null
else cmake --preset release -B "$BUILD" -DVORLANE_BENCH=ON >/dev/null; fi
cmake --build "$BUILD" --target app utils strip_bench >/dev/null

"$here/make-folder.sh" 1 "$WORK/one"
"$here/make-folder.sh" "$FILES" "$WORK/many-$FILES"
# The index and settings stay in WORKDIR, made afresh for each run (the
# strip's new files are sent for indexing as the application does).
home=$WORK/home
rm -rf "$home"; mkdir -p "$home/.config"
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share
echo "== player page on a picture, folder of 1 and of $FILES pictures ($RUNS runs)"
"$root/tests/with-display.sh" "$BUILD/bench/strip/strip_bench" \
  "$WORK/one/picture 00001.png" "$WORK/many-$FILES/picture 00001.png" "$RUNS"

#!/usr/bin/env bash
# Odd files (index_bench odd): indexing a folder with a 256 MB and a 1 GB
# sparse file of zeros named .mp3, wire_tagimage of each, wire_marknget of a
# normal song sent during that indexing, and unloading during indexing.
# Usage: bench/index/odd-files.sh LIBRARY [WORKDIR]
#   LIBRARY: a built libutils.so (run it on two builds to compare them)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd); root=$(cd "$here/../.." && pwd)
lib=$1; WORK=${2:-${TMPDIR:-/tmp}/vorlane-odd-bench}; TOOL=$root/build/bench-index-tool
mkdir -p "$WORK"
cmake -S "$here" -B "$TOOL" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$TOOL" >/dev/null
echo "== load: $(uptime)"
"$TOOL/index_bench" odd "$lib" "$WORK"

#!/usr/bin/env bash
# Index library benchmark, with its peer and floor in the same run:
#   1. a generated library (../shared/bench/make-corpus.sh, N audio files)
#   2. our full index and unchanged rescan of it (index_bench index)
#   3. the Music Player Daemon on the same corpus (../shared/bench/mpd-index.sh);
#      and a grid of 200 albums asking for their folder pictures at once
#      (index_bench covers) next to reading the same files directly
#   4. query latency at ROWS rows through the library vs raw SQLite on the same
#      file (index_bench queries), and the naive floor (query-floor.py)
#   5. a summary: one line per figure, ours next to its peer or floor and the target
# Usage: bench/index/run.sh [-n 10000] [-r ROWS] [-w WORKDIR] [-b BUILDDIR]
#   BUILDDIR: where the library is built (Release; default build/bench-release),
#   the benchmark tool goes to BUILDDIR-tool.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd); root=$(cd "$here/../.." && pwd); shared=$root/../shared/bench
N=10000; ROWS=100000; WORK=${TMPDIR:-/tmp}/vorlane-index-bench; BUILD=$root/build/bench-release
while getopts "n:r:w:b:h" o; do case $o in n) N=$OPTARG;; r) ROWS=$OPTARG;; w) WORK=$OPTARG;; b) BUILD=$OPTARG;;
  *) sed -n 2,11p "$0"; exit 2;; esac; done
mkdir -p "$WORK"
cmake -S "$root" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$BUILD" --target utils >/dev/null
cmake -S "$here" -B "$BUILD-tool" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD-tool" >/dev/null
lib=$BUILD/data/libutils.so; bench=$BUILD-tool/index_bench
corpus=$WORK/corpus-$N
[[ -d $corpus ]] || bash "$shared/make-corpus.sh" -n "$N" -o "$corpus" >&2
find "$corpus" -type f -print0 | xargs -0 cat > /dev/null   # warm cache, as mpd-index.sh does
echo "== load before: $(uptime)"
echo "== ours: index $corpus"; "$bench" index "$lib" "$corpus" "$WORK" 3 | tee "$WORK/ours-index.txt"
echo "== peer: mpd"; bash "$shared/mpd-index.sh" -d "$corpus" -r 3 -o "$WORK/mpd.tsv"
echo "== album folder pictures"; "$bench" covers "$lib" "$corpus" "$WORK" 200 9 | tee "$WORK/ours-covers.txt"
echo "== queries at $ROWS rows"; "$bench" queries "$lib" "$WORK" "$ROWS" 9 | tee "$WORK/ours-queries.txt"
echo "== naive floor (query-floor.py)"
python3 "$shared/query-floor.py" --rows "$ROWS" --runs 5 --dir "$WORK/floor" | tee "$WORK/floor.txt"
echo "== load after: $(uptime)"

median() { sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
# The value after KEY on index_bench's line NAME.
ours() { awk -v n="$1" -v k="$2" '$1 == n {for (i = 2; i < NF; i++) if ($i == k) print $(i + 1)}' "$WORK/ours-index.txt"; }
ours_fps=$(ours index_full files_per_s); ours_frac=$(ours index_rescan fraction_of_full)
ours_cfrac=$(ours index_rescan cpu_fraction)
mpd_full=$(awk -F'\t' 'NR > 1 {print $2}' "$WORK/mpd.tsv" | median)
mpd_nochange=$(awk -F'\t' 'NR > 1 {print $4}' "$WORK/mpd.tsv" | median)
mpd_full_cpu=$(awk -F'\t' 'NR > 1 {print $3}' "$WORK/mpd.tsv" | median)
mpd_nochange_cpu=$(awk -F'\t' 'NR > 1 {print $5}' "$WORK/mpd.tsv" | median)
mpd_songs=$(awk -F'\t' 'NR == 2 {print $8}' "$WORK/mpd.tsv")
naive() { awk -F'\t' -v r="$ROWS" -v q="$1" '$1 == r && $2 == "none" && $3 == q {print $4}' "$WORK/floor.txt"; }
echo "== summary (medians; ms unless marked; cpu: CPU ms of the whole process for one call)"
printf '%-14s %-22s %-50s %-10s %s\n' figure ours "peer / floor" target verdict
awk -v o="$ours_fps" -v f="$mpd_full" -v s="$mpd_songs" 'BEGIN {
  p = s / f; printf "%-14s %-22s %-50s %-10s %s\n", "index_full", sprintf("%.0f files/s", o),
  sprintf("mpd %.0f songs/s (x%.2f)", p, o / p), ">= 2x mpd", (o >= 2 * p) ? "met" : "NOT met" }'
awk -v o="$ours_frac" -v c="$ours_cfrac" -v a="$mpd_nochange" -v f="$mpd_full" \
    -v ac="$mpd_nochange_cpu" -v fc="$mpd_full_cpu" 'BEGIN {
  printf "%-14s %-22s %-50s %-10s %s\n", "index_rescan", sprintf("%.1f %% (cpu %.1f %%)", 100 * o, 100 * c),
  sprintf("mpd %.1f %% of its full (cpu %.1f %%)", 100 * a / f, fc > 0 ? 100 * ac / fc : 0), "< 5 %",
  (o < 0.05) ? "met" : "NOT met" }'
awk -F'\t' '$1 == "covers_grid" { for (i = 2; i <= NF; i++) { split($i, kv, " "); v[kv[1]] = kv[2] }
  printf "%-14s %-22s %-50s %-10s %s\n", "covers_200", sprintf("%.1f ms (first %.1f)", v["median_ms"], v["first_ms"]),
         sprintf("reading the %d files directly %.1f ms", v["with_picture"], v["floor_read_ms"]), "-", "-" }' "$WORK/ours-covers.txt"
awk -F'\t' -v na="$(naive b)" -v nc="$(naive c)" -v ns="$(naive a)" '
  NR > 1 { n = $1 == "albums" ? na : $1 == "history" ? nc : $1 == "search_rare" ? ns : "";
           printf "%-14s %-22s %-50s %-10s %s\n", $1, $2 " (cpu " $4 ")",
                  "same statement " $5 " (cpu " $7 ")" (n != "" ? ", naive " n : ""), $9, $10 }' "$WORK/ours-queries.txt"

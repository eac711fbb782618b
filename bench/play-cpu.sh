#!/usr/bin/env bash
# CPU of the whole program playing a 60-second audio file for 30 s with its
# main window visible under Xvfb, next to mpv playing the same file in its
# own window, in the same run. Audio goes to a PulseAudio null sink, so the
# "streams" column shows whether each program was really playing.
#
#   bench/play-cpu.sh [-r RUNS] [-T SECONDS] [path/to/vorlane]
#
# Default program: build/release/vorlane (cmake --preset release && cmake
# --build --preset release). Target: at most 1.5 times mpv's CPU.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
harness=${VORLANE_BENCH_HARNESS:-$root/../shared/bench/play-cpu.sh}
runs=3; seconds=30
while getopts "r:T:h" opt; do
  case $opt in
    r) runs=$OPTARG;; T) seconds=$OPTARG;;
    *) sed -n '2,11p' "$0"; exit 2;;
  esac
done
shift $((OPTIND - 1))
program=${1:-$root/build/release/vorlane}
[ -x "$program" ] || { echo "no program at $program" >&2; exit 1; }
command -v mpv >/dev/null || { echo "mpv is needed for the comparison (scripts/install-deps.sh)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
song=$work/song.mp3
ffmpeg -v error -f lavfi -i "sine=frequency=440:duration=60" -ac 2 -b:a 192k "$song"
rows=$work/rows.tsv

echo "# label run cpu_s cpu_% pulse_cpu_s streams alive mem"
"$harness" -P -r "$runs" -T "$seconds" -l vorlane -o "$rows" -- "$program" "$song"
"$harness" -P -r "$runs" -T "$seconds" -l mpv -o "$rows" -- mpv --force-window=yes --no-terminal "$song"

awk -F'\t' '{ cpu[$1] = cpu[$1] " " $3 }
  function median(list,   n, a, i, j, t) {
    n = split(list, a, " ")
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  END {
    v = median(cpu["vorlane"]); m = median(cpu["mpv"])
    printf "vorlane playing: %.2f s CPU over %s s (median)\n", v, T
    printf "mpv playing:     %.2f s CPU over %s s (median)\n", m, T
    if (m > 0) printf "ratio vorlane/mpv: %.2f (target <= 1.5)\n", v / m
  }' T="$seconds" "$rows"

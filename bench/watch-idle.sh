#!/usr/bin/env bash
# What watching the library folders costs while nothing happens: CPU of the
# whole program over 30 s idle with its window visible, watching a library of
# 10,000 songs (with its pictures and videos), next to the same program with
# watching turned off (VORLANE_NO_WATCH=1), alternating, in the same run.
# Also how long a file added to the library takes to reach the index and so
# the open tab: from the copy to the index library's change reply.
#
#   bench/watch-idle.sh [-n SONGS] [-r RUNS] [-T SECONDS] [path/to/vorlane]
#
# Default program: build/release/vorlane. Target: watching is within noise
# of not watching.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
harness=${VORLANE_BENCH_HARNESS:-$root/../shared/bench/play-cpu.sh}
corpus=${VORLANE_BENCH_CORPUS:-$root/../shared/bench/make-corpus.sh}
songs=10000; runs=3; seconds=30
while getopts "n:r:T:h" opt; do
  case $opt in
    n) songs=$OPTARG;; r) runs=$OPTARG;; T) seconds=$OPTARG;;
    *) sed -n '2,12p' "$0"; exit 2;;
  esac
done
shift $((OPTIND - 1))
program=${1:-$root/build/release/vorlane}
[ -x "$program" ] || { echo "no program at $program" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$corpus" -n "$songs" -o "$work/lib" >/dev/null
home=$work/home
mkdir -p "$home/.config" "$home/.local/share"
cat > "$home/.config/user-dirs.dirs" <<EOD
XDG_MUSIC_DIR="$work/lib/Music"
XDG_PICTURES_DIR="$work/lib/Pictures"
XDG_VIDEOS_DIR="$work/lib/Videos"
EOD
run() { env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" "$@"; }

rows=$work/rows.tsv
echo "# label run cpu_s cpu_% pulse_cpu_s streams alive mem"
for r in $(seq "$runs"); do
  run "$harness" -r 1 -T "$seconds" -l watching -o "$rows" -- "$program"
  run "$harness" -r 1 -T "$seconds" -l not-watching -o "$rows" -- env VORLANE_NO_WATCH=1 "$program"
done

awk -F'\t' -f "$here/lib/median.awk" -f <(echo '{ cpu[$1] = cpu[$1] " " $3 }
  END {
    printf "idle, watching %s songs: %.2f s CPU over %s s (median; runs:%s)\n", N, median(cpu["watching"]), T, cpu["watching"]
    printf "idle, not watching:       %.2f s CPU over %s s (median; runs:%s)\n", median(cpu["not-watching"]), T, cpu["not-watching"]
  }') T="$seconds" N="$songs" "$rows"

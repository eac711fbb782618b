#!/usr/bin/env bash
# The albums tab on a generated library of about 2,000 albums (20,000 songs):
# start to the tab fully drawn, and memory after scrolling it to the end.
# Usage: bench/library/run.sh [-n SONGS] [-w WORKDIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd); root=$(cd "$here/../.." && pwd)
SONGS=20000; WORK=${TMPDIR:-/tmp}/vorlane-library-bench
while getopts "n:w:h" o; do case $o in n) SONGS=$OPTARG;; w) WORK=$OPTARG;; *) sed -n 2,4p "$0"; exit 2;; esac; done
mkdir -p "$WORK"
cmake --preset release -DVORLANE_BENCH=ON >/dev/null
cmake --build "$root/build/release" --target app utils library_bench >/dev/null

home=$WORK/home
if [ ! -f "$home/.corpus/manifest.json" ]; then
  "$root/../shared/bench/make-corpus.sh" -n "$SONGS" -m 60 -p 60 -f -o "$home" >/dev/null
fi
mkdir -p "$home/.config"
printf 'XDG_MUSIC_DIR="$HOME/Music"\nXDG_PICTURES_DIR="$HOME/Pictures"\nXDG_VIDEOS_DIR="$HOME/Videos"\n' \
  > "$home/.config/user-dirs.dirs"
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share
bench=$root/build/release/bench/library/library_bench
QT_QPA_PLATFORM=offscreen "$bench" index
# A first run warms the disk cache and the index's frame cache; the second counts.
xvfb-run -a -s "-screen 0 1280x800x24" "$bench" >/dev/null
echo "== albums tab, $SONGS songs"
xvfb-run -a -s "-screen 0 1280x800x24" "$bench"

#!/usr/bin/env bash
# The albums tab on a generated library of about 2,000 albums (20,000 songs):
# start to the tab fully drawn, and memory after scrolling it to the end;
# then, from a fresh start, the times between frames while it scrolls from
# top to bottom at a steady speed (target: none over 50 ms).
# Usage: bench/library/run.sh [-n SONGS] [-w WORKDIR] [-m gpu|software]
# -m: the renderer (Qt Quick's OpenGL scene graph, or its software one);
# default both, one after the other.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd); root=$(cd "$here/../.." && pwd)
SONGS=20000; WORK=${TMPDIR:-/tmp}/vorlane-library-bench; MODES="gpu software"
while getopts "n:w:m:h" o; do case $o in n) SONGS=$OPTARG;; w) WORK=$OPTARG;; m) MODES=$OPTARG;;
  *) sed -n 2,8p "$0"; exit 2;; esac; done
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
xvfb() { xvfb-run -a -s "-screen 0 1280x800x24" "$@"; }
for mode in $MODES; do
  backend=; [ "$mode" = software ] && backend=software
  # A first run warms the disk cache and the index's frame cache; the second counts.
  QT_QUICK_BACKEND=$backend xvfb "$bench" >/dev/null
  echo "== albums tab, $SONGS songs, renderer $mode"
  QT_QUICK_BACKEND=$backend xvfb "$bench"
  QT_QUICK_BACKEND=$backend xvfb "$bench" frames
done

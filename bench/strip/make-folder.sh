#!/usr/bin/env bash
# A folder of N pictures for the strip benchmark: one small PNG made by
# ffmpeg, hard-linked N times as "picture 00001.png" ... (so a big folder
# costs one file's space).
# Usage: make-folder.sh N DIR
set -euo pipefail
n=$1; dir=$2
mkdir -p "$dir"
first=$(printf '%s/picture %05d.png' "$dir" 1)
if [ ! -f "$first" ]; then
  ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i "color=c=teal:s=64x48" -frames:v 1 "$first"
fi
last=$(printf '%s/picture %05d.png' "$dir" "$n")
[ -f "$last" ] && exit 0
for i in $(seq 2 "$n"); do
  ln -f "$first" "$(printf '%s/picture %05d.png' "$dir" "$i")"
done

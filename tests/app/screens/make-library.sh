#!/usr/bin/env bash
# A small library for the window tests of the library home, made by ffmpeg:
#   DIR/Music/Artist N/Album N/0T Song N-T.mp3   12 albums of 3 tagged songs
#                                               from 2011 on (odd albums with
#                                               a front cover)
#   DIR/Pictures/Trip/N.png                     6 pictures
#   DIR/Videos/Show N/Episode N.mp4             two shows of two 2 s clips
# Usage: make-library.sh DIR
set -euo pipefail
dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/library-media.sh"

make_tone_and_covers
for a in $(seq 1 12); do
  artist="Artist $(( (a - 1) / 3 + 1 ))"; album="Album $a"
  mkdir -p "$dir/Music/$artist/$album"
  for t in 1 2 3; do
    tagged_song "$dir/Music/$artist/$album/0$t Song $a-$t.mp3" "$a" "$t" "Song $a-$t" "$artist" "$album"
  done
done
trip_pictures "$dir/Pictures/Trip"

for s in 1 2; do
  mkdir -p "$dir/Videos/Show $s"
  for e in 1 2; do
    ff -f lavfi -i "testsrc=s=320x240:r=10:d=2" -pix_fmt yuv420p -c:v libx264 -preset ultrafast \
       "$dir/Videos/Show $s/Episode $e.mp4"
  done
done

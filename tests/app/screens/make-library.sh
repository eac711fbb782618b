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
ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@"; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

colours=(red green blue orange purple teal)
ff -f lavfi -i sine=frequency=440:duration=2 -c:a libmp3lame -b:a 64k "$work/tone.mp3"
for i in "${!colours[@]}"; do
  ff -f lavfi -i "color=c=${colours[$i]}:s=160x160" -frames:v 1 "$work/cover$i.png"
done

for a in $(seq 1 12); do
  artist="Artist $(( (a - 1) / 3 + 1 ))"; album="Album $a"
  mkdir -p "$dir/Music/$artist/$album"
  for t in 1 2 3; do
    tags=(-metadata "title=Song $a-$t" -metadata "artist=$artist" -metadata "album_artist=$artist"
          -metadata "album=$album" -metadata "track=$t" -metadata "date=$(( 2010 + a ))")
    out="$dir/Music/$artist/$album/0$t Song $a-$t.mp3"
    if (( a % 2 )); then
      ff -i "$work/tone.mp3" -i "$work/cover$(( a % ${#colours[@]} )).png" -map 0:a -map 1:v -c:a copy -c:v png \
         -id3v2_version 3 -disposition:v attached_pic -metadata:s:v "comment=Cover (front)" "${tags[@]}" "$out"
    else
      ff -i "$work/tone.mp3" -c:a copy -id3v2_version 3 "${tags[@]}" "$out"
    fi
  done
done

mkdir -p "$dir/Pictures/Trip"
for i in "${!colours[@]}"; do
  cp "$work/cover$i.png" "$dir/Pictures/Trip/$(( i + 1 )).png"
done

for s in 1 2; do
  mkdir -p "$dir/Videos/Show $s"
  for e in 1 2; do
    ff -f lavfi -i "testsrc=s=320x240:r=10:d=2" -pix_fmt yuv420p -c:v libx264 -preset ultrafast \
       "$dir/Videos/Show $s/Episode $e.mp4"
  done
done

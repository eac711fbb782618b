#!/usr/bin/env bash
# The small library the renderer comparison draws, made by ffmpeg. Every run
# makes the same files with the same times, so both renderers' runs show the
# same cards in the same order:
#   DIR/home/Music/Artist N/Album N/01 Song N.mp3   6 tagged songs from 2011 on
#                                                   (odd albums with a cover)
#   DIR/home/Pictures/Trip/N.png                    6 pictures
#   DIR/home/Videos/Show N/Episode 1.mp4            two shows of a 2 s clip
#   DIR/home/Videos/Film/Long Walk.mp4              a 50 minute film
#   DIR/outside/morning.mp3, morning.lrc            a 40 s song and its lyric,
#                                                   a line every half second
#   DIR/outside/clip.mp4                            20 s, red above, blue below
# Usage: make-samelook-library.sh DIR
set -euo pipefail
dir=$1
home=$dir/home
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/library-media.sh"

# Each cover a colour with a lighter square in it: a picture whose placement shows.
make_tone_and_covers "drawbox=x=40:y=40:w=80:h=80:c=white@0.5:t=fill"
for a in $(seq 1 6); do
  artist="Artist $(( (a - 1) / 2 + 1 ))"; album="Album $a"
  mkdir -p "$home/Music/$artist/$album"
  tagged_song "$home/Music/$artist/$album/01 Song $a.mp3" "$a" 1 "Song $a" "$artist" "$album"
done
trip_pictures "$home/Pictures/Trip"

for s in 1 2; do
  mkdir -p "$home/Videos/Show $s"
  ff -f lavfi -i "testsrc=s=320x240:r=10:d=2" -pix_fmt yuv420p -c:v libx264 -preset ultrafast \
     "$home/Videos/Show $s/Episode 1.mp4"
done
# Long enough for the films tab; one frame a second keeps it small.
mkdir -p "$home/Videos/Film"
ff -f lavfi -i "smptebars=s=160x120:r=1:d=3000" -pix_fmt yuv420p -c:v libx264 -preset ultrafast \
   "$home/Videos/Film/Long Walk.mp4"

mkdir -p "$dir/outside"
ff -f lavfi -i sine=frequency=440:duration=40 -metadata title=Morning -metadata artist=Singer "$dir/outside/morning.mp3"
for i in $(seq 0 59); do
  centis=$(( 20 + i * 50 ))
  printf '[%02d:%02d.%02d]line %d\n' $(( centis / 6000 )) $(( centis / 100 % 60 )) $(( centis % 100 )) "$i"
done >"$dir/outside/morning.lrc"
ff -f lavfi -i "color=c=blue:s=320x240:r=25:d=20,drawbox=x=0:y=0:w=320:h=120:c=red:t=fill" \
   -pix_fmt yuv420p -c:v libx264 -preset ultrafast "$dir/outside/clip.mp4"

# The same times on every run, a second apart in the order of the names.
mtime=1600000000
while IFS= read -r -d '' path; do
  touch -h -d "@$mtime" "$path"
  mtime=$(( mtime + 1 ))
done < <(find "$dir" -mindepth 1 -print0 | LC_ALL=C sort -z)

#!/usr/bin/env bash
# A user's library for the end-to-end check of the real program, made by
# ffmpeg in a few seconds (one ffmpeg run per album or folder):
#   DIR/Music/Artist K/Album A (YEAR)/TT Song A-T.mp3
#         24 albums of 12 tagged songs (title, artist, album, album artist,
#         year, track), three albums a year from 2019 on; every third album
#         has a front cover in its songs, every third a cover.jpg beside them;
#         the albums of "Various Artists" have a different artist per song
#   DIR/Pictures/Trips/PLACE/Day N/NN.jpg, DIR/Pictures/Family/NN.png
#         nested folders of pictures
#   DIR/Videos/Shows/Show N/Season 1/Episode E.mp4   short clips
#   DIR/Videos/Films/TITLE/TITLE.mp4   tagged films of 50 to 95 minutes (a
#         frame every few minutes, so they stay small), and one short clip
# and DIR/library.tsv, one line per media file made:
#   kind<TAB>path<TAB>title<TAB>album<TAB>album artist<TAB>year<TAB>seconds
# with kind song, picture, clip or film (empty fields where a kind has none).
# Usage: make-library.sh DIR
set -euo pipefail
dir=$(realpath -m "$1")
ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@"; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
manifest=$dir/library.tsv
mkdir -p "$dir"
: >"$manifest"
entry() { local IFS=$'\t'; echo "$*" >>"$manifest"; }

newest=2026
ff -f lavfi -i sine=frequency=440:duration=2 -c:a libmp3lame -b:a 32k "$work/tone.mp3"
# Pictures with many colours, each one different: frames of moving test
# patterns.
ff -f lavfi -i "testsrc2=s=240x240:r=5" -frames:v 24 "$work/cover%02d.png"

albums=24 songs=12
for a in $(seq 1 $albums); do
  year=$(( newest - (a - 1) % 8 ))
  if (( a % 8 == 0 )); then albumartist="Various Artists"; else albumartist="Artist $(( (a - 1) / 3 + 1 ))"; fi
  album="Album $a"
  folder="$dir/Music/$albumartist/$album ($year)"
  mkdir -p "$folder"
  cover="$work/cover$(printf %02d "$a").png"
  inputs=(-i "$work/tone.mp3")
  embedded=$(( a % 3 == 0 ))
  (( embedded )) && inputs+=(-i "$cover")
  outputs=()
  for t in $(seq 1 $songs); do
    title="Song $a-$t"
    if [ "$albumartist" = "Various Artists" ]; then artist="Guest $t"; else artist=$albumartist; fi
    out="$folder/$(printf %02d "$t") $title.mp3"
    if (( embedded )); then
      outputs+=(-map 0:a -map 1:v -c:a copy -c:v png -disposition:v attached_pic -metadata:s:v "comment=Cover (front)")
    else
      outputs+=(-map 0:a -c:a copy)
    fi
    outputs+=(-id3v2_version 3 -metadata "title=$title" -metadata "artist=$artist" -metadata "album_artist=$albumartist"
              -metadata "album=$album" -metadata "track=$t" -metadata "date=$year" "$out")
    entry song "$out" "$title" "$album" "$albumartist" "$year" 2
  done
  ff "${inputs[@]}" "${outputs[@]}"
  if (( a % 3 == 1 )); then
    ff -i "$cover" "$folder/cover.jpg"
    entry picture "$folder/cover.jpg" cover "" "" "" ""
  fi
done

# Pictures: one run writes them all, then they are sorted into folders.
ff -f lavfi -i "mandelbrot=s=320x240:r=5" -frames:v 36 "$work/pic%02d.jpg"
n=0
for place in Coast Hills Town; do
  for day in 1 2; do
    mkdir -p "$dir/Pictures/Trips/$place/Day $day"
    for p in 1 2 3 4 5; do
      n=$(( n + 1 ))
      out="$dir/Pictures/Trips/$place/Day $day/$(printf %02d "$p").jpg"
      mv "$work/pic$(printf %02d "$n").jpg" "$out"
      entry picture "$out" "" "" "" "" ""
    done
  done
done
mkdir -p "$dir/Pictures/Family"
for p in $(seq 1 6); do
  out="$dir/Pictures/Family/$(printf %02d "$p").png"
  ff -i "$work/pic$(printf %02d $(( 30 + p ))).jpg" "$out"
  entry picture "$out" "" "" "" "" ""
done

# Short clips: two shows of three episodes.
ff -f lavfi -i "testsrc=s=320x240:r=10:d=2" -pix_fmt yuv420p -c:v libx264 -preset ultrafast "$work/clip.mp4"
for s in 1 2; do
  mkdir -p "$dir/Videos/Shows/Show $s/Season 1"
  for e in 1 2 3; do
    out="$dir/Videos/Shows/Show $s/Season 1/Episode $e.mp4"
    cp "$work/clip.mp4" "$out"
    entry clip "$out" "Episode $e" "" "" "" 2
  done
done
mkdir -p "$dir/Videos/Films/Trailer"
cp "$work/clip.mp4" "$dir/Videos/Films/Trailer/Trailer.mp4"
entry clip "$dir/Videos/Films/Trailer/Trailer.mp4" Trailer "" "" "" 2

# Films: long, but a frame every five minutes.
films=("Night Harbour" "Paper Moons" "The Long Field" "Glass River" "Winter Orchard")
for i in "${!films[@]}"; do
  title=${films[$i]} year=$(( newest - 2 * i )) seconds=$(( 3000 + 600 * i ))
  mkdir -p "$dir/Videos/Films/$title"
  out="$dir/Videos/Films/$title/$title.mp4"
  ff -f lavfi -i "testsrc2=s=320x180:r=1/300:d=$seconds" -c:v libx264 -preset ultrafast -pix_fmt yuv420p \
     -metadata "title=$title" -metadata "date=$year" "$out"
  entry film "$out" "$title" "" "" "$year" "$seconds"
done

#!/usr/bin/env bash
# Makes a small sample library to try Vorlane on without touching your own
# folders, laid out as a desktop's user folders are (a few seconds, ffmpeg):
#   DIR/Music/ARTIST/ALBUM/NN TITLE.mp3   tagged songs in three albums: two
#       with the cover in their tags, one with a cover.jpg beside its songs;
#       one song with an .lrc of timed lines beside it (same base name)
#   DIR/Pictures/Harbour Walk/NN.jpg      a folder of pictures
#   DIR/Pictures/Ferry Tales/Ferry Tales S01E01.mp4   a show's episode: the
#       shows tab lists the pictures folder's pictures and videos
#   DIR/Videos/Night Harbour (2024)/Night Harbour.mp4   a film of 50 minutes
#       (the films tab keeps videos longer than 45:25): a frame every five
#       minutes and silent sound, so it stays small
#   DIR/.config/user-dirs.dirs   the three folders as the user's music,
#       pictures and videos folders, for XDG_CONFIG_HOME=DIR/.config
# Usage: make-samples.sh [DIR]   (default ./samples)
set -euo pipefail
dir=$(realpath -m "${1:-samples}")
ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@"; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$dir/Music" "$dir/Pictures" "$dir/Videos" "$dir/.config"

# Covers: frames of a moving test pattern, each one different.
ff -f lavfi -i "testsrc2=s=300x300:r=5" -frames:v 3 "$work/cover%d.png"

# album NUMBER ARTIST ALBUM YEAR EMBEDDED TITLE...: one ffmpeg run writes the
# album's songs (20 s tones, a pitch an album) with their tags.
album() {
  local number=$1 artist=$2 name=$3 year=$4 embedded=$5
  shift 5
  local folder="$dir/Music/$artist/$name"
  mkdir -p "$folder"
  ff -f lavfi -i "sine=frequency=$((220 * number)):duration=20" -c:a libmp3lame -b:a 64k "$work/tone$number.mp3"
  local inputs=(-i "$work/tone$number.mp3") outputs=() track=0 title
  ((embedded)) && inputs+=(-i "$work/cover$number.png")
  for title in "$@"; do
    track=$((track + 1))
    if ((embedded)); then
      outputs+=(-map 0:a -map 1:v -c:a copy -c:v png -disposition:v attached_pic -metadata:s:v "comment=Cover (front)")
    else
      outputs+=(-map 0:a -c:a copy)
    fi
    outputs+=(-id3v2_version 3 -metadata "title=$title" -metadata "artist=$artist" -metadata "album_artist=$artist"
              -metadata "album=$name" -metadata "track=$track" -metadata "date=$year"
              "$folder/$(printf %02d "$track") $title.mp3")
  done
  ff "${inputs[@]}" "${outputs[@]}"
  ((embedded)) || ff -i "$work/cover$number.png" "$folder/cover.jpg"
}
album 1 "Mira Solberg" "Tidewater" 2023 1 "First Light" "Salt Road" "Low Tide" "Lanterns"
album 2 "Mira Solberg" "Northern Rooms" 2024 0 "Open Window" "Paper Boats" "Quiet Street"
album 3 "The Lamplighters" "Evening Signals" 2025 1 "Signal Fire" "Long Distance" "Last Tram Home"

# Timed lines for one song, beside it with its name.
cat >"$dir/Music/Mira Solberg/Tidewater/01 First Light.lrc" <<'LRC'
[ti:First Light]
[ar:Mira Solberg]
[al:Tidewater]
[00:00.50]Grey water, first light
[00:04.00]The harbour wakes up slow
[00:08.00]Gulls over the breakwater
[00:12.00]Nowhere we need to go
[00:16.00]First light, first light
LRC

# A folder of pictures: one run writes them all.
mkdir -p "$dir/Pictures/Harbour Walk"
ff -f lavfi -i "mandelbrot=s=640x480:r=5" -frames:v 6 -q:v 4 "$dir/Pictures/Harbour Walk/%02d.jpg"

# A show's episode: a short clip with sound.
mkdir -p "$dir/Pictures/Ferry Tales"
ff -f lavfi -i "testsrc=s=320x240:r=15:d=12" -f lavfi -i "sine=frequency=330:duration=12" \
   -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -b:a 48k -shortest \
   -metadata "title=Ferry Tales S01E01" "$dir/Pictures/Ferry Tales/Ferry Tales S01E01.mp4"

# A film: 50 minutes of a frame every five minutes and silent mono sound at
# a low rate.
film="$dir/Videos/Night Harbour (2024)"
mkdir -p "$film"
ff -f lavfi -i "testsrc2=s=320x180:r=1/300:d=3000" -f lavfi -i "anullsrc=r=8000:cl=mono:d=3000" \
   -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -b:a 8k -shortest \
   -metadata "title=Night Harbour" -metadata "date=2024" "$film/Night Harbour.mp4"

# The folders as the user's own, for XDG_CONFIG_HOME=DIR/.config.
cat >"$dir/.config/user-dirs.dirs" <<DIRS
XDG_MUSIC_DIR="$dir/Music"
XDG_PICTURES_DIR="$dir/Pictures"
XDG_VIDEOS_DIR="$dir/Videos"
DIRS
echo "samples in $dir"

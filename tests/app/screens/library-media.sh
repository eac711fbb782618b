# Sourced by the window tests' library scripts: the pieces of media they
# make with ffmpeg. Needs `work`, a scratch folder.
ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@"; }
colours=(red green blue orange purple teal)

# $work/tone.mp3 (2 s), and $work/coverN.png (160 x 160) in each colour,
# drawn through the filter $1 when given.
make_tone_and_covers() {
  ff -f lavfi -i sine=frequency=440:duration=2 -c:a libmp3lame -b:a 64k "$work/tone.mp3"
  local i
  for i in "${!colours[@]}"; do
    ff -f lavfi -i "color=c=${colours[$i]}:s=160x160" ${1:+-vf "$1"} -frames:v 1 "$work/cover$i.png"
  done
}

# tagged_song OUT ALBUM_NUMBER TRACK TITLE ARTIST ALBUM: the tone, tagged,
# dated 2010 + ALBUM_NUMBER; odd albums carry a front cover.
tagged_song() {
  local out=$1 a=$2 track=$3
  local tags=(-metadata "title=$4" -metadata "artist=$5" -metadata "album_artist=$5"
              -metadata "album=$6" -metadata "track=$track" -metadata "date=$(( 2010 + a ))")
  if (( a % 2 )); then
    ff -i "$work/tone.mp3" -i "$work/cover$(( a % ${#colours[@]} )).png" -map 0:a -map 1:v -c:a copy -c:v png \
       -id3v2_version 3 -disposition:v attached_pic -metadata:s:v "comment=Cover (front)" "${tags[@]}" "$out"
  else
    ff -i "$work/tone.mp3" -c:a copy -id3v2_version 3 "${tags[@]}" "$out"
  fi
}

# Six pictures, the covers, as DIR/N.png.
trip_pictures() {
  mkdir -p "$1"
  local i
  for i in "${!colours[@]}"; do cp "$work/cover$i.png" "$1/$(( i + 1 )).png"; done
}

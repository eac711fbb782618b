#!/usr/bin/env bash
# Makes a few small sample files to try Vorlane on: a tagged song with a
# cover, a short video and a picture, in the folder given (default ./samples).
set -euo pipefail
out=${1:-samples}
mkdir -p "$out"
ffmpeg -loglevel error -y -f lavfi -i "testsrc=size=320x320:rate=1" -frames:v 1 "$out/cover.png"
ffmpeg -loglevel error -y -f lavfi -i "sine=frequency=440:duration=20" -i "$out/cover.png" \
  -map 0:a -map 1:v -c:a libmp3lame -b:a 128k -c:v png -disposition:v attached_pic -id3v2_version 3 \
  -metadata title="Sample Song" -metadata artist="Sample Artist" -metadata album="Sample Album" \
  -metadata album_artist="Sample Artist" -metadata track=1 -metadata date=2024 "$out/sample song.mp3"
ffmpeg -loglevel error -y -f lavfi -i "testsrc2=size=640x360:rate=25:duration=10" \
  -f lavfi -i "sine=frequency=220:duration=10" -c:v libx264 -pix_fmt yuv420p -c:a aac -shortest "$out/sample clip.mp4"
ffmpeg -loglevel error -y -f lavfi -i "mandelbrot=size=800x600" -frames:v 1 "$out/sample picture.jpg"
echo "samples in $out"

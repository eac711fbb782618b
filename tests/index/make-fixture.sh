#!/usr/bin/env bash
# Builds the index library's test media under DIR (all made by ffmpeg here):
#   DIR/home/Music     tagged mp3 and flac, with and without embedded covers,
#                      an untagged mp3, a corrupt mp3, a truncated flac, a
#                      file with an upper-case extension and a text file
#   DIR/home/Pictures  a jpg and a png
#   DIR/home/Videos    a 1 s clip (Show/) and a 46:40 film (Films/, tiny and
#                      at one frame per 20 s, so it is small and quick to make)
#   DIR/outside        an mp3 outside every library folder
#   DIR/home/.config/user-dirs.dirs   pointing at the three folders
# Usage: make-fixture.sh DIR YEAR
set -euo pipefail
dir=$1; year=$2
ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }
m=$dir/home/Music; p=$dir/home/Pictures; v=$dir/home/Videos
mkdir -p "$m/Alpha" "$m/Beta" "$m/Loose" "$p/Trip" "$v/Show" "$v/Films" "$dir/outside" "$dir/home/.config"

ff -f lavfi -i color=c=red:s=64x64 -frames:v 1 "$dir/cover.png"
tone() { echo "-f lavfi -i sine=frequency=$1:duration=$2"; }

# mp3 with a front cover (ID3v2 APIC), track 2 of "Alpha"
ff $(tone 440 2) -i "$dir/cover.png" -map 0:a -map 1:v -c:a libmp3lame -b:a 64k -c:v png \
   -id3v2_version 3 -disposition:v attached_pic -metadata:s:v comment="Cover (front)" \
   -metadata title="First Light" -metadata artist="Ann Artist" -metadata album_artist="Ann Artist" \
   -metadata album="Alpha" -metadata track=2 -metadata date=2019 "$m/Alpha/02 First.mp3"
# mp3 without cover, track 10 of the same album (sorts after 2 only as a number)
ff $(tone 550 2) -c:a libmp3lame -b:a 64k -id3v2_version 3 \
   -metadata title="Tenth Song" -metadata artist="Ann Artist" -metadata album_artist="Ann Artist" \
   -metadata album="Alpha" -metadata track=10 -metadata date=2019 "$m/Alpha/10 Tenth.mp3"
# flac with a cover (METADATA_BLOCK_PICTURE), dated this year
ff $(tone 660 3) -i "$dir/cover.png" -map 0:a -map 1:v -c:a flac -c:v png -disposition:v attached_pic \
   -metadata title="Rock 'n' Roll" -metadata artist="Bob Band" -metadata album="Beta" \
   -metadata date="$year" -metadata track=1 "$m/Beta/rock.flac"
# flac without cover, dated last year
ff $(tone 770 2) -c:a flac -metadata title="Plain Tune" -metadata artist="Bob Band" \
   -metadata album="Beta" -metadata date="$((year - 1))" -metadata track=2 "$m/Beta/plain.flac"
# untagged mp3, and a copy that a test renames away
ff $(tone 880 1) -c:a libmp3lame -b:a 64k -map_metadata -1 -fflags +bitexact -flags:a +bitexact \
   "$m/Loose/untagged.mp3"
cp "$m/Loose/untagged.mp3" "$m/Loose/gone.mp3"
cp "$m/Loose/untagged.mp3" "$dir/outside/visitor.mp3"
# corrupt and truncated files, and names the application does not show
head -c 4096 /dev/urandom > "$m/Loose/broken.mp3"
head -c 300 "$m/Beta/plain.flac" > "$m/Loose/truncated.flac"
cp "$m/Loose/untagged.mp3" "$m/Loose/Upper.MP3"
echo "not media" > "$m/Loose/notes.txt"

ff -f lavfi -i testsrc=s=64x48 -frames:v 1 "$p/Trip/a.jpg"
ff -f lavfi -i testsrc=s=64x48 -frames:v 1 "$p/Trip/b.png"

ff -f lavfi -i testsrc=s=64x48:r=10:d=1 -c:v libx264 -preset ultrafast -pix_fmt yuv420p "$v/Show/ep1.mp4"
ff -f lavfi -i color=c=blue:s=16x16:r=1/20:d=2800 -c:v libx264 -preset ultrafast -pix_fmt yuv420p \
   "$v/Films/long.mkv"

cat > "$dir/home/.config/user-dirs.dirs" <<'DIRS'
# written by the test fixture
XDG_DESKTOP_DIR="$HOME/Desktop"
XDG_MUSIC_DIR="$HOME/Music"
XDG_PICTURES_DIR="$HOME/Pictures"
XDG_VIDEOS_DIR="$HOME/Videos"
DIRS

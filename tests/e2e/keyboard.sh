#!/usr/bin/env bash
# The real program by keys alone (xdotool key: Tab, arrows, Return, Space,
# Ctrl+F and letters): from the home page Tab reaches the tabs, Down turns
# to the albums, Tab reaches an album card and Return plays it; Tab goes on
# to the card's artist link and Return opens the artist page, where Tab
# walks the album strip, the cover and the track list, Down picks the next
# track and Return plays it; Space pauses; Ctrl+F opens search, the typed
# words find a song, Down goes to the results and Return plays it. Each step
# is checked in the program's item report (what the window draws, and which
# item has the keyboard); screenshots show the focus ring.
# Usage: keyboard.sh path/to/vorlane [screenshot dir]   (on an X display
# with a window manager: see tests/with-display.sh; VORLANE_RENDERER picks
# the renderer)
set -uo pipefail
bin=$(realpath "${1:?usage: keyboard.sh path/to/vorlane [screenshot dir]}")
shots=${2:-$(mktemp -d)}
mkdir -p "$shots"
here=$(cd "$(dirname "$0")" && pwd)
source "$here/program.sh"
need_handoff_port

# A small library: two albums of one artist, two and one tagged songs.
music=$HOME/Music
mkdir -p "$music/Anna Test/Blue Fields" "$music/Anna Test/Red Hills" "$XDG_CONFIG_HOME"
cat >"$XDG_CONFIG_HOME/user-dirs.dirs" <<'DIRS'
XDG_MUSIC_DIR="$HOME/Music"
XDG_PICTURES_DIR="$HOME/Pictures"
XDG_VIDEOS_DIR="$HOME/Videos"
DIRS
tagged_song() {
  ffmpeg -v error -y -f lavfi -i "sine=frequency=440:duration=90" -metadata "title=$2" -metadata "artist=Anna Test" \
    -metadata "album=$3" -metadata "album_artist=Anna Test" -metadata "date=$4" -metadata "track=$5" "$1"
}
tagged_song "$music/Anna Test/Blue Fields/01 First.mp3" "First Song" "Blue Fields" 2024 1 \
  && tagged_song "$music/Anna Test/Blue Fields/02 Second.mp3" "Second Song" "Blue Fields" 2024 2 \
  && tagged_song "$music/Anna Test/Red Hills/01 Third.mp3" "Third Song" "Red Hills" 2023 1 \
  || { echo "FAIL: the songs could not be made"; exit 1; }

shot() {
  local geometry position size
  geometry=$(xdotool getwindowgeometry "$id")
  position=$(awk '/Position/ { split($2, p, ","); print "+" p[1] "+" p[2] }' <<<"$geometry")
  size=$(awk '/Geometry/ { print $2 }' <<<"$geometry")
  import -window root -crop "$size$position" +repage "$shots/keyboard-$1.png"
}

# The name of the item that has the keyboard.
focused() { refresh && items focus | cut -f1; }
focus_is() { [ "$(focused)" = "$1" ]; }
# Whether the item that has the keyboard is named $1 and shows the text $2.
focus_on() { refresh && [ "$(items focus)" = "$1"$'\t'"$2" ]; }
# Presses $1 (Tab unless given) until the item named $2 has the keyboard,
# at most 40 times.
key_to() {
  local key=$1 name=$2 n
  for n in $(seq 1 40); do
    xdotool key --clearmodifiers "$key"
    if poll 5 focus_is "$name"; then return 0; fi
  done
  return 1
}
# The title the header shows (no song here has a lyric).
title_is() { refresh && [ "$(items text lineTitle)" = "$1" ]; }
playing_time() { refresh && items has timer; }
# Whether play/pause shows its play symbol (drawn on a canvas): paused.
paused() {
  refresh && python3 - "$report" <<'PY'
import json, sys
def walk(item):
    yield item
    for child in item.get("children", []):
        yield from walk(child)
items = [i for root in json.load(open(sys.argv[1]))["items"] for i in walk(root)]
button = next(i for i in items if i.get("objectName") == "playPause")
sys.exit(0 if any(i["type"] == "QQuickCanvasItem" or i["type"] == "Canvas" for i in walk(button)) else 1)
PY
}

"$bin" >"$work/out" 2>"$work/err" &
app=$!; pids+=("$app")
id=$(window_of "$app" Vorlane) || { echo "FAIL: no vorlane window"; cat "$work/err"; exit 1; }
xdotool windowmove --sync "$id" 0 0
xdotool windowactivate --sync "$id"
expect "the home shows its tabs" tabBar

# The tabs, then the albums tab by Down.
key_to Tab tab0 && pass "Tab reaches the first tab" || fail "Tab reaches no tab (focus: $(focused))"
xdotool key Down
expect "Down turns to the albums tab" albumCard "Blue Fields"
key_to Tab albumCard && pass "Tab reaches an album card" || fail "Tab reaches no album card (focus: $(focused))"
shot card
xdotool key Return
poll 60 playing_time && pass "Return on the card plays its album" || fail "Return on the card plays nothing"

# The card's artist link, then the artist page.
key_to Tab artistLink && pass "Tab goes on to the card's artist link" || fail "no artist link by Tab (focus: $(focused))"
shot link
xdotool key Return
expect "Return on the link opens the artist page" artistStrip
key_to Tab artistStrip && pass "Tab reaches the album strip" || fail "Tab reaches no album strip (focus: $(focused))"
key_to Tab albumCover && pass "Tab goes on to the album's cover" || fail "no cover by Tab (focus: $(focused))"
# In the track list the keyboard is on a row: the first, then the next.
key_to Tab songCard && pass "Tab goes on to the track list" || fail "no track list by Tab (focus: $(focused))"
poll 5 focus_on songCard "First Song" && pass "the first track has the keyboard" \
  || fail "the keyboard is not on the first track (focus: $(refresh; items focus))"
xdotool key Down
poll 5 focus_on songCard "Second Song" && pass "Down goes to the second track" \
  || fail "Down did not go to the second track (focus: $(refresh; items focus))"
shot tracks
xdotool key Return
poll 60 title_is "Second Song" && pass "Down, Return plays the second track" \
  || fail "Down, Return did not play the second track (title: $(items text lineTitle))"

# Space pauses and plays on, wherever the keyboard is but a text field.
xdotool key space
poll 30 paused && pass "Space pauses" || fail "Space did not pause"
shot paused
xdotool key space
plays_on "$app" 0 "Space plays on"

# Search: typed, Down to the results, Return plays one.
xdotool key ctrl+f
expect "Ctrl+F opens search" searchField
poll 10 focus_is searchField && pass "the search field has the keyboard" || fail "the keyboard is not in the search field"
xdotool type --delay 50 "Third"
expect "the results show the song" songCard "Third Song"
xdotool key Down
poll 10 focus_on songCard "Third Song" && pass "Down goes to the result" \
  || fail "Down did not reach the result (focus: $(refresh; items focus))"
shot search
xdotool key Return
poll 60 title_is "Third Song" && pass "Return plays the result" || fail "Return did not play the result (title: $(items text lineTitle))"
xdotool key Escape

if ! kill -0 "$app" 2>/dev/null; then fail "the program ended"; fi
program_errors "$work/err" | grep -i "qml\|error" | head -n 20
echo "$failures failure(s)"
[ "$failures" -eq 0 ]

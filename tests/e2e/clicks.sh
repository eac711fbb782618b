#!/usr/bin/env bash
# What a user clicks, by mouse and keys, on the real program: the header's
# lyric line opens the text view, a line of it seeks there, its edit button
# opens the editor and cancel leaves it, each back button goes back (the
# sub-page's, the player page's, the settings page's), the preview opens the
# player page, Ctrl+F opens search again after the dialog was closed, a
# search result plays, an album card's artist link opens the artist page and
# a double click on the title strip maximises and restores the window. Each
# step is checked in the program's item report (what the window draws).
# Usage: clicks.sh path/to/vorlane [screenshot dir]   (on an X display with a
# window manager: see tests/with-display.sh)
set -uo pipefail
bin=$(realpath "${1:?usage: clicks.sh path/to/vorlane [screenshot dir]}")
shots=${2:-$(mktemp -d)}
mkdir -p "$shots"
here=$(cd "$(dirname "$0")" && pwd)
source "$here/program.sh"
need_handoff_port

# A small library: one album of two tagged songs, the first with a lyric
# beside it.
music=$HOME/Music
album="$music/Anna Test/Blue Fields"
mkdir -p "$album" "$XDG_CONFIG_HOME"
cat >"$XDG_CONFIG_HOME/user-dirs.dirs" <<'DIRS'
XDG_MUSIC_DIR="$HOME/Music"
XDG_PICTURES_DIR="$HOME/Pictures"
XDG_VIDEOS_DIR="$HOME/Videos"
DIRS
tagged_song() {
  ffmpeg -v error -y -f lavfi -i "sine=frequency=440:duration=90" -metadata "title=$2" -metadata "artist=Anna Test" \
    -metadata "album=Blue Fields" -metadata "album_artist=Anna Test" -metadata "date=2024" -metadata "track=$3" "$1"
}
tagged_song "$album/01 First.mp3" "First Song" 1 && tagged_song "$album/02 Second.mp3" "Second Song" 2 \
  || { echo "FAIL: the songs could not be made"; exit 1; }
printf '[00:00.00]Opening words\n[00:20.00]Middle words\n[00:40.00]Closing words\n' >"$album/01 First.lrc"

# What the window shows, cut out of the screen where the window is: the same
# picture wherever the window manager put it.
shot() {
  local geometry position size
  geometry=$(xdotool getwindowgeometry "$id")
  position=$(awk '/Position/ { split($2, p, ","); print "+" p[1] "+" p[2] }' <<<"$geometry")
  size=$(awk '/Geometry/ { print $2 }' <<<"$geometry")
  import -window root -crop "$size$position" +repage "$shots/clicks-$1.png"
}

"$bin" "$album/01 First.mp3" >"$work/out" 2>"$work/err" &
app=$!; pids+=("$app")
id=$(window_of "$app" Vorlane) || { echo "FAIL: no vorlane window"; cat "$work/err"; exit 1; }
xdotool windowmove --sync "$id" 0 0
expect "the song plays with its lyric" lineText "Opening words"

# The header's lyric line: the text view, where a line seeks.
click lyricTapArea
expect "the lyric line opens the text view" lyricLines
shot textview
click lyricLines "Closing words"
at_line() { p=$(position "$app") && [ -n "$p" ] && [ "$p" -ge 40 ]; }
poll 60 at_line && pass "a line of the text view seeks to it ($p s)" || fail "no seek to the line: at '$p' s"
click editLyric
expect "the edit button opens the editor" lyricEditor
shot editor
click cancelEdit
expect "cancel goes back to the text view" lyricLines
click sideBackButton
expect "the sub-page's back button goes home" tabBar

# The preview: the player page, and its back button.
click preview
expect "the preview opens the player page" videoScreen
# Its back bar shows while the pointer moves.
xdotool mousemove 300 300 mousemove 40 30
expect "the player page's back bar shows" playerBackButton
# The artist line under the title strip takes its own double click: the
# artist page opens, and the window is neither moved nor maximised.
before=$(xdotool getwindowgeometry "$id" | awk '/Geometry/ { print $2 }')
before=${before/x/ }
at=$(items centre artistLink) || fail "no artist line on the player page"
if [ -n "$at" ]; then
  xdotool mousemove $at click --repeat 2 --delay 80 1
  expect "a double click on the artist line opens the artist page" albumHeading
  refresh
  [ "$(items size)" = "$before" ] && pass "the double click on the artist line leaves the window's size" \
    || fail "the double click on the artist line resized the window: $(items size), was $before"
  click sideBackButton
  expect_gone "back from the artist page" albumHeading
  # The artist page goes back home; the preview opens the player page again.
  expect "home after the artist page" tabBar
  click preview
fi
expect "the player page again" videoScreen
xdotool mousemove 300 300 mousemove 40 30
expect "the player page's back bar shows again" playerBackButton
click playerBackButton
expect_gone "the player page's back button goes back" videoScreen
expect "home again" tabBar

# Search: Ctrl+F, closed, Ctrl+F again; a result plays.
xdotool key ctrl+f
expect "Ctrl+F opens search" searchField
xdotool key Escape
expect_gone "Escape closes search" searchField
xdotool key ctrl+f
expect "Ctrl+F opens search again after it was closed" searchField
xdotool type --delay 60 "Second"
expect "search finds the song" searchResults "Second Song"
shot search
click songThumbnail "Second Song"
expect "a search result plays" lineTitle "Second Song"
xdotool key Escape
expect_gone "search closed" searchField
click searchButton
expect "the search button opens search" searchField
xdotool key Escape
expect_gone "search closed again" searchField

# Settings and its back button.
click settingsButton
expect "the settings button opens settings" backButton "Settings"
shot settings
click backButton
expect "the settings page's back button goes back" tabBar

# An album card's artist link: the artist page.
click tab1
expect "the albums tab shows the album" artistLink "Anna Test"
click artistLink "Anna Test"
expect "the artist link opens the artist page" albumHeading "Blue Fields"
shot artist
click sideBackButton
expect "the artist page's back button goes back" tabBar
# The page stack takes no clicks while a page slides out: the title strip's
# double click waits until the artist page is gone.
expect_gone "the artist page is gone" albumHeading

# The title strip: a double click maximises, another restores.
before=$(xdotool getwindowgeometry "$id" | awk '/Geometry/ { print $2 }')
before=${before/x/ }
resized() { refresh && [ "$(items size)" != "$before" ]; }
restored() { refresh && [ "$(items size)" = "$before" ]; }
xdotool mousemove 700 20 click --repeat 2 --delay 80 1
poll 60 resized
size=$(items size)
screen=$(xdotool getdisplaygeometry)
[ "$size" = "$screen" ] && pass "a double click on the title strip maximises ($size)" \
  || fail "not maximised by the double click: $size on a $screen screen"
xdotool mousemove 700 20 click --repeat 2 --delay 80 1
poll 60 restored && pass "another double click restores it" || fail "not restored: $(items size)"

if program_errors "$work/err" | grep -qi "error\|TypeError\|ReferenceError\|Cannot read"; then
  fail "the program reported errors: $(program_errors "$work/err" | grep -i "error\|Cannot read" | head -5 | tr '\n' '|')"
fi
echo "$failures failure(s)"
[ "$failures" -eq 0 ]

#!/usr/bin/env bash
# A user's day with the real program on the sample library
# (scripts/make-samples.sh), as the desktop sees it: the tabs show their
# cards, an album plays from the artist page, the desktop's media controls
# (playerctl, a real client of the player on the session bus) read what
# plays and pause, play, seek and skip it, search finds a song and plays it,
# a lyric is written and timed for it in the editor and saved, a second
# launch hands its song over, a song dropped from another program plays,
# the settings page counts the library, the
# desktop's quit ends the program with 0, and after a new start the song
# shows its lyric. Each step is checked through what the window draws
# (the program's item report) or through playerctl.
# Usage: day.sh path/to/vorlane path/to/dragsource [screenshot dir]   (on an
# X display with a window manager and a session bus: dbus-run-session
# tests/with-display.sh)
set -uo pipefail
bin=$(realpath "${1:?usage: day.sh path/to/vorlane path/to/dragsource [screenshot dir]}")
source_bin=$(realpath "${2:?usage: day.sh path/to/vorlane path/to/dragsource [screenshot dir]}")
shots=${3:-$(mktemp -d)}
mkdir -p "$shots"
here=$(cd "$(dirname "$0")" && pwd)
source "$here/program.sh"
need_handoff_port
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || { echo "FAIL: no session bus (run under dbus-run-session)"; exit 1; }

samples=$work/samples
bash "$here/../../scripts/make-samples.sh" "$samples" >/dev/null || { echo "FAIL: the samples could not be made"; exit 1; }
export XDG_CONFIG_HOME=$samples/.config
shot() { import -window root "$shots/day-$1.png"; }
player() { playerctl --player=vorlane "$@" 2>/dev/null; }
# Waits until `playerctl ARGS` prints $1.
tells() { local want=$1; shift; said() { [ "$(player "$@")" = "$want" ]; }; poll 60 said "$@"; }
check_tells() { local step=$1; shift; tells "$@" && pass "$step" || fail "$step: playerctl $2 says '$(player "${@:2}")', not '$1'"; }

"$bin" >"$work/out" 2>"$work/err" &
app=$!; pids+=("$app")
id=$(window_of "$app" Vorlane) || { echo "FAIL: no vorlane window"; cat "$work/err"; exit 1; }
xdotool windowmove --sync "$id" 0 0
expect "the program starts on its home page" tabBar

# The tabs: albums, shows, films each show their cards.
check_shows() { shows "$app" "$2" && pass "$1" || fail "$1: no '$2' ($(texts "$app" | tr '\n' '|'))"; }
click tab1
check_shows "the albums tab shows the newest album" "Evening Signals"
shot albums
click tab2
check_shows "the shows tab shows the show" "Ferry Tales"
click tab3
check_shows "the films tab shows the film" "Night Harbour"
click tab1
expect "back on the albums" artistLink "The Lamplighters"

# An album from its artist's page: its first song plays, and the desktop
# is told what plays.
click artistLink "The Lamplighters"
expect "the artist page opens" albumHeading
click albumCover
expect "the album plays: the header names its song" lineTitle
check_tells "the desktop sees it playing" Playing status
title=$(player metadata xesam:title)
[ -n "$title" ] && pass "the desktop sees what plays: $title" || fail "no title told to the desktop"
shot playing

# The desktop's controls act on the player.
player pause
check_tells "paused from the desktop" Paused status
player play
check_tells "playing again from the desktop" Playing status
player position 10
at_ten() { local p; p=$(player position) && [ "${p%%.*}" -ge 10 ]; }
poll 60 at_ten && pass "a seek from the desktop ($(player position) s)" || fail "no seek: $(player position)"
player next
moved_on() { [ "$(player metadata xesam:title)" != "$title" ]; }
poll 60 moved_on && pass "the next song from the desktop: $(player metadata xesam:title)" \
  || fail "the next song did not come: $(player metadata xesam:title)"
expect "the header follows: $(player metadata xesam:title)" lineTitle "$(player metadata xesam:title)"
click sideBackButton
expect "home again" tabBar

# Search finds a song and opens it.
xdotool key ctrl+f
expect "Ctrl+F opens search" searchField
# Typed into the field itself: the dialog may still be opening.
click searchField
xdotool type --delay 60 "Paper"
expect "search finds the song" searchResults "Paper Boats"
click songThumbnail "Paper Boats"
expect "the found song plays" lineTitle "Paper Boats"
xdotool key Escape
expect_gone "search closed" searchField

# A lyric for the song, written and timed in the editor: the text view, its
# edit button, two lines typed, the second stamped with the song's position.
player position 2
click lyricTapArea
expect "the header opens the text view" textPlayer
click editLyric
expect "the edit button opens the editor" lyricEditor
expect_gone "the editor takes typing once its file is in" editorNote "Loading…"
xdotool type --delay 40 "Folded from the morning news"
xdotool key Return
xdotool type --delay 40 "Set down where the gutter flows"
xdotool key ctrl+Down
click saveLyric
expect "the lyric is saved" editorNote "Saved"
shot editor
click cancelEdit
expect "the editor closes to the text view" lyricLines "Set down where the gutter flows"
click sideBackButton
expect "home from the text view" tabBar

# A second launch hands its song to the running window and ends.
song="$samples/Music/Mira Solberg/Tidewater/02 Salt Road.mp3"
"$bin" "$song" >"$work/second.out" 2>&1 &
second=$!; pids+=("$second")
ended() { ! kill -0 "$second" 2>/dev/null; }
poll 60 ended && wait "$second" && pass "the second launch handed its song over and ended" \
  || fail "the second launch did not end with 0"
check_tells "the handed-over song plays" "Salt Road" metadata xesam:title

# A song dropped from another program plays.
at_origin() { xdotool getwindowgeometry "$id" 2>/dev/null | grep -q 'Position: 0,0 '; }
poll 60 at_origin || fail "the window was not at 0,0 for the drop: $(xdotool getwindowgeometry "$id")"
shot= drag "$samples/Music/Mira Solberg/Tidewater/03 Low Tide.mp3"
check_tells "a song dropped from another program plays" "Low Tide" metadata xesam:title
end_drag

# The settings page counts the library.
click settingsButton
expect "the settings page opens" backButton "Settings"
counted() { texts "$app" | grep -q "files in the index"; }
poll 60 counted && pass "the settings page counts the indexed files: $(texts "$app" | grep "files in the index")" \
  || fail "the settings page shows no count"
shot settings
click backButton "Settings"
expect "home once more" tabBar

# The desktop's quit ends the program with 0; a new start keeps the lyric.
dbus-send --session --type=method_call --dest=org.mpris.MediaPlayer2.vorlane /org/mpris/MediaPlayer2 \
  org.mpris.MediaPlayer2.Quit
gone() { ! kill -0 "$app" 2>/dev/null; }
if poll 60 gone; then
  wait "$app"; status=$?
  [ "$status" = 0 ] && pass "quit from the desktop: ended with 0" || fail "quit from the desktop: ended with $status"
else
  fail "the program still runs a minute after the desktop's quit"
fi

paper="$samples/Music/Mira Solberg/Northern Rooms/02 Paper Boats.mp3"
"$bin" "$paper" >"$work/out2" 2>"$work/err2" &
app=$!; pids+=("$app")
id=$(window_of "$app" Vorlane) || fail "no window after the restart"
check_tells "after a restart the song plays" "Paper Boats" metadata xesam:title
click lyricTapArea
expect "its text view lists the lyric's first line" lyricLines "Folded from the morning news"
expect "and its second" lyricLines "Set down where the gutter flows"
shot restarted

if program_errors "$work/err" | grep -qi "error\|TypeError\|ReferenceError\|Cannot read"; then
  fail "the program reported errors: $(program_errors "$work/err" | grep -i "error\|Cannot read" | head -5 | tr '\n' '|')"
fi
echo "$failures failure(s)"
[ "$failures" -eq 0 ]

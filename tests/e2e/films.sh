#!/usr/bin/env bash
# Watching a film with the real program, run as an ordinary user, by mouse
# and keys (xdotool) and the desktop's media controls (playerctl on a
# session bus of the script's own):
# 1. it starts where it was stopped: moved on to 2:00 and paused, a song
#    handed over, the program closed and started again with the film, it
#    plays on from within a second of 2:00 and says so in the header; a
#    click on the notice plays it from the beginning;
# 2. on the player page, F and a double click fill the screen and Escape
#    leaves it (as the window manager has it); the mouse wheel over the
#    volume control changes the volume;
# 3. a film stopped in its last minutes starts at its beginning next time.
# Usage: films.sh path/to/vorlane   (on an X display with a window manager;
# started as root, it runs itself again as user nobody)
set -uo pipefail
bin=$(realpath "${1:?usage: films.sh path/to/vorlane}")
if [ "$(id -u)" = 0 ]; then
  # root's own tools (a per-user PATH) may not be open to nobody.
  exec setpriv --reuid=65534 --regid=65534 --clear-groups --reset-env \
    env DISPLAY="$DISPLAY" PATH=/usr/local/bin:/usr/bin:/bin VORLANE_RENDERER="${VORLANE_RENDERER:-}" FILMS_SHOTS="${FILMS_SHOTS:-}" \
    dbus-run-session -- bash "$0" "$bin"
fi
here=$(cd "$(dirname "$0")" && pwd)
source "$here/program.sh"
need_handoff_port
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || { echo "FAIL: no session bus"; exit 1; }
echo "running as $(id -un), renderer '${VORLANE_RENDERER:-}'"
# Screenshots go to $FILMS_SHOTS when set (a folder this user can write).
shots=${FILMS_SHOTS:-$work/shots}
mkdir -p "$shots"
shot() { import -window root "$shots/films-$1.png"; }

film="$work/Long Film.mp4"
song="$work/Song.mp3"
ffmpeg -v error -y -f lavfi -i "color=c=teal:s=160x90:r=5:d=400" -pix_fmt yuv420p -c:v libx264 -preset ultrafast \
  -metadata "title=Long Film" "$film" && make_song "$song" "Song" || { echo "FAIL: the files could not be made"; exit 1; }

player() { playerctl --player=vorlane "$@" 2>/dev/null; }
seconds() { local p; p=$(player position) && [ -n "$p" ] && echo "${p%.*}"; }
published() { playerctl -l 2>/dev/null | grep -qx vorlane; }
playing() { [ "$(player status)" = Playing ]; }
paused() { [ "$(player status)" = Paused ]; }
plays_title() { playing && [ "$(player metadata xesam:title)" = "$1" ]; }
ended() { ! kill -0 "$1" 2>/dev/null; }
start() {
  "$bin" "$@" >>"$work/out" 2>>"$work/err" &
  app=$!; pids+=("$app")
  id=$(window_of "$app" Vorlane) || { echo "FAIL: no vorlane window"; cat "$work/err"; exit 1; }
  xdotool windowmove --sync "$id" 0 0
  poll 60 published || fail "the media keys were not published"
}
# Closes the window by its close button, as a user does.
close() {
  xdotool mousemove 640 10
  click closeButton
  poll 60 ended "$app" && pass "$1" || { fail "$1: the program did not end"; kill -KILL "$app"; }
  wait "$app" 2>/dev/null
}
# Moves the film to second $1 and pauses it there.
stop_at() {
  poll 60 plays_title "Long Film" || { fail "the film does not play: '$(player status)' '$(player metadata xesam:title)'"; return 1; }
  player position "$1"
  there() { local s; s=$(seconds) && [ -n "$s" ] && [ "$s" -ge "$1" ]; }
  poll 60 there "$1" || fail "the film did not move to $1 s (at $(player position))"
  player pause
  poll 60 paused || fail "the film did not pause"
}
# Passes when the film plays on from between $1 and $2 seconds (the
# position the player first tells may be that of the opening, 0: what
# counts is where it plays from, and from 0 it would take minutes to get
# there).
starts_between() {
  local s=
  between() { plays_title "Long Film" && s=$(seconds) && [ -n "$s" ] && [ "$s" -ge "$1" ] && [ "$s" -le "$2" ]; }
  if poll 30 between "$1" "$2"; then
    pass "$3 (at $(player position) s)"
  else
    fail "$3: it plays at '${s:-}' s, not between $1 and $2"
  fi
}

# 1. The film, stopped at 2:00; a song handed over; the program closed.
start "$film"
stop_at 120
kept=$(seconds)
"$bin" "$song" >>"$work/out2" 2>>"$work/err2"
poll 60 plays_title "Song" && pass "the song handed over plays" || fail "the song does not play"
close "the program is closed"

# 2. Started again with the film: it plays on from where it was stopped.
start "$film"
starts_between "$kept" "$((kept + 2))" "the film opened again plays on from where it stopped"
expect "the header says where it resumed" lineArtist "Resumed at 02:0${kept: -1} · Start over"
shot resumed
click lineArtist
starts_between 0 3 "a click on the notice starts the film over"
expect_gone "the notice goes" lineArtist "Resumed at 02:0${kept: -1} · Start over"

# 2. The player page: full screen by F and by a double click, left by
# Escape; then, back on the main page, the wheel over the volume control.
full() { xprop -id "$id" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN; }
windowed() { ! full; }
click preview
appears videoScreen || fail "the player page does not open"
xdotool windowactivate --sync "$id" key --clearmodifiers f
poll 30 full && pass "F fills the screen" || fail "F: not full screen ($(xprop -id "$id" _NET_WM_STATE))"
shot full-screen
xdotool key --clearmodifiers Escape
poll 30 windowed && pass "Escape leaves full screen" || fail "Escape: still full screen"
playing && pass "Escape in full screen leaves the film playing" || fail "Escape in full screen: '$(player status)'"
xdotool mousemove 640 300 click --repeat 2 --delay 120 1
poll 30 full && pass "a double click on the film fills the screen" || fail "a double click: not full screen"
xdotool key --clearmodifiers Escape
poll 30 windowed && pass "Escape leaves it again" || fail "Escape: still full screen"
xdotool key --clearmodifiers BackSpace
goes videoScreen || fail "Backspace: the player page stays"
# The header's volume control, on the main page.
volume_now() { player volume; }
# Muted and back (unmuting gives 0.2, as the control was never dragged):
# the control is under the pointer.
click muteButton && xdotool click 1
audible() { awk -v a="$(volume_now)" 'BEGIN { exit !(a > 0.1) }'; }
poll 30 audible || fail "the volume control does not unmute"
before=$(volume_now)
xdotool click 4 click 4
louder() { awk -v a="$(volume_now)" -v b="$before" 'BEGIN { exit !(a > b + 0.05) }'; }
poll 30 louder && pass "the wheel over the volume control turns it up ($before, then $(volume_now))" \
  || fail "the wheel over the volume control: volume $before, then $(volume_now)"

# 3. Stopped in its last minutes: watched; the next time it starts at 0.
stop_at 390
close "the program is closed again"
start "$film"
starts_between 0 3 "a film watched to its end starts at its beginning"
shot from-start
close "the program is closed at last"

[ "$failures" -eq 0 ] || { echo "--- stderr"; program_errors "$work/err"; }
[ "$failures" -eq 0 ]

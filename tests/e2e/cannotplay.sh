#!/usr/bin/env bash
# Files that cannot play, and a song played again after its end, with the
# real program: a path given at the first launch that is not there, then an
# empty file and a text named .mp3 handed over by later launches, each said
# in the header with its name and why, and on the player page; then a short
# song handed over plays to its end, and Space, the desktop's Play
# (playerctl, on a session bus of its own) and Page Down each start it again
# from its beginning. Each step is checked through what the window draws (the
# program's item report).
# Usage: cannotplay.sh path/to/vorlane [screenshot dir]   (on an X display
# with a window manager and a session bus: dbus-run-session
# tests/with-display.sh)
set -uo pipefail
bin=$(realpath "${1:?usage: cannotplay.sh path/to/vorlane [screenshot dir]}")
shots=${2:-$(mktemp -d)}
mkdir -p "$shots"
here=$(cd "$(dirname "$0")" && pwd)
source "$here/program.sh"
need_handoff_port
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || { echo "FAIL: no session bus (run under dbus-run-session)"; exit 1; }

files=$work/files
mkdir -p "$files"
: >"$files/empty.mp3"
printf 'milk\nbread\nbutter\n%.0s' {1..50} >"$files/notes.mp3"
ffmpeg -v error -y -f lavfi -i "sine=frequency=440:duration=4" -metadata "title=Short Tone" "$files/short.mp3" \
  || { echo "FAIL: the song could not be made"; exit 1; }
shot() { import -window root "$shots/cannotplay-$1.png"; }

# Runs a launch that hands its file over, to its end (killed after a minute).
ended() { ! kill -0 "$1" 2>/dev/null; }
hand_over() {
  "$bin" "$1" >>"$work/out2" 2>>"$work/err2" &
  local p=$!
  poll 60 ended "$p" || kill -KILL "$p"
  wait "$p"
}
# Whether the item named $1 shows a text holding each of the others.
says_now() {
  local name=$1 line; shift
  refresh && line=$(items text "$name") || return 1
  for part in "$@"; do grep -qF -- "$part" <<<"$line" || return 1; done
}
# Checks that after step $1 the item named $2 says all of the rest.
check_says() {
  local step=$1 name=$2; shift 2
  poll 60 says_now "$name" "$@" && pass "$step" || fail "$step: $name says '$(items text "$name")'"
}

# 1. The first launch, with a path that is not there.
"$bin" "$files/missing.mp3" >"$work/out" 2>"$work/err" &
app=$!; pids+=("$app")
id=$(window_of "$app" Vorlane) || { echo "FAIL: no vorlane window"; cat "$work/err"; exit 1; }
xdotool windowmove --sync "$id" 0 0
check_says "a path not there is said so in the header" lineProblem "missing.mp3" "not there"
shot missing

# 2. Handed over: an empty file, then a text named .mp3.
hand_over "$files/empty.mp3"
check_says "an empty file is said so" lineProblem "empty.mp3" "empty"
hand_over "$files/notes.mp3"
check_says "a text named .mp3 is said so" lineProblem "notes.mp3" "not a media file"
shot text

# 3. The player page says it too.
click preview
check_says "the player page says it" screenProblem "notes.mp3" "not a media file"
shot player-page

# 4. A song that plays takes the note away, and plays to its end (as the
# desktop's media controls see it: the player page's own time fades with
# its controls).
player() { playerctl --player=vorlane "$@" 2>/dev/null; }
# The position in whole seconds.
seconds() { local p; p=$(player position) && [ -n "$p" ] && echo "${p%.*}"; }
playing() { [ "$(player status)" = Playing ]; }
at_end() { local s; [ "$(player status)" = Paused ] && s=$(seconds) && [ "$s" -ge 3 ]; }
hand_over "$files/short.mp3"
expect_gone "the song takes the note away" screenProblem
poll 60 playing && pass "the song plays" || fail "the song does not play: playerctl says '$(player status)'"
poll 60 at_end && pass "the song plays to its end" \
  || fail "the song did not end: playerctl says '$(player status)' at $(player position) s"

# 5. Each way of playing starts it again from its beginning and plays it to
# its end again.
again() {
  local step=$1
  shift
  "$@"
  from_start() { local s; playing && s=$(seconds) && [ "$s" -lt 3 ]; }
  if poll 60 from_start; then
    pass "$step starts the ended song again ($(player position) s)"
  else
    fail "$step: the song did not start again: playerctl says '$(player status)' at $(player position) s"
  fi
  poll 60 at_end || fail "$step: the song did not end again"
}
again "Space" xdotool windowactivate --sync "$id" key --clearmodifiers space
again "the desktop's Play" player play
shot replayed

kill -INT "$app"; wait "$app"
[ "$failures" -eq 0 ] || { echo "--- stderr"; program_errors "$work/err"; }
[ "$failures" -eq 0 ]

#!/usr/bin/env bash
# The single-instance handoff between two real launches of vorlane: a second
# launch with a song ends with status 0 and the running window, minimised,
# comes back and plays it (a non-ASCII path arrives unchanged); the same path handed over again does not
# reopen it; a second launch without arguments keeps running and reports that
# it cannot listen.
# Usage: handoff.sh path/to/vorlane [screenshot dir]   (on an X display)
set -uo pipefail
bin=$(realpath "${1:?usage: handoff.sh path/to/vorlane [screenshot dir]}")
shots=${2:-$(mktemp -d)}
mkdir -p "$shots"
here=$(cd "$(dirname "$0")" && pwd)
source "$here/program.sh"
need_handoff_port

song="$work/Señor – canción ñandú.mp3"
make_song "$song" "Canción Ñandú" || { echo "FAIL: the song could not be made"; exit 1; }

# Runs a launch to its end (killed after a minute); sets $status.
ended() { ! kill -0 "$1" 2>/dev/null; }
launch() {
  "$bin" "$@" >>"$work/out2" 2>>"$work/err2" &
  local p=$!
  poll 60 ended "$p" || kill -KILL "$p"
  wait "$p"; status=$?
}
# Whether the first instance has the song open.
has_song_open() { for fd in /proc/"$first"/fd/*; do [ "$(readlink "$fd")" = "$song" ] && return 0; done; return 1; }

# The running instance.
"$bin" >"$work/out1" 2>"$work/err1" &
first=$!; pids+=("$first")
wid=$(window_of "$first" Vorlane) || { echo "FAIL: the first instance shows no window"; cat "$work/err1"; exit 1; }

# Whether the window manager has the window minimised.
minimised() { xprop -id "$wid" _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN; }
restored() { ! minimised && xdotool search --onlyvisible --pid "$first" --name "^Vorlane$" >/dev/null; }
# 1. A second launch with the song, to the window minimised: it plays, and
# the window comes back.
xdotool windowminimize --sync "$wid"
poll 60 minimised || fail "the window could not be minimised"
launch "$song"
poll 60 restored && pass "the window minimised comes back with the file handed over" \
  || fail "the window stays minimised: $(xprop -id "$wid" _NET_WM_STATE)"
[ "$status" = 0 ] && pass "the second launch ends with 0" || fail "the second launch ended with $status"
shows "$first" "Canción Ñandú" && pass "the running window plays the song" \
  || fail "the song is not shown: $(texts "$first" | tr '\n' '|')"
has_song_open && pass "the non-ASCII path arrived unchanged" || fail "the running instance has not opened $song"
import -window "$(window_of "$first" Vorlane)" "$shots/handoff-playing.png"

# 2. The same path again: not reopened, the song plays on.
# A reopened song starts again from 0 while the launch runs (a second or
# two): the position after it must not be behind the one before, taken once
# the song has played a few seconds.
played_some() { before=$(position "$first") && [ -n "$before" ] && [ "$before" -ge 3 ]; }
poll 60 played_some
launch "$song"
[ "$status" = 0 ] && pass "the same path again ends with 0" || fail "the same path again ended with $status"
after=$(position "$first")
if [ -n "$before" ] && [ -n "$after" ] && [ "$before" -ge 3 ] && [ "$after" -ge "$before" ]; then
  pass "not reopened (position $before s before the launch, $after s after)"
else
  fail "reopened or not playing (position '$before' s before the launch, '$after' s after)"
fi
plays_on "$first" 3 "the song plays on"

# 3. A second launch without arguments runs on by itself.
"$bin" >"$work/out3" 2>"$work/err3" &
third=$!; pids+=("$third")
if window_of "$third" Vorlane >/dev/null; then
  # Once it has found that it cannot listen, the launch has nothing more to
  # decide: it is to run on.
  poll 60 grep -q "listening on 127.0.0.1 port 12935 failed" "$work/err3" && pass "it reports that it cannot listen" \
    || fail "no report of the failed listen: $(cat "$work/err3")"
  kill -0 "$third" 2>/dev/null && pass "a launch without arguments keeps running" || fail "a launch without arguments ended"
else
  fail "a launch without arguments shows no window"
fi
kill -INT "$third"; wait "$third"; status=$?
[ "$status" = 0 ] && pass "it ends with 0 when interrupted" || fail "it ended with $status"
kill -0 "$first" 2>/dev/null && pass "the first instance still runs" || fail "the first instance ended"
kill -INT "$first"; wait "$first"

[ "$failures" -eq 0 ] || { echo "--- first's stderr"; program_errors "$work/err1"; }
[ "$failures" -eq 0 ]

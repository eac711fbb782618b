#!/usr/bin/env bash
# The single-instance handoff while the running instance is stopped
# (SIGSTOP), run as an ordinary user as users run it:
# 1. stopped past the second launch's wait: the launch keeps the song and
#    stays open as its own window; the running instance, resumed, refuses
#    the late connection. The song plays once, in the second window.
# 2. stopped for less than the wait: resumed, the running window plays the
#    song and the launch ends with 0.
# What plays is read from the item reports, the open files and the media
# keys' metadata (playerctl on a session bus of the script's own).
# Usage: handoff_stopped.sh path/to/vorlane   (on an X display; started as
# root, it runs itself again as user nobody)
set -uo pipefail
bin=$(realpath "${1:?usage: handoff_stopped.sh path/to/vorlane}")
if [ "$(id -u)" = 0 ]; then
  # root's own tools (a per-user PATH) may not be open to nobody.
  exec setpriv --reuid=65534 --regid=65534 --clear-groups --reset-env \
    env DISPLAY="$DISPLAY" PATH=/usr/local/bin:/usr/bin:/bin \
    dbus-run-session -- bash "$0" "$bin"
fi
here=$(cd "$(dirname "$0")" && pwd)
source "$here/program.sh"
need_handoff_port
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || { echo "FAIL: no session bus"; exit 1; }
echo "running as $(id -un)"

player() { playerctl --player=vorlane "$@" 2>/dev/null; }
# Whether process $1 holds the file $2 open.
holds() { for fd in /proc/"$1"/fd/*; do [ "$(readlink "$fd")" = "$2" ] && return 0; done; return 1; }
ended() { ! kill -0 "$1" 2>/dev/null; }

late="$work/Late Song.mp3"
early="$work/Early Song.mp3"
make_song "$late" "Late Song" && make_song "$early" "Early Song" || { echo "FAIL: the songs could not be made"; exit 1; }

"$bin" >"$work/out1" 2>"$work/err1" &
first=$!; pids+=("$first")
window_of "$first" Vorlane >/dev/null || { echo "FAIL: the first instance shows no window"; cat "$work/err1"; exit 1; }
# The first instance owns the media keys' name once it has published it.
published() { playerctl -l 2>/dev/null | grep -qx vorlane; }
poll 60 published || fail "the first instance is not on the session bus"

# 1. Stopped past the launch's wait.
kill -STOP "$first"
"$bin" "$late" >"$work/out2" 2>"$work/err2" &
second=$!; pids+=("$second")
poll 60 grep -q "Late Song.mp3 is opened here, not handed over: the running instance did not take it" "$work/err2" \
  && pass "the launch gives up waiting for the stopped instance" || fail "no give-up: $(cat "$work/err2")"
kill -CONT "$first"
poll 60 grep -q "a handoff was refused" "$work/err1" \
  && pass "resumed, the running instance refuses the late connection" || fail "no refusal: $(program_errors "$work/err1")"
kill -0 "$second" 2>/dev/null && pass "the launch stays open" || fail "the launch ended"
window_of "$second" Vorlane >/dev/null && pass "the launch shows its own window" || fail "the launch shows no window"
shows "$second" "Late Song" && pass "the launch's window plays the song" \
  || fail "the launch's window does not show the song: $(texts "$second" | tr '\n' '|')"
holds "$second" "$late" && pass "the launch has the song open" || fail "the launch has not opened the song"
# The refusal is behind us: nothing more is on its way to the first window.
if holds "$first" "$late" || shows_now "$first" "Late Song"; then
  fail "the running window opened the song too: $(texts "$first" | tr '\n' '|')"
else
  pass "the running window did not open it (played once)"
fi
[ "$(player metadata xesam:title)" != "Late Song" ] && pass "the media keys do not see it in the running window" \
  || fail "the media keys see the song in the running window"
kill -INT "$second"; wait "$second"
unset "pids[-1]"

# 2. Stopped for less than the wait: resumed once the launch's message is
# on its way (its sending end closed, the stopped instance's kernel has it).
kill -STOP "$first"
"$bin" "$early" >"$work/out3" 2>"$work/err3" &
third=$!; pids+=("$third")
sent() { ss -tnH state fin-wait-2 dst 127.0.0.1:12935 | grep -q .; }
poll 60 sent && pass "the launch has sent its song to the stopped instance" || fail "the launch sent nothing"
kill -CONT "$first"
poll 60 ended "$third"
wait "$third"; status=$?
[ "$status" = 0 ] && pass "the launch ends with 0" || fail "the launch ended with $status: $(cat "$work/err3")"
shows "$first" "Early Song" && pass "the running window plays the song" \
  || fail "the running window does not show the song: $(texts "$first" | tr '\n' '|')"
heard() { [ "$(player metadata xesam:title)" = "Early Song" ]; }
poll 60 heard && pass "the media keys see it playing in the running window" \
  || fail "the media keys see '$(player metadata xesam:title)'"
refusals=$(grep -c "a handoff was refused" "$work/err1")
[ "$refusals" = 1 ] && pass "the launch in time was not refused" || fail "$refusals refusals, not the late one only"

kill -INT "$first"; wait "$first"
[ "$failures" -eq 0 ] || { echo "--- first's stderr"; program_errors "$work/err1"; }
[ "$failures" -eq 0 ]

#!/usr/bin/env bash
# The single-instance handoff between two real launches of vorlane: a second
# launch with a song ends with status 0 and the running window plays it (a
# non-ASCII path arrives unchanged); the same path handed over again does not
# reopen it; a second launch without arguments keeps running and reports that
# it cannot listen.
# Usage: handoff.sh path/to/vorlane [screenshot dir]   (on an X display)
set -uo pipefail
bin=$(realpath "${1:?usage: handoff.sh path/to/vorlane [screenshot dir]}")
shots=${2:-$(mktemp -d)}
mkdir -p "$shots"
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
mkdir -p "$HOME"
report=$work/items.json
export VORLANE_ITEM_REPORT=$report
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "PASS: $*"; }

song="$work/Señor – canción ñandú.mp3"
ffmpeg -v error -y -f lavfi -i "sine=frequency=440:duration=60" -metadata "title=Canción Ñandú" "$song" \
  || { echo "FAIL: the song could not be made"; exit 1; }

window_of() {
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --pid "$1" --name '^Vorlane$' 2>/dev/null | head -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
# Runs a launch to its end, at most 20 s; sets $status.
launch() {
  "$bin" "$@" >>"$work/out2" 2>>"$work/err2" &
  local p=$!
  for _ in $(seq 200); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$p" 2>/dev/null && kill -KILL "$p"
  wait "$p"; status=$?
}
# The first instance's shown texts, one per line.
texts() {
  rm -f "$report"
  kill -USR1 "$first" || return 1
  for _ in $(seq 50); do [ -s "$report" ] && break; sleep 0.1; done
  python3 - "$report" <<'PY'
import json, sys
def walk(item):
    if item.get("text"): print(item["text"])
    for child in item.get("children", []): walk(child)
for item in json.load(open(sys.argv[1]))["items"]: walk(item)
PY
}
# The first instance's play position in seconds, from its time text.
position() { texts | awk -F'[ :/]+' '/^[0-9][0-9]:[0-9][0-9] \/ / { print $1 * 60 + $2; exit }'; }
# Whether the first instance has the song open.
has_song_open() { for fd in /proc/"$first"/fd/*; do [ "$(readlink "$fd")" = "$song" ] && return 0; done; return 1; }

# The running instance.
"$bin" >"$work/out1" 2>"$work/err1" &
first=$!; pids+=("$first")
window_of "$first" >/dev/null || { echo "FAIL: the first instance shows no window"; cat "$work/err1"; exit 1; }

# 1. A second launch with the song.
launch "$song"
[ "$status" = 0 ] && pass "the second launch ends with 0" || fail "the second launch ended with $status"
for _ in $(seq 100); do texts | grep -qxF "Canción Ñandú" && break; sleep 0.1; done
texts | grep -qxF "Canción Ñandú" && pass "the running window plays the song" || fail "the song is not shown: $(texts | tr '\n' '|')"
has_song_open && pass "the non-ASCII path arrived unchanged" || fail "the running instance has not opened $song"
import -window "$(window_of "$first")" "$shots/handoff-playing.png"

# 2. The same path again: not reopened, the song plays on.
sleep 2
before=$(position)
launch "$song"
[ "$status" = 0 ] && pass "the same path again ends with 0" || fail "the same path again ended with $status"
sleep 1.5
after=$(position)
if [ -n "$before" ] && [ -n "$after" ] && [ "$after" -gt "$before" ]; then
  pass "not reopened (position $before s, then $after s)"
else
  fail "reopened or not playing (position '$before' s, then '$after' s)"
fi

# 3. A second launch without arguments runs on by itself.
"$bin" >"$work/out3" 2>"$work/err3" &
third=$!; pids+=("$third")
if window_of "$third" >/dev/null; then
  sleep 1
  kill -0 "$third" 2>/dev/null && pass "a launch without arguments keeps running" || fail "a launch without arguments ended"
  grep -q "listening on 127.0.0.1 port 12935 failed" "$work/err3" && pass "it reports that it cannot listen" \
    || fail "no report of the failed listen: $(cat "$work/err3")"
else
  fail "a launch without arguments shows no window"
fi
kill -INT "$third"; wait "$third"; status=$?
[ "$status" = 0 ] && pass "it ends with 0 when interrupted" || fail "it ended with $status"
kill -0 "$first" 2>/dev/null && pass "the first instance still runs" || fail "the first instance ended"
kill -INT "$first"; wait "$first"

[ "$failures" -eq 0 ] || { echo "--- first's stderr"; grep -v "^ALSA\|^mpv: ao\|pw.conf\|libcuda" "$work/err1"; }
[ "$failures" -eq 0 ]

#!/usr/bin/env bash
# Starts the real vorlane on the current display and checks what a user sees:
# the printed argument list, the window's title, place, size and dark colour,
# and exit status 0 when interrupted and when the window is closed.
set -uo pipefail
bin=${1:?usage: launch.sh path/to/vorlane [screenshot dir]}
shots=${2:-$(mktemp -d)}
mkdir -p "$shots"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "PASS: $*"; }

# Waits for the window named Vorlane that belongs to process $1; prints its id.
window_of() {
  for _ in $(seq 100); do
    id=$(xdotool search --sync --onlyvisible --pid "$1" --name '^Vorlane$' 2>/dev/null | head -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

start() {
  "$bin" "$@" >"$work/out" 2>"$work/err" &
  pid=$!
}

finish() { # waits for $pid with a timeout; sets $status to its exit status
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid"; fi
  wait "$pid"; status=$?
}

# 1. Two arguments, interrupted.
start "$work/missing song.mp3" "second"
if id=$(window_of "$pid"); then
  pass "window shown"
  geometry=$(xdotool getwindowgeometry "$id")
  grep -q 'Geometry: 1280x720' <<<"$geometry" && pass "1280 x 720" || fail "size: $geometry"
  sleep 0.5
  import -window "$id" "$shots/launch.png"
  mean=$(convert "$shots/launch.png" -colorspace Gray -format '%[fx:mean]' info:)
  awk -v m="$mean" 'BEGIN { exit !(m < 0.05) }' && pass "window is dark ($mean)" || fail "window not dark: mean $mean"
else
  fail "no window named Vorlane"
fi
head -n 1 "$work/out" | grep -qxF "[$work/missing song.mp3, second]" && pass "argument list printed" \
  || fail "printed: $(head -n 1 "$work/out")"
kill -INT "$pid"
finish
[ "$status" = 0 ] && pass "interrupt ends with 0" || fail "interrupt ended with $status"

# 2. No arguments, window closed by the user.
start
if id=$(window_of "$pid"); then
  head -n 1 "$work/out" | grep -qxF "[]" && pass "empty list printed" || fail "printed: $(head -n 1 "$work/out")"
  # On a loaded machine the window manager may not have taken the window yet
  # when the first Alt+F4 comes; a user would press it again.
  for _ in 1 2 3; do
    xdotool windowactivate --sync "$id" key --clearmodifiers alt+F4 2>/dev/null
    for _ in $(seq 30); do xdotool getwindowname "$id" >/dev/null 2>&1 || break; sleep 0.1; done
    xdotool getwindowname "$id" >/dev/null 2>&1 || break
  done
  xdotool getwindowname "$id" >/dev/null 2>&1 && fail "window still open after three Alt+F4"
  finish
  [ "$status" = 0 ] && pass "closing ends with 0" || fail "closing ended with $status"
else
  fail "no window without arguments"; kill "$pid"; finish
fi

[ -s "$work/err" ] && { echo "--- stderr"; cat "$work/err"; }
[ "$failures" -eq 0 ]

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
source "$(dirname "$0")/../poll.sh"

# Waits for the window named Vorlane that belongs to process $1; prints its id.
window_of() {
  local id
  found() { id=$(xdotool search --onlyvisible --pid "$1" --name '^Vorlane$' 2>/dev/null | head -n 1) && [ -n "$id" ]; }
  poll 60 found "$1" && echo "$id"
}
# Whether the window manager has taken window $1 (it sets WM_STATE on it).
managed() { xprop -id "$1" WM_STATE 2>/dev/null | grep -q 'window state: Normal'; }
# Whether window $1 is gone.
gone() { ! xdotool getwindowname "$1" >/dev/null 2>&1; }
# Whether the window $1 is drawn dark: its mean grey, saved as $2.
dark() {
  import -window "$1" "$2" 2>/dev/null || return 1
  mean=$(convert "$2" -colorspace Gray -format '%[fx:mean]' info:)
  awk -v m="$mean" 'BEGIN { exit !(m < 0.05) }'
}

# A program already listening on the handoff port (a Vorlane left running)
# would take these launches' arguments: end here, saying so.
if (exec 3<>/dev/tcp/127.0.0.1/12935) 2>/dev/null; then
  echo "FAIL: 127.0.0.1 port 12935 is taken (is Vorlane running?); these launches would hand off to it"
  exit 1
fi

start() {
  "$bin" "$@" >"$work/out" 2>"$work/err" &
  pid=$!
}

ended() { ! kill -0 "$pid" 2>/dev/null; }
finish() { # waits for $pid (killed after a minute); sets $status to its exit status
  poll 60 ended || kill -KILL "$pid"
  wait "$pid"; status=$?
}

# 1. Two arguments, interrupted.
start "$work/missing song.mp3" "second"
if id=$(window_of "$pid"); then
  pass "window shown"
  geometry=$(xdotool getwindowgeometry "$id")
  grep -q 'Geometry: 1280x720' <<<"$geometry" && pass "1280 x 720" || fail "size: $geometry"
  # Once drawn (the first frames may still be coming).
  mean=
  poll 60 dark "$id" "$shots/launch.png" && pass "window is dark ($mean)" || fail "window not dark: mean $mean"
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
  # Alt+F4 is the window manager's: it must have taken the window first.
  poll 60 managed "$id" || fail "the window manager has not taken the window"
  timeout 60 xdotool windowactivate --sync "$id" key --clearmodifiers alt+F4 2>/dev/null
  poll 60 gone "$id" || fail "window still open after Alt+F4"
  finish
  [ "$status" = 0 ] && pass "closing ends with 0" || fail "closing ended with $status"
else
  fail "no window without arguments"; kill "$pid"; finish
fi

[ -s "$work/err" ] && { echo "--- stderr"; cat "$work/err"; }
[ "$failures" -eq 0 ]

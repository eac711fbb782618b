#!/usr/bin/env bash
# Runs a command on its own virtual X display with a window manager (openbox),
# as the window tests need real moves, maximising and closing.
set -uo pipefail
dir=$(mktemp -d)
server=
wm=
cleanup() {
  if [ -n "$wm" ]; then kill "$wm" 2>/dev/null; wait "$wm" 2>/dev/null; fi
  if [ -n "$server" ]; then kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; fi
  rm -rf "$dir"
}
trap cleanup EXIT
source "$(dirname "$0")/poll.sh"
POLL_STEP=0.05

# The server picks a free display itself and writes its number once it takes
# connections: no other run choosing a number at the same time can take the
# same one. It keeps running when its last client goes (the checks below come
# and go before the window manager comes).
Xvfb -displayfd 3 -noreset -screen 0 1280x800x24 -nolisten tcp 3>"$dir/display" 2>"$dir/server.log" &
server=$!
numbered() { [ -s "$dir/display" ] || ! kill -0 "$server" 2>/dev/null; }
if ! poll 60 numbered || [ ! -s "$dir/display" ]; then
  echo "with-display.sh: the X server did not start" >&2
  cat "$dir/server.log" >&2
  exit 1
fi
export DISPLAY=:$(head -n 1 "$dir/display")
unset XAUTHORITY

openbox >"$dir/wm.log" 2>&1 &
wm=$!
# The window manager has taken the screen once it names its check window on
# the root (xprop succeeds without it too, saying "not found"). One that does
# not come fails the run rather than leaving the tests without one.
managed() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
up() { managed || ! kill -0 "$wm" 2>/dev/null; }
if ! poll 60 up || ! managed; then
  echo "with-display.sh: the window manager did not take the screen" >&2
  cat "$dir/wm.log" >&2
  exit 1
fi

"$@"

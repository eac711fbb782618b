#!/usr/bin/env bash
# Runs a command on its own virtual X display with a window manager (openbox),
# as the window tests need real moves, maximising and closing.
set -euo pipefail
exec xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  openbox >/dev/null 2>&1 & wm=$!
  # Give the window manager a moment to take the screen.
  for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1 && break; sleep 0.05; done
  "$@"; status=$?
  kill "$wm" 2>/dev/null; wait "$wm" 2>/dev/null
  exit $status' bash "$@"

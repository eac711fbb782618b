#!/bin/sh
# The Wine of the windows preset's tests (cmake/Wine.cmake):
#   wine.sh start   makes the prefix ($WINEPREFIX) when it is new and starts
#                   its server, kept for the tests that follow (each then
#                   starts in a blink instead of bringing Wine up again);
#   wine.sh stop    stops that server and every Wine process of the prefix.
# WINE and WINESERVER name the programs. The server and Wine's own services
# write to /dev/null, so CTest, which waits for the output of a test to
# close, does not wait for them. Should the stop never come, the server
# still ends half a minute after the last test program.
set -eu
case "${1:-}" in
start)
  mkdir -p "$WINEPREFIX"
  "$WINESERVER" -p30 </dev/null >/dev/null 2>&1
  "$WINE" wineboot --init </dev/null >/dev/null 2>&1
  ;;
stop)
  # Nothing to stop is not a failure.
  "$WINESERVER" -k </dev/null >/dev/null 2>&1 || true
  ;;
*)
  echo "usage: wine.sh start|stop" >&2
  exit 2
  ;;
esac

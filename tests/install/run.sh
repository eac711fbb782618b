#!/usr/bin/env bash
# The installed program started through its link, as the menu and the PATH
# start it: bin/vorlane in a tree made by `cmake --install` opens a song
# given as a file URL (as a file manager hands it over), plays it, and has
# loaded the application and the index library from the installed data/,
# never from the build folder.
# Usage: run.sh BUILD_DIR   (on an X display)
set -uo pipefail
build=${1:?usage: run.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../e2e/program.sh"
need_handoff_port

prefix=$work/usr
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; echo "FAIL: cmake --install"; exit 1; }
song="$work/installed song.mp3"
make_song "$song" "Installed Song" || { echo "FAIL: the song could not be made"; exit 1; }
url=$(python3 -c 'import pathlib, sys; print(pathlib.Path(sys.argv[1]).as_uri())' "$song")

# Started from another folder, through the link.
(cd / && exec "$prefix/bin/vorlane" "$url") >"$work/out" 2>"$work/err" &
app=$!; pids+=("$app")
if ! window_of "$app" Vorlane >/dev/null; then
  echo "FAIL: the installed program shows no window"; cat "$work/err"; exit 1
fi
pass "the installed program shows its window"
shows "$app" "Installed Song" && pass "it plays the song given as a file URL" \
  || fail "the song is not shown: $(texts "$app" | tr '\n' '|')"
plays_on "$app" 0 "the song plays on"

# Which files of ours the process has mapped.
mapped() { awk '{ print $6 }' "/proc/$app/maps" | grep -E '/(app\.so|libutils\.so|libutils_av\.so)$' | sort -u; }
for lib in app.so libutils.so; do
  mapped | grep -qxF "$prefix/lib/vorlane/data/$lib" && pass "$lib loaded from the installed data/" \
    || fail "$lib not loaded from $prefix/lib/vorlane/data: $(mapped | tr '\n' ' ')"
done
mapped | grep -qF "$build" && fail "a library of the build folder is loaded: $(mapped | tr '\n' ' ')"

kill -TERM "$app"
ended() { ! kill -0 "$app" 2>/dev/null; }
poll 60 ended || kill -KILL "$app"
wait "$app"; status=$?
[ "$status" = 0 ] && pass "it ends with 0 when asked to" || fail "it ended with $status"
grep "cannot load" "$work/err" && fail "a library could not be loaded"
[ "$failures" -eq 0 ]

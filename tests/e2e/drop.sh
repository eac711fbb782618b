#!/usr/bin/env bash
# Files dragged from another program onto the real vorlane window, with the
# pointer, as a user drags them: the grey frame while the drag is over the
# window, "link" taken, two dropped songs becoming the playlist (the first
# plays), then a dropped lyric file becoming the playing song's lyric while
# the song plays on.
# Usage: drop.sh path/to/vorlane path/to/dragsource [screenshot dir]   (on an
# X display with a window manager)
set -uo pipefail
bin=$(realpath "${1:?usage: drop.sh path/to/vorlane path/to/dragsource [screenshot dir]}")
source_bin=$(realpath "${2:?usage: drop.sh path/to/vorlane path/to/dragsource [screenshot dir]}")
shots=${3:-$(mktemp -d)}
mkdir -p "$shots"
here=$(cd "$(dirname "$0")" && pwd)
source "$here/program.sh"
need_handoff_port

for n in 1 2; do
  make_song "$work/song$n.mp3" "Dropped Song $n" || { echo "FAIL: the songs could not be made"; exit 1; }
done
printf '[00:00.00]Words Dropped In\n[00:50.00]Much later\n' >"$work/words.lrc"

"$bin" >"$work/out" 2>"$work/err" &
app=$!; pids+=("$app")
id=$(window_of "$app" Vorlane) || { echo "FAIL: no vorlane window"; cat "$work/err"; exit 1; }
xdotool windowmove "$id" 0 0
at_origin() { xdotool getwindowgeometry "$id" 2>/dev/null | grep -q 'Position: 0,0 '; }
poll 60 at_origin || fail "the window was not moved to 0,0: $(xdotool getwindowgeometry "$id")"

# 1. Two songs: the frame while over the window, then the playlist.
shot=drop-over-window.png drag "$work/song1.mp3" "$work/song2.mp3"
[ "$dropped" = link ] && pass "the window took the drop as a link" || fail "the drop was taken as '$dropped'"
edge=$(convert "$shots/drop-over-window.png" -crop 1x1+0+400 -format '%[fx:int(255*r)]' info:)
[ "$edge" -ge 100 ] && [ "$edge" -le 160 ] && pass "grey frame while dragging ($edge)" || fail "no grey frame while dragging (red $edge)"
shows "$app" "Dropped Song 1" && pass "the first dropped song plays" || fail "the song is not shown: $(texts "$app" | tr '\n' '|')"
poll 60 unframed && pass "the frame is gone after the drop" || fail "the frame stays after the drop (red $(edge_red))"

end_drag

# 2. A lyric file while it plays: its words show, the song goes on from
# where it was (it does not start again).
played=$(position "$app")
shot= drag "$work/words.lrc"
shows "$app" "Words Dropped In" && pass "the dropped lyric is shown" || fail "the lyric is not shown: $(texts "$app" | tr '\n' '|')"
# The header shows the lyric's line where the title was; the time goes on.
plays_on "$app" "${played:-0}" "the song plays on"
import -window root "$shots/drop-lyric.png"

kill -INT "$app"; wait "$app"
[ "$failures" -eq 0 ] || { echo "--- stderr"; program_errors "$work/err"; }
[ "$failures" -eq 0 ]

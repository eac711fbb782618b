# Shared by the end-to-end scripts that run the real program: sourced, not
# run. Sets up a home of its own, the item report and the PASS/FAIL lines,
# and ends every process listed in `pids` when the script ends.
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

source "$(dirname "${BASH_SOURCE[0]}")/../poll.sh"

# A sine tone of 60 s titled $2, as MP3 at $1.
make_song() { ffmpeg -v error -y -f lavfi -i "sine=frequency=440:duration=60" -metadata "title=$2" "$1"; }

# Waits for the visible window named $2 of process $1; prints its id.
window_of() {
  local id
  found() { id=$(xdotool search --onlyvisible --pid "$1" --name "^$2\$" 2>/dev/null | head -n 1) && [ -n "$id" ]; }
  poll 60 found "$1" "$2" && echo "$id"
}
# The texts the window of process $1 shows, one per line (its item report).
texts() {
  rm -f "$report"
  kill -USR1 "$1" || return 1
  poll 60 test -s "$report" || return 1
  python3 - "$report" <<'PY'
import json, sys
def walk(item):
    if item.get("text"): print(item["text"])
    for child in item.get("children", []): walk(child)
for item in json.load(open(sys.argv[1]))["items"]: walk(item)
PY
}
# Whether process $1 shows the text $2, waiting for it up to a minute.
shows_now() { texts "$1" | grep -qxF "$2"; }
shows() { poll 60 shows_now "$1" "$2"; }
# The play position of process $1 in seconds, from its time text.
position() { texts "$1" | awk -F'[ :/]+' '/^[0-9][0-9]:[0-9][0-9] \/ / { print $1 * 60 + $2; exit }'; }
# Passes when the position of process $1 is past $2 s and moves on from
# there (waited for up to a minute).
plays_on() {
  local before after=
  before=$(position "$1")
  moved_on() { after=$(position "$1") && [ -n "$after" ] && [ "$after" -gt "$before" ]; }
  [ -n "$before" ] && poll 60 moved_on "$1"
  if [ -n "$before" ] && [ -n "$after" ] && [ "$after" -gt "$before" ] && [ "$before" -ge "$2" ]; then
    pass "$3 (position $before s, then $after s)"
  else
    fail "$3: not so (position '$before' s, then '$after' s)"
  fi
}
# The program's standard error without the sound system's complaints.
program_errors() { grep -v "^ALSA\|^mpv: ao\|pw.conf\|libcuda" "$@"; }
# Ends the script when a program already listens on the handoff port (a
# Vorlane left running): the launches here would hand their files to it.
need_handoff_port() {
  if (exec 3<>/dev/tcp/127.0.0.1/12935) 2>/dev/null; then
    echo "FAIL: 127.0.0.1 port 12935 is taken (is Vorlane running?); these launches would hand off to it"
    exit 1
  fi
}

# The item report of the program whose id is in $app (items.py reads it).
items() { python3 "$(dirname "${BASH_SOURCE[0]}")/items.py" "$report" "$@"; }
# A new item report of the program; false when none comes.
refresh() {
  rm -f "$report"
  kill -USR1 "$app" 2>/dev/null || return 1
  poll 30 test -s "$report"
}
shown() { refresh && items has "$@"; }
not_shown() { refresh && ! items has "$@"; }
# Waits (at most a minute) until the window draws an item named $1 (showing $2).
appears() { poll 60 shown "$@"; }
# Waits (at most a minute) until it draws none.
goes() { poll 60 not_shown "$@"; }
# Clicks the centre of the item named $1 (showing $2), waiting (at most a
# minute) for the window to draw it: what a step brings up may still be
# on its way when the step's own check has passed.
click() {
  local at
  appears "$@" && at=$(items centre "$@") || { fail "nothing named $1 ${2:-} to click"; return 1; }
  xdotool mousemove $at click 1
}
# Checks that after step $1 the window draws the item named $2 ($3).
expect() { local step=$1; shift; appears "$@" && pass "$step" || fail "$step: no $* ($(texts "$app" | tr '\n' '|'))"; }
expect_gone() { local step=$1; shift; goes "$@" && pass "$step" || fail "$step: $* still drawn"; }

# Drops from another program: the tests' drag source ($source_bin) on the
# left, vorlane's window at the origin. The red of the window's left edge,
# beside the pointer's path, tells its drop frame (grey, 128, while a drag
# is over the window; the dark page otherwise).
edge_red() { import -window root -crop 1x1+0+400 -format '%[fx:int(255*r)]' info:; }
framed() { local red; red=$(edge_red) && [ "$red" -ge 100 ] && [ "$red" -le 160 ]; }
unframed() { local red; red=$(edge_red) && [ "$red" -lt 20 ]; }

# Drags the files given from a source window to the middle of vorlane's
# window; $shot names a screenshot taken while the drag is over it (once the
# window shows that it has taken the drag in: its grey frame).
drag() {
  "$source_bin" "$@" >"$work/source.out" 2>/dev/null &
  local source=$!
  dropped=
  window_of "$source" dragsource >/dev/null || { fail "no drag source window"; kill "$source" 2>/dev/null; return 1; }
  # At a hand's pace; what the steps lead to is waited on below.
  xdotool mousemove 80 80 sleep 0.3 mousedown 1
  for step in 120 200 300 400 500 600 640; do xdotool mousemove "$step" "$((step * 360 / 640))" sleep 0.05; done
  poll 60 framed
  if [ -n "${shot:-}" ]; then import -window root "$shots/$shot"; fi
  xdotool mouseup 1
  poll 60 grep -q dropped "$work/source.out"
  dropped=$(sed -n 's/^dropped: //p' "$work/source.out")
  # The source hands the files over when the window asks, which may be
  # after its drag has returned: it stays until end_drag.
  pids+=("$source")
}
end_drag() {
  local source=${pids[-1]}
  kill "$source" 2>/dev/null; wait "$source" 2>/dev/null
  unset "pids[-1]"
}

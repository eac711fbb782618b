#!/usr/bin/env bash
# The library home of the real program over a generated library, as a user
# meets it: a first start on an empty index (the tabs start the indexing),
# then a second start. In both, each of the four tabs must show its cards,
# read from the program's item report (what the window shows) and from
# screenshots, and the song given on the command line must be in the
# history of that same run.
# Usage: library.sh path/to/vorlane [screenshot dir]   (on an X display with
# a window manager: see tests/with-display.sh)
set -uo pipefail
bin=$(realpath "${1:?usage: library.sh path/to/vorlane [screenshot dir]}")
shots=${2:-$(mktemp -d)}
mkdir -p "$shots"
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid"; wait "$pid" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT

home=$work/home
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share
mkdir -p "$XDG_CONFIG_HOME"
cat >"$XDG_CONFIG_HOME/user-dirs.dirs" <<'EOF'
XDG_MUSIC_DIR="$HOME/Music"
XDG_PICTURES_DIR="$HOME/Pictures"
XDG_VIDEOS_DIR="$HOME/Videos"
EOF
report=$work/items.json
export VORLANE_ITEM_REPORT=$report

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "PASS: $*"; }
view() { python3 "$here/library_view.py" "$@"; }
now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f", b - a }'; }
source "$here/../poll.sh"
POLL_STEP=0.25

started=$(now)
bash "$here/make-library.sh" "$home" || { echo "FAIL: the library could not be made"; exit 1; }
manifest=$home/library.tsv
echo "library: $(cut -f1 "$manifest" | sort | uniq -c | awk '{ printf "%s %ss ", $1, $2 }')made in $(since "$started") s"
# Two songs to open from the command line, one per run.
song1=$(awk -F'\t' '$1 == "song" { n++ } n == 40 { print $2; exit }' "$manifest")
song2=$(awk -F'\t' '$1 == "song" { n++ } n == 200 { print $2; exit }' "$manifest")

# Starts the program with the arguments given and waits for its window.
start() {
  "$bin" "$@" >>"$work/out" 2>>"$work/err" &
  pid=$!
  window=
  poll 60 window_or_end
  [ -n "$window" ] || { fail "no window (the program $(kill -0 "$pid" 2>/dev/null && echo runs || echo ended))"; return 1; }
}
window_or_end() {
  kill -0 "$pid" 2>/dev/null || return 0
  window=$(xdotool search --onlyvisible --pid "$pid" --name '^Vorlane$' 2>/dev/null | head -n 1)
  [ -n "$window" ]
}

# Asks the program for a new item report and waits until it is written.
refresh() {
  rm -f "$report"
  kill -USR1 "$pid" 2>/dev/null || return 1
  poll 60 test -s "$report"
}

click_tab() {
  local at
  refresh && at=$(view tab "$report" "$1") || { fail "tab $1 not found"; return 1; }
  # shellcheck disable=SC2086
  xdotool mousemove $at click 1
}

# The page of tab $1 as the program shows it now (further arguments are
# handed to library_view.py page); its description in $work/page.
page_now() { refresh && view page "$report" "$manifest" "$@" >"$work/page" 2>&1; }
# Waits up to 60 s for tab $1 to show its cards (what library_view.py page
# checks), then checks them on a screenshot. $2 names the step.
check_tab() {
  local tab=$1 name=$2; shift 2
  local t0; t0=$(now)
  if ! poll 60 page_now "$tab" "$@"; then
    fail "$name (after $(since "$t0") s): $(cat "$work/page")"
    import -window root "$shots/$name.png"
    return 1
  fi
  # The report says what is drawn; the screen shows it a frame later.
  shot() { import -window root "$shots/$name.png" && page_now "$tab" "$@" --shot "$shots/$name.png"; }
  if poll 60 shot "$@"; then
    pass "$name in $(since "$t0") s: $(head -n 1 "$work/page")"
  else
    fail "$name on the screen: $(cat "$work/page")"
  fi
}

# Shows tab $1 and waits until its query has answered (the spinner has gone).
visit_tab() {
  click_tab "$1" || return 1
  settled() { refresh && view settled "$report" "$1"; }
  poll 60 settled "$1" || fail "tab $1 still loading after 60 s"
}

# Closes the window as a user does and waits for the program to end with 0.
close() {
  xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4 2>/dev/null
  poll 60 eval '! kill -0 "$pid" 2>/dev/null'
  if kill -0 "$pid" 2>/dev/null; then
    fail "$1: the program still runs a minute after alt+F4"
    kill -KILL "$pid"
  fi
  wait "$pid"; local status=$?
  pid=
  [ "$status" = 0 ] && pass "$1: closed with 0" || fail "$1: closing ended with $status"
}

data=$XDG_DATA_HOME/Vorlane
echo "== first start, empty index, opening $song1"
if start "$song1"; then
  check_tab 0 first-history --opened "$song1"
  # Each library tab indexes its folder when shown; the albums stay on the
  # screen while the index fills, and must then show the albums.
  for tab in 2 3 1; do visit_tab "$tab"; done
  t0=$(now)
  if poll 180 view indexed "$data" "$home/Music" "$home/Pictures" "$home/Videos" >"$work/indexed"; then
    pass "indexed in $(since "$t0") s: $(tail -n 1 "$work/indexed")"
  else
    fail "indexing not done after 180 s: $(tail -n 1 "$work/indexed")"
  fi
  check_tab 1 first-albums
  for tab in 2 3; do
    click_tab "$tab" && check_tab "$tab" "first-$(view name "$tab")"
  done
  close "first start"
fi

echo "== second start, opening $song2"
if start "$song2"; then
  check_tab 0 second-history --opened "$song2" --opened "$song1"
  for tab in 1 2 3; do
    click_tab "$tab" && check_tab "$tab" "second-$(view name "$tab")"
  done
  close "second start"
fi

[ -s "$work/err" ] && { echo "--- stderr of the program"; tail -n 40 "$work/err"; }
echo "screenshots in $shots; total $(since "$started") s"
[ "$failures" -eq 0 ]

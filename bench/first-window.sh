#!/usr/bin/env bash
# Start-up, vorlane (release build) against VLC and the floor (the smallest
# Qt Quick program, ../shared/bench/floor, in the renderer vorlane is given:
# the software one unless -m gpu) in the same run, with the same harness
# (../shared/bench/first-window.sh): five warm starts each, medians. vorlane starts on a library of 10,000 songs of which 500 were
# opened, so its history tab has cards to show; it reports its start-up
# timeline (process start, application library loaded, engine ready, index
# library loaded, views loaded, window shown, first frame, history cards
# drawn), and the harness takes each program's memory 5 s after its window.
# -m picks the renderer (auto, gpu or software; default auto, as users run it).
#   bench/first-window.sh [-r RUNS] [-n SONGS] [-o OPENED] [-w WORKDIR] [-m RENDERER]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
shared=$(cd "$root/../shared/bench" && pwd)
RUNS=5; SONGS=10000; OPENED=500; WORK=${TMPDIR:-/tmp}/vorlane-startup-bench; RENDERER=auto
while getopts "r:n:o:w:m:h" o; do
  case $o in
    r) RUNS=$OPTARG;; n) SONGS=$OPTARG;; o) OPENED=$OPTARG;; w) WORK=$OPTARG;; m) RENDERER=$OPTARG;;
    *) sed -n 2,11p "$0"; exit 2;;
  esac
done

bash "$root/scripts/install-deps.sh" >/dev/null
command -v vlc >/dev/null || apt-get install -y -qq --no-install-recommends vlc >/dev/null
id bench >/dev/null 2>&1 || useradd -m bench
cmake --preset release -S "$root" -DVORLANE_BENCH=ON >/dev/null
cmake --build "$root/build/release" >/dev/null

# The library, indexed, with its first OPENED songs opened; the programs run
# as the unprivileged user (VLC refuses root), who owns it.
mkdir -p "$WORK"
home=$WORK/home
if [ ! -f "$home/.corpus/manifest.json" ] || [ ! -f "$WORK/opened-$OPENED" ]; then
  rm -rf "$home" "$WORK"/opened-*
  "$shared/make-corpus.sh" -n "$SONGS" -o "$home" >/dev/null
  mkdir -p "$home/.config"
  printf 'XDG_MUSIC_DIR="$HOME/Music"\nXDG_PICTURES_DIR="$HOME/Pictures"\nXDG_VIDEOS_DIR="$HOME/Videos"\n' \
    > "$home/.config/user-dirs.dirs"
  bench=$root/build/release/bench/library/library_bench
  HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
    QT_QPA_PLATFORM=offscreen "$bench" index >/dev/null
  HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
    QT_QPA_PLATFORM=offscreen "$bench" open "$OPENED"
  touch "$WORK/opened-$OPENED"
fi
floor=$(bash "$shared/floor/build.sh" "$WORK/floor-build")
floor_backend=software; [ "$RENDERER" = gpu ] && floor_backend=
chown -R bench: "$WORK"
chmod 755 "$WORK"

rows=$WORK/first-window.tsv; : > "$rows"
timeline=$WORK/timeline.log; : > "$timeline"; chmod 666 "$timeline"
export XR_HOME=$home
echo "== start to first window, warm medians of $RUNS (and memory 5 s after it)"
"$shared/first-window.sh" -r "$RUNS" -u bench -k 5 -l vorlane -o "$rows" \
  -- sh -c 'VORLANE_REPORT_START=1 exec "$0" "$2" 2>>"$1"' "$root/build/release/vorlane" "$timeline" \
     "--renderer=$RENDERER" 2>&1 | grep '^#'
"$shared/first-window.sh" -r "$RUNS" -u bench -k 5 -l vlc -o "$rows" \
  -- vlc --no-qt-privacy-ask --no-video-title-show 2>&1 | grep '^#'
XR_EXTRA_ENV=${floor_backend:+QT_QUICK_BACKEND=$floor_backend} \
  "$shared/first-window.sh" -r "$RUNS" -u bench -k 5 -l floor -o "$rows" -- "$floor" 2>&1 | grep '^#'

# Memory 5 s after the window, medians over the warm runs.
python3 - "$rows" <<'PY'
import json, statistics, sys
mem = {}
for line in open(sys.argv[1]):
    f = line.rstrip("\n").split("\t")
    if len(f) < 6 or f[2] != "warm":
        continue
    try:
        m = json.loads(f[5])
    except ValueError:
        continue
    if "rss_kb" in m:
        mem.setdefault(f[0], []).append(m["rss_kb"] / 1024)
for label, values in mem.items():
    print(f"# {label}: RSS 5 s after the window, median {statistics.median(values):.0f} MiB (n={len(values)})")
PY

# vorlane's own timeline: each step's median over the warm starts (the first
# start, with a cold disk cache for the fonts and shaders, is left out).
awk '
  /^start: main entered/ { run++ }
  /^start: / && run > 1 {
    step = $0; sub(/^start: /, "", step); sub(/ [0-9.]+ s$/, "", step)
    t = $(NF - 1); n[step]++; v[step, n[step]] = t
    if (!(step in order)) { order[step] = ++steps; names[steps] = step }
  }
  END {
    printf "== vorlane start-up timeline, seconds since process start, medians of %d warm starts\n", run - 1
    for (i = 1; i <= steps; i++) {
      s = names[i]; k = n[s]
      for (a = 1; a <= k; a++) x[a] = v[s, a]
      for (a = 1; a <= k; a++) for (b = a + 1; b <= k; b++) if (x[b] < x[a]) { t = x[a]; x[a] = x[b]; x[b] = t }
      m = (k % 2) ? x[(k + 1) / 2] : (x[k / 2] + x[k / 2 + 1]) / 2
      printf "  %-28s %.3f (n=%d)\n", s, m, k
    }
  }' "$timeline"
echo "targets: first window at most 1.3 x the floor's and below VLC's; first frame before VLC's first window;"
echo "         history cards drawn within 0.300 s; RSS below VLC's"

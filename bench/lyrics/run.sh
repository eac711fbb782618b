#!/usr/bin/env bash
# The text view must not cost playback CPU: a song with a 200-line lyric
# playing for 30 s with the text view open (the list follows the song), next
# to the same song with the main page's header alone, in the same run (CPU
# and memory by ../shared/bench/play-cpu.sh); then the time to read a lyric
# file at the size limit.
#   bench/lyrics/run.sh [-r RUNS] [-T SECONDS] [-s LINE_SECONDS] [-m RENDERER] [-b BUILDDIR]
# LINE_SECONDS: time between two lines of the lyric (default 0.3, a line
# about three times a second; a sung song is nearer 2 to 4). RENDERER: auto
# (default, as users run it), gpu or software.
# Target: text view within 1.3 times the header alone; parse under 2 ms.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd); root=$(cd "$here/../.." && pwd)
harness=${VORLANE_BENCH_HARNESS:-$root/../shared/bench/play-cpu.sh}
RUNS=3; T=30; STEP=0.3; BUILD=$root/build/release; RENDERER=auto
while getopts "r:T:s:m:b:h" o; do case $o in r) RUNS=$OPTARG;; T) T=$OPTARG;; s) STEP=$OPTARG;; b) BUILD=$OPTARG;;
  m) RENDERER=$OPTARG;;
  *) sed -n 2,12p "$0"; exit 2;; esac; done
cd "$root"
if [ -f "$BUILD/CMakeCache.txt" ]; then cmake -S "$root" -B "$BUILD" -DVORLANE_BENCH=ON >/dev/null
else cmake --preset release -B "$BUILD" -DVORLANE_BENCH=ON >/dev/null; fi
cmake --build "$BUILD" --target vorlane app utils lyric_bench >/dev/null
command -v xdotool >/dev/null || { echo "xdotool is needed to open the text view" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/.config"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
song=$work/song.mp3
ffmpeg -v error -f lavfi -i "sine=frequency=440:duration=60" -ac 2 -b:a 192k -metadata title=Song -metadata artist=Singer "$song"
# 200 lines, one every STEP seconds.
awk -v step="$STEP" 'BEGIN { for (i = 0; i < 200; i++) { t = step * i; printf "[%02d:%05.2f]Line %d of the song, sung slowly\n", int(t / 60), t - 60 * int(t / 60), i } }' > "$work/song.lrc"

# Starts the program, waits for its window and taps the header's lyric line.
cat > "$work/on-text-view.sh" <<'EOS'
#!/usr/bin/env bash
"$@" & pid=$!
wid=$(xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -1)
sleep 2
xdotool mousemove --window "$wid" 300 40 click 1
wait "$pid"
EOS
chmod +x "$work/on-text-view.sh"
rows=$work/rows.tsv
echo "# label run cpu_s cpu_% pulse_cpu_s streams alive mem"
"$harness" -P -r "$RUNS" -T "$T" -l header -o "$rows" -- "$BUILD/vorlane" "--renderer=$RENDERER" "$song"
"$harness" -P -r "$RUNS" -T "$T" -l textview -o "$rows" -- "$work/on-text-view.sh" "$BUILD/vorlane" "--renderer=$RENDERER" "$song"
awk -F'\t' -f "$root/bench/lib/median.awk" -f <(echo '{ cpu[$1] = cpu[$1] " " $3 }
  END {
    h = median(cpu["header"]); t = median(cpu["textview"])
    printf "header alone, lyric line following: %.2f s CPU over %s s (median)\n", h, T
    printf "text view following:                %.2f s CPU over %s s (median)\n", t, T
    if (h > 0) printf "ratio text view/header: %.2f (target <= 1.3)\n", t / h
  }') T="$T" "$rows"
"$BUILD/bench/lyrics/lyric_bench" 21

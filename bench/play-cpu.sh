#!/usr/bin/env bash
# CPU of the whole program playing a 60-second audio file for 30 s with its
# main window visible under Xvfb (the header shows the song, its time and
# position bar), next to mpv playing the same file in its own window, in the
# same run. Audio goes to a PulseAudio null sink, so the "streams" column
# shows whether each program was really playing.
# With -i: nothing playing, both programs idle on their first screen
# (vorlane's home page, mpv's idle window), for the resident memory at rest.
# With -v: a 60-second 1080p video instead, shown on the player page (the
# header's preview is clicked once the window is up; the pointer then rests,
# so the control area fades out), next to mpv in a window of the same size.
#
#   bench/play-cpu.sh [-i|-v] [-r RUNS] [-T SECONDS] [path/to/vorlane]
#
# Default program: build/release/vorlane (cmake --preset release && cmake
# --build --preset release). Targets: no more CPU than mpv, and a smaller
# resident set than mpv's, playing and idle.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
harness=${VORLANE_BENCH_HARNESS:-$root/../shared/bench/play-cpu.sh}
runs=3; seconds=30; video=0; idle=0
while getopts "ivr:T:h" opt; do
  case $opt in
    i) idle=1;; v) video=1;; r) runs=$OPTARG;; T) seconds=$OPTARG;;
    *) sed -n '2,18p' "$0"; exit 2;;
  esac
done
shift $((OPTIND - 1))
program=${1:-$root/build/release/vorlane}
[ -x "$program" ] || { echo "no program at $program" >&2; exit 1; }
command -v mpv >/dev/null || { echo "mpv is needed for the comparison (scripts/install-deps.sh)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rows=$work/rows.tsv
echo "# label run cpu_s cpu_% pulse_cpu_s streams alive mem"
if [ "$idle" = 1 ]; then
  "$harness" -P -r "$runs" -T "$seconds" -l vorlane -o "$rows" -- "$program"
  "$harness" -P -r "$runs" -T "$seconds" -l mpv -o "$rows" -- mpv --force-window=yes --idle=yes --no-terminal
elif [ "$video" = 1 ]; then
  command -v xdotool >/dev/null || { echo "xdotool is needed to open the player page" >&2; exit 1; }
  media=$work/film.mp4
  ffmpeg -v error -f lavfi -i "testsrc2=s=1920x1080:r=30:d=60" -f lavfi -i "sine=frequency=440:duration=60" \
    -pix_fmt yuv420p -c:v libx264 -preset veryfast -crf 23 -c:a aac -shortest "$media"
  # Starts the program, waits for its window and clicks the header's
  # preview (top left, under the 1-pixel border) to open the player page.
  cat > "$work/on-player-page.sh" <<'EOS'
#!/usr/bin/env bash
"$@" & pid=$!
wid=$(xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -1)
sleep 2
xdotool mousemove --window "$wid" 60 75 click 1
wait "$pid"
EOS
  chmod +x "$work/on-player-page.sh"
  "$harness" -P -r "$runs" -T "$seconds" -l vorlane -o "$rows" -- "$work/on-player-page.sh" "$program" "$media"
  "$harness" -P -r "$runs" -T "$seconds" -l mpv -o "$rows" -- mpv --force-window=yes --no-terminal --geometry=1280x720 "$media"
else
  media=$work/song.mp3
  ffmpeg -v error -f lavfi -i "sine=frequency=440:duration=60" -ac 2 -b:a 192k "$media"
  "$harness" -P -r "$runs" -T "$seconds" -l vorlane -o "$rows" -- "$program" "$media"
  "$harness" -P -r "$runs" -T "$seconds" -l mpv -o "$rows" -- mpv --force-window=yes --no-terminal "$media"
fi

what=$([ "$idle" = 1 ] && echo idle || echo playing)
python3 - "$rows" "$seconds" "$what" <<'PY'
import json, statistics, sys
rows, seconds, what = sys.argv[1], sys.argv[2], sys.argv[3]
cpu, rss = {}, {}
for line in open(rows):
    f = line.rstrip("\n").split("\t")
    if len(f) < 3 or f[0].startswith("#"):
        continue
    try:
        cpu.setdefault(f[0], []).append(float(f[2]))
    except ValueError:
        continue
    for field in f[3:]:
        if field.startswith("{"):
            try:
                rss.setdefault(f[0], []).append(json.loads(field)["rss_kb"] / 1024)
            except (ValueError, KeyError):
                pass
for label in ("vorlane", "mpv"):
    c = statistics.median(cpu[label]) if cpu.get(label) else float("nan")
    r = statistics.median(rss[label]) if rss.get(label) else float("nan")
    print(f"{label + ' ' + what + ':':<18} {c:.2f} s CPU over {seconds} s, RSS {r:.0f} MiB (medians)")
v, m = cpu.get("vorlane"), cpu.get("mpv")
if v and m and statistics.median(m) > 0:
    print(f"ratio vorlane/mpv CPU: {statistics.median(v) / statistics.median(m):.2f} (target <= 1)")
PY

#!/usr/bin/env bash
# CPU of the whole program playing a 60-second audio file for 30 s with its
# main window visible under Xvfb (the header shows the song, its time and
# position bar), in each renderer, next to mpv and VLC playing the same file
# in their own windows, in the same run. Audio goes to a PulseAudio null sink,
# so the "streams" column shows whether each program was really playing.
# With -i: nothing playing, every program idle on its first screen
# (vorlane's home page, mpv's idle window, VLC's window), for the resident
# memory at rest.
# With -v: a 60-second 1080p video instead, shown on the player page (the
# header's preview is clicked once the window is up; the pointer then rests,
# so the control area fades out), next to mpv in a window of the same size.
#
#   bench/play-cpu.sh [-i|-v] [-r RUNS] [-T SECONDS] [-m RENDERERS] [-P PEERS] [path/to/vorlane]
#
# RENDERERS: vorlane's renderers to measure, comma-separated (default
# "software,gpu"; "auto" is what the machine picks). PEERS: the players beside
# it (default "mpv,vlc"; VLC runs as the user "bench", made if missing, as it
# refuses root; it is installed if missing). Default program:
# build/release/vorlane (cmake --preset release && cmake --build --preset
# release). Targets: a song costs at most 0.8 x mpv's CPU and no more than
# VLC's; a video at most 0.6 x mpv's; a smaller resident set than VLC's,
# playing and idle.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
harness=${VORLANE_BENCH_HARNESS:-$root/../shared/bench/play-cpu.sh}
runs=3; seconds=30; video=0; idle=0; renderers=software,gpu; peers=mpv,vlc
while getopts "ivr:T:m:P:h" opt; do
  case $opt in
    i) idle=1;; v) video=1;; r) runs=$OPTARG;; T) seconds=$OPTARG;; m) renderers=$OPTARG;; P) peers=$OPTARG;;
    *) sed -n '2,24p' "$0"; exit 2;;
  esac
done
shift $((OPTIND - 1))
program=${1:-$root/build/release/vorlane}
[ -x "$program" ] || { echo "no program at $program" >&2; exit 1; }
command -v mpv >/dev/null || { echo "mpv is needed for the comparison (scripts/install-deps.sh)" >&2; exit 1; }
IFS=, read -r -a renderers <<<"$renderers"
IFS=, read -r -a peers <<<"$peers"
with_peer() { local p; for p in "${peers[@]}"; do [ "$p" = "$1" ] && return 0; done; return 1; }
if with_peer vlc; then
  command -v vlc >/dev/null || apt-get install -y -qq --no-install-recommends vlc >/dev/null
  id bench >/dev/null 2>&1 || useradd -m bench
fi

work=$(mktemp -d)
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT
# Each renderer of vorlane as a row label of its own: vorlane-software, vorlane-gpu.
vorlane_runs() {
  local r
  for r in "${renderers[@]}"; do
    "$harness" -P -r "$runs" -T "$seconds" -l "vorlane-$r" -o "$rows" -- "$@" "--renderer=$r"
  done
}
vlc_run() {
  with_peer vlc || return 0
  "$harness" -P -u bench -r "$runs" -T "$seconds" -l vlc -o "$rows" -- \
    vlc --no-qt-privacy-ask --no-video-title-show "$@"
}
mpv_run() { with_peer mpv || return 0; "$harness" -P -r "$runs" -T "$seconds" -l mpv -o "$rows" -- "$@"; }
rows=$work/rows.tsv
echo "# label run cpu_s cpu_% pulse_cpu_s streams alive mem"
if [ "$idle" = 1 ]; then
  vorlane_runs "$program"
  mpv_run mpv --force-window=yes --idle=yes --no-terminal
  vlc_run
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
  vorlane_runs "$work/on-player-page.sh" "$program" "$media"
  mpv_run mpv --force-window=yes --no-terminal --geometry=1280x720 "$media"
else
  media=$work/song.mp3
  ffmpeg -v error -f lavfi -i "sine=frequency=440:duration=60" -ac 2 -b:a 192k "$media"
  vorlane_runs "$program" "$media"
  mpv_run mpv --force-window=yes --no-terminal "$media"
  vlc_run "$media"
fi

what=$([ "$idle" = 1 ] && echo idle || { [ "$video" = 1 ] && echo "playing the video" || echo "playing the song"; })
python3 - "$rows" "$seconds" "$what" "$video" <<'PY'
import json, statistics, sys
rows, seconds, what, video = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4] == "1"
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
med = lambda d, k: statistics.median(d[k]) if d.get(k) else float("nan")
print(f"== {what}: medians, CPU over {seconds} s")
for label in cpu:
    line = f"{label:<18} CPU {med(cpu, label):5.2f} s   RSS {med(rss, label):4.0f} MiB"
    if label.startswith("vorlane") and what != "idle":
        v = med(cpu, label)
        for peer, bound in (("mpv", 0.6 if video else 0.8), ("vlc", 1.0)):
            if peer in cpu and med(cpu, peer) > 0:
                verdict = "met" if v <= bound * med(cpu, peer) else "NOT met"
                line += f"   x{v / med(cpu, peer):.2f} {peer} (target <= {bound}: {verdict})"
    if label.startswith("vorlane") and "vlc" in rss:
        line += f"   RSS {'below' if med(rss, label) < med(rss, 'vlc') else 'NOT below'} VLC's"
    print(line)
PY

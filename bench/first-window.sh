#!/usr/bin/env bash
# Start-up: from process start to the first window, for vorlane (release
# build) and VLC, in the same run and with the same harness: five warm starts
# each, medians. vorlane also reports when its first frame was drawn.
#   bench/first-window.sh [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
shared=$(cd "$root/../shared/bench" && pwd)
runs=${1:-5}
out=$root/bench/out; mkdir -p "$out"

bash "$root/scripts/install-deps.sh" >/dev/null
command -v vlc >/dev/null || apt-get install -y -qq --no-install-recommends vlc >/dev/null
id bench >/dev/null 2>&1 || useradd -m bench
cmake --preset release -S "$root" >/dev/null
cmake --build "$root/build/release" >/dev/null

# Both programs run as the same unprivileged user (VLC refuses root).
rows=$out/first-window.tsv; : > "$rows"
"$shared/first-window.sh" -r "$runs" -u bench -l vorlane -o "$rows" \
  -- env VORLANE_REPORT_FIRST_FRAME=1 "$root/build/release/vorlane" 2>&1 | grep '^#'
"$shared/first-window.sh" -r "$runs" -u bench -l vlc -o "$rows" \
  -- vlc --no-qt-privacy-ask --no-video-title-show 2>&1 | grep '^#'

# vorlane's own first-frame figure, over the same number of warm starts.
frames=()
for _ in $(seq "$runs"); do
  t=$(xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
        VORLANE_REPORT_FIRST_FRAME=1 "$1" 2>&1 & p=$!
        sleep 3; kill $p; wait $p' bash "$root/build/release/vorlane" 2>/dev/null \
      | sed -n 's/^first frame: \([0-9.]*\) s$/\1/p')
  [ -n "$t" ] && frames+=("$t")
done
printf '%s\n' "${frames[@]}" | sort -n | awk '{a[NR]=$1} END {
  if (NR == 0) { print "# vorlane first frame: none"; exit }
  m = (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2
  printf "# vorlane first frame drawn: median %.3f s (n=%d)\n", m, NR }'

#!/usr/bin/env bash
# Runs the benchmarks of bench/, each with its peer or floor in the same run,
# and prints one table: figure, ours, peer, ratio (ours / peer) and target.
# Each benchmark's own output is kept in LOGDIR/NAME.log; one that fails is
# a row saying so, and the others still run.
#
#   bench/all.sh [-q] [-o LOGDIR] [NAME...]
#
#   NAME   any of: first-window handoff play play-idle play-video watch-idle
#          index index-watch queries library strip search lyrics
#          (default: all, in that order)
#   -q     quick: smaller libraries and fewer, shorter runs (the figures are
#          noisier; the table says the sizes each used)
#   -o     where the logs go (default: a new folder under /tmp)
#
# Needs a quiet machine and no other Vorlane running (the benchmarks that
# start the program take the handoff port). Takes about an hour in full
# (-q: about a quarter of that). Peers it installs with apt when missing:
# VLC (first-window), the Music Player Daemon (index).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
quick=0
logs=
while getopts "qo:h" o; do
  case $o in q) quick=1;; o) logs=$OPTARG;; *) sed -n 2,19p "$0"; exit 2;; esac
done
shift $((OPTIND - 1))
all=(first-window handoff play play-idle play-video watch-idle index index-watch queries library strip search lyrics)
names=("$@"); [ ${#names[@]} -gt 0 ] || names=("${all[@]}")
for n in "${names[@]}"; do
  [[ " ${all[*]} " == *" $n "* ]] || { echo "bench/all.sh: no benchmark '$n' (one of: ${all[*]})" >&2; exit 2; }
done
logs=${logs:-$(mktemp -d /tmp/vorlane-bench-all.XXXXXX)}
mkdir -p "$logs"

if (exec 3<>/dev/tcp/127.0.0.1/12935) 2>/dev/null; then
  echo "bench/all.sh: 127.0.0.1 port 12935 is taken (is Vorlane running?); stop it first" >&2
  exit 1
fi
bash "$root/scripts/install-deps.sh" >/dev/null
peers=()
command -v mpd >/dev/null || peers+=(mpd)
command -v mpc >/dev/null || peers+=(mpc)
command -v vlc >/dev/null || peers+=(vlc)
if [ ${#peers[@]} -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${peers[@]}" >/dev/null
fi
cmake --preset release -S "$root" -DVORLANE_BENCH=ON >/dev/null && cmake --build "$root/build/release" >/dev/null \
  || { echo "bench/all.sh: the release build failed" >&2; exit 1; }

# The command of benchmark $1, full or quick.
command_of() {
  local full quick_args
  case $1 in
    first-window) full=(bench/first-window.sh) quick_args=(bench/first-window.sh -r 3 -n 2000 -o 100 -w /tmp/vorlane-startup-bench-quick);;
    handoff)      full=(bench/handoff.sh) quick_args=(bench/handoff.sh 5);;
    play)         full=(bench/play-cpu.sh) quick_args=(bench/play-cpu.sh -r 1 -T 15);;
    play-idle)    full=(bench/play-cpu.sh -i) quick_args=(bench/play-cpu.sh -i -r 1 -T 15);;
    play-video)   full=(bench/play-cpu.sh -v) quick_args=(bench/play-cpu.sh -v -r 1 -T 15);;
    watch-idle)   full=(bench/watch-idle.sh) quick_args=(bench/watch-idle.sh -n 2000 -r 1 -T 15);;
    index)        full=(bench/index/run.sh) quick_args=(bench/index/run.sh -n 2000 -r 20000);;
    index-watch)  full=(bench/index/watch.sh) quick_args=(bench/index/watch.sh -n 2000 -T 10 -t 3);;
    queries)      full=(bench/queries/run.sh) quick_args=(bench/queries/run.sh -r 20000);;
    library)      full=(bench/library/run.sh) quick_args=(bench/library/run.sh -n 4000 -w /tmp/vorlane-library-bench-quick);;
    strip)        full=(bench/strip/run.sh) quick_args=(bench/strip/run.sh -n 2000 -r 1);;
    search)       full=(bench/search/run.sh) quick_args=(bench/search/run.sh -r 20000 -n 2);;
    lyrics)       full=(bench/lyrics/run.sh) quick_args=(bench/lyrics/run.sh -r 1 -T 15);;
  esac
  if [ "$quick" = 1 ]; then printf '%s\n' "${quick_args[@]}"; else printf '%s\n' "${full[@]}"; fi
}

echo "== load before: $(uptime)" | tee "$logs/load.log"
for n in "${names[@]}"; do
  mapfile -t cmd < <(command_of "$n")
  echo "== $n: ${cmd[*]}" >&2
  start=$SECONDS
  (cd "$root" && bash "${cmd[@]}") >"$logs/$n.log" 2>"$logs/$n.err"
  echo "$? $((SECONDS - start)) ${cmd[*]}" >"$logs/$n.status"
done
echo "== load after: $(uptime)" | tee -a "$logs/load.log"

python3 "$here/lib/table.py" "$logs" "${names[@]}"
echo "logs: $logs"

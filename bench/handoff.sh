#!/usr/bin/env bash
# Handoff latency: from starting a second vorlane with a song to the running
# instance having that file open (its playback opened it), over RUNS
# launches, each with a song of its own; the median and the largest, and the
# median time the second launch took to end (release build, under Xvfb).
#   bench/handoff.sh [RUNS]     (target: median under 300 ms)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
runs=${1:-10}

bash "$root/scripts/install-deps.sh" >/dev/null
cmake --preset release -S "$root" >/dev/null
cmake --build "$root/build/release" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ffmpeg -v error -y -f lavfi -i "sine=frequency=440:duration=60" "$work/song.mp3"
for i in $(seq "$runs"); do cp "$work/song.mp3" "$work/song $i.mp3"; done

xvfb-run -a -s "-screen 0 1280x800x24" python3 - "$root/build/release/vorlane" "$work" "$runs" <<'PY'
import os, statistics, subprocess, sys, time
binary, work, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
env = dict(os.environ, HOME=work + "/home", XDG_CONFIG_HOME=work + "/home/.config",
           XDG_DATA_HOME=work + "/home/.local/share")
os.makedirs(env["HOME"], exist_ok=True)
quiet = dict(stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)

def has_open(pid, path):
    fds = "/proc/%d/fd" % pid
    for fd in os.listdir(fds):
        try:
            if os.readlink(os.path.join(fds, fd)) == path:
                return True
        except OSError:
            pass
    return False

first = subprocess.Popen([binary], **quiet)
time.sleep(3)  # its window is up and idle
opened, ended = [], []
try:
    for i in range(1, runs + 1):
        song = "%s/song %d.mp3" % (work, i)
        start = time.monotonic()
        second = subprocess.Popen([binary, song], **quiet)
        while not has_open(first.pid, song):
            if time.monotonic() - start > 10:
                sys.exit("# handoff: run %d never opened %s" % (i, song))
            time.sleep(0.001)
        opened.append(time.monotonic() - start)
        status = second.wait(timeout=20)
        ended.append(time.monotonic() - start)
        if status != 0:
            sys.exit("# handoff: the second launch ended with %d" % status)
        time.sleep(1)
finally:
    first.terminate()
    first.wait()
ms = lambda v: "%.0f ms" % (v * 1000)
print("# handoff to opened: median %s, largest %s (n=%d; target median under 300 ms)"
      % (ms(statistics.median(opened)), ms(max(opened)), runs))
print("# the first handoff, which also makes the running instance's player: %s" % ms(opened[0]))
print("# second launch ended after: median %s" % ms(statistics.median(ended)))
PY

#!/usr/bin/env bash
# Installs what is missing, builds a release and starts Vorlane.
# Arguments are passed to the player: scripts/run.sh ~/Music/song.mp3
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
exec build/release/vorlane "$@"

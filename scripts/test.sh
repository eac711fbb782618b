#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless: all tests in
# a debug build (window tests on a virtual display), then the tests that need
# no window again under AddressSanitizer and UndefinedBehaviorSanitizer, then
# the checks of the real program on the release build (the one users run),
# and last the Windows halves, cross-compiled, with their tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
jobs=$(nproc)

for preset in debug asan release windows; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs" --timeout 600
done

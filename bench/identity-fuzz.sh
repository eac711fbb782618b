#!/usr/bin/env bash
# The identity fuzzer (tests/index/tst_index_fuzz) run long: many seeds, each
# in a process of its own, against the index library of a given build. Not in
# CI: the test command runs two seeds. Runs as root (mounts in a namespace of
# its own, folders of mode 000 for the library's threads).
#
#   bench/identity-fuzz.sh [-l LIBBUILD] [-t TESTBUILD] [-s FIRST_SEED] [-n SEEDS] [-k STEPS] [-o LOGDIR]
#
# LIBBUILD: the build whose data/libutils.so is fuzzed (default build/release;
# its `utils` target is built first). TESTBUILD: where the fuzzer and the stat
# shim are built (default build/debug; a configuration with the unit tests).
# Defaults: seeds 1..100 of 200 steps each, 20,000 steps. Prints one line per
# failed seed with its replay command, and the totals; exits 1 when one failed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
libbuild=$root/build/release; testbuild=$root/build/debug
first=1; seeds=100; steps=200; logs=${TMPDIR:-/tmp}/vorlane-identity-fuzz
while getopts "l:t:s:n:k:o:h" opt; do
  case $opt in
    l) libbuild=$OPTARG;; t) testbuild=$OPTARG;; s) first=$OPTARG;; n) seeds=$OPTARG;; k) steps=$OPTARG;;
    o) logs=$OPTARG;; *) sed -n '2,13p' "$0"; exit 2;;
  esac
done
preset_of() { basename "$1"; }
for build in "$libbuild" "$testbuild"; do
  [ -f "$build/CMakeCache.txt" ] || cmake --preset "$(preset_of "$build")" >/dev/null
done
libbuild=$(cd "$libbuild" && pwd); testbuild=$(cd "$testbuild" && pwd)
cmake --build "$libbuild" -j 2 --target utils >/dev/null
cmake --build "$testbuild" -j 2 --target tst_index_fuzz statfail_shim >/dev/null
fuzzer=$testbuild/tests/index/tst_index_fuzz
shim=$testbuild/tests/index/libstatfail_shim.so
mkdir -p "$logs"

echo "# library $libbuild/data/libutils.so, seeds $first..$((first + seeds - 1)), $steps steps each; logs in $logs"
passed=0; failed=0; start=$(date +%s)
for seed in $(seq "$first" $((first + seeds - 1))); do
  log=$logs/seed-$seed.log
  if VORLANE_BUILD_DIR=$libbuild LD_PRELOAD=$shim QT_QPA_PLATFORM=offscreen \
       VORLANE_FUZZ_SEEDS=$seed VORLANE_FUZZ_STEPS=$steps "$fuzzer" "seed:$seed" >"$log" 2>&1; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "seed $seed failed: $(grep -m1 -o 'step [0-9]*: .*' "$log" || tail -1 "$log")"
    echo "  replay: VORLANE_BUILD_DIR=$libbuild LD_PRELOAD=$shim VORLANE_FUZZ_SEEDS=$seed VORLANE_FUZZ_STEPS=$steps $fuzzer"
  fi
done
echo "identity fuzz: $((passed * steps)) steps passed in $passed seeds, $failed seeds failed, $(( $(date +%s) - start )) s"
[ "$failed" -eq 0 ]

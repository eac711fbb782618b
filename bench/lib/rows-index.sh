# Sourced by the benchmarks that run the application over a generated index
# of ROWS rows. Needs root, WORK, ROWS, TARGET (the benchmark's executable
# target) and FLOOR_RUNS. Builds the release configuration with the
# benchmarks, fills WORK/query-ROWS with index_bench (which times the raw
# clauses through the index library and the SQLite floor), and sets
# bench_env: the environment (a home under WORK) in which that index is the
# application's own.
mkdir -p "$WORK"
cmake --preset release -DVORLANE_BENCH=ON >/dev/null
cmake --build "$root/build/release" --target app utils "$TARGET" >/dev/null
cmake -S "$root/bench/index" -B "$root/build/bench-index" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build/bench-index" >/dev/null

echo "== index library and SQLite floor at $ROWS rows"
"$root/build/bench-index/index_bench" queries "$root/build/release/data/libutils.so" "$WORK" "$ROWS" "$FLOOR_RUNS"

home=$WORK/home; mkdir -p "$home/.config" "$home/data" "$home/Music"
ln -sfn "$WORK/query-$ROWS" "$home/data/Vorlane"
bench_env=(HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/data")

#!/usr/bin/env bash
# Builds every tests/*/fuzz target as a libFuzzer program (clang, AddressSanitizer
# and UndefinedBehaviorSanitizer, in a build folder of its own) and runs each,
# from its seed corpus, for a while. By hand, not in CI; CI replays the seeds.
#   bench/fuzz.sh [seconds per target, default 180] [target names...]
# FUZZ_JOBS (default 2) fuzzing processes per target; FUZZ_BUILD_DIR the folder.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-180}
shift || true
build=${FUZZ_BUILD_DIR:-build-fuzz}
jobs=${FUZZ_JOBS:-2}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUOVAN_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j"${BUILD_JOBS:-8}" --target fuzzers
targets=("$@")
if ((${#targets[@]} == 0)); then
  for source in tests/*/fuzz/*.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi
for name in "${targets[@]}"; do
  seeds=$PWD/$(dirname tests/*/fuzz/"$name".cpp)/$name
  # New inputs go to a working corpus of the build, not into the tree's seeds;
  # each worker logs to fuzz-N.log in the target's folder.
  work=$build/fuzzing/$name
  rm -rf "$work/logs" && mkdir -p "$work/corpus" "$work/logs"
  (cd "$work/logs" && ASAN_OPTIONS=detect_leaks=0 "$OLDPWD/$build/tests/fuzz_$name" -max_total_time="$seconds" \
     -jobs="$jobs" -workers="$jobs" -max_len=65536 -artifact_prefix="$OLDPWD/$work/" ../corpus "$seeds" >/dev/null 2>&1) || true
  runs=$(cat "$work"/logs/fuzz-*.log | sed -n 's/^Done \([0-9]*\) runs.*/\1/p' | awk '{n += $1} END {print n + 0}')
  found=$(ls "$work" | grep -c -E '^(crash|leak|timeout|oom)-' || true)
  echo "$name: $runs inputs in $seconds s ($jobs workers), $found findings"
  grep -h -m3 "ERROR: \|SUMMARY: " "$work"/logs/fuzz-*.log || true
done

#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test through ctest,
# once as the machine is set and once in a zone far from UTC; then each program
# run whole in random order. Nothing may be left in the temporary folder.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
build=${BUILD_DIR:-build}
jobs=${JOBS:-$(nproc)}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$jobs"
# The Debian package: built, unpacked into a scratch root, validated and started.
BUILD_DIR="$build" scripts/package-check.sh
cd "$build"

# The tests get a temporary folder of their own, so that what they leave behind
# can be told from what other programs put in the shared one.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/quovan-tests.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export TMPDIR=$scratch

ctest --output-on-failure --timeout 300 -j"$jobs" "$@"
# UTC-9:30: a date taken in the wrong zone lands on another day, and a
# half-hour offset shows arithmetic in whole hours.
TZ=Pacific/Marquesas ctest --output-on-failure --timeout 300 -j"$jobs" "$@"

# ctest runs each test in a process of its own; each program must also pass
# run whole, one test after another sharing the process, in any order.
if [ "$#" -eq 0 ]; then
  failed=()
  for program in tests/test_*; do
    [ -f "$program" ] && [ -x "$program" ] || continue
    seed=${QUOVAN_TEST_SEED:-$((RANDOM % 99999 + 1))}
    echo "$program: random order, seed $seed"
    if ! timeout 600 "$program" --gtest_brief=1 --gtest_shuffle --gtest_random_seed="$seed" >"$program.whole.log" 2>&1; then
      failed+=("$program (seed $seed)")
    fi
  done
  if ((${#failed[@]})); then
    echo "Failed when run whole (see each program's .whole.log; QUOVAN_TEST_SEED=N repeats an order): ${failed[*]}" >&2
    exit 1
  fi
  echo "Every test program passes run whole."
fi

left=$(cd "$scratch" && find . -mindepth 1 -maxdepth 3 | sort)
if [ -n "$left" ]; then
  echo "The tests left these in the temporary folder:" >&2
  echo "$left" >&2
  exit 1
fi
echo "The tests left nothing in the temporary folder."

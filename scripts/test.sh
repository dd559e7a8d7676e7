#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test through ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)"
# The Debian package: built, unpacked into a scratch root, validated and started.
BUILD_DIR="$build" scripts/package-check.sh
cd "$build"
ctest --output-on-failure --timeout 300 -j"$(nproc)" "$@"
# ctest runs each test in a process of its own; each program must also pass
# run whole, one test after another sharing the process.
if [ "$#" -eq 0 ]; then
  failed=()
  for program in tests/test_*; do
    [ -f "$program" ] && [ -x "$program" ] || continue
    if ! timeout 600 "$program" --gtest_brief=1 >"$program.whole.log" 2>&1; then
      failed+=("$program")
    fi
  done
  if ((${#failed[@]})); then
    echo "Failed when run whole (see each program's .whole.log): ${failed[*]}" >&2
    exit 1
  fi
  echo "Every test program passes run whole."
fi

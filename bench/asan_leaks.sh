#!/usr/bin/env bash
# Builds the setup, how-to, editor and popover tests, the setup-cycle
# benchmark, the program's own process tests (which start the program) and
# the other screens' tests with AddressSanitizer in a build folder of their own, runs each whole
# offscreen with the leak check on, and fails on any error or leak. Leaks
# inside Qt and system libraries are suppressed by bench/lsan.supp, one
# library per entry, never our own functions.
#   bench/asan_leaks.sh [build folder (default build-asan)] [cycles (default 20)] [all]
# With "all" the whole tree is built and every test program is run.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-asan}
cycles=${2:-20}
programs=(test_setup_pager test_how_to test_usage_editors test_popover bench_setup_help_cycles test_app
  test_summary test_details test_counter_editor test_usage_settings test_speed_screen test_popover_menu test_ui_layer)

export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
flags="-fsanitize=address -fno-omit-frame-pointer"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address" >/dev/null
if [ "${3:-}" = all ]; then
  cmake --build "$build" -j"${JOBS:-6}"
  programs=(bench_setup_help_cycles)
  for t in "$build"/tests/test_*; do
    [ -f "$t" ] && [ -x "$t" ] && programs+=("$(basename "$t")")
  done
else
  cmake --build "$build" -j"${JOBS:-6}" --target "${programs[@]}" quovan
fi

export QT_QPA_PLATFORM=offscreen QUOVAN_CYCLES=$cycles
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/bench/lsan.supp:print_suppressions=1"
failed=()
for t in "${programs[@]}"; do
  program="$build/tests/$t"
  [[ $t == bench_* ]] && program="$build/bench/$t"
  echo "== $t"
  if ! "$program" >"$build/$t.asan.txt" 2>&1; then
    failed+=("$t")
    grep -E -A30 "ERROR: (Address|Leak)Sanitizer" "$build/$t.asan.txt" | head -60 || tail -20 "$build/$t.asan.txt"
  fi
  grep -E "^Suppressions used:" -A20 "$build/$t.asan.txt" | grep -E "^ +[0-9]+ " || true
done
if ((${#failed[@]})); then
  echo "failed: ${failed[*]} (full output in $build/<program>.asan.txt)"
  exit 1
fi
echo "no leaks or errors in ${programs[*]}"

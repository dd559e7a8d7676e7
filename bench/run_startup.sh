#!/usr/bin/env bash
# scripts/run.sh on a built tree, nothing changed, to the program's first
# window: the build's up-to-date check, the start-up and the map of the first
# window, timed by the first-window benchmark on a virtual X display of its
# own beside a bare Qt Widgets window, for a used installation with a history
# of 3,361 rows. Every run ends with SIGTERM.
#   bench/run_startup.sh [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
command -v Xvfb >/dev/null || { echo "needs Xvfb (apt-get install -y xvfb)" >&2; exit 1; }
build=${BUILD_DIR:-build}
[ -f "$build/build.ninja" ] || { echo "build the tree first (scripts/run.sh once)" >&2; exit 1; }
cmake --build "$build" --target quovan bench_startup_window >/dev/null # up to date before the measurement
QUOVAN_STARTUP_RUNS=$runs QUOVAN_STARTUP_COMMAND="$PWD/scripts/run.sh" \
  "$build/bench/bench_startup_window" --benchmark_filter='BM_FirstWindow/3361/'

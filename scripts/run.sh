#!/usr/bin/env bash
# Builds the application when needed and starts it; without a display it runs
# offscreen. On a built tree only the (quick) up-to-date check of the build
# runs: it configures again by itself when a CMakeLists or a source folder changed.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
if [ ! -f "$build/build.ninja" ]; then
  # A fresh clone: the packages, then the first configuration.
  scripts/deps.sh
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target quovan | { grep -v '^ninja: no work to do' || true; }
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  export QT_QPA_PLATFORM=offscreen
  echo "quovan: no display (DISPLAY and WAYLAND_DISPLAY are unset), so it runs without a window" \
       "on Qt's offscreen platform, sampling as usual. Stop it with Ctrl-C, or with: kill $$" >&2
fi
exec "$build/quovan" "$@"

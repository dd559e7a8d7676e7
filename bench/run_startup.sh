#!/usr/bin/env bash
# scripts/run.sh on a built tree, nothing changed, to the program's first
# window on a virtual X display: the build's up-to-date check, the start-up
# and the first mapped window, in a fresh installation each time. Prints each
# run and the median in milliseconds; every run ends with SIGTERM.
#   bench/run_startup.sh [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "needs $tool (apt-get install -y xvfb xdotool)" >&2; exit 1; }
done
build=${BUILD_DIR:-build}
[ -f "$build/build.ninja" ] || { echo "build the tree first (scripts/run.sh once)" >&2; exit 1; }
cmake --build "$build" --target quovan >/dev/null # up to date before the measurement

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
home=$(mktemp -d)
cleanup() { kill "$xvfb" 2>/dev/null || true; rm -rf "$home"; }
trap cleanup EXIT
for _ in $(seq 1 100); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.05; done

times=()
for i in $(seq 1 "$runs"); do
  rm -rf "$home/run" "$home/data" "$home/config"
  mkdir -m 700 "$home/run"
  start=$(date +%s%N)
  DISPLAY=$display XDG_RUNTIME_DIR="$home/run" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
    scripts/run.sh >/dev/null 2>"$home/err.txt" &
  pid=$!
  if DISPLAY=$display timeout 20 xdotool search --sync --onlyvisible --pid "$pid" >/dev/null 2>&1; then
    ms=$(( ($(date +%s%N) - start) / 1000000 ))
    times+=("$ms")
    echo "run $i: ${ms} ms to the first window"
  else
    echo "run $i: no window within 20 s" >&2
  fi
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
done
((${#times[@]})) || exit 1
median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
echo "median of ${#times[@]}: ${median} ms from scripts/run.sh to the first window"

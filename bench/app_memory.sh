#!/usr/bin/env bash
# Starts the program offscreen in a fresh installation, reports how long it
# took to its first sample, lets it sample for a while (default 60 s: the
# first sample and two timed ones), then its resident memory, and ends it
# with SIGTERM.
#   bench/app_memory.sh [path/to/quovan] [seconds]
set -euo pipefail
binary=${1:-build/quovan}
seconds=${2:-60}
[ -x "$binary" ] || { echo "no program at $binary (build the quovan target first)" >&2; exit 1; }
command -v sqlite3 >/dev/null || { echo "needs the sqlite3 tool" >&2; exit 1; }

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/run"
store="$home/data/quovan/Documents/Quovan.sqlite"

start=$(date +%s%N)
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen \
  XDG_RUNTIME_DIR="$home/run" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
  "$binary" >"$home/out.txt" 2>&1 &
pid=$!

# The first sample writes the cellular row's "currentDate".
first=""
for _ in $(seq 1 400); do
  if [ -f "$store" ] && [ -n "$(sqlite3 -readonly "$store" 'SELECT currentDate FROM Cellular' 2>/dev/null || true)" ]; then
    first=$(( ($(date +%s%N) - start) / 1000000 ))
    break
  fi
  sleep 0.01
done
echo "start-up to the first sample: ${first:-?} ms (process start, store, window, model; polled every 10 ms)"

sleep "$seconds"
rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
hwm=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")
echo "resident memory after ${seconds} s of sampling: $((rss / 1024)) MB (peak $((hwm / 1024)) MB)"

kill -TERM "$pid"
status=0
wait "$pid" || status=$?
rows=$(sqlite3 -readonly "$store" 'SELECT COUNT(*) FROM History')
echo "exit status $status, History rows $rows"

#!/usr/bin/env bash
# Builds the Debian package (of the tree in BUILD_DIR), unpacks it into a scratch root
# and checks it as a desktop would take it: the menu entry and the AppStream
# file validate, and the installed program starts and takes its first sample.
set -euo pipefail
cd "$(dirname "$0")/.."
scratch=$(mktemp -d)
ns=""
cleanup() {
  [ -n "$ns" ] && ip netns del "$ns" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

deb=$(scripts/package.sh)
dpkg-deb -f "$deb" Depends | grep -q libqt6widgets6 || { echo "package check: $deb names no Qt runtime" >&2; exit 1; }
root="$scratch/root"
dpkg-deb -x "$deb" "$root"
for f in usr/bin/quovan usr/share/applications/quovan.desktop usr/share/metainfo/org.quovan.quovan.metainfo.xml \
         usr/share/icons/hicolor/48x48/apps/quovan.png usr/share/icons/hicolor/256x256/apps/quovan.png; do
  [ -e "$root/$f" ] || { echo "package check: $f is not in $deb" >&2; exit 1; }
done
desktop-file-validate "$root/usr/share/applications/quovan.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.quovan.quovan.metainfo.xml" >/dev/null

# The installed program, offscreen, in an installation of its own. As root it
# runs in a network namespace whose interfaces take both roles, so that it has
# counters to sample; otherwise the store's creation is all it can show.
home="$scratch/home"
mkdir -p "$home/run" && chmod 700 "$home/run"
run=("$root/usr/bin/quovan")
if [ "$(id -u)" -eq 0 ]; then
  ns="qvpkg$$"
  ip netns add "$ns"
  ip netns exec "$ns" sh -c 'ip link set lo up && ip link add en0 type veth peer name qven0 &&
    ip link add pdp_ip0 type veth peer name qvpdp0 && ip link set en0 up && ip link set pdp_ip0 up'
  run=(ip netns exec "$ns" "$root/usr/bin/quovan")
fi
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$home/run" \
    XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
    "${run[@]}" >/dev/null 2>"$scratch/stderr.txt" &
pid=$!
store="$home/data/quovan/Documents/Quovan.sqlite"
sampled=""
for _ in $(seq 1 300); do
  kill -0 "$pid" 2>/dev/null || break
  if [ -f "$store" ]; then
    if [ -z "$ns" ]; then sampled=store; break; fi
    at=$(sqlite3 -readonly "$store" 'SELECT max(currentDate) FROM Wifi' 2>/dev/null || true)
    if [ -n "$at" ]; then sampled=sample; break; fi
  fi
  sleep 0.1
done
kill -TERM "$pid" 2>/dev/null || true
status=0; wait "$pid" || status=$?
if [ -z "$sampled" ] || [ "$status" -ne 0 ]; then
  echo "package check: the installed program did not start and sample as it should (exit $status):" >&2
  cat "$scratch/stderr.txt" >&2
  exit 1
fi
if [ "$sampled" = store ]; then
  echo "package check: not root, so no namespace with counters; the installed program started and made its store"
fi
echo "package check: $(basename "$deb") installs, validates and starts ($(dpkg-deb -f "$deb" Installed-Size) KiB installed)."

#!/usr/bin/env bash
# Starts Pelmora (from the build's program folder) on a copy of that folder
# under a virtual display and saves a picture of the screen, to look at:
#   scripts/screenshot.sh [out.png] [seconds to wait] [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-screenshot.png}")
wait=${2:-4}
program=${3:-build}/Pelmora
home=$(mktemp -d)
cp -r "$program"/. "$home"/
display=:$((100 + RANDOM % 400))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
app=
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  rm -rf "$home"
}
trap cleanup EXIT
sleep 1
DISPLAY=$display PELMORA_HOME=$home "$home/Pelmora" >/dev/null 2>&1 &
app=$!
sleep "$wait"
DISPLAY=$display import -window root "$out"
echo "$out"

#!/usr/bin/env bash
# Starts an installed nametables in a real X server (Xvfb) with a window manager (openbox),
# closes it as a user would (wmctrl -c) and prints the CONFIG.INI it saved.
#
#   tools/check-installed-window.sh PREFIX HOME STARTDIR [COMMAND PREFIX...]
#
# e.g. as root:   tools/check-installed-window.sh /tmp/inst /tmp/roothome /tmp/data
#      as nobody: tools/check-installed-window.sh /tmp/inst /tmp/nobodyhome /tmp/data \
#                     setpriv --reuid=nobody --regid=nogroup --clear-groups
# Needs xvfb, openbox and wmctrl.
set -u
prefix=$1 home=$2 start=$3
shift 3
display=:$((90 + RANDOM % 100))

Xvfb "$display" -ac -screen 0 1024x768x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $window_manager $xvfb 2>/dev/null' EXIT
sleep 1
DISPLAY=$display openbox >/dev/null 2>&1 &
window_manager=$!
sleep 1

(cd "$start" && env -i PATH=/usr/bin:/bin HOME="$home" DISPLAY="$display" "$@" \
    "$prefix/bin/nametables") &
program=$!
for _ in $(seq 1 20); do
  DISPLAY=$display wmctrl -l | grep -q "Content of" && break
  sleep 0.5
done
DISPLAY=$display wmctrl -l
DISPLAY=$display wmctrl -c "Content of"
for _ in $(seq 1 20); do
  kill -0 $program 2>/dev/null || break
  sleep 0.5
done
if kill -0 $program 2>/dev/null; then
  echo "the window did not close"
  kill $program
  exit 1
fi
echo "closed; $home/.config/nametables/CONFIG.INI:"
cat -A "$home/.config/nametables/CONFIG.INI"

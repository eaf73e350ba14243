#!/usr/bin/env bash
# Runs the desktop test set under Xvfb with openbox on a free display; exit 77 (skipped) with
# a note when Xvfb, openbox or xdotool are not installed.
set -uo pipefail
binary=$1
shift

for tool in Xvfb openbox xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "desktop tests skipped: $tool is not installed (apt-get install xvfb openbox xdotool)"
    exit 77
  fi
done

# The first display from :57 on that Xvfb can take; another session may take one between the
# check and the start, so a start that fails tries the next.
display=""
xvfb=""
for n in $(seq 57 99); do
  [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
  # One wide screen; the tests divide it into two monitors.
  Xvfb ":$n" -screen 0 2560x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 1 50); do
    [[ -e /tmp/.X11-unix/X$n ]] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$xvfb" 2>/dev/null && [[ -e /tmp/.X11-unix/X$n ]]; then
    display=":$n"
    break
  fi
  kill "$xvfb" 2>/dev/null
  xvfb=""
done
if [[ -z $display ]]; then
  echo "desktop tests skipped: no X display between :57 and :99 could be started"
  exit 77
fi
wm=""
cleanup() {
  [[ -n $wm ]] && kill "$wm" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT

export DISPLAY=$display
for _ in $(seq 1 50); do
  xdotool getmouselocation >/dev/null 2>&1 && break
  sleep 0.1
done
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
if command -v xprop >/dev/null; then
  for _ in $(seq 1 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
  done
else
  sleep 1
fi

QT_QPA_PLATFORM=xcb "$binary" "$@"

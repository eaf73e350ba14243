#!/usr/bin/env bash
# Runs the desktop test set under Xvfb with openbox on a display of its own; exit 77 (skipped)
# with a note when Xvfb, openbox or xdotool are not installed.
set -uo pipefail
binary=$1
shift

for tool in Xvfb openbox xdotool xprop; do
  if ! command -v "$tool" >/dev/null; then
    echo "desktop tests skipped: $tool is not installed (apt-get install xvfb openbox xdotool x11-utils)"
    exit 77
  fi
done

xvfb=""
wm=""
work=$(mktemp -d)
cleanup() {
  [[ -n $wm ]] && kill "$wm" 2>/dev/null
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number once it accepts clients. Choosing a
# number here and starting the server on it races with other test runs on the machine: the loser
# then talks to the winner's server, which may have no window manager or go away mid-run.
# One wide screen; the tests divide it into two monitors.
Xvfb -displayfd 3 -screen 0 2560x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
display=""
for _ in $(seq 1 300); do
  if (($(wc -l <"$work/display") > 0)); then
    display=":$(head -n1 "$work/display")"
    break
  fi
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.1
done
if [[ -z $display ]]; then
  echo "desktop tests failed: Xvfb did not start"
  cat "$work/xvfb.log"
  exit 1
fi
export DISPLAY=$display

# The tests need a window manager that answers _NET_ACTIVE_WINDOW: wait until openbox has taken
# the screen, and start it again when it went away before that.
wmReady() {
  xprop -root _NET_SUPPORTED 2>/dev/null | grep -q _NET_ACTIVE_WINDOW \
    && xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"
}
for _ in 1 2 3; do
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm=$!
  for _ in $(seq 1 300); do
    wmReady && break
    kill -0 "$wm" 2>/dev/null || break
    sleep 0.1
  done
  wmReady && break
  kill "$wm" 2>/dev/null
  wait "$wm" 2>/dev/null
  wm=""
done
if [[ -z $wm ]]; then
  echo "desktop tests failed: openbox did not take the display $display"
  cat "$work/openbox.log"
  exit 1
fi

# A session bus of its own carries the accessibility bus that the screen-reader test reads;
# without dbus-run-session that test reports itself as skipped.
if command -v dbus-run-session >/dev/null; then
  QT_QPA_PLATFORM=xcb dbus-run-session -- "$binary" "$@"
else
  QT_QPA_PLATFORM=xcb "$binary" "$@"
fi

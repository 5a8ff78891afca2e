#!/usr/bin/env bash
# Runs tz37.exe under Wine on the bundled sample exchange file and prints the commands it wrote.
#
# Builds the Windows program (build/windows), copies it and samples/ZAR_TEMP.TXT into
# build/windows/sample-run/, and starts it there. With a reachable DISPLAY the dialog opens on
# that screen and you choose the colour and press OK yourself; without one it runs on a private
# Xvfb, OK is pressed for you and a screenshot of the dialog is saved.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/windows"
run="$build/sample-run"

cd "$root"
if [ ! -f "$build/CMakeCache.txt" ] || [ ! -x "$build/wine-run.sh" ]; then
  cmake --preset windows
fi
cmake --build --preset windows --target tz37

rm -rf "$run"
mkdir -p "$run"
cp "$build/src/tz37.exe" "$root/samples/ZAR_TEMP.TXT" "$run/"

prefix="$(sed -n 's/^export WINEPREFIX="\(.*\)"$/\1/p' "$build/wine-run.sh")"
xvfb_pid=""
tz_pid=""
cleanup() {
  if [ -n "$tz_pid" ] && kill -0 "$tz_pid" 2>/dev/null; then kill "$tz_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then
    # The prefix's helper processes end a few seconds after the program; let them go first.
    [ -n "$prefix" ] && WINEPREFIX="$prefix" timeout 20 wineserver -w 2>/dev/null || true
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT

display_ok() { [ -n "${1:-}" ] && DISPLAY="$1" xdotool getdisplaygeometry >/dev/null 2>&1; }

rc=0
if display_ok "${DISPLAY:-}"; then
  echo "Starting tz37 on display $DISPLAY: choose the colour and press OK (or Cancel)."
  "$build/wine-run.sh" "$run/tz37.exe" >"$run/wine.log" 2>&1 || rc=$?
else
  # A free display number; Xvfb may need several seconds on a busy machine, and a number
  # taken in the meantime makes it exit, so the next one is tried.
  n=$((200 + $$ % 700))
  for _ in $(seq 20); do
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp -r >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 300); do
      display_ok ":$n" && break
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    display_ok ":$n" && break
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
    n=$((n + 1))
  done
  [ -n "$xvfb_pid" ] || { echo "Could not start Xvfb." >&2; exit 1; }
  export DISPLAY=":$n"
  echo "No display reachable: running tz37 on a private Xvfb ($DISPLAY); OK is pressed for you."

  "$build/wine-run.sh" "$run/tz37.exe" >"$run/wine.log" 2>&1 &
  tz_pid=$!
  win=""
  # The first run in a new Wine prefix creates it first (10 to 20 s).
  for _ in $(seq 600); do
    win="$(xdotool search --onlyvisible --name '^tz37' 2>/dev/null | head -n 1 || true)"
    [ -n "$win" ] && break
    kill -0 "$tz_pid" 2>/dev/null || break
    sleep 0.2
  done
  if [ -z "$win" ]; then
    echo "The tz37 window did not appear (see $run/wine.log)." >&2
    exit 1
  fi
  xdotool windowfocus --sync "$win"
  sleep 0.5
  xwd -root -silent -display "$DISPLAY" | convert xwd:- -crop 420x260+0+0 +repage "$run/dialog.png"
  echo "Screenshot of the dialog: $run/dialog.png"
  xdotool key Return
  for _ in $(seq 300); do kill -0 "$tz_pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$tz_pid" 2>/dev/null; then
    echo "tz37 did not end within 30 s after OK; stopping it." >&2
    exit 1
  fi
  wait "$tz_pid" || rc=$?
  tz_pid=""
fi
echo "tz37 ended with exit code $rc."

out="$run/ZAR_TEMP.TXT"
if cmp -s "$out" "$root/samples/ZAR_TEMP.TXT"; then
  echo "Cancelled: $out is as the host wrote it."
  exit "$rc"
fi
if [ "$(head -c 3 "$out" | od -An -tx1 | tr -d ' \n')" = "efbbbf" ]; then
  echo "Commands written to $out (UTF-8 with byte-order mark):"
  tail -c +4 "$out" | tr -d '\r'
else
  echo "Commands written to $out (code page 932):"
  iconv -f CP932 -t UTF-8 "$out" | tr -d '\r'
fi
exit "$rc"

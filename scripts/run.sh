#!/usr/bin/env bash
# Installs whatever is missing, builds Tapestrel and starts it. On a machine with no display, Tapestrel starts on a
# virtual X display with a notification area, sets its built-in picture as that display's wallpaper, saves a
# screenshot and runs until interrupted.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" build run
"$root/scripts/build.sh" "$root/build/release" -DTAPESTREL_BUILD_TESTS=OFF -DTAPESTREL_BUILD_BENCH=OFF \
    -DTAPESTREL_SANITIZE=OFF
# TAPESTREL_BUILD_ONLY=1: stop once the program is built.
[ -z "${TAPESTREL_BUILD_ONLY:-}" ] || exit 0
program=$root/build/release/src/tapestrel

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec "$program"
fi

echo "There is no display (neither DISPLAY nor WAYLAND_DISPLAY is set)."
echo "Starting Tapestrel on a virtual X display (Xvfb) with a window manager and a notification area."
state=$(mktemp -d)
pids=()
stop() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$state"
}
trap stop EXIT
trap 'exit 0' INT TERM

Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x800x24 3>"$state/display" 2>"$state/xvfb.log" &
pids+=($!)
for _ in $(seq 200); do [ -s "$state/display" ] && break; sleep 0.05; done
[ -s "$state/display" ] || { echo "Xvfb did not start:"; cat "$state/xvfb.log"; exit 1; }
export DISPLAY=":$(cat "$state/display")"
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION DBUS_SESSION_BUS_ADDRESS
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    export XDG_RUNTIME_DIR=$state/runtime
    mkdir -m 700 "$XDG_RUNTIME_DIR"
fi
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
trayer --edge top --align right --widthtype pixel --width 200 --heighttype pixel --height 30 >/dev/null 2>&1 &
pids+=($!)
sleep 0.5

"$program" &
pids+=($!)
window=$(xdotool search --sync --limit 1 --name '^The Tapestrel - Version [0-9.]+$')
sleep 0.5
# "Set Wall Paper", clicked as a person would: the preview holds the built-in picture at start.
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove --window "$window" 200 252 click 1
for _ in $(seq 50); do xprop -root _XROOTPMAP_ID 2>/dev/null | grep -q 'pixmap id' && break; sleep 0.1; done

mkdir -p "$root/build"
screenshot=$root/build/screenshot.png
sleep 0.3
/usr/bin/import -window root "$screenshot"
echo "Tapestrel runs on the virtual display $DISPLAY with its built-in picture as the wallpaper."
echo "Screenshot of the screen: $screenshot"
echo "Press Ctrl+C to stop."
wait "${pids[-1]}"

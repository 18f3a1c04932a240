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
servers=() # the display, the window manager and the tray host, in the order they started
tapestrel=
# Tapestrel goes first, while its display is still there: asked as "Exit" would (its list is saved), or ended
# if it does not answer; then the others, newest first, each waited for. The other way round, Tapestrel would
# lose its display under it and say so.
stop() {
    trap '' INT TERM
    if [ -n "$tapestrel" ] && kill -0 "$tapestrel" 2>/dev/null; then
        timeout 10 "$program" --quit >/dev/null 2>&1 || kill "$tapestrel" 2>/dev/null || true
        for _ in $(seq 100); do kill -0 "$tapestrel" 2>/dev/null || break; sleep 0.1; done
        kill -KILL "$tapestrel" 2>/dev/null || true
        wait "$tapestrel" 2>/dev/null || true
    fi
    for ((i = ${#servers[@]} - 1; i >= 0; i--)); do
        kill "${servers[i]}" 2>/dev/null || true
        wait "${servers[i]}" 2>/dev/null || true
    done
    rm -rf "$state"
}
trap stop EXIT
trap 'exit 0' INT TERM

# Each in a session of its own: Ctrl+C reaches this script alone, which then ends them in order. (The display
# and the window manager would otherwise end on it at once, before Tapestrel.)
setsid Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x800x24 3>"$state/display" 2>"$state/xvfb.log" &
servers+=($!)
for _ in $(seq 200); do [ -s "$state/display" ] && break; sleep 0.05; done
[ -s "$state/display" ] || { echo "Xvfb did not start:"; cat "$state/xvfb.log"; exit 1; }
export DISPLAY=":$(cat "$state/display")"
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION DBUS_SESSION_BUS_ADDRESS
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    export XDG_RUNTIME_DIR=$state/runtime
    mkdir -m 700 "$XDG_RUNTIME_DIR"
fi
setsid openbox --sm-disable >/dev/null 2>&1 &
servers+=($!)
setsid trayer --edge top --align right --widthtype pixel --width 200 --heighttype pixel --height 30 >/dev/null 2>&1 &
servers+=($!)
sleep 0.5

setsid "$program" &
tapestrel=$!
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
wait "$tapestrel"

#!/usr/bin/env bash
# Start-up with 10,000 pictures against a bare Qt window, and the preview of an 8K photo against a full decode.
# Usage: bench/startup/run.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: run.sh BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
T=$(mktemp -d)
trap 'kill $xvfb ${DBUS_SESSION_BUS_PID:-} 2>/dev/null; rm -rf "$T"' EXIT
unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
export HOME=$T/home XDG_RUNTIME_DIR=$T/runtime QT_QPA_PLATFORM=xcb
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x800x24 3>"$T/display" 2>/dev/null & xvfb=$!
for _ in $(seq 100); do [ -s "$T/display" ] && break; sleep 0.05; done
export DISPLAY=":$(cat "$T/display")"
# A desktop session always has its bus; without one each program would start a bus of its own through X11.
eval "$(dbus-launch --sh-syntax)"

/usr/bin/convert -size 64x48 gradient:orange-navy "$T/seed.jpg"
python3 "$here/make_pictures.py" "$T/library" 10000 "$T/seed.jpg"
mkdir -p "$T/empty/Images"
# A library that has not changed in the last second, as at any real start: the program reads it ahead then.
sleep 1
BENCH_VERBOSE=1 "$build/bench/startup/bench_startup" "$T/library"
echo "== start-up to MainForm shown, 10,000 pictures, against a bare Qt window (goal: at most 1.5x bare)"
# Two more references: one caption (the font configuration and the style, which any text needs) and Tapestrel with
# an empty library (the window itself, which no library can start faster than).
# By turns, 60 rounds: the bare window's own time moves with the machine more than the ratio may.
python3 "$here/interleaved.py" 60 5 bare="$build/bench/startup/bench_bare_window" \
    one-caption="$build/bench/startup/bench_caption_window" \
    empty-library="$build/bench/startup/bench_startup $T/empty" \
    tapestrel="$build/bench/startup/bench_startup $T/library"

echo "== preview of photo-like 8K JPEGs against their full decode"
"$build/bench/startup/bench_preview" --make "$T"
for kind in smooth noisy; do "$build/bench/startup/bench_preview" "$T/photo-$kind.jpg" 9; done

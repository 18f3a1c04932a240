#!/usr/bin/env bash
# How long Tapestrel's window stops answering while "Set Wall Paper" applies a 7680x4320 photo, on plain X11 and
# with a desktop service that never answers, against the idle window; and the peak memory of the plain X11 apply
# against the idle program. Runs the built program unchanged, on a private Xvfb, openbox and session bus.
#
#   bench/responsiveness/run.sh BUILD_DIR [RUNS]      (RUNS: repetitions of each measurement, default 5)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
here=$root/bench/responsiveness
build=$(cd "${1:?usage: run.sh BUILD_DIR [RUNS]}" && pwd)
runs=${2:-5}
"$root/scripts/install-deps.sh" test-base bench-responsiveness
cmake --build "$build" --target tapestrel tapestrel_bench_photo >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/tapestrel-bench.XXXXXX")
bench=
# Stopped early, isolate.sh still ends everything it started (the program and the silent service included).
trap '[ -z "$bench" ] || { kill "$bench" 2>/dev/null; wait "$bench" || true; }; rm -rf "$work"' EXIT
trap 'exit 130' INT TERM
"$build/bench/wallpaper/tapestrel_bench_photo" 7680 4320 "$work/photo.jpg"
export QT_LOGGING_RULES='qt.qpa.*=false'
# Debian's python3, whose modules the package list installs, whatever python3 comes first on the PATH.
timeout 900 "$root/tests/support/isolate.sh" --wm --dbus -- \
    /usr/bin/python3 "$here/measure.py" "$build/src/tapestrel" "$work/photo.jpg" "$runs" &
bench=$!
status=0
wait "$bench" || status=$?
bench=
exit "$status"

#!/usr/bin/env bash
# The Windows wallpaper calls and the program's bitmap writer, cross-built for 64- and 32-bit Windows, run under
# Wine in a prefix of this run's own (both builds share it: making one takes 12-25 s). The programs check what the
# system and the registry report from inside; this script then reads, from the test's X server, the pixels that
# Wine's virtual desktop paints, because Wine answers TRUE whatever it is given.
#
#   tst_WindowsWallpaper.sh WIN64_EXE WIN32_EXE      (through isolate.sh --x)
set -u
exe64=$1 exe32=$2
wine64=/usr/lib/wine/wine64 wine32=/usr/lib/wine/wine wineserver=/usr/lib/wine/wineserver
for needed in "$exe64" "$exe32" "$wine64" "$wine32" "$wineserver"; do
    if [ ! -e "$needed" ]; then
        # Missing parts fail the test unless TAPESTREL_TEST_SKIP names "windows"; 77 tells CTest it skipped.
        case " ${TAPESTREL_TEST_SKIP:-} " in
            *" windows "*) echo "SKIP: $needed is missing, and TAPESTREL_TEST_SKIP names windows"; exit 77 ;;
        esac
        echo "FAIL: $needed is missing (scripts/install-deps.sh test-windows installs what builds and runs it)"
        exit 1
    fi
done
: "${TAPESTREL_TEST_TMP:?run it through tests/support/isolate.sh --x}" "${DISPLAY:?run it through tests/support/isolate.sh --x}"
export WINEPREFIX=$TAPESTREL_TEST_TMP/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
# Wine names Unix files in the locale's charset: under the bare POSIX locale of a fresh machine it cannot make the
# test's Unicode folder at all.
export LC_ALL=C.UTF-8

painter=
cleanup() {
    local status=$?
    [ -n "$painter" ] && kill "$painter" 2>/dev/null
    "$wineserver" -k 2>/dev/null # only this prefix's server and its programs
    "$wineserver" -w 2>/dev/null
    [ -n "$painter" ] && wait "$painter" 2>/dev/null
    exit "$status"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

# Without a display the prefix is made in about two thirds of the time.
started=$SECONDS
env -u DISPLAY "$wine64" "$exe64" check 2>"$TAPESTREL_TEST_TMP/wine-check64.log" || fail "the 64-bit checks (above)"
echo "prefix made and 64-bit checks run in $((SECONDS - started)) s"
env -u DISPLAY "$wine32" "$exe32" check 2>"$TAPESTREL_TEST_TMP/wine-check32.log" || fail "the 32-bit checks (above)"

# Four quarters, as wine_wallpaper.cpp paints them; the centre of each, in the virtual desktop's window.
"$wine64" explorer /desktop=tapestrel,800x600 "$exe64" paint 60 >"$TAPESTREL_TEST_TMP/paint.log" 2>&1 &
painter=$!
window=
for _ in $(seq 300); do
    window=$(xwininfo -root -tree 2>/dev/null | awk '/"tapestrel - Wine desktop"/ { print $1; exit }')
    [ -n "$window" ] && grep -q '^painted' "$TAPESTREL_TEST_TMP/paint.log" && break
    kill -0 "$painter" 2>/dev/null || break
    sleep 0.1
done
cat "$TAPESTREL_TEST_TMP/paint.log"
[ -n "$window" ] || fail "Wine's virtual desktop did not open"
grep -q '^painted' "$TAPESTREL_TEST_TMP/paint.log" || fail "the wallpaper was not set in the virtual desktop"

pixel() {
    xwd -id "$window" -silent | /usr/bin/convert xwd:- -crop "1x1+$1+$2" +repage -depth 8 rgb:- | od -An -tu1 | xargs
}
expected=("200 30 30" "30 200 30" "30 30 200" "220 200 40")
spots=("200 150" "600 150" "200 450" "600 450")
# The desktop repaints a moment after it is told.
for _ in $(seq 100); do
    seen=()
    for spot in "${spots[@]}"; do seen+=("$(pixel $spot)"); done
    [ "${seen[*]}" = "${expected[*]}" ] && break
    sleep 0.2
done
for i in 0 1 2 3; do
    if [ "${seen[i]}" = "${expected[i]}" ]; then
        echo "ok: the desktop shows ${expected[i]} at (${spots[i]/ /, })"
    else
        fail "the desktop shows ${seen[i]} at (${spots[i]/ /, }), not ${expected[i]}"
    fi
done

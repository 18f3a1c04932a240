#!/usr/bin/env bash
# Runs one Qt Test program built for Windows under Wine, in the Wine prefix this test run made
# (TAPESTREL_WINE_PREFIX), and prints its report. The program runs on Qt's offscreen platform, or, when
# TAPESTREL_WINE_QPA is "windows", on Qt's Windows platform inside a Wine desktop on the test's X server (DISPLAY):
# real windows, drawn with the fonts Wine gives Windows programs.
#   wine_qtest.sh TEST_EXE [QtTest options...]
# TAPESTREL_WINE_DLL_PATH lists the Unix folders of the DLLs the program loads (Qt, the mingw runtime).
set -u
exe=$1; shift
: "${TAPESTREL_WINE_PREFIX:?the Wine prefix of this test run}" "${TAPESTREL_TEST_TMP:?run it through tests/support/isolate.sh}"
wine64=/usr/lib/wine/wine64 wineserver=/usr/lib/wine/wineserver
[ -x "$wine64" ] || { echo "FAIL: $wine64 is missing (scripts/install-deps.sh windows-build installs Wine)"; exit 1; }
export WINEPREFIX=$TAPESTREL_WINE_PREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
# Windows' own metrics, not the machine's fonts (wine_fonts.sh, run when the prefix was made).
[ -e "$WINEPREFIX/drive_c/windows/Fonts/tahoma.ttf" ] ||
    { echo "FAIL: the Wine prefix $WINEPREFIX has no Tahoma in C:\windows\Fonts (tests/support/wine_fonts.sh)"; exit 1; }
export LC_ALL=C.UTF-8
platform=${TAPESTREL_WINE_QPA:-offscreen}
if [ "$platform" = windows ]; then
    [ -n "${DISPLAY:-}" ] || { echo "FAIL: the Windows platform needs an X server (isolate.sh --x)"; exit 1; }
else
    unset DISPLAY
fi
# Wine passes no variable whose name starts with QT_; WINEQT_X arrives as QT_X.
export WINEQT_QPA_PLATFORM=$platform WINEQT_LOGGING_RULES="qt.qpa.*=false"
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
path=
IFS=: read -r -a folders <<<"${TAPESTREL_WINE_DLL_PATH:-}"
for folder in "${folders[@]}"; do path+="$(windows_path "$folder");"; done
export WINEPATH=$path

# A Wine server keeps the display of the program that started it: this test starts its own, and ends it.
"$wineserver" -k 2>/dev/null
"$wineserver" -w 2>/dev/null
trap '"$wineserver" -k 2>/dev/null; "$wineserver" -w 2>/dev/null' EXIT
command=("$wine64")
if [ "$platform" = windows ]; then
    # Without a window manager, Wine's own desktop shows, exposes and activates its windows itself, as Windows
    # does: one X window holds them all.
    command+=(explorer "/desktop=tapestrel-tests,1280x800")
fi
# A Windows program without a console sends Qt Test's report to the debugger: write it to a file instead.
report=$TAPESTREL_TEST_TMP/report.txt
"${command[@]}" "$exe" -o "$(windows_path "$report"),txt" "$@" >"$TAPESTREL_TEST_TMP/wine.log" 2>&1
status=$?
if [ -f "$report" ]; then
    tr -d '\r' <"$report"
    # Inside a Wine desktop the status is the desktop's, not the program's: the report's totals decide.
    if [ "$platform" = windows ]; then
        totals=$(tr -d '\r' <"$report" | sed -n 's/^Totals: [0-9]* passed, \([0-9]*\) failed.*/\1/p')
        if [ -z "$totals" ]; then
            echo "FAIL: $exe ended before its report was complete"; status=1
        else
            status=$totals
        fi
    fi
else
    cat "$TAPESTREL_TEST_TMP/wine.log"
    echo "FAIL: $exe wrote no report"
    [ "$status" = 0 ] && status=1
fi
exit "$status"

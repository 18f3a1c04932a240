#!/usr/bin/env bash
# Runs one Qt Test program built for Windows under Wine, in the Wine prefix this test run made
# (TAPESTREL_WINE_PREFIX), on Qt's offscreen platform, and prints its report.
#   wine_qtest.sh TEST_EXE [QtTest options...]
# TAPESTREL_WINE_DLL_PATH lists the Unix folders of the DLLs the program loads (Qt, the mingw runtime).
set -u
exe=$1; shift
: "${TAPESTREL_WINE_PREFIX:?the Wine prefix of this test run}" "${TAPESTREL_TEST_TMP:?run it through tests/support/isolate.sh}"
wine64=/usr/lib/wine/wine64 wineserver=/usr/lib/wine/wineserver
[ -x "$wine64" ] || { echo "FAIL: $wine64 is missing (scripts/install-deps.sh windows-build installs Wine)"; exit 1; }
export WINEPREFIX=$TAPESTREL_WINE_PREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
export LC_ALL=C.UTF-8
# Wine passes no variable whose name starts with QT_; WINEQT_X arrives as QT_X.
export WINEQT_QPA_PLATFORM=offscreen WINEQT_LOGGING_RULES="qt.qpa.*=false"
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
path=
IFS=: read -r -a folders <<<"${TAPESTREL_WINE_DLL_PATH:-}"
for folder in "${folders[@]}"; do path+="$(windows_path "$folder");"; done
export WINEPATH=$path
# A Windows program without a console sends Qt Test's report to the debugger: write it to a file instead.
report=$TAPESTREL_TEST_TMP/report.txt
"$wine64" "$exe" -o "$(windows_path "$report"),txt" "$@" >"$TAPESTREL_TEST_TMP/wine.log" 2>&1
status=$?
if [ -f "$report" ]; then
    tr -d '\r' <"$report"
else
    cat "$TAPESTREL_TEST_TMP/wine.log"
    echo "FAIL: $exe wrote no report"
    [ "$status" = 0 ] && status=1
fi
exit "$status"

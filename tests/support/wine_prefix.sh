#!/usr/bin/env bash
# Makes (setup) or removes (cleanup) the Wine prefix that a test run's Windows tests share: making one takes
# 12-25 s and 1.3 GB, too much for each test.
#   wine_prefix.sh setup|cleanup PREFIX
set -u
action=$1 prefix=$2
wine64=/usr/lib/wine/wine64 wineserver=/usr/lib/wine/wineserver
[ -x "$wine64" ] || { echo "FAIL: $wine64 is missing (scripts/install-deps.sh windows-build installs Wine)"; exit 1; }
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
if [ -d "$prefix" ]; then
    "$wineserver" -k 2>/dev/null
    "$wineserver" -w 2>/dev/null
    rm -rf "$prefix"
fi
[ "$action" = cleanup ] && exit 0
started=$SECONDS
"$wine64" wineboot --init >/dev/null 2>&1 && "$wineserver" -w || { echo "FAIL: wineboot could not make $prefix"; exit 1; }
"$(dirname "$0")/wine_fonts.sh" "$prefix" || exit 1
# Wine hides names with a leading dot, which Windows shows like any other: the tests see what Windows users see.
"$wine64" reg add 'HKCU\Software\Wine' /v ShowDotFiles /d Y /f >/dev/null 2>&1 && "$wineserver" -w ||
    { echo "FAIL: cannot make $prefix show dot files"; exit 1; }
echo "Wine prefix $prefix made in $((SECONDS - started)) s"

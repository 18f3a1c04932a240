#!/usr/bin/env bash
# Installs Tapestrel into a prefix nobody may write (a read-only bind mount, real for root too), checks that what
# Linux desktops look for is there and valid, and that the installed program keeps its library in the user's data.
set -euo pipefail
build=$1
prefix=$TAPESTREL_TEST_TMP/prefix
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
share=$prefix/share
[ -x "$prefix/bin/tapestrel" ] || fail "no program in $prefix/bin"
# Its exit status tells errors; warnings only show in what it prints. Hints are suggestions and pass.
command -v desktop-file-validate >/dev/null || fail "desktop-file-validate is missing (scripts/packages/test-base.txt)"
report=$(desktop-file-validate "$share/applications/org.example.tapestrel.desktop" 2>&1) ||
    fail "desktop file:"$'\n'"$report"
problems=$(grep -v ': hint: ' <<<"$report" || true)
[ -z "$problems" ] || fail "desktop file:"$'\n'"$problems"
appstreamcli validate --no-net "$share/metainfo/org.example.tapestrel.metainfo.xml" >/dev/null || fail "metainfo"
[ -f "$share/icons/hicolor/scalable/apps/tapestrel.svg" ] || fail "no scalable icon"
for size in 16 22 24 32 48 64 128 256; do
    icon=$share/icons/hicolor/${size}x${size}/apps/tapestrel.png
    [ -f "$icon" ] || fail "no ${size}px icon"
    [ "$(/usr/bin/identify -format '%wx%h' "$icon")" = "${size}x${size}" ] || fail "${size}px icon has the wrong size"
done
echo "PASS: installed files are where desktops look and valid"

mount --bind "$prefix" "$prefix" && mount -o remount,bind,ro "$prefix"
touch "$prefix/bin/probe" 2>/dev/null && fail "the prefix is still writable"
"$prefix/bin/tapestrel" >"$TAPESTREL_TEST_TMP/tapestrel.log" 2>&1 &
app=$!
for _ in $(seq 100); do [ -f "$XDG_DATA_HOME/tapestrel/wallppr.txt" ] && break; sleep 0.1; done
xdotool search --sync --limit 1 --name "^The Tapestrel - Version ${TAPESTREL_VERSION//./\\.}\$" >/dev/null

# The launcher's actions, as a desktop runs them (the installed program in place of the bare name), reach it.
desktop=$share/applications/org.example.tapestrel.desktop
[ "$(sed -n 's/^Actions=//p' "$desktop")" = "next-wallpaper;show;" ] || fail "the desktop file's actions"
action() { # action ID: the action's Exec= run with the installed program; prints its output
    local line
    line=$(sed -n "/^\[Desktop Action $1\]/,/^\[/s/^Exec=//p" "$desktop")
    read -ra words <<<"$line"
    [ "${words[0]}" = tapestrel ] || fail "action $1 runs ${words[0]}, not tapestrel"
    "$prefix/bin/tapestrel" "${words[@]:1}" 2>&1
}
action show >/dev/null || fail "the Show Tapestrel action failed"
# The library is empty, and the running program says so to Next Wallpaper.
next=$(action next-wallpaper) && fail "Next Wallpaper in an empty library succeeded"
[ "$next" = "There are no pictures in the library to change to." ] || fail "Next Wallpaper answered: $next"
echo "PASS: the launcher's actions reach the running program"

# Started with the session, the installed program is the one named: the entry follows the program.
entry=$XDG_CONFIG_HOME/autostart/tapestrel.desktop
"$prefix/bin/tapestrel" --autostart on || fail "--autostart on failed"
[ "$(sed -n 's/^Exec=//p' "$entry")" = "$prefix/bin/tapestrel --tray" ] ||
    fail "the autostart entry starts '$(sed -n 's/^Exec=//p' "$entry")', not the installed program"
"$prefix/bin/tapestrel" --status | grep -qx "Start with the session: on" || fail "--status does not say it is on"
"$prefix/bin/tapestrel" --autostart off || fail "--autostart off failed"
[ ! -e "$entry" ] || fail "--autostart off left $entry"
echo "PASS: the installed program starts with the session, and stops"
kill "$app"; wait "$app" 2>/dev/null || true
[ -d "$XDG_DATA_HOME/tapestrel/Images" ] || fail "no library in the user's data folder"
[ -f "$XDG_DATA_HOME/tapestrel/wallppr.txt" ] || fail "no list file in the user's data folder"
[ ! -e "$prefix/bin/Images" ] || fail "a library beside the installed program"
echo "PASS: the installed program keeps its library in $XDG_DATA_HOME/tapestrel"
echo "4 passed, 0 failed"

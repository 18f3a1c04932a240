#!/usr/bin/env bash
# The Windows package as a user gets it, run under Wine on the test's X server with a window manager, in a Wine
# prefix of this run's own:
#  1. the zip unpacked into a folder of the user's: the program starts, its window shows, the library ("Images" and
#     an empty "wallppr.txt") is made beside it, "Set Wall Paper" gives Windows a bitmap in the user's local data
#     folder, and "Exit" writes the list with CR LF;
#     From a shell, the same program answers --version, says it is not running to --status, and once it runs
#     names the desktop to --status, makes a picture the wallpaper with --set and ends with --quit, writing the list;
#     The zip holds a plain-text readme for users, and the program carries its manifest. A copy of it in a folder
#     with letters beyond ASCII turns starting with the session on and off (the Run key, read back with reg), and
#     started as Windows starts the Run key's command at logon it shows no window;
#  2. the installer run silently: the program goes under Program Files with a Start-menu entry and an App Path, and
#     once started keeps its library in the user's data folder. Run again over the running program, the installer
#     ends it first. The uninstaller ends a running program, removes it and leaves the pictures; while another
#     program holds one of its files it keeps the uninstall entry.
#
#   tst_WindowsPackage.sh WINDOWS_BUILD_DIR VERSION QUERY_EXE HOLD_EXE START_RUN_EXE [SCREENSHOT]
#                                                                                          (through isolate.sh --wm)
# QUERY_EXE prints the wallpaper Windows reports (SPI_GETDESKWALLPAPER); HOLD_EXE holds a file open until its input
# ends; START_RUN_EXE starts the Run key's command as Windows does at logon; SCREENSHOT, when given, is where a
# picture of the main window with its library is saved (a PNG).
set -u
build=$1 version=$2 query=$3 hold=$4 start_run=$5 screenshot=${6:-}
zip=$build/Tapestrel-$version-win64.zip
setup=$build/Tapestrel-$version-setup.exe
wine64=/usr/lib/wine/wine64 wine32=/usr/lib/wine/wine wineserver=/usr/lib/wine/wineserver
title="The Tapestrel - Version $version"
fail() { echo "FAIL: $*"; exit 1; }
for needed in "$zip" "$setup" "$query" "$hold" "$start_run" "$wine64" "$wine32" "$wineserver"; do
    [ -e "$needed" ] || fail "$needed is missing (scripts/build-windows.sh makes the package)"
done
: "${TAPESTREL_TEST_TMP:?run it through tests/support/isolate.sh --wm}" "${DISPLAY:?run it through tests/support/isolate.sh --wm}"
T=$TAPESTREL_TEST_TMP
# No Mono or Gecko prompts, and no menu entries written into the (temporary) home.
export WINEPREFIX=$T/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
export LC_ALL=C.UTF-8

program=
cleanup() {
    local status=$?
    "$wineserver" -k 2>/dev/null # only this prefix's server and its programs
    "$wineserver" -w 2>/dev/null
    [ -n "$program" ] && wait "$program" 2>/dev/null
    exit "$status"
}
trap cleanup EXIT

wait_for() { # wait_for SECONDS command...
    local limit=$(($1 * 10)); shift
    for ((n = 0; n < limit; n++)); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
    return 1
}
window() { xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n1; }
has_window() { [ -n "$(window)" ]; }
gone() { ! kill -0 "$program" 2>/dev/null; }

# start EXE LOG: starts the program and waits for its main window.
start() {
    "$wine64" "$1" >"$2" 2>&1 &
    program=$!
    wait_for 120 has_window || { cat "$2"; fail "the window \"$title\" did not appear for $1"; }
    echo "ok: the window \"$title\" appeared"
}

# click X Y: a click at the point of the main window's client area, where the button is laid out.
click() {
    local w
    w=$(window)
    xdotool mousemove --window "$w" "$1" "$2" click 1
}
# The buttons' centres, from their places in the window (in twips, 15 to the pixel at 96 dpi).
set_wallpaper() { click 200 252; }
exit_program() {
    click 56 252
    wait_for 30 gone || fail "the program did not end after \"Exit\""
    wait "$program"; local status=$?
    program=
    [ "$status" = 0 ] || fail "the program ended with status $status"
    echo "ok: \"Exit\" ended the program"
}

# cli ARGS...: the unpacked program (or the one in $exe) started from a shell, as a script or a shortcut starts it,
# in the folder "$T/pictures"; sets out, err (without CR) and status.
cli() {
    (cd "$T/pictures" && timeout 60 "$wine64" "${exe:-$here/tapestrel.exe}" "$@" >"$T/cli.out" 2>"$T/cli.err")
    status=$?
    out=$(tr -d '\r' <"$T/cli.out") err=$(tr -d '\r' <"$T/cli.err")
}
expect_cli() { # expect_cli STATUS STDOUT STDERR ARGS...: the exact answer of a command line
    local want_status=$1 want_out=$2 want_err=$3; shift 3
    cli "$@"
    [ "$status" = "$want_status" ] && [ "$out" = "$want_out" ] && [ "$err" = "$want_err" ] ||
        fail "tapestrel.exe $* exited $status with '$out' on stdout and '$err' on stderr," \
             "not $want_status, '$want_out', '$want_err'"
    echo "ok: tapestrel.exe $* exited $status${want_out:+ printing \"$want_out\"}${want_err:+ saying \"$want_err\"}"
}
# A picture's colour in a bitmap, at its centre, as #RRGGBB.
colour_of() {
    local size
    size=$(identify -format '%w %h' "$1") || return 1
    set -- "$1" ${size}
    convert "$1[1x1+$(($2 / 2))+$(($3 / 2))]" -depth 8 -format '#%[hex:p{0,0}]' info:
}

install_location() {
    "$wine64" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tapestrel' /v InstallLocation \
        2>/dev/null | tr -d '\r' | sed -n 's/^ *InstallLocation *REG_SZ *//p'
}
registry_names_tapestrel() { registry_wallpaper | grep -qi tapestrel; }
registry_wallpaper() {
    "$wine64" reg query 'HKCU\Control Panel\Desktop' /v Wallpaper 2>/dev/null | tr -d '\r' |
        sed -n 's/^ *Wallpaper *REG_SZ *//p'
}

started=$SECONDS
env -u DISPLAY "$wine64" wineboot --init >/dev/null 2>&1 && "$wineserver" -w
# The window drawn with the fonts Wine gives Windows programs, as Windows would draw it.
env -u DISPLAY "$(dirname "$0")/../support/wine_fonts.sh" "$WINEPREFIX" || exit 1
echo "Wine prefix made in $((SECONDS - started)) s"
users=$WINEPREFIX/drive_c/users/$(id -un)
[ -d "$users" ] || users=$(find "$WINEPREFIX/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -n1)
local_data=$users/AppData/Local/tapestrel
roaming_data=$users/AppData/Roaming/tapestrel

echo "--- the zip, unpacked into a folder of the user's"
unpacked="$T/my programs"
mkdir -p "$unpacked"
unzip -q "$zip" -d "$unpacked" || fail "the zip does not unpack"
here=$unpacked/Tapestrel-$version
[ -f "$here/tapestrel.exe" ] || fail "the zip holds no Tapestrel-$version/tapestrel.exe"
mkdir -p "$T/pictures"
expect_cli 0 "tapestrel $version" "" --version

echo "--- the zip's readme and the program's manifest"
readme=$here/README.txt
[ -f "$readme" ] || fail "the zip holds no README.txt"
[ -z "$(find "$unpacked" -iname '*.md')" ] || fail "the zip holds Markdown: $(find "$unpacked" -iname '*.md')"
lines=$(wc -l <"$readme")
[ "$lines" -gt 10 ] && [ "$(grep -c $'\r$' "$readme")" = "$lines" ] &&
    [ "$(tail -c 2 "$readme" | od -An -c | tr -d ' ')" = '\r\n' ] ||
    fail "README.txt does not end each of its $lines lines with CR LF"
grep -nE '^#|```|\]\(|^\|' "$readme" && fail "README.txt is written in Markdown"
# It explains every option the program takes (Qt's own --help-all aside), and where an installed program keeps
# the library.
cli --help
options=$(grep -oE -- '--[a-z]+' <<<"$out" | grep -vx -- --help-all | sort -u)
[ "$(wc -w <<<"$options")" -gt 5 ] || fail "tapestrel.exe --help names too few options: $out"
for option in $options; do grep -qF -- "$option" "$readme" || fail "README.txt does not explain $option"; done
grep -qF '%APPDATA%\tapestrel\' "$readme" ||
    fail "README.txt does not say where the installed program keeps the library"
echo "ok: README.txt is plain text with CR LF line ends and explains every option"
# The manifest is resource 1 of type 24 (RT_MANIFEST); windres prints it as lines of C strings.
resources=$(x86_64-w64-mingw32-windres -i "$here/tapestrel.exe" -O rc) || fail "cannot read the program's resources"
[ "$(grep -c 'RT_MANIFEST' <<<"$resources")" = 1 ] || fail "the program does not carry exactly one manifest"
sed -n '/^1 24 \/\* RT_MANIFEST \*\//,/^END/s/^ *"\(.*\)"$/\1/p' <<<"$resources" | sed 's/""/"/g' |
    while IFS= read -r line; do printf '%b' "$line"; done >"$T/manifest.xml"
manifest() { # manifest XPATH EXPECTED WHAT
    local found
    found=$(xmllint --xpath "string($1)" "$T/manifest.xml" 2>&1)
    [ "$found" = "$2" ] || fail "the manifest's $3 is '$found', not '$2'"
}
settings2005=http://schemas.microsoft.com/SMI/2005/WindowsSettings
settings2016=http://schemas.microsoft.com/SMI/2016/WindowsSettings
manifest "//*[local-name()='requestedExecutionLevel']/@level" asInvoker "execution level"
manifest "count(//*[local-name()='supportedOS'][@Id='{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}'])" 1 \
    "count of Windows 10 and 11 among the supported systems"
manifest "//*[local-name()='dpiAwareness'][namespace-uri()='$settings2016']" PerMonitorV2 "DPI awareness"
manifest "//*[local-name()='dpiAware'][namespace-uri()='$settings2005']" true/pm "DPI awareness for older systems"
manifest "//*[local-name()='longPathAware'][namespace-uri()='$settings2016']" true "long path awareness"
echo "ok: the program's manifest: as invoker, Windows 10 and 11, per-monitor DPI awareness v2, long paths"
expect_cli 1 "" "Tapestrel is not running." --status
[ -e "$here/Images" ] && fail "--status started the program"
start "$here/tapestrel.exe" "$T/zip-run1.log"
wait_for 10 test -d "$here/Images" || fail "no Images folder beside the program"
[ -f "$here/wallppr.txt" ] || fail "no wallppr.txt beside the program"
[ -s "$here/wallppr.txt" ] && fail "wallppr.txt is not empty at the first start"
echo "ok: Images and an empty wallppr.txt beside the program"
[ -e "$roaming_data/Images" ] && fail "a library was made in the user's data folder as well"

set_wallpaper
wait_for 30 sh -c "\"$wine64\" reg query 'HKCU\\Control Panel\\Desktop' /v Wallpaper 2>/dev/null | grep -qi 'tapestrel'" ||
    fail "the registry names no Tapestrel bitmap as the wallpaper: '$(registry_wallpaper)'"
stored=$(registry_wallpaper)
echo "HKCU\\Control Panel\\Desktop\\Wallpaper: $stored"
case $stored in
    [Cc]:\\users\\*\\AppData\\Local\\tapestrel\\Tapestrel*.bmp) ;;
    *) fail "the wallpaper is not a bitmap in the user's local data folder: $stored" ;;
esac
reported=$("$wine64" "$query" | tr -d '\r')
[ "$reported" = "$stored" ] || fail "SPI_GETDESKWALLPAPER reports '$reported', the registry '$stored'"
echo "ok: SPI_GETDESKWALLPAPER agrees"
bitmap=$("$wine64" winepath -u "$stored" 2>/dev/null | tr -d '\r')
[ -f "$bitmap" ] || fail "the wallpaper file $bitmap does not exist"
[ "$(head -c 2 "$bitmap")" = BM ] || fail "the wallpaper file is not a bitmap"
echo "ok: the wallpaper is the bitmap $bitmap"

exit_program
# Two pictures added to the library while the program is not running; the next session's list names them.
convert -size 8x6 xc:red "BMP3:$here/Images/sunset.bmp" && convert -size 8x6 xc:blue "BMP3:$here/Images/Beach.bmp" ||
    fail "cannot make the pictures"
start "$here/tapestrel.exe" "$T/zip-run2.log"
if [ -n "$screenshot" ]; then
    click 60 40 # the first picture of the list, shown in the preview
    sleep 1     # for the window to be drawn; a picture, not a check
    mkdir -p "$(dirname "$screenshot")"
    import -window "$(window)" -frame "$screenshot" || fail "cannot save the screenshot $screenshot"
    echo "ok: the main window saved as $screenshot"
fi
exit_program
listed=$(od -An -c "$here/wallppr.txt" | tr -s ' \n' ' ')
expected=$(printf 'Beach.bmp\r\nsunset.bmp\r\n' | od -An -c | tr -s ' \n' ' ')
[ "$listed" = "$expected" ] || fail "wallppr.txt holds '$listed', not '$expected'"
echo "ok: wallppr.txt lists the pictures, each line ended by CR LF"

echo "--- the zip's program driven from a shell while it runs"
start "$here/tapestrel.exe" "$T/zip-run3.log"
expect_cli 0 "Picture: (the built-in picture)
Changes: stopped
Changes resume at the next start: no
Next change: none
Desktop: Windows
Start with the session: off" "" --status
# A picture outside the library, named relative to the caller's folder, which is not the program's.
convert -size 64x48 xc:'#1020E0' "BMP3:$T/pictures/sea.bmp" || fail "cannot make the picture"
"$wine64" reg add 'HKCU\Control Panel\Desktop' /v Wallpaper /d '' /f >/dev/null 2>&1 || fail "cannot clear the wallpaper"
expect_cli 0 "" "" --set sea.bmp
wait_for 30 registry_names_tapestrel ||
    fail "after --set the registry names no Tapestrel bitmap as the wallpaper: '$(registry_wallpaper)'"
bitmap=$("$wine64" winepath -u "$(registry_wallpaper)" 2>/dev/null | tr -d '\r')
[ "$(colour_of "$bitmap")" = "#1020E0" ] ||
    fail "after --set the wallpaper $bitmap is $(colour_of "$bitmap"), not the picture's #1020E0"
[ -e "$here/Images/sea.bmp" ] && fail "--set copied the picture into the library"
echo "ok: --set made the picture the wallpaper, without adding it to the library"
# A name outside the ANSI code page, as --status prints it into a pipe: UTF-8, each line ended by CR LF.
name='Blåbær-θάλασσα.bmp'
convert -size 64x48 xc:'#20A040' "BMP3:$T/pictures/$name" || fail "cannot make the picture $name"
expect_cli 0 "" "" --set "$name"
(cd "$T/pictures" && timeout 60 "$wine64" "$here/tapestrel.exe" --status | cat >"$T/status.bytes"
 exit "${PIPESTATUS[0]}") || fail "--status into a pipe failed"
folder=$(cd "$T/pictures" && pwd -P)
written=$(printf 'Picture: Z:%s\\%s\r\nChanges: stopped\r\nChanges resume at the next start: no\r\nNext change: none\r\nDesktop: Windows\r\nStart with the session: off\r\n' \
    "${folder//\//\\}" "$name" | od -An -tx1)
[ "$(od -An -tx1 <"$T/status.bytes")" = "$written" ] ||
    fail "--status wrote '$(cat -v "$T/status.bytes")' into a pipe," \
         "not the UTF-8 of: Picture: Z:${folder//\//\\}\\$name ..."
echo "ok: --status writes UTF-8 into a pipe: $(head -n1 "$T/status.bytes" | tr -d '\r')"
# Started from a terminal, the program has a console (Wine's stands for the terminal and writes UTF-8 to it): the
# same line arrives whole, whatever the console's code page. The terminal is wide, so that no line wraps.
(cd "$T/pictures" &&
    timeout 60 script -qec "stty cols 500; $(printf '%q ' "$wine64" "$here/tapestrel.exe" --status)" /dev/null \
    >"$T/status.console") || fail "--status in a console failed: $(cat -v "$T/status.console")"
shown=$(tr -d '\r' <"$T/status.console" | sed 's/\x1b\[[?0-9;]*[A-Za-z]//g' | grep '^Picture: ')
[ "$shown" = "Picture: Z:${folder//\//\\}\\$name" ] || fail "--status showed '$shown' in a console"
echo "ok: --status shows the name whole in a console"
# Emptied behind the program's back: only the program's own saving at its end fills it again.
: >"$here/wallppr.txt"
expect_cli 0 "" "" --quit
wait_for 30 gone || fail "the program did not end after --quit"
wait "$program"; status=$?
program=
[ "$status" = 0 ] || fail "after --quit the program ended with status $status"
listed=$(od -An -c "$here/wallppr.txt" | tr -s ' \n' ' ')
[ "$listed" = "$expected" ] || fail "after --quit wallppr.txt holds '$listed', not '$expected'"
echo "ok: --quit ended the program, and it wrote its list"

echo "--- the zip's program starts with the session: the user's Run key"
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
approved_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved\Run'
run_query() {
    "$wine64" reg query "$run_key" /v Tapestrel 2>/dev/null | tr -d '\r' | sed -n 's/^ *Tapestrel *REG_SZ *//p'
}
# The value exactly: reg query prints it in the console's code page, which has no room for every letter; reg export
# writes UTF-16, with " and \ escaped.
run_value() {
    rm -f "$T/run.reg"
    "$wine64" reg export "$run_key" "$T/run.reg" /y >/dev/null 2>&1 &&
        iconv -f UTF-16 -t UTF-8 "$T/run.reg" | tr -d '\r' | sed -n 's/^"Tapestrel"="\(.*\)"$/\1/p' |
        sed 's/\\\(.\)/\1/g'
}
running() { cli --status && [ "$status" = 0 ]; }
[ -z "$(run_query)" ] || fail "the Run key names Tapestrel before it was turned on: $(run_query)"
moved="$T/Programme für Ölbilder"
cp -r "$here" "$moved" || fail "cannot copy the program to $moved"
exe=$moved/tapestrel.exe
moved_exe=$("$wine64" winepath -w "$exe" | tr -d '\r')
expect_cli 0 "" "" --autostart on
query=$(run_query)
case $query in
    \"[A-Z]:\\*\\tapestrel.exe\"\ --tray) echo "ok: reg query shows the quoted path and --tray: $query" ;;
    *) fail "reg query shows '$query' as the Run key's Tapestrel, not the quoted path and --tray" ;;
esac
[ "$(run_value)" = "\"$moved_exe\" --tray" ] || fail "the Run key holds '$(run_value)', not '\"$moved_exe\" --tray'"
echo "ok: --autostart on wrote \"$moved_exe\" --tray into the Run key"

# At logon: the program comes up in the notification area, and no window shows.
"$wine64" "$start_run" >"$T/logon.log" 2>&1 ||
    { cat "$T/logon.log"; fail "the Run key's command could not be started"; }
wait_for 60 running || fail "the program started from the Run key does not answer: $err"
[ "$(tail -n 1 <<<"$out")" = "Start with the session: on" ] || fail "--status says '$out'"
sleep 3 # time enough for a window to show
has_window && fail "the program started from the Run key shows its window"
echo "ok: started from the Run key, the program runs with no window shown, and --status says it starts with the session"
# Disabled in Task Manager it is off; turned on here, it is enabled again.
"$wine64" reg add "$approved_key" /v Tapestrel /t REG_BINARY /d 030000000000000000000000 /f >/dev/null 2>&1 ||
    fail "cannot mark the entry disabled"
cli --status
[ "$(tail -n 1 <<<"$out")" = "Start with the session: off" ] || fail "disabled in Task Manager, --status says '$out'"
expect_cli 0 "" "" --autostart on
"$wine64" reg query "$approved_key" /v Tapestrel >/dev/null 2>&1 && fail "--autostart on left Task Manager's mark"
cli --status
[ "$(tail -n 1 <<<"$out")" = "Start with the session: on" ] || fail "enabled again, --status says '$out'"
echo "ok: disabled in Task Manager it is off, and --autostart on enables it again"
expect_cli 0 "" "" --show
wait_for 30 has_window || fail "--show brought no window out of the tray"
expect_cli 0 "" "" --quit
wait_for 30 sh -c "! \"$wine64\" \"$exe\" --status >/dev/null 2>&1" || fail "the program did not end after --quit"

# The entry follows the program turned on last; another program's value is left as it is.
unset exe
expect_cli 0 "" "" --autostart on
[ "$(run_value)" = "\"$("$wine64" winepath -w "$here/tapestrel.exe" | tr -d '\r')\" --tray" ] ||
    fail "after --autostart on from the other copy the Run key holds '$(run_value)'"
expect_cli 0 "" "" --autostart off
[ -z "$(run_query)" ] || fail "--autostart off left '$(run_query)' in the Run key"
expect_cli 0 "" "" --autostart off
echo "ok: the Run key follows the program turned on last, and --autostart off removes the value"
"$wine64" reg add "$run_key" /v Tapestrel /d '"C:\Other\other.exe" --tray' /f >/dev/null 2>&1 ||
    fail "cannot add a value"
cli --autostart on
[ "$status" = 1 ] && [[ $err == "Starting with the session could not be turned on: "*"starts another program"* ]] ||
    fail "--autostart on over another program's value exited $status saying '$err'"
expect_cli 0 "" "" --autostart off
[ "$(run_value)" = '"C:\Other\other.exe" --tray' ] || fail "another program's value became '$(run_value)'"
"$wine64" reg delete "$run_key" /v Tapestrel /f >/dev/null 2>&1
echo "ok: another program's value named Tapestrel is left as it is"

echo "--- the installer, run silently"
install() { # install WHAT: the installer with /S; it ends when it is done
    "$wine32" "$setup" /S >"$T/setup.log" 2>&1 || { cat "$T/setup.log"; fail "the installer failed $1"; }
}
installed=$WINEPREFIX/drive_c/Program\ Files/Tapestrel
# The uninstaller runs on from a copy of itself in the temporary folder ("~nsu....tmp"): this prefix's copy.
uninstaller_runs() {
    local pid
    for pid in $(ps -eo pid=,args= | grep -F '\~nsu' | awk '{ print $1 }'); do
        grep -qzxF "WINEPREFIX=$WINEPREFIX" "/proc/$pid/environ" 2>/dev/null && return 0
    done
    return 1
}
uninstaller_ended() { ! uninstaller_runs; }
uninstall() { # uninstall: the uninstaller with /S, started as Windows starts it, and its copy waited for
    "$wine32" 'C:\Program Files\Tapestrel\uninstall.exe' /S >"$T/uninstall.log" 2>&1 ||
        { cat "$T/uninstall.log"; fail "the uninstaller failed"; }
    wait_for 120 uninstaller_ended || fail "the uninstaller did not end"
}
app_path() {
    "$wine64" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\tapestrel.exe' /ve 2>/dev/null |
        tr -d '\r' | sed -n 's/^ *(Default) *REG_SZ *//p'
}
shortcut() { find "$WINEPREFIX/drive_c" -path '*Start Menu/Programs/*' -name 'The Tapestrel.lnk' | head -n1; }
# The program ended by another (the installer, the uninstaller) and how it ended.
ended_by() {
    wait_for 30 gone || fail "$1 left the running program running"
    if [ -z "$started_by_installer" ]; then
        wait "$program"; local status=$?
        [ "$status" = 0 ] || fail "the program ended with status $status when $1 asked it to"
    fi
    program= started_by_installer=
}
started_by_installer=

install ""
[ -f "$installed/tapestrel.exe" ] || fail "no tapestrel.exe in C:\\Program Files\\Tapestrel"
[ -f "$installed/platforms/qwindows.dll" ] || fail "no platforms\\qwindows.dll in C:\\Program Files\\Tapestrel"
[ -f "$installed/uninstall.exe" ] || fail "no uninstaller in C:\\Program Files\\Tapestrel"
[ -n "$(shortcut)" ] || fail "no Start-menu entry"
[ "$(install_location)" = 'C:\Program Files\Tapestrel' ] ||
    fail "the uninstall key names '$(install_location)' as the install folder"
echo "ok: installed into C:\\Program Files\\Tapestrel with a Start-menu entry and an uninstall key"
[ -z "$(run_query)" ] || fail "a plain install turned starting with Windows on: $(run_query)"
echo "ok: starting with Windows stays off unless asked for"
[ "$(app_path)" = 'C:\Program Files\Tapestrel\tapestrel.exe' ] || fail "the App Path names '$(app_path)'"
# As the Run box starts it: by name, from a folder that holds no such program.
(cd "$T" && timeout 60 "$wine64" start /wait tapestrel.exe --version >"$T/start.log" 2>&1) ||
    { cat "$T/start.log"; fail "\"tapestrel.exe\" typed without its folder is not found"; }
echo "ok: the App Path names the installed program, and Windows finds it by name"

start "C:\\Program Files\\Tapestrel\\tapestrel.exe" "$T/installed-run.log"
wait_for 10 test -f "$roaming_data/wallppr.txt" || fail "no wallppr.txt in the user's data folder $roaming_data"
[ -d "$roaming_data/Images" ] || fail "no Images folder in the user's data folder"
[ -e "$installed/Images" ] || [ -e "$installed/wallppr.txt" ] && fail "the installed program made its library in Program Files"
echo "ok: the installed program keeps its library in the user's data folder"
convert -size 8x6 xc:green "BMP3:$roaming_data/Images/garden.bmp" || fail "cannot make a picture"
wait_for 10 "$wine64" 'C:\Program Files\Tapestrel\tapestrel.exe' --status ||
    fail "the installed program does not answer"
listed_garden="$(printf 'garden.bmp\r\n')"
# A change for the settings to keep: the installed program keeps them in the registry, as the user's own.
wait_for 10 "$wine64" 'C:\Program Files\Tapestrel\tapestrel.exe' --next || fail "--next to the installed program failed"
kept() { # kept GROUP NAME: a value of the installed program's settings, as reg reads it
    "$wine64" reg query "HKCU\\Software\\Tapestrel\\$1" /v "$2" 2>/dev/null | tr -d '\r' |
        sed -n "s/^ *$2 *REG_SZ *//p"
}

echo "--- the installer run again while the installed program runs"
install "over the running program"
ended_by "the installer"
[ "$(cat "$roaming_data/wallppr.txt")" = "$listed_garden" ] ||
    fail "the program ended without saving its list: '$(cat -v "$roaming_data/wallppr.txt")'"
[ -f "$installed/tapestrel.exe" ] && [ -f "$installed/Qt6Core.dll" ] || fail "the installer left no program"
echo "ok: the installer ended the running program, which saved its list, and replaced it"
[ "$(kept Progress LastShown)" = garden.bmp ] && [ "$(kept Timer Minutes)" = 10 ] &&
    [ "$(kept Progress ChangesRunning)" = false ] ||
    fail "the settings in HKCU\\Software\\Tapestrel are '$(kept Progress LastShown)', '$(kept Timer Minutes)'"
echo "ok: the installed program kept its settings in the registry, as reg reads them"

echo "--- the uninstaller while another program holds one of Tapestrel's files"
start "C:\\Program Files\\Tapestrel\\tapestrel.exe" "$T/installed-run2.log"
mkfifo "$T/hold.in"
"$wine64" "$hold" 'C:\Program Files\Tapestrel\Qt6Core.dll' <"$T/hold.in" >"$T/hold.log" 2>&1 &
holder=$!
exec 7>"$T/hold.in"
wait_for 30 grep -q held "$T/hold.log" || fail "the file could not be held: $(cat "$T/hold.log")"
uninstall
ended_by "the uninstaller"
[ -f "$installed/Qt6Core.dll" ] || fail "the held file is gone"
[ "$(install_location)" = 'C:\Program Files\Tapestrel' ] ||
    fail "the uninstaller removed its uninstall key while Qt6Core.dll stays"
[ -f "$installed/uninstall.exe" ] || fail "the uninstaller removed itself while Qt6Core.dll stays"
[ -n "$(shortcut)" ] && [ -n "$(app_path)" ] || fail "the uninstaller removed the Start-menu entry or the App Path"
exec 7>&-
wait "$holder"
echo "ok: with a file held, the uninstaller keeps its key, its Start-menu entry and itself"
uninstall
[ -e "$installed" ] && fail "run again, the uninstaller left $(find "$installed" | head -n 5 | xargs)"
install_location | grep -q . && fail "run again, the uninstaller left its registry key"
echo "ok: run again once the file is free, the uninstaller removes the rest"

echo "--- the installer's pages to the end, where \"Run Tapestrel\" starts the program"
"$wine32" "$setup" >"$T/setup-pages.log" 2>&1 &
installer=$!
setup_window() { xdotool search --onlyvisible --name "^The Tapestrel $version Setup" 2>/dev/null | head -n1; }
has_setup_window() { [ -n "$(setup_window)" ]; }
wait_for 60 has_setup_window || fail "the installer's window did not appear"
# Enter presses each page's default button: "Next" on the components, "Install" on the folder; once the files are
# in, the last page comes by itself, and there "Finish", with "Run Tapestrel" ticked as it comes.
xdotool windowactivate --sync "$(setup_window)" key Return
sleep 2
xdotool windowactivate --sync "$(setup_window)" key Return
has_install_location() { install_location | grep -q .; }
wait_for 120 has_install_location || fail "the installer's first page did not install"
sleep 2 # the last page's turn; a window that is not there yet would take the key for nothing
xdotool windowactivate --sync "$(setup_window)" key Return
wait "$installer" || fail "the installer ended with status $?"
wait_for 60 has_window || fail "\"Run Tapestrel\" on the installer's last page did not start the program"
program=$(xdotool getwindowpid "$(window)") started_by_installer=1
echo "ok: the installer's last page started the program"

echo "--- the uninstaller while the installed program runs"
: >"$roaming_data/wallppr.txt" # only the program's own saving at its end fills it again
uninstall
ended_by "the uninstaller"
[ "$(cat "$roaming_data/wallppr.txt")" = "$listed_garden" ] ||
    fail "the program ended without saving its list: '$(cat -v "$roaming_data/wallppr.txt")'"
[ -e "$installed" ] && fail "the uninstaller left $(find "$installed" | head -n 5 | xargs)"
[ -n "$(shortcut)" ] && fail "the uninstaller left the Start-menu entry"
install_location | grep -q . && fail "the uninstaller left its registry key"
[ -n "$(app_path)" ] && fail "the uninstaller left the App Path"
[ -f "$roaming_data/Images/garden.bmp" ] || fail "the uninstaller removed the user's pictures"
echo "ok: the uninstaller ended the program, which saved its list, removed it and kept the user's pictures"

echo "--- the installer's choice to start with Windows (/AUTOSTART with /S, the components page's option)"
"$wine32" "$setup" /S /AUTOSTART >"$T/setup.log" 2>&1 || { cat "$T/setup.log"; fail "the installer failed with /AUTOSTART"; }
[ "$(run_value)" = '"C:\Program Files\Tapestrel\tapestrel.exe" --tray' ] ||
    fail "with /AUTOSTART the Run key's Tapestrel is '$(run_value)', not the installed program with --tray"
echo "ok: the installer turned starting with Windows on, naming the installed program"
# A zip copy's entry is not the install's: only the install's own entry goes with it.
uninstall
[ -z "$(run_query)" ] || fail "the uninstaller left the Run key's Tapestrel: $(run_query)"
[ -e "$installed" ] && fail "the uninstaller left $(find "$installed" | head -n 5 | xargs)"
"$wine64" reg add "$run_key" /v Tapestrel /d '"C:\Elsewhere\tapestrel.exe" --tray' /f >/dev/null 2>&1
install ""
uninstall
[ "$(run_value)" = '"C:\Elsewhere\tapestrel.exe" --tray' ] || fail "the uninstaller removed another copy's entry"
"$wine64" reg delete "$run_key" /v Tapestrel /f >/dev/null 2>&1
echo "ok: the uninstaller removes the install's own entry, and leaves another copy's"

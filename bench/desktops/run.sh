#!/usr/bin/env bash
# Brings up each desktop on a private display, bus or headless sway and prints how long one wallpaper change holds
# up Tapestrel's window there.   bench/desktops/run.sh [BUILD_DIR] [ROUNDS]
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
rounds=${2:-15}
isolate=$here/../../tests/support/isolate.sh
bench=$build/bench/desktops/bench_desktop_apply
[ -x "$bench" ] || { echo "build first: $bench is missing" >&2; exit 1; }
export QT_LOGGING_RULES='qt.qpa.*=false' B=$bench R=$rounds

QT_QPA_PLATFORM=offscreen "$isolate" --dbus -- "$bench" xfce "$rounds"

QT_QPA_PLATFORM=xcb "$isolate" --x --dbus -- bash -c '
    mkdir -p "$XDG_CONFIG_HOME/pcmanfm-qt/lxqt"
    printf "[Desktop]\nWallpaperMode=stretch\n" > "$XDG_CONFIG_HOME/pcmanfm-qt/lxqt/settings.conf"
    pcmanfm-qt --desktop --profile=lxqt >/dev/null 2>&1 & desktop=$!
    until dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
        string:org.pcmanfm.PCManFM 2>/dev/null | grep -q true; do sleep 0.1; done
    "$B" lxqt "$R"; kill $desktop'

QT_QPA_PLATFORM=xcb "$isolate" --x --dbus -- bash -c '
    pcmanfm --desktop >/dev/null 2>&1 & desktop=$!; sleep 1
    "$B" lxde "$R"; kill $desktop'

QT_QPA_PLATFORM=offscreen "$isolate" -- bash -c '
    export XDG_RUNTIME_DIR=$(mktemp -d) WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1
    echo "output * bg #102030 solid_color" > "$XDG_RUNTIME_DIR/config"
    run=(); if [ "$(id -u)" = 0 ]; then chown 65534:65534 "$XDG_RUNTIME_DIR"; run=(setpriv --reuid=65534 --regid=65534 --clear-groups); fi
    "${run[@]}" sway -c "$XDG_RUNTIME_DIR/config" >/dev/null 2>&1 & sway=$!
    until ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock >/dev/null 2>&1; do sleep 0.05; done
    export SWAYSOCK=$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock) WAYLAND_DISPLAY=$(cd "$XDG_RUNTIME_DIR" && ls -d wayland-? | head -1)
    "$B" sway "$R"; kill $sway; wait $sway; rm -rf "$XDG_RUNTIME_DIR"'

QT_QPA_PLATFORM=xcb "$isolate" --x --dbus -- bash -c '
    export LIBGL_ALWAYS_SOFTWARE=1
    XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true KDE_SESSION_VERSION=5 plasmashell --no-respawn >/dev/null 2>&1 & shell=$!
    until [ "$(dbus-send --session --print-reply=literal --dest=org.kde.plasmashell /PlasmaShell \
        org.kde.PlasmaShell.evaluateScript "string:print(desktops().length)" 2>/dev/null | xargs)" = 1 ]; do sleep 0.1; done
    "$B" kde "$R"; kill $shell'

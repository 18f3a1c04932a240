#!/usr/bin/env bash
# Runs one test away from the machine's own desktop: a fresh HOME and XDG folders, no display and no session bus
# of the machine's, and only the components the test asks for, started here and stopped again.
#
#   isolate.sh [--x] [--wm] [--tray] [--dbus] [--atspi] -- command [args...]
#
# --x      a private Xvfb (-noreset); DISPLAY points at it
# --wm     openbox on that display (implies --x)
# --tray   trayer as an XEmbed tray host (implies --x)
# --dbus   a private session bus; DBUS_SESSION_BUS_ADDRESS points at it
# --atspi  the accessibility bus on that session bus (implies --dbus), and Qt's bridge switched on
# --mountns  a private mount namespace, so the test may mount read-only binds and small full tmpfs folders
#            (for a user other than root, inside a user namespace of its own where it acts as root)
# The test finds its temporary folder in TAPESTREL_TEST_TMP.
#
# TAPESTREL_TEST_SKIP names the parts a test may skip because this machine cannot give them, separated by spaces:
# "mount-namespace" (private mounts), "fat-folder" (a FAT file system through FUSE), "windows" (mingw-w64 and
# Wine). Without the name, a test that cannot have its part fails.
set -u
for arg in "$@"; do
    [ "$arg" = -- ] && break
    if [ "$arg" = --mountns ] && [ -z "${TAPESTREL_IN_MOUNTNS:-}" ]; then
        # Only root may make a mount namespace; anyone else makes a user namespace along with it.
        namespace=(unshare --mount --propagation private)
        [ "$(id -u)" = 0 ] || namespace=(unshare --map-root-user --mount --propagation private)
        case " ${TAPESTREL_TEST_SKIP:-} " in
            *" mount-namespace "*)
                if ! "${namespace[@]}" true 2>/dev/null; then
                    echo "isolate.sh: no private mount namespace here; skipping what needs one, as TAPESTREL_TEST_SKIP asks" >&2
                    break
                fi ;;
        esac
        exec env TAPESTREL_IN_MOUNTNS=1 "${namespace[@]}" "$0" "$@"
    fi
done
want_x=0 want_wm=0 want_tray=0 want_dbus=0 want_atspi=0
while [ $# -gt 0 ]; do
    case "$1" in
        --x) want_x=1 ;;
        --wm) want_x=1; want_wm=1 ;;
        --tray) want_x=1; want_tray=1 ;;
        --dbus) want_dbus=1 ;;
        --atspi) want_dbus=1; want_atspi=1 ;;
        --mountns) ;;
        --) shift; break ;;
        *) echo "isolate.sh: unknown option $1" >&2; exit 2 ;;
    esac
    shift
done
[ $# -gt 0 ] || { echo "isolate.sh: no command" >&2; exit 2; }

unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS XDG_CURRENT_DESKTOP DESKTOP_SESSION XDG_SESSION_TYPE \
      GNOME_DESKTOP_SESSION_ID KDE_FULL_SESSION KDE_SESSION_VERSION SWAYSOCK I3SOCK GSETTINGS_BACKEND WINEPREFIX
T=$(mktemp -d "${TMPDIR:-/tmp}/tapestrel-test.XXXXXX")
export TAPESTREL_TEST_TMP=$T
export HOME=$T/home XDG_CONFIG_HOME=$T/home/.config XDG_DATA_HOME=$T/home/.local/share \
       XDG_CACHE_HOME=$T/home/.cache XDG_STATE_HOME=$T/home/.local/state XDG_RUNTIME_DIR=$T/runtime
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"

pids=()
cleanup() {
    local status=$?
    if [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
        # Services the bus started on its own (xfconfd, dconf-service, ...) carry our bus address.
        for environ in /proc/[0-9]*/environ; do
            pid=${environ#/proc/}; pid=${pid%/environ}
            [ "$pid" = "$$" ] && continue
            if { tr '\0' '\n' < "$environ"; } 2>/dev/null | grep -qxF "DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS"; then
                kill "$pid" 2>/dev/null
            fi
        done
    fi
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
    if [ -n "${TAPESTREL_IN_MOUNTNS:-}" ]; then
        # A mount the test left (a read-only bind, say) would keep its files from being removed.
        findmnt -rn -o TARGET | grep -F "$T/" | sort -r | while read -r target; do umount -l "$target"; done
    fi
    rm -rf "$T"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

wait_for() { # wait_for SECONDS command...: polls until the command succeeds
    local limit=$(( $1 * 20 )); shift
    for ((n = 0; n < limit; n++)); do "$@" >/dev/null 2>&1 && return 0; sleep 0.05; done
    return 1
}

if [ $want_x = 1 ]; then
    Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x800x24 3>"$T/display" 2>"$T/xvfb.log" &
    pids+=($!)
    wait_for 10 test -s "$T/display" || { echo "isolate.sh: Xvfb did not start" >&2; cat "$T/xvfb.log" >&2; exit 1; }
    export DISPLAY=":$(cat "$T/display")"
fi
if [ $want_dbus = 1 ]; then
    read -r address buspid < <(dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null | xargs)
    [ -n "${address:-}" ] || { echo "isolate.sh: no session bus" >&2; exit 1; }
    pids+=("$buspid")
    export DBUS_SESSION_BUS_ADDRESS=$address
fi
if [ $want_wm = 1 ]; then
    openbox --sm-disable >"$T/openbox.log" 2>&1 &
    pids+=($!)
    wait_for 10 xprop -root _NET_SUPPORTING_WM_CHECK || { echo "isolate.sh: openbox did not start" >&2; exit 1; }
    # openbox can read a window's map request while it starts up and leave it unhandled until something else reaches
    # it: that window is never framed nor shown. Map a probe window and nudge openbox until it manages it.
    xev -name tapestrel-wm-probe >/dev/null 2>&1 &
    probe=$!
    managed=0
    for ((n = 0; n < 200 && managed == 0; n++)); do
        if xprop -name tapestrel-wm-probe WM_STATE 2>/dev/null | grep -q Normal; then
            managed=1
        else
            xdotool set_desktop 0 >/dev/null 2>&1
            sleep 0.05
        fi
    done
    kill "$probe" 2>/dev/null; wait "$probe" 2>/dev/null
    [ $managed = 1 ] || { echo "isolate.sh: openbox does not manage windows" >&2; exit 1; }
fi
if [ $want_tray = 1 ]; then
    trayer --edge top --align right --widthtype pixel --width 200 --heighttype pixel --height 30 >"$T/trayer.log" 2>&1 &
    pids+=($!)
    wait_for 10 sh -c 'xwininfo -root -tree | grep -qi trayer' || { echo "isolate.sh: trayer did not start" >&2; exit 1; }
    sleep 0.3
fi
if [ $want_atspi = 1 ]; then
    /usr/libexec/at-spi-bus-launcher --launch-immediately --a11y=1 >"$T/atspi.log" 2>&1 &
    pids+=($!)
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0
    wait_for 10 dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress
fi

cd "$T" || exit 1
"$@"

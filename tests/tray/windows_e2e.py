#!/usr/bin/python3
"""The real program's three windows as the window manager sees them: the buttons each asks for, and the settings and
About windows, which openbox lets the user minimize although they ask for no minimize button, never lost.

    windows_e2e.py PATH-TO-TAPESTREL
Runs under isolate.sh --wm --tray: its own Xvfb, openbox and trayer."""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from trayhelpers import (Program, check, click, map_state, run_checked, trayer_icons, viewable_main_window,
                         wait_for, window_geometry, wm_state)

program = Program(sys.argv[1], os.path.join(os.environ["TAPESTREL_TEST_TMP"], "program"))

# _MOTIF_WM_HINTS bits: the functions and decorations a window asks for.
FUNC_MINIMIZE, FUNC_MAXIMIZE, FUNC_CLOSE = 0x08, 0x10, 0x20
DECOR_TITLE, DECOR_MENU, DECOR_MINIMIZE, DECOR_MAXIMIZE = 0x08, 0x10, 0x20, 0x40


def properties(window):
    out = run_checked(["xprop", "-id", str(window), "_MOTIF_WM_HINTS", "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_STATE"])
    motif = re.search(r"_MOTIF_WM_HINTS\(_MOTIF_WM_HINTS\) = (.*)", out)
    check(motif, f"window {window} gives the window manager its buttons: {out}")
    flags, functions, decorations = (int(value, 16) for value in motif.group(1).split(",")[:3])
    actions = re.search(r"_NET_WM_ALLOWED_ACTIONS\(ATOM\) = (.*)", out)
    states = re.search(r"_NET_WM_STATE\(ATOM\) = (.*)", out)
    return (flags, functions, decorations, set(actions.group(1).split(", ")) if actions else set(),
            set(states.group(1).split(", ")) if states else set())


def check_buttons(name, window, minimize, in_task_bar):
    flags, functions, decorations, actions, states = properties(window)
    check(flags & 0x3 == 0x3, f"{name}: functions and decorations are both given ({flags:#x})")
    want = FUNC_CLOSE | (FUNC_MINIMIZE if minimize else 0)
    check(functions & (FUNC_MINIMIZE | FUNC_MAXIMIZE | FUNC_CLOSE) == want,
          f"{name}: asks for the functions {want:#x}, not {functions:#x}")
    # Motif has no close button of its own: it lives in the window menu, so every window asks for that.
    want = DECOR_TITLE | DECOR_MENU | (DECOR_MINIMIZE if minimize else 0)
    check(decorations & (DECOR_TITLE | DECOR_MENU | DECOR_MINIMIZE | DECOR_MAXIMIZE) == want,
          f"{name}: asks for the decorations {want:#x}, not {decorations:#x}")
    # What openbox makes of it. It keeps minimize for every window it frames, whatever the hints say, which is why
    # a minimized settings or About window must still be found again.
    for action in ["_NET_WM_ACTION_CLOSE", "_NET_WM_ACTION_MOVE"] + (["_NET_WM_ACTION_MINIMIZE"] if minimize else []):
        check(action in actions, f"{name}: {action} is allowed ({sorted(actions)})")
    for action in ["_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"]:
        check(action not in actions, f"{name}: {action} is not allowed ({sorted(actions)})")
    check(("_NET_WM_STATE_SKIP_TASKBAR" not in states) == in_task_bar,
          f"{name}: {'in' if in_task_bar else 'out of'} the task bar ({sorted(states)})")


def windows_named(title):
    out = run_checked(["xdotool", "search", "--name", "^" + re.escape(title) + "$"], allow_none=True)
    return [int(w) for w in out.split()]


def viewable(title):
    shown = [w for w in windows_named(title) if map_state(w) == "IsViewable"]
    return shown[0] if len(shown) == 1 else None


def active_window():
    out = run_checked(["xdotool", "getactivewindow"]).strip()
    return int(out) if out.isdigit() else None


def click_in(window, x, y):
    wx, wy, _, _ = window_geometry(window)
    click(wx + x, wy + y)


# Each window: how it is opened from the main window, and the place of the button that closes it (client pixels).
STAND_INS = [
    # "Timer Wallpaper Change"'s box opens the settings; "Cancel" closes them.
    ("the settings window", "Tapestrel Timer", (264 + 8, 176 + 8), (104 + 36, 152 + 12)),
    # The About icon opens About; "Done" closes it.
    ("the About window", "The Tapestrel V" + os.environ["TAPESTREL_VERSION"], (320 + 16, 16), (112 + 40, 328 + 16)),
]

try:
    first = program.start()
    main = wait_for(viewable_main_window, what="the main window")
    check_buttons("the main window", main, minimize=True, in_task_bar=True)

    for name, title, opener, closer in STAND_INS:
        click_in(main, *opener)
        window = wait_for(lambda: viewable(title), what=name)
        wait_for(lambda: map_state(main) == "IsUnMapped", what=f"the main window hidden behind {name}")
        check_buttons(name, window, minimize=False, in_task_bar=False)

        # Minimized by the window manager, the window goes to the tray as the main window would.
        run_checked(["xdotool", "windowminimize", str(window)])
        wait_for(lambda: map_state(window) == "IsUnMapped" and len(trayer_icons()) == 1, what=f"{name} in the tray")
        check(map_state(main) == "IsUnMapped", f"the main window stays hidden while {name} is in the tray")

        # A second start brings it back as it was: shown, not minimized, in front; the icon goes.
        second = program.start()
        check(second.wait(timeout=20) == 0, "the second start ends with status 0")
        wait_for(lambda: map_state(window) == "IsViewable", what=f"{name} back")
        wait_for(lambda: wm_state(window) == "Normal", what=f"{name} in its normal state")
        check("_NET_WM_STATE_HIDDEN" not in properties(window)[4], f"{name} is not minimized")
        wait_for(lambda: active_window() == window, what=f"{name} in front")
        wait_for(lambda: trayer_icons() == [], what="the icon gone")
        check(map_state(main) == "IsUnMapped", f"the main window waits for {name} to close")
        check_buttons(f"{name} back from the tray", window, minimize=False, in_task_bar=False)

        # Closed, it hands back to the main window.
        click_in(window, *closer)
        wait_for(lambda: map_state(main) == "IsViewable", what=f"the main window back after {name}")
        check(first.poll() is None, "the first program runs on")

    # "Exit" (left, fourth row of buttons) ends it as usual.
    click_in(main, 8 + 97 // 2, 240 + 25 // 2)
    check(first.wait(timeout=20) == 0, "Exit ends the program with status 0")
    print("windows end-to-end: all checks passed")
finally:
    program.stop_all()

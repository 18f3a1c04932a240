#!/usr/bin/python3
"""The real program's three windows as the window manager sees them: the buttons each asks for, and the settings and
About windows, which openbox lets the user minimize although they ask for no minimize button, never lost: in the task
bar while the main window is hidden for them, and given the keyboard back when a message box of theirs closes.

    windows_e2e.py PATH-TO-TAPESTREL
Runs under isolate.sh --wm --tray: its own Xvfb, openbox and trayer."""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from trayhelpers import (Program, check, click, map_state, run, run_checked, trayer_icons, viewable_main_window,
                         wait_for, window_geometry, wm_state)

program = Program(sys.argv[1], os.path.join(os.environ["TAPESTREL_TEST_TMP"], "program"))

# _MOTIF_WM_HINTS bits: the functions and decorations a window asks for.
FUNC_MINIMIZE, FUNC_MAXIMIZE, FUNC_CLOSE = 0x08, 0x10, 0x20
DECOR_TITLE, DECOR_MENU, DECOR_MINIMIZE, DECOR_MAXIMIZE = 0x08, 0x10, 0x20, 0x40


def properties(window):
    out = run_checked(["xprop", "-id", str(window), "_MOTIF_WM_HINTS", "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_STATE",
                       "WM_TRANSIENT_FOR"])
    motif = re.search(r"_MOTIF_WM_HINTS\(_MOTIF_WM_HINTS\) = (.*)", out)
    check(motif, f"window {window} gives the window manager its buttons: {out}")
    flags, functions, decorations = (int(value, 16) for value in motif.group(1).split(",")[:3])
    actions = re.search(r"_NET_WM_ALLOWED_ACTIONS\(ATOM\) = (.*)", out)
    states = re.search(r"_NET_WM_STATE\(ATOM\) = (.*)", out)
    transient = re.search(r"WM_TRANSIENT_FOR\(WINDOW\): window id # (0x[0-9a-f]+)", out)
    return (flags, functions, decorations, set(actions.group(1).split(", ")) if actions else set(),
            set(states.group(1).split(", ")) if states else set(), transient.group(1) if transient else None)


def check_buttons(name, window, minimize, in_task_bar):
    flags, functions, decorations, actions, states, transient_for = properties(window)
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
    # Task bars leave a window that belongs to another (WM_TRANSIENT_FOR) to that one's button.
    if in_task_bar:
        check(transient_for is None, f"{name}: a window of its own, not one of {transient_for}'s")


def windows_named(title):
    out = run_checked(["xdotool", "search", "--name", "^" + re.escape(title) + "$"], allow_none=True)
    return [int(w) for w in out.split()]


def viewable(title):
    shown = [w for w in windows_named(title) if map_state(w) == "IsViewable"]
    return shown[0] if len(shown) == 1 else None


def active_window():
    out = run_checked(["xdotool", "getactivewindow"]).strip()
    return int(out) if out.isdigit() else None


def focused_window():
    """The window with the keyboard; None when nothing has it (xdotool then fails on PointerRoot or None)."""
    out = run(["xdotool", "getwindowfocus"]).strip()
    return int(out) if out.isdigit() else None


def click_in(window, x, y):
    wx, wy, _, _ = window_geometry(window)
    click(wx + x, wy + y)


def message_box_gives_the_keyboard_back(name, window, how, title):
    """Brings up a message box from the window (a click and then keys, in client pixels), answers it from the
    keyboard and sees the keyboard back on the window: openbox never gives it back to a tool window by itself."""
    place, keys = how
    click_in(window, *place)
    if keys:
        wait_for(lambda: focused_window() == window, what=f"the keyboard on {name}")
        run_checked(["xdotool", "key", *keys])
    box = wait_for(lambda: viewable(title), what=f"the message box {title!r} from {name}")
    wait_for(lambda: focused_window() == box, what=f"the keyboard on the message box from {name}")
    run_checked(["xdotool", "key", "Return"])
    wait_for(lambda: map_state(box) != "IsViewable", what=f"the message box from {name} answered")
    wait_for(lambda: focused_window() == window and active_window() == window,
             what=f"the keyboard back on {name} (it is on {focused_window()}, {active_window()} is active)")


# Each window: how it is opened from the main window, the place of the button that closes it (client pixels), and
# how a message box comes up from it.
STAND_INS = [
    # "Timer Wallpaper Change"'s box opens the settings; "Cancel" closes them. A letter typed into the seconds
    # brings up "Integer only!".
    ("the settings window", "Tapestrel Timer", (264 + 8, 176 + 8), (104 + 36, 152 + 12),
     (((8 + 144 + 16, 8 + 24 + 9), ["a"]), "Integer only!")),
    # The About icon opens About; "Done" closes it. Its e-mail address, with no mail program here, brings up the
    # message that says so.
    ("the About window", "The Tapestrel V" + os.environ["TAPESTREL_VERSION"], (320 + 16, 16), (112 + 40, 328 + 16),
     (((100, 304 + 8), []), "Tapestrel")),
]

try:
    # No program to open an address with: nothing on the PATH, and no browser named.
    no_programs = os.path.join(os.environ["TAPESTREL_TEST_TMP"], "no-programs")
    os.makedirs(no_programs, exist_ok=True)
    environment = {key: value for key, value in os.environ.items() if key not in ("BROWSER", "DEFAULT_BROWSER")}
    first = program.start(dict(environment, PATH=no_programs))
    main = wait_for(viewable_main_window, what="the main window")
    check_buttons("the main window", main, minimize=True, in_task_bar=True)

    for name, title, opener, closer, (how, box_title) in STAND_INS:
        click_in(main, *opener)
        window = wait_for(lambda: viewable(title), what=name)
        wait_for(lambda: map_state(main) == "IsUnMapped", what=f"the main window hidden behind {name}")
        # With the main window hidden, it is all there is of the program on screen: it has a task-bar button.
        check_buttons(name, window, minimize=False, in_task_bar=True)
        message_box_gives_the_keyboard_back(name, window, how, box_title)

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
        check_buttons(f"{name} back from the tray", window, minimize=False, in_task_bar=True)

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

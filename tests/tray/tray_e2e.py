#!/usr/bin/python3
"""The real program in trayer's notification area: minimize, the menu's Exit, a second start, a crash's stale socket.

    tray_e2e.py PATH-TO-TAPESTREL
Runs under isolate.sh --wm --tray: its own Xvfb, openbox and trayer."""
import os
import signal
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from trayhelpers import (Program, check, click, main_windows, map_state, run, trayer_icons, viewable_main_window,
                         visible_popups, wait_for, window_geometry, write_bmp)

program = Program(sys.argv[1], os.path.join(os.environ["TAPESTREL_TEST_TMP"], "program"))
write_bmp(os.path.join(program.folder, "Images", "sea.bmp"))
runtime = os.environ["XDG_RUNTIME_DIR"]


def sockets():
    return [name for name in os.listdir(runtime) if name.startswith("tapestrel-") and not name.endswith(".lock")]


def active_window():
    out = run(["xdotool", "getactivewindow"]).strip()
    return int(out) if out.isdigit() else None


def minimize(window):
    run(["xdotool", "windowminimize", str(window)])
    wait_for(lambda: map_state(window) == "IsUnMapped" and len(trayer_icons()) == 1, what="the icon in the tray")


try:
    # Start, then minimize with the window manager's button: the window goes, one icon comes.
    first = program.start()
    window = wait_for(viewable_main_window, what="the main window")
    check(program.list_file() == b"", "the list file is created empty at start")
    check(trayer_icons() == [], "no icon while the window is shown")
    minimize(window)

    # A second start brings the first back out of the tray and ends at once, successfully.
    second = program.start()
    check(second.wait(timeout=20) == 0, "the second start ends with status 0")
    wait_for(lambda: map_state(window) == "IsViewable", what="the first program's window back")
    wait_for(lambda: trayer_icons() == [], what="the icon gone")
    wait_for(lambda: active_window() == window, what="the first program's window in front")
    check(first.poll() is None, "the first program runs on")
    check(main_windows() == [window], "one main window")
    check(len(sockets()) == 1, "one socket")

    # Another start while the window is shown: still one program, and minimizing gives exactly one icon.
    third = program.start()
    check(third.wait(timeout=20) == 0, "the third start ends with status 0")
    check(first.poll() is None and viewable_main_window() == window, "the first program is still the one shown")
    wait_for(lambda: active_window() == window, what="the first program's window in front")
    minimize(window)
    check(len(trayer_icons()) == 1, "one icon")
    check(program.list_files() == ["wallppr.txt"], "one list file")

    # Right click on the icon: the menu. Its last item, "E&xit", ends the program and writes the list.
    x, y, width, height = trayer_icons()[0]
    click(x + width // 2, y + height // 2, button=3)
    menu = None
    for _ in range(3):
        # On a busy machine a click right after the icon docks can reach it before it takes clicks: click again,
        # as a person would.
        try:
            menu = wait_for(lambda: visible_popups("tapestrel"), timeout=4, what="the icon's menu")[0]
            break
        except AssertionError:
            click(x + width // 2, y + height // 2, button=3)
    check(menu is not None, "a right click on the icon shows its menu")
    mx, my, mwidth, mheight = window_geometry(menu)
    click(mx + mwidth // 2, my + mheight - 10)
    check(first.wait(timeout=20) == 0, "Exit ends the program with status 0")
    check(program.list_file() == b"sea.bmp\r\n", "Exit writes the list file")
    check(trayer_icons() == [], "no icon is left behind")
    check(sockets() == [], "the socket goes with the program")

    # A crash leaves its socket file behind; the next start must not take it for a running program.
    crashed = program.start()
    wait_for(viewable_main_window, what="the main window")
    wait_for(lambda: len(sockets()) == 1, what="the socket")
    crashed.send_signal(signal.SIGKILL)
    crashed.wait(timeout=10)
    wait_for(lambda: main_windows() == [], what="the crashed program's window gone")
    check(len(sockets()) == 1, "the crash left its socket file")
    after = program.start()
    window = wait_for(viewable_main_window, timeout=20, what="the main window after a crash")
    check(after.poll() is None, "the start after a crash runs")
    # "Exit" (left, fourth row of buttons) ends it as usual.
    wx, wy, _, _ = window_geometry(window)
    click(wx + 8 + 97 // 2, wy + 240 + 25 // 2)
    check(after.wait(timeout=20) == 0, "Exit ends the program with status 0")
    print("tray end-to-end: all checks passed")
finally:
    program.stop_all()

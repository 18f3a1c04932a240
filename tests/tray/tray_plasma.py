#!/usr/bin/python3
"""The real program in the real Plasma system tray, a StatusNotifierItem host: minimize, the menu over dbusmenu,
a single activation restores, the menu's Exit ends the program.

    tray_plasma.py PATH-TO-TAPESTREL
Runs under isolate.sh --wm --dbus: its own Xvfb, openbox and session bus; plasmashell is started here."""
import os
import subprocess
import sys

import dbus

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from trayhelpers import Program, check, map_state, run, viewable_main_window, wait_for, write_bmp

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"

tmp = os.environ["TAPESTREL_TEST_TMP"]
program = Program(sys.argv[1], os.path.join(tmp, "program"))
write_bmp(os.path.join(program.folder, "Images", "sea.bmp"))
bus = dbus.SessionBus()


def watcher_property(name):
    try:
        watcher = bus.get_object(WATCHER, "/StatusNotifierWatcher")
        return watcher.Get(WATCHER, name, dbus_interface=dbus.PROPERTIES_IFACE)
    except dbus.DBusException:
        return None


def registered_items():
    return [str(item) for item in (watcher_property("RegisteredStatusNotifierItems") or [])]


def item_object(entry):
    service, _, path = entry.partition("/")
    return bus.get_object(service, "/" + path if path else "/StatusNotifierItem")


def labels(layout):
    """The menu's entries from a dbusmenu layout: separators as "-"."""
    _, _, children = layout
    found = []
    for child in children:
        child_id, properties, _ = child
        kind = str(properties.get("type", "standard"))
        found.append(("-" if kind == "separator" else str(properties.get("label", "")), int(child_id)))
    return found


session = {"XDG_CURRENT_DESKTOP": "KDE", "KDE_FULL_SESSION": "true", "KDE_SESSION_VERSION": "5"}
plasma_env = dict(os.environ, LIBGL_ALWAYS_SOFTWARE="1", QT_QPA_PLATFORM="xcb", **session)
# As a Plasma session's start does: services the bus starts (kded5, which keeps the StatusNotifierItem watcher)
# learn that they run in Plasma.
bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus").UpdateActivationEnvironment(
    dbus.Dictionary(session, signature="ss"), dbus_interface="org.freedesktop.DBus")
plasma_log = open(os.path.join(tmp, "plasmashell.log"), "w")
plasma = subprocess.Popen(["plasmashell", "--no-respawn"], env=plasma_env, stdout=plasma_log,
                          stderr=subprocess.STDOUT)
try:
    # The system tray applet registers as the host; only then does Qt choose the D-Bus tray.
    wait_for(lambda: watcher_property("IsStatusNotifierHostRegistered"), timeout=90,
             what="Plasma's system tray to register as a StatusNotifierItem host")

    first = program.start(env=plasma_env)
    window = wait_for(viewable_main_window, timeout=20, what="the main window")
    check(registered_items() == [], "no icon while the window is shown")

    run(["xdotool", "windowminimize", str(window)])
    wait_for(lambda: map_state(window) == "IsUnMapped", what="the window to go")
    entry = wait_for(registered_items, what="the icon registered with Plasma")[0]
    item = item_object(entry)
    tooltip = item.Get(ITEM, "ToolTip", dbus_interface=dbus.PROPERTIES_IFACE)
    check(str(tooltip[2]) == "Tapestrel", f"the icon's tip is Tapestrel, not {tooltip[2]!r}")

    # The menu as Plasma reads it.
    menu_path = str(item.Get(ITEM, "Menu", dbus_interface=dbus.PROPERTIES_IFACE))
    menu = bus.get_object(entry.partition("/")[0], menu_path)
    _, layout = menu.GetLayout(0, -1, dbus.Array([], signature="s"), dbus_interface=MENU)
    entries = labels(layout)
    check([label for label, _ in entries] == ["_Show Tapestrel", "_About", "_Preferences...", "-", "E_xit"],
          f"the menu holds Show, About, Preferences, a separator and Exit, not {entries}")

    # One activation is all a StatusNotifierItem host gives for a click: it restores.
    item.Activate(dbus.Int32(0), dbus.Int32(0), dbus_interface=ITEM)
    wait_for(lambda: map_state(window) == "IsViewable", what="the window back after one activation")
    wait_for(lambda: registered_items() == [], what="the icon gone")

    # Back to the tray, and "E&xit" from the menu ends the program and writes the list.
    run(["xdotool", "windowminimize", str(window)])
    entry = wait_for(registered_items, what="the icon registered again")[0]
    menu = bus.get_object(entry.partition("/")[0], menu_path)
    _, layout = menu.GetLayout(0, -1, dbus.Array([], signature="s"), dbus_interface=MENU)
    exit_id = dict(labels(layout))["E_xit"]
    menu.Event(dbus.Int32(exit_id), "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0), dbus_interface=MENU)
    check(first.wait(timeout=20) == 0, "Exit ends the program with status 0")
    check(program.list_file() == b"sea.bmp\r\n", "Exit writes the list file")
    wait_for(lambda: registered_items() == [], what="no icon left behind")
    print("Plasma tray end-to-end: all checks passed")
finally:
    program.stop_all()
    plasma.terminate()
    try:
        plasma.wait(timeout=10)
    except subprocess.TimeoutExpired:
        plasma.kill()
        plasma.wait()

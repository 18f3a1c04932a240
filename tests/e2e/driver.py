"""Drives the real Tapestrel program from outside, as a person and a screen reader would: finds its controls
through AT-SPI, clicks and types with xdotool, reads the screen with xwd. Runs inside isolate.sh (--wm --tray
--atspi), which gives it a private X display, window manager, tray host and session bus."""
import os
import shutil
import subprocess
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

Atspi.set_timeout(2000, 2000)


class Failure(AssertionError):
    pass


def wait_until(what, check, timeout=10.0, interval=0.05):
    """Polls `check` until it returns something true; fails with `what` after `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            result = check()
        except Exception:  # an object that went away while we looked
            result = None
        if result:
            return result
        if time.monotonic() > deadline:
            raise Failure(f"timed out waiting for {what}")
        time.sleep(interval)


def xdotool(*args):
    return subprocess.run(["xdotool", *map(str, args)], check=True, capture_output=True, text=True).stdout.strip()


def states(node):
    return node.get_state_set()


def showing(node):
    return states(node).contains(Atspi.StateType.SHOWING)


def walk(node):
    yield node
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield from walk(child)


class Program:
    """The built program copied into a fresh program folder, started and watched."""

    def __init__(self, binary, folder):
        self.folder = folder
        os.makedirs(folder, exist_ok=True)
        self.binary = os.path.join(folder, "tapestrel")
        shutil.copy2(binary, self.binary)
        self.process = None

    def start(self):
        env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        self.log = open(os.path.join(self.folder, "tapestrel.log"), "w")
        self.process = subprocess.Popen([self.binary], cwd=self.folder, env=env, stdout=self.log,
                                        stderr=subprocess.STDOUT)
        self.app = wait_until("Tapestrel in the accessibility registry", self._find_app)
        return self

    def _find_app(self):
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_process_id() == self.process.pid:
                return app
        return None

    def find(self, role, name, root=None, visible=True):
        """The first control with this role and name (under `root`), or None."""
        for node in walk(root or self.app):
            if node.get_role_name() == role and node.get_name() == name and (not visible or showing(node)):
                return node
        return None

    def wait_for(self, role, name, timeout=10.0, root=None):
        return wait_until(f"{role} {name!r}", lambda: self.find(role, name, root), timeout)

    def window(self, title, role="filler"):
        return self.wait_for(role, title)

    def click(self, node, button=1, repeat=1):
        extents = node.get_extents(Atspi.CoordType.SCREEN)
        x, y = extents.x + extents.width // 2, extents.y + extents.height // 2
        xdotool("mousemove", "--sync", x, y)
        xdotool("click", "--repeat", repeat, "--delay", 80, button)

    def text_of(self, node):
        text = node.get_text_iface()
        return text.get_text(0, text.get_character_count()) if text else node.get_name()

    def alive(self):
        return self.process is not None and self.process.poll() is None

    def stop(self):
        if self.alive():
            self.process.terminate()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()


def root_pixel(x, y):
    """The colour at (x, y) of the X root window, as the screen shows it: (r, g, b)."""
    xwd = subprocess.run(["xwd", "-root", "-silent"], check=True, capture_output=True).stdout
    rgb = subprocess.run(["/usr/bin/convert", "xwd:-", "-crop", f"1x1+{x}+{y}", "+repage", "-depth", "8", "rgb:-"],
                         input=xwd, check=True, capture_output=True).stdout
    return tuple(rgb[:3])


def screenshot(path, window_id=None):
    args = ["/usr/bin/import", "-window", str(window_id) if window_id else "root", path]
    subprocess.run(args, check=True, capture_output=True)
    return path


def near(a, b, tolerance=12):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))

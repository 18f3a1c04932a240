"""Driving the real tapestrel program on the test's own X server: start it from a program folder of its own, find
its windows, and see what the tray host shows."""
import os
import re
import shutil
import struct
import subprocess
import time

MAIN_TITLE = "The Tapestrel - Version " + os.environ["TAPESTREL_VERSION"]


def run(args, timeout=10):
    return subprocess.run(args, capture_output=True, text=True, timeout=timeout).stdout


def run_checked(args, timeout=10, allow_none=False):
    """The output of a tool that must work: a failing xprop or xdotool is an error, never an empty answer. With
    allow_none, status 1 with no output (xdotool search finding nothing) is an empty answer."""
    result = subprocess.run(args, capture_output=True, text=True, timeout=timeout)
    if result.returncode != 0 and not (allow_none and result.returncode == 1 and not result.stdout.strip()):
        raise AssertionError(f"{args[0]} failed ({result.returncode}): {result.stderr.strip()}")
    return result.stdout


def wm_state(window):
    """The window manager's word on a window: "Normal", "Iconic" or "Withdrawn" (no WM_STATE at all)."""
    match = re.search(r"window state: (\w+)", run_checked(["xprop", "-id", str(window), "WM_STATE"]))
    return match.group(1) if match else "Withdrawn"


def wait_for(condition, timeout=10.0, what="a condition"):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        result = condition()
        if result:
            return result
        time.sleep(0.05)
    raise AssertionError(f"timed out waiting for {what}")


def check(condition, message):
    if not condition:
        raise AssertionError(message)


class Program:
    """A copy of the built program in a folder of its own, the way a user unpacks it."""

    def __init__(self, binary, folder):
        self.folder = folder
        os.makedirs(os.path.join(folder, "Images"), exist_ok=True)
        self.path = os.path.join(folder, "tapestrel")
        shutil.copy(binary, self.path)
        self.runs = 0
        self.started = []

    def start(self, env=None):
        self.runs += 1
        log = open(os.path.join(self.folder, f"run{self.runs}.log"), "w")
        process = subprocess.Popen([self.path], stdout=log, stderr=subprocess.STDOUT, env=env or os.environ.copy())
        self.started.append(process)
        return process

    def stop_all(self):
        """Ends whatever this test started and left running (after a failed check)."""
        for process in self.started:
            if process.poll() is None:
                process.kill()
                process.wait()

    def list_file(self):
        with open(os.path.join(self.folder, "wallppr.txt"), "rb") as f:
            return f.read()

    def list_files(self):
        return sorted(name for name in os.listdir(self.folder) if name.startswith("wallppr"))


def main_windows():
    out = run(["xdotool", "search", "--name", "^" + re.escape(MAIN_TITLE) + "$"])
    return [int(w) for w in out.split()]


def map_state(window):
    """IsViewable, IsUnMapped, IsUnviewable, or Gone when the window no longer exists. An xwininfo that fails for
    any other reason says nothing about the window, and stops the test."""
    for attempt in range(5):
        result = subprocess.run(["xwininfo", "-id", str(window)], capture_output=True, text=True, timeout=10)
        if result.returncode == 0:
            break
        if "No such window" in result.stderr:
            return "Gone"
        # A child going away while xwininfo walks the tree (an X error naming another window) fails the query,
        # not the window: ask again.
        named = [int(x, 16) for x in re.findall(r"X Error: \d+: Bad \w+: (0x[0-9a-fA-F]+)", result.stderr)]
        if not named or window in named or attempt == 4:
            raise RuntimeError(f"xwininfo -id {window} failed: {result.stderr.strip()}")
    match = re.search(r"Map State: (\w+)", result.stdout)
    if not match:
        raise RuntimeError(f"xwininfo -id {window} gave no map state: {result.stdout.strip()}")
    return match.group(1)


def viewable_main_window():
    shown = [w for w in main_windows() if map_state(w) == "IsViewable"]
    return shown[0] if len(shown) == 1 else None


def trayer_icons():
    """The icons docked and shown in trayer's panel, as (x, y, width, height) on the screen. An icon is in the
    panel's tree a moment before it is mapped and can take clicks."""
    icons = []
    panel_depth = None
    for line in run(["xwininfo", "-root", "-tree"]).splitlines():
        match = re.match(r"^(\s*)0x", line)
        if not match:
            continue
        depth = len(match.group(1))
        if panel_depth is not None and depth <= panel_depth:
            panel_depth = None
        if panel_depth is not None and re.search(r': \("[^"]+" "[^"]+"\)', line) and \
                map_state(int(line.split()[0], 16)) == "IsViewable":
            geometry = re.search(r"(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)", line)
            width, height, x, y = map(int, geometry.groups())
            icons.append((x, y, width, height))
        if '"panel": ("panel" "trayer")' in line:
            panel_depth = depth
    return icons


def click(x, y, button=1, count=1):
    run(["xdotool", "mousemove", str(x), str(y), "click", "--repeat", str(count), "--delay", "80", str(button)])


def window_geometry(window):
    out = run(["xwininfo", "-id", str(window)])
    values = {key: int(value) for key, value in re.findall(r"(Absolute upper-left [XY]|Width|Height):\s+(-?\d+)", out)}
    return values["Absolute upper-left X"], values["Absolute upper-left Y"], values["Width"], values["Height"]


def visible_popups(classname):
    """The program's override-redirect windows on screen that are not docked icons: its menus."""
    icons = trayer_icons()
    found = []
    for window in run(["xdotool", "search", "--onlyvisible", "--classname", "^" + classname + "$"]).split():
        if "Override Redirect State: yes" in run(["xwininfo", "-id", window]) and \
                window_geometry(int(window)) not in icons:
            found.append(int(window))
    return found


def write_bmp(path, width=4, height=4, bgr=(40, 120, 200)):
    """A real picture for the library: an uncompressed 24-bit BMP, which needs no image library to write."""
    row = bytes(bgr) * width
    row += b"\0" * ((4 - len(row) % 4) % 4)
    pixels = row * height
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)

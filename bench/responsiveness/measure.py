"""How long Tapestrel's window stops answering, and how much memory it takes, while "Set Wall Paper" applies a
picture. Drives the real program from outside: a thread on its own X connection sends _NET_WM_PING to the main
window every 10 ms (Qt answers it on the GUI thread) and the longest round trip is the longest stall of the event
loop. Runs inside tests/support/isolate.sh --wm --dbus: a private Xvfb, openbox and session bus.

    measure.py TAPESTREL PHOTO.jpg RUNS

Scenarios, each RUNS times with a fresh program: plain X11 (the root window setter; also the peak memory), and
XFCE with a settings service that takes the call and never answers.
"""
import os
import select
import shutil
import statistics
import subprocess
import sys
import threading
import time

from Xlib import X, display
from Xlib.protocol import event

PING_EVERY = 0.010
STALL_GOAL_MS = 50
MEMORY_GOAL_MIB = 32
MAIN_TITLE = "The Tapestrel - Version"
# Client coordinates of the first entry of the picture list and of "Set Wall Paper" (the window's layout is fixed).
FIRST_ENTRY = (40, 40)
SET_BUTTON = (200, 252)


class Failure(RuntimeError):
    pass


def wait_until(what, check, timeout, interval=0.02):
    deadline = time.monotonic() + timeout
    while True:
        result = check()
        if result:
            return result
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {timeout:g} s waiting for {what}")
        time.sleep(interval)


def xdotool(*args):
    return subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True, timeout=10).stdout.split()


def managed(window):
    state = subprocess.run(["xprop", "-id", str(window), "WM_STATE"], capture_output=True, text=True, timeout=10)
    return "Normal" in state.stdout


class Pinger(threading.Thread):
    """Pings one window every 10 ms and keeps every ping's send time and round trip."""

    def __init__(self, window_id):
        super().__init__(daemon=True)
        self.window_id = window_id
        self.sent = {}      # stamp -> monotonic send time
        self.answered = {}  # stamp -> round trip in seconds
        self.lock = threading.Lock()
        self.stopping = threading.Event()
        self.error = None

    def run(self):
        try:
            self._loop()
        except Exception as error:  # reported by the next reading
            self.error = error

    def _loop(self):
        d = display.Display()
        root = d.screen().root
        # Qt echoes the ping to the root window with the StructureNotify and SubstructureRedirect masks.
        root.change_attributes(event_mask=X.StructureNotifyMask)
        protocols = d.intern_atom("WM_PROTOCOLS")
        ping = d.intern_atom("_NET_WM_PING")
        window = d.create_resource_object("window", self.window_id)
        stamp = 0
        next_ping = time.monotonic()
        while not self.stopping.is_set():
            now = time.monotonic()
            if now >= next_ping:
                stamp += 1
                message = event.ClientMessage(window=window, client_type=protocols,
                                              data=(32, [ping, stamp, self.window_id, 0, 0]))
                with self.lock:
                    self.sent[stamp] = now
                window.send_event(message, event_mask=0)
                d.flush()
                next_ping = max(next_ping + PING_EVERY, now)
            while d.pending_events():
                echo = d.next_event()
                if echo.type != X.ClientMessage or echo.client_type != protocols:
                    continue
                fields = echo.data[1]
                if fields[0] != ping:
                    continue
                arrived = time.monotonic()
                with self.lock:
                    if fields[1] in self.sent and fields[1] not in self.answered:
                        self.answered[fields[1]] = arrived - self.sent[fields[1]]
            select.select([d], [], [], max(0.0, next_ping - time.monotonic()))
        d.close()

    def _pending(self, start, end):
        with self.lock:
            return [s for s, t in self.sent.items() if start <= t <= end and s not in self.answered]

    def longest(self, start, end, settle=30.0):
        """The longest round trip, in ms, of the pings sent between start and end; waits for their answers (a ping
        still unanswered after `settle` seconds counts with its age)."""
        deadline = time.monotonic() + settle
        while self._pending(start, end) and time.monotonic() < deadline and self.is_alive():
            time.sleep(0.01)
        if self.error:
            raise Failure(f"the pinger failed: {self.error}")
        now = time.monotonic()
        with self.lock:
            trips = [self.answered.get(s, now - t) for s, t in self.sent.items() if start <= t <= end]
        if not trips:
            raise Failure("no ping was sent in the measured span")
        return max(trips) * 1000

    def quiet(self, span=0.5, limit_ms=20):
        """True once every ping of the last `span` seconds came back within `limit_ms`."""
        now = time.monotonic()
        with self.lock:
            recent = [s for s, t in self.sent.items() if now - span - 0.1 <= t <= now - 0.1]
            if self.error or len(recent) < span / PING_EVERY / 3:
                return False
            return all(s in self.answered and self.answered[s] * 1000 <= limit_ms for s in recent)

    def stop(self):
        self.stopping.set()
        self.join(5)


def status_kib(pid, field):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise Failure(f"no {field} in /proc/{pid}/status")


def reset_peak(pid):
    """Resets VmHWM to the current VmRSS; False where the kernel does not let us."""
    try:
        with open(f"/proc/{pid}/clear_refs", "w") as clear:
            clear.write("5")
        return True
    except OSError:
        return False


class RootPixmap:
    def __init__(self):
        self.display = display.Display()
        self.root = self.display.screen().root
        self.atom = self.display.intern_atom("_XROOTPMAP_ID")

    def value(self):
        prop = self.root.get_full_property(self.atom, X.AnyPropertyType)
        return tuple(prop.value) if prop else None


class Program:
    """A copy of the built program in a fresh program folder whose library holds the one photo."""

    def __init__(self, binary, photo, folder, environment):
        os.makedirs(os.path.join(folder, "Images"))
        self.folder = folder
        self.binary = os.path.join(folder, "tapestrel")
        shutil.copy2(binary, self.binary)
        shutil.copy2(photo, os.path.join(folder, "Images", "photo.jpg"))
        with open(os.path.join(folder, "wallppr.txt"), "wb") as listed:
            listed.write(b"photo.jpg\r\n")
        env = dict(os.environ, QT_QPA_PLATFORM="xcb", **environment)
        for name in ("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "QT_ACCESSIBILITY"):
            env.pop(name, None)
        self.log = open(os.path.join(folder, "tapestrel.log"), "w")
        self.process = subprocess.Popen([self.binary], cwd=folder, env=env, stdout=self.log, stderr=subprocess.STDOUT)
        self.pid = self.process.pid

    def windows(self):
        """The program's windows the window manager shows (tooltips and menus are not managed)."""
        return {window for window in xdotool("search", "--onlyvisible", "--pid", self.pid) if managed(window)}

    def main_window(self):
        def find():
            self.check_alive()
            for window in xdotool("search", "--onlyvisible", "--pid", self.pid, "--name", MAIN_TITLE):
                if managed(window):
                    return int(window)
            return None
        return wait_until("the main window", find, 30, 0.05)

    def click(self, window, at):
        xdotool("mousemove", "--window", window, at[0], at[1])
        xdotool("click", 1)

    def check_alive(self):
        if self.process.poll() is not None:
            raise Failure(f"tapestrel ended with status {self.process.returncode}; see its log:\n" +
                          open(os.path.join(self.folder, "tapestrel.log")).read())
        return True

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()


def one_apply(binary, photo, folder, environment, done_when):
    """Starts the program, chooses the photo, measures idle, clicks "Set Wall Paper" and measures until
    `done_when(program, windows_before)` says the apply is over. Returns the figures of this run."""
    program = Program(binary, photo, folder, environment)
    pinger = None
    try:
        window = program.main_window()
        pinger = Pinger(window)
        pinger.start()
        wait_until("the window to answer pings", pinger.quiet, 30)
        program.click(window, FIRST_ENTRY)
        time.sleep(0.3)
        # Choosing the photo draws its preview: let that finish before the idle reference.
        wait_until("the window to settle after choosing the photo", lambda: program.check_alive() and pinger.quiet(),
                   60)
        idle_start = time.monotonic()
        time.sleep(2.0)
        idle = pinger.longest(idle_start, time.monotonic())

        rss = status_kib(program.pid, "VmRSS")
        reset = reset_peak(program.pid)
        peak_before = status_kib(program.pid, "VmHWM")
        windows = program.windows()
        click = time.monotonic()
        program.click(window, SET_BUTTON)
        wait_until("the wallpaper to be applied", lambda: program.check_alive() and done_when(program, windows), 60)
        applied = time.monotonic()
        time.sleep(0.2)  # a stall that starts as the wallpaper shows still counts
        stall = pinger.longest(click, time.monotonic())
        peak = status_kib(program.pid, "VmHWM")
        return {"idle": idle, "stall": stall, "took": (applied - click) * 1000, "rss": rss, "reset": reset,
                "peak_before": peak_before, "peak": peak}
    finally:
        if pinger:
            pinger.stop()
        program.stop()


def median(runs, key):
    return statistics.median(run[key] for run in runs)


def verdict(value, goal):
    return "met" if value <= goal else "MISSED"


def main():
    binary, photo, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
    work = os.environ.get("TAPESTREL_TEST_TMP") or sys.exit("measure.py runs inside tests/support/isolate.sh")
    if os.environ.get("XDG_CURRENT_DESKTOP"):
        sys.exit("measure.py: XDG_CURRENT_DESKTOP is set; plain X11 needs it unset")
    root = RootPixmap()

    # Plain X11: the wallpaper is on screen once the root window names a new pixmap.
    def root_changed(before):
        def check(program, windows):
            if program.windows() - windows:
                raise Failure("the program opened a window (a message?) instead of setting the wallpaper")
            return root.value() != before
        return check

    x11 = []
    for n in range(count):
        before = root.value()
        x11.append(one_apply(binary, photo, os.path.join(work, f"x11-{n}"), {}, root_changed(before)))
        print(f"  plain X11 run {n + 1}: idle {x11[-1]['idle']:.0f} ms, apply {x11[-1]['stall']:.0f} ms longest stall, "
              f"{x11[-1]['took']:.0f} ms to the root, peak +{(x11[-1]['peak'] - x11[-1]['rss']) / 1024:.1f} MiB",
              flush=True)

    # XFCE whose settings service hangs: the program waits out its timeout, then tells the user in a message.
    service = subprocess.Popen([sys.executable, os.path.join(os.path.dirname(__file__), "silent_service.py"),
                                "org.xfce.Xfconf"], stdout=subprocess.PIPE, text=True)
    hung = []
    try:
        if service.stdout.readline().strip() != "ready":
            raise Failure("the silent org.xfce.Xfconf did not start")

        def message_shown(program, windows):
            return bool(program.windows() - windows)

        for n in range(count):
            hung.append(one_apply(binary, photo, os.path.join(work, f"xfce-{n}"), {"XDG_CURRENT_DESKTOP": "XFCE"},
                                  message_shown))
            print(f"  hung XFCE run {n + 1}: idle {hung[-1]['idle']:.0f} ms, apply {hung[-1]['stall']:.0f} ms longest "
                  f"stall, {hung[-1]['took']:.0f} ms to the message", flush=True)
    finally:
        service.terminate()
        service.wait(5)

    mib = 1024
    print(f"Longest stall of the event loop during \"Set Wall Paper\", 7680x4320 JPEG, _NET_WM_PING every "
          f"{PING_EVERY * 1000:.0f} ms, median of {count} runs (a fresh program each)")
    print(f"{'':32} {'idle (ref)':>11} {'apply':>10} {'goal':>9}  verdict")
    for name, runs in (("plain X11 (root window)", x11), ("XFCE, xfconfd never answers", hung)):
        idle, stall = median(runs, "idle"), median(runs, "stall")
        print(f"{name:32} {idle:8.0f} ms {stall:7.0f} ms {'<= ' + str(STALL_GOAL_MS) + ' ms':>9}  "
              f"{verdict(stall, STALL_GOAL_MS)}")
    print(f"  click to the wallpaper on the root: {median(x11, 'took'):.0f} ms; "
          f"click to the message with the hung service: {median(hung, 'took'):.0f} ms")

    idle_rss = median(x11, "rss") / mib
    peak = median(x11, "peak") / mib
    over = statistics.median((run["peak"] - run["rss"]) / mib for run in x11)
    print(f"Peak memory during the 8K apply on plain X11 (VmHWM), median of {count} runs")
    if all(run["reset"] for run in x11):
        print(f"  idle VmRSS (ref) {idle_rss:.1f} MiB, peak {peak:.1f} MiB, over idle +{over:.1f} MiB, "
              f"goal <= +{MEMORY_GOAL_MIB} MiB  {verdict(over, MEMORY_GOAL_MIB)}")
    else:
        print(f"  (VmHWM could not be reset: it includes the start and the preview) idle VmRSS (ref) {idle_rss:.1f} "
              f"MiB, VmHWM before {median(x11, 'peak_before') / mib:.1f} MiB, after {peak:.1f} MiB, over idle "
              f"+{over:.1f} MiB, goal <= +{MEMORY_GOAL_MIB} MiB  {verdict(over, MEMORY_GOAL_MIB)}")


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        sys.exit(f"measure.py: {failure}")

#!/usr/bin/python3
"""Tapestrel as a person meets it: the real program in a fresh program folder, driven through what is on screen."""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tray"))
import driver  # noqa: E402
import trayhelpers  # noqa: E402
from driver import Failure, wait_until  # noqa: E402

VERSION = os.environ["TAPESTREL_VERSION"]
MAIN = "The Tapestrel - Version " + VERSION


def trayer_icons_or_none():
    return trayhelpers.trayer_icons() or None


def root_pixmap():
    """The pixmap the root window shows, as published for other programs."""
    return subprocess.run(["xprop", "-root", "_XROOTPMAP_ID"], capture_output=True, text=True).stdout


class EndToEnd:
    def __init__(self, binary, shots):
        self.tmp = os.environ["TAPESTREL_TEST_TMP"]
        self.folder = os.path.join(self.tmp, "program")
        self.shots = shots
        os.makedirs(shots, exist_ok=True)
        self.program = driver.Program(binary, self.folder)
        self.passed = 0

    def check(self, what, condition):
        if not condition:
            raise Failure(what)
        self.passed += 1
        print(f"PASS: {what}")

    def shot(self, name, window=None):
        wid = None
        if window:
            wid = driver.xdotool("search", "--limit", "1", "--name", f"^{window}$")
        driver.screenshot(os.path.join(self.shots, f"{name}.png"), wid)

    def pictures(self):
        """Two pictures outside the library, of plainly different colours."""
        source = os.path.join(self.tmp, "pictures")
        os.makedirs(source)
        made = []
        for name, colour in (("dawn sky.jpg", "rgb(220,40,40)"), ("forest.bmp", "rgb(30,180,60)")):
            path = os.path.join(source, name)
            subprocess.run(["/usr/bin/convert", "-size", "320x200", f"xc:{colour}", path], check=True)
            made.append((path, tuple(int(c) for c in colour[4:-1].split(","))))
        return made

    def button(self, name, root=None):
        return self.program.wait_for("push button", name, root=root)

    def add_through_the_dialog(self, path):
        self.program.click(self.button("Add Picture"))
        dialog = self.program.wait_for("dialog", "The Tapestrel - Add Image File")
        time.sleep(0.3)
        driver.xdotool("type", "--delay", 10, path)
        driver.xdotool("key", "Return")
        wait_until("the file dialog to close", lambda: not self.program.find("dialog", "The Tapestrel - Add Image File"))
        return dialog

    def run(self):
        program = self.program.start()
        window = program.window(MAIN)
        self.check("the main window appears", window is not None)
        wait_until("Images and wallppr.txt", lambda: os.path.isdir(os.path.join(self.folder, "Images"))
                   and os.path.isfile(os.path.join(self.folder, "wallppr.txt")))
        self.check("Images and an empty wallppr.txt are created",
                   os.path.getsize(os.path.join(self.folder, "wallppr.txt")) == 0)
        time.sleep(0.5)
        self.shot("main-window", MAIN)

        made = self.pictures()
        for path, _ in made:
            self.add_through_the_dialog(path)
            name = os.path.basename(path)
            wait_until(f"{name} in the library", lambda: os.path.isfile(os.path.join(self.folder, "Images", name)))
            wait_until(f"{name} in the list", lambda: program.find("list item", name))
        self.check("two pictures are added through the real file dialog", True)

        first = program.wait_for("list item", "dawn sky.jpg")
        program.click(first)
        text = program.wait_for("text", "Picture file")
        wait_until("the first picture's name in the box", lambda: program.text_of(text) == "dawn sky.jpg")
        self.check("clicking the first picture shows its name", True)

        program.click(self.button("Set Wall Paper"))
        wait_until("the root window to show the first picture",
                   lambda: driver.near(driver.root_pixel(40, 700), made[0][1]))
        self.check("Set Wall Paper puts the picture on the screen", True)
        self.shot("wallpaper-set")

        self.set_timer(seconds="2", minutes="0")
        before = root_pixmap()
        program.click(self.button("Ok (Minimize)"))
        wait_until("the main window to hide", lambda: not program.find("push button", "Exit"))
        self.check("Ok (Minimize) hides the window", True)
        icons = wait_until("the notification-area icon", lambda: trayer_icons_or_none())
        self.check("the icon appears in the notification area", len(icons) == 1)
        self.shot("notification-area")
        wait_until("the first scheduled change", lambda: root_pixmap() != before
                   and driver.near(driver.root_pixel(40, 700), made[0][1]), timeout=6)
        self.check("the first picture is put on the screen on time", True)
        wait_until("the second scheduled change", lambda: driver.near(driver.root_pixel(40, 700), made[1][1]),
                   timeout=6)
        self.check("then the second picture, on time", True)
        self.shot("scheduled-change")
        return made

    def set_timer(self, seconds, minutes):
        program = self.program
        program.click(program.wait_for("check box", "Timer Wallpaper Change"))
        timer = program.window("Tapestrel Timer")
        self.check("checking Timer Wallpaper Change opens the timer window", timer is not None)
        time.sleep(0.3)
        self.shot("timer-window", "Tapestrel Timer")
        for name, value in (("minutes", minutes), ("seconds", seconds)):
            box = program.wait_for("text", name, root=timer)
            program.click(box)
            # Only digits, Backspace and Delete pass the boxes' key filter: clear them with those.
            driver.xdotool("key", "--delay", 20, *(["Delete"] * 3 + ["BackSpace"] * 3))
            driver.xdotool("type", "--delay", 20, value)
            wait_until(f"{name} to read {value}", lambda: program.text_of(box) == value)
        program.click(self.button("Ok", root=timer))
        program.wait_for("push button", "Ok (Minimize)")
        self.check("Ok closes the timer window and the main window returns", not driver.showing(timer))

    def finish(self, made):
        program = self.program
        x, y, width, height = trayer_icons_or_none()[0]
        trayhelpers.click(x + width // 2, y + height // 2, count=2)
        program.wait_for("push button", "Exit")
        wait_until("the icon to go", lambda: not trayer_icons_or_none())
        self.check("a double click on the icon brings the window back and removes the icon", True)

        program.click(program.wait_for("push button", "HowTo"))
        box = program.wait_for("alert", "Tapestrel - How To")
        time.sleep(0.3)
        self.shot("how-to", "Tapestrel - How To")
        self.check("HowTo shows the how-to message", box is not None)
        program.click(self.button("OK", root=box))
        wait_until("the how-to message to close", lambda: not program.find("alert", "Tapestrel - How To"))

        program.click(program.wait_for("push button", "About"))
        about = program.window("The Tapestrel V" + VERSION)
        time.sleep(0.3)
        self.shot("about-window", "The Tapestrel V" + VERSION)
        program.click(self.button("Done", root=about))
        program.wait_for("push button", "Exit")
        self.check("the About window opens and Done brings the main window back", True)

        program.click(self.button("Exit"))
        wait_until("the program to end", lambda: not program.alive())
        with open(os.path.join(self.folder, "wallppr.txt"), "rb") as listed:
            content = listed.read()
        self.check("wallppr.txt holds the two names, CR LF", content == b"dawn sky.jpg\r\nforest.bmp\r\n")


def main():
    test = EndToEnd(sys.argv[1], sys.argv[2])
    failed = 0
    try:
        made = test.run()
        test.finish(made)
    except Failure as failure:
        failed = 1
        print(f"FAIL: {failure}")
        try:
            test.shot("failure")
        except Exception:
            pass
    finally:
        test.program.stop()
    print(f"{test.passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

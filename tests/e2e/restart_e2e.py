#!/usr/bin/python3
"""The restart trial: the timer set once, Tapestrel ended while the changes run; started again with no click, it goes
to the notification area and the wallpaper goes on changing, in order, after the picture it showed last. Stopped,
it stays stopped at the next start. Ended by the system (SIGTERM, as at a log-out), it resumes as after "Exit"."""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tray"))
import driver  # noqa: E402
import trayhelpers  # noqa: E402
from driver import Failure, wait_until  # noqa: E402

COLOURS = {"a.bmp": (220, 40, 40), "b.bmp": (30, 180, 60), "c.bmp": (40, 60, 220)}
passed = 0


def check(what, condition):
    global passed
    if not condition:
        raise Failure(what)
    passed += 1
    print(f"PASS: {what}")


def root_colour():
    return driver.root_pixel(40, 700)


def shows(name):
    return driver.near(root_colour(), COLOURS[name])


def command(program, *options):
    result = subprocess.run([program.binary, *options], capture_output=True, text=True, timeout=40)
    return result.returncode, result.stdout + result.stderr


def kept(folder):
    """The settings file beside the program, as key=value lines."""
    with open(os.path.join(folder, "tapestrel.ini"), encoding="utf-8") as f:
        return {line.split("=", 1)[0].strip(): line.split("=", 1)[1].strip() for line in f if "=" in line}


def wait_ended(program):
    program.process.wait(15)


def main(binary):
    tmp = os.environ["TAPESTREL_TEST_TMP"]
    folder = os.path.join(tmp, "program")
    program = driver.Program(binary, folder)
    os.makedirs(os.path.join(folder, "Images"))
    for name, colour in COLOURS.items():
        subprocess.run(["/usr/bin/convert", "-size", "64x48", f"xc:rgb{colour}".replace(" ", ""),
                        "BMP3:" + os.path.join(folder, "Images", name)], check=True)

    # The first run: the timer set as a user sets it, every 3 seconds in order, then "Ok (Minimize)".
    program.start()
    program.click(program.wait_for("check box", "Timer Wallpaper Change"))
    timer = program.window("Tapestrel Timer")
    for name, value in (("minutes", "0"), ("seconds", "3")):
        box = program.wait_for("text", name, root=timer)
        program.click(box)
        driver.xdotool("key", "--delay", 20, *(["Delete"] * 3 + ["BackSpace"] * 3))
        driver.xdotool("type", "--delay", 20, value)
        wait_until(f"{name} to read {value}", lambda: program.text_of(box) == value)
    program.click(program.wait_for("push button", "Ok", root=timer))
    program.click(program.wait_for("push button", "Ok (Minimize)"))
    wait_until("the icon in the notification area", trayhelpers.trayer_icons)
    wait_until("the first change, to a.bmp", lambda: shows("a.bmp"), timeout=8)
    check("the first run changes the wallpaper on its own", True)
    status, _ = command(program, "--quit")
    check("--quit ends it", status == 0)
    wait_ended(program)
    settings = kept(folder)
    check("the settings were kept beside the program",
          settings.get("Chosen") == "true" and settings.get("Seconds") == "3" and settings.get("Minutes") == "0")
    check("and that the changes were running, after a.bmp",
          settings.get("ChangesRunning") == "true" and settings.get("LastShown") == "a.bmp")

    # The second run: started as the session would start it, and nobody clicks anything.
    program.start()
    wait_until("the icon in the notification area", trayhelpers.trayer_icons)
    wait_until("the main window out of sight", lambda: not program.find("push button", "Exit"), timeout=10)
    check("it goes to the notification area by itself", True)
    wait_until("the change after a.bmp, to b.bmp", lambda: shows("b.bmp"), timeout=8)
    check("the wallpaper goes on changing with no click, after the picture shown last", True)
    wait_until("then c.bmp", lambda: shows("c.bmp"), timeout=8)
    check("in order", True)
    status, out = command(program, "--status")
    check("--status says the changes run and resume", "Changes: running" in out and
          "Changes resume at the next start: yes" in out)

    # Ended by the system, as at a log-out or a shut-down: they resume all the same.
    program.process.terminate()
    wait_ended(program)
    check("ended by SIGTERM, it kept that the changes were running", kept(folder).get("ChangesRunning") == "true")
    last = kept(folder).get("LastShown")
    after = {"a.bmp": "b.bmp", "b.bmp": "c.bmp", "c.bmp": "a.bmp"}[last]
    program.start()
    wait_until("the icon in the notification area", trayhelpers.trayer_icons)
    wait_until(f"the change after {last}, to {after}", lambda: shows(after), timeout=8)
    check("after a shut-down too, the changes go on where they were", True)

    # Stopped, they stay stopped.
    status, _ = command(program, "--stop")
    check("--stop", status == 0)
    shown = root_colour()
    status, _ = command(program, "--quit")
    wait_ended(program)
    check("the changes were kept as stopped", kept(folder).get("ChangesRunning") == "false")
    program.start()
    program.wait_for("push button", "Exit")
    check("the third run shows its window", True)
    time.sleep(5)
    check("and changes nothing", driver.near(root_colour(), shown))
    status, out = command(program, "--status")
    check("--status says the changes are stopped", "Changes: stopped" in out)
    command(program, "--quit")
    wait_ended(program)
    print(f"{passed} checks passed")


if __name__ == "__main__":
    try:
        main(sys.argv[1])
    except Failure as failure:
        print(f"FAIL: {failure}")
        sys.exit(1)

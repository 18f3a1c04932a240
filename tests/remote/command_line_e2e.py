"""Drives the built tapestrel from a shell, as cron, a login script or a desktop shortcut would: every option, its
output and exit status, with no Tapestrel running and with one running on the test's own display (isolate.sh --wm).
The root window is read back after each wallpaper change: an answer of success means the desktop shows it."""
import json
import os
import shutil
import socket
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tray"))
from trayhelpers import check, main_windows, map_state, run_checked, viewable_main_window, wait_for  # noqa: E402

TMP = os.environ["TAPESTREL_TEST_TMP"]
FOLDER = os.path.join(TMP, "program")
PROGRAM = os.path.join(FOLDER, "tapestrel")
LIBRARY = os.path.join(FOLDER, "Images")
ELSEWHERE = os.path.join(TMP, "elsewhere")
NOT_RUNNING = "Tapestrel is not running."

RED, GREEN, BLUE, YELLOW = (200, 30, 50), (20, 180, 40), (30, 40, 210), (230, 220, 20)


def make_picture(path, colour):
    r, g, b = colour
    subprocess.run(["/usr/bin/convert", "-size", "64x48", f"xc:rgb({r},{g},{b})", f"BMP3:{path}"], check=True)


def tapestrel(*args, cwd=None, timeout=60):
    """Runs `tapestrel args` to its end: (exit status, standard output, standard error)."""
    result = subprocess.run([PROGRAM, *args], cwd=cwd or TMP, capture_output=True, text=True, timeout=timeout)
    return result.returncode, result.stdout, result.stderr


def root_pixel(x=60, y=740):  # clear of the window, which is centred
    xwd = subprocess.run(["xwd", "-root", "-silent"], check=True, capture_output=True).stdout
    rgb = subprocess.run(["/usr/bin/convert", "xwd:-", "-crop", f"1x1+{x}+{y}", "+repage", "-depth", "8", "rgb:-"],
                         input=xwd, check=True, capture_output=True).stdout
    return tuple(rgb[:3])


def socket_path():
    runtime = os.environ["XDG_RUNTIME_DIR"]
    sockets = [name for name in os.listdir(runtime) if name.startswith("tapestrel-") and not name.endswith(".lock")]
    check(len(sockets) == 1, f"one socket in the runtime folder, not {sockets}")
    return os.path.join(runtime, sockets[0])


def raw(data):
    """Sends bytes to the running program's socket as they are; everything it answers before it closes."""
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as peer:
        peer.settimeout(20)
        peer.connect(socket_path())
        peer.sendall(data)
        answer = b""
        try:
            while chunk := peer.recv(65536):
                answer += chunk
        except ConnectionResetError:
            pass  # it closed with our excess unread: what it answered before is all there is
        return answer


def running_pids():
    out = run_checked(["pgrep", "-f", "-x", PROGRAM], allow_none=True)
    return [int(pid) for pid in out.split()]


failures = []


def expect(name, outcome, status, stdout="", stderr=""):
    """One row of the table: the exit status and a piece of each output it must show."""
    got_status, got_out, got_err = outcome
    problems = []
    if got_status != status:
        problems.append(f"exit status {got_status}, not {status}")
    if stdout not in got_out:
        problems.append(f"stdout {got_out!r} lacks {stdout!r}")
    if stderr not in got_err:
        problems.append(f"stderr {got_err!r} lacks {stderr!r}")
    print(("ok   " if not problems else "FAIL ") + name + ("" if not problems else ": " + "; ".join(problems)))
    if problems:
        failures.append(name)


def expect_pixel(name, colour):
    pixel = root_pixel()
    expect_true(name, pixel == colour, f"{pixel}, not {colour}")


def expect_true(name, condition, detail=""):
    print(("ok   " if condition else "FAIL ") + name + ("" if condition else ": " + detail))
    if not condition:
        failures.append(name)


os.makedirs(LIBRARY)
os.makedirs(ELSEWHERE)
shutil.copy(sys.argv[1], PROGRAM)
for name, colour in (("a.bmp", RED), ("b.bmp", GREEN), ("c.bmp", BLUE)):
    make_picture(os.path.join(LIBRARY, name), colour)
make_picture(os.path.join(ELSEWHERE, "yellow.bmp"), YELLOW)
with open(os.path.join(ELSEWHERE, "notes.bmp"), "w") as f:
    f.write("not a picture\n")

try:
    # No Tapestrel runs: what has nothing to act on says so and fails; nothing is started for it.
    for option in ("--status", "--stop", "--quit"):
        expect(f"{option} with none running", tapestrel(option), 1, stderr=NOT_RUNNING)
    expect_true("nothing was started for them", not running_pids(), str(running_pids()))
    expect("--help", tapestrel("--help"), 0, stdout="--set <FILE>")
    expect("--version", tapestrel("--version"), 0, stdout="tapestrel " + os.environ["TAPESTREL_VERSION"])
    expect("an unknown option", tapestrel("--shuffle"), 2, stderr="shuffle")
    expect("two requests at once", tapestrel("--next", "--stop"), 2, stderr="one of the options at a time")
    expect_true("nor for the refused command lines", not running_pids(), str(running_pids()))

    # --next with none running starts one, which then answers it.
    expect("--next with none running starts Tapestrel", tapestrel("--next"), 0)
    expect_true("one Tapestrel runs", len(running_pids()) == 1, str(running_pids()))
    expect_pixel("the root shows the first picture in order", RED)
    wait_for(viewable_main_window, 10, "the started Tapestrel's window")

    expect("--status", tapestrel("--status"), 0,
           stdout=f"Picture: {LIBRARY}/a.bmp\nChanges: stopped\nChanges resume at the next start: no\n"
                  "Next change: none\nDesktop: plain X11")
    expect("--next", tapestrel("--next"), 0)
    expect_pixel("the root shows the next picture", GREEN)
    expect("--previous", tapestrel("--previous"), 0)
    expect_pixel("the root shows the picture before", RED)
    expect("--previous from the first", tapestrel("--previous"), 0)
    expect_pixel("the root shows the last picture", BLUE)

    # --set takes a picture from anywhere, relative to the caller's folder, and leaves the library alone.
    expect("--set a relative path", tapestrel("--set", "yellow.bmp", cwd=ELSEWHERE), 0)
    expect_pixel("the root shows that picture", YELLOW)
    expect_true("the library is unchanged", sorted(os.listdir(LIBRARY)) == ["a.bmp", "b.bmp", "c.bmp"],
                str(os.listdir(LIBRARY)))
    expect("--status names it", tapestrel("--status"), 0, stdout=f"Picture: {ELSEWHERE}/yellow.bmp\n")
    expect("--set a file that is not there", tapestrel("--set", "gone.bmp", cwd=ELSEWHERE), 1,
           stderr=f"The picture {ELSEWHERE}/gone.bmp cannot be shown")
    expect("--set a file that is no picture", tapestrel("--set", "notes.bmp", cwd=ELSEWHERE), 1,
           stderr=f"The picture {ELSEWHERE}/notes.bmp cannot be shown")
    expect_pixel("a refused picture leaves the wallpaper", YELLOW)
    # A name may hold control characters: printed, they are escaped, so they neither break the lines nor reach the
    # terminal as commands.
    odd = "yel\x1b[2Jlow\n.bmp"
    shutil.copy(os.path.join(ELSEWHERE, "yellow.bmp"), os.path.join(ELSEWHERE, odd))
    expect("--set a name with control characters", tapestrel("--set", odd, cwd=ELSEWHERE), 0)
    status = tapestrel("--status")
    expect("--status escapes them", status, 0, stdout=f"Picture: {ELSEWHERE}/yel\\e[2Jlow\\n.bmp\nChanges:")
    missing = tapestrel("--set", "gone\x1b[31m\r.bmp", cwd=ELSEWHERE)
    expect("--set a missing file with control characters", missing, 1,
           stderr=f"The picture {ELSEWHERE}/gone\\e[31m\\r.bmp cannot be shown")
    printed = status[1] + status[2] + missing[1] + missing[2]
    expect_true("no control character reaches the terminal", "\x1b" not in printed and "\r" not in printed,
                repr(printed))

    # The timer settings were never chosen in this run: --start is refused as "Ok (Minimize)" is.
    expect("--start before the timer settings", tapestrel("--start"), 1,
           stderr="Please Select Timer Properties before starting the Tapestrel!")
    expect("--stop", tapestrel("--stop"), 0)

    # A wallpaper that cannot be applied is a failure with the window's words, and only once it is known.
    bitmap = os.path.join(os.environ["XDG_DATA_HOME"], "tapestrel", "Tapestrel.bmp")
    check(os.path.isfile(bitmap), f"the bitmap is at {bitmap}")
    os.remove(bitmap)
    os.makedirs(os.path.join(bitmap, "in the way"))
    expect("--next when the bitmap cannot be written", tapestrel("--next"), 1,
           stderr=f"The wallpaper could not be written to {bitmap}")
    expect_pixel("the desktop keeps its picture", YELLOW)
    shutil.rmtree(bitmap)

    window = main_windows()[0]
    run_checked(["xdotool", "windowminimize", "--sync", str(window)])
    expect("--show", tapestrel("--show"), 0)
    expect_true("the window is back", wait_for(lambda: map_state(window) == "IsViewable", 10, "the window"))

    # Requests that are not ours get a refusal and nothing else; the program goes on answering.
    for name, data, refusal in (
            ("a later protocol version", b'{"v":2,"verb":"next"}\n', "another version"),
            ("garbage", b"\x00\xff\xfe garbage\n", "not understood"),
            ("an unknown verb", b'{"v":1,"verb":"format"}\n', "something unknown"),
            ("set with a relative path", b'{"v":1,"verb":"set","path":"a.bmp"}\n', "full path"),
            ("a request over the size limit", b"x" * (70 * 1024), "longer than 65536 bytes")):
        answer = raw(data)
        try:
            reply = json.loads(answer)
        except ValueError:
            reply = {}
        expect_true(f"raw: {name} is refused", reply.get("ok") is False and refusal in reply.get("message", ""),
                    repr(answer[:200]))
    expect_true("raw: the earlier versions' show request is answered as before", raw(b"show\n") == b"shown\n")
    expect_pixel("raw: nothing of it changed the wallpaper", YELLOW)
    expect("the program still answers", tapestrel("--status"), 0, stdout="Changes: stopped")

    # Two callers at once each get their own answer.
    callers = [subprocess.Popen([PROGRAM, option], cwd=TMP, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
               for option in ("--next", "--status", "--next", "--status")]
    for number, caller in enumerate(callers):
        out, err = caller.communicate(timeout=60)
        expect(f"caller {number + 1} of 4 at once", (caller.returncode, out, err), 0,
               stdout="Changes: stopped" if number % 2 else "")
    expect_pixel("the two --next moved on twice", BLUE)

    # --quit ends it as "Exit" does: the list is written first.
    os.remove(os.path.join(FOLDER, "wallppr.txt"))
    expect("--quit", tapestrel("--quit"), 0)
    wait_for(lambda: not running_pids(), 15, "Tapestrel to end")
    expect_true("the list was written", os.path.exists(os.path.join(FOLDER, "wallppr.txt")))
    expect("--status after --quit", tapestrel("--status"), 1, stderr=NOT_RUNNING)

    # --set and --start also start Tapestrel first.
    expect("--set with none running starts Tapestrel", tapestrel("--set", os.path.join(ELSEWHERE, "yellow.bmp")), 0)
    expect_pixel("the root shows it", YELLOW)
    expect("--quit again", tapestrel("--quit"), 0)
    wait_for(lambda: not running_pids(), 15, "Tapestrel to end")
    expect("--start with none running starts Tapestrel, which refuses",
           tapestrel("--start"), 1, stderr="Please Select Timer Properties")
    expect_true("and keeps running", len(running_pids()) == 1, str(running_pids()))
    expect("--quit at last", tapestrel("--quit"), 0)
    wait_for(lambda: not running_pids(), 15, "Tapestrel to end")
finally:
    for pid in running_pids():
        os.kill(pid, 9)

print(f"{len(failures)} failed" + (": " + ", ".join(failures) if failures else ""))
sys.exit(1 if failures else 0)

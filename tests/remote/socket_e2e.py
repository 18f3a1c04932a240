"""The built tapestrel beside a Tapestrel that does not answer, and where no single-instance guard can be made: a
caller that half-closes its connection; the running program stopped (SIGSTOP), first with room in its socket's
queue and then with the queue full; a runtime folder that is missing or too deep for a socket. Runs on the test's
own display (isolate.sh --wm)."""
import json
import os
import signal
import socket
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tray"))
from trayhelpers import Program, run, run_checked, wait_for, write_bmp  # noqa: E402

TMP = os.environ["TAPESTREL_TEST_TMP"]
RUNTIME = os.environ["XDG_RUNTIME_DIR"]
NOT_ANSWERING = "Tapestrel is running but does not answer."

failures = []


def expect(name, condition, detail=""):
    print(("ok   " if condition else "FAIL ") + name + ("" if condition else ": " + detail))
    if not condition:
        failures.append(name)


def tapestrel(*args, env=None, timeout=40):
    """Runs `tapestrel args` to its end: (exit status, standard error, seconds it took); no status when it had not
    ended after `timeout` seconds (it is killed then)."""
    started = time.monotonic()
    try:
        result = subprocess.run([program.path, *args], cwd=TMP, capture_output=True, text=True, timeout=timeout,
                                env=env or os.environ.copy())
    except subprocess.TimeoutExpired:
        return None, f"still running after {timeout} s", time.monotonic() - started
    return result.returncode, result.stderr.strip(), time.monotonic() - started


def running_pids():
    return [int(pid) for pid in run_checked(["pgrep", "-f", "-x", program.path], allow_none=True).split()]


def socket_path():
    sockets = [name for name in os.listdir(RUNTIME) if name.startswith("tapestrel-") and not name.endswith(".lock")]
    return os.path.join(RUNTIME, sockets[0]) if len(sockets) == 1 else None


def ask_and_half_close(request):
    """Sends a request, shuts down the sending side as `nc -N` does, and reads the answer to the end."""
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as peer:
        peer.settimeout(20)
        peer.connect(socket_path())
        peer.sendall(request)
        peer.shutdown(socket.SHUT_WR)
        answer = b""
        while chunk := peer.recv(65536):
            answer += chunk
        return answer


def fill_queue(path):
    """Connections that wait in the stopped program's queue until the system takes no more."""
    waiting = []
    while len(waiting) < 1000:
        peer = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        peer.setblocking(False)
        try:
            peer.connect(path)
        except BlockingIOError:
            peer.close()
            return waiting
        waiting.append(peer)
    raise AssertionError("the queue never filled")


program = Program(sys.argv[1], os.path.join(TMP, "program"))
for name, colour in (("a.bmp", (200, 30, 50)), ("b.bmp", (20, 180, 40))):
    write_bmp(os.path.join(program.folder, "Images", name), 64, 48, colour)

try:
    first = program.start()
    wait_for(lambda: tapestrel("--status")[0] == 0, 20, "the program to answer")
    path = socket_path()

    # A caller that ends its sending side after the request still gets the answer, also one that waits for the
    # wallpaper to be set.
    for verb in (b"next", b"status"):
        answer = ask_and_half_close(b'{"v":1,"verb":"%s"}\n' % verb)
        try:
            ok = json.loads(answer).get("ok")
        except ValueError:
            ok = None
        expect(f"half-closed {verb.decode()} is answered", ok is True, repr(answer))

    # Stopped, with room in its queue: the connection is taken by the system, the answer never comes.
    os.kill(first.pid, signal.SIGSTOP)
    shorter = dict(os.environ, TAPESTREL_REPLY_TIMEOUT_MS="2000")
    status, err, took = tapestrel("--next", env=shorter, timeout=20)
    expect("--next to a stopped program fails", status == 1, f"status {status}")
    expect("and says it got no answer in time", "did not answer within 2 seconds" in err, err)
    expect("within the bound", took < 10, f"{took:.1f} s")

    # Stopped with its queue full: it is running, but not answering; nothing takes its place.
    inode = os.lstat(path).st_ino
    waiting = fill_queue(path)
    for option in ("--status", "--next"):
        status, err, took = tapestrel(option)
        expect(f"{option} to a full queue fails", status == 1, f"status {status}")
        expect(f"{option} says the program does not answer", NOT_ANSWERING in err, err)
    expect("no second program was started", running_pids() == [first.pid], str(running_pids()))

    second = program.start()
    box = wait_for(lambda: run(["xdotool", "search", "--onlyvisible", "--pid", str(second.pid), "--name",
                                "^Tapestrel$"]).split(), 20, "the second start's message box")
    expect("the second start does not take the socket over", os.lstat(path).st_ino == inode)
    run_checked(["xdotool", "windowactivate", "--sync", box[0]])
    run_checked(["xdotool", "key", "Return"])
    try:
        second.wait(10)
    except subprocess.TimeoutExpired:
        pass
    expect("the second start ends with a failure once told", second.poll() == 1, str(second.poll()))

    # Woken up, the program answers again with its own socket.
    for peer in waiting:
        peer.close()
    os.kill(first.pid, signal.SIGCONT)
    status, err, _ = tapestrel("--status")
    expect("once woken up it answers again", status == 0, err)
    expect("through the same socket", os.lstat(path).st_ino == inode)
    status, err, _ = tapestrel("--quit")
    expect("--quit", status == 0, err)
    first.wait(15)
    expect("it took its socket away", not os.path.exists(path), str(os.listdir(RUNTIME)))

    # No guard can be made: the caller says so and why, and starts nothing it could not reach.
    missing = os.path.join(TMP, "no-runtime")
    # One byte longer than the 107 a socket's address holds, with the socket's name ("tapestrel-" and 16 more).
    deep = os.path.join(TMP, "d" * (108 - len(TMP) - 1 - len("/tapestrel-") - 16))
    os.makedirs(deep)
    for name, folder, why in (("missing", missing, "does not exist"), ("too deep", deep, "too long for a socket")):
        env = dict(os.environ, XDG_RUNTIME_DIR=folder)
        for option in ("--status", "--next"):
            status, err, _ = tapestrel(option, env=env)
            expect(f"{option} with the runtime folder {name} fails", status == 1, f"status {status}")
            expect(f"{option} says the guard cannot be made, where and why",
                   "single-instance guard cannot be made" in err and folder in err and why in err, err)
    expect("nothing was started for them", not running_pids(), str(running_pids()))
finally:
    for pid in running_pids():
        os.kill(pid, signal.SIGCONT)
        os.kill(pid, signal.SIGKILL)
    program.stop_all()

print(f"{len(failures)} failed" + (": " + ", ".join(failures) if failures else ""))
sys.exit(1 if failures else 0)

#!/usr/bin/python3
"""Starting with the session, end to end: the built program, unpacked into a folder with spaces and non-ASCII letters,
turns it on from a shell; the entry's Exec line is split as a session splits it (no
shell) and started; the program comes up as an icon in trayer with no window; --status tells; --autostart off
removes the entry.

    autostart_e2e.py PATH-TO-TAPESTREL
Runs under isolate.sh --wm --tray: its own Xvfb, openbox and trayer, and XDG_CONFIG_HOME in its own folder."""
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tray"))
from trayhelpers import check, main_windows, map_state, trayer_icons, viewable_main_window, wait_for, \
    write_bmp  # noqa: E402

TMP = os.environ["TAPESTREL_TEST_TMP"]
ENTRY = os.path.join(os.environ["XDG_CONFIG_HOME"], "autostart", "tapestrel.desktop")


def unpack(folder):
    """A copy of the program in a folder of the user's, with its library beside it, as the unpacked zip has it."""
    os.makedirs(os.path.join(folder, "Images"))
    write_bmp(os.path.join(folder, "Images", "sea.bmp"))
    path = os.path.join(folder, "tapestrel")
    shutil.copy(sys.argv[1], path)
    return path


def tapestrel(program, *args):
    result = subprocess.run([program, *args], capture_output=True, text=True, timeout=60)
    return result.returncode, result.stdout, result.stderr


def key_file_value(value):
    """A key file's string escapes undone: \\s \\n \\t \\r \\\\."""
    out, i = "", 0
    while i < len(value):
        if value[i] == "\\" and i + 1 < len(value) and value[i + 1] in "sntr\\":
            out += {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}[value[i + 1]]
            i += 2
        else:
            out += value[i]
            i += 1
    return out


def exec_arguments(exec_line):
    """An Exec value split as a session splits it: spaces separate, double quotes group, and inside them a
    backslash escapes " ` $ and itself; %% is a literal %, other field codes are dropped."""
    arguments, current, in_argument, quoted, i = [], "", False, False, 0
    while i < len(exec_line):
        c = exec_line[i]
        if quoted:
            if c == "\\" and i + 1 < len(exec_line) and exec_line[i + 1] in '"`$\\':
                current += exec_line[i + 1]
                i += 1
            elif c == '"':
                quoted = False
            else:
                current += c
        elif c in " \t\n":
            if in_argument:
                arguments.append(current)
            current, in_argument = "", False
        elif c == '"':
            quoted = in_argument = True
        else:
            current += c
            in_argument = True
        i += 1
    if in_argument:
        arguments.append(current)
    expanded = []
    for argument in arguments:
        if argument in ("%f", "%F", "%u", "%U", "%i", "%c", "%k"):
            continue
        expanded.append(argument.replace("%%", "%"))
    return expanded


def entry_value(key):
    with open(ENTRY, encoding="utf-8") as f:
        in_main = False
        for line in f.read().splitlines():
            if line.startswith("["):
                in_main = line == "[Desktop Entry]"
            elif in_main and line.startswith(key + "="):
                return key_file_value(line[len(key) + 1:])
    raise AssertionError(f"{ENTRY} has no {key}")


started = []
try:
    program = unpack(os.path.join(TMP, "Meine Programme", "Tapestrel für Ölbilder"))

    # Off until the user turns it on; turning it on needs no running Tapestrel.
    check(not os.path.exists(ENTRY), "no entry before it is turned on")
    status, out, err = tapestrel(program, "--autostart", "on")
    check(status == 0 and out == "" and err == "", f"--autostart on: {status} {out!r} {err!r}")
    check(os.path.isfile(ENTRY), "--autostart on writes the entry")
    report = subprocess.run(["desktop-file-validate", ENTRY], capture_output=True, text=True)
    problems = [line for line in (report.stdout + report.stderr).splitlines() if ": hint: " not in line]
    check(report.returncode == 0 and not problems, f"desktop-file-validate: {report.stdout}{report.stderr}")
    check(main_windows() == [], "--autostart started no program")

    # The session starts the entry: its Exec line, split as a session splits it, no shell in between.
    command = exec_arguments(entry_value("Exec"))
    check(command == [program, "--tray"], f"the entry starts {command}, not {[program, '--tray']}")
    check(entry_value("TryExec") == program, f"TryExec names {entry_value('TryExec')!r}")
    log = open(os.path.join(TMP, "session-start.log"), "w")
    session = subprocess.Popen(command, stdout=log, stderr=subprocess.STDOUT)
    started.append(session)
    wait_for(lambda: len(trayer_icons()) == 1, timeout=20, what="the program's icon in trayer")
    # Long enough for a window that was going to show to be mapped.
    time.sleep(1.5)
    check(session.poll() is None, "the program started by the session runs")
    check(len(trayer_icons()) == 1, "one icon in the tray")
    check(all(map_state(window) != "IsViewable" for window in main_windows()), "no main window is mapped")

    status, out, err = tapestrel(program, "--status")
    check(status == 0 and out.endswith("Start with the session: on\n"), f"--status: {status} {out!r} {err!r}")

    # Started into the tray again while it runs, the running one stays as it is.
    status, out, err = tapestrel(program, "--tray")
    check(status == 0, f"a second --tray start ended with {status}: {out!r} {err!r}")
    time.sleep(1)
    check(all(map_state(window) != "IsViewable" for window in main_windows()), "the second --tray showed no window")
    check(len(trayer_icons()) == 1, "still one icon")

    # A plain start brings the window out of the tray.
    status, out, err = tapestrel(program)
    check(status == 0, f"a plain second start ended with {status}: {out!r} {err!r}")
    wait_for(viewable_main_window, timeout=20, what="the main window out of the tray")
    wait_for(lambda: trayer_icons() == [], what="the icon gone")

    # A Tapestrel unpacked elsewhere turned on: the entry follows it.
    elsewhere = unpack(os.path.join(TMP, "elsewhere"))
    status, out, err = tapestrel(elsewhere, "--autostart", "on")
    check(status == 0, f"--autostart on from elsewhere: {status} {out!r} {err!r}")
    check(exec_arguments(entry_value("Exec")) == [elsewhere, "--tray"], "the entry names the program turned on last")

    # Off removes it, with the program running or not; off again is no failure.
    status, out, err = tapestrel(program, "--autostart", "off")
    check(status == 0 and out == "" and err == "", f"--autostart off: {status} {out!r} {err!r}")
    check(not os.path.exists(ENTRY), "--autostart off removes the entry")
    check(os.listdir(os.path.dirname(ENTRY)) == [], "nothing else is left in the autostart folder")
    status, out, err = tapestrel(program, "--status")
    check(status == 0 and out.endswith("Start with the session: off\n"), f"--status: {status} {out!r} {err!r}")
    status, out, err = tapestrel(program, "--autostart", "off")
    check(status == 0, f"--autostart off twice: {status} {out!r} {err!r}")

    # Another program's entry under the same name is left as it is, and said so.
    foreign = "[Desktop Entry]\nType=Application\nName=Other\nExec=/usr/bin/othertool\n"
    with open(ENTRY, "w", encoding="utf-8") as f:
        f.write(foreign)
    status, out, err = tapestrel(program, "--autostart", "on")
    check(status == 1 and "Starting with the session could not be turned on" in err and ENTRY in err,
          f"--autostart on over another program's entry: {status} {out!r} {err!r}")
    status, out, err = tapestrel(program, "--autostart", "off")
    check(status == 0, f"--autostart off beside another program's entry: {status} {out!r} {err!r}")
    with open(ENTRY, encoding="utf-8") as f:
        check(f.read() == foreign, "another program's entry is left as it was")

    status, out, err = tapestrel(program, "--quit")
    check(status == 0, f"--quit: {status} {out!r} {err!r}")
    check(session.wait(timeout=20) == 0, "the program ends with status 0")
    print("autostart end-to-end: all checks passed")
finally:
    for process in started:
        if process.poll() is None:
            process.kill()
            process.wait()

#!/usr/bin/python3
"""Every control of the main window can be found from outside by its role and name, as a screen reader finds it."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import driver  # noqa: E402

CONTROLS = [
    ("label", "HowTo"),
    ("image", "About"),
    ("list", "Pictures"),
    ("image", "Streched Wallpaper"),
    ("text", "Picture file"),
    ("check box", "Timer Wallpaper Change"),
    ("push button", "Stop Timer"),
    ("push button", "Ok (Minimize)"),
    ("push button", "Delete Picture"),
    ("push button", "Exit"),
    ("push button", "Set Wall Paper"),
    ("push button", "Add Picture"),
    ("label", "tapestrel@example.org"),
    ("label", "tapestrel.example.org"),
]


def main():
    program = driver.Program(sys.argv[1], os.path.join(os.environ["TAPESTREL_TEST_TMP"], "program")).start()
    passed = failed = 0
    try:
        window = program.window("The Tapestrel - Version " + os.environ["TAPESTREL_VERSION"])
        found = {(node.get_role_name(), node.get_name()) for node in driver.walk(window)}
        clock = [name for role, name in found if role == "label" and name.startswith(("Current Time/Date: ",
                                                                                        "Tapestrel - Current"))]
        notice = [name for role, name in found if role == "label" and "\u00a9" in name]
        for role, name in CONTROLS + [("label", clock[0] if clock else "the clock line"),
                                      ("label", notice[0] if notice else "the notice line")]:
            if (role, name) in found:
                passed += 1
            else:
                failed += 1
                print(f"FAIL: no {role} named {name!r} in the main window")
        unnamed = [node.get_role_name() for node in driver.walk(window) if not node.get_name()
                   and node.get_role_name() in ("label", "image", "push button", "check box", "text", "list")]
        if unnamed:
            failed += 1
            print(f"FAIL: controls without an accessible name: {unnamed}")
        else:
            passed += 1
    finally:
        program.stop()
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

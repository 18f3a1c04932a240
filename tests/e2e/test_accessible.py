#!/usr/bin/python3
"""Every control of the main window can be found from outside by its role and name, as a screen reader finds it, and
the links and buttons made of labels can be pressed by it."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import driver  # noqa: E402

CONTROLS = [
    ("push button", "HowTo"),
    ("push button", "About"),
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
    ("link", "tapestrel@example.org"),
    ("link", "tapestrel.example.org"),
]
# Made of labels, these take the keyboard focus and can be pressed like the buttons they stand for.
PRESSABLE = [("push button", "HowTo"), ("push button", "About"), ("link", "tapestrel@example.org"),
             ("link", "tapestrel.example.org")]


def names_of(node):
    """The names of the actions a screen reader can ask of a control."""
    actions = node.get_action_iface()
    return [actions.get_action_name(i) for i in range(actions.get_n_actions())] if actions else []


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
                   and node.get_role_name() in ("label", "image", "push button", "link", "check box", "text", "list")]
        if unnamed:
            failed += 1
            print(f"FAIL: controls without an accessible name: {unnamed}")
        else:
            passed += 1
        for role, name in PRESSABLE:
            node = program.find(role, name, root=window)
            names = names_of(node) if node else []
            if node and node.get_state_set().contains(driver.Atspi.StateType.FOCUSABLE) and "Press" in names:
                passed += 1
            else:
                failed += 1
                print(f"FAIL: the {role} {name!r} is not focusable and pressable: {names}")
        # Pressed by the screen reader, HowTo shows its message, as a click does.
        howto = program.find("push button", "HowTo", root=window)
        howto.get_action_iface().do_action(names_of(howto).index("Press"))
        box = program.wait_for("alert", "Tapestrel - How To")
        passed += 1
        program.click(program.wait_for("push button", "OK", root=box))
        driver.wait_until("the how-to message to close", lambda: not program.find("alert", "Tapestrel - How To"))
    finally:
        program.stop()
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

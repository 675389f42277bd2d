"""Reads the Kallistor window through AT-SPI, as a screen reader does: closes the
start-up message by its OK button, then counts the named buttons and edit fields and
reads the report's text."""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def walk(node, depth=0):
    yield node
    if depth > 30:
        return
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield from walk(child, depth + 1)


def application():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and "kallistor" in (app.get_name() or "").lower():
            return app
    return None


def wait_for(find, what, seconds=20):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        found = find()
        if found:
            return found
        time.sleep(0.3)
    sys.exit(f"not found within {seconds} s: {what}")


def nodes():
    app = application()
    return list(walk(app)) if app is not None else []


def ok_button():
    for node in nodes():
        if node.get_role() == Atspi.Role.PUSH_BUTTON and node.get_name() == "OK":
            return node
    return None


def report():
    for node in nodes():
        if node.get_role() == Atspi.Role.DOCUMENT_FRAME and node.get_name() == "Bericht":
            text = node.get_text_iface()
            if text is not None and Atspi.Text.get_character_count(text) > 0:
                return node
    return None


wait_for(application, "the program among the accessible applications")
ok = wait_for(ok_button, "the OK button of the start-up message")
ok.get_action_iface().do_action(0)
document = wait_for(report, "the report as a document with text")

everything = nodes()
buttons = [n for n in everything
           if n.get_role() == Atspi.Role.PUSH_BUTTON and (n.get_name() or "").strip()]
fields = [n for n in everything if n.get_role() == Atspi.Role.TEXT]
named_fields = {n.get_name() for n in fields if (n.get_name() or "").strip()}
text = document.get_text_iface()
content = Atspi.Text.get_text(text, 0, Atspi.Text.get_character_count(text))

failures = []
if len(buttons) < 18:
    failures.append(f"{len(buttons)} named buttons, 18 expected")
if len(fields) != 78 or len(named_fields) != 78:
    failures.append(f"{len(fields)} edit fields with {len(named_fields)} names, 78 expected")
for line in ("U_q1", "230.0000", "Verbraucher A"):
    if line not in content:
        failures.append(f"the report's text lacks {line!r}")
print(f"{len(buttons)} named buttons, {len(named_fields)} named edit fields, "
      f"report of {len(content)} characters")
for failure in failures:
    print(failure, file=sys.stderr)
sys.exit(1 if failures else 0)

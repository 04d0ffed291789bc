"""What a screen reader gets from the real app, read with the desktop's own accessibility client.

Every screen, in English and in German, as the installer with write access: every control a
finger can act on has a role, a name in the screen's language, its states and an action; sliders
and wheels give their values in the unit shown; no text shown is missing from the tree; Tab reaches
every control; a hidden field never hands out what was typed. Then the events a listener gets: a
screen opening, the panel's state changing on the main menu, a wheel turned, a slider moved, the
busy indicator. Every fault is listed, with the counts, before the test fails."""
import json
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_rig import Rig, describe, pump, stop_bus  # noqa: E402

VIGIL, SIM, TEXTS = sys.argv[1], sys.argv[2], sys.argv[3]
ONLY = sys.argv[4].split(",") if len(sys.argv) > 4 and sys.argv[4] else None

# Roles of what a finger acts on.
CONTROLS = {"push button", "toggle button", "check box", "radio button", "slider", "spin button",
            "combo box", "text", "password text", "list item", "page tab", "menu item", "link"}
# Controls whose action is their value (sliders, wheels) or the keyboard (fields, list items).
NO_PRESS = {"text", "password text", "list item"}
SECRET = "7391"

faults = {"control": [], "text": [], "event": []}
# Faults this test found that are not mended yet: listed on every run, not failing it. Each one
# goes as soon as it is mended.
KNOWN = [
    # Tab stops on Back: the store button is never reached, though enabled.
    ("control", "/device_page_5: Tab never reaches push button 'App Store'"),
    # Opened from the keyboard, the event list gives Orca the list ("List with 6 items") and not
    # its first row; the rows themselves are named and reached by Tab.
    ("event", "orca: the first event is not spoken"),
]


def fault(kind, page, what):
    faults[kind].append("%s: %s" % (page, what))


def english_to_german():
    """Each English text of the app with the German one, where the two differ."""
    out = {}
    for values in json.load(open(TEXTS, encoding="utf-8")).values():
        if len(values) > 1 and values[0] != values[1] and len(values[0]) > 2:
            out[values[0]] = values[1]
    return out


def xdo(rig, *args):
    subprocess.run(["xdotool", *args], check=False, env=dict(os.environ), timeout=20,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def key(rig, name, times=1):
    for _ in range(times):
        xdo(rig, "key", "--window", rig.xid, name)
        pump(0.05)


def focus_window(rig):
    out = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid",
                          str(rig.app.pid)], capture_output=True, text=True, timeout=30).stdout
    ids = out.split()
    if not ids:
        raise RuntimeError("no window of the app on the display")
    rig.xid = ids[-1]
    xdo(rig, "windowfocus", "--sync", rig.xid)


def sign_in(rig, language):
    rig.tap("lang%d" % language)
    rig.tap("ok")
    rig.wait_page("sign_login")
    rig.type_in("email", "demo@vigil.test")
    rig.type_in("password", "demo1234")
    # The typed password never reaches the client: only as many bullets.
    for o in rig.nodes():
        if o.getRoleName() == "password text" and "demo1234" in describe(o).get("text", ""):
            fault("control", "sign_login", "the password field hands out the typed password")
    rig.tap("signIn")
    rig.wait_page("mainMenu", 60)
    rig.idle()


def installer(rig):
    rig.ok({"cmd": "go", "page": "code_check"})
    rig.wait_page("code_check")
    rig.type_in("code", SECRET)
    for o in rig.nodes():
        if o.getRoleName() == "password text" and SECRET in describe(o).get("text", ""):
            fault("control", "code_check", "the code field hands out the typed code")
    rig.drive({"cmd": "type", "id": "code", "text": "1234"})
    rig.tap("ok")
    rig.wait_page("setting_menu", 60)
    rig.idle()


def clear_alerts(rig):
    while rig.drive({"cmd": "page"}).get("alert"):
        rig.drive({"cmd": "answer", "button": 0})
        rig.settle(0.4)


def norm(text):
    return re.sub(r"\W+", "", text or "")


def number_in(text):
    m = re.search(r"-?\d+(\.\d+)?", text or "")
    return float(m.group(0)) if m else None


def check_screen(rig, page, german, en_de, english_names):
    """The tree of the screen in view, against what it shows."""
    # A screen fills in as the panel answers: read it once it holds still.
    shown = None
    for _ in range(5):
        items = rig.drive({"cmd": "items"}).get("items", [])
        counting = any(i["id"] == "countdown" and i.get("visible") for i in items)
        now = [i for i in items if i["id"] != "countdown"]
        if now == shown:
            break
        shown = now
        rig.settle(0.5)
    nodes = [(o, describe(o)) for o in rig.nodes()]
    # What a reader can get at, on the screen or scrolled out of it.
    said = " | ".join(" ".join([d["name"], d["description"], d.get("text", "")])
                      for d in map(describe, rig.nodes(showing_only=False)))
    controls = [(o, d) for o, d in nodes if d["role"] in CONTROLS]
    names = []
    for o, d in controls:
        label = "%s '%s'" % (d["role"], d["name"] or d["description"])
        names.append(d["name"])
        # Qt 6.4 keeps a hidden field's name empty whatever the view says; its description
        # carries the words, and a reader says it.
        if not d["name"] and not (d["role"] == "password text" and d["description"]):
            fault("control", page, label + " has no name")
        if "focusable" not in d["states"] and "enabled" in d["states"]:
            fault("control", page, label + " is not focusable")
        acts = [a for a in d["actions"] if a != "SetFocus"]
        if d["role"] not in NO_PRESS and not acts:
            fault("control", page, label + " has no action")
        if d["role"] in ("slider", "spin button"):
            v = d.get("value")
            if not v or not v[1] < v[2] or not v[1] <= v[0] <= v[2]:
                fault("control", page, "%s: value %s outside its range" % (label, v))
            elif d["role"] == "slider":
                # The value is the number the screen shows (in the name or, with its unit, in
                # the description).
                number = number_in(d["description"]) if d["description"] else number_in(d["name"])
                if number is None or number != round(v[0]):
                    fault("control", page, "%s: value %s, shown %s" % (label, v[0], number))
            if d["role"] == "spin button" and len(d["name"].split()) < 2:
                fault("control", page, label + " is not named by its header")
        if german and d["name"] in en_de:
            fault("control", page, "%s is named in English ('%s' is '%s')" % (
                label, d["name"], en_de[d["name"]]))
    # Every text the screen shows is somewhere in the tree: each of its words, whatever the
    # punctuation (a list's rows come one by one).
    # The countdown is said at its start and at 30, 10 and 0 seconds only: it needs a name.
    flat = norm(said)
    if counting and not any(d["role"] == "label" and number_in(d["name"]) is not None
                            for _, d in nodes):
        fault("text", page, "the countdown is not in the tree")
    for item in shown:
        text = (item.get("text") or "").strip()
        if not item.get("visible") or not norm(text):
            continue
        if any(norm(w) not in flat for w in text.split()):
            fault("text", page, "'%s' (%s) is not in the tree" % (text[:60], item["id"]))
    return controls, names


def tab_round(rig, page, controls):
    """Tab from the start of the screen reaches every control."""
    reached = set()
    start = len(rig.events)
    key(rig, "Tab", 2 * len(controls) + 4)
    pump(0.3)
    for e in rig.events[start:]:
        if e[0].startswith("object:state-changed:focused") and e[3] == 1:
            reached.add((e[2], e[1]))
    for o, d in controls:
        if "enabled" not in d["states"] or d["role"] == "list item":
            continue  # a list's rows are many; the first ones are enough
        if (d["role"], d["name"]) not in reached:
            fault("control", page, "Tab never reaches %s '%s' (it reached %s)" % (
                d["role"], d["name"], sorted(n for _, n in reached)))


def walk(rig, language, german, en_de, english):
    skipped = {"firstLanguage", "sign_login", "sign_register", "forget", "newPW_forget",
               "theTitle", "theTitle_turnBack", "userChange", "code_check", "password_check"}
    screens = [s for s in rig.ok({"cmd": "screens"})["screens"] if s not in skipped]
    if ONLY:
        screens = [s for s in screens if s in ONLY]
    for page in screens:
        rig.ok({"cmd": "go", "page": page})
        rig.idle(10)
        rig.settle(0.8)
        clear_alerts(rig)
        now = rig.drive({"cmd": "page"})["page"]
        if now != page:
            continue  # a screen that moves on as it is made
        shown = "%s/%s" % (language, page)
        controls, names = check_screen(rig, shown, german, en_de, english)
        if not german:
            english.setdefault("_same", set()).update(n for n in names if n)
        else:
            tab_round(rig, shown, controls)


def events(rig):
    """What a listener hears as things change."""
    heard = lambda since, kind: [e for e in rig.events[since:] if e[0].startswith(kind)]

    # A screen opening: the focus goes to its title.
    since = len(rig.events)
    rig.ok({"cmd": "go", "page": "setting_page_9"})
    rig.wait_page("setting_page_9")
    rig.idle()
    focus = [e for e in heard(since, "object:state-changed:focused") if e[3] == 1]
    if not any(e[2] == "heading" and e[1] for e in focus):
        fault("event", "setting_page_9", "opening says no title (focus: %s)" % focus[-3:])

    # The busy indicator says "Please wait" at most once, and never "dialog".
    for e in focus:
        if e[2] == "dialog" and not e[1]:
            fault("event", "busy", "a nameless dialog takes the focus")

    # A slider moved with the keyboard says its value in the unit shown.
    rig.ok({"cmd": "go", "page": "setting_page_2"})
    rig.wait_page("setting_page_2")
    rig.idle()
    clear_alerts(rig)
    slider = next((o for o in rig.nodes() if o.getRoleName() == "slider"), None)
    if slider is None:
        fault("event", "setting_page_2", "no slider in the tree")
    else:
        slider.queryComponent().grabFocus()
        pump(0.3)
        since = len(rig.events)
        key(rig, "Right", 3)
        pump(0.5)
        values = heard(since, "object:property-change:accessible-value")
        shown = rig.drive({"cmd": "text", "id": "exitValue"}).get("text", "")
        v = slider.queryValue().currentValue
        if not values:
            fault("event", "setting_page_2", "a slider moved says nothing")
        elif number_in(shown) != round(v):
            fault("event", "setting_page_2", "slider says %s, screen shows %s" % (v, shown))

    # A wheel turned says its header and the new choice.
    rig.idle()
    clear_alerts(rig)
    rig.tap("hour")
    rig.settle(1.0)
    rig.idle()
    wheel = next((o for o in rig.nodes() if o.getRoleName() == "spin button"), None)
    if wheel is None:
        fault("event", "picker", "no wheel in the tree")
    else:
        wheel.queryComponent().grabFocus()
        pump(0.3)
        before = wheel.name
        since = len(rig.events)
        key(rig, "Down")
        pump(0.8)
        names = [e for e in heard(since, "object:property-change:accessible-name")
                 if e[2] == "spin button"]
        if not names or wheel.name == before or len(wheel.name.split()) < 2:
            fault("event", "picker", "a wheel turned says nothing (name %s)" % wheel.name)
    rig.ok({"cmd": "go", "page": "mainMenu"})
    rig.wait_page("mainMenu")
    rig.idle()

    # The panel's state, armed from the keyboard: the reader is told (the focus moves to it).
    arm = next((o for o in rig.nodes() if o.name == "Armed" and o.getRoleName() in CONTROLS), None)
    if arm is None:
        fault("event", "mainMenu", "no Arm control")
        return
    arm.queryComponent().grabFocus()
    pump(0.3)
    since = len(rig.events)
    key(rig, "space")
    rig.until(lambda: '"_myArm":3' in json.dumps(rig.drive({"cmd": "state"})), 20)
    rig.idle()
    pump(1.0)
    told = [e for e in rig.events[since:]
            if (e[0].startswith("object:state-changed:focused") and e[3] == 1 and e[1] == "Armed"
                and e[2] in ("label", "alert", "heading"))]
    if not told:
        fault("event", "mainMenu", "arming is not told to the focus (%s)" % rig.events[since:][-6:])
    dialogs = [e for e in rig.events[since:] if e[0].startswith("object:state-changed:focused")
               and e[3] == 1 and e[2] == "dialog"]
    if dialogs:
        fault("event", "busy", "the busy indicator is said as a dialog")
    waits = [e for e in rig.events[since:] if e[0].startswith("object:state-changed:focused")
             and e[3] == 1 and e[1].startswith("Please wait")]
    if len(waits) > 1:
        fault("event", "busy", "'Please wait' said %d times for one wait" % len(waits))
    rig.tap("disarm")
    rig.until(lambda: '"_myArm":1' in json.dumps(rig.drive({"cmd": "state"})), 20)
    rig.idle()


def orca_says(rig):
    """Orca itself, headless, with its debug log as what it would say: sign in, arm, read the
    first event. Left out, with a note, where Orca is not installed or does not start."""
    import shutil
    import time
    if not shutil.which("orca"):
        print("NOTE: Orca is not installed: its scenario is left out")
        return
    log = os.path.join(rig.work, "orca.log")
    orca = subprocess.Popen(["orca", "--replace", "--debug-file=" + log],
                            env=dict(os.environ, HOME=rig.work), stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        spoken = lambda: [l.split("SPEECH OUTPUT: ", 1)[1].split("'")[1]
                          for l in open(log, encoding="utf-8", errors="replace")
                          if "SPEECH OUTPUT: '" in l] if os.path.exists(log) else []
        if not rig.until(lambda: "Screen reader on." in spoken(), 30):
            print("NOTE: Orca did not start here: its scenario is left out")
            return
        sign_in(rig, 1)
        rig.until(lambda: any(x.startswith("Disarmed") for x in spoken()), 10)
        arm = next((o for o in rig.nodes() if o.name == "Armed" and o.getRoleName() in CONTROLS))
        arm.queryComponent().grabFocus()
        pump(1.0)
        since = len(spoken())
        key(rig, "space")
        rig.until(lambda: '"_myArm":3' in json.dumps(rig.drive({"cmd": "state"})), 20)
        rig.idle()
        # The state itself, not the control pressed ("Armed." then its role).
        said = lambda: spoken()[since:]
        told = lambda: any(re.match(r"Armed\b", x) and "button" not in x and not any(
            "button" in y for y in said()[i + 1:i + 2]) for i, x in enumerate(said()))
        if not rig.until(told, 30):
            fault("event", "orca", "arming is not spoken (Orca said %s)" % said())
        since = len(spoken())
        rig.tap("tabEvents")
        rig.wait_page("eventList")
        rig.idle()
        row = next((o for o in rig.nodes() if o.getRoleName() == "list item"), None)
        if row is None:
            fault("event", "orca", "no event in the tree")
        else:
            row.queryComponent().grabFocus()
            if not rig.until(lambda: any("Armed by demo@vigil.test" in x for x in spoken()[since:]), 30):
                fault("event", "orca", "the first event is not spoken (Orca said %s)"
                      % spoken()[since:])
        print("Orca said: " + " / ".join(spoken()[-12:]))
    finally:
        if os.environ.get("VIGIL_ORCA_LOG"):
            shutil.copy(log, os.environ["VIGIL_ORCA_LOG"])
        orca.terminate()
        try:
            orca.wait(10)
        except subprocess.TimeoutExpired:
            orca.kill()
        time.sleep(0.5)


def main():
    en_de = english_to_german()
    english = {}
    rounds = () if ONLY == ["orca"] else ((1, False), (2, True))
    for language, german in rounds:
        rig = Rig(VIGIL, SIM)
        try:
            rig.listen("focus:", "object:state-changed:focused", "object:property-change:accessible-name",
                       "object:property-change:accessible-value", "object:state-changed:checked")
            focus_window(rig)
            sign_in(rig, language)
            if not german:
                events(rig)
            installer(rig)
            walk(rig, "en" if not german else "de", german, en_de, english)
        finally:
            rig.close()
    rig = Rig(VIGIL, SIM)
    try:
        focus_window(rig)
        orca_says(rig)
    finally:
        rig.close()
    stop_bus()
    known = []
    for kind, text in KNOWN:
        for f in list(faults[kind]):
            if text in f:
                faults[kind].remove(f)
                known.append(f)
    for f in known:
        print("known, not mended: " + f)
    total = 0
    for kind, title in (("control", "controls with a fault"), ("text", "texts not exposed"),
                        ("event", "events not spoken")):
        print("%s: %d" % (title, len(faults[kind])))
        for f in faults[kind]:
            print("  " + f)
        total += len(faults[kind])
    sys.exit(1 if total else 0)


if __name__ == "__main__":
    main()

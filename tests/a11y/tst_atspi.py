"""What a screen reader gets from the real app, read with the desktop's own accessibility client.

Every screen, in English and in German, as the installer with write access: every control a
finger can act on has a name in the screen's language and no text shown is missing from the tree
(both languages); it has a role, its states and an action, sliders and wheels give their values in
the unit shown, nothing that takes no action says it is focusable, and Tab reaches every control
(once, in German: the language changes none of it); a hidden field never hands out what was typed.
Then the events a listener gets: a screen opening, the panel's state changing on the main menu, a
wheel turned, a slider moved, the busy indicator, the zone pages' tabs and confirmation, and, where
Orca runs, what Orca says. Every fault is listed, with the counts, before the test fails."""
import json
import os
import re
import shutil
import subprocess
import sys
import threading
import time
import tty

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_rig import Rig, describe, pump, stop_bus  # noqa: E402
import pyatspi  # noqa: E402  (there once the rig has found the client)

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
KNOWN = []


def fault(kind, page, what):
    faults[kind].append("%s: %s" % (page, what))


TEXTS_TABLE = json.load(open(TEXTS, encoding="utf-8"))


def english_to_german():
    """Each English text of the app with the German one, where the two differ."""
    out = {}
    for values in TEXTS_TABLE.values():
        if len(values) > 1 and values[0] != values[1] and len(values[0]) > 2:
            out[values[0]] = values[1]
    return out


def tr(key, language):
    return TEXTS_TABLE[key][language - 1]


def says_why_unavailable(description, language):
    """A greyed-out control says why in its description (Qt 6.4 cannot expose the disabled state):
    "Not available here", or a reason such as "Load a sheet first"."""
    return description != "" and description in [
        v[language - 1] for k, v in TEXTS_TABLE.items()
        if k == "a11y_unavailable" or k.startswith("a11y_why_")]


def in_words(name, language):
    """The name is one of the app's texts in that language with the choice after it or in its
    place ("Hour 07", "Stunde 07"), not a mark of the panel ("hh: 07")."""
    for values in TEXTS_TABLE.values():
        t = values[language - 1]
        if not re.search(r"[^\W\d_]{3}", t):
            continue
        pattern = re.escape(t).replace("%1", r"\S+") if "%1" in t else re.escape(t) + r" \S+"
        if re.fullmatch(pattern, name):
            return True
    return False


def xdo(rig, *args):
    subprocess.run(["xdotool", *args], check=False, env=dict(os.environ), timeout=20,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def key(rig, name, times=1):
    for _ in range(times):
        xdo(rig, "key", "--window", rig.xid, name)
    pump()


def press(rig, name, cond, seconds=5):
    """A key, then what it should bring about (an event heard, a page shown)."""
    key(rig, name)
    return rig.until(cond, seconds)


def grab(rig, o):
    """The focus on `o`, as a reader moves it, once the app has moved it there. The waits for what
    a key brings about are long: each returns as soon as it is met, and a loaded machine with the
    sanitizers can take seconds."""
    since = len(rig.events)
    o.queryComponent().grabFocus()
    rig.until(lambda: rig.focused_since(since), 10)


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
        rig.until(lambda: not rig.drive({"cmd": "page"}).get("alert"), 2, 0.05)


def norm(text):
    return re.sub(r"\W+", "", text or "")


def number_in(text):
    m = re.search(r"-?\d+(\.\d+)?", text or "")
    return float(m.group(0)) if m else None


def still(rig):
    """What the screen shows, once it holds still (a screen fills in as the panel answers)."""
    shown, since = None, 0
    for _ in range(50):
        items = rig.drive({"cmd": "items"}).get("items", [])
        now = [i for i in items if i["id"] != "countdown"]
        if now != shown:
            shown, since = now, 0
        else:
            since += 1
            if since >= 3:
                break
        pump(0.1)
    return items, shown


def check_screen(rig, page, language, en_de, structure):
    """The tree of the screen in view, against what it shows. The names and the texts in every
    language; the rest, which no language changes, where `structure` is asked for."""
    german = language == 2
    for attempt in (0, 1):
        items, shown = still(rig)
        rig.in_tree()
        counting = any(i["id"] == "countdown" and i.get("visible") for i in items)
        found = {"control": [], "text": []}

        def bad(kind, what):
            found[kind].append("%s: %s" % (page, what))

        every = [(o, describe(o)) for o in rig.nodes(showing_only=False)]
        nodes = [(o, d) for o, d in every if "showing" in d["states"]]
        # What a reader can get at, on the screen or scrolled out of it.
        said = " | ".join(" ".join([d["name"], d["description"], d.get("text", "")])
                          for _, d in every)
        controls = [(o, d) for o, d in nodes if d["role"] in CONTROLS]
        for o, d in controls:
            label = "%s '%s'" % (d["role"], d["name"] or d["description"])
            # Qt 6.4 keeps a hidden field's name empty whatever the view says; its description
            # carries the words, and a reader says it.
            if not d["name"] and not (d["role"] == "password text" and d["description"]):
                bad("control", label + " has no name")
            if german and d["name"] in en_de:
                bad("control", "%s is named in English ('%s' is '%s')" % (
                    label, d["name"], en_de[d["name"]]))
            if d["role"] == "spin button" and not in_words(d["name"], language):
                bad("control", label + " is not named by its header in words")
            if not structure:
                continue
            if "focusable" not in d["states"] and "enabled" in d["states"] \
                    and not says_why_unavailable(d["description"], language):
                bad("control", label + " is not focusable")
            acts = [a for a in d["actions"] if a != "SetFocus"]
            if d["role"] not in NO_PRESS and not acts:
                bad("control", label + " has no action")
            if d["role"] in ("slider", "spin button"):
                v = d.get("value")
                if not v or not v[1] < v[2] or not v[1] <= v[0] <= v[2]:
                    bad("control", "%s: value %s outside its range" % (label, v))
                elif d["role"] == "slider":
                    # The value is the number the screen shows (in the name or, with its unit,
                    # in the description).
                    number = number_in(d["description"]) if d["description"] else number_in(d["name"])
                    if number is None or number != round(v[0]):
                        bad("control", "%s: value %s, shown %s" % (label, v[0], number))
        if structure:
            # What takes no action says neither that it is focusable nor that it can be pressed
            # (Qt 6.4 says every static text is focusable, whatever the view sets: not counted).
            for o, d in nodes:
                if d["role"] in CONTROLS or d["role"] in ("frame", "heading"):
                    continue
                acts = [a for a in d["actions"] if a != "SetFocus"]
                if ("focusable" in d["states"] and d["role"] != "label") or acts:
                    bad("control", "%s '%s' says it is focusable or pressable (%s) but is no control"
                        % (d["role"], d["name"], ", ".join(d["actions"]) or "focusable"))
        # Every text the screen shows is somewhere in the tree: each of its words, whatever the
        # punctuation (a list's rows come one by one).
        # The countdown is said at its start and at 30, 10 and 0 seconds only: it needs a name.
        flat = norm(said)
        if counting and not any(d["role"] == "label" and number_in(d["name"]) is not None
                                for _, d in nodes):
            bad("text", "the countdown is not in the tree")
        for item in shown:
            words = (item.get("text") or "").strip()
            if not item.get("visible") or not norm(words):
                continue
            if any(norm(w) not in flat for w in words.split()):
                bad("text", "'%s' (%s) is not in the tree" % (words[:60], item["id"]))
        if not found["control"] and not found["text"]:
            break
        # The screen may fill in after it held still, and the tree lag it by a turn of the
        # loop: a fault must hold once both are read again.
        pump(0.5)
    faults["control"].extend(found["control"])
    faults["text"].extend(found["text"])
    return controls


def tab_round(rig, page, controls, language):
    """Tab from the start of the screen reaches every control, one key at a time, each waited for
    until the focus has moved; done once all are reached or the focus is back where it began.
    Controls are told apart by their place in the tree: a name may change as the panel answers
    (a clock's seconds)."""
    wanted = {getattr(o, "path", None): d for o, d in controls
              # A list's rows are many: the first ones are enough.
              if "enabled" in d["states"] and d["role"] != "list item"
              and not says_why_unavailable(d["description"], language)}
    reached, names, first, misses = set(), set(), None, 0
    for _ in range(2 * len(controls) + 4):
        since = len(rig.events)
        moved = press(rig, "Tab", lambda: rig.focused_since(since), 1.5)
        if not moved:
            misses += 1
            if misses > 1:
                break
            continue
        e = moved[-1]
        reached.add(e[5])
        names.add(e[1])
        if first is None:
            first = e[5]
        elif e[5] == first:
            break
        if set(wanted) <= reached:
            break
    for path in sorted(set(wanted) - reached, key=str):
        d = wanted[path]
        fault("control", page, "Tab never reaches %s '%s' (it reached %s)" % (
            d["role"], d["name"], sorted(names)))


def walk(rig, language, en_de, structure):
    skipped = {"firstLanguage", "sign_login", "sign_register", "forget", "newPW_forget",
               "theTitle", "theTitle_turnBack", "userChange", "code_check", "password_check"}
    screens = [s for s in rig.ok({"cmd": "screens"})["screens"] if s not in skipped]
    if ONLY:
        screens = [s for s in screens if s in ONLY]
    checked = 0
    for page in screens:
        rig.ok({"cmd": "go", "page": page})
        rig.idle(10)
        clear_alerts(rig)
        now = rig.drive({"cmd": "page"})["page"]
        if now != page:
            continue  # a screen that moves on as it is made
        shown = "%s/%s" % ("en" if language == 1 else "de", page)
        controls = check_screen(rig, shown, language, en_de, structure)
        if structure:
            tab_round(rig, shown, controls, language)
        checked += 1
    print("screens checked: %d of %d" % (checked, len(screens)), flush=True)


def events(rig):
    """What a listener hears as things change."""
    heard = lambda since, kind: [e for e in rig.events[since:] if e[0].startswith(kind)]

    # A screen opening: the focus goes to its title.
    since = len(rig.events)
    rig.ok({"cmd": "go", "page": "setting_page_9"})
    rig.wait_page("setting_page_9")
    rig.idle()
    focus = rig.focused_since(since)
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
        grab(rig, slider)
        since = len(rig.events)
        key(rig, "Right", 3)
        values = rig.until(lambda: len(heard(since, "object:property-change:accessible-value")) >= 3, 10)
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
    rig.wait_page("setting_page_2_timeSet")
    rig.idle()
    wheel = next((o for o in rig.nodes() if o.getRoleName() == "spin button"), None)
    if wheel is None:
        fault("event", "picker", "no wheel in the tree")
    else:
        grab(rig, wheel)
        before = wheel.name
        since = len(rig.events)
        names = press(rig, "Down", lambda: [e for e in heard(since, "object:property-change:accessible-name")
                                            if e[2] == "spin button"], 10)
        if not names or wheel.name == before or not in_words(wheel.name, 1):
            fault("event", "picker", "a wheel turned says nothing in words (name %s)" % wheel.name)
    rig.ok({"cmd": "go", "page": "mainMenu"})
    rig.wait_page("mainMenu")
    rig.idle()


def zone_tabs(rig, language):
    """The zone pages' tabs: the arrows go from tab to tab and a tab opened keeps the keyboard;
    the confirmation is said with its first line."""
    page = "setting_page_1_zone_1"
    zone = tr("zone", language)
    # Into the family as the app goes in: its last page makes the others down to the first
    # (where they are not made yet).
    rig.ok({"cmd": "go", "page": "setting_page_1_zone_5"})
    rig.idle()
    rig.ok({"cmd": "go", "page": page})
    rig.wait_page(page)
    rig.idle()
    clear_alerts(rig)
    # Only what shows: the zone action pages the walk opened have tabs of the same names.
    def shown(o):
        return o.getState().contains(pyatspi.STATE_SHOWING)

    tab = next((o for o in rig.nodes() if o.getRoleName() == "page tab" and o.name == zone + " 1"
                and shown(o)), None)
    if tab is None:
        fault("event", page, "no tab '%s 1' in the tree" % zone)
        return
    grab(rig, tab)

    def on_tab(n):
        # The page of tab n, with the keyboard on that tab.
        def there():
            if rig.drive({"cmd": "page"}).get("page") != "setting_page_1_zone_%d" % n:
                return False
            o = next((o for o in rig.nodes() if o.getState().contains(pyatspi.STATE_FOCUSED)), None)
            return o is not None and o.getRoleName() == "page tab" and o.name == "%s %d" % (zone, n)
        return there

    for keys, n in ((["Right"], 2), (["Right"], 3), (["Left"], 2)):
        if not press(rig, keys[0], on_tab(n)):
            focused = [(d["role"], d["name"], d["states"]) for d in map(describe, rig.nodes())
                       if "focused" in d["states"]]
            fault("event", page, "%s does not go to tab %d with the keyboard on it (on %s, focus: %s)"
                  % (keys[0], n, rig.drive({"cmd": "page"}).get("page"), focused))
            return
    # A tab opened with Space keeps the keyboard too.
    four = next((o for o in rig.nodes() if o.getRoleName() == "page tab" and o.name == zone + " 4"
                 and shown(o)))
    grab(rig, four)
    if not press(rig, "space", on_tab(4)):
        fault("event", page, "a tab opened with Space loses the keyboard")
    # The confirmation, as it opens, is said whole: its first line and its question.
    remove = next((o for o in rig.nodes() if o.getRoleName() == "push button"
                   and o.name == tr("a11y_remove", language).replace("%1", zone + " 4")
                   and shown(o)), None)
    if remove is None:
        fault("event", page, "no remove button on tab 4")
        return
    grab(rig, remove)
    since = len(rig.events)
    opened = press(rig, "space", lambda: [e for e in rig.focused_since(since) if e[2] == "dialog"])
    first = rig.drive({"cmd": "text", "id": "first"}).get("text", "")
    question = rig.drive({"cmd": "text", "id": "question"}).get("text", "")
    if not opened or not first or opened[-1][1] != first + " " + question:
        fault("event", page, "the confirmation is said as %s, not '%s %s'"
              % (opened[-1][1] if opened else "nothing", first, question))
    press(rig, "Escape", lambda: not rig.drive({"cmd": "page"}).get("alert")
          and not rig.drive({"cmd": "text", "id": "first"}).get("ok"))


class Orca:
    """Orca itself, headless, with its debug log as what it would say. None where Orca is not
    installed or does not start here (the scenario is then left out, with a note). Orca writes
    its log through a buffer that a file fills only now and then; on a terminal it writes each
    line as it goes, so the log goes to a pseudo-terminal that the test reads as Orca speaks."""

    @staticmethod
    def start(rig):
        if not shutil.which("orca"):
            print("NOTE: Orca is not installed: its scenario is left out")
            return None
        # A second try: Orca first ends any other Orca of this user, which can take its time.
        for _ in range(2):
            orca = Orca(rig)
            if orca.said_since(0, lambda x: x == "Screen reader on.", 30):
                return orca
            orca.stop()
        print("NOTE: Orca did not start here: its scenario is left out")
        return None

    def __init__(self, rig):
        self.rig = rig
        self.lines = []
        self.copy = open(os.environ["VIGIL_ORCA_LOG"], "w") if os.environ.get("VIGIL_ORCA_LOG") else None
        # The test holds the terminal's other end open too: until Orca opens it, a read of an
        # unheld terminal fails.
        self.master, self.slave = os.openpty()
        tty.setraw(self.slave)
        self.proc = subprocess.Popen(["orca", "--replace", "--debug-file=" + os.ttyname(self.slave)],
                                     env=dict(os.environ, HOME=rig.work),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        rest = b""
        while True:
            try:
                data = os.read(self.master, 65536)
            except OSError:
                return  # Orca has closed its end
            if not data:
                return
            if self.copy:
                self.copy.write(data.decode("utf-8", "replace"))
            rest += data
            *whole, rest = rest.split(b"\n")
            for l in whole:
                l = l.decode("utf-8", "replace")
                if "SPEECH OUTPUT: '" in l:
                    self.lines.append(l.split("SPEECH OUTPUT: ", 1)[1].split("'")[1])

    def spoken(self):
        return list(self.lines)

    def said_since(self, since, cond, seconds=20):
        """Waits until Orca has said, after its `since`th utterance, something that meets cond."""
        return self.rig.until(lambda: [x for x in self.lines[since:] if cond(x)], seconds, 0.05)

    def stop(self):
        self.proc.terminate()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
        os.close(self.slave)
        self.reader.join(5)
        os.close(self.master)
        if self.copy:
            self.copy.close()


def from_the_keyboard(rig, orca):
    """Signed in, on the main menu, with the keyboard: arming is told to the listener (the focus
    moves to the state) and spoken by Orca, then the event list opened with Space: the keyboard
    is on the screen after the wait, Orca says the first event as the focus reaches it, and
    Escape goes back at once."""
    def reach(o):
        # The focus on o, once Orca has said it too: a key pressed before Orca has caught up is
        # said against where Orca last was.
        spoke = len(orca.spoken()) if orca else 0
        grab(rig, o)
        if orca and not orca.said_since(spoke, lambda x: o.name in x, 10):
            fault("event", "orca", "'%s' reached is not spoken (Orca said %s)"
                  % (o.name, orca.spoken()[spoke:]))

    if orca and not orca.said_since(0, lambda x: x.startswith("Disarmed"), 10):
        fault("event", "orca", "the main menu's state is not spoken (Orca said %s)"
              % orca.spoken()[-6:])
    arm = next((o for o in rig.nodes() if o.name == "Armed" and o.getRoleName() in CONTROLS), None)
    if arm is None:
        fault("event", "mainMenu", "no Arm control")
        return
    reach(arm)
    since = len(rig.events)
    spoke = len(orca.spoken()) if orca else 0
    key(rig, "space")
    rig.until(lambda: '"_myArm":3' in json.dumps(rig.drive({"cmd": "state"})), 20, 0.05)
    rig.idle()
    told = lambda: [e for e in rig.focused_since(since)
                    if e[1] == "Armed" and e[2] in ("label", "alert", "heading")]
    if not rig.until(told, 10):
        fault("event", "mainMenu", "arming is not told to the focus (%s)" % rig.events[since:][-6:])
    focus = rig.focused_since(since)
    if any(e[2] == "dialog" for e in focus):
        fault("event", "busy", "the busy indicator is said as a dialog")
    waits = [e for e in focus if e[1].startswith("Please wait")]
    if len(waits) > 1:
        fault("event", "busy", "'Please wait' said %d times for one wait" % len(waits))
    # Orca says the state itself ("Armed label."), not the control pressed.
    if orca and not orca.said_since(spoke, lambda x: re.match(r"Armed\b", x) and "button" not in x, 20):
        fault("event", "orca", "arming is not spoken (Orca said %s)" % orca.spoken()[spoke:])

    # The event list, opened from the keyboard: after the wait the keyboard is on the screen (its
    # title), not on the hidden busy layer, and Escape goes back at once.
    for attempt in (1, 2):
        events_tab = next((o for o in rig.nodes() if o.getRoleName() == "push button"
                           and o.name == tr("event_title", 1)), None)
        if events_tab is None:
            fault("event", "mainMenu", "no Events tab")
            return
        reach(events_tab)
        since = len(rig.events)
        key(rig, "space")
        rig.wait_page("eventList")
        rig.idle()
        back = lambda: rig.focused_since(since) and rig.focused_since(since)[-1][2] == "heading"
        if not rig.until(back, 10):
            fault("event", "eventList", "after the wait the focus is not on the screen (%s)"
                  % rig.focused_since(since)[-3:])
        if attempt == 2:
            break
        since = len(rig.events)
        if not press(rig, "Escape", lambda: rig.drive({"cmd": "page"}).get("page") == "mainMenu", 5):
            fault("event", "eventList", "Escape does not go back")
            return
        rig.wait_page("mainMenu")
        rig.idle()
    # Orca says the first event as the focus reaches it: one list item named by when and what.
    row = rig.until(lambda: next((o for o in rig.nodes() if o.getRoleName() == "list item"), None), 10)
    if row is None:
        fault("event", "eventList", "no event in the tree")
    elif orca:
        spoke = len(orca.spoken())
        what = row.name.split(", ", 1)[-1]
        grab(rig, row)
        if not orca.said_since(spoke, lambda x: what in x, 20):
            fault("event", "orca", "the first event is not spoken (Orca said %s)"
                  % orca.spoken()[spoke:])
        print("Orca said: " + " / ".join(orca.spoken()[-12:]))
    rig.tap("back")
    rig.wait_page("mainMenu")
    rig.idle()
    rig.tap("disarm")
    rig.until(lambda: '"_myArm":1' in json.dumps(rig.drive({"cmd": "state"})), 20, 0.05)
    rig.idle()


def scenario(name, run, *args):
    """One part of the run, timed; a part that breaks is a fault, and the rest still runs."""
    start = time.monotonic()
    try:
        run(*args)
    except Exception as e:  # noqa: BLE001  (listed with the faults, not lost)
        fault("event", name, "broke off: %r" % e)
    print("%s: %.0f s" % (name, time.monotonic() - start), flush=True)


def main():
    en_de = english_to_german()
    rounds = [1] if ONLY == ["orca"] else [1, 2]
    for language in rounds:
        start = time.monotonic()
        rig = Rig(VIGIL, SIM)
        try:
            rig.listen("focus:", "object:state-changed:focused", "object:property-change:accessible-name",
                       "object:property-change:accessible-value", "object:state-changed:checked")
            focus_window(rig)
            print("app started: %.0f s" % (time.monotonic() - start), flush=True)
            if language == 1:
                # English: the events, Orca, and the names and texts of every screen.
                orca = Orca.start(rig) if not ONLY or ONLY == ["orca"] else None
                try:
                    sign_in(rig, language)
                    if not ONLY or ONLY == ["orca"]:
                        scenario("from the keyboard", from_the_keyboard, rig, orca)
                finally:
                    if orca:
                        orca.stop()
                if ONLY == ["orca"]:
                    break
                if not ONLY:
                    scenario("events", events, rig)
                installer(rig)
                scenario("en: every screen", walk, rig, language, en_de, False)
            else:
                # German: everything the language changes, and all that it does not.
                sign_in(rig, language)
                installer(rig)
                scenario("de: every screen", walk, rig, language, en_de, True)
                if not ONLY or "setting_page_1_zone_1" in ONLY:
                    scenario("zone tabs", zone_tabs, rig, language)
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

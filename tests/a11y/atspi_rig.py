"""The real app on the desktop's accessibility bus: vigil-sim, `vigil --drive` in a real window,
the AT-SPI client reading its tree and hearing its events. Runs inside dbus-run-session and an X
server (see run-atspi)."""
import json
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77


def skip(why):
    print("SKIP: " + why, flush=True)
    sys.exit(SKIP)


try:
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import GLib
    import pyatspi
except Exception as e:  # the client is not installed: nothing to test with
    skip("the AT-SPI client (python3-pyatspi) is missing: %s" % e)


def pump(seconds=0.0):
    """Runs the client's main loop: calls answer and events arrive only while it turns."""
    ctx = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while True:
        while ctx.pending():
            ctx.iteration(False)
        if time.monotonic() >= end:
            return
        time.sleep(0.01)


_bus = []  # the accessibility bus, one for every rig of the run


def stop_bus():
    for p in _bus:
        if p.poll() is None:
            p.terminate()
            p.wait(10)
    _bus.clear()


class Rig:
    def __init__(self, vigil, sim):
        self.work = tempfile.mkdtemp(prefix="vigil-atspi-")
        self.procs = []
        self.events = []
        self._start_bus()
        self._start_sim(sim)
        self._start_app(vigil)

    # -- the bus -------------------------------------------------------------------------------
    def _start_bus(self):
        if _bus:
            return
        launcher = next((p for p in ("/usr/libexec/at-spi-bus-launcher",
                                     "/usr/lib/at-spi2-core/at-spi-bus-launcher")
                         if os.path.exists(p)), None)
        if not launcher:
            skip("at-spi-bus-launcher (at-spi2-core) is not installed")
        if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
            skip("no D-Bus session (run inside dbus-run-session)")
        _bus.append(subprocess.Popen([launcher, "--launch-immediately"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline:
            try:
                pyatspi.Registry.getDesktop(0).childCount
                return
            except Exception:
                time.sleep(0.2)
        skip("the AT-SPI bus did not start")

    def listen(self, *kinds):
        def heard(e):
            try:
                self.events.append((e.type, e.source.name, e.source.getRoleName(), e.detail1,
                                    str(e.any_data) if e.any_data is not None else "",
                                    getattr(e.source, "path", None)))
            except Exception:
                pass
        self._listener = heard
        pyatspi.Registry.registerEventListener(heard, *kinds)

    # -- the simulator and the app -------------------------------------------------------------
    def _start_sim(self, sim):
        os.makedirs(self.work + "/sim")
        self.sim = subprocess.Popen([sim, "--relay-port", "0", "--api-port", "0", "--web-port", "0",
                                     "--data", self.work + "/sim", "--minimal-password-cost"], stdout=subprocess.PIPE,
                                    stderr=open(self.work + "/sim.err", "w"), text=True)
        self.procs.append(self.sim)
        line = self.sim.stdout.readline()
        if not line.startswith("ready "):
            raise RuntimeError("vigil-sim gave no ready line: " + line)
        self.ready = dict(kv.split("=", 1) for kv in line.split()[1:])

    def _start_app(self, vigil):
        env = dict(os.environ)
        env.pop("QT_QPA_PLATFORM", None)  # a real window: offscreen has no accessibility bridge
        env.update(QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
                   QT_ACCESSIBILITY="1",
                   ASAN_OPTIONS=env.get("ASAN_OPTIONS", "") + ":detect_leaks=0",
                   HOME=self.work)
        os.makedirs(self.work + "/app")
        self.app_err = open(self.work + "/app.err", "w")
        self.app = subprocess.Popen([vigil, "--drive", "--relay", self.ready["relay"], "--api",
                                     self.ready["api"], "--web", self.ready["web"], "--data",
                                     self.work + "/app"], stdin=subprocess.PIPE,
                                    stdout=subprocess.PIPE, stderr=self.app_err, text=True,
                                    bufsize=1, env=env)
        self.procs.append(self.app)
        a = self.drive({"cmd": "wait", "page": "firstLanguage", "ms": 60000}, 70)
        if not a.get("ok"):
            raise RuntimeError("the app never showed its first screen: %s" % a)
        deadline = time.monotonic() + 30
        self.root = None
        while time.monotonic() < deadline and self.root is None:
            pump(0.2)
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                a = desktop.getChildAtIndex(i)
                try:
                    if a is not None and a.get_process_id() == self.app.pid:
                        self.root = a
                except Exception:
                    pass
        if self.root is None:
            raise RuntimeError("the app never came onto the accessibility bus")

    def close(self):
        try:
            self.drive({"cmd": "quit"}, timeout=10)
        except Exception:
            pass
        for p in reversed(self.procs):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(10)
                except subprocess.TimeoutExpired:
                    p.kill()
        shutil.rmtree(self.work, ignore_errors=True)

    # -- the automation door -------------------------------------------------------------------
    def drive(self, command, timeout=60):
        self.app.stdin.write(json.dumps(command) + "\n")
        self.app.stdin.flush()
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            # The client's loop turns while the app works, so its events are not lost.
            r, _, _ = select.select([self.app.stdout], [], [], 0.02)
            if r:
                line = self.app.stdout.readline()
                if not line:
                    raise RuntimeError("the app ended: " + open(self.work + "/app.err").read()[-2000:])
                return json.loads(line)
            pump()
        raise RuntimeError("no answer to %s" % command)

    def ok(self, command, timeout=60):
        a = self.drive(command, timeout)
        if not a.get("ok"):
            raise RuntimeError("%s -> %s" % (command, a))
        return a

    def until(self, cond, seconds=20, step=0.02):
        deadline = time.monotonic() + seconds
        while True:
            v = cond()
            if v or time.monotonic() >= deadline:
                return v or None
            pump(step)

    def wait_page(self, page, seconds=30):
        a = self.drive({"cmd": "wait", "page": page, "ms": int(seconds * 1000)}, seconds + 10)
        if not a.get("ok"):
            raise RuntimeError("never reached %s: %s" % (page, a))
        self.in_tree()

    def in_tree(self, seconds=5):
        """The client's tree has followed the screen in view: its title is the heading (screens
        without a title get a short turn of the loop)."""
        title = self.drive({"cmd": "text", "id": "title"})
        if not title.get("ok") or not title.get("text"):
            pump(0.2)
            return True

        return self.until(lambda: self.find(lambda o: o.getRoleName() == "heading"
                                            and o.name == title["text"]), seconds, 0.05)

    def find(self, pred):
        """The first shown object that meets pred, without reading the rest of the tree."""
        def walk(o, depth):
            if o is None or depth > 60:
                return None
            try:
                if not o.getState().contains(pyatspi.STATE_SHOWING):
                    return None
                if pred(o):
                    return o
                for i in range(o.childCount):
                    hit = walk(o.getChildAtIndex(i), depth + 1)
                    if hit is not None:
                        return hit
            except Exception:
                return None
            return None
        return walk(self.window(), 0)

    def focused_since(self, since):
        """What took the focus from event `since` on, in order."""
        return [e for e in self.events[since:]
                if e[0].startswith("object:state-changed:focused") and e[3] == 1]

    def idle(self, seconds=20):
        return self.until(lambda: not self.drive({"cmd": "page"}).get("busy"), seconds, 0.05)

    def tap(self, id_, tries=50):
        for _ in range(tries):
            a = self.drive({"cmd": "tap", "id": id_})
            if a.get("ok"):
                return a
            if "no item" not in a.get("error", "") and "not visible" not in a.get("error", ""):
                raise RuntimeError("tap %s -> %s" % (id_, a))
            pump(0.1)
        raise RuntimeError("tap %s: never there" % id_)

    def type_in(self, id_, text):
        self.until(lambda: self.drive({"cmd": "text", "id": id_}).get("ok"))
        return self.ok({"cmd": "type", "id": id_, "text": text})

    def settle(self, seconds=0.3):
        """A turn of the client's loop for what has no event to wait on."""
        pump(seconds)

    # -- the tree ------------------------------------------------------------------------------
    def window(self):
        for i in range(self.root.childCount):
            w = self.root.getChildAtIndex(i)
            if w is not None:
                return w
        return None

    def nodes(self, showing_only=True):
        out = []

        def walk(o, depth):
            if o is None or depth > 60:
                return
            try:
                states = o.getState()
            except Exception:
                return
            if showing_only and not states.contains(pyatspi.STATE_SHOWING):
                return
            out.append(o)
            for i in range(o.childCount):
                walk(o.getChildAtIndex(i), depth + 1)

        walk(self.window(), 0)
        return out

    def focused(self):
        for o in self.nodes():
            if o.getState().contains(pyatspi.STATE_FOCUSED):
                return o
        return None


def describe(o):
    """One object as a listener meets it: role, name, states, actions, value, text."""
    d = {"role": o.getRoleName(), "name": o.name or "", "description": o.description or ""}
    st = o.getState()
    d["states"] = sorted(pyatspi.stateToString(s) for s in st.getStates())
    try:
        act = o.queryAction()
        d["actions"] = [act.getName(i) for i in range(act.nActions)]
    except NotImplementedError:
        d["actions"] = []
    try:
        v = o.queryValue()
        d["value"] = (v.currentValue, v.minimumValue, v.maximumValue, v.minimumIncrement)
    except NotImplementedError:
        pass
    try:
        t = o.queryText()
        d["text"] = t.getText(0, -1)
    except NotImplementedError:
        pass
    return d

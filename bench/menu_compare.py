#!/usr/bin/env python3
"""Peak memory at the main menu, signed in with the simulator, against a bare window.

The app starts offscreen with a fresh data folder against vigil-sim (started once, as its own
program) and is taken by its automation door through the first screens: the language, then the
sign-in screen (its VmHWM read there, once the screen has drawn), then the main menu, until the
link is up, the push channel open and the first answers drawn (the state known, nothing waited
for, the busy indicator gone), and a settle after that. The bare window of startup_compare.py
runs in turn with each run, app, bare, app, bare, ..., so that both meet the same machine.

VIGIL_BENCH_MENU_DETAIL=1 prints on standard error, for the first run, what each mapping of the
app holds resident at the sign-in screen and at the main menu, the mappings that grew by 64 KiB
or more, largest first: where the memory between the two screens goes.

Prints "key value" lines; usage: menu_compare.py APP BARE SIM [runs]
"""
import contextlib, json, os, re, select, statistics, subprocess, sys, tempfile, time

SETTLE_S = 1.0


def env():
    e = dict(os.environ)
    e.setdefault("QT_QPA_PLATFORM", "offscreen")
    e.setdefault("QT_QUICK_BACKEND", "software")
    e["XDG_RUNTIME_DIR"] = tempfile.mkdtemp()
    return e


def status_kib(pid, field):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def resident_by_mapping(pid):
    """Resident KiB by mapping name ("[anon]" for the unnamed ones)."""
    kib, name = {}, "[anon]"
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            first = line.split(" ", 1)[0]
            if first.endswith(":"):
                if first == "Rss:":
                    kib[name] = kib.get(name, 0) + int(line.split()[1])
                continue
            parts = line.split(None, 5)
            name = parts[5].strip() if len(parts) > 5 else "[anon]"
    return kib


class Driven:
    """The app under its automation door: one JSON line in, one JSON line out."""

    def __init__(self, argv):
        self.p = subprocess.Popen(argv, env=env(), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, bufsize=0)

    def ask(self, command, timeout=60):
        self.p.stdin.write((json.dumps(command) + "\n").encode())
        ready, _, _ = select.select([self.p.stdout], [], [], timeout)
        if not ready:
            raise RuntimeError(f"no answer to {command}")
        return json.loads(self.p.stdout.readline())

    def must(self, command, timeout=60):
        answer = self.ask(command, timeout)
        if not answer.get("ok"):
            raise RuntimeError(f"{command} -> {answer}")
        return answer

    def touch(self, command):
        # A view still being built gets a moment to show the item.
        for _ in range(100):
            answer = self.ask(command)
            if answer.get("ok"):
                return answer
            if not str(answer.get("error", "")).startswith("no item"):
                break
            time.sleep(0.05)
        raise RuntimeError(f"{command} -> {answer}")

    def until(self, command, cond, seconds=30):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            answer = self.must(command)
            if cond(answer):
                return answer
            time.sleep(0.05)
        raise RuntimeError(f"waited in vain after {command}")

    def quit(self):
        try:
            self.ask({"cmd": "quit"}, 10)
        except (RuntimeError, OSError):
            pass
        self.p.stdin.close()
        try:
            self.p.wait(30)
        except subprocess.TimeoutExpired:
            self.p.kill()
            self.p.wait()


def app_to_menu(app, at, detail, wrapper=()):
    """The app from its spawn to the main menu; wrapper: a command the app runs under."""
    with tempfile.TemporaryDirectory() as data:
        d = Driven([*wrapper, app, "--drive", "--data", data, "--relay", at["relay"], "--api", at["api"],
                    "--web", at["web"]])
        try:
            d.must({"cmd": "wait", "page": "firstLanguage", "ms": 30000})
            d.touch({"cmd": "tap", "id": "ok"})
            d.must({"cmd": "wait", "page": "sign_login", "ms": 30000})
            d.must({"cmd": "frame"})
            time.sleep(SETTLE_S)
            at_sign_in = status_kib(d.p.pid, "VmHWM")
            mapped_sign_in = resident_by_mapping(d.p.pid) if detail else {}
            d.touch({"cmd": "type", "id": "email", "text": "demo@vigil.test"})
            d.touch({"cmd": "type", "id": "password", "text": "demo1234"})
            d.touch({"cmd": "tap", "id": "signIn"})
            d.must({"cmd": "wait", "page": "mainMenu", "ms": 30000})
            # The first answers: the panel's state drawn, no question waiting, nothing spinning.
            d.until({"cmd": "state"}, lambda a: a["state"]["_myArm"] != 0 and
                    a["state"]["mainMenuWaiting"] == 0 and a["state"]["_pushGOT"] != 0)
            d.until({"cmd": "page"}, lambda a: not a["busy"])
            d.must({"cmd": "frame"})
            time.sleep(SETTLE_S)
            at_menu = status_kib(d.p.pid, "VmHWM")
            if detail:
                mapped = resident_by_mapping(d.p.pid)
                grew = sorted(((mapped.get(k, 0) - mapped_sign_in.get(k, 0), k)
                               for k in set(mapped) | set(mapped_sign_in)), reverse=True)
                print(f"menu detail: VmHWM sign-in {at_sign_in} KiB, main menu {at_menu} KiB; "
                      f"resident now {sum(mapped.values())} KiB, at sign-in "
                      f"{sum(mapped_sign_in.values())} KiB", file=sys.stderr)
                for kib, name in grew:
                    if abs(kib) >= 64:
                        print(f"menu detail: {kib:+6d} KiB {name}", file=sys.stderr)
        finally:
            d.quit()
        return at_sign_in, at_menu


def bare_once(bare):
    d = Driven([bare])
    try:
        d.must({"cmd": "frame"})
        time.sleep(SETTLE_S)
        return status_kib(d.p.pid, "VmHWM")
    finally:
        d.quit()


@contextlib.contextmanager
def simulator_running(simulator):
    """vigil-sim on free loopback ports; yields its addresses (relay, api, web)."""
    with tempfile.TemporaryDirectory() as simdata:
        sim = subprocess.Popen([simulator, "--data", simdata, "--relay-port", "0", "--api-port",
                                "0", "--web-port", "0"], stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        try:
            ready = sim.stdout.readline()
            at = dict(re.findall(r"(\w+)=(\S+)", ready))
            if not {"relay", "api", "web"} <= at.keys():
                raise RuntimeError("vigil-sim gave no ready line: " + ready)
            yield at
        finally:
            sim.terminate()
            sim.wait(30)


def main():
    app, bare, simulator = sys.argv[1], sys.argv[2], sys.argv[3]
    runs = max(3, int(sys.argv[4]) if len(sys.argv) > 4 else 5)
    detail = bool(os.environ.get("VIGIL_BENCH_MENU_DETAIL"))
    sign_in, menu, bares = [], [], []
    with simulator_running(simulator) as at:
        for i in range(runs):
            s, m = app_to_menu(app, at, detail and i == 0)
            sign_in.append(s)
            menu.append(m)
            bares.append(bare_once(bare))
    mib = lambda v: statistics.median(v) / 1024
    print(f"menu_runs {runs}")
    print(f"menu_bare_hwm_mib {mib(bares):.2f}")
    print(f"menu_signin_hwm_mib {mib(sign_in):.2f}")
    print(f"menu_hwm_mib {mib(menu):.2f}")
    print(f"menu_hwm_max_mib {max(menu) / 1024:.2f}")


if __name__ == "__main__":
    main()

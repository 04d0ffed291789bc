#!/usr/bin/env python3
"""Start-up of the app against a bare window, in interleaved pairs.

Both programs start offscreen with a fresh data folder and are asked on standard input for a frame
({"cmd":"frame"}: one line on standard output once a frame is swapped). Wall time runs from the
spawn to that line; then, after a short settle, the peak memory is VmHWM from /proc/PID/status of
the living process; then it is told to quit. The pairs run app, bare, app, bare, ... so that the
machine's load falls on both alike. Instructions come from one callgrind run of each to its exit
right after the first frame. Prints "key value" lines; usage: startup_compare.py APP BARE [pairs]
"""
import os, select, statistics, subprocess, sys, tempfile, time

SETTLE_S = 0.3


def env():
    e = dict(os.environ)
    e.update(QT_QPA_PLATFORM="offscreen", QT_QUICK_BACKEND="software",
             XDG_RUNTIME_DIR=tempfile.mkdtemp())
    return e


def command(program, data):
    if os.path.basename(program) == "vigil":
        # An address where nothing listens: the first screen must not wait for the network.
        return [program, "--drive", "--data", data, "--relay", "127.0.0.1:9",
                "--api", "http://127.0.0.1:9", "--web", "http://127.0.0.1:9"]
    return [program]


def vmhwm_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def readline(p, timeout):
    ready, _, _ = select.select([p.stdout], [], [], timeout)
    if not ready:
        raise RuntimeError("no answer from " + p.args[0])
    return p.stdout.readline()


def once(program):
    with tempfile.TemporaryDirectory() as data:
        start = time.perf_counter()
        p = subprocess.Popen(command(program, data), env=env(), stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, bufsize=0)
        p.stdin.write(b'{"cmd":"frame"}\n')
        readline(p, 60)
        elapsed = time.perf_counter() - start
        time.sleep(SETTLE_S)  # what the app does right after its first frame counts too
        hwm = vmhwm_kib(p.pid)
        p.stdin.write(b'{"cmd":"quit"}\n')
        p.stdin.close()
        p.wait(60)
        return elapsed, hwm


def instructions(program):
    with tempfile.TemporaryDirectory() as data:
        out = os.path.join(data, "cg.out")
        subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out]
                       + command(program, data), env=env(),
                       input=b'{"cmd":"frame"}\n{"cmd":"quit"}\n',
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=900)
        for line in open(out):
            if line.startswith("summary:") or line.startswith("totals:"):
                return int(line.split()[1])
    return 0


def main():
    app, bare = sys.argv[1], sys.argv[2]
    pairs = max(9, int(sys.argv[3]) if len(sys.argv) > 3 else 11)
    once(app), once(bare)  # warm the file cache: "cold" is a fresh process, not a cold disk
    a, b = [], []
    for _ in range(pairs):
        a.append(once(app))
        b.append(once(bare))
    ratios = [x[0] / y[0] for x, y in zip(a, b)]

    def spread(key, values, scale):
        v = sorted(values)
        print(f"{key}_min {v[0] * scale:.2f}")
        print(f"{key}_median {statistics.median(v) * scale:.2f}")
        print(f"{key}_max {v[-1] * scale:.2f}")

    print(f"pairs {pairs}")
    spread("app_ms", [x[0] for x in a], 1000)
    spread("bare_ms", [x[0] for x in b], 1000)
    spread("ratio", ratios, 1)
    spread("app_hwm_mib", [x[1] for x in a], 1 / 1024)
    spread("bare_hwm_mib", [x[1] for x in b], 1 / 1024)
    sys.stdout.flush()
    ia, ib = instructions(app), instructions(bare)
    print(f"app_instructions {ia}")
    print(f"bare_instructions {ib}")


if __name__ == "__main__":
    main()

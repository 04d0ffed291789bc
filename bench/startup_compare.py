#!/usr/bin/env python3
"""Start-up of the app against a bare window, measured side by side in one run.

Each program starts offscreen with a fresh data folder, draws its first frame and leaves (the app
through its automation door: one command that answers after the first drawn frame, then quit). Wall
time and peak memory (the child's maximum resident set, i.e. VmHWM) are the median of several
runs; instructions come from one callgrind run each.
usage: startup_compare.py APP BARE [runs]
"""
import os, statistics, subprocess, sys, tempfile, time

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

DRIVE = b'{"cmd":"frame"}\n{"cmd":"quit"}\n'

def feed(program):
    return DRIVE if os.path.basename(program) == "vigil" else b""

def once(program):
    with tempfile.TemporaryDirectory() as data:
        start = time.perf_counter()
        p = subprocess.Popen(command(program, data), env=env(), stdin=subprocess.PIPE,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        p.stdin.write(feed(program))
        p.stdin.close()
        _, status, usage = os.wait4(p.pid, 0)
        elapsed = time.perf_counter() - start
        p.returncode = status
        return elapsed, usage.ru_maxrss  # KiB

def instructions(program):
    with tempfile.TemporaryDirectory() as data:
        out = os.path.join(data, "cg.out")
        subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out]
                       + command(program, data), env=env(), input=feed(program),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=900)
        for line in open(out):
            if line.startswith("summary:") or line.startswith("totals:"):
                return int(line.split()[1])
    return 0

def main():
    app, bare = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 7
    once(app), once(bare)  # warm the file cache: "cold" is a fresh process, not a cold disk
    a = [once(app) for _ in range(runs)]
    b = [once(bare) for _ in range(runs)]
    ta, tb = statistics.median(x[0] for x in a), statistics.median(x[0] for x in b)
    ma, mb = statistics.median(x[1] for x in a), statistics.median(x[1] for x in b)
    print(f"start-up to the first frame: vigil {ta * 1000:.0f} ms, bare window {tb * 1000:.0f} ms,"
          f" ratio {ta / tb:.2f} (aim: at most 1.6)")
    print(f"peak memory (VmHWM): vigil {ma / 1024:.1f} MiB, bare window {mb / 1024:.1f} MiB,"
          f" difference {(ma - mb) / 1024:+.1f} MiB (aim: at most +10)")
    ia, ib = instructions(app), instructions(bare)
    if ia and ib:
        print(f"start-up instructions: vigil {ia:,}, bare window {ib:,}, ratio {ia / ib:.2f}")

if __name__ == "__main__":
    main()

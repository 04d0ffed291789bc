#!/usr/bin/env python3
"""Prints the benchmark figures (the "key value" lines scripts/bench gathered) as one table, each
figure beside its aim. usage: table.py FIGURES"""
import sys

f, sim = {}, []
for line in open(sys.argv[1]):
    if line.startswith("sim "):
        sim.append(line[4:].strip())
        continue
    parts = line.split()
    if len(parts) == 2:
        try:
            f[parts[0]] = float(parts[1])
        except ValueError:
            pass

rows = []

# What the threads that may wake in the app are, by the names Qt gives them.
THREADS = {
    "thread_pooled": "Thread (pooled): Qt's pool threads, the raster painter's helpers (each ends "
                     "after 30 s idle)",
    "qqmlthread": "QQmlThread: the QML type loader",
    "qdbusconnection": "QDBusConnection: the session bus",
    "qquickpixmapreader": "QQuickPixmapReader: pictures loaded in the background",
}


def row(figure, reference, app, aim, met):
    rows.append((figure, reference, app, aim, "yes" if met else "NO"))


def have(*keys):
    return all(k in f for k in keys)


def spread(key, fmt="{:.0f}"):
    return (fmt.format(f[key + "_median"]) + " (" + fmt.format(f[key + "_min"]) + "-" +
            fmt.format(f[key + "_max"]) + ")")


if have("app_ms_median", "bare_ms_median", "ratio_median"):
    row(f"spawn -> first frame, wall, median (min-max) of {f['pairs']:.0f} pairs",
        spread("bare_ms") + " ms", spread("app_ms") + " ms",
        "ratio <= 1.5", f["ratio_median"] <= 1.5)
    row("  ratio of each pair, median (min-max)", "", spread("ratio", "{:.2f}") + "x", "<= 1.5x",
        f["ratio_median"] <= 1.5)
if have("app_instructions", "bare_instructions") and f["bare_instructions"]:
    r = f["app_instructions"] / f["bare_instructions"]
    row("instructions to first frame (callgrind)", f"{f['bare_instructions'] / 1e6:.1f} M",
        f"{f['app_instructions'] / 1e6:.1f} M ({r:.2f}x)", "<= 1.8x", r <= 1.8)
if have("app_hwm_mib_median", "bare_hwm_mib_median"):
    d = f["app_hwm_mib_median"] - f["bare_hwm_mib_median"]
    row("peak memory (VmHWM) at the first screen, median", f"{f['bare_hwm_mib_median']:.1f} MiB",
        f"{f['app_hwm_mib_median']:.1f} MiB ({d:+.1f})", "<= +10 MiB", d <= 10)
if have("menu_hwm_mib", "menu_signin_hwm_mib", "menu_bare_hwm_mib"):
    b = f["menu_bare_hwm_mib"]
    d = f["menu_hwm_mib"] - b
    row(f"peak memory at the main menu, signed in with the simulator (link, push channel, first "
        f"answers), median of {f['menu_runs']:.0f}", f"{b:.1f} MiB",
        f"{f['menu_hwm_mib']:.1f} MiB ({d:+.1f})", "<= +10 MiB", d <= 10)
    row("  the sign-in screen in the same runs", "",
        f"{f['menu_signin_hwm_mib']:.1f} MiB ({f['menu_signin_hwm_mib'] - b:+.1f})", "-", True)
if have("hwm_menu_mib", "hwm_tour_mib", "hwm_tour2_mib"):
    d1 = f["hwm_tour_mib"] - f["hwm_menu_mib"]
    d2 = f["hwm_tour2_mib"] - f["hwm_tour_mib"]
    row("peak memory after visiting every screen", f"main menu {f['hwm_menu_mib']:.1f} MiB",
        f"{d1:+.1f} MiB over the main menu", "<= +3 MiB", d1 <= 3)
    row("  a second tour", "", f"{d2:+.1f} MiB over the first", "nothing (<= +0.5 MiB)",
        d2 <= 0.5)
if have("tap_p50_ms", "trip_p50_ms"):
    row(f"tap -> new state drawn, p50 / p99 ({f['tap_count']:.0f} taps, {f['tap_lost']:.0f} lost)",
        f"sim round trip {f['trip_p50_ms']:.1f} / {f['trip_p99_ms']:.1f} ms",
        f"{f['tap_p50_ms']:.1f} / {f['tap_p99_ms']:.1f} ms",
        "p50 <= trip + 4, p99 <= trip + 8",
        f["tap_p50_ms"] <= f["trip_p50_ms"] + 4 and f["tap_p99_ms"] <= f["trip_p99_ms"] + 8
        and f["tap_lost"] == 0)
if have("tap_heard_p50_ms"):
    row("  tap -> the report reaches a second connection of the user", "",
        f"{f['tap_heard_p50_ms']:.1f} / {f['tap_heard_p99_ms']:.1f} ms", "-", True)
if have("tap_state_p50_ms", "trip_p50_ms"):
    row("  tap -> state changed (before it is drawn), p50 / p99", "",
        f"{f['tap_state_p50_ms']:.1f} / {f['tap_state_p99_ms']:.1f} ms", "-", True)
if have("idle_s", "idle_frames_per_min", "idle_wakeups_per_min"):
    secs = f"{f['idle_s']:.0f} s"
    row(f"main menu idle {secs}: frames a minute", "", f"{f['idle_frames_per_min']:.1f}",
        "what the items below need", True)
    row(f"main menu idle {secs}: wake-ups a minute (voluntary context switches, all threads)", "",
        f"{f['idle_wakeups_per_min']:.1f}", "-", True)
    row("  of the main thread, by what woke it (below)", "",
        f"{f['idle_main_wakeups_per_min']:.1f}", "-", True)
    names = {"relay_ping": "the relay link: its ping (5E00) and the app's answer",
             "login_check": "the /checklogin exchange the ping brings",
             "push_ping": "the push channel's ping",
             "last_heard": "\"Last heard\" moving on",
             "other": "anything else (VIGIL_BENCH_IDLE_DETAIL=1 names it)"}
    for key, name in names.items():
        k = "idle_item_" + key
        if k + "_wakeups" in f:
            row(f"    {name}: times / wake-ups / frames a minute", "",
                f"{f[k + '_times']:.1f} / {f[k + '_wakeups']:.1f} / {f[k + '_frames']:.1f}", "-",
                True)
    # The other threads, by their names (a pool's threads share one).
    threads = sorted(k[len("idle_thread_"):-len("_wakeups")] for k in f
                     if k.startswith("idle_thread_") and k.endswith("_wakeups") and k != "idle_thread_ended_wakeups")
    ended = {k[len("idle_thread_ended_"):-len("_count")]: f[k] for k in f
             if k.startswith("idle_thread_ended_") and k.endswith("_count")}
    if threads or ended:
        total = sum(f["idle_thread_" + t + "_wakeups"] for t in threads) + f.get("idle_thread_ended_wakeups", 0)
        row("  of the other threads, by name: wake-ups a minute (threads of that name)", "",
            f"{total:.1f}", "-", True)
    for t in threads:
        row(f"    {THREADS.get(t, t)}", "",
            f"{f['idle_thread_' + t + '_wakeups']:.1f} ({f['idle_thread_' + t + '_count']:.0f})",
            "-", True)
    if ended:
        names = ", ".join(f"{n:.0f} {THREADS.get(t, t)}" for t, n in sorted(ended.items()))
        row(f"    threads that ended meanwhile: {names}", "",
            f"{f.get('idle_thread_ended_wakeups', 0):.1f} ({sum(ended.values()):.0f})", "-", True)
    if have("idle_preempted_per_min"):
        row("  preempted a minute by the machine meanwhile (its load, not ours)", "",
            f"{f['idle_preempted_per_min']:.1f}", "-", True)
if have("list_rows", "list_fps", "list_worst_frame_ms", "list_hwm_end_mib"):
    row(f"event list of {f['list_rows']:.0f} notes flicked to its end: frames a second / worst frame",
        "", f"{f['list_fps']:.0f} / {f['list_worst_frame_ms']:.1f} ms", "-", True)
    row("  peak memory at its end", f"before the list {f['list_hwm_before_mib']:.1f} MiB",
        f"{f['list_hwm_end_mib']:.1f} MiB "
        f"({f['list_hwm_end_mib'] - f['list_hwm_before_mib']:+.1f})", "-", True)
if "decode_instr" in f:
    row("decode of one relay line (callgrind)", "", f"{f['decode_instr']:.0f} instr", "-", True)
if "poll_instr" in f:
    row("frame poll pair: one line handed on + one idle poll", "", f"{f['poll_instr']:.0f} instr",
        "-", True)
if "picker_instr" in f:
    row("picker wheel physics a frame (callgrind)", "", f"{f['picker_instr']:.0f} instr",
        "< 2,000", f["picker_instr"] < 2000)

head = ("figure", "reference", "app", "aim", "met")
w = [max(len(r[i]) for r in rows + [head]) for i in range(5)]
line = lambda r: "| " + " | ".join(c.ljust(w[i]) for i, c in enumerate(r)) + " |"
print(line(head))
print("|" + "|".join("-" * (x + 2) for x in w) + "|")
for r in rows:
    print(line(r))
for s in sim:
    print("simulator: " + s)

#!/usr/bin/env python3
"""Writes the program's start-up order: the symbols the linker lays out first (app/startup.order).

The app runs under callgrind from its spawn to the main menu, signed in with the simulator, the
way the memory benchmark takes it. Every function of the program that ran is listed, then the
compiled QML of the views on that way (the host, the first screens, the main menu and the kit's
views they use) and the text table. Laid out together, they take a few pages of the program; the
code and data of the other screens stay on disk until a visit needs them. A stale line only
matches nothing: run this again (scripts/startup-order) when the start's code has moved on.

usage: startup_order.py APP SIM QML_ROOT OUT
"""
import glob, os, re, subprocess, sys, tempfile

import menu_compare

# Where the way to the main menu starts: the window's host and the screens it shows first.
FIRST_VIEWS = ("Main", "firstLanguage", "sign_login", "mainMenu")


def functions_run(app, sim):
    """Mangled names of the program's functions that ran from the spawn to the main menu."""
    with tempfile.TemporaryDirectory() as out_dir:
        out = os.path.join(out_dir, "callgrind.out")
        with menu_compare.simulator_running(sim) as at:
            menu_compare.app_to_menu(app, at, False, wrapper=(
                "valgrind", "--tool=callgrind", "--demangle=no", "--callgrind-out-file=" + out))
        program = os.path.realpath(app)
        names, objects, current, ran = {}, {}, None, set()
        # Callgrind names each object and function once, "(id) name", and by "(id)" after that.
        with open(out, errors="replace") as f:
            for line in f:
                m = re.match(r"(c?ob|c?fn)=\((\d+)\)(?: (.*))?$", line.rstrip("\n"))
                if not m:
                    continue
                kind, key, name = m.groups()
                table = objects if kind.endswith("ob") else names
                if name:
                    table[key] = name
                if kind == "ob":
                    current = objects.get(key)
                elif kind == "fn" and current == program:
                    ran.add(names[key])
    # Callgrind's own names for code without a symbol ("0x...", "(below main)") are not symbols.
    return sorted(n for n in ran if not n.startswith(("0x", "(")))


def views_on_the_way(qml_root):
    """QML file names (without .qml) reached from FIRST_VIEWS through the types they use."""
    files = {os.path.basename(p)[:-4]: p
             for p in glob.glob(os.path.join(qml_root, "**", "*.qml"), recursive=True)}
    seen, todo = set(), list(FIRST_VIEWS)
    while todo:
        name = todo.pop()
        if name in seen or name not in files:
            continue
        seen.add(name)
        with open(files[name]) as f:
            source = f.read()
        # A type in use: "Name {" or "Name." (a singleton, an attached property, an enum).
        todo += [t for t in re.findall(r"\b([A-Z]\w*)\s*[{.]", source) if t in files]
    return seen


def data_on_the_way(app, views):
    out = subprocess.run(["nm", "--defined-only", app], capture_output=True, text=True,
                         check=True).stdout
    symbols = []
    for line in out.splitlines():
        parts = line.split()
        if len(parts) != 3:
            continue
        symbol = parts[2]
        view = re.search(r"_0x5f_Vigil_(?:screens_)?(\w+?)_qml7qmlDataE$", symbol)
        if (view and view.group(1) in views) or "textsTable" in symbol:
            symbols.append(symbol)
    return sorted(symbols)


def main():
    app, sim, qml_root, out = sys.argv[1:5]
    functions = functions_run(app, sim)
    data = data_on_the_way(app, views_on_the_way(qml_root))
    with open(out, "w") as f:
        f.write("\n".join(functions + data) + "\n")
    print(f"{out}: {len(functions)} functions, {len(data)} data", file=sys.stderr)


if __name__ == "__main__":
    main()

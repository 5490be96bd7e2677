#!/usr/bin/env python3
"""Replays key scripts through two builds of kestra-replay and compares them.

Each script runs in a fresh scratch directory (the sample forms, a settings
file naming a printer definition, that definition) on drive C, with the
printer port going to a file. Compared are: the output (all four pages with
their attributes, the cursor, the tones, the end state), every file left in
the scratch directory, and the printer bytes.

The scripts are the sample forms' key scripts and N random ones made from a
seed: menus, file choosing, editor keys with the drawing tools, the command
bar, saving and printing, with keys typed ahead here and there.

Usage:
  replay-compare.py --before DIR --after DIR [--count N] [--seed S] [--jobs J]
                    [--samples DIR] [--keep DIR]
DIR is a folder holding app/kestra-replay and data/ (the help file and the
printer definitions beside it, as the installed programs expect). --keep
writes every differing script there.
"""
import argparse
import hashlib
import os
import random
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ProcessPoolExecutor

MENU = ["Up", "Down", "Enter", "Escape", "M-h", "M-c", "M-f", "M-p", "PgUp", "PgDn",
        "Left", "Right", "Tab", "Home", "End", "Space"]
NAMES = ['"INVOICE"', '"ORDER"', '"NEWFORM"', '"X"', '"A:\\\\"', '"C:\\\\"', '"ZZ"',
         '"INVOICE.FM_"', '"DELIVERY"', '"TIMESHT"']
EDIT = ["Up", "Down", "Left", "Right", "Home", "End", "Tab", "BTab", "BSpace", "DC", "IC",
        "Enter", "S-Enter", "PgUp", "PgDn", "C-Home", "C-End", "C-PgUp", "C-PgDn",
        "C-Left", "C-Right", "S-Up", "S-Down", "S-Left", "S-Right", "Space", "Escape",
        "M-b", "M-n", "M-w", "M-i", "M-u", "M-d", "M-s", "M-x", "M-e", "M-c", "M-h", "M-0",
        "M-1", "M-2", "M-3", "M--", "M-=", "C-c", "C-z", "C-y", "C-r", "C-l", "C-a",
        "F1", "F2", "F3", "F5", "F9", "F10",
        "C-F1", "C-F2", "C-F3", "C-F4", "C-F5", "C-F6", "C-F7",
        "S-F1", "S-F2", "C-S-F1", "C-S-F2", "C-S-F3", "C-S-F4",
        '"a"', '"Z"', '"_"', '"*"', '"1"', '" "', '"abc de"', '"____"', '"m"', '"p"',
        '"s"', '"d"', '"e"', '"f"', '"y"', '"n"', '"1"', '"2"', '"3"', '"4"', '"5"', '"6"',
        '"7"', '"8"', '"q"', '"t"', '"l"', '"g"', '"c"', '"é"']
BAR = ['"s"', '"q"', '"p"', '"t"', '"e"', '"y"', '"n"', "Enter", "Escape", "Left", "Right",
       "Up", "Down", "M-h"] + NAMES
AHEAD = ["!Escape", "!Enter", '!"x"', "!Space"]

STARTS = [
    [],                                           # the About screen and the menu
    ["Space"],                                    # straight to the menu
    ["Space", "Enter"],                           # Fill in a Form
    ["Space", "Down", "Enter", "Enter"],          # a new 80-column master
    ["Space", "Down", "Enter", "Down", "Down", "Down", "Enter"],  # a new 136-column master
    ["Space", "Down", "Down", "Enter"],           # Edit Master Form
    ["Space", "Down", "Down", "Down", "Enter"],   # Delete a Form
    ["Space", "Down", "Down", "Enter", "Right", "Enter"],
    ["Space", "Enter", "Down", "Enter"],
]


def random_script(rng):
    keys = list(rng.choice(STARTS))
    length = rng.randint(10, 160)
    mode = "edit" if len(keys) > 2 else "menu"
    for _ in range(length):
        r = rng.random()
        if r < 0.04:
            keys.append(rng.choice(AHEAD))
        elif r < 0.12:
            keys.append(rng.choice(NAMES))
        elif mode == "menu":
            keys.append(rng.choice(MENU))
            if keys[-1] == "Enter" and rng.random() < 0.5:
                mode = "edit"
        else:
            r = rng.random()
            if r < 0.03:    # print, perhaps stopped by a key typed ahead
                keys += ["Escape", '"p"', "Enter"] + (["!Escape"] if rng.random() < 0.3 else [])
            elif r < 0.06:  # save under a name, perhaps formatted
                keys += ["Escape", '"s"', rng.choice(NAMES), "Enter", rng.choice(BAR)]
            elif r < 0.12:
                keys.append("Escape")
                for _ in range(rng.randint(1, 6)):
                    keys.append(rng.choice(BAR))
            else:
                keys.append(rng.choice(EDIT))
            if rng.random() < 0.02:
                mode = "menu"
    return " ".join(keys) + "\n"


def scratch_with(samples, data, printer):
    d = tempfile.mkdtemp(prefix="kestra-cmp-")
    forms = os.path.join(d, "forms")
    os.mkdir(forms)
    for name in sorted(os.listdir(samples)):
        p = os.path.join(samples, name)
        if os.path.isfile(p) and name != "KS.INI":
            shutil.copy(p, forms)
    if printer:
        shutil.copy(os.path.join(data, printer), forms)
        cell = printer.split(".")[0].ljust(8) + "." + printer.split(".")[1]
    else:
        cell = "PLAIN   .PRT"
    with open(os.path.join(forms, "KS.INI"), "wb") as f:
        f.write(cell.encode() + b"\r\n\x1a")
    return d


def run_one(binary_dir, script, samples, printer):
    data = os.path.join(binary_dir, "data")
    d = scratch_with(samples, data, printer)
    try:
        path = os.path.join(d, "script.keys")
        with open(path, "w", encoding="utf-8") as f:
            f.write(script)
        lpt = os.path.join(d, "lpt.bin")
        forms = os.path.join(d, "forms")
        try:
            p = subprocess.run([os.path.join(binary_dir, "app", "kestra-replay"),
                                "--drive", "C=" + forms, "--cd", "C:\\", "--lpt", lpt,
                                "--pages", "0,1,2,3", "--attrs", path],
                               capture_output=True, timeout=60, cwd=forms)
            out = (p.returncode, p.stdout, p.stderr)
        except subprocess.TimeoutExpired:
            out = ("timeout", b"", b"")
        files = {}
        for root, _, names in os.walk(forms):
            for n in names:
                full = os.path.join(root, n)
                with open(full, "rb") as f:
                    files[os.path.relpath(full, forms)] = hashlib.sha256(f.read()).hexdigest()
        printed = b""
        if os.path.exists(lpt):
            with open(lpt, "rb") as f:
                printed = f.read()
        return out, files, printed
    finally:
        shutil.rmtree(d, ignore_errors=True)


def compare(job):
    index, script, before, after, samples, printer = job
    a = run_one(before, script, samples, printer)
    b = run_one(after, script, samples, printer)
    parts = [name for name, x, y in zip(("screen", "files", "printer"), a, b) if x != y]
    return index, script, parts, a[0][0]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--before", required=True)
    ap.add_argument("--after", required=True)
    ap.add_argument("--count", type=int, default=3000)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2))
    here = os.path.dirname(os.path.abspath(__file__))
    top = os.path.dirname(os.path.dirname(here))
    ap.add_argument("--samples", default=os.path.join(top, "data", "samples"))
    ap.add_argument("--keep")
    args = ap.parse_args()

    scripts_dir = os.path.join(args.samples, "scripts")
    jobs = []
    for name in sorted(os.listdir(scripts_dir)):
        if name.endswith(".keys"):
            with open(os.path.join(scripts_dir, name), encoding="utf-8") as f:
                jobs.append((name, f.read()))
    rng = random.Random(args.seed)
    printers = [None, "EPSONFX.PRT", "EPSONLQ.PRT", "HPPCL5.PRT", "IBMPRO.PRT"]
    work = []
    for i, (name, text) in enumerate(jobs):
        work.append((name, text, args.before, args.after, args.samples, None))
    for i in range(args.count):
        work.append((f"random-{args.seed}-{i}", random_script(rng), args.before, args.after,
                     args.samples, rng.choice(printers)))

    differ = 0
    ends = {}
    with ProcessPoolExecutor(max_workers=args.jobs) as pool:
        for index, script, parts, code in pool.map(compare, work, chunksize=8):
            ends[code] = ends.get(code, 0) + 1
            if parts:
                differ += 1
                print(f"DIFFERS: {index} ({', '.join(parts)})", flush=True)
                if args.keep:
                    os.makedirs(args.keep, exist_ok=True)
                    with open(os.path.join(args.keep, index + ".keys"), "w",
                              encoding="utf-8") as f:
                        f.write(script)
    print(f"{len(work)} scripts ({len(jobs)} samples, {args.count} random), "
          f"{differ} differ; exit codes {ends}")
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads memcheck's XML reports of scripts/valgrind and gives the verdict.

usage: summarize.py ROOT NAME=REPORT.xml... [--same SHORT LONG]

A finding is a memcheck error, or a definitely or indirectly lost block, whose stack has a frame from
ROOT/src or ROOT/tests (the third-party noise that also runs under main() is suppressed beforehand).
--same SHORT LONG: the two named runs must lose exactly as much memory (no leak grows with the run's
length). Prints one line per run and each finding's stack; exits 1 on any finding.
"""

import sys
import xml.etree.ElementTree as ET

LOST = ("Leak_DefinitelyLost", "Leak_IndirectlyLost", "Leak_PossiblyLost")
KINDS = LOST + ("Leak_StillReachable",)
FAILING_LEAKS = ("Leak_DefinitelyLost", "Leak_IndirectlyLost")


def our_frame(frame, ours):
    directory = frame.findtext("dir") or ""
    return any(directory == o or directory.startswith(o + "/") for o in ours)


def describe(error):
    xwhat = error.find("xwhat")
    return xwhat.findtext("text") if xwhat is not None else error.findtext("what")


def stack_lines(error, ours, limit=24):
    lines = []
    for frame in error.find("stack").findall("frame")[:limit]:
        where = frame.findtext("obj") or "?"
        if frame.findtext("file"):
            where = f"{frame.findtext('dir')}/{frame.findtext('file')}:{frame.findtext('line')}"
        mark = "*" if our_frame(frame, ours) else " "
        lines.append(f"      {mark} {(frame.findtext('fn') or '???')[:100]}  ({where})")
    return lines


def read(path, ours):
    """Totals and findings of one report; None when the report is missing or cut short."""
    try:
        root = ET.parse(path).getroot()
    except (OSError, ET.ParseError):
        return None
    counts = {p.findtext("unique"): int(p.findtext("count")) for p in root.iter("pair") if p.find("unique") is not None}
    run = {"errors": 0, "ours": [], "suppressed": {}}
    run.update({k: [0, 0] for k in KINDS})
    for error in root.findall("error"):
        kind = error.findtext("kind")
        mine = any(our_frame(f, ours) for f in error.find("stack").findall("frame"))
        if kind in KINDS:
            xwhat = error.find("xwhat")
            run[kind][0] += int(xwhat.findtext("leakedbytes"))
            run[kind][1] += int(xwhat.findtext("leakedblocks"))
            if mine and kind in FAILING_LEAKS:
                run["ours"].append(error)
        else:
            run["errors"] += counts.get(error.findtext("unique"), 1)
            if mine:
                run["ours"].append(error)
    for pair in root.iter("pair"):
        if pair.find("name") is not None:
            run["suppressed"][pair.findtext("name")] = int(pair.findtext("count"))
    return run


def amount(pair):
    return f"{pair[0]:,} B / {pair[1]:,}"


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    root = argv[1].rstrip("/")
    ours = [root + "/src", root + "/tests"]
    args = argv[2:]
    same = None
    if "--same" in args:
        i = args.index("--same")
        same = args[i + 1 : i + 3]
        args = args[:i] + args[i + 3 :]

    runs = {}
    failed = False
    print(f"{'run':<16} {'errors':>6} {'ours':>5}   {'definitely lost':>16}  {'indirectly lost':>16}  "
          f"{'possibly lost':>16}  {'still reachable':>20}")
    for arg in args:
        name, path = arg.split("=", 1)
        run = read(path, ours)
        runs[name] = run
        if run is None:
            print(f"{name:<16} no complete report at {path}")
            failed = True
            continue
        print(f"{name:<16} {run['errors']:>6} {len(run['ours']):>5}   " +
              "  ".join(f"{amount(run[k]):>16}" for k in LOST) + f"  {amount(run['Leak_StillReachable']):>20}")
    print("(bytes / blocks, after the third-party suppressions; 'ours': findings with a frame from our sources)")

    for name, run in runs.items():
        if not run:
            continue
        for error in run["ours"]:
            failed = True
            print(f"\n{name}: {error.findtext('kind')}: {describe(error)}")
            print("\n".join(stack_lines(error, ours)))
    used = {}
    for run in runs.values():
        for supp, count in (run or {}).get("suppressed", {}).items():
            used[supp] = used.get(supp, 0) + count
    if used:
        print("\nsuppressions used: " + ", ".join(f"{s} ({c})" for s, c in sorted(used.items())))

    if same:
        short, long = (runs.get(n) for n in same)
        if not short or not long:
            failed = True
        else:
            grew = [k for k in LOST if short[k] != long[k]]
            print(f"\n{same[0]} vs {same[1]}: " + ("; ".join(
                f"{k[5:]} {amount(short[k])} vs {amount(long[k])}" for k in KINDS)))
            if grew:
                failed = True
                print("the longer run lost more: " + ", ".join(k[5:] for k in grew))
            else:
                print("no lost memory grows with the run's length")
    print("\nvalgrind: " + ("FINDINGS" if failed else "clean"))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

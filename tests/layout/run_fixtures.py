#!/usr/bin/env python3
"""Runs the layout checker on the fixtures of this folder and compares its report with
the faults each fixture expects: a comment `// expect: <text>` on a line says that exactly
one fault containing <text> is reported on that line; lines without one must report none.
A fixture without expectations must pass (exit 0); one with expectations must fail (exit 1)."""
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CHECKER = os.path.join(os.path.dirname(os.path.dirname(HERE)), "scripts", "check_layout.py")
EXPECT_RE = re.compile(r"//\s*expect:\s*(.+?)\s*$")


def expectations(path):
    """{line number: text} of the `// expect:` comments of a file."""
    expected = {}
    with open(path, encoding="utf-8") as f:
        for number, text in enumerate(f, 1):
            m = EXPECT_RE.search(text)
            if m:
                expected[number] = m.group(1)
    return expected


def run_checker(command, want_rc, place_of):
    """Runs a checker; (problems with its run, {place: [fault texts]}) of its report, whose
    lines read "file:line: text". `place_of(file, line)` names a line's place, or None for a
    line that does not belong to the run."""
    proc = subprocess.run(command, capture_output=True, text=True)
    problems = []
    if proc.stderr:
        problems.append(f"stderr: {proc.stderr.strip()}")
    if proc.returncode != want_rc:
        problems.append(f"exit {proc.returncode}, expected {want_rc}")
    reported = {}
    for line in proc.stdout.splitlines():
        m = re.match(r"^(.*?):(\d+): (.*)$", line)
        place = place_of(m.group(1), int(m.group(2))) if m else None
        if place is None:
            problems.append(f"malformed report line: {line}")
            continue
        reported.setdefault(place, []).append(m.group(3))
    return problems, reported


def run(fixture):
    path = os.path.join(HERE, fixture)
    expected = expectations(path)
    problems, reported = run_checker([sys.executable, CHECKER, "--root", HERE, path], 1 if expected else 0,
                                     lambda f, n: n if os.path.basename(f) == fixture else None)
    return problems + compare_report(expected, reported, lambda number: f"line {number}")


def compare_report(expected, reported, where):
    """What differs between the faults expected ({place: text}) and those reported ({place:
    [texts]}): each expected place reports exactly one fault holding its text, no other
    place reports any. `where` names a place in the messages."""
    problems = []
    for place in sorted(set(expected) | set(reported)):
        got = reported.get(place, [])
        if place not in expected:
            problems.append(f"{where(place)}: unexpected {got}")
        elif len(got) != 1 or expected[place] not in got[0]:
            problems.append(f"{where(place)}: expected '{expected[place]}', got {got}")
    return problems


def main():
    fixtures = sys.argv[1:] or sorted(n for n in os.listdir(HERE) if n.endswith(".cpp.txt"))
    failed = False
    for fixture in fixtures:
        problems = run(fixture)
        for p in problems:
            print(f"{fixture}: {p}")
        failed |= bool(problems)
        print(f"{fixture}: {'FAIL' if problems else 'ok'}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

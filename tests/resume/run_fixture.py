#!/usr/bin/env python3
"""Runs the resume-site check on the small tree beside this file (sources *.cpp.txt under
game/) and compares its report with the faults the sources expect: a comment `// expect:
<text>` on a line says that exactly one fault containing <text> is reported on that line;
no other line may report one, and the check must fail."""
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "layout"))
from run_fixtures import compare_report  # noqa: E402
CHECKER = os.path.join(os.path.dirname(os.path.dirname(HERE)), "scripts", "resume_sites.py")
EXPECT_RE = re.compile(r"//\s*expect:\s*(.+?)\s*$")


def main():
    expected = {}
    for dirpath, _, filenames in os.walk(os.path.join(HERE, "game")):
        for n in filenames:
            rel = os.path.relpath(os.path.join(dirpath, n), HERE)
            with open(os.path.join(dirpath, n), encoding="utf-8") as f:
                for number, text in enumerate(f, 1):
                    m = EXPECT_RE.search(text)
                    if m:
                        expected[(rel, number)] = m.group(1)
    proc = subprocess.run([sys.executable, CHECKER, "--root", HERE, "--ext", ".cpp.txt"],
                          capture_output=True, text=True)
    problems = []
    if proc.stderr:
        problems.append(f"stderr: {proc.stderr.strip()}")
    if proc.returncode != 1:
        problems.append(f"exit {proc.returncode}, expected 1")
    reported = {}
    for line in proc.stdout.splitlines():
        m = re.match(r"^(.*?):(\d+): (.*)$", line)
        if not m:
            problems.append(f"malformed report line: {line}")
            continue
        reported.setdefault((m.group(1), int(m.group(2))), []).append(m.group(3))
    problems += compare_report(expected, reported, lambda place: f"{place[0]}:{place[1]}")
    for p in problems:
        print(p)
    print("FAIL" if problems else "ok")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

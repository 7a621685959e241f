#!/usr/bin/env python3
"""Runs the resume-site check on the small tree beside this file (sources *.cpp.txt under
game/) and compares its report with the faults the sources expect: a comment `// expect:
<text>` on a line says that exactly one fault containing <text> is reported on that line;
no other line may report one, and the check must fail."""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "layout"))
from run_fixtures import compare_report, expectations, run_checker  # noqa: E402
CHECKER = os.path.join(os.path.dirname(os.path.dirname(HERE)), "scripts", "resume_sites.py")


def main():
    expected = {}
    for dirpath, _, filenames in os.walk(os.path.join(HERE, "game")):
        for n in filenames:
            path = os.path.join(dirpath, n)
            rel = os.path.relpath(path, HERE)
            expected.update({(rel, number): text for number, text in expectations(path).items()})
    problems, reported = run_checker([sys.executable, CHECKER, "--root", HERE, "--ext", ".cpp.txt"], 1,
                                     lambda f, n: (f, n))
    problems += compare_report(expected, reported, lambda place: f"{place[0]}:{place[1]}")
    for p in problems:
        print(p)
    print("FAIL" if problems else "ok")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

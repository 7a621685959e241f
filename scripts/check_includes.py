#!/usr/bin/env python3
"""Checks that #include lines point the way the layers allow.

Rules (a quoted include "dir/file.h" is named by its first directory):
  1. runtime/ and nes/ include nothing from game/, host/, tools/, tests/ or bench/. What they
     call above themselves is declared in a small header of their own (runtime/upcalls.h,
     nes/chr_hooks.h) and defined above. One meeting point is allowed: nes/render.cpp may
     include game/vectors.h for the raster IRQ vector.
  2. game/ includes only game/ and runtime/ headers.
  3. A game/ file includes the internal.h of its own folder only; another folder is reached
     through that folder's public header. Tests under tests/game/<folder>/ count as part of
     <folder>; benchmarks (bench/) measure inside folders and may use their internal headers.
  4. host/ includes game/ headers only in the game hooks (host/game_*), and only
     game/ram.h and game/vectors.h.
  5. tools/ includes from game/ only game/vectors.h (the entry points it runs).
  6. runtime/, nes/, game/, host/ and tools/ never include tests/ or bench/.
  7. Each folder under game/ has at most two headers: its public <folder>.h and internal.h.

Usage: check_includes.py [--root DIR]   exit 0 when clean, 1 with one line per violation.
       check_includes.py --self-test      runs every rule on a small tree that breaks it.
"""
import argparse
import os
import re
import sys
import tempfile

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE_DIRS = ("runtime", "nes", "game", "host", "tools", "tests", "bench")
PRODUCTION = ("runtime", "nes", "game", "host", "tools")
GAME_TOP_HEADERS = {"ram.h", "hw.h", "vectors.h", "placeholders.h"}


def game_folder(rel):
    """'kernel' for game/kernel/x.cpp or tests/game/kernel/x_test.cpp; None elsewhere."""
    parts = rel.split("/")
    if parts[0] == "game" and len(parts) > 2:
        return "/".join(parts[1:-1])
    if parts[:2] == ["tests", "game"] and len(parts) > 3:
        return "/".join(parts[2:-1])
    return None


def check_include(rel, target):
    """The violation of one include line, or None."""
    src = rel.split("/")[0]
    dst = target.split("/")[0]
    if dst not in SOURCE_DIRS:
        return None
    if src in PRODUCTION and dst in ("tests", "bench"):
        return "production code includes " + dst + "/"
    if src in ("runtime", "nes") and dst in ("game", "host", "tools"):
        if rel == "nes/render.cpp" and target == "game/vectors.h":
            return None
        return src + "/ includes upward (" + dst + "/)"
    if src == "game" and dst not in ("game", "runtime"):
        return "game/ includes " + dst + "/ (only game/ and runtime/)"
    if dst == "game" and target.endswith("/internal.h") and src != "bench":
        owner = "/".join(target.split("/")[1:-1])
        if game_folder(rel) != owner:
            return "another folder's internal header"
    if src == "host" and dst == "game":
        if not os.path.basename(rel).startswith("game_"):
            return "host/ reaches game/ outside the game hooks (host/game_*)"
        if target not in ("game/ram.h", "game/vectors.h"):
            return "the game hooks include only game/ram.h and game/vectors.h"
    if src == "tools" and dst == "game" and target != "game/vectors.h":
        return "tools/ includes from game/ only game/vectors.h"
    return None


def game_header_violations(root):
    out = []
    game = os.path.join(root, "game")
    for dirpath, _, files in os.walk(game):
        rel_dir = os.path.relpath(dirpath, root).replace(os.sep, "/")
        headers = sorted(f for f in files if f.endswith(".h"))
        if rel_dir == "game":
            extra = [h for h in headers if h not in GAME_TOP_HEADERS]
        else:
            allowed = {os.path.basename(dirpath) + ".h", "internal.h"}
            extra = [h for h in headers if h not in allowed]
        for h in extra:
            out.append(rel_dir + "/" + h + ": not a folder's public or internal header")
    return out


def check_tree(root):
    problems = []
    for top in SOURCE_DIRS:
        base = os.path.join(root, top)
        for dirpath, dirnames, files in os.walk(base):
            dirnames.sort()
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, root).replace(os.sep, "/")
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        why = check_include(rel, m.group(1))
                        if why:
                            problems.append('%s:%d: "%s": %s' % (rel, number, m.group(1), why))
    problems += game_header_violations(root)
    return problems


def self_test():
    """Each rule fails on a tree built to break it, and a tree that keeps them passes."""
    cases = {
        "runtime/a.cpp": '#include "host/game_hooks.h"\n',
        "nes/b.cpp": '#include "tools/chr_override.h"\n',
        "nes/c.cpp": '#include "game/vectors.h"\n',
        "game/kernel/d.cpp": '#include "host/runner.h"\n',
        "game/stage/e.cpp": '#include "game/kernel/internal.h"\n',
        "tests/game/stage/f_test.cpp": '#include "game/objects/internal.h"\n',
        "host/runner.cpp": '#include "game/vectors.h"\n',
        "host/game_hooks.cpp": '#include "game/kernel/kernel.h"\n',
        "tools/g.cpp": '#include "game/ram.h"\n',
        "host/h.cpp": '#include "tests/support/harness.h"\n',
        "game/kernel/k1.h": "#pragma once\n",
    }
    clean = {
        "runtime/a.cpp": '#include "runtime/upcalls.h"\n#include "nes/ppu.h"\n',
        "nes/render.cpp": '#include "game/vectors.h"\n',
        "game/kernel/kernel.h": "#pragma once\n",
        "game/kernel/internal.h": '#include "game/kernel/kernel.h"\n',
        "game/stage/e.cpp": '#include "game/kernel/kernel.h"\n#include "game/stage/internal.h"\n',
        "game/stage/internal.h": "#pragma once\n",
        "tests/game/kernel/d_test.cpp": '#include "game/kernel/internal.h"\n',
        "host/game_hooks.cpp": '#include "game/ram.h"\n#include "game/vectors.h"\n',
        "tools/verify.cpp": '#include "game/vectors.h"\n',
    }
    failures = 0
    for tree, want_problems in ((cases, len(cases)), (clean, 0)):
        with tempfile.TemporaryDirectory() as root:
            for rel, text in tree.items():
                path = os.path.join(root, rel)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w") as f:
                    f.write(text)
            got = check_tree(root)
            if len(got) != want_problems:
                failures += 1
                print("self-test: expected %d violations, got %d:" % (want_problems, len(got)))
                for p in got:
                    print("  " + p)
    print("self-test " + ("failed" if failures else "passed"))
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), ".."))
    parser.add_argument("--self-test", action="store_true")
    args = parser.parse_args()
    if args.self_test:
        return self_test()
    problems = check_tree(os.path.abspath(args.root))
    for p in problems:
        print(p)
    if problems:
        print("%d include(s) against the layer rules" % len(problems))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

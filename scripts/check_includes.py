#!/usr/bin/env python3
"""Checks that #include lines point the way the layers allow.

The layers, top to bottom (a quoted include "dir/file.h" is named by its first directory):

    host/     launcher, runner, frame callback, bindings, screenshots, the game hooks
    tools/    save states, scripts, recording, debug server and history, CHR override, verify
    game/     the translated routines
    nes/      PPU, renderer, APU, mappers
    runtime/  CPU record and bus, clock, kit, dispatcher, policies, fibers, shadow stack
    util/     PNG writing, CRC-32, files written without following links

Rules:
  1. A file includes headers of its own layer or of the layers below it. What a lower layer
     needs of a higher one is registered with it at start (hooks the host installs) or
     declared in a small header of its own and defined above (runtime/devices.h, defined by
     nes/). One include goes up, a meeting point of the machine and the game:
     nes/render.cpp includes game/vectors.h for the raster IRQ vector.
  2. game/ includes only game/ and runtime/ headers.
  3. tools/ includes nothing of game/: the game reaches the tools through the host's hooks.
  4. host/ includes game/ headers only in the game hooks (host/game_*), and only
     game/ram.h and game/vectors.h.
  5. The game's folders stand on floors, bottom to top: kernel and sound; objects and stage
     (the fixed bank's engine, whose code runs into each other's); player; frontend, scenes
     and the enemy banks. A folder includes the public headers of its own floor or of those
     below. Two includes go up, meeting points of the game's own flow:
     game/kernel/tasks.cpp includes game/objects/objects.h (the frame end runs the sprite
     renderer) and game/stage/flow.cpp includes game/player/player.h (the stage loop runs
     the player's update).
  6. A game/ file includes the internal.h of its own folder only; another folder is reached
     through that folder's public header. Tests under tests/game/<folder>/ count as part of
     <folder>; benchmarks (bench/) measure inside folders and may use their internal headers.
  7. Production code (every layer) never includes tests/ or bench/.
  8. Each folder under game/ has at most two headers: its public <folder>.h and internal.h.

Usage: check_includes.py [--root DIR]   exit 0 when clean, 1 with one line per violation.
       check_includes.py --self-test      runs every rule on a small tree that breaks it.
"""
import argparse
import os
import re
import sys
import tempfile

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
LAYERS = ("util", "runtime", "nes", "game", "tools", "host")  # bottom to top
SOURCE_DIRS = LAYERS + ("tests", "bench")
GAME_TOP_HEADERS = {"ram.h", "hw.h", "vectors.h", "placeholders.h"}
GAME_FLOORS = {"kernel": 0, "sound": 0, "objects": 1, "stage": 1, "player": 2,
               "frontend": 3, "scenes": 3, "enemies": 3}
# Includes that go up, each a meeting point the README names: (file, header).
MEETING_POINTS = {
    ("nes/render.cpp", "game/vectors.h"),
    ("game/kernel/tasks.cpp", "game/objects/objects.h"),
    ("game/stage/flow.cpp", "game/player/player.h"),
}


def game_folder(rel):
    """'kernel' for game/kernel/x.cpp or tests/game/kernel/x_test.cpp; None elsewhere."""
    parts = rel.split("/")
    if parts[0] == "game" and len(parts) > 2:
        return "/".join(parts[1:-1])
    if parts[:2] == ["tests", "game"] and len(parts) > 3:
        return "/".join(parts[2:-1])
    return None


def game_floor(folder):
    """Floor of a game folder ('enemies/bank28' stands on the enemies' floor); None for an
    unknown folder."""
    return GAME_FLOORS.get(folder.split("/")[0]) if folder else None


def check_include(rel, target):
    """The violation of one include line, or None."""
    src = rel.split("/")[0]
    dst = target.split("/")[0]
    if dst not in SOURCE_DIRS:
        return None
    if (rel, target) in MEETING_POINTS:
        return None
    if src in LAYERS and dst in ("tests", "bench"):
        return "production code includes " + dst + "/"
    if src in LAYERS and dst in LAYERS and LAYERS.index(dst) > LAYERS.index(src):
        return src + "/ includes upward (" + dst + "/)"
    if src == "game" and dst not in ("game", "runtime"):
        return "game/ includes " + dst + "/ (only game/ and runtime/)"
    if src == "tools" and dst == "game":
        return "tools/ includes game/ (the game reaches the tools through the host's hooks)"
    if src == "host" and dst == "game":
        if not os.path.basename(rel).startswith("game_"):
            return "host/ reaches game/ outside the game hooks (host/game_*)"
        if target not in ("game/ram.h", "game/vectors.h"):
            return "the game hooks include only game/ram.h and game/vectors.h"
    if dst == "game" and target.endswith("/internal.h") and src != "bench":
        owner = "/".join(target.split("/")[1:-1])
        if game_folder(rel) != owner:
            return "another folder's internal header"
    if src == "game" and dst == "game":
        own, other = game_folder(rel), game_folder(target)
        if own and other and own != other:
            mine, theirs = game_floor(own), game_floor(other)
            if mine is None or theirs is None:
                return "game folder without a floor (" + (own if mine is None else other) + ")"
            if theirs > mine:
                return "game/" + own + " includes a higher floor (game/" + other + ")"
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


# One tree per rule, each breaking it once: the check must find exactly that one fault.
BROKEN = {
    "util below everything": {"util/a.cpp": '#include "runtime/cpu.h"\n'},
    "runtime below the hardware models": {"runtime/a.cpp": '#include "nes/ppu.h"\n'},
    "runtime below the host": {"runtime/a.cpp": '#include "host/game_hooks.h"\n'},
    "nes below the tools": {"nes/b.cpp": '#include "tools/chr_override.h"\n'},
    "the IRQ vector only for the renderer": {"nes/c.cpp": '#include "game/vectors.h"\n'},
    "game below the tools": {"game/kernel/d.cpp": '#include "tools/savestate.h"\n'},
    "game uses no hardware model": {"game/kernel/d.cpp": '#include "nes/ppu.h"\n'},
    "tools below the host": {"tools/g.cpp": '#include "util/png_writer.h"\n#include "host/screenshot.h"\n'},
    "tools use nothing of the game": {"tools/verify.cpp": '#include "game/vectors.h"\n'},
    "host reaches the game in its hooks only": {"host/runner.cpp": '#include "game/vectors.h"\n'},
    "the hooks include ram.h and vectors.h only": {"host/game_hooks.cpp": '#include "game/kernel/kernel.h"\n'},
    "game floors point down": {"game/objects/e.cpp": '#include "game/player/player.h"\n'},
    "the kernel's meeting point is one file": {"game/kernel/other.cpp": '#include "game/objects/objects.h"\n'},
    "enemy banks stand above the engine": {"game/stage/e.cpp": '#include "game/enemies/bank28/bank28.h"\n'},
    "every game folder has a floor": {"game/extra/e.cpp": '#include "game/kernel/kernel.h"\n'},
    "another folder's internal header": {"game/stage/e.cpp": '#include "game/kernel/internal.h"\n'},
    "tests of a folder see only its internals": {"tests/game/stage/f_test.cpp": '#include "game/objects/internal.h"\n'},
    "production code never includes tests": {"host/h.cpp": '#include "tests/support/harness.h"\n'},
    "two headers a game folder": {"game/kernel/k1.h": "#pragma once\n"},
}
CLEAN = {
    "util/a.cpp": '#include "util/crc32.h"\n',
    "runtime/a.cpp": '#include "runtime/devices.h"\n#include "util/safe_file.h"\n',
    "nes/render.cpp": '#include "game/vectors.h"\n#include "runtime/dispatch.h"\n',
    "game/kernel/kernel.h": "#pragma once\n",
    "game/kernel/internal.h": '#include "game/kernel/kernel.h"\n',
    "game/kernel/tasks.cpp": '#include "game/objects/objects.h"\n',
    "game/objects/objects.h": "#pragma once\n",
    "game/objects/probes.cpp": '#include "game/stage/stage.h"\n#include "game/kernel/kernel.h"\n',
    "game/stage/e.cpp": '#include "game/objects/objects.h"\n#include "game/stage/internal.h"\n',
    "game/stage/flow.cpp": '#include "game/player/player.h"\n',
    "game/stage/internal.h": "#pragma once\n",
    "game/enemies/bank28/a.cpp": '#include "game/enemies/bank29/bank29.h"\n#include "game/stage/stage.h"\n',
    "tests/game/kernel/d_test.cpp": '#include "game/kernel/internal.h"\n#include "host/runner.h"\n',
    "host/game_hooks.cpp": '#include "game/ram.h"\n#include "game/vectors.h"\n#include "tools/verify.h"\n',
    "tools/verify.cpp": '#include "nes/ppu.h"\n#include "util/png_writer.h"\n',
}


def run_tree(tree):
    with tempfile.TemporaryDirectory() as root:
        for rel, text in tree.items():
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        return check_tree(root)


def self_test():
    """Each rule fails on a tree built to break it, and a tree that keeps them passes."""
    failures = 0
    for rule, tree in BROKEN.items():
        got = run_tree(tree)
        if len(got) != 1:
            failures += 1
            print("self-test: rule '%s': expected 1 violation, got %d:" % (rule, len(got)))
            for p in got:
                print("  " + p)
    got = run_tree(CLEAN)
    if got:
        failures += 1
        print("self-test: a tree that keeps the rules reported %d violations:" % len(got))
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

#!/usr/bin/env python3
"""Checks that calls point down the layers, from the object files of a build.

The include check (check_includes.py) sees what a file includes; this one sees what the
compiled code of each layer really refers to: every symbol a layer's objects use and do not
define must be defined in the same layer, in a layer below it, or outside the program
(libraries). A symbol defined in a higher layer is a call back up, unless it is one of the
meeting points the README names: what runtime/devices.h declares (the devices on the bus,
defined by nes/) and the raster IRQ vector the renderer runs (func_IRQ, defined by game/).

Usage: check_calls.py --build DIR   exit 0 when clean, 1 with one line per call back up.
       check_calls.py --self-test     compiles a small tree with one call back up per layer
                                      pair and meeting points, and checks what is found.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_includes import LAYERS  # noqa: E402  (bottom to top)
# Object folders of a build: the core library holds util/ to host/, the game its own.
OBJECT_DIRS = (("brivantis_core.dir", ("util", "runtime", "nes", "tools", "host")),
               ("brivantis_game.dir", ("game",)))


def objects_by_layer(build):
    out = {layer: [] for layer in LAYERS}
    for target, layers in OBJECT_DIRS:
        for layer in layers:
            base = os.path.join(build, "CMakeFiles", target, layer)
            for dirpath, _, files in os.walk(base):
                out[layer] += [os.path.join(dirpath, f) for f in files if f.endswith(".o")]
    return out


def nm(paths, defined):
    """Demangled symbol names the objects define (or leave undefined)."""
    if not paths:
        return set()
    args = ["nm", "-C", "--defined-only" if defined else "--undefined-only"] + paths
    names = set()
    for line in subprocess.run(args, capture_output=True, text=True, check=True).stdout.splitlines():
        if defined:
            parts = line.split(None, 2)
            if len(parts) == 3 and parts[1] in "TDBRVW":
                names.add(parts[2])
        else:
            parts = line.split(None, 1)
            if len(parts) == 2 and parts[0] == "U":
                names.add(parts[1])
    return names


def base_name(symbol):
    return symbol.split("(")[0]


def meeting_points(root):
    with open(os.path.join(root, "runtime", "devices.h")) as f:
        devices = set(re.findall(r"\b([a-z_][a-z_0-9]*)\s*(?:\(|\[|;)", f.read()))
    return {("runtime", "nes"): devices, ("nes", "game"): {"func_IRQ"}}


def check(build, root):
    objects = objects_by_layer(build)
    missing = [layer for layer, paths in objects.items() if not paths]
    if missing:
        return ["no object files for " + ", ".join(missing) + " under " + build]
    defined_in = {}
    for layer in LAYERS:
        for name in nm(objects[layer], True):
            defined_in.setdefault(name, layer)
    allowed = meeting_points(root)
    problems = []
    for layer in LAYERS:
        own = LAYERS.index(layer)
        for name in sorted(nm(objects[layer], False)):
            where = defined_in.get(name)
            if where is None or LAYERS.index(where) <= own:
                continue
            if base_name(name) in allowed.get((layer, where), ()):
                continue
            problems.append("%s/ calls up into %s/: %s" % (layer, where, name))
    return problems


# A tiny program, one object per layer: each "up_" function is defined in a higher layer
# than its caller (a fault the check must name); the devices and func_IRQ are meeting points.
SELF_TEST_SOURCES = {
    "util": "void up_util_runtime(); void util_f() { up_util_runtime(); }",
    "runtime": "void up_util_runtime() {} void ppu_write_reg(unsigned short, unsigned char);"
               "void up_runtime_host(); void runtime_f() { ppu_write_reg(0, 0); up_runtime_host(); }",
    "nes": "void ppu_write_reg(unsigned short, unsigned char) {} void func_IRQ(); void runtime_f();"
           "void up_nes_tools(); void nes_f() { func_IRQ(); runtime_f(); up_nes_tools(); }",
    "game": "void func_IRQ() {} void nes_f(); void game_f() { nes_f(); }",
    "tools": "void up_nes_tools() {} void up_tools_host(); void tools_f() { up_tools_host(); }",
    "host": "void up_runtime_host() {} void up_tools_host() {} void tools_f(); void game_f();"
            "int main() { tools_f(); game_f(); }",
}
SELF_TEST_EXPECTED = [
    "nes/ calls up into tools/: up_nes_tools()",
    "runtime/ calls up into host/: up_runtime_host()",
    "tools/ calls up into host/: up_tools_host()",
    "util/ calls up into runtime/: up_util_runtime()",
]


def self_test():
    compiler = os.environ.get("CXX") or shutil.which("c++") or shutil.which("clang++")
    with tempfile.TemporaryDirectory() as tmp:
        os.makedirs(os.path.join(tmp, "runtime"))
        with open(os.path.join(tmp, "runtime", "devices.h"), "w") as f:
            f.write("void ppu_write_reg(uint16_t addr, uint8_t value);\n")
        for target, layers in OBJECT_DIRS:
            for layer in layers:
                folder = os.path.join(tmp, "build", "CMakeFiles", target, layer)
                os.makedirs(folder)
                source = os.path.join(folder, "x.cpp")
                with open(source, "w") as f:
                    f.write(SELF_TEST_SOURCES[layer] + "\n")
                subprocess.run([compiler, "-c", source, "-o", os.path.join(folder, "x.cpp.o")], check=True)
        got = sorted(check(os.path.join(tmp, "build"), tmp))
    if got != SELF_TEST_EXPECTED:
        print("self-test failed: expected")
        for line in SELF_TEST_EXPECTED:
            print("  " + line)
        print("got")
        for line in got:
            print("  " + line)
        return 1
    print("self-test passed")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build")
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), ".."))
    parser.add_argument("--self-test", action="store_true")
    args = parser.parse_args()
    if args.self_test:
        return self_test()
    if not args.build:
        parser.error("--build is required")
    problems = check(os.path.abspath(args.build), os.path.abspath(args.root))
    for p in problems:
        print(p)
    if problems:
        print("%d call(s) against the layer order" % len(problems))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Resume sites of the translated routines.

A task that waits for a frame has its whole continuation on its 6502 stack: the return
addresses of the JSRs it is inside of. After a load the task goes on from those return
addresses, so each of them must be a place the runtime can enter: a resume entry of its
routine (RESUME(body, 0xADDR) beside the routine, the body entered with the address as its
selector) or a routine of its own there.

This script finds those places from the code: it lays out every routine with the layout
check's parser, builds the graph of calls and transfers between them, marks every routine
that can reach a frame wait (code that yields the task) and lists each call site whose
callee can: the instruction after it is a resume site.

Usage: resume_sites.py [--root DIR] [--list] [--write] [--ext EXT]
  Exit 0 when every resume site has an entry; 1 with one line per missing one,
  "file:line: what". --list prints every resume site with its state; --write adds the
  missing entries (label, selector case, RESUME line) before checking.

Calls and jumps whose target is known only at run time (a pointer in RAM or a table in the
ROM) are followed as the ROM tables can lead. The code says where with a comment on the
site: `// reaches: func_X func_Y ...` names the routines the site can reach, `// reaches:
banks N ...` every routine of those 8 KB banks, and `// reaches: nothing that waits` says
that none of its targets can wait for a frame. Routine names go on in the comment lines
right below that hold nothing else. A site without the comment is a fault, and so is a
name that is no routine or a bank that holds none.
"""
import argparse
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layout as cl  # noqa: E402

RESUME_RE = re.compile(r"^\s*RESUME\s*\(\s*(\w+)\s*,\s*(0x[0-9A-Fa-f]+)\s*\)", re.M)
SOURCE_EXT = ".cpp"  # the sources' ending (--ext; the fixtures' are .cpp.txt)


def collect(root):
    cl.load_header_consts(root)
    files = cl.game_files(root, SOURCE_EXT)
    glob = {"segment_labels": set(), "tables": [], "entries": [], "files": []}
    faults = []
    for p in files:
        faults += cl.check_file(p, os.path.relpath(p, root), glob)
    return glob, faults


REACHES_RE = re.compile(r"//.*\breaches:\s*((?:func_\w+\s*)+|banks(?:\s+\d+)+|nothing that waits)")
REACHES_MORE_RE = re.compile(r"^\s*//\s*((?:func_\w+\s*)+)$")   # names going on below
# Behaviour code runs under the object engine, which keeps its own bank (8 KB bank 28) at
# $8000 while it maps each object's behaviour bank at $A000: their calls into the $8000
# window reach bank 28.
BEHAVIOUR_BANKS = {28, 29, 4, 5, 6, 7, 18}
ENGINE_BANK = 28
BANK_RE = re.compile(r"^func_[0-9A-F]{4}_b(\d+)")


def name_bank(name):
    """8 KB bank of a banked routine's name (16 KB bank and the half its address names)."""
    m = BANK_RE.match(name)
    if not m:
        return -1
    return 2 * int(m.group(1)) + (int(name[5:9], 16) >= 0xA000)


class Graph:
    def __init__(self, glob):
        self.nodes = {}        # node key (file, function) -> (file info, layout)
        self.bank = {}         # node key -> 8 KB bank of its file's names (-1: fixed bank)
        self.by_name = {}      # routine or entry name -> [node keys]
        self.by_addr = {}      # run address -> [node keys] (labels and starts)
        self.reaches = {}      # (file, line) -> the words of its `// reaches:` comment
        for info in glob["files"]:
            banks = [name_bank(n) for _, n, _, _ in info["defs"]] + [name_bank(n) for n in info["entries"]]
            bank = max(set(banks), key=banks.count) if banks else -1
            for name, lay in info["layouts"].items():
                key = (info["rel"], name)
                self.nodes[key] = (info, lay)
                self.bank[key] = bank
                self.by_addr.setdefault(lay.start, []).append(key)
                for label, (at, _) in lay.labels.items():
                    if key not in self.by_addr.setdefault(at, []):
                        self.by_addr[at].append(key)
        for info in glob["files"]:
            with open(info["path"], encoding="utf-8") as f:
                named = None
                for n, text in enumerate(f, 1):
                    m = REACHES_RE.search(text)
                    more = REACHES_MORE_RE.match(text)
                    if m:
                        named = self.reaches[(info["rel"], n)] = m.group(1).split()
                    elif more and named and named[0].startswith("func_"):
                        named += more.group(1).split()
                    else:
                        named = None
            for kind, name, addr, line in info["defs"]:
                if kind == "ROUTINE" and (info["rel"], name) in self.nodes:
                    self.by_name.setdefault(name, []).append((info["rel"], name))
            for fn, (body, sel) in info["entries"].items():
                target = info["instances"][body][0] if body in info["instances"] else body
                key = (info["rel"], target)
                if key in self.nodes:
                    self.by_name.setdefault(fn, []).append(key)
        # Entries of segmented bodies: the segment that lays out the entry's address, in
        # the entry's own file or else in a file of the same bank.
        for rel, line, fn, body, sel, at in glob["entries"]:
            if fn in self.by_name:
                continue
            cands = self.by_addr.get(at, [])
            same_file = [k for k in cands if k[0] == rel]
            same_bank = [k for k in cands if self.bank[k] == name_bank(fn)]
            self.by_name[fn] = same_file or same_bank or list(cands)

    def targets(self, info, target, caller=None, banks=None, line=None):
        """Node keys a call or transfer can reach; None when only known at run time."""
        named = self.reaches.get((info["rel"], line))
        if named is not None:
            if named[0] == "nothing":
                return []
            if named[0] == "banks":
                wanted = {int(b) for b in named[1:]}
                return [k for k in self.nodes if self.bank[k] in wanted]
            keys = []
            for n in named:
                keys += [k for k in self.by_name.get(n, []) if k not in keys]
            return keys
        if target is None:
            return None
        if isinstance(target, str):
            if target in self.by_name:
                return self.by_name[target]
            m = cl.FUNC_ADDR_RE.match(target)
            if not m:
                return []
            target = info["run_addr"](int(m.group(1), 16))
        keys = list(self.by_addr.get(target, []))
        if not 0x8000 <= target < 0xC000:
            return keys
        # A call through the dispatcher into a bank named in the other window.
        other = target + 0x2000 if target < 0xA000 else target - 0x2000
        keys += [k for k in self.by_addr.get(other, []) if k not in keys]
        # The bank the code stored for that window just before (an immediate into prg_r6
        # or prg_r7, applied by the bank switch).
        window = "prg_r6" if target < 0xA000 else "prg_r7"
        if banks and window in banks:
            return [k for k in keys if self.bank[k] == banks[window]]
        if caller is not None and window == "prg_r6" and self.bank[caller] in BEHAVIOUR_BANKS:
            return [k for k in keys if self.bank[k] == ENGINE_BANK]
        # From banked code, an address its own bank lays out is that bank's code.
        if caller is not None and self.bank[caller] >= 0:
            own = [k for k in keys if self.bank[k] == self.bank[caller]]
            if own:
                return own
        return keys

    def waiting(self):
        """Node keys whose code can reach a frame wait."""
        waits = {k for k, (_, lay) in self.nodes.items() if lay.yields}
        edges = {}
        for key, (info, lay) in self.nodes.items():
            outs = set()
            for line, _, _, target, banks in lay.calls:
                outs.update(self.targets(info, target, key, banks, line) or [])
            for line, _, target, banks in lay.transfers:
                outs.update(self.targets(info, target, key, banks, line) or [])
            edges[key] = outs
        changed = True
        while changed:
            changed = False
            for key, outs in edges.items():
                if key not in waits and outs & waits:
                    waits.add(key)
                    changed = True
        return waits


SEGMENT_TABLE_RE = re.compile(r"constexpr\s+CodeSegment\s+kSegments\s*\[\s*\]\s*=\s*\{(.*?)\n\};", re.S)
SEGMENT_ROW_RE = re.compile(r"\{\s*0x[0-9A-Fa-f]+\s*,\s*0x[0-9A-Fa-f]+\s*,\s*(\w+)\s*\}")
SEGMENT_BODY_RE = re.compile(r"^\s*BODY\s*\(\s*(func_\w+_body)\s*\)\s*\{\s*(\w+)\s*\(\s*entry\s*\)", re.M)
SEGMENT_CODE_RE = re.compile(r"^\s*void\s+(\w+)\s*\(\s*int\s+selector\s*\)", re.M)


class Site:
    """A resume site: the return address `ret` of the call at `line` in function `func`."""

    def __init__(self, info, lay, line, ret):
        self.info, self.lay, self.line, self.ret = info, lay, line, ret
        self.rel, self.func = info["rel"], lay.name
        self.kind = {n: k for k, n, _, _ in info["defs"]}.get(lay.name, "TEMPLATE")
        self.label = f"l_{ret:04X}"
        self.body = None    # the body its RESUME line names

    def where(self):
        return f"{self.rel}:{self.line}"


def resume_sites(root):
    """(sites, faults) of the tree: every resume site with the body that must enter it."""
    glob, faults = collect(root)
    g = Graph(glob)
    waits = g.waiting()
    sites, problems = [], []
    held = set(g.bank.values())
    for (rel, line), named in sorted(g.reaches.items()):
        if named[0] == "banks":
            for n in named[1:]:
                if int(n) not in held:
                    problems.append((rel, line, f"`// reaches:` banks {n}: that bank holds no routine"))
        elif named[0] != "nothing":
            for n in named:
                if not g.by_name.get(n):
                    problems.append((rel, line, f"`// reaches:` {n} names no routine"))
    # Segmented bodies: which body enters each segment.
    segment_body = {}
    for info in glob["files"]:
        with open(info["path"], encoding="utf-8") as f:
            text = f.read()
        m = SEGMENT_TABLE_RE.search(text)
        if not m:
            continue
        codes = {c.group(1) for c in SEGMENT_CODE_RE.finditer(text)}
        bodies = [b.group(1) for b in SEGMENT_BODY_RE.finditer(text) if b.group(2) in codes]
        for row in SEGMENT_ROW_RE.finditer(m.group(1)):
            segment_body[row.group(1)] = bodies[0] if bodies else None
    for key, (info, lay) in sorted(g.nodes.items()):
        for line, site, op, target, banks in lay.calls:
            keys = g.targets(info, target, key, banks, line)
            if keys is None:
                problems.append((info["rel"], line, f"{lay.name}: {op} to a target known only at run "
                                 "time, without a `// reaches:` comment naming what it can reach"))
                continue
            if not set(keys) & waits:
                continue
            s = Site(info, lay, line, site + 3)
            if s.kind in ("BODY", "ROUTINE"):
                s.body = lay.name if s.kind == "BODY" else lay.name + "_body"
            elif s.kind == "SEGMENT":
                s.body = segment_body.get(lay.name)
            else:
                # A template: the instance body with the lowest start at or before the site
                # that passes its selector through label_of.
                kinds = {n: k for k, n, _, _ in info["defs"]}
                best = None
                for name, (tname, start, array) in info["instances"].items():
                    if tname == lay.name and kinds.get(name) == "BODY" and array is not None \
                            and start is not None and start <= s.ret and (best is None or start < best[1]):
                        best = (name, start)
                s.body = best[0] if best else None
            if s.body is None:
                problems.append((info["rel"], line, f"{lay.name}: no body can enter the resume site "
                                 f"${s.ret:04X}"))
                continue
            sites.append(s)
        for line, op, target, banks in lay.transfers:
            if g.targets(info, target, key, banks, line) is None:
                problems.append((info["rel"], line, f"{lay.name}: {op} to a target known only at run time, "
                                 "without a `// reaches:` comment naming what it can reach (or `nothing that "
                                 "waits`)"))
    return sites, problems, glob, g


def registered_resumes(root):
    found = {}
    for p in cl.game_files(root, SOURCE_EXT):
        with open(p, encoding="utf-8") as f:
            text = f.read()
        for m in RESUME_RE.finditer(text):
            line = text.count("\n", 0, m.start()) + 1
            found[(m.group(1), int(m.group(2), 16))] = (os.path.relpath(p, root), line)
    return found


def one_per_place(sites, graph_banks, found):
    """One site per return address and bank: copies of the same 6502 code at the same
    addresses (routines the game's code enters at several points, kept as copies) are one
    place; the first copy's body enters it, or whichever copy already has the entry. Yields
    (the chosen site, the sites of the place that have an entry, the place's sites)."""
    groups = {}
    for s in sites:
        groups.setdefault((s.ret, graph_banks[(s.rel, s.func)]), []).append(s)
    for place, group in sorted(groups.items()):
        have = [s for s in group if (s.body, s.ret) in found]
        yield (have[0] if have else group[0]), have, group


def check(root):
    sites, problems, glob, graph = resume_sites(root)
    found = registered_resumes(root)
    faults = list(problems)
    wanted = set()
    chosen = []
    for first, have, group in one_per_place(sites, graph.bank, found):
        chosen.append(first)
        for s in group:
            wanted.add((s.body, s.ret))
        for s in have[1:]:
            rel, line = found[(s.body, s.ret)]
            faults.append((rel, line, f"RESUME({s.body}, 0x{s.ret:04X}): the place has its entry "
                           f"in {have[0].body} already"))
    for s in chosen:
        if (s.body, s.ret) not in found:
            faults.append((s.rel, s.line, f"{s.func}: the return address ${s.ret:04X} can be on a waiting "
                           f"task's stack and has no resume entry (RESUME({s.body}, 0x{s.ret:04X}))"))
        elif s.lay.selectors.get(s.ret) != s.label:
            faults.append((s.rel, s.line, f"{s.func}: its selector switch does not send "
                           f"0x{s.ret:04X} to {s.label}"))
    for (body, addr), (rel, line) in sorted(found.items()):
        if (body, addr) not in wanted:
            faults.append((rel, line, f"RESUME({body}, 0x{addr:04X}) names no resume site"))
    return sites, faults


# ---- writing the entries -----------------------------------------------------------------

def write_entries(root):
    """Adds, for every resume site without one, the label, the selector case and the RESUME
    line (a routine with one entry becomes a body with its entry)."""
    sites, problems, glob, graph = resume_sites(root)
    found = registered_resumes(root)
    chosen = [first for first, _, _ in one_per_place(sites, graph.bank, found)]
    todo = [s for s in chosen if (s.body, s.ret) not in found or s.lay.selectors.get(s.ret) != s.label]
    by_file = {}
    for s in todo:
        by_file.setdefault(s.info["path"], []).append(s)
    body_files = {}
    for info in glob["files"]:
        for fn, (body, sel) in info["entries"].items():
            body_files.setdefault(body, info["path"])
        for kind, name, _, _ in info["defs"]:
            if kind == "BODY":
                body_files.setdefault(name, info["path"])
    resume_lines = {}   # body -> [addresses]
    for s in todo:
        if (s.body, s.ret) not in found:
            resume_lines.setdefault(s.body, []).append(s.ret)
    edits = {}          # path -> [(line index, order, callable(lines, i))]

    def add(path, index, order, fn, sub=0):
        edits.setdefault(path, []).append((index, order, sub, fn))

    for path, file_sites in by_file.items():
        with open(path, encoding="utf-8") as f:
            lines = f.read().split("\n")
        text, _ = cl.strip_comments("\n".join(lines))
        done_labels, done_cases = set(), set()
        noswitch = {}   # function -> (a site, first line, end, cases) for a switch to write
        for s in file_sites:
            lay = s.lay
            if s.label not in lay.labels and (s.func, s.label) not in done_labels:
                done_labels.add((s.func, s.label))
                at = s.line  # the call's line (1-based): the label goes on the next line
                add(path, at, 0, lambda ls, i, lab=s.label: ls.insert(i, f"{lab}:"))
            if lay.selectors.get(s.ret) == s.label or (s.func, s.ret) in done_cases:
                continue
            done_cases.add((s.func, s.ret))
            # The function's first line and its switch.
            if s.kind == "TEMPLATE":
                m = [m for m in cl.TEMPLATE_RE.finditer(text) if m.group(2) == s.func][0]
            elif s.kind == "SEGMENT":
                m = [m for m in cl.SEGMENT_RE.finditer(text) if m.group(1) == s.func][0]
            else:
                m = [m for m in list(cl.DEF_RE.finditer(text)) + list(cl.DEF_AT_RE.finditer(text))
                     if m.group(2) == s.func][0]
            lead = len(m.group(0)) - len(m.group(0).lstrip())
            head = text.count("\n", 0, m.start() + lead)   # 0-based line of the definition
            brace = m.end() - 1
            end = cl.match_brace(text, brace)
            body_text = text[brace:end]
            sw = re.search(r"switch\s*\(\s*(entry|at)\s*\)\s*\{", body_text)
            case = f"    case 0x{s.ret:04X}: goto {s.label};"
            if sw:
                sw_line = text.count("\n", 0, brace + sw.start())
                sw_end = text.count("\n", 0, cl.match_brace(text, brace + sw.end() - 1))
                default = None
                for k in range(sw_line, sw_end + 1):
                    if re.match(r"\s*default\s*:", lines[k]) or (
                            sw_line == sw_end and re.search(r"\bdefault\s*:", lines[k])):
                        default = k
                if sw_line == sw_end and default is not None:
                    # A switch on one line: the case goes in before its default.
                    add(path, default, 1, lambda ls, i, c=case.strip(): ls.__setitem__(
                        i, re.sub(r"\bdefault\s*:", c + " default:", ls[i], count=1)), -s.ret)
                    continue
                if default is None:
                    raise SystemExit(f"{path}:{sw_line + 1}: cannot place a case in this switch")
                indent = re.match(r"\s*", lines[default]).group(0)
                add(path, default, 1, lambda ls, i, c=case.strip(), ind=indent: ls.insert(i, ind + c), s.ret)
            else:
                if s.kind != "ROUTINE" and s.kind != "BODY":
                    raise SystemExit(f"{path}:{head + 1}: {s.func} has no switch")
                noswitch.setdefault(s.func, (s, head, end, []))[3].append(case.strip())
        for func, (s, head, end, cases) in noswitch.items():
            line_text = lines[head]
            if s.kind == "ROUTINE":
                if "ROUTINE_AT" in line_text:
                    mm = re.match(r"(\s*)ROUTINE_AT\s*\(\s*(\w+)\s*,\s*(0x[0-9A-Fa-f]+)\s*\)\s*\{(.*)$", line_text)
                    new_head = f"{mm.group(1)}BODY_AT({mm.group(2)}_body, {mm.group(3)}) {{"
                    entry = f"ENTRY_AT({mm.group(2)}, {mm.group(3)}, {mm.group(2)}_body, 0);"
                else:
                    mm = re.match(r"(\s*)ROUTINE\s*\(\s*(\w+)\s*\)\s*\{(.*)$", line_text)
                    new_head = f"{mm.group(1)}BODY({mm.group(2)}_body) {{"
                    entry = f"ENTRY({mm.group(2)}, {mm.group(2)}_body, 0);"
                end_line = text.count("\n", 0, end)
                if end_line == head or mm.group(mm.lastindex).strip():
                    raise SystemExit(f"{path}:{head + 1}: code on the routine's first line")
                add(path, head, 2, lambda ls, i, h=new_head: ls.__setitem__(i, h))
                add(path, end_line + 1, 3, lambda ls, i, e=entry: ls.insert(i, e))
            add(path, head + 1, 4, lambda ls, i, c=" ".join(cases): ls.insert(
                i, f"    switch (entry) {{ {c} default: break; }}"))
    # RESUME lines after the body's last ENTRY line (or after the body), in its file.
    for body, addrs in resume_lines.items():
        path = body_files.get(body)
        if path is None:
            # A routine converted above: its ENTRY line is written with it, in its file.
            for s in todo:
                if s.body == body:
                    path = s.info["path"]
        with open(path, encoding="utf-8") as f:
            lines = f.read().split("\n")
        last = None
        for k, l in enumerate(lines):
            m = re.match(r"\s*(ENTRY|ENTRY_AT)\s*\((.*)\)\s*;", l)
            if m and re.search(r"\b" + re.escape(body) + r"\b", m.group(2)):
                last = k
            m = re.match(r"\s*RESUME\s*\(\s*(\w+)\s*,", l)
            if m and m.group(1) == body:
                last = k
        if last is None:
            # After the routine or body itself (a ROUTINE's body is its name + "_body").
            for k, l in enumerate(lines):
                m = re.match(r"\s*(ROUTINE|ROUTINE_AT|BODY|BODY_AT)\s*\(\s*(\w+)", l)
                if m and (m.group(2) + "_body" if m.group(1).startswith("ROUTINE") else m.group(2)) == body:
                    text, _ = cl.strip_comments("\n".join(lines))
                    pos = sum(len(x) + 1 for x in lines[:k])
                    last = text.count("\n", 0, cl.match_brace(text, text.index("{", pos)))
                    break
        block = [f"RESUME({body}, 0x{a:04X});" for a in sorted(set(addrs))]
        add(path, last + 1, 5, lambda ls, i, b=block: ls.__setitem__(slice(i, i), b))
    for path, es in edits.items():
        with open(path, encoding="utf-8") as f:
            lines = f.read().split("\n")
        # From the bottom up, so that earlier line numbers stay valid; at one line, the
        # later order first.
        # (the cases of one switch from the highest address, so that they read upward).
        for index, order, sub, fn in sorted(es, key=lambda e: (e[0], e[1], e[2]), reverse=True):
            fn(lines, index)
        with open(path, "w", encoding="utf-8") as f:
            f.write("\n".join(lines))
    return len(todo)


def main(argv=None):
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap = argparse.ArgumentParser(description="Checks (or writes) the resume entries of the translated routines.")
    ap.add_argument("--root", default=here)
    ap.add_argument("--list", action="store_true", help="print every resume site")
    ap.add_argument("--write", action="store_true", help="add the missing entries to the code")
    ap.add_argument("--ext", default=".cpp", help="ending of the source files (fixtures: .cpp.txt)")
    args = ap.parse_args(argv)
    global SOURCE_EXT
    SOURCE_EXT = args.ext
    root = os.path.abspath(args.root)
    if args.write:
        n = write_entries(root)
        print(f"wrote entries for {n} resume sites")
    sites, faults = check(root)
    if args.list:
        for s in sites:
            print(f"{s.where()}: {s.func} ${s.ret:04X} -> RESUME({s.body}, 0x{s.ret:04X})")
    for rel, line, what in faults:
        print(f"{rel}:{line}: {what}")
    return 1 if faults else 0



if __name__ == "__main__":
    sys.exit(main())

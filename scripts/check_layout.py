#!/usr/bin/env python3
"""Layout check of the translated routines.

Every translated routine is written with the routine kit, one call per 6502 instruction.
This script lays those calls out at their 6502 byte sizes from the routine's start address
and reports every place where the code's own addresses disagree with that layout.

Usage: check_layout.py [--root DIR] [files...]
  No files: every game/**/*.cpp under DIR (default: the repository holding this script).
  Exit 0 when everything passes; 1 with one line per fault, "file:line: what".

What is laid out
  ROUTINE(func_X), ROUTINE_AT(func_X, 0xA), BODY(func_X_body), BODY_AT(func_X_body, 0xA):
  from the address in the name, or the explicit one. A function template whose parameter
  is its first address (`template <uint16_t kStart> void code(...)`) is laid out once from
  the lowest address it is instantiated with; a BODY or ROUTINE whose whole code is
  `code<0xA>(...)` is an instance starting at $A (its entry selectors are resolved through
  the constexpr address array passed to `label_of(array, count, entry)`, if any).

Sizes
  immediate, zp, zp,X, zp,Y, (zp,X), (zp),Y: 2     absolute, abs,X, abs,Y: 3
  accumulator and implied (incl. pushes, pulls, flag ops): 1
  branches (either form): 2       JSR (jsr, jsr_addr, jsr_task, jsr_table): 3
  JMP absolute (jmp, jmp_copy, jmp_addr, jmp_label) and JMP indirect (jmp_ind, jmp_ind_call, jmp_ind_call_miss_returns): 3
  RTS, RTI: 1
  BRK: 2 -- the 6502 pushes the BRK's address + 2, so the byte after the opcode (the
     signature byte) belongs to the instruction; code after a BRK starts 2 bytes on.
  tail/tail_addr (as the target of a taken branch, or as a run-on into the function whose
  address the code reaches there), table_jump, table_jump_addr,
  table_miss: 0 (the branch or the inlined table choice made them; a jsr_table is
  followed by no bytes for the inlined choice).
  fall_into(addr): 0 bytes, anywhere -- the code runs on (or a JMP made with jmp_label()
  goes on) into code that another function holds (a segment of the same body, or the rest
  of another routine).
  A file-local helper `void name() { ... }` made of kit calls counts as its own layout
  (e.g. a JMP written once in a helper).
  A statement whose line carries the comment `// layout: N bytes ...` counts N bytes
  instead of its calls: for host steps that stand for one 6502 instruction without a kit
  call of their own (a JMP (ind) carried out by a fiber switch).

Code that runs below its names
  A file with the comment `// layout: runs at $8000` holds code of an 8 KB bank named by
  its $A000-window addresses (func_A2D1_b4) that runs in the $8000 window: routines, entries
  and labels are laid out and checked at the run address, $2000 below the name.

Segments
  SEGMENT(name, 0xA) { switch (at) { case 0xA: goto l_A; ... default: return segment_miss(at); } ... }
  is a stretch of one body's code in a function of its own (func_DBB3_body, whose dispatcher
  picks the segment by address); it is laid out from $A like a routine. When every file is
  checked, the entry-label table of that body (`constexpr LabelAt kDBB3Labels[]` of
  {selector, address} pairs) is checked too: each ENTRY of the body names the address its
  selector has in the table, and each address in the table is a label some segment lays out
  there.

Host code that is not an instruction
  Calls of the known host helpers below (bus reads, fiber operations, clock counts) are
  0 bytes. Any other call inside a routine is reported, so that nothing is skipped by
  accident. The selector switch `switch (entry)` (and any switch whose cases are only
  `goto l_X;`) makes no bytes; `if (!jsr(...)) return;` is the JSR alone.

Code that is not linear
  `if constexpr` / an `if` on a host condition, and a switch on a host value with
  several cases (an inlined table choice): every alternative is laid out from the same
  address and all of them must have the same size (a missing else counts 0 bytes); the
  layout goes on after them. A fault is reported where they differ.

Checks
  - every label l_XXXX: is laid out at $XXXX (after a fault the layout goes on from $XXXX,
    so every fault is reported once, where it is made);
  - every entry wrapper ENTRY(func_X..., body, sel) (ENTRY_AT: its explicit address) is
    where the label its selector switch sends sel to lies (selector 0 or unknown: the
    body's start);
  - every JSR site address (first argument of jsr, jsr_addr, jsr_task, jsr_table; the
    address of jmp_ind_call; brk's address) equals the address of that instruction, and so
    does the address a scheduler mark (coroutine_scheduler_at) names, unless it is 0;
  - a selector case that is an address ($8000 and up) goes to the label laid out there;
  - a tail transfer (jmp, tail) to an entry of the same body lands where that entry's
    code is laid out;
  - a branch to a label at or before it uses the _back form, a forward one does not, and
    its target lies within the 6502 branch range; so does a branch that leaves the routine
    by a tail transfer whose target address is known (a name spelling it, or a number).
"""
import argparse
import os
import re
import sys

SIZE2_SUFFIXES = ("_imm", "_zp", "_zpx", "_zpy", "_indx", "_indy")
SIZE3_SUFFIXES = ("_abs", "_absx", "_absy")
IMPLIED = {"inx", "iny", "dex", "dey", "tax", "tay", "txa", "tya", "tsx", "txs", "clc",
           "sec", "cli", "sei", "clv", "cld", "sed", "nop", "pha", "php", "pla", "plp",
           "asl_a", "lsr_a", "rol_a", "ror_a", "rts", "rti"}
MNEMONICS = {"lda", "ldx", "ldy", "sta", "stx", "sty", "and", "ora", "eor", "adc", "sbc",
             "cmp", "cpx", "cpy", "bit", "asl", "lsr", "rol", "ror", "inc", "dec"}
BRANCHES = {"bcc", "bcs", "bne", "beq", "bpl", "bmi", "bvc", "bvs"}
JSR_OPS = {"jsr", "jsr_addr", "jsr_task", "jsr_table"}
JMP_OPS = {"jmp", "jmp_copy", "jmp_addr", "jmp_label", "jmp_ind"}
IND_CALLS = {"jmp_ind_call", "jmp_ind_call_miss_returns"}
ZERO_OPS = {"tail", "tail_addr", "table_jump", "table_jump_addr", "table_miss", "fall_into"}
# Host helpers a routine may call that are no 6502 instruction (0 bytes).
HOST_CALLS = {"nes_read", "nes_write", "nes_read16zp", "nes_read16_jmpbug",
              "maybe_trigger_vblank", "coroutine_scheduler_setjmp", "coroutine_start",
              "coroutine_resume", "coroutine_yield", "cpu_push", "cpu_pull",
              "cpu_push_interrupt_frame", "cpu_set_status", "cpu_status_byte",
              "runtime_begin_post_nmi", "segment_miss", "fixed_code", "fixed_code_label", "runtime_end_post_nmi", "kit_run", "kit_run_addr",
              "label_of", "static_cast", "reinterpret_cast", "sizeof", "trelk_stack_pop",
              "skip_idle_passes", "coroutine_scheduler_at", "sigsetjmp",
              "coroutine_scheduler_landing", "coroutine_scheduler_land"}

DEF_RE = re.compile(r"^\s*(ROUTINE|BODY)\s*\(\s*(func_[0-9A-F]{4}\w*)\s*\)\s*\{", re.M)
SEGMENT_RE = re.compile(r"^\s*SEGMENT\s*\(\s*(\w+)\s*,\s*(0x[0-9A-Fa-f]+)\s*\)\s*\{", re.M)
LABEL_TABLE_RE = re.compile(r"constexpr\s+LabelAt\s+(\w+)\s*\[\s*\]\s*=\s*\{(.*?)\n\};", re.S)
LABEL_PAIR_RE = re.compile(r"\{\s*(\d+)\s*,\s*(0x[0-9A-Fa-f]+)\s*\}")
RUNS_AT_8000_RE = re.compile(r"//\s*layout:\s*runs at \$8000\b")
RUNS_AT_A000_RE = re.compile(r"//\s*layout:\s*runs at \$A000\b")
DEF_AT_RE = re.compile(
    r"^\s*(ROUTINE_AT|BODY_AT)\s*\(\s*(func_[0-9A-F]{4}\w*)\s*,\s*(0x[0-9A-Fa-f]+)\s*\)\s*\{", re.M)
ENTRY_RE = re.compile(r"^\s*ENTRY\s*\(\s*(func_[0-9A-F]{4}\w*)\s*,\s*(\w+)\s*,\s*(\d+)\s*\)", re.M)
ENTRY_AT_RE = re.compile(
    r"^\s*ENTRY_AT\s*\(\s*(\w+)\s*,\s*(0x[0-9A-Fa-f]+)\s*,\s*(\w+)\s*,\s*(\d+)\s*\)", re.M)
TEMPLATE_RE = re.compile(
    r"^\s*template\s*<\s*(?:uint16_t|int|unsigned)\s+(\w+)\s*>\s*void\s+(\w+)\s*\([^)]*\)\s*\{", re.M)
HELPER_RE = re.compile(r"^\s*(?:static\s+)?(?:inline\s+)?void\s+(\w+)\s*\(\s*\)\s*\{", re.M)
CONST_RE = re.compile(r"constexpr\s+\w+\s+(\w+)\s*=\s*(0x[0-9A-Fa-f]+|\d+)\s*;")
ARRAY_RE = re.compile(r"constexpr\s+uint16_t\s+(\w+)\s*\[\s*\d*\s*\]\s*=\s*\{([^}]*)\}", re.S)
MARKER_RE = re.compile(r"//\s*layout:\s*(\d+)\s*bytes?\b")
LABEL_NAME_RE = re.compile(r"^l_([0-9A-F]{4})$")
FUNC_ADDR_RE = re.compile(r"^func_([0-9A-F]{4})")
# Constants of the game's headers (load_header_consts).
HEADER_CONSTS = {}


def game_files(root, ext):
    """The files under game/ with the extension, in a fixed order."""
    files = []
    for dirpath, dirnames, filenames in os.walk(os.path.join(root, "game")):
        dirnames.sort()
        files += [os.path.join(dirpath, n) for n in sorted(filenames) if n.endswith(ext)]
    return files


def load_header_consts(root):
    """Reads the constants of the game's headers, which the sources use by name."""
    for path in game_files(root, ".h"):
        with open(path, encoding="utf-8") as f:
            text = strip_comments(f.read())[0]
        for m in CONST_RE.finditer(text):
            HEADER_CONSTS.setdefault(m.group(1), int(m.group(2), 0))

TOKEN_RE = re.compile(r"""
    (?P<ws>\s+)
  | (?P<id>[A-Za-z_]\w*)
  | (?P<num>0[xX][0-9A-Fa-f]+[uUlL]*|\d+[uUlL]*)
  | (?P<str>"(?:\\.|[^"\\])*"|'(?:\\.|[^'\\])*')
  | (?P<op>::|->|<<=|>>=|<=|>=|==|!=|&&|\|\||<<|>>|\+\+|--|[-+*/%&|^]=|[{}()\[\];:,.<>=!~?&|^+\-*/%#])
""", re.X)


class Tok:
    __slots__ = ("kind", "text", "line")

    def __init__(self, kind, text, line):
        self.kind, self.text, self.line = kind, text, line

    def __repr__(self):
        return f"{self.text}@{self.line}"


def strip_comments(src):
    """Blanks comments (keeping line breaks); returns the text and {line: marker bytes}."""
    out, markers, i, line, n = [], {}, 0, 1, len(src)
    while i < n:
        c = src[i]
        if c == "/" and i + 1 < n and src[i + 1] == "/":
            j = src.find("\n", i)
            j = n if j < 0 else j
            m = MARKER_RE.search(src[i:j])
            if m:
                markers[line] = int(m.group(1))
            out.append(" " * (j - i))
            i = j
        elif c == "/" and i + 1 < n and src[i + 1] == "*":
            j = src.find("*/", i + 2)
            j = n if j < 0 else j + 2
            chunk = src[i:j]
            out.append("".join("\n" if ch == "\n" else " " for ch in chunk))
            line += chunk.count("\n")
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and src[j] != c:
                j += 2 if src[j] == "\\" else 1
            out.append(src[i:j + 1])
            i = j + 1
        else:
            if c == "\n":
                line += 1
            out.append(c)
            i += 1
    return "".join(out), markers


def tokenize(text, start_line):
    toks, pos, line = [], 0, start_line
    while pos < len(text):
        m = TOKEN_RE.match(text, pos)
        if not m:
            toks.append(Tok("op", text[pos], line))
            pos += 1
            continue
        kind = m.lastgroup
        if kind != "ws":
            toks.append(Tok(kind, m.group(), line))
        line += m.group().count("\n")
        pos = m.end()
    return toks


def match_brace(text, open_pos):
    depth = 0
    for i in range(open_pos, len(text)):
        if text[i] == "{":
            depth += 1
        elif text[i] == "}":
            depth -= 1
            if depth == 0:
                return i
    return len(text) - 1


# ---- statement parser ---------------------------------------------------------------------

class ParseError(Exception):
    def __init__(self, line, what):
        super().__init__(what)
        self.line, self.what = line, what


class Parser:
    def __init__(self, toks):
        self.t, self.i = toks, 0

    def peek(self, k=0):
        j = self.i + k
        return self.t[j] if j < len(self.t) else Tok("eof", "", self.t[-1].line if self.t else 0)

    def take(self, text=None):
        tok = self.peek()
        if text is not None and tok.text != text:
            raise ParseError(tok.line, f"expected '{text}', found '{tok.text}'")
        self.i += 1
        return tok

    def parens(self):
        """Tokens inside a balanced ( ... ), the parentheses consumed."""
        self.take("(")
        depth, out = 1, []
        while True:
            tok = self.take()
            if tok.kind == "eof":
                raise ParseError(tok.line, "unbalanced parentheses")
            if tok.text == "(":
                depth += 1
            elif tok.text == ")":
                depth -= 1
                if depth == 0:
                    return out
            out.append(tok)

    def until_semicolon(self):
        out, depth = [], 0
        while True:
            tok = self.take()
            if tok.kind == "eof":
                raise ParseError(tok.line, "missing ';'")
            if tok.text in "([{":
                depth += 1
            elif tok.text in ")]}":
                depth -= 1
            elif tok.text == ";" and depth == 0:
                return out
            out.append(tok)

    def block(self):
        """Statements up to the closing brace of the current block (consumed)."""
        stmts = []
        while self.peek().text != "}":
            if self.peek().kind == "eof":
                raise ParseError(self.peek().line, "missing '}'")
            stmts.append(self.stmt())
        self.take("}")
        return stmts

    def stmt(self):
        tok = self.peek()
        line = tok.line
        if tok.text == "{":
            self.take()
            return ("block", line, self.block())
        if tok.text == ";":
            self.take()
            return ("block", line, [])
        if tok.kind == "id" and self.peek(1).text == ":" and tok.text not in ("default",):
            self.take()
            self.take()
            return ("label", line, tok.text)
        if tok.text == "if":
            self.take()
            constexpr = False
            if self.peek().text == "constexpr":
                self.take()
                constexpr = True
            cond = self.parens()
            then = self.stmt()
            other = None
            if self.peek().text == "else":
                self.take()
                other = self.stmt()
            return ("if", line, cond, then, other, constexpr)
        if tok.text == "switch":
            self.take()
            expr = self.parens()
            self.take("{")
            cases, current = [], None
            while self.peek().text != "}":
                if self.peek().text == "case":
                    self.take()
                    value = []
                    while self.peek().text != ":":
                        value.append(self.take())
                    self.take(":")
                    current = (value, [])
                    cases.append(current)
                elif self.peek().text == "default":
                    self.take()
                    self.take(":")
                    current = (None, [])
                    cases.append(current)
                else:
                    if current is None:
                        raise ParseError(self.peek().line, "statement before the first case")
                    current[1].append(self.stmt())
            self.take("}")
            return ("switch", line, expr, cases)
        if tok.text in ("while", "for"):
            self.take()
            head = self.parens()
            return ("loop", line, head, self.stmt())
        if tok.text == "do":
            self.take()
            body = self.stmt()
            self.take("while")
            head = self.parens()
            self.take(";")
            return ("loop", line, head, body)
        if tok.text == "goto":
            self.take()
            target = self.take()
            self.take(";")
            return ("goto", line, target.text)
        if tok.text == "return":
            self.take()
            return ("return", line, self.until_semicolon())
        return ("expr", line, self.until_semicolon())


def calls_in(toks):
    """(name, argument token lists, line) of every call `name(...)` in a token list, in order."""
    out = []
    for k, tok in enumerate(toks):
        if tok.kind == "id" and k + 1 < len(toks) and toks[k + 1].text == "(":
            depth, args, cur = 0, [], []
            for t in toks[k + 1:]:
                if t.text == "(":
                    depth += 1
                    if depth == 1:
                        continue
                elif t.text == ")":
                    depth -= 1
                    if depth == 0:
                        break
                if depth == 1 and t.text == ",":
                    args.append(cur)
                    cur = []
                else:
                    cur.append(t)
            if cur:
                args.append(cur)
            out.append((tok.text, args, tok.line))
    return out


def instr_size(name):
    """Byte size of a kit call, or None when `name` is no kit instruction."""
    if name in IMPLIED:
        return 1
    base = name[:-5] if name.endswith("_back") else name
    if base in BRANCHES:
        return 2
    if name in JSR_OPS or name in JMP_OPS or name in IND_CALLS:
        return 3
    if name == "brk":
        return 2
    if name in ZERO_OPS:
        return 0
    mnemonic, _, mode = name.partition("_")
    if mnemonic in MNEMONICS and mode:
        if "_" + mode in SIZE2_SUFFIXES:
            return 2
        if "_" + mode in SIZE3_SUFFIXES:
            return 3
    return None


# ---- layout -------------------------------------------------------------------------------

class FileCtx:
    def __init__(self, path, rel, text, markers):
        self.path, self.rel, self.text, self.markers = path, rel, text, markers
        self.consts = {m.group(1): int(m.group(2), 0) for m in CONST_RE.finditer(text)}
        self.arrays = {m.group(1): [int(v, 0) for v in re.findall(r"0x[0-9A-Fa-f]+|\d+", m.group(2))]
                       for m in ARRAY_RE.finditer(text)}
        self.helpers = {}   # name -> byte size
        self.yielding_helpers = set()  # helpers that yield the running task
        self.faults = []
        self.run_addr = lambda a: a   # name address -> run address (set per file)

    def fault(self, line, what):
        self.faults.append((self.rel, line, what))

    def value(self, toks):
        """An address argument: a literal or a file constant; None if not known."""
        text = "".join(t.text for t in toks)
        text = re.sub(r"static_cast<\w+>", "", text).strip("()")
        if re.fullmatch(r"0[xX][0-9A-Fa-f]+[uU]?|\d+[uU]?", text):
            return int(text.rstrip("uU"), 0)
        if text in self.consts:
            return self.consts[text]
        return HEADER_CONSTS.get(text)


class Layout:
    """Lays out one function's statements; collects labels, entries' sites and checks."""

    def __init__(self, ctx, name, start, entries_of_body=None, helper=False):
        self.ctx, self.name, self.start = ctx, name, start
        self.labels = {}       # label -> laid address
        self.selectors = {}    # selector -> label
        self.branches = []     # (line, address, target label, back form)
        self.tails = []        # (line, target func name) of jmp/tail to a function
        self.helper = helper
        # For the resume-site analysis: every call site (line, site, op, target) whose
        # target is a function name, an address, or None when only known at run time;
        # transfers (line, target) likewise; and whether the code yields its task.
        self.calls = []
        self.transfers = []
        self.yields = False
        # Straight-line knowledge of the banks a call runs with: A after an immediate load,
        # and the 8 KB banks stored into prg_r6 / prg_r7 since the last label.
        self.known_a = None
        self.banks = {}

    def fault(self, line, what):
        self.ctx.fault(line, f"{self.name}: {what}")

    def marker_size(self, toks, line):
        lines = {line} | {t.line for t in toks}
        for ln in sorted(lines):
            if ln in self.ctx.markers:
                return self.ctx.markers[ln]
        return None

    def ops(self, toks, addr, line, in_branch=False):
        """Lays out the calls of one expression; returns the address after them."""
        marked = self.marker_size(toks, line)
        if marked is not None:
            return addr + marked
        for name, args, ln in calls_in(toks):
            size = instr_size(name)
            if size is None:
                if name == "coroutine_yield" or name in self.ctx.yielding_helpers:
                    self.yields = True
                if name in self.ctx.helpers:
                    addr += self.ctx.helpers[name]
                elif name in HOST_CALLS:
                    if name == "coroutine_scheduler_at" and args:
                        # The scheduler's mark names the instruction that follows it (0: none).
                        mark = self.ctx.value(args[0])
                        if mark is None or (mark != 0 and mark != addr):
                            self.fault(ln, f"coroutine_scheduler_at names ${mark or 0:04X}; the next instruction "
                                           f"lies at ${addr:04X}")
                else:
                    self.fault(ln, f"'{name}' is neither a kit instruction nor a known host call")
                continue
            if name in ("tail", "tail_addr") and not in_branch and self.run_on_target(name, args) != addr:
                self.fault(ln, f"{name} outside a taken branch (and not a run-on into the next address): use jmp")
            site = None
            if name in JSR_OPS or name in IND_CALLS or name == "brk":
                if args:
                    site = self.ctx.value(args[0])
                if self.helper:
                    self.fault(ln, f"{name} in a helper: its site address cannot be checked")
                elif site is None:
                    self.fault(ln, f"{name}: site address is not a literal or file constant")
                elif site != addr:
                    self.fault(ln, f"{name} site ${site:04X} lies at ${addr:04X} by the layout")
            self.note_flow(name, args, ln, site)
            self.note_banks(name, args)
            if name in ("jmp", "jmp_copy", "tail") and args and args[0] and args[0][0].kind == "id":
                self.tails.append((ln, args[0][0].text))
            if name in ("jmp_addr", "tail_addr", "fall_into") and args:
                target = self.ctx.value(args[0])
                if target is not None:
                    self.tails.append((ln, f"func_{target:04X}"))
            base = name[:-5] if name.endswith("_back") else name
            if base in BRANCHES:
                self.pending_branch = (ln, addr, name.endswith("_back"))
            addr += size
        return addr

    def target_of(self, toks):
        """A call or transfer target: a function name, an address, or None (run time)."""
        if not toks:
            return None
        if len(toks) == 1 and toks[0].kind == "id" and toks[0].text.startswith("func_"):
            return toks[0].text
        return self.ctx.value(toks)

    def note_banks(self, name, args):
        first = "".join(t.text for a in args[:1] for t in a)
        if name == "lda_imm":
            self.known_a = self.ctx.value(args[0]) if args else None
        elif name in ("sta_zp", "sta_abs") and first in ("prg_r6", "prg_r7"):
            if self.known_a is None:
                self.banks.pop(first, None)
            else:
                self.banks[first] = self.known_a
        elif name in ("jsr", "jsr_addr", "jsr_task", "jmp_ind_call", "jmp_ind_call_miss_returns"):
            target = "".join(t.text for t in args[1]) if len(args) > 1 else ""
            if target != "func_FF6B":
                self.banks = {}
            self.known_a = None
        elif (name.startswith(("lda", "adc", "sbc", "and", "ora", "eor", "asl_a", "lsr_a", "rol_a", "ror_a"))
              or name in ("pla", "txa", "tya")):
            self.known_a = None

    def note_flow(self, name, args, ln, site):
        if name in ("jsr", "jsr_task", "jsr_addr"):
            self.calls.append((ln, site, name, self.target_of(args[1]) if len(args) > 1 else None,
                               dict(self.banks)))
        elif name in IND_CALLS:
            self.calls.append((ln, site, name, None, dict(self.banks)))
        elif name in ("jmp", "jmp_copy", "tail", "jmp_addr", "tail_addr", "fall_into", "table_jump",
                      "table_jump_addr", "jmp_ind"):
            target = None if name == "jmp_ind" else self.target_of(args[0] if args else [])
            self.transfers.append((ln, name, target, dict(self.banks)))

    def run_on_target(self, name, args):
        """Address a tail transfer goes to (tail: from the function's name), or None."""
        if not args or not args[0]:
            return None
        if name == "tail_addr":
            return self.ctx.value(args[0])
        m = re.match(r"func_([0-9A-F]{4})", args[0][0].text)
        return self.ctx.run_addr(int(m.group(1), 16)) if m else None

    def has_ops(self, toks):
        return any(instr_size(n) is not None or n in self.ctx.helpers for n, _, _ in calls_in(toks))

    def seq(self, stmts, addr):
        for s in stmts:
            addr = self.stmt(s, addr)
        return addr

    def stmt(self, s, addr):
        kind, line = s[0], s[1]
        if kind == "block":
            return self.seq(s[2], addr)
        if kind == "label":
            label = s[2]
            self.banks = {}
            self.known_a = None
            if label in self.labels:
                self.fault(line, f"label {label} laid out twice")
            self.labels[label] = (addr, line)
            m = LABEL_NAME_RE.match(label)
            if m and int(m.group(1), 16) != addr:
                self.fault(line, f"label {label} lies at ${addr:04X} by the layout")
                # Go on from the label's own address, so that each fault is reported
                # where it is made and not again at every label after it.
                addr = int(m.group(1), 16)
                self.labels[label] = (addr, line)
            return addr
        if kind == "expr" or kind == "return":
            return self.ops(s[2], addr, line)
        if kind == "goto":
            return addr
        if kind == "loop":
            end = self.stmt(s[3], addr)
            if end != addr or self.has_ops(s[2]):
                self.fault(line, "host loop around 6502 instructions")
            return addr
        if kind == "if":
            return self.if_stmt(s, addr)
        if kind == "switch":
            return self.switch_stmt(s, addr)
        raise AssertionError(kind)

    def if_stmt(self, s, addr):
        _, line, cond, then, other, constexpr = s
        if not constexpr and self.has_ops(cond):
            # A 6502 condition: a branch, or a JSR whose bail leaves at once.
            self.pending_branch = None
            after = self.ops(cond, addr, line)
            branch = self.pending_branch
            if branch is not None:
                target = then
                while target[0] == "block" and len(target[2]) == 1:
                    target = target[2][0]
                if target[0] == "goto":
                    self.branches.append((branch[0], branch[1], target[2], branch[2]))
                elif target[0] == "return":
                    names = [n for n, _, _ in calls_in(target[2])]
                    if not any(n in ("tail", "tail_addr") for n in names):
                        self.fault(line, "a taken branch must go to a label or make a tail transfer")
                    self.ops(target[2], after, target[1], in_branch=True)
                    dest = None
                    for n, args, _ in calls_in(target[2]):
                        if n in ("tail", "tail_addr"):
                            dest = self.run_on_target(n, args)
                    if dest is None:
                        if branch[2]:
                            self.fault(line, "_back form on a branch that leaves the routine")
                    elif branch[2] and dest > branch[1]:
                        self.fault(line, f"_back form on a forward branch to ${dest:04X}")
                    elif not branch[2] and dest <= branch[1]:
                        self.fault(line, f"backward branch to ${dest:04X} without the _back form")
                else:
                    self.fault(line, "a taken branch must go to a label or make a tail transfer")
            else:
                end = self.stmt(then, after)
                if end != after:
                    self.fault(line, "instructions under a JSR's bail condition")
            if other is not None:
                self.fault(line, "else after a 6502 condition")
            return after
        # A host condition (if constexpr included): the alternatives must lay out alike.
        if self.has_ops(cond):
            self.fault(line, "instruction in a host condition")
        end_then = self.stmt(then, addr)
        end_else = self.stmt(other, addr) if other is not None else addr
        if end_then != end_else:
            self.fault(line, f"alternatives lay out differently (${end_then:04X} / ${end_else:04X})")
        return end_then

    def switch_stmt(self, s, addr):
        _, line, expr, cases = s
        selector = [t.text for t in expr] in (["entry"], ["at"])
        def jump_only(body):
            return all(st[0] == "goto" or (st[0] == "expr" and [t.text for t in st[2]] in ([], ["break"]))
                       or (st[0] == "return" and [t.text for t in st[2]][:1] == ["segment_miss"])
                       for st in body)
        only_gotos = all(jump_only(body) for _, body in cases)
        if selector and not only_gotos:
            self.fault(line, "the selector switch may only send selectors to labels")
        if only_gotos:
            if selector:
                for value, body in cases:
                    if value is not None and body and body[0][0] == "goto":
                        self.selectors[int("".join(t.text for t in value), 0)] = body[0][2]
            return addr
        # An inlined table choice: every case from the same address, all of one size.
        ends = set()
        for value, body in cases:
            ends.add(self.seq(body, addr))
        if len(ends) > 1:
            self.fault(line, "cases lay out differently: " +
                       ", ".join(f"${e:04X}" for e in sorted(ends)))
        return min(ends) if ends else addr

    def finish(self):
        # A selector that is an address ($8000 and up: a resume entry, a landing) goes to the
        # label laid out there.
        for value, label in self.selectors.items():
            if value >= 0x8000 and label in self.labels and self.labels[label][0] != value:
                line = self.labels[label][1]
                self.fault(line, f"selector ${value:04X} goes to {label}, which lies at ${self.labels[label][0]:04X}")
        for line, at, label, back in self.branches:
            m = LABEL_NAME_RE.match(label)
            target = int(m.group(1), 16) if m else self.labels.get(label, (None,))[0]
            if target is None:
                self.fault(line, f"branch to unknown label {label}")
                continue
            if target <= at and not back:
                self.fault(line, f"backward branch to {label} without the _back form")
            if target > at and back:
                self.fault(line, f"_back form on a forward branch to {label}")
            offset = target - (at + 2)
            if not -128 <= offset <= 127:
                self.fault(line, f"branch to {label} out of range ({offset})")


def collect_helpers(ctx, text, toks_of):
    defined = {m.start() for m in DEF_RE.finditer(text)} | {m.start() for m in DEF_AT_RE.finditer(text)}
    for m in HELPER_RE.finditer(text):
        if m.group(1).startswith("func_") or m.start() in defined:
            continue
        brace = text.index("{", m.end() - 1)
        toks = toks_of(brace)
        try:
            stmts = Parser(toks).block()
        except ParseError:
            continue
        lay = Layout(ctx, m.group(1), 0, helper=True)
        if any(n == "coroutine_yield" for n, _, _ in calls_in(toks)):
            ctx.yielding_helpers.add(m.group(1))
        if any(instr_size(n) is not None for n, _, _ in calls_in(toks)):
            ctx.helpers[m.group(1)] = lay.seq(stmts, 0)


def check_file(path, rel, glob=None):
    with open(path, encoding="utf-8") as f:
        raw = f.read()
    text, markers = strip_comments(raw)
    ctx = FileCtx(path, rel, text, markers)

    def line_of(pos):
        return text.count("\n", 0, pos) + 1

    def toks_of(brace):
        end = match_brace(text, brace)
        return tokenize(text[brace + 1:end + 1], line_of(brace + 1))

    collect_helpers(ctx, text, toks_of)
    # A bank named in one PRG window but run in the other: its names spell the other
    # window's addresses, its labels and JSR sites the run addresses.
    if RUNS_AT_8000_RE.search(raw):
        def run_addr(a):
            return a - 0x2000 if 0xA000 <= a < 0xC000 else a
    elif RUNS_AT_A000_RE.search(raw):
        def run_addr(a):
            return a + 0x2000 if 0x8000 <= a < 0xA000 else a
    else:
        def run_addr(a):
            return a
    ctx.run_addr = run_addr

    defs = []   # (kind, name, start address or None, line, toks)
    for m in DEF_RE.finditer(text):
        name = m.group(2)
        addr = run_addr(int(FUNC_ADDR_RE.match(name).group(1), 16))
        brace = m.end() - 1
        defs.append((m.group(1), name, addr, line_of(m.start()), toks_of(brace)))
    for m in SEGMENT_RE.finditer(text):
        brace = m.end() - 1
        defs.append(("SEGMENT", m.group(1), int(m.group(2), 16), line_of(m.start()), toks_of(brace)))
    for m in DEF_AT_RE.finditer(text):
        brace = m.end() - 1
        defs.append((m.group(1).replace("_AT", ""), m.group(2), int(m.group(3), 16),
                     line_of(m.start()), toks_of(brace)))

    # Template instances: a body or routine whose whole code is `tmpl<0xA>(...)`.
    templates = {}
    for m in TEMPLATE_RE.finditer(text):
        templates[m.group(2)] = (line_of(m.start()), toks_of(m.end() - 1), [])
    instances = {}   # def name -> (template, start, label array or None)
    for kind, name, addr, line, toks in defs:
        texts = [t.text for t in toks]
        if texts and texts[0] in templates and len(texts) > 4 and texts[1] == "<":
            start = ctx.value(toks[2:3])
            array = None
            for fn, args, _ in calls_in(toks):
                if fn == "label_of" and args and args[0]:
                    array = ctx.arrays.get(args[0][0].text)
            instances[name] = (texts[0], start, array)
            templates[texts[0]][2].append(start)
            if start != addr:
                ctx.fault(line, f"{name} starts at ${addr:04X} but runs the code from ${start:04X}")

    layouts = {}
    for tname, (line, toks, starts) in templates.items():
        if not starts:
            continue
        lay = Layout(ctx, tname, min(starts))
        try:
            lay.seq(Parser(toks).block(), lay.start)
        except ParseError as e:
            ctx.fault(e.line, f"{tname}: cannot parse: {e.what}")
            continue
        lay.finish()
        layouts[tname] = lay
    for kind, name, addr, line, toks in defs:
        if name in instances:
            tname, start, _ = instances[name]
            lay = layouts.get(tname)
            if lay and start is not None:
                label = f"l_{start:04X}"
                if lay.labels.get(label, (None,))[0] != start:
                    ctx.fault(line, f"{name}: no code of {tname} laid out at ${start:04X}")
            continue
        lay = Layout(ctx, name, addr)
        try:
            lay.seq(Parser(toks).block(), addr)
        except ParseError as e:
            ctx.fault(e.line, f"{name}: cannot parse: {e.what}")
            continue
        lay.finish()
        layouts[name] = lay

    if glob is not None:
        for kind, name, addr, line, toks in defs:
            if kind == "SEGMENT" and name in layouts:
                for label, (at, _) in layouts[name].labels.items():
                    glob["segment_labels"].add(at)
                glob["segment_labels"].add(addr)
        for m in LABEL_TABLE_RE.finditer(text):
            pairs = [(int(a), int(b, 16)) for a, b in LABEL_PAIR_RE.findall(m.group(2))]
            glob["tables"].append((rel, line_of(m.start()), m.group(1), pairs))
        for m in ENTRY_RE.finditer(text):
            glob["entries"].append((rel, line_of(m.start()), m.group(1), m.group(2), int(m.group(3)),
                                    run_addr(int(FUNC_ADDR_RE.match(m.group(1)).group(1), 16))))

    def entry_address(body, selector, line):
        """Laid-out address where `body` starts for `selector`, or None when unknown here."""
        if body in instances:
            tname, start, array = instances[body]
            lay = layouts.get(tname)
            if lay is None:
                return None
            at = start
            if array is not None:
                at = array[selector] if 0 <= selector < len(array) else array[0]
            label = f"l_{at:04X}"
            if label not in lay.labels:
                ctx.fault(line, f"selector {selector} of {body}: no label {label} in {tname}")
                return None
            return lay.labels[label][0]
        lay = layouts.get(body)
        if lay is None:
            return None
        label = lay.selectors.get(selector)
        if label is None:
            return lay.start
        return lay.labels.get(label, (None,))[0]

    entries = {}   # entry name -> (body, selector)
    for m in ENTRY_RE.finditer(text):
        fn, body, sel = m.group(1), m.group(2), int(m.group(3))
        entries[fn] = (body, sel)
        at = entry_address(body, sel, line_of(m.start()))
        want = run_addr(int(FUNC_ADDR_RE.match(fn).group(1), 16))
        if at is not None and at != want:
            ctx.fault(line_of(m.start()), f"entry {fn} (selector {sel}) lies at ${at:04X} by the layout")
    for m in ENTRY_AT_RE.finditer(text):
        fn, want, body, sel = m.group(1), int(m.group(2), 16), m.group(3), int(m.group(4))
        entries[fn] = (body, sel)
        at = entry_address(body, sel, line_of(m.start()))
        if at is not None and at != want:
            ctx.fault(line_of(m.start()), f"entry {fn} (selector {sel}) lies at ${at:04X} by the layout")

    # Tail transfers to an entry of the same body.
    for name, lay in layouts.items():
        bodies = {name} | {b for b, (t, _, _) in instances.items() if t == name}
        for line, target in lay.tails:
            if target not in entries or entries[target][0] not in bodies:
                continue
            body, sel = entries[target]
            at = entry_address(body, sel, line)
            want = run_addr(int(FUNC_ADDR_RE.match(target).group(1), 16)) if FUNC_ADDR_RE.match(target) else None
            if at is not None and want is not None and at != want:
                ctx.fault(line, f"{name}: transfer to {target} reaches ${at:04X} by the layout")
    if glob is not None and "files" in glob:
        glob["files"].append({"rel": rel, "path": path, "layouts": layouts, "instances": instances,
                              "entries": entries, "defs": [d[:4] for d in defs],
                              "run_addr": run_addr, "entry_address": entry_address})
    return ctx.faults


def check_label_tables(glob):
    """Entry-label tables of segmented bodies against the ENTRY lines and the segments."""
    faults = []
    for rel, line, table, pairs in glob["tables"]:
        body = "func_" + table[1:].replace("Labels", "") + "_body" if table.startswith("k") else None
        by_sel = dict(pairs)
        for sel, at in pairs:
            if at not in glob["segment_labels"]:
                faults.append((rel, line, f"{table}: selector {sel} names ${at:04X}, which no segment lays out as a label"))
        for erel, eline, fn, ebody, sel, want in glob["entries"]:
            if ebody != body:
                continue
            if sel not in by_sel:
                faults.append((erel, eline, f"entry {fn}: selector {sel} is not in {table}"))
            elif by_sel[sel] != want:
                faults.append((erel, eline, f"entry {fn} (selector {sel}) is ${by_sel[sel]:04X} in {table}"))
    return faults


def main(argv=None):
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap = argparse.ArgumentParser(description="Checks the 6502 layout of translated routines.")
    ap.add_argument("--root", default=here, help="repository root (default: %(default)s)")
    ap.add_argument("files", nargs="*", help="files to check (default: game/**/*.cpp)")
    args = ap.parse_args(argv)
    root = os.path.abspath(args.root)
    files = []
    if args.files:
        for f in args.files:
            p = f if os.path.exists(f) else os.path.join(root, f)
            if not os.path.isfile(p):
                print(f"{f}: no such file", file=sys.stderr)
                return 2
            files.append(os.path.abspath(p))
    else:
        files = game_files(root, ".cpp")
    load_header_consts(root)
    faults = []
    glob = {"segment_labels": set(), "tables": [], "entries": []}
    for p in files:
        rel = os.path.relpath(p, root)
        if rel.startswith(".."):
            rel = p
        faults += check_file(p, rel, glob)
    if not args.files:
        faults += check_label_tables(glob)
    for rel, line, what in faults:
        print(f"{rel}:{line}: {what}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

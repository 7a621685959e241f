// Registry of translated routines, the indirect-call dispatcher, and the transfer
// machinery (tail transfers, placeholder misses) that the routine kit builds on.
#pragma once
#include <cstdint>

using RoutineFn = void (*)();

constexpr int kFixedBank = -1;  // bank of a routine of the fixed bank $C000-$FFFF

struct RoutineEntry {
    uint16_t addr;    // 6502 address as the routine's name spells it
    int8_t bank;      // 16 KB bank of the name suffix, or kFixedBank
    RoutineFn fn;     // the routine or entry wrapper
    const char* name; // "func_8AFB_b14"
    bool placeholder; // stands in for a routine not translated yet
};

// Registration from a static initialiser beside the routine's definition.
struct RoutineRegistrar {
    RoutineRegistrar(uint16_t addr, int bank, RoutineFn fn, const char* name,
                     bool placeholder = false);
};
#define KIT_CAT2(a, b) a##b
#define KIT_CAT(a, b) KIT_CAT2(a, b)

namespace kit {
// What a routine's name says of it: "func_8AFB_b14" is $8AFB of 16 KB bank 14,
// "func_C8D0" is $C8D0 of the fixed bank; `body` for the "_body" forms.
struct RoutineName {
    bool ok;
    uint16_t addr;
    int8_t bank;
    bool body;
};
consteval int hex_digit(char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}
consteval bool same_text(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}
consteval RoutineName parse_routine_name(const char* s) {
    RoutineName bad{false, 0, kFixedBank, false};
    const char* prefix = "func_";
    for (int i = 0; i < 5; ++i)
        if (s[i] != prefix[i]) return bad;
    int addr = 0;
    for (int i = 5; i < 9; ++i) {
        int d = hex_digit(s[i]);
        if (d < 0) return bad;
        addr = addr * 16 + d;
    }
    const char* p = s + 9;
    int bank = kFixedBank;
    if (p[0] == '_' && p[1] == 'b' && !same_text(p, "_body")) {
        p += 2;
        if (*p < '0' || *p > '9' || (*p == '0' && p[1] >= '0' && p[1] <= '9')) return bad;
        bank = 0;
        while (*p >= '0' && *p <= '9') bank = bank * 10 + (*p++ - '0');
        // 32 banks of 8 KB make 16 of 16 KB; banked code lies in $8000-$BFFF.
        if (bank > 15 || addr < 0x8000 || addr >= 0xC000) return bad;
    } else if (addr < 0x8000) {
        return bad;
    }
    bool body = false;
    if (same_text(p, "_body")) body = true;
    else if (*p) return bad;
    return RoutineName{true, static_cast<uint16_t>(addr), static_cast<int8_t>(bank), body};
}
consteval RoutineName entry_name(const char* s) {
    RoutineName n = parse_routine_name(s);
    if (n.body) n.ok = false;
    return n;
}
consteval RoutineName body_name(const char* s) {
    RoutineName n = parse_routine_name(s);
    if (!n.body) n.ok = false;
    return n;
}
}  // namespace kit

// Registers a routine or entry wrapper defined in this file; address and bank come from
// its name, so they cannot disagree with it. Game code uses the forms in runtime/kit.h
// (ROUTINE, ENTRY, PLACEHOLDER), which register through this.
#define KIT_REGISTER_NAMED(fn, at, is_placeholder)                                         \
    static_assert(kit::entry_name(#fn).ok, #fn " is not a routine name (func_XXXX or func_XXXX_bN)"); \
    static const RoutineRegistrar KIT_CAT(s_reg_, fn) {                                    \
        (at), kit::entry_name(#fn).bank, (fn), #fn, (is_placeholder)                       \
    }
#define REGISTER_ROUTINE(fn) KIT_REGISTER_NAMED(fn, kit::entry_name(#fn).addr, false)

int runtime_routine_count();
const RoutineEntry* runtime_routine_at(int index);
const RoutineEntry* runtime_find_routine(const char* name);
// Registers at run time, replacing a routine of the same address and bank (tests that
// stand in routines of their own); returns the previous function or null.
RoutineFn runtime_register_routine(uint16_t addr, int bank, RoutineFn fn, const char* name);
// Drops every registration at or after `count`.
void runtime_truncate_routines(int count);

// 1 when a routine ran (and returned), 0 on a miss (the miss policy has been applied).
int call_by_address(uint16_t addr);
// The routine call_by_address would run for this address with the current banks, or null;
// nothing is run, counted or logged. `key` receives the normalised dispatch key.
RoutineFn runtime_resolve_address(uint16_t addr, uint16_t* key = nullptr);

// --- resume entries ------------------------------------------------------------------
// After a load a task goes on from the return addresses on its 6502 stack. The return
// address of a JSR whose callee can wait for a frame is a resume entry of its routine: the
// body entered with that address as its selector (selectors of $8000 and above are
// addresses), registered beside the body with RESUME(func_X_body, 0xADDR). The dispatcher
// does not see them: they are only entered to continue a task.
using BodyFn = void (*)(int);
constexpr int kResumeSelector = 0x8000;
struct ResumeEntry {
    uint16_t addr;    // run address of the instruction after the JSR
    int8_t bank8;     // 8 KB bank of the body's code, or kFixedBank
    BodyFn body;
    const char* name; // the body's name
};
struct ResumeRegistrar {
    ResumeRegistrar(uint16_t addr, int bank8, BodyFn body, const char* name);
};
int runtime_resume_count();
const ResumeEntry* runtime_resume_at(int index);
// The resume entry at a run address with the banks mapped now, or null.
const ResumeEntry* runtime_find_resume(uint16_t addr);

// --- transfer machinery -------------------------------------------------------------
// A tail transfer (JMP or branch to another routine) is not made as a nested host call:
// the routine records it here and returns, and the nearest enclosing call site (a JSR,
// the start of a fiber, an interrupt) runs it. Host frames of routines the 6502 program
// has left therefore never pile up.
struct TailTransfer {
    RoutineFn fn;     // direct target, or null
    uint16_t addr;    // dispatcher target when fn is null
    uint8_t pending;
};
extern TailTransfer g_tail;
// Set by a placeholder standing in for an untranslated routine: the call counts as a miss.
extern uint8_t g_kit_missed;

inline void kit_set_tail(RoutineFn fn) {
    g_tail.fn = fn;
    g_tail.pending = 1;
}
// A body segment (SEGMENT in the kit) entered at an address that is no label of it: a
// fault of the translation, reported and fatal.
[[noreturn]] void segment_miss(uint16_t at);

inline void kit_set_tail_addr(uint16_t addr) {
    g_tail.fn = nullptr;
    g_tail.addr = addr;
    g_tail.pending = 1;
}

// Calls a routine function: 1 ran, 0 when a placeholder reported a miss.
inline int kit_invoke(RoutineFn fn) {
    fn();
    if (g_kit_missed) {
        g_kit_missed = 0;
        return 0;
    }
    return 1;
}

// Runs pending tail transfers at a call site whose JSR pushed at `s0` (or -1 for a site
// without a JSR). Returns 0 when the callee's return address has been pulled: the site's
// own routine must then return, leaving the transfer pending for the site outside it.
// A transfer that reaches a placeholder stands for that routine's RTS: at a JSR site it
// pulls the return address (S += 2) and the JSR goes on; a site without a JSR has no
// return address of its own on the stack, so there it only ends the run. A transfer to
// an address with no routine at all ends the current routine with S as the code left it.
int kit_run_tail(int s0);
// The same after a JSR to a task-switching routine, whose S is not compared: a placeholder
// reached by a transfer pulls that JSR's return address.
void kit_run_tail_task();

// Forgets a pending transfer and a missed target (a fresh machine).
void runtime_transfer_reset();

// Call sites without a JSR (fiber start, interrupts, tests): call, then run the transfers.
int kit_run(RoutineFn fn);
int kit_run_addr(uint16_t addr);
// Goes on at a waiting task's return address: its resume entry, else the routine that
// starts there; 0 when there is neither (counted and logged as a dispatch miss).
int kit_run_resume(uint16_t addr);
// An interrupt taken where S stands: pushes its three-byte frame, runs the handler and its
// transfers. A handler that ends without an RTI (its chain reached an address with no
// routine, or a placeholder) counts as having returned by RTI, as an untranslated path
// counts as having returned: S goes back to where the interrupted code had it, instead of
// leaving the frame and the handler's pushes on the stack at every interrupt.
int kit_run_interrupt(RoutineFn fn);

// A placeholder for a routine that is not translated yet: a dispatch miss at its address.
void kit_placeholder(uint16_t addr);

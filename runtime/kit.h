// The routine kit: one inline operation per 6502 instruction form. Each operation counts
// its base cycles first, then does its effect (memory operands through the bus), then
// writes the flag bytes of g_cpu as the 6502 does. Every translated routine is written
// with these and nothing else touches the machine state on its behalf.
#pragma once
#include <cstdint>

#include "runtime/bus.h"
#include "runtime/clock.h"
#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/policy.h"
#include "runtime/shadow_stack.h"

namespace kit {
// Never defined: a zero-page operand that reaches it cannot be evaluated at compile time,
// which makes the call a compile error naming this function.
void zero_page_operand_above_FF();
// Operand of a zero-page form (_zp, _zpx, _zpy, _indx, _indy): a constant $00-$FF. An
// address above $FF, or one only known at run time, does not compile.
struct Zp {
    uint8_t v;
    consteval Zp(int a) : v(static_cast<uint8_t>(a)) {
        if (a < 0 || a > 0xFF) zero_page_operand_above_FF();
    }
    constexpr operator uint8_t() const { return v; }
};

inline void nz(uint8_t v) {
    g_cpu.N = v >> 7;
    g_cpu.Z = v == 0;
}
inline uint8_t zpx_addr(uint8_t zp) { return static_cast<uint8_t>(zp + g_cpu.X); }
inline uint8_t zpy_addr(uint8_t zp) { return static_cast<uint8_t>(zp + g_cpu.Y); }
inline uint16_t absx_addr(uint16_t a) { return static_cast<uint16_t>(a + g_cpu.X); }
inline uint16_t absy_addr(uint16_t a) { return static_cast<uint16_t>(a + g_cpu.Y); }
inline uint16_t indx_addr(uint8_t zp) { return nes_read16zp(static_cast<uint8_t>(zp + g_cpu.X)); }
inline uint16_t indy_addr(uint8_t zp) { return static_cast<uint16_t>(nes_read16zp(zp) + g_cpu.Y); }

inline void op_lda(uint8_t v) { g_cpu.A = v; nz(v); }
inline void op_ldx(uint8_t v) { g_cpu.X = v; nz(v); }
inline void op_ldy(uint8_t v) { g_cpu.Y = v; nz(v); }
inline void op_and(uint8_t v) { g_cpu.A &= v; nz(g_cpu.A); }
inline void op_ora(uint8_t v) { g_cpu.A |= v; nz(g_cpu.A); }
inline void op_eor(uint8_t v) { g_cpu.A ^= v; nz(g_cpu.A); }
// Binary arithmetic only: the D flag never changes ADC or SBC.
inline void op_adc(uint8_t v) {
    unsigned sum = g_cpu.A + v + g_cpu.C;
    uint8_t r = static_cast<uint8_t>(sum);
    g_cpu.C = sum > 0xFF;
    g_cpu.V = ((~(g_cpu.A ^ v) & (g_cpu.A ^ r)) & 0x80) != 0;
    g_cpu.A = r;
    nz(r);
}
inline void op_sbc(uint8_t v) { op_adc(static_cast<uint8_t>(~v)); }
inline void compare(uint8_t reg, uint8_t v) {
    g_cpu.C = reg >= v;
    nz(static_cast<uint8_t>(reg - v));
}
inline void op_cmp(uint8_t v) { compare(g_cpu.A, v); }
inline void op_cpx(uint8_t v) { compare(g_cpu.X, v); }
inline void op_cpy(uint8_t v) { compare(g_cpu.Y, v); }
inline void op_bit(uint8_t v) {
    g_cpu.Z = (g_cpu.A & v) == 0;
    g_cpu.N = v >> 7;
    g_cpu.V = v >> 6 & 1;
}
inline uint8_t op_asl(uint8_t v) { g_cpu.C = v >> 7; uint8_t r = static_cast<uint8_t>(v << 1); nz(r); return r; }
inline uint8_t op_lsr(uint8_t v) { g_cpu.C = v & 1; uint8_t r = v >> 1; nz(r); return r; }
inline uint8_t op_rol(uint8_t v) { uint8_t r = static_cast<uint8_t>(v << 1 | g_cpu.C); g_cpu.C = v >> 7; nz(r); return r; }
inline uint8_t op_ror(uint8_t v) { uint8_t r = static_cast<uint8_t>(v >> 1 | g_cpu.C << 7); g_cpu.C = v & 1; nz(r); return r; }
inline uint8_t op_inc(uint8_t v) { uint8_t r = static_cast<uint8_t>(v + 1); nz(r); return r; }
inline uint8_t op_dec(uint8_t v) { uint8_t r = static_cast<uint8_t>(v - 1); nz(r); return r; }
}  // namespace kit

// Read instructions: imm 2, zp 3, zp,X 4, abs 4, abs,X 4, abs,Y 4, (zp,X) 6, (zp),Y 5.
#define KIT_READ_OP(name)                                                                       \
    inline void name##_imm(uint8_t v) { maybe_trigger_vblank(2); kit::op_##name(v); }           \
    inline void name##_zp(kit::Zp a) { maybe_trigger_vblank(3); kit::op_##name(nes_read(a)); } \
    inline void name##_zpx(kit::Zp a) { maybe_trigger_vblank(4); kit::op_##name(nes_read(kit::zpx_addr(a))); } \
    inline void name##_abs(uint16_t a) { maybe_trigger_vblank(4); kit::op_##name(nes_read(a)); } \
    inline void name##_absx(uint16_t a) { maybe_trigger_vblank(4); kit::op_##name(nes_read(kit::absx_addr(a))); } \
    inline void name##_absy(uint16_t a) { maybe_trigger_vblank(4); kit::op_##name(nes_read(kit::absy_addr(a))); } \
    inline void name##_indx(kit::Zp zp) { maybe_trigger_vblank(6); kit::op_##name(nes_read(kit::indx_addr(zp))); } \
    inline void name##_indy(kit::Zp zp) { maybe_trigger_vblank(5); kit::op_##name(nes_read(kit::indy_addr(zp))); }
KIT_READ_OP(lda)
KIT_READ_OP(and)
KIT_READ_OP(ora)
KIT_READ_OP(eor)
KIT_READ_OP(adc)
KIT_READ_OP(sbc)
KIT_READ_OP(cmp)
#undef KIT_READ_OP

inline void ldx_imm(uint8_t v) { maybe_trigger_vblank(2); kit::op_ldx(v); }
inline void ldx_zp(kit::Zp a) { maybe_trigger_vblank(3); kit::op_ldx(nes_read(a)); }
inline void ldx_zpy(kit::Zp a) { maybe_trigger_vblank(4); kit::op_ldx(nes_read(kit::zpy_addr(a))); }
inline void ldx_abs(uint16_t a) { maybe_trigger_vblank(4); kit::op_ldx(nes_read(a)); }
inline void ldx_absy(uint16_t a) { maybe_trigger_vblank(4); kit::op_ldx(nes_read(kit::absy_addr(a))); }
inline void ldy_imm(uint8_t v) { maybe_trigger_vblank(2); kit::op_ldy(v); }
inline void ldy_zp(kit::Zp a) { maybe_trigger_vblank(3); kit::op_ldy(nes_read(a)); }
inline void ldy_zpx(kit::Zp a) { maybe_trigger_vblank(4); kit::op_ldy(nes_read(kit::zpx_addr(a))); }
inline void ldy_abs(uint16_t a) { maybe_trigger_vblank(4); kit::op_ldy(nes_read(a)); }
inline void ldy_absx(uint16_t a) { maybe_trigger_vblank(4); kit::op_ldy(nes_read(kit::absx_addr(a))); }
inline void cpx_imm(uint8_t v) { maybe_trigger_vblank(2); kit::op_cpx(v); }
inline void cpx_zp(kit::Zp a) { maybe_trigger_vblank(3); kit::op_cpx(nes_read(a)); }
inline void cpx_abs(uint16_t a) { maybe_trigger_vblank(4); kit::op_cpx(nes_read(a)); }
inline void cpy_imm(uint8_t v) { maybe_trigger_vblank(2); kit::op_cpy(v); }
inline void cpy_zp(kit::Zp a) { maybe_trigger_vblank(3); kit::op_cpy(nes_read(a)); }
inline void cpy_abs(uint16_t a) { maybe_trigger_vblank(4); kit::op_cpy(nes_read(a)); }
inline void bit_zp(kit::Zp a) { maybe_trigger_vblank(3); kit::op_bit(nes_read(a)); }
inline void bit_abs(uint16_t a) { maybe_trigger_vblank(4); kit::op_bit(nes_read(a)); }

// Stores: zp 3, zp,X 4, abs 4, abs,X 5, abs,Y 5, (zp,X) 6, (zp),Y 6.
inline void sta_zp(kit::Zp a) { maybe_trigger_vblank(3); nes_write(a, g_cpu.A); }
inline void sta_zpx(kit::Zp a) { maybe_trigger_vblank(4); nes_write(kit::zpx_addr(a), g_cpu.A); }
inline void sta_abs(uint16_t a) { maybe_trigger_vblank(4); nes_write(a, g_cpu.A); }
inline void sta_absx(uint16_t a) { maybe_trigger_vblank(5); nes_write(kit::absx_addr(a), g_cpu.A); }
inline void sta_absy(uint16_t a) { maybe_trigger_vblank(5); nes_write(kit::absy_addr(a), g_cpu.A); }
inline void sta_indx(kit::Zp zp) { maybe_trigger_vblank(6); nes_write(kit::indx_addr(zp), g_cpu.A); }
inline void sta_indy(kit::Zp zp) { maybe_trigger_vblank(6); nes_write(kit::indy_addr(zp), g_cpu.A); }
inline void stx_zp(kit::Zp a) { maybe_trigger_vblank(3); nes_write(a, g_cpu.X); }
inline void stx_zpy(kit::Zp a) { maybe_trigger_vblank(4); nes_write(kit::zpy_addr(a), g_cpu.X); }
inline void stx_abs(uint16_t a) { maybe_trigger_vblank(4); nes_write(a, g_cpu.X); }
inline void sty_zp(kit::Zp a) { maybe_trigger_vblank(3); nes_write(a, g_cpu.Y); }
inline void sty_zpx(kit::Zp a) { maybe_trigger_vblank(4); nes_write(kit::zpx_addr(a), g_cpu.Y); }
inline void sty_abs(uint16_t a) { maybe_trigger_vblank(4); nes_write(a, g_cpu.Y); }

// Read-modify-write: accumulator 2, zp 5, zp,X 6, abs 6, abs,X 7; one read and one write.
#define KIT_RMW_OP(name)                                                                         \
    inline void name##_zp(kit::Zp a) { maybe_trigger_vblank(5); nes_write(a, kit::op_##name(nes_read(a))); } \
    inline void name##_zpx(kit::Zp a) { maybe_trigger_vblank(6); uint8_t e = kit::zpx_addr(a); nes_write(e, kit::op_##name(nes_read(e))); } \
    inline void name##_abs(uint16_t a) { maybe_trigger_vblank(6); nes_write(a, kit::op_##name(nes_read(a))); } \
    inline void name##_absx(uint16_t a) { maybe_trigger_vblank(7); uint16_t e = kit::absx_addr(a); nes_write(e, kit::op_##name(nes_read(e))); }
KIT_RMW_OP(asl)
KIT_RMW_OP(lsr)
KIT_RMW_OP(rol)
KIT_RMW_OP(ror)
KIT_RMW_OP(inc)
KIT_RMW_OP(dec)
#undef KIT_RMW_OP
inline void asl_a() { maybe_trigger_vblank(2); g_cpu.A = kit::op_asl(g_cpu.A); }
inline void lsr_a() { maybe_trigger_vblank(2); g_cpu.A = kit::op_lsr(g_cpu.A); }
inline void rol_a() { maybe_trigger_vblank(2); g_cpu.A = kit::op_rol(g_cpu.A); }
inline void ror_a() { maybe_trigger_vblank(2); g_cpu.A = kit::op_ror(g_cpu.A); }

// Implied, 2 cycles.
inline void inx() { maybe_trigger_vblank(2); g_cpu.X = kit::op_inc(g_cpu.X); }
inline void iny() { maybe_trigger_vblank(2); g_cpu.Y = kit::op_inc(g_cpu.Y); }
inline void dex() { maybe_trigger_vblank(2); g_cpu.X = kit::op_dec(g_cpu.X); }
inline void dey() { maybe_trigger_vblank(2); g_cpu.Y = kit::op_dec(g_cpu.Y); }
inline void tax() { maybe_trigger_vblank(2); g_cpu.X = g_cpu.A; kit::nz(g_cpu.X); }
inline void tay() { maybe_trigger_vblank(2); g_cpu.Y = g_cpu.A; kit::nz(g_cpu.Y); }
inline void txa() { maybe_trigger_vblank(2); g_cpu.A = g_cpu.X; kit::nz(g_cpu.A); }
inline void tya() { maybe_trigger_vblank(2); g_cpu.A = g_cpu.Y; kit::nz(g_cpu.A); }
inline void tsx() { maybe_trigger_vblank(2); g_cpu.X = g_cpu.S; kit::nz(g_cpu.X); }
inline void txs() { maybe_trigger_vblank(2); g_cpu.S = g_cpu.X; }
inline void clc() { maybe_trigger_vblank(2); g_cpu.C = 0; }
inline void sec() { maybe_trigger_vblank(2); g_cpu.C = 1; }
inline void cli() { maybe_trigger_vblank(2); g_cpu.I = 0; }
inline void sei() { maybe_trigger_vblank(2); g_cpu.I = 1; }
inline void clv() { maybe_trigger_vblank(2); g_cpu.V = 0; }
inline void cld() { maybe_trigger_vblank(2); g_cpu.D = 0; }
inline void sed() { maybe_trigger_vblank(2); g_cpu.D = 1; }
inline void nop() { maybe_trigger_vblank(2); }

// Stack: pushes 3, pulls 4; only these touch the stack page, directly.
inline void pha() { maybe_trigger_vblank(3); cpu_push(g_cpu.A); }
inline void php() { maybe_trigger_vblank(3); cpu_push(cpu_status_byte(0x30)); }
inline void pla() { maybe_trigger_vblank(4); g_cpu.A = cpu_pull(); kit::nz(g_cpu.A); }
inline void plp() { maybe_trigger_vblank(4); cpu_set_status(cpu_pull()); }

// Branches: 2 cycles, counted before the test; `if (bne()) goto l_xxxx;`. A taken branch
// back to an earlier label uses the _back form, which adds 2 cycles when taken. A taken
// branch out of the routine is `return tail(func_xxxx);` (no further cycles).
#define KIT_BRANCH(name, cond)                                                     \
    inline bool name() { maybe_trigger_vblank(2); return (cond); }                 \
    inline bool name##_back() {                                                    \
        maybe_trigger_vblank(2);                                                   \
        if (!(cond)) return false;                                                 \
        maybe_trigger_vblank(2);                                                   \
        return true;                                                               \
    }
KIT_BRANCH(bcc, !g_cpu.C)
KIT_BRANCH(bcs, g_cpu.C)
KIT_BRANCH(bne, !g_cpu.Z)
KIT_BRANCH(beq, g_cpu.Z)
KIT_BRANCH(bpl, !g_cpu.N)
KIT_BRANCH(bmi, g_cpu.N)
KIT_BRANCH(bvc, !g_cpu.V)
KIT_BRANCH(bvs, g_cpu.V)
#undef KIT_BRANCH

// ---- routines and their registration ---------------------------------------------------
// The routine's own entry: pushes its name (the function's own name) on the shadow stack
// and pops it on every way out. ROUTINE and ENTRY do this themselves.
#define ENTER_ROUTINE() RoutineScope kit_routine_scope_(__func__)

// A routine with one entry, defined and registered in one line; its address and bank come
// from its name (func_8AFB_b14: $8AFB, 16 KB bank 14; func_C8D0: the fixed bank):
//     ROUTINE(func_F869) { lda_imm(1); ... return rts(); }
#define ROUTINE(fn) KIT_ROUTINE_AT(fn, kit::entry_name(#fn).addr)
// Only for the few names that do not spell their start address (say which in a comment).
#define ROUTINE_AT(fn, at) KIT_ROUTINE_AT(fn, at)
#define KIT_ROUTINE_AT(fn, at)                                     \
    static void KIT_CAT(fn, _code)();                              \
    void fn() {                                                    \
        ENTER_ROUTINE();                                           \
        KIT_CAT(fn, _code)();                                      \
    }                                                              \
    KIT_REGISTER_NAMED(fn, at, false);                             \
    static void KIT_CAT(fn, _code)()

// A routine with several entries: one body taking the entry selector ...
//     BODY(func_8AFB_b14_body) { switch (entry) { case 1: goto l_8B0A; ... } ... }
#define BODY(b)                                                                        \
    static_assert(kit::body_name(#b).ok, #b " is not a body name (func_XXXX[_bN]_body)"); \
    void b(int entry)
// ... whose code starts elsewhere than its name says (only where a name is known so).
#define BODY_AT(b, at)                                                                 \
    static_assert(kit::body_name(#b).ok && (at) >= 0x8000, #b " is not a body name");  \
    void b(int entry)
// ... and one line per entry, defining and registering its wrapper:
//     ENTRY(func_8B0A_b14, func_8AFB_b14_body, 1);
#define ENTRY(fn, body, selector)                         \
    void fn() {                                           \
        ENTER_ROUTINE();                                  \
        body(selector);                                   \
    }                                                     \
    KIT_REGISTER_NAMED(fn, kit::entry_name(#fn).addr, false)
#define ENTRY_AT(fn, at, body, selector)                  \
    void fn() {                                           \
        ENTER_ROUTINE();                                  \
        body(selector);                                   \
    }                                                     \
    KIT_REGISTER_NAMED(fn, at, false)
// Code shared by several bodies at their own addresses is one address template; each body
// enters it at the label its selector names in the body's table (an unknown selector at
// the first):  BODY(func_C8D0_body) { flow_code<0xC8D0>(label_of(kC8D0Labels, 4, entry)); }
// A resume selector ($8000 and above) is the address itself.
inline uint16_t label_of(const uint16_t* labels, int count, int entry) {
    if (entry >= kResumeSelector) return static_cast<uint16_t>(entry);
    return labels[entry >= 0 && entry < count ? entry : 0];
}

namespace kit {
// 8 KB bank of a body's code from its name: the 16 KB bank and the half its address names.
consteval int body_bank8(const char* s) {
    const RoutineName n = body_name(s);
    return n.bank < 0 ? kFixedBank : n.bank * 2 + (n.addr >= 0xA000 ? 1 : 0);
}
}  // namespace kit

// A place a waiting task goes on from after a load: the return address of a JSR whose
// callee can wait for a frame, entered as the body's selector of the same value (its
// selector switch sends it to the label there). scripts/resume_sites.py finds every such
// place from the code and checks that each has its line:
//     RESUME(func_945F_b14_body, 0x9487);
#define RESUME(body, addr)                                                                  \
    static_assert(kit::body_name(#body).ok && (addr) >= kResumeSelector && (addr) <= 0xFFFF, \
                  #body ": a resume entry names a body and an address");                    \
    static const ResumeRegistrar KIT_CAT(s_resume_, __LINE__) {                             \
        (addr), kit::body_bank8(#body), (body), #body                                       \
    }

// A stretch of one body's code that lives in a function of its own, for a body whose code
// runs through several topics (func_DBB3_body): laid out from `start`, entered at the label
// address `at`; its first statement sends every label it holds to its place and any other
// address to segment_miss. The body's dispatcher picks the segment by address.
//     SEGMENT(camera_segment, 0xE16A) { switch (at) { case 0xE16A: goto l_E16A; ...
//                                                     default: return segment_miss(at); } ... }
#define SEGMENT(name, start) void name(uint16_t at)

// A routine not translated yet: registered like one (so the dispatcher sees every bank
// that names its address), it counts and logs a dispatch miss at its address whenever
// it is reached. Listed only in its owning folder's placeholders.cpp.
//     PLACEHOLDER(func_8000_b11);
#define PLACEHOLDER(fn) KIT_PLACEHOLDER_AT(fn, kit::entry_name(#fn).addr)
#define PLACEHOLDER_AT(fn, at) KIT_PLACEHOLDER_AT(fn, at)
#define KIT_PLACEHOLDER_AT(fn, at)              \
    void fn() { kit_placeholder(at); }          \
    KIT_REGISTER_NAMED(fn, at, true)

namespace kit {
inline void push_return(uint16_t jsr_addr) {
    uint16_t ret = static_cast<uint16_t>(jsr_addr + 2);
    cpu_push(static_cast<uint8_t>(ret >> 8));
    cpu_push(static_cast<uint8_t>(ret));
}
// After the callee: run its pending transfers, then compare S with its value before the
// push. false: the callee did not return normally and the caller must return at once.
inline bool after_call(uint16_t jsr_addr, uint8_t s0) {
    if (g_tail.pending && !kit_run_tail(s0)) {
        bail_trace(jsr_addr, s0);
        return false;
    }
    if (g_cpu.S != s0) {
        bail_trace(jsr_addr, s0);
        return false;
    }
    return true;
}
}  // namespace kit

// JSR at 6502 address J to a routine called directly: `if (!jsr(0xC0F0, func_FF6B)) return;`
[[nodiscard]] inline bool jsr(uint16_t jsr_addr, RoutineFn fn) {
    maybe_trigger_vblank(6);
    uint8_t s0 = g_cpu.S;
    kit::push_return(jsr_addr);
    if (!kit_invoke(fn)) g_cpu.S = static_cast<uint8_t>(g_cpu.S + 2);
    return kit::after_call(jsr_addr, s0);
}
// JSR through the dispatcher; a miss continues as if the callee had returned.
[[nodiscard]] inline bool jsr_addr(uint16_t jsr_addr, uint16_t target) {
    maybe_trigger_vblank(6);
    uint8_t s0 = g_cpu.S;
    kit::push_return(jsr_addr);
    if (!call_by_address(target)) g_cpu.S = static_cast<uint8_t>(g_cpu.S + 2);
    return kit::after_call(jsr_addr, s0);
}
// JSR to one of the kernel's task-switching routines: no S comparison afterwards.
inline void jsr_task(uint16_t jsr_addr, RoutineFn fn) {
    maybe_trigger_vblank(6);
    kit::push_return(jsr_addr);
    if (!kit_invoke(fn)) g_cpu.S = static_cast<uint8_t>(g_cpu.S + 2);
    kit_run_tail_task();
}

// JMP to a label of the same routine: `jmp_label(); goto l_xxxx;`
inline void jmp_label() { maybe_trigger_vblank(3); }
// JMP to another routine's code, as a tail transfer: `return jmp(func_xxxx);`. When the
// target is a placeholder, its routine counts as having returned by RTS (see kit_run_tail).
inline void jmp(RoutineFn fn) {
    maybe_trigger_vblank(3);
    maybe_trigger_vblank(2);
    kit_set_tail(fn);
}
// JMP from one copy of shared code into the copy that starts at the target (the code at the
// JMP's target address, as the console runs it): the JMP's own 3 cycles, as within a routine.
inline void jmp_copy(RoutineFn fn) {
    maybe_trigger_vblank(3);
    kit_set_tail(fn);
}
inline void jmp_addr(uint16_t target) {
    maybe_trigger_vblank(3);
    maybe_trigger_vblank(2);
    kit_set_tail_addr(target);
}
namespace kit {
// JMP (ptr)'s target with the instruction's 5 + 2 cycles: page-0 pointers wrap in page 0,
// others with the 6502's page wrap.
inline uint16_t jmp_ind_target(uint16_t ptr) {
    maybe_trigger_vblank(5);
    uint16_t target = ptr < 0x100 ? nes_read16zp(static_cast<uint8_t>(ptr)) : nes_read16_jmpbug(ptr);
    maybe_trigger_vblank(2);
    return target;
}
}  // namespace kit
// JMP (ptr): a tail transfer through the dispatcher to the pointer's target.
inline void jmp_ind(uint16_t ptr) { kit_set_tail_addr(kit::jmp_ind_target(ptr)); }
// JMP (ptr) at address J after the code pushed a return address of its own (PHA, PHA):
// an indirect call. The target's RTS comes back here, so it runs as a call through the
// dispatcher, checked like a JSR against s0, the S before those pushes. A target with no
// routine counts as one that returned at once. `if (!jmp_ind_call(J, ptr, s0)) return;`
[[nodiscard]] inline bool jmp_ind_call(uint16_t jmp_addr, uint16_t ptr, uint8_t s0) {
    if (!call_by_address(kit::jmp_ind_target(ptr))) g_cpu.S = static_cast<uint8_t>(g_cpu.S + 2);
    return kit::after_call(jmp_addr, s0);
}
// JMP (ptr) as an indirect call into code that dispatches once more by a jump of its own (the
// object engine's jump into a behaviour, whose state table may name a handler with no
// routine). When that inner jump finds no routine, the target ends with this call's pushed
// return still on top; under the miss policy the caller goes on as if the handler had
// returned, so the two bytes are dropped as its RTS would have dropped them. Any other
// mismatch bails as after a JSR.
[[nodiscard]] inline bool jmp_ind_call_miss_returns(uint16_t jmp_addr, uint16_t ptr, uint8_t s0) {
    const uint16_t target = kit::jmp_ind_target(ptr);
    const uint32_t misses_before = g_miss_count_any;
    if (!call_by_address(target)) g_cpu.S = static_cast<uint8_t>(g_cpu.S + 2);
    if (g_tail.pending && !kit_run_tail(s0)) {
        bail_trace(jmp_addr, s0);
        return false;
    }
    if (g_miss_count_any != misses_before && g_cpu.S == static_cast<uint8_t>(s0 - 2)) g_cpu.S = s0;
    return kit::after_call(jmp_addr, s0);
}
// Transfer with no cycles of its own (a taken branch whose target lies in another routine).
// The code runs on, with no instruction of its own, into code another function holds (a
// segment of the same body, the rest of another routine); after jmp_label() it is that JMP.
// `return fall_into(0xDBB5);`
inline void fall_into(uint16_t target) { kit_set_tail_addr(target); }
inline void tail(RoutineFn fn) { kit_set_tail(fn); }
inline void tail_addr(uint16_t target) { kit_set_tail_addr(target); }

// RTS: `return rts();`
inline void rts() {
    maybe_trigger_vblank(6);
    g_cpu.S = static_cast<uint8_t>(g_cpu.S + 2);
}
// RTI: `return rti();` — the popped address goes to g_rti_target; g_rti_taken := 1.
inline void rti() {
    maybe_trigger_vblank(6);
    cpu_set_status(g_ram[0x100 + static_cast<uint8_t>(g_cpu.S + 1)]);
    uint8_t lo = g_ram[0x100 + static_cast<uint8_t>(g_cpu.S + 2)];
    uint8_t hi = g_ram[0x100 + static_cast<uint8_t>(g_cpu.S + 3)];
    g_cpu.S = static_cast<uint8_t>(g_cpu.S + 3);
    g_rti_target = static_cast<uint16_t>(lo | hi << 8);
    g_rti_taken = 1;
}
// BRK at address K: `return brk(0x8123);` — the routine ends; its JSR caller bails.
inline void brk(uint16_t addr) {
    maybe_trigger_vblank(7);
    nes_brk_executed(addr);
}

// Inlined jump table: the JSR to the table-jump routine at J counts its 6 cycles with
// `jsr_table(J)`; the site then sets what the table routine would leave (A, Y, flags, the
// pointer bytes) for the known index and transfers with `return table_jump(func_xxxx);`,
// or reports an index it does not know with `table_miss(J, index); return rts();` (the
// table routine has taken the site's return address, so the unknown handler's RTS would
// have left the site's routine).
inline void jsr_table(uint16_t) { maybe_trigger_vblank(6); }
inline void table_jump(RoutineFn fn) {
    maybe_trigger_vblank(50);
    kit_set_tail(fn);
}
inline void table_jump_addr(uint16_t target) {
    maybe_trigger_vblank(50);
    kit_set_tail_addr(target);
}
inline void table_miss(uint16_t jsr_addr, uint8_t index) { nes_log_inline_miss(jsr_addr, index); }

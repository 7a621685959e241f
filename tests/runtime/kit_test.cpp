#include <gtest/gtest.h>

#include <cstdint>

#include "runtime/fiber.h"
#include "runtime/kit.h"
#include "tests/support/harness.h"

namespace {
uint32_t cycles_of(void (*op)()) {
    uint32_t before = runtime_cycle_total();
    op();
    return runtime_cycle_total() - before;
}
}  // namespace

TEST(Kit, CycleCountsOfEachForm) {
    Machine m;
    struct Row { const char* name; void (*op)(); uint32_t cycles; };
    const Row rows[] = {
        {"lda_imm", [] { lda_imm(1); }, 2},   {"lda_zp", [] { lda_zp(1); }, 3},
        {"lda_zpx", [] { lda_zpx(1); }, 4},   {"lda_abs", [] { lda_abs(0x300); }, 4},
        {"lda_absx", [] { lda_absx(0x300); }, 4}, {"lda_indx", [] { lda_indx(0x10); }, 6},
        {"lda_indy", [] { lda_indy(0x10); }, 5},  {"sta_zp", [] { sta_zp(0x10); }, 3},
        {"sta_abs", [] { sta_abs(0x300); }, 4},   {"sta_absx", [] { sta_absx(0x300); }, 5},
        {"sta_absy", [] { sta_absy(0x300); }, 5}, {"sta_indy", [] { sta_indy(0x10); }, 6},
        {"inc_zp", [] { inc_zp(0x10); }, 5},  {"inc_zpx", [] { inc_zpx(0x10); }, 6},
        {"inc_abs", [] { inc_abs(0x300); }, 6}, {"inc_absx", [] { inc_absx(0x300); }, 7},
        {"asl_a", [] { asl_a(); }, 2},        {"pha", [] { pha(); }, 3},
        {"pla", [] { pla(); }, 4},            {"php", [] { php(); }, 3},
        {"plp", [] { plp(); }, 4},            {"inx", [] { inx(); }, 2},
        {"bne", [] { (void)bne(); }, 2},      {"jmp_label", [] { jmp_label(); }, 3},
        {"rts", [] { rts(); }, 6},            {"rti", [] { rti(); }, 6},
    };
    for (const Row& r : rows) {
        g_cpu.S = 0xF0;
        EXPECT_EQ(cycles_of(r.op), r.cycles) << r.name;
    }
}

TEST(Kit, AdcAndSbcFlagsAreBinary) {
    Machine m;
    struct Row { uint8_t a, v, c_in; bool sub; uint8_t r; uint8_t c, v_out, n, z; };
    const Row rows[] = {
        {0x50, 0x50, 0, false, 0xA0, 0, 1, 1, 0},  // signed overflow
        {0xFF, 0x01, 0, false, 0x00, 1, 0, 0, 1},  // carry out, zero
        {0x09, 0x01, 1, false, 0x0B, 0, 0, 0, 0},  // carry in, no decimal adjust
        {0x50, 0xB0, 1, true, 0xA0, 0, 1, 1, 0},   // 80 - (-80) overflows
        {0x05, 0x05, 1, true, 0x00, 1, 0, 0, 1},   // no borrow
        {0x05, 0x06, 1, true, 0xFF, 0, 0, 1, 0},   // borrow
    };
    for (const Row& r : rows) {
        g_cpu.A = r.a;
        g_cpu.C = r.c_in;
        g_cpu.D = 1;  // decimal mode is never used
        if (r.sub) sbc_imm(r.v); else adc_imm(r.v);
        EXPECT_EQ(g_cpu.A, r.r);
        EXPECT_EQ(g_cpu.C, r.c);
        EXPECT_EQ(g_cpu.V, r.v_out);
        EXPECT_EQ(g_cpu.N, r.n);
        EXPECT_EQ(g_cpu.Z, r.z);
    }
}

TEST(Kit, CompareBitAndShifts) {
    Machine m;
    g_cpu.A = 0x40;
    cmp_imm(0x41);
    EXPECT_EQ(g_cpu.C, 0);
    EXPECT_EQ(g_cpu.N, 1);
    cmp_imm(0x40);
    EXPECT_EQ(g_cpu.C, 1);
    EXPECT_EQ(g_cpu.Z, 1);
    g_ram[0x10] = 0xC0;
    g_cpu.A = 0x01;
    bit_zp(0x10);
    EXPECT_EQ(g_cpu.Z, 1);
    EXPECT_EQ(g_cpu.N, 1);
    EXPECT_EQ(g_cpu.V, 1);
    g_cpu.C = 1;
    g_ram[0x11] = 0x80;
    rol_zp(0x11);
    EXPECT_EQ(g_ram[0x11], 0x01);
    EXPECT_EQ(g_cpu.C, 1);
    g_cpu.A = 0x01;
    g_cpu.C = 0;
    ror_a();
    EXPECT_EQ(g_cpu.A, 0x00);
    EXPECT_EQ(g_cpu.C, 1);
    EXPECT_EQ(g_cpu.Z, 1);
}

TEST(Kit, IndexedAddressingWraps) {
    Machine m;
    g_cpu.X = 0x20;
    g_ram[0x10] = 0x33;  // $F0 + $20 wraps to $10 in page 0
    lda_zpx(0xF0);
    EXPECT_EQ(g_cpu.A, 0x33);
    g_ram[0x00] = 0x00;  // (zp),Y pointer at $FF takes its high byte from $00
    g_ram[0xFF] = 0x00;
    g_ram[0x04] = 0x44;
    g_cpu.Y = 4;
    lda_indy(0xFF);
    EXPECT_EQ(g_cpu.A, 0x44);
}

TEST(Kit, StatusBytesOfPhpInterruptAndPlp) {
    Machine m;
    g_cpu = Cpu6502{};
    g_cpu.S = 0xFF;
    php();
    EXPECT_EQ(g_ram[0x1FF], 0x30);
    cpu_push_interrupt_frame();
    EXPECT_EQ(g_ram[0x1FE], 0x00);
    EXPECT_EQ(g_ram[0x1FD], 0x00);
    EXPECT_EQ(g_ram[0x1FC], 0x20);
    g_ram[0x1FC] = 0xFF;
    plp();
    for (uint8_t f : {g_cpu.N, g_cpu.V, g_cpu.D, g_cpu.I, g_cpu.Z, g_cpu.C}) EXPECT_EQ(f, 1);
}

// --- calls and returns -----------------------------------------------------------------

namespace {
int g_marks[8];

void leaf_check_jsr_bytes() {
    ENTER_ROUTINE();
    g_marks[0] = g_ram[0x1FF] << 8 | g_ram[0x1FE];
    g_marks[1] = g_cpu.S;
    return rts();
}
void caller_at_c0f0() {
    ENTER_ROUTINE();
    if (!jsr(0xC0F0, leaf_check_jsr_bytes)) return;
    g_marks[2] = 1;
}

void pulls_its_return() {  // PLA PLA RTS: returns to its caller's caller
    ENTER_ROUTINE();
    pla();
    pla();
    return rts();
}
void middle() {
    ENTER_ROUTINE();
    if (!jsr(0x8010, pulls_its_return)) return;
    g_marks[3] = 1;  // must not run
}
void outer() {
    ENTER_ROUTINE();
    if (!jsr(0x8000, middle)) return;
    g_marks[4] = 1;  // runs: S is back at its expectation
}

void ends_in_brk() {
    ENTER_ROUTINE();
    return brk(0x8123);
}
void calls_brk() {
    ENTER_ROUTINE();
    if (!jsr(0x8200, ends_in_brk)) return;
    g_marks[5] = 1;
}

struct KitCalls : ::testing::Test {
    Machine m;
    void SetUp() override {
        for (int& v : g_marks) v = 0;
        g_cpu.S = 0xFF;
    }
};
}  // namespace

TEST_F(KitCalls, JsrPushesReturnAddressMinusOne) {
    m.call(caller_at_c0f0);
    EXPECT_EQ(g_marks[0], 0xC0F2);
    EXPECT_EQ(g_marks[1], 0xFD);
    EXPECT_EQ(g_marks[2], 1);
    EXPECT_EQ(g_cpu.S, 0xFF);
}

TEST_F(KitCalls, PlaPlaRtsUnwindsExactlyOneCaller) {
    int bails = g_bail_trace_count;
    m.call(outer);
    EXPECT_EQ(g_marks[3], 0);
    EXPECT_EQ(g_marks[4], 1);
    EXPECT_EQ(g_cpu.S, 0xFF);
    EXPECT_EQ(g_bail_trace_count, std::min(bails + 1, 32));
    EXPECT_EQ(g_trelk_stack_top, 0);
}

TEST_F(KitCalls, BrkMakesItsCallerBail) {
    int idx = g_bail_trace_idx;
    m.call(calls_brk);
    EXPECT_EQ(g_marks[5], 0);
    const BailTraceEntry& e = g_bail_trace[idx];
    EXPECT_EQ(e.caller_pc, 0x8200);
    EXPECT_EQ(e.expected_s, 0xFF);
    EXPECT_EQ(e.actual_s, 0xFD);
}

namespace {
void jsr_to_nothing() {
    ENTER_ROUTINE();
    lda_imm(1);
    if (!jsr_addr(0x8300, 0xC777)) return;
    g_marks[0] = g_cpu.S;
}
void jumps_to_nothing() {
    ENTER_ROUTINE();
    jmp_addr(0xC778);
    return;
}
void calls_jumper() {
    ENTER_ROUTINE();
    if (!jsr(0x8400, jumps_to_nothing)) {
        g_marks[1] = 2;  // the jumper ended without RTS: this caller bails
        return;
    }
    g_marks[1] = 1;
}
}  // namespace

TEST_F(KitCalls, JsrThroughDispatcherMissContinues) {
    uint64_t misses = g_dispatch_miss_count;
    m.call(jsr_to_nothing);
    EXPECT_EQ(g_marks[0], 0xFF);
    EXPECT_EQ(g_dispatch_miss_count, misses + 1);
}

TEST_F(KitCalls, JmpThroughDispatcherMissEndsTheRoutine) {
    m.call(calls_jumper);
    EXPECT_EQ(g_marks[1], 2);
    EXPECT_EQ(g_cpu.S, 0xFD);
}

namespace {
void switches_task() {  // leaves S changed, as a task switch that came back elsewhere
    ENTER_ROUTINE();
    g_cpu.S = static_cast<uint8_t>(g_cpu.S - 5);
}
void calls_yield() {
    ENTER_ROUTINE();
    jsr_task(0x8500, switches_task);
    g_marks[0] = 1;
}
}  // namespace

TEST_F(KitCalls, NoComparisonAfterTaskSwitchingJsr) {
    m.call(calls_yield);
    EXPECT_EQ(g_marks[0], 1);
}

namespace {
void target_a() { ENTER_ROUTINE(); g_marks[0] = 0xA; }
void target_b() { ENTER_ROUTINE(); g_marks[0] = 0xB; }
void jump_indirect_ff() { ENTER_ROUTINE(); return jmp_ind(0x00FF); }
void jump_indirect_2ff() { ENTER_ROUTINE(); return jmp_ind(0x02FF); }
}  // namespace

TEST_F(KitCalls, IndirectJumpPointersWrapInTheirPage) {
    ScopedRoutine a(0xC1A0, kFixedBank, target_a, "target_a");
    ScopedRoutine b(0xC1B0, kFixedBank, target_b, "target_b");
    g_ram[0xFF] = 0xA0;
    g_ram[0x00] = 0xC1;
    g_ram[0x100] = 0x00;
    m.call(jump_indirect_ff);
    EXPECT_EQ(g_marks[0], 0xA);
    g_ram[0x2FF] = 0xB0;
    g_ram[0x200] = 0xC1;
    g_ram[0x300] = 0x00;
    m.call(jump_indirect_2ff);
    EXPECT_EQ(g_marks[0], 0xB);
}

namespace {
void no_cycle_yield() {  // stands in for $FF21: returns without counting cycles
    g_cpu.S = static_cast<uint8_t>(g_cpu.S + 2);
}
void wait_loop() {  // $FF1A: JSR $FF21 / DEX / BNE $FF1A
    ENTER_ROUTINE();
l_loop:
    jsr_task(0xFF1A, no_cycle_yield);
    dex();
    if (bne_back()) goto l_loop;
}
}  // namespace

TEST_F(KitCalls, BackwardBranchLoopCycles) {
    g_cpu.X = 3;
    uint32_t before = runtime_cycle_total();
    m.call(wait_loop);
    EXPECT_EQ(runtime_cycle_total() - before, 12u + 12u + 10u);
}

namespace {
void body_with_entries(int entry) {
    switch (entry) {
        case 1: goto l_second;
        default: break;
    }
    g_marks[0] += 1;
l_second:
    g_marks[1] += 1;
}
void func_9000_test() { ENTER_ROUTINE(); body_with_entries(0); }
void func_9005_test() { ENTER_ROUTINE(); body_with_entries(1); }
}  // namespace

TEST_F(KitCalls, SelectorsPickEntriesAndUnknownOnesStartAtTheFirst) {
    m.call(func_9005_test);
    EXPECT_EQ(g_marks[0], 0);
    EXPECT_EQ(g_marks[1], 1);
    m.call(func_9000_test);
    body_with_entries(7);
    EXPECT_EQ(g_marks[0], 2);
    EXPECT_EQ(g_marks[1], 3);
    EXPECT_STREQ(g_last_trelk_func, "(none)");
}

namespace {
void table_target() { ENTER_ROUTINE(); g_marks[2] = g_cpu.A; }
void inline_table_site() {
    ENTER_ROUTINE();
    jsr_table(0xC700);
    switch (g_cpu.A) {
        case 0:
            g_cpu.A = 0x42;
            return table_jump(table_target);
        default:
            return table_miss(0xC700, g_cpu.A);
    }
}
}  // namespace

TEST_F(KitCalls, InlinedJumpTableCountsFiftyAndReportsUnknownIndex) {
    g_cpu.A = 0;
    uint32_t before = runtime_cycle_total();
    m.call(inline_table_site);
    EXPECT_EQ(runtime_cycle_total() - before, 56u);
    EXPECT_EQ(g_marks[2], 0x42);
    uint64_t inline_misses = g_inline_dispatch_miss_count;
    g_cpu.A = 9;
    testing::internal::CaptureStdout();
    m.call(inline_table_site);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(g_inline_dispatch_miss_count, inline_misses + 1);
    EXPECT_NE(out.find("[Dispatch] INLINE MISS @$C700 A=9 (0x09)"), std::string::npos);
}

// --- host stack growth -------------------------------------------------------------------

namespace {
int g_rounds;
uintptr_t g_frame_addr[2];
void leaves_for_good();
void life_start() {  // JSRs a routine that pulls its return address and jumps back here
    ENTER_ROUTINE();
    volatile int here = 0;
    uintptr_t addr = reinterpret_cast<uintptr_t>(&here);
    if (g_rounds == 1) g_frame_addr[0] = addr;
    g_frame_addr[1] = addr;
    if (++g_rounds > 5000) return rts();
    if (!jsr(0xC900, leaves_for_good)) return;
}
void leaves_for_good() {
    ENTER_ROUTINE();
    pla();
    pla();
    return jmp(life_start);
}
void ping_a();
void ping_b() { ENTER_ROUTINE(); return jmp(ping_a); }
void ping_a() {
    ENTER_ROUTINE();
    volatile int here = 0;
    uintptr_t addr = reinterpret_cast<uintptr_t>(&here);
    if (g_rounds == 1) g_frame_addr[0] = addr;
    g_frame_addr[1] = addr;
    if (++g_rounds > 5000) return rts();
    return jmp(ping_b);
}
}  // namespace

TEST_F(KitCalls, LeavingForGoodByJumpsKeepsTheHostStackFlat) {
    for (RoutineFn start : {life_start, ping_a}) {
        g_rounds = 0;
        g_cpu.S = 0xBF;
        ScopedRoutine entry(0xC8F0, kFixedBank, start, "start");
        // Run it as a task on a fiber, as the game's flows run.
        coroutine_start(0, 0xC8F0);
        EXPECT_EQ(g_rounds, 5001);
        EXPECT_EQ(g_frame_addr[0], g_frame_addr[1]);
        EXPECT_EQ(coroutine_has_context(0), 0);
    }
}

namespace {
void returns_from_interrupt() {
    ENTER_ROUTINE();
    return rti();
}
}  // namespace

TEST_F(KitCalls, RtiRestoresFlagsAndRecordsItsTarget) {
    g_cpu = Cpu6502{};
    g_cpu.S = 0xFF;
    g_cpu.C = 1;
    cpu_push(0xC1);
    cpu_push(0x21);
    cpu_push(0x80 | 0x20 | 0x02);  // N and Z, bit 5 as an interrupt frame carries it
    m.call(returns_from_interrupt);
    EXPECT_EQ(g_rti_target, 0xC121);
    EXPECT_EQ(g_cpu.S, 0xFF);
    EXPECT_EQ(g_cpu.N, 1);
    EXPECT_EQ(g_cpu.Z, 1);
    EXPECT_EQ(g_cpu.C, 0);
}

// ---- transfers that reach a placeholder -------------------------------------------------
namespace {
void placeholder_c9a0() { kit_placeholder(0xC9A0); }
void jumps_to_placeholder() {
    ENTER_ROUTINE();
    lda_imm(0x11);
    return jmp(placeholder_c9a0);
}
void branches_out_to_placeholder() {
    ENTER_ROUTINE();
    lda_imm(0);
    if (beq()) return tail(placeholder_c9a0);
    g_marks[7] = 1;  // not reached: the branch is taken
    return rts();
}
void jumps_to_jumper() {
    ENTER_ROUTINE();
    return jmp(jumps_to_placeholder);
}
void jumps_by_address() {
    ENTER_ROUTINE();
    return jmp_addr(0xC9A0);
}
void jumps_through_pointer() {
    ENTER_ROUTINE();
    g_ram[0x0010] = 0xA0;
    g_ram[0x0011] = 0xC9;
    return jmp_ind(0x0010);
}
void jumps_through_table() {
    ENTER_ROUTINE();
    jsr_table(0x8700);
    return table_jump_addr(0xC9A0);
}
RoutineFn g_callee;
void calls_callee() {
    ENTER_ROUTINE();
    if (!jsr(0x8600, g_callee)) return;
    g_marks[6] = g_cpu.S;  // the JSR went on
}
}  // namespace

// A placeholder reached by a jump or a branch stands for its routine's RTS: the JSR that
// led there goes on with S back where it was, and the miss is counted and logged with the
// JSR's return address still on the stack.
TEST_F(KitCalls, PlaceholderReachedByATransferReturnsToTheJsr) {
    struct Case {
        const char* what;
        RoutineFn callee;
    } cases[] = {
        {"JSR, JMP", jumps_to_placeholder},
        {"JSR, branch out", branches_out_to_placeholder},
        {"JSR, JMP, JMP", jumps_to_jumper},
        {"JSR, JMP through the dispatcher", jumps_by_address},
        {"JSR, JMP (ptr)", jumps_through_pointer},
        {"JSR, inlined jump table", jumps_through_table},
        {"JSR straight to it", placeholder_c9a0},
    };
    ScopedRoutine at_c9a0(0xC9A0, kFixedBank, placeholder_c9a0, "func_C9A0");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        runtime_reset_miss_state();
        for (int& v : g_marks) v = 0;
        g_callee = c.callee;
        g_cpu.S = 0xFF;
        int bails = g_bail_trace_count;
        int bail_slot = g_bail_trace_idx;
        m.call(calls_callee);
        EXPECT_EQ(g_marks[6], 0xFF);
        EXPECT_EQ(g_marks[7], 0);
        EXPECT_EQ(g_cpu.S, 0xFF);
        EXPECT_EQ(g_dispatch_miss_count, 1u);
        EXPECT_EQ(g_miss_last_addr, 0xC9A0);
        EXPECT_EQ(g_miss_ring[0].s, 0xFD);
        EXPECT_EQ(g_miss_ring[0].call_site, 0x8602);
        EXPECT_EQ(g_bail_trace_count, bails);
        EXPECT_EQ(g_bail_trace_idx, bail_slot);
        EXPECT_EQ(g_trelk_stack_top, 0);
        EXPECT_FALSE(g_tail.pending);
    }
}

namespace {
void pulls_then_jumps_to_placeholder() {
    ENTER_ROUTINE();
    pla();
    pla();
    return jmp(placeholder_c9a0);
}
void calls_puller() {
    ENTER_ROUTINE();
    if (!jsr(0x8610, pulls_then_jumps_to_placeholder)) return;
    g_marks[3] = 1;  // not reached: the return address into here was pulled
}
void calls_calls_puller() {
    ENTER_ROUTINE();
    if (!jsr(0x8620, calls_puller)) return;
    g_marks[4] = g_cpu.S;
}
}  // namespace

// PLA, PLA, JMP to a placeholder: its RTS pulls the next return address down, so the JSR
// one level further out goes on, as on the console.
TEST_F(KitCalls, PlaceholderAfterPulledReturnAddressReturnsOneLevelFurtherOut) {
    runtime_reset_miss_state();
    int bails = g_bail_trace_count;
    m.call(calls_calls_puller);
    EXPECT_EQ(g_marks[3], 0);
    EXPECT_EQ(g_marks[4], 0xFF);
    EXPECT_EQ(g_cpu.S, 0xFF);
    EXPECT_EQ(g_dispatch_miss_count, 1u);
    EXPECT_EQ(g_miss_ring[0].call_site, 0x8622);
    EXPECT_EQ(g_bail_trace_count, std::min(bails + 1, 32));
}

// Where no JSR pushed a return address (fiber start, interrupts, the harness), the
// placeholder only ends the run: S stays where the code left it.
TEST_F(KitCalls, PlaceholderAtASiteWithoutJsrLeavesS) {
    runtime_reset_miss_state();
    g_cpu.S = 0xFC;
    EXPECT_EQ(m.call(jumps_to_placeholder), 1);
    EXPECT_EQ(g_cpu.S, 0xFC);
    EXPECT_EQ(m.call(placeholder_c9a0), 0);
    EXPECT_EQ(g_cpu.S, 0xFC);
    EXPECT_EQ(g_dispatch_miss_count, 2u);
    EXPECT_FALSE(g_tail.pending);
}

// A jump through the dispatcher to an address no routine names still ends the routine
// with S as the code left it, whatever placeholders exist elsewhere; its JSR caller bails.
TEST_F(KitCalls, JumpToUnregisteredAddressStillEndsTheRoutine) {
    ScopedRoutine at_c9a0(0xC9A0, kFixedBank, placeholder_c9a0, "func_C9A0");
    runtime_reset_miss_state();
    int bail_slot = g_bail_trace_idx;
    m.call(calls_jumper);  // jumps to $C778, where nothing is registered
    EXPECT_EQ(g_marks[1], 2);
    EXPECT_EQ(g_cpu.S, 0xFD);
    EXPECT_EQ(g_dispatch_miss_count, 1u);
    EXPECT_EQ(g_miss_last_addr, 0xC778);
    EXPECT_EQ(g_bail_trace[bail_slot].caller_pc, 0x8400);
    EXPECT_EQ(g_bail_trace[bail_slot].actual_s, 0xFD);
}

namespace {
void task_switch_then_placeholder() {
    ENTER_ROUTINE();
    return jmp(placeholder_c9a0);
}
void calls_task_routine() {
    ENTER_ROUTINE();
    jsr_task(0x8630, task_switch_then_placeholder);
    g_marks[0] = g_cpu.S;
}
}  // namespace

// After a JSR to a task-switching routine the placeholder's RTS pulls that JSR's address.
TEST_F(KitCalls, PlaceholderAfterTaskSwitchingJsrPullsItsReturnAddress) {
    m.call(calls_task_routine);
    EXPECT_EQ(g_marks[0], 0xFF);
}

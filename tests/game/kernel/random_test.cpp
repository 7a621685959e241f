// The table jump and the random generator step.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "game/kernel/internal.h"
#include "game/ram.h"
#include "nes/mapper.h"
#include "nes/ppu.h"
#include "runtime/bus.h"
#include "runtime/clock.h"
#include "runtime/fiber.h"
#include "runtime/kit.h"
#include "runtime/policy.h"
#include "tests/support/harness.h"

namespace {

// ---- table jump and random generator -------------------------------------------------

uint8_t g_jump_x, g_jump_y;
int g_jump_hits;
void test_jump_target() {
    g_jump_hits += 1;
    g_jump_x = g_cpu.X;
    g_jump_y = g_cpu.Y;
    rts();
}

TEST(KernelTableJump, JumpsThroughTheChosenEntryWithXAndYFromScratch) {
    Machine m;
    ScopedRoutine target(0xE321, kFixedBank, test_jump_target, "test_jump_target");
    g_jump_hits = 0;
    m.set_ram(0x0300, {0x00, 0x00, 0x21, 0xE3});  // entry 1 -> $E321
    m.set_ram(tmp_0e, {0x12, 0x34});
    g_cpu.S = 0xFD;
    // A pull reads the byte above S, so S = $FC makes $1FD the top. With A = $00 the table is at
    // $0300, and Y = 2 is a byte offset, which selects entry 1.
    g_ram[0x1FD] = 0x03;  // table high byte on top of the stack
    g_cpu.S = 0xFC;
    g_cpu.A = 0x00;
    g_cpu.Y = 2;
    m.call(func_C7E5);
    EXPECT_EQ(g_jump_hits, 1);
    EXPECT_EQ(g_jump_x, 0x12);
    EXPECT_EQ(g_jump_y, 0x34);
    EXPECT_EQ(m.ram(tmp_0c), 0x21);
    EXPECT_EQ(m.ram(tmp_0d), 0xE3);

    // This entry takes the target itself, high byte in A and low byte in X, so no table byte is on
    // the stack. X still arrives as $12 because tmp_0e has not changed.
    g_cpu.A = 0xE3;
    g_cpu.X = 0x21;
    g_cpu.S = 0xFD;
    m.call(func_C7F0);
    EXPECT_EQ(g_jump_hits, 2);
    EXPECT_EQ(g_jump_x, 0x12);
}

struct RngCase {
    uint32_t before, after;
    uint8_t a, carry;
};

// The four bytes shift right as one number, with rng_state as the top byte. The new top bit is bit
// 1 of byte 0 XOR bit 1 of byte 1: $02000000 gives $81000000, while $02020000 cancels out to
// $01010000. An all-zero state stays zero.
TEST(KernelRandom, StepVectors) {
    const RngCase cases[] = {
        {0x88000000, 0x44000000, 0, 0},
        {0x02000000, 0x81000000, 2, 0},
        {0x02020000, 0x01010000, 0, 0},
        {0x00020001, 0x80010000, 2, 1},
        {0x00000000, 0x00000000, 0, 0},
    };
    for (const RngCase& c : cases) {
        SCOPED_TRACE(c.before);
        Machine m;
        g_cpu.S = 0xFD;
        for (int i = 0; i < 4; ++i) g_ram[rng_state + i] = static_cast<uint8_t>(c.before >> (24 - 8 * i));
        // The incoming carry is set on purpose; if it leaked into the shift, the zero state would
        // become $80000000.
        g_cpu.C = 1;
        m.call(func_C7FB);
        uint32_t after = 0;
        for (int i = 0; i < 4; ++i) after = after << 8 | g_ram[rng_state + i];
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(g_cpu.A, c.a);
        EXPECT_EQ(g_cpu.C, c.carry);
        EXPECT_EQ(g_cpu.X, 4);
        EXPECT_EQ(g_cpu.Y, 0);
    }
}

// $C811 carries on the shift loop from its increment and re-enters at $C80F.
TEST(KernelRandom, LoopTailReentersTheShift) {
    Machine m;
    g_cpu.S = 0xFD;
    m.set_ram(rng_state, {0x00, 0x80, 0x80, 0x80});
    g_cpu.X = 0;  // $E4 has been rotated; three more bytes to go
    g_cpu.Y = 4;
    // The carry enters the first $80 and makes it $C0; the next two get a 0 and become $40.
    g_cpu.C = 1;
    m.call(func_C811);
    EXPECT_EQ(m.ram(rng_state + 1), 0xC0);
    EXPECT_EQ(m.ram(rng_state + 2), 0x40);
    EXPECT_EQ(m.ram(rng_state + 3), 0x40);
    EXPECT_EQ(g_cpu.X, 4);
    EXPECT_EQ(g_cpu.Y, 0);
}

}  // namespace

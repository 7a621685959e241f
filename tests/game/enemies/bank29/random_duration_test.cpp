// Random duration pick of bank 29: the stir of rng_state[1] with the caller's carry and the
// pick from the four-entry table behind the routine.
#include <gtest/gtest.h>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

void func_A82E_b14();

namespace {

using behaviour_rig::Rig;

constexpr uint16_t kTable = 0xA83B;
// A zero entry and one with bit 7 set, so that N and Z show which byte was loaded.
constexpr uint8_t kDurations[4] = {0x00, 0x5A, 0x96, 0x1E};
constexpr int kSlot = 20;

struct PickRig : Rig {
    PickRig() : Rig(make_cart()) {}
    static CartridgeBuilder make_cart() {
        CartridgeBuilder c = behaviour_rig::cart();
        c.put(29, kTable, {kDurations[0], kDurations[1], kDurations[2], kDurations[3]});
        return c;
    }
    // One JSR to the pick with the given carry, as a shooter makes it.
    bool pick(bool carry) {
        g_cpu.C = carry;
        return call(kSlot, func_A82E_b14);
    }
};

TEST(RandomDurationPick, StirsWithTheIncomingCarryAndPicksByTheLowTwoBits) {
    struct Case {
        uint8_t r0, r1;
        bool carry_in;
        uint8_t r1_after;
        uint8_t index;
        bool carry_out;
    } cases[] = {
        {0x10, 0x21, false, 0x31, 1, false},  // the documented vector
        {0x10, 0x21, true, 0x32, 2, false},   // the same bytes with the carry set
        {0xF0, 0x23, false, 0x13, 3, true},   // a sum above $FF keeps its low byte, C set
        {0xFF, 0x00, true, 0x00, 0, true},    // $FF + 0 + 1 wraps to 0: entry 0
        {0x00, 0x00, false, 0x00, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "r0 " << int(c.r0) << " r1 " << int(c.r1) << " C "
                                        << c.carry_in);
        PickRig rig;
        g_ram[rng_state] = c.r0;
        g_ram[rng_state + 1] = c.r1;
        g_ram[rng_state + 2] = 0xA5;
        g_ram[rng_state + 3] = 0x5A;
        for (int i = 0; i < 0x14; ++i) g_ram[tmp_00 + i] = static_cast<uint8_t>(0xC0 + i);
        ASSERT_TRUE(rig.pick(c.carry_in));
        EXPECT_EQ(g_ram[rng_state + 1], c.r1_after);
        EXPECT_EQ(g_ram[rng_state], c.r0) << "byte 0 is only read";
        EXPECT_EQ(g_ram[rng_state + 2], 0xA5);
        EXPECT_EQ(g_ram[rng_state + 3], 0x5A);
        EXPECT_EQ(g_cpu.Y, c.index);
        EXPECT_EQ(g_cpu.A, kDurations[c.index]);
        EXPECT_EQ(g_cpu.Z, kDurations[c.index] == 0);
        EXPECT_EQ(g_cpu.N, kDurations[c.index] >> 7);
        EXPECT_EQ(g_cpu.C, c.carry_out) << "the carry out of the addition";
        EXPECT_EQ(g_cpu.X, kSlot);
        for (int i = 0; i < 0x14; ++i) EXPECT_EQ(g_ram[tmp_00 + i], 0xC0 + i) << "scratch " << i;
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(RandomDurationPick, CallsInARowAdvanceTheStateAndCanPickOtherEntries) {
    PickRig rig;
    g_ram[rng_state] = 0x05;
    g_ram[rng_state + 1] = 0x00;
    ASSERT_TRUE(rig.pick(false));
    EXPECT_EQ(g_ram[rng_state + 1], 0x05);
    EXPECT_EQ(g_cpu.A, kDurations[1]);
    ASSERT_TRUE(rig.pick(false));
    EXPECT_EQ(g_ram[rng_state + 1], 0x0A);
    EXPECT_EQ(g_cpu.A, kDurations[2]);
    ASSERT_TRUE(rig.pick(false));
    EXPECT_EQ(g_ram[rng_state + 1], 0x0F);
    EXPECT_EQ(g_cpu.A, kDurations[3]);
}

}  // namespace

// The energy fill of the restart path.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/ram.h"
#include "game/stage/internal.h"
#include "host/frame_callback.h"
#include "nes/mapper.h"
#include "runtime/clock.h"
#include "runtime/kit.h"
#include "runtime/policy.h"
#include "tests/support/harness.h"

namespace {

// Both entries store one value from index Y down to 0: func_CCEF fills with $9C, func_CCF1 with
// the caller's A.
TEST(StageFlow, EnergyFillStoresDownToEntryZero) {
    Machine m;
    for (int i = 0; i < 12; ++i) g_ram[weapon_energy + i] = 0x11;
    g_cpu.Y = 3;
    g_cpu.S = 0xBF;
    ASSERT_TRUE(jsr(0xC000, func_CCEF));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(m.ram(weapon_energy + i), 0x9C);
    EXPECT_EQ(m.ram(weapon_energy + 4), 0x11);
    // Y has stepped past 0 and wrapped, so it must be reloaded before the next fill.
    EXPECT_EQ(g_cpu.Y, 0xFF);
    g_cpu.Y = 1;
    g_cpu.A = 0x85;
    ASSERT_TRUE(jsr(0xC000, func_CCF1));
    EXPECT_EQ(m.ram(weapon_energy), 0x85);
    EXPECT_EQ(m.ram(weapon_energy + 1), 0x85);
    // Y = 1 reaches only entries 1 and 0, so the first fill's $9C remains here.
    EXPECT_EQ(m.ram(weapon_energy + 2), 0x9C);
}

}  // namespace

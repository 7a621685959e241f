// The player's weapon-energy use as the stage body's entries reach it: from the use-count
// test ($DEDC, Y = the weapon, the count already raised) and from the weapon-9 end ($DF0C).
#include <gtest/gtest.h>

#include <cstdint>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/harness.h"

// Runs the two routines declared here on a simulated machine and checks the RAM they leave. The
// table-driven test builds a cartridge with drain tables for each case, seeds RAM and registers,
// then enters at $DEDC. The second test enters at $DF0C directly, where the tables play no part in
// the setup.
void func_DEDC();
void func_DF0C();

namespace {

constexpr int kFixedLow8k = 30;
// Twelve one-byte entries indexed by weapon: $DF1B + 12 = $DF27, so the uses table starts right
// where this one ends.
constexpr uint16_t kUnitsPerDrain = 0xDF1B;
constexpr uint16_t kUsesPerDrain = 0xDF27;

// `energy` holds the units in the low bits and the owned bit in bit 7, so $84 is four units and an
// emptied weapon reads $80, not 0.
struct DrainCase {
    const char* name;
    uint8_t weapon, count, uses_per_drain, units_per_drain, energy;
    uint8_t count_after, energy_after;
    bool support_gone, back_to_state_0;
};

TEST(WeaponEnergyUse, CountsUsesAndDrainsUnits) {
    const DrainCase cases[] = {
        {"count below the drain", 2, 2, 3, 4, 0x90, 2, 0x90, false, false},
        {"one use, one unit", 2, 1, 1, 1, 0x9C, 0, 0x9B, false, false},
        {"drain larger than the units left", 4, 3, 3, 6, 0x84, 0, 0x80, false, false},
        {"the owned bit is set by the drain", 5, 2, 2, 1, 0x05, 0, 0x84, false, false},
        {"weapon 11 runs empty", 11, 4, 4, 2, 0x82, 0, 0x80, true, false},
        {"weapon 9 runs empty", 9, 1, 1, 3, 0x83, 0, 0x80, true, true},
        {"weapon 9 with units left", 9, 1, 1, 3, 0x8A, 0, 0x87, false, false},
        {"weapon 3 runs empty and stays", 3, 1, 1, 1, 0x81, 0, 0x80, false, false},
    };
    for (const DrainCase& c : cases) {
        SCOPED_TRACE(c.name);
        CartridgeBuilder cart;
        // Every weapon first gets $7F, so a lookup with the wrong index meets a limit no case's
        // count reaches, or a drain that empties the energy.
        for (int w = 0; w < 12; ++w) {
            cart.put(kFixedLow8k, static_cast<uint16_t>(kUsesPerDrain + w), {0x7F});
            cart.put(kFixedLow8k, static_cast<uint16_t>(kUnitsPerDrain + w), {0x7F});
        }
        cart.put(kFixedLow8k, static_cast<uint16_t>(kUsesPerDrain + c.weapon), {c.uses_per_drain});
        cart.put(kFixedLow8k, static_cast<uint16_t>(kUnitsPerDrain + c.weapon), {c.units_per_drain});
        Machine m(cart);
        m.set_ram(weapon, {c.weapon});
        m.set_ram(weapon_use_count, {c.count});
        m.set_ram(static_cast<uint16_t>(weapon_energy + c.weapon), {c.energy});
        // The seeds from here on differ from the values expected after a weapon 9 end, so both a
        // missing and an unwanted write show.
        m.set_ram(chr_bank_shadow + 3, {0x07});
        m.set_ram(player_state, {0x05});
        m.set_ram(obj_flags + 1, {0x80});
        m.set_ram(obj_anim, {0x30});
        g_cpu.S = 0xBF;
        g_cpu.X = 0;
        g_cpu.Y = c.weapon;
        ASSERT_TRUE(jsr(0xDED8, func_DEDC));
        EXPECT_EQ(m.ram(weapon_use_count), c.count_after);
        EXPECT_EQ(m.ram(weapon_energy + c.weapon), c.energy_after);
        EXPECT_EQ(m.ram(obj_flags + 1), c.support_gone ? 0x00 : 0x80);
        EXPECT_EQ(m.ram(player_state), c.back_to_state_0 ? 0x00 : 0x05);
        EXPECT_EQ(m.ram(obj_anim), c.back_to_state_0 ? 0x01 : 0x30);
        EXPECT_EQ(m.ram(chr_bank_shadow + 3), c.back_to_state_0 ? 0x02 : 0x07);
        // Y and X must come back as they went in.
        EXPECT_EQ(g_cpu.Y, c.weapon);
        EXPECT_EQ(g_cpu.X, 0x00);
    }
}

// $DF0C: the end of weapon 9 from the animation on, for the object in X.
TEST(WeaponEnergyUse, WeaponNineEndFromItsAnimation) {
    Machine m;
    m.set_ram(player_state, {0x09});
    // Both slots start at $80 to show that only slot 1 is cleared.
    m.set_ram(obj_flags, {0x80, 0x80});
    m.set_ram(obj_anim, {0x30});
    g_cpu.S = 0xBF;
    g_cpu.X = 0;
    ASSERT_TRUE(jsr(0xC000, func_DF0C));
    EXPECT_EQ(m.ram(obj_anim), 0x01);
    EXPECT_EQ(m.ram(player_state), 0x00);
    EXPECT_EQ(m.ram(obj_flags + 1), 0x00);
    EXPECT_EQ(m.ram(obj_flags), 0x80);
}

}  // namespace

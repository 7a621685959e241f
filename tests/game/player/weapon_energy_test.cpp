// The player's weapon-energy entries: the per-shot count that skips the self-draining weapons
// 7, 9 and 11, the same from the weapon test with A given, and the plain use count.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/player/internal.h"
#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/harness.h"

void func_DED0();

namespace {

constexpr int kFixedLow8k = 30;
constexpr uint16_t kUnitsPerDrain = 0xDF1B;
constexpr uint16_t kUsesPerDrain = 0xDF27;

// Every weapon drains 2 units on its 3rd use.
CartridgeBuilder drain_cart() {
    CartridgeBuilder cart;
    for (int w = 0; w < 12; ++w) {
        cart.put(kFixedLow8k, static_cast<uint16_t>(kUsesPerDrain + w), {3});
        cart.put(kFixedLow8k, static_cast<uint16_t>(kUnitsPerDrain + w), {2});
    }
    return cart;
}

void arm(Machine& m, uint8_t weapon_id, uint8_t count) {
    m.set_ram(weapon, {weapon_id});
    m.set_ram(weapon_use_count, {count});
    m.set_ram(static_cast<uint16_t>(weapon_energy + weapon_id), {0x9C});
    g_cpu.S = 0xBF;
    g_cpu.X = 0x00;
    g_cpu.Y = weapon_id;
}

TEST(WeaponEnergy, ShotsOfSelfDrainingWeaponsAreNotCounted) {
    for (uint8_t w = 0; w < 12; ++w) {
        SCOPED_TRACE(int(w));
        const bool skipped = w == 7 || w == 9 || w == 11;
        Machine m(drain_cart());
        arm(m, w, 2);
        ASSERT_TRUE(jsr(0xD0F0, func_DECE));
        EXPECT_EQ(m.ram(weapon_use_count), skipped ? 2 : 0);
        EXPECT_EQ(m.ram(weapon_energy + w), skipped ? 0x9C : 0x9A);
        EXPECT_EQ(g_cpu.Y, w);
        EXPECT_EQ(g_cpu.X, 0x00);
    }
}

// $DED0 decides on the A it is given, not on `weapon`; the count is still `weapon`'s.
TEST(WeaponEnergy, WeaponTestEntryUsesTheCallersA) {
    struct Case {
        uint8_t a, weapon_id;
        bool counted;
    };
    const Case cases[] = {{7, 4, false}, {4, 7, true}, {5, 9, true}, {13, 2, false}, {12, 3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "A " << int(c.a) << " weapon " << int(c.weapon_id));
        Machine m(drain_cart());
        arm(m, c.weapon_id, 0);
        g_cpu.A = c.a;
        ASSERT_TRUE(jsr(0xD0F0, func_DED0));
        EXPECT_EQ(m.ram(weapon_use_count), c.counted ? 1 : 0);
    }
}

// The self-draining weapons count their uses here; an emptied weapon 9 ends the merged form.
TEST(WeaponEnergy, UseCountDrainsAnyWeaponAndEndsWeaponNine) {
    Machine m(drain_cart());
    arm(m, 9, 2);
    m.set_ram(static_cast<uint16_t>(weapon_energy + 9), {0x82});
    m.set_ram(player_state, {0x08});
    m.set_ram(obj_flags, {0x80, 0x80});
    m.set_ram(obj_anim, {0xDA});
    m.set_ram(chr_bank_shadow + 3, {0x3C});
    m.set_ram(chr_update_flag, {0x00});
    g_cpu.Y = 0x33;
    ASSERT_TRUE(jsr(0xCE90, func_DED8));
    EXPECT_EQ(m.ram(weapon_use_count), 0);
    EXPECT_EQ(m.ram(weapon_energy + 9), 0x80);
    EXPECT_EQ(m.ram(player_state), 0x00);
    EXPECT_EQ(m.ram(obj_anim), 0x01);
    EXPECT_EQ(m.ram(obj_flags + 1), 0x00);
    EXPECT_EQ(m.ram(chr_bank_shadow + 3), 0x02);
    EXPECT_NE(m.ram(chr_update_flag), 0x00);  // the normal sprite bank comes back at the NMI
    EXPECT_EQ(g_cpu.Y, 9);
    EXPECT_EQ(g_cpu.X, 0);
    // weapon 7 is counted too when its own action calls here
    arm(m, 7, 0);
    ASSERT_TRUE(jsr(0xCE90, func_DED8));
    EXPECT_EQ(m.ram(weapon_use_count), 1);
}

}  // namespace

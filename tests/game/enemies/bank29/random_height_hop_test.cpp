// The landing tail of bank 29's pausing hopper and its random jump speed: the airborne look
// while falling, the take-off with a speed picked by the random bit (the landing's carry in
// the sum), the speed pick's vectors and what it leaves alone, and the tail's entries.
#include <gtest/gtest.h>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/enemies/probe_set_terrain.h"
#include "tests/support/behaviour_rig.h"

void func_B1D8_b14();
void func_B1EE_b14();
void func_B1F5_b14();
void func_B224_b14();

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 26;
constexpr uint8_t kType = 0x4A;

uint8_t g_carry;  // the carry a direct call of the speed pick starts with

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

// A floor on row $A0; row set $18 probes it, $19 is the ceiling set.
CartridgeBuilder cart() {
    probe_level::Level l;
    for (int x = 0; x < 0x100; x += 16) l.at(0, x, 0xA0, 0x10);
    CartridgeBuilder c = probe_set_terrain::cart(l, {{0x19}, {}, {}}, {{kType, 0xB1D8}});
    c.put(29, 0xB23A, {0x11, 0x22, 0x03, 0x05});  // fractions, then whole parts
    return c;
}

struct HopRig : Rig {
    explicit HopRig(uint8_t y = 0x90) : Rig(cart()) {
        probe_set_terrain::select();
        player(0x00F0, 0x90);
        place(kSlot, kType, 0x0080, y);
        set(obj_flags, 0x80);
        g_ram[rng_state + 0] = 0x10;
        g_ram[rng_state + 1] = 0x20;
        g_ram[rng_state + 2] = 0x77;
        g_ram[rng_state + 3] = 0x88;
    }
};

TEST(RandomHeightHop, TheSpeedPickAddsTwoRandomBytesAndTheCarry) {
    struct Case {
        uint8_t r0, r1, carry, sum, j;
    } cases[] = {
        {0x10, 0x20, 0, 0x30, 0}, {0x10, 0x20, 1, 0x31, 1}, {0xFF, 0x02, 1, 0x02, 0}, {0x80, 0x80, 1, 0x01, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r0 * 1000 + c.r1 * 10 + c.carry);
        HopRig rig;
        g_ram[rng_state + 0] = c.r0;
        g_ram[rng_state + 1] = c.r1;
        g_carry = c.carry;
        ASSERT_TRUE(rig.call(kSlot, [] {
            g_cpu.C = g_carry;
            func_B224_b14();
        }));
        EXPECT_EQ(g_ram[rng_state + 1], c.sum);
        EXPECT_EQ(g_ram[rng_state + 0], c.r0);
        EXPECT_EQ(g_ram[rng_state + 2], 0x77);
        EXPECT_EQ(g_ram[rng_state + 3], 0x88);
        EXPECT_EQ(g_cpu.Y, c.j);
        EXPECT_EQ(at(obj_yspeed_sub), c.j ? 0x22 : 0x11);
        EXPECT_EQ(at(obj_yspeed), c.j ? 0x05 : 0x03);
        EXPECT_EQ(g_cpu.A, at(obj_yspeed));
        EXPECT_EQ(g_cpu.X, kSlot);
    }
}

TEST(RandomHeightHop, FallsWithTheAirborneLookAndTakesOffOnLanding) {
    HopRig air(0x40);
    set(obj_yspeed, 0xFE);  // falling 2 px a frame
    set(obj_yspeed_sub, 0x00);
    set(obj_anim, 0x2A);
    set(obj_anim_frame, 3);
    ASSERT_TRUE(air.pass());
    EXPECT_EQ(at(obj_y), 0x42);
    EXPECT_EQ(at(obj_flags), 0x80);
    EXPECT_EQ(at(obj_hit_attr), 0xC3);
    EXPECT_EQ(at(obj_anim), 0x2A);
    EXPECT_EQ(at(obj_anim_frame), 0);  // restarted every frame of the fall
    EXPECT_EQ(g_ram[rng_state + 1], 0x20);

    HopRig ground;  // standing on the floor: lands at once, carry set into the pick
    ASSERT_TRUE(ground.pass());
    EXPECT_EQ(at(obj_y), 0x90);
    EXPECT_EQ(at(obj_flags), 0x81);
    EXPECT_EQ(at(obj_hit_attr), 0xCB);
    EXPECT_EQ(at(obj_anim), 0x2B);
    EXPECT_EQ(g_ram[rng_state + 1], 0x31);  // $10 + $20 + 1
    EXPECT_EQ(at(obj_yspeed_sub), 0x22);
    EXPECT_EQ(at(obj_yspeed), 0x05);
    EXPECT_EQ(ground.misses(), 0u);
}

TEST(RandomHeightHop, TheLooksOnTheirOwn) {
    HopRig rig;
    ASSERT_TRUE(rig.call(kSlot, func_B1EE_b14));
    EXPECT_EQ(at(obj_hit_attr), 0xC3);
    EXPECT_EQ(at(obj_anim), 0x2A);
    EXPECT_EQ(at(obj_y), 0x90);  // no vertical step
    ASSERT_TRUE(rig.call(kSlot, [] {
        g_cpu.A = 0x5D;
        func_B1F5_b14();
    }));
    EXPECT_EQ(at(obj_anim), 0x5D);
    EXPECT_EQ(at(obj_hit_attr), 0xC3);
    EXPECT_EQ(g_cpu.X, kSlot);
}

}  // namespace

// The bouncing shot with a start delay by slot: the delay read by slot number (past the
// table, the next routine's bytes), the bounces off walls, floors and ceilings while the
// counter runs, and the free flight once it is zero.
#include <gtest/gtest.h>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/objects/probe_level.h"
#include "tests/support/behaviour_rig.h"
#include "tests/support/stage_data.h"

void func_8888_b14();
void func_8939_b14();

namespace {

constexpr uint8_t kType = 0x4A;
constexpr int kStage = 3;
constexpr uint8_t kSlot20Threshold = 0x0C;  // stands for the code byte at $8943 + 20

// Walls: column sets $1E / $1F one point 8 px right / left; floor / ceiling: row sets
// $12 / $13 one point 8 px below / above.
CartridgeBuilder bounce_cart(const probe_level::Level& level) {
    CartridgeBuilder cart = behaviour_rig::cart({{kType, 0x8888}});
    cart.put(28, 0x8943, {0x60, 0x10, 0x20, 0x30});
    cart.put(28, 0x8943 + 20, {kSlot20Threshold});
    probe_level::Sets sets;
    sets.rows.assign(0x14, {0, 0x00, 0x00});
    sets.rows[0x12] = {0, 0x08, 0x00};
    sets.rows[0x13] = {0, 0xF8, 0x00};
    sets.columns.assign(0x20, {0, 0x00, 0x00});
    sets.columns[0x1E] = {0, 0x08, 0x00};
    sets.columns[0x1F] = {0, 0xF8, 0x00};
    level.put(cart, kStage);
    sets.put(cart);
    put_stage_bank_table(cart, {});
    return cart;
}

// Solid tiles right of (x $90-$9F), left of ($60-$6F), below (y $90-$9F) and above
// ($60-$6F) the start at x $80, y $80, as asked.
probe_level::Level box(bool right, bool left, bool below, bool above) {
    probe_level::Level l;
    if (right) l.at(0, 0x90, 0x80, 0x10);
    if (left) l.at(0, 0x60, 0x80, 0x10);
    if (below) l.at(0, 0x80, 0x90, 0x10);
    if (above) l.at(0, 0x80, 0x60, 0x10);
    return l;
}

struct BounceRig : behaviour_rig::Rig {
    BounceRig(const probe_level::Level& level, int slot, uint8_t counter, uint8_t dir)
        : Rig(bounce_cart(level)), s(slot) {
        g_ram[stage] = kStage;
        player(0x0020, 0x40);
        place(slot, kType, 0x0080, 0x80);
        g_ram[obj_work_a + slot] = counter;
        g_ram[obj_dir + slot] = dir;
        g_ram[obj_xspeed + slot] = 2;
        g_ram[obj_yspeed + slot] = 2;
        g_ram[obj_yspeed_sub + slot] = 0;
        g_ram[obj_anim + slot] = 0x55;
    }
    uint8_t x() const { return g_ram[obj_x + s]; }
    uint8_t y() const { return g_ram[obj_y + s]; }
    int s;
};

TEST(BouncingShot, WaitsUntilTheCounterFallsBelowItsSlotsThreshold) {
    struct Case {
        int slot;
        uint8_t counter;
        int waits;  // frames without a move
    };
    const Case cases[] = {
        {1, 0x10, 0},  // at the threshold: moves in the first frame
        {1, 0x11, 1},
        {2, 0x23, 3},
        {3, 0x30, 0},
        {20, 0x0E, 2},  // slot 20 reads the next routine's byte
        {2, 0x00, 0},   // zero: free flight at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot << " counter " << int(c.counter));
        BounceRig rig(box(false, false, false, false), c.slot, c.counter, 1);
        for (int f = 0; f < c.waits; ++f) {
            ASSERT_TRUE(rig.pass());
            EXPECT_EQ(rig.x(), 0x80);
        }
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(rig.x(), 0x82);
        EXPECT_EQ(g_ram[obj_work_a + c.slot], c.counter ? uint8_t(c.counter - c.waits - 1) : 0);
    }
}

TEST(BouncingShot, WallHitReversesAndSetsThreeAndRisesWhenFlat) {
    struct Case {
        uint8_t dir, want_dir;
        bool right_wall;
    };
    const Case cases[] = {
        {0x01, 0x0A, true},   // flat: reversed and rising
        {0x02, 0x09, false},
        {0x05, 0x06, true},   // falling: the vertical direction stays
        {0x0A, 0x09, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.dir));
        BounceRig rig(box(c.right_wall, !c.right_wall, false, false), 1, 0x05, c.dir);
        g_ram[obj_x + 1] = c.right_wall ? 0x86 : 0x7A;
        g_ram[obj_xspeed_sub + 1] = 0x80;
        g_ram[obj_yspeed_sub + 1] = 0x80;
        ASSERT_TRUE(rig.call(1, func_8888_b14));
        EXPECT_EQ(g_cpu.X, 1);
        EXPECT_EQ(g_ram[obj_dir + 1], c.want_dir);
        EXPECT_EQ(g_ram[obj_xspeed + 1], 3);
        EXPECT_EQ(g_ram[obj_xspeed_sub + 1], 0);
        EXPECT_EQ(g_ram[obj_yspeed + 1], 3);
        EXPECT_EQ(g_ram[obj_yspeed_sub + 1], 0);
        EXPECT_EQ(rig.y(), 0x80);  // no vertical move in the frame of the hit
        EXPECT_EQ(g_ram[obj_anim + 1], 0x55);
    }
}

TEST(BouncingShot, FloorAndCeilingReverseVertically) {
    struct Case {
        uint8_t dir;
        bool floor;
        uint8_t want_dir, want_anim;
    };
    const Case cases[] = {
        {0x05, true, 0x09, 0xA0},
        {0x0D, true, 0x01, 0xA0},  // both vertical bits: the downward branch
        {0x09, false, 0x05, 0xA1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.dir));
        BounceRig rig(box(false, false, c.floor, !c.floor), 1, 0x05, c.dir);
        g_ram[obj_y + 1] = c.floor ? 0x86 : 0x76;
        g_ram[obj_xspeed + 1] = 0;
        ASSERT_TRUE(rig.call(1, func_8888_b14));
        EXPECT_EQ(g_ram[obj_dir + 1], c.want_dir);
        EXPECT_EQ(g_ram[obj_anim + 1], c.want_anim);
    }
    // The floor test alone: carry clear keeps the direction.
    BounceRig rig(box(false, false, false, false), 1, 0x05, 0x05);
    ASSERT_TRUE(jsr(0x8074, [] { g_cpu.X = 1; g_cpu.C = 0; func_8939_b14(); }));
    EXPECT_EQ(g_ram[obj_dir + 1], 0x05);
}

TEST(BouncingShot, AtZeroFliesThroughEverything) {
    struct Case {
        uint8_t dir;
        uint8_t want_x, want_y, want_anim, want_flags;
    };
    const Case cases[] = {
        {0x01, 0x82, 0x80, 0x55, 0xC0},  // flat: the creator's animation
        {0x06, 0x7E, 0x82, 0xA0, 0x80},
        {0x09, 0x82, 0x7E, 0xA1, 0xC0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.dir));
        // Counter 1 reaches 0 in this frame's step 1: already free.
        BounceRig rig(box(true, true, true, true), 1, 0x01, c.dir);
        g_ram[obj_sprite_flags + 1] = (c.dir & 1) ? 0x80 : 0xC0;
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(rig.x(), c.want_x);
        EXPECT_EQ(rig.y(), c.want_y);
        EXPECT_EQ(g_ram[obj_dir + 1], c.dir);
        EXPECT_EQ(g_ram[obj_anim + 1], c.want_anim);
        EXPECT_EQ(g_ram[obj_sprite_flags + 1], c.want_flags);
        EXPECT_EQ(g_ram[obj_work_a + 1], 0);
    }
}

TEST(BouncingShot, BouncesBetweenWallsForAsManyFramesAsTheCounterHolds) {
    // Walls at x $60-$6F and $90-$9F from top to bottom; 15 frames of bouncing.
    probe_level::Level walls;
    for (int y = 0; y < 0xF0; y += 0x10) walls.at(0, 0x60, y, 0x10).at(0, 0x90, y, 0x10);
    BounceRig rig(walls, 1, 0x10, 0x01);
    g_ram[obj_xspeed + 1] = 4;
    g_ram[obj_dir + 1] = 0x01;
    g_ram[obj_yspeed + 1] = 0;
    int reversals = 0;
    uint8_t last_dir = g_ram[obj_dir + 1];
    for (int f = 0; f < 16; ++f) {
        ASSERT_TRUE(rig.pass());
        if ((g_ram[obj_dir + 1] ^ last_dir) & 3) reversals += 1;
        last_dir = g_ram[obj_dir + 1];
        EXPECT_GE(rig.x() - 8, 0x6F);  // probe points held at the walls' edges
        EXPECT_LE(rig.x() + 8, 0x90);
    }
    EXPECT_GE(reversals, 2);
    EXPECT_EQ(g_ram[obj_work_a + 1], 0);
    // Free now: it flies through the wall.
    for (int f = 0; f < 8; ++f) ASSERT_TRUE(rig.pass());
    EXPECT_TRUE(rig.x() - 8 < 0x6F || rig.x() + 8 > 0x90);
    EXPECT_EQ(rig.misses(), 0u);
}

}  // namespace

// The bouncing wanderer of bank 5 in a walled box: held while its counter is at or above
// its slot's threshold, then diagonal steps that bounce off walls (both speeds 3.0, the
// horizontal bits reversed, no vertical step that frame), floors and ceilings (vertical
// bits reversed); with the counter out it flies through everything.
#include <gtest/gtest.h>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/enemies/probe_set_terrain.h"
#include "tests/support/behaviour_rig.h"

void func_A7BE_b2();
void func_A833_b2();

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 20;
constexpr uint8_t kType = 0xB9;
constexpr uint16_t kThreshold = 0xA86A + kSlot;
// The box: walls x $10-$1F and $E0-$EF, ceiling y $20-$2F, floor y $C0-$CF.
constexpr uint8_t kLeftWall = 0x10, kRightWall = 0xE0, kCeilingRow = 0x20, kFloorRow = 0xC0;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

// Row sets $12 floor (y+16) / $13 ceiling (y-16) and column sets $1E right (x+8) / $1F
// left (x-8), each probing two points.
CartridgeBuilder box_cart(uint8_t threshold) {
    probe_level::Level l;
    for (int y = 0; y < 0xF0; y += 16) l.at(0, kLeftWall, y, 0x10).at(0, kRightWall, y, 0x10);
    for (int x = 0; x < 0x100; x += 16) l.at(0, x, kCeilingRow, 0x10).at(0, x, kFloorRow, 0x10);
    CartridgeBuilder c = probe_set_terrain::cart(l, {{0x13}, {0x1F}, {}}, {{kType, 0xA7BE}});
    c.put(5, kThreshold, {threshold});
    return c;
}

struct WandererRig : Rig {
    WandererRig(uint8_t x, uint8_t y, uint8_t dir, uint8_t counter, uint8_t threshold = 0xFF)
        : Rig(box_cart(threshold)) {
        probe_set_terrain::select();
        m.map_prg(28, 5);
        g_ram[prg_r7] = 5;
        player(0x0080, 0x80);
        place(kSlot, kType, x, y);
        set(obj_dir, dir);
        set(obj_work_a, counter);
        set(obj_xspeed, 1);
        set(obj_xspeed_sub, 0x80);
        set(obj_yspeed, 1);
        set(obj_yspeed_sub, 0x00);
        set(obj_anim, 0x4B);
    }
};

TEST(B05BouncingWanderer, HeldUntilTheCounterDropsBelowTheSlotsThreshold) {
    WandererRig rig(0x80, 0x80, 0x05, 8, 5);
    for (int f = 1; f <= 3; ++f) {
        ASSERT_TRUE(rig.pass()) << "frame " << f;
        EXPECT_EQ(at(obj_work_a), 8 - f);
        EXPECT_EQ(at(obj_x), 0x80) << "frame " << f;
        EXPECT_EQ(at(obj_y), 0x80) << "frame " << f;
    }
    ASSERT_TRUE(rig.pass());  // 4 < 5: moves
    EXPECT_EQ(at(obj_work_a), 4);
    EXPECT_EQ(at(obj_x), 0x81);
    EXPECT_EQ(at(obj_y), 0x81);
    EXPECT_EQ(rig.misses(), 0u);
}

// A threshold of 0 holds for the whole count; then, counter out, the object flies free.
TEST(B05BouncingWanderer, ThresholdZeroHoldsForTheWholeCount) {
    WandererRig rig(0x80, 0x80, 0x05, 3, 0);
    ASSERT_TRUE(rig.frames(3));
    EXPECT_EQ(at(obj_x), 0x80);
    EXPECT_EQ(at(obj_work_a), 0);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_x), 0x81);
    EXPECT_EQ(at(obj_y), 0x81);
}

TEST(B05BouncingWanderer, MovesDiagonallyAndBouncesInsideTheBox) {
    WandererRig rig(0x80, 0x60, 0x05, 0xFF);
    set(obj_xspeed, 3);
    set(obj_xspeed_sub, 0);
    set(obj_yspeed, 2);
    uint8_t seen_dirs = 0;
    for (int f = 0; f < 200; ++f) {
        ASSERT_TRUE(rig.pass()) << "frame " << f;
        seen_dirs |= static_cast<uint8_t>(1 << ((at(obj_dir) & 1) | ((at(obj_dir) >> 2 & 1) << 1)));
        ASSERT_GT(at(obj_x), kLeftWall + 0x0F) << "frame " << f;
        ASSERT_LT(at(obj_x), kRightWall) << "frame " << f;
        ASSERT_GT(at(obj_y), kCeilingRow) << "frame " << f;
        ASSERT_LT(at(obj_y), kFloorRow) << "frame " << f;
    }
    EXPECT_EQ(seen_dirs, 0x0F) << "all four diagonals were taken";
    EXPECT_EQ(at(obj_xspeed), 3);  // after the first wall: 3.0 on both axes
    EXPECT_EQ(at(obj_yspeed), 3);
    EXPECT_EQ(at(obj_work_a), 0xFF - 200);
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(B05BouncingWanderer, AWallBounceSetsBothSpeedsAndSkipsTheVerticalStep) {
    struct Case {
        const char* what;
        uint8_t x, y, dir, new_dir;
    } cases[] = {
        {"right wall, going down", 0xD7, 0x80, 0x05, 0x06},
        {"left wall, going up", 0x29, 0x80, 0x0A, 0x09},
        {"no vertical bit: up is set", 0xD7, 0x80, 0x01, 0x0A},
        // Next to the floor as well: no floor test in the wall's frame.
        {"corner", 0xD7, 0xAF, 0x05, 0x06},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WandererRig rig(c.x, c.y, c.dir, 0x40);
        ASSERT_TRUE(rig.call(kSlot, func_A7BE_b2));
        EXPECT_EQ(at(obj_dir), c.new_dir);
        EXPECT_EQ(at(obj_xspeed), 3);
        EXPECT_EQ(at(obj_xspeed_sub), 0);
        EXPECT_EQ(at(obj_yspeed), 3);
        EXPECT_EQ(at(obj_yspeed_sub), 0);
        EXPECT_EQ(at(obj_y), c.y);
        EXPECT_EQ((at(obj_sprite_flags) & 0x40) != 0, (c.dir & 1) != 0) << "facing of the move";
        EXPECT_EQ(g_cpu.X, kSlot);
    }
}

TEST(B05BouncingWanderer, FloorsAndCeilingsReverseTheVerticalBits) {
    struct Case {
        const char* what;
        uint8_t y, dir, new_dir, anim;
    } cases[] = {
        {"floor", 0xAF, 0x05, 0x09, 0x4B},
        {"ceiling", 0x40, 0x09, 0x05, 0x4C},
        {"both bits count as down", 0xAF, 0x0D, 0x01, 0x4B},
        {"free going down", 0x80, 0x05, 0x05, 0x4B},
        {"free going up", 0x80, 0x09, 0x09, 0x4C},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WandererRig rig(0x80, c.y, c.dir, 0x40);
        set(obj_anim, 0x11);
        set(obj_anim_frame, 2);
        set(obj_anim_timer, 5);
        ASSERT_TRUE(rig.call(kSlot, func_A7BE_b2));
        EXPECT_EQ(at(obj_dir), c.new_dir);
        EXPECT_EQ(at(obj_x), 0x81);
        EXPECT_EQ(at(obj_anim), c.anim);
        EXPECT_EQ(at(obj_anim_frame), 2) << "the animation is not restarted";
        EXPECT_EQ(at(obj_anim_timer), 5);
        EXPECT_EQ(at(obj_xspeed), 1) << "speeds kept";
        if (c.new_dir == c.dir) {
            EXPECT_EQ(at(obj_y), (c.dir & 8) ? c.y - 1 : c.y + 1);
        }
    }
}

// The counter decremented from 1 to 0 already moves without collision: into the wall.
TEST(B05BouncingWanderer, WithTheCounterOutItFliesThroughWallsAndFloors) {
    struct Case {
        const char* what;
        uint8_t x, y, dir, counter;
        uint8_t new_x, new_y, facing;
    } cases[] = {
        {"right into the wall", 0xE0, 0x80, 0x05, 1, 0xE1, 0x81, 0x40},
        {"left into the floor", 0x2A, 0xAF, 0x06, 0, 0x28, 0xB0, 0x00},
        {"up through the ceiling", 0x80, 0x30, 0x09, 0, 0x81, 0x2F, 0x40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WandererRig rig(c.x, c.y, c.dir, c.counter);
        set(obj_sprite_flags, c.facing ? 0x80 : 0xC0);
        ASSERT_TRUE(rig.call(kSlot, func_A7BE_b2));
        EXPECT_EQ(at(obj_work_a), 0);
        EXPECT_EQ(at(obj_x), c.new_x);
        EXPECT_EQ(at(obj_y), c.new_y);
        EXPECT_EQ(at(obj_dir), c.dir);
        EXPECT_EQ(at(obj_sprite_flags) & 0x40, c.facing);
        EXPECT_EQ(at(obj_anim), (c.dir & 4) ? 0x4B : 0x4C);
        EXPECT_EQ(at(obj_flags), 0x80) << "never freed here";
    }
}

TEST(B05BouncingWanderer, NoVerticalBitNoVerticalStep) {
    WandererRig rig(0x80, 0x80, 0x02, 0x40);
    set(obj_anim, 0x11);
    ASSERT_TRUE(rig.call(kSlot, func_A833_b2));
    EXPECT_EQ(at(obj_y), 0x80);
    EXPECT_EQ(at(obj_anim), 0x11);
    EXPECT_EQ(at(obj_x), 0x80);
}

}  // namespace

// Landing bomb, explosion chaser and wall-bursting shot of bank 29: the bomb's fall, landing
// explosion and picture swap, the chaser's homing and its one change into a slow chaser, and
// the shot's wall probes by heading and its end as type 0.
#include <gtest/gtest.h>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/enemies/probe_set_terrain.h"
#include "tests/support/behaviour_rig.h"

void func_A5FE_b14();
void func_A63A_b14();
void func_A93F_b14();
void func_A942_b14();

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 22;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

// Floor row $90 across screen 1 (set $12 probes y+16, set $13 is its ceiling); walls at x
// $01C0 and $0130 in rows $70-$8F (set 8 probes x+8 to the right, set 9 x-8 to the left).
CartridgeBuilder terrain_cart(bool floor, bool walls) {
    probe_level::Level l;
    if (floor)
        for (int x = 0; x < 0x100; x += 16) l.at(1, x, 0x90, 0x10);
    if (walls)
        for (int y : {0x70, 0x80}) {
            l.at(1, 0xC0, y, 0x10);
            l.at(1, 0x30, y, 0x10);
        }
    return probe_set_terrain::cart(l, {{0x13}, {9}, {}}, {});
}

struct TerrainRig : Rig {
    TerrainRig(bool floor, bool walls, uint16_t x, uint8_t y) : Rig(terrain_cart(floor, walls)) {
        probe_set_terrain::select();
        player(0x0100, 0x80);
        place(kSlot, 0x2A, x, y);
    }
};

bool sound_queued(uint8_t id) {
    for (int i = 0; i < 8; ++i)
        if (g_ram[sound_queue + i] == id) return true;
    return false;
}

TEST(LandingBomb, FallsUntilItLandsThenExplodesWithASound) {
    TerrainRig rig(true, false, 0x0180, 0x60);
    set(obj_anim, 0x2C);
    set(obj_yspeed, 0x01);
    ASSERT_TRUE(rig.call(kSlot, func_A5FE_b14));
    EXPECT_EQ(at(obj_flags), 0x81);
    EXPECT_GT(at(obj_y) << 8 | at(obj_y_sub), 0x6000) << "the set-up's downward speed";
    EXPECT_EQ(at(obj_anim), 0x2C);
    int frames = 1;
    while (at(obj_flags) == 0x81 && frames < 60) {
        ASSERT_TRUE(rig.call(kSlot, func_A5FE_b14));
        ++frames;
    }
    ASSERT_EQ(at(obj_flags), 0x82);
    EXPECT_EQ(at(obj_y), 0x80) << "on the floor";
    EXPECT_EQ(at(obj_anim), 0x71);
    EXPECT_EQ(at(obj_anim_frame), 0);
    EXPECT_TRUE(sound_queued(0x24));
    EXPECT_EQ(g_cpu.X, kSlot);
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(LandingBomb, LandingInItsFirstFrameExplodesAtOnce) {
    TerrainRig rig(true, false, 0x0180, 0x80);
    ASSERT_TRUE(rig.call(kSlot, func_A5FE_b14));
    EXPECT_EQ(at(obj_flags), 0x82);
    EXPECT_EQ(at(obj_anim), 0x71);
    EXPECT_EQ(at(obj_yspeed), 0xFF);
    EXPECT_EQ(at(obj_yspeed_sub), 0xAB);
    EXPECT_TRUE(sound_queued(0x24));
}

TEST(LandingBomb, AfterLandingOnlyFrameFourOfTheExplosionSwapsThePicture) {
    struct Case {
        uint8_t anim, frame, anim_after, frame_after;
    } cases[] = {{0x71, 4, 0x80, 0}, {0x71, 3, 0x71, 3}, {0x71, 5, 0x71, 5}, {0x70, 4, 0x70, 4}, {0x80, 4, 0x80, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.anim) << " frame " << int(c.frame));
        TerrainRig rig(false, false, 0x0180, 0x40);
        set(obj_flags, 0x82);
        set(obj_anim, c.anim);
        set(obj_anim_frame, c.frame);
        ASSERT_TRUE(rig.call(kSlot, func_A5FE_b14));
        EXPECT_EQ(at(obj_anim), c.anim_after);
        EXPECT_EQ(at(obj_anim_frame), c.frame_after);
        EXPECT_EQ(at(obj_y), 0x40) << "no fall any more";
        EXPECT_EQ(at(obj_flags), 0x82);
    }
}

TEST(ExplosionChaser, HomesOnThePlayerWithItsOwnSpeeds) {
    struct Case {
        uint16_t x;
        uint8_t y;
        uint16_t x_after;
        uint8_t y_after;
    } cases[] = {
        {0x00F0, 0x70, 0x00F2, 0x71},  // right and down
        {0x0110, 0x90, 0x010E, 0x8F},  // left and up
        {0x0200, 0x80, 0x0200, 0x80},  // equal low x byte and y: no move on either axis
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        TerrainRig rig(false, false, c.x, c.y);
        set(obj_anim, 0x50);
        set(obj_xspeed, 2);
        set(obj_yspeed, 1);
        set(obj_yspeed_sub, 0);
        ASSERT_TRUE(rig.call(kSlot, func_A63A_b14));
        EXPECT_EQ(at(obj_x_screen) << 8 | at(obj_x), c.x_after);
        EXPECT_EQ(at(obj_y), c.y_after);
        EXPECT_EQ(g_cpu.X, kSlot);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(ExplosionChaser, FrameFourOfTheExplosionMakesASlowChaserOnce) {
    TerrainRig rig(false, false, 0x00F0, 0x70);
    set(obj_anim, 0x71);
    set(obj_anim_frame, 3);
    set(obj_xspeed, 2);
    set(obj_hit_attr, 0x00);
    set(obj_hp, 0);
    ASSERT_TRUE(rig.call(kSlot, func_A63A_b14));
    EXPECT_EQ(at(obj_x), 0xF0) << "exploding: no move";
    EXPECT_EQ(at(obj_xspeed), 2);
    EXPECT_EQ(at(obj_hp), 0);

    set(obj_anim_frame, 4);
    ASSERT_TRUE(rig.call(kSlot, func_A63A_b14));
    EXPECT_EQ(at(obj_anim), 0x92);
    EXPECT_EQ(at(obj_anim_frame), 0);
    EXPECT_EQ(at(obj_xspeed), 0);
    EXPECT_EQ(at(obj_xspeed_sub), 0x40);
    EXPECT_EQ(at(obj_yspeed), 0);
    EXPECT_EQ(at(obj_yspeed_sub), 0x40);
    EXPECT_EQ(at(obj_hit_attr), 0xC0);
    EXPECT_EQ(at(obj_hp), 1);
    EXPECT_EQ(at(obj_x), 0xF0) << "no move in the frame of the change";

    // From the next frame on it homes at a quarter pixel per frame on each axis.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(rig.call(kSlot, func_A63A_b14));
    EXPECT_EQ(at(obj_x), 0xF1);
    EXPECT_EQ(at(obj_y), 0x71);
    EXPECT_EQ(at(obj_hp), 1);
}

TEST(WallBurstingShot, ProbesTheWallAheadAndBurstsIntoTypeZero) {
    struct Case {
        uint16_t x;
        uint8_t dir;
        bool bursts;
    } cases[] = {
        {0x01B6, 1, false},  // right: the probe at x+8 still short of the wall at $01C0
        {0x01B7, 1, true},   // moved to $01B8: x+8 in the wall
        {0x01B7, 2, false},  // heading away from it
        {0x0149, 2, false},  // left: moved to $0148, the probe at x-8 just right of the wall
        {0x0148, 2, true},   // moved to $0147: x-8 at $013F, in the wall
        {0x0148, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " dir " << int(c.dir));
        TerrainRig rig(false, true, c.x, 0x80);
        set(obj_type, 0x31);
        set(obj_anim, 0x3F);
        set(obj_dir, c.dir);
        set(obj_xspeed, 1);
        ASSERT_TRUE(rig.call(kSlot, func_A93F_b14));
        EXPECT_EQ(at(obj_type), c.bursts ? 0x00 : 0x31);
        EXPECT_EQ(at(obj_anim), c.bursts ? 0x71 : 0x3F);
        if (!c.bursts) {
            EXPECT_EQ(at(obj_x_screen) << 8 | at(obj_x), c.dir == 1 ? c.x + 1 : c.x - 1);
        }
        EXPECT_EQ(at(obj_sprite_flags) & 0x40, c.dir == 1 ? 0x40 : 0);
        EXPECT_EQ(at(obj_flags), 0x80) << "keeps its slot";
        EXPECT_EQ(g_cpu.X, kSlot);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(WallBurstingShot, TheSecondEntryTestsTheDirectionBitInA) {
    // The rig enters with A = $76: bit 0 clear takes the left move whatever obj_dir says.
    TerrainRig rig(false, true, 0x0180, 0x80);
    set(obj_dir, 1);
    set(obj_xspeed, 1);
    ASSERT_TRUE(rig.call(kSlot, func_A942_b14));
    EXPECT_EQ(at(obj_x), 0x7F);
}

}  // namespace

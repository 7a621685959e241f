// The re-aiming shot of bank 7, run through the object engine from entry $A003: the aim and
// first step in its first frame (level cases: no vertical speed with the down bit, right
// when level horizontally), the approach flag tested after the move, the 12-frame countdown
// to the stop, the wait for animation $2E to wrap, the single re-aim, and the release when
// it leaves the screen upward or downward.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 27;
constexpr uint8_t kType = 0xD1;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;
uint16_t x16(int slot = kSlot) { return static_cast<uint16_t>(at(obj_x_screen, slot) << 8 | at(obj_x, slot)); }

struct ShotRig : Rig {
    ShotRig(uint16_t x, uint8_t y, uint16_t player_x, uint8_t player_y)
        : Rig(behaviour_rig::cart({{kType, 0xA003}})) {
        m.map_prg(28, 7);
        g_ram[prg_r7] = 7;
        player(player_x, player_y);
        place(kSlot, kType, x, y);
        set(obj_anim, 0x2D);
    }
    // Flying (state 1) along dir at whole-pixel speeds, countdown full.
    void flying(uint8_t dir, uint8_t xspeed, uint8_t yspeed) {
        set(obj_flags, 0x81);
        set(obj_dir, dir);
        set(obj_xspeed, xspeed);
        set(obj_xspeed_sub, 0);
        set(obj_yspeed, yspeed);
        set(obj_yspeed_sub, 0);
        set(obj_work_c, 0x0C);
    }
};

TEST(B07ReAimingShot, FirstFrameAimsAndAlreadyMoves) {
    struct Case {
        const char* name;
        uint16_t player_x;
        uint8_t player_y;
        uint8_t dir, xspeed, xsub, yspeed, ysub;
        uint16_t x_after;
        uint8_t y_after, near;  // near: within 12 px horizontally after the move
    } cases[] = {
        {"level vertically: no y speed, down bit", 0x00C0, 0x60, 0x05, 0x03, 0x4C, 0x00, 0x00, 0x0083, 0x60, 0},
        {"level horizontally, player above: right", 0x0080, 0x20, 0x09, 0x00, 0x00, 0x03, 0x4C, 0x0080, 0x5C, 1},
        {"level horizontally, player below", 0x0080, 0xA0, 0x05, 0x00, 0x00, 0x03, 0x4C, 0x0080, 0x63, 1},
        {"player left", 0x0020, 0x60, 0x06, 0x03, 0x4C, 0x00, 0x00, 0x007C, 0x60, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShotRig rig(0x0080, 0x60, c.player_x, c.player_y);
        set(obj_work_a, 7);
        set(obj_work_b, 7);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_flags), 0x81);
        EXPECT_EQ(at(obj_dir), c.dir);
        EXPECT_EQ(at(obj_xspeed), c.xspeed);
        EXPECT_EQ(at(obj_xspeed_sub), c.xsub);
        EXPECT_EQ(at(obj_yspeed), c.yspeed);
        EXPECT_EQ(at(obj_yspeed_sub), c.ysub);
        EXPECT_EQ(x16(), c.x_after);
        EXPECT_EQ(at(obj_y), c.y_after);
        EXPECT_EQ(at(obj_sprite_flags) & 0x40, (c.dir & 1) ? 0x40 : 0x00);
        EXPECT_EQ(at(obj_work_a), c.near);
        EXPECT_EQ(at(obj_work_b), 0);
        EXPECT_EQ(at(obj_work_c), 0x0C);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

// Approach to 12 px (tested after the move), 12 frames on, the stop, the wait for
// animation $2E to wrap, the re-aim back toward the player, and no second stop.
TEST(B07ReAimingShot, ApproachesWaits12FramesStopsAndReAimsOnce) {
    ShotRig rig(0x0040, 0x60, 0x0060, 0x60);
    rig.flying(0x05, 3, 0);
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_work_a), 0) << "distance " << 0x20 - 3 * (i + 1);
    }
    ASSERT_TRUE(rig.pass());  // 14 px before the move, 11 after
    EXPECT_EQ(x16(), 0x0055);
    EXPECT_EQ(at(obj_work_a), 1);
    EXPECT_EQ(at(obj_work_c), 0x0C);
    for (int i = 0; i < 11; ++i) {
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_work_c), 0x0B - i);
        EXPECT_EQ(at(obj_flags), 0x81);
    }
    ASSERT_TRUE(rig.pass());  // the 12th frame moves, then stops
    EXPECT_EQ(x16(), 0x0055 + 3 * 12);
    EXPECT_EQ(at(obj_flags), 0x82);
    EXPECT_EQ(at(obj_anim), 0x2E);
    EXPECT_EQ(at(obj_work_b), 1);
    EXPECT_EQ(at(obj_work_c), 0x0C);
    for (uint8_t f : {1, 2, 3}) {  // animation $2E playing: no move
        set(obj_anim_frame, f);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_flags), 0x82);
        EXPECT_EQ(x16(), 0x0079);
    }
    set(obj_anim_frame, 0);
    set(obj_anim_timer, 2);  // frame 0 still showing
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_flags), 0x82);
    set(obj_anim_timer, 0);  // wrapped
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_flags), 0x81);
    EXPECT_EQ(at(obj_anim), 0x2D);
    EXPECT_EQ(at(obj_dir), 0x06) << "aimed back left at the player";
    EXPECT_EQ(x16(), 0x0079) << "the re-aiming frame does not move";
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(rig.pass());
        ASSERT_EQ(at(obj_flags), 0x81) << "never stops again";
    }
    EXPECT_EQ(x16(), 0x0058) << "10 frames at 3 + $4C/256 px to the left";
    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(rig.pass());
        ASSERT_EQ(at(obj_flags), 0x81) << "never stops again";
    }
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(B07ReAimingShot, NeverNearNeverCountsDown) {
    ShotRig rig(0x0040, 0x60, 0x0080, 0x60);
    rig.flying(0x05, 3, 0);
    for (int i = 0; i < 50; ++i) {
        g_ram[obj_x] = static_cast<uint8_t>(at(obj_x) + 0x10);  // 13 px ahead after the move
        g_ram[obj_x_screen] = at(obj_x_screen);
        ASSERT_TRUE(rig.pass());
        ASSERT_EQ(at(obj_work_a), 0);
        ASSERT_EQ(at(obj_work_c), 0x0C);
        ASSERT_EQ(at(obj_flags), 0x81);
    }
}

TEST(B07ReAimingShot, LeavingTheScreenVerticallyFreesIt) {
    struct Case {
        const char* name;
        uint8_t y, dir;
        bool freed;
    } cases[] = {
        {"up, borrow to screen $FF", 0x02, 0x09, true},
        {"up, still on screen", 0x03, 0x09, false},
        {"down past $F0", 0xED, 0x05, true},
        {"down, still on screen", 0xEC, 0x05, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShotRig rig(0x0040, c.y, 0x00C0, 0x80);
        rig.flying(c.dir, 1, 3);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_flags), c.freed ? 0x00 : 0x81);
        if (c.freed) {
            EXPECT_EQ(x16(), 0x0040) << "freed before the horizontal move";
        }
    }
}

}  // namespace

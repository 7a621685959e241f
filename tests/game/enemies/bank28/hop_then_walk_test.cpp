// Hop-then-walk of bank 28: falls to its first landing, jumps once toward the player, then
// walks on landed frames without wall collision; run through the object engine over a
// synthetic level (bank28/terrain.h).
#include <gtest/gtest.h>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/enemies/bank28/terrain.h"
#include "tests/support/behaviour_rig.h"

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 22;
constexpr uint8_t kType = 0x41;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

// Floor row $90 from x $00 to $9F (a ledge at $A0), a wall at x $60-$6F on lines $70-$8F.
probe_level::Level level() {
    probe_level::Level l;
    for (int x = 0; x < 0xA0; x += 16) l.at(0, x, 0x90, 0x10);
    l.at(0, 0x60, 0x70, 0x10).at(0, 0x60, 0x80, 0x10);
    return l;
}

struct HopRig : Rig {
    HopRig() : Rig(bank28_terrain::cart(level(), {{kType, 0x9165}})) {
        bank28_terrain::select();
        player(0x00F0, 0x80);
        place(kSlot, kType, 0x30, 0x50);
        set(obj_dir, 2);  // facing away from the player at the spawn
        set(obj_xspeed, 1);
        set(obj_sprite_flags, 0x80);
    }
    // Passes until the state byte changes (at most `limit`); the number of passes.
    int until_jump(int limit) {
        for (int n = 1; n <= limit; ++n) {
            if (!pass()) return -1;
            if (at(obj_flags) != 0x80) return n;
            if (at(obj_x) != 0x30) return -2;  // a sideways move before the jump
        }
        return 0;
    }
};

TEST(HopThenWalk, FallsThenJumpsOnceTowardThePlayer) {
    HopRig rig;
    // falling from line $50 to the floor (line $80): no sideways move, state 0
    int n = rig.until_jump(40);
    ASSERT_GT(n, 3);
    // the landing frame: state 1, the jump speed, facing the player (object and sprite)
    EXPECT_EQ(at(obj_flags), 0x81);
    EXPECT_EQ(at(obj_y), 0x80);
    EXPECT_EQ(at(obj_yspeed), 0x03);
    EXPECT_EQ(at(obj_yspeed_sub), 0x44);
    EXPECT_EQ(at(obj_dir), 1);
    EXPECT_EQ(at(obj_sprite_flags), 0xC0);
    EXPECT_EQ(at(obj_x), 0x30) << "the jump has no sideways motion";
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(HopThenWalk, AfterTheJumpWalksOnlyOnLandedFrames) {
    HopRig rig;
    ASSERT_GT(rig.until_jump(40), 0);
    int airborne = 0;
    while (at(obj_x) == 0x30 && airborne < 60) {
        ASSERT_TRUE(rig.pass());
        ++airborne;
    }
    // rises and falls back (a few frames), then the landing frame walks one step
    ASSERT_GT(airborne, 5);
    ASSERT_LT(airborne, 60);
    EXPECT_EQ(at(obj_x), 0x31);
    EXPECT_EQ(at(obj_y), 0x80);
    EXPECT_EQ(at(obj_yspeed), 0xFF) << "landed";
    ASSERT_TRUE(rig.frames(4));
    EXPECT_EQ(at(obj_x), 0x35);
    EXPECT_EQ(at(obj_y), 0x80) << "no second jump";
    EXPECT_EQ(at(obj_flags), 0x81);
}

TEST(HopThenWalk, WalksThroughWallsAndOffLedgesWithoutTurning) {
    HopRig rig;
    set(obj_flags, 0x81);
    set(obj_dir, 1);
    set(obj_x, 0x50);
    set(obj_y, 0x80);
    set(obj_xspeed, 4);
    // the wall at $60-$6F: four steps of 4 px take x+8 into it and on through it
    ASSERT_TRUE(rig.frames(8));
    EXPECT_EQ(at(obj_x), 0x70);
    EXPECT_EQ(at(obj_dir), 1);
    // the ledge at $A0: once both floor points (x-8, x+8) are past it, at x $A8, the
    // object falls straight down
    ASSERT_TRUE(rig.frames(14));
    EXPECT_EQ(at(obj_x), 0xA8);
    uint8_t y = at(obj_y);
    ASSERT_TRUE(rig.frames(5));
    EXPECT_EQ(at(obj_x), 0xA8) << "falling: no sideways move";
    EXPECT_GT(at(obj_y), y);
    EXPECT_EQ(at(obj_dir), 1);
    EXPECT_EQ(rig.misses(), 0u);
}

}  // namespace

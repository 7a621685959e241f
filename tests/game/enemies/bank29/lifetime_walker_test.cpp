// Walker with a 300-frame life of bank 29: 2 px/frame on the ground only, wall probes by
// direction, and (through its turn-and-lifetime tail) a turn at walls and the change into
// type 0 with animation $71 on its 300th frame.
#include <gtest/gtest.h>

#include "game/ram.h"
#include "runtime/dispatch.h"
#include "runtime/kit.h"
#include "tests/game/enemies/probe_set_terrain.h"
#include "tests/support/behaviour_rig.h"

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 18;
constexpr uint8_t kType = 0x45;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

// Floor row $90 under x $00-$FF (the walker stands at y $80); walls at x $20-$2F and
// $D0-$DF on lines $70-$8F. Row sets 8 floor / 9 ceiling; column sets 8 right / 9 left.
CartridgeBuilder walker_cart() {
    probe_level::Level l;
    for (int x = 0; x < 0x100; x += 16) l.at(0, x, 0x90, 0x10);
    for (int y = 0x70; y < 0x90; y += 16) l.at(0, 0x20, y, 0x10).at(0, 0xD0, y, 0x10);
    return probe_set_terrain::cart(l, {{9}, {9}, {}}, {{kType, 0xB156}});
}

struct WalkerRig : Rig {
    WalkerRig(uint16_t x, uint8_t y, uint8_t dir) : Rig(walker_cart()) {
        probe_set_terrain::select();
        player(0x0080, 0x80);
        place(kSlot, kType, x, y);
        set(obj_dir, dir);
        set(obj_xspeed, 0x05);  // the spawn's speed, replaced at the start
        set(obj_xspeed_sub, 0x80);
        set(obj_work_b, 7);
    }
};

TEST(LifetimeWalker, StartsAtTwoPixelsPerFrameOnTheGround) {
    for (uint8_t dir : {1, 2}) {
        SCOPED_TRACE(int(dir));
        WalkerRig rig(0x0080, 0x80, dir);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_flags), 0x81);
        EXPECT_EQ(at(obj_xspeed), 0x02);
        EXPECT_EQ(at(obj_xspeed_sub), 0x00);
        EXPECT_EQ(at(obj_work_b), 0);
        EXPECT_EQ(at(obj_y), 0x80);
        EXPECT_EQ(at(obj_x), dir == 1 ? 0x82 : 0x7E);
        EXPECT_EQ(at(obj_sprite_flags) & 0x40, dir == 1 ? 0x40 : 0x00);
        ASSERT_TRUE(rig.frames(4));
        EXPECT_EQ(at(obj_x), dir == 1 ? 0x8A : 0x76);
    }
}

TEST(LifetimeWalker, NoSidewaysMoveWhileFalling) {
    WalkerRig rig(0x0080, 0x30, 1);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_yspeed) & 0x80, 0x80) << "falling from the reset y speed";
    int frames = 1;
    while (at(obj_y) != 0x80 && frames < 60) {
        EXPECT_EQ(at(obj_x), 0x80) << frames;
        ASSERT_TRUE(rig.pass());
        ++frames;
    }
    ASSERT_EQ(at(obj_y), 0x80);
    EXPECT_EQ(at(obj_x), 0x82) << "the landing frame walks";
}

TEST(LifetimeWalker, WallProbeByDirectionAndTurnOnTheBlockedFrame) {
    struct Case {
        uint16_t x;
        uint8_t dir;
        uint8_t stop_x;
    } cases[] = {{0x00C2, 1, 0xC8}, {0x003C, 2, 0x38}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.dir));
        WalkerRig rig(c.x, 0x80, c.dir);
        // two steps of 2 px, then the probe at x +-8 meets the wall: stopped at its edge
        ASSERT_TRUE(rig.frames(3));
        EXPECT_EQ(at(obj_x), c.stop_x);
        EXPECT_EQ(at(obj_dir), c.dir ^ 3);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_x), c.dir == 1 ? c.stop_x - 2 : c.stop_x + 2);
    }
}

TEST(LifetimeWalker, BecomesTypeZeroOnIts300thFrame) {
    WalkerRig rig(0x0080, 0x80, 1);
    for (int f = 1; f < 300; ++f) {
        ASSERT_TRUE(rig.pass());
        ASSERT_EQ(at(obj_type), kType) << f;
        if (f == 60) {
            EXPECT_EQ(at(obj_work_a), 0xF0) << "reloaded once at $B4";
            EXPECT_EQ(at(obj_work_b), 1);
        }
    }
    EXPECT_EQ(at(obj_work_a), 1);
    set(obj_anim_frame, 3);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_type), 0);
    EXPECT_EQ(at(obj_anim), 0x71);
    EXPECT_EQ(at(obj_anim_frame), 0);
    EXPECT_EQ(at(obj_flags), 0x81);
    EXPECT_EQ(rig.misses(), 0u);
}

}  // namespace

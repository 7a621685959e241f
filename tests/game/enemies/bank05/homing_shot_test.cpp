// The homing shot of bank 5 and its straight movers: a shot made with the spawner's counters
// flies 36 frames, stops 31 and re-aims once, in the last frame of the stop; the four-way
// movers (at $A539 and its twin at $A796) step along obj_dir without collision and free an
// object the renderer did not draw; the horizontal mover steps along obj_dir bit 1.
#include <gtest/gtest.h>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

void func_A50D_b2();
void func_A50E_b2();
void func_A518_b2();
void func_A539_b2();
void func_A549_b2();
void func_A554_b2();
void func_A796_b2();
void func_A7A6_b2();

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 24;
constexpr uint8_t kShotType = 0xB6;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

struct ShotRig : Rig {
    ShotRig() : Rig(behaviour_rig::cart({{kShotType, 0xA50E}})) {
        m.map_prg(28, 5);
        g_ram[prg_r7] = 5;
        player(0x0024, 0xA0);
        place(kSlot, kShotType, 0x0040, 0x20);
        set(obj_dir, 0x01);
        set(obj_xspeed, 0x01);
        set(obj_yspeed, 0x00);
        set(obj_yspeed_sub, 0x00);
    }
};

TEST(B05HomingShot, Flies36FramesStops31AndReAimsOnce) {
    ShotRig rig;
    set(obj_work_b, 0x25);
    set(obj_work_a, 0x00);
    for (int f = 1; f <= 36; ++f) {
        ASSERT_TRUE(rig.pass()) << "frame " << f;
        ASSERT_EQ(at(obj_x), 0x40 + f) << "frame " << f;
    }
    EXPECT_EQ(at(obj_y), 0x20);  // the downward step by a speed of 0
    // Frame 37: the flight count runs out and the stop starts, without a move.
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_x), 0x64);
    EXPECT_EQ(at(obj_work_b), 0);
    EXPECT_EQ(at(obj_work_a), 0x1F);
    // 30 frames still, in the old direction.
    ASSERT_TRUE(rig.frames(30));
    EXPECT_EQ(at(obj_x), 0x64);
    EXPECT_EQ(at(obj_work_a), 1);
    EXPECT_EQ(at(obj_dir), 0x01);
    // The 31st frame of the stop re-aims (player 64 px left, 128 below: y gets the full
    // 4.0, x half of it) and still does not move.
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_work_a), 0);
    EXPECT_EQ(at(obj_dir), 0x06);
    EXPECT_EQ(at(obj_yspeed), 4);
    EXPECT_EQ(at(obj_yspeed_sub), 0);
    EXPECT_EQ(at(obj_xspeed), 2);
    EXPECT_EQ(at(obj_xspeed_sub), 0);
    EXPECT_EQ(at(obj_x), 0x64);
    EXPECT_EQ(at(obj_y), 0x20);
    // From now on it flies in the new direction for good: the player moving does not
    // turn it again.
    g_ram[obj_x] = 0xF0;
    g_ram[obj_y] = 0x10;
    ASSERT_TRUE(rig.frames(10));
    EXPECT_EQ(at(obj_x), 0x64 - 20);
    EXPECT_EQ(at(obj_y), 0x20 + 40);
    EXPECT_EQ(at(obj_dir), 0x06);
    EXPECT_EQ(at(obj_flags), 0x80);
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(B05HomingShot, NeitherMovedNorFreedWhileStopped) {
    struct Case {
        const char* what;
        uint8_t work_a, work_b;
    } cases[] = {{"stopped", 5, 0}, {"the frame that starts the stop", 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShotRig rig;
        set(obj_work_a, c.work_a);
        set(obj_work_b, c.work_b);
        set(obj_sprite_flags, 0x00);  // not drawn: the mover would free it
        ASSERT_TRUE(rig.call(kSlot, func_A50E_b2));
        EXPECT_EQ(at(obj_flags), 0x80);
        EXPECT_EQ(at(obj_x), 0x40);
        EXPECT_EQ(g_cpu.X, kSlot);
    }
}

// The byte in front of the shot runs as CLC: the stopped path keeps the carry otherwise.
TEST(B05HomingShot, EntryOneByteEarlierClearsTheCarry) {
    for (bool early : {false, true}) {
        ShotRig rig;
        set(obj_work_a, 5);
        g_cpu.C = 1;
        g_cpu.S = behaviour_rig::kStackTop;
        g_cpu.X = kSlot;
        ASSERT_TRUE(jsr(0x8074, early ? func_A50D_b2 : func_A50E_b2));
        EXPECT_EQ(g_cpu.C, early ? 0 : 1);
        EXPECT_EQ(at(obj_work_a), 4);
    }
}

TEST(B05HomingShot, AimSetsSpeedsAndDirectionTowardThePlayer) {
    struct Case {
        uint16_t px;
        uint8_t py;
        uint8_t dir, xspeed, yspeed;
    } cases[] = {
        {0x00C0, 0x20, 0x05, 4, 0},  // right, level
        {0x0040, 0x60, 0x05, 0, 4},  // straight below (level counts as right)
        {0x0000, 0x00, 0x0A, 4, 2},  // left 64, above 32
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "player " << c.px << "," << int(c.py));
        ShotRig rig;
        rig.player(c.px, c.py);
        ASSERT_TRUE(rig.call(kSlot, func_A518_b2));
        EXPECT_EQ(at(obj_dir), c.dir);
        EXPECT_EQ(at(obj_xspeed), c.xspeed);
        EXPECT_EQ(at(obj_xspeed_sub), 0);
        EXPECT_EQ(at(obj_yspeed), c.yspeed);
        EXPECT_EQ(at(obj_yspeed_sub), 0);
        EXPECT_EQ(g_cpu.X, kSlot);
    }
}

TEST(B05StraightMovers, FourWayStepFollowsTheDirectionBits) {
    struct Case {
        uint8_t dir;
        int dx, dy;
    } cases[] = {
        {0x00, +3, +2},  // no bits: down and right
        {0x05, +3, +2}, {0x06, -3, +2}, {0x09, +3, -2}, {0x0A, -3, -2},
        {0x0C, +3, -2},  // bit 3 wins
        {0x03, -3, +2},  // bit 1 wins
    };
    for (auto mover : {func_A539_b2, func_A796_b2}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (mover == func_A539_b2 ? "$A539" : "$A796")
                                            << " obj_dir " << int(c.dir));
            ShotRig rig;
            set(obj_dir, c.dir);
            set(obj_xspeed, 3);
            set(obj_yspeed, 2);
            ASSERT_TRUE(rig.call(kSlot, mover));
            EXPECT_EQ(at(obj_x), 0x40 + c.dx);
            EXPECT_EQ(at(obj_y), 0x20 + c.dy);
            EXPECT_EQ(at(obj_flags), 0x80);
            EXPECT_EQ(g_cpu.X, kSlot);
        }
    }
}

TEST(B05StraightMovers, AnObjectNotDrawnIsFreedAfterItsVerticalStep) {
    for (auto mover : {func_A539_b2, func_A796_b2}) {
        ShotRig rig;
        set(obj_dir, 0x05);
        set(obj_xspeed, 3);
        set(obj_yspeed, 2);
        set(obj_sprite_flags, 0x40);
        ASSERT_TRUE(rig.call(kSlot, mover));
        EXPECT_EQ(at(obj_flags), 0x00);
        EXPECT_EQ(at(obj_y), 0x22);
        EXPECT_EQ(at(obj_x), 0x40);  // no horizontal step
    }
}

TEST(B05StraightMovers, OffScreenCheckAndHorizontalStepAlone) {
    struct Case {
        void (*fn)();
        uint8_t sprite_flags, dir;
        uint8_t flags, x;
    } cases[] = {
        {func_A549_b2, 0x80, 0x02, 0x80, 0x3D}, {func_A549_b2, 0x00, 0x02, 0x00, 0x40},
        {func_A7A6_b2, 0x80, 0x01, 0x80, 0x43}, {func_A7A6_b2, 0x7F, 0x01, 0x00, 0x40},
        {func_A554_b2, 0x00, 0x02, 0x80, 0x3D}, {func_A554_b2, 0x00, 0x0D, 0x80, 0x43},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sprite flags " << int(c.sprite_flags) << " dir "
                                        << int(c.dir));
        ShotRig rig;
        set(obj_sprite_flags, c.sprite_flags);
        set(obj_dir, c.dir);
        set(obj_xspeed, 3);
        ASSERT_TRUE(rig.call(kSlot, c.fn));
        EXPECT_EQ(at(obj_flags), c.flags);
        EXPECT_EQ(at(obj_x), c.x);
        EXPECT_EQ(at(obj_y), 0x20);
    }
}

}  // namespace

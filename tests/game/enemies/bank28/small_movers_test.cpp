// The small movers of bank 28 run through the object engine: the straight mover (moves in
// state 0, counts down to its end in a later state), the out-and-back mover (out for
// obj_work_a frames, reversal, 20 frames back, freed; freed at once off the screen
// vertically) and the settling faller (falls onto the floor of a synthetic level and turns
// into a type-0 leftover there).
#include <gtest/gtest.h>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/enemies/bank28/terrain.h"
#include "tests/support/behaviour_rig.h"

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 24;
constexpr uint8_t kStraight = 0x40;
constexpr uint8_t kOutAndBack = 0x41;
constexpr uint8_t kFaller = 0x42;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;
uint16_t x16() { return static_cast<uint16_t>(at(obj_x_screen) << 8 | at(obj_x)); }

CartridgeBuilder movers_cart() {
    return behaviour_rig::cart({{kStraight, 0x8A79}, {kOutAndBack, 0x8A98}});
}

TEST(StraightMover, MovesSidewaysByObjDirBitZeroInStateZero) {
    struct Case {
        uint8_t dir;
        uint16_t x_after_two;
    };
    // x speed 1.50 px/frame from x $0100
    const Case cases[] = {{1, 0x0103}, {3, 0x0103}, {2, 0x00FD}, {0, 0x00FD}, {4, 0x00FD}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dir " << int(c.dir));
        Rig rig(movers_cart());
        rig.player(0x0180, 0x80);
        rig.place(kSlot, kStraight, 0x0100, 0x60);
        set(obj_dir, c.dir);
        set(obj_xspeed, 1);
        set(obj_xspeed_sub, 0x80);
        ASSERT_TRUE(rig.frames(2));
        EXPECT_EQ(x16(), c.x_after_two);
        EXPECT_EQ(at(obj_flags), 0x80);  // state 0 never changes
        EXPECT_EQ(at(obj_y), 0x60);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(StraightMover, ALaterStateCountsObjWorkADownAndFreesTheSlot) {
    Rig rig(movers_cart());
    rig.player(0x0180, 0x80);
    rig.place(kSlot, kStraight, 0x0100, 0x60);
    set(obj_flags, 0x82);
    set(obj_xspeed, 2);
    set(obj_work_a, 3);
    ASSERT_TRUE(rig.frames(2));
    EXPECT_EQ(at(obj_flags), 0x82);
    EXPECT_EQ(at(obj_work_a), 1);
    EXPECT_EQ(x16(), 0x0100);  // standing
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_flags), 0x00);

    // a count of 0 lasts 256 frames
    rig.place(kSlot, kStraight, 0x0100, 0x60);
    set(obj_flags, 0x81);
    ASSERT_TRUE(rig.frames(255));
    EXPECT_EQ(at(obj_flags), 0x81);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_flags), 0x00);
}

TEST(StraightMover, TheMoveBranchEntryMovesLeftOnZSetAndRightOnZClear) {
    Rig rig(movers_cart());
    rig.place(kSlot, kStraight, 0x0100, 0x60);
    set(obj_xspeed, 4);
    g_cpu.Z = 1;
    ASSERT_TRUE(rig.call_addr(kSlot, 0x8A85));
    EXPECT_EQ(x16(), 0x00FC);
    g_cpu.Z = 0;
    ASSERT_TRUE(rig.call_addr(kSlot, 0x8A85));
    EXPECT_EQ(x16(), 0x0100);
    EXPECT_EQ(g_cpu.X, kSlot);
}

// Out-and-back mover: x and y speeds 1.00 px/frame, 3 frames out from ($0100, $80).
struct OutCase {
    uint8_t dir;
    uint8_t dir_back;
    int dx_out, dy_out;    // displacement after the 3 frames out
    int dx_back, dy_back;  // displacement of the 20 frames back
};

TEST(OutAndBackMover, FliesOutReversesFliesTwentyFramesBackAndFreesItself) {
    const OutCase cases[] = {
        {0x00, 0x03, 0, 0, 20, 0},     // stands still, then the reversal makes it go right
        {0x01, 0x02, 3, 0, -20, 0},
        {0x02, 0x01, -3, 0, 20, 0},
        {0x04, 0x08, 0, 3, 0, -20},
        {0x08, 0x04, 0, -3, 0, 20},
        {0x05, 0x0A, 3, 3, -20, -20},  // diagonal: both axes reverse in the same frame
        {0x0A, 0x05, -3, -3, 20, 20},
        {0x0C, 0x00, 0, -3, 0, 0},     // both vertical bits: up, then no direction at all
        {0x0F, 0x00, 3, -3, 0, 0},      // right and up; both reversals cancel out
    };
    for (const OutCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "dir " << int(c.dir));
        Rig rig(movers_cart());
        rig.player(0x0180, 0x80);
        rig.place(kSlot, kOutAndBack, 0x0100, 0x80);
        set(obj_dir, c.dir);
        set(obj_xspeed, 1);
        set(obj_yspeed, 1);
        set(obj_yspeed_sub, 0);
        set(obj_work_a, 3);
        ASSERT_TRUE(rig.frames(2));
        EXPECT_EQ(at(obj_flags), 0x80);
        EXPECT_EQ(at(obj_dir), c.dir);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_flags), 0x81);
        EXPECT_EQ(at(obj_work_a), 0x14);
        EXPECT_EQ(at(obj_dir), c.dir_back);
        EXPECT_EQ(x16(), 0x0100 + c.dx_out);
        EXPECT_EQ(at(obj_y), 0x80 + c.dy_out);
        ASSERT_TRUE(rig.frames(19));
        EXPECT_EQ(at(obj_flags), 0x81);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_flags), 0x00);  // freed at the end of the way back
        EXPECT_EQ(x16(), 0x0100 + c.dx_out + c.dx_back);
        EXPECT_EQ(at(obj_y), 0x80 + c.dy_out + c.dy_back);
        EXPECT_EQ(at(obj_dir), c.dir_back);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(OutAndBackMover, LeavingTheScreenVerticallyFreesItBeforeTheCounterIsTested) {
    struct Case {
        uint8_t dir, y, work_a;
    };
    const Case cases[] = {
        {0x04, 0xEF, 1},  // down past line $EF: screen 1
        {0x08, 0x00, 1},  // up past line 0: screen $FF
        {0x05, 0xEF, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dir " << int(c.dir));
        Rig rig(movers_cart());
        rig.player(0x0180, 0x80);
        rig.place(kSlot, kOutAndBack, 0x0100, c.y);
        set(obj_dir, c.dir);
        set(obj_xspeed, 1);
        set(obj_yspeed, 1);
        set(obj_yspeed_sub, 0);
        set(obj_work_a, c.work_a);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_flags), 0x00);
        EXPECT_EQ(at(obj_dir), c.dir);        // no reversal
        EXPECT_EQ(at(obj_work_a), c.work_a);  // counter untouched
    }
}

TEST(OutAndBackMover, AStateAboveOneEndsWhenItsCounterRunsOut) {
    Rig rig(movers_cart());
    rig.player(0x0180, 0x80);
    rig.place(kSlot, kOutAndBack, 0x0100, 0x80);
    set(obj_flags, 0x83);
    set(obj_dir, 1);
    set(obj_xspeed, 1);
    set(obj_work_a, 2);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_flags), 0x83);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_flags), 0x00);
    EXPECT_EQ(at(obj_dir), 1);
}

// Settling faller over a floor on row $90 (x $00-$FF).
probe_level::Level floor_level() {
    probe_level::Level l;
    for (int x = 0; x < 0x100; x += 16) l.at(0, x, 0x90, 0x10);
    return l;
}

struct FallerRig : Rig {
    explicit FallerRig(uint8_t y) : Rig(bank28_terrain::cart(floor_level(), {{kFaller, 0x8BDE}})) {
        bank28_terrain::select();
        player(0x00F0, 0x80);
        place(kSlot, kFaller, 0x0040, y);
        set(obj_yspeed, 0x05);  // a creator's speed: state 0 replaces it
        set(obj_anim, 0x33);
        set(obj_anim_frame, 2);
    }
};

TEST(SettlingFaller, FallsSlowlyFromStateOneAndSettlesAsATypeZeroLeftover) {
    FallerRig rig(0x40);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_flags), 0x81);
    EXPECT_EQ(at(obj_type), kFaller);
    // $FF:$AB set by state 0, then one gravity step of $55 in the same frame
    EXPECT_EQ(at(obj_yspeed), 0xFF);
    EXPECT_EQ(at(obj_yspeed_sub), 0x56);
    EXPECT_EQ(at(obj_y), 0x40);
    int n = 1;
    while (at(obj_type) == kFaller && n < 60) {
        ASSERT_TRUE(rig.pass());
        ++n;
        if (at(obj_type) == kFaller) {
            EXPECT_EQ(at(obj_anim), 0x33);
            EXPECT_LT(at(obj_y), 0x80);
        }
    }
    ASSERT_EQ(at(obj_type), 0);
    EXPECT_GT(n, 5);
    EXPECT_EQ(at(obj_y), 0x80);  // on the tile top
    EXPECT_EQ(at(obj_flags), 0x81);  // still in use, state kept
    EXPECT_EQ(at(obj_anim), 0x71);
    EXPECT_EQ(at(obj_anim_frame), 0);
}

TEST(SettlingFaller, LandingOnItsFirstFrameChangesTypeInThatFrame) {
    FallerRig rig(0x80);
    ASSERT_TRUE(rig.call_addr(kSlot, 0x8BDE));
    EXPECT_EQ(g_cpu.X, kSlot);
    EXPECT_EQ(at(obj_flags), 0x81);
    EXPECT_EQ(at(obj_type), 0);
    EXPECT_EQ(at(obj_anim), 0x71);
    EXPECT_EQ(at(obj_y), 0x80);
}

}  // namespace

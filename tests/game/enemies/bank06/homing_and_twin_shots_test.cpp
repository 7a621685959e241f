// The homing shot and the twin shot of bank 6 (bank 28 at $8000, bank 6 at $A000): the
// climb, hover and single aim of the homing shot by its state bits, the twin shot's
// opening hold and drop, its signed vertical move that frees it when the screen byte's sum
// is not 0 (a borrow going up, a carry past 255 going down, no 240-line wrap), and the
// horizontal step by obj_dir bit 0 that ends both.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 24;
constexpr uint8_t kHoming = 0xC7, kTwin = 0xC8;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

struct ShotRig : Rig {
    ShotRig(uint8_t type, uint16_t player_x, uint8_t player_y)
        : Rig(behaviour_rig::cart({{kHoming, 0xA62B}, {kTwin, 0xA8E0}})) {
        m.map_prg(28, 6);
        g_ram[prg_r7] = 6;
        player(player_x, player_y);
        place(kSlot, type, 0x0080, 0x80);
        set(obj_xspeed, 0x02);
        set(obj_xspeed_sub, 0x00);
        set(obj_yspeed, 0x01);
        set(obj_yspeed_sub, 0x00);
    }
};

TEST(B06HomingShot, EachStateClimbsHoversOrFlies) {
    struct Case {
        const char* what;
        uint8_t flags, dir, work_a, work_b;
        uint8_t flags_after, work_a_after, work_b_after, x_after, y_after;
    } cases[] = {
        // Climb: x by the direction, y up by the y speed, obj_work_a frames.
        {"climb right, one frame left", 0x80, 0x01, 0x01, 0x05, 0x81, 0x00, 0x05, 0x82, 0x7F},
        {"climb left, frames to go", 0x80, 0x02, 0x03, 0x05, 0x80, 0x02, 0x05, 0x7E, 0x7F},
        // Hover: only obj_work_b counts (state 1; state 4 has bit 1 clear too).
        {"hover, last frame", 0x81, 0x01, 0x00, 0x01, 0x82, 0x00, 0x00, 0x80, 0x80},
        {"hover, frames to go", 0x81, 0x01, 0x00, 0x03, 0x81, 0x00, 0x02, 0x80, 0x80},
        {"state 4 hovers", 0x84, 0x01, 0x00, 0x03, 0x84, 0x00, 0x02, 0x80, 0x80},
        // Flight after the aim (obj_work_a not 0): up by bit 3, else down; then x.
        {"state 2, aimed, up and right", 0x82, 0x09, 0x01, 0x00, 0x82, 0x01, 0x00, 0x82, 0x7F},
        {"state 3, aimed, down and left", 0x83, 0x06, 0x01, 0x00, 0x83, 0x01, 0x00, 0x7E, 0x81},
        {"state 6 flies too", 0x86, 0x05, 0x02, 0x00, 0x86, 0x02, 0x00, 0x82, 0x81},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShotRig rig(kHoming, 0x0010, 0x10);
        set(obj_flags, c.flags);
        set(obj_dir, c.dir);
        set(obj_work_a, c.work_a);
        set(obj_work_b, c.work_b);
        ASSERT_TRUE(rig.call_addr(kSlot, 0xA62B));
        EXPECT_EQ(at(obj_flags), c.flags_after);
        EXPECT_EQ(at(obj_work_a), c.work_a_after);
        EXPECT_EQ(at(obj_work_b), c.work_b_after);
        EXPECT_EQ(at(obj_x), c.x_after);
        EXPECT_EQ(at(obj_y), c.y_after);
        EXPECT_EQ(at(obj_dir), c.dir);  // no aim
        EXPECT_EQ(g_cpu.X, kSlot);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(B06HomingShot, ItAimsOnceAndKeepsItsCourseWhenThePlayerMoves) {
    // The player straight above: up at $05:$33, no x speed, direction bits 1 + 8.
    ShotRig rig(kHoming, 0x0080, 0x20);
    set(obj_flags, 0x82);
    set(obj_dir, 0x02);
    set(obj_work_a, 0x00);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_dir), 0x09);
    EXPECT_EQ(at(obj_xspeed), 0x00);
    EXPECT_EQ(at(obj_xspeed_sub), 0x00);
    EXPECT_EQ(at(obj_yspeed), 0x05);
    EXPECT_EQ(at(obj_yspeed_sub), 0x33);
    EXPECT_EQ(at(obj_work_a), 0x01);
    EXPECT_EQ(at(obj_x), 0x80);
    EXPECT_EQ(at(obj_y), 0x7A);  // $80.00 - $05.33
    EXPECT_EQ(at(obj_y_sub), 0xCD);

    g_ram[obj_x] = 0x10;  // the player moves far to the left and below
    g_ram[obj_y] = 0xC0;
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_dir), 0x09);
    EXPECT_EQ(at(obj_xspeed), 0x00);
    EXPECT_EQ(at(obj_yspeed), 0x05);
    EXPECT_EQ(at(obj_yspeed_sub), 0x33);
    EXPECT_EQ(at(obj_work_a), 0x01);
    EXPECT_EQ(at(obj_x), 0x80);
    EXPECT_EQ(at(obj_y), 0x75);
    EXPECT_EQ(at(obj_y_sub), 0x9A);
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(B06HomingShot, AnAimBelowAndToTheRightSetsDirectionFive) {
    ShotRig rig(kHoming, 0x00C0, 0xC0);  // $40 right, $40 below
    set(obj_flags, 0x83);
    ASSERT_TRUE(rig.call_addr(kSlot, 0xA62B));
    EXPECT_EQ(at(obj_dir), 0x05);
    EXPECT_EQ(at(obj_xspeed), 0x05);
    EXPECT_EQ(at(obj_yspeed), 0x05);
    EXPECT_GT(at(obj_x), 0x84);  // moved right and down by about five pixels
    EXPECT_GT(at(obj_y), 0x84);
    EXPECT_EQ(at(obj_work_a), 0x01);
}

TEST(B06TwinShot, TheOpeningHoldsUntilFrameSixThenDropsAndFliesInOneCall) {
    struct Case {
        uint8_t anim, frame;
        uint8_t anim_after, x_after, y_after;
    } cases[] = {
        {0x42, 0x00, 0x42, 0x80, 0x80},
        {0x42, 0x05, 0x42, 0x80, 0x80},
        {0x42, 0x07, 0x42, 0x80, 0x80},
        {0x42, 0x06, 0x43, 0x82, 0x8F},  // +$0E, then its speed 1, then x by 2
        {0x43, 0x06, 0x43, 0x82, 0x81},
        {0x10, 0x00, 0x10, 0x82, 0x81},  // any other animation flies
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "anim " << int(c.anim) << " frame " << int(c.frame));
        ShotRig rig(kTwin, 0x0010, 0x10);
        set(obj_dir, 0x01);
        set(obj_anim, c.anim);
        set(obj_anim_frame, c.frame);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_anim), c.anim_after);
        EXPECT_EQ(at(obj_x), c.x_after);
        EXPECT_EQ(at(obj_y), c.y_after);
        EXPECT_EQ(at(obj_flags), 0x80);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(B06TwinShot, LeavingItsScreenVerticallyFreesIt) {
    struct Case {
        const char* what;
        uint8_t y_screen, y, y_sub, yspeed, yspeed_sub, dir;
        bool freed;
        uint8_t y_after, y_sub_after, x_after;
    } cases[] = {
        {"up half a pixel from y 0.25: borrows", 0x00, 0x00, 0x40, 0xFF, 0x80, 0x01, true, 0xFF, 0xC0, 0x80},
        {"down past 255", 0x00, 0xF8, 0x00, 0x10, 0x00, 0x01, true, 0x08, 0x00, 0x80},
        {"down past 240: no wrap", 0x00, 0xEF, 0x00, 0x02, 0x00, 0x02, false, 0xF1, 0x00, 0x7E},
        {"up within the screen", 0x00, 0x50, 0x00, 0xFE, 0x00, 0x01, false, 0x4E, 0x00, 0x82},
        {"still on another screen", 0x01, 0x50, 0x00, 0x00, 0x10, 0x01, true, 0x50, 0x10, 0x80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShotRig rig(kTwin, 0x0010, 0x10);
        set(obj_anim, 0x43);
        set(obj_dir, c.dir);
        set(obj_y_screen, c.y_screen);
        set(obj_y, c.y);
        set(obj_y_sub, c.y_sub);
        set(obj_yspeed, c.yspeed);
        set(obj_yspeed_sub, c.yspeed_sub);
        ASSERT_TRUE(rig.call_addr(kSlot, 0xA8E0));
        EXPECT_EQ(at(obj_flags), c.freed ? 0x00 : 0x80);
        EXPECT_EQ(at(obj_y), c.y_after);
        EXPECT_EQ(at(obj_y_sub), c.y_sub_after);
        EXPECT_EQ(at(obj_y_screen), c.y_screen);  // the sum is never stored
        EXPECT_EQ(at(obj_x), c.x_after);
        EXPECT_EQ(g_cpu.X, kSlot);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(B06ShotStep, TheHorizontalStepGoesByDirectionBitZero) {
    struct Case {
        uint8_t dir;
        uint16_t x_after;
    } cases[] = {{0x01, 0x0082}, {0x09, 0x0082}, {0x02, 0x007E}, {0x06, 0x007E}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dir " << int(c.dir));
        ShotRig rig(kTwin, 0x0010, 0x10);
        set(obj_dir, c.dir);
        ASSERT_TRUE(rig.call_addr(kSlot, 0xA68B));
        EXPECT_EQ(at(obj_x), c.x_after & 0xFF);
        EXPECT_EQ(at(obj_x_screen), c.x_after >> 8);
        EXPECT_EQ(at(obj_y), 0x80);
        EXPECT_EQ(g_cpu.X, kSlot);
    }
}

}  // namespace

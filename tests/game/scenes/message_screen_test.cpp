// The message screen's walker step ($80CB), called directly with bank 11 at $8000: the drop
// with its held animation, the landing at y $A4 (walking only from animation frame 4), the
// 1.5-pixel walk to the left that stops below x $98, and the standing walker left alone.
// The frame's second half ($811A) is a stand-in that counts the run-on into it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/kernel/kernel.h"
#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/cartridge.h"
#include "tests/support/harness.h"

void func_A0CB_b5();

namespace {

int g_second_half = 0;
uint8_t g_x_there = 0xEE;
void second_half() {
    g_second_half += 1;
    g_x_there = g_cpu.X;
    rts();
}

struct MessageWalker : ::testing::Test {
    Machine m;
    ScopedRoutine half{0xA11A, 5, second_half, "second_half"};
    void SetUp() override {
        g_second_half = 0;
        g_x_there = 0xEE;
        g_ram[prg_r6] = 0x0B;
        g_ram[prg_r7] = 0x0E;
        m.call(func_FF6B);
        g_ram[gravity] = 0x40;
        g_ram[gravity_delay] = 0;
        g_ram[obj_flags] = 0x80;
        g_ram[obj_anim_timer] = 0x07;
    }
    // One frame's first half, entered with X = 5 (the routine picks slot 0 itself).
    void step() {
        g_cpu.X = 5;
        m.call(func_A0CB_b5);
    }
};

TEST_F(MessageWalker, WalksLeftOneAndAHalfPixelsAFrameAndStandsBelowX98) {
    g_ram[obj_anim] = 4;
    g_ram[obj_x] = 0xA0;
    g_ram[obj_x_sub] = 0x00;
    g_ram[obj_x_screen] = 0x01;
    struct Want { uint8_t x, sub, anim; };
    const Want want[] = {{0x9E, 0x80, 4}, {0x9D, 0x00, 4}, {0x9B, 0x80, 4},
                         {0x9A, 0x00, 4}, {0x98, 0x80, 4}, {0x97, 0x00, 1}};
    int frame = 0;
    for (const Want& w : want) {
        step();
        ++frame;
        EXPECT_EQ(g_ram[obj_x], w.x) << "frame " << frame;
        EXPECT_EQ(g_ram[obj_x_sub], w.sub) << "frame " << frame;
        EXPECT_EQ(g_ram[obj_anim], w.anim) << "frame " << frame;
        EXPECT_EQ(g_ram[obj_x_screen], 0x01) << "frame " << frame;
        EXPECT_EQ(g_second_half, frame);
    }
    // Standing: nothing moves any more.
    step();
    EXPECT_EQ(g_ram[obj_x], 0x97);
    EXPECT_EQ(g_ram[obj_anim], 1);
    EXPECT_EQ(g_second_half, 7);
}

TEST_F(MessageWalker, StandingWalkerIsLeftAlone) {
    g_ram[obj_anim] = 1;
    g_ram[obj_x] = 0x90;
    g_ram[obj_y] = 0x70;
    g_ram[obj_yspeed] = 0xF8;
    step();
    EXPECT_EQ(g_ram[obj_x], 0x90);
    EXPECT_EQ(g_ram[obj_y], 0x70);
    EXPECT_EQ(g_ram[obj_anim_timer], 0x07);
    EXPECT_EQ(g_second_half, 1);
}

// Dropping in (any other animation): the y speed and gravity move the walker; at most y $A4
// its animation is held (timer 0); below that it is put back at $A4 and walks only when
// its animation frame is 4.
struct DropCase {
    const char* what;
    uint8_t y, yspeed, frame;
    uint8_t want_y;  // 0: just check it moved down and stayed at most $A4
    uint8_t want_anim, want_frame, want_timer;
};

class MessageDrop : public MessageWalker, public ::testing::WithParamInterface<DropCase> {};

TEST_P(MessageDrop, Step) {
    const DropCase& c = GetParam();
    g_ram[obj_anim] = 0x22;
    g_ram[obj_anim_frame] = c.frame;
    g_ram[obj_y] = c.y;
    g_ram[obj_y_sub] = 0;
    g_ram[obj_yspeed] = c.yspeed;
    g_ram[obj_yspeed_sub] = 0x00;
    step();
    if (c.want_y) {
        EXPECT_EQ(g_ram[obj_y], c.want_y) << c.what;
    } else {
        EXPECT_GT(g_ram[obj_y], c.y) << c.what;
        EXPECT_LE(g_ram[obj_y], 0xA4) << c.what;
    }
    EXPECT_EQ(g_ram[obj_anim], c.want_anim) << c.what;
    EXPECT_EQ(g_ram[obj_anim_frame], c.want_frame) << c.what;
    EXPECT_EQ(g_ram[obj_anim_timer], c.want_timer) << c.what;
    EXPECT_EQ(g_second_half, 1) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MessageDrop,
    ::testing::Values(
        // falling 2 pixels a frame from y $60: held on its frame
        DropCase{"falling", 0x60, 0xFE, 3, 0, 0x22, 3, 0x00},
        // y $A3 + 8: landed on frame 4: y $A4, walking, timer 0
        DropCase{"landing on frame 4", 0xA3, 0xF8, 4, 0xA4, 0x04, 0x00, 0x00},
        // landed on another frame: y $A4, the animation runs on (timer kept)
        DropCase{"landing on frame 2", 0xA3, 0xF8, 2, 0xA4, 0x22, 2, 0x07},
        // exactly $A4 after the step still counts as falling
        DropCase{"ends at $A4", 0xA2, 0xFE, 4, 0xA4, 0x22, 4, 0x00}));

}  // namespace

// The slide: its start and dust, the 20-frame run at 2.5 px/frame, and every way it ends
// (time, wall, A from the ninth frame, a reversed direction, a ledge), with the head room
// test that keeps it going under a low ceiling.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/player/internal.h"
#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/player/move_sets.h"

void func_D3FD();

namespace {

using namespace move_sets;

struct SlideRig : StateRig {
    explicit SlideRig(const CartridgeBuilder& cart, uint8_t x, uint8_t facing) : StateRig(cart) {
        place(0, 0, x, 0, 0x60);
        g_ram[player_state] = 0;
        g_ram[game_mode] = facing;
        g_ram[obj_anim] = 0x01;
        g_ram[obj_xspeed] = 0x01;
        g_ram[obj_xspeed_sub] = 0x4C;
        g_ram[obj_yspeed] = 0xFF;
        g_ram[obj_yspeed_sub] = 0xC0;
        g_ram[obj_x_sub] = 0;
        g_ram[obj_flags + 4] = 0;
        g_ram[obj_type + 4] = 0x33;
        g_ram[obj_hit_attr + 4] = 0x81;
        pad(0);
    }
    // Start, then run frames while the slide lasts (at most `limit`); the frame count
    // includes the start's frame.
    int run(int limit) {
        EXPECT_TRUE(frame(func_D38E));
        int frames = 1;
        while (g_ram[player_state] == 2 && frames < limit) {
            EXPECT_TRUE(frame(func_D3FD));
            EXPECT_EQ(g_cpu.X, 0);
            ++frames;
        }
        return frames;
    }
};

TEST(Slide, StartLowersThePlayerAndLeavesDust) {
    Level l;
    SlideRig r(move_cart(floor_from(l, 0x00, 0xF0)), 0x40, 1);
    g_ram[obj_sprite_flags] = 0xC0;
    ASSERT_TRUE(r.frame(func_D38E));
    EXPECT_EQ(g_ram[player_state], 2);
    EXPECT_EQ(g_ram[slide_timer], 19);  // 20, less the first frame's count
    EXPECT_EQ(g_ram[obj_anim], 0x10);
    EXPECT_EQ(g_ram[obj_y], 0x62);
    EXPECT_EQ(g_ram[obj_xspeed], 2);
    EXPECT_EQ(g_ram[obj_xspeed_sub], 0x80);
    EXPECT_EQ(g_ram[obj_x], 0x42);  // the first move is made in the start's frame
    EXPECT_EQ(g_ram[obj_flags + 4], 0x80);
    EXPECT_EQ(g_ram[obj_anim + 4], 0x17);
    EXPECT_EQ(g_ram[obj_x + 4], 0x40);  // left behind at the starting point
    EXPECT_EQ(g_ram[obj_y + 4], 0x62);
    EXPECT_EQ(g_ram[obj_y_screen + 4], 0);
    EXPECT_EQ(g_ram[obj_sprite_flags + 4] & 0x40, 0x40);
    EXPECT_EQ(g_ram[obj_type + 4], 0);
    EXPECT_EQ(g_ram[obj_hit_attr + 4], 0);
    EXPECT_EQ(g_cpu.X, 0);
}

TEST(Slide, RunsTwentyOneFramesThenStandsUp) {
    Level l;
    SlideRig r(move_cart(floor_from(l, 0x00, 0xF0)), 0x40, 1);
    EXPECT_EQ(r.run(40), 21);
    EXPECT_EQ(g_ram[player_state], 0);
    EXPECT_EQ(g_ram[obj_anim], 0x04);
    EXPECT_EQ(g_ram[slide_timer], 0);
    EXPECT_EQ(g_ram[obj_x], 0x40 + 52);  // 21 moves at 2.5 px
    EXPECT_EQ(g_ram[obj_xspeed], 0x01);
    EXPECT_EQ(g_ram[obj_xspeed_sub], 0x4C);
}

TEST(Slide, LeftFacingSlidesLeft) {
    Level l;
    SlideRig r(move_cart(floor_from(l, 0x00, 0xF0)), 0xA0, 2);
    EXPECT_EQ(r.run(40), 21);
    EXPECT_EQ(g_ram[obj_x], 0xA0 - 53);  // the fraction borrows on the first move
}

TEST(Slide, SolidAheadRefusesTheSlideButTakesTheDirection) {
    struct Case {
        uint8_t facing, held;
        int wall_x;
        uint8_t mode_after;
    };
    const Case cases[] = {{1, 0, 0x50, 1}, {2, kRight, 0x50, 1}, {1, kLeft, 0x30, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "wall at " << c.wall_x);
        Level l;
        floor_from(l, 0x00, 0xF0).at(0, c.wall_x, 0x60, 0x10);
        SlideRig r(move_cart(l), 0x40, c.facing);
        pad(c.held);
        ASSERT_TRUE(r.frame(func_D38E));
        EXPECT_EQ(g_ram[game_mode], c.mode_after);
        EXPECT_EQ(g_ram[player_state], 0);
        EXPECT_EQ(g_ram[obj_x], 0x40);
        EXPECT_EQ(g_ram[obj_y], 0x60);
        EXPECT_EQ(g_ram[obj_anim], 0x01);
        EXPECT_EQ(g_ram[obj_flags + 4], 0);
    }
}

// A new A press counts from the ninth frame (the timer below 12) and jumps at once.
TEST(Slide, APressEndsItOnlyFromTheNinthFrame) {
    for (int press_frame : {2, 8, 9, 15}) {
        SCOPED_TRACE(press_frame);
        Level l;
        SlideRig r(move_cart(floor_from(l, 0x00, 0xF0)), 0x40, 1);
        ASSERT_TRUE(r.frame(func_D38E));
        int frame_no = 1;
        while (g_ram[player_state] == 2 && frame_no < 30) {
            ++frame_no;
            pad(0, frame_no == press_frame ? kA : 0);
            ASSERT_TRUE(r.frame(func_D3FD));
        }
        EXPECT_EQ(frame_no, press_frame < 9 ? 21 : press_frame);
        EXPECT_EQ(g_ram[slide_timer], 0);
        EXPECT_EQ(g_ram[obj_xspeed], 0x01);
        EXPECT_EQ(g_ram[obj_xspeed_sub], 0x4C);
        if (press_frame < 9) {
            EXPECT_EQ(g_ram[obj_anim], 0x04);
        } else {
            EXPECT_NE(g_ram[obj_anim], 0x04);  // the jump start, not the standing pose
        }
    }
}

TEST(Slide, WallEndsItWhereThereIsHeadRoom) {
    Level l;
    floor_from(l, 0x00, 0xF0).at(0, 0x70, 0x60, 0x10);
    SlideRig r(move_cart(l), 0x40, 1);
    const int frames = r.run(40);
    EXPECT_LT(frames, 21);
    EXPECT_EQ(g_ram[player_state], 0);
    EXPECT_EQ(g_ram[obj_anim], 0x04);
    EXPECT_LE(g_ram[obj_x] + 12, 0x70);  // stopped at the wall
}

// Holding the other way: with head room the player stands up facing it, in place; under a
// low ceiling the slide turns round and goes on.
TEST(Slide, ReversedDirectionStandsUpOrTurnsUnderACeiling) {
    for (bool ceiling : {false, true}) {
        SCOPED_TRACE(ceiling ? "under a ceiling" : "head room");
        Level l;
        floor_from(l, 0x00, 0xF0);
        if (ceiling)
            for (int x = 0x20; x < 0xA0; x += 0x10) l.at(0, x, 0x50, 0x10);
        SlideRig r(move_cart(l), 0x60, 1);
        ASSERT_TRUE(r.frame(func_D38E));
        pad(kRight);
        ASSERT_TRUE(r.frame(func_D3FD));  // the facing held: goes on
        EXPECT_EQ(g_ram[player_state], 2);
        const uint8_t x = g_ram[obj_x];
        pad(kLeft);
        ASSERT_TRUE(r.frame(func_D3FD));
        EXPECT_EQ(g_ram[game_mode], 2);
        EXPECT_EQ(g_ram[obj_x], x);  // no move in the turning frame
        if (!ceiling) {
            EXPECT_EQ(g_ram[player_state], 0);
            EXPECT_EQ(g_ram[obj_anim], 0x04);
            continue;
        }
        EXPECT_EQ(g_ram[player_state], 2);
        ASSERT_TRUE(r.frame(func_D3FD));
        EXPECT_LT(g_ram[obj_x], x);
        EXPECT_EQ(g_ram[player_state], 2);
    }
}

// Under a ceiling the stand-up is tried every frame once the time is up, until head room.
TEST(Slide, LowTunnelKeepsItGoingUntilThereIsHeadRoom) {
    Level l;
    floor_from(l, 0x00, 0xF0);
    for (int x = 0x30; x < 0x80; x += 0x10) l.at(0, x, 0x50, 0x10);
    SlideRig r(move_cart(l), 0x40, 1);
    const int frames = r.run(60);
    EXPECT_GT(frames, 21);
    EXPECT_EQ(g_ram[player_state], 0);
    EXPECT_EQ(g_ram[obj_anim], 0x04);
    EXPECT_GE(g_ram[obj_x] - 8, 0x80);  // both head points clear of the ceiling
    EXPECT_LT(g_ram[obj_x] - 8, 0x83);  // ... on the first frame they are
}

TEST(Slide, LedgeEndsItThroughAFallInTheSameFrame) {
    Level l;
    SlideRig r(move_cart(floor_from(l, 0x00, 0x60)), 0x50, 1);
    const int frames = r.run(40);
    EXPECT_LT(frames, 21);
    EXPECT_EQ(g_ram[player_state], 0);
    EXPECT_EQ(g_ram[obj_anim], 0x01);
    EXPECT_EQ(g_ram[slide_timer], 0);
    EXPECT_EQ(g_ram[obj_xspeed], 0x01);
    EXPECT_EQ(g_ram[obj_xspeed_sub], 0x4C);
    EXPECT_EQ(g_ram[game_mode], 1);
    EXPECT_GE(g_ram[obj_x] - 8, 0x60);  // both floor points past the ledge
}

}  // namespace

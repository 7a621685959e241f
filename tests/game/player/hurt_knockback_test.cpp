// The hurt state: the first frame's set-up with the hit spark, the knock-back against the
// facing with the real movers on a synthetic level, and the return at hurt frame 9.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/player/state_rig.h"

void func_D6AB();
void func_D6B9();
void func_D732();

namespace {

using namespace state_rig;

constexpr int kSpark = 4;

TEST(Hurt, FirstFrameSetsUpTheHurtAnimationAndTheSpark) {
    StateRig rig(state_cart());
    g_ram[obj_anim] = 0x01;
    g_ram[obj_anim_frame] = 0x03;
    g_ram[obj_sprite_flags] = 0xD0;  // facing right
    g_ram[shoot_timer] = 0x07;
    g_ram[obj_hit_attr + kSpark] = 0x55;
    g_ram[obj_type + kSpark] = 0x66;
    g_ram[obj_anim_timer + kSpark] = 0x0A;
    ASSERT_TRUE(rig.frame(func_D6AB));
    EXPECT_EQ(g_ram[hurt_prev_anim], 0x01);
    EXPECT_EQ(g_ram[obj_anim], 0x11);
    EXPECT_EQ(g_ram[obj_anim_frame], 0x00);
    EXPECT_EQ(g_ram[shoot_timer], 0x00);
    EXPECT_EQ(g_ram[obj_flags + kSpark], 0x80);
    EXPECT_EQ(g_ram[obj_sprite_flags + kSpark], 0xD0);
    EXPECT_EQ(g_ram[obj_anim + kSpark], 0x12);
    EXPECT_EQ(g_ram[obj_anim_timer + kSpark], 0x00);
    EXPECT_EQ(g_ram[obj_x], 0x7F) << "half a pixel left of $80.00";
    EXPECT_EQ(g_ram[obj_x + kSpark], 0x7F);
    EXPECT_EQ(g_ram[obj_y + kSpark], 0x60);
    EXPECT_EQ(g_ram[obj_hit_attr + kSpark], 0x00);
    EXPECT_EQ(g_ram[obj_type + kSpark], 0x00);
    EXPECT_EQ(g_ram[player_state], 0x01) << "the state is left only at frame 9";
    // The y speed reset lets the player settle on the floor; the knock-back speed is 0.5.
    EXPECT_EQ(g_ram[obj_y], 0x60);
    EXPECT_EQ(g_ram[obj_xspeed], 0x00);
    EXPECT_EQ(g_ram[obj_xspeed_sub], 0x80);
    EXPECT_EQ(g_cpu.X, 0);
}

// Facing right the player goes left, facing left it goes right, half a pixel a frame; the
// facing after every frame is the one at the hit and the spark follows the player.
TEST(Hurt, KnockBackGoesAgainstTheFacingAndKeepsIt) {
    for (uint8_t flags : {uint8_t{0xD0}, uint8_t{0x90}}) {
        StateRig rig(state_cart());
        g_ram[obj_anim] = 0x05;
        g_ram[obj_sprite_flags] = flags;
        g_ram[obj_x_sub] = 0x00;
        int dir = (flags & 0x40) ? -1 : 1;
        for (int f = 1; f <= 6; ++f) {
            ASSERT_TRUE(rig.frame(func_D6AB));
            EXPECT_EQ(g_ram[obj_x], (0x8000 + dir * 0x80 * f) >> 8) << "frame " << f;
            EXPECT_EQ(g_ram[obj_x + kSpark], g_ram[obj_x]);
            EXPECT_EQ(g_ram[obj_sprite_flags], flags);
            EXPECT_EQ(g_ram[obj_anim], 0x11) << "the set-up is made once";
            EXPECT_EQ(g_ram[obj_y], 0x60);
        }
        EXPECT_EQ(g_ram[obj_y + kSpark], 0x60) << "the spark's y stays where the hit was";
    }
}

TEST(Hurt, KnockBackStopsAtAWall) {
    Level level = floor_level();
    level.at(0, 0x60, 0x50, 0x10).at(0, 0x60, 0x60, 0x10);  // wall at x $60-$6F
    StateRig rig(state_cart(level));
    g_ram[obj_x] = 0x79;
    g_ram[obj_anim] = 0x05;
    g_ram[obj_sprite_flags] = 0xD0;
    for (int f = 0; f < 8; ++f) ASSERT_TRUE(rig.frame(func_D6AB));
    EXPECT_EQ(g_ram[obj_x], 0x78) << "the left point x-8 stops on the wall's edge";
    EXPECT_EQ(g_ram[obj_sprite_flags], 0xD0);
}

TEST(Hurt, OffALedgeTheHurtPlayerFalls) {
    StateRig rig(state_cart(Level{}));  // no floor
    g_ram[obj_anim] = 0x05;
    int last_y = 0x60;
    for (int f = 0; f < 6; ++f) {
        ASSERT_TRUE(rig.frame(func_D6AB));
        EXPECT_GE(g_ram[obj_y], last_y);
        last_y = g_ram[obj_y];
    }
    EXPECT_GT(last_y, 0x60);
    EXPECT_EQ(g_ram[obj_x], 0x83) << "facing left: knocked right";
}

struct EndCase {
    const char* what;
    uint8_t prev_anim;
    uint8_t hurt_anim;   // set on the first frame
    bool knock_back;
    uint8_t end_state, end_anim;
};

TEST(Hurt, ReturnsAtFrameNineToTheStateOfThePreviousAnimation) {
    const EndCase cases[] = {
        {"normal", 0x01, 0x11, true, 0x00, 0x11},
        {"last knock-back animation", 0x78, 0x11, true, 0x00, 0x11},
        {"slide pose", 0x10, 0x11, false, 0x02, 0x10},
        {"no knock-back from $79", 0x79, 0x11, false, 0x00, 0x11},
        {"last normal hurt animation", 0xD8, 0x11, false, 0x00, 0x11},
        {"carrier form", 0xD9, 0xB1, false, 0x08, 0xD9},
        {"carrier form on water", 0xDC, 0xB1, false, 0x08, 0xDC},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.what);
        StateRig rig(state_cart(Level{}));  // no floor: the vertical step would show
        g_ram[player_state] = 0x06;
        g_ram[obj_anim] = c.prev_anim;
        g_ram[obj_anim_timer] = 0x03;
        g_ram[invuln_timer] = 0;
        g_ram[obj_y_sub] = 0;
        ASSERT_TRUE(rig.frame(func_D6AB));
        EXPECT_EQ(g_ram[obj_anim], c.hurt_anim);
        EXPECT_EQ((g_ram[obj_y] << 8 | g_ram[obj_y_sub]) != 0x6000, c.knock_back);
        // Frames before 9 keep the state.
        g_ram[obj_anim_frame] = 0x08;
        ASSERT_TRUE(rig.frame(func_D6AB));
        EXPECT_EQ(g_ram[player_state], 0x06);
        EXPECT_EQ(g_ram[invuln_timer], 0x00);
        g_ram[obj_anim_frame] = 0x09;
        ASSERT_TRUE(rig.frame(func_D6AB));
        EXPECT_EQ(g_ram[player_state], c.end_state);
        EXPECT_EQ(g_ram[obj_anim], c.end_anim);
        EXPECT_EQ(g_ram[invuln_timer], 0x3C);
        EXPECT_EQ(g_ram[obj_anim_timer] & 0x80, 0x80);
        EXPECT_EQ(g_ram[obj_x] != 0x80, c.knock_back);
    }
}

// The entry at the store takes A as the previous animation, whatever obj_anim holds.
TEST(Hurt, EntryAtTheStoreTakesTheAnimationInA) {
    StateRig rig(state_cart());
    g_ram[obj_anim] = 0x11;
    g_cpu.A = 0xDA;
    g_cpu.X = 0;
    ASSERT_TRUE(jsr(0xC000, func_D6B9));
    EXPECT_EQ(g_ram[hurt_prev_anim], 0xDA);
    EXPECT_EQ(g_ram[obj_anim], 0xB1);
}

// The tail routine is reached by a jump from code that pushed the sprite flags on top of
// its caller's return address: it pulls them back and returns to that caller.
TEST(Hurt, TailRoutinePullsTheFacingAndEnds) {
    StateRig rig(state_cart());
    g_ram[obj_x] = 0x42;
    g_ram[obj_x_screen] = 0x02;
    g_ram[obj_sprite_flags] = 0x90;
    g_ram[obj_anim_frame] = 0x09;
    g_ram[obj_anim] = 0x11;
    g_ram[hurt_prev_anim] = 0x03;
    g_ram[player_state] = 0x06;
    g_cpu.X = 0;
    uint8_t s = g_cpu.S;
    cpu_push(0xC0);  // the caller's return address
    cpu_push(0x12);
    cpu_push(0xD0);  // the sprite flags
    ASSERT_EQ(rig.m.call(func_D732), 1);
    EXPECT_EQ(g_cpu.S, s);
    EXPECT_EQ(g_ram[obj_x + kSpark], 0x42);
    EXPECT_EQ(g_ram[obj_x_screen + kSpark], 0x02);
    EXPECT_EQ(g_ram[obj_sprite_flags], 0xD0);
    EXPECT_EQ(g_ram[player_state], 0x00);
    EXPECT_EQ(g_ram[invuln_timer], 0x3C);
}

}  // namespace

// The push-back against the facing (ended by landing or its frame count) and the timed hold
// that returns to a saved state, with the real movers and probes.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/player/carrier_rig.h"

void func_D991();
void func_D9BE();

namespace {

using namespace carrier_rig;

constexpr int kLowFixedBank8k = 30;  // $C000-$DFFF

struct PushRig : StateRig {
    explicit PushRig(const CartridgeBuilder& cart) : StateRig(cart) {
        g_ram[player_state] = 0x0A;
        g_ram[obj_work_a] = 8;
        g_ram[obj_xspeed] = 0x01;
        g_ram[obj_xspeed_sub] = 0x4C;
        g_ram[obj_x_sub] = 0;
        g_ram[obj_yspeed] = 0xFF;  // standing: the landing speed
        g_ram[obj_yspeed_sub] = 0xC0;
    }
};

TEST(PushBack, OnTheGroundItEndsAtOnceWithoutMoving) {
    PushRig rig(carrier_cart());
    ASSERT_TRUE(rig.frame(func_D991));
    EXPECT_EQ(g_ram[player_state], 0);
    EXPECT_EQ(g_ram[obj_work_a], 0);
    EXPECT_EQ(g_ram[obj_x], 0x80);
    EXPECT_EQ(g_ram[obj_x_sub], 0x00);
}

// In the air the player goes 1.30 px a frame against its facing, which is kept, for the
// eight frames of the count.
TEST(PushBack, InTheAirItMovesAgainstTheFacingForEightFrames) {
    for (uint8_t flags : {uint8_t{0xD0}, uint8_t{0x90}}) {
        PushRig rig(carrier_cart());
        g_ram[obj_y] = 0x10;
        g_ram[obj_yspeed] = 0x00;
        g_ram[obj_yspeed_sub] = 0x00;
        g_ram[obj_sprite_flags] = flags;
        int dir = (flags & 0x40) ? -1 : 1;
        for (int f = 1; f <= 8; ++f) {
            ASSERT_TRUE(rig.frame(func_D991));
            unsigned x = g_ram[obj_x] << 8 | g_ram[obj_x_sub];
            EXPECT_EQ(x, static_cast<unsigned>(0x8000 + dir * 0x014C * f)) << "frame " << f;
            EXPECT_EQ(g_ram[obj_sprite_flags], flags);
            EXPECT_EQ(g_ram[player_state], f < 8 ? 0x0A : 0x00) << "frame " << f;
            EXPECT_EQ(g_ram[obj_work_a], 8 - f);
            EXPECT_EQ(g_cpu.X, 0);
        }
    }
}

TEST(PushBack, AWallHoldsThePlayerUntilTheCountEnds) {
    Level level = floor_level();
    for (int y = 0x00; y < 0x40; y += 0x10) level.at(0, 0x60, y, 0x10);  // wall x $60-$6F
    PushRig rig(carrier_cart(level));
    g_ram[obj_x] = 0x7A;
    g_ram[obj_y] = 0x10;
    g_ram[obj_yspeed] = 0x00;
    g_ram[obj_yspeed_sub] = 0x00;
    g_ram[obj_sprite_flags] = 0xD0;
    for (int f = 1; f <= 8; ++f) {
        ASSERT_TRUE(rig.frame(func_D991));
        EXPECT_GE(g_ram[obj_x], 0x78) << "frame " << f << ": kept out of the wall";
    }
    EXPECT_EQ(g_ram[obj_x], 0x78);
    EXPECT_EQ(g_ram[obj_sprite_flags], 0xD0);
    EXPECT_EQ(g_ram[player_state], 0);
}

// The hold keeps the player where it is, even in the air, for 16 frames, then returns to
// the saved state with the animation of that state.
TEST(TimedHold, HangsStillThenReturnsToTheSavedState) {
    CartridgeBuilder cart = carrier_cart();
    cart.put(kLowFixedBank8k, 0xD297, {0x01, 0x07, 0x10, 0x1D, 0x13});
    StateRig rig(cart);
    g_ram[player_state] = 0x0B;
    g_ram[obj_work_a] = 3;
    g_ram[obj_work_b] = 16;
    g_ram[obj_y] = 0x20;
    g_ram[obj_yspeed] = 0xFE;
    g_ram[obj_anim] = 0x2F;
    g_ram[obj_anim_frame] = 2;
    g_ram[shoot_timer] = 6;
    for (int f = 1; f < 16; ++f) {
        ASSERT_TRUE(rig.frame(func_D9BE));
        EXPECT_EQ(g_ram[player_state], 0x0B);
        EXPECT_EQ(g_ram[obj_y], 0x20);
        EXPECT_EQ(g_ram[obj_x], 0x80);
        EXPECT_EQ(g_ram[obj_anim], 0x2F);
        EXPECT_EQ(g_ram[shoot_timer], 6);
    }
    ASSERT_TRUE(rig.frame(func_D9BE));
    EXPECT_EQ(g_ram[player_state], 3);
    EXPECT_EQ(g_ram[obj_anim], 0x1D);
    EXPECT_EQ(g_ram[obj_anim_frame], 0);
    EXPECT_EQ(g_ram[shoot_timer], 0);
    EXPECT_EQ(g_ram[obj_y], 0x20);
    EXPECT_EQ(g_cpu.X, 0);
}

}  // namespace

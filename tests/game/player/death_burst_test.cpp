// The death state: the one-time burst into 16 debris pieces with speeds from the fixed-bank
// table, slot 0's rise, the wait below the screen and the 256-frame count.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/player/state_rig.h"

void func_D779();

namespace {

using namespace state_rig;

constexpr int kFixedLow8k = 30;
constexpr uint16_t kSpeedTable = 0xD7F1;  // four arrays of 16

uint8_t table_byte(int array, int n) { return static_cast<uint8_t>(0x11 * array + 3 * n + 1); }

CartridgeBuilder death_cart() {
    CartridgeBuilder cart = state_cart(Level{});
    std::vector<uint8_t> speeds(64);
    for (int a = 0; a < 4; ++a)
        for (int n = 0; n < 16; ++n) speeds[static_cast<std::size_t>(16 * a + n)] = table_byte(a, n);
    cart.put(kFixedLow8k, kSpeedTable, speeds);
    return cart;
}

struct DeathRig : StateRig {
    DeathRig() : StateRig(death_cart()) {
        g_ram[player_state] = 0x0E;
        g_ram[death_timer] = 0;
        g_ram[death_done] = 0;
        g_ram[pending_player_state] = 0x0E;
        g_ram[obj_anim] = 0x01;
        place(0, 0x01, 0x50, 0x00, 0x70);
        g_ram[obj_y_sub] = 0x00;
        for (int s = 1; s < 16; ++s) {  // shots and effects in use
            g_ram[obj_flags + s] = 0x81;
            g_ram[obj_type + s] = 0x33;
            g_ram[obj_anim + s] = 0x44;
            g_ram[obj_anim_frame + s] = 0x02;
            g_ram[obj_anim_timer + s] = 0x85;
            g_ram[obj_hit_attr + s] = 0x07;
            g_ram[obj_sprite_flags + s] = 0xC0;
        }
        g_ram[obj_flags + 16] = 0x00;
    }
};

TEST(DeathBurst, FirstFrameTurnsSlotsZeroToFifteenIntoDebris) {
    DeathRig rig;
    ASSERT_TRUE(rig.frame(func_D779));
    EXPECT_EQ(g_ram[pending_player_state], 0x00);
    for (int n = 0; n < 16; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(g_ram[obj_anim + n], 0x7A);
        EXPECT_EQ(g_ram[obj_anim_timer + n], 0x00);
        EXPECT_EQ(g_ram[obj_anim_frame + n], 0x00);
        EXPECT_EQ(g_ram[obj_hit_attr + n], 0x00);
        EXPECT_EQ(g_ram[obj_type + n], 0x10);
        EXPECT_EQ(g_ram[obj_flags + n], 0x80);
        EXPECT_EQ(g_ram[obj_sprite_flags + n], 0x90);
        EXPECT_EQ(g_ram[obj_x + n], 0x50);
        EXPECT_EQ(g_ram[obj_x_screen + n], 0x01);
        EXPECT_EQ(g_ram[obj_xspeed_sub + n], table_byte(0, n));
        EXPECT_EQ(g_ram[obj_xspeed + n], table_byte(1, n));
        if (n > 0) {
            EXPECT_EQ(g_ram[obj_y + n], 0x70);
            EXPECT_EQ(g_ram[obj_y_screen + n], 0x00);
            EXPECT_EQ(g_ram[obj_yspeed_sub + n], table_byte(2, n));
            EXPECT_EQ(g_ram[obj_yspeed + n], table_byte(3, n));
        }
    }
    // Slot 0 takes its own rising speed and moves at once.
    EXPECT_EQ(g_ram[obj_yspeed], 0x03);
    EXPECT_EQ(g_ram[obj_yspeed_sub], 0x00);
    EXPECT_EQ(g_ram[obj_y], 0x6D);
    EXPECT_EQ(g_ram[obj_flags + 16], 0x00) << "slot 16 is not part of the burst";
    EXPECT_EQ(g_ram[death_timer], 0x01);
    EXPECT_EQ(g_cpu.X, 0);
}

TEST(DeathBurst, LaterFramesOnlyRaiseSlotZero) {
    DeathRig rig;
    ASSERT_TRUE(rig.frame(func_D779));
    // The debris moves under its own behaviour; the state must not set it up again.
    g_ram[obj_x + 5] = 0x99;
    g_ram[obj_anim_frame + 5] = 0x01;
    g_ram[obj_xspeed] = 0x44;
    for (int f = 2; f <= 10; ++f) {
        g_ram[pending_player_state] = 0x06;
        ASSERT_TRUE(rig.frame(func_D779));
        EXPECT_EQ(g_ram[obj_y], 0x70 - 3 * f) << "frame " << f;
        EXPECT_EQ(g_ram[pending_player_state], 0x00);
    }
    EXPECT_EQ(g_ram[obj_x + 5], 0x99);
    EXPECT_EQ(g_ram[obj_anim_frame + 5], 0x01);
    EXPECT_EQ(g_ram[obj_xspeed], 0x44);
    EXPECT_EQ(g_ram[death_timer], 10);
}

// Below the visible screen (fallen into a pit) there is no burst and no movement; the
// 256th frame raises death_done, and the count goes on from 0.
TEST(DeathBurst, BelowTheScreenOnlyCountsTo256) {
    DeathRig rig;
    rig.place(0, 0x01, 0x50, 0x01, 0x10);
    for (int f = 1; f <= 256; ++f) {
        ASSERT_TRUE(rig.frame(func_D779));
        ASSERT_EQ(g_ram[death_done], f == 256 ? 1 : 0) << "frame " << f;
    }
    EXPECT_EQ(g_ram[death_timer], 0x00);
    EXPECT_EQ(g_ram[obj_y], 0x10);
    EXPECT_EQ(g_ram[obj_y_screen], 0x01);
    EXPECT_EQ(g_ram[obj_anim], 0x01);
    for (int s = 1; s < 16; ++s) EXPECT_EQ(g_ram[obj_type + s], 0x33);
    ASSERT_TRUE(rig.frame(func_D779));
    EXPECT_EQ(g_ram[death_timer], 0x01);
    EXPECT_EQ(g_ram[death_done], 0x01);
}

// A player shown with the debris animation already (a burst made earlier) only rises, even
// off the visible screen.
TEST(DeathBurst, DebrisAnimationSkipsTheScreenTest) {
    DeathRig rig;
    g_ram[obj_anim] = 0x7A;
    g_ram[obj_yspeed] = 0x03;
    g_ram[obj_yspeed_sub] = 0x00;
    rig.place(0, 0x01, 0x50, 0x01, 0x10);
    ASSERT_TRUE(rig.frame(func_D779));
    EXPECT_EQ(g_ram[obj_y], 0x0D);
    EXPECT_EQ(g_ram[obj_type + 3], 0x33);
}

}  // namespace

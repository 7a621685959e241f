// The flight handler over the slot-1 support object and the merge into the carrier form,
// with the real movers and probes on a synthetic level.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/player/carrier_rig.h"

void func_CF7B();
void func_CFDD();

namespace {

using namespace carrier_rig;

constexpr int kSupport = 1;

struct FlightRig : StateRig {
    explicit FlightRig(const CartridgeBuilder& cart) : StateRig(cart) {
        g_ram[player_state] = 0x10;
        g_ram[obj_flags + kSupport] = 0x80;
        place(kSupport, 0, 0x80, 0, 0x55);
        g_ram[obj_anim] = 0x07;
        g_ram[obj_yspeed] = 0x12;
        g_ram[obj_yspeed_sub] = 0x34;
        g_ram[shoot_timer] = 0;
        g_ram[game_mode] = 1;
        g_ram[obj_xspeed] = 0x01;  // the walking speed the update sets
        g_ram[obj_xspeed_sub] = 0x4C;
    }
};

// Up and Down move 1.5 px with collision (Up wins when both are held), never above line
// $0C; the support object then sits 14 px below and the y speed is reset.
TEST(Flight, VerticalMovesPlaceTheSupportObjectBelow) {
    struct Case {
        const char* what;
        uint8_t held, y, want_y, want_sub;
    } cases[] = {
        {"up", kUp, 0x40, 0x3E, 0x80},
        {"up and down together go up", kUp | kDown, 0x40, 0x3E, 0x80},
        {"down in the air", kDown, 0x40, 0x41, 0x80},
        {"down onto the floor stays on it", kDown, 0x60, 0x60, 0x80},
        {"up past line 12 is held at 12", kUp, 0x0D, 0x0C, 0x80},
        {"already at line 12", kUp, 0x0C, 0x0C, 0x80},
    };
    for (const Case& c : cases) {
        FlightRig rig(carrier_cart());
        g_ram[obj_y] = c.y;
        g_ram[obj_y_sub] = 0;
        pad(c.held);
        ASSERT_TRUE(rig.frame(func_CF7B)) << c.what;
        EXPECT_EQ(g_ram[obj_y], c.want_y) << c.what;
        EXPECT_EQ(g_ram[obj_y_sub], c.want_sub) << c.what;
        EXPECT_EQ(g_ram[obj_y + kSupport], static_cast<uint8_t>(c.want_y + 0x0E)) << c.what;
        EXPECT_EQ(g_ram[obj_yspeed], 0xFF) << c.what;
        EXPECT_EQ(g_ram[obj_yspeed_sub], 0xC0) << c.what;
        EXPECT_EQ(g_ram[obj_x], 0x80) << c.what;
        EXPECT_EQ(g_ram[obj_anim], 0x07) << c.what << ": no steering, animation kept";
        EXPECT_EQ(g_cpu.X, 0) << c.what;
    }
}

// With no vertical direction the handler neither falls nor touches the support object or
// the y speed; Left or Right steers, stores the direction and sets animation 1 anew.
TEST(Flight, SideStepsLeaveHeightSpeedAndSupportAlone) {
    for (uint8_t dir : {kLeft, kRight}) {
        FlightRig rig(carrier_cart());
        g_ram[obj_y] = 0x40;
        g_ram[obj_anim_frame] = 2;
        pad(dir);
        ASSERT_TRUE(rig.frame(func_CF7B));
        EXPECT_EQ(g_ram[game_mode], dir);
        EXPECT_EQ(g_ram[obj_anim], 0x01);
        EXPECT_EQ(g_ram[obj_anim_frame], 0x00) << "set anew, so it stays on its first frame";
        EXPECT_EQ(g_ram[obj_y], 0x40) << "no gravity";
        EXPECT_EQ(g_ram[obj_y + kSupport], 0x55);
        EXPECT_EQ(g_ram[obj_yspeed], 0x12);
        EXPECT_EQ(g_ram[obj_yspeed_sub], 0x34);
        EXPECT_EQ(g_ram[obj_x], dir == kRight ? 0x81 : 0x7E) << "moved at 1.30 px/frame";
    }
}

// A press leaves at once to the jump: no steering and no move of the support object.
TEST(Flight, APressTakesTheJumpInsteadOfSteering) {
    FlightRig rig(carrier_cart());
    g_ram[obj_y] = 0x40;
    pad(kLeft | kUp, kA);
    ASSERT_TRUE(rig.frame(func_CF7B));
    EXPECT_NE(g_ram[obj_anim], 0x01);
    EXPECT_EQ(g_ram[obj_y + kSupport], 0x55);
}

// The shooting pose is raised while steering when the shot timer runs.
TEST(Flight, SteeringWhileShootingRaisesThePose) {
    FlightRig rig(carrier_cart());
    g_ram[weapon] = 0;
    g_ram[shoot_timer] = 5;
    pad(kRight);
    ASSERT_TRUE(rig.frame(func_CF7B));
    EXPECT_EQ(g_ram[obj_anim], 0x02) << "animation 1 raised to its shooting variant";
}

TEST(Flight, MergeTakesTheSupportObjectsPlace) {
    FlightRig rig(carrier_cart());
    rig.place(kSupport, 0x02, 0x9A, 0, 0x77);
    rig.place(0, 0x01, 0x30, 0, 0x20);
    g_ram[chr_bank_shadow + 3] = 2;
    g_ram[chr_update_flag] = 0;
    ASSERT_TRUE(rig.frame(func_CFDD));
    EXPECT_EQ(g_ram[obj_x_screen], 0x02);
    EXPECT_EQ(g_ram[obj_x], 0x9A);
    EXPECT_EQ(g_ram[obj_y], 0x77);
    EXPECT_EQ(g_ram[obj_flags + kSupport], 0x00) << "slot 1 is free";
    EXPECT_EQ(g_ram[chr_bank_shadow + 3], 0x05);
    EXPECT_NE(g_ram[chr_update_flag], 0x00);
    EXPECT_EQ(g_ram[player_state], 0x08);
    EXPECT_EQ(g_ram[obj_anim], 0xDA);
    EXPECT_EQ(g_ram[obj_anim_frame], 0x00);
}

}  // namespace

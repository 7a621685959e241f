// The carrier form: boarding, walking and jumping on land, swimming in water and the fire
// step that never shows the shooting pose, with the real movers and probes.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/player/carrier_rig.h"

void func_D858();

namespace {

using namespace carrier_rig;

// Floor on line $70; water of type $80 at x $60-$9F on lines $60-$6F, and on lines
// $40-$5F too when `deep`.
Level water_level(bool deep) {
    Level l = floor_level();
    for (int x = 0x60; x < 0xA0; x += 0x10) {
        l.at(0, x, 0x60, 0x80);
        if (deep) l.at(0, x, 0x50, 0x80).at(0, x, 0x40, 0x80);
    }
    return l;
}

struct CarrierRig : StateRig {
    explicit CarrierRig(const CartridgeBuilder& cart) : StateRig(cart) {
        g_ram[player_state] = 8;
        g_ram[weapon] = 9;
        g_ram[weapon_energy + 9] = 0x9C;
        g_ram[weapon_use_count] = 0;  // no drain within the frames of a test
        g_ram[obj_anim] = 0xDB;
        g_ram[obj_xspeed] = 0x01;
        g_ram[obj_xspeed_sub] = 0x4C;
        g_ram[obj_yspeed] = 0xFF;
        g_ram[obj_yspeed_sub] = 0xC0;
        g_ram[shoot_timer] = 9;
        g_ram[game_mode] = 1;
    }
};

TEST(CarrierForm, BoardingWaitsForFrameThreeThenLands) {
    CarrierRig rig(carrier_cart());
    g_ram[obj_anim] = 0xDA;
    g_ram[obj_y] = 0x40;  // in the air
    for (uint8_t frame : {uint8_t{0}, uint8_t{1}, uint8_t{2}}) {
        g_ram[obj_anim_frame] = frame;
        pad(kRight, kA);
        ASSERT_TRUE(rig.frame(func_D858));
        EXPECT_EQ(g_ram[obj_anim], 0xDA);
        EXPECT_EQ(g_ram[obj_y], 0x40) << "no move while boarding";
        EXPECT_EQ(g_ram[shoot_timer], 9) << "no fire step while boarding";
        EXPECT_EQ(g_ram[weapon_use_count], frame + 1) << "the drain counts every frame";
    }
    g_ram[obj_anim_frame] = 3;
    g_ram[obj_yspeed] = 0xFE;  // falling 2 px/frame
    g_ram[obj_yspeed_sub] = 0x00;
    pad(0);
    ASSERT_TRUE(rig.frame(func_D858));
    EXPECT_EQ(g_ram[obj_anim], 0xDB);
    EXPECT_GT(g_ram[obj_y], 0x40) << "the land behaviour runs in the same frame: it falls";
    EXPECT_EQ(g_ram[shoot_timer], 0);
}

// On the ground a held direction does not move the form; a new A jumps at once with a
// second vertical step. In the air A does nothing and a direction steers.
TEST(CarrierForm, LandWalksOnlyInTheAirAndJumpsFromTheGround) {
    {
        CarrierRig rig(carrier_cart());
        pad(kLeft);
        ASSERT_TRUE(rig.frame(func_D858));
        EXPECT_EQ(g_ram[obj_x], 0x80);
        EXPECT_EQ(g_ram[obj_y], 0x60);
        EXPECT_EQ(g_ram[game_mode], 1) << "a standing form keeps its direction";
        EXPECT_EQ(g_ram[obj_anim], 0xDB);
    }
    {
        CarrierRig rig(carrier_cart());
        pad(0, kA);
        ASSERT_TRUE(rig.frame(func_D858));
        EXPECT_EQ(g_ram[obj_yspeed], 0x04) << "$04:$E5 less one gravity step";
        EXPECT_EQ(g_ram[obj_yspeed_sub], 0xA5);
        EXPECT_EQ(g_ram[obj_y], 0x5B) << "the jump's first step is made in the same frame";
    }
    {
        CarrierRig rig(carrier_cart());
        g_ram[obj_y] = 0x30;
        g_ram[obj_yspeed] = 0x00;
        g_ram[obj_yspeed_sub] = 0x00;
        pad(kLeft, kA);
        ASSERT_TRUE(rig.frame(func_D858));
        EXPECT_EQ(g_ram[obj_yspeed], 0xFF) << "no jump in the air: gravity only";
        EXPECT_EQ(g_ram[game_mode], kLeft);
        EXPECT_EQ(g_ram[obj_x], 0x7E);
    }
}

// The fire step forces shoot_timer to 0 and puts back the animation (no shooting pose).
TEST(CarrierForm, FireStepNeverShowsThePose) {
    CarrierRig rig(carrier_cart());
    g_ram[shoot_timer] = 0x0C;
    pad(0);
    ASSERT_TRUE(rig.frame(func_D858));
    EXPECT_EQ(g_ram[shoot_timer], 0);
    EXPECT_EQ(g_ram[obj_anim], 0xDB);
    EXPECT_EQ(g_cpu.X, 0);
}

// Swimming: 1.5 px up or down; Down returns at once (no fire step); Up out of the water
// is put back under the surface row; A with the head under water does nothing.
TEST(CarrierForm, SwimmingMovesAndTheSurfaceHoldsTheForm) {
    struct Case {
        const char* what;
        bool deep;
        uint8_t held, pressed, y, want_y, want_sub, want_timer;
    } cases[] = {
        {"down skips the fire step", true, kDown, 0, 0x50, 0x51, 0x80, 9},
        {"up and down together go down", true, kUp | kDown, 0, 0x50, 0x51, 0x80, 9},
        {"up under water", true, kUp, 0, 0x50, 0x4E, 0x80, 0},
        {"up at the surface is put back", false, kUp, 0, 0x60, 0x60, 0x80, 0},
        {"A with the head under water", true, 0, kA, 0x50, 0x50, 0x00, 0},
    };
    for (const Case& c : cases) {
        CarrierRig rig(carrier_cart(water_level(c.deep)));
        g_ram[obj_y] = c.y;
        g_ram[obj_y_sub] = 0;
        pad(c.held, c.pressed);
        ASSERT_TRUE(rig.frame(func_D858)) << c.what;
        EXPECT_EQ(g_ram[obj_anim], 0xDC) << c.what;
        EXPECT_EQ(g_ram[obj_y], c.want_y) << c.what;
        EXPECT_EQ(g_ram[obj_y_sub], c.want_sub) << c.what;
        EXPECT_EQ(g_ram[obj_yspeed], 0x01) << c.what;
        EXPECT_EQ(g_ram[obj_yspeed_sub], 0x80) << c.what;
        EXPECT_EQ(g_ram[shoot_timer], c.want_timer) << c.what;
    }
}

TEST(CarrierForm, AWithTheHeadOutOfTheWaterJumps) {
    CarrierRig rig(carrier_cart(water_level(false)));
    pad(0, kA);
    ASSERT_TRUE(rig.frame(func_D858));
    EXPECT_EQ(g_ram[obj_anim], 0xDC);
    EXPECT_EQ(g_ram[obj_yspeed], 0x04);
    EXPECT_LT(g_ram[obj_y], 0x60);
}

}  // namespace

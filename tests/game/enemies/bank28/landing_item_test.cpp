// The landing object that turns into type $81: the drop until level with the player, the
// fall onto the floor, the change on animation frame 4 and the start it gives the new
// object (resting or a platform with the weapon's animation, table at $8718).
#include <gtest/gtest.h>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/objects/probe_level.h"
#include "tests/support/behaviour_rig.h"
#include "tests/support/stage_data.h"

void func_86A4_b14();
void func_86BC_b14();

namespace {

constexpr uint8_t kType = 0x50;
constexpr int kStage = 3;
constexpr uint8_t kFloorY = 0x70;  // solid row y $70-$7F under x $40-$4F
const uint8_t kAnims[3] = {0x31, 0x32, 0x33};
constexpr uint8_t kOutOfRange = 0x3F;  // the byte at $8718 + $7D, read for weapon 0

// Row sets: 0 floor (dy +8), 1 ceiling (dy -8), 3 the check above (dy -16).
CartridgeBuilder landing_cart(uint8_t above) {
    CartridgeBuilder cart = behaviour_rig::cart({{kType, 0x86A4}});
    cart.put(28, 0x8718, {kAnims[0], kAnims[1], kAnims[2]});
    cart.put(28, 0x8718 + 0x7D, {kOutOfRange});
    probe_level::Level level;
    level.at(0, 0x40, kFloorY, 0x10);
    if (above) level.at(0, 0x40, 0x50, above);
    probe_level::Sets sets{{{0, 0x08, 0x00}, {0, 0xF8, 0x00}, {0, 0, 0}, {0, 0xF0, 0x00}}, {}};
    level.put(cart, kStage);
    sets.put(cart);
    put_stage_bank_table(cart, {});
    return cart;
}

struct LandingRig : behaviour_rig::Rig {
    explicit LandingRig(uint8_t above = 0) : Rig(landing_cart(above)) {
        g_ram[stage] = kStage;
        player(0x0080, 0x68);
        place(20, kType, 0x0044, 0x20);
    }
};

TEST(LandingItem, DropsThroughEverythingWithTheAnimationHeldUntilLevelWithThePlayer) {
    LandingRig rig;
    g_ram[obj_y + 20] = 0x57;  // y + 16 = $67 < $68
    g_ram[obj_yspeed + 20] = 0;
    g_ram[obj_yspeed_sub + 20] = 0;
    g_ram[obj_anim_timer + 20] = 0x83;
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(g_ram[obj_flags + 20], 0x80);
    EXPECT_EQ(g_ram[obj_anim_timer + 20], 0x00);
    EXPECT_EQ(g_ram[obj_y + 20], 0x57);
    EXPECT_EQ(g_ram[obj_yspeed + 20], 0xFF);  // gravity ran
    EXPECT_EQ(g_ram[obj_yspeed_sub + 20], 0xAB);
    // Falls on: once y + 16 reaches the player's y it is state 1 and falls with the floor
    // probe in the same frame; it lands on the floor row's top.
    for (int i = 0; i < 40 && (g_ram[obj_flags + 20] & 0x0F) == 0; ++i) {
        uint8_t y_before = g_ram[obj_y + 20];
        ASSERT_TRUE(rig.pass());
        if ((g_ram[obj_flags + 20] & 0x0F) == 0) {
            EXPECT_LT(uint8_t(g_ram[obj_y + 20] + 0x10), 0x68);
        } else {
            EXPECT_GE(uint8_t(y_before + 0x10), 0x58);  // the frame it became level
        }
    }
    ASSERT_EQ(g_ram[obj_flags + 20], 0x81);
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(rig.pass());
    EXPECT_EQ(g_ram[obj_y + 20], kFloorY - 8);
    EXPECT_EQ(g_ram[obj_type + 20], kType);
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(LandingItem, StateChangeAndFloorStepInTheSameFrame) {
    struct Case {
        uint8_t y, player_y;
        bool changes;
    };
    // Level at y + 16 = player y; one short; y + 16 wraps below the player's y.
    const Case cases[] = {{0x58, 0x68, true}, {0x57, 0x68, false}, {0xF8, 0x10, false}};
    for (const Case& c : cases) {
        LandingRig rig;
        SCOPED_TRACE(int(c.y));
        g_ram[obj_y] = c.player_y;
        g_ram[obj_y + 20] = c.y;
        g_ram[obj_yspeed + 20] = 0;
        g_ram[obj_yspeed_sub + 20] = 0;
        ASSERT_TRUE(rig.call(20, func_86A4_b14));
        EXPECT_EQ(g_cpu.X, 20);
        EXPECT_EQ(g_ram[obj_flags + 20], c.changes ? 0x81 : 0x80);
        // From a speed of 0 the drop takes gravity once; the floor step in the same frame
        // takes it a second time (nothing under the object yet).
        EXPECT_EQ(g_ram[obj_yspeed + 20], 0xFF);
        EXPECT_EQ(g_ram[obj_yspeed_sub + 20], c.changes ? 0x56 : 0xAB);
    }
}

TEST(LandingItem, OnTheGroundTheAnimationRunsUntilFrameFour) {
    LandingRig rig;
    g_ram[obj_flags + 20] = 0x81;
    g_ram[obj_y + 20] = kFloorY - 8;
    g_ram[obj_anim_frame + 20] = 3;
    g_ram[obj_anim_timer + 20] = 2;
    ASSERT_TRUE(rig.call(20, func_86BC_b14));
    EXPECT_EQ(g_ram[obj_anim_timer + 20], 2);
    EXPECT_EQ(g_ram[obj_type + 20], kType);
    EXPECT_EQ(g_ram[obj_flags + 20], 0x81);
    // In the air (floor removed by raising the object) the timer is held at 0.
    g_ram[obj_y + 20] = 0x30;
    ASSERT_TRUE(rig.call(20, func_86BC_b14));
    EXPECT_EQ(g_ram[obj_anim_timer + 20], 0);
}

TEST(LandingItem, FrameFourOnTheGroundStartsType81) {
    struct Case {
        const char* what;
        uint8_t above;  // terrain under row set 3
        uint8_t weapon;
        bool resting;
        uint8_t anim;  // platform's animation
    };
    const Case cases[] = {
        {"solid: weapon not consulted", 0x10, 0x06, true, 0},
        {"weapon 9, no water", 0x00, 0x09, true, 0},
        {"weapon 9 in water", 0x80, 0x09, false, kAnims[1]},
        {"weapon 6", 0x00, 0x06, false, kAnims[0]},
        {"weapon 7 in water", 0x80, 0x07, false, kAnims[0]},
        {"weapon 11", 0x00, 0x0B, false, kAnims[2]},
        {"weapon 0 reads past the table", 0x00, 0x00, false, kOutOfRange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LandingRig rig(c.above);
        g_ram[weapon] = c.weapon;
        g_ram[obj_flags + 20] = 0x83;
        g_ram[obj_y + 20] = kFloorY - 8;
        g_ram[obj_work_a + 20] = 9;
        g_ram[obj_anim + 20] = 0x22;
        g_ram[obj_anim_frame + 20] = 4;
        g_ram[obj_anim_timer + 20] = 3;
        g_ram[obj_sprite_flags + 20] = 0x80;
        ASSERT_TRUE(rig.call(20, func_86A4_b14));
        EXPECT_EQ(g_cpu.X, 20);
        EXPECT_EQ(g_ram[obj_type + 20], 0x81);
        EXPECT_EQ(g_ram[obj_work_a + 20], 0);
        if (c.resting) {
            EXPECT_EQ(g_ram[obj_flags + 20], 0x81);
            EXPECT_EQ(g_ram[obj_yspeed + 20], 0);
            EXPECT_EQ(g_ram[obj_yspeed_sub + 20], 0);
            EXPECT_EQ(g_ram[obj_sprite_flags + 20], 0x80);
            EXPECT_EQ(g_ram[obj_anim + 20], 0x22);
            EXPECT_EQ(g_ram[obj_anim_frame + 20], 4);
        } else {
            EXPECT_EQ(g_ram[obj_flags + 20], 0x80);
            EXPECT_EQ(g_ram[obj_sprite_flags + 20], 0x81);
            EXPECT_EQ(g_ram[obj_anim + 20], c.anim);
            EXPECT_EQ(g_ram[obj_anim_frame + 20], 0);
            EXPECT_EQ(g_ram[obj_yspeed + 20], 0xFF);  // the landing reset
            EXPECT_EQ(g_ram[obj_yspeed_sub + 20], 0xAB);
        }
    }
}

}  // namespace

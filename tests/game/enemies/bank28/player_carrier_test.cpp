// Player carrier and suction field of bank 28: the grab, the stop of the rise and the release
// against the real player update and its held state, and the suction's drift request.
#include <gtest/gtest.h>

#include <cstdlib>

#include "game/player/player.h"
#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/objects/probe_level.h"
#include "tests/support/behaviour_rig.h"
#include "tests/support/player_tables.h"
#include "tests/support/stage_data.h"

void func_9ABB_b14();
void func_9D84_b14();

namespace {

using behaviour_rig::Rig;

constexpr int kCarrier = 25;
constexpr uint8_t kCarrierType = 0x4E;
constexpr uint8_t kFieldType = 0x4F;

constexpr behaviour_rig::SlotReader<kCarrier> at;
constexpr behaviour_rig::SlotWriter<kCarrier> set;
uint16_t x_of(int slot) { return static_cast<uint16_t>(at(obj_x_screen, slot) << 8 | at(obj_x, slot)); }
uint16_t player_speed() { return static_cast<uint16_t>(g_ram[obj_yspeed] << 8 | g_ram[obj_yspeed_sub]); }

// The rig's cartridge with the player's state table and probe sets, and a floor of type $10
// on line $70 under x $40-$BF in stage bank 3 (a player standing there has y $60).
CartridgeBuilder carrier_cart() {
    CartridgeBuilder c = behaviour_rig::cart({{kCarrierType, 0x9ABB}, {kFieldType, 0x9D84}});
    player_tables::put_state_table(c);
    player_tables::put_probe_sets(c);
    probe_level::Level l;
    for (int x = 0x40; x < 0xC0; x += 0x10) l.at(0, x, 0x70, 0x10);
    l.put(c, 3);
    put_stage_bank_table(c, {});
    return c;
}

struct CarrierRig : Rig {
    CarrierRig() : Rig(carrier_cart()) {
        g_ram[stage] = 3;
        g_ram[removed_block_bits] = 0;
        g_ram[game_mode] = 2;
        g_ram[joy1_held] = 0;
        g_ram[joy1_pressed] = 0;
        g_ram[weapon] = 0;
        player(0x0080, 0x60);
        g_ram[obj_yspeed] = 0xFF;
        g_ram[obj_yspeed_sub] = 0xC0;
        g_ram[obj_anim] = 0x01;
        g_ram[shoot_timer] = 9;
        place(kCarrier, kCarrierType, 0x0080, 0x20);
        set(obj_anim, 0x62);
        set(obj_dir, 1);
        set(obj_xspeed, 1);
    }
    bool carrier() { return call(kCarrier, func_9ABB_b14); }
    // One frame as the stage loop runs it: the player's update, then the object engine.
    bool frame() {
        g_cpu.S = behaviour_rig::kStackTop;
        g_cpu.X = 0;
        if (!jsr(0xCA3A, func_CD34) || g_cpu.S != behaviour_rig::kStackTop) return false;
        return pass();
    }
};

TEST(PlayerCarrier, GrabsAPlayerBelowWithinFifteenPixelsInStateZeroOrOne) {
    struct Case {
        uint8_t state;
        int dx;
        uint8_t player_y;
        bool grab;
    } cases[] = {{0, 0, 0x60, true},  {1, 15, 0xE0, true},  {0, -15, 0x21, true},
                 {0, 16, 0x60, false}, {2, 0, 0x60, false}, {6, 0, 0x60, false},
                 {0, 0, 0x1F, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state * 1000 + c.dx * 10 + c.player_y);
        CarrierRig rig;
        rig.player(static_cast<uint16_t>(0x0081 + c.dx), c.player_y);  // after the carrier's step
        g_ram[player_state] = c.state;
        g_ram[obj_yspeed] = 0xFF;
        g_ram[obj_yspeed_sub] = 0xC0;
        g_ram[obj_anim] = 0x04;
        g_ram[obj_anim_frame] = 3;
        g_ram[obj_anim_timer] = 2;
        ASSERT_TRUE(rig.carrier());
        EXPECT_EQ(x_of(kCarrier), 0x0081);
        EXPECT_EQ(g_cpu.X, kCarrier);
        if (!c.grab) {
            EXPECT_EQ(g_ram[player_state], c.state);
            EXPECT_EQ(g_ram[obj_anim], 0x04);
            EXPECT_EQ(player_speed(), 0xFFC0);
            continue;
        }
        EXPECT_EQ(g_ram[player_state], 5);
        EXPECT_EQ(g_ram[player_link_slot], kCarrier);
        EXPECT_EQ(g_ram[obj_anim], 7);
        EXPECT_EQ(g_ram[obj_anim_frame], 0);
        EXPECT_EQ(g_ram[obj_anim_timer], 0);
        EXPECT_EQ(g_ram[shoot_timer], 0);
        EXPECT_EQ(at(obj_work_a), c.player_y);
        EXPECT_EQ(player_speed(), 0x0055) << "a falling player gets a small upward speed";
    }
    // A rising player keeps its speed.
    CarrierRig rig;
    g_ram[obj_yspeed] = 0x02;
    g_ram[obj_yspeed_sub] = 0x10;
    ASSERT_TRUE(rig.carrier());
    EXPECT_EQ(g_ram[player_state], 5);
    EXPECT_EQ(player_speed(), 0x0210);
}

TEST(PlayerCarrier, StopsTheRiseThirtyTwoPixelsUpAndReleasesOnlyItsOwnPlayer) {
    struct Case {
        uint8_t link_slot, player_y;
        bool stop;
    } cases[] = {{kCarrier, 0x41, false}, {kCarrier, 0x40, true}, {kCarrier, 0x90, true},
                 {kCarrier - 1, 0x40, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.player_y + c.link_slot * 1000);
        CarrierRig rig;
        g_ram[player_state] = 5;
        g_ram[player_link_slot] = c.link_slot;
        g_ram[player_link_dir] = 0;
        g_ram[obj_y] = c.player_y;
        g_ram[obj_yspeed] = 0x01;
        g_ram[obj_yspeed_sub] = 0x80;
        set(obj_work_a, 0x60);
        ASSERT_TRUE(rig.carrier());
        EXPECT_EQ(g_ram[player_state], 5);
        EXPECT_EQ(player_speed(), c.stop ? 0 : 0x0180);
        EXPECT_EQ(g_ram[player_link_dir], c.stop ? 1 : 0);
    }
    // Let go: the player is above the carrier, or 16 px away; only the holder releases.
    for (uint8_t link : {uint8_t{kCarrier}, uint8_t{kCarrier - 1}}) {
        for (int where = 0; where < 2; ++where) {
            CarrierRig rig;
            if (where == 0) rig.player(0x0081, 0x1F);
            else rig.player(0x0081 + 16, 0x60);
            g_ram[player_state] = 5;
            g_ram[player_link_slot] = link;
            g_ram[obj_yspeed] = 0x00;
            g_ram[obj_yspeed_sub] = 0x00;
            ASSERT_TRUE(rig.carrier());
            bool own = link == kCarrier;
            EXPECT_EQ(g_ram[player_state], own ? 0 : 5);
            EXPECT_EQ(player_speed(), own ? 0xFFAB : 0);
        }
    }
}

TEST(PlayerCarrier, CarriesTheRealPlayerUpThenAlongAndLetsGoWhenItDriftsAway) {
    CarrierRig rig;
    set(obj_x, 0x70);  // 16 px to the left: the first frame's step brings it within 15
    ASSERT_TRUE(rig.frame());
    ASSERT_EQ(g_ram[player_state], 5);
    EXPECT_EQ(at(obj_work_a), 0x60);
    EXPECT_EQ(player_speed(), 0x0055);
    // The held state rises with a growing speed until the carrier stops it 32 px up.
    int frames = 0;
    uint8_t last_y = g_ram[obj_y];
    while (player_speed() != 0 && frames < 60) {
        ASSERT_TRUE(rig.frame());
        ++frames;
        EXPECT_LE(g_ram[obj_y], last_y);
        last_y = g_ram[obj_y];
    }
    ASSERT_LT(frames, 60);
    EXPECT_LE(g_ram[obj_y], 0x40);
    EXPECT_GT(g_ram[obj_y], 0x30);
    EXPECT_EQ(g_ram[player_link_dir], 1);
    EXPECT_EQ(g_ram[player_state], 5);
    // Then it rides: 1 px a frame to the right, as fast as this carrier.
    uint16_t px = x_of(0), cx = x_of(kCarrier);
    uint8_t y = g_ram[obj_y];
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(rig.frame());
    EXPECT_EQ(x_of(0), px + 8);
    EXPECT_EQ(x_of(kCarrier), cx + 8);
    EXPECT_EQ(g_ram[obj_y], y);
    EXPECT_EQ(g_ram[player_state], 5);
    // A faster carrier drifts away and lets go once 16 px apart.
    set(obj_xspeed, 2);
    int ridden = 0;
    while (g_ram[player_state] == 5 && ridden < 40) {
        ASSERT_TRUE(rig.frame());
        ++ridden;
    }
    EXPECT_EQ(g_ram[player_state], 0);
    EXPECT_EQ(std::abs(x_of(kCarrier) - x_of(0)), 16);
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(SuctionField, DrawsAPlayerInFrontOfItOnePixelAFrame) {
    struct Case {
        uint8_t facing;  // obj_sprite_flags bit 6
        int dx, dy;      // player - field
        uint8_t dir;     // platform_dir wanted, 0 none
    } cases[] = {{0x00, -0x67, 0x1B, 1}, {0x00, -0x68, 0, 0}, {0x00, -1, 0x1C, 0},
                 {0x00, -1, -0x1B, 1},   {0x00, 0, 0, 0},     {0x00, 5, 0, 0},
                 {0x40, 0x67, 0, 2},     {0x40, 0, 0, 2},     {0x40, -1, 0, 0},
                 {0x40, 0x68, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.facing * 100000 + c.dx * 100 + c.dy);
        CarrierRig rig;
        rig.place(17, kFieldType, 0x0100, 0x60);
        g_ram[obj_sprite_flags + 17] = static_cast<uint8_t>(0x80 | c.facing);
        rig.player(static_cast<uint16_t>(0x0100 + c.dx), static_cast<uint8_t>(0x60 + c.dy));
        g_ram[platform_dir] = 0;
        g_ram[platform_speed] = 0x77;
        g_ram[platform_speed + 1] = 0x77;
        ASSERT_TRUE(rig.call(17, func_9D84_b14));
        EXPECT_EQ(g_ram[platform_dir], c.dir);
        if (c.dir) {
            EXPECT_EQ(g_ram[platform_speed], 0x00);
            EXPECT_EQ(g_ram[platform_speed + 1], 0x01);
        } else {
            EXPECT_EQ(g_ram[platform_speed + 1], 0x77);
        }
        EXPECT_EQ(g_cpu.X, 17);
    }
}

TEST(SuctionField, ThePlayerUpdateAppliesTheDriftOnTheNextFrame) {
    CarrierRig rig;
    g_ram[obj_flags + kCarrier] = 0;
    rig.place(17, kFieldType, 0x00C0, 0x60);
    g_ram[obj_sprite_flags + 17] = 0x80;  // facing left: draws from its left
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(g_ram[platform_dir], 1);
    uint16_t x = x_of(0);
    ASSERT_TRUE(rig.frame());
    EXPECT_EQ(x_of(0), x + 1) << "the update moved the player 1 px toward the field";
    EXPECT_EQ(g_ram[platform_dir], 1) << "and the field asked again after it";
}

}  // namespace

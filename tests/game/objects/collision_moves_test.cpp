// Movers with background collision, the push-outs and the priority after a probe, on a
// synthetic cartridge: probe sets in the fixed bank, the level in the stage's data bank
// (tests/game/objects/probe_level.h). The movers, gravity and platform tests they call are
// the real ones; no platform object is in use unless a test puts one there.
#include <gtest/gtest.h>

#include "game/objects/internal.h"
#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/objects/probe_level.h"

void func_EDCB();
void func_EDCF();
void func_EDE3();
void func_EDE5();
void func_EDF9();
void func_F700();

namespace {

using namespace probe_level;

// Row set 0 (floor): x-8 and x+8 at y+16; set 1 (ceiling): the same at y-16; set 2: one
// point at y+$11. Column set 0 (right wall): x+8 at y-8 and y+8; set 1 (left wall): x-8.
const Sets kMoveSets{{{1, 0x10, 0xF8, 16}, {1, 0xF0, 0xF8, 16}, {0, 0x11, 0x00}},
                     {{1, 0x08, 0xF8, 16}, {1, 0xF8, 0xF8, 16}}};

struct MoveRig : Rig {
    explicit MoveRig(const Level& level) : MoveRig(cart_with(level, kMoveSets, 3)) {}
    explicit MoveRig(const CartridgeBuilder& cart) : Rig(cart) {
        g_ram[stage] = 3;
        for (int s = 0; s < 32; ++s) g_ram[obj_flags + s] = 0;
        g_ram[gravity] = 0x40;
        g_ram[gravity_delay] = 0;
    }
    bool move(RoutineFn fn, uint8_t slot, uint8_t set) {
        g_cpu.X = slot;
        g_cpu.Y = set;
        g_cpu.C = 0;
        return jsr(0xC000, fn);
    }
};

void speed_x(int slot, uint8_t whole) {
    g_ram[obj_xspeed + slot] = whole;
    g_ram[obj_xspeed_sub + slot] = 0;
}
void speed_y(int slot, uint8_t whole, uint8_t sub = 0) {
    g_ram[obj_yspeed + slot] = whole;
    g_ram[obj_yspeed_sub + slot] = sub;
}

TEST(PushOut, PutsThePointOnTheMetatileEdge) {
    struct Case {
        const char* what;
        RoutineFn fn;
        uint8_t a, tmp, pos, screen;
        uint8_t want_pos, want_screen, want_tmp;
    };
    const Case cases[] = {
        // left: x -= tmp_12 AND $0F, the borrow into the screen; tmp_12 keeps the amount
        {"left", func_EDCB, 0, 0x35, 0x02, 1, 0xFD, 0, 0x05},
        {"left, amount in A", func_EDCF, 3, 0x99, 0x10, 2, 0x0D, 2, 0x03},
        // right: x += 16 - (tmp_12 AND $0F), the carry into the screen; tmp_12 kept
        {"right", func_EDE3, 0, 0x3A, 0xFC, 0, 0x02, 1, 0x3A},
        {"right, offset in A", func_EDE5, 0x4F, 0x33, 0x10, 0, 0x11, 0, 0x33},
        // up: y -= tmp_11 AND $0F; a borrow goes 16 lines more into the screen above
        {"up", func_EE13, 0, 0x57, 0x50, 0, 0x49, 0, 0x57},
        {"up past line 0", func_EE13, 0, 0x13, 0x02, 0, 0xEF, 0xFF, 0x13},
        // down: y += 16 - (tmp_11 AND $0F); $F0 or more goes on into the next screen
        {"down", func_EDF9, 0, 0x2F, 0x20, 0, 0x21, 0, 0x2F},
        {"down past line $EF", func_EDF9, 0, 0x70, 0xE8, 0, 0x08, 1, 0x70},
        // a y already out of range: the first add's carry is dropped, the screen stays
        {"down, carry dropped", func_EDF9, 0, 0x00, 0xF8, 0, 0x08, 0, 0x00},
    };
    for (const Case& c : cases) {
        MoveRig rig{Level{}};
        bool vertical = c.fn == func_EE13 || c.fn == func_EDF9;
        uint16_t pos = vertical ? obj_y : obj_x, scr = vertical ? obj_y_screen : obj_x_screen;
        uint16_t tmp = vertical ? tmp_11 : tmp_12;
        g_ram[pos + 6] = c.pos;
        g_ram[scr + 6] = c.screen;
        g_ram[tmp] = c.tmp;
        g_cpu.A = c.a;
        g_cpu.X = 6;
        g_cpu.Y = 0x21;
        ASSERT_TRUE(jsr(0xC000, c.fn)) << c.what;
        EXPECT_EQ(g_ram[pos + 6], c.want_pos) << c.what;
        EXPECT_EQ(g_ram[scr + 6], c.want_screen) << c.what;
        EXPECT_EQ(g_ram[tmp], c.want_tmp) << c.what;
        EXPECT_EQ(g_cpu.X, 6);
        EXPECT_EQ(g_cpu.Y, 0x21);
    }
}

TEST(CollisionMove, RightIntoAWallStopsOnItsLeftColumn) {
    Level level;
    level.at(0, 0x50, 0x80, 0x10);
    MoveRig rig(level);
    rig.place(3, 0, 0x4B, 0, 0x80);
    speed_x(3, 2);
    ASSERT_TRUE(rig.move(func_F580, 3, 0));
    // moved to $4D: the point x+8 = $55 is 5 pixels into the wall, pushed back 5
    EXPECT_EQ(g_ram[obj_x + 3], 0x48);
    EXPECT_EQ(g_cpu.C, 1);
    EXPECT_EQ(g_ram[tmp_12], 0x05);
    EXPECT_EQ(g_cpu.X, 3);
    // no wall: the move stands, carry clear
    rig.place(3, 0, 0x20, 0, 0x80);
    ASSERT_TRUE(rig.move(func_F580, 3, 0));
    EXPECT_EQ(g_ram[obj_x + 3], 0x22);
    EXPECT_EQ(g_cpu.C, 0);
}

TEST(CollisionMove, LeftIntoAWallStopsOnePixelRightOfIt) {
    Level level;
    level.at(0, 0x50, 0x80, 0x70);
    MoveRig rig(level);
    rig.place(3, 0, 0x64, 0, 0x80);
    speed_x(3, 2);
    ASSERT_TRUE(rig.move(func_F5C4, 3, 1));
    // moved to $62: the point x-8 = $5A is at offset 10, pushed 16 - 10 = 6 right
    EXPECT_EQ(g_ram[obj_x + 3], 0x68);
    EXPECT_EQ(g_cpu.C, 1);
}

TEST(CollisionMove, FacingBitFollowsTheMoverEvenWhenBlocked) {
    struct Case {
        const char* what;
        RoutineFn fn;
        uint8_t set, x, flags_in, flags_out;
    };
    const Case cases[] = {
        {"right, blocked", func_F580, 0, 0x4B, 0x81, 0xC1},
        {"right, free", func_F580, 0, 0x20, 0x81, 0xC1},
        {"right, facing kept", func_F588, 0, 0x4B, 0x81, 0x81},
        {"left, blocked", func_F5C4, 1, 0x64, 0xC1, 0x81},
        {"left, facing kept", func_F5CC, 1, 0x64, 0xC1, 0xC1},
    };
    for (const Case& c : cases) {
        Level level;
        level.at(0, 0x50, 0x80, 0x10);
        MoveRig rig(level);
        rig.place(4, 0, c.x, 0, 0x80);
        speed_x(4, 2);
        g_ram[obj_sprite_flags + 4] = c.flags_in;
        ASSERT_TRUE(rig.move(c.fn, 4, c.set)) << c.what;
        EXPECT_EQ(g_ram[obj_sprite_flags + 4], c.flags_out) << c.what;
    }
}

TEST(CollisionMove, DownLandsOnAFloorAndUpStopsUnderACeiling) {
    Level level;
    level.at(0, 0x80, 0x70, 0x30).at(0, 0x80, 0x80, 0x50);
    MoveRig rig(level);
    g_ram[invuln_timer] = 1;
    rig.place(5, 0, 0x88, 0, 0x5E);
    speed_y(5, 3);
    ASSERT_TRUE(rig.move(func_F606, 5, 0));
    // moved to $61: the point y+16 = $71 is one line into the floor
    EXPECT_EQ(g_ram[obj_y + 5], 0x60);
    EXPECT_EQ(g_cpu.C, 1);
    rig.place(5, 0, 0x88, 0, 0x95);
    ASSERT_TRUE(rig.move(func_F642, 5, 1));
    // moved to $92: the point y-16 = $82 is in the ceiling; pushed to line $90
    EXPECT_EQ(g_ram[obj_y + 5], 0xA0);
    EXPECT_EQ(g_cpu.C, 1);
    rig.place(5, 0, 0x88, 0, 0x40);
    ASSERT_TRUE(rig.move(func_F606, 5, 0));
    EXPECT_EQ(g_ram[obj_y + 5], 0x43);
    EXPECT_EQ(g_cpu.C, 0);
}

TEST(GravityStep, FallingOntoAFloorLandsInThePreviousScreen) {
    // Set 2's point is y + $11: at obj_y 2 it is line $13, 3 lines into the floor at $10.
    Level level;
    level.at(0, 0x80, 0x10, 0x10);
    MoveRig rig(level);
    rig.place(7, 0, 0x80, 0, 0x00);
    speed_y(7, 0xFE);  // falling 2 lines
    ASSERT_TRUE(rig.move(func_F67C, 7, 2));
    EXPECT_EQ(g_ram[obj_y + 7], 0xEF);  // 2 - 3 - $10
    EXPECT_EQ(g_ram[obj_y_screen + 7], 0xFF);
    EXPECT_EQ(g_cpu.C, 1);
    EXPECT_EQ(g_ram[obj_yspeed + 7], 0xFF);  // landing reset
    EXPECT_EQ(g_ram[obj_yspeed_sub + 7], 0xAB);
}

TEST(GravityStep, OnlyThePlayerLandsOnTypeForty) {
    for (uint8_t slot : {0, 9}) {
        Level level;
        level.at(0, 0x78, 0x70, 0x40).at(0, 0x88, 0x70, 0x40);
        MoveRig rig(level);
        rig.place(slot, 0, 0x80, 0, 0x61);
        speed_y(slot, 0xFF, 0x00);  // falling 1 line: the floor points at line $72
        ASSERT_TRUE(rig.move(func_F67C, slot, 0));
        if (slot == 0) {
            EXPECT_EQ(g_cpu.C, 1);
            EXPECT_EQ(g_ram[obj_y + slot], 0x60);  // the points back on line $70
            EXPECT_EQ(g_ram[obj_yspeed + slot], 0xFF);
            EXPECT_EQ(g_ram[obj_yspeed_sub + slot], 0xC0);
        } else {
            EXPECT_EQ(g_cpu.C, 0) << "falls through";
            EXPECT_EQ(g_ram[obj_y + slot], 0x62);
            EXPECT_NE(g_ram[obj_yspeed_sub + slot], 0xAB);
        }
    }
}

TEST(GravityStep, RisingIntoACeilingBumpsWithCarryClear) {
    Level level;
    level.at(0, 0x80, 0x80, 0x70);
    MoveRig rig(level);
    rig.place(8, 0, 0x80, 0, 0x93);
    speed_y(8, 0x02);  // rising 2 lines: the ceiling point y-16 = $81
    ASSERT_TRUE(rig.move(func_F67C, 8, 0));
    EXPECT_EQ(g_ram[obj_y + 8], 0xA0);  // pushed to one line below the ceiling metatile
    EXPECT_EQ(g_cpu.C, 0);
    EXPECT_EQ(g_ram[obj_yspeed + 8], 0xFF);
    EXPECT_EQ(g_ram[obj_yspeed_sub + 8], 0xAB);
}

TEST(GravityStep, ZeroSpeedRisesAndNeverLands) {
    // A solid floor under the object and nothing above: speed 0 takes the rising half,
    // probes the ceiling set (Y + 1) and returns carry clear.
    Level level;
    level.at(0, 0x78, 0x70, 0x10).at(0, 0x88, 0x70, 0x10);
    MoveRig rig(level);
    rig.place(9, 0, 0x80, 0, 0x60);
    speed_y(9, 0x00);
    ASSERT_TRUE(rig.move(func_F67C, 9, 0));
    EXPECT_EQ(g_cpu.C, 0);
    EXPECT_EQ(g_ram[obj_y + 9], 0x60);
    EXPECT_EQ(g_ram[probe_index], 4 + 1);  // set 1's record (offset 4), last point
    EXPECT_EQ(g_ram[tmp_10], 0);
}

// A solid platform in slot 20 at x $80, y $80 with half box 16 x 16 (contact box tables,
// index 1); the player (slot 0, on screen) at x $80 near it. No terrain anywhere.
CartridgeBuilder platform_cart() {
    CartridgeBuilder cart = cart_with(Level{}, kMoveSets, 3);
    cart.put(kFixedBank8k, 0xFB3C, {0x10});  // contact box height
    cart.put(kFixedBank8k, 0xFB5C, {0x10});  // contact box width
    return cart;
}

TEST(PlatformStep, PlayerAtAPlatformStopsWhateverTheProbeFound) {
    struct Case {
        const char* what;
        RoutineFn fn;
        uint8_t y, speed;
        uint8_t want_y, want_c;
    };
    const Case cases[] = {
        // falling 1 line to $73: 3 lines into the box, pushed up; carry set
        {"falling", func_F67C, 0x72, 0xFF, 0x70, 1},
        // rising 1 line to $8D: pushed down to $90; the rising half answers carry clear
        {"rising", func_F67C, 0x8E, 0x01, 0x90, 0},
        {"down", func_F606, 0x72, 0x01, 0x70, 1},
        {"up", func_F642, 0x8E, 0x01, 0x90, 1},
    };
    for (const Case& c : cases) {
        MoveRig rig(platform_cart());
        g_ram[obj_flags + 20] = 0x80;
        g_ram[obj_sprite_flags + 20] = 0x82;  // on screen, solid
        g_ram[obj_hit_attr + 20] = 0x01;
        g_ram[obj_type + 20] = 0x30;
        rig.place(20, 0, 0x80, 0, 0x80);
        g_ram[obj_sprite_flags] = 0x80;
        rig.place(0, 0, 0x80, 0, c.y);
        speed_y(0, c.speed);
        ASSERT_TRUE(rig.move(c.fn, 0, 0)) << c.what;
        EXPECT_EQ(g_ram[obj_y], c.want_y) << c.what;
        EXPECT_EQ(g_cpu.C, c.want_c) << c.what;
        EXPECT_EQ(g_ram[tmp_10], 0) << c.what << ": the background probe found nothing";
        EXPECT_EQ(g_ram[platform_slot], 20) << c.what;
        if (c.fn == func_F67C) {
            EXPECT_EQ(g_ram[obj_yspeed], 0xFF) << c.what << ": landing reset";
            EXPECT_EQ(g_ram[obj_yspeed_sub], 0xC0) << c.what;
        }
    }
}

TEST(PlatformStep, PlayerPushedOutSidewaysStopsWithCarrySet) {
    for (bool right : {true, false}) {
        MoveRig rig(platform_cart());
        g_ram[obj_flags + 20] = 0x80;
        g_ram[obj_sprite_flags + 20] = 0x82;
        g_ram[obj_hit_attr + 20] = 0x01;
        g_ram[obj_type + 20] = 0x30;
        rig.place(20, 0, 0x80, 0, 0x80);
        g_ram[obj_sprite_flags] = 0x80;
        // 4 pixels a frame towards the platform, ending 14 pixels from its centre
        rig.place(0, 0, right ? 0x6E : 0x92, 0, 0x80);
        speed_x(0, 4);
        ASSERT_TRUE(rig.move(right ? func_F580 : func_F5C4, 0, right ? 0 : 1));
        EXPECT_EQ(g_cpu.C, 1) << right;
        EXPECT_EQ(g_ram[tmp_10], 0) << right << ": the background probe found nothing";
        // pushed out of the 16-pixel half box by the 2-pixel overlap
        EXPECT_EQ(g_ram[obj_x], right ? 0x70 : 0x90) << right;
    }
}

TEST(Priority, BehindTheBackgroundOnlyInTypeSixty) {
    struct Case {
        uint8_t or_types, max, flags_in, flags_out;
    };
    const Case cases[] = {
        {0x60, 0x60, 0x80, 0xA0},  // $60 without a solid point: behind
        {0x40, 0x40, 0xA0, 0x80},  // anything else: in front again
        {0x00, 0x00, 0xA0, 0x80},
        {0x70, 0x60, 0x80, 0x80},  // a solid point leaves bit 5 as it was
        {0x70, 0x60, 0xA0, 0xA0},
    };
    for (const Case& c : cases) {
        MoveRig rig{Level{}};
        g_ram[tmp_10] = c.or_types;
        g_ram[probe_max_type] = c.max;
        g_ram[obj_sprite_flags + 2] = c.flags_in;
        g_cpu.X = 2;
        ASSERT_TRUE(jsr(0xC000, func_F700));
        EXPECT_EQ(g_ram[obj_sprite_flags + 2], c.flags_out) << int(c.or_types) << " " << int(c.max);
    }
}

}  // namespace

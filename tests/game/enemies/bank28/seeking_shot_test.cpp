// The turning shot that seeks enemies: the sideways flight and its search of slots 31-16,
// the turn up or down, the acceleration that stops only at a whole speed of exactly 6, and
// the vertical flight that frees the slot off screen.
#include <gtest/gtest.h>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

void func_87DD_b14();
void func_87FE_b14();
void func_884B_b14();

namespace {

constexpr uint8_t kType = 0x48;

struct SeekRig : behaviour_rig::Rig {
    SeekRig() : Rig(behaviour_rig::cart({{kType, 0x87DD}})) {
        player(0x0040, 0xC0);
        place(2, kType, 0x0180, 0x80);
        g_ram[obj_dir + 2] = 1;
        g_ram[obj_xspeed + 2] = 2;
        g_ram[obj_xspeed_sub + 2] = 0x40;
        g_ram[obj_anim + 2] = 0x97;
    }
    // An enemy in slot s at 16-bit x and y that takes weapon damage.
    void enemy(int s, uint16_t x, uint8_t y, uint8_t hit_attr = 0x40, uint8_t flags = 0x80) {
        g_ram[obj_flags + s] = flags;
        g_ram[obj_hit_attr + s] = hit_attr;
        g_ram[obj_x + s] = static_cast<uint8_t>(x);
        g_ram[obj_x_screen + s] = static_cast<uint8_t>(x >> 8);
        g_ram[obj_y + s] = y;
    }
};

TEST(SeekingShot, FliesSidewaysWithAnimation97) {
    struct Case {
        uint8_t dir, anim, frame;
        uint16_t want_x;
    };
    const Case cases[] = {{1, 0x97, 3, 0x0182}, {2, 0x50, 3, 0x017D}, {3, 0x50, 3, 0x0182}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.dir));
        SeekRig rig;
        g_ram[obj_dir + 2] = c.dir;
        g_ram[obj_anim + 2] = c.anim;
        g_ram[obj_anim_frame + 2] = c.frame;
        g_ram[obj_anim_timer + 2] = 5;
        ASSERT_TRUE(rig.call(2, func_87DD_b14));
        EXPECT_EQ(g_cpu.X, 2);
        EXPECT_EQ(g_ram[obj_anim + 2], 0x97);
        EXPECT_EQ(g_ram[obj_anim_frame + 2], c.frame);  // written straight in: no restart
        EXPECT_EQ(g_ram[obj_anim_timer + 2], 5);
        EXPECT_EQ(g_ram[obj_x_screen + 2] << 8 | g_ram[obj_x + 2], c.want_x);
        EXPECT_EQ(g_ram[obj_dir + 2], c.dir);
        EXPECT_EQ(g_ram[obj_flags + 2], 0x80);
    }
}

TEST(SeekingShot, SearchTurnsOnlyForAnEnemyTakingDamageWithin8Px) {
    struct Case {
        const char* what;
        int slot;
        uint16_t x;
        uint8_t hit_attr, flags;
        bool turns;
    };
    const Case cases[] = {
        {"7 px right", 20, 0x0187, 0x40, 0x80, true},
        {"8 px right", 20, 0x0188, 0x40, 0x80, false},
        {"7 px left", 20, 0x0179, 0x40, 0x80, true},
        {"8 px left", 20, 0x0178, 0x40, 0x80, false},
        {"level", 31, 0x0180, 0xC5, 0x80, true},
        {"no weapon damage", 20, 0x0181, 0xA0, 0x80, false},
        {"slot free", 20, 0x0181, 0x40, 0x00, false},
        {"slots 1-15 not searched", 15, 0x0181, 0x40, 0x80, false},
        {"260 px: low byte 4", 16, 0x0284, 0x40, 0x80, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SeekRig rig;
        rig.enemy(c.slot, c.x, 0x90, c.hit_attr, c.flags);
        ASSERT_TRUE(rig.call(2, func_87FE_b14));
        EXPECT_EQ(g_cpu.X, 2);
        EXPECT_EQ(g_ram[obj_dir + 2], c.turns ? 4 : 1);
        if (c.turns) {
            EXPECT_EQ(g_ram[obj_yspeed + 2], 2);
            EXPECT_EQ(g_ram[obj_yspeed_sub + 2], 0x40);
        } else {
            EXPECT_EQ(g_ram[obj_yspeed + 2], 0xFF);
            EXPECT_EQ(g_ram[obj_yspeed_sub + 2], 0xAB);
        }
    }
}

TEST(SeekingShot, HighestCandidateDecidesUpOrDown) {
    struct Case {
        uint8_t y18, y25;
        uint8_t want_dir;
    };
    // Slot 25 wins over 18: up when it is higher or level, down when lower.
    const Case cases[] = {{0x90, 0x70, 8}, {0x70, 0x90, 4}, {0x90, 0x80, 8}};
    for (const Case& c : cases) {
        SeekRig rig;
        rig.enemy(18, 0x0182, c.y18);
        rig.enemy(25, 0x017E, c.y25);
        ASSERT_TRUE(rig.call(2, func_87FE_b14));
        EXPECT_EQ(g_ram[obj_dir + 2], c.want_dir) << int(c.y25);
    }
}

TEST(SeekingShot, AcceleratesWhileTheWholeSpeedIsNotSix) {
    struct Case {
        uint8_t whole, sub, want_whole, want_sub;
    };
    const Case cases[] = {
        {0x05, 0xF0, 0x06, 0x10}, {0x06, 0x10, 0x06, 0x10}, {0x06, 0xF0, 0x06, 0xF0},
        {0x07, 0x00, 0x07, 0x20},  // above 6 it goes on accelerating
        {0xFF, 0xF0, 0x00, 0x10},  // until the whole byte wraps
    };
    for (const Case& c : cases) {
        SeekRig rig;
        g_ram[obj_dir + 2] = 8;
        g_ram[obj_y + 2] = 0x80;
        g_ram[obj_yspeed + 2] = c.whole;
        g_ram[obj_yspeed_sub + 2] = c.sub;
        ASSERT_TRUE(rig.call(2, func_884B_b14));
        EXPECT_EQ(g_ram[obj_yspeed + 2], c.want_whole) << int(c.whole) << ":" << int(c.sub);
        EXPECT_EQ(g_ram[obj_yspeed_sub + 2], c.want_sub);
    }
}

TEST(SeekingShot, VerticalFlightLeavesTheScreenAndFreesTheSlot) {
    struct Case {
        uint8_t dir, anim, y;
        bool freed;
        uint8_t want_y;
    };
    const Case cases[] = {
        {8, 0x9A, 0x80, false, 0x7A}, {0x0C, 0x9A, 0x80, false, 0x7A},  // bit 3 decides
        {4, 0x9B, 0x80, false, 0x86}, {8, 0x9A, 0x01, true, 0xEB},      // above the top
        {4, 0x9B, 0xEF, true, 0x05},                                    // below the bottom
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dir " << int(c.dir) << " y " << int(c.y));
        SeekRig rig;
        g_ram[obj_dir + 2] = c.dir;
        g_ram[obj_y + 2] = c.y;
        g_ram[obj_yspeed + 2] = 6;
        g_ram[obj_yspeed_sub + 2] = 0;
        g_ram[obj_xspeed + 2] = 0;
        g_ram[obj_anim + 2] = 0x97;
        ASSERT_TRUE(rig.call(2, func_87DD_b14));
        EXPECT_EQ(g_ram[obj_anim + 2], c.anim);
        EXPECT_EQ(g_ram[obj_y + 2], c.want_y);
        EXPECT_EQ(g_ram[obj_yspeed + 2], 6);  // no acceleration at 6
        EXPECT_EQ(g_ram[obj_flags + 2], c.freed ? 0x00 : 0x80);
        EXPECT_EQ(g_ram[obj_x + 2], 0x80);  // no sideways move in the vertical mode
    }
}

TEST(SeekingShot, ThroughTheEngineTurnsOnceAndNeverSearchesAgain) {
    SeekRig rig;
    rig.enemy(20, 0x01A0, 0x20);  // ahead and higher
    g_ram[obj_type + 20] = 0;     // no hit tests for the stand-in enemy
    int turned_at = -1;
    for (int f = 0; f < 30 && turned_at < 0; ++f) {
        ASSERT_TRUE(rig.pass());
        if (g_ram[obj_dir + 2] != 1) turned_at = f;
    }
    // $0180 + 2.25 per frame: the first frame that ends within 8 px of $01A0 ($0199...).
    ASSERT_EQ(turned_at, 11);
    EXPECT_EQ(g_ram[obj_dir + 2], 8);
    EXPECT_EQ(g_ram[obj_yspeed + 2], 2);
    EXPECT_EQ(g_ram[obj_yspeed_sub + 2], 0x40);
    const uint8_t x = g_ram[obj_x + 2];
    rig.enemy(21, 0x0100 | x, 0xA0);  // right beside, lower: no second turn
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(g_ram[obj_dir + 2], 8);
    EXPECT_EQ(g_ram[obj_x + 2], x);
    EXPECT_EQ(g_ram[obj_anim + 2], 0x9A);
    EXPECT_EQ(g_ram[obj_yspeed + 2] << 8 | g_ram[obj_yspeed_sub + 2], 0x0260);
    EXPECT_EQ(rig.misses(), 0u);
}

}  // namespace

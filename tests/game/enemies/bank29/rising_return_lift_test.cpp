// The rising return lift run through the object engine: the first trigger window, the rise
// from 1.0 to 3.0 px/frame up past line $3A, the return at 1.0 px/frame to the home line
// (pressing a player on top down with it) and the later trigger window at rest.
#include <gtest/gtest.h>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/objects/probe_level.h"
#include "tests/support/behaviour_rig.h"

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 29;
constexpr uint8_t kType = 0x4E;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

CartridgeBuilder lift_cart() {
    CartridgeBuilder c = behaviour_rig::cart({{kType, 0xB9E5}});
    c.put(probe_level::kFixedBank8k, 0xFB3B, {0x00, 0x10});  // contact box 1: 16 x 16
    c.put(probe_level::kFixedBank8k, 0xFB5B, {0x00, 0x10});
    return c;
}

struct LiftRig : Rig {
    LiftRig() : Rig(lift_cart()) {
        player(0x0010, 0x10);  // far away (the contact test reads x low bytes only)
        place(kSlot, kType, 0x0080, 0x80);
        set(obj_hit_attr, 0x01);
    }
};

TEST(RisingReturnLift, TheTriggerWindowsAtTheFirstWaitAndAtRest) {
    struct Case {
        const char* what;
        bool at_rest;
        uint16_t player_x;
        uint8_t player_y;
        bool rises;
    };
    const Case cases[] = {
        {"first wait: $14 lines, 9 px", false, 0x0089, 0x6C, true},
        {"first wait: $15 lines", false, 0x0080, 0x95, false},
        {"first wait: $0A px", false, 0x0076, 0x80, false},
        {"at rest: $15 lines, 8 px", true, 0x0078, 0x95, true},
        {"at rest: $16 lines", true, 0x0080, 0x6A, false},
        {"at rest: 9 px", true, 0x0089, 0x80, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LiftRig rig;
        if (c.at_rest) {
            set(obj_flags, 0x82);
            set(obj_work_a, 1);
            set(obj_work_d, 0x80);
            set(obj_yspeed, 0x01);  // as the return leaves it
            set(obj_yspeed_sub, 0x00);
        }
        rig.player(c.player_x, c.player_y);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_work_d), 0x80);
        if (!c.rises) {
            EXPECT_EQ(at(obj_flags), c.at_rest ? 0x82 : 0x80);
            EXPECT_EQ(at(obj_y), 0x80);
            continue;
        }
        EXPECT_EQ(at(obj_flags), 0x81);
        EXPECT_EQ(at(obj_work_a), 0);
        if (c.at_rest) {
            EXPECT_EQ(at(obj_y), 0x80);  // rises from the next frame
            ASSERT_TRUE(rig.pass());
        }
        EXPECT_EQ(at(obj_y), 0x7F);  // the first rising frame moves 1.0 up
        EXPECT_EQ(at(obj_yspeed), 0x01);
        EXPECT_EQ(at(obj_yspeed_sub), 0x10);
    }
}

TEST(RisingReturnLift, RisesAcceleratingPastLine3AAndReturnsHome) {
    LiftRig rig;
    set(obj_y, 0xC0);
    rig.player(0x0080, 0xB0);
    ASSERT_TRUE(rig.pass());
    ASSERT_EQ(at(obj_flags), 0x81);
    rig.player(0x0010, 0x10);
    int frames = 1;
    uint8_t last_y = 0xC0;
    while (at(obj_work_a) == 0 && frames < 200) {
        last_y = at(obj_y);
        if (frames == 32) {
            EXPECT_EQ(at(obj_yspeed), 0x03);  // 32 steps of 1/16: 3.0 and held there
            EXPECT_EQ(at(obj_yspeed_sub), 0x00);
        }
        ASSERT_TRUE(rig.pass());
        ++frames;
    }
    EXPECT_GE(last_y, 0x3A);
    EXPECT_LT(at(obj_y), 0x3A);  // the first frame below the line ends the rise
    EXPECT_EQ(at(obj_yspeed), 0x01);
    EXPECT_EQ(at(obj_yspeed_sub), 0x00);
    EXPECT_EQ(at(obj_flags), 0x81);
    uint8_t top = at(obj_y);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_y), top + 1);  // the return at 1.0 px/frame
    int back = 1;
    while (at(obj_flags) == 0x81 && back < 300) {
        ASSERT_TRUE(rig.pass());
        ++back;
    }
    EXPECT_EQ(back, 0xC0 - top);
    EXPECT_EQ(at(obj_flags), 0x82);
    EXPECT_EQ(at(obj_y), 0xC0);  // stops exactly at home
    EXPECT_EQ(at(obj_y_screen), 0);
    ASSERT_TRUE(rig.frames(3));
    EXPECT_EQ(at(obj_y), 0xC0);  // rests
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(RisingReturnLift, TheReturnPressesAPlayerOnTopDown) {
    LiftRig rig;
    set(obj_flags, 0x81);
    set(obj_work_a, 1);
    set(obj_work_d, 0x80);
    set(obj_y, 0x60);
    set(obj_yspeed, 1);
    set(obj_yspeed_sub, 0);
    rig.player(0x0080, 0x51);  // on top, 15 lines above the raised platform
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(g_ram[obj_y], 0x53);
    EXPECT_EQ(at(obj_y), 0x61);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(g_ram[obj_y], 0x55);
    EXPECT_EQ(at(obj_y), 0x62);
}

}  // namespace

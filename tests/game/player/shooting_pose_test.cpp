// The shooting pose: raising and lowering the player's animation id by one (two with weapon
// 10), the entries past the push of A, and the per-frame count-down that ends the pose.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/player/internal.h"
#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/harness.h"

void func_D371();
void func_D380();
void func_D383();
void func_D385();

namespace {

constexpr uint8_t kStackTop = 0xBF;

// A caller that pushes A and jumps into the entry, as the code that enters past the push does.
RoutineFn g_entry_under_test = nullptr;
void push_a_then_jump() {
    pha();
    return jmp(g_entry_under_test);
}

TEST(ShootingPose, RaiseAndLowerStepByWeapon) {
    struct Case {
        uint8_t weapon_id;
        int step;
        bool carry;
    };
    const Case cases[] = {{0, 1, false}, {9, 1, false}, {10, 2, true}, {11, 1, true}, {0xFF, 1, true}};
    for (const Case& c : cases) {
        for (bool raise : {true, false}) {
            SCOPED_TRACE(testing::Message() << "weapon " << int(c.weapon_id) << (raise ? " raise" : " lower"));
            Machine m;
            m.set_ram(weapon, {c.weapon_id});
            m.set_ram(obj_anim, {0x20, 0x33});
            g_cpu.S = kStackTop;
            g_cpu.A = 0x5A;
            g_cpu.X = 0x07;
            g_cpu.Y = 0x09;
            g_cpu.C = !c.carry;
            ASSERT_TRUE(jsr(0xC000, raise ? func_D370 : func_D37F));
            EXPECT_EQ(m.ram(obj_anim), static_cast<uint8_t>(0x20 + (raise ? c.step : -c.step)));
            EXPECT_EQ(m.ram(obj_anim + 1), 0x33);  // always slot 0, whatever X holds
            EXPECT_EQ(g_cpu.A, 0x5A);
            EXPECT_EQ(g_cpu.X, 0x07);
            EXPECT_EQ(g_cpu.Y, 0x09);
            EXPECT_EQ(g_cpu.C, c.carry);
        }
    }
}

// The entries past the PHA pull a byte their caller pushed, which comes back in A.
TEST(ShootingPose, EntriesPastThePushPullTheCallersByte) {
    struct Case {
        const char* what;
        RoutineFn fn;
        uint8_t a, weapon_id;
        int delta;
    };
    const Case cases[] = {
        {"$D371 raise", func_D371, 0x00, 10, +2},
        {"$D380 lower", func_D380, 0x00, 4, -1},
        {"$D383 weapon test", func_D383, 0x0A, 4, 0},    // no first decrement; weapon 4: none
        {"$D383 weapon 10", func_D383, 0x00, 10, -1},
        {"$D385 caller's A of 10", func_D385, 0x0A, 4, -1},
        {"$D385 caller's A of 3", func_D385, 0x03, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Machine m;
        m.set_ram(weapon, {c.weapon_id});
        m.set_ram(obj_anim, {0x40});
        g_cpu.S = kStackTop;
        g_cpu.A = c.a;
        g_entry_under_test = c.fn;
        ASSERT_TRUE(jsr(0xC000, push_a_then_jump));  // balanced: the entry pulled the push
        EXPECT_EQ(g_cpu.S, kStackTop);
        EXPECT_EQ(g_cpu.A, c.a);
        EXPECT_EQ(m.ram(obj_anim), static_cast<uint8_t>(0x40 + c.delta));
        // entered by a JSR instead, the pull takes the low byte of the return address
        g_cpu.A = c.a;
        EXPECT_FALSE(jsr(0xC000, c.fn));
        EXPECT_EQ(g_cpu.A, 0x02);
        EXPECT_EQ(g_cpu.S, static_cast<uint8_t>(kStackTop + 1));
    }
}

TEST(ShootingPose, CountDownLowersThePoseOnTheSixteenthFrame) {
    Machine m;
    m.set_ram(weapon, {0});
    m.set_ram(obj_anim, {0x02});  // standing (1) raised
    m.set_ram(obj_anim_frame, {0x03});
    m.set_ram(obj_anim_timer, {0x84});
    m.set_ram(shoot_timer, {16});
    g_cpu.S = kStackTop;
    for (int call = 1; call <= 16; ++call) {
        g_cpu.X = 0x0C;
        ASSERT_TRUE(jsr(0xC000, func_D355));
        EXPECT_EQ(g_cpu.X, 0x0C);
        EXPECT_EQ(m.ram(shoot_timer), 16 - call);
        if (call < 16) {
            EXPECT_EQ(m.ram(obj_anim), 0x02) << call;
            EXPECT_EQ(m.ram(obj_anim_frame), 0x03) << call;
        }
    }
    EXPECT_EQ(m.ram(obj_anim), 0x01);
    EXPECT_EQ(m.ram(obj_anim_frame), 0x00);
    EXPECT_EQ(m.ram(obj_anim_timer), 0x00);  // restarted, blink bit cleared with it
    // no pose running: nothing changes
    ASSERT_TRUE(jsr(0xC000, func_D355));
    EXPECT_EQ(m.ram(shoot_timer), 0x00);
    EXPECT_EQ(m.ram(obj_anim), 0x01);
}

TEST(ShootingPose, EndOfPoseKeepsTheWalkPhase) {
    struct Case {
        uint8_t weapon_id, anim;
        uint8_t want_anim;
        bool restarted;
    };
    const Case cases[] = {
        {0, 0x05, 0x04, false},   // walking: frame and timer keep running
        {10, 0x06, 0x04, false},  // weapon 10's double step back to the walk
        {10, 0x05, 0x03, true},   // not the walk after the double step
        {0, 0x08, 0x07, true},    // in the air
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "weapon " << int(c.weapon_id) << " anim " << int(c.anim));
        Machine m;
        m.set_ram(weapon, {c.weapon_id});
        m.set_ram(obj_anim, {c.anim});
        m.set_ram(obj_anim_frame, {0x02});
        m.set_ram(obj_anim_timer, {0x83});
        m.set_ram(shoot_timer, {1});
        g_cpu.S = kStackTop;
        ASSERT_TRUE(jsr(0xC000, func_D355));
        EXPECT_EQ(m.ram(obj_anim), c.want_anim);
        EXPECT_EQ(m.ram(obj_anim_frame), c.restarted ? 0x00 : 0x02);
        EXPECT_EQ(m.ram(obj_anim_timer), c.restarted ? 0x00 : 0x83);
    }
}

}  // namespace

// The leaping shooter of bank 5 on a floor at row $90: the wait for frame 2 before it acts,
// standing bursts of 1-3 shots drawn with a clear carry, the leap aimed at the player's x
// and line $50 (the player's y restored), the rise with the sideways move, the straight
// fall and the landing back to standing, airborne bursts of four shots placed 16 px ahead
// (across a screen page), the range that starts a burst, and a shot skipped for want of a
// slot while the burst goes on.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/enemies/probe_set_terrain.h"
#include "tests/support/behaviour_rig.h"

void func_A1DD_b2();
void func_A252_b2();

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 20;
constexpr uint8_t kShooter = 0xB0, kGroundShot = 0xB1, kAirShot = 0xB3;
constexpr uint8_t kStand = 0x80;  // standing on the floor at row $90

// Shooter tables by the state (0 standing, 1 in the air).
constexpr uint8_t kYSub[2] = {0x00, 0x80}, kY[2] = {0x02, 0x00};
constexpr uint8_t kXSub[2] = {0x00, 0x40}, kX[2] = {0x03, 0x01};
constexpr uint8_t kGap[2] = {0x04, 0x02};
constexpr uint8_t kType[2] = {kGroundShot, kAirShot};
constexpr uint8_t kAnim[2] = {0x20, 0x21};
constexpr uint8_t kRange[2] = {0x30, 0x60};

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

// A floor on row $90 of screens 0 and 1; row set $1F is a ceiling, column set $21 a left
// wall. The shooter runs through entry slot 0 ($A000), its shots the RTS at $A1DC.
CartridgeBuilder cart() {
    probe_level::Level l;
    for (int s = 0; s < 2; ++s)
        for (int x = 0; x < 0x100; x += 16) l.at(s, x, 0x90, 0x10);
    CartridgeBuilder c = probe_set_terrain::cart(
        l, {{0x1F}, {0x21}, {}}, {{kShooter, 0xA000}, {kGroundShot, 0xA1DC}, {kAirShot, 0xA1DC}});
    auto put2 = [&c](uint16_t a, const uint8_t* v) { c.put(5, a, std::vector<uint8_t>(v, v + 2)); };
    put2(0xA34C, kYSub);
    put2(0xA34E, kY);
    put2(0xA350, kXSub);
    put2(0xA352, kX);
    put2(0xA354, kGap);
    put2(0xA356, kType);
    put2(0xA358, kAnim);
    put2(0xA35A, kRange);
    c.put(5, 0xA35C, {0x10, 0x00, 0xF0, 0xFF});  // +16 facing right, -16 facing left
    return c;
}

struct ShooterRig : Rig {
    ShooterRig(uint16_t x, uint8_t y, uint16_t player_x, uint8_t player_y) : Rig(cart()) {
        probe_set_terrain::select();
        m.map_prg(28, 5);
        g_ram[prg_r7] = 5;
        player(player_x, player_y);
        place(kSlot, kShooter, x, y);
        set(obj_anim, 0x01);
        set(obj_anim_timer, 0x03);
    }
    std::vector<int> shots(uint8_t type) const {
        std::vector<int> slots;
        for (int s = 31; s >= 16; --s)
            if ((at(obj_flags, s) & 0x80) && at(obj_type, s) == type) slots.push_back(s);
        return slots;
    }
};

TEST(B05LeapingShooter, StandingItWaitsForFrame2OfAnotherAnimation) {
    struct Case {
        uint8_t anim, frame;
        bool acts;
        uint8_t anim_after;
    } cases[] = {{0x02, 0x00, false, 0x02}, {0x02, 0x01, false, 0x02}, {0x02, 0x02, true, 0x01},
                 {0x07, 0x02, true, 0x01}, {0x01, 0x00, true, 0x01}, {0x01, 0x03, true, 0x01}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "animation " << int(c.anim) << " frame " << int(c.frame));
        ShooterRig rig(0x0040, kStand, 0x00C0, kStand);
        set(obj_anim, c.anim);
        set(obj_anim_frame, c.frame);
        set(obj_dir, 0x02);  // facing away from the player
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_anim), c.anim_after);
        EXPECT_EQ(at(obj_dir), c.acts ? 0x01 : 0x02) << "the shooting subroutine faces the player";
        EXPECT_EQ(at(obj_work_c), c.acts ? 2 + (g_ram[rng_state + 2] % 3) : 0);
        if (c.acts && c.anim != 0x01) {
            EXPECT_EQ(at(obj_anim_frame), 0x00);  // the new animation from its start
            EXPECT_EQ(at(obj_anim_timer), 0x00);
        }
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(B05LeapingShooter, AStandingBurstFiresOneToThreeShotsThenLeapsAtThePlayer) {
    struct Case {
        uint8_t e6, e7;
        int shots;
    } cases[] = {{0x10, 0x20, 1}, {0x10, 0x21, 2}, {0xFF, 0x03, 3}, {0x80, 0x81, 2}};
    for (const Case& c : cases) {
        const uint8_t sum = static_cast<uint8_t>(c.e6 + c.e7);
        SCOPED_TRACE(testing::Message() << "random sum " << int(sum));
        ShooterRig rig(0x0040, kStand, 0x00C0, kStand - 0x10);
        g_ram[rng_state + 2] = c.e6;
        g_ram[rng_state + 3] = c.e7;
        std::vector<int> fired;
        int leap = 0;
        size_t before = 0;
        for (int f = 1; f <= 40 && !leap; ++f) {
            ASSERT_TRUE(rig.pass()) << "frame " << f;
            if (f == 1) {
                EXPECT_EQ(g_ram[rng_state + 2], sum);  // the sum with a clear carry
                EXPECT_EQ(at(obj_work_c), 2 + sum % 3);
            }
            size_t n = rig.shots(kGroundShot).size();
            if (n > before) fired.push_back(f);
            before = n;
            if (at(obj_flags) == 0x81) leap = f;
        }
        std::vector<int> want;
        for (int i = 0; i < c.shots; ++i) want.push_back(2 + i * (kGap[0] + 1));
        EXPECT_EQ(fired, want);
        EXPECT_EQ(leap, 2 + c.shots * (kGap[0] + 1));
        // The leap: animation $1C, the direction kept, the player's y back as it was.
        EXPECT_EQ(at(obj_anim), 0x1C);
        EXPECT_EQ(at(obj_work_d), 0x01);
        EXPECT_EQ(g_ram[obj_y], kStand - 0x10);
        EXPECT_EQ(at(obj_x), 0x40) << "no move in the frame the leap starts";
        // Speeds as the aim at the player's x on line $50 at 1 + $60/256 px per frame gives.
        const uint8_t xs = at(obj_xspeed), xss = at(obj_xspeed_sub);
        const uint8_t ys = at(obj_yspeed), yss = at(obj_yspeed_sub);
        g_ram[obj_y] = 0x50;
        g_ram[tmp_02] = 0x60;
        g_ram[tmp_03] = 0x01;
        g_cpu.X = kSlot;
        ASSERT_TRUE(jsr(0xC000, func_FC63));
        EXPECT_EQ(xs, at(obj_xspeed));
        EXPECT_EQ(xss, at(obj_xspeed_sub));
        EXPECT_EQ(ys, at(obj_yspeed));
        EXPECT_EQ(yss, at(obj_yspeed_sub));
        EXPECT_EQ(xs, 0x01);
        EXPECT_EQ(xss, 0x60) << "x is the major axis";
        // The first shot: the state-0 kind at the shooter's place and facing.
        const int s = 31;
        EXPECT_EQ(at(obj_flags, s), 0x80);
        EXPECT_EQ(at(obj_type, s), kGroundShot);
        EXPECT_EQ(at(obj_anim, s), kAnim[0]);
        EXPECT_EQ(at(obj_hit_attr, s), 0x80);
        EXPECT_EQ(at(obj_yspeed_sub, s), kYSub[0]);
        EXPECT_EQ(at(obj_yspeed, s), kY[0]);
        EXPECT_EQ(at(obj_xspeed_sub, s), kXSub[0]);
        EXPECT_EQ(at(obj_xspeed, s), kX[0]);
        EXPECT_EQ(at(obj_x, s), 0x40);
        EXPECT_EQ(at(obj_x_screen, s), 0x00);
        EXPECT_EQ(at(obj_y, s), kStand);
        EXPECT_EQ(at(obj_dir, s), 0x01);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(B05LeapingShooter, TheLeapRisesPastLine50ThenFallsStraightDownAndLandsStanding) {
    struct Case {
        uint8_t dir, frame;
        int dx;
        uint8_t anim;
    } cases[] = {{0x01, 0x00, 1, 0x01}, {0x01, 0x01, 1, 0x02}, {0x02, 0x00, -1, 0x01}, {0x02, 0x03, -1, 0x02}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "obj_dir " << int(c.dir) << " frame " << int(c.frame));
        // The player far below the line (no airborne burst) and on the side away from the
        // leap: the subroutine faces it, and the sideways move keeps that facing bit.
        ShooterRig rig(0x0080, kStand, c.dir == 1 ? 0x0000 : 0x0100, 0xF0);
        set(obj_flags, 0x81);
        set(obj_dir, c.dir);
        set(obj_work_d, c.dir);
        set(obj_yspeed, 0x02);
        set(obj_yspeed_sub, 0x00);
        set(obj_xspeed, 0x01);
        set(obj_xspeed_sub, 0x00);
        set(obj_anim, 0x1C);
        set(obj_anim_frame, c.frame);
        set(obj_sprite_flags, 0x80);
        int rise = 0, fall = 0;
        uint8_t top = kStand;
        for (int f = 0; f < 200 && at(obj_flags) == 0x81; ++f) {
            const uint8_t x0 = at(obj_x), d0 = at(obj_work_d);
            ASSERT_TRUE(rig.pass());
            if (d0 & 0xF0) {
                ++fall;
                EXPECT_EQ(at(obj_x), x0) << "straight down";
            } else if (at(obj_work_d) & 0x10) {
                ++fall;  // the top: the fall begins in the same frame
                EXPECT_EQ(at(obj_yspeed), 0x01);
                EXPECT_EQ(at(obj_yspeed_sub), 0x00);
            } else {
                ++rise;
                EXPECT_EQ(at(obj_x), static_cast<uint8_t>(x0 + c.dx));
            }
            if (at(obj_y) < top) top = at(obj_y);
        }
        EXPECT_EQ(rise, 25);  // y $80 down to $50 in steps of 2, each frame that starts at $50 or more
        EXPECT_EQ(top, 0x4E);
        EXPECT_EQ(fall, 0x80 - 0x4E);
        EXPECT_EQ(at(obj_x), static_cast<uint8_t>(0x80 + 25 * c.dx));
        EXPECT_EQ(at(obj_sprite_flags) & 0x40, c.dir == 1 ? 0x00 : 0x40);
        EXPECT_EQ(at(obj_flags), 0x80);
        EXPECT_EQ(at(obj_y), kStand);
        EXPECT_EQ(at(obj_work_c), 0x00);
        EXPECT_EQ(at(obj_work_d), 0x00);
        EXPECT_EQ(at(obj_anim), c.anim);
        EXPECT_EQ(at(obj_anim_frame), 0x01);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(B05LeapingShooter, AirborneBurstsAreFourShotsPlacedSixteenPixelsAhead) {
    struct Case {
        uint16_t x, player_x;
        uint16_t shot_x;
        uint8_t dir;
    } cases[] = {{0x00F8, 0x01F0, 0x0108, 0x01}, {0x0108, 0x0010, 0x00F8, 0x02}, {0x0040, 0x00A0, 0x0050, 0x01}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x $" << std::hex << c.x);
        ShooterRig rig(c.x, 0x40, c.player_x, 0x90);
        set(obj_flags, 0x81);
        set(obj_anim, 0x1C);
        std::vector<int> fired;
        size_t before = 0;
        for (int call = 1; call <= 15; ++call) {
            ASSERT_TRUE(rig.call(kSlot, func_A252_b2));
            EXPECT_EQ(g_cpu.X, kSlot);
            if (call == 1) {
                EXPECT_EQ(at(obj_work_c), 5);
            }
            size_t n = rig.shots(kAirShot).size();
            if (n > before) fired.push_back(call);
            before = n;
        }
        EXPECT_EQ(fired, (std::vector<int>{2, 5, 8, 11}));
        EXPECT_EQ(at(obj_flags), 0x81) << "the burst's end leaves it airborne";
        EXPECT_EQ(at(obj_anim), 0x1C);
        EXPECT_EQ(at(obj_work_c), 5) << "call 15 starts the next burst";
        for (int s : rig.shots(kAirShot)) {
            EXPECT_EQ(at(obj_anim, s), kAnim[1]);
            EXPECT_EQ(at(obj_yspeed_sub, s), kYSub[1]);
            EXPECT_EQ(at(obj_yspeed, s), kY[1]);
            EXPECT_EQ(at(obj_xspeed_sub, s), kXSub[1]);
            EXPECT_EQ(at(obj_xspeed, s), kX[1]);
            EXPECT_EQ(at(obj_x, s), static_cast<uint8_t>(c.shot_x));
            EXPECT_EQ(at(obj_x_screen, s), c.shot_x >> 8);
            EXPECT_EQ(at(obj_y, s), 0x40);
            EXPECT_EQ(at(obj_dir, s), c.dir);
        }
    }
}

TEST(B05LeapingShooter, ABurstStartsOnlyWhileThePlayerIsWithinTheStatesRange) {
    struct Case {
        uint8_t flags, player_y;
        uint8_t count;  // obj_work_c after the call
    } cases[] = {
        {0x80, 0x80 + 0x2F, 2}, {0x80, 0x80 + 0x30, 0}, {0x80, 0x80 - 0x2F, 2}, {0x80, 0x80 - 0x30, 0},
        {0x81, 0x80 + 0x5F, 5}, {0x81, 0x80 + 0x60, 0}, {0x81, 0x80 - 0x5F, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << int(c.flags) << " player y " << int(c.player_y));
        ShooterRig rig(0x0040, 0x80, 0x00C0, c.player_y);
        set(obj_flags, c.flags);
        g_ram[rng_state + 2] = 0x00;
        g_ram[rng_state + 3] = 0x03;  // sum 3: count 2
        ASSERT_TRUE(rig.call(kSlot, func_A252_b2));
        EXPECT_EQ(at(obj_work_c), c.count);
        EXPECT_EQ(at(obj_anim_timer), 0x00) << "frame 0 is held";
        EXPECT_EQ(rig.shots(kType[c.flags & 1]).size(), 0u) << "no shot in the frame a burst starts";
    }
}

TEST(B05LeapingShooter, WithNoFreeSlotTheShotIsSkippedButTheBurstGoesOn) {
    ShooterRig rig(0x0040, kStand, 0x00C0, kStand);
    for (int s = 16; s < 32; ++s)
        if (s != kSlot) rig.place(s, 0xB8, 0x0010, 0x10);
    set(obj_work_c, 0x03);
    ASSERT_TRUE(rig.call(kSlot, func_A252_b2));
    EXPECT_EQ(g_cpu.X, kSlot);
    EXPECT_EQ(at(obj_work_c), 0x02);
    EXPECT_EQ(at(obj_work_b), kGap[0]);
    EXPECT_EQ(at(obj_anim_frame), 0x01);
    EXPECT_TRUE(rig.shots(kGroundShot).empty());
    // The gap counts down before anything else.
    for (int i = kGap[0]; i > 0; --i) {
        ASSERT_TRUE(rig.call(kSlot, func_A252_b2));
        EXPECT_EQ(at(obj_work_b), i - 1);
        EXPECT_EQ(at(obj_work_c), 0x02);
    }
}

}  // namespace

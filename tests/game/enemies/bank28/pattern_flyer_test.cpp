// The pattern flyer of bank 28 run through the object engine: the 14-step course of
// 5-frame velocity steps from flight_course_list and velocity_pair_table (negative x speeds
// taken as magnitudes along obj_dir), type $0A's break-off on a shot (the shot removed,
// animation $48 run through, then the dash as $49) and the other types' aimed break-off on
// the player's distance. The test plays the renderer by writing the animation fields.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 23;
constexpr uint8_t kShotType = 0x0A;
constexpr uint8_t kNearType = 0x21;
constexpr uint8_t kPlayerShot = 0x01;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;
uint16_t x16() { return static_cast<uint16_t>(at(obj_x_screen) << 8 | at(obj_x)); }

// Velocity entries (y, x) as signed 8.8: 0 = (+1.00, +0.50), 1 = (-1.00, +1.00),
// 2 = (0, -1.50), 3 = (+0.25, 0), 4 = (-0.50, -0.25), 5 = (+2.00, +3.00).
const int16_t kVy[6] = {0x0100, -0x0100, 0x0000, 0x0040, -0x0080, 0x0200};
const int16_t kVx[6] = {0x0080, 0x0100, -0x0180, 0x0000, -0x0040, 0x0300};
const uint8_t kCourse[14] = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 4, 5};

CartridgeBuilder cart() {
    CartridgeBuilder c = behaviour_rig::cart(
        {{kShotType, 0x8E14}, {kNearType, 0x8E14}, {kPlayerShot, 0x8ED2}});
    std::vector<uint8_t> course(kCourse, kCourse + 14);
    c.put(28, 0x8F3C, course);
    std::vector<uint8_t> pairs(0x40, 0x00);
    for (int e = 0; e < 6; ++e) {
        pairs[2 * e] = static_cast<uint8_t>(kVy[e]);
        pairs[2 * e + 1] = static_cast<uint8_t>(kVy[e] >> 8);
        pairs[0x20 + 2 * e] = static_cast<uint8_t>(kVx[e]);
        pairs[0x20 + 2 * e + 1] = static_cast<uint8_t>(kVx[e] >> 8);
    }
    c.put(28, 0x8F4A, pairs);
    // the player's shot box 3: 16 px either way
    c.put(31, 0xFC06, {0x10});
    c.put(31, 0xFC26, {0x10});
    return c;
}

struct FlyerRig : Rig {
    FlyerRig(uint8_t type, uint16_t player_x, uint8_t dir) : Rig(cart()) {
        player(player_x, 0x80);
        place(kSlot, type, 0x0100, 0x80);
        set(obj_dir, dir);
        set(obj_hit_attr, 0x03);
    }
    // A player's shot in slot 1 on the flyer.
    void shot_on_flyer() {
        set(obj_flags, 0x80, 1);
        set(obj_type, kPlayerShot, 1);
        set(obj_sprite_flags, 0x80, 1);
        set(obj_anim, 0x01, 1);
        set(obj_x, at(obj_x), 1);
        set(obj_x_screen, at(obj_x_screen), 1);
        set(obj_y, at(obj_y), 1);
    }
};

void fly_course(uint8_t dir) {
    SCOPED_TRACE(testing::Message() << "dir " << int(dir));
    FlyerRig rig(kNearType, dir == 1 ? 0x0080 : 0x0180, dir);  // always $80-$FA px away
    int32_t y = 0x8000;    // y:y_sub
    int32_t x = 0x10000;   // x_screen:x:x_sub
    const int sign = (dir & 2) ? -1 : 1;
    for (int lap = 0; lap < 2; ++lap) {
        for (int step = 0; step < 14; ++step) {
            const int e = kCourse[step];
            const int mag = kVx[e] < 0 ? -kVx[e] : kVx[e];
            for (int f = 0; f < 5; ++f) {
                ASSERT_TRUE(rig.pass());
                y = (y + kVy[e]) & 0xFFFF;
                x += sign * mag;
                if (f == 0) {
                    EXPECT_EQ(at(obj_yspeed) << 8 | at(obj_yspeed_sub), kVy[e] & 0xFFFF) << step;
                    EXPECT_EQ(at(obj_xspeed) << 8 | at(obj_xspeed_sub), mag) << step;
                    EXPECT_EQ(at(obj_work_b), (step + 1) % 14) << step;
                }
                ASSERT_EQ(at(obj_work_a), 4 - f);
                ASSERT_EQ(at(obj_y) << 8 | at(obj_y_sub), y) << "step " << step << " frame " << f;
                ASSERT_EQ(x16() << 8 | at(obj_x_sub), x) << "step " << step << " frame " << f;
                ASSERT_EQ(at(obj_y_screen), 0);
            }
        }
    }
    EXPECT_EQ(at(obj_flags), 0x81);
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(PatternFlyer, FliesItsCourseOfFiveFrameStepsAndRepeatsIt) {
    fly_course(1);
    fly_course(2);  // bit 1: every step mirrored, negative entries too
}

TEST(PatternFlyer, TheSetUpFramesFacingFollowsObjDir) {
    FlyerRig rig(kNearType, 0x0080, 2);
    set(obj_sprite_flags, 0xC0);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_sprite_flags) & 0x40, 0);
}

TEST(PatternFlyer, TheYAddWrapsWithinItsScreen) {
    FlyerRig rig(kNearType, 0x0080, 1);
    set(obj_y, 0xFE);
    ASSERT_TRUE(rig.frames(3));
    EXPECT_EQ(at(obj_y), 0x01);
    EXPECT_EQ(at(obj_y_screen), 0);
}

TEST(PatternFlyer, TypeTenBreaksOffOnAShotRunsAnimation48ThroughThenDashes) {
    FlyerRig rig(kShotType, 0x0108, 1);  // the player's distance never matters to type $0A
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_flags), 0x81);
    rig.shot_on_flyer();
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_flags, 1), 0x00);  // the shot removed
    EXPECT_EQ(at(obj_flags), 0x82);
    EXPECT_EQ(at(obj_hp), 1);           // and it did no damage
    EXPECT_EQ(at(obj_xspeed), 0x02);
    EXPECT_EQ(at(obj_xspeed_sub), 0x80);
    EXPECT_EQ(at(obj_anim), 0x48);
    EXPECT_EQ(at(obj_hit_attr), 0x03);
    // animation $48 still running: no move, no change
    const uint16_t x = x16();
    const uint8_t y = at(obj_y);
    struct Shown {
        uint8_t frame, timer;
    };
    for (Shown s : {Shown{0, 1}, Shown{1, 0}, Shown{2, 3}, Shown{0, 0x80}}) {
        set(obj_anim_frame, s.frame);
        set(obj_anim_timer, s.timer);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_anim), 0x48);
        EXPECT_EQ(x16(), x);
        EXPECT_EQ(at(obj_y), y);
    }
    // back at frame 0 with a fresh timer: the dash animation, harmful, still no move
    set(obj_anim_frame, 0);
    set(obj_anim_timer, 0);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_anim), 0x49);
    EXPECT_EQ(at(obj_hit_attr), 0xC3);
    EXPECT_EQ(x16(), x);
    // the dash: 2.5 px/frame by obj_dir bit 0, no vertical move
    ASSERT_TRUE(rig.frames(2));
    EXPECT_EQ(x16(), x + 5);
    EXPECT_EQ(at(obj_y), y);
}

TEST(PatternFlyer, OtherTypesIgnoreShotsAndTypeTenIgnoresTheDistance) {
    {
        FlyerRig rig(kNearType, 0x0080, 1);
        ASSERT_TRUE(rig.pass());
        rig.shot_on_flyer();
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_flags), 0x81);
        EXPECT_EQ(at(obj_flags, 1), 0x80);
    }
    {
        FlyerRig rig(kShotType, 0x0102, 1);
        ASSERT_TRUE(rig.frames(12));
        EXPECT_EQ(at(obj_flags), 0x81);
    }
}

TEST(PatternFlyer, OtherTypesAimAtAPlayerWithin30PixelsAndFlyStraightOn) {
    struct Case {
        int16_t dx;
        bool breaks;
    };
    // the distance after the frame's move (+1.0 y, +0.5 x in the first step, from $0100)
    for (Case c : {Case{0x30, false}, Case{0x2F, true}, Case{-0x2F, true}, Case{-0x30, false}}) {
        SCOPED_TRACE(c.dx);
        FlyerRig rig(kNearType, static_cast<uint16_t>(0x0100 + c.dx), 1);
        g_ram[obj_y] = 0xA0;  // the player below
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_flags), c.breaks ? 0x82 : 0x81);
        if (!c.breaks) continue;
        EXPECT_EQ(at(obj_dir), c.dx > 0 ? 0x05 : 0x06);  // right or left, and down
        EXPECT_EQ(at(obj_xspeed), 0x02);                 // the major axis: the full speed
        EXPECT_EQ(at(obj_xspeed_sub), 0x00);
        EXPECT_EQ(at(obj_yspeed), 0x01);  // about 2.0 x 31 / 47
        const uint16_t x = x16();
        const int y = at(obj_y) << 8 | at(obj_y_sub);
        const int vy = at(obj_yspeed) << 8 | at(obj_yspeed_sub);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(x16(), c.dx > 0 ? x + 2 : x - 2);
        EXPECT_EQ(at(obj_y) << 8 | at(obj_y_sub), y + vy);  // down by the magnitude
        EXPECT_EQ(at(obj_flags), 0x82);
    }
}

TEST(PatternFlyer, DirectEntriesReturnWithTheSlot) {
    FlyerRig rig(kNearType, 0x0080, 1);
    for (uint16_t addr : {0x8E14, 0x8E1B, 0x8E29, 0x8E33, 0x8E72, 0x8E81, 0x8E86, 0x8EAA, 0x8EAD,
                          0x8ED2, 0x8ED3, 0x8EF6, 0x8EF7, 0x8F01, 0x8F04, 0x8F1F, 0x8F2C, 0x8F2F,
                          0x8F39}) {
        SCOPED_TRACE(addr);
        set(obj_flags, 0x81);
        ASSERT_TRUE(rig.call_addr(kSlot, addr));
        EXPECT_EQ(g_cpu.X, kSlot);
    }
    EXPECT_EQ(rig.misses(), 0u);
}

}  // namespace

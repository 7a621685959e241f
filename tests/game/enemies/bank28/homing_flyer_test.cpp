// Homing flyer of bank 28: a 16-step heading turned toward the player every obj_work_b
// frames with its velocity, animation and mirror bit from the tables at $9349-$9408, and the
// signed-velocity move; run through the object engine. The aim table gives one target
// heading everywhere, so the turns are known.
#include <gtest/gtest.h>

#include <vector>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 18;
constexpr uint8_t kType = 0x62;
constexpr int kFixedBank8k = 31;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

uint8_t ysub(int i) { return static_cast<uint8_t>(0x10 + i); }
uint8_t xsub(int i) { return static_cast<uint8_t>(0x40 + i); }
uint8_t anim(int i) { return static_cast<uint8_t>(0x80 + i); }
uint8_t mirror(int i) { return i % 3 == 0 ? 0x00 : i % 3 == 1 ? 0x40 : 0x44; }

// Heading i: y speed $00:(10+i) down, x speed $FF:(40+i) (left) for the first 16, $01:...
// (right) for the second; the aim table points everywhere at heading `target`.
CartridgeBuilder cart(uint8_t target) {
    CartridgeBuilder c = behaviour_rig::cart({{kType, 0x92B6}});
    std::vector<uint8_t> ys_sub, ys, xs_sub, xs, an, mi;
    for (int i = 0; i < 32; ++i) {
        ys_sub.push_back(ysub(i));
        ys.push_back(0x00);
        xs_sub.push_back(xsub(i));
        xs.push_back(i < 16 ? 0xFF : 0x01);
        an.push_back(anim(i));
        mi.push_back(mirror(i));
    }
    c.put(28, 0x9349, ys_sub);
    c.put(28, 0x9369, ys);
    c.put(28, 0x9389, xs_sub);
    c.put(28, 0x93A9, xs);
    c.put(28, 0x93C9, an);
    c.put(28, 0x93E9, mi);
    c.put(kFixedBank8k, 0xF934, std::vector<uint8_t>(32, target));
    return c;
}

struct FlyerRig : Rig {
    explicit FlyerRig(uint8_t target) : Rig(cart(target)) {
        player(0x0010, 0x20);
        place(kSlot, kType, 0x0080, 0x60);
        set(obj_dir, 2);
        set(obj_sprite_flags, 0xC0);
        set(obj_anim_frame, 3);
    }
};

TEST(HomingFlyer, FirstFrameTurnsAndTakesTheTableValues) {
    FlyerRig rig(6);
    set(obj_work_b, 4);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_dir), 3) << "one step toward heading 6";
    EXPECT_EQ(at(obj_yspeed_sub), ysub(3));
    EXPECT_EQ(at(obj_yspeed), 0x00);
    EXPECT_EQ(at(obj_xspeed_sub), xsub(3));
    EXPECT_EQ(at(obj_xspeed), 0xFF);
    EXPECT_EQ(at(obj_anim), anim(3));
    EXPECT_EQ(at(obj_anim_frame), 3) << "no restart";
    EXPECT_EQ(at(obj_sprite_flags), 0x80) << "bit 6 cleared: the table's bits are 0";
    EXPECT_EQ(at(obj_work_a), 3) << "reloaded with 4, then counted";
    // moved by the signed speeds: x by -1 + $43/256, y by $13/256
    EXPECT_EQ(at(obj_x), 0x7F);
    EXPECT_EQ(at(obj_x_sub), xsub(3));
    EXPECT_EQ(at(obj_y), 0x60);
    EXPECT_EQ(at(obj_y_sub), ysub(3));
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(HomingFlyer, TurnsEveryWorkBFramesAndEvery256WithZero) {
    struct Case {
        uint8_t interval;
        std::vector<int> turn_frames;  // 1-based frames on which the heading steps
    };
    for (const Case& c : {Case{3, {1, 4, 7}}, Case{1, {1, 2, 3}}, Case{0, {1, 257}}}) {
        FlyerRig rig(6);
        set(obj_dir, 1);
        set(obj_work_b, c.interval);
        uint8_t dir = 1;
        int last = c.turn_frames.back();
        for (int f = 1; f <= last; ++f) {
            ASSERT_TRUE(rig.pass());
            bool turn = false;
            for (int t : c.turn_frames) turn = turn || t == f;
            if (turn) ++dir;
            ASSERT_EQ(at(obj_dir), dir) << "interval " << int(c.interval) << " frame " << f;
            set(obj_y, 0x60);  // kept on its screen
        }
    }
}

TEST(HomingFlyer, WorkCSelectsTheSecondSetAndAHeadingOnTargetReloads) {
    FlyerRig rig(7);
    set(obj_dir, 7);
    set(obj_sprite_flags, 0x81);
    set(obj_work_c, 16);
    set(obj_anim, 0x11);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_dir), 7) << "already on the target";
    EXPECT_EQ(at(obj_anim), anim(23)) << "the tables are read all the same";
    EXPECT_EQ(at(obj_xspeed), 0x01);
    EXPECT_EQ(at(obj_xspeed_sub), xsub(23));
    EXPECT_EQ(at(obj_sprite_flags), 0x81 | mirror(23)) << "bit 6 from the table, the rest kept";
    EXPECT_EQ(at(obj_x), 0x81);
}

TEST(HomingFlyer, FreedWhenItLeavesItsScreenVertically) {
    FlyerRig rig(6);
    set(obj_work_a, 5);  // no turn: the speeds stay as set
    set(obj_xspeed, 0);
    set(obj_xspeed_sub, 0);
    struct Case {
        uint8_t y, ys, ys_sub;
        bool freed;
    };
    for (Case c : {Case{0xFE, 0x02, 0x00, true}, Case{0xF0, 0x02, 0x00, false}, Case{0x01, 0xFE, 0x00, true}}) {
        set(obj_flags, 0x80);
        set(obj_work_a, 5);
        set(obj_y, c.y);
        set(obj_yspeed, c.ys);
        set(obj_yspeed_sub, c.ys_sub);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_flags), c.freed ? 0x00 : 0x80) << int(c.y);
        EXPECT_EQ(at(obj_y_screen), 0);
    }
}

}  // namespace

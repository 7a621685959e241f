// Three-bounce object of bank 29: the sideways move of every bouncing frame, the speeds of
// its table taken at each landing (the set-up frame's landing included), and the 30-frame
// rest that ends in the explosion and type $39.
#include <gtest/gtest.h>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/enemies/probe_set_terrain.h"
#include "tests/support/behaviour_rig.h"

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 24;
constexpr uint8_t kType = 0x38, kRested = 0x39;
// Landing i: y speed fraction, y whole, x fraction, x whole.
constexpr uint8_t kSpeeds[3][4] = {{0x00, 0x04, 0x80, 0x01}, {0x40, 0x03, 0x40, 0x02}, {0x80, 0x02, 0x20, 0x00}};

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;
uint32_t x_of() {
    return static_cast<uint32_t>(at(obj_x_screen) << 16 | at(obj_x) << 8 | at(obj_x_sub));
}

// A floor at lines $90-$9F across screens 0 and 1; row set 8 probes 16 lines down, set 9 (its
// ceiling) 16 lines up.
CartridgeBuilder bounce_cart() {
    probe_level::Level l;
    for (int s = 0; s < 2; ++s)
        for (int x = 0; x < 0x100; x += 16) l.at(s, x, 0x90, 0x10);
    CartridgeBuilder c = probe_set_terrain::cart(l, {{0x09}, {}, {}}, {{kType, 0xAAE0}, {kRested, 0xA82D}});
    c.put(29, 0xAB4F, {kSpeeds[0][0], kSpeeds[1][0], kSpeeds[2][0], kSpeeds[0][1], kSpeeds[1][1],
                       kSpeeds[2][1], kSpeeds[0][2], kSpeeds[1][2], kSpeeds[2][2], kSpeeds[0][3],
                       kSpeeds[1][3], kSpeeds[2][3]});
    return c;
}

TEST(ThreeBounceObject, BouncesThreeTimesThenRestsAndBecomesTypeThirtyNine) {
    for (uint8_t dir : {1, 2}) {
        SCOPED_TRACE(dir);
        Rig rig(bounce_cart());
        probe_set_terrain::select();
        rig.player(0x0010, 0x30);
        rig.place(kSlot, kType, 0x0140, 0x80);  // standing on the floor
        set(obj_dir, dir);
        set(obj_xspeed, 1);
        set(obj_anim, 0x3A);

        int landings = 0, frames = 0;
        uint16_t speed = 0x0100;  // as created, until the first landing
        while (landings < 3) {
            ASSERT_LT(++frames, 400) << "landing " << landings;
            uint32_t x0 = x_of();
            ASSERT_TRUE(rig.pass());
            uint32_t moved = dir == 1 ? x_of() - x0 : x0 - x_of();
            ASSERT_EQ(moved, speed) << "frame " << frames;
            if (at(obj_work_a) == landings) continue;
            ASSERT_EQ(at(obj_work_a), landings + 1);
            if (landings == 0) {
                EXPECT_EQ(frames, 1) << "the set-up frame lands already";
            }
            const uint8_t* v = kSpeeds[landings];
            EXPECT_EQ(at(obj_yspeed_sub), v[0]);
            EXPECT_EQ(at(obj_yspeed), v[1]);
            EXPECT_EQ(at(obj_xspeed_sub), v[2]);
            EXPECT_EQ(at(obj_xspeed), v[3]);
            speed = static_cast<uint16_t>(v[3] << 8 | v[2]);
            ++landings;
            EXPECT_EQ(at(obj_flags), landings == 3 ? 0x82 : 0x81);
        }
        EXPECT_GT(frames, 10) << "real bounces between the landings";

        uint32_t x = x_of();
        uint8_t y = at(obj_y);
        for (int rest = 1; rest < 30; ++rest) {
            ASSERT_TRUE(rig.pass());
            ASSERT_EQ(at(obj_type), kType) << "rest frame " << rest;
        }
        EXPECT_EQ(x_of(), x) << "no move while resting";
        EXPECT_EQ(at(obj_y), y);
        EXPECT_EQ(at(obj_anim), 0x3A);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_type), kRested);
        EXPECT_EQ(at(obj_anim), 0x71);
        EXPECT_EQ(at(obj_work_a), 0);
        EXPECT_EQ(at(obj_flags), 0x82) << "the slot is kept";
        EXPECT_EQ(at(obj_yspeed), kSpeeds[2][1]) << "the last speeds are left for type $39";
        EXPECT_EQ(at(obj_xspeed_sub), kSpeeds[2][2]);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

}  // namespace

// Descending hoverer of bank 29: shown near the player, a gravity drop to line $78, then
// sideways flight with a four-phase bob and, the first time the player is no longer ahead,
// one burst of eight type-$0F children with speeds and directions from the ROM table.
#include <gtest/gtest.h>

#include <vector>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 21;
constexpr uint8_t kType = 0x4C;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

// Bob steps (signed 8.8, down positive): phase 0 +1.5, 1 +0.5, 2 -0.5, 3 -1.5.
const uint8_t kBobSub[4] = {0x80, 0x80, 0x80, 0x80};
const uint8_t kBobWhole[4] = {0x01, 0x00, 0xFF, 0xFE};

// Child n gets x sub $10+n, x $20+n, y sub $30+n, y $40+n and dir $50+n.
CartridgeBuilder hoverer_cart() {
    CartridgeBuilder c = behaviour_rig::cart({{kType, 0xB352}});
    std::vector<uint8_t> bob(kBobSub, kBobSub + 4);
    bob.insert(bob.end(), kBobWhole, kBobWhole + 4);
    c.put(29, 0xB44C, bob);
    std::vector<uint8_t> burst;
    for (int col = 0; col < 5; ++col)
        for (int n = 0; n < 8; ++n) burst.push_back(static_cast<uint8_t>(0x10 * (col + 1) + n));
    c.put(29, 0xB454, burst);
    return c;
}

int sound_requests(uint8_t id) {
    int n = 0;
    for (int i = 0; i < 8; ++i) n += g_ram[sound_queue + i] == id;
    return n;
}

struct HoverRig : Rig {
    HoverRig(uint16_t x, uint8_t y, uint16_t player_x) : Rig(hoverer_cart()) {
        player(player_x, 0x80);
        place(kSlot, kType, x, y);
        set(obj_sprite_flags, 0x84);  // hidden, as spawned
        set(obj_xspeed, 2);
        set(obj_anim, 0x54);
    }
    // Hovering in state 1 at the start of bob phase `phase` with `left` frames of it left.
    void hovering(uint8_t dir, uint8_t phase, uint8_t left) {
        set(obj_flags, 0x81);
        set(obj_sprite_flags, 0x80);
        set(obj_dir, dir);
        set(obj_work_a, left);
        set(obj_work_b, phase);
    }
    int x() const { return at(obj_x) | at(obj_x_screen) << 8; }
    int y() const { return at(obj_y) << 8 | at(obj_y_sub); }
};

TEST(DescendingHoverer, ShowsItselfUnder97PixelsFacingItsDirection) {
    struct Case {
        uint16_t player_x;
        uint8_t dir;
        uint8_t sprite_flags;
    } cases[] = {
        {0x0100 + 0x61, 1, 0x84},
        {0x0100 - 0x61, 2, 0x84},
        {0x0100 + 0x60, 1, 0xC0},
        {0x0100 - 0x60, 2, 0x80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.player_x);
        HoverRig rig(0x0100, 0x30, c.player_x);
        set(obj_dir, c.dir);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_sprite_flags), c.sprite_flags);
        EXPECT_EQ(at(obj_y), 0x30) << "no drop on this frame";
        EXPECT_EQ(at(obj_flags), 0x80);
    }
}

TEST(DescendingHoverer, DropsToLine78ThenHovers) {
    HoverRig rig(0x0100, 0x40, 0x0180);
    set(obj_sprite_flags, 0x80);
    set(obj_dir, 1);
    int frames = 0;
    while (at(obj_flags) == 0x80 && frames < 60) {
        ASSERT_TRUE(rig.pass());
        ++frames;
        if (at(obj_flags) == 0x80) {
            EXPECT_LT(at(obj_y), 0x78);
            EXPECT_EQ(rig.x(), 0x0100) << "no sideways move while dropping";
        }
    }
    ASSERT_EQ(at(obj_flags), 0x81);
    // the transition frame already bobs (phase 3, -1.5) and flies
    EXPECT_EQ(at(obj_work_a), 0x10);
    EXPECT_EQ(at(obj_work_b), 3);
    EXPECT_EQ(rig.x(), 0x0102);
    EXPECT_GE(at(obj_y), 0x78 - 2);
    EXPECT_LT(at(obj_y), 0x78 + 8 - 1);
}

TEST(DescendingHoverer, BobsInFourPhasesOf17Frames) {
    HoverRig rig(0x0100, 0x80, 0x0400);  // the player stays ahead
    rig.hovering(1, 3, 0x11);
    // phase 3 has 16 frames left after the transition frame's decrement; the phases follow
    // as 3 (16 frames), 0, 1, 2, 3 (17 each)
    std::vector<int> expect;
    for (int i = 0; i < 16; ++i) expect.push_back(3);
    for (int p : {0, 1, 2, 3})
        for (int i = 0; i < 17; ++i) expect.push_back(p);
    const int step[4] = {0x0180, 0x0080, -0x0080, -0x0180};
    int y = rig.y();
    for (size_t f = 0; f < expect.size(); ++f) {
        SCOPED_TRACE(f);
        ASSERT_TRUE(rig.pass());
        y = (y + step[expect[f]]) & 0xFFFF;
        ASSERT_EQ(rig.y(), y);
        ASSERT_EQ(at(obj_work_b), expect[f]);
    }
    EXPECT_EQ(rig.x(), 0x0100 + 2 * static_cast<int>(expect.size()));
}

TEST(DescendingHoverer, BobWrapsYWithoutTheScreenByte) {
    HoverRig rig(0x0100, 0xFF, 0x0180);
    rig.hovering(1, 0, 5);
    set(obj_y_sub, 0x90);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_y), 0x01);
    EXPECT_EQ(at(obj_y_sub), 0x10);
    EXPECT_EQ(at(obj_y_screen), 0);
}

TEST(DescendingHoverer, BurstsTheFirstTimeThePlayerIsNoLongerAhead) {
    struct Case {
        uint8_t dir;
        int player_dx;  // player x minus hoverer x before the frame
        bool burst;
    } cases[] = {
        {1, 0x20, false}, {1, 0, false}, {1, -1, true},
        {2, -0x20, false}, {2, -1, false}, {2, 0, true}, {2, 0x20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dir " << int(c.dir) << " dx " << c.player_dx);
        HoverRig rig(0x0100, 0x78, static_cast<uint16_t>(0x0100 + c.player_dx));
        rig.hovering(c.dir, 0, 9);
        ASSERT_TRUE(rig.pass());
        int moved = rig.x() - 0x0100;
        if (c.burst) {
            EXPECT_EQ(moved, 0) << "the burst replaces the frame's move";
            EXPECT_EQ(at(obj_work_c), 1);
            EXPECT_EQ(at(obj_anim), 0x56);
            EXPECT_EQ(sound_requests(0x26), 1);
            EXPECT_EQ(at(obj_type, 31), 0x0F);
        } else {
            EXPECT_EQ(moved, c.dir == 1 ? 2 : -2);
            EXPECT_EQ(at(obj_work_c), 0);
            EXPECT_EQ(sound_requests(0x26), 0);
            EXPECT_EQ(at(obj_flags, 31), 0);
        }
        EXPECT_EQ(at(obj_work_a), 8) << "the bob ran";
    }
}

TEST(DescendingHoverer, EightChildrenFromTheTable) {
    HoverRig rig(0x01F0, 0x90, 0x0100);  // flying right with the player behind
    rig.hovering(1, 0, 9);
    set(obj_sprite_flags, 0xC0);
    for (int s = 16; s < 32; ++s) set(obj_hp, 7, s);  // left by earlier occupants
    ASSERT_TRUE(rig.pass());
    // children n = 7, 6, ... 0 in slots 31, 30, ... 24
    for (int n = 7; n >= 0; --n) {
        int s = 24 + n;
        SCOPED_TRACE(s);
        EXPECT_EQ(at(obj_flags, s), 0x80);
        EXPECT_EQ(at(obj_type, s), 0x0F);
        EXPECT_EQ(at(obj_anim, s), 0x57);
        EXPECT_EQ(at(obj_hit_attr, s), 0x80);
        EXPECT_EQ(at(obj_sprite_flags, s), 0xD0);
        EXPECT_EQ(at(obj_xspeed_sub, s), 0x10 + n);
        EXPECT_EQ(at(obj_xspeed, s), 0x20 + n);
        EXPECT_EQ(at(obj_yspeed_sub, s), 0x30 + n);
        EXPECT_EQ(at(obj_yspeed, s), 0x40 + n);
        EXPECT_EQ(at(obj_dir, s), 0x50 + n);
        EXPECT_EQ(at(obj_x, s), 0xF0);
        EXPECT_EQ(at(obj_x_screen, s), 0x01);
        EXPECT_EQ(at(obj_y, s), at(obj_y) - 0x0C);
        EXPECT_EQ(at(obj_hp, s), 7) << "not written";
    }
    EXPECT_EQ(at(obj_flags, 23), 0);
    // one burst per object: the next frames fly on
    set(obj_anim_timer, 0);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_anim), 0x55);
    EXPECT_EQ(rig.x(), 0x01F2);
    EXPECT_EQ(at(obj_work_c), 1);
}

TEST(DescendingHoverer, FewerFreeSlotsFewerChildrenStillDone) {
    HoverRig rig(0x0100, 0x90, 0x0080);
    rig.hovering(1, 0, 9);
    for (int s = 16; s < 32; ++s)
        if (s != kSlot && s != 29 && s != 18 && s != 17) {
            set(obj_flags, 0x80, s);
            set(obj_type, 0x05, s);
        }
    ASSERT_TRUE(rig.pass());
    // n = 7, 6, 5 into the free slots from the top down
    const int slots[3] = {29, 18, 17};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(slots[i]);
        EXPECT_EQ(at(obj_type, slots[i]), 0x0F);
        EXPECT_EQ(at(obj_dir, slots[i]), 0x50 + 7 - i);
    }
    EXPECT_EQ(at(obj_work_c), 1);
}

TEST(DescendingHoverer, FirstFrameOfTheBurstAnimationFreezesIt) {
    HoverRig rig(0x0100, 0x90, 0x0180);
    rig.hovering(1, 0, 9);
    set(obj_work_c, 1);
    set(obj_anim, 0x56);
    set(obj_anim_timer, 1);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(rig.x(), 0x0100);
    EXPECT_EQ(at(obj_y), 0x90);
    EXPECT_EQ(at(obj_work_a), 9);
    EXPECT_EQ(at(obj_anim), 0x56);
    set(obj_anim_timer, 0);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_anim), 0x55);
    EXPECT_EQ(rig.x(), 0x0102);
    EXPECT_EQ(at(obj_work_a), 8);
}

}  // namespace

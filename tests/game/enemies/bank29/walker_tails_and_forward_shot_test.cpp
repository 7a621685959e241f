// Walker tails of bank 29 and the forward shot: the approach trigger, the rise, the wall
// drop, the landing hop and the shot ahead of its walker, each entered as its walker enters
// it (X = the slot, the carry of the sideways move where it reads one).
#include <gtest/gtest.h>

#include <vector>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/enemies/probe_set_terrain.h"
#include "tests/support/behaviour_rig.h"

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 20;
constexpr uint8_t kType = 0x33;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

// Floor row $90 under x $00-$FF; row set $20 the floor, $21 the ceiling. The shot's offset
// table: +$0130 facing right, -$0020 facing left.
CartridgeBuilder tails_cart() {
    probe_level::Level l;
    for (int x = 0; x < 0x100; x += 16) l.at(0, x, 0x90, 0x10);
    CartridgeBuilder c = probe_set_terrain::cart(l, {{0x21}, {}, {}}, {});
    c.put(29, 0xAADC, {0x30, 0x01, 0xE0, 0xFF});
    return c;
}

struct TailRig : Rig {
    TailRig(uint16_t x = 0x0080, uint8_t y = 0x80) : Rig(tails_cart()) {
        probe_set_terrain::select();
        player(0x0080, 0x80);
        place(kSlot, kType, x, y);
    }
    // Entry as the walker makes it: after its sideways move, with that move's carry.
    bool enter(uint16_t addr, bool carry) {
        g_cpu.C = carry;
        return call_addr(kSlot, addr);
    }
};

TEST(ApproachTrigger, NextStateWithThePlayerUnder64Pixels) {
    struct Case {
        uint16_t player_x;
        uint8_t flags;
    } cases[] = {
        {0x0080 + 63, 0x81},
        {0x0080 - 63, 0x81},
        {0x0080 + 64, 0x80},
        {0x0080 - 64, 0x80},
        {0x0080 + 0x100 + 10, 0x81},  // the low byte of the distance: 266 px counts as 10
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.player_x);
        TailRig rig;
        rig.player(c.player_x, 0x80);
        ASSERT_TRUE(rig.enter(0xA4AF, false));
        EXPECT_EQ(at(obj_flags), c.flags);
        EXPECT_EQ(g_cpu.X, kSlot);
    }
}

TEST(ApproachTrigger, StateFifteenCarriesIntoBitFour) {
    TailRig rig;
    set(obj_flags, 0x8F);
    ASSERT_TRUE(rig.enter(0xA4AF, false));
    EXPECT_EQ(at(obj_flags), 0x90);
}

TEST(Rise, ReplacesTheSpeedAndMovesUpThreePixels) {
    TailRig rig(0x0080, 0x02);
    set(obj_yspeed, 0xF9);
    set(obj_yspeed_sub, 0x77);
    set(obj_y_sub, 0x10);
    ASSERT_TRUE(rig.enter(0xA561, false));
    EXPECT_EQ(at(obj_yspeed), 0x03);
    EXPECT_EQ(at(obj_yspeed_sub), 0x00);
    EXPECT_EQ(at(obj_y_sub), 0x10);
    // from line 2 the move borrows out of the screen: another $10 off, screen $FF
    EXPECT_EQ(at(obj_y), 0xEF);
    EXPECT_EQ(at(obj_y_screen), 0xFF);
}

TEST(WallDrop, BlockedOnceThenDownOnEveryFrame) {
    TailRig rig(0x0080, 0x40);
    set(obj_yspeed, 0x02);
    set(obj_yspeed_sub, 0x00);
    rig.player(0x0083, 0x80);  // close enough for the approach branch, which must not run
    ASSERT_TRUE(rig.enter(0xA698, true));
    EXPECT_EQ(at(obj_work_c), 1);
    EXPECT_EQ(at(obj_y), 0x42);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(rig.enter(0xA698, false));
    EXPECT_EQ(at(obj_work_c), 1);
    EXPECT_EQ(at(obj_y), 0x48);
    ASSERT_TRUE(rig.enter(0xA698, true));
    EXPECT_EQ(at(obj_work_c), 2);
    EXPECT_EQ(at(obj_y), 0x4A);
    EXPECT_EQ(at(obj_flags), 0x80);
    EXPECT_EQ(at(obj_work_b), 0);
}

TEST(WallDrop, NotBlockedTakesTheNextStateOnceNearThePlayer) {
    struct Case {
        uint16_t player_x;
        uint8_t work_b;
        uint8_t flags, work_b_after, anim;
    } cases[] = {
        {0x0080 + 7, 0, 0x81, 1, 0x33},
        {0x0080 - 7, 0, 0x81, 1, 0x33},
        {0x0080 + 8, 0, 0x80, 0, 0x00},
        {0x0080 + 7, 1, 0x80, 1, 0x00},  // once only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.player_x << " mark " << int(c.work_b));
        TailRig rig(0x0080, 0x40);
        rig.player(c.player_x, 0x80);
        set(obj_work_b, c.work_b);
        set(obj_anim_frame, 2);
        ASSERT_TRUE(rig.enter(0xA698, false));
        EXPECT_EQ(at(obj_flags), c.flags);
        EXPECT_EQ(at(obj_work_b), c.work_b_after);
        EXPECT_EQ(at(obj_anim), c.anim);
        EXPECT_EQ(at(obj_anim_frame), c.anim ? 0 : 2);
        EXPECT_EQ(at(obj_y), 0x40) << "no move";
    }
}

TEST(LandingHop, AirborneFramesHoldAnimation3CAndTheLandingHops) {
    TailRig rig(0x0080, 0x70);
    set(obj_flags, 0x82);
    set(obj_yspeed, 0x00);
    set(obj_yspeed_sub, 0x00);
    int airborne = 0;
    while (at(obj_flags) == 0x82 && airborne < 40) {
        set(obj_anim_frame, 3);
        set(obj_anim_timer, 0x85);
        ASSERT_TRUE(rig.enter(0xAA55, false));
        ++airborne;
        if (at(obj_flags) != 0x82) break;
        EXPECT_EQ(at(obj_anim), 0x3C);
        EXPECT_EQ(at(obj_anim_frame), 0) << "restarted on every airborne frame";
        EXPECT_EQ(at(obj_anim_timer), 0x80) << "the blink bit kept";
    }
    ASSERT_LT(airborne, 40);
    EXPECT_GT(airborne, 3);
    // the landing frame: on the floor, the hop speed, next state, animation $3D
    EXPECT_EQ(at(obj_flags), 0x83);
    EXPECT_EQ(at(obj_y), 0x80);
    EXPECT_EQ(at(obj_yspeed), 0x03);
    EXPECT_EQ(at(obj_yspeed_sub), 0x44);
    EXPECT_EQ(at(obj_anim), 0x3D);
    EXPECT_EQ(at(obj_anim_frame), 0);
    EXPECT_EQ(g_cpu.X, kSlot);
}

TEST(ForwardShot, ShotAheadByTheOffsetOfItsFacing) {
    struct Case {
        uint8_t dir;
        uint16_t parent_x, shot_x;
    } cases[] = {
        {1, 0x00F0, 0x0220},  // +$0130, the carry into the screen byte
        {2, 0x0110, 0x00F0},  // -$0020 across the screen boundary to the left
        {2, 0x0180, 0x0160},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dir " << int(c.dir) << " x " << c.parent_x);
        TailRig rig(c.parent_x, 0x64);
        set(obj_dir, c.dir);
        set(obj_sprite_flags, c.dir == 1 ? 0xC0 : 0x80);
        // slot 31 holds a stale object whose fields the shot must overwrite or keep
        set(obj_flags, 0x00, 31);
        set(obj_hp, 9, 31);
        set(obj_y_screen, 3, 31);
        set(obj_xspeed, 0x42, 31);
        ASSERT_TRUE(rig.enter(0xAA9A, false));
        EXPECT_EQ(g_cpu.X, kSlot);
        EXPECT_EQ(at(obj_flags, 31), 0x80);
        EXPECT_EQ(at(obj_type, 31), 0x1D);
        EXPECT_EQ(at(obj_anim, 31), 0x3E);
        EXPECT_EQ(at(obj_hit_attr, 31), 0xC0);
        EXPECT_EQ(at(obj_hp, 31), 1);
        EXPECT_EQ(at(obj_dir, 31), c.dir);
        EXPECT_EQ(at(obj_x, 31), c.shot_x & 0xFF);
        EXPECT_EQ(at(obj_x_screen, 31), c.shot_x >> 8);
        EXPECT_EQ(at(obj_y, 31), 0x64);
        EXPECT_EQ(at(obj_y_screen, 31), 0);
        EXPECT_EQ(at(obj_sprite_flags, 31), c.dir == 1 ? 0xD0 : 0x90);
        EXPECT_EQ(at(obj_xspeed, 31), 0x42) << "left as the previous occupant had it";
        // the parent keeps its place and facing
        EXPECT_EQ(at(obj_x) | at(obj_x_screen) << 8, c.parent_x);
        EXPECT_EQ(at(obj_dir), c.dir);
        EXPECT_EQ(at(obj_y), 0x64);
    }
}

TEST(ForwardShot, NoFreeSlotNoShotAndCarrySet) {
    TailRig rig;
    set(obj_dir, 1);
    for (int s = 16; s < 32; ++s)
        if (s != kSlot) {
            set(obj_flags, 0x80, s);
            set(obj_type, 0x05, s);
        }
    std::vector<uint8_t> before(g_ram + 0x0300, g_ram + 0x0600);
    ASSERT_TRUE(rig.enter(0xAA9A, false));
    EXPECT_EQ(g_cpu.C, 1);
    EXPECT_EQ(std::vector<uint8_t>(g_ram + 0x0300, g_ram + 0x0600), before);
}

}  // namespace

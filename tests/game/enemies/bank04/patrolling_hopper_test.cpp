// The patrolling hopper of bank 4 through the object engine (bank 28 at $8000, bank 4 at
// $A000): set-up as a boss, the patrol between x $34 and $CC, no hop before the first newly
// pressed B, then the 150-frame timer or B; the random hop stirred with the landing carry;
// in the air the sprite turned to the player, animation 3 rising, and on the first falling
// frame animation 4 and one type $A7 child thrown toward the player; the landing.
#include <gtest/gtest.h>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/enemies/probe_set_terrain.h"
#include "tests/support/behaviour_rig.h"

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 18;
constexpr uint8_t kType = 0xA2, kChild = 0xA7, kFiller = 0xAE;
constexpr uint16_t kReturn = 0xA2FC;  // a lone RTS
constexpr uint8_t kHopSub[4] = {0x10, 0x20, 0x30, 0x40};
constexpr uint8_t kHopWhole[4] = {1, 2, 3, 0};
constexpr uint8_t kB = 0x40;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

// Floor on row $90 of screen 0 (the hopper stands at y $80). Row set $1E floor, $1F
// ceiling; column set $20 right, $21 left.
CartridgeBuilder hopper_cart() {
    probe_level::Level l;
    for (int x = 0; x < 0x100; x += 16) l.at(0, x, 0x90, 0x10);
    CartridgeBuilder c = probe_set_terrain::cart(l, {{0x1F}, {0x21}, {}},
                                                 {{kType, 0xA006}, {kChild, kReturn}, {kFiller, kReturn}});
    c.put(4, 0xA5B9, std::vector<uint8_t>(kHopSub, kHopSub + 4));
    c.put(4, 0xA5BD, std::vector<uint8_t>(kHopWhole, kHopWhole + 4));
    c.put(4, 0xA13A, {0xF0, 0x10});  // the child's offset: left, right
    return c;
}

struct HopperRig : Rig {
    HopperRig() : Rig(hopper_cart()) {
        probe_set_terrain::select();
        m.map_prg(28, 4);
        g_ram[prg_r7] = 4;
        g_ram[joy1_pressed] = 0;
        player(0x00C0, 0x80);
        place(kSlot, kType, 0x0080, 0x80);
        set(obj_dir, 1);
    }
    // One engine pass with B newly pressed (or not) on this frame.
    bool frame(bool b = false) {
        g_ram[joy1_pressed] = b ? kB : 0;
        return pass();
    }
    // In the air (state 2) at y $40, moving along dir.
    void airborne(uint8_t dir, uint8_t yspeed) {
        set(obj_flags, 0xC2);
        set(obj_y, 0x40);
        set(obj_dir, dir);
        set(obj_yspeed, yspeed);
        set(obj_yspeed_sub, 0);
        set(obj_xspeed, 1);
        set(obj_xspeed_sub, 0);
        set(obj_anim, 3);
    }
    int children() const {
        int n = 0;
        for (int s = 16; s < 32; ++s) n += (at(obj_flags, s) & 0x80) && at(obj_type, s) == kChild;
        return n;
    }
};

TEST(B04PatrollingHopper, TheFirstFrameSetsItUpAsABossOnTheGround) {
    HopperRig rig;
    set(obj_xspeed, 1);
    ASSERT_TRUE(rig.frame());
    EXPECT_EQ(at(obj_flags), 0xC1);
    EXPECT_EQ(at(obj_anim), 5);
    EXPECT_EQ(at(obj_work_b), 0x96);
    EXPECT_EQ(at(obj_yspeed), 0xFF);
    EXPECT_EQ(at(obj_yspeed_sub), 0xAB);
    EXPECT_EQ(at(obj_x), 0x81) << "the patrol runs on the same frame";
    EXPECT_EQ(at(obj_y), 0x80);
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(B04PatrollingHopper, ThePatrolTurnsAtItsBounds) {
    struct Case {
        uint8_t x, dir, want_dir;
    };
    const Case cases[] = {{0xCC, 1, 2}, {0xCB, 1, 1}, {0xF0, 1, 2}, {0x34, 2, 2}, {0x33, 2, 1}, {0x10, 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << int(c.x) << " dir " << int(c.dir));
        HopperRig rig;
        set(obj_flags, 0xC1);
        set(obj_work_b, 0x50);
        set(obj_x, c.x);
        set(obj_dir, c.dir);  // x speed 0: the compare sees x as placed
        ASSERT_TRUE(rig.frame());
        EXPECT_EQ(at(obj_dir), c.want_dir);
        EXPECT_EQ(at(obj_x), c.x);
        EXPECT_EQ(at(obj_flags), 0xC1);
    }
}

TEST(B04PatrollingHopper, NoHopBeforeTheFirstPressOfB) {
    HopperRig rig;
    set(obj_xspeed, 2);
    ASSERT_TRUE(rig.frame());
    set(obj_work_b, 1);  // the timer alone never starts the first hop
    int turns = 0;
    uint8_t dir = at(obj_dir);
    for (int f = 0; f < 300; ++f) {
        ASSERT_TRUE(rig.frame()) << "frame " << f;
        ASSERT_EQ(at(obj_flags), 0xC1) << "frame " << f;
        ASSERT_GE(at(obj_x), 0x32);
        ASSERT_LE(at(obj_x), 0xCE);
        turns += at(obj_dir) != dir;
        dir = at(obj_dir);
    }
    EXPECT_GE(turns, 3);
    EXPECT_EQ(at(obj_work_a), 0);
    EXPECT_EQ(at(obj_work_b), 1);
    ASSERT_TRUE(rig.frame(true));
    EXPECT_EQ(at(obj_flags), 0xC2);
    EXPECT_EQ(at(obj_work_a), 1);
    EXPECT_EQ(at(obj_yspeed), 0x07);
    EXPECT_EQ(at(obj_yspeed_sub), 0x88);
    EXPECT_EQ(at(obj_y), 0x80) << "the hop's speeds act from the next frame";
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(B04PatrollingHopper, TheHopSpeedIsDrawnWithTheLandingCarry) {
    struct Case {
        uint8_t e4, e5, sum;
    };
    // The hopper stands on the floor, so the vertical step leaves the carry set.
    const Case cases[] = {{0x10, 0x21, 0x32}, {0xFF, 0x00, 0x00}, {0x01, 0x01, 0x03}, {0x80, 0x80, 0x01}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sum " << int(c.sum));
        HopperRig rig;
        set(obj_flags, 0xC1);
        set(obj_work_b, 0x50);
        g_ram[rng_state] = c.e4;
        g_ram[rng_state + 1] = c.e5;
        ASSERT_TRUE(rig.frame(true));
        EXPECT_EQ(g_ram[rng_state + 1], c.sum);
        EXPECT_EQ(g_ram[rng_state], c.e4);
        EXPECT_EQ(at(obj_xspeed_sub), kHopSub[c.sum & 3]);
        EXPECT_EQ(at(obj_xspeed), kHopWhole[c.sum & 3]);
    }
}

TEST(B04PatrollingHopper, AfterTheFirstHopTheTimerOrBStartsAHop) {
    struct Case {
        uint8_t work_b;
        bool b;
        uint8_t want_flags, want_work_b;
    };
    const Case cases[] = {
        {1, false, 0xC2, 0x96},  // the timer runs out
        {1, true, 0xC2, 0x96},   // and B on the same frame: one hop
        {5, true, 0xC2, 0x04},   // B alone
        {5, false, 0xC1, 0x04},  // neither
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "work_b " << int(c.work_b) << " B " << c.b);
        HopperRig rig;
        set(obj_flags, 0xC1);
        set(obj_work_a, 1);
        set(obj_work_b, c.work_b);
        ASSERT_TRUE(rig.frame(c.b));
        EXPECT_EQ(at(obj_flags), c.want_flags);
        EXPECT_EQ(at(obj_work_b), c.want_work_b);
        EXPECT_EQ(at(obj_work_a), 1);
        EXPECT_EQ(at(obj_yspeed), c.want_flags == 0xC2 ? 0x07 : 0xFF);
    }
}

TEST(B04PatrollingHopper, RisingItShowsAnimationThreeAndFacesThePlayer) {
    HopperRig rig;
    rig.airborne(2, 0x02);  // moving left, the player is on the right
    set(obj_anim, 5);
    ASSERT_TRUE(rig.frame());
    EXPECT_EQ(at(obj_x), 0x7F);
    EXPECT_EQ(at(obj_y), 0x3E);
    EXPECT_EQ(at(obj_anim), 3);
    EXPECT_EQ(at(obj_sprite_flags) & 0x40, 0x40) << "turned to the player";
    EXPECT_EQ(at(obj_dir), 2) << "still moving its own way";
    EXPECT_EQ(at(obj_work_c), 2);
    EXPECT_EQ(rig.children(), 0);
    EXPECT_EQ(at(obj_flags), 0xC2);
}

TEST(B04PatrollingHopper, TheFirstFallingFrameThrowsOneChildTowardThePlayer) {
    HopperRig rig;
    rig.airborne(2, 0xFE);
    ASSERT_TRUE(rig.frame());
    EXPECT_EQ(at(obj_anim), 4);
    EXPECT_EQ(at(obj_dir), 2);
    EXPECT_EQ(at(obj_work_c), 2);
    // The throw turns the flip once more: the sprite faces the way it moves.
    EXPECT_EQ(at(obj_sprite_flags) & 0x40, 0);
    ASSERT_EQ(rig.children(), 1);
    EXPECT_EQ(at(obj_type, 31), kChild);
    EXPECT_EQ(at(obj_dir, 31), 1) << "thrown toward the player";
    EXPECT_EQ(at(obj_x, 31), 0x7F + 0x10);
    EXPECT_EQ(at(obj_y, 31), at(obj_y));
    EXPECT_EQ(at(obj_spawn_id, 31), 0x80);
    ASSERT_TRUE(rig.frames(3));
    EXPECT_EQ(rig.children(), 1) << "one throw per hop";
    EXPECT_EQ(at(obj_anim), 4);
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(B04PatrollingHopper, ATaggedChildStillAroundStopsTheThrowButNotTheTurn) {
    HopperRig rig;
    rig.place(25, kFiller, 0x0010, 0x20);
    set(obj_flags, 0x00, 25);  // no longer in use, still tagged
    set(obj_spawn_id, 0x80, 25);
    rig.airborne(2, 0xFE);
    ASSERT_TRUE(rig.frame());
    EXPECT_EQ(rig.children(), 0);
    EXPECT_EQ(at(obj_anim), 4);
    EXPECT_EQ(at(obj_sprite_flags) & 0x40, 0);
    EXPECT_EQ(at(obj_dir), 2);
}

TEST(B04PatrollingHopper, LandingReturnsToThePatrol) {
    HopperRig rig;
    rig.airborne(1, 0xFE);
    set(obj_y, 0x80);  // on the floor
    set(obj_work_c, 2);
    set(obj_anim, 4);
    ASSERT_TRUE(rig.frame());
    EXPECT_EQ(at(obj_flags), 0xC1);
    EXPECT_EQ(at(obj_xspeed), 0x01);
    EXPECT_EQ(at(obj_xspeed_sub), 0x4C);
    EXPECT_EQ(at(obj_yspeed), 0xFF);
    EXPECT_EQ(at(obj_yspeed_sub), 0xAB);
    EXPECT_EQ(at(obj_work_c), 0);
    EXPECT_EQ(at(obj_anim), 5);
    EXPECT_EQ(at(obj_y), 0x80);
    EXPECT_EQ(rig.misses(), 0u);
}

}  // namespace

// The rise-and-cling hopper of bank 29 over a synthetic level with a floor and a ceiling:
// the rise with obj_hp 4 up to the ceiling, the 90-frame cling, the drop and the hops
// toward the player (the take-off look for one frame, without a vertical step); no rise
// with other hit points; the resting variant that wakes at 39 px; a landing past state 15
// that carries into bit 4 and starts afresh; the entries on their own.
#include <gtest/gtest.h>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/enemies/probe_set_terrain.h"
#include "tests/support/behaviour_rig.h"

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 22;
constexpr uint8_t kType = 0x34;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;
uint16_t x_of() { return static_cast<uint16_t>(at(obj_x_screen) << 8 | at(obj_x)); }

// A floor on row $A0 and a ceiling on row $30 across the screen. Row set $15 probes the
// floor (y+16), row set $16 the ceiling (y-16); column set $16 the right wall, $17 the left.
CartridgeBuilder cart(uint16_t entry) {
    probe_level::Level l;
    for (int x = 0; x < 0x100; x += 16) l.at(0, x, 0xA0, 0x10).at(0, x, 0x30, 0x10);
    return probe_set_terrain::cart(l, {{0x16}, {0x17}, {}}, {{kType, entry}});
}

struct HopperRig : Rig {
    explicit HopperRig(uint16_t entry = 0xAEC3, uint16_t player_x = 0x00F0) : Rig(cart(entry)) {
        probe_set_terrain::select();
        player(player_x, 0x90);
        place(kSlot, kType, 0x0080, 0x90);  // standing on the floor
        set(obj_hp, 4);
        set(obj_xspeed, 1);
    }
};

TEST(RiseAndClingHopper, RisesToTheCeilingClingsNinetyFramesThenHopsTowardThePlayer) {
    HopperRig rig;
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_flags), 0x82);  // state 1, then at once the rise
    EXPECT_EQ(at(obj_yspeed), 0x09);
    EXPECT_EQ(at(obj_yspeed_sub), 0x3C);
    EXPECT_EQ(at(obj_work_a), 0x1E);
    EXPECT_EQ(at(obj_work_c), 1);
    EXPECT_EQ(at(obj_y), 0x90);
    EXPECT_EQ(at(obj_sprite_flags) & 0x40, 0x40);  // facing its obj_dir (right)

    int hit = 0;
    for (int n = 2; n < 40 && !hit; ++n) {
        uint8_t y = at(obj_y);
        ASSERT_TRUE(rig.pass());
        if (at(obj_anim) == 0x44) {
            hit = n;
        } else {
            ASSERT_EQ(at(obj_anim), 0x45) << n;
            ASSERT_LT(at(obj_y), y) << n;  // rising all the way
        }
    }
    ASSERT_NE(hit, 0);
    const uint8_t y_cling = at(obj_y);
    EXPECT_GE(y_cling, 0x50);  // held below the ceiling tile
    EXPECT_LT(y_cling, 0x60);
    EXPECT_EQ(at(obj_work_d), 0x59);  // the hit frame counts
    for (int n = 1; n < 89; ++n) {
        g_ram[obj_x] = static_cast<uint8_t>(n);  // the player moves about: no effect
        ASSERT_TRUE(rig.pass());
        ASSERT_EQ(at(obj_anim), 0x44) << n;
        ASSERT_EQ(at(obj_y), y_cling) << n;
        ASSERT_EQ(x_of(), 0x0080) << n;
        ASSERT_EQ(at(obj_flags), 0x82) << n;
    }
    g_ram[obj_x] = 0x10;  // the player now to the left
    ASSERT_TRUE(rig.pass());  // the 90th frame
    EXPECT_EQ(at(obj_flags), 0x81);
    EXPECT_EQ(at(obj_anim), 0x45);
    EXPECT_EQ(at(obj_yspeed), 0xFF);
    EXPECT_EQ(at(obj_yspeed_sub), 0xAB);

    // Falls while moving sideways, lands, jumps at once toward the player.
    int landed = 0;
    for (int n = 0; n < 60 && !landed; ++n) {
        uint16_t x = x_of();
        ASSERT_TRUE(rig.pass());
        ASSERT_EQ(x_of(), x + 1) << n;
        if (at(obj_anim) == 0x43) landed = n + 1;
    }
    ASSERT_NE(landed, 0);
    EXPECT_EQ(at(obj_y), 0x90);
    EXPECT_EQ(at(obj_yspeed), 0x06);
    EXPECT_EQ(at(obj_yspeed_sub), 0xBB);
    EXPECT_EQ(at(obj_anim_frame), 1);
    EXPECT_EQ(at(obj_anim_timer), 0);
    EXPECT_EQ(at(obj_dir), 2);
    EXPECT_EQ(at(obj_flags), 0x81);
    // The next frame: the sideways move, then only the airborne look; no vertical step.
    uint16_t x = x_of();
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(x_of(), x - 1);
    EXPECT_EQ(at(obj_sprite_flags) & 0x40, 0x00);
    EXPECT_EQ(at(obj_anim), 0x46);
    EXPECT_EQ(at(obj_anim_frame), 0);
    EXPECT_EQ(at(obj_y), 0x90);
    ASSERT_TRUE(rig.pass());
    EXPECT_LT(at(obj_y), 0x90);  // in the air
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(RiseAndClingHopper, OtherHitPointsSkipTheRiseAndItNeverClings) {
    HopperRig rig;
    set(obj_hp, 3);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_flags), 0x81);
    EXPECT_EQ(at(obj_work_c), 0);
    int landings = 0;
    for (int n = 0; n < 150; ++n) {
        ASSERT_TRUE(rig.pass());
        ASSERT_NE(at(obj_anim), 0x44) << n;
        ASSERT_EQ(at(obj_flags), 0x81) << n;
        landings += at(obj_anim) == 0x43;
    }
    EXPECT_GE(landings, 3);
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(RiseAndClingHopper, TheRestingVariantWakesWhenThePlayerIsWithin39Px) {
    struct Case {
        uint16_t player_x;
        bool wakes;
    } cases[] = {{0x00A8, false}, {0x00A7, true}, {0x0058, false}, {0x0059, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.player_x);
        HopperRig rig(0xAEEF, c.player_x);
        set(obj_hp, 1);
        set(obj_work_a, 2);
        ASSERT_TRUE(rig.frames(2));  // the start delay only
        EXPECT_EQ(at(obj_work_a), 0);
        EXPECT_EQ(at(obj_anim), 0x00);
        ASSERT_TRUE(rig.pass());  // drops onto the floor it stands on
        EXPECT_EQ(at(obj_anim), 0x44);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_work_b), c.wakes ? 1 : 0);
        EXPECT_EQ(at(obj_flags), c.wakes ? 0x81 : 0x80);
        // woken: landed at once (state + 1), and the hop step turned $43 into $46
        EXPECT_EQ(at(obj_anim), c.wakes ? 0x46 : 0x44);
        EXPECT_EQ(x_of(), c.wakes ? (c.player_x > 0x80 ? 0x0081 : 0x007F) : 0x0080);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(RiseAndClingHopper, ALandingPastState15CarriesIntoBit4AndStartsAfresh) {
    HopperRig rig;
    set(obj_flags, 0x8F);
    set(obj_anim, 0x45);
    set(obj_work_b, 1);
    set(obj_work_c, 1);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_flags), 0x90);  // state 0, bit 4 set
    EXPECT_EQ(at(obj_anim), 0x46);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_flags), 0x91);  // the start again
    EXPECT_EQ(at(obj_work_a), 0x1E);
    EXPECT_LT(at(obj_y), 0x90);  // with the start's upward speed
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(RiseAndClingHopper, EntriesOnTheirOwn) {
    struct Case {
        uint16_t addr;
        uint8_t anim, work_a, work_d, flags;
        uint8_t anim_after, work_a_after, work_d_after, flags_after;
    } cases[] = {
        {0xAF16, 0x44, 5, 0, 0x81, 0x44, 4, 0, 0x81},
        {0xAF19, 0x44, 5, 0, 0x81, 0x44, 5, 0, 0x81},
        {0xAF9A, 0x43, 5, 0, 0x81, 0x43, 5, 0, 0x81},
        {0xAF9B, 0x43, 5, 0, 0x81, 0x46, 5, 0, 0x81},
        {0xAFA0, 0x10, 5, 0, 0x81, 0x46, 5, 0, 0x81},
        {0xAF70, 0x43, 5, 0, 0x81, 0x46, 5, 0, 0x81},
        {0xAFC6, 0x44, 5, 2, 0x82, 0x44, 5, 1, 0x82},
        {0xAFC6, 0x44, 5, 1, 0x82, 0x45, 5, 0, 0x81},
        {0xAFD6, 0x44, 5, 1, 0x82, 0x44, 5, 1, 0x82},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.addr * 1000 + c.work_d);
        HopperRig rig;
        set(obj_anim, c.anim);
        set(obj_work_a, c.work_a);
        set(obj_work_d, c.work_d);
        set(obj_flags, c.flags);
        ASSERT_TRUE(rig.call_addr(kSlot, c.addr));
        EXPECT_EQ(g_cpu.X, kSlot);
        EXPECT_EQ(at(obj_anim), c.anim_after);
        EXPECT_EQ(at(obj_work_a), c.work_a_after);
        EXPECT_EQ(at(obj_work_d), c.work_d_after);
        EXPECT_EQ(at(obj_flags), c.flags_after);
        EXPECT_EQ(at(obj_y), 0x90);
    }
    for (uint16_t addr : {0xAEC3, 0xAEDF, 0xAEEF, 0xAF1A, 0xAF30, 0xAF3F, 0xAF5C, 0xAF6B, 0xAFA5}) {
        SCOPED_TRACE(addr);
        HopperRig rig;
        ASSERT_TRUE(rig.call_addr(kSlot, addr));
        EXPECT_EQ(g_cpu.X, kSlot);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

}  // namespace

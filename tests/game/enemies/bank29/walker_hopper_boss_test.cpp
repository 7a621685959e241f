// The walker/hopper boss pair (types $52 and $53) run through the object engine from its
// head in bank 28 on into bank 29, over a synthetic floor: the whole fight from the entrance
// to the death exit, the ground step's edges and wall jumps, the distance thresholds, the
// hop pause, the shot and the death exit's rise.
#include <gtest/gtest.h>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/enemies/probe_set_terrain.h"
#include "tests/support/behaviour_rig.h"

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 20;
constexpr int kShotSlot = 31;
constexpr uint8_t kFloorLine = 0xB0;  // floor metatiles from this line down

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

// Animation ids of the two variants, as the tables below hold them.
constexpr uint8_t kIntro[2] = {0x20, 0x21};
constexpr uint8_t kAir[2] = {0x22, 0x23};
constexpr uint8_t kGround[2] = {0x24, 0x25};
constexpr uint8_t kRise[2] = {0x26, 0x27};

CartridgeBuilder cart() {
    probe_level::Level level;
    for (int x = 0; x < 0x100; x += 16) level.at(0, x, kFloorLine, 0x10);
    level.at(0, 0x40, kFloorLine - 0x10, 0x10);  // a wall block standing on the floor
    level.at(0, 0xC0, 0x80, 0x10);                // a floating block
    probe_set_terrain::Sets sets;
    sets.ceilings = {1};
    sets.left_walls = {1};
    // head at $9FF7 for both types; the shot's own routine stands in as an RTS
    CartridgeBuilder c = probe_set_terrain::cart(level, sets, {{0x52, 0x9FF7}, {0x53, 0x9FF7}, {0x1B, 0xA2E7}});
    c.put(29, 0xA176, {0x00, 0x01, kIntro[0], kIntro[1], kAir[0], kAir[1], kGround[0], kGround[1],
                       kRise[0], kRise[1]});
    c.put(29, 0xA2E8, {0x10, 0x00, 0xF0, 0xFF});  // shot 16 px ahead, to either side
    return c;
}

struct BossRig : Rig {
    explicit BossRig(uint8_t type, uint16_t x = 0x0080, uint8_t y = 0x20) : Rig(cart()) {
        probe_set_terrain::select();
        player(0x0010, 0x80);
        place(kSlot, type, x, y);
        set(obj_xspeed, 1);
        set(obj_hp, 0x1C);
        set(obj_sprite_flags, 0x84);  // hidden until the entrance is over
    }
    // A boss past its entrance, standing on the floor, in the given state.
    void standing(uint8_t state, uint8_t variant) {
        set(obj_work_d, 1);
        set(obj_work_a, variant);
        set(obj_flags, static_cast<uint8_t>(0x80 | state));
        set(obj_y, 0xA0);
        set(obj_yspeed, 0xFF);
        set(obj_yspeed_sub, 0xAB);
        set(obj_anim, kGround[variant]);
    }
    void player_at(uint16_t x) {
        g_ram[obj_x] = static_cast<uint8_t>(x);
        g_ram[obj_x_screen] = static_cast<uint8_t>(x >> 8);
    }
    // Passes until pred() holds, at most limit; the number of passes, or -1.
    template <class P>
    int until(P pred, int limit) {
        for (int n = 1; n <= limit; ++n) {
            if (!pass()) return -1;
            if (pred()) return n;
        }
        return -1;
    }
};

TEST(WalkerHopperBoss, RunsEntranceDropInWalkHopAndShootThenTheDeathExit) {
    struct Case {
        uint8_t type;
        uint8_t variant;
        uint8_t music;  // after the introduction
        uint8_t player_state_after, bg_change_after;
    };
    const Case cases[] = {{0x52, 0, probe_set_terrain::kStageBank + 1, 0x00, 0x80},
                          {0x53, 1, 0x0C, 0x13, 0x00}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        BossRig rig(c.type);
        // Entrance: the player is held and the boss waits where it was placed.
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(g_ram[player_state], 0x0F);
        EXPECT_EQ(g_ram[music_id], 0x11);
        ASSERT_TRUE(rig.frames(178));
        EXPECT_EQ(at(obj_work_d), 0);
        EXPECT_EQ(at(obj_y), 0x20);
        EXPECT_EQ(at(obj_flags), 0x80);
        ASSERT_TRUE(rig.pass());  // frame 180: over, and the drop-in starts at once
        EXPECT_EQ(at(obj_work_d), 1);
        EXPECT_EQ(g_ram[player_state], 0);
        EXPECT_EQ(g_ram[music_id], c.music);
        EXPECT_EQ(at(obj_sprite_flags) & 0x04, 0);
        EXPECT_EQ(at(obj_yspeed_sub), 0x56);  // a gravity step: $FF:$AB - $55

        // Drop-in: falls to the floor and walks from the landing on.
        int n = rig.until([] { return at(obj_flags) == 0x81; }, 100);
        ASSERT_GT(n, 0);
        EXPECT_EQ(at(obj_work_a), c.variant);
        EXPECT_EQ(at(obj_y), 0xA0);
        EXPECT_EQ(at(obj_anim), kGround[c.variant]);
        uint8_t x0 = at(obj_x);
        ASSERT_TRUE(rig.frames(4));
        EXPECT_EQ(at(obj_x), x0 - 4);  // heading left (toward the player) at 1 px/frame
        EXPECT_EQ(at(obj_flags), 0x81);

        // The player comes near: hopping, a 4-frame pause on the ground first.
        rig.player_at(at(obj_x) - 0x30);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_flags), 0x82);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_work_c), 4);
        EXPECT_EQ(at(obj_yspeed), 0x05);
        EXPECT_EQ(at(obj_yspeed_sub), 0xA8);
        uint8_t x1 = at(obj_x), y1 = at(obj_y);
        ASSERT_TRUE(rig.frames(4));
        EXPECT_EQ(at(obj_work_c), 0);
        EXPECT_EQ(at(obj_x), x1);
        EXPECT_EQ(at(obj_y), y1);
        ASSERT_TRUE(rig.pass());  // off the ground, rising
        EXPECT_LT(at(obj_y), y1);
        EXPECT_EQ(at(obj_anim), kRise[c.variant]);
        EXPECT_EQ(at(obj_flags, kShotSlot), 0);
        set(obj_anim_frame, 1);  // the renderer reached frame 1: a shot leaves
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_flags, kShotSlot), 0x80);
        EXPECT_EQ(at(obj_type, kShotSlot), 0x1B);
        EXPECT_EQ(at(obj_hit_attr, kShotSlot), 0x8B);
        EXPECT_EQ(at(obj_anim, kShotSlot), c.type == 0x53 ? 0x73 : 0x18);
        EXPECT_EQ(at(obj_xspeed, kShotSlot), 4);
        EXPECT_EQ(at(obj_anim_frame), 0);
        set(obj_flags, 0, kShotSlot);

        // Defeated: falls with no contact, plays the death animation, then flies off.
        set(obj_hp, 0);
        set(obj_hit_attr, 0xCA);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_hit_attr), 0);
        n = rig.until([] { return at(obj_anim) == 0x99; }, 100);
        ASSERT_GT(n, 0);
        EXPECT_EQ(at(obj_anim_frame), 1);
        ASSERT_TRUE(rig.frames(3));
        EXPECT_EQ(at(obj_y), 0xA0);  // still playing: no rise
        set(obj_anim_frame, 0);      // the renderer wrapped it
        n = rig.until([] { return at(obj_flags) == 0; }, 200);
        ASSERT_GT(n, 0);
        EXPECT_EQ(g_ram[player_state], c.player_state_after);
        EXPECT_EQ(g_ram[bg_change], c.bg_change_after);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(WalkerHopperBoss, GroundStepTurnsAtTheEdgesJumpsWallsAndKeepsTheGroundAnimation) {
    struct Case {
        const char* what;
        uint8_t landed, dir, x, tmp10, anim;
        uint8_t want_dir, want_anim, want_yspeed;
    };
    const uint8_t g = kGround[1], a = kAir[1];
    const Case cases[] = {
        {"in the air at the edge", 0, 1, 0xE0, 0x10, 0x50, 1, 0x50, 0xFF},
        {"right at $D5", 1, 1, 0xD5, 0x00, 0x50, 1, g, 0xFF},
        {"right at $D6", 1, 1, 0xD6, 0x10, 0x50, 2, 0x50, 0xFF},
        {"left at $2A", 1, 2, 0x2A, 0x00, 0x50, 2, g, 0xFF},
        {"left at $29", 1, 2, 0x29, 0x10, 0x50, 1, 0x50, 0xFF},
        {"against a wall", 1, 1, 0x80, 0x10, 0x50, 1, a, 0x05},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BossRig rig(0x53);
        rig.standing(1, 1);
        set(obj_dir, c.dir);
        set(obj_x, c.x);
        set(obj_anim, c.anim);
        set(obj_anim_frame, 2);
        g_ram[tmp_0f] = static_cast<uint8_t>(0xFE | c.landed);
        g_ram[tmp_10] = c.tmp10;
        ASSERT_TRUE(rig.call_addr(kSlot, 0xA07A));
        EXPECT_EQ(at(obj_dir), c.want_dir);
        EXPECT_EQ(at(obj_anim), c.want_anim);
        EXPECT_EQ(at(obj_anim_frame), c.want_anim == c.anim ? 2 : 0);
        EXPECT_EQ(at(obj_yspeed), c.want_yspeed);
        if (c.want_yspeed == 0x05) {
            EXPECT_EQ(at(obj_yspeed_sub), 0xA8);
        }
    }
    // The ground animation already showing is not restarted.
    BossRig rig(0x53);
    rig.standing(1, 1);
    set(obj_anim_frame, 3);
    g_ram[tmp_0f] = 1;
    g_ram[tmp_10] = 0;
    ASSERT_TRUE(rig.call_addr(kSlot, 0xA07A));
    EXPECT_EQ(at(obj_anim_frame), 3);
}

TEST(WalkerHopperBoss, WalksIntoTheWallBlockAndJumpsIt) {
    BossRig rig(0x52, 0x0060);
    rig.standing(1, 0);
    rig.player_at(0x00F0);  // far away: it walks
    set(obj_dir, 2);
    int n = rig.until([] { return at(obj_yspeed) == 0x05 || at(obj_y) < 0xA0; }, 40);
    ASSERT_GT(n, 0);
    EXPECT_EQ(at(obj_anim), kAir[0]);
    EXPECT_EQ(at(obj_dir), 2);  // a wall jump, not a turn
}

TEST(WalkerHopperBoss, DistanceSixtyIsTheLineBetweenWalkingAndHopping) {
    struct Case {
        uint8_t state, distance, want_flags;
    };
    // walking: $5F hops, $60 walks on; at a hop landing: $60 walks again, $5F hops on
    const Case cases[] = {{1, 0x5F, 0x82}, {1, 0x60, 0x81}, {2, 0x60, 0x81}, {2, 0x5F, 0x82}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.state) << " " << int(c.distance));
        BossRig rig(0x52);
        rig.standing(c.state, 0);
        set(obj_xspeed, 0);  // the hop's sideways move must not change the distance
        rig.player_at(0x0080 + c.distance);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_flags), c.want_flags);
        if (c.state == 2) {
            EXPECT_EQ(at(obj_work_c), 4);
            // walking again takes the small downward speed; hopping keeps the next hop's
            EXPECT_EQ(at(obj_yspeed), c.want_flags == 0x81 ? 0xFF : 0x05);
            EXPECT_EQ(at(obj_yspeed_sub), c.want_flags == 0x81 ? 0xAB : 0xA8);
        }
    }
}

TEST(WalkerHopperBoss, IntroAnimationAtFrameFourThenTheDistanceTest) {
    BossRig rig(0x53);
    rig.standing(1, 1);
    set(obj_anim, 0x99);
    set(obj_anim_frame, 3);
    rig.player_at(0x0090);
    ASSERT_TRUE(rig.pass());  // frame 3: walks, no distance test
    EXPECT_EQ(at(obj_flags), 0x81);
    set(obj_anim, 0x99);
    set(obj_anim_frame, 4);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_anim), kIntro[1]);
    EXPECT_EQ(at(obj_flags), 0x82);
}

TEST(WalkerHopperBoss, WaitsOutTheEntranceEvenWithoutHitPointsAndFightsOnWhileFlashing) {
    BossRig rig(0x52);
    set(obj_hp, 0);
    set(obj_hit_attr, 0x0A);
    ASSERT_TRUE(rig.frames(10));
    EXPECT_EQ(at(obj_flags), 0x80);
    EXPECT_EQ(at(obj_y), 0x20);
    EXPECT_EQ(at(obj_yspeed_sub), 0xAB);  // no gravity step either
    EXPECT_EQ(at(obj_hit_attr), 0x0A);    // the death exit would clear it

    BossRig flashing(0x52);
    flashing.standing(1, 0);
    set(obj_hp, 0x40);  // no hit points, a flash bit still counting
    set(obj_hit_attr, 0x8A);
    ASSERT_TRUE(flashing.pass());
    EXPECT_EQ(at(obj_hit_attr), 0x8A);
    EXPECT_EQ(at(obj_x), 0x7F);
    set(obj_hp, 0);
    ASSERT_TRUE(flashing.pass());
    EXPECT_EQ(at(obj_hit_attr), 0);  // the death exit
}

TEST(WalkerHopperBoss, AboveLineNinetyTheDropInIgnoresTheFloor) {
    // the block at line $80 under x $C0 would hold it at line $70; it falls through
    BossRig rig(0x52, 0x00C8, 0x60);
    set(obj_work_d, 1);
    int n = rig.until([] { return at(obj_y) >= 0x90; }, 60);
    ASSERT_GT(n, 0);
    EXPECT_EQ(at(obj_flags), 0x80);
    EXPECT_EQ(at(obj_x), 0xC8);  // no sideways step while above $90
    // from $90 on, a frame that does not land takes two gravity steps and one x step
    set(obj_x, 0x80);  // clear of the block overhead
    set(obj_y, 0x90);
    set(obj_yspeed, 0x00);
    set(obj_yspeed_sub, 0x00);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_flags), 0x80);
    EXPECT_EQ(at(obj_x), 0x7F);
    EXPECT_EQ(at(obj_yspeed), 0xFF);
    EXPECT_EQ(at(obj_yspeed_sub), 0x56);  // 0 - $55 - $55
}

TEST(WalkerHopperBoss, ShotGoesAheadOnEitherSideAndIsSkippedWithEverySlotTaken) {
    struct Case {
        uint8_t dir;
        uint16_t x;
        uint16_t want_x;
    };
    const Case cases[] = {{1, 0x01F8, 0x0208}, {2, 0x0108, 0x00F8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir);
        BossRig rig(0x52, c.x);
        set(obj_dir, c.dir);
        set(obj_y, 0x77);
        ASSERT_TRUE(rig.call_addr(kSlot, 0xA293));
        EXPECT_EQ(at(obj_x, kShotSlot) | at(obj_x_screen, kShotSlot) << 8, c.want_x);
        EXPECT_EQ(at(obj_y, kShotSlot), 0x77);
        EXPECT_EQ(at(obj_dir, kShotSlot), c.dir);
        EXPECT_EQ(at(obj_hp, kShotSlot), 0);
        EXPECT_EQ(at(obj_anim, kShotSlot), 0x18);
        EXPECT_EQ(g_cpu.X, kSlot);
    }
    BossRig full(0x53);
    full.standing(2, 1);
    for (int s = 16; s < 32; ++s) set(obj_flags, 0x80, s);
    set(obj_yspeed, 0x05);  // rising, at frame 1 of the rise animation
    set(obj_anim, kRise[1]);
    set(obj_anim_frame, 1);
    set(obj_type, 0x77, kShotSlot);
    ASSERT_TRUE(full.call_addr(kSlot, 0xA0D3));
    EXPECT_EQ(at(obj_type, kShotSlot), 0x77);
    EXPECT_EQ(at(obj_anim_frame), 0);  // the rise animation restarts all the same
}

TEST(WalkerHopperBoss, DeathExitSkipsTheFallWhenLandedAndRisesAtMostTwelvePixels) {
    BossRig rig(0x52, 0x0080, 0x40);
    rig.standing(1, 0);
    set(obj_y, 0x40);  // in the air, but already showing the death animation
    set(obj_anim, 0x99);
    set(obj_anim_frame, 2);
    set(obj_hit_attr, 0x8A);
    ASSERT_TRUE(rig.call_addr(kSlot, 0xA180));
    EXPECT_EQ(at(obj_y), 0x40);
    EXPECT_EQ(at(obj_hit_attr), 0x8A);  // the fall (which clears it) was skipped

    ASSERT_TRUE(rig.call_addr(kSlot, 0xA1A2));  // frame not 0: nothing at all
    EXPECT_EQ(at(obj_y), 0x40);

    set(obj_anim_frame, 0);
    set(obj_y, 0xE0);
    set(obj_yspeed, 0x0B);
    set(obj_yspeed_sub, 0xE0);
    set(obj_anim_timer, 0x85);
    ASSERT_TRUE(rig.call_addr(kSlot, 0xA1A2));
    EXPECT_EQ(at(obj_anim_timer), 0);
    EXPECT_EQ(at(obj_yspeed), 0x0C);
    EXPECT_EQ(at(obj_yspeed_sub), 0x00);  // $0B:$E0 + $55 = $0C:$35, held at $0C:$00
    EXPECT_EQ(at(obj_y), 0xD4);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(rig.call_addr(kSlot, 0xA1A2));
    EXPECT_EQ(at(obj_yspeed), 0x0C);
    EXPECT_EQ(at(obj_y), 0xB0);  // 12 px a frame exactly

    // off the top: the slot is freed first, the type read after it is intact
    set(obj_y, 0x08);
    g_ram[bg_change] = 0;
    ASSERT_TRUE(rig.call_addr(kSlot, 0xA1A2));
    EXPECT_EQ(at(obj_flags), 0);
    EXPECT_EQ(at(obj_type), 0x52);
    EXPECT_EQ(g_ram[bg_change], 0x80);
}

}  // namespace

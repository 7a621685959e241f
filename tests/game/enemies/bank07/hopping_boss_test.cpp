// The hopping boss of bank 7 on a floor at row $90: the series start with its random draw
// (carry from the facing service), the landings on the eight spots with a turn every fourth,
// the standing frame that launches the next hop or starts the attack, a whole series through
// the engine, the pause that holds the shown frame, the attack's animation steps, the spread
// of up to eight shots and the aimed shot with its offset added after the aim.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/enemies/probe_set_terrain.h"
#include "tests/support/behaviour_rig.h"

void func_A319_b3();
void func_A42D_b3();
void func_A485_b3();

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 8;  // leaves all of slots 16-31 to the shots
constexpr uint8_t kBoss = 0xD2;
constexpr uint8_t kStand = 0x80;  // y standing on the floor

constexpr uint8_t kSpots[8] = {0x20, 0x38, 0x50, 0x68, 0x90, 0xA8, 0xC0, 0xD8};
constexpr uint8_t kHopSub[4] = {0x40, 0x60, 0x80, 0xA0};
constexpr uint8_t kHopWhole[4] = {0x00, 0x00, 0x01, 0x00};

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

// Spread shot n: speeds and direction that name n.
uint8_t spread_xsub(int n) { return static_cast<uint8_t>(0x80 | n); }
uint8_t spread_x(int n) { return static_cast<uint8_t>(n); }
uint8_t spread_ysub(int n) { return static_cast<uint8_t>(0x40 | n); }
uint8_t spread_y(int n) { return static_cast<uint8_t>(0x10 | n); }
uint8_t spread_dir(int n) { return static_cast<uint8_t>(n & 1 ? 0x05 : 0x06); }

// Floor under screens 0-2 at row $90; row set $1F is the ceiling set, column set $21 the
// left wall set (no walls in the level). The boss is reached through the bank's entry $A006.
CartridgeBuilder cart() {
    probe_level::Level l;
    for (int s = 0; s < 3; ++s)
        for (int x = 0; x < 0x100; x += 16) l.at(s, x, 0x90, 0x10);
    CartridgeBuilder c = probe_set_terrain::cart(l, {{0x1F}, {0x21}, {}}, {{kBoss, 0xA006}});
    c.put(7, 0xA4DF, std::vector<uint8_t>(kSpots, kSpots + 8));
    c.put(7, 0xA4E7, std::vector<uint8_t>(kHopSub, kHopSub + 4));
    c.put(7, 0xA4EB, std::vector<uint8_t>(kHopWhole, kHopWhole + 4));
    c.put(7, 0xA4EF, {0x10, 0x00, 0xF0, 0xFF});  // aimed shot: +16 moving right, -16 left
    std::vector<uint8_t> xsub, x, ysub, y, dir;
    for (int n = 0; n < 8; ++n) {
        xsub.push_back(spread_xsub(n));
        x.push_back(spread_x(n));
        ysub.push_back(spread_ysub(n));
        y.push_back(spread_y(n));
        dir.push_back(spread_dir(n));
    }
    c.put(7, 0xA4F3, xsub);
    c.put(7, 0xA4FB, x);
    c.put(7, 0xA503, ysub);
    c.put(7, 0xA50B, y);
    c.put(7, 0xA513, dir);
    return c;
}

struct BossRig : Rig {
    BossRig(uint16_t x, uint8_t y, uint16_t player_x, uint8_t player_y = kStand) : Rig(cart()) {
        probe_set_terrain::select();
        m.map_prg(28, 7);
        g_ram[prg_r7] = 7;
        player(player_x, player_y);
        place(kSlot, kBoss, x, y);
    }
    // Dispatch misses other than the shared closing RTS $A301, which the re-aiming shot holds.
    int other_misses() const {
        int n = 0;
        for (uint16_t a : missed()) n += a != 0xA301;
        return n;
    }
};

int children(uint8_t type) {
    int n = 0;
    for (int s = 16; s < 32; ++s) n += (g_ram[obj_flags + s] & 0x80) && g_ram[obj_type + s] == type;
    return n;
}

TEST(B07HoppingBoss, ASeriesDrawsOneToFourHopsWithTheFacingCarryAndLaunchesTheFirst) {
    struct Case {
        uint8_t e4, e6, dir, sum;
    } cases[] = {
        {0x10, 0x21, 0x01, 0x31},  // plain right: no carry
        {0x10, 0x21, 0x05, 0x32},  // bit 2 of obj_dir comes out of $F883 as the carry
        {0xFF, 0x03, 0x02, 0x02},  // plain left, the sum wraps
        {0x80, 0x83, 0x06, 0x04},  // left with bit 2: wraps with the carry
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sum " << int(c.sum));
        BossRig rig(0x0140, 0x30, 0x0020);  // high in the air: the series starts in flight
        set(obj_dir, c.dir);
        set(obj_work_b, 2);
        g_ram[rng_state] = c.e4;
        g_ram[rng_state + 1] = 0x5A;
        g_ram[rng_state + 2] = c.e6;
        g_ram[rng_state + 3] = 0x77;
        ASSERT_TRUE(rig.call(kSlot, func_A319_b3));
        EXPECT_EQ(g_ram[rng_state + 3], c.sum) << "overwritten at the series start";
        EXPECT_EQ(g_ram[rng_state], c.e4);
        EXPECT_EQ(g_ram[rng_state + 1], 0x5A);
        EXPECT_EQ(g_ram[rng_state + 2], c.e6);
        EXPECT_EQ(at(obj_work_c), (c.sum & 3) + 1);
        EXPECT_EQ(at(obj_anim), 0x37);
        EXPECT_EQ(at(obj_anim_timer), 0);
        EXPECT_EQ(at(obj_flags), 0x80) << "still the hop phase";
        // The impulse $06:$88 less one gravity step, then hop 2's speed along obj_dir.
        EXPECT_EQ(at(obj_yspeed), 0x06);
        EXPECT_EQ(at(obj_yspeed_sub), 0x33);
        EXPECT_EQ(at(obj_xspeed), kHopWhole[2]);
        EXPECT_EQ(at(obj_xspeed_sub), kHopSub[2]);
        bool left = c.dir & 2;
        EXPECT_EQ(at(obj_x), left ? 0x3E : 0x41);
        EXPECT_EQ(at(obj_x_screen), 1);
        EXPECT_EQ(at(obj_sprite_flags) & 0x40, left ? 0x00 : 0x40);
        EXPECT_EQ(at(obj_dir), c.dir);
        EXPECT_EQ(g_cpu.X, kSlot);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(B07HoppingBoss, InFlightTheHopSpeedFollowsTheCounterAndTheShownFrameIsHeld) {
    for (int b = 0; b < 8; ++b) {
        SCOPED_TRACE(testing::Message() << "obj_work_b " << b);
        BossRig rig(0x0180, 0x30, 0x0020);
        set(obj_dir, 0x02);
        set(obj_work_b, static_cast<uint8_t>(b));
        set(obj_work_c, 3);
        set(obj_anim_timer, 5);
        set(obj_yspeed, 0x02);
        ASSERT_TRUE(rig.call(kSlot, func_A319_b3));
        EXPECT_EQ(at(obj_xspeed), kHopWhole[b & 3]);
        EXPECT_EQ(at(obj_xspeed_sub), kHopSub[b & 3]);
        EXPECT_EQ(at(obj_x), 0x80 - kHopWhole[b & 3] - 1) << "moved left by the speed";
        EXPECT_EQ(at(obj_anim_timer), 0);
        EXPECT_EQ(at(obj_work_c), 3) << "no new series while hops are left";
        EXPECT_EQ(at(obj_work_b), b);
        EXPECT_EQ(g_cpu.X, kSlot);
    }
}

// Eight landings in a row: the spots in table order, the counter modulo 8, a turn after the
// landings that bring the counter to 4 and to 0; the screen byte and the fraction stay.
TEST(B07HoppingBoss, LandingsVisitTheEightSpotsAndTurnAfterEveryFourth) {
    BossRig rig(0x0177, kStand, 0x0020);
    set(obj_dir, 0x01);
    set(obj_sprite_flags, 0xC0);
    set(obj_x_sub, 0x5C);
    set(obj_work_c, 4);
    uint8_t dir = 0x01, flags = 0xC0;
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(testing::Message() << "landing " << k);
        set(obj_anim_frame, 0);
        set(obj_anim_timer, 6);
        set(obj_yspeed, 0xFF);
        set(obj_yspeed_sub, 0xAB);
        ASSERT_TRUE(rig.call(kSlot, func_A319_b3));
        EXPECT_EQ(at(obj_x), kSpots[k]);
        EXPECT_EQ(at(obj_x_screen), 1);
        EXPECT_EQ(at(obj_x_sub), 0x5C);
        EXPECT_EQ(at(obj_anim_frame), 1);
        EXPECT_EQ(at(obj_anim_timer), 0);
        EXPECT_EQ(at(obj_work_b), (k + 1) & 7);
        if (((k + 1) & 3) == 0) {
            dir ^= 3;
            flags ^= 0x40;
        }
        EXPECT_EQ(at(obj_dir), dir);
        EXPECT_EQ(at(obj_sprite_flags), flags);
        EXPECT_EQ(at(obj_work_c), 4) << "landings do not count hops";
        EXPECT_EQ(g_cpu.X, kSlot);
        EXPECT_EQ(rig.misses(), 0u);
    }
    EXPECT_EQ(dir, 0x01) << "two turns in eight landings";
}

// Standing between hops: only timer 8 (exactly) ends the stand; the last hop starts the
// attack facing the player with obj_dir kept.
TEST(B07HoppingBoss, TheStandingFrameLaunchesTheNextHopOrStartsTheAttack) {
    struct Case {
        const char* what;
        uint8_t timer, hops, flags;
        uint8_t hops_after, flags_after, anim_after, yspeed_after;
    } cases[] = {
        {"timer 7: wait", 0x07, 2, 0x80, 2, 0x80, 0x37, 0xFF},
        {"timer 8 with the blink bit: wait", 0x88, 2, 0x80, 2, 0x80, 0x37, 0xFF},
        {"timer 8: next hop's impulse", 0x08, 2, 0x80, 1, 0x80, 0x37, 0x06},
        {"timer 8, last hop: the attack", 0x08, 1, 0x80, 0, 0x81, 0x38, 0xFF},
        {"the attack keeps the boss bit", 0x08, 1, 0xC0, 0, 0xC1, 0x38, 0xFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BossRig rig(0x0090, kStand, 0x0020);
        set(obj_flags, c.flags);
        set(obj_anim, 0x37);
        set(obj_anim_frame, 1);
        set(obj_anim_timer, c.timer);
        set(obj_work_c, c.hops);
        set(obj_work_b, 3);
        set(obj_dir, 0x01);
        set(obj_sprite_flags, 0xC0);
        ASSERT_TRUE(rig.call(kSlot, func_A319_b3));
        EXPECT_EQ(at(obj_work_c), c.hops_after);
        EXPECT_EQ(at(obj_flags), c.flags_after);
        EXPECT_EQ(at(obj_anim), c.anim_after);
        EXPECT_EQ(at(obj_yspeed), c.yspeed_after);
        EXPECT_EQ(at(obj_yspeed_sub), c.yspeed_after == 0x06 ? 0x88 : 0xAB);
        EXPECT_EQ(at(obj_x), 0x90) << "no move on a standing frame";
        EXPECT_EQ(at(obj_work_b), 3);
        EXPECT_EQ(at(obj_dir), 0x01);
        if (c.anim_after == 0x38) {
            EXPECT_EQ(at(obj_anim_frame), 0);
            EXPECT_EQ(at(obj_sprite_flags) & 0x40, 0x00) << "faces the player on the left";
        } else {
            EXPECT_EQ(at(obj_anim_frame), 1);
            EXPECT_EQ(at(obj_anim_timer), c.timer);
            EXPECT_EQ(at(obj_sprite_flags), 0xC0);
        }
        EXPECT_EQ(g_cpu.X, kSlot);
        EXPECT_EQ(rig.other_misses(), 0);
    }
}

// After an attack: 100 engine frames with the shown frame held (the renderer's timer cleared
// each frame) and the sprite toward the player, then frame 0 and a new series next frame.
TEST(B07HoppingBoss, ThePauseHoldsTheFrameForAHundredFramesThenStartsASeries) {
    BossRig rig(0x0090, kStand, 0x00F0);
    set(obj_anim, 0x37);
    set(obj_anim_frame, 1);
    set(obj_work_a, 0x64);
    set(obj_work_c, 0);
    set(obj_dir, 0x02);
    set(obj_sprite_flags, 0x80);
    g_ram[rng_state] = 0x21;
    g_ram[rng_state + 2] = 0x10;
    g_ram[rng_state + 3] = 0x77;
    for (int f = 1; f <= 100; ++f) {
        SCOPED_TRACE(testing::Message() << "pause frame " << f);
        set(obj_anim_timer, 0x03);  // as the renderer would have advanced it
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_work_a), 100 - f);
        EXPECT_EQ(at(obj_anim_frame), f == 100 ? 0 : 1);
        EXPECT_EQ(at(obj_anim_timer), 0);
        EXPECT_EQ(at(obj_anim), 0x37);
        EXPECT_EQ(at(obj_dir), 0x02) << "obj_dir kept";
        EXPECT_EQ(at(obj_sprite_flags) & 0x40, 0x40) << "faces the player on the right";
        EXPECT_EQ(at(obj_x), 0x90);
        EXPECT_EQ(g_ram[rng_state + 3], 0x77);
    }
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(g_ram[rng_state + 3], 0x31);
    EXPECT_EQ(at(obj_work_c), 2);
    EXPECT_LT(at(obj_x), 0x90) << "the first hop leaves along obj_dir (left)";
    EXPECT_EQ(rig.misses(), 0u);
}

// A whole series through the engine, with a stand-in for the sprite renderer: animation $37
// as frame 0 (hopping) and frame 1 (standing), each held 9 frames. The drawn count of hops
// is made, each landing on the next spot, and the stand after the last starts the attack.
TEST(B07HoppingBoss, ASeriesMakesTheDrawnNumberOfHopsThenAttacks) {
    for (int drawn = 1; drawn <= 4; ++drawn) {
        SCOPED_TRACE(testing::Message() << drawn << " hops");
        BossRig rig(0x0190, kStand, 0x0020);
        set(obj_dir, 0x01);
        set(obj_work_b, 6);
        g_ram[rng_state] = 0x40;
        g_ram[rng_state + 2] = static_cast<uint8_t>(drawn - 1);
        std::vector<uint8_t> spots;
        int frames = 0;
        while ((at(obj_flags) & 0x0F) == 0 && frames < 1000) {
            uint8_t frame_before = at(obj_anim_frame);
            ASSERT_TRUE(rig.pass());
            ++frames;
            if (frame_before == 0 && at(obj_anim_frame) == 1) spots.push_back(at(obj_x));
            if (at(obj_anim) == 0x37 && (g_ram[obj_anim_timer + kSlot] += 1) >= 9) {
                set(obj_anim_timer, 0);
                g_ram[obj_anim_frame + kSlot] ^= 1;
            }
        }
        ASSERT_EQ(at(obj_flags), 0x81) << "the attack started";
        EXPECT_EQ(at(obj_anim), 0x38);
        std::vector<uint8_t> expected;
        for (int k = 0; k < drawn; ++k) expected.push_back(kSpots[(6 + k) & 7]);
        EXPECT_EQ(spots, expected);
        EXPECT_EQ(at(obj_work_b), (6 + drawn) & 7);
        EXPECT_EQ(at(obj_dir), drawn >= 2 ? 0x02 : 0x01) << "turned after the landing on spot 7";
        EXPECT_EQ(rig.other_misses(), 0);
    }
}

// The attack phase, one frame each: the animation steps when frame and timer are both 0,
// the shots only in the first frame of frame 3 of $38 and frame $0A of $39.
TEST(B07HoppingBoss, TheAttackPhaseStepsItsAnimationsAndShootsOnTheirFrames) {
    struct Case {
        const char* what;
        uint8_t flags, anim, frame, timer;
        uint8_t flags_after, anim_after, frame_after, work_a_after;
        int spread, aimed;
    } cases[] = {
        {"$38 wrapped: $39", 0x81, 0x38, 0, 0, 0x81, 0x39, 0, 0, 0, 0},
        {"$39 wrapped: pause", 0x81, 0x39, 0, 0, 0x80, 0x37, 1, 0x64, 0, 0},
        {"$39 wrapped keeps the boss bit", 0xC1, 0x39, 0, 0, 0xC0, 0x37, 1, 0x64, 0, 0},
        {"any state but 0 attacks", 0x83, 0x39, 0, 0, 0x82, 0x37, 1, 0x64, 0, 0},
        {"$38 frame 3, timer 0: the spread", 0x81, 0x38, 3, 0, 0x81, 0x38, 3, 0, 8, 0},
        {"$38 frame 3, timer 1: nothing", 0x81, 0x38, 3, 1, 0x81, 0x38, 3, 0, 0, 0},
        {"$38 frame 2: nothing", 0x81, 0x38, 2, 0, 0x81, 0x38, 2, 0, 0, 0},
        {"$38 frame $0A: nothing", 0x81, 0x38, 0x0A, 0, 0x81, 0x38, 0x0A, 0, 0, 0},
        {"$39 frame $0A, timer 0: the aimed shot", 0x81, 0x39, 0x0A, 0, 0x81, 0x39, 0x0A, 0, 0, 1},
        {"$39 frame $0A, timer 2: nothing", 0x81, 0x39, 0x0A, 2, 0x81, 0x39, 0x0A, 0, 0, 0},
        {"$39 frame 3: nothing", 0x81, 0x39, 3, 0, 0x81, 0x39, 3, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BossRig rig(0x0090, kStand, 0x0020);
        set(obj_flags, c.flags);
        set(obj_anim, c.anim);
        set(obj_anim_frame, c.frame);
        set(obj_anim_timer, c.timer);
        set(obj_dir, 0x01);
        set(obj_sprite_flags, 0xC0);
        ASSERT_TRUE(rig.call(kSlot, func_A319_b3));
        EXPECT_EQ(at(obj_flags), c.flags_after);
        EXPECT_EQ(at(obj_anim), c.anim_after);
        EXPECT_EQ(at(obj_anim_frame), c.frame_after);
        EXPECT_EQ(at(obj_work_a), c.work_a_after);
        EXPECT_EQ(children(0x43), c.spread);
        EXPECT_EQ(children(0xB8), c.aimed);
        EXPECT_EQ(at(obj_dir), 0x01) << "obj_dir kept";
        EXPECT_EQ(at(obj_sprite_flags) & 0x40, 0x00) << "faces the player on the left";
        EXPECT_EQ(at(obj_x), 0x90);
        EXPECT_EQ(g_cpu.X, kSlot);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

// The spread: shot n = 7 down to 0 into the highest free slots, each from table entry n; as
// many shots as free slots; the child's y is the boss's - 8 without a borrow.
TEST(B07HoppingBoss, TheSpreadMakesUpToEightShotsFromTheTables) {
    for (int used : {0, 13, 16}) {
        SCOPED_TRACE(testing::Message() << used << " of slots 16-31 in use");
        BossRig rig(0x01A4, 0x05, 0x0020);
        set(obj_sprite_flags, 0xC3);
        for (int s = 16; s < 16 + used; ++s) {
            g_ram[obj_flags + s] = 0x80;
            g_ram[obj_type + s] = 0x11;
        }
        g_ram[tmp_00] = 0x55;
        ASSERT_TRUE(rig.call(kSlot, func_A42D_b3));
        int free = 16 - used;
        int made = free < 8 ? free : 8;
        EXPECT_EQ(children(0x43), made);
        for (int i = 0; i < made; ++i) {
            int s = 31 - i, n = 7 - i;
            SCOPED_TRACE(testing::Message() << "slot " << s << ", shot " << n);
            EXPECT_EQ(g_ram[obj_flags + s], 0x80);
            EXPECT_EQ(g_ram[obj_xspeed_sub + s], spread_xsub(n));
            EXPECT_EQ(g_ram[obj_xspeed + s], spread_x(n));
            EXPECT_EQ(g_ram[obj_yspeed_sub + s], spread_ysub(n));
            EXPECT_EQ(g_ram[obj_yspeed + s], spread_y(n));
            EXPECT_EQ(g_ram[obj_dir + s], spread_dir(n));
            EXPECT_EQ(g_ram[obj_anim + s], 0x3A);
            EXPECT_EQ(g_ram[obj_anim_frame + s], 0);
            EXPECT_EQ(g_ram[obj_sprite_flags + s], 0xD0) << "$90 with the boss's facing bit";
            EXPECT_EQ(g_ram[obj_hit_attr + s], 0x8B);
            EXPECT_EQ(g_ram[obj_x + s], 0xA4);
            EXPECT_EQ(g_ram[obj_x_screen + s], 0x01);
            EXPECT_EQ(g_ram[obj_y + s], 0xFD);
            EXPECT_EQ(g_ram[obj_y_screen + s], 0x00);
        }
        if (free > 8) {
            EXPECT_EQ(g_ram[obj_flags + 23], 0x00) << "no ninth shot";
        }
        EXPECT_EQ(g_cpu.X, kSlot);
        EXPECT_EQ(g_ram[tmp_00], kSlot);
        EXPECT_EQ(g_ram[tmp_01], made == 8 ? 0xFF : 7 - made);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

// The aimed shot: aimed from the boss's x at speed $02:$00, then moved by the 16-bit offset
// by its direction (the carry reaching the screen byte); no free slot: no shot.
TEST(B07HoppingBoss, TheAimedShotIsAimedFromTheBossThenOffsetByItsDirection) {
    struct Case {
        const char* what;
        uint16_t boss_x, player_x;
        uint8_t dir, dx;
        uint16_t shot_x;
    } cases[] = {
        {"player left: -16, borrow from the screen", 0x0108, 0x0088, 0x06, 0x80, 0x00F8},
        {"player right: +16, carry into the screen", 0x01F8, 0x0238, 0x05, 0x40, 0x0208},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BossRig rig(c.boss_x, 0x60, c.player_x, 0xA0);
        set(obj_sprite_flags, 0x80);
        ASSERT_TRUE(rig.call(kSlot, func_A485_b3));
        ASSERT_EQ(children(0xB8), 1);
        int s = 31;
        EXPECT_EQ(g_ram[obj_flags + s], 0x80);
        EXPECT_EQ(g_ram[obj_anim + s], 0x3C);
        EXPECT_EQ(g_ram[obj_hit_attr + s], 0x8A);
        EXPECT_EQ(g_ram[obj_y + s], 0x65);
        EXPECT_EQ(g_ram[obj_dir + s], c.dir);
        EXPECT_EQ(g_ram[tmp_0c], c.dir);
        EXPECT_EQ(g_ram[tmp_0a], c.dx) << "distance from the boss's x: aimed before the offset";
        EXPECT_EQ(g_ram[tmp_0b], 0xA0 - 0x65);
        EXPECT_EQ(g_ram[obj_xspeed + s], 0x02) << "the longer axis gets the whole speed";
        EXPECT_EQ(g_ram[obj_xspeed_sub + s], 0x00);
        EXPECT_EQ(g_ram[obj_x + s] | g_ram[obj_x_screen + s] << 8, c.shot_x);
        EXPECT_EQ(g_ram[tmp_0e], kSlot);
        EXPECT_EQ(g_ram[tmp_0f], s);
        EXPECT_EQ(g_cpu.X, kSlot);
        EXPECT_EQ(rig.misses(), 0u);
    }
    BossRig rig(0x0108, 0x60, 0x0088, 0xA0);
    for (int s = 16; s < 32; ++s) g_ram[obj_flags + s] = 0x80;
    ASSERT_TRUE(rig.call(kSlot, func_A485_b3));
    EXPECT_EQ(children(0xB8), 0);
    EXPECT_EQ(g_cpu.X, kSlot);
    EXPECT_EQ(g_ram[tmp_0e], kSlot);
}

}  // namespace

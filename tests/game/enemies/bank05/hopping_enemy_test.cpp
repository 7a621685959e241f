// The hopping enemy of bank 5 on a floor at row $90: the hop count and the shooting hop drawn
// with the entry carry, each landing facing the player and aiming the next hop at the
// distance plus a random offset (the plain distance where the sum would wrap) over the
// hop's flight time, the shots at the top of the chosen hop only, the switch to the dash
// after the last landing, and a whole cycle of hops, dash and back through the engine.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/enemies/probe_set_terrain.h"
#include "tests/support/behaviour_rig.h"

void func_A393_b2();
void func_A398_b2();
void func_A3A3_b2();
void func_A3BE_b2();
void func_A3C1_b2();
void func_A422_b2();

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 20;
constexpr uint8_t kHopper = 0xB2, kShot = 0xB6;
constexpr uint8_t kStand = 0x80;  // y standing on the floor

// Tables by r = 0-3 (rows of the hop tables) and by the set-up's random 0-3.
constexpr uint8_t kOffsets[4] = {0x10, 0xF0, 0x7F, 0x80};  // +16, -16, +127, -128
constexpr uint8_t kYSub[4] = {0x00, 0x40, 0x80, 0xC0};
constexpr uint8_t kY[4] = {0x03, 0x04, 0x05, 0x06};
constexpr uint8_t kFlight[4] = {0x20, 0x10, 0x40, 0x30};
constexpr uint8_t kHops[4] = {2, 0, 3, 1};
constexpr uint8_t kShootOn[4] = {1, 0, 0, 0};

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

// Floor under screens 0 and 1 at row $90; row set $1F is the ceiling set, no walls. The state
// handlers $A3A6, $A3BE and the dash $A462; shots run the RTS at $A43C and stay put.
CartridgeBuilder cart() {
    probe_level::Level l;
    for (int x = 0; x < 0x100; x += 16) l.at(0, x, 0x90, 0x10).at(1, x, 0x90, 0x10);
    CartridgeBuilder c = probe_set_terrain::cart(l, {{0x1F}, {0x21}, {}}, {{kHopper, 0xA393}, {kShot, 0xA43C}});
    c.put(5, 0xA4ED, {0xA6, 0xBE, 0x62, 0xA3, 0xA3, 0xA4});
    auto put4 = [&c](uint16_t a, const uint8_t* v) { c.put(5, a, std::vector<uint8_t>(v, v + 4)); };
    put4(0xA4F3, kOffsets);
    put4(0xA4F7, kYSub);
    put4(0xA4FB, kY);
    put4(0xA4FF, kFlight);
    put4(0xA503, kHops);
    put4(0xA507, kShootOn);
    c.put(5, 0xA50B, {0x00, 0x20, 0xE0});
    return c;
}

struct HopRig : Rig {
    HopRig(uint16_t x, uint8_t y, uint16_t player_x) : Rig(cart()) {
        probe_set_terrain::select();
        m.map_prg(28, 5);
        g_ram[prg_r7] = 5;
        player(player_x, kStand);
        place(kSlot, kHopper, x, y);
    }
    int shots() const {
        int n = 0;
        for (int s = 16; s < 32; ++s) n += (at(obj_flags, s) & 0x80) && at(obj_type, s) == kShot;
        return n;
    }
};

uint8_t g_carry;  // the carry a direct entry starts with

TEST(B05HoppingEnemy, TheSetUpDrawsTheHopsWithTheEntryCarryAndGoesOnInTheSameFrame) {
    struct Case {
        uint8_t e4, e5, carry, sum;
    } cases[] = {{0x10, 0x20, 0, 0x30}, {0x10, 0x20, 1, 0x31}, {0xFF, 0x02, 1, 0x02}, {0x80, 0x83, 0, 0x03}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sum " << int(c.sum));
        HopRig rig(0x0040, 0x30, 0x00C0);  // high in the air: no landing yet
        set(obj_dir, 0x01);
        set(obj_xspeed, 0x01);
        g_ram[rng_state] = c.e4;
        g_ram[rng_state + 1] = c.e5;
        g_ram[rng_state + 3] = 0x77;
        g_carry = c.carry;
        ASSERT_TRUE(rig.call(kSlot, [] {
            g_cpu.C = g_carry;
            func_A393_b2();
        }));
        EXPECT_EQ(g_ram[rng_state + 2], c.sum);
        EXPECT_EQ(g_ram[rng_state], c.e4);
        EXPECT_EQ(g_ram[rng_state + 3], 0x77) << "no hop drawn in the air";
        EXPECT_EQ(at(obj_work_a), kHops[c.sum & 3]);
        EXPECT_EQ(at(obj_work_c), kShootOn[c.sum & 3]);
        EXPECT_EQ(at(obj_flags), 0x81);
        // State 1 in the same frame: the fall step and one step along the facing.
        EXPECT_EQ(at(obj_x), 0x41);
        EXPECT_EQ(at(obj_yspeed), 0xFF) << "gravity applied: $FF:$AB - $55";
        EXPECT_EQ(at(obj_yspeed_sub), 0x56);
        EXPECT_EQ(g_cpu.X, kSlot);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

// Each landing: face the player, one hop fewer, the next hop by r = (rng_state[0] +
// rng_state[2]) AND 3 (the facing services leave the carry clear), x speed = distance
// term * 256 / flight time.
TEST(B05HoppingEnemy, ALandingAimsTheNextHopAtThePlayer) {
    struct Case {
        const char* what;
        uint16_t x, player_x;
        uint8_t r;
        uint8_t xspeed, xspeed_sub;
    } cases[] = {
        {"+16 on $60 over 32 frames", 0x0040, 0x00A0, 0, 0x03, 0x80},
        {"-16 on $60 over 16 frames", 0x00A0, 0x0040, 1, 0x05, 0x00},
        {"+127 on $A0 would pass 255: $A0 over 64 frames", 0x0020, 0x00C0, 2, 0x02, 0x80},
        {"-128 on $60 would pass 0: $60 over 48 frames", 0x00A0, 0x0040, 3, 0x02, 0x00},
        {"+127 on $30: $AF over 64 frames", 0x0150, 0x0180, 2, 0x02, 0xBC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HopRig rig(c.x, kStand, c.player_x);
        set(obj_flags, 0x81);
        set(obj_work_a, 2);
        set(obj_work_c, 0);
        set(obj_dir, c.player_x > c.x ? 0x02 : 0x01);  // facing away before the landing
        set(obj_sprite_flags, c.player_x > c.x ? 0x80 : 0xC0);
        g_ram[rng_state] = 0x40;
        g_ram[rng_state + 2] = static_cast<uint8_t>(0x10 + c.r);
        ASSERT_TRUE(rig.call(kSlot, func_A393_b2));
        EXPECT_EQ(g_ram[rng_state + 3], 0x50 + c.r);
        EXPECT_EQ(at(obj_work_a), 1);
        EXPECT_EQ(at(obj_dir), c.player_x > c.x ? 0x01 : 0x02);
        EXPECT_EQ(at(obj_sprite_flags) & 0x40, c.player_x > c.x ? 0x40 : 0x00);
        EXPECT_EQ(at(obj_yspeed_sub), kYSub[c.r]);
        EXPECT_EQ(at(obj_yspeed), kY[c.r]);
        EXPECT_EQ(at(obj_xspeed), c.xspeed);
        EXPECT_EQ(at(obj_xspeed_sub), c.xspeed_sub);
        EXPECT_EQ(at(obj_x), static_cast<uint8_t>(c.x)) << "no step in the landing frame";
        EXPECT_EQ(at(obj_y), kStand);
        EXPECT_EQ(at(obj_flags), 0x81);
        EXPECT_EQ(g_cpu.X, kSlot);
    }
}

TEST(B05HoppingEnemy, TheLandingAfterTheLastHopStartsTheDash) {
    HopRig rig(0x0040, kStand, 0x00A0);
    set(obj_flags, 0x81);
    set(obj_work_a, 0);  // an entry of 0 hops switches at the first landing
    set(obj_xspeed, 0x05);
    set(obj_xspeed_sub, 0x33);
    set(obj_anim, 0x07);
    set(obj_anim_frame, 0x02);
    g_ram[rng_state + 3] = 0x77;
    ASSERT_TRUE(rig.call(kSlot, func_A393_b2));
    EXPECT_EQ(at(obj_flags), 0x82);
    EXPECT_EQ(at(obj_xspeed), 0x02);
    EXPECT_EQ(at(obj_xspeed_sub), 0x00);
    EXPECT_EQ(at(obj_work_b), 0x3C);
    EXPECT_EQ(at(obj_anim), 0x01);
    EXPECT_EQ(at(obj_anim_frame), 0x01);
    EXPECT_EQ(at(obj_anim_timer), 0x00);
    EXPECT_EQ(at(obj_work_a), 0xFF);
    EXPECT_EQ(at(obj_dir), 0x01) << "faced the player first";
    EXPECT_EQ(g_ram[rng_state + 3], 0x77) << "no hop drawn";
    EXPECT_EQ(g_cpu.X, kSlot);
}

// In the air the shots go on the hop whose obj_work_a equals obj_work_c, in the frame its
// y speed turns from rising (or level) to falling; every airborne frame steps along the
// facing.
TEST(B05HoppingEnemy, ShootsOnlyAtTheTopOfTheChosenHop) {
    struct Case {
        const char* what;
        uint8_t work_a, work_c, yspeed, yspeed_sub;
        int shots;
    } cases[] = {
        {"chosen hop, rising into the top", 1, 1, 0x00, 0x20, 3},
        {"chosen hop, level into falling", 0, 0, 0x00, 0x00, 3},
        {"chosen hop, still rising after the step", 1, 1, 0x01, 0x00, 0},
        {"chosen hop, already falling", 1, 1, 0xFF, 0xF0, 0},
        {"another hop at its top", 2, 1, 0x00, 0x20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HopRig rig(0x0040, 0x40, 0x00C0);
        set(obj_flags, 0x81);
        set(obj_work_a, c.work_a);
        set(obj_work_c, c.work_c);
        set(obj_yspeed, c.yspeed);
        set(obj_yspeed_sub, c.yspeed_sub);
        set(obj_dir, 0x02);
        set(obj_xspeed, 0x01);
        ASSERT_TRUE(rig.call(kSlot, func_A393_b2));
        EXPECT_EQ(rig.shots(), c.shots);
        EXPECT_EQ(at(obj_x), 0x3F) << "one step left, shots or not";
        EXPECT_EQ(at(obj_work_a), c.work_a);
        EXPECT_EQ(g_cpu.X, kSlot);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

// A spawned enemy in the air drifts along its facing at its spawn x speed until it lands.
TEST(B05HoppingEnemy, DoesNotHopUntilItLands) {
    HopRig rig(0x0080, 0x20, 0x0030);
    set(obj_dir, 0x01);  // facing away from the player
    set(obj_xspeed, 0x01);
    set(obj_xspeed_sub, 0x80);
    // The engine enters with the carry set (bank 5 already mapped): $FF + $00 + 1 = $00,
    // r = 0: two hops.
    g_ram[rng_state] = 0xFF;
    g_ram[rng_state + 1] = 0x00;
    int landed_at = 0;
    for (int f = 1; f <= 40 && !landed_at; ++f) {
        ASSERT_TRUE(rig.pass());
        if (f == 1) {
            ASSERT_EQ(g_ram[rng_state + 2], 0x00) << "the entry carry was set";
        }
        if (at(obj_work_a) != kHops[0]) {
            landed_at = f;
        } else {
            EXPECT_EQ(at(obj_dir), 0x01) << "frame " << f;
        }
    }
    ASSERT_NE(landed_at, 0);
    EXPECT_EQ(at(obj_y), kStand);
    EXPECT_EQ(at(obj_x), static_cast<uint8_t>(0x80 + (landed_at - 1) * 0x180 / 0x100)) << "drifted right until then";
    EXPECT_EQ(at(obj_dir), 0x02) << "turned to the player on landing";
    EXPECT_EQ(at(obj_yspeed), kY[g_ram[rng_state + 3] & 3]);
}

// A seeded cycle through the engine: with 2 hops to make it lands 3 times, hops twice
// toward the player, shoots at the top of the first hop (obj_work_a 1), then dashes 60
// frames (held on frame 1, as no renderer advances it) and returns to state 0.
TEST(B05HoppingEnemy, HopsTowardThePlayerThenDashesAndStartsOver) {
    HopRig rig(0x0040, kStand, 0x00B0);
    g_ram[rng_state] = 0xFF;  // set-up: $FF + $00 + the entry carry: r = 0, two hops,
    g_ram[rng_state + 1] = 0x00;  // shots on obj_work_a 1
    std::vector<int> hops, states;
    int shots_at = 0;
    int dash_from = 0, back_at = 0;
    int dx_before = 0x70;
    std::vector<int> dx_at_landing;
    for (int f = 1; f <= 400 && !back_at; ++f) {
        uint8_t ys = at(obj_yspeed);
        ASSERT_TRUE(rig.pass()) << "frame " << f;
        uint8_t state = at(obj_flags) & 0x0F;
        if (state == 1 && at(obj_yspeed) != ys && at(obj_y) == kStand && (at(obj_yspeed) & 0x80) == 0) {
            hops.push_back(f);
            dx_at_landing.push_back(std::abs(0xB0 - at(obj_x)));
        }
        if (!shots_at && rig.shots()) shots_at = f;
        if (state == 2 && !dash_from) dash_from = f;
        if (dash_from && state == 0) back_at = f;
    }
    ASSERT_EQ(hops.size(), 2u);
    EXPECT_EQ(hops[0], 1) << "standing at the start: the first landing is at once";
    EXPECT_LT(dx_at_landing[1], dx_before) << "the hop took it toward the player";
    EXPECT_GT(shots_at, hops[0]);
    EXPECT_LT(shots_at, hops[1]);
    EXPECT_EQ(rig.shots(), 3);
    ASSERT_NE(dash_from, 0);
    EXPECT_GT(dash_from, hops[1]);
    EXPECT_EQ(back_at, dash_from + 61) << "60 counted frames, then the frame that finds 0";
    EXPECT_EQ(at(obj_anim), 0x03);
    EXPECT_EQ(at(obj_flags), 0x80);
    EXPECT_EQ(rig.misses(), 0u);
}

// The dispatcher's entries: $A398 takes the state in A, $A3A3 jumps through tmp_00/01;
// state 1's entry $A3C1 takes the old y speed in A.
TEST(B05HoppingEnemy, DispatcherAndStateEntries) {
    {
        HopRig rig(0x0040, kStand, 0x00A0);
        set(obj_flags, 0x81);
        set(obj_work_a, 0);
        ASSERT_TRUE(rig.call(kSlot, [] {
            g_cpu.A = 0x01;  // state 1 whatever obj_flags says
            func_A398_b2();
        }));
        EXPECT_EQ(at(obj_flags), 0x82) << "state 1 ran: last landing, dash";
    }
    {
        HopRig rig(0x0040, kStand, 0x00A0);
        g_ram[tmp_00] = 0x22;  // $A422
        g_ram[tmp_01] = 0xA4;
        ASSERT_TRUE(rig.call(kSlot, func_A3A3_b2));
        EXPECT_EQ(at(obj_flags), 0x81);
        EXPECT_EQ(at(obj_work_b), 0x3C);
    }
    {
        HopRig rig(0x0040, 0x40, 0x00C0);
        set(obj_flags, 0x81);
        set(obj_work_a, 1);
        set(obj_work_c, 1);
        set(obj_yspeed, 0xFF);  // falling now
        ASSERT_TRUE(rig.call(kSlot, [] {
            g_cpu.A = 0x00;  // as if it had been level before the step
            func_A3C1_b2();
        }));
        EXPECT_EQ(rig.shots(), 3);
    }
    {
        HopRig rig(0x0040, 0x40, 0x00C0);
        set(obj_flags, 0x81);
        set(obj_work_a, 1);
        set(obj_work_c, 1);
        set(obj_yspeed, 0xFF);
        ASSERT_TRUE(rig.call(kSlot, func_A3BE_b2));
        EXPECT_EQ(rig.shots(), 0) << "falling before and after";
    }
}

}  // namespace

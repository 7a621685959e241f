// Shaking walker of bank 28: the set-up with its random walking time, the weak point 23 px
// above it, the walk that turns at ledges and walls, and the 30-frame shake with its x steps.
#include <gtest/gtest.h>

#include <vector>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/enemies/probe_set_terrain.h"
#include "tests/support/behaviour_rig.h"

void func_9C56_b14();

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 23;
constexpr uint8_t kType = 0x3E;
constexpr uint8_t kWalkTimes[4] = {0x05, 0x01, 0x00, 0x10};

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

// What the engine's shot-hit entry saw, and what it answers.
struct ShotTest {
    int calls = 0;
    uint8_t y = 0, hit_attr = 0;
    bool hit = false, destroy = false;
};
ShotTest g_shot;
void shot_test_stand_in() {
    ++g_shot.calls;
    g_shot.y = g_ram[obj_y + g_cpu.X];
    g_shot.hit_attr = g_ram[obj_hit_attr + g_cpu.X];
    if (g_shot.destroy) {
        g_ram[obj_hp + g_cpu.X] = 0;
        g_ram[obj_hit_attr + g_cpu.X] = 0x00;
    }
    g_cpu.C = g_shot.hit ? 0 : 1;
    rts();
}

// Floor row $90 under x $40-$BF (the walker stands at y $80); a wall at x $20-$2F, lines
// $70-$8F. Row set $2A probes x-8, x and x+8 at y+16 (probe_types: x+8, x, x-8); column set
// $11 is the left wall.
CartridgeBuilder walker_cart(bool wall = false) {
    probe_level::Level l;
    for (int x = 0x40; x < 0xC0; x += 16) l.at(0, x, 0x90, 0x10);
    if (wall) l.at(0, 0x50, 0x70, 0x10).at(0, 0x50, 0x80, 0x10);
    probe_set_terrain::Sets sets{{}, {0x11}, {{0x2A, {2, 0x10, 0xF8, 8, 8}}}};
    CartridgeBuilder c = probe_set_terrain::cart(l, sets, {{kType, 0x9C56}});
    c.put(28, 0x9D1C, {0x03, 0x00, 0xFE, 0xFF});  // shake offsets +3 and -2
    c.put(28, 0x9D2D, {kWalkTimes[0], kWalkTimes[1], kWalkTimes[2], kWalkTimes[3]});
    return c;
}

struct WalkerRig : Rig {
    explicit WalkerRig(bool wall = false) : Rig(walker_cart(wall)) {
        probe_set_terrain::select();
        g_shot = ShotTest{};
        player(0x0180, 0x80);
        place(kSlot, kType, 0x0080, 0x80);
        set(obj_xspeed, 1);
        set(obj_hp, 4);
    }
    bool step() { return call(kSlot, func_9C56_b14); }
};

TEST(ShakingWalker, SetUpDrawsAWalkingTimeWithTheIncomingCarry) {
    struct Case {
        uint8_t r0, r1, carry;
    } cases[] = {{0x10, 0x20, 0}, {0x10, 0x20, 1}, {0xFF, 0x03, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r0 * 1000 + c.r1 * 10 + c.carry);
        WalkerRig rig;
        ScopedRoutine shot(0x8003, 14, shot_test_stand_in, "shot_test_stand_in");
        g_ram[rng_state + 0] = c.r0;
        g_ram[rng_state + 1] = c.r1;
        g_cpu.C = c.carry;
        ASSERT_TRUE(rig.step());
        uint8_t sum = static_cast<uint8_t>(c.r0 + c.r1 + c.carry);
        EXPECT_EQ(g_ram[rng_state + 0], sum);
        uint8_t time = kWalkTimes[sum & 3];
        EXPECT_EQ(at(obj_flags), time == 1 ? 0x82 : 0x81) << "a time of 1 gives no walking frame";
        EXPECT_EQ(at(obj_yspeed), 4);
        EXPECT_EQ(at(obj_yspeed_sub), 0);
        EXPECT_EQ(at(obj_work_b), 30);
        // the first walking frame already counted
        EXPECT_EQ(at(obj_work_a), static_cast<uint8_t>(time - 1));
        EXPECT_EQ(g_shot.calls, 1);
    }
}

TEST(ShakingWalker, ShotsAreTestedTwentyThreePixelsAboveIt) {
    WalkerRig rig;
    ScopedRoutine shot(0x8003, 14, shot_test_stand_in, "shot_test_stand_in");
    set(obj_flags, 0x81);
    set(obj_work_a, 9);
    set(obj_y, 0x10);
    set(obj_yspeed, 4);
    set(obj_yspeed_sub, 0);
    ASSERT_TRUE(rig.step());
    EXPECT_EQ(g_shot.y, 0xF9) << "y - 23 in 8 bits";
    EXPECT_EQ(g_shot.hit_attr, 0xC3);
    EXPECT_EQ(at(obj_y), 0x14) << "y put back, then the walk's fall of 4 px";
    EXPECT_EQ(at(obj_hit_attr), 0xAC);
    EXPECT_EQ(at(obj_work_a), 8);
    EXPECT_EQ(g_cpu.X, kSlot);

    // Destroyed by the test: what the defeat wrote stays, nothing else happens.
    WalkerRig dead;
    ScopedRoutine shot2(0x8003, 14, shot_test_stand_in, "shot_test_stand_in");
    g_shot.destroy = true;
    set(obj_flags, 0x81);
    set(obj_work_a, 9);
    ASSERT_TRUE(dead.step());
    EXPECT_EQ(at(obj_hit_attr), 0x00);
    EXPECT_EQ(at(obj_y), 0x80);
    EXPECT_EQ(at(obj_work_a), 9);
    EXPECT_EQ(at(obj_x), 0x80);
}

TEST(ShakingWalker, TurnsAtTheLastSolidMetatileAndAtWalls) {
    struct Case {
        bool wall;
        uint16_t x;
        uint8_t dir;
        uint16_t want_x;  // after one frame
        uint8_t want_dir;
    } cases[] = {
        {false, 0x00B6, 1, 0x00B7, 1},  // x+8 = $BE: still ground ahead
        {false, 0x00B8, 1, 0x00B8, 2},  // x+8 = $C0: a ledge, turns without moving
        {false, 0x0048, 2, 0x0047, 2},  // x-8 = $40: ground
        {false, 0x0047, 2, 0x0047, 1},  // x-8 = $3F: a ledge
        {true, 0x0068, 2, 0x0068, 1},   // the wall stops and turns it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x * 10 + c.dir);
        WalkerRig rig(c.wall);
        set(obj_flags, 0x81);
        set(obj_work_a, 50);
        set(obj_yspeed, 4);
        set(obj_x, static_cast<uint8_t>(c.x));
        set(obj_dir, c.dir);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_x), static_cast<uint8_t>(c.want_x));
        EXPECT_EQ(at(obj_dir), c.want_dir);
        EXPECT_EQ(at(obj_y), 0x80);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(ShakingWalker, WalkingTimesOfOneAndZero) {
    WalkerRig rig;
    set(obj_flags, 0x81);
    set(obj_work_a, 1);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_flags), 0x82) << "no walking frame";
    EXPECT_EQ(at(obj_x), 0x80);

    WalkerRig wrap;
    set(obj_flags, 0x81);
    set(obj_work_a, 0);
    set(obj_dir, 1);
    set(obj_x, 0x40);
    set(obj_xspeed, 0);
    set(obj_xspeed_sub, 0x40);
    ASSERT_TRUE(wrap.frames(255));
    EXPECT_EQ(at(obj_flags), 0x81);
    EXPECT_EQ(at(obj_work_a), 1);
    ASSERT_TRUE(wrap.pass());
    EXPECT_EQ(at(obj_flags), 0x82) << "255 walking frames";
}

TEST(ShakingWalker, ShakesThirtyFramesWithTenStepsThenWalksAgain) {
    WalkerRig rig;
    set(obj_flags, 0x82);
    set(obj_work_b, 30);
    set(obj_y, 0x60);  // in the air: the shake neither falls nor probes
    g_ram[rng_state + 0] = 0x00;
    g_ram[rng_state + 1] = 0x02;
    std::vector<int> step_frames;
    for (int f = 1; f <= 29; ++f) {
        uint8_t x = at(obj_x);
        ASSERT_TRUE(rig.pass());
        if (at(obj_x) != x) step_frames.push_back(f);
        EXPECT_EQ(at(obj_flags), 0x82);
    }
    EXPECT_EQ(step_frames, (std::vector<int>{1, 4, 7, 10, 13, 16, 19, 22, 25, 28}));
    EXPECT_EQ(at(obj_x), 0x80 + 5) << "five steps of +3 and five of -2";
    EXPECT_EQ(at(obj_y), 0x60);
    EXPECT_EQ(at(obj_work_d), 10);
    ASSERT_TRUE(rig.pass());  // the 30th frame
    EXPECT_EQ(at(obj_flags), 0x81);
    EXPECT_EQ(at(obj_work_b), 30);
    EXPECT_EQ(at(obj_work_c), 0);
    EXPECT_EQ(at(obj_work_d), 0);
    EXPECT_EQ(g_ram[rng_state + 0], 0x03) << "the stir takes the carry of a missed shot test";
    EXPECT_EQ(at(obj_work_a), kWalkTimes[3]);
    EXPECT_EQ(at(obj_x), 0x80 + 5);

    // A shot that hits (carry clear) leaves the carry out of the stir.
    WalkerRig hit;
    ScopedRoutine shot(0x8003, 14, shot_test_stand_in, "shot_test_stand_in");
    g_shot.hit = true;
    set(obj_flags, 0x82);
    set(obj_work_b, 1);
    g_ram[rng_state + 0] = 0x00;
    g_ram[rng_state + 1] = 0x02;
    ASSERT_TRUE(hit.step());
    EXPECT_EQ(g_ram[rng_state + 0], 0x02);
    EXPECT_EQ(at(obj_work_a), kWalkTimes[2]);
}

}  // namespace

// Burst shooter of bank 29: the start delay, the volleys on their exact animation frames and
// timers, the volley children from the column table, the hold, the walk with its wall turns
// and the two endings of the walk that alternate the two- and one-volley firing phases.
#include <gtest/gtest.h>

#include <vector>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/enemies/probe_set_terrain.h"
#include "tests/support/behaviour_rig.h"

void func_A2EC_b14();
void func_A41A_b14();

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 16;  // the lowest enemy slot: its children fill 31 downward
constexpr uint8_t kType = 0x3A;
constexpr uint16_t kTable = 0xA475;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

// burst_child_table: seven columns of five bytes, each byte telling its column and child.
uint8_t column_byte(int column, int i) { return static_cast<uint8_t>(0x10 * (column + 1) + i); }
std::vector<uint8_t> child_table() {
    std::vector<uint8_t> t;
    for (int column = 0; column < 7; ++column)
        for (int i = 0; i < 5; ++i) t.push_back(column_byte(column, i));
    return t;
}

// Floor row $90 under screen 1 (set $0E probes y+16, $0F is its ceiling), a wall at x $01C0
// (set $1C probes x+8 to the right) and one at x $0130 (set $1D probes x-8 to the left).
CartridgeBuilder shooter_cart(bool floor) {
    probe_level::Level l;
    if (floor)
        for (int x = 0; x < 0x100; x += 16) l.at(1, x, 0x90, 0x10);
    for (int y : {0x70, 0x80}) {
        l.at(1, 0xC0, y, 0x10);
        l.at(1, 0x30, y, 0x10);
    }
    // Type $36 (the volley children) runs an RTS of the shooter, so engine passes miss nothing.
    CartridgeBuilder c = probe_set_terrain::cart(l, {{0x0F}, {0x1D}, {}}, {{kType, 0xA2EC}, {0x36, 0xA36A}});
    c.put(29, kTable, child_table());
    return c;
}

struct ShooterRig : Rig {
    explicit ShooterRig(bool floor = true) : Rig(shooter_cart(floor)) {
        probe_set_terrain::select();
        player(0x0100, 0x80);
        place(kSlot, kType, 0x0180, 0x80);
        set(obj_xspeed, 1);
        set(obj_anim, 0x75);
    }
    bool step() { return call(kSlot, func_A2EC_b14); }
    // The animation clock stands where the test puts it (the renderer does not run here).
    bool step_at(uint8_t frame, uint8_t timer) {
        set(obj_anim_frame, frame);
        set(obj_anim_timer, timer);
        return step();
    }
};

int children() {
    int n = 0;
    for (int s = 17; s < 32; ++s) n += g_ram[obj_flags + s] >> 7;
    return n;
}

TEST(BurstShooter, StartDelayHoldsTheFirstFrameForSixtyFrames) {
    ShooterRig rig;
    set(obj_dir, 2);
    set(obj_sprite_flags, 0xC0);
    for (int n = 1; n <= 60; ++n) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(rig.step_at(2, 3));
        EXPECT_EQ(at(obj_anim_frame), 0);
        EXPECT_EQ(at(obj_anim_timer), 0);
        EXPECT_EQ(at(obj_flags), n < 60 ? 0x81 : 0x82);
        EXPECT_EQ(at(obj_work_d), 60 - n);
    }
    EXPECT_EQ(at(obj_sprite_flags) & 0x40, 0) << "facing set from obj_dir (left) on the first frame";
    EXPECT_EQ(children(), 0);
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(BurstShooter, AnyStateOtherThanTwoAndThreeCountsTheDelayIntoStateTwo) {
    // The delay's end stores $82 whatever the state was: a stray state goes to 2, not on by one.
    struct Case {
        uint8_t flags, delay, flags_after;
    } cases[] = {{0x81, 1, 0x82}, {0x85, 1, 0x82}, {0x8F, 1, 0x82}, {0x85, 2, 0x85}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.flags));
        ShooterRig rig;
        set(obj_flags, c.flags);
        set(obj_work_d, c.delay);
        ASSERT_TRUE(rig.step_at(1, 1));
        EXPECT_EQ(at(obj_flags), c.flags_after);
        EXPECT_EQ(at(obj_anim_frame), 0);
        EXPECT_EQ(children(), 0) << "no volley in the delay";
    }
}

TEST(BurstShooter, TwoVolleyPhaseFiresOnExactFramesAndTimers) {
    struct Case {
        uint8_t frame, timer;
        int children;
        bool hold;
    } cases[] = {
        {1, 1, 5, false}, {3, 1, 5, false}, {4, 2, 0, true},  {0, 0, 0, false}, {1, 0, 0, false},
        {1, 2, 0, false}, {2, 1, 0, false}, {3, 2, 0, false}, {4, 1, 0, false}, {5, 2, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << int(c.frame) << " timer " << int(c.timer));
        ShooterRig rig;
        set(obj_flags, 0x82);
        set(obj_work_b, 7);
        ASSERT_TRUE(rig.step_at(c.frame, c.timer));
        EXPECT_EQ(children(), c.children);
        EXPECT_EQ(at(obj_work_a), c.hold ? 1 : 0);
        EXPECT_EQ(at(obj_work_b), c.hold ? 0x10 : 7);
        EXPECT_EQ(at(obj_flags), 0x82);
        EXPECT_EQ(g_cpu.X, kSlot);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(BurstShooter, VolleyChildrenTakeTheirColumnsAndTheShootersPosition) {
    ShooterRig rig;
    set(obj_x, 0x9A);
    set(obj_x_screen, 0x02);
    set(obj_y, 0x77);
    set(obj_y_screen, 0x00);
    for (int s = 1; s < 8; ++s) g_ram[obj_sprite_flags + s] = 0x40;  // what F846 would copy
    for (int s = 17; s < 32; ++s) g_ram[obj_y_screen + s] = 0x05;
    g_ram[tmp_00] = kSlot;
    g_ram[tmp_01] = 4;
    g_cpu.X = kSlot;
    ASSERT_TRUE(rig.call(kSlot, func_A41A_b14));
    EXPECT_EQ(g_cpu.X, kSlot);
    EXPECT_EQ(g_ram[tmp_01], 0xFF);
    for (int i = 4; i >= 0; --i) {
        int child = 27 + i;  // child 4 takes slot 31, child 0 slot 27
        SCOPED_TRACE(i);
        EXPECT_EQ(at(obj_xspeed_sub, child), column_byte(0, i));
        EXPECT_EQ(at(obj_xspeed, child), column_byte(1, i));
        EXPECT_EQ(at(obj_yspeed_sub, child), column_byte(2, i));
        EXPECT_EQ(at(obj_yspeed, child), column_byte(3, i));
        EXPECT_EQ(at(obj_dir, child), column_byte(4, i));
        EXPECT_EQ(at(obj_anim, child), column_byte(5, i));
        EXPECT_EQ(at(obj_sprite_flags, child), column_byte(6, i)) << "written over F846's";
        EXPECT_EQ(at(obj_flags, child), 0x80);
        EXPECT_EQ(at(obj_type, child), 0x36);
        EXPECT_EQ(at(obj_hit_attr, child), 0xCB);
        EXPECT_EQ(at(obj_hp, child), 1);
        EXPECT_EQ(at(obj_x, child), 0x9A);
        EXPECT_EQ(at(obj_x_screen, child), 0x02);
        EXPECT_EQ(at(obj_y, child), 0x77);
        EXPECT_EQ(at(obj_y_screen, child), 0);
    }
    EXPECT_EQ(children(), 5);
}

TEST(BurstShooter, AVolleyStopsAtTheFirstChildWithoutASlot) {
    ShooterRig rig;
    for (int s = 17; s < 29; ++s) g_ram[obj_flags + s] = 0x80;  // only 29, 30, 31 free
    g_ram[tmp_00] = kSlot;
    g_ram[tmp_01] = 4;
    ASSERT_TRUE(rig.call(kSlot, func_A41A_b14));
    EXPECT_EQ(g_cpu.X, kSlot);
    EXPECT_EQ(at(obj_dir, 31), column_byte(4, 4));
    EXPECT_EQ(at(obj_dir, 30), column_byte(4, 3));
    EXPECT_EQ(at(obj_dir, 29), column_byte(4, 2));
    EXPECT_EQ(g_ram[tmp_01], 1) << "children 1 and 0 are dropped";

    // In the firing phase the shooter goes on as if the volley were whole.
    set(obj_flags, 0x82);
    ASSERT_TRUE(rig.step_at(3, 1));
    EXPECT_EQ(at(obj_flags), 0x82);
    ASSERT_TRUE(rig.step_at(4, 2));
    EXPECT_EQ(at(obj_work_a), 1);
    EXPECT_EQ(at(obj_work_b), 0x10);
}

TEST(BurstShooter, HoldsSixteenFramesThenWalksTowardThePlayer) {
    ShooterRig rig;  // player to the left
    set(obj_flags, 0x82);
    set(obj_work_a, 1);
    set(obj_work_b, 0x10);
    set(obj_dir, 1);
    for (int n = 1; n <= 16; ++n) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(rig.step_at(3, 1));
        EXPECT_EQ(children(), 0) << "the hold never fires";
        EXPECT_EQ(at(obj_flags), n < 16 ? 0x82 : 0x83);
    }
    EXPECT_EQ(at(obj_anim), 0x77);
    EXPECT_EQ(at(obj_anim_frame), 0);
    EXPECT_EQ(at(obj_dir), 2);
    EXPECT_EQ(at(obj_work_c), 0x5A);
    EXPECT_EQ(at(obj_x), 0x80) << "no move in the hold";
}

TEST(BurstShooter, WalksOnTheGroundDeflectingShotsAndTurnsAtAWallAtOnce) {
    ShooterRig rig;
    set(obj_flags, 0x83);
    set(obj_anim, 0x77);
    set(obj_dir, 1);
    set(obj_hit_attr, 0xC6);
    set(obj_work_c, 0x5A);
    ASSERT_TRUE(rig.step());
    EXPECT_EQ(at(obj_hit_attr), 0xAA);
    EXPECT_EQ(at(obj_x), 0x81);
    EXPECT_EQ(at(obj_y), 0x80) << "stands on the floor";
    EXPECT_EQ(at(obj_sprite_flags) & 0x40, 0x40);
    // To the right wall at $01C0: the probe at x+8 meets it from x $01B8 on.
    int frames = 1;
    while (at(obj_dir) == 1 && frames < 0x50) {
        ASSERT_TRUE(rig.step());
        ++frames;
    }
    ASSERT_EQ(at(obj_dir), 2);
    EXPECT_LE(at(obj_x), 0xB8) << "held out of the wall";
    EXPECT_EQ(at(obj_work_c), 0x5A - frames);
    uint8_t x = at(obj_x);
    ASSERT_TRUE(rig.step());
    EXPECT_EQ(at(obj_x), x - 1) << "walks left on the next frame";
    EXPECT_EQ(at(obj_sprite_flags) & 0x40, 0);
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(BurstShooter, AirborneItKeepsItsPlaceAndHitAttributesWhileTheTimerRuns) {
    ShooterRig rig(false);
    set(obj_flags, 0x83);
    set(obj_anim, 0x77);
    set(obj_dir, 1);
    set(obj_hit_attr, 0xC6);
    set(obj_work_c, 10);
    set(obj_work_d, 1);
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(rig.step());
    EXPECT_EQ(at(obj_x), 0x80);
    EXPECT_GT(at(obj_y), 0x80) << "falls";
    EXPECT_EQ(at(obj_hit_attr), 0xC6);
    EXPECT_EQ(at(obj_work_c), 2);
}

TEST(BurstShooter, TheWalkEndsAlternatelyInTheOneAndTheTwoVolleyPhase) {
    ShooterRig rig;
    set(obj_flags, 0x83);
    set(obj_anim, 0x77);
    set(obj_dir, 2);
    set(obj_work_a, 1);
    set(obj_work_b, 0);
    set(obj_work_c, 1);
    set(obj_work_d, 0);
    ASSERT_TRUE(rig.step_at(2, 5));
    uint8_t x = at(obj_x);
    EXPECT_EQ(x, 0x7F) << "the last walk frame moves";
    EXPECT_EQ(at(obj_flags), 0x83);
    EXPECT_EQ(at(obj_anim), 0x76);
    EXPECT_EQ(at(obj_anim_frame), 0);
    EXPECT_EQ(at(obj_hit_attr), 0xC6);
    EXPECT_EQ(at(obj_work_c), 0xFF);
    EXPECT_EQ(at(obj_work_d), 1);

    // Animation $76 in state 3: one volley at frame 1, timer 2 only, then the hold in state 2.
    ASSERT_TRUE(rig.step_at(1, 1));
    ASSERT_TRUE(rig.step_at(0, 2));
    EXPECT_EQ(children(), 0);
    EXPECT_EQ(at(obj_flags), 0x83);
    EXPECT_EQ(at(obj_x), x) << "no walking while the firing animation shows";
    ASSERT_TRUE(rig.step_at(1, 2));
    EXPECT_EQ(children(), 5);
    EXPECT_EQ(at(obj_flags), 0x82);
    EXPECT_EQ(at(obj_work_b), 0x10);
    EXPECT_EQ(at(obj_work_a), 1) << "straight into the hold";

    // The walk after it ends in the two-volley phase with the work bytes cleared.
    set(obj_flags, 0x83);
    set(obj_anim, 0x77);
    set(obj_work_c, 1);
    ASSERT_TRUE(rig.step_at(2, 5));
    EXPECT_EQ(at(obj_flags), 0x82);
    EXPECT_EQ(at(obj_anim), 0x76);
    EXPECT_EQ(at(obj_anim_frame), 0);
    EXPECT_EQ(at(obj_hit_attr), 0xC6);
    EXPECT_EQ(at(obj_work_a), 0);
    EXPECT_EQ(at(obj_work_b), 0);
    EXPECT_EQ(at(obj_work_c), 0);
    EXPECT_EQ(at(obj_work_d), 0);
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(BurstShooter, EnginePassesRunTheWholeCycle) {
    ShooterRig rig;
    set(obj_dir, 2);
    // The firing animation's clock as the renderer would run it: frames 0-4, two timer ticks
    // each; the walk animation's clock is left alone.
    int tick = 0, volleys = 0;
    std::vector<int> phases;  // volleys counted in each firing phase
    for (int n = 0; n < 330; ++n) {
        uint8_t state = at(obj_flags) & 0x0F;
        bool firing = (state == 2 && at(obj_work_a) == 0) || (state == 3 && at(obj_anim) == 0x76);
        if (firing) {
            set(obj_anim_frame, static_cast<uint8_t>(tick / 3 % 5));
            set(obj_anim_timer, static_cast<uint8_t>(tick % 3));
            ++tick;
        } else if (tick) {
            phases.push_back(volleys);
            tick = volleys = 0;
        }
        ASSERT_TRUE(rig.pass());
        volleys += children() / 5;
        for (int s = 17; s < 32; ++s) g_ram[obj_flags + s] = 0;  // the children leave
    }
    EXPECT_EQ(phases, (std::vector<int>{2, 1, 2}));
    EXPECT_EQ(rig.misses(), 0u);
}

}  // namespace

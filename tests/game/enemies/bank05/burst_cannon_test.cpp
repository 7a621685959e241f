// The burst cannon of bank 5: the volley pattern p = (rng_state[0] + rng_state[2] + carry)
// mod 5 with its six shots from the tables at 6p + i; three volleys 158 frames apart (the
// firing frame held 8 frames, then 150 counted frames), platform_dir cleared at a count of
// $1E, the switch to the jumps; the two table jumps on a floor and the reappearance turned
// round at x $38 or $C8; volleys cut short by full slots; the entries inside both states.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/enemies/probe_set_terrain.h"
#include "tests/support/behaviour_rig.h"

void func_A561_b2();
void func_A593_b2();
void func_A598_b2();
void func_A5AB_b2();
void func_A5D3_b2();
void func_A62F_b2();
void func_A632_b2();
void func_A660_b2();
void func_A682_b2();

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 16;  // the shots take 31 down to 17
constexpr uint8_t kCannon = 0xB3, kShot = 0xB7, kFiller = 0xBA;
constexpr uint8_t kStand = 0x80;  // y standing on the floor

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

// Shot table values that name their own entry n = 6p + i.
uint8_t shot_ysub(int n) { return static_cast<uint8_t>(n); }
uint8_t shot_y(int n) { return static_cast<uint8_t>(0x20 + n); }
uint8_t shot_xsub(int n) { return static_cast<uint8_t>(0x40 + n); }
uint8_t shot_x(int n) { return static_cast<uint8_t>(0x60 + n); }
uint8_t shot_work_a(int n) { return static_cast<uint8_t>(0x80 + n); }
uint8_t shot_work_b(int p) { return static_cast<uint8_t>(0xA0 + p); }

// Floor under screen 0 at row $90 (row set $1E; $1F is the ceiling set). Shots and fillers
// run the RTS at $A43C and stay where they are made.
CartridgeBuilder cart() {
    probe_level::Level l;
    for (int x = 0; x < 0x100; x += 16) l.at(0, x, 0x90, 0x10);
    CartridgeBuilder c =
        probe_set_terrain::cart(l, {{0x1F}, {0x21}, {}}, {{kCannon, 0xA561}, {kShot, 0xA43C}, {kFiller, 0xA43C}});
    c.put(5, 0xA6F3, {0x00, 0x80, 0x04, 0x03, 0x00, 0x40, 0x01, 0x02});  // two jumps
    std::vector<uint8_t> t;
    for (int p = 0; p < 5; ++p) t.push_back(shot_work_b(p));
    for (auto f : {shot_ysub, shot_y, shot_xsub, shot_x, shot_work_a})
        for (int n = 0; n < 30; ++n) t.push_back(f(n));
    c.put(5, 0xA6FB, t);
    return c;
}

struct CannonRig : Rig {
    explicit CannonRig(uint8_t y = kStand) : Rig(cart()) {
        probe_set_terrain::select();
        m.map_prg(28, 5);
        g_ram[prg_r7] = 5;
        player(0x00C0, kStand);
        place(kSlot, kCannon, 0x0038, y);
        set(obj_dir, 0x01);
        set(obj_sprite_flags, 0xC0);
    }
    int shots() const {
        int n = 0;
        for (int s = 17; s < 32; ++s) n += (at(obj_flags, s) & 0x80) && at(obj_type, s) == kShot;
        return n;
    }
    void clear_shots() {
        for (int s = 17; s < 32; ++s)
            if (at(obj_type, s) == kShot) set(obj_flags, 0x00, s);
    }
    // The sprite renderer's part: the animation timer advances once a frame.
    void tick() { set(obj_anim_timer, static_cast<uint8_t>(at(obj_anim_timer) + 1)); }
};

// The six shots of pattern p in slots 31 down to 26 (shot i in slot 31 - i).
void expect_volley(int p, int shots = 6) {
    for (int i = 0; i < shots; ++i) {
        const int s = 31 - i, n = 6 * p + i;
        SCOPED_TRACE(testing::Message() << "shot " << i << " of pattern " << p);
        EXPECT_EQ(at(obj_flags, s), 0x80);
        EXPECT_EQ(at(obj_type, s), kShot);
        EXPECT_EQ(at(obj_anim, s), 0x10);
        EXPECT_EQ(at(obj_hit_attr, s), 0xA0);
        EXPECT_EQ(at(obj_sprite_flags, s), 0xD0);
        EXPECT_EQ(at(obj_x, s), at(obj_x));
        EXPECT_EQ(at(obj_x_screen, s), at(obj_x_screen));
        EXPECT_EQ(at(obj_y, s), at(obj_y));
        EXPECT_EQ(at(obj_dir, s), at(obj_dir));
        EXPECT_EQ(at(obj_work_b, s), shot_work_b(p));
        EXPECT_EQ(at(obj_yspeed_sub, s), shot_ysub(n));
        EXPECT_EQ(at(obj_yspeed, s), shot_y(n));
        EXPECT_EQ(at(obj_xspeed_sub, s), shot_xsub(n));
        EXPECT_EQ(at(obj_xspeed, s), shot_x(n));
        EXPECT_EQ(at(obj_work_a, s), shot_work_a(n));
    }
}

uint8_t g_carry;

TEST(B05BurstCannon, ThePatternIsTheRandomSumModFive) {
    struct Case {
        uint8_t e4, e6, carry, sum;
        int p;
    } cases[] = {{0x10, 0x21, 1, 0x32, 0}, {0x05, 0x01, 0, 0x06, 1}, {0xFF, 0x02, 1, 0x02, 2},
                 {0x80, 0x83, 0, 0x03, 3}, {0x10, 0x21, 0, 0x31, 4}, {0xFF, 0x00, 0, 0xFF, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sum " << int(c.sum));
        CannonRig rig;
        set(obj_dir, 0x05);  // copied as it is
        set(obj_x_screen, 0x01);
        g_ram[rng_state] = c.e4;
        g_ram[rng_state + 2] = c.e6;
        g_carry = c.carry;
        ASSERT_TRUE(rig.call(kSlot, [] {
            g_cpu.C = g_carry;
            func_A561_b2();
        }));
        EXPECT_EQ(g_ram[rng_state], c.sum);
        EXPECT_EQ(g_ram[rng_state + 2], c.e6);
        EXPECT_EQ(rig.shots(), 6);
        expect_volley(c.p);
        EXPECT_EQ(at(obj_work_b), 3) << "three volleys from this one";
        EXPECT_EQ(at(obj_work_c), 0x96);
        EXPECT_EQ(at(obj_anim_frame), 1);
        EXPECT_EQ(g_ram[tmp_00], 6 * c.p + 6);
        EXPECT_EQ(g_ram[tmp_01], 0xFF);
        EXPECT_EQ(g_cpu.X, kSlot);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

// Seeded series through the engine: volleys at frames 1, 159 and 317, each of six shots of
// the pattern its random sum picks (the engine enters with the carry set: bank 5 mapped),
// then animation 3 and the jumps at frame 475.
TEST(B05BurstCannon, FiresThreeVolleysOfSixAndThenJumps) {
    CannonRig rig;
    g_ram[rng_state] = 0x10;
    g_ram[rng_state + 2] = 0x23;
    g_ram[platform_dir] = 0x05;
    struct Volley {
        int frame, shots, p;
    };
    std::vector<Volley> volleys;
    int jumps_at = 0;
    uint8_t e4 = 0x10;
    std::vector<int> expected_p;
    for (int f = 1; f <= 480 && !jumps_at; ++f) {
        ASSERT_TRUE(rig.pass()) << "frame " << f;
        if (rig.shots()) {
            e4 = static_cast<uint8_t>(e4 + 0x23 + 1);
            expected_p.push_back(e4 % 5);
            EXPECT_EQ(g_ram[rng_state], e4);
            volleys.push_back({f, rig.shots(), at(obj_work_b, 31) - 0xA0});
            expect_volley(expected_p.back());
            rig.clear_shots();
        }
        if (f == 127) {
            EXPECT_EQ(g_ram[platform_dir], 0x05);
        }
        if (f == 128) {
            EXPECT_EQ(g_ram[platform_dir], 0x00) << "cleared as the count reaches $1E";
        }
        if (at(obj_flags) & 0x0F) jumps_at = f;
        rig.tick();
    }
    ASSERT_EQ(volleys.size(), 3u);
    EXPECT_EQ(volleys[0].frame, 1);
    EXPECT_EQ(volleys[1].frame, 159);
    EXPECT_EQ(volleys[2].frame, 317);
    for (size_t v = 0; v < volleys.size(); ++v) {
        EXPECT_EQ(volleys[v].shots, 6);
        EXPECT_EQ(volleys[v].p, expected_p[v]);
    }
    EXPECT_EQ(expected_p, (std::vector<int>{0x34 % 5, 0x58 % 5, 0x7C % 5}));
    EXPECT_EQ(jumps_at, 475);
    EXPECT_EQ(at(obj_anim), 0x03);
    EXPECT_EQ(at(obj_work_b), 0x00);
    EXPECT_EQ(at(obj_flags), 0x81);
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(B05BurstCannon, TheHeldFiringFrameStopsTheCountForThatFrame) {
    struct Case {
        uint8_t frame, timer;
        uint8_t work_c_after, frame_after, timer_after;
    } cases[] = {
        {0x01, 0x07, 0x05, 0x01, 0x07},  // still shown: nothing counted
        {0x01, 0x08, 0x04, 0x00, 0x00},  // put back to frame 0 and counted in the same frame
        {0x00, 0x06, 0x04, 0x00, 0x00},  // frame 0: its timer is held at 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << int(c.frame) << " timer " << int(c.timer));
        CannonRig rig;
        set(obj_work_b, 2);
        set(obj_work_c, 5);
        set(obj_anim_frame, c.frame);
        set(obj_anim_timer, c.timer);
        ASSERT_TRUE(rig.call(kSlot, func_A561_b2));
        EXPECT_EQ(at(obj_work_c), c.work_c_after);
        EXPECT_EQ(at(obj_anim_frame), c.frame_after);
        EXPECT_EQ(at(obj_anim_timer), c.timer_after);
        EXPECT_EQ(rig.shots(), 0);
        EXPECT_EQ(at(obj_work_b), 2);
    }
}

TEST(B05BurstCannon, AVolleyIsCutShortByFullSlotsButTimedAllTheSame) {
    CannonRig rig;
    for (int s = 17; s < 30; ++s) rig.place(s, kFiller, 0x0010, 0x20);  // 31 and 30 free
    g_ram[rng_state] = 0x00;
    g_ram[rng_state + 2] = 0x02;
    g_carry = 0;
    ASSERT_TRUE(rig.call(kSlot, [] {
        g_cpu.C = g_carry;
        func_A561_b2();
    }));
    EXPECT_EQ(rig.shots(), 2);
    expect_volley(2, 2);
    EXPECT_EQ(at(obj_work_c), 0x96);
    EXPECT_EQ(at(obj_anim_frame), 1);
    EXPECT_EQ(at(obj_work_b), 3);
    EXPECT_EQ(g_ram[tmp_01], 0x03) << "the loop stopped at its third shot";
    EXPECT_EQ(g_cpu.X, kSlot);
}

// State 1 on the floor: jump 0, jump 1 (moving along obj_dir without collision in the air),
// then the landing after the second jump reverses the cannon into state 0.
TEST(B05BurstCannon, TwoTableJumpsThenTurnedRoundAtTheOtherSide) {
    CannonRig rig;
    set(obj_flags, 0x81);
    set(obj_anim, 0x03);
    std::vector<int> takeoffs;
    int back_at = 0;
    auto pos = [] { return at(obj_x_screen) << 16 | at(obj_x) << 8 | at(obj_x_sub); };
    for (int f = 1; f <= 200 && !back_at; ++f) {
        const uint8_t jumps = at(obj_work_b);
        const int before = pos();
        ASSERT_TRUE(rig.pass()) << "frame " << f;
        if ((at(obj_flags) & 0x0F) == 0) {
            back_at = f;
        } else if (at(obj_work_b) != jumps) {
            SCOPED_TRACE(testing::Message() << "take-off at frame " << f);
            takeoffs.push_back(f);
            EXPECT_EQ(pos(), before) << "no step in a take-off frame";
            EXPECT_EQ(at(obj_y), kStand);
            const int j = at(obj_work_b) - 1;
            EXPECT_EQ(at(obj_yspeed_sub), j ? 0x80 : 0x00);
            EXPECT_EQ(at(obj_yspeed), j ? 0x03 : 0x04);
            EXPECT_EQ(at(obj_xspeed_sub), j ? 0x40 : 0x00);
            EXPECT_EQ(at(obj_xspeed), j ? 0x02 : 0x01);
        } else {
            // In the air: one step right by the jump's x speed, no collision.
            EXPECT_EQ(pos() - before, jumps == 1 ? 0x100 : 0x240) << "frame " << f;
        }
    }
    ASSERT_EQ(takeoffs.size(), 2u);
    EXPECT_EQ(takeoffs[0], 1) << "standing: the first jump at once";
    ASSERT_NE(back_at, 0);
    EXPECT_EQ(at(obj_flags), 0x80);
    EXPECT_EQ(at(obj_work_b), 0x00);
    EXPECT_EQ(at(obj_dir), 0x02);
    EXPECT_EQ(at(obj_sprite_flags), 0x80);
    EXPECT_EQ(at(obj_x), 0xC8);
    EXPECT_EQ(at(obj_anim), 0x01);
    EXPECT_EQ(at(obj_anim_frame), 0x01);
    EXPECT_EQ(rig.misses(), 0u);
}

// The landing after the second jump: obj_dir EOR 3 and the facing bit toggled; bit 1 of the
// new direction places it: clear (facing right) at x $38, set at $C8.
TEST(B05BurstCannon, TheTurnPlacesItByItsNewDirection) {
    struct Case {
        uint8_t dir, sprite;
        uint8_t dir_after, sprite_after, x_after;
    } cases[] = {{0x01, 0xC0, 0x02, 0x80, 0xC8}, {0x02, 0x80, 0x01, 0xC0, 0x38},
                 {0x03, 0xC0, 0x00, 0x80, 0x38}, {0x05, 0x80, 0x06, 0xC0, 0xC8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "obj_dir " << int(c.dir));
        CannonRig rig;
        set(obj_flags, 0x81);
        set(obj_work_b, 2);
        set(obj_x, 0x77);
        set(obj_dir, c.dir);
        set(obj_sprite_flags, c.sprite);
        set(obj_anim_timer, 0x85);
        ASSERT_TRUE(rig.call(kSlot, func_A632_b2));
        EXPECT_EQ(at(obj_flags), 0x80);
        EXPECT_EQ(at(obj_work_b), 0x00);
        EXPECT_EQ(at(obj_dir), c.dir_after);
        EXPECT_EQ(at(obj_sprite_flags), c.sprite_after);
        EXPECT_EQ(at(obj_x), c.x_after);
        EXPECT_EQ(at(obj_anim), 0x01);
        EXPECT_EQ(at(obj_anim_frame), 0x01);
        EXPECT_EQ(at(obj_anim_timer), 0x80);
        EXPECT_EQ(g_cpu.X, kSlot);
    }
}

// The next series after the turn: the firing frame the turn shows holds 8 frames, then the
// first volley of the new series goes in the same frame as it is put back.
TEST(B05BurstCannon, TheNextSeriesStartsOnceTheTurnsFrameIsShown) {
    CannonRig rig;
    set(obj_flags, 0x81);
    set(obj_work_b, 2);
    ASSERT_TRUE(rig.pass());
    ASSERT_EQ(at(obj_flags), 0x80);
    rig.tick();
    int fired_at = 0;
    for (int f = 1; f <= 20 && !fired_at; ++f) {
        ASSERT_TRUE(rig.pass());
        if (rig.shots()) fired_at = f;
        rig.tick();
    }
    EXPECT_EQ(fired_at, 8);
    EXPECT_EQ(rig.shots(), 6);
    EXPECT_EQ(at(obj_work_b), 3);
}

// Entries inside state 0: $A593 the volley counter, $A598 its decrement, $A5AB the fire with
// the caller's carry, $A5D3 the loop with the caller's tmp_00-tmp_03, $A62F the exit;
// inside state 1: $A660 the turn, $A682 the x store with the caller's A.
TEST(B05BurstCannon, EntriesInsideBothStates) {
    {
        CannonRig rig;
        set(obj_work_b, 1);
        ASSERT_TRUE(rig.call(kSlot, func_A593_b2));
        EXPECT_EQ(at(obj_flags), 0x81) << "the last volley's wait is over: the jumps";
        EXPECT_EQ(at(obj_anim), 0x03);
        EXPECT_EQ(rig.shots(), 0);
    }
    {
        CannonRig rig;
        set(obj_work_b, 3);
        g_ram[rng_state] = 0x00;
        g_ram[rng_state + 2] = 0x00;
        g_carry = 0;
        ASSERT_TRUE(rig.call(kSlot, [] {
            g_cpu.C = g_carry;
            func_A598_b2();
        }));
        EXPECT_EQ(at(obj_work_b), 2);
        EXPECT_EQ(rig.shots(), 6);
        expect_volley(0);
    }
    {
        CannonRig rig;
        g_ram[rng_state] = 0x01;
        g_ram[rng_state + 2] = 0x02;
        g_carry = 1;
        ASSERT_TRUE(rig.call(kSlot, [] {
            g_cpu.C = g_carry;
            func_A5AB_b2();
        }));
        EXPECT_EQ(g_ram[rng_state], 0x04);
        expect_volley(4);
        EXPECT_EQ(at(obj_work_b), 0) << "the counter is not touched from here";
    }
    {
        CannonRig rig;
        g_ram[tmp_00] = 6 * 3 + 4;  // pattern 3 from its shot 4: two shots
        g_ram[tmp_01] = 1;
        g_ram[tmp_02] = kSlot;
        g_ram[tmp_03] = 3;
        ASSERT_TRUE(rig.call(kSlot, func_A5D3_b2));
        EXPECT_EQ(rig.shots(), 2);
        EXPECT_EQ(at(obj_yspeed, 31), shot_y(22));
        EXPECT_EQ(at(obj_work_a, 30), shot_work_a(23));
        EXPECT_EQ(at(obj_work_b, 30), shot_work_b(3));
        EXPECT_EQ(at(obj_work_c), 0) << "no volley timing from the loop";
    }
    {
        CannonRig rig;
        g_ram[tmp_02] = kSlot;
        ASSERT_TRUE(rig.call(kSlot, [] {
            g_cpu.X = 0x03;
            func_A62F_b2();
        }));
        EXPECT_EQ(g_cpu.X, kSlot);
    }
    {
        CannonRig rig;
        set(obj_flags, 0x81);
        set(obj_work_b, 1);  // the turn whatever the jump count
        ASSERT_TRUE(rig.call(kSlot, func_A660_b2));
        EXPECT_EQ(at(obj_flags), 0x80);
        EXPECT_EQ(at(obj_x), 0xC8);
    }
    {
        CannonRig rig;
        ASSERT_TRUE(rig.call(kSlot, [] {
            g_cpu.A = 0x5A;
            func_A682_b2();
        }));
        EXPECT_EQ(at(obj_x), 0x5A);
        EXPECT_EQ(at(obj_anim), 0x01);
    }
}

}  // namespace

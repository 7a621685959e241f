// The hopping enemy's three aimed shots and its timed dash (bank 5): shots k = 2, 1, 0 in
// the free slots from 31 down, each aimed at the player's y plus its row offset (8-bit, so
// a sum past 255 aims near the top) with the player's y restored; the spawner's entries;
// the dash's wind-up on frame 0, its run along the facing while animation 5 shows, and the
// turn back to the player in state 0 once its count is used up.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/enemies/probe_set_terrain.h"
#include "tests/support/behaviour_rig.h"

void func_A462_b2();
void func_A465_b2();
void func_A46F_b2();
void func_A474_b2();
void func_A498_b2();
void func_A49A_b2();
void func_A49E_b2();
void func_A4B9_b2();

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 20;
constexpr uint8_t kHopper = 0xB2, kShot = 0xB6, kFiller = 0xB9;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

// No terrain in reach. Shot row offsets k = 0: 0, k = 1: +$40, k = 2: +$C0; the dash is
// state 2 of the hopper's table; fillers run the RTS at $A43C.
CartridgeBuilder cart() {
    probe_level::Level l;
    CartridgeBuilder c = probe_set_terrain::cart(l, {{}, {0x21}, {}}, {{kHopper, 0xA462}, {kFiller, 0xA43C}});
    c.put(5, 0xA50B, {0x00, 0x40, 0xC0});
    return c;
}

struct SpawnRig : Rig {
    SpawnRig() : Rig(cart()) {
        probe_set_terrain::select();
        m.map_prg(28, 5);
        g_ram[prg_r7] = 5;
        player(0x00C0, 0x80);
        place(kSlot, kHopper, 0x0040, 0x80);
        set(obj_sprite_flags, 0xC0);  // facing right: the shots copy the facing bit
    }
};

struct Shot {
    int slot;
    uint8_t dir, yspeed;
};

void expect_shot(const Shot& s) {
    SCOPED_TRACE(testing::Message() << "shot in slot " << s.slot);
    EXPECT_EQ(at(obj_flags, s.slot), 0x80);
    EXPECT_EQ(at(obj_type, s.slot), kShot);
    EXPECT_EQ(at(obj_anim, s.slot), 0x0F);
    EXPECT_EQ(at(obj_hit_attr, s.slot), 0x80);
    EXPECT_EQ(at(obj_sprite_flags, s.slot), 0xD0);
    EXPECT_EQ(at(obj_x, s.slot), 0x40);
    EXPECT_EQ(at(obj_x_screen, s.slot), 0x00);
    EXPECT_EQ(at(obj_y, s.slot), 0x80);
    EXPECT_EQ(at(obj_work_b, s.slot), 0x25);
    EXPECT_EQ(at(obj_work_a, s.slot), 0x00);
    EXPECT_EQ(at(obj_dir, s.slot), s.dir);
    EXPECT_EQ(at(obj_xspeed, s.slot), 0x04);  // the longer axis at 4.0
    EXPECT_EQ(at(obj_xspeed_sub, s.slot), 0x00);
    EXPECT_EQ(at(obj_yspeed, s.slot), s.yspeed);
    EXPECT_EQ(at(obj_yspeed_sub, s.slot), 0x00);
}

TEST(B05HopperShots, ThreeShotsAimedAboveBelowAndAtThePlayer) {
    SpawnRig rig;
    ASSERT_TRUE(rig.call(kSlot, func_A498_b2));
    // k = 2: $80 + $C0 wraps to $40, above; k = 1: $C0, below; k = 0: level.
    expect_shot({31, 0x09, 0x02});
    expect_shot({30, 0x05, 0x02});
    EXPECT_EQ(at(obj_dir, 29) & 0x03, 0x01);
    EXPECT_EQ(at(obj_yspeed, 29), 0x00);
    EXPECT_EQ(at(obj_type, 29), kShot);
    EXPECT_EQ(at(obj_flags, 28), 0x00) << "three shots only";
    EXPECT_EQ(g_ram[obj_y], 0x80) << "the player's y is put back";
    EXPECT_EQ(g_cpu.X, kSlot);
    EXPECT_EQ(g_ram[tmp_0e], kSlot);
    EXPECT_EQ(g_ram[tmp_0f], 0xFF);
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(B05HopperShots, FewerFreeSlotsMakeFewerShotsStartingWithTheFirstOffset) {
    SpawnRig rig;
    for (int s = 16; s < 32; ++s)
        if (s != kSlot && s != 25 && s != 18) rig.place(s, kFiller, 0x0010, 0x20);
    ASSERT_TRUE(rig.call(kSlot, func_A498_b2));
    expect_shot({25, 0x09, 0x02});  // k = 2
    expect_shot({18, 0x05, 0x02});  // k = 1
    EXPECT_EQ(g_ram[obj_y], 0x80);
    EXPECT_EQ(g_cpu.X, kSlot);
    SpawnRig full;
    for (int s = 16; s < 32; ++s)
        if (s != kSlot) full.place(s, kFiller, 0x0010, 0x20);
    ASSERT_TRUE(full.call(kSlot, func_A498_b2));
    EXPECT_EQ(g_ram[obj_y], 0x80);
    EXPECT_EQ(g_cpu.X, kSlot);
    for (int s = 16; s < 32; ++s) {
        if (s != kSlot) {
            EXPECT_EQ(at(obj_type, s), kFiller);
        }
    }
}

// $A49A: tmp_0e must already hold the spawner; $A49E: tmp_0f the shot number too;
// $A4B9: A is the flight count for a slot Y found by the caller.
TEST(B05HopperShots, EntriesPastTheStart) {
    {
        SpawnRig rig;
        g_ram[tmp_0e] = kSlot;
        ASSERT_TRUE(rig.call(kSlot, [] {
            g_cpu.X = 0x05;
            func_A49A_b2();
        }));
        EXPECT_EQ(at(obj_type, 29), kShot);
        EXPECT_EQ(g_cpu.X, kSlot);
    }
    {
        SpawnRig rig;
        g_ram[tmp_0e] = kSlot;
        g_ram[tmp_0f] = 0;  // one shot, k = 0
        ASSERT_TRUE(rig.call(kSlot, func_A49E_b2));
        EXPECT_EQ(at(obj_type, 31), kShot);
        EXPECT_EQ(at(obj_yspeed, 31), 0x00);
        EXPECT_EQ(at(obj_flags, 30), 0x00);
    }
    {
        SpawnRig rig;
        g_ram[tmp_0e] = kSlot;
        g_ram[tmp_0f] = 1;  // k = 1, then k = 0 from the loop
        set(obj_x, 0x40, 24);  // the caller's slot, placed where the copy would put it
        set(obj_y, 0x80, 24);
        ASSERT_TRUE(rig.call(kSlot, [] {
            g_cpu.X = kSlot;
            g_cpu.Y = 24;
            g_cpu.A = 0x11;
            func_A4B9_b2();
        }));
        EXPECT_EQ(at(obj_work_b, 24), 0x11);
        EXPECT_EQ(at(obj_type, 24), kShot);
        EXPECT_EQ(at(obj_dir, 24), 0x05) << "k = 1: below";
        EXPECT_EQ(at(obj_work_b, 31), 0x25);
        EXPECT_EQ(g_cpu.X, kSlot);
    }
}

struct DashRig : SpawnRig {
    explicit DashRig(uint8_t count, uint8_t anim = 0x01, uint8_t frame = 0x01, uint8_t timer = 0x00) {
        set(obj_flags, 0x82);
        set(obj_work_b, count);
        set(obj_anim, anim);
        set(obj_anim_frame, frame);
        set(obj_anim_timer, timer);
        set(obj_dir, 0x02);  // dashing left, away from the player
        set(obj_xspeed, 0x02);
        set(obj_xspeed_sub, 0x00);
    }
};

TEST(B05HopperDash, WindsUpOnFrameZeroThenRunsAlongTheFacing) {
    struct Case {
        const char* what;
        uint8_t anim, frame, timer;
        bool moves;
        uint8_t anim_after;
    } cases[] = {
        {"frame 1 of the landing pose", 0x01, 0x01, 0x05, false, 0x01},
        {"frame 0, shown 2 frames", 0x01, 0x00, 0x02, false, 0x01},
        {"frame 0, shown 3 frames: the run starts", 0x01, 0x00, 0x03, true, 0x05},
        {"running, whatever its frame", 0x05, 0x02, 0x00, true, 0x05},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DashRig rig(0x10, c.anim, c.frame, c.timer);
        ASSERT_TRUE(rig.call(kSlot, func_A462_b2));
        EXPECT_EQ(at(obj_work_b), 0x0F);
        EXPECT_EQ(at(obj_x), c.moves ? 0x3E : 0x40);
        EXPECT_EQ(at(obj_anim), c.anim_after);
        EXPECT_EQ(at(obj_flags), 0x82);
        EXPECT_EQ(at(obj_dir), 0x02);
        EXPECT_EQ(g_cpu.X, kSlot);
    }
}

TEST(B05HopperDash, TheLastCountedFrameStillMovesAndTheNextTurnsToThePlayer) {
    DashRig rig(0x01, 0x05, 0x00, 0x00);
    set(obj_flags, 0x92);  // the high nibble is kept
    ASSERT_TRUE(rig.call(kSlot, func_A462_b2));
    EXPECT_EQ(at(obj_work_b), 0x00);
    EXPECT_EQ(at(obj_x), 0x3E);
    EXPECT_EQ(at(obj_flags), 0x92);
    ASSERT_TRUE(rig.call(kSlot, func_A462_b2));
    EXPECT_EQ(at(obj_x), 0x3E) << "no move in the turning frame";
    EXPECT_EQ(at(obj_flags), 0x90);
    EXPECT_EQ(at(obj_dir), 0x01);
    EXPECT_EQ(at(obj_sprite_flags) & 0x40, 0x40);
    EXPECT_EQ(at(obj_anim), 0x03);
    EXPECT_EQ(at(obj_anim_frame), 0x00);
    EXPECT_EQ(at(obj_work_b), 0x00);
    EXPECT_EQ(g_cpu.X, kSlot);
}

TEST(B05HopperDash, ACountOfZeroReturnsToStateZeroAtOnce) {
    DashRig rig(0x00, 0x01, 0x00, 0x07);
    set(obj_anim_timer, 0x87);  // the blink bit survives the new animation
    ASSERT_TRUE(rig.call(kSlot, func_A462_b2));
    EXPECT_EQ(at(obj_flags), 0x80);
    EXPECT_EQ(at(obj_x), 0x40);
    EXPECT_EQ(at(obj_anim), 0x03);
    EXPECT_EQ(at(obj_anim_timer), 0x80);
    EXPECT_EQ(at(obj_dir), 0x01);
}

// Through the engine with a renderer stand-in that advances the animation timer: held
// until frame 0 has shown 3 frames, then 2 px a frame left until the count is used up.
TEST(B05HopperDash, RunsThroughTheEngineUntilItsCountIsUsedUp) {
    DashRig rig(0x08, 0x01, 0x00, 0x00);
    std::vector<uint8_t> xs;
    for (int f = 1; f <= 9; ++f) {
        ASSERT_TRUE(rig.pass()) << "frame " << f;
        xs.push_back(at(obj_x));
        if (at(obj_anim_timer) < 0x7F) set(obj_anim_timer, static_cast<uint8_t>(at(obj_anim_timer) + 1));
    }
    EXPECT_EQ(xs, (std::vector<uint8_t>{0x40, 0x40, 0x40, 0x3E, 0x3C, 0x3A, 0x38, 0x36, 0x36}));
    EXPECT_EQ(at(obj_flags), 0x80);
    EXPECT_EQ(at(obj_anim), 0x03);
    EXPECT_EQ(rig.misses(), 0u);
}

// $A465 branches on the Z the caller left; $A46F on the animation compare; $A474 on the
// frame load.
TEST(B05HopperDash, EntriesPastTheStart) {
    {
        DashRig rig(0x05);
        ASSERT_TRUE(rig.call(kSlot, [] {
            lda_imm(0x00);  // Z set: the count counts as used up
            func_A465_b2();
        }));
        EXPECT_EQ(at(obj_flags), 0x80);
        EXPECT_EQ(at(obj_work_b), 0x05);
    }
    {
        DashRig rig(0x05);
        ASSERT_TRUE(rig.call(kSlot, [] {
            lda_imm(0x00);  // Z set: as if animation 5 were shown
            func_A46F_b2();
        }));
        EXPECT_EQ(at(obj_x), 0x3E);
        EXPECT_EQ(at(obj_work_b), 0x05) << "no count in this entry";
    }
    {
        DashRig rig(0x05, 0x01, 0x01, 0x03);
        ASSERT_TRUE(rig.call(kSlot, [] {
            lda_imm(0x00);  // Z set: frame 0 taken as shown, timer 3: the run starts
            func_A474_b2();
        }));
        EXPECT_EQ(at(obj_anim), 0x05);
        EXPECT_EQ(at(obj_x), 0x3E);
    }
}

}  // namespace

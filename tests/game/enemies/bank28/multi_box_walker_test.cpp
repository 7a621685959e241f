// Multi-box walker of bank 28: contact tests at two stacked box lines every frame and with
// the open box while the open animation shows, the 60-frame closed phase and the animation
// cycle, and the walk that turns at walls and ledges; run through the object engine over a
// synthetic level (bank28/terrain.h) with the per-type bytes at $9527-$952E.
#include <gtest/gtest.h>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/enemies/bank28/terrain.h"
#include "tests/support/behaviour_rig.h"

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 21;
constexpr uint8_t kType = 0x79;  // the second of the two types the bytes serve
constexpr uint8_t kOpen = 0x65;  // its open animation A
constexpr uint8_t kOpenBox = 0x05;
constexpr int kFixedBank8k = 31;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

// A floor at line $90 from x $00 to $9F (a ledge at $A0), a wall at x $30-$3F on lines
// $50-$6F. Type $79: box offsets +$10 and +$10, open animation $65, open box 5; type $78's
// bytes are other values. Contact box 0: 2 px wide, 4 lines high; box 5: 32 wide, 4 high.
CartridgeBuilder cart() {
    probe_level::Level l;
    for (int x = 0; x < 0xA0; x += 16) l.at(0, x, 0x90, 0x10);
    l.at(0, 0x30, 0x50, 0x10).at(0, 0x30, 0x60, 0x10);
    CartridgeBuilder c = bank28_terrain::cart(l, {{kType, 0x945F}});
    c.put(28, 0x9527, {0x30, 0x10, 0x30, 0x10, 0x40, kOpen, 0x07, kOpenBox});
    c.put(kFixedBank8k, 0xFB3B, {0x04, 0, 0, 0, 0, 0x04});
    c.put(kFixedBank8k, 0xFB5B, {0x02, 0, 0, 0, 0, 0x20});
    c.put(10, 0xA000 + kType, {0x02});
    return c;
}

struct WalkerRig : Rig {
    WalkerRig() : Rig(cart()) {
        bank28_terrain::select();
        player(0x00F0, 0x20);
        g_ram[weapon_energy] = 0x9C;
        place(kSlot, kType, 0x60, 0x60);
        set(obj_flags, 0x81);
        set(obj_work_a, 0x20);
        set(obj_anim, kOpen - 2);
        set(obj_dir, 2);
        set(obj_xspeed, 1);
        set(obj_hit_attr, 0xDF);
        set(obj_sprite_flags, 0xC0);
    }
    // The player at (x, y), state 0 and full life again.
    void at_player(uint8_t x, uint8_t y) {
        player(x, y);
        g_ram[weapon_energy] = 0x9C;
    }
    bool hurt() const { return g_ram[player_state] == 6; }
};

TEST(MultiBoxWalker, ContactTestsAtBothBoxLinesAndTheOpenBoxOnlyWhileOpen) {
    struct Case {
        const char* what;
        uint8_t player_x, player_y, anim;
        bool hurt;
    };
    const Case cases[] = {
        {"first box line: y + $10", 0x5F, 0x70, kOpen - 2, true},
        {"second box line: y + $20", 0x5F, 0x80, kOpen - 2, true},
        {"own line, box 0 too narrow", 0x67, 0x60, kOpen - 2, false},
        {"own line, open box", 0x67, 0x60, kOpen, true},
        {"between the lines", 0x5F, 0x78, kOpen, false},
    };
    for (const Case& c : cases) {
        WalkerRig rig;
        set(obj_anim, c.anim);
        set(obj_anim_timer, 1);  // the animation is running
        rig.at_player(c.player_x, c.player_y);
        ASSERT_TRUE(rig.pass()) << c.what;
        EXPECT_EQ(rig.hurt(), c.hurt) << c.what;
        EXPECT_EQ(g_ram[weapon_energy], c.hurt ? 0x9A : 0x9C) << c.what << ": hurt once";
        EXPECT_EQ(at(obj_y), 0x60) << c.what << ": own line restored";
        EXPECT_EQ(at(obj_hit_attr), c.anim == kOpen ? 0xC0 | kOpenBox : 0xC0) << c.what;
        EXPECT_EQ(at(obj_sprite_flags), 0x80) << c.what << ": never mirrored";
        EXPECT_EQ(rig.misses(), 0u) << c.what;
    }
}

TEST(MultiBoxWalker, BlockedFrameTurnsAndSkipsTheSecondBoxAndTheFall) {
    WalkerRig rig;
    set(obj_x, 0x49);  // heading left: x-8 meets the wall at $30-$3F when x reaches $47
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_dir), 2);
    EXPECT_EQ(at(obj_x), 0x48);
    rig.at_player(0x47, 0x80);  // on the second box line after the blocked move
    set(obj_yspeed, 0xFE);      // falling: a fall step would land and reset it
    set(obj_yspeed_sub, 0x00);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_dir), 1) << "turned";
    EXPECT_EQ(at(obj_x), 0x48) << "pushed back out of the wall";
    EXPECT_FALSE(rig.hurt()) << "no second contact test";
    EXPECT_EQ(at(obj_yspeed), 0xFE) << "no fall step";
    // the next frame walks right and runs both again
    rig.at_player(0x49, 0x80);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_x), 0x49);
    EXPECT_TRUE(rig.hurt());
    EXPECT_EQ(at(obj_yspeed), 0xFF) << "landed at the moved line: speed reset";
    EXPECT_EQ(at(obj_yspeed_sub), 0xAB);
}

TEST(MultiBoxWalker, TurnsAtALedgeAndKeepsItsLine) {
    WalkerRig rig;
    set(obj_dir, 1);
    set(obj_x, 0x95);  // floor up to $9F; heading right the probe point at x+8
    ASSERT_TRUE(rig.frames(2));
    EXPECT_EQ(at(obj_x), 0x97);
    EXPECT_EQ(at(obj_dir), 1);
    ASSERT_TRUE(rig.pass());  // x = $98: x+8 = $A0 has no floor
    EXPECT_EQ(at(obj_x), 0x98);
    EXPECT_EQ(at(obj_dir), 2);
    EXPECT_EQ(at(obj_y), 0x60);
    // without any floor under the moved line the fall step moves nothing that stays
    set(obj_x, 0xC0);
    set(obj_dir, 1);
    ASSERT_TRUE(rig.frames(5));
    EXPECT_EQ(at(obj_y), 0x60);
    EXPECT_LT(at(obj_yspeed), 0xFF) << "the speed keeps growing downward";
}

TEST(MultiBoxWalker, ClosedSixtyFramesThenTwoAnimationsPlayedOnce) {
    WalkerRig rig;
    set(obj_flags, 0x80);
    set(obj_work_a, 0);
    set(obj_anim_timer, 1);
    ASSERT_TRUE(rig.frames(59));  // the set-up frame counts
    EXPECT_EQ(at(obj_flags), 0x81);
    EXPECT_EQ(at(obj_work_a), 1);
    EXPECT_EQ(at(obj_anim), kOpen - 2);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_work_a), 0);
    EXPECT_EQ(at(obj_anim), kOpen - 1);
    EXPECT_EQ(at(obj_anim_timer), 0);
    EXPECT_EQ(at(obj_anim_frame), 0);
    // while it runs (the renderer moves frame and timer), nothing changes
    set(obj_anim_frame, 2);
    ASSERT_TRUE(rig.frames(3));
    EXPECT_EQ(at(obj_anim), kOpen - 1);
    // back at its start: the open animation, then after it the closed one with 60 frames
    set(obj_anim_frame, 0);
    set(obj_anim_timer, 0);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_anim), kOpen);
    EXPECT_EQ(at(obj_hit_attr), 0xC0 | kOpenBox);
    set(obj_anim_timer, 0x81);
    set(obj_anim_frame, 1);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_anim), kOpen);
    set(obj_anim_timer, 0);
    set(obj_anim_frame, 0);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_anim), kOpen - 2);
    EXPECT_EQ(at(obj_work_a), 0x3C) << "counting starts on the next frame: 61 in all";
    EXPECT_EQ(at(obj_hit_attr), 0xC0);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_work_a), 0x3B);
}

}  // namespace

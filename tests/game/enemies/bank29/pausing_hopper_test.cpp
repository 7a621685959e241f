// Pausing hopper of bank 29: sideways moves only in the air (state 0) with no turn at
// walls; once landed the landing animation to its frame 2, then 60 frames standing, a turn
// toward the player and the jump at the speed its landing tail picked at random.
#include <gtest/gtest.h>

#include "game/ram.h"
#include "runtime/dispatch.h"
#include "runtime/kit.h"
#include "tests/game/enemies/probe_set_terrain.h"
#include "tests/support/behaviour_rig.h"

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 23;
constexpr uint8_t kType = 0x46;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

// Floor row $90 under x $00-$FF (standing at y $80); a wall at x $D0-$DF on lines $00-$8F.
// Row sets $18 floor / $19 ceiling; column sets $18 right / $19 left. Jump speeds: $04:$00
// (random bit 0) and $06:$80 (bit 1).
CartridgeBuilder hopper_cart() {
    probe_level::Level l;
    for (int x = 0; x < 0x100; x += 16) l.at(0, x, 0x90, 0x10);
    for (int y = 0x00; y < 0x90; y += 16) l.at(0, 0xD0, y, 0x10);
    CartridgeBuilder c = probe_set_terrain::cart(l, {{0x19}, {0x19}, {}}, {{kType, 0xB1BD}});
    c.put(29, 0xB23A, {0x00, 0x80, 0x04, 0x06});
    return c;
}

struct HopperRig : Rig {
    HopperRig(uint16_t x, uint8_t y, uint16_t player_x = 0x0040) : Rig(hopper_cart()) {
        probe_set_terrain::select();
        player(player_x, 0x80);
        place(kSlot, kType, x, y);
        set(obj_xspeed, 1);
        set(obj_dir, 1);
    }
    // Landed, standing in state 1 with the animation and countdown given.
    void standing(uint8_t anim, uint8_t frame, uint8_t count) {
        set(obj_flags, 0x81);
        set(obj_anim, anim);
        set(obj_anim_frame, frame);
        set(obj_work_a, count);
    }
};

TEST(PausingHopper, LandedStatesPlayTheLandingThenCountDownAndTurn) {
    struct Case {
        uint8_t anim, frame, count;
        uint8_t anim_after, frame_after, count_after, flags_after, dir_after;
    } cases[] = {
        {0x2B, 1, 9, 0x2B, 1, 9, 0x81, 1},      // the landing animation plays on
        {0x2B, 3, 9, 0x2B, 3, 9, 0x81, 1},
        {0x2B, 2, 9, 0x29, 0, 8, 0x81, 1},      // its frame 2: standing, counting
        {0x29, 1, 9, 0x29, 0, 8, 0x81, 1},      // standing restarts its animation every frame
        {0x2A, 4, 1, 0x29, 0, 0, 0x81, 1},      // any other animation stands at once
        {0x29, 0, 0, 0x29, 0, 0x3C, 0x80, 2},   // count over: reload, state 0, face the player
        {0x2B, 2, 0, 0x29, 0, 0x3C, 0x80, 2},   // the first landing has no pause
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "anim " << int(c.anim) << " frame " << int(c.frame)
                                        << " count " << int(c.count));
        HopperRig rig(0x0080, 0x80);
        rig.standing(c.anim, c.frame, c.count);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_anim), c.anim_after);
        EXPECT_EQ(at(obj_anim_frame), c.frame_after);
        EXPECT_EQ(at(obj_work_a), c.count_after);
        EXPECT_EQ(at(obj_flags), c.flags_after);
        EXPECT_EQ(at(obj_dir), c.dir_after);
        EXPECT_EQ(at(obj_x), 0x80) << "no sideways move while landed";
        EXPECT_EQ(at(obj_y), 0x80);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(PausingHopper, AirborneMovesSidewaysAndKeepsPushingAgainstAWall) {
    HopperRig rig(0x00C4, 0x60);
    set(obj_yspeed, 0x00);
    set(obj_yspeed_sub, 0x00);
    ASSERT_TRUE(rig.frames(8));
    // stopped at x $C8 (the probe at x+8 meets the wall at $D0): no turn
    EXPECT_EQ(at(obj_x), 0xC8);
    EXPECT_EQ(at(obj_dir), 1);
    EXPECT_EQ(at(obj_sprite_flags) & 0x40, 0x40);
}

TEST(PausingHopper, JumpsPausesAndJumpsAgainAtTheRandomSpeed) {
    HopperRig rig(0x0080, 0x70, 0x0040);
    g_ram[rng_state] = 0x02;
    g_ram[rng_state + 1] = 0x03;  // 2 + 3 + the landing's carry = 6: bit 0 clear, $04:$00
    set(obj_yspeed, 0x00);
    set(obj_yspeed_sub, 0x00);
    int frames = 0;
    while (at(obj_flags) == 0x80 && frames < 40) {
        ASSERT_TRUE(rig.pass());
        ++frames;
        if (at(obj_flags) == 0x80) {
            EXPECT_EQ(at(obj_hit_attr), 0xC3);
            EXPECT_EQ(at(obj_anim), 0x2A);
        }
    }
    // the first landing: speed picked, landing look, and (no pause) straight back to state 0
    ASSERT_EQ(at(obj_flags), 0x81);
    EXPECT_EQ(at(obj_y), 0x80);
    EXPECT_EQ(at(obj_hit_attr), 0xCB);
    EXPECT_EQ(at(obj_anim), 0x2B);
    EXPECT_EQ(at(obj_yspeed), 0x04);
    EXPECT_EQ(at(obj_yspeed_sub), 0x00);
    EXPECT_EQ(g_ram[rng_state + 1], 0x06);
    uint8_t x = at(obj_x);
    set(obj_anim_frame, 2);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_flags), 0x80);
    EXPECT_EQ(at(obj_dir), 2) << "turned toward the player at $40";
    EXPECT_EQ(at(obj_work_a), 0x3C);
    // the jump: up at $04:$00 on the next frame, moving left
    ASSERT_TRUE(rig.pass());
    EXPECT_LT(at(obj_y), 0x80);
    EXPECT_EQ(at(obj_x), x - 1);
    // the second landing picks again (2 + 6 + 1 = 9: bit 0 set, $06:$80) and pauses 60
    frames = 0;
    while (at(obj_flags) == 0x80 && frames < 60) {
        ASSERT_TRUE(rig.pass());
        ++frames;
    }
    ASSERT_EQ(at(obj_flags), 0x81);
    EXPECT_EQ(at(obj_yspeed), 0x06);
    EXPECT_EQ(at(obj_yspeed_sub), 0x80);
    set(obj_anim_frame, 2);
    x = at(obj_x);
    for (int i = 0; i < 60; ++i) {
        ASSERT_TRUE(rig.pass());
        ASSERT_EQ(at(obj_flags), 0x81) << i;
        ASSERT_EQ(at(obj_anim), 0x29);
    }
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_flags), 0x80) << "the turning frame after 60 frames of countdown";
    EXPECT_EQ(at(obj_x), x);
    EXPECT_EQ(at(obj_yspeed), 0x06) << "kept through the pause";
    EXPECT_EQ(rig.misses(), 0u);
}

}  // namespace

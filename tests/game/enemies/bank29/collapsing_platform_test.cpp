// The collapsing platform run through the object engine: the trigger window above it, the
// 12-frame delay before it stops being a platform, the wait for animation frame 4, the
// 20-frame hold and the return to a platform with sprite flags bit 0.
#include <gtest/gtest.h>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 18;
constexpr uint8_t kType = 0x4D;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

struct CollapseRig : Rig {
    CollapseRig() : Rig(behaviour_rig::cart({{kType, 0xB931}})) {
        player(0x0080, 0x70);
        place(kSlot, kType, 0x0080, 0x80);
        set(obj_sprite_flags, 0xE2);  // on screen, facing right, behind, platform bit 1
    }
};

TEST(CollapsingPlatform, TriggersOnlyForAPlayerInStateZeroCloseAboveIt) {
    struct Case {
        const char* what;
        uint16_t player_x;
        uint8_t player_y, state;
        bool triggers;
    };
    const Case cases[] = {
        {"$14 lines above", 0x0080, 0x6C, 0, true},
        {"$15 lines above", 0x0080, 0x6B, 0, false},
        {"level with it", 0x0097, 0x80, 0, true},  // $17 px to the side
        {"$18 px to the side", 0x0068, 0x70, 0, false},
        {"one line below it", 0x0080, 0x81, 0, false},
        {"player hurt", 0x0080, 0x70, 6, false},
        {"player climbing", 0x0080, 0x70, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CollapseRig rig;
        rig.player(c.player_x, c.player_y);
        g_ram[player_state] = c.state;
        set(obj_anim_frame, 2);
        set(obj_anim_timer, 3);
        set(obj_work_b, 5);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_anim_frame), 0);  // frame 0 held while waiting
        EXPECT_EQ(at(obj_anim_timer), 0);
        EXPECT_EQ(at(obj_work_b), 0);
        EXPECT_EQ(at(obj_flags), c.triggers ? 0x81 : 0x80);
        EXPECT_EQ(at(obj_work_a), c.triggers ? 0x0C : 0x00);
        EXPECT_EQ(at(obj_sprite_flags), 0xE2);
    }
}

TEST(CollapsingPlatform, DelayCollapseHoldAndBackToAPlatform) {
    CollapseRig rig;
    ASSERT_TRUE(rig.pass());  // trigger
    ASSERT_EQ(at(obj_flags), 0x81);
    rig.player(0x0180, 0x20);  // the player leaves: the cycle goes on regardless
    set(obj_anim_frame, 1);    // the renderer runs the animation from here on
    ASSERT_TRUE(rig.frames(11));
    EXPECT_EQ(at(obj_sprite_flags), 0xE2);  // 11 frames of the delay: still a platform
    EXPECT_EQ(at(obj_work_a), 1);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_sprite_flags), 0x80);  // the 12th: bits 7 and 4 kept only
    EXPECT_EQ(at(obj_work_b), 1);
    EXPECT_EQ(at(obj_flags), 0x81);
    ASSERT_TRUE(rig.frames(5));  // frame 4 not shown: state 1 waits
    EXPECT_EQ(at(obj_flags), 0x81);
    EXPECT_EQ(at(obj_anim_frame), 1);
    set(obj_anim_frame, 4);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_flags), 0x82);
    EXPECT_EQ(at(obj_work_a), 0x13);
    set(obj_anim_frame, 5);
    set(obj_anim_timer, 2);
    ASSERT_TRUE(rig.frames(18));
    EXPECT_EQ(at(obj_anim_frame), 4);  // held at 4
    EXPECT_EQ(at(obj_anim_timer), 0);
    EXPECT_EQ(at(obj_flags), 0x82);
    ASSERT_TRUE(rig.pass());  // the 20th frame of the hold
    EXPECT_EQ(at(obj_flags), 0x80);
    EXPECT_EQ(at(obj_sprite_flags), 0x81);  // bit 0 set although it started with bit 1
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_anim_frame), 0);  // waiting again
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(CollapsingPlatform, FrameFourShownWhenTheDelayEndsStartsTheHoldAtOnce) {
    CollapseRig rig;
    ASSERT_TRUE(rig.pass());
    set(obj_anim_frame, 4);
    set(obj_sprite_flags, 0x91);
    ASSERT_TRUE(rig.frames(12));
    EXPECT_EQ(at(obj_flags), 0x82);
    EXPECT_EQ(at(obj_work_a), 0x13);
    EXPECT_EQ(at(obj_sprite_flags), 0x90);
    ASSERT_TRUE(rig.frames(19));
    EXPECT_EQ(at(obj_flags), 0x80);
    EXPECT_EQ(at(obj_sprite_flags), 0x91);
}

}  // namespace

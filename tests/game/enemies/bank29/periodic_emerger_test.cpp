// Periodic emerger of bank 29: hidden until the player is within 97 px, then one play of its
// animation with a hitbox keyed to the frame that begins and a 30-frame hold of frame 2;
// at frame 0 it hides and holds again. The sprite renderer does not run in the rig: each
// test moves the animation frame and timer as the renderer would.
#include <gtest/gtest.h>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 19;
constexpr uint8_t kType = 0x4A;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

struct EmergerRig : Rig {
    explicit EmergerRig(uint16_t player_x = 0x00C0) : Rig(behaviour_rig::cart({{kType, 0xB2FE}})) {
        player(player_x, 0x80);
        place(kSlot, kType, 0x0100, 0x80);
        set(obj_sprite_flags, 0x84);  // hidden
        set(obj_hit_attr, 0x80);
    }
    bool hidden() const { return (at(obj_sprite_flags) & 0x04) != 0; }
    // One pass with the animation at (frame, timer) when the routine runs.
    bool frame_at(uint8_t frame, uint8_t timer) {
        set(obj_anim_frame, frame);
        set(obj_anim_timer, timer);
        return pass();
    }
};

TEST(PeriodicEmerger, HiddenUntilThePlayerIsUnder97Pixels) {
    struct Case {
        uint16_t player_x;
        bool shown;
    } cases[] = {
        {0x0100 - 0x61, false}, {0x0100 + 0x61, false}, {0x0100 - 0x60, true}, {0x0100 + 0x60, true},
        {0x0100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.player_x);
        EmergerRig rig(c.player_x);
        ASSERT_TRUE(rig.frame_at(1, 3));
        EXPECT_EQ(!rig.hidden(), c.shown);
        // hidden frames hold the timer; the showing frame leaves it running
        EXPECT_EQ(at(obj_anim_timer), c.shown ? 3 : 0);
        EXPECT_EQ(at(obj_hit_attr), 0x80);
        EXPECT_EQ(at(obj_work_a), 0);
        EXPECT_EQ(at(obj_sprite_flags) & ~0x04, 0x80);
    }
}

TEST(PeriodicEmerger, HitboxFollowsTheFrameThatBegins) {
    struct Case {
        uint8_t frame, timer;
        uint8_t hit_attr, work_a;
        bool hidden;
    } cases[] = {
        {1, 0, 0xA4, 0, false},
        {2, 0, 0xAE, 0x1E, false},  // frame 2 starts its hold
        {3, 0, 0xA4, 0, false},
        {7, 0, 0xA4, 0, false},
        {0, 0, 0x80, 0x1E, true},   // back at frame 0: hidden and held
        {2, 1, 0x55, 0, false},     // not a frame start: nothing
        {0, 4, 0x55, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << int(c.frame) << " timer " << int(c.timer));
        EmergerRig rig;
        set(obj_sprite_flags, 0x80);  // shown
        set(obj_hit_attr, 0x55);
        ASSERT_TRUE(rig.frame_at(c.frame, c.timer));
        EXPECT_EQ(at(obj_hit_attr), c.hit_attr);
        EXPECT_EQ(at(obj_work_a), c.work_a);
        EXPECT_EQ(rig.hidden(), c.hidden);
        EXPECT_EQ(at(obj_anim_timer), c.timer) << "the hold start writes the 0 it found";
        EXPECT_EQ(at(obj_anim_frame), c.frame);
    }
}

TEST(PeriodicEmerger, OnePlayShowHoldAndHide) {
    EmergerRig rig;
    // shown on the first frame with the player near
    ASSERT_TRUE(rig.frame_at(0, 2));
    ASSERT_FALSE(rig.hidden());
    // frame 1 begins, runs; frame 2 begins: $AE and a hold of 30 frames
    ASSERT_TRUE(rig.frame_at(1, 0));
    EXPECT_EQ(at(obj_hit_attr), 0xA4);
    ASSERT_TRUE(rig.frame_at(1, 1));
    ASSERT_TRUE(rig.frame_at(2, 0));
    EXPECT_EQ(at(obj_hit_attr), 0xAE);
    int held = 0;
    for (; held < 40; ++held) {
        // the renderer counts the timer up between passes; the hold sets it back to 0
        ASSERT_TRUE(rig.frame_at(2, 1));
        if (at(obj_anim_timer) != 0) break;
    }
    EXPECT_EQ(held, 29) << "29 held passes after the hold's first frame";
    EXPECT_EQ(at(obj_work_a), 0);
    EXPECT_EQ(at(obj_hit_attr), 0xAE) << "kept through the rest of frame 2";
    ASSERT_TRUE(rig.frame_at(3, 0));
    EXPECT_EQ(at(obj_hit_attr), 0xA4);
    // wrapped to frame 0: hidden, held 30 frames even with the player near
    ASSERT_TRUE(rig.frame_at(0, 0));
    EXPECT_TRUE(rig.hidden());
    EXPECT_EQ(at(obj_hit_attr), 0x80);
    for (int i = 0; i < 29; ++i) {
        ASSERT_TRUE(rig.frame_at(0, 1));
        ASSERT_TRUE(rig.hidden()) << i;
        ASSERT_EQ(at(obj_anim_timer), 0) << i;
    }
    // the hold ends and the same pass shows it again
    ASSERT_TRUE(rig.frame_at(0, 1));
    EXPECT_FALSE(rig.hidden());
    EXPECT_EQ(at(obj_anim_timer), 1);
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(PeriodicEmerger, AShownSpawnHidesAtOnce) {
    EmergerRig rig(0x0400);  // player far away
    set(obj_sprite_flags, 0x80);
    set(obj_hit_attr, 0xA4);
    ASSERT_TRUE(rig.frame_at(0, 0));
    EXPECT_TRUE(rig.hidden());
    EXPECT_EQ(at(obj_hit_attr), 0x80);
    EXPECT_EQ(at(obj_work_a), 0x1E);
}

}  // namespace

// The teleport-in landing: the free fall through everything down to the limit line ($30 in
// stage 7, else $68), the fall onto a floor below it, the frame-0 hold in the air, the
// landing sound as frame 1 begins and the hand-over to the player on frame 4.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/player/move_sets.h"

void func_D5BA();

namespace {

using namespace move_sets;

constexpr uint8_t kLandingSound = 0x34;

// A platform on line $40 and a floor on line $A0, both under x $70-$8F.
Level landing_level() {
    Level l;
    for (int x = 0x70; x < 0x90; x += 0x10) {
        l.at(0, x, 0x40, 0x10);
        l.at(0, x, 0xA0, 0x10);
    }
    return l;
}

struct BeamRig : StateRig {
    explicit BeamRig(uint8_t stage_no) : StateRig(cart_with(landing_level(), kMoveSets, stage_no)) {
        g_ram[stage] = stage_no;
        place(0, 0, 0x80, 0, 0x08);
        g_ram[player_state] = 4;
        g_ram[obj_anim] = 0x13;
        g_ram[obj_anim_frame] = 0;
        g_ram[obj_anim_timer] = 0;
        g_ram[obj_yspeed] = 0xFC;  // falling at 4 px/frame
        g_ram[obj_yspeed_sub] = 0;
        g_ram[shoot_timer] = 7;
        g_ram[invuln_timer] = 9;
    }
};

// The beam falls through the platform above the limit and lands on the first solid ground
// below it; every frame in the air holds animation frame 0.
TEST(TeleportLanding, FallsFreelyDownToTheLimitThenLands) {
    struct Case {
        uint8_t stage_no, landed_y;
    };
    const Case cases[] = {{3, 0x90}, {7, 0x30}, {6, 0x90}, {8, 0x90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.stage_no));
        BeamRig r(c.stage_no);
        int frames = 0;
        uint8_t prev_y = g_ram[obj_y];
        for (; frames < 80; ++frames) {
            g_ram[obj_anim_timer] = 3;  // the renderer's count since the last frame
            ASSERT_TRUE(r.frame(func_D5BA));
            EXPECT_EQ(g_cpu.X, 0);
            if (g_ram[obj_anim_timer] != 0) break;  // landed: the hold is not made
            EXPECT_GE(g_ram[obj_y], prev_y);
            prev_y = g_ram[obj_y];
        }
        EXPECT_LT(frames, 80);
        EXPECT_EQ(g_ram[obj_y], c.landed_y);
        EXPECT_EQ(g_ram[player_state], 4);
        EXPECT_FALSE(StateRig::sound_queued(kLandingSound));  // frame 0: no sound
    }
}

// Once landed the animation runs: the sound on the first frame of frame 1 only, control on
// frame 4 with no shooting pose and no invulnerability left.
TEST(TeleportLanding, AnimationGivesTheSoundThenControl) {
    struct Case {
        uint8_t frame, timer;
        bool sound, control;
    };
    const Case cases[] = {{1, 0, true, false}, {1, 1, false, false}, {2, 0, false, false},
                          {3, 0, false, false}, {4, 0, false, true},  {4, 2, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << int(c.frame) << " timer " << int(c.timer));
        BeamRig r(3);
        g_ram[obj_y] = 0x20;  // in the air, but the animation has begun: no fall any more
        g_ram[obj_anim_frame] = c.frame;
        g_ram[obj_anim_timer] = c.timer;
        ASSERT_TRUE(r.frame(func_D5BA));
        EXPECT_EQ(g_ram[obj_y], 0x20);
        EXPECT_EQ(g_ram[obj_anim_timer], c.timer);
        EXPECT_EQ(StateRig::sound_queued(kLandingSound), c.sound);
        EXPECT_EQ(g_ram[player_state], c.control ? 0 : 4);
        EXPECT_EQ(g_ram[shoot_timer], c.control ? 0 : 7);
        EXPECT_EQ(g_ram[invuln_timer], c.control ? 0 : 9);
    }
}

}  // namespace

// Hopping jumper of bank 28: deflects shots on the ground, jumps toward the player on the
// first frame of animation frame 8, moves sideways in the air with wall collision and
// restarts its animation with sound $20 on landing.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/enemies/probe_set_terrain.h"
#include "tests/support/behaviour_rig.h"

namespace {

using behaviour_rig::Rig;

// Runs the jumper through the object engine over a small synthetic level and follows whole flights
// from take-off to landing. frame() adds the renderer's timer count after every pass, because the
// routine holds an animation frame by clearing that timer. Animation frame 8 starts the jump and
// also marks it while in the air, so a landing on frame 8 restarts the animation with a sound and
// a landing on another frame does not. The flight loops stop at 60 frames, so a jumper that never
// lands fails the test instead of hanging it.
constexpr int kSlot = 26;
constexpr uint8_t kType = 0x44;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

// Floor row $90 under x $00-$FF (the jumper stands at y $80); optional wall at x $C0-$CF on
// lines $00-$8F and a low ceiling at line $50 over x $60-$9F. Row sets $10 floor / $11
// ceiling, column sets $0E right / $0F left wall.
CartridgeBuilder jumper_cart(bool wall, bool ceiling) {
    probe_level::Level l;
    for (int x = 0; x < 0x100; x += 16) l.at(0, x, 0x90, 0x10);
    if (wall)
        for (int y = 0x00; y < 0x90; y += 16) l.at(0, 0xC0, y, 0x10);
    if (ceiling)
        for (int x = 0x60; x < 0xA0; x += 16) l.at(0, x, 0x50, 0x10);
    return probe_set_terrain::cart(l, {{0x11}, {0x0F}, {}}, {{kType, 0x9D31}});
}

int sound_requests(uint8_t id) {
    int n = 0;
    // Adds 1 for each of the eight queue entries that hold the id, so a sound requested twice
    // would count as 2.
    for (int i = 0; i < 8; ++i) n += g_ram[sound_queue + i] == id;
    return n;
}

struct JumperRig : Rig {
    JumperRig(uint16_t player_x, bool wall = false, bool ceiling = false) : Rig(jumper_cart(wall, ceiling)) {
        probe_set_terrain::select();
        player(player_x, 0x80);
        // It starts on the floor facing left, so for a player on the right the turn at take-off
        // shows in obj_dir.
        place(kSlot, kType, 0x0080, 0x80);
        set(obj_dir, 2);
        set(obj_xspeed, 2);
    }
    // One engine pass, then the sprite renderer's count of the frame just shown.
    bool frame() {
        if (!pass()) return false;
        set(obj_anim_timer, static_cast<uint8_t>(at(obj_anim_timer) + 1));
        return true;
    }
    // The height alone is not enough, because y is still $80 on the frame the jump starts. The
    // speed must also be $FF:AB, the value left by a landing.
    bool on_ground() const { return at(obj_y) == 0x80 && at(obj_yspeed) == 0xFF && at(obj_yspeed_sub) == 0xAB; }
};

TEST(HoppingJumper, OnTheGroundItDeflectsShotsUntilFrameEight) {
    JumperRig rig(0x00C0);
    for (uint8_t f = 0; f < 8; ++f) {
        set(obj_anim_frame, f);
        set(obj_hit_attr, 0xC5);
        // The attributes are put back to $C5 before each pass, so $A5 proves that every grounded
        // frame writes them again.
        ASSERT_TRUE(rig.frame());
        EXPECT_EQ(at(obj_hit_attr), 0xA5);
        EXPECT_EQ(at(obj_y), 0x80);
        EXPECT_EQ(at(obj_x), 0x80);
    }
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(HoppingJumper, JumpsTowardThePlayerAndLandsWithSoundTwenty) {
    JumperRig rig(0x00C0);
    set(obj_anim_frame, 8);
    set(obj_anim_timer, 0);
    ASSERT_TRUE(rig.frame());
    EXPECT_EQ(at(obj_yspeed), 0x05);
    EXPECT_EQ(at(obj_yspeed_sub), 0xA8);
    EXPECT_EQ(at(obj_dir), 1);
    EXPECT_EQ(at(obj_hit_attr), 0xC5);
    EXPECT_EQ(at(obj_sprite_flags) & 0x40, 0) << "the facing follows one frame later";
    EXPECT_EQ(at(obj_x), 0x80);
    int air = 0;
    while (!rig.on_ground() && air < 60) {
        ASSERT_TRUE(rig.frame());
        ++air;
        if (air == 1) {
            EXPECT_EQ(at(obj_sprite_flags) & 0x40, 0x40);
        }
        if (!rig.on_ground()) {
            EXPECT_EQ(at(obj_anim_timer), 1) << "held at 0 by the routine, counted by the renderer";
            EXPECT_EQ(at(obj_anim_frame), 8);
        }
    }
    ASSERT_LT(air, 60);
    // The last frame counted in air is the landing, which does not move sideways, hence air - 1
    // steps of 2 px.
    EXPECT_EQ(at(obj_x), 0x80 + 2 * (air - 1)) << "2 px sideways on every airborne frame";
    EXPECT_EQ(at(obj_anim_frame), 0) << "restarted on landing";
    EXPECT_EQ(at(obj_anim_timer), 1);
    EXPECT_EQ(sound_requests(0x20), 1);
    EXPECT_EQ(at(obj_hit_attr), 0xC5) << "the landing frame leaves the hit attributes";
    ASSERT_TRUE(rig.frame());
    EXPECT_EQ(at(obj_hit_attr), 0xA5);
    // The count is still 1 one frame later, so standing on the floor does not ask for the sound
    // again.
    EXPECT_EQ(sound_requests(0x20), 1);
}

TEST(HoppingJumper, AWallStopsTheSidewaysMoveButNotTheFlight) {
    JumperRig rig(0x00F0, true);
    set(obj_x, 0xB0);
    set(obj_anim_frame, 8);
    ASSERT_TRUE(rig.frame());
    int air = 0;
    // Waits for the landing sound, so the loop ends only when a full jump has finished.
    while (sound_requests(0x20) == 0 && air < 60) {
        ASSERT_TRUE(rig.frame());
        ++air;
        EXPECT_LE(at(obj_x), 0xB8) << "pushed back to the wall's edge";
    }
    ASSERT_LT(air, 60) << "the flight went on to a landing";
    // The wall begins at $C0 and the jumper is kept 8 px from it, which gives $B8.
    EXPECT_EQ(at(obj_x), 0xB8);
    EXPECT_EQ(at(obj_anim_frame), 0);
}

TEST(HoppingJumper, ALowCeilingCutsTheRiseAndTheLandingStillRestarts) {
    JumperRig rig(0x0080, false, true);
    set(obj_anim_frame, 8);
    ASSERT_TRUE(rig.frame());
    uint8_t top = 0xFF;
    int air = 0;
    while (!rig.on_ground() && air < 60) {
        ASSERT_TRUE(rig.frame());
        // Smaller y is higher, so the minimum records the top of the flight. The ceiling row at
        // $50 ends at $5F, and the jumper's y stays at least 16 px below its underside.
        top = std::min(top, at(obj_y));
        ++air;
    }
    ASSERT_LT(air, 60);
    EXPECT_GE(top, 0x70) << "kept below the ceiling's underside at line $60";
    EXPECT_EQ(at(obj_anim_frame), 0);
    EXPECT_EQ(sound_requests(0x20), 1);
}

TEST(HoppingJumper, StartingInTheAirItFallsWithItsFrameHeldAndDrifts) {
    JumperRig rig(0x0010);
    set(obj_y, 0x40);
    set(obj_anim_frame, 3);
    set(obj_dir, 2);
    ASSERT_TRUE(rig.frame());
    // It drifts left from the first frame, as obj_dir was set, without having jumped.
    EXPECT_EQ(at(obj_x), 0x7E);
    EXPECT_EQ(at(obj_anim_timer), 1);
    EXPECT_EQ(at(obj_anim_frame), 3);
    int air = 0;
    while (!rig.on_ground() && air < 60) {
        ASSERT_TRUE(rig.frame());
        ++air;
    }
    ASSERT_LT(air, 60);
    EXPECT_EQ(at(obj_x), 0x7E - 2 * (air - 1)) << "no move on the landing frame";
    // Frame 3 is not the jump frame, so this landing is handled as plain standing: $A5 is written
    // at once, where a landing from a jump leaves $C5 for one more frame.
    EXPECT_EQ(at(obj_hit_attr), 0xA5) << "lands on frame 3: back on the ground";
    EXPECT_EQ(sound_requests(0x20), 0);
}

}  // namespace

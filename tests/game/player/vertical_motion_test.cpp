// The player's vertical step and jump start: jump cut and its lock, the launch speeds, water
// with its splash, landing, take-off, the ladder state and air control, run on a synthetic
// level with the real object services underneath (tests/game/player/ground_rig.h).
#include <gtest/gtest.h>

#include "game/player/internal.h"
#include "tests/game/player/ground_rig.h"

namespace {

using namespace ground_rig;

// Runs single frames of the player's vertical routines on a small synthetic level and compares the
// RAM and the carry they leave behind. Each test builds its GroundRig first, then sets position,
// speed, state and pad bytes in the shared g_ram, and only then runs a routine, so a second run in
// the same test continues from what the first one left. Vertical speed is a signed 8.8 value,
// positive upward: $0480 rises 4.5 lines a frame and $FE80 falls 1.5.
constexpr uint8_t kA = 0x80, kB = 0x40, kLeft = 0x02, kRight = 0x01;

// Up in open air, well above the floor.
void in_the_air(GroundRig& rig, uint8_t whole, uint8_t sub) {
    rig.place(0, 0, kX, 0, 0x30);
    rig.speed(whole, sub);
    // State 1 is airborne, so the routine under test starts in mid-air instead of leaving the
    // floor itself.
    g_ram[player_state] = 1;
}

}  // namespace

TEST(PlayerJumpCut, ReleasingAEndsARiseUnlessLockedAndFallingClearsTheLock) {
    struct Case {
        const char* name;
        uint8_t whole, lock, held;
        uint16_t speed_after;  // after the gravity of this frame's step ($40)
        uint8_t lock_after;
    };
    // The loop starts every case with the sub byte $C0. A cut replaces $04C0 by $FFC0 (-0.25) and
    // gravity then takes $40, leaving $FF80; without a cut $04C0 becomes $0480. The falling case
    // goes from $FEC0 to $FE80: a fall is not cut, but it does release the lock.
    const Case cases[] = {
        {"A released while rising: cut to -0.25", 0x04, 0, 0, 0xFF80, 0},
        {"A held: the rise goes on", 0x04, 0, kA, 0x0480, 0},
        {"locked: no cut, the lock stays", 0x04, 1, 0, 0x0480, 1},
        {"locked and falling: the lock clears", 0xFE, 1, 0, 0xFE80, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GroundRig rig(floor_level());
        in_the_air(rig, c.whole, 0xC0);
        g_ram[jump_cut_lock] = c.lock;
        g_ram[joy1_held] = c.held;
        ASSERT_TRUE(rig.run(func_D007));
        EXPECT_EQ(rig.yspeed(), c.speed_after);
        EXPECT_EQ(g_ram[jump_cut_lock], c.lock_after);
        EXPECT_EQ(g_ram[player_state], 1);
        EXPECT_EQ(g_cpu.C, 0);
    }
}

TEST(PlayerJumpStart, LaunchSpeedByPadTwoAndTheRiseStartsAtOnce) {
    for (uint8_t pad2 : {0x00, 0x01}) {
        SCOPED_TRACE(pad2);
        GroundRig rig(floor_level());
        g_ram[joy2_held] = pad2;
        g_ram[joy1_held] = kA;
        ASSERT_TRUE(rig.run(func_CEAD));
        // launched, moved up by the speed (from sub-line 0), gravity taken once
        EXPECT_EQ(rig.yspeed(), pad2 ? 0x07C0 : 0x04A5);
        EXPECT_EQ(g_ram[obj_y], pad2 ? kFloorY - 8 : kFloorY - 5);
        EXPECT_EQ(g_ram[player_state], 1) << "left the floor";
        EXPECT_EQ(g_ram[obj_anim], 7);
        EXPECT_EQ(g_cpu.C, 0);
    }
}

TEST(PlayerJumpStart, ReleasingAOnTheNextFrameSinksAtOnce) {
    GroundRig rig(floor_level());
    g_ram[joy1_held] = kA;
    ASSERT_TRUE(rig.run(func_CEAD));
    uint8_t y = g_ram[obj_y];
    // With A up on the first frame after the launch, the cut turns $04A5 into $FFC0 and gravity
    // makes it $FF80. So small a drop need not reach the next whole line, hence the check below
    // allows an equal y.
    g_ram[joy1_held] = 0;
    ASSERT_TRUE(rig.run(func_D007));
    EXPECT_EQ(rig.yspeed(), 0xFF80);
    EXPECT_GE(g_ram[obj_y], y) << "no further rise";
}

TEST(PlayerWater, EnteringSplashesOnceAndStayingKeepsGravitySlowed) {
    Level level = floor_level();
    // Two neighbouring blocks, so that both points of the row probe find water; a mix with other
    // terrain counts as dry.
    level.at(0, 0x80, 0x50, 0x80).at(0, 0x90, 0x50, 0x80);
    GroundRig rig(level);
    rig.place(0, 0, kX, 0, 0x56);
    rig.speed(0x01, 0x00);
    g_ram[player_state] = 1;
    // Keeps the rise from being cut when the frame starts.
    g_ram[joy1_held] = kA;
    g_ram[obj_sprite_flags] = 0xC0;
    // Leftovers in the splash's slot, so that the zeros expected below can only come from the
    // splash writing them.
    g_ram[obj_type + 4] = 0x33;
    g_ram[obj_hit_attr + 4] = 0x9F;
    ASSERT_TRUE(rig.run(func_D007));
    EXPECT_EQ(g_ram[water_flag], 1);
    EXPECT_EQ(g_ram[gravity_delay], 3);
    EXPECT_EQ(g_ram[sound_queue], 0x1F);
    EXPECT_EQ(g_ram[obj_flags + 4], 0x80);
    EXPECT_EQ(g_ram[obj_sprite_flags + 4], 0xC0);
    EXPECT_EQ(g_ram[obj_anim + 4], 0x68);
    EXPECT_EQ(g_ram[obj_x + 4], kX);
    EXPECT_EQ(g_ram[obj_y + 4], 0x48) << "(y AND $F0) - 8";
    EXPECT_EQ(g_ram[obj_type + 4], 0) << "slot 4 taken over";
    EXPECT_EQ(g_ram[obj_hit_attr + 4], 0);

    // Staying in: no second splash or sound; the delay is re-armed only once it ran out.
    g_ram[obj_type + 4] = 0x33;
    // A step turns 2 into 1 and 1 into 3, so in water the delay runs 3, 2, 1, 3 from step to step.
    g_ram[gravity_delay] = 2;
    ASSERT_TRUE(rig.run(func_D007));
    EXPECT_EQ(g_ram[gravity_delay], 1) << "counted down by the gravity step, not re-armed";
    EXPECT_EQ(g_ram[obj_type + 4], 0x33);
    EXPECT_EQ(g_ram[sound_queue + 1], 0x88);
    g_ram[gravity_delay] = 1;
    ASSERT_TRUE(rig.run(func_D007));
    EXPECT_EQ(g_ram[gravity_delay], 3);
    EXPECT_EQ(g_ram[water_flag], 1);
}

TEST(PlayerWater, WaterMixedWithOtherTerrainOrLeftBehindCountsAsDry) {
    struct Case {
        const char* name;
        uint8_t left, right;  // terrain at the row probe's two points
    };
    const Case cases[] = {{"water beside a ladder", 0x80, 0x20},
                          {"water beside a solid block", 0x10, 0x80},
                          {"out of the water", 0x00, 0x00}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Level level = floor_level();
        // A zero places no block, which leaves that probe point out of the water.
        if (c.left) level.at(0, 0x80, 0x30, c.left);
        if (c.right) level.at(0, 0x90, 0x30, c.right);
        GroundRig rig(level);
        rig.place(0, 0, kX, 0, 0x38);
        rig.speed(0x00, 0x00);
        g_ram[player_state] = 1;
        g_ram[water_flag] = 1;
        g_ram[gravity_delay] = 2;
        g_ram[obj_type + 4] = 0x33;
        ASSERT_TRUE(rig.run(func_D007));
        EXPECT_EQ(g_ram[water_flag], 0);
        // Leaving the water clears the delay outright; merely counting down from 2 would have left
        // 1.
        EXPECT_EQ(g_ram[gravity_delay], 0);
        EXPECT_EQ(g_ram[obj_type + 4], 0x33) << "no splash";
    }
}

TEST(PlayerLanding, TouchDownPlaysTheSoundAndTheStepAnimation) {
    GroundRig rig(floor_level());
    rig.place(0, 0, kX, 0, kFloorY - 2);
    // Falling 3 lines from 2 lines above the floor overshoots by 1, so an exact kFloorY afterwards
    // shows the snap to the floor.
    rig.speed(0xFD, 0x00);
    g_ram[player_state] = 1;
    g_ram[obj_anim] = 7;
    ASSERT_TRUE(rig.run(func_D007));
    EXPECT_EQ(g_ram[player_state], 0);
    EXPECT_EQ(g_ram[obj_y], kFloorY);
    EXPECT_EQ(g_ram[sound_queue], 0x13);
    EXPECT_EQ(g_ram[obj_anim], 0x0D);
    EXPECT_EQ(g_ram[obj_anim_frame], 1);
    EXPECT_EQ(g_cpu.C, 1) << "the sound request found its slot free";

    // Already standing: nothing more, carry set.
    g_ram[obj_anim] = 1;
    ASSERT_TRUE(rig.run(func_D007));
    EXPECT_EQ(g_ram[obj_anim], 1);
    EXPECT_EQ(g_ram[sound_queue + 1], 0x88);
    EXPECT_EQ(g_cpu.C, 1);
}

TEST(PlayerLanding, WhileShootingTheCarryIsThePoseRoutines) {
    struct Case {
        uint8_t weapon, anim, carry;
    };
    // Landing sets animation $0D and the shooting pose raises it, by 1 for weapon 3 and by 2 for
    // weapon 10. The carry differs with the weapon because it no longer comes from the sound
    // request.
    const Case cases[] = {{3, 0x0E, 0}, {10, 0x0F, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weapon);
        GroundRig rig(floor_level());
        rig.place(0, 0, kX, 0, kFloorY - 1);
        rig.speed(0xFE, 0x00);
        g_ram[player_state] = 1;
        g_ram[shoot_timer] = 5;
        g_ram[weapon] = c.weapon;
        ASSERT_TRUE(rig.run(func_D007));
        EXPECT_EQ(g_ram[player_state], 0);
        EXPECT_EQ(g_ram[obj_anim], c.anim);
        EXPECT_EQ(g_cpu.C, c.carry);
    }
}

TEST(PlayerAirControl, LosingTheFloorStartsTheFallAndSteers) {
    Level level;  // no floor
    GroundRig rig(level);
    g_ram[joy1_held] = kLeft;
    ASSERT_TRUE(rig.run(func_D007));
    EXPECT_EQ(g_ram[player_state], 1);
    EXPECT_EQ(g_ram[obj_anim], 7);
    EXPECT_EQ(g_ram[game_mode], 2);
    EXPECT_EQ(g_ram[obj_x], kX - 1);
    EXPECT_EQ(g_cpu.C, 0);
}

TEST(PlayerAirControl, BothDirectionsSetModeThreeAndMoveRight) {
    GroundRig rig(Level{});
    in_the_air(rig, 0x00, 0x00);
    g_ram[game_mode] = 2;
    // The mode takes the value of the two direction bits, 2 + 1 = 3, while the movement lets Right
    // win.
    g_ram[joy1_held] = kLeft | kRight;
    ASSERT_TRUE(rig.run(func_D0C1));
    EXPECT_EQ(g_ram[game_mode], 3);
    EXPECT_EQ(g_ram[obj_x], kX + 1);
    EXPECT_EQ(g_cpu.C, 0);
}

TEST(PlayerAirControl, OnALadderWithoutGroundNothingChanges) {
    GroundRig rig(Level{});
    in_the_air(rig, 0x00, 0x00);
    g_ram[player_state] = 3;
    // Animation $17 and mode 2 differ from the 7 and 1 that a fall with Right held would bring, so
    // finding them unchanged shows that neither the fall nor the steering touched the player.
    g_ram[obj_anim] = 0x17;
    g_ram[joy1_held] = kRight;
    g_ram[joy1_pressed] = kB;
    g_ram[game_mode] = 2;
    ASSERT_TRUE(rig.run(func_D007));
    EXPECT_EQ(g_ram[player_state], 3);
    EXPECT_EQ(g_ram[obj_anim], 0x17);
    EXPECT_EQ(g_ram[game_mode], 2);
    EXPECT_EQ(g_ram[obj_x], kX);
    EXPECT_EQ(g_cpu.C, 0);
}

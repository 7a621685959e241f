// The waypoint jumper of bank 7 on a floor at row $90: the waypoint test by direction with
// the turns after waypoints 1 and 3, the jump profile forced by a lobbed shot in slots 17-31
// (slot 16 unseen) or drawn with the carry as it stands, the wall launch, the landing pose
// and rest, the air phase's countdown and pose, and the lobbed shot every 21 frames.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/enemies/probe_set_terrain.h"
#include "tests/support/behaviour_rig.h"

void func_A51B_b3();
void func_A745_b3();

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 20;
constexpr uint8_t kJumper = 0xD4, kShot = 0xBA;
constexpr uint8_t kStand = 0x80;  // y standing on the floor

constexpr uint8_t kWaypoints[4] = {0x30, 0xC0, 0x50, 0xA0};
constexpr uint8_t kJumpAnim[2] = {0x21, 0x24};  // profile 1 is the shooting jump
constexpr uint8_t kJumpSub[2] = {0x80, 0x40};
constexpr uint8_t kJumpWhole[2] = {0x04, 0x05};

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

// Floor under screens 0 and 1 at row $90 except screen 1 x $80-$FF (a pit), and a block in
// the walk at screen 0 x $E0 (row $80). Row set 1 is the ceiling set, column set 1 the left
// wall set. The jumper is reached through the bank's entry $A00C.
CartridgeBuilder cart() {
    probe_level::Level l;
    for (int x = 0; x < 0x100; x += 16) l.at(0, x, 0x90, 0x10);
    for (int x = 0; x < 0x80; x += 16) l.at(1, x, 0x90, 0x10);
    l.at(0, 0xE0, 0x80, 0x10);
    CartridgeBuilder c = probe_set_terrain::cart(l, {{1}, {1}, {}}, {{kJumper, 0xA00C}});
    c.put(7, 0xA6A4, std::vector<uint8_t>(kWaypoints, kWaypoints + 4));
    c.put(7, 0xA6A8, {kJumpAnim[0], kJumpAnim[1], kJumpSub[0], kJumpSub[1], kJumpWhole[0], kJumpWhole[1]});
    c.put(7, 0xA6AE, {0x08, 0x00, 0xF8, 0xFF});  // lobbed shot: +8 moving right, -8 left
    return c;
}

struct JumperRig : Rig {
    JumperRig(uint16_t x, uint8_t y, uint16_t player_x) : Rig(cart()) {
        probe_set_terrain::select();
        m.map_prg(28, 7);
        g_ram[prg_r7] = 7;
        player(player_x, kStand);
        place(kSlot, kJumper, x, y);
        set(obj_xspeed, 0x01);
    }
    // Walking on the floor toward waypoint i along dir.
    void walking(uint8_t dir, uint8_t i) {
        set(obj_anim, 0x25);
        set(obj_dir, dir);
        set(obj_sprite_flags, dir == 1 ? 0xC0 : 0x80);
        set(obj_work_a, i);
    }
};

int shots() {
    int n = 0;
    for (int s = 16; s < 32; ++s) n += (g_ram[obj_flags + s] & 0x80) && g_ram[obj_type + s] == kShot;
    return n;
}

// The waypoint test after one step of $01:$00: leftward passed when the waypoint >= obj_x,
// rightward when it is < obj_x. rng_state[0] + [2] is even and the last comparison of the
// search is the jumper's own type ($D4 >= $BA in slot 20): carry set, profile 1.
TEST(B07WaypointJumper, PassingAWaypointAdvancesTurnsAtTheEvenOnesAndJumps) {
    struct Case {
        const char* what;
        uint8_t dir, i, x;
        bool passed, turn;
    } cases[] = {
        {"right short of waypoint 0", 0x01, 0, 0x2E, false, false},
        {"right past waypoint 0", 0x01, 0, 0x30, true, false},
        {"left short of waypoint 1", 0x02, 1, 0xC2, false, false},
        {"left onto waypoint 1: turn", 0x02, 1, 0xC1, true, true},
        {"left past waypoint 2", 0x02, 2, 0x51, true, false},
        {"right past waypoint 3: turn", 0x01, 3, 0xA0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JumperRig rig(c.x, kStand, 0x0010);
        rig.walking(c.dir, c.i);
        g_ram[rng_state] = 0x10;
        g_ram[rng_state + 2] = 0x20;
        ASSERT_TRUE(rig.call(kSlot, func_A51B_b3));
        EXPECT_EQ(at(obj_x), c.dir == 1 ? c.x + 1 : c.x - 1);
        EXPECT_EQ(at(obj_work_a), c.passed ? (c.i + 1) & 3 : c.i);
        uint8_t dir = c.turn ? c.dir ^ 3 : c.dir;
        EXPECT_EQ(at(obj_dir), dir);
        EXPECT_EQ(at(obj_sprite_flags) & 0x40, (c.dir == 1) != c.turn ? 0x40 : 0x00);
        if (c.passed) {
            EXPECT_EQ(at(obj_flags), 0x81);
            EXPECT_EQ(at(obj_anim), kJumpAnim[1]);
            EXPECT_EQ(at(obj_yspeed_sub), kJumpSub[1]);
            EXPECT_EQ(at(obj_yspeed), kJumpWhole[1]);
        } else {
            EXPECT_EQ(at(obj_flags), 0x80);
            EXPECT_EQ(at(obj_anim), 0x25);
        }
        EXPECT_EQ(g_ram[rng_state], 0x10);
        EXPECT_EQ(g_ram[rng_state + 2], 0x20);
        EXPECT_EQ(g_cpu.X, kSlot);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

// A live type-$BA object in slots 17-31 forces profile 0; slot 16 is not examined;
// otherwise bit 0 of the sum with the carry of the search's last comparison: the jumper's
// own ($D4, slot 20: set) unless an object in a lower slot is compared after it.
TEST(B07WaypointJumper, ALobbedShotInSlots17To31ForcesTheFirstProfile) {
    struct Case {
        const char* what;
        int slot;
        uint8_t flags, type, sum_lo;
        int profile;
    } cases[] = {
        {"none: even sum + the jumper's carry", -1, 0, 0, 0x30, 1},
        {"none: odd sum + the jumper's carry", -1, 0, 0, 0x31, 0},
        {"$BA in slot 31", 31, 0x80, kShot, 0x30, 0},
        {"$BA in slot 17", 17, 0x81, kShot, 0x30, 0},
        {"$BA in slot 16 is not seen", 16, 0x80, kShot, 0x30, 1},
        {"$BA not in use", 25, 0x00, kShot, 0x30, 1},
        {"type $C0 compared last: carry set", 18, 0x80, 0xC0, 0x30, 1},
        {"type $10 compared last: carry clear", 18, 0x80, 0x10, 0x30, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JumperRig rig(0x30, kStand, 0x0010);
        rig.walking(0x01, 0);
        if (c.slot >= 0) {
            g_ram[obj_flags + c.slot] = c.flags;
            g_ram[obj_type + c.slot] = c.type;
        }
        g_ram[rng_state] = 0x10;
        g_ram[rng_state + 2] = static_cast<uint8_t>(c.sum_lo - 0x10);
        ASSERT_TRUE(rig.call(kSlot, func_A51B_b3));
        EXPECT_EQ(at(obj_work_a), 1);
        EXPECT_EQ(at(obj_flags), 0x81);
        EXPECT_EQ(at(obj_anim), kJumpAnim[c.profile]);
        EXPECT_EQ(at(obj_yspeed), kJumpWhole[c.profile]);
        EXPECT_EQ(g_cpu.X, kSlot);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

// A wall launches profile 0 at once: no waypoint advance, no turn, no random draw.
TEST(B07WaypointJumper, AWallLaunchesTheFirstProfileWithoutAdvancing) {
    struct Case {
        const char* what;
        uint16_t x;
        uint8_t dir;
    } cases[] = {
        {"wall on the right", 0x00D7, 0x01},
        {"wall on the left", 0x00F8, 0x02},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JumperRig rig(c.x, kStand, 0x0010);
        rig.walking(c.dir, 2);
        g_ram[rng_state] = 0x10;
        g_ram[rng_state + 2] = 0x21;
        ASSERT_TRUE(rig.call(kSlot, func_A51B_b3));
        EXPECT_EQ(at(obj_flags), 0x81);
        EXPECT_EQ(at(obj_anim), kJumpAnim[0]);
        EXPECT_EQ(at(obj_yspeed_sub), kJumpSub[0]);
        EXPECT_EQ(at(obj_yspeed), kJumpWhole[0]);
        EXPECT_EQ(at(obj_work_a), 2);
        EXPECT_EQ(at(obj_dir), c.dir);
        EXPECT_LE(at(obj_x), c.x + 1) << "no further than the step";
        EXPECT_GE(at(obj_x), c.x - 1);
        EXPECT_EQ(g_cpu.X, kSlot);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

// The step along obj_dir: left by $F5C4 with probe set 1, right by $F580 with set 0; the
// carry says whether a wall stopped it.
TEST(B07WaypointJumper, TheStepAlongTheDirectionReportsAWall) {
    struct Case {
        uint16_t x;
        uint8_t dir, x_after, carry;
    } cases[] = {
        {0x0040, 0x01, 0x41, 0},
        {0x0040, 0x02, 0x3F, 0},
        {0x0040, 0x06, 0x3F, 0},
        {0x00D7, 0x01, 0xD8, 1},  // probe x $E0: pushed left by $E0 AND $0F = 0
        {0x00F8, 0x02, 0xF8, 1},  // probe x $EF: pushed right by 16 - $0F = 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " dir " << int(c.dir));
        JumperRig rig(c.x, kStand, 0x0010);
        set(obj_dir, c.dir);
        ASSERT_TRUE(rig.call(kSlot, func_A745_b3));
        EXPECT_EQ(at(obj_x), c.x_after);
        EXPECT_EQ(g_cpu.C, c.carry);
        EXPECT_EQ(at(obj_sprite_flags) & 0x40, c.dir & 2 ? 0x00 : 0x40);
        EXPECT_EQ(g_cpu.X, kSlot);
    }
}

// The ground phase's pose: off a ledge animation $23 frame 1 every frame (still state 0),
// landing on frame 1 sets frame 2 once, the rest counts down with the timer held, then the
// walk resumes only at timer 4.
TEST(B07WaypointJumper, TheGroundPhaseShowsThePoseRestsAndResumesWalking) {
    struct Case {
        const char* what;
        uint8_t y, anim, frame, timer, rest;
        uint8_t anim_after, frame_after, timer_after, rest_after;
        bool walked;
    } cases[] = {
        {"off a ledge while walking", 0x30, 0x25, 0, 5, 0, 0x23, 1, 0, 0, false},
        {"off a ledge on frame 2", 0x30, 0x23, 2, 5, 3, 0x23, 1, 0, 3, false},
        {"landing on frame 1", kStand, 0x23, 1, 5, 0, 0x23, 2, 0, 0, false},
        {"resting", kStand, 0x23, 2, 5, 3, 0x23, 2, 0, 2, false},
        {"rest over, timer 3", kStand, 0x23, 2, 3, 0, 0x23, 2, 3, 0, false},
        {"rest over, timer 4: walk", kStand, 0x23, 2, 4, 0, 0x25, 0, 0, 0, true},
        {"walking", kStand, 0x25, 1, 6, 0, 0x25, 1, 6, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JumperRig rig(0x0060, c.y, 0x0010);
        rig.walking(0x01, 1);
        set(obj_anim, c.anim);
        set(obj_anim_frame, c.frame);
        set(obj_anim_timer, c.timer);
        set(obj_work_c, c.rest);
        ASSERT_TRUE(rig.call(kSlot, func_A51B_b3));
        EXPECT_EQ(at(obj_flags), 0x80);
        EXPECT_EQ(at(obj_anim), c.anim_after);
        EXPECT_EQ(at(obj_anim_frame), c.frame_after);
        EXPECT_EQ(at(obj_anim_timer), c.timer_after);
        EXPECT_EQ(at(obj_work_c), c.rest_after);
        EXPECT_EQ(at(obj_x), c.walked ? 0x61 : 0x60);
        EXPECT_EQ(g_cpu.X, kSlot);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

// Landing from a jump: back to state 0 on frame 2 of $23; a shooting jump then rests 26
// frames (the renderer's timer cleared each frame) and walks when the timer reads 4.
TEST(B07WaypointJumper, LandingFromAShootingJumpRestsTwentySixFrames) {
    for (uint8_t anim : {kJumpAnim[0], kJumpAnim[1]}) {
        SCOPED_TRACE(testing::Message() << "animation " << int(anim));
        JumperRig rig(0x0060, kStand, 0x0010);
        rig.walking(0x01, 1);
        set(obj_flags, 0x81);
        set(obj_anim, anim);
        set(obj_work_b, 7);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_flags), 0x80);
        EXPECT_EQ(at(obj_anim), 0x23);
        EXPECT_EQ(at(obj_anim_frame), 2);
        EXPECT_EQ(at(obj_anim_timer), 0);
        EXPECT_EQ(at(obj_work_b), 0);
        int rest = anim == 0x24 ? 0x1A : 0;
        EXPECT_EQ(at(obj_work_c), rest);
        for (int f = 1; f <= rest; ++f) {
            set(obj_anim_timer, 4);  // as the renderer would have advanced it
            ASSERT_TRUE(rig.pass());
            EXPECT_EQ(at(obj_work_c), rest - f);
            EXPECT_EQ(at(obj_anim_timer), 0);
            EXPECT_EQ(at(obj_anim), 0x23);
            EXPECT_EQ(at(obj_x), 0x60);
        }
        set(obj_anim_timer, 4);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_anim), 0x25);
        EXPECT_EQ(at(obj_x), 0x61);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

// The air phase, one frame each, high above the floor.
TEST(B07WaypointJumper, TheAirPhaseMovesHoldsAndCountsDownToTheNextShot) {
    struct Case {
        const char* what;
        uint8_t yspeed, anim, frame, timer, countdown;
        uint8_t x_after, anim_after, frame_after, timer_after, countdown_after;
        int shots;
    } cases[] = {
        {"rising", 0x03, 0x21, 1, 5, 0, 0x61, 0x21, 1, 0, 0, 0},
        {"rising in a shooting jump: no sideways step", 0x03, 0x24, 1, 5, 0, 0x60, 0x24, 1, 0, 0, 0},
        {"falling", 0xFD, 0x21, 3, 5, 0, 0x61, 0x23, 1, 0, 0, 0},
        {"shooting, frame 1 held", 0xFD, 0x24, 1, 5, 5, 0x60, 0x24, 1, 0, 4, 0},
        {"shooting, frame 2 shown", 0xFD, 0x24, 2, 3, 5, 0x60, 0x24, 2, 3, 4, 0},
        {"shooting, frame 2 at timer 8", 0xFD, 0x24, 2, 8, 5, 0x60, 0x24, 1, 0, 4, 0},
        {"shooting, countdown out: fire", 0xFD, 0x24, 1, 5, 0, 0x60, 0x24, 2, 0, 0x14, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JumperRig rig(0x0060, 0x40, 0x00F0);
        rig.walking(0x01, 1);
        set(obj_flags, 0x81);
        set(obj_yspeed, c.yspeed);
        set(obj_anim, c.anim);
        set(obj_anim_frame, c.frame);
        set(obj_anim_timer, c.timer);
        set(obj_work_b, c.countdown);
        ASSERT_TRUE(rig.call(kSlot, func_A51B_b3));
        EXPECT_EQ(at(obj_flags), 0x81);
        EXPECT_EQ(at(obj_x), c.x_after);
        EXPECT_EQ(at(obj_anim), c.anim_after);
        EXPECT_EQ(at(obj_anim_frame), c.frame_after);
        EXPECT_EQ(at(obj_anim_timer), c.timer_after);
        EXPECT_EQ(at(obj_work_b), c.countdown_after);
        EXPECT_EQ(shots(), c.shots);
        EXPECT_EQ(g_cpu.X, kSlot);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

// A shot: type $BA lobbed up at $03:$44 from 4 lines above (no borrow into the screen byte),
// offset toward the player by its direction; the parent keeps obj_dir but faces the player;
// the child keeps the x speed its slot had. No free slot: the pose and countdown only.
TEST(B07WaypointJumper, TheLobbedShotLeavesTowardThePlayer) {
    struct Case {
        const char* what;
        uint16_t x, player_x;
        uint8_t dir;
        uint16_t shot_x;
    } cases[] = {
        {"player right: +8, carry into the screen", 0x01FC, 0x0280, 0x01, 0x0204},
        {"player left: -8, borrow from the screen", 0x0104, 0x0020, 0x02, 0x00FC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JumperRig rig(c.x, 0x00, c.player_x);
        set(obj_flags, 0x81);
        set(obj_anim, 0x24);
        set(obj_anim_frame, 1);
        set(obj_yspeed, 0xFF);
        set(obj_dir, c.dir ^ 3);
        set(obj_sprite_flags, c.dir == 1 ? 0x80 : 0xC0);
        g_ram[obj_xspeed + 31] = 0x33;
        ASSERT_TRUE(rig.call(kSlot, func_A51B_b3));
        ASSERT_EQ(shots(), 1);
        int s = 31;
        EXPECT_EQ(g_ram[obj_flags + s], 0x80);
        EXPECT_EQ(g_ram[obj_anim + s], 0x52);
        EXPECT_EQ(g_ram[obj_hit_attr + s], 0xCB);
        EXPECT_EQ(g_ram[obj_yspeed + s], 0x03);
        EXPECT_EQ(g_ram[obj_yspeed_sub + s], 0x44);
        EXPECT_EQ(g_ram[obj_xspeed + s], 0x33);
        EXPECT_EQ(g_ram[obj_dir + s], c.dir);
        EXPECT_EQ(g_ram[obj_y_screen + s], 0x00);
        // The parent fell a little before shooting: the shot starts 4 lines above it.
        EXPECT_EQ(g_ram[obj_y + s], static_cast<uint8_t>(at(obj_y) - 4));
        EXPECT_EQ(g_ram[obj_x + s] | g_ram[obj_x_screen + s] << 8, c.shot_x);
        EXPECT_EQ(g_ram[obj_sprite_flags + s], c.dir == 1 ? 0xD0 : 0x90);
        EXPECT_EQ(at(obj_dir), c.dir ^ 3) << "the parent's obj_dir comes back";
        EXPECT_EQ(at(obj_sprite_flags) & 0x40, c.dir == 1 ? 0x40 : 0x00);
        EXPECT_EQ(at(obj_work_b), 0x14);
        EXPECT_EQ(g_ram[tmp_00], kSlot);
        EXPECT_EQ(g_cpu.X, kSlot);
        EXPECT_EQ(rig.misses(), 0u);
    }
    JumperRig rig(0x0060, 0x40, 0x00F0);
    set(obj_flags, 0x81);
    set(obj_anim, 0x24);
    set(obj_anim_frame, 1);
    set(obj_anim_timer, 6);
    set(obj_yspeed, 0xFD);
    set(obj_dir, 0x02);
    for (int s = 16; s < 32; ++s)
        if (s != kSlot) g_ram[obj_flags + s] = 0x80;
    ASSERT_TRUE(rig.call(kSlot, func_A51B_b3));
    EXPECT_EQ(shots(), 0);
    EXPECT_EQ(at(obj_anim_frame), 2);
    EXPECT_EQ(at(obj_anim_timer), 0);
    EXPECT_EQ(at(obj_work_b), 0x14);
    EXPECT_EQ(at(obj_sprite_flags) & 0x40, 0x40) << "still turned toward the player";
    EXPECT_EQ(at(obj_dir), 0x02);
    EXPECT_EQ(g_cpu.X, kSlot);
}

// Falling slowly over the pit in a shooting jump: a shot in the first falling frame and then
// every 21 engine frames.
TEST(B07WaypointJumper, AShootingJumpFiresEveryTwentyOneFrames) {
    JumperRig rig(0x01C0, 0x20, 0x0100);
    set(obj_flags, 0x81);
    set(obj_anim, 0x24);
    set(obj_anim_frame, 1);
    set(obj_yspeed, 0xFF);
    std::vector<int> fired;
    int before = 0;
    for (int f = 0; f < 60; ++f) {
        set(obj_yspeed, 0xFF);  // a slow fall, so that it stays in the air
        set(obj_yspeed_sub, 0xAB);
        ASSERT_TRUE(rig.pass());
        int now = shots();
        if (now != before) fired.push_back(f);
        before = now;
        ASSERT_EQ(at(obj_flags) & 0x0F, 1) << "still in the air at frame " << f;
    }
    EXPECT_EQ(fired, (std::vector<int>{0, 21, 42}));
}

}  // namespace

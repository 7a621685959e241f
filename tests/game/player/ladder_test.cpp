// Ladders: the grab test (Up from below or beside, Down from a ladder top or beside) with its
// carry, and the climbing state: climbing both ways, hanging, release, shooting, leaving at
// the floor, at the bottom end and out over the top, and the screen edges.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/player/internal.h"
#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/player/move_sets.h"

void func_D4EB();

namespace {

using namespace move_sets;

// A floor on line $70 from x $40 to $BF; a ladder column at x $80-$8F from line $30 down to
// $6F, topped by a ladder top on line $20.
Level ladder_level() {
    Level l;
    floor_from(l, 0x40, 0xC0);
    for (int y = 0x30; y < 0x70; y += 0x10) l.at(0, 0x80, y, 0x20);
    l.at(0, 0x80, 0x20, 0x40);
    return l;
}

struct LadderRig : StateRig {
    explicit LadderRig(const Level& l = ladder_level()) : StateRig(move_cart(l)) {
        g_ram[player_state] = 0;
        g_ram[shoot_timer] = 0;
        g_ram[game_mode] = 1;
        g_ram[obj_anim] = 0x01;
        g_ram[obj_yspeed] = 0xFF;
        g_ram[obj_yspeed_sub] = 0xC0;
        pad(0);
    }
    // The grab test with the carry the fall step left; true when it came back balanced.
    bool grab(bool carry) {
        g_cpu.X = 0;
        g_cpu.C = carry;
        return jsr(0xC000, func_D47E);
    }
    // Put the player on the ladder at y, as a grab leaves it.
    void on_ladder(uint8_t y, uint8_t ys = 0) {
        place(0, 0, 0x88, ys, y);
        g_ram[player_state] = 3;
        g_ram[obj_anim] = 0x0A;
        g_ram[obj_yspeed] = 0x01;
        g_ram[obj_yspeed_sub] = 0x4C;
        g_ram[obj_y_sub] = 0;
    }
};

void expect_grabbed(uint8_t x, uint8_t anim) {
    EXPECT_EQ(g_ram[player_state], 3);
    EXPECT_EQ(g_ram[obj_x], x);
    EXPECT_EQ(g_ram[obj_anim], anim);
    EXPECT_EQ(g_ram[obj_yspeed], 0x01);
    EXPECT_EQ(g_ram[obj_yspeed_sub], 0x4C);
    EXPECT_EQ(g_ram[shoot_timer], 0);
    EXPECT_FALSE(g_cpu.C);
}

TEST(LadderGrab, UpOrDownBesideALadderGrabsIt) {
    for (uint8_t held : {kUp, kDown, static_cast<uint8_t>(kUp | kDown)}) {
        for (bool carry : {false, true}) {
            SCOPED_TRACE(testing::Message() << "held " << int(held) << " carry " << carry);
            LadderRig r;
            r.place(0, 0, 0x83, 0, 0x60);  // at the foot: the ladder at body height
            g_ram[shoot_timer] = 5;
            g_ram[probe_types + 1] = 0x10;  // the floor probe found plain floor
            pad(held);
            ASSERT_TRUE(r.grab(carry));
            expect_grabbed(0x88, 0x0A);
            EXPECT_EQ(g_ram[obj_y], 0x60);
        }
    }
}

// No grab leaves the caller's carry as it came: a player under nothing keeps standing.
TEST(LadderGrab, NothingToGrabKeepsTheCarry) {
    struct Case {
        const char* what;
        uint8_t x, y_screen, held;
    };
    const Case cases[] = {{"Up, no ladder", 0x50, 0, kUp},
                          {"Down, no ladder", 0x50, 0, kDown},
                          {"nothing held", 0x83, 0, 0},
                          {"left/right only", 0x83, 0, kLeft | kRight},
                          {"below the screen", 0x83, 1, kUp}};
    for (const Case& c : cases) {
        for (bool carry : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << " carry " << carry);
            LadderRig r;
            r.place(0, 0, c.x, c.y_screen, 0x60);
            g_ram[probe_types + 1] = 0x10;
            pad(c.held);
            ASSERT_TRUE(r.grab(carry));
            EXPECT_EQ(g_cpu.C, carry);
            EXPECT_EQ(g_ram[player_state], 0);
            EXPECT_EQ(g_ram[obj_x], c.x);
            EXPECT_EQ(g_ram[obj_anim], 0x01);
        }
    }
}

// Down on a ladder top (as the floor probe found it) grabs from above, at the tile's top.
TEST(LadderGrab, DownOnALadderTopGrabsFromAbove) {
    LadderRig r;
    r.place(0, 0, 0x84, 0, 0x12);
    g_ram[probe_types + 1] = 0x40;
    g_ram[tmp_11] = 0x23;
    pad(kDown);
    ASSERT_TRUE(r.grab(true));
    expect_grabbed(0x88, 0x14);
    EXPECT_EQ(g_ram[obj_y], 0x20);
}

TEST(LadderClimb, UpAndDownMoveOnTheColumnCentre) {
    struct Case {
        uint8_t held;
        int dy;
    };
    const Case cases[] = {{kUp, -1}, {kDown, +1}, {kUp | kDown, +1}, {kUp | kLeft, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.held));
        LadderRig r;
        r.on_ladder(0x48);
        g_ram[obj_x] = 0x8C;
        pad(c.held);
        ASSERT_TRUE(r.frame(func_D4EB));
        EXPECT_EQ(g_cpu.X, 0);
        EXPECT_EQ(g_ram[obj_x], 0x88);
        EXPECT_EQ(g_ram[obj_y], c.dy > 0 ? 0x49 : 0x46);  // 1.30 px/frame from $48.00
        EXPECT_EQ(g_ram[obj_y_sub], c.dy > 0 ? 0x4C : 0xB4);
        EXPECT_EQ(g_ram[player_state], 3);
        EXPECT_EQ(g_ram[obj_anim], 0x0A);
    }
}

// With no direction: A releases the ladder (small downward speed), else the player hangs.
TEST(LadderClimb, HangsStillOrLetsGoOnA) {
    for (uint8_t pressed : {uint8_t{0}, kA}) {
        SCOPED_TRACE(int(pressed));
        LadderRig r;
        r.on_ladder(0x48);
        g_ram[obj_anim_timer] = 0x85;
        pad(0, pressed);
        ASSERT_TRUE(r.frame(func_D4EB));
        EXPECT_EQ(g_ram[obj_y], 0x48);
        if (pressed) {
            EXPECT_EQ(g_ram[player_state], 0);
            EXPECT_EQ(g_ram[obj_yspeed], 0xFF);
            EXPECT_EQ(g_ram[obj_yspeed_sub], 0xC0);
            EXPECT_EQ(g_ram[obj_anim_timer], 0x85);
        } else {
            EXPECT_EQ(g_ram[player_state], 3);
            EXPECT_EQ(g_ram[obj_anim_timer], 0);
        }
    }
}

TEST(LadderClimb, APressIsIgnoredWhileClimbing) {
    LadderRig r;
    r.on_ladder(0x48);
    pad(kUp, kA);
    ASSERT_TRUE(r.frame(func_D4EB));
    EXPECT_EQ(g_ram[player_state], 3);
    EXPECT_EQ(g_ram[obj_y], 0x46);
}

// The shooting pose holds the player still; turning to shoot the other way flips the sprite.
TEST(LadderClimb, ShootingPoseHoldsThePlayer) {
    LadderRig r;
    r.on_ladder(0x48);
    g_ram[shoot_timer] = 10;
    g_ram[obj_sprite_flags] = 0xD0;
    pad(kUp | kLeft, kB);
    ASSERT_TRUE(r.frame(func_D4EB));
    EXPECT_EQ(g_ram[game_mode], 2);
    EXPECT_EQ(g_ram[obj_sprite_flags] & 0x40, 0);
    EXPECT_EQ(g_ram[obj_y], 0x48);
    EXPECT_EQ(g_ram[obj_x], 0x88);
    EXPECT_EQ(g_ram[player_state], 3);
    EXPECT_NE(g_ram[shoot_timer], 0);
}

// Climbing down ends on the floor or below the ladder's end; climbing up into a ceiling
// stops the animation.
TEST(LadderClimb, LeavesAtTheFloorAndBelowTheEnd) {
    {
        SCOPED_TRACE("floor");
        LadderRig r;
        r.on_ladder(0x5F);
        pad(kDown);
        ASSERT_TRUE(r.frame(func_D4EB));
        EXPECT_EQ(g_ram[player_state], 0);
        EXPECT_EQ(g_ram[obj_y], 0x60);
        EXPECT_EQ(g_ram[obj_yspeed], 0xFF);
    }
    {
        SCOPED_TRACE("bottom end in the air");
        Level l;
        for (int y = 0x30; y < 0x50; y += 0x10) l.at(0, 0x80, y, 0x20);
        LadderRig r(l);
        r.on_ladder(0x66);
        pad(kDown);
        ASSERT_TRUE(r.frame(func_D4EB));  // y $67: y-24 on the ladder's last tile
        EXPECT_EQ(g_ram[player_state], 3);
        ASSERT_TRUE(r.frame(func_D4EB));  // y $68: no ladder at y-24 nor y-8
        EXPECT_EQ(g_ram[player_state], 0);
        EXPECT_EQ(g_ram[obj_y], 0x68);
        EXPECT_EQ(g_ram[obj_yspeed], 0xFF);
    }
}

TEST(LadderClimb, CeilingStopsTheClimbUp) {
    Level l = ladder_level();
    l.at(0, 0x80, 0x10, 0x10);
    l.at(0, 0x70, 0x10, 0x10);
    LadderRig r(l);
    r.on_ladder(0x30);
    g_ram[obj_anim_timer] = 3;
    pad(kUp);
    ASSERT_TRUE(r.frame(func_D4EB));
    EXPECT_EQ(g_ram[player_state], 3);
    EXPECT_EQ(g_ram[obj_anim_timer], 0);
    EXPECT_EQ(g_ram[obj_y], 0x30);
}

// Out over the top: the top pose once no ladder is left at the column's points, and the
// player lets go (onto the ladder top) when the y within its tile is below 12.
TEST(LadderClimb, ClimbsOutOverTheTop) {
    LadderRig r;
    r.on_ladder(0x40);
    pad(kUp);
    int frames = 0;
    while (g_ram[player_state] == 3 && frames < 40) {
        ASSERT_TRUE(r.frame(func_D4EB));
        ++frames;
        if (g_ram[player_state] == 3 && g_ram[obj_anim] == 0x14) {
            EXPECT_GE(g_ram[obj_y] & 0x0F, 12);
        }
    }
    EXPECT_EQ(g_ram[player_state], 0);
    EXPECT_EQ(g_ram[obj_anim], 0x14);
    EXPECT_LT(g_ram[obj_y] & 0x0F, 12);
    EXPECT_LT(g_ram[obj_y] - 8, 0x20);  // both column points above the ladder top's line
    EXPECT_EQ(g_ram[obj_yspeed], 0xFF);
}

TEST(LadderClimb, CrossesTheScreenEdges) {
    {
        SCOPED_TRACE("up into the screen above");
        Level l;
        LadderRig r(l);
        r.on_ladder(0x00);
        pad(kUp);
        ASSERT_TRUE(r.frame(func_D4EB));
        EXPECT_EQ(g_ram[obj_y_screen], 0xFF);
        EXPECT_EQ(g_ram[obj_y], 0xEF);
        EXPECT_EQ(g_ram[player_state], 3);
    }
    {
        SCOPED_TRACE("down into the screen below");
        Level l;
        LadderRig r(l);
        r.on_ladder(0xEF);
        pad(kDown);
        ASSERT_TRUE(r.frame(func_D4EB));
        EXPECT_EQ(g_ram[obj_y_screen], 0x01);
        EXPECT_EQ(g_ram[obj_y], 0x00);
        EXPECT_EQ(g_ram[player_state], 3);
    }
}

}  // namespace

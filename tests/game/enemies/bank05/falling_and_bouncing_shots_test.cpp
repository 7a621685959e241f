// The falling and bouncing shots of bank 5 through the object engine and by direct entry:
// the flight along the facing under gravity with the animation frame held, the landing
// that stops the falling shot (slot kept, no wall test that frame), the bouncing shot's
// even-frame pace and its fixed bounce speed, and walls that free either shot's slot.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/enemies/probe_set_terrain.h"
#include "tests/support/behaviour_rig.h"

void func_A1B6_b2();
void func_A1CF_b2();
void func_A377_b2();

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 24;
constexpr uint8_t kFalling = 0xB4, kBouncing = 0xB7;
constexpr uint8_t kFloorY = 0x90;  // floor tiles on row $90-$9F
constexpr uint8_t kStand = 0x80;   // standing on it
constexpr uint8_t kAir = 0x40;     // nothing within the probes

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

struct Walls {
    bool right = false;  // a wall tile at x $90-$9F
    bool left = false;   // a wall tile at x $60-$6F
    uint8_t row = kAir;  // the rows of the wall tiles
};

// A floor on row $90 all along screen 0 and the walls asked for. Row sets $13 and 9 are
// ceilings, column sets $1F and 9 left walls; the engine runs type $B4 at $A1B4 and type
// $B7 at $A360.
CartridgeBuilder shot_cart(const Walls& w) {
    probe_level::Level l;
    for (int x = 0; x < 0x100; x += 16) l.at(0, x, kFloorY, 0x10);
    if (w.right) l.at(0, 0x90, w.row, 0x10);
    if (w.left) l.at(0, 0x60, w.row, 0x10);
    return probe_set_terrain::cart(l, {{0x13, 0x09}, {0x1F, 0x09}, {}},
                                   {{kFalling, 0xA1B4}, {kBouncing, 0xA360}});
}

struct ShotRig : Rig {
    ShotRig(uint8_t type, uint16_t x, uint8_t y, uint8_t dir, const Walls& w = {}) : Rig(shot_cart(w)) {
        probe_set_terrain::select();
        m.map_prg(28, 5);
        g_ram[prg_r7] = 5;
        player(0x0010, 0x20);
        place(kSlot, type, x, y);
        set(obj_dir, dir);
        set(obj_xspeed, 0x02);
        set(obj_xspeed_sub, 0x00);
        set(obj_yspeed, 0x02);  // 2.0 px per frame up
        set(obj_yspeed_sub, 0x00);
        set(obj_anim, 0x0A);
        set(obj_anim_frame, 0x01);
        set(obj_anim_timer, 0x05);
        g_ram[frame_counter] = 0x10;
    }
};

TEST(B05FallingShot, FliesAlongItsFacingUnderGravityWithItsFrameHeld) {
    struct Case {
        uint8_t dir;
        uint8_t x_after, facing_bit;
    } cases[] = {{0x01, 0x82, 0x40}, {0x02, 0x7E, 0x00}, {0x06, 0x7E, 0x00}, {0x05, 0x82, 0x40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "obj_dir " << int(c.dir));
        ShotRig rig(kFalling, 0x0080, kAir, c.dir);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_x), c.x_after);
        EXPECT_EQ(at(obj_sprite_flags) & 0x40, c.facing_bit);
        EXPECT_EQ(at(obj_y), kAir - 2);
        EXPECT_EQ(at(obj_yspeed), 0x01);  // 2.0 less the gravity $55
        EXPECT_EQ(at(obj_yspeed_sub), 0xAB);
        EXPECT_EQ(at(obj_anim_timer), 0x00);
        EXPECT_EQ(at(obj_flags), 0x80);
        EXPECT_EQ(rig.misses(), 0u);
    }
    // The arc: it rises, turns and comes down on the floor, x growing every airborne frame.
    ShotRig rig(kFalling, 0x0020, kAir, 0x01);
    int frames = 0;
    uint8_t top = kAir;
    while (at(obj_y) < kStand && frames < 100) {
        ASSERT_TRUE(rig.pass());
        ++frames;
        if (at(obj_y) < top) top = at(obj_y);
    }
    EXPECT_LT(top, kAir);
    EXPECT_EQ(at(obj_y), kStand);
    EXPECT_EQ(at(obj_x), static_cast<uint8_t>(0x20 + 2 * (frames - 1))) << "no step on the landing frame";
}

TEST(B05FallingShot, ALandedShotStaysWhereItIsAndItsAnimationPlaysOn) {
    ShotRig rig(kFalling, 0x0080, kStand, 0x01);
    set(obj_yspeed, 0xFF);  // falling 1 px per frame onto the floor
    for (int f = 0; f < 5; ++f) {
        set(obj_anim_timer, static_cast<uint8_t>(3 + f));
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_x), 0x80);
        EXPECT_EQ(at(obj_y), kStand);
        EXPECT_EQ(at(obj_anim_timer), 3 + f) << "not held once landed";
        EXPECT_EQ(at(obj_flags), 0x80) << "the slot is kept";
    }
}

TEST(B05FallingShot, EntriesGoOnFromTheirInstruction) {
    // $A1B6: the vertical step with the caller's probe set (set 8 has no ceiling or floor
    // near here either way); $A1CF: C alone decides between freeing and holding.
    ShotRig rig(kFalling, 0x0080, kAir, 0x02);
    ASSERT_TRUE(rig.call(kSlot, [] {
        g_cpu.C = 1;
        func_A1CF_b2();
    }));
    EXPECT_EQ(at(obj_flags), 0x00);
    ShotRig rig2(kFalling, 0x0080, kAir, 0x02);
    ASSERT_TRUE(rig2.call(kSlot, [] {
        g_cpu.C = 0;
        func_A1CF_b2();
    }));
    EXPECT_EQ(at(obj_flags), 0x80);
    EXPECT_EQ(at(obj_anim_timer), 0x00);
    ShotRig rig3(kFalling, 0x0080, kAir, 0x02);
    ASSERT_TRUE(rig3.call(kSlot, [] {
        g_cpu.Y = 0x08;
        func_A1B6_b2();
    }));
    EXPECT_EQ(at(obj_y), kAir - 2);
    EXPECT_EQ(at(obj_x), 0x7E);
    EXPECT_EQ(g_cpu.X, kSlot);
    EXPECT_EQ(rig3.misses(), 0u);
}

TEST(B05BouncingShot, MovesOnEvenFramesOnly) {
    for (uint8_t fc : {0x11, 0xFF, 0x10, 0x00}) {
        SCOPED_TRACE(testing::Message() << "frame_counter " << int(fc));
        ShotRig rig(kBouncing, 0x0080, kAir, 0x02);
        g_ram[frame_counter] = fc;
        ASSERT_TRUE(rig.pass());
        const bool moves = (fc & 1) == 0;
        EXPECT_EQ(at(obj_x), moves ? 0x7E : 0x80);
        EXPECT_EQ(at(obj_y), moves ? kAir - 2 : kAir);
        EXPECT_EQ(at(obj_yspeed), moves ? 0x01 : 0x02);
        EXPECT_EQ(at(obj_flags), 0x80);
    }
}

TEST(B05BouncingShot, EveryBounceSetsTheSameUpwardSpeed) {
    struct Case {
        uint8_t yspeed, yspeed_sub;  // falling speed onto the floor
    } cases[] = {{0xFF, 0x00}, {0xFE, 0x80}, {0xF9, 0x00}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fall speed " << int(c.yspeed));
        ShotRig rig(kBouncing, 0x0080, kStand, 0x01);
        set(obj_yspeed, c.yspeed);
        set(obj_yspeed_sub, c.yspeed_sub);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_y), kStand);
        EXPECT_EQ(at(obj_yspeed), 0x05);
        EXPECT_EQ(at(obj_yspeed_sub), 0xA8);
        EXPECT_EQ(at(obj_x), 0x82) << "the landing frame still moves along the facing";
        EXPECT_EQ(at(obj_flags), 0x80);
    }
    // Bounce after bounce the shot climbs back to the same height.
    ShotRig rig(kBouncing, 0x0040, kStand, 0x01);
    set(obj_yspeed, 0xFF);
    set(obj_xspeed, 0x00);
    int tops[3] = {0, 0, 0}, bounces = 0;
    uint8_t top = kStand;
    for (int f = 0; f < 400 && bounces < 3; ++f) {
        g_ram[frame_counter] = static_cast<uint8_t>(2 * f);
        uint8_t y0 = at(obj_y);
        ASSERT_TRUE(rig.pass());
        if (at(obj_y) < top) top = at(obj_y);
        if (at(obj_y) == kStand && y0 != kStand) tops[bounces++] = top, top = kStand;
    }
    ASSERT_EQ(bounces, 3);
    EXPECT_EQ(tops[1], tops[2]);
    EXPECT_LT(tops[1], kStand - 0x20);
}

// A wall ahead frees either shot in the air; on its landing frame the falling shot is kept
// (it has stopped), the bouncing one is freed all the same.
TEST(B05FallingAndBouncingShots, AWallAheadFreesTheSlot) {
    struct Case {
        const char* what;
        uint8_t type;
        uint16_t x;
        uint8_t y, dir;
        Walls walls;
        uint8_t flags;
    } cases[] = {
        {"falling, wall on the right in the air", kFalling, 0x0086, kAir, 0x01, {true, false, kAir}, 0x00},
        {"falling, wall on the left in the air", kFalling, 0x0079, kAir, 0x02, {false, true, kAir}, 0x00},
        {"falling, wall on the other side", kFalling, 0x0079, kAir, 0x01, {false, true, kAir}, 0x80},
        {"falling, wall ahead on the landing frame", kFalling, 0x0086, kStand, 0x01, {true, false, kStand}, 0x80},
        {"bouncing, wall on the right in the air", kBouncing, 0x0086, kAir, 0x01, {true, false, kAir}, 0x00},
        {"bouncing, wall on the left in the air", kBouncing, 0x0079, kAir, 0x02, {false, true, kAir}, 0x00},
        {"bouncing, no wall ahead", kBouncing, 0x0086, kAir, 0x02, {true, false, kAir}, 0x80},
        {"bouncing, wall ahead on a bounce", kBouncing, 0x0086, kStand, 0x01, {true, false, kStand}, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShotRig rig(c.type, c.x, c.y, c.dir, c.walls);
        if (c.y == kStand) set(obj_yspeed, 0xFF);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_flags), c.flags);
    }
}

TEST(B05BouncingShot, TheMoveEntryHasNoVerticalStep) {
    // $A377 is the move alone: no vertical step.
    ShotRig rig(kBouncing, 0x0080, kAir, 0x02);
    ASSERT_TRUE(rig.call(kSlot, func_A377_b2));
    EXPECT_EQ(g_cpu.X, kSlot);
    EXPECT_EQ(at(obj_x), 0x7E);
    EXPECT_EQ(at(obj_y), kAir);
}

}  // namespace

// Hopping shooter of bank 29: the random fire timer that runs in every state (a draw of 1
// firing in the set-up frame, 0 waiting 256 frames), the hop with wall collision that keeps
// its vertical motion, the ground rest that waits for the landing animation and lasts 30
// counted frames the first time and 60 later, and the turn to the player only at its end.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/enemies/probe_set_terrain.h"
#include "tests/support/behaviour_rig.h"

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 21;
constexpr uint8_t kType = 0x3C, kShot = 0x1D;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;
uint16_t x_of(int slot = kSlot) { return static_cast<uint16_t>(at(obj_x_screen, slot) << 8 | at(obj_x, slot)); }

// A floor at lines $90-$9F over screen 0 (the shooter stands at y $80) and a wall at x
// $C0-$CF, lines $00-$8F. Row set $20 is the floor and $21 its ceiling, both probing at x-8
// only (a shooter stopped by the wall has x+8 on the wall's first column); column set $0A
// is the right wall, $0B the left. One fire wait for all four draws; shots run the bare RTS
// at $A82D.
CartridgeBuilder shooter_cart(uint8_t wait) {
    probe_level::Level l;
    for (int x = 0; x < 0x100; x += 16) l.at(0, x, 0x90, 0x10);
    for (int y = 0x00; y < 0x90; y += 16) l.at(0, 0xC0, y, 0x10);
    probe_set_terrain::Sets sets{{}, {0x0B}, {{0x20, {0, 0x10, 0xF8}}, {0x21, {0, 0xF0, 0xF8}}}};
    CartridgeBuilder c = probe_set_terrain::cart(l, sets, {{kType, 0xAA0A}, {kShot, 0xA82D}});
    c.put(29, 0xA83B, {wait, wait, wait, wait});
    c.put(29, 0xAADC, {0x10, 0x00, 0xF0, 0xFF});  // the shot's offsets, right and left
    return c;
}

struct ShooterRig : Rig {
    ShooterRig(uint16_t x, uint8_t dir, uint8_t wait = 0) : Rig(shooter_cart(wait)) {
        probe_set_terrain::select();
        player(0x00E0, 0x80);
        place(kSlot, kType, x, 0x80);
        set(obj_dir, dir);
        set(obj_xspeed, 1);
    }
    int shots() const {
        int n = 0;
        for (int s = 16; s < 32; ++s) n += at(obj_flags, s) == 0x80 && at(obj_type, s) == kShot;
        return n;
    }
    // Frames in the air until the landing frame; every airborne frame shows frame 0 of
    // animation $3C. Returns the number of frames, 0 when it does not land within 100.
    int hop() {
        for (int frame = 1; frame <= 100; ++frame) {
            if (!pass()) return 0;
            if (at(obj_flags) == 0x82) return frame;
            EXPECT_EQ(at(obj_anim), 0x3C);
            EXPECT_EQ(at(obj_anim_frame), 0);
        }
        return 0;
    }
    // Ground frames until the rest ends (state 1 again), the landing animation played first.
    int rest() {
        set(obj_anim_frame, 2);  // the landing animation still showing
        if (!frames(3)) return 0;
        EXPECT_EQ(at(obj_anim), 0x3D);
        set(obj_anim_frame, 0);
        for (int frame = 1; frame <= 100; ++frame) {
            if (!pass()) return 0;
            EXPECT_EQ(at(obj_anim), 0x3B);
            if (at(obj_flags) == 0x81) return frame;
        }
        return 0;
    }
};

TEST(HoppingShooter, TheFireTimerRunsFromTheSetUpFrame) {
    struct Case {
        uint8_t wait;
        int first_shot;  // the frame of the first shot, the set-up frame counted as 1
    } cases[] = {{1, 1}, {4, 4}, {0, 256}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wait);
        ShooterRig rig(0x0040, 1, c.wait);
        set(obj_xspeed, 0);  // hopping on the spot
        for (int frame = 1; frame < c.first_shot; ++frame) {
            ASSERT_TRUE(rig.pass());
            ASSERT_EQ(rig.shots(), 0) << frame;
        }
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(rig.shots(), 1);
        EXPECT_EQ(at(obj_work_b), c.wait) << "a new wait drawn";
        EXPECT_EQ(at(obj_x, 31), 0x50) << "the forward shot";
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(HoppingShooter, HopsRestsAndTurnsToThePlayerOnlyAtTheEndOfARest) {
    ShooterRig rig(0x0040, 2);
    set(obj_sprite_flags, 0xC0);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_flags), 0x81);
    EXPECT_EQ(at(obj_work_a), 0x1E);
    EXPECT_EQ(at(obj_sprite_flags) & 0x40, 0x00) << "facing its heading (left)";
    EXPECT_LT(at(obj_y), 0x80) << "the hop at $03:$44 starts in the set-up frame";
    EXPECT_EQ(x_of(), 0x003F);

    int first = rig.hop();
    ASSERT_GT(first, 5);
    EXPECT_EQ(at(obj_anim), 0x3D);
    EXPECT_EQ(at(obj_yspeed), 0x03);
    EXPECT_EQ(at(obj_yspeed_sub), 0x44);
    EXPECT_EQ(at(obj_dir), 2) << "the player on the right makes no turn in the air";
    uint16_t landed_x = x_of();
    EXPECT_EQ(landed_x, 0x003F - first);

    EXPECT_EQ(rig.rest(), 30);
    EXPECT_EQ(at(obj_dir), 1) << "turned to the player";
    EXPECT_EQ(at(obj_sprite_flags) & 0x40, 0x40);
    EXPECT_EQ(at(obj_work_a), 0x3C);
    EXPECT_EQ(x_of(), landed_x) << "no move while resting";

    rig.player(0x0010, 0x80);  // the player goes left during the hop
    EXPECT_GT(rig.hop(), 5);
    EXPECT_GT(x_of(), landed_x) << "the hop goes right, the way it turned";
    EXPECT_EQ(at(obj_dir), 1);
    EXPECT_EQ(rig.rest(), 60);
    EXPECT_EQ(at(obj_dir), 2);
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(HoppingShooter, AWallStopsOnlyTheSidewaysMove) {
    // Against the wall: each step right puts x+8 into the wall's column and is pushed back
    // by the overlap, which leaves x+8 on its first pixel column.
    ShooterRig rig(0x00B8, 1);
    set(obj_flags, 0x81);
    set(obj_yspeed, 3);
    set(obj_yspeed_sub, 0x44);
    uint8_t top = 0x80;
    int frame = 0;
    while (at(obj_flags) == 0x81) {
        ASSERT_LT(++frame, 60);
        ASSERT_TRUE(rig.pass());
        ASSERT_EQ(x_of(), 0x00B8) << frame;
        top = std::min(top, at(obj_y));
    }
    EXPECT_GT(frame, 15) << "a whole hop, up and down";
    EXPECT_LT(top, 0x70);
    EXPECT_EQ(at(obj_y), 0x80);
    EXPECT_EQ(at(obj_anim), 0x3D);
}

}  // namespace

// Aiming turret of bank 28 and its aimed shot: set-up toward the player, the fire test on
// the front half of the direction codes every 120 frames, the firing pose and its two
// animation pairs, and the shot (type $8F) aimed at 3.40 px/frame; run through the object
// engine with the aim table holding one direction code everywhere.
#include <gtest/gtest.h>

#include <vector>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 20;
constexpr uint8_t kType = 0x66, kIdle = 0x67;
constexpr int kFixedBank8k = 31;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

// Direction code `code` toward the player from everywhere; shot offsets +16 / -16.
CartridgeBuilder cart(uint8_t code) {
    CartridgeBuilder c = behaviour_rig::cart({{kType, 0x95E4}, {kIdle, 0x9C55}, {0x8F, 0x9C55}});
    c.put(kFixedBank8k, 0xF934, std::vector<uint8_t>(32, code));
    c.put(28, 0x96C1, {0x10, 0x00, 0xF0, 0xFF});
    return c;
}

struct TurretRig : Rig {
    explicit TurretRig(uint8_t code) : Rig(cart(code)) {
        player(0x01C0, 0x70);
        place(kSlot, kType, 0x0180, 0x70);
        set(obj_anim, 0xD1);
        set(obj_sprite_flags, 0x80);
    }
    // Active, facing `dir`, the wait over.
    void ready(uint8_t dir) {
        set(obj_flags, 0x81);
        set(obj_dir, dir);
        set(obj_work_a, 0);
        set(obj_work_b, 0);
    }
};

TEST(AimingTurret, SetUpFacesThePlayerAndTestsFirstOnThe37thFrame) {
    TurretRig rig(3);
    set(obj_dir, 1);  // the spawn direction: the sprite takes it
    rig.player(0x0100, 0x70);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_flags), 0x81);
    EXPECT_EQ(at(obj_sprite_flags), 0xC0) << "facing from the spawn direction";
    EXPECT_EQ(at(obj_dir), 2) << "then toward the player";
    EXPECT_EQ(at(obj_work_a), 35);
    // code 3 lies in the right-facing half: the left-facing turret never fires at it
    ASSERT_TRUE(rig.frames(35));
    EXPECT_EQ(at(obj_work_a), 0);
    ASSERT_TRUE(rig.pass());  // the 37th frame: the test, no fire
    EXPECT_EQ(at(obj_work_a), 120);
    EXPECT_EQ(at(obj_anim), 0xD1);
    EXPECT_EQ(at(obj_flags, 31), 0x00);
    // walking behind it changes nothing: it never turns
    rig.player(0x0200, 0x70);
    ASSERT_TRUE(rig.frames(121));
    EXPECT_EQ(at(obj_dir), 2);
    EXPECT_EQ(at(obj_work_a), 120) << "tested again after 121 frames";
    EXPECT_EQ(at(obj_flags, 31), 0x00);
}

TEST(AimingTurret, FiresOnlyAtTheCodesInFrontOfIt) {
    struct Case {
        uint8_t dir, code;
        bool fires;
    };
    const Case cases[] = {
        {1, 0, false}, {1, 1, true},  {1, 7, true},  {1, 8, false}, {1, 15, false},
        {2, 8, false}, {2, 9, true},  {2, 15, true}, {2, 0, false}, {2, 7, false},
        {3, 9, true},  {0, 4, true},  // bit 1 picks the half
    };
    for (const Case& c : cases) {
        TurretRig rig(c.code);
        rig.ready(c.dir);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_anim), c.fires ? 0xD2 : 0xD1) << int(c.dir) << "/" << int(c.code);
        EXPECT_EQ(at(obj_work_b), c.fires ? 16 : 0) << int(c.dir) << "/" << int(c.code);
        EXPECT_EQ(at(obj_work_a), 120) << int(c.dir) << "/" << int(c.code);
        EXPECT_EQ(at(obj_flags, 31), c.fires ? 0x80 : 0x00) << int(c.dir) << "/" << int(c.code);
    }
}

TEST(AimingTurret, TheShotIsAimedAtThePlayerFromTheOffsetForItsFacing) {
    struct Case {
        uint8_t dir;
        uint8_t want_x, want_screen;
    };
    for (Case c : {Case{1, 0x90, 0x01}, Case{2, 0x70, 0x01}}) {
        TurretRig rig(c.dir == 1 ? 2 : 10);
        rig.ready(c.dir);
        rig.player(0x0300, 0x70);  // far to the right, level
        set(obj_sprite_flags, c.dir == 1 ? 0xC0 : 0x80);
        set(obj_y_screen, 3, 31);  // the previous occupant's
        set(obj_work_c, 0x44, 31);
        ASSERT_TRUE(rig.pass());
        const int s = 31;
        EXPECT_EQ(at(obj_flags, s), 0x80);
        EXPECT_EQ(at(obj_type, s), 0x8F);
        EXPECT_EQ(at(obj_hit_attr, s), 0x8B);
        EXPECT_EQ(at(obj_anim, s), 0x73);
        EXPECT_EQ(at(obj_hp, s), 0);
        EXPECT_EQ(at(obj_x, s), c.want_x) << int(c.dir);
        EXPECT_EQ(at(obj_x_screen, s), c.want_screen) << int(c.dir);
        EXPECT_EQ(at(obj_y, s), 0x70);
        EXPECT_EQ(at(obj_y_screen, s), 0) << "cleared by the child set-up";
        EXPECT_EQ(at(obj_sprite_flags, s), (c.dir == 1 ? 0x40 : 0x00) | 0x90);
        // level with the player, who is far to the right: all of 3.40 px/frame on x
        EXPECT_EQ(at(obj_dir, s), g_ram[tmp_0c]);
        EXPECT_EQ(at(obj_dir, s) & 3, 1);
        EXPECT_EQ(at(obj_xspeed, s), 0x03);
        EXPECT_EQ(at(obj_xspeed_sub, s), 0x66);
        EXPECT_EQ(at(obj_yspeed, s), 0x00);
        EXPECT_EQ(at(obj_work_c, s), 0x44) << "not written";
        EXPECT_EQ(at(obj_work_b), 16) << "X back on the turret after the aim";
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(AimingTurret, PoseLasts16FramesWithTheAnimationPairOfItsRest) {
    struct Case {
        uint8_t rest, fire, back;
    };
    for (Case c : {Case{0xD1, 0xD2, 0xD1}, Case{0xD4, 0xD5, 0xD4}, Case{0x40, 0xD5, 0xD4}}) {
        TurretRig rig(2);
        rig.ready(1);
        set(obj_anim, c.rest);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_anim), c.fire) << int(c.rest);
        set(obj_flags, 0x00, 31);
        ASSERT_TRUE(rig.frames(15));
        EXPECT_EQ(at(obj_anim), c.fire) << int(c.rest);
        EXPECT_EQ(at(obj_work_b), 1);
        EXPECT_EQ(at(obj_work_a), 120) << "no count during the pose";
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_anim), c.back) << int(c.rest);
        EXPECT_EQ(at(obj_work_a), 120);
        ASSERT_TRUE(rig.frames(120));
        EXPECT_EQ(at(obj_work_a), 0);
        EXPECT_EQ(at(obj_flags, 31), 0x00);
        ASSERT_TRUE(rig.pass());  // 16 + 121 frames after the shot: the next one
        EXPECT_EQ(at(obj_flags, 31), 0x80);
    }
}

TEST(AimingTurret, WithNoFreeSlotItStillTakesThePoseAndTheWait) {
    TurretRig rig(2);
    rig.ready(1);
    for (int s = 16; s < 32; ++s)
        if (s != kSlot) rig.place(s, kIdle, 0x0010, 0x10);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_anim), 0xD2);
    EXPECT_EQ(at(obj_work_b), 16);
    EXPECT_EQ(at(obj_work_a), 120);
    for (int s = 16; s < 32; ++s) EXPECT_EQ(at(obj_type, s), s == kSlot ? kType : kIdle) << s;
}

}  // namespace

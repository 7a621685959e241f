// Weapon fire on B and the common shot spawn: the energy and free-slot checks before the
// jump to the weapon's fire routine, the shot's set-up in the highest free slot, the
// shooting pose and its restart, and the slot fill without a test.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/player/internal.h"
#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/player/weapon_fire_fixture.h"

namespace {

using namespace weapon_fire_fixture;

// What the stand-in fire routine found when the fire jumped to it.
struct Seen {
    int calls = 0;
    uint8_t x = 0xEE, y = 0xEE, s = 0;
};
Seen g_seen;
void fire_stand_in() {
    ++g_seen.calls;
    g_seen.x = g_cpu.X;
    g_seen.y = g_cpu.Y;
    g_seen.s = g_cpu.S;
    rts();
}

CartridgeBuilder stand_in_cart() {
    CartridgeBuilder cart = fire_cart();
    std::vector<uint8_t> lo(kWeapons), hi(kWeapons);
    for (std::size_t w = 0; w < kWeapons; ++w) {
        lo[w] = static_cast<uint8_t>(kStandIn);
        hi[w] = static_cast<uint8_t>(kStandIn >> 8);
    }
    put_fire_routines(cart, lo, hi);
    return cart;
}

struct StandInRig : FireRig {
    StandInRig() : FireRig(stand_in_cart()) { g_seen = Seen{}; }
    ScopedRoutine stand_in{kStandIn, kFixedBank, fire_stand_in, "fire_stand_in"};
};

TEST(WeaponFire, JumpsToTheWeaponsRoutineWithYTheWeaponAfterCountingTheShot) {
    for (uint8_t w : {0, 2, 10}) {
        SCOPED_TRACE(int(w));
        StandInRig rig;
        g_ram[weapon] = w;
        g_ram[weapon_energy + w] = 0x80 | 12;
        const uint8_t s0 = g_cpu.S;
        ASSERT_TRUE(rig.call(func_D0DA));
        EXPECT_EQ(g_seen.calls, 1);
        EXPECT_EQ(g_seen.x, 0x00);
        EXPECT_EQ(g_seen.y, w);
        // the fire routine runs as the fire's own tail: its RTS returns to the caller
        EXPECT_EQ(g_seen.s, static_cast<uint8_t>(s0 - 2));
        EXPECT_EQ(g_ram[weapon_energy + w], 0x80 | 11);  // one use drains one unit here
        EXPECT_EQ(g_ram[tmp_00] | g_ram[tmp_01] << 8, kStandIn);
        // the fire itself neither spawns nor raises the pose
        EXPECT_EQ(g_ram[shoot_timer], 0);
        EXPECT_EQ(g_ram[obj_anim], kPlayerAnim);
    }
}

TEST(WeaponFire, NothingHappensWithoutUnitsOrWithoutAFreeSlot) {
    struct Case {
        const char* what;
        uint8_t w, energy;
        std::vector<int> busy;  // slots in use
    };
    const Case cases[] = {
        {"owned, 0 units", 0, 0x80, {}},
        {"units in bits 5-6 only", 2, 0xE0, {}},
        {"every allowed slot busy", 0, 0x8C, {1, 2, 3}},
        {"a free slot above the highest", 2, 0x8C, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StandInRig rig;
        g_ram[weapon] = c.w;
        g_ram[weapon_energy + c.w] = c.energy;
        for (int s : c.busy) g_ram[obj_flags + s] = 0x80;
        ASSERT_TRUE(rig.call(func_D0DA));
        EXPECT_EQ(g_seen.calls, 0);
        EXPECT_EQ(g_ram[weapon_energy + c.w], c.energy);
        EXPECT_EQ(g_ram[weapon_use_count], 0);
        EXPECT_EQ(g_ram[shoot_timer], 0);
        EXPECT_EQ(g_ram[obj_anim], kPlayerAnim);
        EXPECT_EQ(g_ram[sound_queue_write], 0);
    }
}

TEST(ShotSpawn, SetsUpTheShotFromThePlayerByFacing) {
    struct Case {
        uint8_t mode;
        uint8_t sprite_flags;
        uint8_t x, x_screen;
    };
    // player at x $01:$F8; right offset +$10, left offset -$10 (16-bit adds)
    const Case cases[] = {
        {0, 0x90, 0x08, 0x02},  // bit 1 clear: the right offset, no flip
        {1, 0xD0, 0x08, 0x02},  // facing right
        {2, 0x90, 0xE8, 0x01},  // facing left
        {3, 0xD0, 0xE8, 0x01},  // Left and Right held: the flip of right, the offset of left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        FireRig rig;
        g_ram[weapon] = 1;
        g_ram[game_mode] = c.mode;
        g_ram[shot_counter] = 0x41;
        const uint8_t slot = 3;
        // fields the spawn does not write keep their values
        g_ram[obj_y_sub + slot] = 0x5A;
        g_ram[obj_yspeed + slot] = 0x6B;
        g_ram[obj_yspeed_sub + slot] = 0x7C;
        g_ram[obj_work_b + slot] = 0x8D;
        // fields it clears
        for (uint16_t f : {obj_hit_attr, obj_anim_frame, obj_anim_timer, obj_x_sub, obj_work_a,
                           obj_xspeed_sub}) {
            g_ram[f + slot] = 0xFF;
        }
        g_cpu.X = 0;
        ASSERT_TRUE(rig.call(func_D103));
        EXPECT_TRUE(g_cpu.C);
        EXPECT_EQ(g_cpu.Y, slot);
        EXPECT_EQ(g_cpu.X, 0);
        EXPECT_EQ(g_ram[obj_flags + slot], 0x80);
        EXPECT_EQ(g_ram[obj_sprite_flags + slot], c.sprite_flags);
        EXPECT_EQ(g_ram[obj_dir + slot], c.mode);
        EXPECT_EQ(g_ram[obj_x + slot], c.x);
        EXPECT_EQ(g_ram[obj_x_screen + slot], c.x_screen);
        EXPECT_EQ(g_ram[obj_y + slot], kPlayerY);
        EXPECT_EQ(g_ram[obj_y_screen + slot], kPlayerYScreen);
        EXPECT_EQ(g_ram[obj_xspeed + slot], 0x04);
        for (uint16_t f : {obj_hit_attr, obj_anim_frame, obj_anim_timer, obj_x_sub, obj_work_a,
                           obj_xspeed_sub}) {
            EXPECT_EQ(g_ram[f + slot], 0x00) << "field $" << std::hex << f;
        }
        EXPECT_EQ(g_ram[obj_anim + slot], shot_anim_of(1));
        EXPECT_EQ(g_ram[obj_type + slot], shot_type_of(1));
        EXPECT_EQ(g_ram[obj_y_sub + slot], 0x5A);
        EXPECT_EQ(g_ram[obj_yspeed + slot], 0x6B);
        EXPECT_EQ(g_ram[obj_yspeed_sub + slot], 0x7C);
        EXPECT_EQ(g_ram[obj_work_b + slot], 0x8D);
        EXPECT_EQ(g_ram[shot_counter], 0x42);
        EXPECT_EQ(g_ram[sound_queue], fire_sound_of(1));
        EXPECT_EQ(g_ram[sound_queue_write], 1);
        EXPECT_EQ(g_ram[shoot_timer], 0x10);
    }
}

TEST(ShotSpawn, TakesTheHighestFreeSlotTheWeaponAllows) {
    struct Case {
        const char* what;
        std::vector<int> busy;
        uint8_t want;  // 0: none
    };
    // weapon 0: highest slot 3
    const Case cases[] = {
        {"all free", {}, 3},
        {"3 and 1 free", {2}, 3},
        {"only 1 free", {2, 3}, 1},
        {"only 2 free, 4 up in use", {1, 3, 4, 5}, 2},
        {"1-3 busy, 4 free", {1, 2, 3}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FireRig rig;
        for (int s : c.busy) g_ram[obj_flags + s] = 0x8F;
        ASSERT_TRUE(rig.call(func_D103));
        if (c.want == 0) {
            EXPECT_FALSE(g_cpu.C);
            EXPECT_EQ(g_ram[shot_counter], 0);
            EXPECT_EQ(g_ram[sound_queue_write], 0);  // no sound without a shot
            EXPECT_EQ(g_ram[obj_flags + 4], 0x00);
            // the pose and its timer are set all the same
            EXPECT_EQ(g_ram[shoot_timer], 0x10);
            EXPECT_EQ(g_ram[obj_anim], kPlayerAnim + 1);
        } else {
            EXPECT_TRUE(g_cpu.C);
            EXPECT_EQ(g_cpu.Y, c.want);
            EXPECT_EQ(g_ram[obj_flags + c.want], 0x80);
            EXPECT_EQ(g_ram[shot_counter], 1);
        }
        for (int s : c.busy) EXPECT_EQ(g_ram[obj_flags + s], 0x8F) << "slot " << s;
    }
}

TEST(ShotSpawn, RaisesThePoseOnceAndRestartsItsAnimationExceptInWalkSteps) {
    struct Case {
        const char* what;
        uint8_t timer, anim, w;
        uint8_t want_anim;
        bool restarted;
    };
    const Case cases[] = {
        {"standing: raised and restarted", 0, 0x01, 0, 0x02, true},
        {"weapon 10 raises by two", 0, 0x01, 10, 0x03, true},
        {"pose already up: not raised again", 5, 0x02, 0, 0x02, true},
        {"raised to 5 keeps its phase", 0, 0x04, 0, 0x05, false},
        {"raised to $0E keeps its phase", 0, 0x0D, 0, 0x0E, false},
        {"up at $0F keeps its phase", 3, 0x0F, 0, 0x0F, false},
        {"raised to $10 restarts", 0, 0x0F, 0, 0x10, true},
        {"raised to 4 restarts", 0, 0x03, 0, 0x04, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FireRig rig;
        g_ram[weapon] = c.w;
        g_ram[shoot_timer] = c.timer;
        g_ram[obj_anim] = c.anim;
        g_ram[obj_anim_frame] = 0x03;
        g_ram[obj_anim_timer] = 0x85;  // blinking after a hit, mid-frame
        g_ram[invuln_timer] = 0x30;
        ASSERT_TRUE(rig.call(func_D103));
        EXPECT_EQ(g_ram[obj_anim], c.want_anim);
        EXPECT_EQ(g_ram[obj_anim_frame], c.restarted ? 0x00 : 0x03);
        EXPECT_EQ(g_ram[obj_anim_timer], c.restarted ? 0x00 : 0x85);
        EXPECT_EQ(g_ram[invuln_timer], 0x30);  // the invulnerability time still runs
        EXPECT_EQ(g_ram[shoot_timer], 0x10);
    }
}

TEST(ShotSpawn, FillFillsSlotYWithoutTestingIt) {
    FireRig rig;
    g_ram[weapon] = 4;
    g_ram[game_mode] = 2;
    g_ram[obj_flags + 9] = 0x83;  // in use, beyond the weapon's highest slot
    g_ram[obj_anim + 9] = 0x77;
    g_ram[shoot_timer] = 0x07;
    g_cpu.Y = 9;
    g_cpu.X = 0x31;
    ASSERT_TRUE(rig.call(func_D135));
    EXPECT_TRUE(g_cpu.C);
    EXPECT_EQ(g_cpu.X, 0);
    EXPECT_EQ(g_cpu.Y, 9);
    EXPECT_EQ(g_ram[obj_flags + 9], 0x80);
    EXPECT_EQ(g_ram[obj_anim + 9], shot_anim_of(4));
    EXPECT_EQ(g_ram[obj_type + 9], shot_type_of(4));
    EXPECT_EQ(g_ram[obj_x + 9], 0xE8);
    EXPECT_EQ(g_ram[sound_queue], fire_sound_of(4));
    EXPECT_EQ(g_ram[shot_counter], 1);
    // the pose steps are not part of the fill
    EXPECT_EQ(g_ram[shoot_timer], 0x07);
    EXPECT_EQ(g_ram[obj_anim], kPlayerAnim);
}

}  // namespace

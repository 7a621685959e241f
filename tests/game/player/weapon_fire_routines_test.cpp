// The weapons' fire routines: the support call into slot 1 and its fall-backs, the
// alternating shot, three shots in slots 1-3, the pose shot and its refusals, the air pose,
// the rising shot and the aimed shot; some through the fire on B with the use it counts.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/player/internal.h"
#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/player/weapon_fire_fixture.h"

namespace {

using namespace weapon_fire_fixture;

// Calls the weapons' fire routines by address on a prepared machine and checks the objects, player
// fields, sounds and counts they leave. Each test builds a FireRig first, because its constructor
// clears the object table and resets the player; the test's own values go in after that, then the
// call. Most calls use fire_with, which enters a routine directly, while the tests that watch the
// energy go through func_D0DA and reach the routine by the cartridge's tables. Many expectations
// are differences from the common spawn, which gives a shot x speed 4, a 16-pixel offset and a
// cleared obj_work_a.
constexpr uint16_t kSupportCall = 0xD1A6;
constexpr uint16_t kAlternatingShot = 0xD1FB;
constexpr uint16_t kThreeShots = 0xD212;
constexpr uint16_t kPoseShot = 0xD24D;
constexpr uint16_t kRisingShot = 0xD2B4;
constexpr uint16_t kAimedShot = 0xD2D3;

// A fire routine as the fire reaches it (X = 0, Y = weapon), by a JSR through the
// dispatcher; true when it came back with S balanced.
bool fire_with(uint16_t routine, uint8_t w) {
    // The weapon goes both into RAM and into Y, as the real fire leaves it. Entering here skips
    // the fire's energy and free-slot checks, so no unit is drained and a routine can be run with
    // its slots taken or with another weapon's number.
    g_ram[weapon] = w;
    g_cpu.X = 0;
    g_cpu.Y = w;
    return jsr_addr(0xC000, routine);
}

int slots_in_use() {
    int n = 0;
    // Bit 7 of the flags marks a slot in use, so the shift adds 1 or 0. The count starts at slot 1
    // because slot 0 is the player.
    for (int s = 1; s < 32; ++s) n += g_ram[obj_flags + s] >> 7;
    return n;
}

TEST(SupportCall, CallsTheSupportObjectIntoSlot1AboveThePlayer) {
    struct Case {
        uint8_t mode;
        uint8_t x, x_screen;
    };
    // player at $01:$F8; support offsets +$20 / -$20
    const Case cases[] = {{1, 0x18, 0x02}, {2, 0xD8, 0x01}, {3, 0xD8, 0x01}};
    // The offset is a 16-bit add: $01F8 + $20 = $0218 facing right and $01F8 - $20 = $01D8 facing
    // left. Mode 3 has bit 1 set and so takes the left offset.
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        FireRig rig;
        g_ram[game_mode] = c.mode;
        // A position unlike the expected one, so that the zeros below show the object being put at
        // the top of the screen whatever y the slot held before.
        g_ram[obj_y + 1] = 0x44;
        g_ram[obj_y_screen + 1] = 0x01;
        ASSERT_TRUE(fire_with(kSupportCall, 7));
        EXPECT_EQ(g_cpu.X, 0);
        EXPECT_EQ(g_ram[obj_flags + 1], 0x80);
        EXPECT_EQ(g_ram[obj_anim + 1], 0x13);
        EXPECT_EQ(g_ram[obj_type + 1], 0x80);
        EXPECT_EQ(g_ram[obj_y + 1], 0x00);
        EXPECT_EQ(g_ram[obj_y_screen + 1], 0x00);
        EXPECT_EQ(g_ram[obj_hit_attr + 1], 0x11);
        EXPECT_EQ(g_ram[obj_dir + 1], c.mode);
        EXPECT_EQ(g_ram[obj_x + 1], c.x);
        EXPECT_EQ(g_ram[obj_x_screen + 1], c.x_screen);
        // Together $FFAB, about a third of a line down per frame, as positive speeds go up.
        EXPECT_EQ(g_ram[obj_yspeed_sub + 1], 0xAB);
        EXPECT_EQ(g_ram[obj_yspeed + 1], 0xFF);
        // no shot: no pose, no sound, no count
        EXPECT_EQ(g_ram[shoot_timer], 0);
        EXPECT_EQ(g_ram[obj_anim], kPlayerAnim);
        EXPECT_EQ(g_ram[sound_queue_write], 0);
        EXPECT_EQ(g_ram[shot_counter], 0);
        EXPECT_EQ(slots_in_use(), 1);
    }
}

TEST(SupportCall, FiresAPlainShotInHighAnimationsOrWithSlot1Taken) {
    // The three ways the call can end; shot_slot is read only for kPlainShot.
    enum Outcome { kSupport, kPlainShot, kNothing };
    struct Case {
        const char* what;
        uint8_t anim, sprite_flags, slot1_flags;
        Outcome want;
        uint8_t shot_slot;
    };
    // weapon 0: highest shot slot 3
    const Case cases[] = {
        {"animation $D6", 0xD6, 0xD0, 0x00, kSupport, 1},
        {"animation $D7", 0xD7, 0xD0, 0x00, kPlainShot, 3},
        {"animation $FF", 0xFF, 0xD0, 0x00, kPlainShot, 3},
        {"slot 1 in use", 0x01, 0xD0, 0x81, kPlainShot, 3},
        {"off screen", 0x01, 0x50, 0x00, kNothing, 0},
        {"off screen in animation $D7", 0xD7, 0x50, 0x00, kPlainShot, 3},
    };
    // The rows also fix the order of the checks. Off screen (bit 7 of the sprite flags clear)
    // gives nothing in animation 1 but still a plain shot in $D7, so the animation is tested
    // before the screen. Weapon 0 is used because its plain shot lands in slot 3, leaving slot 1
    // free to show that it was not touched.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FireRig rig;
        g_ram[obj_anim] = c.anim;
        g_ram[obj_sprite_flags] = c.sprite_flags;
        g_ram[obj_flags + 1] = c.slot1_flags;
        // A marker in slot 1: the support call replaces it with $80, and the other two outcomes
        // must leave it.
        g_ram[obj_type + 1] = 0x99;
        ASSERT_TRUE(fire_with(kSupportCall, 0));
        switch (c.want) {
        case kSupport:
            EXPECT_EQ(g_ram[obj_type + 1], 0x80);
            EXPECT_EQ(g_ram[shoot_timer], 0);
            break;
        case kPlainShot:
            EXPECT_EQ(g_ram[obj_flags + c.shot_slot], 0x80);
            EXPECT_EQ(g_ram[obj_type + c.shot_slot], shot_type_of(0));
            EXPECT_EQ(g_ram[obj_flags + 1], c.slot1_flags);
            EXPECT_EQ(g_ram[obj_type + 1], 0x99);
            // The common spawn sets this timer, so it tells a plain shot from a support call,
            // which raises no shooting pose.
            EXPECT_EQ(g_ram[shoot_timer], 0x10);
            EXPECT_EQ(g_ram[shot_counter], 1);
            break;
        case kNothing:
            EXPECT_EQ(slots_in_use(), 0);
            EXPECT_EQ(g_ram[obj_type + 1], 0x99);
            EXPECT_EQ(g_ram[shoot_timer], 0);
            EXPECT_EQ(g_ram[obj_anim], c.anim);
            break;
        }
    }
}

TEST(AlternatingShot, MovesEachShotByTheOffsetOfItsCountParity) {
    FireRig rig;
    // weapon 1: highest slot 3; offsets -4 (even count) / +5 (odd count)
    ASSERT_TRUE(fire_with(kAlternatingShot, 1));
    EXPECT_EQ(g_cpu.X, 0);
    EXPECT_EQ(g_ram[shot_counter], 1);
    // The parity is taken after the spawn has counted the shot. The first shot makes the count 1,
    // odd, and moves by +5 in slot 3; the second makes it 2, even, and moves by -4 in slot 2, the
    // highest slot still free.
    EXPECT_EQ(g_ram[obj_y + 3], kPlayerY + 5);
    ASSERT_TRUE(fire_with(kAlternatingShot, 1));
    EXPECT_EQ(g_ram[shot_counter], 2);
    EXPECT_EQ(g_ram[obj_y + 2], kPlayerY - 4);
    // The first shot must not be moved again when the second one is offset.
    EXPECT_EQ(g_ram[obj_y + 3], kPlayerY + 5);
}

TEST(AlternatingShot, LeavesEverySlotAloneWhenNoneIsFree) {
    FireRig rig;
    for (int s = 1; s <= 3; ++s) {
        g_ram[obj_flags + s] = 0x80;
        // A different y in each slot, so that an offset applied to any of them would show. The
        // clear carry is the spawn's report that there was no shot, and the offset has to be
        // skipped then.
        g_ram[obj_y + s] = static_cast<uint8_t>(0x20 + s);
    }
    ASSERT_TRUE(fire_with(kAlternatingShot, 1));
    EXPECT_FALSE(g_cpu.C);
    for (int s = 1; s <= 3; ++s) EXPECT_EQ(g_ram[obj_y + s], 0x20 + s) << "slot " << s;
    EXPECT_EQ(g_ram[shot_counter], 0);
}

TEST(ThreeShots, FillsSlots1To3AtOneAlignedXOverwritingSlots2And3) {
    FireRig rig;
    // The 16-bit add carries into the screen byte: $01F9 + $10 = $0209. All three shots must share
    // the aligned $0208.
    g_ram[obj_x] = 0xF9;  // + $10 = $02:$09, aligned down to $08
    // Slots 2 and 3 are in use with old values. The free-slot test reaches only slot 1, the
    // highest slot of weapon 3, so the other two are filled whatever they hold.
    for (int s = 2; s <= 3; ++s) {
        g_ram[obj_flags + s] = 0x85;
        g_ram[obj_anim + s] = 0x77;
        g_ram[obj_yspeed + s] = 0x12;
        g_ram[obj_yspeed_sub + s] = 0x34;
    }
    // The common spawn leaves the y speed alone, so only the routine itself can clear this
    // leftover in slot 1.
    g_ram[obj_yspeed + 1] = 0x56;
    g_ram[obj_flags + 4] = 0x00;
    ASSERT_TRUE(fire_with(kThreeShots, 3));  // weapon 3: highest slot 1
    for (int s = 1; s <= 3; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(g_ram[obj_flags + s], 0x80);
        EXPECT_EQ(g_ram[obj_anim + s], shot_anim_of(3));
        EXPECT_EQ(g_ram[obj_type + s], shot_type_of(3));
        EXPECT_EQ(g_ram[obj_work_a + s], 0xB4);
        EXPECT_EQ(g_ram[obj_yspeed + s], 0x00);
        EXPECT_EQ(g_ram[obj_yspeed_sub + s], 0x00);
        EXPECT_EQ(g_ram[obj_x + s], 0x08);
        EXPECT_EQ(g_ram[obj_x_screen + s], 0x02);
        EXPECT_EQ(g_ram[obj_y + s], kPlayerY);
        // Each of the three fills queues its own sound, in entries 0 to 2.
        EXPECT_EQ(g_ram[sound_queue + s - 1], fire_sound_of(3));
    }
    // The fill has to stop at slot 3.
    EXPECT_EQ(g_ram[obj_flags + 4], 0x00);
    EXPECT_EQ(g_ram[shot_counter], 3);
    EXPECT_EQ(g_cpu.X, 0);
}

TEST(ThreeShots, SpawnsNothingWithSlot1Taken) {
    FireRig rig;
    g_ram[obj_flags + 1] = 0x80;
    g_ram[obj_anim + 2] = 0x77;
    // Slot 1 decides for all three: when it is taken, the free slots 2 and 3 stay empty too.
    ASSERT_TRUE(fire_with(kThreeShots, 3));
    EXPECT_EQ(slots_in_use(), 1);
    EXPECT_EQ(g_ram[obj_anim + 2], 0x77);
    EXPECT_EQ(g_ram[obj_work_a + 1], 0x00);
    EXPECT_EQ(g_ram[shot_counter], 0);
}

TEST(PoseShot, RaisesASlowShotAndHoldsThePlayerInItsPose) {
    struct Case {
        uint8_t state;
        uint8_t pose, shot_anim;
    };
    // The pose comes from the cartridge's table by player_state, for example state 2 gives $50.
    // State 3 also swaps the shot's own animation for $AE.
    const Case cases[] = {
        {0, 0x30, shot_anim_of(4)},
        {2, 0x50, shot_anim_of(4)},
        {3, 0x60, 0xAE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.state));
        FireRig rig;
        g_ram[player_state] = c.state;
        // Markers that show both work bytes being written, which a zero could not do for state 0.
        g_ram[obj_work_a] = 0xEE;
        g_ram[obj_work_b] = 0xEE;
        ASSERT_TRUE(fire_with(kPoseShot, 4));  // weapon 4: highest slot 1
        EXPECT_EQ(g_ram[obj_flags + 1], 0x80);
        EXPECT_EQ(g_ram[obj_type + 1], shot_type_of(4));
        EXPECT_EQ(g_ram[obj_anim + 1], c.shot_anim);
        // The spawn's x speed of 4 is replaced by 0, and the y speed $0080 lifts the shot half a
        // line per frame.
        EXPECT_EQ(g_ram[obj_xspeed + 1], 0x00);
        EXPECT_EQ(g_ram[obj_xspeed_sub + 1], 0x00);
        EXPECT_EQ(g_ram[obj_yspeed + 1], 0x00);
        EXPECT_EQ(g_ram[obj_yspeed_sub + 1], 0x80);
        EXPECT_EQ(g_ram[obj_anim_timer + 1], 0x01);
        EXPECT_EQ(g_ram[obj_anim], c.pose);
        // The state the player came from is kept here, since player_state itself is overwritten
        // with $0B.
        EXPECT_EQ(g_ram[obj_work_a], c.state);
        EXPECT_EQ(g_ram[obj_work_b], 0x10);
        EXPECT_EQ(g_ram[player_state], 0x0B);
        EXPECT_EQ(g_ram[shoot_timer], 0x10);
    }
}

TEST(PoseShot, IsRefusedButStillCountedWhereThereIsNoPose) {
    struct Case {
        const char* what;
        uint8_t state, slot1_flags;
    };
    // State 1 has a zero in the pose table, and states 4 and $0B lie beyond its four entries, so
    // the routine has to refuse them before it reads a pose.
    const Case cases[] = {
        {"state without a pose", 1, 0x00},
        {"state 4", 4, 0x00},
        {"state $0B", 0x0B, 0x00},
        // with the weapon's only shot slot taken the fire itself refuses: a direct call
        {"slot 1 in use", 0, 0x80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FireRig rig;
        g_ram[player_state] = c.state;
        g_ram[obj_flags + 1] = c.slot1_flags;
        // With slot 1 free the whole fire can run, which shows the use being paid for: $9C becomes
        // $9B even though no shot follows. With slot 1 taken func_D0DA would stop before the
        // routine, hence the direct call.
        if (c.slot1_flags == 0) {
            g_ram[weapon] = 4;
            ASSERT_TRUE(rig.call(func_D0DA));
            EXPECT_EQ(g_ram[weapon_energy + 4], 0x9B);  // the use counted before the refusal
        } else {
            ASSERT_TRUE(fire_with(kPoseShot, 4));
        }
        EXPECT_EQ(g_ram[player_state], c.state);
        EXPECT_EQ(g_ram[obj_flags + 1], c.slot1_flags);
        EXPECT_EQ(g_ram[obj_anim], kPlayerAnim);
        // The common spawn sets this timer even when it finds no slot, so a zero here means the
        // refusal came before the spawn was called.
        EXPECT_EQ(g_ram[shoot_timer], 0);
        EXPECT_EQ(g_ram[sound_queue_write], 0);
    }
}

TEST(AirPose, TakesThePoseOnceInTheAirWithItsSound) {
    struct Case {
        const char* what;
        uint8_t state, anim;
        bool posed;
    };
    // Only state 1 with another animation than $A3 takes the pose. The second and third rows break
    // one condition each.
    const Case cases[] = {
        {"in the air", 1, kPlayerAnim, true},
        {"on the ground", 0, kPlayerAnim, false},
        {"pose already up", 1, 0xA3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FireRig rig;
        g_ram[player_state] = c.state;
        g_ram[obj_anim] = c.anim;
        g_ram[weapon] = 5;
        ASSERT_TRUE(rig.call(func_D0DA));
        // The fire counts the use before the routine looks at the state, so a unit goes in all
        // three cases, posed or not.
        EXPECT_EQ(g_ram[weapon_energy + 5], 0x9B);
        EXPECT_EQ(g_ram[obj_anim], c.posed ? 0xA3 : c.anim);
        EXPECT_EQ(g_ram[sound_queue_write], c.posed ? 1 : 0);
        if (c.posed) {
            EXPECT_EQ(g_ram[sound_queue], 0x2C);
        }
        // This weapon makes no object and leaves the shooting timer alone; its whole effect is the
        // player's animation and the sound.
        EXPECT_EQ(slots_in_use(), 0);
        EXPECT_EQ(g_ram[shoot_timer], 0);
        EXPECT_EQ(g_ram[player_state], c.state);
    }
}

TEST(RisingShot, RisesFastAndCrawlsAcross) {
    FireRig rig;
    g_ram[game_mode] = 2;
    ASSERT_TRUE(fire_with(kRisingShot, 6));  // weapon 6: highest slot 1
    EXPECT_EQ(g_ram[obj_flags + 1], 0x80);
    EXPECT_EQ(g_ram[obj_type + 1], shot_type_of(6));
    // $0344 is a little over 3 lines up per frame. The x speed below is cut from the spawn's 4 to
    // 1.
    EXPECT_EQ(g_ram[obj_yspeed_sub + 1], 0x44);
    EXPECT_EQ(g_ram[obj_yspeed + 1], 0x03);
    EXPECT_EQ(g_ram[obj_xspeed_sub + 1], 0x00);
    EXPECT_EQ(g_ram[obj_xspeed + 1], 0x01);
    EXPECT_EQ(g_ram[obj_work_a + 1], 0x13);
    EXPECT_EQ(g_ram[obj_dir + 1], 0x02);
    // $01F8 - $10 = $01E8, of which this is the low byte.
    EXPECT_EQ(g_ram[obj_x + 1], 0xE8);  // the spawn's left offset stays
}

TEST(RisingShot, TouchesNothingWhenItsSlotIsTaken) {
    FireRig busy;
    g_ram[obj_flags + 1] = 0x80;
    // Entered directly with the slot taken, so the spawn fails inside the routine, which must then
    // leave the speeds and the work byte of the object in that slot alone.
    ASSERT_TRUE(fire_with(kRisingShot, 6));
    EXPECT_EQ(g_ram[obj_yspeed + 1], 0x00);
    EXPECT_EQ(g_ram[obj_work_a + 1], 0x00);
}

TEST(AimedShot, LeavesFromThePlayerInTheHeldDirections) {
    struct Case {
        uint8_t held, dir;
    };
    // game_mode 1 (facing right); Up = 8, Down = 4, Left = 2, Right = 1
    const Case cases[] = {
        {0x00, 0x01}, {0x09, 0x09}, {0x08, 0x08}, {0x02, 0x02},
        {0x0F, 0x0B}, {0x04, 0x01}, {0xC4, 0x01}, {0xCA, 0x0A},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.held));
        FireRig rig;
        g_ram[joy1_held] = c.held;
        ASSERT_TRUE(fire_with(kAimedShot, 8));  // weapon 8: highest slot 1
        EXPECT_EQ(g_ram[obj_dir + 1], c.dir);
        // The spawn's 16-pixel offset, which would give $0208, is undone so that the shot starts
        // exactly at the player.
        EXPECT_EQ(g_ram[obj_x + 1], kPlayerX);
        EXPECT_EQ(g_ram[obj_x_screen + 1], kPlayerXScreen);
        EXPECT_EQ(g_ram[obj_y + 1], kPlayerY);
        // Both speeds are 4 in every case, even with only one direction held; the cases differ in
        // obj_dir alone.
        EXPECT_EQ(g_ram[obj_yspeed + 1], 0x04);
        EXPECT_EQ(g_ram[obj_yspeed_sub + 1], 0x00);
        EXPECT_EQ(g_ram[obj_xspeed + 1], 0x04);
        EXPECT_EQ(g_ram[obj_work_a + 1], 0x14);
    }
}

}  // namespace

// Overhead dropper of bank 29: the set-up, the travel with its once-only stop within 8 px of
// the player, the wait for animation $33 to run through, the child above it by parent type,
// and the sinking that a wall switches on for good.
#include <gtest/gtest.h>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/enemies/probe_set_terrain.h"
#include "tests/support/behaviour_rig.h"

// Declared here because the tests call the routine directly through step() instead of letting a
// type number dispatch to it.
void func_A66B_b14();

namespace {

using behaviour_rig::Rig;

// Leaves slots 31 and 30 above it free, where the release tests look for the first child and check
// that no second one exists.
constexpr int kSlot = 20;

// Reads the dropper's own slot unless a slot is passed as second argument.
constexpr behaviour_rig::SlotReader<kSlot> at;
// Writes the dropper's own slot unless a slot is passed as third argument.
constexpr behaviour_rig::SlotWriter<kSlot> set;
// Joins the screen byte and the x byte, so screen $01 with x $80 gives $0180 and a move across a
// screen edge still compares as one number.
uint16_t x16(int slot = kSlot) { return static_cast<uint16_t>(at(obj_x_screen, slot) << 8 | at(obj_x, slot)); }

// Walls at x $01C0 and $0130 in rows $70-$8F (set $14 probes x+8 to the right, set $15 x-8
// to the left); child_x_offset_table: +$0118 heading right, -$0020 heading left.
CartridgeBuilder dropper_cart() {
    probe_level::Level l;
    for (int y : {0x70, 0x80}) {
        // Screen 1 with x $C0 is the wall at $01C0. The wall test starts at $01B7, so one 1 px
        // step to $01B8 puts the x+8 probe exactly on it.
        l.at(1, 0xC0, y, 0x10);
        l.at(1, 0x30, y, 0x10);
    }
    CartridgeBuilder c = probe_set_terrain::cart(l, {{}, {0x15}, {}}, {});
    // Two little-endian words, right then left: $18 $01 is $0118, and $E0 $FF is $FFE0, which adds
    // as -$0020 in 16 bits.
    c.put(29, 0xA731, {0x18, 0x01, 0xE0, 0xFF});
    return c;
}

// Starts the dropper in the state that place() leaves, at 1 px per frame with animation $32. Tests
// that begin after the set-up write obj_flags themselves: $81 for travelling, $82 for waiting to
// drop.
struct DropperRig : Rig {
    DropperRig(uint16_t player_x, uint16_t x, uint8_t type = 0x27) : Rig(dropper_cart()) {
        probe_set_terrain::select();
        player(player_x, 0x80);
        place(kSlot, type, x, 0x80);
        set(obj_xspeed, 1);
        set(obj_anim, 0x32);
    }
    bool step() { return call(kSlot, func_A66B_b14); }
};

TEST(OverheadDropper, SetsUpItsSinkSpeedAndTravelsInTheSameFrame) {
    // The player is $0180 px away, so the stop near the player can't interfere with the set-up
    // frame.
    DropperRig rig(0x0300, 0x0180);
    set(obj_dir, 1);
    ASSERT_TRUE(rig.step());
    EXPECT_EQ(at(obj_flags), 0x81);
    EXPECT_EQ(at(obj_yspeed), 0x00);
    // $00:$80 is half a pixel per frame.
    EXPECT_EQ(at(obj_yspeed_sub), 0x80);
    EXPECT_EQ(x16(), 0x0181);
    EXPECT_EQ(at(obj_y), 0x80);
    EXPECT_EQ(at(obj_y_sub), 0x00) << "no sinking before a wall";
    EXPECT_EQ(at(obj_sprite_flags) & 0x40, 0x40);
    EXPECT_EQ(g_cpu.X, kSlot);
    EXPECT_EQ(rig.misses(), 0u);
}

// The distance is taken after the frame's move. Heading right from $0180 the dropper is at $0181,
// so a player at $0188 is 7 px away and stops it, while $0189 is 8 px away and doesn't. The
// left-hand cases mirror this from $017F.
TEST(OverheadDropper, StopsOnceWithinSevenPixelsOfThePlayer) {
    struct Case {
        uint16_t player_x, x;
        uint8_t dir;
        bool stops;
    } cases[] = {
        {0x0189, 0x0180, 1, false},  // 8 px after the move
        {0x0188, 0x0180, 1, true},   // 7 px
        {0x0177, 0x0180, 2, false},
        {0x0178, 0x0180, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.player_x);
        DropperRig rig(c.player_x, c.x);
        set(obj_flags, 0x81);
        set(obj_dir, c.dir);
        set(obj_anim_frame, 2);
        ASSERT_TRUE(rig.step());
        EXPECT_EQ(at(obj_flags), c.stops ? 0x82 : 0x81);
        // obj_work_b marks the one stop as used, and later tests rely on it staying set.
        EXPECT_EQ(at(obj_work_b), c.stops ? 1 : 0);
        EXPECT_EQ(at(obj_anim), c.stops ? 0x33 : 0x32);
        EXPECT_EQ(at(obj_anim_frame), c.stops ? 0 : 2);
        EXPECT_EQ(x16(), c.dir == 1 ? c.x + 1 : c.x - 1) << "moved in that frame";
    }
}

TEST(OverheadDropper, WaitsStillUntilAnimationThirtyThreeHasRunThrough) {
    DropperRig rig(0x0188, 0x0181);
    set(obj_flags, 0x82);
    set(obj_work_b, 1);
    set(obj_dir, 1);
    set(obj_anim, 0x33);
    // Each pair breaks the release condition in one way: the timer isn't 0, the frame isn't 0, or
    // both. Only animation $33 at frame 0 with timer 0 releases the child.
    struct Wait {
        uint8_t timer, frame;
    } waits[] = {{1, 0}, {0, 2}, {3, 1}};
    for (const Wait& w : waits) {
        set(obj_anim_timer, w.timer);
        set(obj_anim_frame, w.frame);
        ASSERT_TRUE(rig.step());
        EXPECT_EQ(at(obj_flags), 0x82);
        EXPECT_EQ(x16(), 0x0181);
        EXPECT_EQ(at(obj_flags, 31), 0) << "no child yet";
    }
    // Another animation in the drop state waits too.
    set(obj_anim, 0x34);
    set(obj_anim_timer, 0);
    set(obj_anim_frame, 0);
    ASSERT_TRUE(rig.step());
    EXPECT_EQ(at(obj_flags), 0x82);
    set(obj_anim, 0x33);
    ASSERT_TRUE(rig.step());
    EXPECT_EQ(at(obj_flags), 0x81);
    EXPECT_EQ(at(obj_anim), 0x32);
    // The speed rises to 4 px per frame here but is first applied on the next step, from $0181 to
    // $0185.
    EXPECT_EQ(at(obj_xspeed), 0x04);
    EXPECT_EQ(at(obj_xspeed_sub), 0x00);
    EXPECT_EQ(x16(), 0x0181) << "no move in the release frame";
    EXPECT_EQ(at(obj_flags, 31), 0x80);

    // It travels on at 4 px per frame and never stops again.
    ASSERT_TRUE(rig.step());
    EXPECT_EQ(x16(), 0x0185);
    set(obj_x, 0x84);
    // From $0184 the 4 px move ends at $0188, right on the player, yet the state stays $81 because
    // obj_work_b is already 1.
    ASSERT_TRUE(rig.step());
    EXPECT_EQ(at(obj_flags), 0x81);
    EXPECT_EQ(rig.misses(), 0u);
}

// The child's x is a 16-bit sum that must carry into the screen byte: $01F0 + $0118 = $0308, and
// $0110 - $0020 = $00F0. Of the parent types tried, $28 gives child $29, while $27 and $29 give
// $45.
TEST(OverheadDropper, ReleasesAChildAboveItWhoseTypeFollowsTheParents) {
    struct Case {
        uint8_t type, dir;
        uint16_t x;
        uint8_t y;
        uint8_t child_type;
        uint16_t child_x;
        uint8_t child_y;
    } cases[] = {
        {0x28, 1, 0x01F0, 0x80, 0x29, 0x0308, 0x70},
        {0x27, 2, 0x0110, 0x08, 0x45, 0x00F0, 0xF8},  // y - $10 wraps in the byte
        {0x29, 1, 0x0100, 0x40, 0x45, 0x0218, 0x30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        DropperRig rig(0x0300, c.x, c.type);
        set(obj_y, c.y);
        set(obj_flags, 0x82);
        set(obj_work_b, 1);
        set(obj_dir, c.dir);
        set(obj_anim, 0x33);
        set(obj_sprite_flags, 0xC0);
        set(obj_xspeed, 0x07, 31);
        set(obj_work_a, 0x5A, 31);
        set(obj_y_screen, 0x01, 31);
        set(obj_hp, 0x03, 31);
        // Slot 31 was filled with stale values beforehand, so the checks below tell the bytes the
        // release writes from those it leaves alone.
        ASSERT_TRUE(rig.step());
        EXPECT_EQ(g_cpu.X, kSlot);
        // The child's slot number is left in tmp_00, while X still holds the parent's slot.
        EXPECT_EQ(g_ram[tmp_00], 31);
        EXPECT_EQ(at(obj_type, 31), c.child_type);
        EXPECT_EQ(x16(31), c.child_x);
        EXPECT_EQ(at(obj_y, 31), c.child_y);
        // Cleared from the stale 1. In the case with y $08 the borrow from $08 - $10 doesn't reach
        // this byte either.
        EXPECT_EQ(at(obj_y_screen, 31), 0);
        EXPECT_EQ(at(obj_dir, 31), c.dir);
        EXPECT_EQ(at(obj_hp, 31), 0);
        EXPECT_EQ(at(obj_anim, 31), 0x34);
        EXPECT_EQ(at(obj_hit_attr, 31), 0xC0);
        EXPECT_EQ(at(obj_flags, 31), 0x80);
        // The parent's $C0 with bit 4 added.
        EXPECT_EQ(at(obj_sprite_flags, 31), 0xD0);
        EXPECT_EQ(at(obj_xspeed, 31), 0x07) << "speeds and work bytes left as they were";
        EXPECT_EQ(at(obj_work_a, 31), 0x5A);
        EXPECT_EQ(at(obj_flags, 30), 0) << "one child";
    }
}

TEST(OverheadDropper, WithoutAFreeSlotTheDropIsLostForGood) {
    DropperRig rig(0x0188, 0x0181);
    // Occupies every other slot from 16 to 31, so the search for a free one fails. Type $61 in
    // slot 31 is a marker that must survive.
    for (int s = 16; s < 32; ++s)
        if (s != kSlot) set(obj_flags, 0x80, s);
    set(obj_type, 0x61, 31);
    set(obj_flags, 0x82);
    set(obj_work_b, 1);
    set(obj_dir, 1);
    set(obj_anim, 0x33);
    ASSERT_TRUE(rig.step());
    // The parent leaves the waiting state and speeds up even though no child was made, so it
    // doesn't retry on later frames.
    EXPECT_EQ(at(obj_flags), 0x81);
    EXPECT_EQ(at(obj_anim), 0x32);
    EXPECT_EQ(at(obj_xspeed), 0x04);
    EXPECT_EQ(at(obj_type, 31), 0x61);
    for (int s = 16; s < 32; ++s)
        if (s != kSlot) set(obj_flags, 0x00, s);
    set(obj_x, 0x80);  // near the player again
    // Slots are free again and the move ends at $0184, 4 px from the player, so only obj_work_b
    // prevents another stop.
    ASSERT_TRUE(rig.step());
    EXPECT_EQ(at(obj_flags), 0x81) << "obj_work_b keeps it from stopping again";
}

TEST(OverheadDropper, AWallStartsTheSinkingForGoodAndEndsTheDrops) {
    DropperRig rig(0x0300, 0x01B7);
    set(obj_flags, 0x81);
    set(obj_yspeed, 0x00);
    set(obj_yspeed_sub, 0x80);
    set(obj_dir, 1);
    ASSERT_TRUE(rig.step());
    EXPECT_EQ(at(obj_work_c), 1) << "blocked by the wall at $01C0";
    EXPECT_EQ(at(obj_y), 0x80);
    // $80:$00 plus the sink speed $00:$80 gives $80:$80, so the whole-pixel y hasn't changed yet.
    EXPECT_EQ(at(obj_y_sub), 0x80) << "sinks in the same frame";
    EXPECT_LE(x16(), 0x01B8) << "held out of the wall";
    EXPECT_EQ(at(obj_dir), 1) << "no turn";

    // Away from the wall it sinks on every frame, and passing the player changes nothing.
    set(obj_dir, 2);
    rig.player(0x01A8, 0x80);
    // Eight steps of half a pixel add 4 px, from $80:$80 to $84:$80. obj_work_c stays 1 with the
    // wall behind it, which keeps the sinking on.
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(rig.step());
    EXPECT_EQ(at(obj_y), 0x84);
    EXPECT_EQ(at(obj_y_sub), 0x80);
    EXPECT_EQ(at(obj_work_c), 1);
    EXPECT_EQ(at(obj_flags), 0x81);
    EXPECT_EQ(at(obj_work_b), 0);
    EXPECT_EQ(rig.misses(), 0u);
}

}  // namespace

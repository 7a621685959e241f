// Swooper tails and child launchers of bank 29: the once-only hover trigger at $50 px, the
// 60-frame direction reversal, the one-child drop and the row launcher with its offset
// tables, its start number and its stop at the first failed slot search.
#include <gtest/gtest.h>

#include <vector>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

// Loads a cartridge with known offset tables, places one object in slot 17 and calls single
// routines of the bank through rig.call. Each test first writes the object fields or scratch bytes
// that steer a routine, then reads back object RAM, tmp_00, tmp_01 and the X register. Children
// appear in the highest free slot, so slot 31 is the first to check. tmp_01 has two roles: the
// single drop leaves the child's slot there, while the row launcher takes its start number from it
// and counts it up.
void func_AD65_b14();
void func_ADC2_b14();
void func_ADD9_b14();
void func_AE42_b14();
void func_AE99_b14();

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 17;

// Without a slot argument both act on slot 17; a last argument such as 31 picks another slot.
constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;
uint16_t x16(int slot) { return static_cast<uint16_t>(at(obj_x_screen, slot) << 8 | at(obj_x, slot)); }

// child_x_offset_table: +$0030 heading right, -$0130 heading left. The row tables: a distinct
// x and y offset for each child, then the byte after them ($AEC3) and one far beyond
// ($AF3E), read by the indices past the tables.
constexpr uint8_t kRowX[10] = {0x10, 0x00, 0x20, 0x00, 0xF0, 0xFF, 0x40, 0x01, 0xC0, 0xFE};
// One byte for each child, added to the parent's y without any carry: y $D0 plus $33 for child 3
// gives $03.
constexpr uint8_t kRowY[5] = {0x00, 0x11, 0x22, 0x33, 0x44};

// The row tables have to adjoin. The ten x bytes from $AEB4 end at $AEBE, where the y bytes start,
// and these end at $AEC3. Child 5 therefore takes its x offset from the first two y bytes, which
// the test past the tables relies on. Words are stored low byte first, so $D0 $FE is $FED0, that
// is -$0130.
CartridgeBuilder tails_cart() {
    CartridgeBuilder c = behaviour_rig::cart();
    c.put(29, 0xA731, {0x30, 0x00, 0xD0, 0xFE});
    c.put(29, 0xAEB4, std::vector<uint8_t>(kRowX, kRowX + 10));
    c.put(29, 0xAEBE, std::vector<uint8_t>(kRowY, kRowY + 5));
    c.put(29, 0xAEC3, {0x66});
    c.put(29, 0xAF3E, {0x77});
    return c;
}

// Object and player start at the same x, $0100, so an x written as $0100 plus or minus a number
// gives the distance directly.
struct TailsRig : Rig {
    TailsRig() : Rig(tails_cart()) {
        player(0x0100, 0x80);
        place(kSlot, 0x30, 0x0100, 0x60);
    }
};

// The distance counts on both sides of the player and regardless of heading: the last case is $90
// to the right while heading left, towards the player, and still triggers. The case with work_b at
// 1 is $70 away, far enough, so only the work byte holds it back.
TEST(SwooperTails, HoverTriggerWorksOnceFromEightyPixelsOn) {
    struct Case {
        uint8_t work_b;
        uint16_t x;
        uint8_t dir;
        bool triggers;
    } cases[] = {
        {0, 0x0100 + 0x4F, 1, false}, {0, 0x0100 + 0x50, 1, true}, {0, 0x0100 - 0x50, 2, true},
        {0, 0x0100 - 0x4F, 2, false}, {1, 0x0100 + 0x70, 1, false}, {0, 0x0100 + 0x90, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " work_b " << int(c.work_b));
        TailsRig rig;
        set(obj_x, static_cast<uint8_t>(c.x));
        set(obj_x_screen, static_cast<uint8_t>(c.x >> 8));
        set(obj_flags, 0x81);
        set(obj_dir, c.dir);
        set(obj_work_b, c.work_b);
        set(obj_sprite_flags, c.dir == 1 ? 0xC0 : 0x80);
        ASSERT_TRUE(rig.call(kSlot, func_AD65_b14));
        EXPECT_EQ(g_cpu.X, kSlot);
        if (c.triggers) {
            EXPECT_EQ(at(obj_flags), 0x82);
            EXPECT_EQ(at(obj_work_b), 1);
            EXPECT_EQ(at(obj_yspeed), 0x00);
            EXPECT_EQ(at(obj_yspeed_sub), 0x80);
            // Bit $40 starts set for direction 1 and clear for direction 2, and has to be the
            // other way round after the trigger.
            EXPECT_EQ(at(obj_sprite_flags), c.dir == 1 ? 0x80 : 0xC0) << "facing against the heading";
            // The object has not moved, so the distance still qualifies on this call.
            ASSERT_TRUE(rig.call(kSlot, func_AD65_b14));
            EXPECT_EQ(at(obj_flags), 0x82) << "a second call does nothing";
            EXPECT_EQ(at(obj_work_b), 1);
        } else {
            EXPECT_EQ(at(obj_flags), 0x81);
            EXPECT_EQ(at(obj_work_b), c.work_b);
            EXPECT_EQ(at(obj_yspeed), 0xFF);
            EXPECT_EQ(at(obj_sprite_flags), c.dir == 1 ? 0xC0 : 0x80);
        }
    }
}

// The timer is decremented before it is tested. From 1 it reaches 0, is reloaded with $3C (60) and
// both low direction bits flip: $01 becomes $02 and $06 becomes $05. From 0 it wraps to $FF, which
// is not zero, so the direction stays.
TEST(SwooperTails, HoverTimerTurnsTheDirectionWhenItRunsOut) {
    struct Case {
        uint8_t timer, dir;
        uint8_t timer_after, dir_after;
    } cases[] = {{5, 0x01, 4, 0x01}, {1, 0x01, 0x3C, 0x02}, {1, 0x06, 0x3C, 0x05}, {0, 0x02, 0xFF, 0x02}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.timer));
        TailsRig rig;
        set(obj_work_a, c.timer);
        set(obj_dir, c.dir);
        ASSERT_TRUE(rig.call(kSlot, func_ADC2_b14));
        EXPECT_EQ(at(obj_work_a), c.timer_after);
        EXPECT_EQ(at(obj_dir), c.dir_after);
        EXPECT_EQ(g_cpu.X, kSlot);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

// Slot 31 gets marks before the call to tell written fields from untouched ones: the $02 in
// obj_y_screen has to become 0, while the x speeds $12 and $34 have to survive.
TEST(SwooperTails, DropPlacesOneChildAheadAndBelow) {
    struct Case {
        uint8_t dir;
        uint16_t x;
        uint8_t y;
        uint16_t child_x;
        uint8_t child_y;
    } cases[] = {
        {1, 0x01E0, 0x40, 0x0210, 0x58},  // +$0030 with the carry into the screen byte
        {2, 0x0100, 0xF0, 0xFFD0, 0x08},  // -$0130; the +$18 wraps in the byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.dir));
        TailsRig rig;
        set(obj_dir, c.dir);
        set(obj_x, static_cast<uint8_t>(c.x));
        set(obj_x_screen, static_cast<uint8_t>(c.x >> 8));
        set(obj_y, c.y);
        set(obj_xspeed, 0x12, 31);
        set(obj_xspeed_sub, 0x34, 31);
        set(obj_y_screen, 0x02, 31);
        ASSERT_TRUE(rig.call(kSlot, func_ADD9_b14));
        EXPECT_EQ(g_cpu.X, kSlot);
        EXPECT_EQ(g_ram[tmp_01], 31);
        EXPECT_EQ(x16(31), c.child_x);
        EXPECT_EQ(at(obj_y, 31), c.child_y);
        EXPECT_EQ(at(obj_y_screen, 31), 0);
        EXPECT_EQ(at(obj_dir, 31), c.dir);
        EXPECT_EQ(at(obj_flags, 31), 0x80);
        EXPECT_EQ(at(obj_anim, 31), 0x35);
        EXPECT_EQ(at(obj_type, 31), 0x2F);
        EXPECT_EQ(at(obj_hit_attr, 31), 0xCF);
        EXPECT_EQ(at(obj_hp, 31), 1);
        EXPECT_EQ(at(obj_yspeed, 31), 0x04);
        EXPECT_EQ(at(obj_yspeed_sub, 31), 0x50);
        EXPECT_EQ(at(obj_xspeed, 31), 0x12) << "x speed not written";
        EXPECT_EQ(at(obj_xspeed_sub, 31), 0x34);
    }
}

// Every other slot is filled and slot 17 holds the caller, so both searches fail. The marks in
// tmp_00 and tmp_01 show that neither is written before a slot is found; for the row launcher this
// also means that a failed child is not counted.
TEST(SwooperTails, LaunchersWithoutAFreeSlotTouchNothing) {
    TailsRig rig;
    for (int s = 16; s < 32; ++s)
        if (s != kSlot) set(obj_flags, 0x80, s);
    for (int s = 16; s < 32; ++s) set(obj_type, 0x44, s);
    g_ram[tmp_00] = 0xAA;
    g_ram[tmp_01] = 0x02;
    ASSERT_TRUE(rig.call(kSlot, func_ADD9_b14));
    EXPECT_EQ(g_ram[tmp_01], 0x02);
    ASSERT_TRUE(rig.call(kSlot, func_AE42_b14));
    EXPECT_EQ(g_ram[tmp_00], 0xAA);
    EXPECT_EQ(g_ram[tmp_01], 0x02);
    for (int s = 16; s < 32; ++s) {
        if (s != kSlot) {
            EXPECT_EQ(at(obj_type, s), 0x44) << s;
        }
    }
    EXPECT_EQ(g_cpu.X, kSlot);
}

// Works out a child from the parent's position and the arrays the cartridge was filled from. Child
// 2 has the offset $FFF0, so the 16-bit sum moves it 16 px left: $0180 becomes $0170. The
// direction is expected to be 2, which both callers also set in the parent.
void expect_row_child(int slot, int i, uint16_t parent_x, uint8_t parent_y) {
    SCOPED_TRACE(testing::Message() << "child " << i << " in slot " << slot);
    uint16_t off = static_cast<uint16_t>(kRowX[2 * i] | kRowX[2 * i + 1] << 8);
    EXPECT_EQ(x16(slot), static_cast<uint16_t>(parent_x + off));
    EXPECT_EQ(at(obj_y, slot), static_cast<uint8_t>(parent_y + kRowY[i]));
    EXPECT_EQ(at(obj_dir, slot), 2);
    EXPECT_EQ(at(obj_flags, slot), 0x80);
    EXPECT_EQ(at(obj_anim, slot), 0x41);
    EXPECT_EQ(at(obj_type, slot), 0x3B);
    EXPECT_EQ(at(obj_hit_attr, slot), 0xC0);
    EXPECT_EQ(at(obj_hp, slot), 1);
    EXPECT_EQ(at(obj_xspeed, slot), 0);
    EXPECT_EQ(at(obj_xspeed_sub, slot), 0);
    EXPECT_EQ(at(obj_yspeed, slot), 0x01);
    EXPECT_EQ(at(obj_yspeed_sub, slot), 0x33);
    EXPECT_EQ(at(obj_work_a, slot), 8);
    EXPECT_EQ(at(obj_work_b, slot), 8);
    EXPECT_EQ(at(obj_work_c, slot), 0x10);
}

// Starting at 3, children 3 and 4 go to slots 31 and 30, and slot 29 has to stay empty.
TEST(SwooperTails, RowLauncherMakesChildrenFromTheStartNumberToFour) {
    for (uint8_t first : {0, 3}) {
        SCOPED_TRACE(int(first));
        TailsRig rig;
        set(obj_dir, 2);
        set(obj_x, 0x80);
        set(obj_x_screen, 0x01);
        set(obj_y, 0xD0);
        g_ram[tmp_01] = first;
        ASSERT_TRUE(rig.call(kSlot, func_AE42_b14));
        EXPECT_EQ(g_cpu.X, kSlot);
        EXPECT_EQ(g_ram[tmp_01], 5);
        int slot = 31;
        for (int i = first; i < 5; ++i) expect_row_child(slot--, i, 0x0180, 0xD0);
        EXPECT_EQ(at(obj_flags, slot), 0) << "no child past number 4";
        // tmp_00 keeps the slot of the last child made: 27 when starting at 0, 30 when starting at
        // 3.
        EXPECT_EQ(g_ram[tmp_00], slot + 1);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(SwooperTails, RowLauncherStopsAtTheFirstFailedSlotSearch) {
    TailsRig rig;
    set(obj_dir, 2);
    for (int s = 16; s < 30; ++s)
        if (s != kSlot) set(obj_flags, 0x80, s);  // only 30 and 31 free
    g_ram[tmp_01] = 0;
    ASSERT_TRUE(rig.call(kSlot, func_AE42_b14));
    expect_row_child(31, 0, 0x0100, 0x60);
    expect_row_child(30, 1, 0x0100, 0x60);
    // The third search failed before the count went up, so it stands at the number of the child
    // that got no slot.
    EXPECT_EQ(g_ram[tmp_01], 2);
    EXPECT_EQ(g_cpu.X, kSlot);
}

// The end test follows the increment and has to stop at any number from 5 up, not just at 5:
// starts of 5 and $80 leave 6 and $81, and neither may go round again. For 5 the x offset is $1100
// and the child lands at x $1200, y $C6; for $80 it lands at x $0110, y $D7.
TEST(SwooperTails, RowLauncherPastTheTablesMakesOneChildFromTheBytesBeyond) {
    struct Case {
        uint8_t first;
        uint16_t x_off;  // the bytes at $AEB4 + (2 * first mod 256)
        uint8_t y_off;   // the byte at $AEBE + first
    } cases[] = {
        {5, static_cast<uint16_t>(kRowY[0] | kRowY[1] << 8), 0x66},  // $AEBE/$AEBF and $AEC3
        {0x80, static_cast<uint16_t>(kRowX[0] | kRowX[1] << 8), 0x77},  // 2i wraps to 0; $AF3E
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.first));
        TailsRig rig;
        g_ram[tmp_01] = c.first;
        ASSERT_TRUE(rig.call(kSlot, func_AE42_b14));
        EXPECT_EQ(x16(31), static_cast<uint16_t>(0x0100 + c.x_off));
        EXPECT_EQ(at(obj_y, 31), static_cast<uint8_t>(0x60 + c.y_off));
        EXPECT_EQ(at(obj_type, 31), 0x3B);
        EXPECT_EQ(at(obj_flags, 30), 0) << "exactly one child";
        EXPECT_EQ(g_ram[tmp_01], c.first + 1);
    }
}

TEST(SwooperTails, RowLauncherEntryAtTheWorkByteStoreFinishesChildY) {
    TailsRig rig;
    set(obj_type, 25);  // the rig's call loads Y from the caller's type: Y = 25, A = $76
    set(obj_work_a, 0x99, 25);
    // From 4 the increment gives 5 and ends the loop; a smaller number would send the routine on
    // to search for another slot.
    g_ram[tmp_01] = 4;
    ASSERT_TRUE(rig.call(kSlot, func_AE99_b14));
    EXPECT_EQ(at(obj_work_b, 25), 0x76);
    EXPECT_EQ(at(obj_work_c, 25), 0x10);
    EXPECT_EQ(at(obj_yspeed, 25), 0x01);
    EXPECT_EQ(at(obj_yspeed_sub, 25), 0x33);
    EXPECT_EQ(at(obj_work_a, 25), 0x99) << "written before the entry";
    EXPECT_EQ(g_ram[tmp_01], 5);
    EXPECT_EQ(at(obj_flags, 31), 0) << "the count reached 5: no further child";
}

}  // namespace

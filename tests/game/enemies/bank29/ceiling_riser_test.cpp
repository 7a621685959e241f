// Ceiling riser of bank 29: the rise of 2 px a frame, the one puff made above the type's line
// (never again, lost when no slot is free) and the ceiling hit that turns it into type $56.
#include <gtest/gtest.h>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/enemies/probe_set_terrain.h"
#include "tests/support/behaviour_rig.h"

void func_A74A_b14();

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 20;
constexpr uint8_t kLowLineType = 0x29, kOtherType = 0x2A, kIdle = 0x56;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

// Optionally a ceiling row at lines $A0-$AF over x $00-$FF; row set $17 probes x-8 and x+8
// 16 lines up. Type $56 (and the slot fillers) run the bare RTS at $A82D.
CartridgeBuilder riser_cart(bool ceiling) {
    probe_level::Level l;
    if (ceiling)
        for (int x = 0; x < 0x100; x += 16) l.at(0, x, 0xA0, 0x10);
    CartridgeBuilder c = probe_set_terrain::cart(
        l, {{0x17}, {}, {}}, {{kLowLineType, 0xA735}, {kOtherType, 0xA735}, {kIdle, 0xA82D}});
    c.put(29, 0xA731, {0x10, 0x00, 0xF0, 0xFF});  // child_x_offset_table: +16 right, -16 left
    return c;
}

struct RiserRig : Rig {
    RiserRig(uint8_t type, uint16_t x, uint8_t y, bool ceiling = false) : Rig(riser_cart(ceiling)) {
        probe_set_terrain::select();
        player(0x0010, 0x40);
        place(kSlot, type, x, y);
    }
    int puffs() const {
        int n = 0;
        for (int s = 16; s < 32; ++s)
            if (s != kSlot && (at(obj_flags, s) & 0x80) && at(obj_anim, s) == 0x68) ++n;
        return n;
    }
};

TEST(CeilingRiser, RisesTwoPixelsAFrameAndPuffsOnceAboveItsLine) {
    struct Case {
        uint8_t type, y;
        int puff_frame;  // 1 = the set-up frame
    } cases[] = {
        {kLowLineType, 0xB6, 2},  // $B4 is not above the line, $B2 is
        {kLowLineType, 0xB5, 1},
        {kOtherType, 0x64, 2},    // $62 is not above the line, $60 is
        {kOtherType, 0x70, 8},     // the other types wait for line $62
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " y " << int(c.y));
        RiserRig rig(c.type, 0x0080, c.y);
        for (int frame = 1; frame <= 40; ++frame) {
            ASSERT_TRUE(rig.pass());
            ASSERT_EQ(at(obj_y), static_cast<uint8_t>(c.y - 2 * frame));
            ASSERT_EQ(rig.puffs(), frame < c.puff_frame ? 0 : 1) << "frame " << frame;
            ASSERT_EQ(at(obj_work_a), frame < c.puff_frame ? 0 : 1);
        }
        EXPECT_EQ(at(obj_flags), 0x81);
        EXPECT_EQ(at(obj_yspeed), 2);
        EXPECT_EQ(at(obj_yspeed_sub), 0);
        EXPECT_EQ(at(obj_type), c.type);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(CeilingRiser, ThePuffIsHarmlessFourPixelsUpAndAhead) {
    struct Case {
        uint8_t dir;
        uint16_t x, want_x;
    } cases[] = {{1, 0x00F8, 0x0108}, {2, 0x0108, 0x00F8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir);
        RiserRig rig(kOtherType, c.x, 0x50);
        set(obj_dir, c.dir);
        set(obj_yspeed, 2);  // as the set-up leaves it
        set(obj_yspeed_sub, 0);
        set(obj_sprite_flags, 0xC0);
        g_ram[obj_y_screen + 31] = 2;  // left by a previous occupant
        ASSERT_TRUE(rig.call(kSlot, func_A74A_b14));  // state 0 taken as rising
        EXPECT_EQ(g_cpu.X, kSlot);
        EXPECT_EQ(at(obj_y), 0x4E);
        EXPECT_EQ(at(obj_flags, 31), 0x80);
        EXPECT_EQ(at(obj_type, 31), 0x00);
        EXPECT_EQ(at(obj_hit_attr, 31), 0x00);
        EXPECT_EQ(at(obj_hp, 31), 0x00);
        EXPECT_EQ(at(obj_anim, 31), 0x68);
        EXPECT_EQ(at(obj_dir, 31), c.dir);
        EXPECT_EQ(at(obj_sprite_flags, 31), 0xD0);
        EXPECT_EQ(at(obj_y, 31), 0x4A);
        EXPECT_EQ(at(obj_y_screen, 31), 0);
        EXPECT_EQ(at(obj_x, 31), c.want_x & 0xFF);
        EXPECT_EQ(at(obj_x_screen, 31), c.want_x >> 8);
    }
}

TEST(CeilingRiser, APuffWithNoFreeSlotIsLostForGood) {
    RiserRig rig(kOtherType, 0x0080, 0x50);
    for (int s = 16; s < 32; ++s)
        if (s != kSlot) rig.place(s, kIdle, 0x0020, 0x20);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_work_a), 1) << "the puff counts as made";
    for (int s = 16; s < 32; ++s)
        if (s != kSlot) set(obj_flags, 0, s);
    ASSERT_TRUE(rig.frames(5));
    EXPECT_EQ(rig.puffs(), 0);
    for (int s = 16; s < 32; ++s) EXPECT_EQ(at(obj_flags, s), s == kSlot ? 0x81 : 0x00) << s;
}

TEST(CeilingRiser, TheCeilingHitTurnsItIntoTypeFiftySixWithoutAPuff) {
    // Rising from $B5 the first step reaches $B3, above line $B4, and the ceiling probe at
    // $A3 meets the ceiling row in the same frame.
    RiserRig rig(kLowLineType, 0x0080, 0xB5, true);
    set(obj_anim, 0x20);
    set(obj_anim_frame, 3);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_flags), 0x82);
    EXPECT_EQ(at(obj_type), kIdle);
    EXPECT_EQ(at(obj_anim), 0x71);
    EXPECT_EQ(at(obj_anim_frame), 0);
    EXPECT_EQ(at(obj_work_a), 0);
    EXPECT_EQ(rig.puffs(), 0);
    EXPECT_GE(at(obj_y), 0xB0) << "held below the ceiling";
    uint8_t y = at(obj_y);
    ASSERT_TRUE(rig.frames(3));
    EXPECT_EQ(at(obj_y), y) << "type $56's own routine runs it now";
    EXPECT_EQ(rig.puffs(), 0);

    // Run again in the after-hit state (bit 1 set), it makes no rise but the puff is due.
    set(obj_y, 0x40);
    ASSERT_TRUE(rig.call(kSlot, func_A74A_b14));
    EXPECT_EQ(at(obj_y), 0x40);
    EXPECT_EQ(rig.puffs(), 1);
    EXPECT_EQ(at(obj_flags), 0x82);
    EXPECT_EQ(rig.misses(), 0u);
}

}  // namespace

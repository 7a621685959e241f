// The landing splitter of bank 29 over a synthetic floor: it only sinks until it lands,
// then becomes type $3A with the explosion animation and releases the five pieces at
// their table offsets, as many as there are free slots.
#include <gtest/gtest.h>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/enemies/probe_set_terrain.h"
#include "tests/support/behaviour_rig.h"

void func_AE28_b14();

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 20;
constexpr uint8_t kType = 0x39;
constexpr uint16_t kRts = 0xAF19;  // an RTS of bank 29: the behaviour of what it becomes

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;
uint16_t x_of(int slot = kSlot) { return static_cast<uint16_t>(at(obj_x_screen, slot) << 8 | at(obj_x, slot)); }

// Piece i: x offset (16-bit) and y offset.
constexpr int16_t kPieceDx[5] = {-0x20, -0x10, 0x00, 0x10, 0x20};
constexpr uint8_t kPieceDy[5] = {0xF8, 0xF0, 0xE8, 0xF0, 0x10};

// A floor on row $A0 across the screen; row set 8 probes x-8 and x+8 at y+16.
CartridgeBuilder cart() {
    probe_level::Level l;
    for (int x = 0; x < 0x100; x += 16) l.at(0, x, 0xA0, 0x10);
    CartridgeBuilder c = probe_set_terrain::cart(l, {}, {{kType, 0xAE28}, {0x3A, kRts}, {0x3B, kRts}});
    for (int i = 0; i < 5; ++i) {
        uint16_t d = static_cast<uint16_t>(kPieceDx[i]);
        c.put(29, static_cast<uint16_t>(0xAEB4 + 2 * i), {static_cast<uint8_t>(d), static_cast<uint8_t>(d >> 8)});
    }
    c.put(29, 0xAEBE, {kPieceDy[0], kPieceDy[1], kPieceDy[2], kPieceDy[3], kPieceDy[4]});
    return c;
}

struct SplitterRig : Rig {
    SplitterRig() : Rig(cart()) {
        probe_set_terrain::select();
        player(0x00F0, 0x40);
        place(kSlot, kType, 0x0080, 0x60);
        set(obj_yspeed, 0x02);
        set(obj_yspeed_sub, 0x00);
        set(obj_dir, 2);
        set(obj_anim, 0x38);
        set(obj_work_a, 0x44);
    }
};

TEST(LandingSplitter, OnlySinksUntilItLandsThenSplitsIntoFivePieces) {
    SplitterRig rig;
    for (int n = 1; n < 24; ++n) {
        ASSERT_TRUE(rig.pass());
        ASSERT_EQ(at(obj_y), 0x60 + 2 * n) << n;
        ASSERT_EQ(at(obj_type), kType) << n;
        ASSERT_EQ(at(obj_anim), 0x38) << n;
        ASSERT_EQ(at(obj_work_a), 0x44) << n;
        for (int s = 21; s < 32; ++s) ASSERT_EQ(at(obj_flags, s), 0) << n;
    }
    ASSERT_TRUE(rig.pass());  // y $90: its probe meets the floor
    EXPECT_EQ(at(obj_y), 0x90);
    EXPECT_EQ(at(obj_type), 0x3A);
    EXPECT_EQ(at(obj_anim), 0x71);
    EXPECT_EQ(at(obj_work_a), 0);
    EXPECT_EQ(at(obj_flags), 0x80);  // the slot is not freed
    for (int i = 0; i < 5; ++i) {
        int s = 31 - i;
        SCOPED_TRACE(i);
        EXPECT_EQ(at(obj_flags, s), 0x80);
        EXPECT_EQ(at(obj_type, s), 0x3B);
        EXPECT_EQ(at(obj_anim, s), 0x41);
        EXPECT_EQ(at(obj_dir, s), 2);
        EXPECT_EQ(x_of(s), static_cast<uint16_t>(0x0080 + kPieceDx[i]));
        EXPECT_EQ(at(obj_y, s), static_cast<uint8_t>(0x90 + kPieceDy[i]));
        EXPECT_EQ(at(obj_hit_attr, s), 0xC0);
        EXPECT_EQ(at(obj_hp, s), 1);
        EXPECT_EQ(at(obj_xspeed, s), 0);
        EXPECT_EQ(at(obj_xspeed_sub, s), 0);
        EXPECT_EQ(at(obj_yspeed, s), 0x01);
        EXPECT_EQ(at(obj_yspeed_sub, s), 0x33);
        EXPECT_EQ(at(obj_work_a, s), 8);
        EXPECT_EQ(at(obj_work_b, s), 8);
        EXPECT_EQ(at(obj_work_c, s), 0x10);
    }
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(LandingSplitter, WithThreeFreeSlotsOnlyTheFirstThreePiecesAreMade) {
    SplitterRig rig;
    for (int s = 16; s < 29; ++s)
        if (s != kSlot) rig.place(s, 0x3B, 0x0010, 0x10);
    set(obj_y, 0x8F);  // one frame above the floor
    ASSERT_TRUE(rig.call(kSlot, func_AE28_b14));
    EXPECT_EQ(g_cpu.X, kSlot);
    EXPECT_EQ(at(obj_type), 0x3A);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(at(obj_anim, 31 - i), 0x41);
        EXPECT_EQ(at(obj_y, 31 - i), static_cast<uint8_t>(0x90 + kPieceDy[i]));
    }
    for (int s = 16; s < 29; ++s) {
        if (s != kSlot) {
            EXPECT_EQ(at(obj_anim, s), 0) << s;
        }
    }
    EXPECT_EQ(rig.misses(), 0u);
}

}  // namespace

// Lobbed and straight projectiles of bank 28 that split in four: the lobbed one's landing and
// wall contact (type $0C ends as a type-0 impact, others split), the straight one that only
// walls stop, and the split's pieces from its table with the bank-29 offset table.
#include <gtest/gtest.h>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/enemies/probe_set_terrain.h"
#include "tests/support/behaviour_rig.h"

void func_9F12_b14();
void func_9F49_b14();

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 22;
constexpr uint8_t kLobbedType = 0x0D;
constexpr uint8_t kStraightType = 0x61;
constexpr uint8_t kPieceDir[4] = {0x01, 0x02, 0x09, 0x0A};

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;
uint16_t x_of(int slot = kSlot) { return static_cast<uint16_t>(at(obj_x_screen, slot) << 8 | at(obj_x, slot)); }

// Floor row $A0 under x $00-$7F; a wall at x $C0-$CF on lines $00-$9F. Row sets $12 floor /
// $13 ceiling; column sets $1E / $0C right and $1F / $0D left walls.
CartridgeBuilder split_cart() {
    probe_level::Level l;
    for (int x = 0; x < 0x80; x += 16) l.at(0, x, 0xA0, 0x10);
    for (int y = 0; y < 0xA0; y += 16) l.at(0, 0xC0, y, 0x10);
    CartridgeBuilder c = probe_set_terrain::cart(
        l, {{0x13}, {0x1F, 0x0D}, {}},
        {{kLobbedType, 0x9F12}, {0x0C, 0x9F12}, {kStraightType, 0x9F49}});
    // split_piece_table: obj_dir, y fraction, y whole, x fraction, x whole by piece 0-3
    c.put(28, 0x9FE3, {kPieceDir[0], kPieceDir[1], kPieceDir[2], kPieceDir[3], 0x10, 0x11, 0x12,
                       0x13, 0x20, 0x21, 0x22, 0x23, 0x30, 0x31, 0x32, 0x33, 0x40, 0x41, 0x42,
                       0x43});
    c.put(29, 0xA731, {0x0C, 0x00, 0xF4, 0xFF});  // child_x_offset_table: +12 right, -12 left
    return c;
}

struct SplitRig : Rig {
    SplitRig(uint8_t type, uint16_t x, uint8_t y, uint8_t dir) : Rig(split_cart()) {
        probe_set_terrain::select();
        player(0x0010, 0x20);
        place(kSlot, type, x, y);
        set(obj_dir, dir);
        set(obj_spawn_id, 7);
        set(obj_xspeed, 2);
        set(obj_hit_attr, 0x8B);
    }
};

void expect_piece(int slot, int n, uint16_t x, uint8_t y) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(at(obj_flags, slot), 0x80);
    EXPECT_EQ(at(obj_type, slot), 0x0C);
    EXPECT_EQ(at(obj_anim, slot), 0x5B);
    EXPECT_EQ(at(obj_hit_attr, slot), 0x8B);
    EXPECT_EQ(at(obj_hp, slot), 0);
    EXPECT_EQ(at(obj_dir, slot), kPieceDir[n]);
    EXPECT_EQ(at(obj_yspeed_sub, slot), 0x10 + n);
    EXPECT_EQ(at(obj_yspeed, slot), 0x20 + n);
    EXPECT_EQ(at(obj_xspeed_sub, slot), 0x30 + n);
    EXPECT_EQ(at(obj_xspeed, slot), 0x40 + n);
    EXPECT_EQ(x_of(slot), x);
    EXPECT_EQ(at(obj_y, slot), y);
    EXPECT_EQ(at(obj_y_screen, slot), 0);
}

TEST(SplittingProjectiles, ALobbedProjectileSplitsInFourWhereItLands) {
    SplitRig rig(kLobbedType, 0x0060, 0x88, 1);
    set(obj_yspeed, 0xFE);  // falling 2 px a frame
    int frames = 0;
    while (at(obj_flags) && frames < 30) {
        uint16_t x = x_of();
        ASSERT_TRUE(rig.call(kSlot, func_9F12_b14));
        ++frames;
        if (at(obj_flags)) {
            EXPECT_EQ(x_of(), x + 2) << "drifts on frames it did not land";
        }
    }
    ASSERT_LT(frames, 30);
    EXPECT_EQ(at(obj_spawn_id), 0xFF);
    // The projectile's own slot was freed first: the first piece takes slot 31 only
    // because it is the highest free one here.
    uint16_t x = x_of(31);
    EXPECT_EQ(x, x_of(kSlot) + 12);
    for (int n = 0; n < 4; ++n) expect_piece(31 - n, n, x, at(obj_y, kSlot));
    EXPECT_EQ(g_cpu.X, kSlot);
}

TEST(SplittingProjectiles, ALobbedTypeCObjectBecomesAnImpactInsteadOfSplitting) {
    for (uint8_t meter : {0x00, 0x80}) {
        SCOPED_TRACE(meter);
        SplitRig rig(0x0C, 0x0060, 0x90, 2);
        g_ram[meter_slots + 2] = meter;
        set(obj_anim_frame, 3);
        ASSERT_TRUE(rig.call(kSlot, func_9F12_b14));  // already on the floor: lands
        EXPECT_EQ(at(obj_flags), 0x80) << "keeps its slot";
        EXPECT_EQ(at(obj_type), 0x00);
        EXPECT_EQ(at(obj_anim), meter ? 0x59 : 0x71);
        EXPECT_EQ(at(obj_anim_frame), 0);
        EXPECT_EQ(x_of(), 0x0060) << "no sideways step on a landing frame";
        EXPECT_EQ(at(obj_flags, 31), 0);
    }
}

TEST(SplittingProjectiles, AWallEndsTheLobbedFlightToo) {
    SplitRig rig(kLobbedType, 0x00B0, 0x40, 1);
    set(obj_yspeed, 0x00);
    int frames = 0;
    while (at(obj_flags) && frames < 20) {
        ASSERT_TRUE(rig.pass());
        ++frames;
    }
    ASSERT_LT(frames, 20);
    EXPECT_LT(at(obj_y, kSlot), 0x60) << "split in the air, at the wall";
    EXPECT_EQ(at(obj_type, 31), 0x0C);
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(SplittingProjectiles, TheStraightProjectileIgnoresFloorsAndSplitsAtWalls) {
    struct Case {
        uint8_t dir;
        uint16_t x, x_after;
        uint8_t y_after;  // one frame from y $98 at 3 px/frame
    } cases[] = {{0x01, 0x80, 0x82, 0x9B}, {0x09, 0x80, 0x82, 0x95},
                 {0x02, 0xA0, 0x9E, 0x9B}, {0x0A, 0xA0, 0x9E, 0x95}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir);
        SplitRig rig(kStraightType, c.x, 0x98, c.dir);
        set(obj_yspeed, 3);
        set(obj_yspeed_sub, 0);
        ASSERT_TRUE(rig.call(kSlot, func_9F49_b14));
        EXPECT_EQ(at(obj_y), c.y_after);
        EXPECT_EQ(x_of(), c.x_after);
        EXPECT_EQ(at(obj_flags), 0x80);
    }
    // Down through the floor line that a lobbed projectile here would land on.
    SplitRig down(kStraightType, 0x0080, 0x88, 0x01);
    set(obj_yspeed, 3);
    set(obj_yspeed_sub, 0);
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(down.pass());
    EXPECT_EQ(at(obj_y), 0x88 + 24);
    EXPECT_EQ(at(obj_flags), 0x80);

    SplitRig rig(kStraightType, 0x00B6, 0x50, 0x01);
    set(obj_yspeed, 0);
    set(obj_yspeed_sub, 0);
    ASSERT_TRUE(rig.call(kSlot, func_9F49_b14));
    EXPECT_EQ(at(obj_flags), 0x00);
    EXPECT_EQ(at(obj_type, 31), 0x0C);
    EXPECT_EQ(at(obj_flags, 28), 0x80);
}

TEST(SplittingProjectiles, FewFreeSlotsGiveTheFirstPiecesOnly) {
    // Slots 31 and 30 free, and the projectile's own, which the split frees first.
    SplitRig rig(kStraightType, 0x00B6, 0x50, 0x01);
    for (int s = 16; s < 30; ++s)
        if (s != kSlot) set(obj_flags, 0x80, s);
    set(obj_type, 0x66, 29);
    ASSERT_TRUE(rig.call(kSlot, func_9F49_b14));
    EXPECT_EQ(g_cpu.X, kSlot);
    EXPECT_EQ(at(obj_dir, 31), kPieceDir[0]);
    EXPECT_EQ(at(obj_dir, 30), kPieceDir[1]);
    EXPECT_EQ(at(obj_type, kSlot), 0x0C) << "piece 2 in the projectile's own slot";
    EXPECT_EQ(at(obj_dir, kSlot), kPieceDir[2]);
    EXPECT_EQ(at(obj_type, 29), 0x66) << "no piece 3";
}

TEST(SplittingProjectiles, ASplitInTheHighestFreeSlotHandsItToPieceZero) {
    // The projectile in slot 31: piece 0 takes that slot and the later pieces take their
    // position and offset index from piece 0.
    SplitRig rig(kStraightType, 0x0100, 0x50, 0x01);
    set(obj_flags, 0x00);
    rig.place(31, kStraightType, 0x00B6, 0x50);
    g_ram[obj_dir + 31] = 0x01;
    g_ram[obj_xspeed + 31] = 2;
    ASSERT_TRUE(rig.call(31, func_9F49_b14));
    EXPECT_EQ(g_cpu.X, 31);
    uint16_t x0 = x_of(31);
    EXPECT_EQ(at(obj_type, 31), 0x0C);
    EXPECT_EQ(at(obj_dir, 31), kPieceDir[0]);
    // piece 0 heads right (offset +12), so piece 1 starts 12 px right of it; piece 1
    // heads left and piece 2 takes its offset from piece 0's heading again.
    EXPECT_EQ(x_of(30), x0 + 12);
    EXPECT_EQ(x_of(29), x0 + 12);
    EXPECT_EQ(at(obj_dir, 29), kPieceDir[2]);
    EXPECT_EQ(at(obj_flags, 28), 0x80);
}

}  // namespace

// Eight-piece debris burst of bank 29: two pieces on each frame whose animation timer reads
// exactly 2, at the offsets of its tables, typed by the parent's type, with the facing bit
// of the slot numbered like the piece; a piece with no free slot waits for the next such
// frame.
#include <gtest/gtest.h>

#include <vector>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

// Checks a routine that spawns the pieces of a burst a few per call, using the parent's obj_work_a
// as the count of pieces made so far. The rig puts known offset tables in the cartridge and a
// parent in slot 16, then calls the routine directly, so the timer stays at the value a test gave
// it. Each test steps the routine and reads back the count and the slots it filled.
void func_A960_b14();

namespace {

using behaviour_rig::Rig;

// The lowest of slots 16 to 31, so the loops over 17 to 31 cover the other fifteen without
// touching the parent.
constexpr int kSlot = 16;
// Both signs and the near-extreme values -$7F and $7F show that x offsets are sign-extended into
// the screen byte.
constexpr int8_t kDx[8] = {-0x10, 0x10, -0x20, 0x20, -0x7F, 0x7F, 0, -1};
constexpr uint8_t kDy[8] = {0xF0, 0x10, 0xE0, 0x20, 0x80, 0x08, 0x00, 0xFF};

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

// No type is given a routine here, because step() enters the code under test itself.
CartridgeBuilder burst_cart() {
    CartridgeBuilder c = behaviour_rig::cart();
    std::vector<uint8_t> dx, dy;
    for (int i = 0; i < 8; ++i) {
        dx.push_back(static_cast<uint8_t>(kDx[i]));
        dy.push_back(kDy[i]);
    }
    c.put(29, 0xA9FA, dx);  // debris_x_offsets
    c.put(29, 0xAA02, dy);  // debris_y_offsets
    return c;
}

struct BurstRig : Rig {
    explicit BurstRig(uint8_t type = 0x56, uint16_t x = 0x0108, uint8_t y = 0x70) : Rig(burst_cart()) {
        player(0x0010, 0x30);
        place(kSlot, type, x, y);
        set(obj_anim, 0x6A);
        set(obj_anim_timer, 2);
        // The facing bit of slot i goes to piece i: slots 0-7 alternate left and right.
        for (int i = 0; i < 8; ++i) g_ram[obj_sprite_flags + i] = i & 1 ? 0xC0 : 0x80;
    }
    // Also fails when the routine does not hand back X as the parent's slot.
    bool step() {
        bool ok = call(kSlot, func_A960_b14);
        return ok && g_cpu.X == kSlot;
    }
};

// Pieces are made from slot 31 down: piece i lies in slot 31 - i when every slot was free.
void expect_piece(int i, int slot, uint8_t type, uint8_t hit_attr, uint16_t x, uint8_t y) {
    SCOPED_TRACE(testing::Message() << "piece " << i << " slot " << slot);
    // The offset is signed over 16 bits: from $0108, piece 4 lands at $0108 - $7F = $0089, on the
    // page before.
    int16_t px = static_cast<int16_t>(x + kDx[i]);
    EXPECT_EQ(at(obj_flags, slot), 0x80);
    EXPECT_EQ(at(obj_type, slot), type);
    EXPECT_EQ(at(obj_hit_attr, slot), hit_attr);
    EXPECT_EQ(at(obj_anim, slot), 0x6A);
    // Bit 6 follows the flags the rig seeded in slot i, not the slot the piece occupies, so odd
    // pieces show $D0.
    EXPECT_EQ(at(obj_sprite_flags, slot), i & 1 ? 0xD0 : 0x90);
    EXPECT_EQ(at(obj_x, slot), static_cast<uint8_t>(px));
    EXPECT_EQ(at(obj_x_screen, slot), static_cast<uint8_t>(static_cast<uint16_t>(px) >> 8));
    EXPECT_EQ(at(obj_y, slot), static_cast<uint8_t>(y + kDy[i]));
}

TEST(DebrisBurst, TwoPiecesOnEachFrameWithTimerTwoEightInAll) {
    struct Case {
        uint8_t parent, type, hit_attr;
    } cases[] = {{0x56, 0x54, 0x80}, {0x48, 0x54, 0x80}, {0x39, 0x55, 0x80}, {0x57, 0x00, 0x00}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parent);
        BurstRig rig(c.parent);
        for (int call = 0; call < 4; ++call) {
            ASSERT_TRUE(rig.step());
            EXPECT_EQ(at(obj_work_a), 2 * call + 2);
            // Slots fill downward in pairs: 30 and 31 after call 0, 24 to 31 after call 3.
            for (int s = 17; s < 32; ++s)
                EXPECT_EQ(at(obj_flags, s) != 0, s >= 30 - 2 * call) << "call " << call << " slot " << s;
        }
        for (int i = 0; i < 8; ++i) expect_piece(i, 31 - i, c.type, c.hit_attr, 0x0108, 0x70);
        // A fifth call with the timer still at 2 must leave the count at 8 and slot 23 empty.
        ASSERT_TRUE(rig.step());
        EXPECT_EQ(at(obj_work_a), 8) << "eight pieces and no more";
        EXPECT_EQ(at(obj_flags, 23), 0x00);
        EXPECT_EQ(at(obj_x), 0x08);
        EXPECT_EQ(at(obj_x_screen), 0x01);
        EXPECT_EQ(at(obj_y), 0x70);
        EXPECT_EQ(at(obj_flags), 0x80) << "the parent is never freed";
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(DebrisBurst, OnlyATimerOfExactlyTwoMakesPieces) {
    // $82 shows that the whole byte is compared, not just its low bits.
    for (uint8_t timer : {0x00, 0x01, 0x03, 0x82}) {
        SCOPED_TRACE(timer);
        BurstRig rig;
        set(obj_anim_timer, timer);
        ASSERT_TRUE(rig.step());
        EXPECT_EQ(at(obj_work_a), 0);
        for (int s = 17; s < 32; ++s) EXPECT_EQ(at(obj_flags, s), 0x00) << s;
    }
}

TEST(DebrisBurst, APieceWithNoSlotWaitsAndTheOddCountMakesOnlyOne) {
    BurstRig rig(0x56, 0x0030, 0x70);
    // The fillers' type $60 tells an untouched slot from one a piece has taken.
    for (int s = 17; s < 32; ++s) rig.place(s, 0x60, 0x0020, 0x20);
    set(obj_flags, 0, 25);
    ASSERT_TRUE(rig.step());
    EXPECT_EQ(at(obj_work_a), 1) << "piece 0 made, piece 1 waits";
    EXPECT_EQ(at(obj_type, 25), 0x54);
    EXPECT_EQ(at(obj_x, 25), 0x20);
    // With two slots free the call still makes one piece, in the higher slot 28, and slot 20 keeps
    // its filler until the next call.
    for (int s : {20, 28}) set(obj_flags, 0, s);
    ASSERT_TRUE(rig.step());
    EXPECT_EQ(at(obj_work_a), 2) << "from an odd count one piece ends the call";
    expect_piece(1, 28, 0x54, 0x80, 0x0030, 0x70);
    EXPECT_EQ(at(obj_type, 20), 0x60);
    ASSERT_TRUE(rig.step());
    EXPECT_EQ(at(obj_work_a), 3);
    expect_piece(2, 20, 0x54, 0x80, 0x0030, 0x70);
}

TEST(DebrisBurst, NegativeOffsetsReachThePreviousScreenPage) {
    // Piece 0 gets x $0105 - $10 = $00F5 and y $10 + $F0 = $100, which wraps to $00.
    BurstRig rig(0x57, 0x0105, 0x10);
    ASSERT_TRUE(rig.step());
    EXPECT_EQ(at(obj_x, 31), 0xF5);
    EXPECT_EQ(at(obj_x_screen, 31), 0x00);
    EXPECT_EQ(at(obj_y, 31), 0x00) << "y offsets add in 8 bits";
    EXPECT_EQ(at(obj_x, 30), 0x15);
    EXPECT_EQ(at(obj_x_screen, 30), 0x01);
}

}  // namespace

// The brick spawner and the flying bricks of bank 18, with their tables placed at their
// run addresses: the spawner's set-up, count, both list variants, a search with no free
// slot and the end of the list; the brick's appearing animation, its 4 px flight that lands
// only on the exact target x, and its two name-table records queued only while
// ppu_update_flag is 0; brick 23 revealing slot 31.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

// Runs the emulated enemy code on a cartridge whose tables come from small index formulas, so
// expected values are computed with the formulas that filled the tables. A rig puts the spawner in
// slot 2 and can add a brick in flight or landing; a test then runs engine frames or enters at a
// chosen address and reads fields, scratch RAM and the PPU buffer back. The spawner keeps its
// progress in its own slot: obj_work_a counts down to the next brick, and obj_work_b is the list
// index that becomes the brick's obj_work_a. Every rig is built before fields are written, because
// that state is global.
void func_80EB_b9();

namespace {

using behaviour_rig::Rig;

constexpr int kSpawner = 2;
constexpr uint8_t kSpawnerType = 0xE0, kBrickType = 0xE1;
constexpr uint8_t kSet1 = 0x18;  // first index of the second table set

constexpr behaviour_rig::SlotReader<> at;
// The value comes before the slot in a call, so set(obj_work_a, 5, kSpawner) stores 5 in slot 2.
// Both are integers, and swapping them would write another slot.
constexpr behaviour_rig::SlotWriter<> set;

uint8_t start_y(int k) { return static_cast<uint8_t>(0x30 + 2 * k); }
uint8_t start_x(int k) { return static_cast<uint8_t>(0x10 + k); }
// The first set runs right from $40 to $F8 and the second runs left from $C0 to $08, both in steps
// of 8. Steps of 4 px can therefore hit a target exactly when the start is a multiple of 4 away.
uint8_t target_x(int i) { return static_cast<uint8_t>(i < kSet1 ? 0x40 + 8 * i : 0xC0 - 8 * (i - kSet1)); }
// One entry in each set is 0, at indexes 3 and 28, because a zero delay is the end mark of the
// list. The others are 5 + i, so a value read at a wrong index shows up.
uint8_t delay(int i) { return i == 3 || i == kSet1 + 4 ? 0 : static_cast<uint8_t>(5 + i); }
// The first set uses metatiles 1 to 4 and the second 8 to 31. The ranges do not overlap, so a tile
// from the wrong set cannot match.
uint8_t metatile(int i) { return static_cast<uint8_t>(i < kSet1 ? (i & 3) + 1 : i - kSet1 + 8); }
uint8_t ppu_lo(int i) { return static_cast<uint8_t>(0x40 + 2 * i); }
uint8_t ppu_hi(int i) { return i < kSet1 ? 0x21 : 0x22; }
// For m up to 31 and n up to 3 the result runs from $80 to $FF, so all 128 tile numbers fit in a
// byte and are distinct.
uint8_t tile(int m, int n) { return static_cast<uint8_t>(0x80 + 4 * m + n); }

CartridgeBuilder brick_cart() {
    CartridgeBuilder c = behaviour_rig::cart({{kSpawnerType, 0xA000}, {kBrickType, 0xA003}});
    // Low and high bytes of the state addresses lie in separate tables of five: entry 0 is $88
    // here and $A0 at $A35F. Entries 2 to 4 all give $A040.
    c.put(18, 0xA35A, {0x88, 0x99, 0x40, 0x40, 0x40});  // states 0, 1: $A088, $A099
    c.put(18, 0xA35F, {0xA0, 0xA0, 0xA0, 0xA0, 0xA0});
    std::vector<uint8_t> ys, xs, targets, delays, metas, los, his, tiles;
    // There are 24 start positions but 48 targets and delays, so both sets share the starts and
    // differ from index $18 on.
    for (int k = 0; k < 24; ++k) ys.push_back(start_y(k)), xs.push_back(start_x(k));
    for (int i = 0; i < 48; ++i) {
        targets.push_back(target_x(i));
        delays.push_back(delay(i));
        metas.push_back(metatile(i));
        los.push_back(ppu_lo(i));
        his.push_back(ppu_hi(i));
    }
    for (int m = 0; m < 32; ++m)
        for (int n = 0; n < 4; ++n) tiles.push_back(tile(m, n));
    c.put(18, 0xA59B, {0x60, 0x61});  // slot 31's animation by its obj_dir AND 1
    c.put(18, 0xA59D, ys).put(18, 0xA5B5, targets).put(18, 0xA5E5, xs);
    // The two base indexes lie two bytes apart, which fits an offset of 0 or 2 such as a brick's
    // obj_dir AND 2. Index k is added to the base: k 5 in the second set is entry 29.
    c.put(18, 0xA5FD, {0x00}).put(18, 0xA5FF, {kSet1});
    c.put(18, 0xA601, delays).put(18, 0xA631, metas).put(18, 0xA661, los).put(18, 0xA691, his);
    c.put(18, 0xA75A, tiles);
    return c;
}

struct BrickRig : Rig {
    BrickRig() : Rig(brick_cart()) {
        // Bank 28 goes to $8000 and bank 18 to $A000. prg_r7 is given the same bank number, so the
        // RAM record agrees with the mapping.
        m.map_prg(28, 18);
        g_ram[prg_r7] = 18;
        g_ram[camera_screen] = 0x03;
        player(0x0380, 0x80);
        place(kSpawner, kSpawnerType, 0x0380, 0x20);
    }
    // A brick k of the given obj_dir in slot s, flying (state 0, animation $7E) at x.
    void brick(int s, int k, uint8_t dir, uint8_t x) {
        // The brick is put on screen 3, the same as camera_screen. A speed of 4 with a zero
        // fraction keeps each step at whole pixels, which the exact landing test relies on.
        place(s, kBrickType, static_cast<uint16_t>(0x0300 | x), start_y(k));
        set(obj_work_a, static_cast<uint8_t>(k), s);
        set(obj_dir, dir, s);
        set(obj_xspeed, 4, s);
        set(obj_xspeed_sub, 0, s);
        set(obj_anim, 0x7E, s);
    }
    // The same brick landing: state 1, animation $7F at frame f.
    void landing(int s, int k, uint8_t dir, uint8_t frame) {
        // The x is the target of the set chosen by bit 1 of dir, as it would be after a real
        // flight. With dir 2 and k 5 it is $C0 - 40 = $98.
        brick(s, k, dir, target_x((dir & 2 ? kSet1 : 0) + k));
        set(obj_flags, 0x81, s);
        set(obj_anim, 0x7F, s);
        set(obj_anim_frame, frame, s);
        set(obj_anim_timer, 0x07, s);
    }
};

// The set-up state runs on into the counting state within the same call, which is why the count
// reads $FE and the flags already show state 1.
TEST(B18BrickSpawner, TheFirstFrameSetsTheCountAndVariantAndMakesNoBrick) {
    BrickRig rig;
    ASSERT_TRUE(rig.call_addr(kSpawner, 0xA000));
    EXPECT_EQ(at(obj_flags, kSpawner), 0x81);
    EXPECT_EQ(at(obj_dir, kSpawner), 0x02);
    EXPECT_EQ(at(obj_work_a, kSpawner), 0xFE) << "set to $FF, then counted once";
    EXPECT_EQ(g_ram[tmp_10], 0x01);
    EXPECT_EQ(at(obj_flags, 31), 0x00);
    EXPECT_EQ(g_cpu.X, kSpawner);
}

TEST(B18BrickSpawner, ACountNotYetZeroOnlyCountsDown) {
    BrickRig rig;
    set(obj_flags, 0x81, kSpawner);
    set(obj_work_a, 5, kSpawner);
    // Four frames take the count from 5 to 1, one short of zero, so slot 31 must still be empty.
    ASSERT_TRUE(rig.frames(4));
    EXPECT_EQ(at(obj_work_a, kSpawner), 1);
    EXPECT_EQ(at(obj_flags, 31), 0x00);
}

TEST(B18BrickSpawner, BothListVariantsMakeTheBrickFromTheTables) {
    struct Case {
        uint8_t variant;
        uint8_t x, anim;
        int delay_index;
    };
    const int k = 2;
    // Variant 1 starts at the table x with the appearing animation and takes its delay from k +
    // $18, here 5 + 26 = 31. Variant 0 starts at x 4 already flying and takes entry k, here 7. The
    // variant is also stored as the brick's obj_dir.
    const Case cases[] = {{1, start_x(k), 0x71, k + kSet1}, {0, 0x04, 0x7E, k}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "variant " << int(c.variant));
        BrickRig rig;
        set(obj_flags, 0x81, kSpawner);
        set(obj_work_b, k, kSpawner);
        // Slot 31 gets junk first, so the zeros and the $80 checked below must have been stored by
        // the spawner.
        for (uint16_t f : {obj_anim_timer, obj_anim_frame, obj_xspeed_sub, obj_y_screen, obj_hit_attr})
            set(f, 0x5A, 31);
        g_ram[tmp_10] = c.variant;
        // Entering at $A099 skips the set-up, so the variant just written to tmp_10 is the one
        // used. The count is 0 here and the brick is made in this call.
        ASSERT_TRUE(rig.call_addr(kSpawner, 0xA099));
        EXPECT_EQ(at(obj_flags, 31), 0x80);
        EXPECT_EQ(at(obj_type, 31), kBrickType);
        EXPECT_EQ(at(obj_work_a, 31), k);
        EXPECT_EQ(at(obj_y, 31), start_y(k));
        EXPECT_EQ(at(obj_x, 31), c.x);
        EXPECT_EQ(at(obj_x_screen, 31), 0x03);
        EXPECT_EQ(at(obj_anim, 31), c.anim);
        EXPECT_EQ(at(obj_dir, 31), c.variant);
        EXPECT_EQ(at(obj_hit_attr, 31), 0x80);
        EXPECT_EQ(at(obj_sprite_flags, 31), 0x90);
        EXPECT_EQ(at(obj_y_screen, 31), 0);
        EXPECT_EQ(at(obj_anim_timer, 31), 0);
        EXPECT_EQ(at(obj_anim_frame, 31), 0);
        EXPECT_EQ(at(obj_xspeed_sub, 31), 0);
        EXPECT_EQ(at(obj_xspeed, 31), 4);
        EXPECT_EQ(at(obj_work_a, kSpawner), delay(c.delay_index));
        EXPECT_EQ(at(obj_work_b, kSpawner), k + 1);
        // The spawner's slot number is kept in tmp_00 while X serves as an index, and X is
        // restored from it before the return.
        EXPECT_EQ(g_ram[tmp_00], kSpawner);
        EXPECT_EQ(g_ram[tmp_01], c.anim);
        EXPECT_EQ(g_cpu.X, kSpawner);
    }
}

TEST(B18BrickSpawner, WithNoFreeSlotTheBrickWaitsForALaterFrame) {
    BrickRig rig;
    set(obj_flags, 0x81, kSpawner);
    set(obj_work_b, 1, kSpawner);
    // The search covers slots 16 to 31 and takes a zero obj_flags as free, so marking these
    // sixteen is enough to make it fail.
    for (int s = 16; s < 32; ++s) set(obj_flags, 0x80, s);
    ASSERT_TRUE(rig.call_addr(kSpawner, 0xA099));
    // Neither the count nor the list index moves on a failed search. The next call therefore tries
    // the same brick again and none is skipped.
    EXPECT_EQ(at(obj_work_a, kSpawner), 0);
    EXPECT_EQ(at(obj_work_b, kSpawner), 1);
    set(obj_flags, 0x00, 23);
    g_ram[tmp_10] = 0;
    ASSERT_TRUE(rig.call_addr(kSpawner, 0xA099));
    EXPECT_EQ(at(obj_type, 23), kBrickType);
    EXPECT_EQ(at(obj_work_a, 23), 1);
    EXPECT_EQ(at(obj_work_b, kSpawner), 2);
}

TEST(B18BrickSpawner, AZeroDelayEndsTheList) {
    BrickRig rig;
    set(obj_flags, 0x81, kSpawner);
    set(obj_work_b, 3, kSpawner);  // delay(3) is 0
    set(obj_anim_timer, 9, kSpawner);
    set(obj_anim_frame, 2, kSpawner);
    g_ram[tmp_10] = 0;
    ASSERT_TRUE(rig.call_addr(kSpawner, 0xA099));
    EXPECT_EQ(at(obj_type, 31), kBrickType) << "the last brick is still made";
    EXPECT_EQ(at(obj_dir, kSpawner), 0x01) << "2 reversed";
    // Ending the list moves the spawner to state 2 with a new count of $78, which is 120, and
    // restarts its animation.
    EXPECT_EQ(at(obj_flags, kSpawner), 0x82);
    EXPECT_EQ(at(obj_work_a, kSpawner), 0x78);
    EXPECT_EQ(at(obj_work_b, kSpawner), 0x03);
    EXPECT_EQ(at(obj_anim_timer, kSpawner), 0);
    EXPECT_EQ(at(obj_anim_frame, kSpawner), 0);
}

TEST(B18BrickSpawner, TheEntryAtTheTimerStoreFinishesABrickFromThere) {
    BrickRig rig;
    set(obj_work_b, 1, kSpawner);
    set(obj_anim, 0x33, 25);
    set(obj_anim_timer, 0x44, 25);
    // Entering halfway means the test must supply what the skipped code had prepared: the
    // spawner's slot in tmp_00, the brick index in X, the brick's slot in Y and the zero for the
    // timer in A.
    g_ram[tmp_00] = kSpawner;
    g_ram[tmp_10] = 0;
    g_cpu.S = behaviour_rig::kStackTop;
    g_cpu.X = 1;
    g_cpu.Y = 25;
    g_cpu.A = 0;
    ASSERT_TRUE(jsr(0x8074, func_80EB_b9));
    // The stack pointer must be back at its start, which shows that the late entry pops no more
    // than it was given.
    EXPECT_EQ(g_cpu.S, behaviour_rig::kStackTop);
    EXPECT_EQ(at(obj_anim, 25), 0x33) << "stores before $A0EB are not made";
    EXPECT_EQ(at(obj_anim_timer, 25), 0);
    EXPECT_EQ(at(obj_xspeed, 25), 4);
    EXPECT_EQ(at(obj_type, 25), kBrickType);
    EXPECT_EQ(at(obj_work_a, kSpawner), delay(1));
    EXPECT_EQ(at(obj_work_b, kSpawner), 2);
    EXPECT_EQ(g_cpu.X, kSpawner);
}

TEST(B18FlyingBrick, AnAppearingBrickTurnsToFlyingAtFrameTwoWithoutMoving) {
    for (uint8_t frame : {1, 2}) {
        BrickRig rig;
        rig.brick(20, 0, 1, 0x20);
        set(obj_anim, 0x71, 20);
        set(obj_anim_frame, frame, 20);
        set(obj_anim_timer, 0x85, 20);
        ASSERT_TRUE(rig.frames(1));
        // The brick has a speed of 4, yet x stays at $20 even in the frame that switches to
        // animation $7E. Its flight starts in the next frame.
        EXPECT_EQ(at(obj_x, 20), 0x20);
        EXPECT_EQ(at(obj_anim, 20), frame == 2 ? 0x7E : 0x71);
        EXPECT_EQ(at(obj_anim_frame, 20), frame == 2 ? 0 : frame);
        EXPECT_EQ(at(obj_anim_timer, 20), frame == 2 ? 0x80 : 0x85);
    }
}

TEST(B18FlyingBrick, BricksFlyFourPixelsAFrameAndLandOnTheirExactTarget) {
    struct Case {
        const char* what;
        int k;
        uint8_t dir, x;
    } const cases[] = {{"right, first set", 2, 0x01, 0x30}, {"left, second set", 5, 0x02, 0xC8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BrickRig rig;
        rig.brick(20, c.k, c.dir, c.x);
        const uint8_t target = target_x((c.dir & 2 ? kSet1 : 0) + c.k);
        const int step = c.dir & 1 ? 4 : -4;
        // The first case flies $20 pixels, from $30 to $50, in 8 frames. The second flies $30
        // pixels, from $C8 to $98, in 12.
        const int frames = (target - c.x) / step;
        // At least two frames are needed, or the loop below would check nothing in mid-flight.
        ASSERT_GT(frames, 1);
        for (int f = 1; f < frames; ++f) {
            ASSERT_TRUE(rig.frames(1));
            ASSERT_EQ(at(obj_x, 20), static_cast<uint8_t>(c.x + f * step)) << "frame " << f;
            ASSERT_EQ(at(obj_flags, 20), 0x80);
        }
        ASSERT_TRUE(rig.frames(1));
        EXPECT_EQ(at(obj_x, 20), target);
        EXPECT_EQ(at(obj_flags, 20), 0x81) << "landing";
        EXPECT_EQ(at(obj_anim, 20), 0x7F);
        EXPECT_EQ(at(obj_anim_frame, 20), 0);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(B18FlyingBrick, ABrickOffItsTargetByAnyPixelFliesPast) {
    // The target is $60. Offset 0 starts on it but is first compared at $64, and offsets 1 and 3
    // step over later positions without equalling it, so no case lands.
    for (int off : {0, 1, 3}) {
        SCOPED_TRACE(testing::Message() << "start at target + " << off);
        BrickRig rig;
        const uint8_t target = target_x(4);
        rig.brick(20, 4, 0x01, static_cast<uint8_t>(target + off));
        ASSERT_TRUE(rig.frames(3));
        EXPECT_EQ(at(obj_x, 20), static_cast<uint8_t>(target + off + 12)) << "moved first, compared after";
        EXPECT_EQ(at(obj_flags, 20), 0x80);
    }
}

TEST(B18FlyingBrick, ALandedBrickQueuesTwoRecordsAndEnds) {
    struct Case {
        int k;
        uint8_t dir;
    } const cases[] = {{6, 0x01}, {5, 0x02}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "k " << c.k << " dir " << int(c.dir));
        BrickRig rig;
        rig.landing(20, c.k, c.dir, 3);
        // The filler shows where writing stops: two records of five bytes and the $FF end mark use
        // 11 bytes, and the twelfth must still be $EE.
        for (int i = 0; i < 16; ++i) g_ram[ppu_update_buffer + i] = 0xEE;
        ASSERT_TRUE(rig.frames(1));
        const int i = (c.dir & 2 ? kSet1 : 0) + c.k;
        const int m = metatile(i);
        // A record is the address high byte, the low byte, the tile count less one, and the tiles.
        // The second record sets bit 5 to reach the next row of 32, $214C to $216C for k 6. For
        // entry 29 the low byte $7A already has that bit, so both records carry the same address,
        // where an addition would give $9A.
        const std::vector<uint8_t> want = {ppu_hi(i), ppu_lo(i), 1, tile(m, 0), tile(m, 1),
                                           ppu_hi(i), static_cast<uint8_t>(ppu_lo(i) | 0x20), 1,
                                           tile(m, 2), tile(m, 3), 0xFF, 0xEE};
        EXPECT_EQ(std::vector<uint8_t>(g_ram + ppu_update_buffer, g_ram + ppu_update_buffer + 12), want);
        EXPECT_EQ(g_ram[ppu_update_flag], 0xFF);
        EXPECT_EQ(at(obj_flags, 20), 0x00);
        EXPECT_EQ(at(obj_anim_timer, 20), 0x00);
    }
}

TEST(B18FlyingBrick, ALandingBrickWaitsWhileAnUpdateIsPendingOrItsFrameIsNotThree) {
    BrickRig rig;
    rig.landing(20, 1, 0x01, 2);
    for (int i = 0; i < 16; ++i) g_ram[ppu_update_buffer + i] = 0xEE;
    ASSERT_TRUE(rig.frames(1));
    EXPECT_EQ(at(obj_flags, 20), 0x81) << "frame 2: nothing yet";
    EXPECT_EQ(at(obj_anim_timer, 20), 0x07);

    set(obj_anim_frame, 3, 20);
    g_ram[ppu_update_flag] = 0xFF;
    ASSERT_TRUE(rig.frames(1));
    EXPECT_EQ(at(obj_flags, 20), 0x81) << "an update is still pending";
    // While the brick waits, its timer is cleared each time, so the animation cannot run past
    // frame 3 and miss the test for it.
    EXPECT_EQ(at(obj_anim_timer, 20), 0x00) << "frame 3 shown again";
    EXPECT_EQ(g_ram[ppu_update_buffer], 0xEE);

    g_ram[ppu_update_flag] = 0x00;
    ASSERT_TRUE(rig.frames(1));
    EXPECT_EQ(at(obj_flags, 20), 0x00);
    EXPECT_EQ(g_ram[ppu_update_buffer], ppu_hi(1));
    EXPECT_EQ(g_ram[ppu_update_buffer + 10], 0xFF);
}

TEST(B18FlyingBrick, OfTwoBricksLandingInOneFrameTheSecondWaits) {
    BrickRig rig;
    rig.landing(30, 7, 0x01, 3);
    rig.landing(31, 8, 0x01, 3);
    // Slot 30 runs before slot 31 and sets ppu_update_flag, so slot 31 finds the buffer taken in
    // the same frame. Without that wait its records would overwrite the first brick's.
    ASSERT_TRUE(rig.frames(1));
    EXPECT_EQ(at(obj_flags, 30), 0x00);
    EXPECT_EQ(at(obj_flags, 31), 0x81);
    EXPECT_EQ(at(obj_anim_timer, 31), 0x00);
    EXPECT_EQ(g_ram[ppu_update_buffer + 1], ppu_lo(7));
    g_ram[ppu_update_flag] = 0x00;  // the NMI took the list
    ASSERT_TRUE(rig.frames(1));
    EXPECT_EQ(at(obj_flags, 31), 0x00);
    EXPECT_EQ(g_ram[ppu_update_buffer + 1], ppu_lo(8));
}

TEST(B18FlyingBrick, BrickTwentyThreeRevealsSlotThirtyOne) {
    for (uint8_t dir31 : {0x01, 0x02}) {
        SCOPED_TRACE(testing::Message() << "slot 31 dir " << int(dir31));
        BrickRig rig;
        rig.place(31, 0x40, 0x0390, 0x50);  // whatever object is there
        set(obj_sprite_flags, 0x86, 31);
        set(obj_work_a, 0x55, 31);
        set(obj_dir, dir31, 31);
        set(obj_anim, 0x10, 31);
        set(obj_anim_frame, 2, 31);
        set(obj_anim_timer, 5, 31);
        set(obj_flags, 0x00, 31);  // not run by the engine in this frame
        // $17 is 23, the last index of the 24-brick list. Slot 31 is changed by its fixed number,
        // even though its obj_flags is 0.
        rig.landing(20, 0x17, 0x01, 3);
        ASSERT_TRUE(rig.frames(1));
        EXPECT_EQ(at(obj_flags, 20), 0x00);
        // $86 becomes $82, so bit 2 is gone and the other bits are as before.
        EXPECT_EQ(at(obj_sprite_flags, 31), 0x82);
        EXPECT_EQ(at(obj_work_a, 31), 0x00);
        EXPECT_EQ(at(obj_anim, 31), dir31 & 1 ? 0x61 : 0x60);
        EXPECT_EQ(at(obj_anim_frame, 31), 2) << "stored directly, not restarted";
        EXPECT_EQ(at(obj_anim_timer, 31), 5);
    }
    BrickRig rig;  // any other number leaves slot 31 alone
    set(obj_sprite_flags, 0x86, 31);
    rig.landing(20, 0x16, 0x01, 3);
    ASSERT_TRUE(rig.frames(1));
    EXPECT_EQ(at(obj_sprite_flags, 31), 0x86);
}

}  // namespace

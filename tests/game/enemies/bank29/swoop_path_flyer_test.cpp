// Six-segment swooping flyer of bank 29: the approach at its spawn speed, the path of 13-frame
// segments from the ROM tables with its child drops, the climb, and the child's placement.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

void func_A498_b14();
void func_A5BC_b14();

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 18;
constexpr uint8_t kType = 0x25;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

// The path: speed pairs by segment; the pairs as (fraction, whole), signed.
constexpr uint8_t kPath[6] = {3, 1, 4, 0, 5, 2};
constexpr uint16_t kYSpeed[6] = {0x0080, 0x0100, 0xFF00, 0x0040, 0x0200, 0xFE80};
constexpr uint16_t kXSpeed[6] = {0x0100, 0xFF00, 0x0280, 0xFEC0, 0x0080, 0x0300};
// child_x_offset_table: +$0118 heading right, -$0020 heading left.
constexpr uint8_t kChildOffsets[4] = {0x18, 0x01, 0xE0, 0xFF};

CartridgeBuilder flyer_cart() {
    CartridgeBuilder c = behaviour_rig::cart({{kType, 0xA498}});
    c.put(29, 0xA56E, {kPath[0], kPath[1], kPath[2], kPath[3], kPath[4], kPath[5]});
    for (int k = 0; k < 6; ++k) {
        c.put(29, static_cast<uint16_t>(0xA57C + 2 * k),
              {static_cast<uint8_t>(kYSpeed[k]), static_cast<uint8_t>(kYSpeed[k] >> 8)});
        c.put(29, static_cast<uint16_t>(0xA59C + 2 * k),
              {static_cast<uint8_t>(kXSpeed[k]), static_cast<uint8_t>(kXSpeed[k] >> 8)});
    }
    c.put(29, 0xA731, {kChildOffsets[0], kChildOffsets[1], kChildOffsets[2], kChildOffsets[3]});
    return c;
}

struct FlyerRig : Rig {
    FlyerRig(uint16_t player_x, uint16_t x, uint8_t y) : Rig(flyer_cart()) {
        player(player_x, 0x80);
        place(kSlot, kType, x, y);
        set(obj_xspeed, 1);
        set(obj_xspeed_sub, 0x80);
    }
    bool step() { return call(kSlot, func_A498_b14); }
};

uint32_t x24(int slot = kSlot) {
    return static_cast<uint32_t>(at(obj_x_screen, slot) << 16 | at(obj_x, slot) << 8 | at(obj_x_sub, slot));
}
uint16_t speed(uint16_t whole, uint16_t frac) { return static_cast<uint16_t>(at(whole) << 8 | at(frac)); }

std::vector<int> child_slots() {
    std::vector<int> out;
    for (int s = 16; s < 32; ++s)
        if (s != kSlot && at(obj_flags, s) & 0x80) out.push_back(s);
    return out;
}

TEST(SwoopPathFlyer, ApproachesAtItsSpawnSpeedUntilThePlayerIsUnderSixtyFourPixels) {
    struct Case {
        uint16_t player_x, x;
        uint8_t dir;
        uint8_t flags_after;
    } cases[] = {
        {0x0141, 0x0100, 1, 0x80},  // $40 after the move: keeps approaching
        {0x0140, 0x0100, 1, 0x81},  // $3F after the move: the path from the next frame
        {0x0100, 0x0141, 2, 0x80},
        {0x0100, 0x0140, 2, 0x81},
        {0x0300, 0x0100, 1, 0x80},  // far away
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "player " << c.player_x << " x " << c.x);
        FlyerRig rig(c.player_x, c.x, 0x50);
        set(obj_dir, c.dir);
        set(obj_xspeed_sub, 0);
        ASSERT_TRUE(rig.step());
        uint32_t start = static_cast<uint32_t>(c.x) << 8;
        EXPECT_EQ(x24(), c.dir == 1 ? start + 0x0100 : start - 0x0100) << "moved in either case";
        EXPECT_EQ(at(obj_flags), c.flags_after);
        EXPECT_EQ(at(obj_y), 0x50);
        EXPECT_EQ(at(obj_dir), c.dir);
        EXPECT_EQ(child_slots().size(), 0u);
        EXPECT_EQ(g_cpu.X, kSlot);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

// The path from the first frame of state 1 with the work bytes 0, against the tables: each
// segment's speeds from the frame that loads it, y by the signed speed (obj_y_sub:obj_y
// only), x by the magnitude along the heading; segments start every 13 frames and the climb
// follows the frame that starts the sixth.
void run_path(uint8_t dir) {
    SCOPED_TRACE(int(dir));
    FlyerRig rig(0x0100, 0x0110, 0x30);
    set(obj_flags, 0x81);
    set(obj_dir, dir);
    uint32_t x = x24();
    uint16_t y = static_cast<uint16_t>(at(obj_y) << 8);
    std::vector<int> loads, drops;
    int climb_from = 0;
    for (int n = 1; n <= 80; ++n) {
        SCOPED_TRACE(n);
        uint8_t segments = at(obj_work_b);
        size_t children = child_slots().size();
        ASSERT_TRUE(rig.step());
        if (at(obj_work_b) != segments) loads.push_back(n);
        if (child_slots().size() != children) drops.push_back(n);
        if ((at(obj_flags) & 0x02) && !climb_from) climb_from = n + 1;
        if (climb_from && n >= climb_from) {
            EXPECT_EQ(speed(obj_yspeed, obj_yspeed_sub), 0x0300);
            y = static_cast<uint16_t>(y - 0x0300);
        } else {
            int k = kPath[(n - 1) / 13];
            uint16_t mag = kXSpeed[k] & 0x8000 ? static_cast<uint16_t>(-kXSpeed[k]) : kXSpeed[k];
            EXPECT_EQ(speed(obj_yspeed, obj_yspeed_sub), kYSpeed[k]);
            EXPECT_EQ(speed(obj_xspeed, obj_xspeed_sub), mag) << "a negative x speed turned into its magnitude";
            y = static_cast<uint16_t>(y + kYSpeed[k]);
            x = dir & 2 ? x - mag : x + mag;
        }
        EXPECT_EQ(at(obj_y) << 8 | at(obj_y_sub), y);
        EXPECT_EQ(x24(), x);
        EXPECT_EQ(at(obj_dir), dir) << "the heading never changes";
    }
    EXPECT_EQ(loads, (std::vector<int>{1, 14, 27, 40, 53, 66}));
    EXPECT_EQ(climb_from, 67) << "the sixth segment's start gives the climb state";
    EXPECT_EQ(at(obj_flags), 0x82);
    // The first child at once, the second 27 frames later, then 17, then 27 again: the climb
    // ends the path before a fourth is due.
    EXPECT_EQ(drops, (std::vector<int>{1, 28, 45}));
    EXPECT_EQ(at(obj_work_c), 3);
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(SwoopPathFlyer, FollowsSixThirteenFrameSegmentsThenClimbsForGood) {
    run_path(1);
    run_path(2);
}

TEST(SwoopPathFlyer, ChildDropsComeSeventeenFramesAfterTheSecondAndTwentySevenOtherwise) {
    // Drop gaps straight from the fire timer, a path segment long enough to show four drops.
    FlyerRig rig(0x0100, 0x0110, 0x30);
    set(obj_flags, 0x81);
    set(obj_work_b, 1);
    std::vector<int> drops;
    for (int n = 1; n <= 80; ++n) {
        set(obj_work_a, 5);  // stays inside one segment
        size_t children = child_slots().size();
        ASSERT_TRUE(rig.step());
        if (child_slots().size() != children) drops.push_back(n);
    }
    EXPECT_EQ(drops, (std::vector<int>{1, 28, 45, 72}));
    EXPECT_EQ(at(obj_flags), 0x81);
}

TEST(SwoopPathFlyer, TheFireTimerRunsOnWithoutAFreeSlot) {
    FlyerRig rig(0x0100, 0x0110, 0x30);
    for (int s = 16; s < 32; ++s)
        if (s != kSlot) set(obj_flags, 0x80, s);
    set(obj_type, 0x55, 31);
    set(obj_flags, 0x81);
    set(obj_work_a, 5);
    ASSERT_TRUE(rig.step());
    EXPECT_EQ(at(obj_work_c), 1);
    EXPECT_EQ(at(obj_work_d), 0x1A);
    EXPECT_EQ(at(obj_type, 31), 0x55) << "no child written";
    set(obj_work_d, 0);
    ASSERT_TRUE(rig.step());
    EXPECT_EQ(at(obj_work_c), 2);
    EXPECT_EQ(at(obj_work_d), 0x10);
}

TEST(SwoopPathFlyer, APathFrameWrapsObjYWithoutChangingTheScreen) {
    FlyerRig rig(0x0100, 0x0110, 0xF8);
    set(obj_flags, 0x81);
    set(obj_work_a, 5);
    set(obj_work_d, 3);
    set(obj_yspeed, 0x10);
    set(obj_yspeed_sub, 0x00);
    set(obj_y_screen, 0);
    ASSERT_TRUE(rig.step());
    EXPECT_EQ(at(obj_y), 0x08);
    EXPECT_EQ(at(obj_y_screen), 0);
    EXPECT_EQ(at(obj_work_a), 4);
    EXPECT_EQ(at(obj_work_d), 2);
}

TEST(SwoopPathFlyer, ChildIsPlacedAheadByTheHeadingsOffsetAndBelow) {
    struct Case {
        uint8_t dir;
        uint16_t x;
        uint8_t y;
        uint16_t child_x;
        uint8_t child_y;
    } cases[] = {
        {1, 0x01F0, 0x40, 0x0308, 0x50},  // +$0118, carry into the screen byte
        {2, 0x0110, 0xF8, 0x00F0, 0x08},  // -$0020; y + $10 wraps in the byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.dir));
        FlyerRig rig(0x0100, c.x, c.y);
        set(obj_dir, c.dir);
        set(obj_sprite_flags, 0xC0);
        // What the slot held before: speeds, direction and work bytes stay.
        set(obj_xspeed, 0x12, 31);
        set(obj_yspeed, 0x34, 31);
        set(obj_dir, 0x08, 31);
        set(obj_work_a, 0x56, 31);
        set(obj_y_screen, 0x03, 31);
        set(obj_hp, 0x09, 31);
        ASSERT_TRUE(rig.call(kSlot, func_A5BC_b14));
        EXPECT_EQ(g_cpu.X, kSlot);
        EXPECT_EQ(g_ram[tmp_00], 31);
        EXPECT_EQ(at(obj_x_screen, 31) << 8 | at(obj_x, 31), c.child_x);
        EXPECT_EQ(at(obj_y, 31), c.child_y);
        EXPECT_EQ(at(obj_y_screen, 31), 0);
        EXPECT_EQ(at(obj_flags, 31), 0x80);
        EXPECT_EQ(at(obj_anim, 31), 0x81);
        EXPECT_EQ(at(obj_type, 31), 0x26);
        EXPECT_EQ(at(obj_hit_attr, 31), 0x93);
        EXPECT_EQ(at(obj_hp, 31), 0);
        EXPECT_EQ(at(obj_sprite_flags, 31), 0xD0) << "the parent's facing, in use, on screen";
        EXPECT_EQ(at(obj_xspeed, 31), 0x12);
        EXPECT_EQ(at(obj_yspeed, 31), 0x34);
        EXPECT_EQ(at(obj_dir, 31), 0x08);
        EXPECT_EQ(at(obj_work_a, 31), 0x56);
    }
}

}  // namespace

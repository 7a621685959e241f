// Wall-hopping walker of bank 29: a player shot that touches it is taken away and the walker
// becomes type $39; otherwise it walks (in the air too) with its landing in tmp_0f bit 0 and
// the wall probe's bits in tmp_10, which its wall-jump tail reads: three jumps at a wall,
// the fourth contact turns it.
#include <gtest/gtest.h>

#include <vector>

#include "game/ram.h"
#include "runtime/dispatch.h"
#include "runtime/kit.h"
#include "tests/game/enemies/probe_set_terrain.h"
#include "tests/support/behaviour_rig.h"

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 25;
constexpr uint8_t kType = 0x38;
constexpr uint8_t kShotType = 0x07;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

int sound_requests(uint8_t id) {
    int n = 0;
    for (int i = 0; i < 8; ++i) n += g_ram[sound_queue + i] == id;
    return n;
}

// Floor row $90 under x $00-$FF (standing at y $80); a wall at x $D0-$DF on lines $00-$8F
// too high to jump over. Row sets $1A floor / $1B ceiling; column sets $1C right / $1D
// left. Shot box 3: 16 px either way.
CartridgeBuilder walker_cart() {
    probe_level::Level l;
    for (int x = 0; x < 0x100; x += 16) l.at(0, x, 0x90, 0x10);
    for (int y = 0x00; y < 0x90; y += 16) l.at(0, 0xD0, y, 0x10);
    CartridgeBuilder c = probe_set_terrain::cart(l, {{0x1B}, {0x1D}, {}}, {{kType, 0xB4C4}});
    c.put(31, 0xFC06, {0x10});
    c.put(31, 0xFC26, {0x10});
    return c;
}

struct WalkerRig : Rig {
    WalkerRig(uint16_t x, uint8_t y, uint8_t dir) : Rig(walker_cart()) {
        probe_set_terrain::select();
        player(0x0020, 0x80);
        place(kSlot, kType, x, y);
        set(obj_dir, dir);
        set(obj_xspeed, 1);
        set(obj_hit_attr, 0x03);
        set(obj_anim, 0x51);
    }
    void shot_on_walker(int slot) {
        set(obj_flags, 0x80, slot);
        set(obj_type, kShotType, slot);
        set(obj_sprite_flags, 0x80, slot);
        set(obj_anim, 0x01, slot);
        set(obj_x, static_cast<uint8_t>(at(obj_x) + 4), slot);
        set(obj_x_screen, at(obj_x_screen), slot);
        set(obj_y, at(obj_y), slot);
    }
};

TEST(WallHoppingWalker, AShotIsAbsorbedAndTheWalkerChangesType) {
    for (int shot : {1, 3}) {
        SCOPED_TRACE(shot);
        WalkerRig rig(0x0080, 0x80, 1);
        rig.shot_on_walker(shot);
        set(obj_work_a, 2);
        set(obj_hp, 3);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_flags, shot), 0x00) << "the shot taken away";
        EXPECT_EQ(at(obj_type), 0x39);
        EXPECT_EQ(at(obj_anim), 0x71);
        EXPECT_EQ(at(obj_work_a), 0);
        EXPECT_EQ(at(obj_hp), 3) << "no damage taken";
        EXPECT_EQ(at(obj_x), 0x80) << "no step on the hit frame";
        EXPECT_EQ(sound_requests(0x18), 1);
    }
}

TEST(WallHoppingWalker, WalksOnTheGroundAndInTheAirWithTheLandingInTmp0F) {
    struct Case {
        uint8_t y;
        uint8_t dir;
        uint8_t landed;
        uint8_t x_after;
    } cases[] = {{0x80, 1, 1, 0x81}, {0x80, 2, 1, 0x7F}, {0x40, 1, 0, 0x81}, {0x40, 2, 0, 0x7F}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "y " << int(c.y) << " dir " << int(c.dir));
        WalkerRig rig(0x0080, c.y, c.dir);
        g_ram[tmp_0f] = 0x80;
        ASSERT_TRUE(rig.call_addr(kSlot, 0xB4C4));
        EXPECT_EQ(g_ram[tmp_0f], c.landed) << "the carry of the fall step rotated in";
        EXPECT_EQ(at(obj_x), c.x_after);
        EXPECT_EQ(at(obj_sprite_flags) & 0x40, c.dir == 1 ? 0x40 : 0x00);
        EXPECT_EQ(at(obj_type), kType);
        EXPECT_EQ(g_cpu.X, kSlot);
    }
}

TEST(WallHoppingWalker, TheWallProbeBitsReachTheTail) {
    struct Case {
        uint16_t entry;  // the right-hand step at $B4EC, the left-hand one at $B4FB
        uint8_t x, dir;
        uint8_t x_after, solid;
    } cases[] = {{0xB4EC, 0xC7, 1, 0xC8, 0x10}, {0xB4EC, 0x80, 1, 0x81, 0x00}, {0xB4FB, 0x80, 2, 0x7F, 0x00}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << int(c.x));
        WalkerRig rig(c.x, 0x80, c.dir);
        ASSERT_TRUE(rig.call_addr(kSlot, c.entry));
        EXPECT_EQ(at(obj_x), c.x_after);
        EXPECT_EQ(g_ram[tmp_10] & 0x10, c.solid);
    }
}

TEST(WallHoppingWalker, ThreeWallJumpsThenTheFourthContactTurns) {
    WalkerRig rig(0x00C4, 0x80, 1);
    std::vector<int> counts;
    for (int f = 0; f < 200 && at(obj_dir) == 1; ++f) {
        uint8_t count = at(obj_work_a);
        ASSERT_TRUE(rig.pass());
        if (at(obj_work_a) != count) counts.push_back(at(obj_work_a));
    }
    ASSERT_EQ(at(obj_dir), 2);
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 0}));
    EXPECT_EQ(at(obj_anim), 0x51);
    EXPECT_EQ(at(obj_y), 0x80);
    ASSERT_TRUE(rig.frames(3));
    EXPECT_EQ(at(obj_x), 0xC8 - 3) << "walks away";
    EXPECT_EQ(rig.misses(), 0u);
}

}  // namespace

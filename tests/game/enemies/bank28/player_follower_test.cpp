// The player follower: speed from the x distance (low byte only, at most 3), the move with
// wall probes, and slot 1 taking the player's facing.
#include <gtest/gtest.h>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/objects/probe_level.h"
#include "tests/support/behaviour_rig.h"
#include "tests/support/stage_data.h"

void func_8796_b14();
void func_87AC_b14();

namespace {

constexpr uint8_t kType = 0x46;
constexpr int kStage = 3;

// Column sets 8 / 9: one point 8 px right / left of the object.
CartridgeBuilder follower_cart(const probe_level::Level& level) {
    CartridgeBuilder cart = behaviour_rig::cart({{kType, 0x8796}});
    probe_level::Sets sets;
    sets.columns.assign(10, {0, 0x00, 0x00});
    sets.columns[8] = {0, 0x08, 0x00};
    sets.columns[9] = {0, 0xF8, 0x00};
    level.put(cart, kStage);
    sets.put(cart);
    put_stage_bank_table(cart, {});
    return cart;
}

struct FollowerRig : behaviour_rig::Rig {
    explicit FollowerRig(const probe_level::Level& level = {}) : Rig(follower_cart(level)) {
        g_ram[stage] = kStage;
    }
};

TEST(PlayerFollower, SpeedIsTheDistanceUpToThreeWholePixels) {
    struct Case {
        uint16_t player_x, x;
        uint8_t speed;
        uint16_t want_x;
        bool faces_right;
    };
    const Case cases[] = {
        {0x0180, 0x0180, 0, 0x0180, true},   // level: the right-hand move, nothing moves
        {0x0181, 0x0180, 1, 0x0181, true},
        {0x0182, 0x0180, 2, 0x0182, true},
        {0x0183, 0x0180, 3, 0x0183, true},
        {0x01C0, 0x0180, 3, 0x0183, true},
        {0x017F, 0x0180, 1, 0x017F, false},
        {0x0170, 0x0180, 3, 0x017D, false},
        {0x0281, 0x0180, 1, 0x0181, true},   // 257 px: low byte 1
        {0x0080, 0x0180, 0, 0x0180, false},  // 256 px left: low byte 0, leftward
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "player $" << c.player_x << " object $"
                                        << c.x);
        FollowerRig rig;
        rig.player(c.player_x, 0x80);
        rig.place(20, kType, c.x, 0x80);
        g_ram[obj_xspeed_sub + 20] = 0x99;
        g_ram[obj_sprite_flags + 20] = c.faces_right ? 0x80 : 0xC0;  // the other way
        ASSERT_TRUE(rig.call(20, func_8796_b14));
        EXPECT_EQ(g_cpu.X, 20);
        EXPECT_EQ(g_ram[obj_xspeed + 20], c.speed);
        EXPECT_EQ(g_ram[obj_xspeed_sub + 20], 0);
        EXPECT_EQ(g_ram[obj_x_screen + 20] << 8 | g_ram[obj_x + 20], c.want_x);
        EXPECT_EQ((g_ram[obj_sprite_flags + 20] & 0x40) != 0, c.faces_right);
    }
}

TEST(PlayerFollower, EntryWithDistanceAndCarryMovesThatWay) {
    FollowerRig rig;
    rig.player(0x0100, 0x80);
    rig.place(20, kType, 0x0180, 0x80);
    // Distance 7 with the carry set: rightward although the player is to the left.
    ASSERT_TRUE(jsr(0x8074, [] {
        g_cpu.A = 7;
        g_cpu.C = 1;
        g_cpu.X = 20;
        func_87AC_b14();
    }));
    EXPECT_EQ(g_ram[obj_xspeed + 20], 3);
    EXPECT_EQ(g_ram[obj_x + 20], 0x83);
}

TEST(PlayerFollower, StopsAtAWall) {
    probe_level::Level level;
    level.at(0, 0x50, 0x80, 0x10);  // solid x $50-$5F
    FollowerRig rig(level);
    rig.player(0x0090, 0x80);
    rig.place(20, kType, 0x0040, 0x80);
    ASSERT_TRUE(rig.frames(8));
    // Held with its probe point at the wall's edge, frame after frame.
    const uint8_t held = g_ram[obj_x + 20];
    EXPECT_GT(held, 0x44);
    EXPECT_LE(held + 8, 0x50);
    ASSERT_TRUE(rig.frames(4));
    EXPECT_EQ(g_ram[obj_x + 20], held);
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(PlayerFollower, SlotOneTakesThePlayersFacing) {
    struct Case {
        int slot;
        uint8_t player_flags, slot1_flags, want_slot1;
    };
    const Case cases[] = {
        {20, 0xC0, 0x85, 0xC5},
        {20, 0x80, 0xC5, 0x85},
        // The follower in slot 1 moves right (facing right), then takes the player's.
        {1, 0x80, 0x85, 0x85},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        FollowerRig rig;
        rig.player(0x0180, 0x80);
        g_ram[obj_sprite_flags] = c.player_flags;
        rig.place(c.slot, kType, 0x0170, 0x80);
        g_ram[obj_sprite_flags + 1] = c.slot1_flags;
        ASSERT_TRUE(rig.call(c.slot, func_8796_b14));
        EXPECT_EQ(g_ram[obj_sprite_flags + 1], c.want_slot1);
    }
}

}  // namespace

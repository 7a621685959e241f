// Wrap-around vertical mover of bank 29: the direction chosen once by the starting line, a
// 1 px/frame move around the visible screen, and the side push it gives a close player
// through the platform carry, reversed every 16 frames of closeness.
#include <gtest/gtest.h>

#include <vector>

#include "game/ram.h"
#include "runtime/dispatch.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 27;
constexpr uint8_t kType = 0x4E;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

struct MoverRig : Rig {
    MoverRig(uint8_t y, uint16_t player_x = 0x0180) : Rig(behaviour_rig::cart({{kType, 0xB23E}})) {
        player(player_x, 0x80);
        place(kSlot, kType, 0x0100, y);
    }
    // Running upward at line y with the push count and direction given.
    void running_up(uint8_t y, uint8_t count, uint8_t dir) {
        set(obj_flags, 0x81);
        set(obj_y, y);
        set(obj_yspeed, 1);
        set(obj_yspeed_sub, 0);
        set(obj_work_a, count);
        set(obj_dir, dir);
    }
    // One pass with the player dx, dy away from the mover as the pass finds it.
    bool pass_with_player_at(int dx, int dy) {
        uint16_t x = static_cast<uint16_t>((at(obj_x) | at(obj_x_screen) << 8) + dx);
        player(x, static_cast<uint8_t>(at(obj_y) + dy));
        g_ram[platform_dir] = 0;
        return pass();
    }
};

TEST(WrapAroundMover, StartChoosesTheDirectionByTheLine) {
    struct Case {
        uint8_t y, down;
    } cases[] = {{0x87, 1}, {0x88, 0}, {0x10, 1}, {0xE0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.y));
        MoverRig rig(c.y);
        set(obj_dir, 2);
        set(obj_work_a, 3);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_flags), 0x81);
        EXPECT_EQ(at(obj_work_b), c.down);
        EXPECT_EQ(at(obj_yspeed), 1);
        EXPECT_EQ(at(obj_yspeed_sub), 0);
        EXPECT_EQ(at(obj_work_a), 0x10);
        EXPECT_EQ(at(obj_dir), 1);
        EXPECT_EQ(at(obj_y), c.y) << "no move on the start frame";
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(WrapAroundMover, UpwardMoverWrapsFromTheTopToTheBottom) {
    MoverRig rig(0x03);
    rig.running_up(0x03, 0x10, 1);
    ASSERT_TRUE(rig.frames(3));
    EXPECT_EQ(at(obj_y), 0x00);
    EXPECT_EQ(at(obj_y_screen), 0);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_y), 0xEF);
    EXPECT_EQ(at(obj_y_screen), 0);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_y), 0xEE);
    EXPECT_EQ(g_ram[platform_dir], 0) << "no push with the player far away";
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(WrapAroundMover, PushNeedsThePlayerWithin21AcrossAnd20UpOrDown) {
    struct Case {
        int dx, dy;  // as the routine measures them, after no move yet this frame
        bool push;
    } cases[] = {
        {21, 0, true}, {-21, 0, true}, {22, 0, false}, {-22, 0, false},
        {0, 20, true}, {0, -20, true}, {0, 21, false}, {0, -21, false},
        {21, 20, true}, {22, 20, false}, {21, -21, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dx " << c.dx << " dy " << c.dy);
        MoverRig rig(0x80);
        rig.running_up(0x80, 0x10, 1);
        g_ram[platform_speed] = 0x77;
        g_ram[platform_speed + 1] = 0x77;
        ASSERT_TRUE(rig.pass_with_player_at(c.dx, c.dy));
        EXPECT_EQ(g_ram[platform_dir], c.push ? 1 : 0);
        EXPECT_EQ(g_ram[platform_speed], c.push ? 0x00 : 0x77);
        EXPECT_EQ(g_ram[platform_speed + 1], c.push ? 0x01 : 0x77);
        EXPECT_EQ(at(obj_work_a), c.push ? 0x0F : 0x10);
        EXPECT_EQ(at(obj_y), 0x7F) << "the move runs either way";
        EXPECT_EQ(g_ram[obj_y], static_cast<uint8_t>(0x80 + c.dy)) << "the player is not carried";
    }
}

TEST(WrapAroundMover, PushReversesEvery16CloseFramesAcrossApproaches) {
    MoverRig rig(0x80);
    rig.running_up(0x80, 0x10, 1);
    std::vector<uint8_t> pushes;
    // 10 close frames, 5 far ones, then 30 close ones
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(rig.pass_with_player_at(4, 0));
        pushes.push_back(g_ram[platform_dir]);
    }
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(rig.pass_with_player_at(60, 0));
        ASSERT_EQ(g_ram[platform_dir], 0);
    }
    EXPECT_EQ(at(obj_work_a), 6);
    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(rig.pass_with_player_at(-4, 0));
        pushes.push_back(g_ram[platform_dir]);
    }
    // 16 close frames push right (the 16th reverses), the next 16 left, then right again
    for (size_t i = 0; i < pushes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pushes[i], (i / 16) % 2 == 0 ? 1 : 2);
    }
    EXPECT_EQ(at(obj_dir), 1);
    EXPECT_EQ(at(obj_work_a), 8);
}

TEST(WrapAroundMover, DownwardMoverTakesThePressingStep) {
    MoverRig rig(0x40);
    ASSERT_TRUE(rig.pass());
    ASSERT_EQ(at(obj_work_b), 1);
    ASSERT_TRUE(rig.frames(3));
    EXPECT_EQ(at(obj_y), 0x43);
    // the bottom: past line $EF it comes back at the top of screen 0
    set(obj_y, 0xEF);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_y_screen), 0);
    EXPECT_LT(at(obj_y), 0x10);
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(WrapAroundMover, DownwardMoverPushesAlike) {
    MoverRig rig(0x40);
    ASSERT_TRUE(rig.pass());
    ASSERT_TRUE(rig.pass_with_player_at(-10, -1));
    EXPECT_EQ(g_ram[platform_dir], 1);
    EXPECT_EQ(at(obj_work_a), 0x0F);
}

}  // namespace

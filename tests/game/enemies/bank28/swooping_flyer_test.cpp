// Swooping flyer of bank 28: the wait for the player, the sinking, swooping and dropping
// phases with their pauses, and the flight off along its heading.
#include <gtest/gtest.h>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

void func_96C5_b14();

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 24;
constexpr uint8_t kType = 0x47;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;
uint16_t speed_y() { return static_cast<uint16_t>(at(obj_yspeed) << 8 | at(obj_yspeed_sub)); }

struct FlyerRig : Rig {
    FlyerRig(uint16_t player_x, uint8_t player_y, uint16_t x, uint8_t y)
        : Rig(behaviour_rig::cart({{kType, 0x96C5}})) {
        player(player_x, player_y);
        place(kSlot, kType, x, y);
        set(obj_sprite_flags, 0x84);  // on screen, hidden until it wakes
        set(obj_xspeed, 2);
    }
    bool step() { return call(kSlot, func_96C5_b14); }
};

TEST(SwoopingFlyer, WakesAtEightyPixelsHorizontallyWhateverTheHeight) {
    struct Case {
        uint16_t x;
        uint8_t y;
        bool wakes;
    } cases[] = {{0x0100 - 0x51, 0x20, false}, {0x0100 - 0x50, 0x20, true},
                 {0x0100 + 0x50, 0xC0, true}, {0x0100 + 0x51, 0x80, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        FlyerRig rig(0x0100, 0x80, c.x, c.y);
        ASSERT_TRUE(rig.frames(c.wakes ? 1 : 3));
        EXPECT_EQ(at(obj_x) | at(obj_x_screen) << 8, c.x) << "phase 0 never moves";
        EXPECT_EQ(at(obj_y), c.y);
        if (c.wakes) {
            EXPECT_EQ(at(obj_flags), 0x81);
            EXPECT_EQ(at(obj_sprite_flags) & 0x04, 0) << "shown";
            uint8_t toward = c.x < 0x0100 ? 1 : 2;
            EXPECT_EQ(at(obj_dir), toward);
            EXPECT_EQ(at(obj_sprite_flags) & 0x40, toward == 1 ? 0x40 : 0);
        } else {
            EXPECT_EQ(at(obj_flags), 0x80);
            EXPECT_EQ(at(obj_sprite_flags), 0x84);
        }
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(SwoopingFlyer, SinksUntilSeventySevenPixelsAboveThePlayerThenPauses) {
    FlyerRig rig(0x0100, 0xC0, 0x00E0, 0x20);
    ASSERT_TRUE(rig.step());  // wakes
    ASSERT_EQ(at(obj_flags), 0x81);
    int frames = 0;
    while (at(obj_flags) == 0x81 && frames < 100) {
        uint8_t y = at(obj_y);
        ASSERT_TRUE(rig.step());
        ++frames;
        if (at(obj_flags) == 0x81) {
            EXPECT_GE(at(obj_y), y) << "falls by its speed and gravity";
        }
    }
    ASSERT_EQ(at(obj_flags), 0x82);
    EXPECT_LT(0xC0 - at(obj_y), 0x4D);
    EXPECT_EQ(at(obj_work_a), 20);
    EXPECT_EQ(speed_y(), 0xFFAB);
    EXPECT_EQ(at(obj_dir), 1);
}

TEST(SwoopingFlyer, AnEvenPhasePauseRisesAndAnOddOneStaysStill) {
    FlyerRig rig(0x0100, 0xC0, 0x00E0, 0x60);
    set(obj_flags, 0x82);
    set(obj_work_a, 20);
    set(obj_yspeed, 0xFF);
    set(obj_yspeed_sub, 0xAB);
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(rig.step());
    EXPECT_EQ(speed_y(), 0x00EB) << "$10 more upward speed on each of the 20 frames";
    EXPECT_EQ(at(obj_work_a), 0);
    EXPECT_EQ(at(obj_flags), 0x82);
    EXPECT_LT(at(obj_y), 0x60) << "the object sank a little, then rose above its start";

    // An odd phase pauses without moving; an even one with a y speed of 2 or more too.
    for (uint8_t phase : {0x83, 0x84}) {
        set(obj_flags, phase);
        set(obj_work_a, 5);
        set(obj_y, 0x60);
        set(obj_y_sub, 0);
        set(obj_yspeed, phase == 0x83 ? 0xFF : 0x02);
        set(obj_yspeed_sub, 0x00);
        for (int i = 0; i < 5; ++i) ASSERT_TRUE(rig.step());
        EXPECT_EQ(at(obj_y), 0x60);
        EXPECT_EQ(at(obj_y_sub), 0);
        EXPECT_EQ(at(obj_work_a), 0);
    }
}

TEST(SwoopingFlyer, SwoopsUntilFortyOnePixelsPastAPlayerLevelCountingAsRight) {
    // Heading left with the player level: the swoop goes on until 41 px to its left.
    FlyerRig rig(0x0100, 0x80, 0x0100, 0x80);
    set(obj_flags, 0x82);
    set(obj_dir, 2);
    int frames = 0;
    while (at(obj_flags) == 0x82 && frames < 60) {
        ASSERT_TRUE(rig.step());
        ++frames;
    }
    ASSERT_EQ(at(obj_flags), 0x83);
    EXPECT_EQ(frames, 22) << "21 steps of 2 px to 42 px past, then the phase change";
    EXPECT_EQ(at(obj_x), (0x100 - 42) & 0xFF);
    EXPECT_EQ(at(obj_y), 0x80) << "the horizontal flight ignores the y speed";
    EXPECT_EQ(at(obj_dir), 1) << "turned back toward the player";

    // Heading right with the player level: the player is not behind it.
    FlyerRig right(0x0100, 0x80, 0x0100, 0x80);
    set(obj_flags, 0x82);
    set(obj_dir, 1);
    ASSERT_TRUE(right.step());
    EXPECT_EQ(at(obj_x), 0x02);
    EXPECT_EQ(at(obj_flags), 0x82);
}

TEST(SwoopingFlyer, DropsToThePlayersHeightThenFliesOffForGood) {
    FlyerRig rig(0x0100, 0x90, 0x00C0, 0x40);
    set(obj_flags, 0x83);
    set(obj_dir, 1);
    int frames = 0;
    while (at(obj_flags) == 0x83 && frames < 100) {
        ASSERT_TRUE(rig.step());
        ++frames;
    }
    ASSERT_EQ(at(obj_flags), 0x84);
    EXPECT_LT(0x90 - at(obj_y), 9);
    set(obj_work_a, 0);
    uint8_t y = at(obj_y);
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(rig.step());
    EXPECT_EQ(at(obj_flags), 0x84) << "no phase after 4";
    EXPECT_EQ(at(obj_x) | at(obj_x_screen) << 8, 0x00C0 + 80);
    EXPECT_EQ(at(obj_y), y);

    // A player above the flyer ends the drop at once, whatever the distance.
    FlyerRig above(0x0100, 0x10, 0x00C0, 0xA0);
    set(obj_flags, 0x83);
    ASSERT_TRUE(above.step());
    EXPECT_EQ(at(obj_flags), 0x84);
    EXPECT_EQ(at(obj_y), 0xA0);
}

}  // namespace

// The wall crawler of bank 5 on a floor with a wall standing on it: the drop and the landing
// frame's first walk toward the player, the walk into the wall, the climb, over the top and
// down the far side back to the floor; the sideways feel in open air; a ceiling met while
// climbing ends it as type 0.
#include <gtest/gtest.h>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/enemies/crawler_terrain.h"
#include "tests/game/objects/probe_level.h"
#include "tests/support/behaviour_rig.h"
#include "tests/support/stage_data.h"

void func_A87D_b2();
void func_A908_b2();

namespace {

constexpr int kSlot = 21;
constexpr uint8_t kType = 0xBC;
constexpr int kStage = 3;
constexpr uint8_t kFloorTop = 0xA0;  // floor row y $A0-$AF across the screen
constexpr uint8_t kWallLeft = 0xC0;  // wall x $C0-$CF standing on it from y $60
constexpr uint8_t kWallTop = 0x60;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

CartridgeBuilder crawler_cart(const probe_level::Level& level) {
    return crawler_terrain::cart(level, kStage, kType, 0xA87D);
}

probe_level::Level floor_and_wall() {
    probe_level::Level l;
    for (int x = 0; x < 0x100; x += 0x10) l.at(0, x, kFloorTop, 0x10);
    for (int y = kWallTop; y < kFloorTop; y += 0x10) l.at(0, kWallLeft, y, 0x10);
    return l;
}

struct CrawlerRig : behaviour_rig::Rig {
    CrawlerRig(const probe_level::Level& level, uint8_t x, uint8_t y) : Rig(crawler_cart(level)) {
        g_ram[stage] = kStage;
        m.map_prg(28, 5);
        g_ram[prg_r7] = 5;
        player(0x0010, 0x40);
        place(kSlot, kType, x, y);
        set(obj_anim, 0x52);
    }
    // Crawling already (state 1) at 2.0 px per frame.
    void crawling(uint8_t dir) {
        set(obj_flags, 0x81);
        set(obj_dir, dir);
        set(obj_xspeed, 2);
        set(obj_yspeed, 2);
        set(obj_yspeed_sub, 0);
    }
};

TEST(B05WallCrawler, FallsUntilItLands) {
    CrawlerRig rig(floor_and_wall(), 0x80, 0x40);
    ASSERT_TRUE(rig.frames(4));
    EXPECT_EQ(at(obj_flags), 0x80);
    EXPECT_GT(at(obj_y), 0x40);
    EXPECT_EQ(at(obj_x), 0x80);
    EXPECT_EQ(at(obj_anim), 0x52);
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(B05WallCrawler, LandingFrameAlreadyWalksTowardThePlayer) {
    CrawlerRig rig(floor_and_wall(), 0x80, kFloorTop - 8);
    set(obj_sprite_flags, 0xC0);
    ASSERT_TRUE(rig.call(kSlot, func_A87D_b2));
    EXPECT_EQ(g_cpu.X, kSlot);
    EXPECT_EQ(at(obj_flags), 0x81);
    EXPECT_EQ(at(obj_xspeed), 2);
    EXPECT_EQ(at(obj_xspeed_sub), 0);
    EXPECT_EQ(at(obj_yspeed), 2);
    EXPECT_EQ(at(obj_yspeed_sub), 0);
    EXPECT_EQ(at(obj_dir), 0x06);  // toward the player (left), and down
    EXPECT_EQ(at(obj_x), 0x7E);
    EXPECT_EQ(at(obj_y), kFloorTop - 8);
    EXPECT_EQ(at(obj_anim), 0x52);
    EXPECT_EQ(at(obj_sprite_flags) & 0x40, 0);
}

TEST(B05WallCrawler, WalksIntoTheWallClimbsItAndGoesDownTheFarSide) {
    CrawlerRig rig(floor_and_wall(), 0xA0, kFloorTop - 8);
    rig.crawling(0x05);
    int f = 0;
    auto run_until = [&](auto done, int limit) {
        for (int i = 0; i < limit && !done(); ++i, ++f) ASSERT_TRUE(rig.pass()) << "frame " << f;
    };
    // Along the floor into the wall: the walk's block turns it up.
    run_until([&] { return (at(obj_dir) & 0x08) != 0; }, 20);
    ASSERT_EQ(at(obj_dir), 0x09) << "frame " << f;
    EXPECT_EQ(at(obj_y), kFloorTop - 8);
    EXPECT_EQ(at(obj_x), kWallLeft - 8);  // pushed back to touch the wall
    // Climbing: up 2 px a frame; the sideways feel finds the wall and is pushed back.
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_y), kFloorTop - 10);
    EXPECT_EQ(at(obj_x), kWallLeft - 8);
    EXPECT_EQ(at(obj_dir), 0x09);
    EXPECT_EQ(at(obj_anim), 0x54);  // the walk's $52 is put back
    // Past the top the feel finds no wall: heading down again, then standing on the top.
    run_until([&] { return (at(obj_dir) & 0x0C) == 0x04; }, 40);
    ASSERT_EQ(at(obj_dir), 0x05) << "frame " << f;
    EXPECT_LT(at(obj_y) + 6, kWallTop);
    EXPECT_GT(at(obj_x), kWallLeft - 8);
    ASSERT_TRUE(rig.frames(2));
    EXPECT_EQ(at(obj_y), kWallTop - 8);
    EXPECT_EQ(at(obj_dir), 0x05);
    // Over the far edge: down the wall's right side, feeling behind (left) for it.
    run_until([&] { return at(obj_y) > kWallTop - 8; }, 40);
    EXPECT_EQ(at(obj_x), kWallLeft + 0x18);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_x), kWallLeft + 0x18);
    EXPECT_EQ(at(obj_dir), 0x05);
    EXPECT_EQ(at(obj_anim), 0x53);
    // Back on the floor it walks on to the right.
    run_until([&] { return at(obj_y) == kFloorTop - 8; }, 40);
    const uint8_t landed_x = at(obj_x);
    ASSERT_TRUE(rig.frames(2));
    EXPECT_EQ(at(obj_y), kFloorTop - 8);
    EXPECT_EQ(at(obj_x), landed_x + 4);
    EXPECT_EQ(at(obj_dir), 0x05);
    EXPECT_EQ(at(obj_flags), 0x81);
    EXPECT_EQ(rig.misses(), 0u);
}

// In open air the sideways feel finds nothing and the vertical direction turns; it feels
// behind unless it steps up only (both bits count as up for the step, not for the feel).
TEST(B05WallCrawler, SidewaysFeelInOpenAir) {
    struct Case {
        uint8_t dir, new_dir, x, y, facing;
    } cases[] = {
        {0x05, 0x09, 0x7E, 0x82, 0x00},
        {0x09, 0x05, 0x82, 0x7E, 0x40},
        {0x0D, 0x01, 0x7E, 0x7E, 0x00},
        {0x0A, 0x06, 0x7E, 0x7E, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "obj_dir " << int(c.dir));
        CrawlerRig rig({}, 0x80, 0x80);
        rig.crawling(c.dir);
        set(obj_anim, 0x11);
        set(obj_anim_frame, 2);
        set(obj_sprite_flags, c.facing ? 0x80 : 0xC0);
        ASSERT_TRUE(rig.call(kSlot, func_A87D_b2));
        EXPECT_EQ(at(obj_dir), c.new_dir);
        EXPECT_EQ(at(obj_x), c.x);
        EXPECT_EQ(at(obj_y), c.y);
        EXPECT_EQ(at(obj_sprite_flags) & 0x40, c.facing) << "the feel's facing stays";
        EXPECT_EQ(at(obj_anim), (c.dir & 0x08) ? 0x54 : 0x53);
        EXPECT_EQ(at(obj_anim_frame), 2) << "the animation is not restarted";
    }
}

TEST(B05WallCrawler, ACeilingMetWhileClimbingEndsItAsTypeZero) {
    struct Case {
        const char* what;
        uint8_t dir;
        bool ceiling, ends;
    } cases[] = {
        {"climbing into a ceiling", 0x09, true, true},
        {"both vertical bits climb", 0x0D, true, true},
        {"climbing free", 0x09, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        probe_level::Level l;
        if (c.ceiling) l.at(0, 0x80, 0x60, 0x10);
        CrawlerRig rig(l, 0x80, 0x76);
        rig.crawling(c.dir);
        set(obj_anim_frame, 3);
        set(obj_anim_timer, 0x85);
        ASSERT_TRUE(rig.call(kSlot, func_A87D_b2));
        EXPECT_EQ(g_cpu.X, kSlot);
        EXPECT_EQ(at(obj_type), c.ends ? 0 : kType);
        EXPECT_EQ(at(obj_anim), c.ends ? 0x59 : 0x54);
        EXPECT_EQ(at(obj_anim_frame), c.ends ? 0 : 3);
        EXPECT_EQ(at(obj_anim_timer), c.ends ? 0x80 : 0x85);
        EXPECT_EQ(at(obj_flags), 0x81) << "the slot stays in use";
    }
}

TEST(B05WallCrawler, WalkStepReportsAWallAndTurnsVertically) {
    struct Case {
        uint8_t x, dir;
        uint8_t new_x, new_dir, carry;
    } cases[] = {
        {0xA0, 0x05, 0xA2, 0x05, 0},
        {0xB7, 0x05, 0xB8, 0x09, 1},
        {0xB7, 0x09, 0xB8, 0x05, 1},
        {0xB7, 0x06, 0xB5, 0x06, 0},
        {0xD9, 0x0A, 0xD8, 0x06, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << int(c.x) << " dir " << int(c.dir));
        CrawlerRig rig(floor_and_wall(), c.x, 0x80);
        rig.crawling(c.dir);
        set(obj_anim, 0x11);
        ASSERT_TRUE(rig.call(kSlot, func_A908_b2));
        EXPECT_EQ(g_cpu.C, c.carry);
        EXPECT_EQ(at(obj_x), c.new_x);
        EXPECT_EQ(at(obj_dir), c.new_dir);
        EXPECT_EQ(at(obj_anim), 0x52);
        EXPECT_EQ(g_cpu.X, kSlot);
    }
}

}  // namespace

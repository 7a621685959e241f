// The surface crawler on a floor with a wall standing on it: the fall with its sideways
// drift, the landing frame's first crawl step, the climb up the wall, over its top, down
// its far side and on along the floor; and the ends: a ceiling met while climbing, a
// vertical move off the screen.
#include <gtest/gtest.h>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/enemies/crawler_terrain.h"
#include "tests/game/objects/probe_level.h"
#include "tests/support/behaviour_rig.h"
#include "tests/support/stage_data.h"

void func_89C2_b14();
void func_8A80_b14();

namespace {

constexpr uint8_t kType = 0x4E;
constexpr int kStage = 3;
constexpr uint8_t kFloorTop = 0xA0;  // floor row y $A0-$AF across the screen
constexpr uint8_t kWallLeft = 0xC0;  // wall x $C0-$CF standing on it from y $60
constexpr uint8_t kWallTop = 0x60;

CartridgeBuilder crawler_cart(const probe_level::Level& level) {
    return crawler_terrain::cart(level, kStage, kType, 0x89C2);
}

probe_level::Level floor_and_wall() {
    probe_level::Level l;
    for (int x = 0; x < 0x100; x += 0x10) l.at(0, x, kFloorTop, 0x10);
    for (int y = kWallTop; y < kFloorTop; y += 0x10) l.at(0, kWallLeft, y, 0x10);
    return l;
}

struct CrawlerRig : behaviour_rig::Rig {
    CrawlerRig(const probe_level::Level& level, uint16_t x, uint8_t y) : Rig(crawler_cart(level)) {
        g_ram[stage] = kStage;
        player(0x0010, 0x40);
        place(22, kType, x, y);
        g_ram[obj_dir + 22] = 1;
        g_ram[obj_xspeed + 22] = 1;
        g_ram[obj_anim + 22] = 0x20;
    }
    uint8_t x() const { return g_ram[obj_x + 22]; }
    uint8_t y() const { return g_ram[obj_y + 22]; }
    uint8_t dir() const { return g_ram[obj_dir + 22]; }
};

TEST(SurfaceCrawler, FallsDriftingOnlyWhileTheCounterLasts) {
    for (uint8_t drift : {0, 2}) {
        SCOPED_TRACE(int(drift));
        CrawlerRig rig({}, 0x0040, 0x20);
        g_ram[obj_work_a + 22] = drift;
        ASSERT_TRUE(rig.frames(5));
        EXPECT_EQ(rig.x(), 0x40 + drift);
        EXPECT_GT(rig.y(), 0x20);
        EXPECT_EQ(g_ram[obj_work_a + 22], 0);
        EXPECT_EQ(g_ram[obj_flags + 22], 0x80);
        EXPECT_EQ(g_ram[obj_anim + 22], 0x20);
    }
}

TEST(SurfaceCrawler, LandingFrameAlreadyCrawls) {
    CrawlerRig rig(floor_and_wall(), 0x0080, kFloorTop - 8);
    g_ram[obj_xspeed_sub + 22] = 0x55;
    ASSERT_TRUE(rig.call(22, func_89C2_b14));
    EXPECT_EQ(g_cpu.X, 22);
    EXPECT_EQ(g_ram[obj_flags + 22], 0x81);
    EXPECT_EQ(g_ram[obj_xspeed + 22], 3);
    EXPECT_EQ(g_ram[obj_xspeed_sub + 22], 0);
    EXPECT_EQ(g_ram[obj_yspeed + 22], 3);
    EXPECT_EQ(g_ram[obj_yspeed_sub + 22], 0);
    EXPECT_EQ(rig.dir(), 0x05);
    EXPECT_EQ(rig.x(), 0x83);
    EXPECT_EQ(rig.y(), kFloorTop - 8);
    EXPECT_EQ(g_ram[obj_anim + 22], 0xA5);
}

TEST(SurfaceCrawler, ClimbsTheWallCrossesItsTopAndGoesDownTheFarSide) {
    CrawlerRig rig(floor_and_wall(), 0x00A0, kFloorTop - 8);
    int f = 0;
    auto run_until = [&](auto done, int limit) {
        for (int i = 0; i < limit && !done(); ++i, ++f) ASSERT_TRUE(rig.pass()) << "frame " << f;
    };
    // Along the floor into the wall: the direction turns up.
    run_until([&] { return (rig.dir() & 0x08) != 0; }, 20);
    ASSERT_EQ(rig.dir(), 0x09) << "frame " << f;
    EXPECT_EQ(rig.y(), kFloorTop - 8);
    EXPECT_LE(rig.x() + 8, kWallLeft);
    // Climbing: up 3 px a frame, the pressing probe pushed back: x stays.
    const uint8_t climb_x = rig.x();
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(rig.y(), kFloorTop - 8 - 3);
    EXPECT_EQ(rig.x(), climb_x);
    EXPECT_EQ(rig.dir(), 0x09);
    EXPECT_EQ(g_ram[obj_anim + 22], 0xA7);  // the probe's $A5 is put back
    // Past the top the probe finds no wall: heading down again, and then on the wall's top.
    run_until([&] { return (rig.dir() & 0x0C) == 0x04; }, 30);
    ASSERT_EQ(rig.dir(), 0x05) << "frame " << f;
    EXPECT_LT(rig.y(), kWallTop);
    EXPECT_GT(rig.x(), climb_x);
    ASSERT_TRUE(rig.frames(2));
    EXPECT_EQ(rig.y(), kWallTop - 8);
    EXPECT_EQ(rig.dir(), 0x05);
    // Over the far edge: down the wall's right side, feeling behind (left) for it.
    run_until([&] { return rig.y() > kWallTop; }, 30);
    const uint8_t down_x = rig.x();
    EXPECT_GE(rig.x() - 8, kWallLeft + 0x0F);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(rig.x(), down_x);
    EXPECT_EQ(rig.dir(), 0x05);
    EXPECT_EQ(g_ram[obj_anim + 22], 0xA6);
    // And back on the floor, crawling on to the right from the landing frame on.
    run_until([&] { return rig.y() == kFloorTop - 8; }, 30);
    ASSERT_TRUE(rig.frames(2));
    EXPECT_EQ(rig.y(), kFloorTop - 8);
    EXPECT_EQ(rig.x(), down_x + 9);
    EXPECT_EQ(g_ram[obj_flags + 22], 0x81);
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(SurfaceCrawler, EndsAtACeilingWhileClimbingOrOffTheScreen) {
    struct Case {
        const char* what;
        uint8_t dir, y;
        bool ceiling;
        bool freed;
    };
    const Case cases[] = {
        {"climbing into a ceiling", 0x09, 0x76, true, true},
        {"climbing free", 0x09, 0x76, false, false},
        {"both vertical bits move up", 0x0D, 0x76, true, true},
        {"down off the bottom", 0x05, 0xEE, false, true},
        {"up off the top", 0x09, 0x02, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        probe_level::Level l;
        if (c.ceiling) l.at(0, 0x80, 0x60, 0x10);
        CrawlerRig rig(l, 0x0080, c.y);
        g_ram[obj_flags + 22] = 0x81;
        g_ram[obj_dir + 22] = c.dir;
        g_ram[obj_xspeed + 22] = 3;
        g_ram[obj_yspeed + 22] = 3;
        g_ram[obj_yspeed_sub + 22] = 0;
        ASSERT_TRUE(rig.call(22, func_89C2_b14));
        EXPECT_EQ(g_cpu.X, 22);
        EXPECT_EQ(g_ram[obj_flags + 22], c.freed ? 0x00 : 0x81);
    }
}

TEST(SurfaceCrawler, BothVerticalBitsFeelBehindAsIfGoingDown) {
    // Heading up and right with nothing around: the probe goes left (x - 3 kept), no wall
    // there, so the vertical direction flips: $0D ^ $0C = $01.
    CrawlerRig rig({}, 0x0080, 0x80);
    g_ram[obj_flags + 22] = 0x81;
    g_ram[obj_dir + 22] = 0x0D;
    g_ram[obj_xspeed + 22] = 3;
    g_ram[obj_yspeed + 22] = 3;
    g_ram[obj_yspeed_sub + 22] = 0;
    g_ram[obj_sprite_flags + 22] = 0xC0;
    ASSERT_TRUE(rig.call(22, func_89C2_b14));
    EXPECT_EQ(rig.y(), 0x7D);
    EXPECT_EQ(rig.x(), 0x7D);
    EXPECT_EQ(rig.dir(), 0x01);
    EXPECT_EQ(g_ram[obj_sprite_flags + 22] & 0x40, 0);  // the probe's facing stays
    EXPECT_EQ(g_ram[obj_anim + 22], 0xA7);
}

TEST(SurfaceCrawler, MoveByDirectionFollowsBitZero) {
    for (uint8_t dir : {1, 2, 5, 0}) {
        CrawlerRig rig({}, 0x0080, 0x80);
        g_ram[obj_dir + 22] = dir;
        ASSERT_TRUE(rig.call(22, func_8A80_b14));
        EXPECT_EQ(rig.x(), (dir & 1) ? 0x81 : 0x7F) << int(dir);
        EXPECT_EQ(rig.y(), 0x80);
    }
}

}  // namespace

// Terrain-descending walker of bank 28: walks on landed frames, turns at walls, and at
// terrain $40 on its walking side sinks through it to the next solid floor; run through the
// object engine over a synthetic level (bank28/terrain.h).
#include <gtest/gtest.h>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/enemies/bank28/terrain.h"
#include "tests/support/behaviour_rig.h"

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 24;
constexpr uint8_t kType = 0x40;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

// Row $90 from x $00 to $FF of `floor` terrain, except the metatiles listed as ladder tops
// ($40); a solid row at $C0; a wall at x $C0-$CF on lines $70-$8F.
probe_level::Level level(std::initializer_list<int> ladder_tops, uint8_t floor = 0x10) {
    probe_level::Level l;
    for (int x = 0; x < 0x100; x += 16) {
        bool top = false;
        for (int t : ladder_tops) top = top || t == x;
        l.at(0, x, 0x90, top ? 0x40 : floor);
        l.at(0, x, 0xC0, 0x10);
    }
    l.at(0, 0xC0, 0x70, 0x10).at(0, 0xC0, 0x80, 0x10);
    return l;
}

struct WalkerRig : Rig {
    explicit WalkerRig(const probe_level::Level& l) : Rig(bank28_terrain::cart(l, {{kType, 0x90E2}})) {
        bank28_terrain::select();
        player(0x0010, 0x80);
    }
    void walker(uint8_t x, uint8_t y, uint8_t dir) {
        place(kSlot, kType, x, y);
        set(obj_flags, 0x81);
        set(obj_anim, 0x4E);
        set(obj_dir, dir);
        set(obj_xspeed, 1);
    }
};

TEST(TerrainDescendingWalker, SetUpFrameResetsTheFallSpeedAndWalks) {
    WalkerRig rig(level({}));
    rig.walker(0x60, 0x80, 1);
    set(obj_flags, 0x80);
    set(obj_yspeed, 0x05);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_flags), 0x81);
    EXPECT_EQ(at(obj_yspeed), 0xFF) << "landed: $F81B again";
    EXPECT_EQ(at(obj_yspeed_sub), 0xAB);
    EXPECT_EQ(at(obj_x), 0x61);
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(TerrainDescendingWalker, WalksOnTheGroundAndTurnsAtWalls) {
    WalkerRig rig(level({}));
    rig.walker(0xA0, 0x80, 1);
    ASSERT_TRUE(rig.frames(0x17));
    EXPECT_EQ(at(obj_x), 0xB7);
    EXPECT_EQ(at(obj_dir), 1);
    // x+8 meets the wall at $C0 when x reaches $B8
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_dir), 2) << "blocked: turned";
    EXPECT_EQ(at(obj_y), 0x80);
    ASSERT_TRUE(rig.frames(4));
    EXPECT_EQ(at(obj_x), 0xB4) << "walking left";
    EXPECT_EQ(at(obj_dir), 2);
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(TerrainDescendingWalker, InTheAirItOnlyFalls) {
    WalkerRig rig(level({}));
    rig.walker(0xB0, 0x40, 1);  // next to the wall, high above the floor
    ASSERT_TRUE(rig.frames(3));
    EXPECT_EQ(at(obj_x), 0xB0) << "no sideways move";
    EXPECT_EQ(at(obj_dir), 1) << "no turn";
    EXPECT_GT(at(obj_y), 0x40);
}

TEST(TerrainDescendingWalker, LadderTopOnTheWalkingSideStartsTheDescent) {
    struct Case {
        const char* what;
        uint8_t x, dir;
        bool descends;
        uint8_t want_x;
    };
    // ladder top metatile at x $60-$6F; heading right the second probe point is tested,
    // heading left the first (here: the point at x-8, and the one at x+8)
    const Case cases[] = {
        {"right, second point (x-8) on it", 0x70, 1, true, 0x70},
        {"left, first point (x+8) on it", 0x58, 2, true, 0x58},
        // the other point on it: max type $40 lets it walk (no landing needed), no descent
        {"right, only the first point on it", 0x58, 1, false, 0x59},
        {"left, only the second point on it", 0x70, 2, false, 0x6F},
    };
    for (const Case& c : cases) {
        WalkerRig rig(level({0x60}, 0x00));  // nothing solid at $90 but the ladder top
        rig.walker(c.x, 0x80, c.dir);
        ASSERT_TRUE(rig.pass()) << c.what;
        EXPECT_EQ(at(obj_anim), c.descends ? 0x4F : 0x4E) << c.what;
        EXPECT_EQ(at(obj_x), c.want_x) << c.what;
        if (c.descends) {
            EXPECT_EQ(at(obj_yspeed), 0x01) << c.what;
            EXPECT_EQ(at(obj_yspeed_sub), 0x80) << c.what;
        }
    }
}

TEST(TerrainDescendingWalker, SinksThroughToTheSolidFloorThenFacesThePlayer) {
    WalkerRig rig(level({0x50, 0x60}));  // both probe points over ladder tops
    rig.walker(0x58, 0x80, 1);
    ASSERT_TRUE(rig.pass());
    ASSERT_EQ(at(obj_anim), 0x4F);
    uint8_t y = at(obj_y);
    // 1.5 px a frame through the ladder top until the floor probe (y+16) meets row $C0
    ASSERT_TRUE(rig.frames(2));
    EXPECT_EQ(at(obj_y), static_cast<uint8_t>(y + 3));
    EXPECT_EQ(at(obj_x), 0x58) << "no sideways move while descending";
    int frames = 0;
    while (at(obj_anim) == 0x4F && frames < 60) {
        ASSERT_TRUE(rig.pass());
        ++frames;
    }
    ASSERT_EQ(at(obj_anim), 0x4E);
    EXPECT_EQ(at(obj_y), 0xB0) << "on the tile top";
    EXPECT_EQ(at(obj_flags), 0x80) << "back to the set-up state";
    EXPECT_EQ(at(obj_dir), 2) << "facing the player";
    EXPECT_EQ(at(obj_yspeed), 0xFF);
    EXPECT_EQ(at(obj_yspeed_sub), 0xAB);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_flags), 0x81);
    EXPECT_EQ(at(obj_x), 0x57) << "walks toward the player again";
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(TerrainDescendingWalker, AnyOtherAnimationDescends) {
    WalkerRig rig(level({}));
    rig.walker(0x40, 0x60, 1);
    set(obj_anim, 0x12);
    set(obj_yspeed, 0x02);
    set(obj_yspeed_sub, 0x00);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_y), 0x62) << "down by the speed as a magnitude";
    EXPECT_EQ(at(obj_x), 0x40);
    EXPECT_EQ(at(obj_anim), 0x12);
}

}  // namespace

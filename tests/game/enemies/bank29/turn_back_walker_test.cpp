// Proximity turn-back walker of bank 29: walks on every frame (in the air too), turns at
// walls, and paces across the player: within 16 px it passes on, at 48 px past it turns.
#include <gtest/gtest.h>

#include <vector>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/enemies/probe_set_terrain.h"
#include "tests/support/behaviour_rig.h"

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 24;
constexpr uint8_t kType = 0x47;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

// Floor row $90 under x $00-$FF of screen 0 (the walker stands at y $80); walls at x
// $20-$2F and $D0-$DF on lines $70-$8F. Row sets 8 floor / 9 ceiling; column sets $1A
// right / $1B left wall.
CartridgeBuilder walker_cart() {
    probe_level::Level l;
    for (int x = 0; x < 0x100; x += 16) l.at(0, x, 0x90, 0x10);
    for (int y = 0x70; y < 0x90; y += 16) l.at(0, 0x20, y, 0x10).at(0, 0xD0, y, 0x10);
    return probe_set_terrain::cart(l, {{9}, {0x1B}, {}}, {{kType, 0xB47C}});
}

struct WalkerRig : Rig {
    WalkerRig(uint16_t x, uint8_t dir, uint16_t player_x) : Rig(walker_cart()) {
        probe_set_terrain::select();
        player(player_x, 0x80);
        place(kSlot, kType, x, 0x80);
        set(obj_dir, dir);
        set(obj_xspeed, 1);
    }
};

TEST(TurnBackWalker, WalksAndTurnsAtWallsOnBothSides) {
    struct Case {
        uint16_t x;
        uint8_t dir;
    } cases[] = {{0x00C4, 1}, {0x003C, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.dir));
        WalkerRig rig(c.x, c.dir, 0x0080);  // the player 60 px or more away: no pass
        uint16_t x = c.x;
        int frames = 0;
        while (at(obj_dir) == c.dir && frames < 20) {
            ASSERT_TRUE(rig.pass());
            ++frames;
            if (at(obj_dir) == c.dir) {
                x = c.dir == 1 ? x + 1 : x - 1;
                EXPECT_EQ(at(obj_x), x & 0xFF);
            }
        }
        // stopped where the probe at x +-8 meets the wall ($D0 on the right, $2F on the left)
        ASSERT_EQ(at(obj_dir), c.dir ^ 3);
        EXPECT_EQ(at(obj_x), c.dir == 1 ? 0xC8 : 0x38);
        EXPECT_EQ(at(obj_y), 0x80);
        ASSERT_TRUE(rig.frames(3));
        EXPECT_EQ(at(obj_x), c.dir == 1 ? 0xC5 : 0x3B) << "walks back";
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(TurnBackWalker, WalksSidewaysWhileFalling) {
    WalkerRig rig(0x0060, 1, 0x00F0);
    set(obj_y, 0x30);
    set(obj_yspeed, 0);
    set(obj_yspeed_sub, 0);
    ASSERT_TRUE(rig.frames(4));
    EXPECT_EQ(at(obj_x), 0x64);
    EXPECT_GT(at(obj_y), 0x30);
    EXPECT_LT(at(obj_y), 0x80);
}

TEST(TurnBackWalker, PassesWithin16AndTurnsAt48) {
    struct Case {
        uint8_t state;
        int distance;  // player x minus walker x
        uint8_t flags, dir;
    } cases[] = {
        {0, 16 + 1, 0x80, 1},  // 16 after the walker's step: not yet
        {0, 15 + 1, 0x81, 1},
        {0, -15 + 1, 0x81, 1},
        {1, -47 + 1, 0x81, 1},
        {1, -48 + 1, 0x80, 2},
        {1, 48 + 1, 0x80, 2},   // 48 px ahead also turns (the player outran it)
        {1, 0x100 + 10 + 1, 0x81, 1},  // the low byte of the distance: 266 px counts as 10
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << int(c.state) << " distance " << c.distance);
        WalkerRig rig(0x0080, 1, static_cast<uint16_t>(0x0080 + c.distance));
        set(obj_flags, static_cast<uint8_t>(0x80 | c.state));
        set(obj_dir, 1);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_x), 0x81);
        EXPECT_EQ(at(obj_flags), c.flags);
        EXPECT_EQ(at(obj_dir), c.dir);
    }
}

TEST(TurnBackWalker, WallTurnAndDistanceTurnOnOneFrameCancel) {
    // walking right into the wall at $D0 with the player 48 px or more behind, in state 1
    WalkerRig rig(0x00C7, 1, 0x0090);
    set(obj_flags, 0x81);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_x), 0xC8) << "stopped at the wall";
    EXPECT_EQ(at(obj_dir), 1);
    EXPECT_EQ(at(obj_flags), 0x80);
}

TEST(TurnBackWalker, PacesAcrossAStandingPlayer) {
    WalkerRig rig(0x0040, 1, 0x0080);
    set(obj_xspeed, 2);
    std::vector<int> turns;
    for (int f = 0; f < 200; ++f) {
        uint8_t dir = at(obj_dir);
        ASSERT_TRUE(rig.pass());
        if (at(obj_dir) != dir) turns.push_back(at(obj_x));
    }
    // the turns alternate 48-49 px either side of the player at $80
    ASSERT_GE(turns.size(), 3u);
    for (size_t i = 0; i < turns.size(); ++i) {
        SCOPED_TRACE(i);
        if (i % 2 == 0)
            EXPECT_EQ(turns[i], 0x80 + 48);
        else
            EXPECT_EQ(turns[i], 0x80 - 48);
    }
}

}  // namespace

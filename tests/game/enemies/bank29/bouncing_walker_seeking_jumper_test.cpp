// Bouncing walker and player-seeking jumper of bank 29, through the object engine on a level
// with a floor at row $90 and walls: the walker hops on every landing and turns at walls;
// the jumper waits its count on the ground, leaps toward the player, never turns at a wall,
// and flies without collision while its launch count runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "game/ram.h"
#include "runtime/kit.h"
#include "runtime/shadow_stack.h"
#include "tests/game/enemies/probe_set_terrain.h"
#include "tests/support/behaviour_rig.h"

void func_BD76_b14();
void func_BD94_b14();
void func_BDAA_b14();
void func_BDAD_b14();

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 22;
constexpr uint8_t kBouncer = 0x45, kJumper = 0x46;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

// Floor under screen 0 at row $90 (objects stand at y $80); walls on lines $00-$8F at x
// $20-$2F and $D0-$DF. Row sets 9 and $13 are ceilings, column sets 9 and $1F left walls.
CartridgeBuilder level_cart() {
    probe_level::Level l;
    for (int x = 0; x < 0x100; x += 16) l.at(0, x, 0x90, 0x10);
    for (int y = 0; y < 0x90; y += 16) l.at(0, 0x20, y, 0x10).at(0, 0xD0, y, 0x10);
    return probe_set_terrain::cart(l, {{9, 0x13}, {9, 0x1F}, {}}, {{kBouncer, 0xBD65}, {kJumper, 0xBD95}});
}

struct LevelRig : Rig {
    LevelRig(uint8_t type, uint16_t x, uint16_t player_x) : Rig(level_cart()) {
        probe_set_terrain::select();
        player(player_x, 0x80);
        place(kSlot, type, x, 0x80);
    }
};

bool standing() { return at(obj_y) == 0x80; }

TEST(BouncingWalker, HopsAgainOnEveryLandingWhileWalkingAtItsSpeed) {
    LevelRig rig(kBouncer, 0x0060, 0x0010);
    set(obj_dir, 1);
    set(obj_xspeed, 1);
    std::vector<int> landings;
    uint8_t top = 0xFF;
    for (int f = 1; f <= 60; ++f) {
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_x), 0x60 + f) << "1 px right on every frame, aloft or not";
        top = std::min(top, at(obj_y));
        if (standing() && at(obj_yspeed) == 0x03) {
            EXPECT_EQ(at(obj_yspeed_sub), 0x44);
            landings.push_back(f);
        } else {
            EXPECT_LT(at(obj_y), 0x80) << "frame " << f << ": aloft between landings";
        }
    }
    ASSERT_GE(landings.size(), 3u);
    EXPECT_EQ(landings[0], 1) << "standing at rest counts as a landing";
    for (size_t i = 2; i < landings.size(); ++i)
        EXPECT_EQ(landings[i] - landings[i - 1], landings[1] - landings[0]) << "every hop alike";
    EXPECT_LE(top, 0x80 - 14) << "a hop of 3.27 px/frame against gravity $55 rises 15-16 lines";
    EXPECT_EQ(rig.misses(), 0u);
}

// A wall turns the walker in the frame it blocks it: obj_dir EOR 3, other bits kept; the
// facing bit follows with the next move. A free way changes nothing.
TEST(BouncingWalker, AWallReversesItsDirectionKeepingTheOtherBits) {
    struct Case {
        uint8_t dir;
        uint16_t x;
        uint8_t turned;  // 0: no wall in reach
    };
    const Case cases[] = {
        {0x01, 0x00B8, 0x02}, {0x05, 0x00B8, 0x06}, {0x02, 0x0048, 0x01},
        {0x0E, 0x0048, 0x0D}, {0x05, 0x0080, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dir " << int(c.dir) << " from x " << c.x);
        LevelRig rig(kBouncer, c.x, 0x0010);
        set(obj_dir, c.dir);
        set(obj_xspeed, 2);
        const bool right = c.dir & 1;
        int f = 0;
        while (at(obj_dir) == c.dir && f < 12) {
            ASSERT_TRUE(rig.pass());
            ++f;
            EXPECT_EQ((at(obj_sprite_flags) & 0x40) != 0, right) << "faces its way up to the turn";
            if (right) {
                EXPECT_LE(at(obj_x), 0xD0 - 8);
            } else {
                EXPECT_GE(at(obj_x), 0x30 + 8);
            }
        }
        if (c.turned == 0) {
            EXPECT_EQ(at(obj_dir), c.dir);
            EXPECT_EQ(at(obj_x), c.x + 2 * f);
            continue;
        }
        ASSERT_EQ(at(obj_dir), c.turned);
        const uint8_t x_at_turn = at(obj_x);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ((at(obj_sprite_flags) & 0x40) != 0, !right) << "faces the new way from the next move";
        EXPECT_EQ(at(obj_x), right ? x_at_turn - 2 : x_at_turn + 2);
        EXPECT_EQ(at(obj_dir), c.turned);
    }
}

// $BD76 alone: only the sideways move (no gravity step); $BD94: the closing RTS, which takes
// its name off the shadow stack twice.
TEST(BouncingWalker, TheSidewaysEntryMovesOnlyAndTheClosingRtsPopsTwice) {
    LevelRig rig(kBouncer, 0x0080, 0x0010);
    set(obj_y, 0x50);
    set(obj_dir, 2);
    set(obj_xspeed, 3);
    ASSERT_TRUE(rig.call(kSlot, func_BD76_b14));
    EXPECT_EQ(at(obj_x), 0x7D);
    EXPECT_EQ(at(obj_y), 0x50);
    EXPECT_EQ(at(obj_yspeed), 0xFF);
    EXPECT_EQ(g_cpu.X, kSlot);

    trelk_stack_push("outer");
    trelk_stack_push("caller");
    const int depth = g_trelk_true_depth;
    ASSERT_TRUE(rig.call(kSlot, func_BD94_b14));
    EXPECT_EQ(g_trelk_true_depth, depth - 1);
    EXPECT_STREQ(g_last_trelk_func, "outer");
    EXPECT_EQ(at(obj_x), 0x7D);
}

struct JumperRig : LevelRig {
    explicit JumperRig(uint16_t player_x, uint16_t x = 0x0080) : LevelRig(kJumper, x, player_x) {}
    // One engine pass with a timer the renderer would have advanced.
    bool frame() {
        set(obj_anim_timer, 7);
        return pass();
    }
};

// On the ground obj_work_b counts down once per frame; the frame it reaches 0 is the jump
// (count $3C, $05:$A8 up, $00:$F1 sideways, toward the player) and makes its sideways move.
TEST(SeekingJumper, WaitsItsCountOnTheGroundThenJumpsTowardThePlayer) {
    struct Case {
        uint8_t count;
        int jump_frame;
    };
    const Case cases[] = {{1, 1}, {3, 3}, {0, 256}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "obj_work_b " << int(c.count));
        JumperRig rig(0x00C0);
        set(obj_work_b, c.count);
        set(obj_dir, 2);
        set(obj_xspeed, 0);
        for (int f = 1; f < c.jump_frame; ++f) {
            ASSERT_TRUE(rig.frame());
            ASSERT_EQ(at(obj_work_b), static_cast<uint8_t>(c.count - f));
            ASSERT_TRUE(standing());
            ASSERT_EQ(at(obj_x), 0x80);
            ASSERT_EQ(at(obj_x_sub), 0x00);
            ASSERT_EQ(at(obj_anim_frame), 0);
            ASSERT_EQ(at(obj_anim_timer), 0);
            ASSERT_EQ(at(obj_dir), 2);
        }
        ASSERT_TRUE(rig.frame());
        EXPECT_EQ(at(obj_work_b), 0x3C);
        EXPECT_EQ(at(obj_yspeed), 0x05);
        EXPECT_EQ(at(obj_yspeed_sub), 0xA8);
        EXPECT_EQ(at(obj_xspeed), 0x00);
        EXPECT_EQ(at(obj_xspeed_sub), 0xF1);
        EXPECT_EQ(at(obj_dir), 1);
        EXPECT_EQ(at(obj_x_sub), 0xF1) << "the jump frame's own sideways move";
        EXPECT_EQ(at(obj_x), 0x80);
        EXPECT_EQ(at(obj_anim_frame), 0);
        EXPECT_EQ(at(obj_anim_timer), 0);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

// A whole cycle: in the air frame 1 and the slow drift; the landing shows frame 0 and starts
// the next count, so the next jump comes on the 60th frame on the ground.
TEST(SeekingJumper, FliesWithFrameOneAndWaitsSixtyFramesAfterLanding) {
    JumperRig rig(0x0010);
    set(obj_work_b, 1);
    ASSERT_TRUE(rig.frame());
    ASSERT_EQ(at(obj_dir), 2);
    uint16_t x = static_cast<uint16_t>(at(obj_x) << 8 | at(obj_x_sub));
    EXPECT_EQ(x, 0x8000 - 0xF1);
    int air = 0;
    while (air < 80) {
        ASSERT_TRUE(rig.frame());
        if (at(obj_anim_frame) == 0) {
            EXPECT_EQ(at(obj_x) << 8 | at(obj_x_sub), x) << "the landing frame makes no move";
            break;
        }
        x = static_cast<uint16_t>(x - 0xF1);
        EXPECT_EQ(at(obj_x) << 8 | at(obj_x_sub), x);
        EXPECT_EQ(at(obj_anim_frame), 1);
        EXPECT_EQ(at(obj_anim_timer), 0);
        EXPECT_LT(at(obj_y), 0x80);
        ++air;
    }
    ASSERT_LT(air, 80);
    EXPECT_GT(air, 20);
    EXPECT_TRUE(standing());
    EXPECT_EQ(at(obj_work_b), 0x3B) << "the landing frame counts already";
    int ground = 1;
    while (at(obj_yspeed) != 0x05 && ground < 100) {
        ASSERT_TRUE(rig.frame());
        ++ground;
        if (at(obj_yspeed) != 0x05) {
            EXPECT_EQ(at(obj_x) << 8 | at(obj_x_sub), x) << "no drift while waiting";
        }
    }
    EXPECT_EQ(ground, 60);
    EXPECT_EQ(at(obj_work_b), 0x3C);
}

// Against a wall in the air the jumper is held at it and keeps its direction.
TEST(SeekingJumper, AWallStopsItInTheAirWithoutTurningIt) {
    JumperRig rig(0x00F0, 0x00B8);
    set(obj_work_b, 1);
    ASSERT_TRUE(rig.frame());
    ASSERT_EQ(at(obj_dir), 1);
    uint8_t xmax = 0;
    int air = 0;
    do {
        ASSERT_TRUE(rig.frame());
        ++air;
        EXPECT_EQ(at(obj_dir), 1);
        EXPECT_NE(at(obj_sprite_flags) & 0x40, 0);
        xmax = std::max(xmax, at(obj_x));
    } while (at(obj_anim_frame) == 1 && air < 80);
    ASSERT_LT(air, 80) << "it came down";
    EXPECT_EQ(xmax, 0xD0 - 8) << "held at the wall's edge";
    EXPECT_EQ(at(obj_dir), 1);
}

// While obj_work_a counts: one count off per frame, the step without collision (through the
// floor), the x move without collision (through the wall), the timer left to the renderer;
// the ground logic takes over from the frame after the count ends.
TEST(SeekingJumper, TheLaunchCountFliesWithoutCollisionThenTheGroundLogicTakesOver) {
    struct Case {
        uint8_t dir;
        uint16_t x;
        int dx;
    };
    const Case cases[] = {{0x01, 0x00C6, +4}, {0x02, 0x003A, -4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dir " << int(c.dir));
        JumperRig rig(0x0080, c.x);
        set(obj_dir, c.dir);
        set(obj_xspeed, 4);
        set(obj_y, 0x88);  // sunk into the floor, falling 2 px/frame
        set(obj_yspeed, 0xFE);
        set(obj_yspeed_sub, 0x00);
        set(obj_work_a, 1);
        set(obj_work_b, 9);
        set(obj_anim_frame, 3);
        ASSERT_TRUE(rig.frame());
        EXPECT_EQ(at(obj_work_a), 0);
        EXPECT_EQ(at(obj_x), c.x + c.dx);
        EXPECT_EQ(at(obj_y), 0x8A) << "on down into the floor";
        EXPECT_EQ(at(obj_yspeed), 0xFD) << "gravity taken";
        EXPECT_EQ(at(obj_yspeed_sub), 0xAB);
        EXPECT_EQ(at(obj_anim_timer), 7);
        EXPECT_EQ(at(obj_anim_frame), 3);
        EXPECT_EQ(at(obj_work_b), 9);
        ASSERT_TRUE(rig.frame());
        EXPECT_EQ(at(obj_anim_timer), 0);
        EXPECT_EQ(at(obj_work_b), 8) << "landed on the floor it was in";
        EXPECT_EQ(at(obj_y), 0x80);
        EXPECT_EQ(at(obj_anim_frame), 0);
        EXPECT_EQ(at(obj_x), c.x + c.dx) << "no drift while waiting";
    }
}

// $BDAA moves left without collision; $BDAD skips the launch phase.
TEST(SeekingJumper, TheInnerEntriesDoTheirOwnPartOnly) {
    JumperRig rig(0x0080, 0x003A);
    set(obj_xspeed, 4);
    set(obj_yspeed, 0x00);
    ASSERT_TRUE(rig.call(kSlot, func_BDAA_b14));
    EXPECT_EQ(at(obj_x), 0x36);
    EXPECT_EQ(at(obj_y), 0x80);
    EXPECT_EQ(g_cpu.X, kSlot);

    set(obj_yspeed, 0xFF);
    set(obj_work_a, 5);
    set(obj_work_b, 2);
    ASSERT_TRUE(rig.call(kSlot, func_BDAD_b14));
    EXPECT_EQ(at(obj_work_a), 5);
    EXPECT_EQ(at(obj_work_b), 1);
    EXPECT_EQ(at(obj_anim_frame), 0);
}

}  // namespace

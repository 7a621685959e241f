// The wall-bouncing climber of bank 18 ($B7FF, $B830, $B898, $B989): an entry value of $68
// or more drops a child ($B9EC) and marks obj_work_a $FF, a lower one sets it to $77; the
// object moves sideways against walls (probe sets $0C/$0D) and, with a vertical direction,
// down onto floors or up under ceilings (sets $0E/$0F); a blocked side move reverses it and
// starts the climb up when it had no vertical direction, a blocked vertical move reverses
// only the vertical bits; the animation pair follows the $FF mark.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/enemies/probe_set_terrain.h"
#include "tests/support/behaviour_rig.h"

namespace {

using behaviour_rig::Rig;

constexpr uint16_t kRoutine = 0xB7FF;
constexpr uint16_t kSprite = 0xB989;
constexpr int kSlot = 24;
constexpr uint8_t kType = 0xF0;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

// The child spawner replaced by a probe that notes the slot it ran for.
std::vector<int> g_children;
void child_probe() {
    g_children.push_back(g_cpu.X);
    rts();
}

// A closed room on screen 0: walls at x $40-$4F and $B0-$BF, a ceiling at y $40-$4F and a
// floor at y $B0-$BF. Column set $0C probes x+8 (right), $0D x-8 (left); row set $0E
// probes y+16 (floor), $0F y-16 (ceiling).
CartridgeBuilder room_cart() {
    probe_level::Level l;
    for (int p = 0x40; p < 0xC0; p += 0x10) {
        l.at(0, 0x40, p, 0x10).at(0, 0xB0, p, 0x10);
        l.at(0, p, 0x40, 0x10).at(0, p, 0xB0, 0x10);
    }
    return probe_set_terrain::cart(l, {{0x0F}, {0x0D}, {}}, {{kType, kRoutine}});
}

struct ClimberRig : Rig {
    ScopedRoutine child{0x99EC, 9, child_probe, "child_probe"};
    ClimberRig(uint8_t x, uint8_t y, uint8_t dir) : Rig(room_cart()) {
        probe_set_terrain::select();
        m.map_prg(28, 18);
        g_ram[prg_r7] = 18;
        g_children.clear();
        player(0x0020, 0x80);
        place(kSlot, kType, x, y);
        set(obj_dir, dir);
        set(obj_xspeed, 0x02);
        set(obj_yspeed, 0x02);
        set(obj_yspeed_sub, 0x00);
        set(obj_anim, 0x01);
    }
    // One entry at $B7FF with A = the entry value, as the engine would make it.
    bool enter(uint8_t a) {
        g_cpu.S = behaviour_rig::kStackTop;
        g_cpu.X = kSlot;
        g_cpu.A = a;
        g_ram[gravity] = 0x55;
        return jsr_addr(0x8074, kRoutine) && g_cpu.S == behaviour_rig::kStackTop;
    }
};

TEST(B18WallBouncingClimber, EachAxisBouncesOnItsOwnBlock) {
    struct Case {
        const char* what;
        uint8_t x, y, dir;
        uint8_t dir_after, x_after, y_after, anim;
    } cases[] = {
        {"right wall, no vertical: back and up", 0xA6, 0x80, 0x01, 0x0A, 0xA8, 0x80, 0x01},
        {"left wall, no vertical: back and up", 0x59, 0x80, 0x02, 0x09, 0x58, 0x80, 0x01},
        {"right wall while moving down: only back", 0xA6, 0x80, 0x05, 0x06, 0xA8, 0x80, 0x01},
        {"left wall while moving up: only back", 0x59, 0x80, 0x0A, 0x09, 0x58, 0x80, 0x01},
        {"floor: up again, still right", 0x80, 0x9E, 0x05, 0x09, 0x82, 0xA0, 0x5E},
        {"ceiling: down again, still left", 0x80, 0x61, 0x0A, 0x06, 0x7E, 0x60, 0x60},
        {"free diagonal", 0x80, 0x80, 0x06, 0x06, 0x7E, 0x82, 0x5E},
        {"free sideways", 0x80, 0x80, 0x01, 0x01, 0x82, 0x80, 0x01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClimberRig rig(c.x, c.y, c.dir);
        ASSERT_TRUE(rig.enter(0x00));
        EXPECT_EQ(at(obj_dir), c.dir_after);
        EXPECT_EQ(at(obj_x), c.x_after);
        EXPECT_EQ(at(obj_y), c.y_after);
        EXPECT_EQ(at(obj_anim), c.anim);
        EXPECT_EQ(at(obj_work_a), 0x77);
        EXPECT_TRUE(g_children.empty());
        EXPECT_EQ(g_cpu.X, kSlot);
    }
}

TEST(B18WallBouncingClimber, TheEntryValueDropsAChildFrom0x68On) {
    struct Case {
        uint8_t a;
        bool drop;
    } cases[] = {{0x00, false}, {0x67, false}, {0x68, true}, {0x76, true}, {0xFF, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "A = " << int(c.a));
        ClimberRig rig(0x80, 0x80, 0x01);
        set(obj_work_a, 0x10);
        ASSERT_TRUE(rig.enter(c.a));
        ASSERT_TRUE(rig.enter(c.a));
        EXPECT_EQ(g_children, c.drop ? (std::vector<int>{kSlot, kSlot}) : std::vector<int>{})
            << "one child per entry";
        EXPECT_EQ(at(obj_work_a), c.drop ? 0xFF : 0x77) << "set again on every entry";
        // Moving sideways only: the drop's sprite routine picked the unmarked-height picture.
        EXPECT_EQ(at(obj_anim), c.drop ? 0x64 : 0x01);
        EXPECT_EQ(at(obj_x), 0x84);
    }
}

TEST(B18WallBouncingClimber, TheDropMarkSelectsTheSecondAnimationPair) {
    struct Case {
        uint8_t dir, a, anim;
    } cases[] = {{0x05, 0x00, 0x5E}, {0x05, 0x68, 0x62}, {0x09, 0x00, 0x60}, {0x09, 0x68, 0x64}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "obj_dir " << int(c.dir) << ", A = " << int(c.a));
        ClimberRig rig(0x80, 0x80, c.dir);
        ASSERT_TRUE(rig.enter(c.a));
        EXPECT_EQ(at(obj_anim), c.anim);
        EXPECT_EQ(at(obj_dir), c.dir);
    }
}

TEST(B18WallBouncingClimber, ClimbingUpFacesTheSpriteAgainstTheMoveServices) {
    // The side move sets bit 6 for right and clears it for left; the upward path then
    // sets it for left and clears it for right.
    struct Case {
        uint8_t dir, flags;
    } cases[] = {{0x09, 0x80}, {0x0A, 0xC0}, {0x05, 0xC0}, {0x06, 0x80}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "obj_dir " << int(c.dir));
        ClimberRig rig(0x80, 0x80, c.dir);
        ASSERT_TRUE(rig.enter(0x00));
        EXPECT_EQ(at(obj_sprite_flags), c.flags);
    }
}

TEST(B18WallBouncingClimber, TheSpriteRoutinePicksTheAnimationByTheVerticalBits) {
    struct Case {
        uint8_t dir, flags_in, anim, flags_out;
    } cases[] = {{0x04, 0x80, 0x62, 0x80}, {0x0B, 0xC0, 0x62, 0xC0}, {0x01, 0xC0, 0x64, 0x80},
                 {0x02, 0x80, 0x64, 0xC0}, {0x00, 0x81, 0x64, 0xC1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "obj_dir " << int(c.dir));
        ClimberRig rig(0x80, 0x80, c.dir);
        set(obj_sprite_flags, c.flags_in);
        set(obj_anim_frame, 2);
        ASSERT_TRUE(rig.call_addr(kSlot, kSprite));
        EXPECT_EQ(at(obj_anim), c.anim);
        EXPECT_EQ(at(obj_sprite_flags), c.flags_out);
        EXPECT_EQ(at(obj_anim_frame), 2) << "the picture is switched, not restarted";
        EXPECT_EQ(at(obj_dir), c.dir);
    }
}

TEST(B18WallBouncingClimber, ThroughTheEngineItBouncesAroundTheRoom) {
    ClimberRig rig(0x80, 0x80, 0x01);
    int h_turns = 0, v_turns = 0;
    bool went_up = false, went_down = false;
    for (int frame = 0; frame < 300; ++frame) {
        const uint8_t before = at(obj_dir);
        ASSERT_TRUE(rig.pass()) << "frame " << frame;
        const uint8_t after = at(obj_dir);
        h_turns += (before ^ after) & 0x03 ? 1 : 0;
        v_turns += ((before & 0x0C) && ((before ^ after) & 0x0C)) ? 1 : 0;
        went_up |= (after & 0x08) != 0;
        went_down |= (after & 0x04) != 0;
        ASSERT_GE(at(obj_x), 0x50);
        ASSERT_LT(at(obj_x), 0xB0);
        ASSERT_GE(at(obj_y), 0x50);
        ASSERT_LT(at(obj_y), 0xB0);
        ASSERT_EQ(at(obj_y_screen), 0);
    }
    EXPECT_GE(h_turns, 3);
    EXPECT_GE(v_turns, 3);
    EXPECT_TRUE(went_up && went_down);
    // The engine enters with A = $76: a child on every frame, the $FF mark kept.
    EXPECT_EQ(g_children.size(), 300u);
    EXPECT_EQ(at(obj_work_a), 0xFF);
}

}  // namespace

// The player's per-frame update: speed and gravity reset, the platform carry (with the real
// movers on a synthetic level), the invulnerability count-down, weapon 2's held-B repeat and
// the jump through the state table to handlers that stand in for the state routines.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/player/player.h"
#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/objects/probe_level.h"

namespace {

using namespace probe_level;

constexpr int kFixedLow8k = 30;
constexpr uint16_t kStateTableLo = 0xCD9A;
constexpr uint16_t kStateTableHi = 0xCDB0;
constexpr uint16_t kHandlerBase = 0xC100;  // handler of state s at $C100 + 4s

// What the state handler found when the update jumped to it.
struct Seen {
    int calls = 0;
    uint16_t handler = 0;
    uint8_t x = 0xEE, y = 0xEE, s = 0;
};
Seen g_seen;
template <int State>
void handler_stand_in() {
    ++g_seen.calls;
    g_seen.handler = static_cast<uint16_t>(kHandlerBase + 4 * State);
    g_seen.x = g_cpu.X;
    g_seen.y = g_cpu.Y;
    g_seen.s = g_cpu.S;
    rts();
}

// Column probe sets: 0 right and 1 left at y-8 (the upright player); 2 right and 3 left at
// y+8 (the slide's low posture). Row sets are unused by the horizontal movers.
const Sets kCarrySets{{{0, 0x10, 0x00, 0}},
                      {{0, 0x08, 0xF8, 0}, {0, 0xF8, 0xF8, 0}, {0, 0x08, 0x08, 0}, {0, 0xF8, 0x08, 0}}};

CartridgeBuilder update_cart(const Level& level = Level{}) {
    CartridgeBuilder cart = cart_with(level, kCarrySets, 3);
    std::vector<uint8_t> lo(22), hi(22);
    for (int s = 0; s < 22; ++s) {
        uint16_t a = static_cast<uint16_t>(kHandlerBase + 4 * s);
        lo[static_cast<std::size_t>(s)] = static_cast<uint8_t>(a);
        hi[static_cast<std::size_t>(s)] = static_cast<uint8_t>(a >> 8);
    }
    cart.put(kFixedLow8k, kStateTableLo, lo);
    cart.put(kFixedLow8k, kStateTableHi, hi);
    return cart;
}

struct UpdateRig : Rig {
    explicit UpdateRig(const Level& level = Level{}) : Rig(update_cart(level)) {
        g_seen = Seen{};
        g_ram[stage] = 3;
        for (int s = 0; s < 32; ++s) g_ram[obj_flags + s] = 0;
        g_ram[obj_flags] = 0x80;
        g_ram[player_state] = 0;
        g_ram[platform_dir] = 0;
        g_ram[joy1_held] = 0;
        g_ram[joy1_pressed] = 0;
        g_ram[weapon] = 0;
        place(0, 0, 0x80, 0, 0x88);
    }
    // One frame's update from a JSR; true when it came back with S balanced.
    bool frame() {
        g_cpu.X = 0x55;
        g_cpu.Y = 0x66;
        return jsr(0xC8FF, func_CD34);
    }
    ScopedRoutine h0{kHandlerBase + 0, kFixedBank, handler_stand_in<0>, "handler_0"};
    ScopedRoutine h1{kHandlerBase + 4, kFixedBank, handler_stand_in<1>, "handler_1"};
    ScopedRoutine h2{kHandlerBase + 8, kFixedBank, handler_stand_in<2>, "handler_2"};
    ScopedRoutine h9{kHandlerBase + 36, kFixedBank, handler_stand_in<9>, "handler_9"};
    ScopedRoutine h21{kHandlerBase + 84, kFixedBank, handler_stand_in<21>, "handler_21"};
};

TEST(PlayerUpdate, JumpsToTheStateHandlerWithXZeroAndYTheState) {
    for (uint8_t state : {0, 1, 2, 9, 21}) {
        SCOPED_TRACE(state);
        UpdateRig rig;
        g_ram[player_state] = state;
        g_ram[gravity] = 0x55;
        g_ram[platform_slot] = 7;
        const uint8_t s0 = g_cpu.S;
        ASSERT_TRUE(rig.frame());
        EXPECT_EQ(g_seen.calls, 1);
        EXPECT_EQ(g_seen.handler, kHandlerBase + 4 * state);
        EXPECT_EQ(g_seen.x, 0x00);
        EXPECT_EQ(g_seen.y, state);
        // the handler runs as the update's own tail: its RTS is the return to the caller
        EXPECT_EQ(g_seen.s, static_cast<uint8_t>(s0 - 2));
        EXPECT_EQ(g_ram[gravity], 0x40);
        EXPECT_EQ(g_ram[platform_slot], 0x00);
        EXPECT_EQ(g_ram[tmp_00] | g_ram[tmp_01] << 8, kHandlerBase + 4 * state);
    }
}

TEST(PlayerUpdate, WalkingSpeedIsResetExceptForASlideAtSpeedTwo) {
    struct Case {
        uint8_t state, whole, sub;
        uint8_t want_whole, want_sub;
    };
    const Case cases[] = {
        {2, 2, 0x33, 2, 0x33},     // slide at whole speed 2: kept
        {2, 1, 0x33, 1, 0x4C},     // slide at another speed
        {2, 3, 0x33, 1, 0x4C},
        {0, 2, 0x33, 1, 0x4C},     // speed 2 in another state
        {1, 0x00, 0x00, 1, 0x4C},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << int(c.state) << " speed " << int(c.whole));
        UpdateRig rig;
        g_ram[player_state] = c.state;
        g_ram[obj_xspeed] = c.whole;
        g_ram[obj_xspeed_sub] = c.sub;
        ASSERT_TRUE(rig.frame());
        EXPECT_EQ(g_ram[obj_xspeed], c.want_whole);
        EXPECT_EQ(g_ram[obj_xspeed_sub], c.want_sub);
    }
}

TEST(PlayerUpdate, InvulnerabilityCountsDownAndEndsTheBlink) {
    struct Case {
        uint8_t timer, anim_timer;
        uint8_t want_timer, want_anim_timer;
    };
    const Case cases[] = {
        {1, 0x85, 0, 0x05},  // reaches 0 this frame: the blink bit goes with it
        {3, 0x85, 2, 0x85},  // still running: blinking
        {0, 0x85, 0, 0x85},  // not running: the blink bit is left alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.timer));
        UpdateRig rig;
        g_ram[invuln_timer] = c.timer;
        g_ram[obj_anim_timer] = c.anim_timer;
        ASSERT_TRUE(rig.frame());
        EXPECT_EQ(g_ram[invuln_timer], c.want_timer);
        EXPECT_EQ(g_ram[obj_anim_timer], c.want_anim_timer);
        EXPECT_EQ(g_seen.calls, 1);
    }
}

// Frames with B held (1) or up (0); returns the frames on which the update pressed B.
std::vector<int> injected_presses(uint8_t weapon_id, const std::vector<int>& held) {
    UpdateRig rig;
    g_ram[weapon] = weapon_id;
    g_ram[hold_repeat_timer] = 0x00;
    std::vector<int> frames;
    for (std::size_t f = 0; f < held.size(); ++f) {
        g_ram[joy1_held] = held[f] ? 0x40 : 0x00;
        g_ram[joy1_pressed] = 0x00;
        EXPECT_TRUE(rig.frame());
        if (g_ram[joy1_pressed] & 0x40) frames.push_back(static_cast<int>(f));
        EXPECT_EQ(g_ram[joy1_pressed] & ~0x40, 0);
    }
    return frames;
}

TEST(PlayerUpdate, HeldBRepeatsEveryEighthFrameForWeaponTwoOnly) {
    std::vector<int> held = {0};
    held.insert(held.end(), 18, 1);  // up at frame 0, held from frame 1 to 18
    EXPECT_EQ(injected_presses(2, held), (std::vector<int>{1, 9, 17}));
    EXPECT_TRUE(injected_presses(3, held).empty());
    EXPECT_TRUE(injected_presses(0, held).empty());
    // a one-frame release restarts the sequence from the next held frame
    std::vector<int> broken = {0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(injected_presses(2, broken), (std::vector<int>{1, 6, 14}));
}

TEST(PlayerUpdate, HoldRepeatTimerRunsOnlyWhileBIsHeld) {
    UpdateRig rig;
    g_ram[weapon] = 2;
    g_ram[hold_repeat_timer] = 0x40;
    g_ram[joy1_held] = 0x40;
    ASSERT_TRUE(rig.frame());
    EXPECT_EQ(g_ram[hold_repeat_timer], 0x60);
    EXPECT_EQ(g_ram[joy1_pressed], 0x00);
    g_ram[joy1_held] = 0x01;  // B up, Right held
    ASSERT_TRUE(rig.frame());
    EXPECT_EQ(g_ram[hold_repeat_timer], 0xE0);
}

TEST(PlayerUpdate, PlatformCarryMovesThePlayerAndKeepsSpeedAndFacing) {
    // Walls: right of the player at $50 and left at $3F, both only at the slide's height
    // (y + 8 falls in metatile row 9 while y - 8 is in row 8).
    Level level;
    level.at(0, 0x50, 0x90, 0x10).at(0, 0x30, 0x90, 0x10);
    struct Case {
        const char* what;
        uint8_t state, dir, speed_whole, speed_frac, facing, x, x_sub;
        uint8_t want_x, want_x_sub;
    };
    const Case cases[] = {
        {"half a pixel right, facing left", 0, 0x01, 0x00, 0x80, 0x00, 0x40, 0x80, 0x41, 0x00},
        {"right, facing right", 0, 0x01, 0x01, 0x00, 0x40, 0x40, 0x00, 0x41, 0x00},
        {"left (bit 0 clear), facing right", 0, 0x02, 0x01, 0x40, 0x40, 0x40, 0x00, 0x3E, 0xC0},
        {"upright passes over the low wall", 0, 0x01, 0x04, 0x00, 0x00, 0x45, 0x00, 0x49, 0x00},
        {"sliding: set 2 meets the wall on the right", 2, 0x01, 0x04, 0x00, 0x40, 0x45, 0x00, 0x48, 0x00},
        {"sliding: set 3 meets the wall on the left", 2, 0x02, 0x04, 0x00, 0x00, 0x4A, 0x00, 0x48, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UpdateRig rig(level);
        g_ram[player_state] = c.state;
        g_ram[platform_dir] = c.dir;
        g_ram[platform_speed] = c.speed_frac;
        g_ram[platform_speed + 1] = c.speed_whole;
        g_ram[obj_sprite_flags] = static_cast<uint8_t>(0x80 | c.facing);
        g_ram[obj_x] = c.x;
        g_ram[obj_x_sub] = c.x_sub;
        g_ram[obj_xspeed] = 2;  // a slide's own speed survives the carry
        g_ram[obj_xspeed_sub] = 0x21;
        ASSERT_TRUE(rig.frame());
        EXPECT_EQ(g_ram[obj_x], c.want_x);
        EXPECT_EQ(g_ram[obj_x_sub], c.want_x_sub);
        EXPECT_EQ(g_ram[obj_sprite_flags], 0x80 | c.facing);
        EXPECT_EQ(g_ram[platform_dir], 0x00);
        EXPECT_EQ(g_ram[obj_xspeed], c.state == 2 ? 2 : 1);
        EXPECT_EQ(g_ram[obj_xspeed_sub], c.state == 2 ? 0x21 : 0x4C);
        EXPECT_EQ(g_seen.x, 0x00);
        EXPECT_EQ(g_seen.calls, 1);
    }
}

TEST(PlayerUpdate, NoPlatformLeavesThePositionAlone) {
    UpdateRig rig;
    g_ram[platform_speed] = 0x00;
    g_ram[platform_speed + 1] = 0x03;
    g_ram[obj_x] = 0x40;
    g_ram[obj_x_sub] = 0x10;
    g_ram[obj_sprite_flags] = 0xC0;
    ASSERT_TRUE(rig.frame());
    EXPECT_EQ(g_ram[obj_x], 0x40);
    EXPECT_EQ(g_ram[obj_x_sub], 0x10);
    EXPECT_EQ(g_ram[obj_sprite_flags], 0xC0);
}

}  // namespace

// Movers without the background, the vertical step with gravity and the landing reset.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/harness.h"

// Inner routines of the landing reset, reached only through the dispatcher in the game.
void func_F821();
void func_F82A();

namespace {

constexpr int kSlot = 5;

// Calls a routine as a JSR from game code would, checking that X, Y and S come back.
void call_keeping_xy(RoutineFn fn, int slot) {
    g_cpu.X = static_cast<uint8_t>(slot);
    g_cpu.Y = 0x3C;
    uint8_t s0 = g_cpu.S;
    ASSERT_TRUE(jsr(0xC800, fn));
    EXPECT_EQ(g_cpu.X, slot);
    EXPECT_EQ(g_cpu.Y, 0x3C);
    EXPECT_EQ(g_cpu.S, s0);
}

uint32_t x_of(int slot) {
    return g_ram[obj_x_screen + slot] << 16 | g_ram[obj_x + slot] << 8 | g_ram[obj_x_sub + slot];
}
void set_x(int slot, uint32_t x) {
    g_ram[obj_x_screen + slot] = static_cast<uint8_t>(x >> 16);
    g_ram[obj_x + slot] = static_cast<uint8_t>(x >> 8);
    g_ram[obj_x_sub + slot] = static_cast<uint8_t>(x);
}
void set_xspeed(int slot, uint16_t v) {
    g_ram[obj_xspeed + slot] = static_cast<uint8_t>(v >> 8);
    g_ram[obj_xspeed_sub + slot] = static_cast<uint8_t>(v);
}
// y as screen:line:fraction, the screen signed.
struct Y {
    int8_t screen;
    uint8_t line;
    uint8_t sub;
    bool operator==(const Y&) const = default;
};
void PrintTo(const Y& y, std::ostream* os) {
    *os << int(y.screen) << ":$" << std::hex << int(y.line) << ".$" << int(y.sub) << std::dec;
}
Y y_of(int slot) {
    return {static_cast<int8_t>(g_ram[obj_y_screen + slot]), g_ram[obj_y + slot], g_ram[obj_y_sub + slot]};
}
void set_y(int slot, Y y) {
    g_ram[obj_y_screen + slot] = static_cast<uint8_t>(y.screen);
    g_ram[obj_y + slot] = y.line;
    g_ram[obj_y_sub + slot] = y.sub;
}
void set_yspeed(int slot, uint16_t v) {
    g_ram[obj_yspeed + slot] = static_cast<uint8_t>(v >> 8);
    g_ram[obj_yspeed_sub + slot] = static_cast<uint8_t>(v);
}
uint16_t yspeed_of(int slot) {
    return static_cast<uint16_t>(g_ram[obj_yspeed + slot] << 8 | g_ram[obj_yspeed_sub + slot]);
}

// ---- x movers ---------------------------------------------------------------------------
struct XCase {
    const char* what;
    bool right;
    uint32_t from;
    uint16_t speed;
    uint32_t to;
};
void PrintTo(const XCase& c, std::ostream* os) { *os << c.what; }

const XCase kXCases[] = {
    {"RightAcrossAScreen", true, 0x02F800, 0x0C00, 0x030400},
    {"RightFractionCarriesIntoPixel", true, 0x0110C0, 0x0180, 0x011240},
    {"RightFractionCarryCrossesScreen", true, 0x04FFC0, 0x0040, 0x050000},
    {"RightScreenWrapsAt256", true, 0xFFFF00, 0x0100, 0x000000},
    {"LeftAcrossAScreen", false, 0x030400, 0x0800, 0x02FC00},
    {"LeftFractionBorrowsFromPixel", false, 0x011240, 0x0180, 0x0110C0},
    {"LeftFractionBorrowCrossesScreen", false, 0x050000, 0x0040, 0x04FFC0},
    {"LeftStaysOnScreen", false, 0x0210FF, 0x0F00, 0x0201FF},
};

class XMover : public ::testing::TestWithParam<XCase> {};

TEST_P(XMover, MovesByTheSpeed) {
    const XCase& c = GetParam();
    Machine m;
    set_x(kSlot, c.from);
    set_xspeed(kSlot, c.speed);
    set_y(kSlot, {3, 0x40, 0x11});
    call_keeping_xy(c.right ? func_F71D : func_F73B, kSlot);
    EXPECT_EQ(x_of(kSlot), c.to);
    EXPECT_EQ(y_of(kSlot), (Y{3, 0x40, 0x11}));
    EXPECT_EQ(g_ram[obj_x + kSlot + 1], 0);  // the neighbouring slot is untouched
}

INSTANTIATE_TEST_SUITE_P(Cases, XMover, ::testing::ValuesIn(kXCases),
                         [](const auto& info) { return std::string(info.param.what); });

// ---- y movers and the halves of the vertical step ---------------------------------------
struct YCase {
    const char* what;
    RoutineFn fn;
    Y from;
    uint16_t speed;
    Y to;
};
void PrintTo(const YCase& c, std::ostream* os) { *os << c.what; }

const YCase kYCases[] = {
    {"DownWithinTheScreen", func_F759, {0, 0x20, 0x80}, 0x0180, {0, 0x22, 0x00}},
    {"DownPastLineEFSkipsSixteenLines", func_F759, {0, 0xEC, 0}, 0x0500, {1, 0x01, 0}},
    {"DownToLineF0IsLine0Below", func_F759, {-1, 0xE0, 0}, 0x1000, {0, 0x00, 0}},
    // The carry out of the line is not looked at: a 16-pixel step past $FF stays on screen.
    {"DownFastStepMissesTheCrossing", func_F759, {0, 0xE8, 0}, 0x1800, {0, 0x00, 0}},
    {"UpWithinTheScreen", func_F779, {2, 0x40, 0x00}, 0x0080, {2, 0x3F, 0x80}},
    {"UpBelowLine0IsLineEDAbove", func_F779, {0, 0x02, 0}, 0x0500, {-1, 0xED, 0}},
    {"UpFractionBorrowCrossesScreen", func_F779, {1, 0x00, 0x20}, 0x0040, {0, 0xEF, 0xE0}},
    {"UpFastStepStillCrosses", func_F779, {0, 0x05, 0}, 0x2000, {-1, 0xD5, 0}},
    // The falling half moves down by a negative speed (y - $FB.00 = y + 5).
    {"FallingHalfDown", func_F7A8, {0, 0x20, 0}, 0xFB00, {0, 0x25, 0}},
    {"FallingHalfPastLineEF", func_F7A8, {0, 0xEC, 0}, 0xFB00, {1, 0x01, 0}},
    {"FallingHalfSmallFraction", func_F7A8, {0, 0x20, 0x00}, 0xFFC0, {0, 0x20, 0x40}},
    {"FallingHalfFastStepMissesTheCrossing", func_F7A8, {0, 0xE8, 0}, 0xE800, {0, 0x00, 0}},
    {"RisingHalfUp", func_F7C8, {0, 0x20, 0}, 0x0300, {0, 0x1D, 0}},
    {"RisingHalfBelowLine0", func_F7C8, {0, 0x02, 0}, 0x0500, {-1, 0xED, 0}},
};

class YMover : public ::testing::TestWithParam<YCase> {};

TEST_P(YMover, MovesByTheSpeed) {
    const YCase& c = GetParam();
    Machine m;
    set_y(kSlot, c.from);
    set_yspeed(kSlot, c.speed);
    set_x(kSlot, 0x012345);
    call_keeping_xy(c.fn, kSlot);
    EXPECT_EQ(y_of(kSlot), c.to);
    EXPECT_EQ(yspeed_of(kSlot), c.speed);  // the plain movers and halves leave the speed
    EXPECT_EQ(x_of(kSlot), 0x012345u);
}

INSTANTIATE_TEST_SUITE_P(Cases, YMover, ::testing::ValuesIn(kYCases),
                         [](const auto& info) { return std::string(info.param.what); });

// ---- gravity step -------------------------------------------------------------------------
struct GravityCase {
    const char* what;
    uint16_t speed;
    uint8_t gravity;
    uint8_t anim;
    uint16_t after;
};
void PrintTo(const GravityCase& c, std::ostream* os) { *os << c.what; }

const GravityCase kGravityCases[] = {
    {"RisingTurnsToFalling", 0x0010, 0x40, 0x00, 0xFFD0},
    {"RisingSlowsDown", 0x0200, 0x40, 0x00, 0x01C0},
    {"FallFasterThan7IsHeldAt7", 0xF920, 0x55, 0x00, 0xF900},
    {"Animation13FallsWithoutLimit", 0xF920, 0x55, 0x13, 0xF8CB},
    {"AtTheLimitStaysAt7", 0xF900, 0x40, 0x00, 0xF900},
    {"JustAboveTheLimitIsKept", 0xF940, 0x40, 0x00, 0xF900},
    {"FallSlowerThan7IsKept", 0xFA10, 0x55, 0x00, 0xF9BB},
    {"LimitIgnoresTheFraction", 0xF9FF, 0xFF, 0x00, 0xF900},
};

class GravityStep : public ::testing::TestWithParam<GravityCase> {};

TEST_P(GravityStep, SubtractsGravityAndLimitsTheFall) {
    const GravityCase& c = GetParam();
    Machine m;
    g_ram[gravity] = c.gravity;
    g_ram[gravity_delay] = 4;  // only the player's gravity waits for it
    set_yspeed(kSlot, c.speed);
    g_ram[obj_anim + kSlot] = c.anim;
    call_keeping_xy(func_F7E6, kSlot);
    EXPECT_EQ(yspeed_of(kSlot), c.after);
    EXPECT_EQ(g_ram[gravity_delay], 4);
}

INSTANTIATE_TEST_SUITE_P(Cases, GravityStep, ::testing::ValuesIn(kGravityCases),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(GravityStep, PlayerDelayWithholdsGravityUntilItRunsOut) {
    Machine m;
    g_ram[gravity] = 0x40;
    g_ram[gravity_delay] = 3;
    set_yspeed(0, 0x0400);
    call_keeping_xy(func_F7E6, 0);
    EXPECT_EQ(g_ram[gravity_delay], 2);
    EXPECT_EQ(yspeed_of(0), 0x0400);
    call_keeping_xy(func_F7E6, 0);
    EXPECT_EQ(g_ram[gravity_delay], 1);
    EXPECT_EQ(yspeed_of(0), 0x0400);
    call_keeping_xy(func_F7E6, 0);  // reaches 0 and applies gravity in the same call
    EXPECT_EQ(g_ram[gravity_delay], 0);
    EXPECT_EQ(yspeed_of(0), 0x03C0);
    call_keeping_xy(func_F7E6, 0);  // never below 0
    EXPECT_EQ(g_ram[gravity_delay], 0);
    EXPECT_EQ(yspeed_of(0), 0x0380);
}

// ---- vertical step with gravity ---------------------------------------------------------
TEST(VerticalStep, RisesThenFallsUnderGravity) {
    Machine m;
    g_ram[gravity] = 0x40;
    set_y(kSlot, {0, 0x80, 0x00});
    set_yspeed(kSlot, 0x0010);
    call_keeping_xy(func_F797, kSlot);  // moves up by $00.10, then the speed turns
    EXPECT_EQ(y_of(kSlot), (Y{0, 0x7F, 0xF0}));
    EXPECT_EQ(yspeed_of(kSlot), 0xFFD0);
    call_keeping_xy(func_F797, kSlot);  // now down by $00.30
    EXPECT_EQ(y_of(kSlot), (Y{0, 0x80, 0x20}));
    EXPECT_EQ(yspeed_of(kSlot), 0xFF90);
}

TEST(VerticalStep, ZeroSpeedTakesTheRisingHalf) {
    Machine m;
    g_ram[gravity] = 0x55;
    set_y(kSlot, {0, 0x00, 0x00});
    set_yspeed(kSlot, 0x0000);
    call_keeping_xy(func_F797, kSlot);  // subtracting 0 with the carry set: no screen change
    EXPECT_EQ(y_of(kSlot), (Y{0, 0x00, 0x00}));
    EXPECT_EQ(yspeed_of(kSlot), 0xFFAB);
}

TEST(VerticalStep, FallIsExactlySevenPixelsPerFrame) {
    Machine m;
    g_ram[gravity] = 0x40;
    set_y(kSlot, {0, 0x10, 0x00});
    set_yspeed(kSlot, 0xF900);
    for (int frame = 1; frame <= 4; ++frame) {
        call_keeping_xy(func_F797, kSlot);
        EXPECT_EQ(y_of(kSlot), (Y{0, static_cast<uint8_t>(0x10 + 7 * frame), 0x00}));
        EXPECT_EQ(yspeed_of(kSlot), 0xF900);
    }
}

TEST(VerticalStep, FallingAcrossTheBottomGoesToTheNextScreen) {
    Machine m;
    g_ram[gravity] = 0x40;
    set_y(kSlot, {0, 0xEC, 0x00});
    set_yspeed(kSlot, 0xF900);
    call_keeping_xy(func_F797, kSlot);
    EXPECT_EQ(y_of(kSlot), (Y{1, 0x03, 0x00}));
}

// With animation $13 the fall is not limited, and from 16 pixels per frame on the
// crossing test misses lines past $FF: the object wraps to the top of the same screen.
TEST(VerticalStep, UnlimitedFastFallWrapsWithoutChangingScreen) {
    Machine m;
    g_ram[gravity] = 0x00;
    g_ram[obj_anim + kSlot] = 0x13;
    set_y(kSlot, {0, 0xE8, 0x00});
    set_yspeed(kSlot, 0xE800);  // 24 pixels down: line $E8 + $18 = $100
    call_keeping_xy(func_F797, kSlot);
    EXPECT_EQ(y_of(kSlot), (Y{0, 0x00, 0x00}));
    EXPECT_EQ(yspeed_of(kSlot), 0xE800);
}

// ---- landing reset ------------------------------------------------------------------------
TEST(LandingReset, PlayerAndOtherSlots) {
    for (int slot : {0, 5, 31}) {
        SCOPED_TRACE(slot);
        Machine m;
        set_yspeed(slot, 0xF900);
        g_cpu.C = 0;
        call_keeping_xy(func_F81B, slot);
        EXPECT_EQ(yspeed_of(slot), slot == 0 ? 0xFFC0 : 0xFFAB);
        EXPECT_EQ(g_cpu.A, 0xFF);
        EXPECT_EQ(g_cpu.C, 1);
    }
}

TEST(LandingReset, InnerEntries) {
    Machine m;
    call_keeping_xy(func_F82A, kSlot);  // the player's values for any slot
    EXPECT_EQ(yspeed_of(kSlot), 0xFFC0);
    g_cpu.A = 0x12;
    g_cpu.X = 7;
    ASSERT_TRUE(jsr(0xC800, func_F821));  // the caller's A as the fraction
    EXPECT_EQ(yspeed_of(7), 0xFF12);
    EXPECT_EQ(g_cpu.A, 0xFF);
}

}  // namespace

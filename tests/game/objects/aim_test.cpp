// Facing the player, distances, the sixteen-step direction and turn, the aim and the two
// divides, on a synthetic cartridge holding the direction table at $F934.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/harness.h"

namespace {

constexpr int kSlot = 7;
constexpr uint16_t kDirectionTable = 0xF934;

// The direction table with byte i = $40 + i, so a result names the index it was read from;
// the byte after the table is a marker that an index of 32 would read.
CartridgeBuilder indexed_table_cart() {
    std::vector<uint8_t> table(33);
    for (int i = 0; i < 32; ++i) table[i] = static_cast<uint8_t>(0x40 + i);
    table[32] = 0xEE;
    CartridgeBuilder cart;
    cart.put(31, kDirectionTable, table);
    return cart;
}
// Every entry the same direction: the turn then aims at `dir` wherever the player is.
CartridgeBuilder uniform_table_cart(uint8_t dir) {
    CartridgeBuilder cart;
    cart.put(31, kDirectionTable, std::vector<uint8_t>(32, dir));
    return cart;
}

// Calls a routine as a JSR from game code would; X must come back, S balanced.
void call_keeping_x(RoutineFn fn, int slot = kSlot) {
    g_cpu.X = static_cast<uint8_t>(slot);
    uint8_t s0 = g_cpu.S;
    ASSERT_TRUE(jsr(0xC800, fn));
    EXPECT_EQ(g_cpu.X, slot);
    EXPECT_EQ(g_cpu.S, s0);
}

// Screen:pixel:fraction x and screen:line y of a slot.
void place(int slot, uint8_t x_screen, uint8_t x, uint8_t y, uint8_t y_screen = 0, uint8_t x_sub = 0) {
    g_ram[obj_x_screen + slot] = x_screen;
    g_ram[obj_x + slot] = x;
    g_ram[obj_x_sub + slot] = x_sub;
    g_ram[obj_y + slot] = y;
    g_ram[obj_y_screen + slot] = y_screen;
}

// ---- face the player --------------------------------------------------------------------
TEST(FaceThePlayer, LeftWhenLevelRightWhenOnePixelLeft) {
    Machine m;
    place(0, 1, 0x80, 0x40);
    place(kSlot, 1, 0x80, 0x90, 0, 0xFF);  // the fraction plays no part
    g_ram[obj_dir + kSlot] = 0x55;
    call_keeping_x(func_F869);
    EXPECT_EQ(g_ram[obj_dir + kSlot], 2);
    EXPECT_EQ(g_cpu.C, 1);

    place(kSlot, 1, 0x7F, 0x90);
    g_cpu.C = 1;
    call_keeping_x(func_F869);
    EXPECT_EQ(g_ram[obj_dir + kSlot], 1);
    EXPECT_EQ(g_cpu.C, 0);
}

TEST(FaceThePlayer, ComparesAcrossScreens) {
    Machine m;
    place(0, 2, 0x10, 0);
    place(kSlot, 1, 0xF0, 0);  // $01F0 is left of $0210
    call_keeping_x(func_F869);
    EXPECT_EQ(g_ram[obj_dir + kSlot], 1);
    place(kSlot, 3, 0x00, 0);
    call_keeping_x(func_F869);
    EXPECT_EQ(g_ram[obj_dir + kSlot], 2);
}

TEST(FacingFromDirection, BitZeroOfDirectionBecomesTheFlipBit) {
    Machine m;
    struct {
        uint8_t dir, flags, after, tmp;
    } cases[] = {{0x01, 0x00, 0x40, 0x40}, {0x02, 0x7F, 0x3F, 0x00}, {0x05, 0x91, 0xD1, 0x40},
                 {0x08, 0xFF, 0xBF, 0x00}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dir);
        g_ram[obj_dir + kSlot] = c.dir;
        g_ram[obj_sprite_flags + kSlot] = c.flags;
        call_keeping_x(func_F883);
        EXPECT_EQ(g_ram[obj_sprite_flags + kSlot], c.after);
        EXPECT_EQ(g_ram[tmp_00], c.tmp);
        EXPECT_EQ(g_ram[obj_dir + kSlot], c.dir);
    }
}

// ---- distances ----------------------------------------------------------------------------
struct DistanceCase {
    const char* what;
    uint8_t obj_screen, obj_x, player_screen, player_x;
    uint8_t distance, carry;
};
void PrintTo(const DistanceCase& c, std::ostream* os) { *os << c.what; }

const DistanceCase kHorizontalCases[] = {
    {"PlayerRightAcrossAScreen", 0x01, 0xF0, 0x02, 0x10, 0x20, 1},
    {"PlayerLeftAcrossAScreen", 0x02, 0x10, 0x01, 0xF0, 0x20, 0},
    {"Level", 0x03, 0x44, 0x03, 0x44, 0x00, 1},
    // Only the low byte of the 16-bit difference: 512 + 16 pixels reads as 16.
    {"FarRightIsModulo256", 0x00, 0x10, 0x02, 0x20, 0x10, 1},
    {"FarLeftIsModulo256", 0x02, 0x20, 0x00, 0x10, 0x10, 0},
    {"Exactly256ApartReadsAsLevel", 0x01, 0x30, 0x02, 0x30, 0x00, 1},
};

class HorizontalDistance : public ::testing::TestWithParam<DistanceCase> {};

TEST_P(HorizontalDistance, LowByteAndSide) {
    const DistanceCase& c = GetParam();
    Machine m;
    place(0, c.player_screen, c.player_x, 0x10);
    place(kSlot, c.obj_screen, c.obj_x, 0x80);
    g_cpu.Y = 0x99;
    call_keeping_x(func_F8C2);
    EXPECT_EQ(g_cpu.A, c.distance);
    EXPECT_EQ(g_cpu.C, c.carry);
    EXPECT_EQ(g_cpu.Y, 0x99);
}

INSTANTIATE_TEST_SUITE_P(Cases, HorizontalDistance, ::testing::ValuesIn(kHorizontalCases),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(VerticalDistance, PlayerAboveBelowAndLevel) {
    Machine m;
    struct {
        uint8_t player_y, obj_y, distance, carry;
    } cases[] = {{0x40, 0x90, 0x50, 0}, {0x90, 0x40, 0x50, 1}, {0x33, 0x33, 0x00, 1},
                 {0x00, 0xEF, 0xEF, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.obj_y);
        place(0, 0, 0, c.player_y);
        place(kSlot, 0, 0, c.obj_y);
        g_cpu.Y = 0x21;
        call_keeping_x(func_F8B3);
        EXPECT_EQ(g_cpu.A, c.distance);
        EXPECT_EQ(g_cpu.C, c.carry);
        EXPECT_EQ(g_cpu.Y, 0x21);
    }
}

// obj_y_screen is not looked at: a player two screens above, 8 lines lower on its own
// screen, reads as 8 below.
TEST(VerticalDistance, IgnoresTheScreen) {
    Machine m;
    place(0, 0, 0, 0x48, 0);
    place(kSlot, 0, 0, 0x40, 2);
    call_keeping_x(func_F8B3);
    EXPECT_EQ(g_cpu.A, 0x08);
    EXPECT_EQ(g_cpu.C, 1);
}

// ---- sixteen-step direction ---------------------------------------------------------------
struct DirectionCase {
    const char* what;
    int dx, dy;  // player minus object, pixels (|d| < 256)
    uint8_t index, smaller, larger, cls;
};
void PrintTo(const DirectionCase& c, std::ostream* os) { *os << c.what; }

const DirectionCase kDirectionCases[] = {
    {"Larger40Smaller10IsClass0", 40, 10, 0 * 4 + 0, 10, 40, 0},
    {"Larger40Smaller11IsClass1", 40, 11, 0 * 4 + 1, 11, 40, 1},
    {"Larger40Smaller20IsClass1", 40, 20, 0 * 4 + 1, 20, 40, 1},
    {"Larger40Smaller21IsClass2", 40, 21, 0 * 4 + 2, 21, 40, 2},
    {"Larger3AnySmallerIsClass2", 3, 1, 0 * 4 + 2, 1, 3, 2},
    {"Larger3ZeroSmallerIsClass0", 3, 0, 0 * 4 + 0, 0, 3, 0},
    {"SteepBelowRight", 10, 40, 1 * 4 + 0, 10, 40, 0},
    {"LeftBelow", -40, 21, 2 * 4 + 2, 21, 40, 2},
    {"SteepLeftBelow", -11, 40, 3 * 4 + 1, 11, 40, 1},
    {"AboveRight", 200, -49, 4 * 4 + 0, 49, 200, 0},
    {"SteepAboveRight", 1, -2, 5 * 4 + 2, 1, 2, 2},
    {"EqualAboveLeftIsNotSteep", -12, -12, 6 * 4 + 2, 12, 12, 2},
    {"SteepAboveLeft", -64, -255, 7 * 4 + 1, 64, 255, 1},
    {"OnThePlayer", 0, 0, 0, 0, 0, 0},
};

class DirectionToPlayer : public ::testing::TestWithParam<DirectionCase> {};

TEST_P(DirectionToPlayer, OctantAndClass) {
    const DirectionCase& c = GetParam();
    Machine m(indexed_table_cart());
    // Object in the middle of screen 1 (x) so that either side stays on whole pixels.
    place(kSlot, 1, 0x00, 0x00);
    int px = 0x100 + c.dx;
    place(0, static_cast<uint8_t>(px >> 8), static_cast<uint8_t>(px), 0);
    g_ram[obj_y + kSlot] = static_cast<uint8_t>(c.dy < 0 ? 0xFF : 0x00);
    g_ram[obj_y] = static_cast<uint8_t>(g_ram[obj_y + kSlot] + c.dy);
    call_keeping_x(func_F8D9);
    EXPECT_EQ(g_cpu.Y, c.index);
    EXPECT_EQ(g_cpu.A, 0x40 + c.index);
    EXPECT_EQ(g_ram[tmp_00], c.smaller);
    EXPECT_EQ(g_ram[tmp_01], c.larger);
    EXPECT_EQ(g_ram[tmp_02], c.cls);
}

INSTANTIATE_TEST_SUITE_P(Cases, DirectionToPlayer, ::testing::ValuesIn(kDirectionCases),
                         [](const auto& info) { return std::string(info.param.what); });

// The direction uses the distances' low bytes too: 256 pixels to the right reads as 0.
TEST(DirectionToPlayer, FarXWrapsToTheLowByte) {
    Machine m(indexed_table_cart());
    place(kSlot, 0, 0x80, 0x50);
    place(0, 1, 0x80, 0x58);
    call_keeping_x(func_F8D9);
    EXPECT_EQ(g_cpu.Y, 1 * 4 + 0);  // dx 0, dy 8: steep, class 0
}

// ---- turn one step --------------------------------------------------------------------------
struct TurnCase {
    uint8_t from, target, to;
};
void PrintTo(const TurnCase& c, std::ostream* os) {
    *os << int(c.from) << "->" << int(c.target);
}

class TurnOneStep : public ::testing::TestWithParam<TurnCase> {};

TEST_P(TurnOneStep, TowardTheTarget) {
    const TurnCase& c = GetParam();
    Machine m(uniform_table_cart(c.target));
    place(0, 0, 0x90, 0x30);
    place(kSlot, 0, 0x20, 0x70);
    g_ram[obj_dir + kSlot] = c.from;
    call_keeping_x(func_F954);
    EXPECT_EQ(g_ram[obj_dir + kSlot], c.to);
}

INSTANTIATE_TEST_SUITE_P(Cases, TurnOneStep,
                         ::testing::Values(TurnCase{3, 3, 3}, TurnCase{3, 5, 4}, TurnCase{3, 1, 2},
                                           TurnCase{3, 11, 4},  // exactly opposite: +1
                                           TurnCase{15, 1, 0}, TurnCase{0, 14, 15},
                                           TurnCase{0, 8, 1}, TurnCase{8, 0, 9},
                                           TurnCase{4, 13, 3}));

// ---- aim --------------------------------------------------------------------------------
struct AimCase {
    const char* what;
    int dx, dy;  // player minus object
    uint16_t speed;
    uint16_t xspeed, yspeed;
    uint8_t bits;
};
void PrintTo(const AimCase& c, std::ostream* os) { *os << c.what; }

const AimCase kAimCases[] = {
    {"HorizontalMajorRightBelow", 100, 30, 0x0200, 0x0200, 0x0099, 1 | 4},
    {"VerticalMajorLeftAbove", -30, -100, 0x0200, 0x0099, 0x0200, 2 | 8},
    {"EqualIsVerticalMajor", 50, -50, 0x0180, 0x0180, 0x0180, 1 | 8},
    {"OnThePlayerGivesAllToY", 0, 0, 0x0300, 0x0000, 0x0300, 1 | 4},
    // Below 1.0 pixel per frame the time |dx| * 256 / speed is 256.0 or more: the divide
    // returns $FFFF and the minor component drops to 0 (exactly it would be $00.13).
    {"SlowSpeedLosesTheMinorComponent", 100, 30, 0x0040, 0x0040, 0x0000, 1 | 4},
};

class Aim : public ::testing::TestWithParam<AimCase> {};

TEST_P(Aim, SplitsTheSpeed) {
    const AimCase& c = GetParam();
    Machine m;
    place(kSlot, 1, 0x00, 0x80);
    int px = 0x100 + c.dx;
    place(0, static_cast<uint8_t>(px >> 8), static_cast<uint8_t>(px), static_cast<uint8_t>(0x80 + c.dy));
    g_ram[tmp_02] = static_cast<uint8_t>(c.speed);
    g_ram[tmp_03] = static_cast<uint8_t>(c.speed >> 8);
    for (uint16_t a : {obj_xspeed, obj_xspeed_sub, obj_yspeed, obj_yspeed_sub}) g_ram[a + kSlot] = 0xAA;
    call_keeping_x(func_FC63);
    EXPECT_EQ(g_ram[obj_xspeed + kSlot] << 8 | g_ram[obj_xspeed_sub + kSlot], c.xspeed);
    EXPECT_EQ(g_ram[obj_yspeed + kSlot] << 8 | g_ram[obj_yspeed_sub + kSlot], c.yspeed);
    EXPECT_EQ(g_ram[tmp_0c], c.bits);
    EXPECT_EQ(g_ram[tmp_0a], std::abs(c.dx));
    EXPECT_EQ(g_ram[tmp_0b], std::abs(c.dy));
    EXPECT_EQ(g_ram[obj_dir + kSlot], 0);  // the caller stores the direction
}

INSTANTIATE_TEST_SUITE_P(Cases, Aim, ::testing::ValuesIn(kAimCases),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(Aim, HorizontalMajorTimeIsTheFirstQuotient) {
    Machine m;
    place(kSlot, 1, 0x00, 0x80);
    place(0, 1, 100, 0x80 + 30);
    g_ram[tmp_02] = 0x00;
    g_ram[tmp_03] = 0x02;
    call_keeping_x(func_FC63);
    EXPECT_EQ(g_ram[tmp_03] << 8 | g_ram[tmp_02], 0x3200);  // t = 100 / 2.0 = 50.0 frames (8.8)
}

// ---- 8-bit divide -------------------------------------------------------------------------
struct Divide8Case {
    uint8_t dividend, divisor, quotient, remainder;
};
void PrintTo(const Divide8Case& c, std::ostream* os) {
    *os << int(c.dividend) << "/" << int(c.divisor);
}

class Divide8 : public ::testing::TestWithParam<Divide8Case> {};

TEST_P(Divide8, QuotientAndRemainder) {
    const Divide8Case& c = GetParam();
    Machine m;
    g_ram[tmp_00] = c.dividend;
    g_ram[tmp_01] = c.divisor;
    g_ram[tmp_02] = 0x77;
    g_ram[tmp_03] = 0x77;
    g_cpu.Y = 0x5A;
    call_keeping_x(func_FCEB);
    EXPECT_EQ(g_ram[tmp_02], c.quotient);
    EXPECT_EQ(g_ram[tmp_03], c.remainder);
    EXPECT_EQ(g_ram[tmp_00], 0);
    EXPECT_EQ(g_ram[tmp_01], c.divisor);
    // 0 / 0 returns before the loop, with the caller's Y.
    EXPECT_EQ(g_cpu.Y, (c.dividend | c.divisor) ? 0 : 0x5A);
}

INSTANTIATE_TEST_SUITE_P(Cases, Divide8,
                         ::testing::Values(Divide8Case{200, 7, 28, 4}, Divide8Case{0, 0, 0, 0},
                                           Divide8Case{5, 0, 0xFF, 5},  // zero divisor
                                           Divide8Case{0, 9, 0, 0}, Divide8Case{255, 255, 1, 0},
                                           Divide8Case{255, 1, 255, 0}, Divide8Case{1, 255, 0, 1},
                                           Divide8Case{254, 128, 1, 126}));

// ---- 16-bit divide with 8 fraction bits ---------------------------------------------------
struct Divide16Case {
    const char* what;
    uint16_t dividend, divisor, quotient;
};
void PrintTo(const Divide16Case& c, std::ostream* os) { *os << c.what; }

const Divide16Case kDivide16Cases[] = {
    {"HundredBy2Point0", 0x0064, 0x0200, 0x0032},
    {"ThirtyOverTheTime", 0x1E00, 0x3200, 0x0099},
    {"TruncatesTheFraction", 0x3200, 0x0180, 0x2155},
    {"JustBelow256", 0x00FF, 0x0100, 0x00FF},
    {"ZeroDividend", 0x0000, 0x0123, 0x0000},
    {"ZeroDivisorGivesFFFF", 0x0005, 0x0000, 0xFFFF},
    // A quotient of 256.0 or more (dividend high byte >= divisor) loses its high bits.
    {"QuotientOf256IsLost", 0x0300, 0x0002, 0xFFFF},
    {"QuotientOver256IsLost", 0x6400, 0x0040, 0xFFFF},
    // Divisors of $8000 or more: the remainder's top bit falls off and the result is wrong.
    {"Divisor9000GivesC0NotC7", 0x7000, 0x9000, 0x00C0},
    {"DivisorC000GivesZeroNot55", 0x4000, 0xC000, 0x0000},
};

class Divide16 : public ::testing::TestWithParam<Divide16Case> {};

TEST_P(Divide16, Quotient) {
    const Divide16Case& c = GetParam();
    Machine m;
    g_ram[tmp_00] = static_cast<uint8_t>(c.dividend);
    g_ram[tmp_01] = static_cast<uint8_t>(c.dividend >> 8);
    g_ram[tmp_02] = static_cast<uint8_t>(c.divisor);
    g_ram[tmp_03] = static_cast<uint8_t>(c.divisor >> 8);
    g_ram[tmp_04] = g_ram[tmp_05] = 0x77;
    g_ram[tmp_08] = 0x5C;
    g_cpu.Y = 0x5A;
    call_keeping_x(func_FD11);
    EXPECT_EQ(g_ram[tmp_05] << 8 | g_ram[tmp_04], c.quotient);
    EXPECT_EQ(g_cpu.Y, 0);
    EXPECT_EQ(g_cpu.A, g_ram[tmp_05]);
    EXPECT_EQ(g_ram[tmp_09], kSlot);  // X kept through tmp_09
    EXPECT_EQ(g_ram[tmp_03] << 8 | g_ram[tmp_02], c.divisor);
    EXPECT_EQ(g_ram[tmp_08], 0x5C);
}

INSTANTIATE_TEST_SUITE_P(Cases, Divide16, ::testing::ValuesIn(kDivide16Cases),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(Divide16, RemainderAndAllZero) {
    Machine m;
    g_ram[tmp_00] = 0x64;  // 100 * 256 = 7 * $0E00 + $0200
    g_ram[tmp_01] = 0x00;
    g_ram[tmp_02] = 0x00;
    g_ram[tmp_03] = 0x0E;
    call_keeping_x(func_FD11);
    EXPECT_EQ(g_ram[tmp_04], 7);
    EXPECT_EQ(g_ram[tmp_07] << 8 | g_ram[tmp_01], 0x0200);

    for (uint16_t a : {tmp_00, tmp_01, tmp_02, tmp_03}) g_ram[a] = 0;
    g_ram[tmp_04] = g_ram[tmp_05] = g_ram[tmp_06] = g_ram[tmp_07] = 0x77;
    g_ram[tmp_09] = 0x33;
    g_cpu.Y = 0x5A;
    call_keeping_x(func_FD11);
    EXPECT_EQ(g_ram[tmp_05] << 8 | g_ram[tmp_04], 0);
    EXPECT_EQ(g_ram[tmp_06], 0);
    EXPECT_EQ(g_ram[tmp_07], 0);
    EXPECT_EQ(g_cpu.Y, 0x5A);
    EXPECT_EQ(g_ram[tmp_09], 0x33);  // returns before saving X
}

}  // namespace

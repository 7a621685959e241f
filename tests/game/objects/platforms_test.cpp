// Platform objects: the vertical and sideways tests, the distances from slot 0 and the four
// pushes with their position compare.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "game/objects/internal.h"
#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/harness.h"

namespace {

constexpr int kFixedBank8k = 31;
constexpr uint8_t kBox = 3;  // box index of the test platforms: height 16, width 12

CartridgeBuilder platform_cart() {
    CartridgeBuilder cart;
    // contact_box_height at $FB3B and contact_box_width at $FB5B; only entry 3 and one
    // neighbour matter here, the others hold values that would show a wrong index.
    cart.put(kFixedBank8k, 0xFB3B, {0x01, 0x02, 0x03, 16, 40});
    cart.put(kFixedBank8k, 0xFB5B, {0x01, 0x02, 0x03, 12, 40});
    return cart;
}

bool call_jsr(RoutineFn fn) { return jsr(0xC800, fn); }

// The screen byte comes before the position on each axis, and the brace lists depend on that
// order: {1, 0x80, 0, 0x78} is x $80 on screen 1 and y $78 on screen 0.
struct Pos {
    uint8_t x_screen, x, y_screen, y;
};

void place(int slot, Pos p) {
    g_ram[obj_x_screen + slot] = p.x_screen;
    g_ram[obj_x + slot] = p.x;
    g_ram[obj_y_screen + slot] = p.y_screen;
    g_ram[obj_y + slot] = p.y;
}

// Slot 0 on screen with the given y speed; every other slot free.
void player(Pos p, uint8_t yspeed) {
    // Frees all slots, so the only candidates are those added afterwards. Call this before
    // platform(), or the platforms it placed are lost.
    for (int s = 0; s < kObjectSlots; ++s) {
        g_ram[obj_flags + s] = 0;
        g_ram[obj_sprite_flags + s] = 0;
    }
    g_ram[obj_flags] = 0x80;
    g_ram[obj_sprite_flags] = 0x80;
    g_ram[obj_yspeed] = yspeed;
    place(0, p);
}

// Places a platform in use. The default type differs from $14, the type whose direction and speed
// the vertical test copies, so tests that don't pass a type leave those cells out of play.
void platform(int slot, uint8_t sprite_flags, Pos p, uint8_t type = 0x30) {
    g_ram[obj_flags + slot] = 0x80;
    g_ram[obj_sprite_flags + slot] = sprite_flags;
    g_ram[obj_hit_attr + slot] = static_cast<uint8_t>(0xE0 | kBox);  // bits 5-7 not the index
    g_ram[obj_type + slot] = type;
    place(slot, p);
}

// The y speed is signed with negative meaning down, so $FE is 2 lines per frame downward, while
// obj_y itself grows downward.
constexpr uint8_t kFalling = 0xFE;
constexpr uint8_t kRising = 0x03;
constexpr uint8_t kStanding = 0x00;

// In these sprite flags bit 0 marks a one-way platform, bit 1 a solid one, bit 2 a hidden one and
// bit 7 one that is on screen. A one-way platform is met only by a falling player whose obj_y is
// smaller than its own, so dy must be negative; level (dy 0) is a miss.
struct VerticalCase {
    const char* what;
    uint8_t sprite_flags;
    uint8_t yspeed;
    int dy;  // player obj_y minus the platform's
    bool hit;
};

const VerticalCase kVerticalCases[] = {
    {"OneWayFallingFromAbove", 0x91, kFalling, -10, true},
    {"OneWayRisingFromAbove", 0x91, kRising, -10, false},
    {"OneWayStandingFromAbove", 0x91, kStanding, -10, false},
    {"OneWayFallingFromBelow", 0x91, kFalling, 10, false},
    {"OneWayFallingLevel", 0x91, kFalling, 0, false},
    {"SolidRisingFromBelow", 0x92, kRising, 10, true},
    {"SolidFallingFromAbove", 0x92, kFalling, -10, true},
    {"SolidStanding", 0x92, kStanding, 5, true},
    {"HiddenSolid", 0x96, kStanding, -10, false},
    {"NeitherBit", 0x90, kFalling, -10, false},
    {"SolidOffScreen", 0x12, kFalling, -10, false},
};

// GoogleTest prints the case name in failure messages instead of the raw bytes of the struct.
void PrintTo(const VerticalCase& c, std::ostream* os) { *os << c.what; }

class PlatformVerticalCases : public ::testing::TestWithParam<VerticalCase> {};

TEST_P(PlatformVerticalCases, FindsOnlyWhatItMeets) {
    const VerticalCase& c = GetParam();
    Machine m(platform_cart());
    player({1, 0x80, 0, static_cast<uint8_t>(0x80 + c.dy)}, c.yspeed);
    // The x distance is 4, well inside the box width of 12, so only the flags, the speed and dy
    // decide the result.
    platform(9, c.sprite_flags, {1, 0x84, 0, 0x80});
    // A value that is no slot number: it must survive a miss, which shows that platform_slot is
    // written only on a hit.
    g_ram[platform_slot] = 0x55;
    g_cpu.X = 0;
    g_cpu.Y = 0x2A;
    // Carry is preset to the wrong answer so that the routine has to produce the right one.
    g_cpu.C = c.hit ? 0 : 1;
    ASSERT_TRUE(call_jsr(func_F97E));
    EXPECT_EQ(g_cpu.C, c.hit ? 1 : 0);
    EXPECT_EQ(g_cpu.Y, 0x2A);
    EXPECT_EQ(g_ram[platform_slot], c.hit ? 9 : 0x55);
}

// The case names become part of the test names, so they must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, PlatformVerticalCases, ::testing::ValuesIn(kVerticalCases),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(PlatformVertical, NotInUseOrMoverOffScreenFindsNothing) {
    Machine m(platform_cart());
    player({1, 0x80, 0, 0x78}, kFalling);
    platform(5, 0x92, {1, 0x80, 0, 0x80});
    // All bits but 7 are set, and the slot still counts as free.
    g_ram[obj_flags + 5] = 0x7F;
    g_cpu.X = 0;
    ASSERT_TRUE(call_jsr(func_F97E));
    EXPECT_EQ(g_cpu.C, 0);

    g_ram[obj_flags + 5] = 0x80;
    g_ram[obj_sprite_flags] = 0x7F;  // the mover itself off screen
    g_cpu.Y = 0x11;
    // The test saves the caller's Y in tmp_00. Finding $99 there afterwards shows that an
    // off-screen mover ends the routine before that save.
    g_ram[tmp_00] = 0x99;
    ASSERT_TRUE(call_jsr(func_F97E));
    EXPECT_EQ(g_cpu.C, 0);
    EXPECT_EQ(g_cpu.Y, 0x11);
    EXPECT_EQ(g_ram[tmp_00], 0x99);  // left before anything is saved

    // With both changed bytes back to their old values the same layout is a hit, so the two misses
    // above came from those bytes and not from the positions.
    g_ram[obj_sprite_flags] = 0x80;
    ASSERT_TRUE(call_jsr(func_F97E));
    EXPECT_EQ(g_cpu.C, 1);
}

// The mover's distance to itself is 0 on both axes, so a search that went down to slot 0 would
// report a hit here.
TEST(PlatformVertical, SlotZeroIsNeverACandidate) {
    Machine m(platform_cart());
    player({1, 0x80, 0, 0x80}, kFalling);
    g_ram[obj_sprite_flags] = 0x92;  // slot 0 looks like a solid platform itself
    g_ram[obj_hit_attr] = kBox;
    g_cpu.X = 0;
    ASSERT_TRUE(call_jsr(func_F97E));
    EXPECT_EQ(g_cpu.C, 0);
}

// Overlap is the box size less the distance, cut to 8: dy -10 gives 16 - 10 = 6, dx 11 gives 12 -
// 11 = 1, and dx 2 gives 10, cut to 8. An exact touch is a hit with overlap 0 on the axis being
// tested but a miss on the other, which is why Dy16 and Dx12 have opposite results.
struct OverlapCase {
    const char* what;
    int dx, dy;
    bool vertical_hit;
    uint8_t vertical_overlap;
    bool sideways_hit;
    uint8_t sideways_overlap;
};

// Box height 16, width 12. Vertical: |dx| < 12 and |dy| <= 16; sideways: |dy| < 16 and
// |dx| <= 12; overlaps limited to 8.
const OverlapCase kOverlapCases[] = {
    {"Dy16", 0, -16, true, 0, false, 0},
    {"Dy10", 0, -10, true, 6, true, 8},
    {"Dy3", 0, -3, true, 8, true, 8},
    {"Dy17", 0, -17, false, 0, false, 0},
    {"Dx12", 12, -4, false, 0, true, 0},
    {"DxMinus12", -12, -4, false, 0, true, 0},
    {"Dx11", 11, -4, true, 8, true, 1},
    {"Dx2", 2, -4, true, 8, true, 8},
    {"Dx13", 13, -4, false, 0, false, 0},
};

void PrintTo(const OverlapCase& c, std::ostream* os) { *os << c.what; }

class PlatformOverlap : public ::testing::TestWithParam<OverlapCase> {};

TEST_P(PlatformOverlap, Vertical) {
    const OverlapCase& c = GetParam();
    Machine m(platform_cart());
    player({1, static_cast<uint8_t>(0x80 + c.dx), 0, static_cast<uint8_t>(0x80 + c.dy)},
           kFalling);
    platform(12, 0x92, {1, 0x80, 0, 0x80});
    g_cpu.X = 0;
    ASSERT_TRUE(call_jsr(func_F97E));
    ASSERT_EQ(g_cpu.C, c.vertical_hit ? 1 : 0);
    // After a miss the overlap cell has no agreed value, so the 0 in those cases is not checked.
    if (c.vertical_hit) {
        EXPECT_EQ(g_ram[tmp_11], c.vertical_overlap);
    }
}

// Runs the same positions through the sideways test, which leaves its overlap in tmp_10 where the
// vertical test uses tmp_11. The player stands still, as this test needs no y speed.
TEST_P(PlatformOverlap, Sideways) {
    const OverlapCase& c = GetParam();
    Machine m(platform_cart());
    player({1, static_cast<uint8_t>(0x80 + c.dx), 0, static_cast<uint8_t>(0x80 + c.dy)},
           kStanding);
    platform(12, 0x92, {1, 0x80, 0, 0x80});
    g_cpu.X = 0;
    ASSERT_TRUE(call_jsr(func_FA00));
    ASSERT_EQ(g_cpu.C, c.sideways_hit ? 1 : 0);
    if (c.sideways_hit) {
        EXPECT_EQ(g_ram[tmp_10], c.sideways_overlap);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PlatformOverlap, ::testing::ValuesIn(kOverlapCases),
                         [](const auto& info) { return std::string(info.param.what); });

// Both platforms overlap the player, and the search runs downward and stops at the first hit, so
// slot 20 hides slot 7. The overlap can't tell them apart: slot 7 would give 16 - 4 = 12, also cut
// to 8. The slot numbers in platform_slot and tmp_01 do.
TEST(PlatformVertical, HigherSlotWins) {
    Machine m(platform_cart());
    player({1, 0x80, 0, 0x78}, kFalling);
    platform(20, 0x92, {1, 0x80, 0, 0x80});
    platform(7, 0x92, {1, 0x80, 0, 0x7C});
    g_cpu.X = 0;
    ASSERT_TRUE(call_jsr(func_F97E));
    EXPECT_EQ(g_cpu.C, 1);
    EXPECT_EQ(g_ram[platform_slot], 20);
    EXPECT_EQ(g_ram[tmp_11], 8);  // 16 - 8
    EXPECT_EQ(g_ram[tmp_01], 20);
}

// On a hit with a platform of type $14 the vertical test also copies its direction and x speed.
// The speed is stored low byte first, so $01 and $40 read as $0140, or 1.25 pixels per frame.
TEST(PlatformVertical, RidingTypeGivesItsDirectionAndSpeed) {
    Machine m(platform_cart());
    player({1, 0x80, 0, 0x78}, kFalling);
    platform(17, 0x91, {1, 0x80, 0, 0x80}, 0x14);
    g_ram[obj_dir + 17] = 2;
    g_ram[obj_xspeed + 17] = 0x01;
    g_ram[obj_xspeed_sub + 17] = 0x40;
    g_cpu.X = 0;
    ASSERT_TRUE(call_jsr(func_F97E));
    EXPECT_EQ(g_cpu.C, 1);
    EXPECT_EQ(g_ram[platform_dir], 2);
    EXPECT_EQ(g_ram[platform_speed], 0x40);
    EXPECT_EQ(g_ram[platform_speed + 1], 0x01);
    EXPECT_EQ(g_ram[platform_slot], 17);

    // Any other type leaves them as they were; so does the sideways test.
    g_ram[obj_type + 17] = 0x15;
    // New direction and speed values make a wrong copy visible; with the old ones it would go
    // unnoticed.
    g_ram[obj_dir + 17] = 1;
    g_ram[obj_xspeed + 17] = 0x02;
    ASSERT_TRUE(call_jsr(func_F97E));
    EXPECT_EQ(g_cpu.C, 1);
    EXPECT_EQ(g_ram[platform_dir], 2);
    EXPECT_EQ(g_ram[platform_speed + 1], 0x01);

    // The type goes back to $14 so that it can't be the reason for the missing copy. The flags
    // change from one-way to solid because the sideways test passes over one-way platforms.
    g_ram[obj_type + 17] = 0x14;
    g_ram[obj_sprite_flags + 17] = 0x92;
    ASSERT_TRUE(call_jsr(func_FA00));
    EXPECT_EQ(g_cpu.C, 1);
    EXPECT_EQ(g_ram[platform_dir], 2);
    EXPECT_EQ(g_ram[platform_speed + 1], 0x01);
}

// Both tests compare obj_y alone and only the low byte of the x difference: a platform a
// whole screen above or two pages to the side is met as if it were at the player.
TEST(PlatformQuirk, ScreensAreIgnored) {
    Machine m(platform_cart());
    player({0, 0x10, 0, 0x78}, kFalling);
    platform(30, 0x92, {2, 0x14, 0xFF, 0x80});
    g_cpu.X = 0;
    ASSERT_TRUE(call_jsr(func_F97E));
    EXPECT_EQ(g_cpu.C, 1);
    EXPECT_EQ(g_ram[platform_slot], 30);
    // After the vertical test tmp_10 still holds the x distance, $14 - $10 = 4, taken from the low
    // bytes alone. The sideways test then replaces it with its overlap, 12 - 4 = 8.
    EXPECT_EQ(g_ram[tmp_10], 4);
    ASSERT_TRUE(call_jsr(func_FA00));
    EXPECT_EQ(g_cpu.C, 1);
    EXPECT_EQ(g_ram[tmp_10], 8);
}

TEST(PlatformSideways, IgnoresOnScreenBitAndSpeedButNotOneWayOrHidden) {
    Machine m(platform_cart());
    // The player is 8 pixels to the left, so the overlap is 12 - 8 = 4, below the limit and
    // therefore a check of the subtraction itself.
    player({1, 0x78, 0, 0x80}, kRising);
    platform(11, 0x12, {1, 0x80, 0, 0x80});  // solid, off screen
    g_ram[platform_slot] = 0;
    g_cpu.X = 0;
    g_cpu.Y = 0x33;
    ASSERT_TRUE(call_jsr(func_FA00));
    EXPECT_EQ(g_cpu.C, 1);
    EXPECT_EQ(g_ram[platform_slot], 11);
    EXPECT_EQ(g_ram[tmp_10], 4);
    EXPECT_EQ(g_cpu.Y, 0x33);

    // One-way, hidden and neither bit, in that order. Y must also come back unchanged when the
    // search runs through the slots without a hit.
    for (uint8_t flags : {0x91, 0x96, 0x90}) {
        g_ram[obj_sprite_flags + 11] = flags;
        ASSERT_TRUE(call_jsr(func_FA00));
        EXPECT_EQ(g_cpu.C, 0) << int(flags);
        EXPECT_EQ(g_cpu.Y, 0x33);
    }

    g_ram[obj_sprite_flags + 11] = 0x92;
    g_ram[obj_sprite_flags] = 0x00;  // the mover off screen
    ASSERT_TRUE(call_jsr(func_FA00));
    EXPECT_EQ(g_cpu.C, 0);
}

// Distances are absolute values, and carry tells the side: 1 when slot 0 is at or beyond the other
// object, 0 when the difference was negative and had to be negated. In PlayerRight, $0210 - $01F0
// gives $20 with carry 1, and $40 - $90 gives $50 with carry 0. The x screens take part in the
// sign although only the low byte is returned; the y screens are left out, so 5 against 0 in the
// last case still gives 1.
struct DistanceCase {
    const char* what;
    Pos player, other;
    uint8_t dx;
    uint8_t dx_carry;
    uint8_t dy;
    uint8_t dy_carry;
};

const DistanceCase kDistanceCases[] = {
    {"PlayerRight", {2, 0x10, 0, 0x40}, {1, 0xF0, 0, 0x90}, 0x20, 1, 0x50, 0},
    {"PlayerLeft", {1, 0xF0, 0, 0x90}, {2, 0x10, 0, 0x40}, 0x20, 0, 0x50, 1},
    {"TwoPagesModulo256", {2, 0x20, 0, 0x40}, {0, 0x10, 0, 0x40}, 0x10, 1, 0, 1},
    // One page left: the low byte 0 negates to 0 with the carry cleared.
    {"ExactlyOnePageLeft", {1, 0x10, 0, 0x40}, {2, 0x10, 5, 0x41}, 0x00, 0, 1, 0},
};

void PrintTo(const DistanceCase& c, std::ostream* os) { *os << c.what; }

class PlatformDistance : public ::testing::TestWithParam<DistanceCase> {};

TEST_P(PlatformDistance, FromSlotZeroWhateverX) {
    const DistanceCase& c = GetParam();
    Machine m;
    place(0, c.player);
    place(6, c.other);
    // Slot 3 is far from both objects, so a routine that measured from X instead of slot 0 would
    // return other distances.
    place(3, {7, 0x77, 0, 0x10});  // X points here; not used
    g_cpu.X = 3;
    g_cpu.Y = 6;
    const uint8_t s0 = g_cpu.S;
    ASSERT_TRUE(call_jsr(func_FA53));
    EXPECT_EQ(g_cpu.A, c.dx);
    EXPECT_EQ(g_ram[tmp_10], c.dx);
    EXPECT_EQ(g_cpu.C, c.dx_carry);
    EXPECT_EQ(g_cpu.S, s0);
    // X and Y are not loaded again, so this call also depends on the x routine having kept them.
    ASSERT_TRUE(call_jsr(func_FA6C));
    EXPECT_EQ(g_cpu.A, c.dy);
    EXPECT_EQ(g_ram[tmp_11], c.dy);
    EXPECT_EQ(g_cpu.C, c.dy_carry);
    EXPECT_EQ(g_cpu.X, 3);
    EXPECT_EQ(g_cpu.Y, 6);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlatformDistance, ::testing::ValuesIn(kDistanceCases),
                         [](const auto& info) { return std::string(info.param.what); });

// One push of slot 4. The vertical field picks the coordinate pair that moves and the cell the
// distance is read from, tmp_11 for y and tmp_10 for x.
struct PushCase {
    const char* what;
    RoutineFn push;
    bool vertical;
    uint8_t by;
    uint8_t screen, pos;          // before
    uint8_t new_screen, new_pos;  // after
};

const PushCase kPushCases[] = {
    {"UpWithinScreen", func_FAAE, true, 6, 0, 0x40, 0, 0x3A},
    {"UpAcrossTheTop", func_FAAE, true, 6, 0, 0x03, 0xFF, 0xFD},
    {"DownWithinScreen", func_FABF, true, 5, 0, 0x10, 0, 0x15},
    {"DownPastLine240", func_FABF, true, 5, 0, 0xEE, 1, 0x03},
    {"DownToLine240", func_FABF, true, 2, 3, 0xEE, 4, 0x00},
    // The add itself carries: only the screen moves on, the 16 hidden lines are not skipped.
    {"DownCarrying", func_FABF, true, 10, 0, 0xF8, 1, 0x02},
    {"LeftWithinPage", func_FA7D, false, 8, 1, 0x40, 1, 0x38},
    {"LeftAcrossPage", func_FA7D, false, 8, 1, 0x04, 0, 0xFC},
    {"RightWithinPage", func_FA91, false, 8, 1, 0x40, 1, 0x48},
    {"RightAcrossPage", func_FA91, false, 8, 0, 0xFC, 1, 0x04},
};

void PrintTo(const PushCase& c, std::ostream* os) { *os << c.what; }

class PlatformPush : public ::testing::TestWithParam<PushCase> {};

TEST_P(PlatformPush, MovesAndComparesWithTheStart) {
    const PushCase& c = GetParam();
    Machine m;
    const uint16_t screen = c.vertical ? obj_y_screen : obj_x_screen;
    const uint16_t pos = c.vertical ? obj_y : obj_x;
    g_ram[screen + 4] = c.screen;
    g_ram[pos + 4] = c.pos;
    g_ram[c.vertical ? tmp_11 : tmp_10] = c.by;
    // The push ends by comparing the new position with the one saved here, so both cells must be
    // filled before the call.
    g_ram[tmp_03] = c.screen;  // the mover's saved start
    g_ram[tmp_02] = c.pos;
    g_cpu.X = 4;
    ASSERT_TRUE(call_jsr(c.push));
    EXPECT_EQ(g_ram[screen + 4], c.new_screen);
    EXPECT_EQ(g_ram[pos + 4], c.new_pos);
    // Old minus new as 16-bit positions; A is its high byte and carry is clear when a borrow is
    // left. Screens compare as unsigned numbers, so UpAcrossTheTop, $0003 - $FFFD, ends with A =
    // 0, Z set and carry clear, as if the new position were ahead.
    const int diff = (c.screen << 8 | c.pos) - (c.new_screen << 8 | c.new_pos);
    EXPECT_EQ(g_cpu.A, static_cast<uint8_t>(diff >> 8));
    EXPECT_EQ(g_cpu.C, diff >= 0 ? 1 : 0);
    EXPECT_EQ(g_cpu.Z, static_cast<uint8_t>(diff >> 8) == 0 ? 1 : 0);
    EXPECT_EQ(g_cpu.X, 4);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlatformPush, ::testing::ValuesIn(kPushCases),
                         [](const auto& info) { return std::string(info.param.what); });

// The position bytes are compared first and their borrow goes into the screen subtraction, whose
// result sets A and the flags. For NewAhead, $40 - $44 borrows, so 1 - 1 - 1 gives $FF with carry
// clear and N set. For BorrowIntoEqualScreens, 2 - 1 - 1 gives 0 with carry set.
struct CompareCase {
    const char* what;
    uint8_t old_screen, old_pos, new_screen, new_pos;
    uint8_t a, carry, zero, negative;
};

// The zero flag belongs to the screen byte alone: $02:$04 against $01:$FC reads "equal".
const CompareCase kCompareCases[] = {
    {"NewAhead", 1, 0x40, 1, 0x44, 0xFF, 0, 0, 1},
    {"NewBehind", 1, 0x44, 1, 0x40, 0x00, 1, 1, 0},
    {"Same", 1, 0x44, 1, 0x44, 0x00, 1, 1, 0},
    {"BorrowIntoEqualScreens", 2, 0x04, 1, 0xFC, 0x00, 1, 1, 0},
    {"ScreenAhead", 0, 0xF0, 2, 0x10, 0xFE, 0, 0, 1},
};

void PrintTo(const CompareCase& c, std::ostream* os) { *os << c.what; }

class PlatformCompare : public ::testing::TestWithParam<CompareCase> {};

TEST_P(PlatformCompare, XAndYEntries) {
    const CompareCase& c = GetParam();
    Machine m;
    // The x and y entries must give the same results for the same numbers. The compare makes no
    // allowance for the 240-line screen height.
    for (bool vertical : {false, true}) {
        SCOPED_TRACE(vertical ? "y" : "x");
        g_ram[(vertical ? obj_y_screen : obj_x_screen) + 2] = c.new_screen;
        g_ram[(vertical ? obj_y : obj_x) + 2] = c.new_pos;
        g_ram[tmp_03] = c.old_screen;
        g_ram[tmp_02] = c.old_pos;
        g_cpu.X = 2;
        // A clear carry would count as an extra borrow if the first step used it, and Same would
        // then come out as $FF instead of 0.
        g_cpu.C = 0;
        ASSERT_TRUE(call_jsr(vertical ? func_FAD6 : func_FAA2));
        EXPECT_EQ(g_cpu.A, c.a);
        EXPECT_EQ(g_cpu.C, c.carry);
        EXPECT_EQ(g_cpu.Z, c.zero);
        EXPECT_EQ(g_cpu.N, c.negative);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PlatformCompare, ::testing::ValuesIn(kCompareCases),
                         [](const auto& info) { return std::string(info.param.what); });

// The inner loop entries continue from the caller's slot and keep its saved Y.
TEST(PlatformEntries, SlotLoopsStartFromTheCallersSlot) {
    Machine m(platform_cart());
    player({1, 0x80, 0, 0x78}, kFalling);
    platform(25, 0x92, {1, 0x80, 0, 0x80});
    platform(10, 0x92, {1, 0x82, 0, 0x80});
    g_ram[tmp_00] = 0x44;
    // These entries skip the set-up, so the test supplies what it would have left: the caller's Y
    // in tmp_00 and the current slot in both tmp_01 and Y. Starting at 20 leaves out the platform
    // in slot 25 and finds the one in slot 10.
    g_ram[tmp_01] = 20;
    g_cpu.X = 0;
    g_cpu.Y = 20;
    ASSERT_EQ(m.call_addr(0xF989), 1);
    EXPECT_EQ(g_cpu.C, 1);
    EXPECT_EQ(g_ram[platform_slot], 10);
    EXPECT_EQ(g_cpu.Y, 0x44);

    // The first search moved tmp_01 and put $44 back into Y, so both need the start slot again.
    // tmp_00 still holds $44 and can stay.
    g_ram[tmp_01] = 20;
    g_cpu.Y = 20;
    ASSERT_EQ(m.call_addr(0xFA0B), 1);
    EXPECT_EQ(g_cpu.C, 1);
    EXPECT_EQ(g_ram[platform_slot], 10);
    EXPECT_EQ(g_cpu.Y, 0x44);
}

}  // namespace

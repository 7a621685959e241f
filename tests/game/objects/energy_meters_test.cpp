// Energy meters: one meter's seven sprites in the OAM buffer, byte for byte.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "game/objects/internal.h"
#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/harness.h"

namespace {

// Draws single energy meters through func_F2BB and compares the OAM buffer with entries worked out
// here. The test puts the meter number in X, its slot byte in meter_slots and the first free
// buffer offset in oam_index; the routine writes its sprites from there and moves oam_index on.
// clear_oam has to run before the call, so that stray writes show up against the fill value.
constexpr int kFixedBank8k = 31;
constexpr std::array<uint8_t, 5> kTiles = {0xB0, 0xB1, 0xB2, 0xB3, 0xB4};  // 0-4 units
constexpr std::array<uint8_t, 3> kAttr = {0x01, 0x02, 0x03};
constexpr std::array<uint8_t, 3> kX = {0x18, 0x20, 0x28};

CartridgeBuilder meter_cart() {
    CartridgeBuilder cart;
    // The three tables lie back to back: five tiles from $F313, three attributes from $F318, three
    // x positions from $F31B.
    cart.put(kFixedBank8k, 0xF313, std::vector<uint8_t>(kTiles.begin(), kTiles.end()));
    cart.put(kFixedBank8k, 0xF318, std::vector<uint8_t>(kAttr.begin(), kAttr.end()));
    cart.put(kFixedBank8k, 0xF31B, std::vector<uint8_t>(kX.begin(), kX.end()));
    return cart;
}

bool call_jsr(RoutineFn fn) { return jsr(0xC800, fn); }

void clear_oam() {
    // $EE is none of the y, tile, attribute or x values a meter writes here, so an untouched byte
    // can be told from a drawn one.
    for (int i = 0; i < 256; ++i) g_ram[oam_buffer + i] = 0xEE;
}

// The seven entries of meter m showing the given units (already limited to 0-127).
std::vector<uint8_t> expected_meter(int m, int units) {
    std::vector<uint8_t> out;
    // y runs from $48 up the screen to $18, seven sprites of at most 4 units, 28 in all. Units
    // beyond that are left over and not shown, so 127 looks the same as 28.
    for (int y = 0x48; y != 0x10; y -= 8) {
        int u = units >= 4 ? 4 : units;
        units -= u;
        out.insert(out.end(), {static_cast<uint8_t>(y), kTiles[u], kAttr[m], kX[m]});
    }
    return out;
}

std::vector<uint8_t> oam(int from, int bytes) {
    return std::vector<uint8_t>(g_ram + oam_buffer + from, g_ram + oam_buffer + from + bytes);
}

struct MeterCase {
    const char* what;
    int meter;
    // Bit 7 makes the meter visible and the rest selects the energy byte: $83 shows weapon_energy
    // + 3, $8E shows boss_energy.
    uint8_t slot_byte;  // meter_slots entry
    uint16_t energy_at;
    uint8_t energy;
    int units;  // what the sprites show
};

// Bit 7 of the energy is not part of the units: $9C shows $1C, which is 28.
const MeterCase kMeterCases[] = {
    {"Full", 0, 0x80, weapon_energy, 0x1C, 28},
    {"Empty", 1, 0x80, weapon_energy, 0x00, 0},
    {"Thirteen", 2, 0x80, weapon_energy, 13, 13},
    {"OwnedWeaponFlagIgnored", 1, 0x83, weapon_energy + 3, 0x9C, 28},
    {"AboveFullShowsFull", 0, 0x85, weapon_energy + 5, 0x7F, 127},
    {"BossEnergy", 2, 0x8E, boss_energy, 0x05, 5},
};

void PrintTo(const MeterCase& c, std::ostream* os) { *os << c.what; }

class EnergyMeter : public ::testing::TestWithParam<MeterCase> {};

TEST_P(EnergyMeter, SevenSpritesFromTheBottomUp) {
    const MeterCase& c = GetParam();
    Machine m(meter_cart());
    clear_oam();
    g_ram[meter_slots + c.meter] = c.slot_byte;
    g_ram[c.energy_at] = c.energy;
    g_ram[oam_index] = 0x24;
    g_cpu.X = static_cast<uint8_t>(c.meter);
    ASSERT_TRUE(call_jsr(func_F2BB));
    EXPECT_EQ(oam(0x24, 28), expected_meter(c.meter, c.units));
    EXPECT_EQ(g_ram[oam_index], 0x24 + 28);
    EXPECT_EQ(g_ram[oam_buffer + 0x23], 0xEE);  // nothing outside its seven entries
    EXPECT_EQ(g_ram[oam_buffer + 0x24 + 28], 0xEE);
    // The units are counted down while drawing, but the stored energy must keep its value.
    EXPECT_EQ(g_ram[c.energy_at], c.energy);
}

INSTANTIATE_TEST_SUITE_P(Cases, EnergyMeter, ::testing::ValuesIn(kMeterCases),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(EnergyMeterEdges, ThirteenUnitsByteForByte) {
    Machine m(meter_cart());
    clear_oam();
    g_ram[meter_slots + 1] = 0x80;
    g_ram[weapon_energy] = 13;
    g_ram[oam_index] = 0x04;
    g_cpu.X = 1;
    ASSERT_TRUE(call_jsr(func_F2BB));
    // 13 units split into 4, 4, 4, 1, 0, 0, 0 from the bottom, giving tiles $B4 three times, $B1
    // once and $B0 three times.
    const std::vector<uint8_t> want = {
        0x48, 0xB4, 0x02, 0x20, 0x40, 0xB4, 0x02, 0x20, 0x38, 0xB4, 0x02, 0x20,
        0x30, 0xB1, 0x02, 0x20, 0x28, 0xB0, 0x02, 0x20, 0x20, 0xB0, 0x02, 0x20,
        0x18, 0xB0, 0x02, 0x20,
    };
    EXPECT_EQ(oam(0x04, 28), want);
    EXPECT_EQ(g_ram[oam_index], 0x20);
    // The y after the last sprite: $18 less 8.
    EXPECT_EQ(g_ram[tmp_03], 0x10);
}

TEST(EnergyMeterEdges, HiddenMeterDrawsNothing) {
    Machine m(meter_cart());
    clear_oam();
    g_ram[meter_slots] = 0x00;
    // Full energy, so the empty buffer is due to the slot byte without bit 7.
    g_ram[weapon_energy] = 0x1C;
    g_ram[oam_index] = 0x40;
    g_cpu.X = 0;
    ASSERT_TRUE(call_jsr(func_F2BB));
    EXPECT_EQ(g_ram[oam_index], 0x40);
    EXPECT_EQ(oam(0, 256), std::vector<uint8_t>(256, 0xEE));
}

// A meter that reaches the end of the buffer stops at the entry $FC with oam_index 0; a
// meter started at oam_index 0 then draws nothing.
TEST(EnergyMeterEdges, FullBufferStopsTheMeter) {
    Machine m(meter_cart());
    clear_oam();
    g_ram[meter_slots + 0] = 0x80;
    g_ram[meter_slots + 2] = 0x80;
    g_ram[weapon_energy] = 0x1C;
    // From $F0 there is room for four entries of 4 bytes; after the one at $FC the index wraps to
    // 0.
    g_ram[oam_index] = 0xF0;
    g_cpu.X = 0;
    ASSERT_TRUE(call_jsr(func_F2BB));
    std::vector<uint8_t> want = expected_meter(0, 28);
    want.resize(16);
    EXPECT_EQ(oam(0xF0, 16), want);
    EXPECT_EQ(g_ram[oam_index], 0x00);
    EXPECT_EQ(g_ram[oam_buffer + 0xEF], 0xEE);

    // Meter 2 is visible and has full energy too, so only the index of 0 keeps it from drawing.
    g_cpu.X = 2;
    ASSERT_TRUE(call_jsr(func_F2BB));
    EXPECT_EQ(g_ram[oam_index], 0x00);
    EXPECT_EQ(oam(0, 0xF0), std::vector<uint8_t>(0xF0, 0xEE));
}

}  // namespace

/*
 * Checks the NES memory map through nes_read, nes_write and the pointer reads, comparing results
 * with the globals behind them. Each test builds a Machine first, then sets RAM, pad or bank state
 * directly and reads it back over the bus. Pad tests write 1 then 0 to $4016, since the buttons
 * are latched on that fall.
 */
#include <gtest/gtest.h>

#include "runtime/bus.h"
#include "tests/support/harness.h"

TEST(Bus, RamMirrorsShareOneByte) {
    Machine m;
    nes_write(0x0800, 0x5A);
    // The 2 KB of RAM repeats every $800 bytes, so $0800, $1000 and $1800 all land on $0000.
    for (uint16_t a : {0x0000, 0x1000, 0x1800}) EXPECT_EQ(nes_read(a), 0x5A) << std::hex << a;
}

TEST(Bus, UnmappedAreasAndIoPage) {
    Machine m;
    EXPECT_EQ(nes_read(0x5000), 0xFF);
    EXPECT_EQ(nes_read(0x4018), 0x00);
    nes_write(0x5000, 0x12);
    EXPECT_EQ(nes_read(0x5000), 0xFF);
    nes_write(0x6123, 0x77);
    EXPECT_EQ(nes_read(0x6123), 0x77);
    EXPECT_EQ(g_sram[0x0123], 0x77);
}

TEST(Bus, SramIsFilledWithFfAtPowerOn) {
    Machine m;
    EXPECT_EQ(nes_read(0x6000), 0xFF);
    EXPECT_EQ(nes_read(0x7FFF), 0xFF);
}

TEST(Bus, PadShiftOrderAndTail) {
    Machine m;
    g_controller1_buttons = 0b10100101;  // A, SELECT, DOWN, RIGHT
    nes_write(0x4016, 1);
    EXPECT_EQ(nes_read(0x4016), 0x41);  // strobe high: always A, no shifting
    EXPECT_EQ(nes_read(0x4016), 0x41);
    nes_write(0x4016, 0);
    const uint8_t expected[8] = {1, 0, 1, 0, 0, 1, 0, 1};
    // Bit 7 comes out first, in bit 0 of the read; $40 is set in every pad read.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(nes_read(0x4016), 0x40 | expected[i]) << i;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(nes_read(0x4016), 0x40);
}

TEST(Bus, StrobeFallingEdgeLatchesOnce) {
    Machine m;
    g_controller2_buttons = 0x80;
    nes_write(0x4016, 1);
    nes_write(0x4016, 0);
    g_controller2_buttons = 0x00;
    nes_write(0x4016, 0);  // already low: no new latch
    // A second latch would have loaded $00 and given $40 here.
    EXPECT_EQ(nes_read(0x4017), 0x41);
}

TEST(Bus, Write4017GoesToTheApuNotThePadPort) {
    Machine m;
    g_controller2_buttons = 0x80;
    nes_write(0x4016, 1);
    nes_write(0x4016, 0);
    nes_write(0x4017, 0x00);  // would be a strobe if it reached the pad port
    nes_write(0x4017, 0x01);
    uint8_t p1, p2, strobe;
    runtime_get_controller_shift(&p1, &p2, &strobe);
    EXPECT_EQ(strobe, 0);
    EXPECT_EQ(p2, 0x80);
}

TEST(Bus, OamDmaAlwaysStartsAtIndexZero) {
    Machine m;
    // The XOR gives every index a different value, so a copy begun at OAM index 4 would fail at
    // once.
    for (int i = 0; i < 256; ++i) g_ram[0x300 + i] = static_cast<uint8_t>(i ^ 0x5A);
    nes_write(0x2003, 4);
    nes_write(0x4014, 0x03);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(g_ppu_oam[i], static_cast<uint8_t>(i ^ 0x5A)) << i;
}

TEST(Bus, PointerReadsWrapAsThe6502Does) {
    Machine m;
    g_ram[0xFF] = 0x34;
    g_ram[0x00] = 0x12;
    g_ram[0x100] = 0x99;
    // The high byte comes from $00, not $100, which would give $9934.
    EXPECT_EQ(nes_read16zp(0xFF), 0x1234);
    g_ram[0x2FF] = 0x78;
    g_ram[0x200] = 0x56;
    g_ram[0x300] = 0x99;
    EXPECT_EQ(nes_read16_jmpbug(0x02FF), 0x5678);
    // The plain read crosses the page and takes its high byte from $0300.
    EXPECT_EQ(nes_read16(0x02FF), 0x9978);
}

TEST(Bus, PrgReadsFollowTheMappedBanks) {
    CartridgeBuilder cart;
    cart.put(5, 0x8000, {0xAB}).put(8, 0xA000, {0xCD}).put(31, 0xFFFC, {0xEF});
    Machine m(cart);
    m.map_prg(5, 8);
    EXPECT_EQ(nes_read(0x8000), 0xAB);
    EXPECT_EQ(nes_read(0xA000), 0xCD);
    // Bank 31 is read here although map_prg was given only 5 and 8.
    EXPECT_EQ(nes_read(0xFFFC), 0xEF);
}

TEST(Bus, PowerOnState) {
    Machine m;
    g_ram[5] = 1;
    runtime_init();
    EXPECT_EQ(g_cpu.S, 0xFD);
    EXPECT_EQ(g_cpu.I, 1);
    // The OR is 0 only if every one of these is 0.
    EXPECT_EQ(g_cpu.A | g_cpu.X | g_cpu.Y | g_cpu.P | g_cpu.N | g_cpu.V | g_cpu.D | g_cpu.Z | g_cpu.C, 0);
    EXPECT_EQ(g_ram[5], 0);
}

TEST(Bus, LightGunOffLeaves4017AsPadPort) {
    Machine m;
    ASSERT_EQ(g_zapper_enabled, 0);
    g_zapper_trigger = 1;
    g_controller2_buttons = 0;
    nes_write(0x4016, 1);
    nes_write(0x4016, 0);
    EXPECT_EQ(nes_read(0x4017), 0x40);
    g_zapper_trigger = 0;
}

// Verify modes fall back to the native run; machine snapshots capture, restore and compare.
#include "tools/verify.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "nes/mapper.h"
#include "nes/ppu.h"
#include "runtime/cpu.h"

namespace {

// Modes 1 and 2 both drop to 0 with one message. The first call changes g_run_mode, so the second
// finds mode 0 and stays silent, just as the third case does from the start.
TEST(VerifyMode, FallsBackToNativeOnceWithAMessage) {
    struct Case {
        int mode;
        const char* want;
    };
    const Case cases[] = {
        {1, "[verify] Nestopia not compiled in, falling back to native\n"},
        {2, "[verify] Nestopia not compiled in, falling back to native\n"},
        {0, ""},
    };
    for (const Case& c : cases) {
        g_run_mode = c.mode;
        testing::internal::CaptureStderr();
        verify_mode_init("game.nes");
        verify_mode_init("game.nes");  // already native: says nothing more
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.want) << c.mode;
        EXPECT_EQ(g_run_mode, 0) << c.mode;
    }
    EXPECT_EQ(verify_mode_get_divergence_count(), 0);
}

// Fills the memories with known patterns before each test and puts the CPU, frame count and bank
// back afterwards. Pattern memory and PPU registers are neither set nor restored here, so a test
// that changes them answers for them itself.
class SnapshotTest : public testing::Test {
protected:
    void SetUp() override {
        saved_cpu_ = g_cpu;
        saved_frame_ = g_frame_count;
        saved_bank_ = g_current_bank;
        for (int i = 0; i < 2048; ++i) g_ram[i] = static_cast<uint8_t>(i);
        // The shift makes each value differ from the address's low byte; offset 0x123 holds 0x24.
        for (int i = 0; i < 8192; ++i) g_sram[i] = static_cast<uint8_t>(i >> 3);
        for (int i = 0; i < 4096; ++i) g_ppu_nt[i] = static_cast<uint8_t>(i * 9);
        std::memset(g_ppu_oam, 0x40, sizeof g_ppu_oam);
        std::memset(g_ppu_pal, 0x0F, sizeof g_ppu_pal);
    }
    void TearDown() override {
        g_cpu = saved_cpu_;
        g_frame_count = saved_frame_;
        g_current_bank = saved_bank_;
    }
    std::unique_ptr<NesSnapshot> a_ = std::make_unique<NesSnapshot>();
    std::unique_ptr<NesSnapshot> b_ = std::make_unique<NesSnapshot>();
    Cpu6502 saved_cpu_{};
    uint64_t saved_frame_ = 0;
    int saved_bank_ = 0;
};

TEST_F(SnapshotTest, SnapshotEqualsItself) {
    nes_snapshot_capture(a_.get());
    NesSnapshotDiff d[4];
    EXPECT_EQ(nes_snapshot_compare(a_.get(), a_.get(), d, 4), 0);
}

// The entry gives the CPU address, 0x6000 + 0x123, and both values in argument order: 0x24 from
// the first snapshot and its complement 0xDB from the second.
TEST_F(SnapshotTest, OneSramByteGivesOneSramEntry) {
    nes_snapshot_capture(a_.get());
    g_sram[0x123] ^= 0xFF;
    nes_snapshot_capture(b_.get());
    NesSnapshotDiff d[4];
    ASSERT_EQ(nes_snapshot_compare(a_.get(), b_.get(), d, 4), 1);
    EXPECT_EQ(d[0].addr, 0x6123);
    EXPECT_EQ(d[0].first, static_cast<uint8_t>(0x123 >> 3));
    EXPECT_EQ(d[0].second, static_cast<uint8_t>(~(0x123 >> 3)));
    EXPECT_STREQ(d[0].region, "sram");
}

TEST_F(SnapshotTest, RegionsInOrderAndTheFullCountBeyondCapacity) {
    nes_snapshot_capture(a_.get());
    // The regions are changed in the reverse of the order expected below, so that order must come
    // from the comparison itself.
    g_ppu_nt[0x3FF] ^= 1;
    g_ppu_pal[0x11] ^= 1;
    g_ppu_oam[200] ^= 1;
    g_sram[1] ^= 1;
    g_ram[0x7FF] ^= 1;
    // Not compared: CPU, pattern memory, registers, bank and frame count.
    g_cpu.A ^= 1;
    g_chr_ram[0] ^= 1;
    g_ppuctrl ^= 1;
    g_current_bank += 1;
    g_frame_count += 1;
    nes_snapshot_capture(b_.get());
    // A second flip undoes the first, since TearDown does not restore these two.
    g_chr_ram[0] ^= 1;
    g_ppuctrl ^= 1;

    NesSnapshotDiff d[8];
    ASSERT_EQ(nes_snapshot_compare(a_.get(), b_.get(), d, 8), 5);
    // OAM entries carry the plain index, 200; the others carry bus addresses, such as 0x3F00 +
    // 0x11 for the palette and 0x2000 + 0x3FF for the name tables.
    const struct {
        uint16_t addr;
        const char* region;
    } want[] = {{0x07FF, "ram"}, {0x6001, "sram"}, {200, "oam"}, {0x3F11, "pal"}, {0x23FF, "nt"}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(d[i].addr, want[i].addr) << i;
        EXPECT_STREQ(d[i].region, want[i].region) << i;
    }
    // With room for two, the first two entries are stored but all five are counted.
    NesSnapshotDiff few[2];
    std::memset(few, 0, sizeof few);
    EXPECT_EQ(nes_snapshot_compare(a_.get(), b_.get(), few, 2), 5);
    EXPECT_STREQ(few[1].region, "sram");
    NesSnapshotDiff untouched{};
    EXPECT_EQ(nes_snapshot_compare(a_.get(), b_.get(), &untouched, 0), 5);
    EXPECT_EQ(untouched.region, nullptr);
    // A null buffer is allowed whatever the capacity says: the differences are just counted.
    EXPECT_EQ(nes_snapshot_compare(a_.get(), b_.get(), nullptr, 8), 5);
}

TEST_F(SnapshotTest, RestorePutsTheCapturedStateBack) {
    g_cpu = {1, 2, 3, 0xFD, 0x24, 0, 0, 0, 1, 0, 1};
    g_ppuctrl = 0x80;
    g_ppuscroll_x = 9;
    g_frame_count = 77;
    g_current_bank = 4;
    nes_snapshot_capture(a_.get());
    const uint16_t ppuaddr_before = runtime_get_ppuaddr();

    // Everything checked later is disturbed first, so a field the restore missed would show.
    g_cpu = {};
    g_ram[5] ^= 0xFF;
    g_chr_ram[100] ^= 0xFF;
    g_ppu_nt[9] ^= 0xFF;
    g_ppuctrl = 0;
    g_ppuscroll_x = 0;
    g_frame_count = 1000;
    g_current_bank = 0;
    // The XOR guarantees a value other than the one at capture time, so a restore that touched the
    // address would be noticed.
    runtime_set_ppuaddr(static_cast<uint16_t>(ppuaddr_before ^ 0x1234));
    nes_snapshot_restore(a_.get());

    nes_snapshot_capture(b_.get());
    // Compares whole snapshots byte by byte, padding included, so a capture must fill equal states
    // identically.
    EXPECT_EQ(std::memcmp(a_.get(), b_.get(), sizeof(NesSnapshot)), 0);
    EXPECT_EQ(g_cpu.S, 0xFD);
    EXPECT_EQ(g_frame_count, 77u);
    EXPECT_EQ(g_current_bank, 4);
    // The PPU address is not part of a snapshot.
    EXPECT_EQ(runtime_get_ppuaddr(), static_cast<uint16_t>(ppuaddr_before ^ 0x1234));
    // Put back by hand, since the restore leaves it changed.
    runtime_set_ppuaddr(ppuaddr_before);
}

}  // namespace

// Bank switching and the CHR bank shadows, run on a synthetic cartridge.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "game/kernel/internal.h"
#include "game/ram.h"
#include "nes/mapper.h"
#include "nes/ppu.h"
#include "runtime/bus.h"
#include "runtime/clock.h"
#include "runtime/fiber.h"
#include "runtime/kit.h"
#include "runtime/policy.h"
#include "tests/game/kernel/kernel_test_support.h"
#include "tests/support/harness.h"

namespace {

using namespace kernel_test;

// ---- bank switching ------------------------------------------------------------------

TEST(KernelBanks, SwitchMapsWantedBanksAndRecordsThem) {
    Machine m;
    set_bank_start_values(m, 0x1C, 0x1D);
    m.map_prg(0, 1);
    g_ram[prg_r7] = 0x05;
    g_cpu.X = 0x33;
    g_cpu.Y = 0x44;
    ASSERT_EQ(m.call(func_FF6B), 1);
    MapperState st = mapper_state();
    EXPECT_EQ(st.mmc3_regs[6], 0x1C);
    EXPECT_EQ(st.mmc3_regs[7], 0x05);
    EXPECT_EQ(st.mmc3_bank_select & 7, 7);
    EXPECT_EQ(m.ram(prg_r6_applied), 0x1C);
    EXPECT_EQ(m.ram(prg_r7_applied), 0x05);
    EXPECT_EQ(m.ram(bank_select_shadow), 7);
    EXPECT_EQ(m.ram(bank_switching), 0);
    EXPECT_EQ(g_cpu.X, 0x33);
    EXPECT_EQ(g_cpu.Y, 0x44);
    EXPECT_EQ(g_cpu.S, 0xFF);  // the RTS of a routine entered without a JSR
}

// An NMI landing on any instruction of the switch, even between a bank-select write and
// its data write, and updating the CHR banks on the way, leaves the wanted PRG banks.
TEST(KernelBanks, NmiOnAnyInstructionOfTheSwitchRestoresTheSelectedRegister) {
    std::vector<int> select_seen_by_nmi;
    for (int k = 1; k <= 59; ++k) {
        Machine m;
        set_bank_start_values(m, 0x08, 0x0B);
        m.map_prg(0, 1);
        g_ram[chr_update_flag] = 0xFF;
        nes_write(0x2000, 0x80);
        int fired = 0;
        Machine::set_frame_callback([&] {
            fired += 1;
            select_seen_by_nmi.push_back(mapper_state().mmc3_bank_select & 7);
            nmi_mapper_work();
        });
        g_clock.frame_cycles = kFrameCycles - k;
        ASSERT_EQ(m.call(func_FF6B), 1);
        SCOPED_TRACE(k);
        EXPECT_EQ(fired, 1);
        MapperState st = mapper_state();
        EXPECT_EQ(st.mmc3_regs[6], 0x08);
        EXPECT_EQ(st.mmc3_regs[7], 0x0B);
        EXPECT_EQ(st.mmc3_regs[0], 0x40);
        EXPECT_EQ(st.mmc3_regs[5], 0x0B);
        EXPECT_EQ(m.ram(chr_update_flag), 0);
    }
    // The NMI did fall while R6 and while R7 was selected and not yet written.
    EXPECT_NE(std::count(select_seen_by_nmi.begin(), select_seen_by_nmi.end(), 6), 0);
    EXPECT_NE(std::count(select_seen_by_nmi.begin(), select_seen_by_nmi.end(), 7), 0);
}

TEST(KernelBanks, ChrApplyWritesSixPairsOnlyWhenAsked) {
    Machine m;
    set_bank_start_values(m, 0x1C, 0x1D);
    m.set_ram(chr_bank_shadow, {0x10, 0x12, 0x21, 0x22, 0x23, 0x24});
    g_ram[chr_update_flag] = 0;
    m.call(func_FF41);
    EXPECT_NE(mapper_state().mmc3_regs[0], 0x10);

    g_ram[chr_update_flag] = 0xFF;
    m.call(func_FF41);
    MapperState st = mapper_state();
    const uint8_t want[6] = {0x10, 0x12, 0x21, 0x22, 0x23, 0x24};
    for (int r = 0; r < 6; ++r) EXPECT_EQ(st.mmc3_regs[r], want[r]) << r;
    EXPECT_EQ(st.mmc3_bank_select & 7, 5);
    EXPECT_EQ(m.ram(chr_update_flag), 0);
    EXPECT_EQ(g_cpu.X, 6);

    // $FF45 writes whatever the flag says; $FF3C raises the flag with A = $FF.
    g_ram[chr_bank_shadow + 5] = 0x30;
    g_ram[chr_update_flag] = 0;
    m.call(func_FF45);
    EXPECT_EQ(mapper_state().mmc3_regs[5], 0x30);
    g_cpu.X = 9;
    m.call(func_FF3C);
    EXPECT_EQ(m.ram(chr_update_flag), 0xFF);
    EXPECT_EQ(g_cpu.A, 0xFF);
    EXPECT_EQ(g_cpu.X, 9);
}

// Entries reached through the dispatcher start at their own instruction.
TEST(KernelBanks, DispatcherEntriesStartMidRoutine) {
    Machine m;
    set_bank_start_values(m, 0x08, 0x0B);
    m.map_prg(0x02, 0x03);
    // $FF7B: from the R7 half of the switch on; R6 stays as mapped.
    ASSERT_EQ(m.call_addr(0xFF7B), 1);
    EXPECT_EQ(mapper_state().mmc3_regs[6], 0x02);
    EXPECT_EQ(mapper_state().mmc3_regs[7], 0x0B);
    // $FFC5: the end of the service: clears the put-off count and re-applies both banks.
    g_ram[sound_pending] = 4;
    g_cpu.S = 0xFD;
    ASSERT_EQ(m.call_addr(0xFFC5), 1);
    EXPECT_EQ(m.ram(sound_pending), 0);
    EXPECT_EQ(mapper_state().mmc3_regs[6], 0x08);
    // $F8A6: the store of a request whose slot was found free.
    m.set_ram(tmp_00, {0x09, 0x55});
    g_cpu.X = 2;
    ASSERT_EQ(m.call_addr(0xF8A6), 1);
    EXPECT_EQ(m.ram(sound_queue + 2), 0x55);
    EXPECT_EQ(m.ram(sound_queue_write), 3);
    EXPECT_EQ(g_cpu.X, 0x09);
}

}  // namespace

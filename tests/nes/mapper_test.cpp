// Cartridge mapper models: PRG windows and bank bookkeeping, CHR banks in pattern memory,
// the MMC3 scanline counter, mirroring, the state record, MMC1, GxROM and NROM.
#include "nes/mapper.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/bus.h"
#include "runtime/cpu.h"
#include "runtime/shadow_stack.h"
#include "tests/support/cartridge.h"
#include "tests/support/harness.h"

namespace {

// Every 8 KB PRG bank b starts with byte b and ends with byte b ^ $FF.
CartridgeBuilder marked_cart(int mapper = 4, int prg16 = 16, int chr8 = 16) {
    // The PRG marks identify a bank from either end of a page. With 32 banks, bank 5 starts with
    // $05 and ends with $FA. A chr8 of 0 makes a cartridge without CHR data.
    CartridgeBuilder cart;
    cart.mapper(mapper).prg_banks_16k(prg16).chr_banks_8k(chr8);
    for (int b = 0; b < prg16 * 2; ++b) {
        cart.put(b, 0x8000, {static_cast<uint8_t>(b)});
        cart.put(b, 0x9FFF, {static_cast<uint8_t>(b ^ 0xFF)});
    }
    // Every 1 KB CHR bank is filled with its own number.
    std::vector<uint8_t> chr(static_cast<size_t>(chr8) * 8192);
    // A bank number must fit in one byte, so the fill stays unambiguous up to 256 banks of 1 KB.
    // The default 16 units of 8 KB give 128 banks, numbered 0 to 127.
    for (size_t i = 0; i < chr.size(); ++i) chr[i] = static_cast<uint8_t>(i / 1024);
    if (!chr.empty()) cart.put_chr(0, chr);
    return cart;
}

// The 8 KB bank the bus shows in CPU page p ($8000, $A000, $C000, $E000), checked at both
// ends of the page; -1 when the two ends disagree.
int bank_at(int p) {
    // Page 2, for example, gives $8000 + 2 * $2000 = $C000. Valid pages are 0 to 3.
    uint16_t base = static_cast<uint16_t>(0x8000 + p * 0x2000);
    uint8_t first = nes_read(base);
    uint8_t last = nes_read(static_cast<uint16_t>(base + 0x1FFF));
    // Bank 5 reads 5 and then $FA, which matches 5 ^ $FF. Open bus that returns $FF at both ends
    // fails the comparison, because $FF ^ $FF is 0, and so gives -1 instead of a false bank
    // number.
    return (last == (first ^ 0xFF)) ? first : -1;
}

// The 1 KB CHR bank copied into pattern memory at $0000 + 1 KB * slot (-1: mixed content).
int chr_bank_at(int slot) {
    // Reads pattern memory directly, so it sees what the mapper copied and not what the registers
    // say. Slot 4 is $1000, and the slot must be 0 to 7 to stay inside the 8 KB.
    const uint8_t* p = g_chr_ram + slot * 1024;
    for (int i = 1; i < 1024; ++i)
        if (p[i] != p[0]) return -1;
    return p[0];
}

// Writes one MMC3 register through its select and data ports. The select write replaces the mode
// bits too: bit 6 (PRG mode) and bit 7 (CHR mode) are cleared unless they are passed in
// select_high_bits. The index stays selected afterwards, so a later plain write to $8001 goes to
// the same register.
void mmc3_reg(int index, uint8_t value, uint8_t select_high_bits = 0) {
    nes_write(0x8000, static_cast<uint8_t>(select_high_bits | index));
    nes_write(0x8001, value);
}

// Takes a snapshot that can be compared with memcmp. mapper_get_state leaves the padding bytes of
// the record alone, so they are zeroed first; without that, two equal states could differ in stack
// garbage.
MapperState state_now() {
    MapperState s;
    std::memset(&s, 0, sizeof s);
    mapper_get_state(&s);
    return s;
}

// ---------------------------------------------------------------------------------------
// MMC3 PRG windows

struct PrgCase {
    // The register values are raw and may exceed the bank count. current_bank and bank_a000 are 16
    // KB numbers, that is the wrapped 8 KB bank divided by two: R6=$1C is 8 KB bank 28 and 16 KB
    // bank 14, and R7=$5E is 94 % 32 = 30, giving 15.
    uint8_t r6, r7, select;
    int pages[4];
    int current_bank, r6_odd, r7_even, bank_a000;
};

TEST(Mmc3Prg, WindowsAndBookkeeping) {
    const PrgCase cases[] = {
        {0x1C, 0x1D, 0x00, {28, 29, 30, 31}, 14, 0, 0, 14},
        {0x1C, 0x1D, 0x40, {30, 29, 28, 31}, 14, 0, 0, 14},  // bookkeeping follows R6
        {0x05, 0x02, 0x00, {5, 2, 30, 31}, 2, 1, 1, 1},
        {0x05, 0x02, 0x40, {30, 2, 5, 31}, 2, 1, 1, 1},
        {0x18, 0x03, 0x00, {24, 3, 30, 31}, 12, 0, 0, 1},
        // Beyond the 32 banks: wraps modulo the bank count.
        {0x21, 0xFF, 0x00, {1, 31, 30, 31}, 0, 1, 0, 15},
        {0x40, 0x5E, 0x40, {30, 30, 0, 31}, 0, 0, 1, 15},
    };
    Machine m(marked_cart());
    for (const PrgCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "R6=" << int(c.r6) << " R7=" << int(c.r7)
                                        << " select=" << int(c.select));
        // Selecting register 6 with a plain 6 also clears the PRG mode bit left by the previous
        // case. The mode under test is set last, by a select write with no data write after it, so
        // the bookkeeping is checked after a mode change as well as after register writes.
        nes_write(0x8000, 6);
        nes_write(0x8001, c.r6);
        nes_write(0x8000, 7);
        nes_write(0x8001, c.r7);
        nes_write(0x8000, c.select);
        for (int p = 0; p < 4; ++p) EXPECT_EQ(bank_at(p), c.pages[p]) << "page " << p;
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ(mapper_peek_prg(static_cast<uint16_t>(0x8000 + p * 0x2000)), c.pages[p]);
        EXPECT_EQ(g_current_bank, c.current_bank);
        EXPECT_EQ(g_mmc3_r6_odd, c.r6_odd);
        EXPECT_EQ(g_mmc3_r7_even, c.r7_even);
        EXPECT_EQ(g_mmc3_bank_a000, c.bank_a000);
        // The pages are raw pointers into the image, so an unwrapped bank number would read
        // outside it. The PRG data begins after the 16-byte header, and each page needs its full 8
        // KB within the 32 banks.
        for (int p = 0; p < 4; ++p) {
            const uint8_t* prg = m.image.data() + 16;
            EXPECT_GE(g_prg_pages[p], prg);
            EXPECT_LE(g_prg_pages[p] + 0x2000, prg + 32 * 0x2000);
        }
    }
}

TEST(Mmc3Prg, PowerOnWindowsAndModeChangeOnlyOnBit6) {
    Machine m(marked_cart());
    // R6 and R7 both start at bank 0, so the two switchable pages show the same bank, while the
    // upper pages show the last two of the 32.
    EXPECT_EQ(bank_at(0), 0);
    EXPECT_EQ(bank_at(1), 0);
    EXPECT_EQ(bank_at(2), 30);
    EXPECT_EQ(bank_at(3), 31);
    m.map_prg(3, 4);
    EXPECT_EQ(bank_at(0), 3);
    // Writing the bank select without changing bit 6 keeps the windows.
    nes_write(0x8000, 0x86);
    EXPECT_EQ(bank_at(0), 3);
    // $C6 sets bit 6 and selects R6. The $8000 page now shows the second-last bank, 30, and R6's
    // bank 3 moves to $C000. The data write further down reaches R6 because of this selection.
    nes_write(0x8000, 0xC6);
    EXPECT_EQ(bank_at(0), 30);
    EXPECT_EQ(bank_at(2), 3);
    // R6 in PRG mode 1 moves the $C000 page only.
    nes_write(0x8001, 9);
    EXPECT_EQ(bank_at(0), 30);
    EXPECT_EQ(bank_at(1), 4);
    EXPECT_EQ(bank_at(2), 9);
    EXPECT_EQ(bank_at(3), 31);
    // R6=9 gives 9 / 2 = 4 with the odd flag set, although the bank is visible at $C000 and not at
    // $8000.
    EXPECT_EQ(g_current_bank, 4);
    EXPECT_EQ(g_mmc3_r6_odd, 1);
}

TEST(Mmc3Prg, SixteenKilobyteWindows) {
    Machine m(marked_cart());
    const uint8_t* prg = m.image.data() + 16;

    // Adjacent pages: the window is the PRG data itself.
    m.map_prg(10, 11);
    const uint8_t* low = mapper_get_switchable_bank();
    ASSERT_NE(low, nullptr);
    EXPECT_EQ(low, prg + 10 * 0x2000);
    const uint8_t* high = mapper_get_fixed_bank();
    EXPECT_EQ(high, prg + 30 * 0x2000);

    // Pages apart: the window is assembled from both.
    m.map_prg(7, 20);
    low = mapper_get_switchable_bank();
    ASSERT_NE(low, nullptr);
    EXPECT_EQ(std::memcmp(low, prg + 7 * 0x2000, 0x2000), 0);
    EXPECT_EQ(std::memcmp(low + 0x2000, prg + 20 * 0x2000, 0x2000), 0);

    nes_write(0x8000, 0x40);  // PRG mode 1: $C000 shows R6, $E000 the last bank
    // In PRG mode 1 the name no longer fits literally: the first half of this window is R6's bank
    // 7 and only the second half is the last bank, 31.
    high = mapper_get_fixed_bank();
    EXPECT_EQ(std::memcmp(high, prg + 7 * 0x2000, 0x2000), 0);
    EXPECT_EQ(std::memcmp(high + 0x2000, prg + 31 * 0x2000, 0x2000), 0);
    low = mapper_get_switchable_bank();
    EXPECT_EQ(std::memcmp(low, prg + 30 * 0x2000, 0x2000), 0);
    EXPECT_EQ(std::memcmp(low + 0x2000, prg + 20 * 0x2000, 0x2000), 0);

    // A later switch is seen by the next call.
    nes_write(0x8000, 0x47);
    nes_write(0x8001, 2);
    low = mapper_get_switchable_bank();
    EXPECT_EQ(low[0x2000], 2);
    EXPECT_EQ(low[0], 30);
}

// With zero banks there is nothing to take a modulo by, so register writes must leave the page
// pointers null. The two read paths differ here: the bus returns $FF, while mapper_peek_prg
// returns 0.
TEST(Mmc3Prg, NoPrgDataReadsFF) {
    mapper_init(nullptr, 0, 4, 0);
    nes_write(0x8000, 6);
    nes_write(0x8001, 3);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(g_prg_pages[p], nullptr);
    EXPECT_EQ(nes_read(0x8000), 0xFF);
    EXPECT_EQ(nes_read(0xFFFC), 0xFF);
    EXPECT_EQ(mapper_peek_prg(0xC000), 0);
    EXPECT_EQ(mapper_get_switchable_bank(), nullptr);
    EXPECT_EQ(mapper_get_fixed_bank(), nullptr);
    EXPECT_EQ(g_current_bank, 0);
}

TEST(Mmc3Prg, PeekBelowCartridgeIsZero) {
    Machine m(marked_cart());
    EXPECT_EQ(mapper_peek_prg(0x7FFF), 0);
    // $FFFF is the last byte of bank 31, so the expected value is that bank's end mark, 31 ^ $FF =
    // 224.
    EXPECT_EQ(mapper_peek_prg(0xFFFF), 31 ^ 0xFF);
}

// ---------------------------------------------------------------------------------------
// MMC3 CHR banks

struct ChrCase {
    // R0 and R1 each select a 2 KB pair and R2 to R5 select 1 KB each, which fills the eight
    // slots. Bit 7 of select exchanges the two 4 KB halves.
    uint8_t regs[6];
    uint8_t select;
    int slots[8];  // 1 KB bank in each 1 KB slot of pattern memory
};

TEST(Mmc3Chr, BanksInPatternMemory) {
    // For the wrapping case, R0=$82 is 130, and 130 % 128 = 2 gives banks 2 and 3. R1=$FF first
    // loses its low bit, and 254 % 128 = 126 gives banks 126 and 127. R4=$C0 is 192, which becomes
    // 64.
    const ChrCase cases[] = {
        {{0, 2, 4, 5, 6, 7}, 0x00, {0, 1, 2, 3, 4, 5, 6, 7}},
        {{10, 21, 100, 3, 127, 64}, 0x00, {10, 11, 20, 21, 100, 3, 127, 64}},  // R1 odd: $FE
        {{11, 20, 100, 3, 127, 64}, 0x80, {100, 3, 127, 64, 10, 11, 20, 21}},  // R0 odd
        // Beyond the 128 banks of 1 KB: wraps.
        {{0x82, 0xFF, 0x80, 0x81, 0xC0, 0xFF}, 0x00, {2, 3, 126, 127, 0, 1, 64, 127}},
    };
    Machine m(marked_cart());
    for (const ChrCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "select=" << int(c.select) << " R0=" << int(c.regs[0]));
        for (int i = 0; i < 6; ++i) mmc3_reg(i, c.regs[i], c.select);
        for (int s = 0; s < 8; ++s) EXPECT_EQ(chr_bank_at(s), c.slots[s]) << "slot " << s;
        uint8_t regs[6], select = 0;
        mapper_get_mmc3_chr_regs(regs, &select);
        // The getter returns the registers as they were written. Clearing the low bit of R0 and R1
        // and wrapping happen only when banks are applied, so $FF comes back as $FF. The select
        // byte still holds the last index, 5, with the mode bit.
        EXPECT_EQ(std::memcmp(regs, c.regs, 6), 0);
        EXPECT_EQ(select, c.select | 5);
    }
}

TEST(Mmc3Chr, ModeBitReappliesAndTraceRecordsRoutine) {
    Machine m(marked_cart());
    // R0 to R5 become 8, 10, 12, 14, 16 and 18. In CHR mode 0, slot 0 belongs to R0 and slot 4 to
    // R2, hence banks 8 and 12.
    for (int i = 0; i < 6; ++i) mmc3_reg(i, static_cast<uint8_t>(8 + i * 2));
    EXPECT_EQ(chr_bank_at(0), 8);
    EXPECT_EQ(chr_bank_at(4), 12);

    int count = 0, head = 0;
    mapper_get_chr_trace(&count, &head);
    // The power-on application and the six register writes have already filled part of the ring,
    // so only the growth from here on is checked.
    const int before = count;
    g_frame_count = 77;
    {
        RoutineScope scope("func_C0DE");
        nes_write(0x8000, 0x80);  // bit 7 changes: the banks swap halves
    }
    EXPECT_EQ(chr_bank_at(0), 12);
    EXPECT_EQ(chr_bank_at(4), 8);
    mapper_get_chr_trace(&count, &head);
    EXPECT_EQ(count, before + 1);
    // head is the slot the next entry will go to, so the newest entry is one before it. Adding the
    // ring size before the modulo keeps the index from going negative when head is 0.
    const ChrTraceEntry& e = mapper_get_chr_trace_buf()[(head + kMapperChrTraceSize - 1) % kMapperChrTraceSize];
    EXPECT_EQ(e.frame, 77u);
    EXPECT_EQ(e.r0_r3[0], 8);
    EXPECT_EQ(e.r0_r3[3], 14);
    EXPECT_EQ(e.r4_r5[1], 18);
    EXPECT_EQ(e.bank_select, 0x80);
    EXPECT_STREQ(e.func, "func_C0DE");

    // Neither PRG registers nor an unchanged bit 7 touch pattern memory.
    g_chr_ram[0] = 0xEE;
    nes_write(0x8000, 0x86);
    nes_write(0x8001, 3);
    nes_write(0x8000, 0x87);
    nes_write(0x8001, 4);
    nes_write(0x8000, 0x81);
    EXPECT_EQ(bank_at(0), 3);
    EXPECT_EQ(g_chr_ram[0], 0xEE);
}

TEST(Mmc3Chr, TraceRingWrapsAt256) {
    Machine m(marked_cart());
    for (int i = 0; i < 300; ++i) mmc3_reg(2, static_cast<uint8_t>(i));
    int count = 0, head = 0;
    mapper_get_chr_trace(&count, &head);
    EXPECT_EQ(count, 256);
    // 300 writes plus the initial application: 301 entries, the newest just before head.
    EXPECT_EQ(head, 301 % 256);
    EXPECT_EQ(mapper_get_chr_trace_buf()[(head + 255) % 256].r0_r3[2], static_cast<uint8_t>(299));
}

// Receives what the callback was given, reached through the context pointer. The first byte is
// read during the call itself, which shows whether the new bank was already in pattern memory at
// that moment.
struct CallbackLog {
    int calls = 0;
    uint8_t* chr = nullptr;
    int size = 0;
    uint8_t first = 0;
};
void log_callback(uint8_t* chr, int size, void* ctx) {
    auto* log = static_cast<CallbackLog*>(ctx);
    log->calls += 1;
    log->chr = chr;
    log->size = size;
    log->first = chr[0];
}

TEST(Mmc3Chr, CallbackAfterEveryCopy) {
    CallbackLog log;
    // Registered before the machine exists, so that the bank copy made during cartridge setup is
    // counted too. This relies on the registration surviving mapper initialisation.
    mapper_set_chr_callback(log_callback, &log);
    {
        Machine m(marked_cart());
        EXPECT_EQ(log.calls, 1);  // initial application
        EXPECT_EQ(log.chr, g_chr_ram);
        EXPECT_EQ(log.size, 8192);
        mmc3_reg(0, 6);
        EXPECT_EQ(log.calls, 2);
        EXPECT_EQ(log.first, 6);
        // Switching PRG banks copies no CHR data, so the callback count must not move.
        m.map_prg(1, 2);
        EXPECT_EQ(log.calls, 2);
    }
    // The log lives on this function's stack and the callback registration is global. Leaving it
    // in place would make a later test write through a dangling pointer.
    mapper_set_chr_callback(nullptr, nullptr);
}

TEST(Mmc3Chr, NoChrDataCopiesNothing) {
    CartridgeBuilder cart = marked_cart(4, 16, 0);
    Machine m(cart);
    // A uniform fill reads back as "bank" $5A as long as nothing is copied. The count starts at -1
    // to show that the getter really stores 0, and the head pointer may be null.
    std::memset(g_chr_ram, 0x5A, sizeof g_chr_ram);
    mmc3_reg(0, 4);
    nes_write(0x8000, 0x80);
    EXPECT_EQ(chr_bank_at(0), 0x5A);
    int count = -1;
    mapper_get_chr_trace(&count, nullptr);
    EXPECT_EQ(count, 0);
}

// ---------------------------------------------------------------------------------------
// MMC3 scanline counter

TEST(Mmc3Irq, ReloadDecrementFireAndReload) {
    Machine m(marked_cart());
    // $C000 sets the latch, $C001 requests a reload at the next clock and $E001 enables the
    // interrupt. Clock 1 loads 5, clocks 2 to 5 count 4, 3, 2, 1, and clock 6 reaches 0 and fires.
    nes_write(0xC000, 5);
    nes_write(0xC001, 0);
    nes_write(0xE001, 0);
    const int expected[] = {0, 0, 0, 0, 0, 1, 0, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(mapper_clock_scanline(), expected[i]) << "clock " << i + 1;
    EXPECT_EQ(state_now().mmc3_irq_counter, 4);  // clock 7 reloaded 5, clock 8 counted down
}

TEST(Mmc3Irq, NewLatchWithoutReloadTakesEffectAtNextZero) {
    Machine m(marked_cart());
    nes_write(0xC000, 2);
    nes_write(0xC001, 0);
    nes_write(0xE001, 0);
    EXPECT_EQ(mapper_clock_scanline(), 0);  // loads 2
    EXPECT_EQ(mapper_clock_scanline(), 0);
    EXPECT_EQ(mapper_clock_scanline(), 1);  // zero
    // The counter is at 0 here, so the next clock loads the new latch without a $C001 write. The
    // clocks then give 3, 2, 1 and 0, and only the last one fires.
    nes_write(0xC000, 3);                   // new latch from the handler
    const int expected[] = {0, 0, 0, 1};
    for (int v : expected) EXPECT_EQ(mapper_clock_scanline(), v);
}

TEST(Mmc3Irq, LatchZeroFiresEveryLine) {
    Machine m(marked_cart());
    nes_write(0xC000, 0);
    nes_write(0xC001, 0);
    nes_write(0xE001, 0);
    // Each clock finds the counter at zero, reloads 0 and fires. The interrupt depends on the
    // value after the clock, so a reload to zero counts as much as a decrement to zero.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(mapper_clock_scanline(), 1);
}

TEST(Mmc3Irq, DisableKeepsCounter) {
    Machine m(marked_cart());
    nes_write(0xC000, 4);
    nes_write(0xC001, 0);
    nes_write(0xE001, 0);
    mapper_clock_scanline();
    mapper_clock_scanline();
    // The first clock loads 4 and the second counts down to 3. The $E000 write that follows clears
    // only the enable flag.
    EXPECT_EQ(state_now().mmc3_irq_counter, 3);
    nes_write(0xE000, 0);
    EXPECT_EQ(state_now().mmc3_irq_counter, 3);
    EXPECT_EQ(state_now().mmc3_irq_enable, 0);
    // Three clocks would bring a counter of 3 to zero, so six silent ones show that the cleared
    // enable flag holds the interrupt back.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(mapper_clock_scanline(), 0);
    // Re-enabled at a reload: fires again when the counter reaches zero.
    nes_write(0xE001, 0);
    // The reload request makes the outcome independent of where the counter stood after the silent
    // clocks: 4 is loaded, then 3, 2 and 1 follow, and the fifth clock reaches 0.
    nes_write(0xC001, 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(mapper_clock_scanline(), 0);
    EXPECT_EQ(mapper_clock_scanline(), 1);
}

TEST(Mmc3Irq, OtherMappersNeverFire) {
    // On an MMC1 cartridge the same addresses are a serial port, so these writes only shift in two
    // bits and never arm a scanline interrupt.
    Machine m(marked_cart(1));
    nes_write(0xC000, 0);
    nes_write(0xE001, 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(mapper_clock_scanline(), 0);
}

// ---------------------------------------------------------------------------------------
// Mirroring and the $A000 trace

TEST(Mirroring, InitialFromHeaderFlag) {
    CartridgeBuilder vertical = marked_cart();
    vertical.vertical_mirroring(true);
    {
        // The mapper state is global, so this machine goes out of scope before the next one is set
        // up.
        Machine m(vertical);
        EXPECT_EQ(mapper_get_mirroring(), kMirrorVertical);
    }
    Machine m(marked_cart());
    EXPECT_EQ(mapper_get_mirroring(), kMirrorHorizontal);
}

TEST(Mirroring, A000WritesAndTrace) {
    Machine m(marked_cart());
    int writes = -1;
    mapper_get_a000_debug(&writes, nullptr, nullptr);
    EXPECT_EQ(writes, 0);

    g_frame_count = 12;
    {
        // The trace stores the name of the routine active at the time of the write. The second
        // write happens outside any scope and is therefore recorded as "(none)".
        RoutineScope scope("func_D00D");
        nes_write(0xA000, 0);
    }
    EXPECT_EQ(mapper_get_mirroring(), kMirrorVertical);
    g_frame_count = 13;
    // Only bit 0 decides: $81 has it set and selects horizontal, 0 selects vertical. The trace
    // keeps the whole byte, $81, and not the reduced value.
    nes_write(0xBFFE, 0x81);  // any even address of the range
    EXPECT_EQ(mapper_get_mirroring(), kMirrorHorizontal);
    nes_write(0xA001, 0x00);  // odd: ignored
    EXPECT_EQ(mapper_get_mirroring(), kMirrorHorizontal);

    uint8_t last = 0;
    uint64_t last_frame = 0;
    mapper_get_a000_debug(&writes, &last, &last_frame);
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(last, 0x81);
    EXPECT_EQ(last_frame, 13u);

    int count = 0, head = 0;
    mapper_get_a000_trace(&count, &head);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(head, 2);
    const A000TraceEntry* ring = mapper_get_a000_trace_buf();
    EXPECT_EQ(ring[0].frame, 12u);
    EXPECT_EQ(ring[0].value, 0);
    EXPECT_STREQ(ring[0].func, "func_D00D");
    EXPECT_EQ(ring[1].value, 0x81);
    EXPECT_STREQ(ring[1].func, "(none)");
}

TEST(Mirroring, A000RingKeepsLast64) {
    Machine m(marked_cart());
    for (int i = 0; i < 70; ++i) nes_write(0xA000, static_cast<uint8_t>(i));
    int writes = 0, count = 0, head = 0;
    mapper_get_a000_debug(&writes, nullptr, nullptr);
    mapper_get_a000_trace(&count, &head);
    EXPECT_EQ(writes, 70);
    EXPECT_EQ(count, 64);
    // 70 % 64 = 6, so entries 0 to 5 were overwritten by values 64 to 69. The slot at head still
    // holds value 6 and the one before it holds 69. The write counter, unlike the ring's count, is
    // not limited to 64.
    EXPECT_EQ(head, 6);
    EXPECT_EQ(mapper_get_a000_trace_buf()[head].value, 6);       // oldest kept
    EXPECT_EQ(mapper_get_a000_trace_buf()[head - 1].value, 69);  // newest
}

// ---------------------------------------------------------------------------------------
// MapperState

TEST(MapperStateRecord, ExactLayout) {
    // Each row pairs a measured offset and size with the required one. The record has gaps at
    // bytes 5 to 7 and at byte 35, where a 4-byte field follows a single byte, so reordering or
    // resizing a field shifts everything behind it.
    struct Field {
        size_t offset, expected, size, expected_size;
    };
    const Field fields[] = {
        {offsetof(MapperState, type), 0, sizeof(MapperState::type), 4},
        {offsetof(MapperState, mmc1_shift), 4, sizeof(MapperState::mmc1_shift), 1},
        {offsetof(MapperState, mmc1_shift_count), 8, sizeof(MapperState::mmc1_shift_count), 4},
        {offsetof(MapperState, mmc1_control), 12, sizeof(MapperState::mmc1_control), 1},
        {offsetof(MapperState, mmc1_chr0), 13, sizeof(MapperState::mmc1_chr0), 1},
        {offsetof(MapperState, mmc1_chr1), 14, sizeof(MapperState::mmc1_chr1), 1},
        {offsetof(MapperState, mmc1_prg), 15, sizeof(MapperState::mmc1_prg), 1},
        {offsetof(MapperState, current_bank), 16, sizeof(MapperState::current_bank), 4},
        {offsetof(MapperState, mirroring), 20, sizeof(MapperState::mirroring), 4},
        {offsetof(MapperState, mmc3_bank_select), 24, sizeof(MapperState::mmc3_bank_select), 1},
        {offsetof(MapperState, mmc3_regs), 25, sizeof(MapperState::mmc3_regs), 8},
        {offsetof(MapperState, mmc3_irq_latch), 33, sizeof(MapperState::mmc3_irq_latch), 1},
        {offsetof(MapperState, mmc3_irq_counter), 34, sizeof(MapperState::mmc3_irq_counter), 1},
        {offsetof(MapperState, mmc3_irq_reload), 36, sizeof(MapperState::mmc3_irq_reload), 4},
        {offsetof(MapperState, mmc3_irq_enable), 40, sizeof(MapperState::mmc3_irq_enable), 4},
    };
    for (const Field& f : fields) {
        EXPECT_EQ(f.offset, f.expected);
        EXPECT_EQ(f.size, f.expected_size) << "at offset " << f.expected;
    }
    EXPECT_EQ(sizeof(MapperState), 44u);
}

TEST(MapperStateRecord, LittleEndianBytesAndUntouchedPadding) {
    Machine m(marked_cart());
    m.map_prg(0x1C, 0x1D);
    nes_write(0xC000, 0x21);
    nes_write(0xC001, 0);
    nes_write(0xE001, 0);
    nes_write(0xA000, 1);

    uint8_t raw[44];
    // A fill that differs from the expected field values makes untouched bytes visible in the
    // comparison below.
    std::memset(raw, 0xEE, sizeof raw);
    mapper_get_state(reinterpret_cast<MapperState*>(raw));
    // Byte 12 is the MMC1 control value $1C, present even though the cartridge is MMC3. Byte 16 is
    // 16 KB bank 14, from R6=$1C. Byte 20 is mirroring code 3, from the $A000 write of 1, and byte
    // 24 is the select value 7 left after R7 was written.
    const uint8_t expected_head[] = {4, 0, 0, 0, 0x10, 0xEE, 0xEE, 0xEE, 0, 0, 0, 0, 0x1C, 0, 0, 0,
                                     14, 0, 0, 0, 3, 0, 0, 0, 7};
    EXPECT_EQ(std::memcmp(raw, expected_head, sizeof expected_head), 0);
    EXPECT_EQ(raw[25 + 6], 0x1C);
    EXPECT_EQ(raw[25 + 7], 0x1D);
    EXPECT_EQ(raw[33], 0x21);
    // Writing $C001 only raises the reload flag. The counter stays 0 until the first scanline
    // clock, which is why the tail shows the reload and enable flags both at 1.
    EXPECT_EQ(raw[34], 0);
    EXPECT_EQ(raw[35], 0xEE);  // padding not written
    const uint8_t expected_tail[] = {1, 0, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(std::memcmp(raw + 36, expected_tail, 8), 0);
}

TEST(MapperStateRecord, RoundTripRestoresWindowsAndChr) {
    Machine m(marked_cart());
    m.map_prg(9, 22);
    nes_write(0x8000, 0xC0);  // both mode bits
    // Every select write here must carry $C0, otherwise it would clear the modes set just above.
    // R0 to R5 become 30, 33, 36, 39, 42 and 45, so slots 0 to 3 show R2 to R5 and the upper slots
    // show 30, 31, 32 and 33.
    for (int i = 0; i < 6; ++i) mmc3_reg(i, static_cast<uint8_t>(30 + i * 3), 0xC0);
    nes_write(0xC000, 9);
    nes_write(0xC001, 0);
    mapper_clock_scanline();
    mapper_clock_scanline();
    nes_write(0xE001, 0);
    nes_write(0xA000, 0);
    // The two clocks above loaded 9 and counted to 8. The windows are recorded as seen on the bus,
    // here banks 30, 22, 9 and 31, because equal registers alone would not prove that pages and
    // pattern memory were rebuilt.
    const MapperState saved = state_now();
    int pages[4], slots[8];
    for (int p = 0; p < 4; ++p) pages[p] = bank_at(p);
    for (int s = 0; s < 8; ++s) slots[s] = chr_bank_at(s);

    // Something else entirely, then the record back.
    m.map_prg(1, 1);
    nes_write(0x8000, 0x00);
    mmc3_reg(0, 0);
    nes_write(0xE000, 0);
    nes_write(0xA000, 1);
    mapper_set_state(&saved);

    const MapperState again = state_now();
    EXPECT_EQ(std::memcmp(&again, &saved, sizeof saved), 0);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(bank_at(p), pages[p]);
    for (int s = 0; s < 8; ++s) EXPECT_EQ(chr_bank_at(s), slots[s]);
    // The derived bookkeeping must be right after the restore without any register write: R6=9
    // gives 16 KB bank 4 and odd, and R7=22 gives 11.
    EXPECT_EQ(g_current_bank, 4);
    EXPECT_EQ(g_mmc3_r6_odd, 1);
    EXPECT_EQ(g_mmc3_bank_a000, 11);
    EXPECT_EQ(mapper_get_mirroring(), kMirrorVertical);
    EXPECT_EQ(mapper_clock_scanline(), 0);  // counter 8 -> 7
    EXPECT_EQ(state_now().mmc3_irq_counter, 7);
}

TEST(MapperStateRecord, OtherTypeChangesRegistersButCopiesNoBanks) {
    Machine m(marked_cart());
    m.map_prg(5, 6);
    MapperState other = state_now();
    // The record keeps its MMC3 register values but now claims to be MMC1. R6=20 would mean 16 KB
    // bank 10, so the expected bank 3 can only come from the current_bank field.
    other.type = 1;
    other.mmc3_regs[6] = 20;
    other.mmc3_regs[0] = 40;
    other.current_bank = 3;
    // The fill stands out from the CHR bank numbers 0 to 127 expected in slot 0 only if it
    // survives; R0=40 would put 40 there if the restore copied banks.
    std::memset(g_chr_ram, 0x33, sizeof g_chr_ram);
    mapper_set_state(&other);
    EXPECT_EQ(mapper_get_type(), 1);
    EXPECT_EQ(state_now().mmc3_regs[6], 20);
    EXPECT_EQ(g_current_bank, 3);
    EXPECT_EQ(chr_bank_at(0), 0x33);
    // An MMC1-style window follows the restored bank number.
    EXPECT_EQ(bank_at(0), 6);
    EXPECT_EQ(bank_at(1), 7);
    EXPECT_EQ(bank_at(2), 30);
}

TEST(MapperStateRecord, ValidityCheck) {
    Machine m(marked_cart());
    // R6=$1F puts current_bank at 15, the highest valid value with 16 units of 16 KB. The spoiled
    // value 16 is therefore exactly one past the end.
    m.map_prg(0x1F, 0x10);
    const MapperState good = state_now();
    EXPECT_EQ(mapper_state_valid(&good), 1);
    EXPECT_EQ(mapper_state_valid(nullptr), 0);

    // Each entry changes a single field of a valid record, so a rejection can be put down to that
    // field. The lambdas capture nothing and so convert to plain function pointers.
    struct Bad {
        const char* what;
        void (*spoil)(MapperState&);
    };
    // The limits follow from the hardware widths: MMC1 registers hold five bits, and the shift
    // count never rests at 5 because the fifth write empties the shift register. Type 1 is a known
    // mapper but not that of the loaded cartridge.
    const Bad bad[] = {
        {"other type", [](MapperState& s) { s.type = 1; }},
        {"unknown type", [](MapperState& s) { s.type = 7; }},
        {"mirroring 4", [](MapperState& s) { s.mirroring = 4; }},
        {"mirroring -1", [](MapperState& s) { s.mirroring = -1; }},
        {"bank past the ROM", [](MapperState& s) { s.current_bank = 16; }},
        {"negative bank", [](MapperState& s) { s.current_bank = -1; }},
        {"shift count 5", [](MapperState& s) { s.mmc1_shift_count = 5; }},
        {"negative shift count", [](MapperState& s) { s.mmc1_shift_count = -2; }},
        {"shift register 6 bits", [](MapperState& s) { s.mmc1_shift = 0x20; }},
        {"control 6 bits", [](MapperState& s) { s.mmc1_control = 0x3C; }},
        {"MMC1 PRG 6 bits", [](MapperState& s) { s.mmc1_prg = 0x40; }},
        {"MMC1 CHR 6 bits", [](MapperState& s) { s.mmc1_chr1 = 0xFF; }},
        {"reload flag 2", [](MapperState& s) { s.mmc3_irq_reload = 2; }},
        {"enable -1", [](MapperState& s) { s.mmc3_irq_enable = -1; }},
    };
    for (const Bad& b : bad) {
        MapperState s = good;
        b.spoil(s);
        EXPECT_EQ(mapper_state_valid(&s), 0) << b.what;
    }
    // Checking changes nothing.
    const MapperState after = state_now();
    EXPECT_EQ(std::memcmp(&after, &good, sizeof good), 0);

    // MMC3 registers hold whole bytes and wrap when applied: every value is a valid record.
    MapperState wide = good;
    wide.mmc3_regs[6] = 0xFF;
    wide.mmc3_regs[2] = 0xFF;
    wide.mmc3_irq_counter = 0xFF;
    EXPECT_EQ(mapper_state_valid(&wide), 1);
}

// ---------------------------------------------------------------------------------------
// MMC1

void mmc1_serial(uint16_t addr, uint8_t value) {
    for (int i = 0; i < 5; ++i) nes_write(addr, static_cast<uint8_t>((value >> i) & 1));
}

TEST(Mmc1, PowerOnState) {
    Machine m(marked_cart(1, 8, 4));
    const MapperState s = state_now();
    EXPECT_EQ(s.type, 1);
    // The empty shift register is not zero: $10 is its value with no bits shifted in. Control $1C
    // is PRG mode 3 with bit 4 set for 4 KB CHR banks.
    EXPECT_EQ(s.mmc1_shift, 0x10);
    EXPECT_EQ(s.mmc1_control, 0x1C);
    EXPECT_EQ(g_current_bank, 0);
    EXPECT_EQ(bank_at(0), 0);
    EXPECT_EQ(bank_at(1), 1);
    EXPECT_EQ(bank_at(2), 14);
    EXPECT_EQ(bank_at(3), 15);
    // Control bit 4 at power-on: two 4 KB halves, both CHR bank 0.
    EXPECT_EQ(chr_bank_at(0), 0);
    EXPECT_EQ(chr_bank_at(4), 0);
}

TEST(Mmc1, SerialWritesSelectPrgByMode) {
    struct Case {
        uint8_t control, prg;
        int bank;
    };
    // The mode is control bits 2 and 3, so $0C is mode 3 and $04 is mode 1. In the wrapping case,
    // $0B is 11 and 11 % 8 = 3. In modes 0 and 1 the low bit is dropped, so 7 becomes 6.
    const Case cases[] = {
        {0x0C, 0x05, 5},   // mode 3: PRG & $0F
        {0x0C, 0x0B, 3},   // beyond 8 banks: wraps
        {0x00, 0x05, 4},   // mode 0: PRG & $0E
        {0x04, 0x07, 6},   // mode 1: PRG & $0E
        {0x08, 0x07, 0},   // mode 2: bank 0
    };
    Machine m(marked_cart(1, 8, 4));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "control=" << int(c.control) << " prg=" << int(c.prg));
        // Control has to come first, since the mode in force decides how the PRG value is turned
        // into a bank.
        mmc1_serial(0x8000, c.control);
        mmc1_serial(0xE000, c.prg);
        EXPECT_EQ(g_current_bank, c.bank);
        EXPECT_EQ(bank_at(0), c.bank * 2);
        EXPECT_EQ(bank_at(1), c.bank * 2 + 1);
        EXPECT_EQ(bank_at(2), 14);  // $C000 stays on the last 16 KB
        EXPECT_EQ(mapper_get_switchable_bank()[0], c.bank * 2);
        EXPECT_EQ(mapper_get_fixed_bank()[0], 14);
    }
}

TEST(Mmc1, MirroringFollowsAtNextPrgWrite) {
    Machine m(marked_cart(1, 8, 4));
    // Power-on mirroring comes from the cartridge header, not from the mirroring bits of the
    // control register.
    EXPECT_EQ(mapper_get_mirroring(), kMirrorHorizontal);
    mmc1_serial(0x8000, 0x0E);  // mirroring code 2
    EXPECT_EQ(mapper_get_mirroring(), kMirrorHorizontal);
    mmc1_serial(0xE000, 0x00);
    EXPECT_EQ(mapper_get_mirroring(), kMirrorVertical);
    // The low two bits of $0D are code 1, one screen. The write to $F000 shows that this address
    // reaches the same PRG register as $E000, and it is this write that makes the new mirroring
    // visible.
    mmc1_serial(0x8000, 0x0D);
    mmc1_serial(0xF000, 0x00);
    EXPECT_EQ(mapper_get_mirroring(), kMirrorOneScreenUpper);
}

TEST(Mmc1, ResetWriteEmptiesShiftRegister) {
    Machine m(marked_cart(1, 8, 4));
    // Control is cleared first because its power-on value already has both PRG mode bits set. From
    // 0, the change to $0C made by the reset can be seen.
    mmc1_serial(0x8000, 0x00);  // control 0
    nes_write(0xE000, 1);
    nes_write(0xE000, 1);
    EXPECT_EQ(state_now().mmc1_shift_count, 2);
    nes_write(0x8000, 0x80);
    MapperState s = state_now();
    EXPECT_EQ(s.mmc1_shift, 0x10);
    EXPECT_EQ(s.mmc1_shift_count, 0);
    EXPECT_EQ(s.mmc1_control, 0x0C);
    // The next five writes form a whole new value.
    mmc1_serial(0xE000, 0x03);
    EXPECT_EQ(g_current_bank, 3);
    EXPECT_EQ(state_now().mmc1_prg, 3);
}

TEST(Mmc1, ChrBanks) {
    Machine m(marked_cart(1, 8, 4));  // 4 x 8 KB CHR: 8 banks of 4 KB
    mmc1_serial(0xA000, 3);
    mmc1_serial(0xC000, 6);
    EXPECT_EQ(chr_bank_at(0), 12);  // 4 KB bank 3 = 1 KB banks 12-15
    EXPECT_EQ(chr_bank_at(3), 15);
    EXPECT_EQ(chr_bank_at(4), 24);
    mmc1_serial(0xC000, 9);  // wraps to 4 KB bank 1
    EXPECT_EQ(chr_bank_at(4), 4);
    // 8 KB mode: CHR bank 0 halved.
    mmc1_serial(0x8000, 0x0C);
    EXPECT_EQ(chr_bank_at(0), 8);
    EXPECT_EQ(chr_bank_at(7), 15);
    mmc1_serial(0xA000, 0x0E);  // 7 -> wraps to 3
    EXPECT_EQ(chr_bank_at(0), 24);
}

// ---------------------------------------------------------------------------------------
// GxROM

TEST(GxRom, PowerOnAndSwitching) {
    Machine m(marked_cart(66, 8, 4));
    // GxROM starts on the last 32 KB: 16 KB bank 6 of 8, shown as 8 KB banks 12 to 15.
    EXPECT_EQ(g_current_bank, 6);
    EXPECT_EQ(bank_at(0), 12);
    EXPECT_EQ(bank_at(2), 14);
    EXPECT_EQ(bank_at(3), 15);
    EXPECT_EQ(chr_bank_at(0), 0);
    EXPECT_EQ(chr_bank_at(7), 7);

    // The high nibble picks the PRG bank and the low one the CHR bank. 32 KB bank 1 is 16 KB bank
    // 2, or 8 KB banks 4 to 7, and CHR bank 2 begins at 1 KB bank 16. The $C000 half moves too, so
    // the "fixed" window is not fixed on this mapper.
    nes_write(0xC123, 0x12);  // 32 KB bank 1, CHR bank 2
    EXPECT_EQ(g_current_bank, 2);
    EXPECT_EQ(bank_at(0), 4);
    EXPECT_EQ(bank_at(1), 5);
    EXPECT_EQ(bank_at(2), 6);
    EXPECT_EQ(bank_at(3), 7);
    EXPECT_EQ(mapper_get_fixed_bank()[0], 6);
    EXPECT_EQ(chr_bank_at(0), 16);
    EXPECT_EQ(chr_bank_at(7), 23);
}

TEST(GxRom, BankNumbersWrap) {
    struct Case {
        int prg16;
        uint8_t value;
        int bank, low_page, high_page;
    };
    // With four units, a request for 32 KB bank 3 lands on bank 1, which is 16 KB bank 2 and pages
    // 4 and 6. With three units, bank 1 has only its lower half in the ROM, so 16 KB bank 3 wraps
    // to 0 for $C000.
    const Case cases[] = {
        {1, 0x30, 0, 0, 0},   // fewer than two 16 KB units
        {2, 0x30, 0, 0, 2},
        {3, 0x10, 2, 4, 0},   // the $C000 half wraps to bank 0
        {4, 0x30, 2, 4, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "prg16=" << c.prg16 << " value=" << int(c.value));
        Machine m(marked_cart(66, c.prg16, 2));
        // The power-on choice is checked before any write, because a ROM of one or three units has
        // no complete last pair to start from.
        EXPECT_GE(g_current_bank, 0);
        EXPECT_LT(g_current_bank, c.prg16);
        nes_write(0x8000, c.value);
        EXPECT_EQ(g_current_bank, c.bank);
        EXPECT_EQ(bank_at(0), c.low_page);
        EXPECT_EQ(bank_at(2), c.high_page);
        for (int p = 0; p < 4; ++p) {
            const uint8_t* prg = m.image.data() + 16;
            EXPECT_GE(g_prg_pages[p], prg);
            EXPECT_LE(g_prg_pages[p] + 0x2000, prg + c.prg16 * 0x4000);
        }
    }
    // CHR bank 3 of a 2-bank CHR ROM is bank 1.
    Machine m(marked_cart(66, 2, 2));
    nes_write(0x8000, 0x03);
    EXPECT_EQ(chr_bank_at(0), 8);
}

// ---------------------------------------------------------------------------------------
// NROM

TEST(Nrom, FixedWindowsAndIgnoredWrites) {
    {
        Machine m(marked_cart(0, 1, 1));
        EXPECT_EQ(bank_at(0), 0);
        EXPECT_EQ(bank_at(1), 1);
        EXPECT_EQ(bank_at(2), 0);  // 16 KB mirrored at $C000
        EXPECT_EQ(bank_at(3), 1);
        // With a single 16 KB unit both windows are the same memory, so the two getters return the
        // same address.
        EXPECT_EQ(mapper_get_switchable_bank(), m.image.data() + 16);
        EXPECT_EQ(mapper_get_fixed_bank(), m.image.data() + 16);
    }
    Machine m(marked_cart(0, 2, 1));
    const MapperState before = state_now();
    // These are MMC3-style writes for bank select, bank data, mirroring and interrupt enable. On
    // NROM they must leave the whole record unchanged, and the later clock must not fire.
    nes_write(0x8000, 6);
    nes_write(0x8001, 1);
    nes_write(0xA000, 1);
    nes_write(0xE001, 0);
    const MapperState after = state_now();
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    EXPECT_EQ(bank_at(0), 0);
    EXPECT_EQ(bank_at(2), 2);
    EXPECT_EQ(bank_at(3), 3);
    EXPECT_EQ(mapper_clock_scanline(), 0);
}

// ---------------------------------------------------------------------------------------
// Trace file

class TraceFile : public testing::Test {
protected:
    void SetUp() override {
        // The mapper opens its trace under a relative "C:/temp", which is an ordinary directory
        // name on this platform. Moving into a fresh temporary directory gives each test its own
        // trace. The working directory belongs to the whole process, so the old one is kept for
        // TearDown.
        old_ = std::filesystem::current_path();
        // mkdtemp replaces the six X characters in place, so the template must be a writable array
        // and not a string literal.
        char tmpl[] = "/tmp/mapper_trace_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        std::filesystem::create_directories(dir_ / "C:" / "temp");
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        std::filesystem::current_path(old_);
        // The test body's image vector is already destroyed at this point, so a mapper still set
        // up on it would hold page pointers into freed memory. The file is closed before its
        // directory is removed.
        mapper_init(nullptr, 0, 0, 0);  // closes the trace file
        std::filesystem::remove_all(dir_);
    }
    // Reads the file while the mapper may still have it open, so the tests also depend on lines
    // reaching the file as they are written.
    std::vector<std::string> lines() {
        std::ifstream in(dir_ / "C:" / "temp" / "mapper_trace.csv");
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
    std::filesystem::path old_, dir_;
};

TEST_F(TraceFile, Mmc3PrgEvents) {
    CartridgeBuilder cart = marked_cart();
    std::vector<uint8_t> image = cart.image();
    // The mapper is set up by hand here, with the 16-byte header skipped. The image vector must
    // outlive all bank accesses, since the pages point into it.
    mapper_init(image.data() + 16, 16, 4, 0);
    g_frame_count = 5;
    nes_write(0x8000, 6);
    nes_write(0x8001, 0x22);
    nes_write(0x8000, 0x47);
    std::vector<std::string> l = lines();
    // Selecting register 6 logs nothing; the R6 write and the mode change each add a line below
    // the header. The line shows the wrapped bank: $22 is 34, and 34 % 32 = 2.
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0], "EVENT,bank,PC,FRAME");
    EXPECT_EQ(l[1], "MMC3_PRG,R6=2,R7=0,mode=0,F=5");
    EXPECT_EQ(l[2], "MMC3_PRG,R6=2,R7=0,mode=1,F=5");
    // The frame counter is global, and other trace tests expect F=0 in their lines.
    g_frame_count = 0;
}

TEST_F(TraceFile, Mmc1AndGxRomEvents) {
    CartridgeBuilder cart = marked_cart(1, 8, 4);
    std::vector<uint8_t> image = cart.image();
    mapper_init(image.data() + 16, 8, 1, 0);
    mmc1_serial(0xE000, 3);
    mmc1_serial(0xE000, 3);  // same bank: no line
    std::vector<std::string> l = lines();
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[1], "BANK_SWITCH,bank=3,PC=?,F=0");

    CartridgeBuilder gx = marked_cart(66, 8, 4);
    std::vector<uint8_t> gimage = gx.image();
    // A new initialisation starts the trace over: the count of 3 below is the header and two GxROM
    // lines, with no MMC1 line left. The CHR data follows the 16-byte header and eight PRG units
    // of 16 KB.
    mapper_init(gimage.data() + 16, 8, 66, 0);
    mapper_init_chr(gimage.data() + 16 + 8 * 16384, 4);
    nes_write(0x8000, 0x11);
    l = lines();
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[1], "GXROM_PRG,bank32k=1,bank16k=2,F=0");
    EXPECT_EQ(l[2], "GXROM_CHR,bank=1,F=0");
}

TEST_F(TraceFile, CappedAtLimit) {
    CartridgeBuilder cart = marked_cart();
    std::vector<uint8_t> image = cart.image();
    mapper_init(image.data() + 16, 16, 4, 0);
    nes_write(0x8000, 6);
    for (int i = 0; i < kMapperTraceMaxLines + 100; ++i) nes_write(0x8001, static_cast<uint8_t>(i));
    std::vector<std::string> l = lines();
    // The header does not count towards the limit, hence the extra line. The first R6 write stores
    // 0 over bank 0 and still takes a line, so the last line comes from i = limit - 1. Its value
    // is cut to a byte and then wrapped to the 32 banks.
    EXPECT_EQ(l.size(), static_cast<size_t>(kMapperTraceMaxLines) + 1);
    EXPECT_EQ(l.back(), "MMC3_PRG,R6=" + std::to_string((kMapperTraceMaxLines - 1) % 256 % 32) +
                            ",R7=0,mode=0,F=0");
    // Banking goes on after the trace stops.
    EXPECT_EQ(bank_at(0), (kMapperTraceMaxLines + 99) % 256 % 32);
}

TEST(TraceFileMissing, SkippedSilently) {
    // No "C:/temp" below the working directory of the test run: nothing to open, no failure.
    if (std::filesystem::exists("C:/temp")) GTEST_SKIP() << "C:/temp exists here";
    // Tracing is optional: a trace file that cannot be opened must not keep the cartridge from
    // being set up or its banks from being switched.
    Machine m(marked_cart());
    m.map_prg(1, 2);
    EXPECT_EQ(bank_at(0), 1);
}

}  // namespace

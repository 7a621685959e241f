// PPU register file: PPUDATA addressing, mirroring, read buffer, scroll model, sprite-0
// poll emulation, OAM port and the diagnostic records.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "nes/mapper.h"
#include "nes/ppu.h"
#include "runtime/bus.h"
#include "runtime/clock.h"
#include "runtime/shadow_stack.h"
#include "tests/support/harness.h"

namespace {

void wr(uint16_t reg, uint8_t v) { nes_write(reg, v); }
uint8_t rd(uint16_t reg) { return nes_read(reg); }
void set_addr(uint16_t a) {
    wr(0x2006, static_cast<uint8_t>(a >> 8));
    wr(0x2006, static_cast<uint8_t>(a));
}

class PpuRegs : public ::testing::Test {
protected:
    explicit PpuRegs(const CartridgeBuilder& cart = CartridgeBuilder()) : m(cart) {
        ppu_regs_reset();
    }
    ~PpuRegs() override { ppu_regs_reset(); }
    Machine m;
};

class PpuRegsChrRam : public PpuRegs {
protected:
    PpuRegsChrRam() : PpuRegs(CartridgeBuilder().chr_banks_8k(0)) {}
};

// Reads back a buffered PPUDATA byte at a: the first read after setting the address only
// primes the buffer.
uint8_t peek_vram(uint16_t a) {
    set_addr(a);
    rd(0x2007);
    return rd(0x2007);
}

TEST_F(PpuRegs, DataWritesStepByOneOrThirtyTwo) {
    wr(0xA000, 0);  // vertical: $2000-$23FF is page 0
    set_addr(0x2140);
    for (uint8_t v : {1, 2, 3, 4}) wr(0x2007, v);
    EXPECT_EQ(g_ppuaddr, 0x2144);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(g_ppu_nt[0x140 + i], i + 1) << i;

    wr(0x2000, 0x04);
    set_addr(0x2140);
    for (uint8_t v : {9, 8, 7, 6}) wr(0x2007, v);
    EXPECT_EQ(g_ppuaddr, 0x21C0);
    EXPECT_EQ(g_ppu_nt[0x140], 9);
    EXPECT_EQ(g_ppu_nt[0x160], 8);
    EXPECT_EQ(g_ppu_nt[0x180], 7);
    EXPECT_EQ(g_ppu_nt[0x1A0], 6);
    EXPECT_EQ(g_ppu_nt[0x141], 2);  // untouched by the column writes
}

TEST_F(PpuRegs, AddressIsStoredUnmaskedAndMaskedAtUse) {
    wr(0x2006, 0xFF);
    EXPECT_EQ(g_ppuaddr, 0xFF00);  // first write alone: value << 8, no mask
    EXPECT_EQ(g_ppu_t, 0x3F00);    // t keeps only 14 bits
    wr(0x2007, 0x21);              // $FF00 & $3FFF = $3F00: palette entry 0
    EXPECT_EQ(g_ppu_pal[0], 0x21);
    EXPECT_EQ(g_ppuaddr, 0xFF01);

    wr(0x2006, 0xFF);  // second write: the loaded address is masked
    EXPECT_EQ(g_ppuaddr, 0x3FFF);
    EXPECT_EQ(g_ppu_v_loaded, 0x3FFF);
    wr(0x2007, 0x30);
    EXPECT_EQ(g_ppu_pal[0x1F], 0x30);
    EXPECT_EQ(g_ppuaddr, 0x4000);  // grows past $3FFF, next use wraps to pattern memory

    runtime_set_ppuaddr(0xFFFF);  // 16-bit wrap of the increment
    wr(0x2007, 0x2A);
    EXPECT_EQ(g_ppu_pal[0x1F], 0x2A);
    EXPECT_EQ(g_ppuaddr, 0x0000);
}

TEST_F(PpuRegs, MirroringCodesMapNametablePages) {
    struct Case {
        uint16_t a;
        int m;
        int offset;
    } cases[] = {
        {0x2000, 0, 0x000},  {0x2C05, 0, 0x005},  {0x2405, 1, 0x405},  {0x2805, 1, 0x405},
        {0x2000, 2, 0x000},  {0x2400, 2, 0x400},  {0x2800, 2, 0x000},  {0x2C3F, 2, 0x43F},
        {0x2000, 3, 0x000},  {0x2400, 3, 0x000},  {0x2800, 3, 0x400},  {0x2FFF, 3, 0x7FF},
        {0x3123, 2, 0x123},  {0x3EFF, 3, 0x6FF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ppu_nt_offset(c.a, c.m), c.offset) << std::hex << c.a << " m=" << c.m;
}

TEST_F(PpuRegs, MapperMirroringDecidesSharedPages) {
    wr(0xA000, 0);  // MMC3 vertical
    ASSERT_EQ(mapper_get_mirroring(), 2);
    set_addr(0x2000);
    wr(0x2007, 0x11);
    EXPECT_EQ(peek_vram(0x2800), 0x11);
    EXPECT_EQ(peek_vram(0x2400), 0x00);

    wr(0xA000, 1);  // MMC3 horizontal
    ASSERT_EQ(mapper_get_mirroring(), 3);
    set_addr(0x2001);
    wr(0x2007, 0x22);
    EXPECT_EQ(peek_vram(0x2401), 0x22);
    EXPECT_EQ(peek_vram(0x2801), 0x00);
    EXPECT_EQ(g_ppu_nt[0x001], 0x22);
}

TEST_F(PpuRegs, PaletteMirrorsAndFullBytes) {
    set_addr(0x3F10);
    wr(0x2007, 0x16);  // $3F10 is $3F00
    wr(0x2007, 0x27);  // $3F11 is its own entry
    EXPECT_EQ(g_ppu_pal[0x00], 0x16);
    EXPECT_EQ(g_ppu_pal[0x11], 0x27);
    EXPECT_EQ(g_ppu_pal[0x01], 0x00);

    set_addr(0x3F1C);
    wr(0x2007, 0xFF);  // all 8 bits are kept
    EXPECT_EQ(g_ppu_pal[0x0C], 0xFF);

    set_addr(0x3F00);
    EXPECT_EQ(rd(0x2007), 0x16);  // palette reads are not buffered
    set_addr(0x3FEC);             // $3FEC mirrors $3F0C
    EXPECT_EQ(rd(0x2007), 0xFF);
    EXPECT_EQ(ppu_pal_index(0x3F14), 0x04);
    EXPECT_EQ(ppu_pal_index(0x3F15), 0x15);
}

TEST_F(PpuRegs, ReadBufferDelaysByOneAndPairClearsIt) {
    wr(0xA000, 0);
    g_ppu_nt[0x123] = 0xA1;
    g_ppu_nt[0x124] = 0xA2;
    g_chr_ram[0x0010] = 0x5C;
    runtime_set_ppudata_buf(0x77);

    set_addr(0x2123);
    EXPECT_EQ(g_ppudata_buf, 0);  // the $2006 pair clears the buffer
    EXPECT_EQ(rd(0x2007), 0x00);
    EXPECT_EQ(rd(0x2007), 0xA1);
    EXPECT_EQ(rd(0x2007), 0xA2);
    EXPECT_EQ(g_ppuaddr, 0x2126);

    set_addr(0x0010);  // pattern memory through the buffer
    rd(0x2007);
    EXPECT_EQ(g_ppudata_buf, 0x5C);

    // A palette read answers at once and loads the buffer with the nametable byte under
    // it ($2F00-$2FFF), which sits on page 1 unless one-screen lower.
    g_ppu_pal[0x05] = 0x3C;
    g_ppu_nt[1024 + 0x305] = 0xB7;
    set_addr(0x3F05);
    EXPECT_EQ(rd(0x2007), 0x3C);
    EXPECT_EQ(g_ppudata_buf, 0xB7);

    wr(0x2000, 0x04);  // reads step like writes
    set_addr(0x2000);
    rd(0x2007);
    EXPECT_EQ(g_ppuaddr, 0x2020);
}

TEST_F(PpuRegs, ThirdStatusPollReportsSpriteZeroHit) {
    wr(0x2005, 0x40);
    wr(0x2005, 0x18);
    wr(0x2000, 0xBB);
    g_ppustatus = 0x80;

    EXPECT_EQ(rd(0x2002), 0x80);  // vblank reported once, then cleared
    EXPECT_EQ(rd(0x2002), 0x00);
    EXPECT_EQ(g_ppuscroll_x_hud, 0);
    EXPECT_EQ(rd(0x2002), 0x40);  // third poll: hit, HUD copies taken
    EXPECT_EQ(g_ppustatus, 0x40);
    EXPECT_EQ(g_ppuscroll_x_hud, 0x40);
    EXPECT_EQ(g_ppuscroll_y_hud, 0x18);
    EXPECT_EQ(g_ppuctrl_hud, 0x38);
    EXPECT_EQ(g_spr0_split_active, 0);
    EXPECT_EQ(rd(0x3FFA), 0x00);  // fourth (through a mirror): cleared, split active
    EXPECT_EQ(g_spr0_split_active, 1);
    EXPECT_EQ(g_ppustatus, 0x00);

    // Any register write between polls restarts the count.
    g_spr0_split_active = 0;
    rd(0x2002);
    rd(0x2002);
    wr(0x2001, 0x1E);
    EXPECT_EQ(rd(0x2002), 0x00);
    EXPECT_EQ(rd(0x2002), 0x00);
    EXPECT_EQ(rd(0x2002), 0x40);
}

TEST_F(PpuRegs, PredictedHitLineUsesFrameCycles) {
    g_spr0_predict_disable = 0;
    g_predicted_spr0_scanline = 100;
    wr(0x2005, 0x21);
    g_clock.frame_cycles = 11366;  // line 99
    for (int i = 0; i < 4; ++i) EXPECT_EQ(rd(0x2002), 0x00);
    EXPECT_EQ(g_spr0_split_active, 0);
    g_clock.frame_cycles = 11367;  // line 100
    EXPECT_EQ(rd(0x2002), 0x40);
    EXPECT_EQ(g_spr0_split_active, 1);
    EXPECT_EQ(g_ppuscroll_x_hud, 0x21);
    g_ppuscroll_x = 0x99;  // bit 6 already set: the copies stay
    EXPECT_EQ(rd(0x2002), 0x40);
    EXPECT_EQ(g_ppuscroll_x_hud, 0x21);
}

TEST_F(PpuRegs, ScrollWritesBuildTAndRederive) {
    wr(0x2000, 0x02);
    wr(0x2005, 0x7D);  // coarse X 15, fine X 5
    wr(0x2005, 0x5E);  // coarse Y 11, fine Y 6
    EXPECT_EQ(g_ppu_t, (6 << 12) | (2 << 10) | (11 << 5) | 15);
    EXPECT_EQ(g_ppu_fine_x, 5);
    EXPECT_EQ(g_scroll_from_t_valid, 1);
    EXPECT_EQ(g_ppu_write_latch, 0);

    g_ppuscroll_x = g_ppuscroll_y = 0;
    g_frame_count = 7;
    runtime_sync_scroll_from_t();
    EXPECT_EQ(g_ppuscroll_x, 0x7D);
    EXPECT_EQ(g_ppuscroll_y, 0x5E);
    uint8_t x = 0, y = 0;
    uint16_t t = 0;
    uint64_t f = 0;
    runtime_get_last_sync(&x, &y, &t, &f);
    EXPECT_EQ(x, 0x7D);
    EXPECT_EQ(y, 0x5E);
    EXPECT_EQ(t, g_ppu_t);
    EXPECT_EQ(f, 7u);
    EXPECT_EQ(g_ppuctrl, 0x02);

    // A loaded VRAM address as scroll: bit 13 of $2140 lands in fine Y.
    set_addr(0x2140);
    EXPECT_EQ(g_scroll_from_t_valid, 0);
    runtime_sync_scroll_from_v();
    EXPECT_EQ(g_ppuscroll_x, 5);  // coarse X 0, fine X kept
    EXPECT_EQ(g_ppuscroll_y, 82);
    EXPECT_EQ(g_ppuctrl, 0x00);
    set_addr(0x2C4A);
    g_ppuctrl = 0x90;
    runtime_sync_scroll_from_v();
    EXPECT_EQ(g_ppuctrl, 0x93);
    EXPECT_EQ(g_ppuscroll_x, (10 << 3) | 5);
    EXPECT_EQ(g_ppuscroll_y, (2 << 3) | 2);
    runtime_get_last_sync(&x, &y, nullptr, nullptr);
    EXPECT_EQ(x, 0x7D);  // only the re-derivation from t records a sync

    runtime_record_frame_start_scroll();
    runtime_get_frame_start_scroll(&x, &y, &t, &f);
    EXPECT_EQ(x, g_ppuscroll_x);
    EXPECT_EQ(y, g_ppuscroll_y);
    EXPECT_EQ(t, g_ppu_t);
}

TEST_F(PpuRegs, StatusReadResetsWriteToggle) {
    wr(0x2005, 0x10);
    rd(0x2002);
    wr(0x2005, 0x28);  // taken as another X write
    EXPECT_EQ(g_ppuscroll_x, 0x28);
    EXPECT_EQ(g_ppuscroll_y, 0);
    EXPECT_EQ(g_ppu_fine_x, 0);
    EXPECT_EQ(g_ppu_t & 0x1F, 5);
    EXPECT_EQ(g_ppu_write_latch, 1);
    EXPECT_EQ(g_scroll_from_t_valid, 0);

    rd(0x2002);
    wr(0x2006, 0x23);
    rd(0x2002);
    wr(0x2006, 0x05);  // a first write again
    EXPECT_EQ(g_ppuaddr, 0x0500);
}

TEST_F(PpuRegs, ScrollTraceRingWraps) {
    for (int i = 0; i < 70; ++i) {
        g_frame_count = static_cast<uint64_t>(i);
        wr(0x2005, static_cast<uint8_t>(i));
    }
    int count = 0, head = 0;
    runtime_get_scroll_trace(&count, &head);
    EXPECT_EQ(count, 64);
    EXPECT_EQ(head, 70 % 64);
    const ScrollTraceEntry* ring = runtime_get_scroll_trace_buf();
    EXPECT_EQ(ring[5].value, 69);  // newest, just before head
    EXPECT_EQ(ring[5].frame, 69u);
    EXPECT_EQ(ring[5].latch, 1);
    EXPECT_EQ(ring[6].value, 6);   // oldest kept
    EXPECT_EQ(ring[6].latch, 0);
}

TEST_F(PpuRegs, OamDataPort) {
    wr(0x2003, 0xFE);
    for (uint8_t v : {0xA1, 0xA2, 0xA3}) wr(0x2004, v);
    EXPECT_EQ(g_ppu_oam[0xFE], 0xA1);
    EXPECT_EQ(g_ppu_oam[0xFF], 0xA2);
    EXPECT_EQ(g_ppu_oam[0x00], 0xA3);
    EXPECT_EQ(g_oamaddr, 1);
    g_ppu_oam[1] = 0x5D;
    EXPECT_EQ(rd(0x2004), 0x5D);
    EXPECT_EQ(rd(0x2004), 0x5D);  // reads leave OAMADDR alone
    EXPECT_EQ(g_oamaddr, 1);
    for (uint16_t r : {0x2000, 0x2001, 0x2003, 0x2005, 0x2006}) EXPECT_EQ(rd(r), 0) << r;
}

TEST_F(PpuRegs, PatternWritesIgnoredWithChrRom) {
    g_frame_count = 200;
    uint8_t before = g_chr_ram[0x0123];
    testing::internal::CaptureStderr();
    set_addr(0x0123);
    wr(0x2007, static_cast<uint8_t>(before ^ 0xFF));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_chr_ram[0x0123], before);
    EXPECT_EQ(g_ppuaddr, 0x0124);
    EXPECT_EQ(err.find("CHR WRITE TRAP"), std::string::npos);
}

TEST_F(PpuRegsChrRam, PatternWritesStoreAndTrapOnce) {
    g_frame_count = 195;
    m.set_ram(0x00, {0x10, 0x00});  // ($00/$01) points at $0010
    m.set_ram(0x10, {0xDE, 0xAD});
    trelk_stack_push("func_C000");
    trelk_stack_push("func_C5B0");
    testing::internal::CaptureStderr();
    set_addr(0x1FF0);
    wr(0x2007, 0x3C);
    wr(0x2007, 0x4D);
    std::string err = testing::internal::GetCapturedStderr();
    trelk_stack_pop();
    trelk_stack_pop();
    EXPECT_EQ(g_chr_ram[0x1FF0], 0x3C);
    EXPECT_EQ(g_chr_ram[0x1FF1], 0x4D);

    size_t first = err.find("\n=== CHR WRITE TRAP ===\n");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(err.find("=== CHR WRITE TRAP", first + 5), std::string::npos);  // once per run
    EXPECT_NE(err.find("frame=195 ppuaddr=$1FF0 mapped_a=$1FF0 val=$3C\n"), std::string::npos);
    EXPECT_NE(err.find("($00/$01) ptr=$0010, data: DE AD 00"), std::string::npos);
    EXPECT_NE(err.find("Trelk stack (top=2):\n  [1] func_C5B0\n  [0] func_C000\n"
                       "=== END CHR WRITE TRAP ===\n\n"),
              std::string::npos);
}

TEST_F(PpuRegs, RegisterTraceFileFormatAndLimit) {
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    FILE* saved = g_ppu_trace_file;
    g_ppu_trace_file = f;
    g_frame_count = 12;
    wr(0x2000, 0x90);  // empty shadow stack: no name
    trelk_stack_push("func_C000");
    wr(0x2000, 0x10);
    wr(0x2001, 0x1E);
    trelk_stack_pop();
    for (int i = 0; i < kPpuTraceMaxLines + 10; ++i) wr(0x2003, 0);
    g_ppu_trace_file = saved;

    std::rewind(f);
    char line[128];
    std::string first3;
    int lines = 0;
    while (std::fgets(line, sizeof line, f)) {
        if (lines < 3) first3 += line;
        ++lines;
    }
    std::fclose(f);
    EXPECT_EQ(first3,
              "W,$2000,$90,PC=?,F=12\n"
              "W,$2000,$10,func_C000,F=12\n"
              "W,$2001,$1E,PC=?,F=12\n");
    EXPECT_EQ(lines, kPpuTraceMaxLines);
}

TEST_F(PpuRegs, DiagnosticLinesForPpuAddrAndPaletteTrap) {
    g_frame_count = 193;
    m.set_ram(0x1B, {0x01, 0x02, 0x03});
    testing::internal::CaptureStderr();
    for (int i = 0; i < 40; ++i) wr(0x2006, 0x3F);
    set_addr(0x3F10);
    trelk_stack_push("func_C000");
    wr(0x2007, 0xBA);  // $3F10 is entry 0
    set_addr(0x3F00);
    wr(0x2007, 0xBA);  // already $BA: no second report
    trelk_stack_pop();
    std::string err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(err.find("[PPU2006] f=193 val=$3F ppuaddr=$0000 latch=0 vblank=0 bank="),
              0u);
    EXPECT_NE(err.find("ram1D=$03 ram1C=$02 ram1B=$01\n"), std::string::npos);
    size_t n = 0;
    for (size_t p = err.find("[PPU2006]"); p != std::string::npos; p = err.find("[PPU2006]", p + 1))
        ++n;
    EXPECT_EQ(n, 30u);
    EXPECT_NE(err.find("\n!!! PAL[0] = $BA at frame 193, ppuaddr=$3F10, val=$BA, S=$FD, "
                       "ctrl=$00 !!!\n  [0] func_C000\n"),
              std::string::npos);
    EXPECT_EQ(err.find("!!! PAL[0]", err.find("!!! PAL[0]") + 1), std::string::npos);
    EXPECT_EQ(g_ppu_pal[0], 0xBA);

    g_frame_count = 197;  // outside the window: silent
    testing::internal::CaptureStderr();
    ppu_regs_reset();
    set_addr(0x2000);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(PpuRegs, AccessorsAndIrqLineLog) {
    runtime_set_latch_state(1);
    int l1 = -1, l2 = -1;
    runtime_get_latch_state(&l1, &l2);
    EXPECT_EQ(l1, 1);
    EXPECT_EQ(l2, 1);

    runtime_set_ppu_internals(0x1234, 6, 1, 0x0ABC, 11, 22, 0x0DEF, 33, 44);
    uint16_t t, st, ft;
    uint8_t fx, sx, sy, fsx, fsy;
    int valid;
    runtime_get_ppu_internals(&t, &fx, &valid, &st, &sx, &sy, &ft, &fsx, &fsy);
    EXPECT_EQ(t, 0x1234);
    EXPECT_EQ(fx, 6);
    EXPECT_EQ(valid, 1);
    EXPECT_EQ(st, 0x0ABC);
    EXPECT_EQ(sx, 11);
    EXPECT_EQ(sy, 22);
    EXPECT_EQ(ft, 0x0DEF);
    EXPECT_EQ(fsx, 33);
    EXPECT_EQ(fsy, 44);
    EXPECT_EQ(runtime_get_ppu_t(), 0x1234);
    EXPECT_EQ(runtime_get_ppu_fine_x(), 6);

    int lines[8] = {};
    int count = -1;
    uint64_t frame = 99;
    EXPECT_EQ(runtime_get_irq_scanlines(lines, &count, &frame), 0);
    EXPECT_EQ(count, 0);

    g_frame_count = 5;
    for (int i = 0; i < 9; ++i) runtime_record_irq_scanline(10 + i);  // ninth ignored
    EXPECT_EQ(runtime_get_irq_scanlines(lines, &count, &frame), 8);
    EXPECT_EQ(frame, 5u);
    EXPECT_EQ(lines[0], 10);
    EXPECT_EQ(lines[7], 17);
    g_frame_count = 6;  // a new frame restarts the log
    runtime_record_irq_scanline(42);
    EXPECT_EQ(runtime_get_irq_scanlines(lines, &count, &frame), 1);
    EXPECT_EQ(lines[0], 42);
    EXPECT_EQ(frame, 6u);
}

}  // namespace

// Save states, the frame history and snapshots all record the registers through this one
// capture: it must reflect the register writes, including a half-done $2005 pair.
TEST_F(PpuRegs, CaptureReflectsRegisterWrites) {
    ppu_write_reg(0x2000, 0x88);
    ppu_write_reg(0x2001, 0x1E);
    ppu_write_reg(0x2003, 0x40);
    ppu_write_reg(0x2006, 0x23);
    ppu_write_reg(0x2006, 0xC0);
    PpuRegCapture c = ppu_capture_regs();
    EXPECT_EQ(c.ctrl, 0x88);
    EXPECT_EQ(c.mask, 0x1E);
    EXPECT_EQ(c.oamaddr, 0x40);
    EXPECT_EQ(c.addr, 0x23C0);
    EXPECT_EQ(c.write_latch, 0);
    ppu_write_reg(0x2005, 0x17);
    c = ppu_capture_regs();
    EXPECT_EQ(c.write_latch, 1);
    EXPECT_EQ(c.scroll_x, g_ppuscroll_x);
    EXPECT_EQ(c.hud_ctrl, g_ppuctrl_hud);
}

namespace {
std::vector<uint16_t> s_seen_addrs;
std::vector<std::pair<uint16_t, uint8_t>> s_seen_writes;
}  // namespace

// Whoever captures pattern uploads sees each loaded address and each pattern byte before it
// is stored; with no observers set nothing is called and the writes land as ever.
TEST_F(PpuRegsChrRam, ChrObserversSeeLoadedAddressesAndPatternWritesWhileSet) {
    s_seen_addrs.clear();
    s_seen_writes.clear();
    ppu_set_chr_observers([](uint16_t a) { s_seen_addrs.push_back(a); },
                          [](uint16_t a, uint8_t v) { s_seen_writes.emplace_back(a, v); });
    set_addr(0x0010);
    wr(0x2007, 0xAB);
    wr(0x2007, 0xCD);
    set_addr(0x2000);  // a name table: an address, but no pattern write
    wr(0x2007, 0x11);
    EXPECT_EQ(s_seen_addrs, (std::vector<uint16_t>{0x0010, 0x2000}));
    EXPECT_EQ(s_seen_writes, (std::vector<std::pair<uint16_t, uint8_t>>{{0x0010, 0xAB}, {0x0011, 0xCD}}));

    ppu_set_chr_observers(nullptr, nullptr);
    set_addr(0x0020);
    wr(0x2007, 0x77);
    EXPECT_EQ(s_seen_addrs.size(), 2u);
    EXPECT_EQ(s_seen_writes.size(), 2u);
    EXPECT_EQ(g_chr_ram[0x10], 0xAB);
    EXPECT_EQ(g_chr_ram[0x20], 0x77);
}

// The NMI handler, the post-NMI routine and the IRQ entry, on a synthetic cartridge.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "game/kernel/internal.h"
#include "game/ram.h"
#include "game/vectors.h"
#include "host/frame_callback.h"
#include "nes/mapper.h"
#include "nes/ppu.h"
#include "runtime/bus.h"
#include "runtime/clock.h"
#include "runtime/fiber.h"
#include "runtime/kit.h"
#include "tests/game/kernel/kernel_test_support.h"
#include "tests/support/harness.h"

namespace {

using namespace kernel_test;

// ---- NMI ----------------------------------------------------------------------------------

// A finished frame: sprites, two update records, a palette and the scroll values.
void prepare_frame() {
    // The XOR makes neighbouring OAM bytes differ: offset 9 holds $53 and offset 255 holds $A5,
    // and neither equals the $AA marker of the commit test.
    for (int i = 0; i < 256; ++i) g_ram[oam_buffer + i] = static_cast<uint8_t>(i ^ 0x5A);
    // A record is address high, address low, the byte count less one, then the data. The first
    // puts $11, $12, $13 at $2041-$2043, the second puts $19 at $2100, and $FF ends the list.
    const uint8_t list[] = {0x20, 0x41, 0x02, 0x11, 0x12, 0x13, 0x21, 0x00, 0x00, 0x19, 0xFF};
    for (size_t i = 0; i < sizeof list; ++i) g_ram[ppu_update_buffer + i] = list[i];
    for (int i = 0; i < 32; ++i) g_ram[palette_buffer + i] = static_cast<uint8_t>(i + 1);
    g_ram[ppu_update_flag] = 1;
    g_ram[palette_upload_flag] = 1;
    g_ram[nmi_enable] = 0x88;
    g_ram[scroll_x] = 0x12;
    g_ram[scroll_nt] = 0x01;
    g_ram[scroll_y] = 0x34;
    g_ram[screen_mode] = 0;
    g_ram[irq_scanline] = 0x40;
    g_ram[ppumask_shadow] = 0x18;
    // What the previous committed frame left.
    g_ram[scroll_x_latch] = 0x77;
    // The scroll and line latches start out different from their live values ($77 against $12, 0
    // against 1, $66 against $40), so a test can tell whether the commit copied them.
    g_ram[scroll_nt_latch] = 0x00;
    g_ram[irq_effect_index] = 0;
    g_ram[irq_line_latch] = 0x66;
    g_cpu.S = 0xF0;
    nes_write(0x2000, 0x88);
}

// Each case runs one NMI on a new machine. Buffers, request flags and latches may move only when
// frame_busy and zp_9a are both 0; scroll, mask, control, frame count and channel timers are
// served in all three cases, so that work must stay outside the commit branch.
TEST(KernelNmi, CommitsTheFrameOnlyWhenTheGameIsNotBusy) {
    struct Case {
        uint8_t busy, zp9a;
    };
    for (Case c : {Case{0, 0}, Case{1, 0}, Case{0, 1}}) {
        Machine m;
        SCOPED_TRACE("frame_busy " + std::to_string(c.busy) + " zp_9a " + std::to_string(c.zp9a));
        prepare_frame();
        g_ram[frame_busy] = c.busy;
        g_ram[zp_9a] = c.zp9a;
        std::fill(std::begin(g_ppu_oam), std::end(g_ppu_oam), 0xAA);
        std::fill(std::begin(g_ppu_pal), std::end(g_ppu_pal), 0x30);
        // Only the first byte of each record gets a marker. $2043 is expected to read 0 on a held
        // frame, which relies on the new machine's VRAM starting out cleared.
        poke_vram(0x2041, 0xEE);
        poke_vram(0x2100, 0xEE);
        // The four channels cover the timer rules. In state 1 the timer counts down: 1 reaches 0
        // and the state becomes 4, 3 becomes 2, and 0 wraps to $FF without a wake-up. Channel 2 is
        // in state 2, so its timer stays at 5.
        set_channel(0, 1, 1, 0);
        set_channel(1, 1, 0, 0);
        set_channel(2, 2, 5, 0);
        set_channel(3, 1, 3, 0);
        g_ram[nmi_counter] = 0x41;
        m.call(func_NMI);

        bool commit = c.busy == 0 && c.zp9a == 0;
        EXPECT_EQ(g_ppu_oam[9], commit ? (9 ^ 0x5A) : 0xAA);
        EXPECT_EQ(g_ppu_oam[255], commit ? (255 ^ 0x5A) : 0xAA);
        EXPECT_EQ(vram(0x2041), commit ? 0x11 : 0xEE);
        EXPECT_EQ(vram(0x2043), commit ? 0x13 : 0x00);
        EXPECT_EQ(vram(0x2100), commit ? 0x19 : 0xEE);
        EXPECT_EQ(g_ppu_pal[1], commit ? 2 : 0x30);
        // Palette entry 0 holds 1 and entry 16 holds $11. Both land in the same PPU cell, and the
        // $11 shows that entry 16 was written later.
        EXPECT_EQ(g_ppu_pal[0], commit ? 0x11 : 0x30);  // $3F10 shares $3F00's entry
        EXPECT_EQ(m.ram(ppu_update_flag), commit ? 0 : 1);
        EXPECT_EQ(m.ram(palette_upload_flag), commit ? 0 : 1);
        if (commit) {
            EXPECT_EQ(runtime_get_ppuaddr() & 0x3FFF, 0);
        }
        EXPECT_EQ(m.ram(scroll_x_latch), commit ? 0x12 : 0x77);
        EXPECT_EQ(m.ram(scroll_nt_latch), commit ? 0x01 : 0x00);
        EXPECT_EQ(m.ram(irq_line_latch), commit ? 0x40 : 0x66);
        // Every frame: scroll, mask, control, frame count, wake-ups.
        EXPECT_EQ(g_ppuscroll_x, commit ? 0x12 : 0x77);
        // Y shows the live $34 even on a held frame, whereas X falls back to the latched $77.
        EXPECT_EQ(g_ppuscroll_y, 0x34);
        EXPECT_EQ(g_ppumask, 0x18);
        EXPECT_EQ(g_ppuctrl, commit ? 0x89 : 0x88);
        EXPECT_EQ(m.ram(nmi_counter), 0x42);
        EXPECT_EQ(m.ram(sched_rescan), 0xFF);
        EXPECT_EQ(channel_state(0), 4);
        EXPECT_EQ(channel_timer(0), 0);
        EXPECT_EQ(channel_state(1), 1);
        EXPECT_EQ(channel_timer(1), 0xFF);
        EXPECT_EQ(channel_state(2), 2);
        EXPECT_EQ(channel_timer(2), 5);
        EXPECT_EQ(channel_state(3), 1);
        EXPECT_EQ(channel_timer(3), 2);
    }
}

// With ppu_column_flag set, one list is written twice from $2080. The row pass steps by 1 and
// fills $2081 and $2082, the column pass steps by 32 and fills $20A0 and $20C0, and both put $A1
// at $2080.
TEST(KernelNmi, BothFlushesWriteTheListAcrossAndThenDown) {
    Machine m;
    prepare_frame();
    g_ram[frame_busy] = 0;
    g_ram[palette_upload_flag] = 0;
    g_ram[ppu_column_flag] = 1;
    const uint8_t list[] = {0x20, 0x80, 0x02, 0xA1, 0xA2, 0xA3, 0xFF};
    for (size_t i = 0; i < sizeof list; ++i) g_ram[ppu_update_buffer + i] = list[i];
    m.call(func_NMI);
    EXPECT_EQ(vram(0x2080), 0xA1);
    EXPECT_EQ(vram(0x2081), 0xA2);  // the row pass
    EXPECT_EQ(vram(0x2082), 0xA3);
    EXPECT_EQ(vram(0x20A0), 0xA2);  // the column pass
    EXPECT_EQ(vram(0x20C0), 0xA3);
    EXPECT_EQ(m.ram(ppu_column_flag), 0);
    EXPECT_EQ(m.ram(ppu_update_flag), 0);
    // Bit 2 of PPUCTRL, the step of 32, must be clear again after the column pass.
    EXPECT_EQ(g_ppuctrl, 0x89);
}

TEST(KernelNmi, RasterEffectTwoScrollsBySplitValue) {
    Machine m;
    prepare_frame();
    g_ram[frame_busy] = 0;
    // The commit copies screen_mode to irq_effect_index before the scroll step reads it, so effect
    // 2 already counts in this NMI: X is $5D instead of $12, and Y is 0 instead of $34.
    g_ram[screen_mode] = 2;
    g_ram[nmi_split_scroll_x] = 0x5D;
    m.call(func_NMI);
    EXPECT_EQ(m.ram(irq_effect_index), 2);
    EXPECT_EQ(g_ppuscroll_x, 0x5D);
    EXPECT_EQ(g_ppuscroll_y, 0);
}

TEST(KernelNmi, ChoosesTheRasterHandlerOfTheFrame) {
    struct Case {
        uint8_t irq_on, split, line, split_line;
        uint16_t want;
    };
    const Case cases[] = {
        {1, 0, 0x40, 0x40, 0xC303},  // the effect number
        {1, 1, 0x40, 0x40, 0xC301},  // split at the line: handler 1
        {1, 1, 0x3F, 0x40, 0xC303},  // one line above the split: the effect number
        {0, 0, 0x40, 0x40, 0xBEEF},  // IRQ off: vector untouched
    };
    for (const Case& c : cases) {
        CartridgeBuilder cart;
        // The handler table is split into 18 low bytes at $C4C8 and 18 high bytes at $C4DA. Entry
        // e becomes $C300 + e, so the low byte of the vector names the entry that was chosen.
        for (int e = 0; e < 18; ++e) {
            cart.put(30, static_cast<uint16_t>(0xC4C8 + e), {static_cast<uint8_t>(e)});
            cart.put(30, static_cast<uint16_t>(0xC4DA + e), {0xC3});
        }
        Machine m(cart);
        prepare_frame();
        g_ram[frame_busy] = 0;
        g_ram[screen_mode] = 3;
        g_ram[irq_enable] = c.irq_on;
        g_ram[menu_split] = c.split;
        g_ram[irq_scanline] = c.line;
        // The commit copies irq_scanline into this latch. Setting both to the case's line keeps
        // the comparison with menu_split_line independent of that copy.
        g_ram[irq_line_latch] = c.line;
        g_ram[menu_split_line] = c.split_line;
        g_ram[irq_vector] = 0xEF;
        g_ram[irq_vector + 1] = 0xBE;
        m.call(func_NMI);
        EXPECT_EQ(m.ram(irq_vector) | m.ram(irq_vector + 1) << 8, c.want)
            << "split " << int(c.split) << " line " << int(c.line);
    }
}

// Entered through the dispatcher at one of its labels, the handler runs from the
// instruction at that address on, with what the handler's own pushes would have left.
TEST(KernelNmi, EntryLabelsRunFromTheirOwnInstruction) {
    struct Case {
        uint16_t entry;
        uint8_t effect;
        uint8_t scroll_x, scroll_y;  // PPUSCROLL pair written
        uint16_t vector;             // irq_vector afterwards
    };
    const Case cases[] = {
        {0xC088, 2, 0x5D, 0x00, 0xC302},  // the scroll step: no PPUADDR write before it
        {0xC088, 3, 0x77, 0x34, 0xC303},
        {0xC08E, 3, 0x5D, 0x00, 0xC303},  // inside the effect-2 branch: split scroll anyway
        {0xC09D, 2, 0x77, 0x34, 0xC302},  // the plain branch whatever the effect
        {0xC0E7, 3, 0x11, 0x22, 0xBEEF},  // frame count onward: no scroll, no new handler
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        CartridgeBuilder cart;
        for (int e = 0; e < 18; ++e) {
            cart.put(30, static_cast<uint16_t>(0xC4C8 + e), {static_cast<uint8_t>(e)});
            cart.put(30, static_cast<uint16_t>(0xC4DA + e), {0xC3});
        }
        Machine m(cart);
        prepare_frame();
        g_ram[irq_effect_index] = c.effect;
        g_ram[nmi_split_scroll_x] = 0x5D;
        g_ram[irq_enable] = 1;
        g_ram[irq_vector] = 0xEF;
        g_ram[irq_vector + 1] = 0xBE;
        g_ram[nmi_counter] = 7;
        set_channel(2, 1, 1, 0);
        // The first $2005 write sets X and the second sets Y. An entry past the scroll step must
        // leave this $11/$22 pair standing, as the $C0E7 case expects.
        nes_write(0x2005, 0x11);
        nes_write(0x2005, 0x22);
        runtime_set_ppuaddr(0x2345);
        // The interrupt frame (return $9876) and the handler's pushes of P, A, X, Y.
        g_cpu.S = 0xF0;
        // The return address goes on high byte first, so that RTI can pull status, low, high. The
        // seven pushes take S from $F0 to $E9, and the handler has to pull them all to end at $F0
        // again.
        cpu_push(0x98);
        cpu_push(0x76);
        cpu_push(0x20);
        cpu_push(0x31);
        cpu_push(0xA1);
        cpu_push(0xB2);
        cpu_push(0xC3);
        g_rti_target = 0;
        ASSERT_EQ(m.call_addr(c.entry), 1);

        EXPECT_EQ(g_ppuscroll_x, c.scroll_x);
        EXPECT_EQ(g_ppuscroll_y, c.scroll_y);
        EXPECT_EQ(runtime_get_ppuaddr(), 0x2345);
        EXPECT_EQ(m.ram(irq_vector) | m.ram(irq_vector + 1) << 8, c.vector);
        EXPECT_EQ(m.ram(nmi_counter), 8);
        EXPECT_EQ(channel_state(2), 4);
        // The handler stores the interrupted address $9876 in nmi_return_addr and makes its RTI go
        // to $C121, so the post-NMI routine runs before the interrupted code resumes.
        EXPECT_EQ(m.ram(nmi_return_addr) | m.ram(nmi_return_addr + 1) << 8, 0x9876);
        EXPECT_EQ(g_rti_target, 0xC121);
        EXPECT_EQ(g_cpu.S, 0xF0);
        EXPECT_EQ(g_cpu.A, 0xA1);
        EXPECT_EQ(g_cpu.X, 0xB2);
        EXPECT_EQ(g_cpu.Y, 0xC3);
    }
}

TEST(KernelNmi, InterruptedCodesRegistersSurviveNmiAndPostNmi) {
    Machine m;
    prepare_frame();
    g_ram[frame_busy] = 1;
    g_cpu.A = 0x5A;
    g_cpu.X = 0xA5;
    g_cpu.Y = 0x3C;
    // S differs from the $F0 of prepare_frame, and the snapshot below is taken after the last
    // register is set. Any push without its pull in the NMI path would show up here as a changed
    // S.
    g_cpu.S = 0xE7;
    g_cpu.N = 1;
    g_cpu.V = 1;
    g_cpu.D = 0;
    g_cpu.I = 1;
    g_cpu.Z = 0;
    g_cpu.C = 1;
    Cpu6502 before = g_cpu;
    func_NMI();  // no host save around it: the 6502 code alone restores everything
    EXPECT_EQ(g_cpu.A, before.A);
    EXPECT_EQ(g_cpu.X, before.X);
    EXPECT_EQ(g_cpu.Y, before.Y);
    EXPECT_EQ(g_cpu.S, before.S);
    EXPECT_EQ(g_cpu.N, 1);
    EXPECT_EQ(g_cpu.V, 1);
    EXPECT_EQ(g_cpu.D, 0);
    EXPECT_EQ(g_cpu.I, 1);
    EXPECT_EQ(g_cpu.Z, 0);
    EXPECT_EQ(g_cpu.C, 1);
    EXPECT_EQ(g_rti_target, 0xC121);
}

uint8_t g_driver_a;
int g_driver_depth, g_driver_calls;
uint8_t g_driver_nmi_counter;
// Takes the place of the sound driver's entry and samples A, the vblank depth and the frame count
// during the call, because the depth is back at 0 by the time func_NMI returns.
void probe_driver_start() {
    g_driver_calls += 1;
    g_driver_a = g_cpu.A;
    g_driver_depth = runtime_get_vblank_depth();
    g_driver_nmi_counter = g_ram[nmi_counter];
    return rts();
}

TEST(KernelNmi, SoundServiceRunsAfterTheNmiInThePostNmiWindow) {
    Machine m;
    prepare_frame();
    // $88 marks an empty queue slot. The request $05 in slot 0 must reach the driver in A, and the
    // slot must read $88 again afterwards.
    for (int i = 0; i < 8; ++i) g_ram[sound_queue + i] = 0x88;
    g_ram[sound_queue] = 0x05;
    g_ram[sound_queue_write] = 1;
    g_ram[nmi_counter] = 9;
    ScopedRoutine driver(0x8003, 11, probe_driver_start, "probe_driver_start");
    g_driver_calls = 0;
    m.call(func_NMI);
    ASSERT_EQ(g_driver_calls, 1);
    EXPECT_EQ(g_driver_a, 0x05);
    EXPECT_EQ(g_driver_nmi_counter, 10);  // the NMI's work is done by then
    EXPECT_EQ(g_driver_depth, 3);          // no vblank is taken while it runs
    EXPECT_EQ(m.ram(sound_queue), 0x88);
    EXPECT_EQ(runtime_get_vblank_depth(), 0);
}

uint8_t g_irq_stack[5];
int g_irq_handler_calls;
void probe_raster_handler() {
    g_irq_handler_calls += 1;
    g_irq_stack[0] = g_cpu.S;
    // The stack grows down, so S + 1 is the last byte pushed. The cast keeps the index inside page
    // $01 if S + i passes $FF.
    for (int i = 1; i <= 4; ++i) g_irq_stack[i] = g_ram[0x100 + static_cast<uint8_t>(g_cpu.S + i)];
    // The pulls mirror the entry's pushes in reverse, Y, X, A, then P; in any other order RTI
    // would take its return address from the wrong bytes.
    pla();
    tay();
    pla();
    tax();
    pla();
    plp();
    return rti();
}

TEST(KernelIrq, SavesRegistersAndJumpsThroughTheVectorTheNmiChose) {
    Machine m;
    ScopedRoutine handler(0xC2A0, kFixedBank, probe_raster_handler, "probe_raster_handler");
    g_irq_handler_calls = 0;
    g_ram[irq_vector] = 0xA0;
    g_ram[irq_vector + 1] = 0xC2;
    g_cpu.S = 0xF0;
    cpu_push_interrupt_frame();  // as the renderer does before the call
    g_cpu.A = 0x12;
    g_cpu.X = 0x34;
    g_cpu.Y = 0x56;
    // Set after the interrupt frame is pushed, so this is the status the entry's own PHP saves.
    // PHP adds bits 4 and 5, hence $81 | $30 = $B1 on the stack.
    cpu_set_status(0x81);  // N and C
    m.call(func_IRQ);
    ASSERT_EQ(g_irq_handler_calls, 1);
    // Three bytes of interrupt frame and four saved registers: $F0 - 7 = $E9.
    EXPECT_EQ(g_irq_stack[0], 0xF0 - 3 - 4);
    EXPECT_EQ(g_irq_stack[1], 0x56);  // Y, X, A, then the status with B set
    EXPECT_EQ(g_irq_stack[2], 0x34);
    EXPECT_EQ(g_irq_stack[3], 0x12);
    EXPECT_EQ(g_irq_stack[4], 0xB1);
    EXPECT_EQ(g_cpu.S, 0xF0);
    EXPECT_EQ(g_cpu.A, 0x12);
    EXPECT_EQ(g_cpu.X, 0x34);
    EXPECT_EQ(g_cpu.Y, 0x56);
}

}  // namespace

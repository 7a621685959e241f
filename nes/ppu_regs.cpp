// The PPU as the CPU sees it through $2000-$2007: register shadows, the t / fine X / toggle
// scroll model, PPUDATA with nametable mirroring and palette mirrors, and a poll-count
// emulation of the sprite-0 hit for code that times a status-bar split on $2002.
#include <cstring>

#include "nes/mapper.h"
#include "nes/ppu.h"
#include "runtime/clock.h"
#include "runtime/cpu.h"
#include "runtime/shadow_stack.h"
#include "runtime/written.h"
#include "util/safe_file.h"

// Keeps the PPU's register state in plain globals that the renderer and the save-state accessors
// share. CPU writes enter through ppu_write_reg and reads through ppu_read_reg; both decode the
// low three address bits and hand the scroll, address, data and status ports to helpers. The $2005
// and $2006 helpers share one write toggle and the temporary address t, so their order matters,
// and a status read restarts the pair. Data accesses go through g_ppuaddr into palette, nametable
// or pattern memory and then advance it. ppu_begin_vblank clears the scroll shadows and the
// sprite-0 poll state, and the renderer later rebuilds the scroll from t when
// g_scroll_from_t_valid is set.
uint8_t g_ppuctrl, g_ppumask, g_oamaddr, g_ppustatus;
uint8_t g_ppuscroll_x, g_ppuscroll_y;
uint16_t g_ppuaddr;
uint8_t g_ppuscroll_x_hud, g_ppuscroll_y_hud, g_ppuctrl_hud;
int g_spr0_split_active = 0;
int g_spr0_reads_ctr_legacy = 0;
int g_spr0_predict_disable = 1;
// One past the last visible line (239). At this value poll_sprite0 uses the poll count even when
// prediction is enabled.
int g_predicted_spr0_scanline = 240;

uint16_t g_ppu_t;
uint8_t g_ppu_fine_x;
int g_ppu_write_latch;
uint8_t g_ppudata_buf;
// Kept apart from g_ppuaddr because every PPUDATA access moves that one on, while a raster split
// needs the address as it was loaded.
uint16_t g_ppu_v_loaded;
int g_scroll_from_t_valid;

ScrollSyncRecord g_last_sync, g_frame_start_scroll;
ScrollTraceEntry g_scroll_trace[64];
int g_scroll_trace_head, g_scroll_trace_count;

int g_irq_scanlines[8];
int g_irq_scanline_count;
uint64_t g_irq_scanline_frame;

FILE* g_ppu_trace_file = nullptr;

namespace {
int s_saved_spr0_reads = 0;  // the poll state a vblank found, for the light gun
int s_saved_spr0_split = 0;
ChrAddrObserver s_chr_on_ppuaddr = nullptr;
ChrWriteObserver s_chr_on_write = nullptr;
// This count and the two limits below restart only in ppu_regs_reset.
int s_trace_lines = 0;       // lines written to the register trace
int s_ppu2006_lines = 0;     // "[PPU2006]" lines printed, at most 30
bool s_chr_trap_done = false;

constexpr uint8_t kPalTrapValue = 0xBA;

const char* stack_slot_name(int slot) {
    const char* n = (slot >= 0 && slot < kTrelkStackSize) ? g_trelk_stack[slot] : nullptr;
    return n ? n : "?";
}

void trace_write(uint16_t addr, uint8_t value) {
    if (!g_ppu_trace_file || s_trace_lines >= kPpuTraceMaxLines) return;
    auto frame = static_cast<unsigned long long>(g_frame_count);
    // The function name is logged for $2000 itself only; a write through a mirror such as $2008
    // takes the other branch.
    if (addr == 0x2000 && g_trelk_stack_top > 0) {
        const char* top = g_last_trelk_func ? g_last_trelk_func : "?";
        std::fprintf(g_ppu_trace_file, "W,$%04X,$%02X,%s,F=%llu\n", addr, value, top, frame);
    } else {
        std::fprintf(g_ppu_trace_file, "W,$%04X,$%02X,PC=?,F=%llu\n", addr, value, frame);
    }
    // Flushed per line so that the trace is complete up to the last write if the program dies.
    std::fflush(g_ppu_trace_file);
    s_trace_lines += 1;
}

void advance_ppuaddr() {
    // Wraps at 16 bits, not 14, so $3FFF steps to $4000; users mask with $3FFF and see $0000.
    g_ppuaddr = static_cast<uint16_t>(g_ppuaddr + ((g_ppuctrl & kPpuCtrlIncrement32) ? 32 : 1));
}

// Byte of the CPU's view used by the pattern-write trap: RAM, SRAM, else $FF.
uint8_t trap_peek(uint16_t addr) {
    if (addr < 0x0800) return g_ram[addr];
    if (addr >= 0x6000 && addr < 0x8000) return g_sram[addr - 0x6000];
    return 0xFF;
}

// Must run before write_addr changes anything: the address and latch printed are those the write
// found.
void ppu2006_diag(uint8_t value) {
    if (g_frame_count < 192 || g_frame_count > 196 || s_ppu2006_lines >= 30) return;
    s_ppu2006_lines += 1;
    std::fprintf(stderr,
                 "[PPU2006] f=%llu val=$%02X ppuaddr=$%04X latch=%d vblank=%d bank=%d "
                 "ram1D=$%02X ram1C=$%02X ram1B=$%02X\n",
                 static_cast<unsigned long long>(g_frame_count), value, g_ppuaddr,
                 g_ppu_write_latch, g_clock.vblank_depth, g_current_bank, g_ram[0x1D],
                 g_ram[0x1C], g_ram[0x1B]);
    std::fflush(stderr);
}

void palette_trap(uint8_t value) {
    // Reports only the change to the trap value. It relies on write_data calling it before the
    // store, while g_ppu_pal[0] still holds the old colour.
    if (value != kPalTrapValue || g_ppu_pal[0] == kPalTrapValue) return;
    std::fprintf(stderr,
                 "\n!!! PAL[0] = $BA at frame %llu, ppuaddr=$%04X, val=$%02X, S=$%02X, "
                 "ctrl=$%02X !!!\n",
                 static_cast<unsigned long long>(g_frame_count), g_ppuaddr, value, g_cpu.S,
                 g_ppuctrl);
    // Newest entry first, at most ten.
    for (int slot = g_trelk_stack_top - 1, n = 0; slot >= 0 && n < 10; --slot, ++n)
        std::fprintf(stderr, "  [%d] %s\n", slot, stack_slot_name(slot));
    std::fflush(stderr);
}

// Fires once per reset, for the first pattern write in frames 190 to 210. It is called before the
// store and the address step, so g_ppuaddr still names the target.
void chr_write_trap(uint16_t a, uint8_t value) {
    if (s_chr_trap_done || g_frame_count < 190 || g_frame_count > 210) return;
    s_chr_trap_done = true;
    std::fprintf(stderr, "\n=== CHR WRITE TRAP ===\n");
    std::fprintf(stderr, "frame=%llu ppuaddr=$%04X mapped_a=$%04X val=$%02X\n",
                 static_cast<unsigned long long>(g_frame_count), g_ppuaddr, a, value);
    std::fprintf(stderr, "ctrl=$%02X latch=%d vblank_depth=%d\n", g_ppuctrl, g_ppu_write_latch,
                 g_clock.vblank_depth);
    std::fprintf(stderr, "bank=%d\n", g_current_bank);
    std::fprintf(stderr, "ZP $00-$0F:");
    for (int i = 0; i < 16; ++i) std::fprintf(stderr, " %02X", g_ram[i]);
    std::fprintf(stderr, "\n");
    std::fprintf(stderr, "$1A=%02X $1B=%02X $1C=%02X $1D=%02X $1E=%02X $5A=%02X\n", g_ram[0x1A],
                 g_ram[0x1B], g_ram[0x1C], g_ram[0x1D], g_ram[0x1E], g_ram[0x5A]);
    // Little-endian zero-page pointer: $34 in $00 and $12 in $01 give $1234.
    uint16_t ptr = static_cast<uint16_t>(g_ram[0x00] | g_ram[0x01] << 8);
    std::fprintf(stderr, "($00/$01) ptr=$%04X, data:", ptr);
    for (int i = 0; i < 16; ++i)
        std::fprintf(stderr, " %02X", trap_peek(static_cast<uint16_t>(ptr + i)));
    std::fprintf(stderr, "\n");
    std::fprintf(stderr, "Trelk stack (top=%d):\n", g_trelk_stack_top);
    for (int slot = g_trelk_stack_top - 1, n = 0; slot >= 0 && n < 19; --slot, ++n)
        std::fprintf(stderr, "  [%d] %s\n", slot, stack_slot_name(slot));
    std::fprintf(stderr, "=== END CHR WRITE TRAP ===\n\n");
    std::fflush(stderr);
}

void write_scroll(uint8_t value) {
    ScrollTraceEntry& e = g_scroll_trace[g_scroll_trace_head];
    e.frame = g_frame_count;
    e.value = value;
    // The toggle is recorded before it flips, so 0 marks an X write and 1 a Y write.
    e.latch = static_cast<uint8_t>(g_ppu_write_latch);
    // The head is the next slot to fill; once 64 entries exist it is also the oldest one.
    g_scroll_trace_head = (g_scroll_trace_head + 1) % 64;
    if (g_scroll_trace_count < 64) g_scroll_trace_count += 1;

    if (g_ppu_write_latch == 0) {
        // Coarse X goes to bits 0-4 of t and the rest stays in fine X: 125 gives coarse 15 and
        // fine 5.
        g_ppu_t = static_cast<uint16_t>((g_ppu_t & 0xFFE0) | (value >> 3));
        g_ppu_fine_x = value & 7;
        g_ppuscroll_x = value;
    } else {
        // The mask keeps coarse X and the nametable bits (10-11). Fine Y goes to bits 12-14 and
        // coarse Y to bits 5-9: 94 is fine 6, coarse 11, adding $6160.
        g_ppu_t = static_cast<uint16_t>((g_ppu_t & 0x0C1F) | ((value & 7) << 12) |
                                        ((value >> 3) << 5));
        g_ppuscroll_y = value;
        // Set only once the pair is complete, so the renderer does not take a scroll from t after
        // an X write alone.
        g_scroll_from_t_valid = 1;
    }
    g_ppu_write_latch ^= 1;
}

void write_addr(uint8_t value) {
    ppu2006_diag(value);
    if (g_ppu_write_latch == 0) {
        // Only six bits of the high byte are kept, which also clears the top bit of fine Y in t.
        // Writing $21 then $40 ends with t = $2140.
        g_ppu_t = static_cast<uint16_t>(((value << 8) & 0x3F00) | (g_ppu_t & 0x00FF));
        // Provisional address with a zero low byte, left unmasked; the second write replaces it
        // with the one built in t.
        g_ppuaddr = static_cast<uint16_t>(value << 8);
    } else {
        g_ppu_t = static_cast<uint16_t>((g_ppu_t & 0xFF00) | value);
        g_ppuaddr = g_ppu_t & 0x3FFF;
        g_ppu_v_loaded = g_ppu_t & 0x3FFF;
        // t now holds a VRAM address, not a scroll, so the renderer must keep the scroll shadows
        // as they are.
        g_scroll_from_t_valid = 0;
        if (s_chr_on_ppuaddr) s_chr_on_ppuaddr(g_ppuaddr);
    }
    g_ppu_write_latch ^= 1;
    g_ppudata_buf = 0;
}

void write_data(uint8_t value) {
    uint16_t a = g_ppuaddr & 0x3FFF;
    // Tested from the top down, so each branch needs only its lower bound.
    if (a >= 0x3F00) {
        int idx = ppu_pal_index(a);
        if (idx == 0) palette_trap(value);
        g_ppu_pal[idx] = value;
        // The renderer copies only marked blocks for pictures drawn later. A store without its
        // mark would leave a stale copy there, and debug builds abort on it.
        runtime_mark_written(kWrittenPal);
    } else if (a >= 0x2000) {
        const int offset = ppu_nt_offset(a, mapper_get_mirroring());
        g_ppu_nt[offset] = value;
        runtime_mark_nt_written(static_cast<size_t>(offset));
    } else if (!g_chr_is_rom) {
        chr_write_trap(a, value);
        // Told before the store, so the observer can still find the old byte in g_chr_ram.
        if (s_chr_on_write) s_chr_on_write(a, value);
        g_chr_ram[a] = value;
        runtime_mark_chr_written(a, 1);
    }
    advance_ppuaddr();
}

uint8_t read_data() {
    uint16_t a = g_ppuaddr & 0x3FFF;
    // Safe to advance here because the address being read was copied first.
    advance_ppuaddr();
    int m = mapper_get_mirroring();
    if (a >= 0x3F00) {
        // The buffer takes the nametable byte under the palette ($2F00-$2FFF).
        g_ppudata_buf = g_ppu_nt[(m == 0 ? 0 : 1024) + (a & 0x3FF)];
        // Palette bytes are returned at once, without the one-read delay of the other memories.
        return g_ppu_pal[ppu_pal_index(a)];
    }
    // Below the palette a read returns the byte fetched by the previous one: after loading $2000,
    // the second read yields the byte at $2000, so callers discard the first.
    uint8_t old = g_ppudata_buf;
    g_ppudata_buf = a >= 0x2000 ? g_ppu_nt[ppu_nt_offset(a, m)] : g_chr_ram[a];
    return old;
}

// Freezes the scroll in force at the hit for the lines above the split. The nametable bits are
// dropped from the PPUCTRL copy, so those lines start from the first nametable.
void take_hud_copies() {
    g_ppuscroll_x_hud = g_ppuscroll_x;
    g_ppuscroll_y_hud = g_ppuscroll_y;
    g_ppuctrl_hud = g_ppuctrl & (kPpuCtrlSpriteTable | kPpuCtrlBackgroundTable | kPpuCtrlSprite16);
}

// Sprite-0 hit as a polling loop sees it: the renderer only runs after the NMI, so the
// hit is reported on the third consecutive poll and cleared (split active) on the next.
uint8_t poll_sprite0(uint8_t s) {
    if (g_spr0_predict_disable || g_predicted_spr0_scanline >= 240) {
        // The bit comes from the poll that reported the hit, or from render_sprites, which sets it
        // in g_ppustatus.
        if (s & kPpuStatusSprite0Hit) {
            s &= static_cast<uint8_t>(~kPpuStatusSprite0Hit);
            g_spr0_reads_ctr_legacy = 0;
            g_spr0_split_active = 1;
        } else {
            // Holds the count before this poll: 0, 1, then 2, which reports the hit. A register
            // write in between restarts it, so only an uninterrupted polling loop gets there.
            int before = g_spr0_reads_ctr_legacy++;
            if (before >= 2) {
                take_hud_copies();
                s |= kPpuStatusSprite0Hit;
                g_spr0_reads_ctr_legacy = 0;
            }
        }
        return s;
    }
    int scanline = (g_clock.frame_cycles * 3) / 341;
    if (scanline >= g_predicted_spr0_scanline) {
        // Copied only as the bit goes up; later polls would otherwise replace the status-bar
        // scroll with the playfield's. On this path the bit stays up until ppu_begin_vblank.
        if (!(s & kPpuStatusSprite0Hit)) take_hud_copies();
        s |= kPpuStatusSprite0Hit;
        g_spr0_split_active = 1;
    }
    return s;
}

uint8_t read_status() {
    uint8_t s = poll_sprite0(g_ppustatus);
    // The caller gets the vblank bit as it was, but the stored copy loses it, so a second read
    // sees it clear. The hit bit is stored as poll_sprite0 left it.
    g_ppustatus = s & static_cast<uint8_t>(~kPpuStatusVblank);
    // Makes the next $2005 or $2006 write the first of a pair, whatever was half done.
    g_ppu_write_latch = 0;
    return s;
}
}  // namespace

void ppu_begin_vblank() {
    // Raises vblank and drops the last frame's hit; the other status bits survive.
    g_ppustatus = static_cast<uint8_t>(kPpuStatusVblank |
                                       (g_ppustatus & ~(kPpuStatusVblank | kPpuStatusSprite0Hit)));
    // Saved before the clear below, or ppu_end_vblank would restore zeros.
    s_saved_spr0_reads = g_spr0_reads_ctr_legacy;
    s_saved_spr0_split = g_spr0_split_active;
    ppu_clear_spr0_poll();
    // Only the shadows are cleared. t and fine X survive, so a frame without new scroll writes can
    // still get its scroll back from t.
    g_ppuscroll_x = g_ppuscroll_y = 0;
    g_ppuscroll_x_hud = g_ppuscroll_y_hud = 0;
    g_ppuctrl_hud = g_ppuctrl & (kPpuCtrlSpriteTable | kPpuCtrlBackgroundTable | kPpuCtrlSprite16);
}

bool ppu_nmi_enabled() { return (g_ppuctrl & kPpuCtrlNmi) != 0; }

// With the light gun on, the vblank's callback leaves the sprite-0 poll state as it found it.
void ppu_end_vblank() {
    if (!g_zapper_enabled) return;
    g_spr0_reads_ctr_legacy = s_saved_spr0_reads;
    g_spr0_split_active = s_saved_spr0_split;
}

void ppu_clear_spr0_poll() {
    g_spr0_split_active = 0;
    g_spr0_reads_ctr_legacy = 0;
}

void ppu_open_trace() {
    if (g_ppu_trace_file) std::fclose(g_ppu_trace_file);
    g_ppu_trace_file = safe_file_open("C:/temp", "ppu_trace.csv", SafeOpen::kTruncate, "[PPU2006]");
    if (g_ppu_trace_file) {
        // The header does not count towards the line limit, and reopening does not restart that
        // count.
        std::fputs("DIR,ADDR,VALUE,PC,FRAME\n", g_ppu_trace_file);
        std::fflush(g_ppu_trace_file);
    }
}

void ppu_set_chr_observers(ChrAddrObserver on_ppuaddr, ChrWriteObserver on_chr_write) {
    s_chr_on_ppuaddr = on_ppuaddr;
    s_chr_on_write = on_chr_write;
}

void ppu_write_reg(uint16_t addr, uint8_t value) {
    trace_write(addr, value);
    // Every write restarts the count, even one to a read-only port.
    g_spr0_reads_ctr_legacy = 0;
    // The registers repeat every eight bytes: $2008 acts as $2000 and $3FFE as $2006.
    switch (addr & 7) {
    case 0:
        g_ppuctrl = value;
        // The nametable bits also live in t, at bits 10-11: a value of 2 sets $0800.
        g_ppu_t = static_cast<uint16_t>((g_ppu_t & ~0x0C00) | ((value & 3) << 10));
        break;
    case 1: g_ppumask = value; break;
    case 2: break;
    case 3: g_oamaddr = value; break;
    case 4:
        g_ppu_oam[g_oamaddr] = value;
        // Wraps from 255 to 0, so 256 writes fill OAM from any starting address.
        g_oamaddr = static_cast<uint8_t>(g_oamaddr + 1);
        break;
    case 5: write_scroll(value); break;
    case 6: write_addr(value); break;
    case 7: write_data(value); break;
    }
}

uint8_t ppu_read_reg(uint16_t addr) {
    switch (addr & 7) {
    case 2: return read_status();
    // Reading OAM does not move its address, unlike writing.
    case 4: return g_ppu_oam[g_oamaddr];
    case 7: return read_data();
    // Write-only ports read as 0 and leave the toggle and the poll count alone.
    default: return 0;
    }
}

// The open trace file and the CHR observers are kept.
void ppu_regs_reset() {
    g_ppuctrl = g_ppumask = g_oamaddr = g_ppustatus = 0;
    g_ppuscroll_x = g_ppuscroll_y = 0;
    g_ppuaddr = 0;
    g_ppuscroll_x_hud = g_ppuscroll_y_hud = g_ppuctrl_hud = 0;
    g_spr0_split_active = 0;
    g_spr0_reads_ctr_legacy = 0;
    g_spr0_predict_disable = 1;
    g_predicted_spr0_scanline = 240;
    g_ppu_t = 0;
    g_ppu_fine_x = 0;
    g_ppu_write_latch = 0;
    g_ppudata_buf = 0;
    g_ppu_v_loaded = 0;
    g_scroll_from_t_valid = 0;
    g_last_sync = ScrollSyncRecord{};
    g_frame_start_scroll = ScrollSyncRecord{};
    std::memset(g_scroll_trace, 0, sizeof g_scroll_trace);
    g_scroll_trace_head = g_scroll_trace_count = 0;
    std::memset(g_irq_scanlines, 0, sizeof g_irq_scanlines);
    g_irq_scanline_count = 0;
    g_irq_scanline_frame = 0;
    s_trace_lines = 0;
    s_ppu2006_lines = 0;
    s_chr_trap_done = false;
}

void runtime_sync_scroll_from_t() {
    uint16_t t = g_ppu_t;
    // Undoes the packing of write_scroll: $616F with fine X 5 gives X 125 and Y 94.
    g_ppuscroll_x = static_cast<uint8_t>(((t & 0x1F) << 3) | g_ppu_fine_x);
    g_ppuscroll_y = static_cast<uint8_t>((((t >> 5) & 0x1F) << 3) | ((t >> 12) & 7));
    g_last_sync = ScrollSyncRecord{g_ppuscroll_x, g_ppuscroll_y, t, g_frame_count};
}

void runtime_set_t_from_scroll() {
    const uint8_t x = g_ppuscroll_x, y = g_ppuscroll_y;
    // Builds t from nothing, so no old bits remain. With nametable 1, X 125 and Y 94 it becomes
    // $0400 + $6000 + $0160 + $000F = $656F, and fine X 5.
    g_ppu_t = static_cast<uint16_t>(((g_ppuctrl & kPpuCtrlNametable) << 10) | ((y & 7) << 12) | ((y >> 3) << 5) |
                                    (x >> 3));
    g_ppu_fine_x = static_cast<uint8_t>(x & 7);
}

void runtime_sync_scroll_from_v() {
    // Uses the loaded address, not g_ppuaddr, which PPUDATA accesses in a raster handler may have
    // moved on. $2140 gives coarse Y 10 plus fine Y 2, so Y 82, in nametable 0.
    uint16_t v = g_ppu_v_loaded;
    g_ppuscroll_x = static_cast<uint8_t>(((v & 0x1F) << 3) | g_ppu_fine_x);
    // v holds no fine Y of its own: bits 12-13 of the address (e.g. the $2000 of $2140)
    // land there, as they would in the PPU's own v.
    g_ppuscroll_y = static_cast<uint8_t>((((v >> 5) & 0x1F) << 3) | (v >> 12));
    g_ppuctrl = static_cast<uint8_t>((g_ppuctrl & ~kPpuCtrlNametable) | ((v >> 10) & kPpuCtrlNametable));
}

// The renderer calls this after its scroll sync, so the record shows the scroll the picture starts
// with.
void runtime_record_frame_start_scroll() {
    g_frame_start_scroll = ScrollSyncRecord{g_ppuscroll_x, g_ppuscroll_y, g_ppu_t, g_frame_count};
}

// t, fine X and the scroll-from-t flag are not in this record; they travel through
// runtime_get_ppu_internals and its setter.
PpuRegCapture ppu_capture_regs() {
    PpuRegCapture c{};
    c.ctrl = g_ppuctrl;
    c.mask = g_ppumask;
    c.status = g_ppustatus;
    c.oamaddr = g_oamaddr;
    c.scroll_x = g_ppuscroll_x;
    c.scroll_y = g_ppuscroll_y;
    c.addr = g_ppuaddr;
    c.write_latch = static_cast<uint8_t>(g_ppu_write_latch);
    c.data_buf = g_ppudata_buf;
    c.hud_scroll_x = g_ppuscroll_x_hud;
    c.hud_scroll_y = g_ppuscroll_y_hud;
    c.hud_ctrl = g_ppuctrl_hud;
    return c;
}

void runtime_get_latch_state(int* out1, int* out2) {
    if (out1) *out1 = g_ppu_write_latch;
    if (out2) *out2 = g_ppu_write_latch;
}
// Must be 0 or 1: the port writes flip only bit 0 and test for 0, so a 2 would alternate with 3
// and never count as a first write.
void runtime_set_latch_state(int v) { g_ppu_write_latch = v; }
uint8_t runtime_get_ppudata_buf() { return g_ppudata_buf; }
void runtime_set_ppudata_buf(uint8_t v) { g_ppudata_buf = v; }
uint16_t runtime_get_ppuaddr() { return g_ppuaddr; }
void runtime_set_ppuaddr(uint16_t v) { g_ppuaddr = v; }
uint16_t runtime_get_ppu_t() { return g_ppu_t; }
uint8_t runtime_get_ppu_fine_x() { return g_ppu_fine_x; }
int runtime_scroll_from_t_valid() { return g_scroll_from_t_valid; }

namespace {
void copy_sync(const ScrollSyncRecord& r, uint8_t* x, uint8_t* y, uint16_t* t, uint64_t* frame) {
    if (x) *x = r.x;
    if (y) *y = r.y;
    if (t) *t = r.t;
    if (frame) *frame = r.frame;
}
}  // namespace

void runtime_get_last_sync(uint8_t* x, uint8_t* y, uint16_t* t, uint64_t* frame) {
    copy_sync(g_last_sync, x, y, t, frame);
}
void runtime_get_frame_start_scroll(uint8_t* x, uint8_t* y, uint16_t* t, uint64_t* frame) {
    copy_sync(g_frame_start_scroll, x, y, t, frame);
}

void runtime_get_scroll_trace(int* count, int* head) {
    if (count) *count = g_scroll_trace_count;
    if (head) *head = g_scroll_trace_head;
}
// Gives the live ring, not a copy. The oldest entry is at (head - count + 64) % 64: index 0 for
// ten entries with head 10, index 5 for a full ring with head 5.
const ScrollTraceEntry* runtime_get_scroll_trace_buf() { return g_scroll_trace; }

void runtime_get_ppu_internals(uint16_t* t, uint8_t* fine_x, int* from_t_valid,
                               uint16_t* sync_t, uint8_t* sync_x, uint8_t* sync_y,
                               uint16_t* start_t, uint8_t* start_x, uint8_t* start_y) {
    if (t) *t = g_ppu_t;
    if (fine_x) *fine_x = g_ppu_fine_x;
    if (from_t_valid) *from_t_valid = g_scroll_from_t_valid;
    // The records' frame numbers are not handed out here.
    copy_sync(g_last_sync, sync_x, sync_y, sync_t, nullptr);
    copy_sync(g_frame_start_scroll, start_x, start_y, start_t, nullptr);
}

// Leaves both records' frame numbers and g_ppu_v_loaded untouched, so after a restore those still
// describe the earlier run.
void runtime_set_ppu_internals(uint16_t t, uint8_t fine_x, int from_t_valid,
                               uint16_t sync_t, uint8_t sync_x, uint8_t sync_y,
                               uint16_t start_t, uint8_t start_x, uint8_t start_y) {
    g_ppu_t = t;
    g_ppu_fine_x = fine_x;
    g_scroll_from_t_valid = from_t_valid;
    g_last_sync.t = sync_t;
    g_last_sync.x = sync_x;
    g_last_sync.y = sync_y;
    g_frame_start_scroll.t = start_t;
    g_frame_start_scroll.x = start_x;
    g_frame_start_scroll.y = start_y;
}

void runtime_record_irq_scanline(int line) {
    // The list is emptied by the first interrupt of a new frame, not at the frame's start. Until
    // then it holds an older frame's lines, so readers should compare the frame number.
    if (g_irq_scanline_frame != g_frame_count) {
        g_irq_scanline_frame = g_frame_count;
        g_irq_scanline_count = 0;
    }
    // A ninth line in one frame is ignored.
    if (g_irq_scanline_count >= 8) return;
    g_irq_scanlines[g_irq_scanline_count++] = line;
}

int runtime_get_irq_scanlines(int* dst, int* count, uint64_t* frame) {
    int n = g_irq_scanline_count;
    // Only the recorded lines are copied, so the rest of dst keeps its contents; dst needs room
    // for eight.
    if (dst && n > 0) std::memcpy(dst, g_irq_scanlines, sizeof(int) * static_cast<size_t>(n < 8 ? n : 8));
    if (count) *count = n;
    if (frame) *frame = g_irq_scanline_frame;
    return n;
}

// PPU register file, scroll model and frame renderer.
#pragma once
#include <cstdint>
#include <cstdio>

#include "runtime/devices.h"  // the register ports, vblank, PPUMASK and its rendering bits

// Register bits.
constexpr uint8_t kPpuCtrlNametable = 0x03;        // base name table
constexpr uint8_t kPpuCtrlIncrement32 = 0x04;      // PPUDATA steps by 32 (down) instead of 1
constexpr uint8_t kPpuCtrlSpriteTable = 0x08;      // 8x8 sprite patterns at $1000
constexpr uint8_t kPpuCtrlBackgroundTable = 0x10;  // background patterns at $1000
constexpr uint8_t kPpuCtrlSprite16 = 0x20;         // 8x16 sprites
constexpr uint8_t kPpuCtrlNmi = 0x80;              // NMI at the start of vblank
constexpr uint8_t kPpuMaskBackgroundLeft = 0x02;   // background in the leftmost 8 pixels
constexpr uint8_t kPpuMaskSpritesLeft = 0x04;      // sprites in the leftmost 8 pixels
constexpr uint8_t kPpuStatusOverflow = 0x20;
constexpr uint8_t kPpuStatusSprite0Hit = 0x40;
constexpr uint8_t kPpuStatusVblank = 0x80;
// OAM attribute bits.
constexpr uint8_t kOamBehind = 0x20;  // behind the background
constexpr uint8_t kOamFlipH = 0x40;
constexpr uint8_t kOamFlipV = 0x80;

// Register shadows.
extern uint8_t g_ppuctrl, g_oamaddr, g_ppustatus;  // g_ppumask: runtime/devices.h
extern uint8_t g_ppuscroll_x, g_ppuscroll_y;
extern uint16_t g_ppuaddr;  // stored unmasked, masked with $3FFF at each use
extern uint8_t g_ppuscroll_x_hud, g_ppuscroll_y_hud, g_ppuctrl_hud;
extern int g_spr0_split_active;
extern int g_spr0_reads_ctr_legacy;     // $2002 polls since the last register write
extern int g_spr0_predict_disable;      // 1: the hit is reported from the poll count
extern int g_predicted_spr0_scanline;   // 240: no hit predicted

// Internal scroll state.
extern uint16_t g_ppu_t;         // temporary address t
extern uint8_t g_ppu_fine_x;
extern int g_ppu_write_latch;    // 0: next $2005/$2006 write is the first
extern uint8_t g_ppudata_buf;    // PPUDATA read buffer
extern uint16_t g_ppu_v_loaded;  // t & $3FFF after the last completed $2006 pair
extern int g_scroll_from_t_valid;

struct ScrollSyncRecord {
    uint8_t x, y;
    uint16_t t;
    uint64_t frame;
};
struct ScrollTraceEntry {
    uint64_t frame;
    uint8_t value;
    uint8_t latch;
};
extern ScrollSyncRecord g_last_sync, g_frame_start_scroll;
extern ScrollTraceEntry g_scroll_trace[64];
extern int g_scroll_trace_head, g_scroll_trace_count;

// Raster-interrupt lines of one frame (at most 8).
extern int g_irq_scanlines[8];
extern int g_irq_scanline_count;
extern uint64_t g_irq_scanline_frame;

// Opened by runtime_init; the register model writes at most 50,000 lines to it.
extern FILE* g_ppu_trace_file;
constexpr int kPpuTraceMaxLines = 50000;

// Byte of g_ppu_nt behind nametable address a ($2000-$3EFF) under mirroring code m
// (0 one-screen lower, 1 one-screen upper, 2 vertical, 3 horizontal).
inline int ppu_nt_offset(uint16_t a, int m) {
    int page = m < 2 ? m : (m == 2 ? (a >> 10) & 1 : (a >> 11) & 1);
    return page * 1024 + (a & 0x3FF);
}
// Byte of g_ppu_pal behind palette address a ($3F00-$3FFF): $3F10/$14/$18/$1C share
// the entries of $3F00/$04/$08/$0C.
inline int ppu_pal_index(uint16_t a) { return (a & 0x13) == 0x10 ? (a & 0x0F) : (a & 0x1F); }

// Observers of pattern-memory traffic through the data port, set by whoever captures it
// (the CHR override, which this system never starts): a $2006 pair loaded a new VRAM
// address (0-$3FFF); a $2007 write is about to store a byte into pattern memory (below
// $2000). Null: none.
using ChrAddrObserver = void (*)(uint16_t addr);
using ChrWriteObserver = void (*)(uint16_t addr, uint8_t value);
void ppu_set_chr_observers(ChrAddrObserver on_ppuaddr, ChrWriteObserver on_chr_write);
// ppu_read_reg / ppu_write_reg, vblank and the trace file's opening: runtime/devices.h.

// Registers, scroll state, diagnostic records and the per-run diagnostic limits back to
// their power-on values (memories are the runtime's and are left alone).
void ppu_regs_reset();

void runtime_sync_scroll_from_t();
// t and fine X as the scroll writes of g_ppuscroll_x/y and PPUCTRL's nametable bits leave
// them (the NMI's own writes): for a machine put back without its frame's NMI.
void runtime_set_t_from_scroll();
void runtime_sync_scroll_from_v();
void runtime_record_frame_start_scroll();

// The register file as save states, the frame history and machine snapshots record it:
// one capture for all three, so they cannot drift apart.
struct PpuRegCapture {
    uint8_t ctrl, mask, status, oamaddr, scroll_x, scroll_y;
    uint16_t addr;           // unmasked, as stored
    uint8_t write_latch;     // the $2005/$2006 write toggle
    uint8_t data_buf;        // PPUDATA read buffer
    uint8_t hud_scroll_x, hud_scroll_y, hud_ctrl;
};
PpuRegCapture ppu_capture_regs();

void runtime_get_latch_state(int* out1, int* out2);
void runtime_set_latch_state(int v);
uint8_t runtime_get_ppudata_buf();
void runtime_set_ppudata_buf(uint8_t v);
uint16_t runtime_get_ppuaddr();
void runtime_set_ppuaddr(uint16_t v);
uint16_t runtime_get_ppu_t();
uint8_t runtime_get_ppu_fine_x();
int runtime_scroll_from_t_valid();
void runtime_get_last_sync(uint8_t* x, uint8_t* y, uint16_t* t, uint64_t* frame);
void runtime_get_frame_start_scroll(uint8_t* x, uint8_t* y, uint16_t* t, uint64_t* frame);
void runtime_get_scroll_trace(int* count, int* head);
const ScrollTraceEntry* runtime_get_scroll_trace_buf();
// t, fine X, scroll-from-t flag, last-sync t/x/y, frame-start t/x/y; null outputs skipped.
void runtime_get_ppu_internals(uint16_t* t, uint8_t* fine_x, int* from_t_valid,
                               uint16_t* sync_t, uint8_t* sync_x, uint8_t* sync_y,
                               uint16_t* start_t, uint8_t* start_x, uint8_t* start_y);
void runtime_set_ppu_internals(uint16_t t, uint8_t fine_x, int from_t_valid,
                               uint16_t sync_t, uint8_t sync_x, uint8_t sync_y,
                               uint16_t start_t, uint8_t start_x, uint8_t start_y);
void runtime_record_irq_scanline(int line);
// Copies min(count, 8) lines to dst when there are any; returns the count.
int runtime_get_irq_scanlines(int* dst, int* count, uint64_t* frame);

// Renderer.
extern const uint32_t g_nes_palette[64];
extern int g_disable_render_irq;
void ppu_render_frame(uint32_t* framebuffer);
// The same frame when nobody looks at its picture: the counter, the raster interrupts, the
// split state and the sprite-0 hit as ppu_render_frame leaves them, the pixels left out.
// The next ppu_render_frame draws exactly what the full renders would have left.
void ppu_render_frame_unseen(uint32_t* framebuffer);
int ppu_predict_spr0_hit_scanline();
void ppu_render_oam_debug(uint32_t* image);

// --- Renderer: last raster-interrupt record (read by the debug server) ---------------
extern int g_render_irq_fired;
extern int g_render_irq_scanline;  // -1: none this frame
extern uint8_t g_render_irq_ppuctrl_before, g_render_irq_ppuctrl_after;
extern uint8_t g_render_irq_scrollx_after, g_render_irq_scrolly_after;
// The line after the last interrupt line (chr_base starts at 0, the other four at -1).
extern uint8_t g_render_post_irq_ppuctrl_row;
extern int g_render_post_irq_chr_base, g_render_post_irq_use_hud, g_render_post_irq_split_y,
    g_render_post_irq_origin_y, g_render_post_irq_phys_nt;

// Test hook: the raster handler the renderer runs when the MMC3 counter fires, in place
// of the game's IRQ vector (null, the default: `func_IRQ`). It is called exactly as
// func_IRQ is (through kit_run_interrupt, which pushes the interrupt frame first).
using RasterIrqHandler = void (*)();
void ppu_set_irq_handler(RasterIrqHandler fn);
// Split hold-off and last split line back to their start values (0, 240); for tests.
void ppu_render_reset_split_state();
// Drops the picture left unseen, if any (the framebuffer keeps what it holds); for tests.
void ppu_render_forget_unseen();

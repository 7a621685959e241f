// PPU register file, scroll model and frame renderer.
#pragma once
#include <cstdint>
#include <cstdio>

// Register shadows.
extern uint8_t g_ppuctrl, g_ppumask, g_oamaddr, g_ppustatus;
extern uint8_t g_ppuscroll_x, g_ppuscroll_y;
extern uint16_t g_ppuaddr;  // stored unmasked, masked with $3FFF at each use
extern uint8_t g_ppuscroll_x_hud, g_ppuscroll_y_hud, g_ppuctrl_hud;
extern int g_spr0_split_active;
extern int g_spr0_reads_ctr_legacy;
extern int g_spr0_predict_disable;
extern int g_predicted_spr0_scanline;

// Internal scroll state.
extern uint16_t g_ppu_t;
extern uint8_t g_ppu_fine_x;
extern int g_ppu_write_latch;
extern uint8_t g_ppudata_buf;
extern uint16_t g_ppu_v_loaded;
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

// Opened by runtime_init; the register model writes at most 50,000 lines to it.
extern FILE* g_ppu_trace_file;

void ppu_write_reg(uint16_t addr, uint8_t value);
uint8_t ppu_read_reg(uint16_t addr);

void runtime_sync_scroll_from_t();
void runtime_sync_scroll_from_v();
void runtime_record_frame_start_scroll();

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
void runtime_record_irq_scanline(int line);
int runtime_get_irq_scanlines(int* dst, int* count, uint64_t* frame);

// Renderer.
extern const uint32_t g_nes_palette[64];
extern int g_disable_render_irq;
void ppu_render_frame(uint32_t* framebuffer);
int ppu_predict_spr0_hit_scanline();
void ppu_render_oam_debug(uint32_t* image);

// TEMPORARY stand-in until the PPU register model lands.
#include "nes/ppu.h"
uint8_t g_ppuctrl, g_ppumask, g_oamaddr, g_ppustatus;
uint8_t g_ppuscroll_x, g_ppuscroll_y;
uint16_t g_ppuaddr;
uint8_t g_ppuscroll_x_hud, g_ppuscroll_y_hud, g_ppuctrl_hud;
int g_spr0_split_active, g_spr0_reads_ctr_legacy, g_spr0_predict_disable = 1,
    g_predicted_spr0_scanline = 240;
uint16_t g_ppu_t;
uint8_t g_ppu_fine_x;
int g_ppu_write_latch;
uint8_t g_ppudata_buf;
uint16_t g_ppu_v_loaded;
int g_scroll_from_t_valid;
ScrollSyncRecord g_last_sync, g_frame_start_scroll;
ScrollTraceEntry g_scroll_trace[64];
int g_scroll_trace_head, g_scroll_trace_count;
FILE* g_ppu_trace_file;
void ppu_write_reg(uint16_t addr, uint8_t value) {
    if (addr == 0x2000) g_ppuctrl = value;
    if (addr == 0x2001) g_ppumask = value;
}
uint8_t ppu_read_reg(uint16_t) { return 0; }

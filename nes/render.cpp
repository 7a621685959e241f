// TEMPORARY stand-in until the renderer lands.
#include "nes/ppu.h"
const uint32_t g_nes_palette[64] = {};
int g_disable_render_irq;
void ppu_render_frame(uint32_t*) {}
int ppu_predict_spr0_hit_scanline() { return 240; }
void ppu_render_oam_debug(uint32_t*) {}

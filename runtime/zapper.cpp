// Light gun and widescreen sprite side tables: built, read by tools, switched off.
#include "runtime/bus.h"
#include "runtime/cpu.h"
#include "runtime/devices.h"

// Decides whether the light gun sees light by averaging picture pixels around the aim point, and
// records a 16-bit x for each sprite as its x byte is written to RAM page $02. Detection reads the
// picture last registered and reports light while there is none.
uint8_t g_zapper_enabled = 0;
int g_zapper_x = 0, g_zapper_y = 0;
uint8_t g_zapper_trigger = 0;
const uint32_t* zapper_framebuf = nullptr;
uint8_t zapper_framebuf_mask = 0;
void (*zapper_render_callback)() = nullptr;
uint8_t zapper_prev_trigger = 0;
int g_render_width = 256;

uint8_t g_ws_oam_sidecar = 0;
int16_t g_ws_shadow_x16[64];
uint16_t g_oam_x16[64];
uint8_t g_ws_obj_ctx_valid = 0;
uint8_t g_ws_obj_rel8 = 0;
int16_t g_ws_obj_true_rel = 0;


void runtime_set_zapper_framebuf(const uint32_t* framebuf) {
    zapper_framebuf = framebuf;
    zapper_framebuf_mask = g_ppumask;
}

void runtime_set_zapper_render_callback(void (*fn)()) { zapper_render_callback = fn; }

int zapper_light_detected() {
    if (!zapper_framebuf || g_frame_count < 2) return 1;
    if (!(g_ppumask & (kPpuMaskBackground | kPpuMaskSprites))) return 0;
    // The picture was registered under other layer bits, so the callback gets a chance to redraw
    // before sampling.
    if (zapper_render_callback && (g_ppumask & (kPpuMaskBackground | kPpuMaskSprites)) != (zapper_framebuf_mask & (kPpuMaskBackground | kPpuMaskSprites)))
        zapper_render_callback();
    int x = g_zapper_x, y = g_zapper_y;
    if (x > 255 || y > 239 || x < 0 || y < 0) return 0;
    long sum = 0;
    int n = 0;
    for (int dy = -4; dy <= 4; dy += 4) {
        // Samples off the picture are skipped: at y = 2 the top row drops out, leaving at most six
        // of nine.
        if ((dy < 0 && y < 4) || (dy > 0 && y > 235)) continue;
        for (int dx = -4; dx <= 4; dx += 4) {
            if ((dx < 0 && x < 4) || (dx > 0 && x > 251)) continue;
            uint32_t p = zapper_framebuf[(y + dy) * g_render_width + (x + dx)];
            uint32_t r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
            // 6554 / 65536 is about a tenth, so weights 3, 6 and 1 keep white at 255.
            sum += static_cast<long>(((3 * r + 6 * g + b) * 6554) >> 16);
            n += 1;
        }
    }
    return n > 0 && sum / n > 160 ? 1 : 0;
}

void nes_ws_note_ram_write(uint16_t addr, uint8_t value) {
    uint16_t a = addr & 0x7FF;
    if (a < 0x200 || a > 0x2FF || (a & 3) != 3) return;
    int16_t x = value;
    if (g_ws_obj_ctx_valid) {
        // The signed 8-bit difference survives wrapping: value $05 against $F8 gives 13, so a true
        // position of 248 stores 261.
        int d = static_cast<int8_t>(static_cast<uint8_t>(value - g_ws_obj_rel8));
        if (d >= -24 && d <= 56) {
            int t = g_ws_obj_true_rel + d;
            if (t >= -256 && t <= 511) x = static_cast<int16_t>(t);
        }
    }
    g_ws_shadow_x16[(a - 0x200) / 4] = x;
}

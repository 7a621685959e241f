// OAM debug view: the 64 sprites of OAM as an 8 x 8 grid of 32 x 32 cells,
// each tile at four times its size inside a border telling palette, priority, visibility.
#include "nes/ppu.h"
#include "runtime/cpu.h"

namespace {

constexpr int kSize = 256;
constexpr int kCell = 32;

void paint_cell_border(uint32_t* image, int cx, int cy, uint32_t colour) {
    for (int k = 0; k < kCell; ++k) {
        image[cy * kSize + cx + k] = colour;
        image[(cy + kCell - 1) * kSize + cx + k] = colour;
        image[(cy + k) * kSize + cx] = colour;
        image[(cy + k) * kSize + cx + kCell - 1] = colour;
    }
}

}  // namespace

void ppu_render_oam_debug(uint32_t* image) {
    // Four border colours by sprite palette, then the grid and the background colour.
    static const uint32_t pal_border[6] = {0xFFFFFFFF, 0xFF00FFFF, 0xFF00FF00,
                                           0xFFFF00FF, 0xFF282828, 0xFF101010};
    const uint32_t grid = pal_border[4];
    const uint32_t background = pal_border[5];

    // Background and grid lines.
    for (int y = 0; y < kSize; ++y) {
        uint32_t* row = image + y * kSize;
        if (y % kCell == 0) {
            for (int x = 0; x < kSize; ++x) row[x] = grid;
        } else {
            for (int x = 0; x < kSize; ++x) row[x] = (x % kCell == 0) ? grid : background;
        }
    }

    const int table = (g_ppuctrl & kPpuCtrlSpriteTable) ? 0x1000 : 0;
    for (int n = 0; n < 64; ++n) {
        // Cell, visibility and colours.
        const int cx = (n & 7) * kCell;
        const int cy = (n >> 3) * kCell;
        const uint8_t y = g_ppu_oam[4 * n];
        const uint8_t tile = g_ppu_oam[4 * n + 1];
        const uint8_t attr = g_ppu_oam[4 * n + 2];
        const bool visible = y < 239;
        uint32_t border;
        if (!visible)
            border = 0xFF303030;
        else if (attr & 0x20)
            border = 0xFFFFFF00;
        else
            border = pal_border[attr & 3];
        const uint32_t empty = visible ? 0xFF200020 : 0xFF181818;

        // Border.
        paint_cell_border(image, cx, cy, border);

        // The tile, each pattern pixel a 4 x 4 block.
        const int base = 0x10 | ((attr & 3) << 2);
        for (int r = 0; r < 8; ++r) {
            const int pr = (attr & 0x80) ? 7 - r : r;
            const uint8_t lo = g_chr_ram[table + tile * 16 + pr];
            const uint8_t hi = g_chr_ram[table + tile * 16 + pr + 8];
            for (int c = 0; c < 8; ++c) {
                const int bit = (attr & 0x40) ? c : 7 - c;
                const int v = ((lo >> bit) & 1) | (((hi >> bit) & 1) << 1);
                uint32_t colour;
                if (v == 0) {
                    colour = empty;
                } else {
                    colour = g_nes_palette[g_ppu_pal[base | v] & 0x3F];
                    if (!visible) colour = ((colour >> 2) & 0x3F3F3F) | 0xFF000000;
                }
                for (int dy = 0; dy < 4; ++dy) {
                    uint32_t* out = image + (cy + r * 4 + dy) * kSize + cx + c * 4;
                    out[0] = out[1] = out[2] = out[3] = colour;
                }
            }
        }

        // The border again, over the tile.
        paint_cell_border(image, cx, cy, border);
    }
}

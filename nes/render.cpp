// Frame renderer and sprite-0 hit line predictor.
//
// One call draws the whole 256 x 240 picture from the state the PPU register model holds
// after the NMI. The background is built line by line: for each line the MMC3 counter is
// clocked (and the raster handler run between two lines when it fires), the scroll source
// is chosen (HUD copies above the sprite-0 split line) and the vertical position advanced;
// the tile numbers and attributes of a tile row are fetched once for its lines, and each
// tile is decoded four pixels at a time through a colour table built from the palette.
// Sprites follow, 63 down to 0, with the sprite-0 hit taken from the finished picture.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "game/vectors.h"
#include "nes/mapper.h"
#include "nes/ppu.h"
#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/written.h"

const uint32_t g_nes_palette[64] = {
    0xFF545454, 0xFF001E74, 0xFF081090, 0xFF300088, 0xFF440064, 0xFF5C0030, 0xFF540400, 0xFF3C1800,
    0xFF202A00, 0xFF083A00, 0xFF004000, 0xFF003C00, 0xFF00323C, 0xFF000000, 0xFF000000, 0xFF000000,
    0xFF989698, 0xFF084CC4, 0xFF3032EC, 0xFF5C1EE4, 0xFF8814B0, 0xFFA01464, 0xFF982220, 0xFF783C00,
    0xFF545A00, 0xFF287200, 0xFF087C00, 0xFF007628, 0xFF006678, 0xFF000000, 0xFF000000, 0xFF000000,
    0xFFECEEEC, 0xFF4C9AEC, 0xFF787CEC, 0xFFB062EC, 0xFFE454EC, 0xFFEC58B4, 0xFFEC6A64, 0xFFD48820,
    0xFFA0AA00, 0xFF74C400, 0xFF4CD020, 0xFF38CC6C, 0xFF38B4CC, 0xFF3C3C3C, 0xFF000000, 0xFF000000,
    0xFFECEEEC, 0xFFA8CCEC, 0xFFBCBCEC, 0xFFD4B2EC, 0xFFECAEEC, 0xFFECAED4, 0xFFECB4B0, 0xFFE4C490,
    0xFFCCD278, 0xFFB4DE78, 0xFFA8E290, 0xFF98E2B4, 0xFFA0D6E4, 0xFFA0A2A0, 0xFF000000, 0xFF000000,
};

int g_disable_render_irq;

int g_render_irq_fired;
int g_render_irq_scanline = -1;
uint8_t g_render_irq_ppuctrl_before;
uint8_t g_render_irq_ppuctrl_after;
uint8_t g_render_irq_scrollx_after;
uint8_t g_render_irq_scrolly_after;
uint8_t g_render_post_irq_ppuctrl_row;
int g_render_post_irq_chr_base;
int g_render_post_irq_use_hud = -1;
int g_render_post_irq_split_y = -1;
int g_render_post_irq_origin_y = -1;
int g_render_post_irq_phys_nt = -1;

namespace {
// Both layers on (the sprite-0 hit needs both), and both shown in the leftmost 8 pixels.
constexpr uint8_t kLayers = kPpuMaskBackground | kPpuMaskSprites;
constexpr uint8_t kLeftColumn = kPpuMaskBackgroundLeft | kPpuMaskSpritesLeft;

// Split state kept from frame to frame.
int s_split_holdoff = 0;
int s_last_valid_split_y = 240;

// Test hook: the raster handler run in place of the game's IRQ vector (null: func_IRQ).
RasterIrqHandler s_irq_handler = nullptr;

// A pattern byte spread into eight bytes, one per pixel from left to right (byte q holds
// pixel q): `normal` has bit 7 - q in byte q, `flipped` bit q (horizontal flip).
struct SpreadTables {
    uint64_t normal[256];
    uint64_t flipped[256];
};
constexpr SpreadTables make_spread_tables() {
    SpreadTables t{};
    for (int b = 0; b < 256; ++b) {
        uint64_t n = 0, f = 0;
        for (int q = 0; q < 8; ++q) {
            n |= static_cast<uint64_t>((b >> (7 - q)) & 1) << (8 * q);
            f |= static_cast<uint64_t>((b >> q) & 1) << (8 * q);
        }
        t.normal[b] = n;
        t.flipped[b] = f;
    }
    return t;
}
constexpr SpreadTables s_spread = make_spread_tables();

// A pattern byte with its pixels two bits apart: pixel q (from the left) at bit 2q, so that
// s_interleave[lo] | s_interleave[hi] << 1 holds the eight 2-bit pixel values in order.
struct InterleaveTable {
    uint16_t v[256];
};
constexpr InterleaveTable make_interleave_table() {
    InterleaveTable t{};
    for (int b = 0; b < 256; ++b) {
        unsigned v = 0;
        for (int q = 0; q < 8; ++q) v |= static_cast<unsigned>((b >> (7 - q)) & 1) << (2 * q);
        t.v[b] = static_cast<uint16_t>(v);
    }
    return t;
}
constexpr InterleaveTable s_interleave_table = make_interleave_table();
constexpr const uint16_t* s_interleave = s_interleave_table.v;

// Background colours four pixels at a time: for each attribute palette and each byte of
// four 2-bit pixel values, the four ARGB words. Built from palette bytes 0-15, which are
// kept in s_quad_pal to notice a change.
uint32_t s_quad[4][256 * 4];
uint8_t s_quad_pal[16];
bool s_quad_valid = false;

void build_quad_table(const uint8_t* pal) {
    std::memcpy(s_quad_pal, pal, 16);
    s_quad_valid = true;
    for (int a = 0; a < 4; ++a) {
        uint32_t c[4];
        c[0] = g_nes_palette[pal[0] & 0x3F];
        for (int v = 1; v < 4; ++v) c[v] = g_nes_palette[pal[a * 4 + v] & 0x3F];
        for (int b = 0; b < 256; ++b)
            for (int q = 0; q < 4; ++q) s_quad[a][b * 4 + q] = c[(b >> (2 * q)) & 3];
    }
}

inline uint32_t colour_of(uint8_t palette_byte) { return g_nes_palette[palette_byte & 0x3F]; }

// The raster interrupt before line `line`: the interrupt frame, the handler, then the
// scroll re-derived from the loaded address when the handler wrote PPUADDR.
void raise_raster_irq(int line) {
    g_render_irq_ppuctrl_before = g_ppuctrl;
    const uint16_t addr_before = runtime_get_ppuaddr();
    // Frame S, S-1, S-2 := 0, 0, status (bit 5 set); a handler ending without RTI drops it.
    kit_run_interrupt(s_irq_handler ? s_irq_handler : func_IRQ);
    if (runtime_get_ppuaddr() != addr_before) runtime_sync_scroll_from_v();
    g_render_irq_fired = 1;
    g_render_irq_scanline = line;
    g_render_irq_ppuctrl_after = g_ppuctrl;
    g_render_irq_scrollx_after = g_ppuscroll_x;
    g_render_irq_scrolly_after = g_ppuscroll_y;
}

// Split line of this frame; a split stays for six frames after the split state goes away.
int take_split_line() {
    int split;
    if (g_spr0_split_active) {
        split = (g_ppu_oam[0] + 15) & 0x1F8;
        if (split > 239) split = 240;
        s_last_valid_split_y = split;
        s_split_holdoff = 6;
    } else if (s_split_holdoff >= 1) {
        split = s_last_valid_split_y;
        s_split_holdoff -= 1;
    } else {
        split = 240;
    }
    return split;
}

// The PPU memories a line or the sprites are drawn from, in the blocks the pictures kept
// for later save them in: the four name tables, pattern memory in 1 KB blocks, the palette.
struct PpuBlocks {
    const uint8_t* nt[4];
    const uint8_t* chr[8];
    const uint8_t* pal;
};

PpuBlocks live_blocks() {
    PpuBlocks b;
    for (int k = 0; k < 4; ++k) b.nt[k] = g_ppu_nt + k * 1024;
    for (int k = 0; k < 8; ++k) b.chr[k] = g_chr_ram + k * 1024;
    b.pal = g_ppu_pal;
    return b;
}

// The two pattern bytes of a tile row (or sprite row) at pattern address a: both lie in
// the 16 bytes of one tile, so in one block.
inline const uint8_t* pattern_at(const PpuBlocks& m, int a) { return m.chr[a >> 10] + (a & 0x3FF); }

// The nametable side of one tile row: for each of the 33 tiles from coarse X on, the
// offset of its pattern (tile number x 16) and the colour table of its attribute.
struct RowFetch {
    bool valid;
    int row, xa;
    const uint8_t* pages[2];
    uint16_t pattern_off[33];
    const uint32_t* quad[33];
};

// Where one background line takes its pixels from: with the memories in force at that
// line, enough to draw it at any later time exactly as render_background would have.
struct LineSource {
    uint16_t x0;        // X of its first pixel in the two-page plane: PPUCTRL bit 0 x 256 + scroll X
    uint8_t row, fine;  // tile row, and line within it
    uint8_t pages;      // name table of the left (bits 0-1) and of the right (bits 2-3) page
    uint8_t chr_high;   // background patterns from $1000
    uint8_t clip_left;  // the leftmost 8 pixels show the backdrop
    uint8_t view;       // the saved memories it reads (kDrawnLine: already in the framebuffer)
};
constexpr uint8_t kDrawnLine = 0xFF;

void fetch_row(RowFetch& f, const uint8_t* const pages[2], int row, int xa) {
    f.valid = true;
    f.row = row;
    f.xa = xa;
    f.pages[0] = pages[0];
    f.pages[1] = pages[1];
    const int row_off = row * 32;
    const int attr_row_off = 0x3C0 + (row >> 2) * 8;
    const int attr_row_shift = row & 2;
    for (int t = 0; t < 33; ++t) {
        const int X = xa + t * 8;
        const uint8_t* nt = pages[(X >> 8) & 1];
        const int col = (X >> 3) & 31;
        f.pattern_off[t] = static_cast<uint16_t>(nt[row_off + col] * 16);
        const int shift = (attr_row_shift | ((X >> 4) & 1)) * 2;
        f.quad[t] = s_quad[(nt[attr_row_off + (col >> 2)] >> shift) & 3];
    }
}

// Eight pixels of tile t of the fetched row; `base` is the pattern table plus the fine Y.
inline void decode_tile(const PpuBlocks& m, int base, const RowFetch& f, int t, uint32_t* out) {
    const uint8_t* p = pattern_at(m, base + f.pattern_off[t]);
    const unsigned bits = s_interleave[p[0]] | (s_interleave[p[8]] << 1);
    const uint32_t* q = f.quad[t];
    std::memcpy(out, q + (bits & 0xFF) * 4, 4 * sizeof(uint32_t));
    std::memcpy(out + 4, q + (bits >> 8) * 4, 4 * sizeof(uint32_t));
}

// One background line into dst. `fetch` keeps the tile row between the lines that share it.
void draw_line(const LineSource& l, const PpuBlocks& m, RowFetch& fetch, uint32_t* dst, uint32_t backdrop) {
    // Colours of the background palette; rebuilt only when it changed.
    if (!s_quad_valid || std::memcmp(s_quad_pal, m.pal, 16) != 0) build_quad_table(m.pal);
    const uint8_t* pages[2] = {m.nt[l.pages & 3], m.nt[(l.pages >> 2) & 3]};
    const int fx = l.x0 & 7;
    const int xa = l.x0 - fx;
    // Tile numbers and attribute colours of the 33 tiles of this row, shared by its eight
    // lines; fetched again when the row, the pages or coarse X change.
    if (!fetch.valid || fetch.row != l.row || fetch.xa != xa || fetch.pages[0] != pages[0] ||
        fetch.pages[1] != pages[1])
        fetch_row(fetch, pages, l.row, xa);

    const int base = (l.chr_high ? 0x1000 : 0) + l.fine;
    // 33 tiles cover the 256 pixels from the fine-X offset on: the first and the last
    // (partial) tiles go through a small buffer, the 31 between straight to the line.
    uint32_t edge[2][8];
    decode_tile(m, base, fetch, 0, edge[0]);
    for (int t = 1; t < 32; ++t) decode_tile(m, base, fetch, t, dst + (t * 8 - fx));
    decode_tile(m, base, fetch, 32, edge[1]);
    std::memcpy(dst, edge[0] + fx, (8 - fx) * sizeof(uint32_t));
    if (fx) std::memcpy(dst + 256 - fx, edge[1], fx * sizeof(uint32_t));
    if (l.clip_left)
        for (int k = 0; k < 8; ++k) dst[k] = backdrop;
}

// Copies of the PPU memories saved for pictures drawn later, by block: the four name
// tables, the eight 1 KB blocks of pattern memory and the palette. The current copy of
// each block follows the live memory at each sync, taking only the blocks written since
// the last one (runtime/written.h); a picture's lines name the copies in force when they
// were taken, which stay until the picture goes.
constexpr int kViewBlocks = 13;
constexpr int kViewPal = 12;
constexpr int kSavedCopies = 48;
constexpr uint8_t kNoCopy = 0xFF;

struct View {
    uint8_t copy[kViewBlocks];
};

uint8_t s_saved[kSavedCopies][1024];
uint8_t s_saved_refs[kSavedCopies];  // the current view and the pictures' views naming each copy
View s_current = {{kNoCopy, kNoCopy, kNoCopy, kNoCopy, kNoCopy, kNoCopy, kNoCopy, kNoCopy, kNoCopy, kNoCopy,
                   kNoCopy, kNoCopy, kNoCopy}};
uint32_t s_current_stale = (1u << kViewBlocks) - 1;  // blocks whose copy may differ from the memory

const uint8_t* live_view_block(int k) {
    if (k < 4) return g_ppu_nt + k * 1024;
    if (k < kViewPal) return g_chr_ram + (k - 4) * 1024;
    return g_ppu_pal;
}
size_t view_block_bytes(int k) { return k == kViewPal ? sizeof g_ppu_pal : 1024; }
int view_block_mark(int k) {
    if (k < 4) return kWrittenNt + k;
    if (k < kViewPal) return kWrittenChr + (k - 4);
    return kWrittenPal;
}
constexpr uint32_t kViewMarks = ((1u << 4) - 1) << kWrittenNt | ((1u << 8) - 1) << kWrittenChr | 1u << kWrittenPal;

// Whether a block of the PPU memories was written since the last sync.
bool view_written() { return ((g_written_marks >> 32) & kViewMarks) != 0 || s_current_stale != 0; }

// Brings the current view up to the live memories; false when it ran out of copies
// (the blocks still to do stay stale).
bool sync_current_view() {
    const uint32_t marks = runtime_take_written(kWrittenForPicture);
    for (int k = 0; k < kViewBlocks; ++k)
        if ((marks >> view_block_mark(k)) & 1) s_current_stale |= 1u << k;
#ifndef NDEBUG
    for (int k = 0; k < kViewBlocks; ++k) {
        if ((s_current_stale >> k) & 1) continue;
        if (std::memcmp(s_saved[s_current.copy[k]], live_view_block(k), view_block_bytes(k)) != 0) {
            std::fprintf(stderr, "[debug] renderer: PPU memory block %d was written without a write mark\n", k);
            std::abort();
        }
    }
#endif
    for (int k = 0; k < kViewBlocks; ++k) {
        if (!((s_current_stale >> k) & 1)) continue;
        const uint8_t* src = live_view_block(k);
        const size_t n = view_block_bytes(k);
        const uint8_t c = s_current.copy[k];
        if (c != kNoCopy && std::memcmp(s_saved[c], src, n) == 0) {
            s_current_stale &= ~(1u << k);
            continue;
        }
        if (c != kNoCopy && s_saved_refs[c] == 1) {  // named by no picture: overwritten in place
            std::memcpy(s_saved[c], src, n);
            s_current_stale &= ~(1u << k);
            continue;
        }
        int fresh = 0;
        while (fresh < kSavedCopies && s_saved_refs[fresh] != 0) ++fresh;
        if (fresh == kSavedCopies) return false;
        std::memcpy(s_saved[fresh], src, n);
        s_saved_refs[fresh] = 1;
        if (c != kNoCopy) s_saved_refs[c] -= 1;
        s_current.copy[k] = static_cast<uint8_t>(fresh);
        s_current_stale &= ~(1u << k);
    }
    return true;
}

PpuBlocks blocks_of(const View& v) {
    PpuBlocks b;
    for (int k = 0; k < 4; ++k) b.nt[k] = s_saved[v.copy[k]];
    for (int k = 0; k < 8; ++k) b.chr[k] = s_saved[v.copy[4 + k]];
    b.pal = s_saved[v.copy[kViewPal]];
    return b;
}

// The last picture whose pixels were left out, kept until a picture is needed. Lines drawn
// into the framebuffer already (when the saved copies ran short) are marked kDrawnLine.
constexpr int kPictureViews = 8;
struct UnseenPicture {
    bool pending = false;
    bool background = false;
    bool sprites = false;
    uint32_t backdrop = 0;
    int line_count = 0;
    LineSource lines[240];
    View views[kPictureViews];
    int view_count = 0;
    // The sprite inputs at the end of that frame (the memories are the last view's).
    uint8_t ctrl = 0, mask = 0;
    uint8_t oam[256] = {};
};
UnseenPicture s_unseen;

void release_views(UnseenPicture& u) {
    for (int v = 0; v < u.view_count; ++v)
        for (uint8_t c : u.views[v].copy) s_saved_refs[c] -= 1;
    u.view_count = 0;
}

void drop_unseen_picture() {
    s_unseen.pending = false;
    s_unseen.line_count = 0;
    release_views(s_unseen);
}

// Draws the recorded lines of the picture that are not drawn yet.
void draw_recorded_lines(UnseenPicture& u, uint32_t* fb, int stride) {
    RowFetch fetch{};
    fetch.valid = false;
    int view = -1;
    PpuBlocks m{};
    for (int i = 0; i < u.line_count; ++i) {
        LineSource& l = u.lines[i];
        if (l.view == kDrawnLine) continue;
        if (l.view != view) {
            view = l.view;
            m = blocks_of(u.views[view]);
            fetch.valid = false;
        }
        draw_line(l, m, fetch, fb + i * stride, u.backdrop);
        l.view = kDrawnLine;
    }
}

// The view the picture's next lines read: the current one, synced. When the saved copies
// run short, the lines so far are drawn into the framebuffer and their views let go.
int take_view(UnseenPicture& u, uint32_t* fb, int stride) {
    if (!view_written() && u.view_count > 0) return u.view_count - 1;
    bool synced = sync_current_view();
    if (synced && u.view_count > 0 && std::memcmp(&u.views[u.view_count - 1], &s_current, sizeof s_current) == 0)
        return u.view_count - 1;
    if (!synced || u.view_count == kPictureViews) {
        draw_recorded_lines(u, fb, stride);
        release_views(u);
        if (!synced && !sync_current_view()) std::abort();  // cannot happen: only the current view holds copies now
    }
    View& v = u.views[u.view_count];
    v = s_current;
    for (uint8_t c : v.copy) s_saved_refs[c] += 1;
    return u.view_count++;
}

// The background, with the counter clocked and the raster handler run per line. With
// `picture`, each line's source is kept there in place of its pixels.
void render_background(uint32_t* fb, int stride, uint32_t backdrop, UnseenPicture* picture = nullptr) {
    runtime_set_ppuaddr(static_cast<uint16_t>(runtime_get_ppu_t() & 0x3FFF));
    if (runtime_scroll_from_t_valid()) runtime_sync_scroll_from_t();
    runtime_record_frame_start_scroll();

    const int split = take_split_line();
    const int m = mapper_get_mirroring();
    const PpuBlocks live = live_blocks();
    int view = picture ? take_view(*picture, fb, stride) : 0;

    // Vertical state kept across lines.
    bool prev_hud = false;
    int prev_sy = -1, prev_ntv = -1;
    int j = -1;
    bool attr_mode = false;
    int arow = 0, afine = 0, apage = 0;
    RowFetch fetch{};
    fetch.valid = false;

    for (int i = 0; i < 240; ++i) {
        if (mapper_clock_scanline() != 0 && g_disable_render_irq == 0) {
            raise_raster_irq(i);
            fetch.valid = false;  // the handler may have written the nametables
            if (picture) {
                picture->line_count = i;
                view = take_view(*picture, fb, stride);
            }
        }

        // Scroll source: the HUD copies above the split line.
        const bool use_hud = split < 240 && i < split;
        uint8_t ctrl, sx, sy;
        if (use_hud) {
            ctrl = g_ppuctrl_hud;
            sx = g_ppuscroll_x_hud;
            sy = g_ppuscroll_y_hud;
        } else {
            ctrl = g_ppuctrl;
            sx = g_ppuscroll_x;
            sy = g_ppuscroll_y;
        }
        const int chr_base = (ctrl & kPpuCtrlBackgroundTable) ? 0x1000 : 0;
        const int ntv = (ctrl >> 1) & 1;

        // Vertical position: re-seeded on the first line and when the source, Y or the
        // vertical nametable bit changes (a change of source alone keeps the line count).
        // A Y of 240-255 walks the attribute rows as tiles, as the hardware does.
        if (i == 0 || use_hud != prev_hud || sy != prev_sy || ntv != prev_ntv) {
            attr_mode = sy >= 240;
            if (attr_mode) {
                arow = sy >> 3;
                afine = sy & 7;
                apage = ntv;
            }
            if (j < 0 || sy != prev_sy || ntv != prev_ntv) j = ntv * 240 + sy;
            prev_hud = use_hud;
            prev_sy = sy;
            prev_ntv = ntv;
        }

        // Tile row, fine Y and page of this line.
        int row, fine, page;
        if (attr_mode) {
            row = arow;
            fine = afine;
            page = apage;
        } else {
            const int c = j >= 480 ? j - 480 : j;
            fine = c & 7;
            page = c > 239 ? 1 : 0;
            row = (c >> 3) % 30;
        }

        // Record of the line after the last interrupt line (debug server).
        if (g_render_irq_fired && i == g_render_irq_scanline + 1) {
            g_render_post_irq_split_y = split;
            g_render_post_irq_origin_y = ntv * 240 + sy;
            g_render_post_irq_use_hud = use_hud ? 1 : 0;
            g_render_post_irq_ppuctrl_row = ctrl;
            g_render_post_irq_chr_base = chr_base;
            g_render_post_irq_phys_nt = page;
        }

        // The name table of each 256-pixel page of the plane under the mirroring.
        int left, right;
        if (m < 2) {
            left = right = m;
        } else if (m == 2) {
            left = 0;
            right = 1;
        } else {
            left = right = page;
        }
        LineSource drawn;  // written in place: a copy of bytes just stored stalls
        LineSource& l = picture ? picture->lines[i] : drawn;
        l.x0 = static_cast<uint16_t>(((ctrl & 1) << 8) + sx);
        l.row = static_cast<uint8_t>(row);
        l.fine = static_cast<uint8_t>(fine);
        l.pages = static_cast<uint8_t>(left | right << 2);
        l.chr_high = chr_base != 0;
        l.clip_left = !(g_ppumask & kPpuMaskBackgroundLeft);
        l.view = static_cast<uint8_t>(view);
        if (!picture) draw_line(l, live, fetch, fb + i * stride, backdrop);

        // Advance to the next line.
        if (attr_mode) {
            if (++afine > 7) {
                afine = 0;
                if (arow == 31) {
                    arow = 0;
                } else if (arow == 29) {
                    arow = 0;
                    apage ^= 1;
                } else {
                    arow += 1;
                }
            }
        } else {
            j += 1;
        }
    }
    if (picture) picture->line_count = 240;
}

// Pattern-table address of row `r` (0 to h-1) of a sprite, with the flips and 8 x 16 rules.
inline int sprite_row_address(uint8_t tile, uint8_t attr, int r, int h, uint8_t ctrl) {
    int table, t;
    if (h == 16) {
        table = (tile & 1) * 0x1000;
        t = tile & 0xFE;
    } else {
        table = (ctrl & kPpuCtrlSpriteTable) ? 0x1000 : 0;
        t = tile;
    }
    int pr = (attr & kOamFlipV) ? h - 1 - r : r;
    if (pr > 7) {
        t += 1;
        pr -= 8;
    }
    return table + t * 16 + pr;
}

// One sprite pixel over the picture, without branches (sprite patterns are too irregular
// for the branch predictor): drawn when opaque, and in front or over the backdrop colour.
inline void blend_sprite_pixel(uint32_t& pixel, uint64_t bits, const uint32_t colours[4],
                               uint32_t backdrop, uint32_t front) {
    const unsigned v = static_cast<unsigned>(bits & 3);
    const uint32_t old = pixel;
    const uint32_t draw =
        (0u - static_cast<uint32_t>(v != 0)) & (front | (0u - static_cast<uint32_t>(old == backdrop)));
    pixel = (colours[v] & draw) | (old & ~draw);
}

// Eight sprite pixels (one byte of `bits` each) over out[0..7].
inline void blend_sprite_row(uint32_t* out, uint64_t bits, const uint32_t colours[4], uint32_t backdrop,
                             uint32_t front) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i v16 = _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(bits)), zero);
    const __m128i c1 = _mm_set1_epi32(static_cast<int>(colours[1]));
    const __m128i c2 = _mm_set1_epi32(static_cast<int>(colours[2]));
    const __m128i c3 = _mm_set1_epi32(static_cast<int>(colours[3]));
    const __m128i bd = _mm_set1_epi32(static_cast<int>(backdrop));
    const __m128i fr = _mm_set1_epi32(static_cast<int>(front));
    for (int half = 0; half < 2; ++half) {
        const __m128i v = half ? _mm_unpackhi_epi16(v16, zero) : _mm_unpacklo_epi16(v16, zero);
        const __m128i m1 = _mm_cmpeq_epi32(v, _mm_set1_epi32(1));
        const __m128i m2 = _mm_cmpeq_epi32(v, _mm_set1_epi32(2));
        const __m128i m3 = _mm_cmpeq_epi32(v, _mm_set1_epi32(3));
        const __m128i col = _mm_or_si128(_mm_or_si128(_mm_and_si128(m1, c1), _mm_and_si128(m2, c2)),
                                         _mm_and_si128(m3, c3));
        const __m128i opaque = _mm_or_si128(_mm_or_si128(m1, m2), m3);
        __m128i* p = reinterpret_cast<__m128i*>(out + half * 4);
        const __m128i old = _mm_loadu_si128(p);
        const __m128i draw = _mm_and_si128(opaque, _mm_or_si128(fr, _mm_cmpeq_epi32(old, bd)));
        _mm_storeu_si128(p, _mm_or_si128(_mm_and_si128(draw, col), _mm_andnot_si128(draw, old)));
    }
#else
    for (int c = 0; c < 8; ++c) blend_sprite_pixel(out[c], bits >> (8 * c), colours, backdrop, front);
#endif
}

// What the sprites are drawn from (the palette and pattern memory in `mem`).
struct SpriteInputs {
    uint8_t ctrl, mask;
    const uint8_t* oam;
    PpuBlocks mem;
};

SpriteInputs live_sprite_inputs() { return {g_ppuctrl, g_ppumask, g_ppu_oam, live_blocks()}; }

// The 64 sprites, sprite 0 last (on top), with the sprite-0 hit when `hit` is set, over the
// picture lines first_line to first_line + line_count - 1, held from `rows` on.
void render_sprites(uint32_t* rows, int stride, uint32_t backdrop, const SpriteInputs& in, bool hit = true,
                    int first_line = 0, int line_count = 240) {
    const uint8_t* pal = in.mem.pal;
    const uint8_t ctrl = in.ctrl;
    const uint8_t mask = in.mask;
    const int h = (ctrl & kPpuCtrlSprite16) ? 16 : 8;
    const bool clip_left = !(mask & kPpuMaskSpritesLeft);
    const bool hit_enabled = hit && (mask & kLayers) == kLayers;
    const bool hit_left = (mask & kPpuMaskBackgroundLeft) != 0;

    for (int n = 63; n >= 0; --n) {
        const uint8_t y = in.oam[4 * n];
        if (y >= 239) continue;
        const uint8_t tile = in.oam[4 * n + 1];
        const uint8_t attr = in.oam[4 * n + 2];
        const int x = in.oam[4 * n + 3];
        const int base = 0x10 | ((attr & 3) << 2);
        const uint32_t colours[4] = {0, colour_of(pal[base | 1]), colour_of(pal[base | 2]), colour_of(pal[base | 3])};
        const uint64_t* spread = (attr & kOamFlipH) ? s_spread.flipped : s_spread.normal;
        const uint32_t front = (attr & kOamBehind) ? 0u : ~0u;  // all ones: in front of the background
        const int cols = x + 8 <= 256 ? 8 : 256 - x;
        // Columns 0-7 of the picture are skipped while the left-column clip is on.
        const int first = (clip_left && x <= 7) ? 8 - x : 0;
        const bool check_hit = n == 0 && hit_enabled;

        for (int r = 0; r < h; ++r) {
            const int line = y + 1 + r;
            if (line >= 240 || line >= first_line + line_count) break;
            if (line < first_line) continue;
            const uint8_t* p = pattern_at(in.mem, sprite_row_address(tile, attr, r, h, ctrl));
            const uint64_t bits = spread[p[0]] | (spread[p[8]] << 1);
            if (bits == 0) continue;
            uint32_t* row = rows + (line - first_line) * stride;
            if (check_hit) {
                // Against the picture under sprite 0, before its own pixels are drawn.
                for (int c = first; c < cols; ++c) {
                    const int px = x + c;
                    if (((bits >> (8 * c)) & 3) && px < 255 && (px > 7 || hit_left) &&
                        row[px] != backdrop)
                        g_ppustatus |= kPpuStatusSprite0Hit;
                }
            }
            if (cols == 8 && first == 0) {
                blend_sprite_row(row + x, bits, colours, backdrop, front);
            } else {
                for (int c = first; c < cols; ++c) blend_sprite_pixel(row[x + c], bits >> (8 * c), colours, backdrop, front);
            }
        }
    }
}

}  // namespace

void ppu_set_irq_handler(RasterIrqHandler fn) { s_irq_handler = fn; }

void ppu_render_reset_split_state() {
    s_split_holdoff = 0;
    s_last_valid_split_y = 240;
}

void ppu_render_forget_unseen() { drop_unseen_picture(); }

namespace {
void fill_backdrop(uint32_t* framebuffer, int stride, uint32_t backdrop) {
    for (int i = 0; i < 240; ++i) {
        uint32_t* row = framebuffer + i * stride;
        for (int k = 0; k < 256; ++k) row[k] = backdrop;
    }
}

// Draws the picture whose pixels were left out, so that the framebuffer holds what the
// full renders would have left there.
void draw_unseen_picture(uint32_t* framebuffer) {
    UnseenPicture& u = s_unseen;
    if (!u.pending) return;
    const int stride = g_render_width;
    if (u.background) draw_recorded_lines(u, framebuffer, stride);
    else fill_backdrop(framebuffer, stride, u.backdrop);
    if (u.sprites) {
        const SpriteInputs in{u.ctrl, u.mask, u.oam, blocks_of(u.views[u.view_count - 1])};
        render_sprites(framebuffer, stride, u.backdrop, in, false);
    }
    drop_unseen_picture();
}

// The lines under sprite 0 of the picture left unseen, for its hit test.
uint32_t s_hit_rows[16 * 256];
}  // namespace

void ppu_render_frame(uint32_t* framebuffer) {
    g_render_irq_fired = 0;
    g_render_irq_scanline = -1;
    if (!(g_ppumask & kLayers)) {  // both layers off: the previous picture stays
        draw_unseen_picture(framebuffer);
        return;
    }
    drop_unseen_picture();  // every pixel is drawn anew

    const int stride = g_render_width;
    const uint32_t backdrop = colour_of(g_ppu_pal[0]);
    if (g_ppumask & kPpuMaskBackground) {
        // The background covers every pixel of the 240 lines, so the backdrop fill of the
        // whole picture would be overwritten entirely: it is left out.
        render_background(framebuffer, stride, backdrop);
    } else {
        fill_backdrop(framebuffer, stride, backdrop);
    }
    if (g_ppumask & kPpuMaskSprites) render_sprites(framebuffer, stride, backdrop, live_sprite_inputs());
}

void ppu_render_frame_unseen(uint32_t* framebuffer) {
    g_render_irq_fired = 0;
    g_render_irq_scanline = -1;
    if (!(g_ppumask & kLayers)) return;  // the previous picture (drawn or not) stays

    const int stride = g_render_width;
    const uint32_t backdrop = colour_of(g_ppu_pal[0]);
    UnseenPicture& u = s_unseen;
    drop_unseen_picture();
    u.pending = true;
    u.backdrop = backdrop;
    u.background = (g_ppumask & kPpuMaskBackground) != 0;
    u.sprites = (g_ppumask & kPpuMaskSprites) != 0;
    if (u.background) render_background(framebuffer, stride, backdrop, &u);
    if (!u.sprites) return;
    if (!u.background) take_view(u, framebuffer, stride);
    u.ctrl = g_ppuctrl;
    u.mask = g_ppumask;
    std::memcpy(u.oam, g_ppu_oam, sizeof u.oam);
    // The sprite-0 hit needs the picture under sprite 0: its lines are drawn aside
    // (background, then every sprite in order).
    const uint8_t y0 = g_ppu_oam[0];
    if ((g_ppumask & kLayers) != kLayers || y0 >= 239) return;
    const int h = (g_ppuctrl & kPpuCtrlSprite16) ? 16 : 8;
    const int first = y0 + 1;
    const int count = first + h <= 240 ? h : 240 - first;
    RowFetch fetch{};
    fetch.valid = false;
    int view = -1;
    PpuBlocks m{};
    for (int k = 0; k < count; ++k) {
        const LineSource& l = u.lines[first + k];
        uint32_t* dst = s_hit_rows + k * 256;
        if (l.view == kDrawnLine) {  // drawn into the framebuffer already
            std::memcpy(dst, framebuffer + (first + k) * stride, 256 * sizeof(uint32_t));
            continue;
        }
        if (l.view != view) {
            view = l.view;
            m = blocks_of(u.views[view]);
            fetch.valid = false;
        }
        draw_line(l, m, fetch, dst, backdrop);
    }
    render_sprites(s_hit_rows, 256, backdrop, live_sprite_inputs(), true, first, count);
}

int ppu_predict_spr0_hit_scanline() {
    if ((g_ppumask & kLayers) != kLayers) return 240;
    const uint8_t y = g_ppu_oam[0];
    if (y >= 239) return 240;
    const uint8_t tile = g_ppu_oam[1];
    const uint8_t attr = g_ppu_oam[2];
    const int x = g_ppu_oam[3];
    const uint8_t ctrl = g_ppuctrl;
    const uint8_t mask = g_ppumask;
    const int h = (ctrl & kPpuCtrlSprite16) ? 16 : 8;
    const int m = mapper_get_mirroring();
    const uint64_t* spread = (attr & kOamFlipH) ? s_spread.flipped : s_spread.normal;
    const int bg_base = (ctrl & kPpuCtrlBackgroundTable) << 8;

    for (int r = 0; r < h; ++r) {
        const int line = y + 1 + r;
        if (line >= 240) break;
        const uint8_t* p = g_chr_ram + sprite_row_address(tile, attr, r, h, ctrl);
        const uint64_t bits = spread[p[0]] | (spread[p[8]] << 1);
        for (int c = 0; c < 8; ++c) {
            const int px = x + c;
            if (px >= 255) break;
            if (((bits >> (8 * c)) & 3) == 0) continue;
            if (!((mask & kLeftColumn) == kLeftColumn || px > 7)) continue;
            const int bx = px + g_ppuscroll_x + ((ctrl & 1) << 8);
            int by = line + g_ppuscroll_y + ((ctrl & 2) ? 240 : 0);
            if (by >= 480) by -= 480;
            const int page = m < 2 ? m : (m == 2 ? (bx >> 8) & 1 : (by > 239 ? 1 : 0));
            const uint8_t bg_tile = g_ppu_nt[page * 1024 + ((by >> 3) % 30) * 32 + ((bx >> 3) & 31)];
            const int a = bg_base + bg_tile * 16 + (by & 7);
            const int bit = 7 - (bx & 7);
            if (((g_chr_ram[a] | g_chr_ram[a + 8]) >> bit) & 1) return line;
        }
    }
    return 240;
}

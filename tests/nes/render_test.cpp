// Frame renderer, sprite-0 hit line predictor and OAM debug view, on synthetic pattern,
// nametable, palette and OAM data.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "nes/mapper.h"
#include "nes/ppu.h"
#include "runtime/bus.h"
#include "runtime/cpu.h"
#include "runtime/kit.h"
#include "runtime/written.h"
#include "tests/support/harness.h"

namespace {

constexpr int kW = 256;
constexpr int kH = 240;
constexpr uint32_t kSentinel = 0x12345678;

uint32_t colour(uint8_t palette_byte) { return g_nes_palette[palette_byte & 0x3F]; }
uint32_t backdrop() { return colour(g_ppu_pal[0]); }

// Palette bytes with 25 distinct colours: the backdrop, 12 background and 12 sprite colours.
void load_palette() {
    static const uint8_t bytes[32] = {
        0x0F, 0x01, 0x02, 0x03, 0x0F, 0x11, 0x12, 0x13, 0x0F, 0x21, 0x22, 0x23, 0x0F, 0x31, 0x32, 0x33,
        0x0F, 0x05, 0x06, 0x07, 0x0F, 0x15, 0x16, 0x17, 0x0F, 0x25, 0x26, 0x27, 0x0F, 0x35, 0x36, 0x37,
    };
    std::memcpy(g_ppu_pal, bytes, sizeof bytes);
}

// Deterministic pseudo-random bytes.
struct Lcg {
    uint32_t s;
    uint8_t next() {
        s = s * 1664525u + 1013904223u;
        return static_cast<uint8_t>(s >> 24);
    }
};

// Every nametable, attribute and background pattern byte filled with noise.
void fill_background_noise(uint32_t seed) {
    Lcg r{seed};
    for (auto& b : g_ppu_nt) b = r.next();
    for (int i = 0; i < 0x2000; ++i) g_chr_ram[i] = r.next();
}

// Physical nametable page behind logical nametable `lnt` (0-3) under mirroring `m`.
int phys_page(int lnt, int m) { return m < 2 ? m : (m == 2 ? (lnt & 1) : (lnt >> 1)); }

// Background pixel (x, y) of a physical nametable page; y may reach into the attribute
// rows (240-255), which the PPU then shows as tiles.
uint32_t bg_colour(int page, int y, int x, int chr_base) {
    const uint8_t* nt = g_ppu_nt + page * 1024;
    const int row = y >> 3, col = x >> 3;
    const uint8_t tile = nt[row * 32 + col];
    const uint8_t lo = g_chr_ram[chr_base + tile * 16 + (y & 7)];
    const uint8_t hi = g_chr_ram[chr_base + tile * 16 + (y & 7) + 8];
    const int bit = 7 - (x & 7);
    const int v = ((lo >> bit) & 1) | (((hi >> bit) & 1) << 1);
    if (v == 0) return colour(g_ppu_pal[0]);
    const uint8_t a = nt[0x3C0 + (row >> 2) * 8 + (col >> 2)];
    const int shift = ((row & 2) ? 4 : 0) + ((col & 2) ? 2 : 0);
    return colour(g_ppu_pal[((a >> shift) & 3) * 4 + v]);
}

// What one picture line must show: the background scrolled to (ntx * 256 + sx) across and
// to `ypos` (0-479 over the two vertical nametables) down, with pattern table `chr_base`.
struct LineView {
    int ntx, sx, ypos, chr_base;
};

::testing::AssertionResult line_matches(const std::vector<uint32_t>& fb, int line,
                                        const LineView& v, bool clip_left) {
    const int m = mapper_get_mirroring();
    const int vbit = v.ypos >= 240 ? 1 : 0;
    const int y = v.ypos % 240;
    for (int k = 0; k < kW; ++k) {
        uint32_t want;
        if (clip_left && k < 8) {
            want = backdrop();
        } else {
            const int X = (v.ntx * 256 + v.sx + k) & 511;
            want = bg_colour(phys_page(vbit * 2 + (X >> 8), m), y, X & 255, v.chr_base);
        }
        const uint32_t got = fb[line * kW + k];
        if (got != want)
            return ::testing::AssertionFailure()
                   << "line " << line << " pixel " << k << ": got " << std::hex << got
                   << ", want " << want;
    }
    return ::testing::AssertionSuccess();
}

// Raster handler used by the tests: counts its calls, checks the interrupt frame and runs
// the action the test chose.
int s_irq_calls;
uint8_t s_irq_s_seen;
void (*s_irq_action)();

void test_irq_handler() {
    s_irq_calls += 1;
    s_irq_s_seen = g_cpu.S;
    if (s_irq_action) s_irq_action();
}

// MMC3 interrupt: latch, reload, enable, all through the bus.
void arm_mmc3_irq(uint8_t latch) {
    nes_write(0xC000, latch);
    nes_write(0xC001, 0);
    nes_write(0xE001, 0);
}

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ppu_regs_reset();
        ppu_render_reset_split_state();
        g_disable_render_irq = 0;
        std::memset(g_chr_ram, 0, sizeof g_chr_ram);
        std::memset(g_ppu_nt, 0, sizeof g_ppu_nt);
        std::memset(g_ppu_oam, 0xF8, sizeof g_ppu_oam);  // every sprite hidden
        load_palette();
        fb.assign(512 * kH, kSentinel);
        s_irq_calls = 0;
        s_irq_s_seen = 0;
        s_irq_action = nullptr;
        ppu_set_irq_handler(test_irq_handler);
    }
    void TearDown() override {
        ppu_set_irq_handler(nullptr);
        g_disable_render_irq = 0;
    }
    void render() { ppu_render_frame(fb.data()); }
    uint32_t px(int x, int y) const { return fb[y * kW + x]; }

    void set_sprite(int n, uint8_t y, uint8_t tile, uint8_t attr, uint8_t x) {
        g_ppu_oam[4 * n] = y;
        g_ppu_oam[4 * n + 1] = tile;
        g_ppu_oam[4 * n + 2] = attr;
        g_ppu_oam[4 * n + 3] = x;
    }

    Machine m;
    std::vector<uint32_t> fb;
};

TEST_F(RenderTest, PaletteTableHasTheNesColoursWithFullAlpha) {
    EXPECT_EQ(g_nes_palette[0x00], 0xFF545454u);
    EXPECT_EQ(g_nes_palette[0x0F], 0xFF000000u);
    EXPECT_EQ(g_nes_palette[0x16], 0xFF982220u);
    EXPECT_EQ(g_nes_palette[0x21], 0xFF4C9AECu);
    EXPECT_EQ(g_nes_palette[0x2D], 0xFF3C3C3Cu);
    EXPECT_EQ(g_nes_palette[0x3D], 0xFFA0A2A0u);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(g_nes_palette[i] >> 24, 0xFFu) << i;
}

TEST_F(RenderTest, BothLayersOffDrawsNothingAndRaisesNoIrq) {
    fill_background_noise(1);
    set_sprite(0, 10, 1, 0, 10);
    arm_mmc3_irq(0);
    g_ppumask = 0x06;  // left-column bits only
    g_render_irq_fired = 1;
    g_render_irq_scanline = 77;
    render();
    for (uint32_t p : fb) ASSERT_EQ(p, kSentinel);
    EXPECT_EQ(s_irq_calls, 0);
    EXPECT_EQ(g_render_irq_fired, 0);
    EXPECT_EQ(g_render_irq_scanline, -1);

    // The same set-up with the background on: latch 0 interrupts before every line.
    g_ppumask = 0x08;
    render();
    EXPECT_EQ(s_irq_calls, 240);
    EXPECT_EQ(g_render_irq_scanline, 239);
    EXPECT_NE(px(100, 100), kSentinel);
}

TEST_F(RenderTest, SpritesWithBackgroundOffShowBackdropAndSprites) {
    fill_background_noise(2);
    // Sprite tile 5 of table 0: a single pixel of value 2 at row 3, column 6.
    std::memset(g_chr_ram + 5 * 16, 0, 16);
    g_chr_ram[5 * 16 + 3 + 8] = 0x02;
    set_sprite(0, 20, 5, 0x01, 40);  // palette 1
    arm_mmc3_irq(0);
    g_ppumask = 0x14;  // sprites, sprites in the left column
    render();
    EXPECT_EQ(s_irq_calls, 0);  // the counter is not clocked without the background
    EXPECT_EQ(g_render_irq_fired, 0);
    EXPECT_EQ(g_ppustatus & 0x40, 0);  // no hit without the background
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const uint32_t want = (x == 46 && y == 24) ? colour(g_ppu_pal[0x16]) : backdrop();
            ASSERT_EQ(px(x, y), want) << x << "," << y;
        }
}

struct ScrollCase {
    int mirroring_reg;  // $A000 value: 0 vertical, 1 horizontal
    uint8_t ctrl, sx, sy, mask;
};
class RenderScrollTest : public RenderTest, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(RenderScrollTest, WholePictureFollowsScrollNametableAndMirroring) {
    const ScrollCase c = GetParam();
    fill_background_noise(3 + c.sx);
    nes_write(0xA000, static_cast<uint8_t>(c.mirroring_reg));
    g_ppuctrl = c.ctrl;
    g_ppuscroll_x = c.sx;
    g_ppuscroll_y = c.sy;
    g_ppumask = c.mask;
    render();
    const int ntv = (c.ctrl >> 1) & 1;
    for (int i = 0; i < kH; ++i) {
        const LineView v{c.ctrl & 1, c.sx, (ntv * 240 + c.sy + i) % 480, (c.ctrl & 0x10) ? 0x1000 : 0};
        ASSERT_TRUE(line_matches(fb, i, v, !(c.mask & 0x02)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RenderScrollTest,
    ::testing::Values(ScrollCase{0, 0x00, 0, 0, 0x0A}, ScrollCase{0, 0x01, 13, 7, 0x0A},
                      ScrollCase{1, 0x02, 200, 100, 0x0A}, ScrollCase{1, 0x13, 255, 239, 0x08},
                      ScrollCase{0, 0x12, 77, 150, 0x08}));

TEST_F(RenderTest, ScrollYInTheAttributeAreaShowsAttributeRowsAsTiles) {
    fill_background_noise(4);
    nes_write(0xA000, 1);  // horizontal: the vertical nametable bit selects the page
    g_ppuctrl = 0x02;      // nametable 2 = page 1
    g_ppuscroll_y = 244;
    g_ppumask = 0x0A;
    render();
    // Rows 30 and 31 (from fine 4), then row 0 of the same page (no page change).
    for (int i = 0; i < kH; ++i) {
        const int y = (244 + i) < 256 ? 244 + i : (244 + i) - 256;
        for (int k = 0; k < kW; ++k)
            ASSERT_EQ(px(k, i), bg_colour(phys_page(2, mapper_get_mirroring()), y, k, 0))
                << "line " << i << " pixel " << k;
    }
}

TEST_F(RenderTest, LeftColumnClipShowsTheBackdrop) {
    fill_background_noise(5);
    g_ppumask = 0x08;
    render();
    for (int i = 0; i < kH; ++i)
        for (int k = 0; k < 8; ++k) ASSERT_EQ(px(k, i), backdrop());
    ASSERT_TRUE(line_matches(fb, 17, LineView{0, 0, 17, 0}, true));
}

// The status bar split: a HUD picture above the line below sprite 0, the game picture
// under it.
class RenderSplitTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        fill_background_noise(6);
        nes_write(0xA000, 0);
        g_ppumask = 0x1E;
        g_ppuctrl_hud = 0x10;  // HUD patterns from $1000, scroll 0, 0
        g_ppuctrl = 0x00;
        g_ppuscroll_x = 40;
        g_ppuscroll_y = 100;
        set_sprite(0, 224, 0, 0, 0);  // tile 0 of table 0 is noise: make it see-through
        g_ppuctrl |= 0x08;            // sprites from $1000 ...
        std::memset(g_chr_ram + 0x1000, 0, 16);  // ... where tile 0 is empty
    }
    // Lines above `split` show the HUD from y = 0; the rest the game picture from y = 100.
    ::testing::AssertionResult picture_with_split(int split) {
        for (int i = 0; i < kH; ++i) {
            const LineView v = i < split ? LineView{0, 0, i, 0x1000} : LineView{0, 40, 100 + i - split, 0};
            auto r = line_matches(fb, i, v, false);
            if (!r) return r;
        }
        return ::testing::AssertionSuccess();
    }
};

TEST_F(RenderSplitTest, SplitLineComesFromSpriteZeroAndHoldsForSixFrames) {
    g_spr0_split_active = 1;
    render();
    EXPECT_TRUE(picture_with_split(232));  // (224 + 15) & $1F8

    g_spr0_split_active = 0;
    for (int frame = 0; frame < 6; ++frame) {
        fb.assign(512 * kH, kSentinel);
        render();
        EXPECT_TRUE(picture_with_split(232)) << "hold-off frame " << frame;
    }
    render();
    EXPECT_TRUE(picture_with_split(0));  // hold-off over: no split
}

TEST_F(RenderSplitTest, SpriteZeroTooLowGivesNoSplit) {
    g_ppu_oam[0] = 225;  // (225 + 15) & $1F8 = 240
    g_spr0_split_active = 1;
    render();
    EXPECT_TRUE(picture_with_split(0));
    g_spr0_split_active = 0;
    render();
    EXPECT_TRUE(picture_with_split(0));
}

TEST_F(RenderSplitTest, SameYOnBothSidesKeepsTheLineCountRunning) {
    g_ppuscroll_y = 0;  // the HUD copy is 0 too: only the source changes at the split
    g_spr0_split_active = 1;
    render();
    for (int i = 0; i < kH; ++i) {
        const LineView v = i < 232 ? LineView{0, 0, i, 0x1000} : LineView{0, 40, i, 0};
        ASSERT_TRUE(line_matches(fb, i, v, false));
    }
}

// The handler of the classic status-bar IRQ: PPUADDR $22C0 then PPUSCROLL 0, 0.
void write_ppuaddr_22c0() {
    nes_read(0x2002);
    nes_write(0x2006, 0x22);
    nes_write(0x2006, 0xC0);
    nes_write(0x2005, 0);
    nes_write(0x2005, 0);
    nes_write(0xE000, 0);  // no further interrupt this frame
}

TEST_F(RenderTest, PpuaddrWriteInRasterHandlerMovesTheFollowingLines) {
    fill_background_noise(7);
    nes_write(0xA000, 1);
    nes_write(0x2000, 0x00);
    nes_write(0x2005, 37);
    nes_write(0x2005, 0);
    g_ppumask = 0x0A;
    arm_mmc3_irq(100);
    s_irq_action = write_ppuaddr_22c0;
    g_cpu.S = 0xF0;
    g_cpu.N = 1;
    g_cpu.C = 1;
    g_cpu.I = 1;  // does not hold the raster interrupt back
    render();

    EXPECT_EQ(s_irq_calls, 1);
    EXPECT_EQ(g_render_irq_fired, 1);
    EXPECT_EQ(g_render_irq_scanline, 100);
    EXPECT_EQ(g_render_irq_scrollx_after, 0);
    EXPECT_EQ(g_render_irq_scrolly_after, 178);  // coarse row 22, fine 2
    EXPECT_EQ(g_render_post_irq_origin_y, 178);
    EXPECT_EQ(g_render_post_irq_use_hud, 0);
    EXPECT_EQ(g_render_post_irq_split_y, 240);
    EXPECT_EQ(g_render_post_irq_phys_nt, 0);
    // Interrupt frame: return address 0, status N.....IC with bit 5; S three lower.
    EXPECT_EQ(s_irq_s_seen, 0xF0 - 3);
    EXPECT_EQ(g_ram[0x1F0], 0);
    EXPECT_EQ(g_ram[0x1EF], 0);
    EXPECT_EQ(g_ram[0x1EE], 0xA5);

    for (int i = 0; i < 100; ++i) ASSERT_TRUE(line_matches(fb, i, LineView{0, 37, i, 0}, false));
    for (int i = 100; i < kH; ++i)
        ASSERT_TRUE(line_matches(fb, i, LineView{0, 0, 178 + (i - 100), 0}, false));
}

// A handler that only writes PPUSCROLL and PPUCTRL: the new X applies from this line, the
// picture restarts at the new Y in the nametable chosen by PPUCTRL.
void write_scroll_and_ctrl() {
    nes_read(0x2002);
    nes_write(0x2005, 99);
    nes_write(0x2005, 30);
    nes_write(0x2000, 0x03);
    nes_write(0xC000, 59);  // next interrupt 60 lines later
}

TEST_F(RenderTest, ScrollWritesInRasterHandlerRestartThePicture) {
    fill_background_noise(8);
    nes_write(0xA000, 1);
    g_ppuscroll_x = 5;
    g_ppuscroll_y = 10;
    g_ppumask = 0x0A;
    arm_mmc3_irq(50);
    s_irq_action = write_scroll_and_ctrl;
    render();
    EXPECT_EQ(s_irq_calls, 4);  // lines 50, 110, 170, 230
    EXPECT_EQ(g_render_irq_scanline, 230);
    EXPECT_EQ(g_render_irq_ppuctrl_before, 0x03);
    EXPECT_EQ(g_render_irq_ppuctrl_after, 0x03);
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(line_matches(fb, i, LineView{0, 5, 10 + i, 0}, false));
    // Same Y on the later interrupts: the line count keeps running.
    for (int i = 50; i < kH; ++i)
        ASSERT_TRUE(line_matches(fb, i, LineView{1, 99, 240 + 30 + (i - 50), 0}, false));
}

// A handler that changes a background colour and a nametable byte behind the PPU's back.
void change_palette_and_tile() {
    g_ppu_pal[1] = 0x2A;
    g_ppu_pal[2] = 0x0F;  // now the backdrop colour
    g_ppu_nt[17 * 32 + 3] ^= 0x5A;
    nes_write(0xE000, 0);
}

TEST_F(RenderTest, PaletteAndNametableChangesInRasterHandlerShowBelowIt) {
    fill_background_noise(10);
    std::memset(g_ppu_nt + 0x3C0, 0, 64);  // attribute palette 0 everywhere
    g_ppumask = 0x0A;
    arm_mmc3_irq(138);  // before line 138, in the middle of tile row 17 (lines 136-143)
    s_irq_action = change_palette_and_tile;
    const std::vector<uint8_t> nt_before(g_ppu_nt, g_ppu_nt + 1024);
    const uint8_t pal_before[3] = {g_ppu_pal[0], g_ppu_pal[1], g_ppu_pal[2]};
    render();
    ASSERT_EQ(s_irq_calls, 1);
    for (int i = 138; i < kH; ++i) ASSERT_TRUE(line_matches(fb, i, LineView{0, 0, i, 0}, false));
    // Above the interrupt: the old colours and the old tile.
    std::memcpy(g_ppu_nt, nt_before.data(), 1024);
    std::memcpy(g_ppu_pal, pal_before, 3);
    for (int i = 0; i < 138; ++i) ASSERT_TRUE(line_matches(fb, i, LineView{0, 0, i, 0}, false));
}

TEST_F(RenderTest, DisabledRenderIrqClocksButCallsNoHandler) {
    fill_background_noise(9);
    g_ppumask = 0x0A;
    arm_mmc3_irq(0);
    s_irq_action = write_ppuaddr_22c0;
    g_disable_render_irq = 1;
    render();
    EXPECT_EQ(s_irq_calls, 0);
    EXPECT_EQ(g_render_irq_fired, 0);
    ASSERT_TRUE(line_matches(fb, 200, LineView{0, 0, 200, 0}, false));
}

// Raster handlers shaped like the game's IRQ entry: push P, A, X and Y, then go on through
// a zero-page vector. The first finds no routine at $0000 (the vector of a cartridge whose
// handler table is empty); the second reaches an RTI but leaves one byte of its own behind.
constexpr uint8_t kVectorZp = 0x9C;
void entry_then_vector() {
    s_irq_calls += 1;
    php();
    pha();
    txa();
    pha();
    tya();
    pha();
    return jmp_ind(kVectorZp);
}
void restore_and_rti_with_one_byte_left() {
    s_irq_calls += 1;
    lda_imm(0x5A);
    pha();  // never pulled
    pha();
    pla();
    return rti();
}

TEST_F(RenderTest, RasterHandlerWithoutRtiLeavesTheStackOfTheInterruptedCode) {
    fill_background_noise(10);
    g_ppumask = 0x08;
    arm_mmc3_irq(0);  // latch 0: an interrupt before every one of the 240 lines
    for (int i = 0; i < 256; ++i) g_ram[0x100 + i] = static_cast<uint8_t>(i ^ 0xA5);
    // A sleeping task's saved bytes sit just above S, as in a task waiting for a frame.
    g_cpu.S = 0xB6;
    g_ram[kVectorZp] = 0x00;
    g_ram[kVectorZp + 1] = 0x00;
    ppu_set_irq_handler(entry_then_vector);
    testing::internal::CaptureStdout();
    render();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(s_irq_calls, 240);
    EXPECT_EQ(g_cpu.S, 0xB6);
    for (int i = 0xB7; i < 256; ++i)
        ASSERT_EQ(g_ram[0x100 + i], static_cast<uint8_t>(i ^ 0xA5)) << "stack byte $01" << std::hex << i;

    // A handler that does return by RTI keeps whatever it did to S: one byte per interrupt.
    s_irq_calls = 0;
    g_cpu.S = 0xFF;
    ppu_set_irq_handler(restore_and_rti_with_one_byte_left);
    arm_mmc3_irq(0);
    render();
    EXPECT_EQ(s_irq_calls, 240);
    EXPECT_EQ(g_cpu.S, static_cast<uint8_t>(0xFF - 240));
}

// Sprites over a controlled background: tile 0 empty, tile 1 solid colour 1, and a 16 x 16
// block of tile 1 at (64, 64) in nametable 0. Sprites use table $1000.
class RenderSpriteTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        nes_write(0xA000, 0);
        std::memset(g_chr_ram + 16, 0xFF, 8);  // tile 1, plane 0
        for (int r = 8; r < 10; ++r)
            for (int c = 8; c < 10; ++c) g_ppu_nt[r * 32 + c] = 1;
        // Sprite tiles 2 and 3 at $1000: v(r, c) = pattern(r, c) below, never 0 in column 0.
        for (int t = 2; t <= 3; ++t)
            for (int r = 0; r < 8; ++r) {
                uint8_t lo = 0, hi = 0;
                for (int c = 0; c < 8; ++c) {
                    const int v = pattern(t, r, c);
                    lo |= static_cast<uint8_t>((v & 1) << (7 - c));
                    hi |= static_cast<uint8_t>(((v >> 1) & 1) << (7 - c));
                }
                g_chr_ram[0x1000 + t * 16 + r] = lo;
                g_chr_ram[0x1000 + t * 16 + r + 8] = hi;
            }
        g_ppuctrl = 0x08;
        g_ppumask = 0x1E;
    }
    // Two asymmetric pictures; column 7 of row 0 of tile 2 is the only transparent pixel.
    static int pattern(int tile, int r, int c) {
        if (tile == 2 && r == 0 && c == 7) return 0;
        return tile == 2 ? 1 + (r + c) % 3 : 1 + (r * 2 + c) % 3;
    }
    uint32_t sprite_colour(int palette, int v) const { return colour(g_ppu_pal[0x10 + palette * 4 + v]); }
    uint32_t solid() const { return colour(g_ppu_pal[1]); }
};

TEST_F(RenderSpriteTest, SpriteIsDrawnBelowItsYAndClippedAtTheRightEdge) {
    set_sprite(5, 100, 2, 0x02, 252);
    render();
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 4; ++c) {
            const int v = pattern(2, r, c);
            ASSERT_EQ(px(252 + c, 101 + r), v ? sprite_colour(2, v) : backdrop());
        }
        // Nothing wraps to the left edge of the same or the next line.
        for (int k = 0; k < 8; ++k) ASSERT_EQ(px(k, 101 + r), backdrop());
    }
    EXPECT_EQ(px(252, 100), backdrop());
    EXPECT_EQ(px(252, 109), backdrop());
}

TEST_F(RenderSpriteTest, SpritesAreClippedAtTheBottomAndHiddenFromY239) {
    set_sprite(1, 235, 2, 0, 100);  // lines 236-239: rows 0-3
    set_sprite(2, 239, 2, 0, 120);  // not drawn
    set_sprite(3, 0xF8, 2, 0, 140);
    render();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 8; ++c) {
            const int v = pattern(2, r, c);
            ASSERT_EQ(px(100 + c, 236 + r), v ? sprite_colour(0, v) : backdrop());
        }
    for (int y = 0; y < kH; ++y)
        for (int x = 120; x < 148; ++x) ASSERT_EQ(px(x, y), backdrop());
}

TEST_F(RenderSpriteTest, FlipsAndEightBySixteenSprites) {
    struct Case {
        uint8_t ctrl, tile, attr;
        int h;
    };
    const Case cases[] = {
        {0x08, 2, 0x40, 8},   // horizontal flip
        {0x08, 2, 0x80, 8},   // vertical flip
        {0x08, 2, 0xC3, 8},   // both, palette 3
        {0x20, 3, 0x00, 16},  // 8 x 16: odd tile -> table $1000, tiles 2 and 3
        {0x20, 3, 0x80, 16},  // 8 x 16 flipped: tile 3 on top, upside down
        {0x20, 3, 0x41, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "attr " << int(c.attr) << " h " << c.h);
        std::memset(g_ppu_oam, 0xF8, sizeof g_ppu_oam);
        set_sprite(7, 150, c.tile, c.attr, 180);
        g_ppuctrl = c.ctrl;
        fb.assign(512 * kH, kSentinel);
        render();
        for (int r = 0; r < c.h; ++r)
            for (int col = 0; col < 8; ++col) {
                const int pr = (c.attr & 0x80) ? c.h - 1 - r : r;
                const int pc = (c.attr & 0x40) ? 7 - col : col;
                const int tile = c.h == 16 ? 2 + pr / 8 : 2;
                const int v = pattern(tile, pr % 8, pc);
                ASSERT_EQ(px(180 + col, 151 + r), v ? sprite_colour(c.attr & 3, v) : backdrop())
                    << "row " << r << " col " << col;
            }
        ASSERT_EQ(px(180, 151 + c.h), backdrop());
    }
}

TEST_F(RenderSpriteTest, BehindSpriteIsHiddenByNonBackdropBackgroundPixels) {
    // Sprite 1 straddles the left edge of the solid block (x 64): columns 60-63 backdrop,
    // 64-67 solid.
    set_sprite(1, 70, 2, 0x20, 60);
    // Sprite 2 in front of the block.
    set_sprite(2, 70, 2, 0x00, 72);
    render();
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            const int v = pattern(2, r, c);
            const uint32_t under = (60 + c) >= 64 ? solid() : backdrop();
            ASSERT_EQ(px(60 + c, 71 + r), (v && (60 + c) < 64) ? sprite_colour(0, v) : under);
            ASSERT_EQ(px(72 + c, 71 + r), v ? sprite_colour(0, v) : solid());
        }

    // A background pixel whose colour equals the backdrop does not hide it.
    g_ppu_pal[1] = g_ppu_pal[0];
    render();
    EXPECT_EQ(px(64, 71), sprite_colour(0, pattern(2, 0, 4)));
}

TEST_F(RenderSpriteTest, SpriteZeroOnTopOfOtherSprites) {
    set_sprite(0, 20, 2, 0x01, 30);
    set_sprite(1, 20, 3, 0x02, 30);
    render();
    EXPECT_EQ(px(30, 21), sprite_colour(1, pattern(2, 0, 0)));
    // Where sprite 0 is transparent, sprite 1 shows.
    EXPECT_EQ(px(37, 21), sprite_colour(2, pattern(3, 0, 7)));
}

TEST_F(RenderSpriteTest, SpriteZeroHitOnlyOverNonBackdropPixels) {
    struct Case {
        uint8_t y, x, mask;
        bool hit;
    };
    const Case cases[] = {
        {20, 20, 0x1E, false},   // over the backdrop only
        {70, 60, 0x1E, true},    // right half over the solid block
        {70, 60, 0x16, false},   // background off
        {70, 79, 0x1E, true},    // column 79: last of the block (sprite column 0)
        {70, 80, 0x1E, false},   // just right of the block
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "y " << int(c.y) << " x " << int(c.x));
        std::memset(g_ppu_oam, 0xF8, sizeof g_ppu_oam);
        set_sprite(0, c.y, 2, 0, c.x);
        g_ppumask = c.mask;
        g_ppustatus = 0x80;
        render();
        EXPECT_EQ((g_ppustatus & 0x40) != 0, c.hit);
        EXPECT_EQ(g_ppustatus & 0x80, 0x80);
    }
}

TEST_F(RenderSpriteTest, SpriteZeroHitHonoursLeftClipAndColumn255) {
    // Solid background everywhere.
    std::memset(g_ppu_nt, 1, 960);
    struct Case {
        uint8_t x, mask;
        int visible_cols;  // sprite columns in front of the solid background
        bool hit;
    };
    // Sprite row 0 column 7 is transparent, so at x = 248 only columns up to 254 count.
    const Case cases[] = {
        {0, 0x18, 0, false},    // both left clips on: nothing drawn in columns 0-7
        {0, 0x1C, 8, false},    // sprites shown in the left column, background clipped
        {0, 0x1E, 8, true},
        {255, 0x1E, 1, false},  // column 255 never hits
        {254, 0x1E, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "x " << int(c.x) << " mask " << int(c.mask));
        std::memset(g_ppu_oam, 0xF8, sizeof g_ppu_oam);
        set_sprite(0, 100, 2, 0, c.x);
        g_ppumask = c.mask;
        g_ppustatus = 0;
        render();
        EXPECT_EQ((g_ppustatus & 0x40) != 0, c.hit);
        const int v = pattern(2, 1, 0);
        EXPECT_EQ(px(c.x, 102), c.visible_cols > 0 ? sprite_colour(0, v)
                                                   : ((c.mask & 0x02) ? solid() : backdrop()));
    }
}

TEST_F(RenderSpriteTest, PredictorFindsTheFirstHitLine) {
    // Sprite 0 at y = 60 spans lines 61-68; the solid block starts at line 64.
    set_sprite(0, 60, 2, 0, 66);
    EXPECT_EQ(ppu_predict_spr0_hit_scanline(), 64);

    // Scrolled down by 8: the block starts at line 56, the sprite's first line hits.
    g_ppuscroll_y = 8;
    EXPECT_EQ(ppu_predict_spr0_hit_scanline(), 61);

    // Scrolled right by 64: the block is at x 0-15, the sprite over the backdrop.
    g_ppuscroll_y = 0;
    g_ppuscroll_x = 64;
    EXPECT_EQ(ppu_predict_spr0_hit_scanline(), 240);

    // Sprite over the backdrop, a layer off, or sprite 0 hidden: no hit.
    g_ppuscroll_x = 0;
    set_sprite(0, 10, 2, 0, 10);
    EXPECT_EQ(ppu_predict_spr0_hit_scanline(), 240);
    set_sprite(0, 60, 2, 0, 66);
    g_ppumask = 0x16;
    EXPECT_EQ(ppu_predict_spr0_hit_scanline(), 240);
    g_ppumask = 0x1E;
    g_ppu_oam[0] = 239;
    EXPECT_EQ(ppu_predict_spr0_hit_scanline(), 240);

    // The prediction agrees with the rendered hit.
    set_sprite(0, 60, 2, 0, 66);
    g_ppustatus = 0;
    render();
    EXPECT_NE(g_ppustatus & 0x40, 0);
}

TEST_F(RenderTest, OamDebugViewShowsEachSpriteInItsCell) {
    // Tile 4 of table 0: v(r, c) = 1 + (r + c) % 3, except v(2, 5) = 0.
    for (int r = 0; r < 8; ++r) {
        uint8_t lo = 0, hi = 0;
        for (int c = 0; c < 8; ++c) {
            const int v = (r == 2 && c == 5) ? 0 : 1 + (r + c) % 3;
            lo |= static_cast<uint8_t>((v & 1) << (7 - c));
            hi |= static_cast<uint8_t>(((v >> 1) & 1) << (7 - c));
        }
        g_chr_ram[4 * 16 + r] = lo;
        g_chr_ram[4 * 16 + r + 8] = hi;
    }
    auto v_of = [](int r, int c) { return (r == 2 && c == 5) ? 0 : 1 + (r + c) % 3; };
    g_ppuctrl = 0x20;                  // 8 x 16 is not shown: only the first tile
    set_sprite(0, 50, 4, 0x41, 0);     // visible, palette 1, flipped across
    set_sprite(1, 0xEF, 4, 0x02, 0);   // hidden (y 239)
    set_sprite(9, 10, 4, 0xA0, 0);     // visible, behind, flipped upside down
    std::vector<uint32_t> img(256 * 256, kSentinel);
    ppu_render_oam_debug(img.data());

    struct Cell {
        int n;
        uint32_t border, empty;
        bool hflip, vflip, dark;
        int palette;
    };
    const Cell cells[] = {
        {0, 0xFF00FFFF, 0xFF200020, true, false, false, 1},
        {1, 0xFF303030, 0xFF181818, false, false, true, 2},
        {9, 0xFFFFFF00, 0xFF200020, false, true, false, 0},
        {2, 0xFF303030, 0xFF181818, false, false, true, 0},  // an untouched hidden sprite
    };
    for (const Cell& c : cells) {
        SCOPED_TRACE(::testing::Message() << "sprite " << c.n);
        const int cx = (c.n & 7) * 32, cy = (c.n >> 3) * 32;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                uint32_t want;
                if (x == 0 || y == 0 || x == 31 || y == 31) {
                    want = c.border;
                } else if (c.n == 2) {
                    want = c.empty;  // tile $F8 of table 0 is empty
                } else {
                    const int r = c.vflip ? 7 - y / 4 : y / 4;
                    const int col = c.hflip ? 7 - x / 4 : x / 4;
                    const int v = v_of(r, col);
                    if (v == 0) {
                        want = c.empty;
                    } else {
                        want = colour(g_ppu_pal[0x10 + c.palette * 4 + v]);
                        if (c.dark) want = ((want >> 2) & 0x3F3F3F) | 0xFF000000;
                    }
                }
                ASSERT_EQ(img[(cy + y) * 256 + cx + x], want) << x << "," << y;
            }
    }
    for (uint32_t p : img) ASSERT_NE(p, kSentinel);
}

TEST_F(RenderTest, OamDebugViewTakesThePatternTableFromPpuctrl) {
    g_chr_ram[0x1000 + 6 * 16] = 0x80;  // tile 6 at $1000: one pixel of value 1
    set_sprite(0, 0, 6, 0, 0);
    std::vector<uint32_t> img(256 * 256);
    ppu_render_oam_debug(img.data());
    EXPECT_EQ(img[1 * 256 + 1], 0xFF200020u);  // table 0: tile 6 empty
    g_ppuctrl = 0x08;
    ppu_render_oam_debug(img.data());
    EXPECT_EQ(img[1 * 256 + 1], colour(g_ppu_pal[0x11]));
    EXPECT_EQ(img[3 * 256 + 3], colour(g_ppu_pal[0x11]));
    EXPECT_EQ(img[4 * 256 + 4], 0xFF200020u);
}

}  // namespace

namespace {

// A raster handler that changes what the following lines fetch: scroll, a palette entry,
// pattern bytes, the left-column clip and the split copies. Its writes into the memories
// are marked as the PPU's data port marks its own.
uint32_t s_handler_seed;
void stir_in_handler() {
    Lcg r{s_handler_seed++};
    nes_write(0x2005, r.next());
    nes_write(0x2005, static_cast<uint8_t>(r.next() % 240));
    g_ppu_pal[1 + r.next() % 15] = r.next() & 0x3F;
    runtime_mark_written(kWrittenPal);
    for (int i = 0; i < 64; ++i) {
        const int a = r.next() * 32 % 0x2000 + i % 16;
        g_chr_ram[a] = r.next();
        runtime_mark_chr_written(static_cast<size_t>(a), 1);
    }
    g_ppumask ^= 0x02;
}

// What a frame leaves besides its pixels.
struct FrameEffects {
    uint8_t status;
    int irq_fired, irq_line, post_split, post_origin, post_hud, post_nt, post_chr;
    uint8_t after_ctrl, after_x, after_y;
    MapperState mapper;
    bool operator==(const FrameEffects& o) const {
        return std::memcmp(this, &o, sizeof *this) == 0;
    }
};

}  // namespace

// Frames whose picture nobody reads leave out their pixels: over a seeded run of frames
// (noise backgrounds, scrolls, both sprite sizes, sprite 0 over the background, the split,
// raster handlers that change scroll, palette, patterns and the clip, layers switched off
// now and then), the run that renders only the frames it reads leaves every frame's
// sprite-0 hit, interrupt records and counter exactly as the run that renders them all,
// and every picture it reads (also on frames with both layers off, which show the last
// picture drawn or left out) is the full render's.
TEST_F(RenderTest, FramesLeftUnseenKeepTheirEffectsAndLaterPicturesAreExact) {
    constexpr int kFrames = 160;
    auto run = [this](bool skip_unread, std::vector<FrameEffects>& effects, std::vector<std::vector<uint32_t>>& pictures) {
        ppu_regs_reset();
        ppu_render_reset_split_state();
        fb.assign(512 * kH, kSentinel);
        s_irq_action = stir_in_handler;
        s_handler_seed = 99;
        for (int f = 0; f < kFrames; ++f) {
            Lcg r{static_cast<uint32_t>(f * 7919 + 3)};
            if (f % 16 == 0) fill_background_noise(static_cast<uint32_t>(f));
            load_palette();
            g_ppu_pal[r.next() % 16] = r.next() & 0x3F;
            for (int n = 0; n < 64; ++n) set_sprite(n, static_cast<uint8_t>(r.next() % 250), r.next(), r.next(), r.next());
            set_sprite(0, static_cast<uint8_t>(40 + r.next() % 150), r.next(), static_cast<uint8_t>(r.next() & 0xC3),
                       static_cast<uint8_t>(r.next()));
            g_ppuctrl = static_cast<uint8_t>(r.next() & 0x3B);
            g_ppuscroll_x = r.next();
            g_ppuscroll_y = static_cast<uint8_t>(r.next() % 240);
            g_ppuctrl_hud = g_ppuctrl & 0x38;
            g_spr0_split_active = (f % 9 == 0) ? 1 : 0;
            static const uint8_t masks[] = {0x1E, 0x18, 0x1E, 0x0A, 0x14, 0x1E, 0x1C, 0x16};
            g_ppumask = masks[r.next() % 8];
            if (f % 10 == 4 || f % 30 == 3) g_ppumask = 0x00;  // both off: the last picture stays
            nes_write(0xA000, static_cast<uint8_t>(r.next() & 1));
            arm_mmc3_irq(static_cast<uint8_t>(r.next() % 200));  // the counter reloads at the first line
            if (r.next() & 1) nes_write(0xE000, 0);              // ... and interrupts or not
            g_ppustatus = 0;
            runtime_mark_all_written();  // the name tables, patterns and palette set above

            const bool read = f % 5 == 4 || f % 17 == 0;
            if (read || !skip_unread) ppu_render_frame(fb.data());
            else ppu_render_frame_unseen(fb.data());
            FrameEffects e;
            std::memset(&e, 0, sizeof e);  // padding included: the effects are compared bytewise
            e.status = g_ppustatus;
            e.irq_fired = g_render_irq_fired;
            e.irq_line = g_render_irq_scanline;
            e.post_split = g_render_post_irq_split_y;
            e.post_origin = g_render_post_irq_origin_y;
            e.post_hud = g_render_post_irq_use_hud;
            e.post_nt = g_render_post_irq_phys_nt;
            e.post_chr = g_render_post_irq_chr_base;
            e.after_ctrl = g_render_irq_ppuctrl_after;
            e.after_x = g_render_irq_scrollx_after;
            e.after_y = g_render_irq_scrolly_after;
            mapper_get_state(&e.mapper);
            effects.push_back(e);
            if (read) pictures.emplace_back(fb.begin(), fb.begin() + kW * kH);
        }
    };
    std::vector<FrameEffects> full_effects, skip_effects;
    std::vector<std::vector<uint32_t>> full_pictures, skip_pictures;
    run(false, full_effects, full_pictures);
    run(true, skip_effects, skip_pictures);

    ASSERT_EQ(full_effects.size(), skip_effects.size());
    int hits = 0, irqs = 0;
    for (size_t f = 0; f < full_effects.size(); ++f) {
        EXPECT_TRUE(full_effects[f] == skip_effects[f]) << "frame " << f;
        hits += (full_effects[f].status & 0x40) ? 1 : 0;
        irqs += full_effects[f].irq_fired;
    }
    ASSERT_EQ(full_pictures.size(), skip_pictures.size());
    for (size_t k = 0; k < full_pictures.size(); ++k)
        EXPECT_TRUE(full_pictures[k] == skip_pictures[k]) << "picture " << k;
    // The run exercises what it claims to.
    EXPECT_GT(hits, 20);
    EXPECT_GT(irqs, 20);
}

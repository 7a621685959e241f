// Raster-effect handlers driven by the frame renderer, on synthetic cartridges.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "game/kernel/internal.h"
#include "game/ram.h"
#include "nes/mapper.h"
#include "nes/ppu.h"
#include "runtime/clock.h"
#include "runtime/kit.h"
#include "runtime/shadow_stack.h"
#include "tests/support/harness.h"
#include "tests/support/stage_tables.h"

namespace {

constexpr int kFixedC000 = 30;  // 8 KB bank seen at $C000 in PRG mode 0
constexpr uint16_t kProbeBase = 0xC700;  // probe handler of effect e sits at $C700 + e

// ---- raster interrupts through the renderer --------------------------------------------

struct Hit {
    uint16_t handler;  // irq_vector when the interrupt came
    int line = -1;     // picture line it came before
    uint8_t ctrl = 0, x = 0, y = 0;  // PPU state the lines below it use
};
std::vector<Hit> s_hits;

// Fills in the state the previous handler left, as the renderer sees it afterwards.
void close_last_hit(int line, uint8_t ctrl, uint8_t x, uint8_t y) {
    if (s_hits.empty()) return;
    Hit& h = s_hits.back();
    h.line = line;
    h.ctrl = ctrl;
    h.x = x;
    h.y = y;
}

// Stands in for the game's IRQ entry: saves P, A, X, Y, acknowledges and re-enables the
// MMC3 interrupt, then jumps through irq_vector.
void test_irq_entry() {
    ENTER_ROUTINE();
    close_last_hit(g_render_irq_scanline, g_ppuctrl, g_ppuscroll_x, g_ppuscroll_y);
    s_hits.push_back(Hit{static_cast<uint16_t>(g_ram[irq_vector] | g_ram[irq_vector + 1] << 8)});
    php();
    pha();
    txa();
    pha();
    tya();
    pha();
    sta_abs(0xE000);
    sta_abs(0xE001);
    return jmp_ind(irq_vector);
}

// A handler that only ends the frame's interrupts, standing in at the probe addresses.
void probe_handler() {
    ENTER_ROUTINE();
    return jmp(func_C4BA);
}

uint16_t handler_address(const char* name) {
    const RoutineEntry* e = runtime_find_routine(name);
    return e ? e->addr : 0;
}

// A cartridge whose irq_handler_table holds the given handlers and probes elsewhere, with
// the three-row split tables.
CartridgeBuilder raster_cart(const std::map<int, uint16_t>& handlers) {
    std::vector<uint8_t> lo(18), hi(18);
    for (int e = 0; e < 18; ++e) {
        auto it = handlers.find(e);
        uint16_t a = it != handlers.end() ? it->second : static_cast<uint16_t>(kProbeBase + e);
        lo[e] = static_cast<uint8_t>(a);
        hi[e] = static_cast<uint8_t>(a >> 8);
    }
    CartridgeBuilder cart;
    cart.put(kFixedC000, 0xC4C8, lo).put(kFixedC000, 0xC4DA, hi);
    cart.put(kFixedC000, 0xC4EC, {0x00, 0xFF, 0x0F});  // split_x_eor_table
    cart.put(kFixedC000, 0xC4EF, {0x00, 0x01, 0x10});  // split_x_add_table
    cart.put(kFixedC000, 0xC4F2, {0x10, 0x30, 0x50});  // split_y_table
    cart.put(kFixedC000, 0xC4F5, {0x18, 0x38, 0x58});  // split_row_y_table
    return cart;
}

class RasterTest : public ::testing::Test {
protected:
    void load(const std::map<int, uint16_t>& handlers) { load(raster_cart(handlers)); }
    void load(const CartridgeBuilder& cart) {
        probes_.clear();  // the probes of an earlier load leave the registry as they found it
        m_ = std::make_unique<Machine>(cart);
        for (int e = 0; e < 18; ++e)
            probes_.push_back(std::make_unique<ScopedRoutine>(kProbeBase + e, kFixedBank,
                                                              probe_handler, "probe_handler"));
        ppu_render_reset_split_state();
        ppu_set_irq_handler(test_irq_entry);
        s_hits.clear();
        g_ram[nmi_enable] = 0x98;
    }
    void TearDown() override {
        ppu_set_irq_handler(nullptr);
        probes_.clear();
    }

    // What the NMI leaves for the frame: PPU registers, IRQ latch/reload/enable and
    // irq_vector at effect e; then the picture is rendered with the handlers between lines.
    void run_frame(uint8_t line, int effect) {
        g_ram[irq_line_latch] = line;
        nes_write(0x2000, g_ram[nmi_enable]);
        nes_write(0x2001, 0x1E);
        (void)nes_read(0x2002);
        nes_write(0x2005, 0);
        nes_write(0x2005, 0);
        nes_write(0xC000, line);
        nes_write(0xC001, line);
        nes_write(0xE001, 0);
        g_ram[irq_vector] = nes_read(static_cast<uint16_t>(0xC4C8 + effect));
        g_ram[irq_vector + 1] = nes_read(static_cast<uint16_t>(0xC4DA + effect));
        g_cpu.S = 0xF0;
        g_cpu.A = 0x11;
        g_cpu.X = 0x22;
        g_cpu.Y = 0x33;
        g_cpu.N = 1;
        g_cpu.C = 1;
        g_cpu.Z = 0;
        g_cpu.V = 0;
        ppu_render_frame(s_fb);
        close_last_hit(g_render_irq_scanline, g_render_irq_ppuctrl_after,
                       g_render_irq_scrollx_after, g_render_irq_scrolly_after);
    }

    // Registers, flags and S of the interrupted code come back after every handler.
    void expect_interrupted_state_kept() {
        EXPECT_EQ(g_cpu.S, 0xF0);
        EXPECT_EQ(g_cpu.A, 0x11);
        EXPECT_EQ(g_cpu.X, 0x22);
        EXPECT_EQ(g_cpu.Y, 0x33);
        EXPECT_EQ(g_cpu.N, 1);
        EXPECT_EQ(g_cpu.C, 1);
        EXPECT_EQ(g_cpu.Z, 0);
        EXPECT_EQ(g_rti_target, 0);  // the renderer's frame carries return address 0
        EXPECT_EQ(g_trelk_true_depth, 0);
    }

    static uint32_t s_fb[512 * 240];
    std::unique_ptr<Machine> m_;
    std::vector<std::unique_ptr<ScopedRoutine>> probes_;
};
uint32_t RasterTest::s_fb[512 * 240];

TEST_F(RasterTest, MenuWindowHandlerPointsThePictureAtTheWindow) {
    struct Case {
        uint8_t effect_index, menu_nt;
        uint8_t ctrl, y;
    };
    const Case cases[] = {
        {0x03, 0x2A, 0x9A, 178},  // window in nametable 2 from line 178, X 0
        {0x03, 0x26, 0x99, 178},  // window in nametable 1
        {0x0B, 0x2A, 0x98, 2},    // effect $0B: top of nametable 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effect_index * 256 + c.menu_nt);
        load({{c.effect_index, handler_address("func_C152")}});
        g_ram[irq_effect_index] = c.effect_index;
        g_ram[menu_nt_hi] = c.menu_nt;
        run_frame(0x9F, c.effect_index);
        // Latch and vector stay: the next interrupt would be 160 lines on, past the picture.
        ASSERT_EQ(s_hits.size(), 1u);
        EXPECT_EQ(s_hits[0].line, 0x9F);
        EXPECT_EQ(s_hits[0].ctrl, c.ctrl);
        EXPECT_EQ(s_hits[0].x, 0);
        EXPECT_EQ(s_hits[0].y, c.y);
        EXPECT_EQ(g_ppu_write_latch, 0);
        expect_interrupted_state_kept();
    }
}

// The picture itself: above the split line nametable 0 (tile 1, colour 1), below it the
// top of nametable 2 (tile 2, colour 2).
TEST_F(RasterTest, PictureBelowTheSplitComesFromTheNewNametable) {
    CartridgeBuilder cart = raster_cart({{4, handler_address("func_C1C1")}});
    std::vector<uint8_t> tiles(48, 0);
    for (int i = 0; i < 8; ++i) {
        tiles[16 + i] = 0xFF;  // tile 1: low plane set
        tiles[40 + i] = 0xFF;  // tile 2: high plane set
    }
    cart.put_chr(0, tiles);
    load(cart);
    g_ram[nmi_enable] = 0x88;  // background patterns at $0000
    g_ram[irq_effect_index] = 4;
    nes_write(0x8000, 0);  // R0: CHR 1 KB banks 0-1 at PPU $0000
    nes_write(0x8001, 0);
    for (int i = 0; i < 960; ++i) {
        g_ppu_nt[i] = 1;         // nametable 0
        g_ppu_nt[1024 + i] = 2;  // nametable 2 (horizontal mirroring: second page)
    }
    g_ppu_pal[0] = 0x0F;
    g_ppu_pal[1] = 0x16;
    g_ppu_pal[2] = 0x2A;
    run_frame(100, 4);
    ASSERT_EQ(s_hits.size(), 2u);
    const int stride = g_render_width;
    for (int x : {0, 128, 255}) {
        EXPECT_EQ(s_fb[99 * stride + x], g_nes_palette[0x16]) << x;
        EXPECT_EQ(s_fb[100 * stride + x], g_nes_palette[0x2A]) << x;
        EXPECT_EQ(s_fb[239 * stride + x], g_nes_palette[0x2A]) << x;
    }
    expect_interrupted_state_kept();
}

TEST_F(RasterTest, StopSuppressesFurtherInterruptsOfTheFrame) {
    // $C26F stops: with latch 10 the counter reaches zero every 11 lines, but no further
    // interrupt comes. $C152 leaves the interrupt on and keeps being called.
    load({{3, handler_address("func_C26F")}, {4, handler_address("func_C152")}});
    g_ram[scroll_x_latch] = 0x2D;
    run_frame(10, 3);
    ASSERT_EQ(s_hits.size(), 1u);
    EXPECT_EQ(s_hits[0].line, 10);
    EXPECT_EQ(s_hits[0].y, 194);
    EXPECT_EQ(s_hits[0].x, 0x2D);
    MapperState st;
    mapper_get_state(&st);
    EXPECT_EQ(st.mmc3_irq_enable, 0);
    expect_interrupted_state_kept();

    load({{3, handler_address("func_C26F")}, {4, handler_address("func_C152")}});
    g_ram[menu_nt_hi] = 0x26;
    run_frame(10, 4);
    ASSERT_EQ(s_hits.size(), 21u);  // lines 10, 21, ..., 230
    for (size_t k = 0; k < s_hits.size(); ++k) EXPECT_EQ(s_hits[k].line, 10 + 11 * static_cast<int>(k));
    mapper_get_state(&st);
    EXPECT_EQ(st.mmc3_irq_enable, 1);
    expect_interrupted_state_kept();
}

TEST_F(RasterTest, NametableTwoSplitChainsToTheNextEffect) {
    const uint16_t c1c1 = handler_address("func_C1C1");
    // Not in the menu: entry irq_effect_index + 1, $B0 - $9F + 1 = 18 lines later.
    load({{4, c1c1}});
    g_ram[irq_effect_index] = 4;
    run_frame(0x9F, 4);
    ASSERT_EQ(s_hits.size(), 2u);
    EXPECT_EQ(s_hits[0].handler, c1c1);
    EXPECT_EQ(s_hits[0].ctrl, 0x9A);
    EXPECT_EQ(s_hits[0].y, 2);
    EXPECT_EQ(s_hits[1].handler, kProbeBase + 5);
    EXPECT_EQ(s_hits[1].line, 0x9F + 18);
    expect_interrupted_state_kept();

    // Menu window edge at $B0: entry 1 instead.
    load({{4, c1c1}});
    g_ram[irq_effect_index] = 4;
    g_ram[menu_split] = 1;
    g_ram[menu_split_line] = 0xB0;
    run_frame(0x9F, 4);
    ASSERT_EQ(s_hits.size(), 2u);
    EXPECT_EQ(s_hits[1].handler, kProbeBase + 1);
    EXPECT_EQ(s_hits[1].line, 0x9F + 18);

    // Menu open with another edge: the chain goes on as usual.
    load({{4, c1c1}});
    g_ram[irq_effect_index] = 4;
    g_ram[menu_split] = 1;
    g_ram[menu_split_line] = 0xB8;
    run_frame(0x9F, 4);
    ASSERT_EQ(s_hits.size(), 2u);
    EXPECT_EQ(s_hits[1].handler, kProbeBase + 5);
}

TEST_F(RasterTest, NegatedScrollSplit) {
    struct Case {
        uint8_t sx, nt;
        uint8_t x, ctrl;
    };
    const Case cases[] = {
        {16, 0, 240, 0x99},  // -16 mod 512 = 496: X 240 in nametable 1
        {0, 0, 0, 0x98},
        {16, 1, 240, 0x98},  // -(256 + 16) = 240 in nametable 0
        {0, 1, 0, 0x99},     // -256 = 256
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sx * 2 + c.nt);
        load({{3, handler_address("func_C297")}});
        g_ram[scroll_x_latch] = c.sx;
        g_ram[scroll_nt_latch] = c.nt;
        run_frame(40, 3);
        ASSERT_EQ(s_hits.size(), 2u);
        EXPECT_EQ(s_hits[0].x, c.x);
        EXPECT_EQ(s_hits[0].ctrl, c.ctrl);
        EXPECT_EQ(s_hits[0].y, 0x58);
        EXPECT_EQ(s_hits[1].handler, kProbeBase + 8);
        EXPECT_EQ(s_hits[1].line, 40 + 1 + 0x40);
        const uint16_t v = static_cast<uint16_t>(g_ram[irq_vector] | g_ram[irq_vector + 1] << 8);
        EXPECT_EQ(v, kProbeBase + 8);  // the scratch use is overwritten by the vector
        expect_interrupted_state_kept();
    }
}

TEST_F(RasterTest, ThreeRowSplitRunsEachRowAndStartsAgain) {
    const uint16_t c302 = handler_address("func_C302");
    const uint16_t c32b = handler_address("func_C32B");
    for (int menu : {0, 1}) {
        SCOPED_TRACE(menu);
        load({{9, c302}, {10, c32b}});
        g_ram[split_scroll_x] = 0x40;
        g_ram[menu_split] = static_cast<uint8_t>(menu);
        g_ram[menu_split_line] = 0xC0;
        run_frame(20, 9);
        // Rows at 20, +15 (latch $0E), +33 (latch $20), ...
        const int lines[] = {20, 35, 68, 83, 116, 131};
        const uint8_t xs[] = {0x40, 0, 0xBF + 1, 0, 0x4F + 0x10, 0};
        const uint8_t ys[] = {0x10, 0x18, 0x30, 0x38, 0x50, 0x58};
        ASSERT_EQ(s_hits.size(), menu ? 7u : 6u);
        for (int k = 0; k < 6; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(s_hits[k].handler, k % 2 ? c32b : c302);
            EXPECT_EQ(s_hits[k].line, lines[k]);
            EXPECT_EQ(s_hits[k].x, xs[k]);
            EXPECT_EQ(s_hits[k].y, ys[k]);
        }
        if (menu) {
            // Handed over to the window: latch menu_split_line - $A0 after the last row.
            EXPECT_EQ(s_hits[6].handler, kProbeBase + 1);
            EXPECT_EQ(s_hits[6].line, 131 + 1 + (0xC0 - 0xA0));
        }
        EXPECT_EQ(g_ram[split_row], 0);
        expect_interrupted_state_kept();
    }
}

// Handlers that arm one further split, or stop, with the PPU state of the lines below.
TEST_F(RasterTest, SplitHandlersRepointThePictureAndArmTheNextSplit) {
    struct Case {
        const char* handler;
        uint8_t line, menu;
        uint8_t ctrl, x, y;
        int next_entry;  // -1: stops
        int next_line;
    };
    const Case cases[] = {
        {"func_C235", 0x40, 0, 0x98, 0x2D, 2, 6, 0x40 + 1 + 0x80},
        {"func_C26F", 0x40, 0, 0x98, 0x2D, 194, -1, 0},
        {"func_C2D2", 0x40, 0, 0x99, 0x2D, 154, -1, 0},
        {"func_C375", 0x30, 0, 0x98, 0x00, 82, 12, 0x30 + 1 + 0x4C},
        {"func_C3CC", 0x3A, 0, 0x99, 0x3B, 58, 14, 0xAF},
        {"func_C44A", 0x30, 0, 0x98, 0x21, 0, 16, 0x30 + 1 + 0x30},
        {"func_C198", 0x9F, 0, 0x98, 0x2D, 0, -1, 0},
        {"func_C198", 0x9F, 1, 0x98, 0x2D, 0, 1, 0xC1},  // edge $C0: window from line $C1
        {"func_C200", 0xB0, 0, 0x98, 0x00, 178, -1, 0},
        {"func_C200", 0xB0, 1, 0x98, 0x00, 178, 1, 0xC1},
        {"func_C3A3", 0xA0, 0, 0x98, 0x3B, 0, -1, 0},
        {"func_C3A3", 0xA0, 1, 0x98, 0x3B, 0, 1, 0xC1},
        {"func_C408", 0xB0, 0, 0x98, 0x00, 178, -1, 0},
        {"func_C408", 0xB0, 1, 0x98, 0x00, 178, 1, 0xB0 + 1 + 0x10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.handler) + (c.menu ? " menu" : ""));
        const uint16_t h = handler_address(c.handler);
        ASSERT_NE(h, 0);
        load({{3, h}});
        g_ram[scroll_x_latch] = 0x2D;
        g_ram[scroll_nt_latch] = 0x01;
        g_ram[split_scroll_x] = 0x21;
        g_ram[split2_scroll_x] = 0x3B;
        g_ram[split2_nametable] = 0x01;
        g_ram[menu_split] = c.menu;
        g_ram[menu_split_line] = 0xC0;
        run_frame(c.line, 3);
        ASSERT_EQ(s_hits.size(), c.next_entry < 0 ? 1u : 2u);
        EXPECT_EQ(s_hits[0].line, c.line);
        EXPECT_EQ(s_hits[0].ctrl, c.ctrl);
        EXPECT_EQ(s_hits[0].x, c.x);
        EXPECT_EQ(s_hits[0].y, c.y);
        if (c.next_entry >= 0) {
            EXPECT_EQ(s_hits[1].handler, kProbeBase + c.next_entry);
            EXPECT_EQ(s_hits[1].line, c.next_line);
        }
        expect_interrupted_state_kept();
    }
}

TEST_F(RasterTest, StatusSplitRunsTheWindowHandlerWhenTheWindowEdgeIsOnItsLine) {
    load({{3, handler_address("func_C408")}});
    g_ram[menu_split] = 1;
    g_ram[menu_split_line] = 0xB0;
    g_ram[menu_nt_hi] = 0x2A;
    g_ram[irq_effect_index] = 3;
    run_frame(0xB0, 3);
    ASSERT_EQ(s_hits.size(), 1u);  // $C152 keeps latch $B0: nothing more in the picture
    EXPECT_EQ(s_hits[0].ctrl, 0x9A);
    EXPECT_EQ(s_hits[0].y, 178);
    expect_interrupted_state_kept();
}

TEST_F(RasterTest, ChrSwitchingHandlersChangeTheBackgroundBanksAtOnce) {
    for (const char* name : {"func_C469", "func_C49C"}) {
        SCOPED_TRACE(name);
        load({{3, handler_address(name)}});
        g_ram[split2_scroll_x] = 0x2D;
        g_ram[split2_nametable] = 0x01;
        g_ram[bank_select_shadow] = 0x07;
        m_->set_ram(chr_bank_shadow, {0x40, 0x42, 0x00, 0x01, 0x0A, 0x0B});
        g_ram[chr_update_flag] = 0;
        nes_write(0x8000, 0x07);
        run_frame(0x60, 3);
        ASSERT_EQ(s_hits.size(), 1u);
        uint8_t regs[6], select = 0;
        mapper_get_mmc3_chr_regs(regs, &select);
        EXPECT_EQ(regs[0], 0x66);
        EXPECT_EQ(regs[1], 0x72);
        EXPECT_EQ(regs[4], 0x0A);
        EXPECT_EQ(select, 0x07);  // bank select back to the game's shadow
        const bool c469 = name[7] == '6';
        // The next NMI applies these for the top of the next frame.
        EXPECT_EQ(g_ram[chr_bank_shadow], c469 ? 0x78 : 0x40);
        EXPECT_EQ(g_ram[chr_bank_shadow + 1], c469 ? 0x7A : 0x42);
        EXPECT_EQ(g_ram[chr_update_flag], 1);
        if (c469) {
            EXPECT_EQ(s_hits[0].x, 0x2D);
            EXPECT_EQ(s_hits[0].ctrl, 0x99);
        } else {
            EXPECT_EQ(s_hits[0].x, 0);  // scroll untouched
            EXPECT_EQ(s_hits[0].ctrl, 0x98);
        }
        MapperState st;
        mapper_get_state(&st);
        EXPECT_EQ(st.mmc3_irq_enable, 0);
        expect_interrupted_state_kept();
    }
}

TEST(RasterExit, CommonExitRestoresRegistersAndStops) {
    Machine m;
    nes_write(0xE001, 0);
    g_cpu.S = 0xF0;
    g_cpu.N = g_cpu.V = g_cpu.Z = g_cpu.C = 0;
    cpu_push_interrupt_frame();  // status with all flags 0
    g_cpu.A = 0x5A;
    cpu_push(0xC3);  // P pushed by the IRQ entry: N, V, Z, C
    cpu_push(0x01);  // A
    cpu_push(0x02);  // X
    cpu_push(0x03);  // Y
    m.call(func_C4BA);
    EXPECT_EQ(g_cpu.S, 0xF0);
    EXPECT_EQ(g_cpu.A, 0x01);
    EXPECT_EQ(g_cpu.X, 0x02);
    EXPECT_EQ(g_cpu.Y, 0x03);
    EXPECT_EQ(g_cpu.N, 0);  // the RTI's status wins over the pulled P
    EXPECT_EQ(g_trelk_true_depth, 0);
    MapperState st;
    mapper_get_state(&st);
    EXPECT_EQ(st.mmc3_irq_enable, 0);
}

// The probe handlers registered by the fixture are gone again once its tests have run.
// The stage fixtures' handler table: every effect's chain reaches translated handlers only
// and ends through the common exit, so the interrupted code gets its registers back, with
// and without the menu window's split.
TEST_F(RasterTest, EveryEffectOfTheFixturesTableReturnsToTheInterruptedCode) {
    CartridgeBuilder cart = raster_cart({});
    put_raster_handlers(cart);
    for (int menu = 0; menu < 2; ++menu)
        for (int effect = 0; effect < 18; ++effect) {
            SCOPED_TRACE(menu * 100 + effect);
            load(cart);
            g_ram[irq_effect_index] = static_cast<uint8_t>(effect);
            g_ram[menu_split] = static_cast<uint8_t>(menu);
            g_ram[menu_split_line] = 0xC0;
            g_ram[menu_nt_hi] = 0x26;
            run_frame(0x20, effect);
            ASSERT_FALSE(s_hits.empty());
            for (const Hit& h : s_hits) {
                EXPECT_GE(h.handler, 0xC152);
                EXPECT_LT(h.handler, 0xC4C8);
                EXPECT_NE(runtime_resolve_address(h.handler), nullptr) << std::hex << h.handler;
            }
            expect_interrupted_state_kept();
        }
}

TEST(RasterProbes, AreUnregisteredAfterTheFixture) {
    EXPECT_EQ(runtime_find_routine("probe_handler"), nullptr);
}

}  // namespace

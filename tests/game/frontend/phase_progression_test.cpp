// The phase logic and the password display run as task 0: which screen follows a cleared
// stage, the phase changes 0 -> 9 -> $12 with the grid drawn and faded in first, the
// 240-frame pause of the first change, and the password display's A/Start wait.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "game/frontend/internal.h"
#include "nes/mapper.h"
#include "nes/ppu.h"
#include "tests/game/frontend/screen_rig.h"

namespace {

using namespace screen_rig;
using fe_screens::palette_pattern;

uint8_t vram(uint16_t a) { return g_ppu_nt[ppu_nt_offset(a, mapper_get_mirroring())]; }

// Frame at which the fade in has put up the whole palette_base (background 0-15).
int faded_in_frame(uint16_t bg_table) {
    return first_frame([bg_table](const Shot& s) {
        for (int i = 0; i < 16; ++i)
            if (s.pal[i] != palette_pattern(bg_table, i)) return false;
        return true;
    });
}

// Last frame at which background palettes 0-3 became the full `bg_table` after a frame
// when they were not (the end of the last fade in).
int last_rise_to(uint16_t bg_table) {
    auto full = [bg_table](const Shot& s) {
        for (int i = 0; i < 16; ++i)
            if (s.pal[i] != palette_pattern(bg_table, i)) return false;
        return true;
    };
    int found = -1;
    for (size_t i = 1; i < g_shots.size(); ++i)
        if (full(g_shots[i]) && !full(g_shots[i - 1])) found = g_shots[i].frame;
    return found;
}

TEST(PhaseProgression, OpenPositionsLeadToThePasswordDisplayAndOnToTheGridOnAOrStart) {
    struct Case {
        const char* what;
        uint8_t count, flags;
        uint8_t button;
        bool leaves;
    };
    const Case cases[] = {
        {"A", 0x00, 0x00, kA, true},
        {"Start", 0xFE, 0x09, kStart, true},
        {"B is no choice", 0x7F, 0x12, 0x40, false},
        {"Select is no choice", 0x3A, 0x09, 0x20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        g_ram[progress_count] = c.count;
        g_ram[progress_flags] = c.flags;
        const uint8_t button = c.button;
        g_pad = [button](int f) -> uint8_t { return f == 200 ? button : 0; };
        g_stop_names = {"func_9212_b12"};
        rig.run(0x9581, 300);

        EXPECT_EQ(reached(0x9212, "func_9212_b12"), c.leaves);
        EXPECT_EQ(g_runaway, !c.leaves);
        // The progress is only shown, never changed, and the grid is not drawn here.
        EXPECT_EQ(rig.m.ram(progress_count), c.count);
        EXPECT_EQ(rig.m.ram(progress_flags), c.flags);
        EXPECT_FALSE(missed(0x995C));
        EXPECT_TRUE(g_names.count("func_968C_b12"));
        // Screen 2 (17 steps) with list $12 over it in name table $2400; banks and palettes.
        ASSERT_FALSE(draw_runs().empty());
        EXPECT_EQ(draw_runs()[0], 16);
        EXPECT_EQ(vram(0x2440 + 2 * 0x12), 0x12);
        EXPECT_EQ(vram(0x2441 + 2 * 0x12), 0x52);
        EXPECT_EQ(rig.m.ram(chr_bank_shadow + 0), 0x7C);
        EXPECT_EQ(rig.m.ram(chr_bank_shadow + 1), 0x76);
        EXPECT_EQ(rig.m.ram(chr_bank_shadow + 4), 0x36);
        EXPECT_EQ(rig.m.ram(chr_bank_shadow + 5), 0x34);
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(rig.m.ram(palette_base + i), palette_pattern(fe_screens::kPasswordBgPalettes, i));
            EXPECT_EQ(rig.m.ram(palette_base + 16 + i), palette_pattern(fe_screens::kMenuSpritePalettes, i));
        }
        EXPECT_EQ(rig.m.ram(scroll_nt), 1);
        EXPECT_GT(faded_in_frame(fe_screens::kPasswordBgPalettes), 0);
        EXPECT_LT(faded_in_frame(fe_screens::kPasswordBgPalettes), 200);
        if (missed(0x9212)) {
            EXPECT_EQ(rig.m.ram(prg_r7), 3);  // bank 3 stayed mapped after the grid marks
        }
    }
}

// The grid drawn when every position of the phase is cleared: screen 1 into $2000 with
// lists 3 and 4, screen 4 into $2400, the grid's banks and palettes.
// The first phase shows the menu's sprite palettes; later phases have the centre's.
void expect_grid_drawn(Rig& rig, bool first_phase) {
    const std::vector<int> runs = draw_runs();
    ASSERT_GE(runs.size(), 2u);
    EXPECT_EQ(runs[0], 16);
    EXPECT_EQ(runs[1], 16);
    EXPECT_EQ(vram(0x2040 + 2 * 3), 3);
    EXPECT_EQ(vram(0x2040 + 2 * 4), 4);
    EXPECT_EQ(vram(0x2441 + 2 * 4), 0);  // into $2000 only
    EXPECT_EQ(rig.m.ram(chr_bank_shadow + 0), 0x7C);
    EXPECT_EQ(rig.m.ram(chr_bank_shadow + 4), 0x36);
    EXPECT_EQ(rig.m.ram(chr_bank_shadow + 5), 0x34);
    for (int i = 0; i < 16 && first_phase; ++i)
        EXPECT_EQ(rig.m.ram(palette_base + 16 + i), palette_pattern(fe_screens::kMenuSpritePalettes, i));
    EXPECT_EQ(rig.m.ram(music_id), 0x10);
    EXPECT_EQ(rig.m.ram(irq_scanline), 0x58);
    EXPECT_EQ(rig.m.ram(screen_mode), 7);
    EXPECT_FALSE(reached(0x968C, "func_968C_b12"));
}

TEST(PhaseProgression, FirstPhaseDoneShowsTheGridFor240FramesThenOpensTheSecondPhase) {
    Rig rig;
    g_ram[progress_count] = 0xFF;
    g_ram[progress_flags] = 0x00;
    g_stop_names = {"func_9258_b12"};
    rig.run(0x9581, 900);
    EXPECT_FALSE(g_runaway);
    ASSERT_TRUE(reached(0x9258, "func_9258_b12"));
    expect_grid_drawn(rig, true);

    EXPECT_EQ(rig.m.ram(progress_flags), 0x09);
    EXPECT_EQ(rig.m.ram(progress_count), 0x3A);
    EXPECT_EQ(rig.m.ram(chr_bank_shadow + 1), 0x74);
    EXPECT_EQ(rig.m.ram(tmp_12), 1);  // the grid starts at the centre
    EXPECT_EQ(rig.m.ram(tmp_13), 3);
    // Second-phase background palettes in both copies, the grid's sprite palettes kept.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(rig.m.ram(palette_base + i), palette_pattern(fe_screens::kSecondPhaseBgPalettes, i));
        EXPECT_EQ(rig.m.ram(palette_buffer + i), palette_pattern(fe_screens::kSecondPhaseBgPalettes, i));
    }
    // The finished first-phase grid is faded in and shown for 240 frames before the phase
    // changes (the fade in holds its last step 4 frames before it returns).
    const int faded_in = faded_in_frame(fe_screens::kGridBgPalettes);
    const int changed = first_frame([](const Shot& s) { return s.progress_flags == 0x09; });
    ASSERT_GT(faded_in, 0);
    ASSERT_GT(changed, faded_in);
    EXPECT_EQ(changed - faded_in, 4 + 240);
    const Shot& before = g_shots[changed - 1];
    EXPECT_EQ(before.chr1, 0x7E);
    EXPECT_EQ(before.progress_flags, 0);
}

TEST(PhaseProgression, SecondPhaseDoneOpensTheFinalPhaseWithoutAPause) {
    for (uint8_t flags : {0x09, 0x12}) {
        SCOPED_TRACE("progress_flags " + std::to_string(flags));
        Rig rig;
        g_ram[progress_count] = 0xFF;
        g_ram[progress_flags] = flags;
        g_stop_names = {"func_9258_b12"};
        rig.run(0x9581, 900);
        EXPECT_FALSE(g_runaway);
        ASSERT_TRUE(reached(0x9258, "func_9258_b12"));
        expect_grid_drawn(rig, false);
        EXPECT_EQ(rig.m.ram(progress_flags), 0x12);
        EXPECT_EQ(rig.m.ram(progress_count), 0xFF);
        EXPECT_EQ(rig.m.ram(chr_bank_shadow + 1), 0x74);  // the later phases' portrait bank
        EXPECT_EQ(rig.m.ram(tmp_12), 1);
        EXPECT_EQ(rig.m.ram(tmp_13), 3);
        // The grid comes up with the second-phase background palettes; the phase is set
        // right after the fade in, with no 240-frame pause.
        const int faded_in = last_rise_to(fe_screens::kSecondPhaseBgPalettes);
        const int last = g_shots.back().frame;
        ASSERT_GT(faded_in, 0);
        EXPECT_LT(last - faded_in, 240);
    }
}

}  // namespace

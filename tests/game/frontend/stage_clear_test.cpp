// The stage-clear screen run as task 0: the weapon refill, the skip from stage 8 on, the
// figure's rise and walk, the background reveal and the sprite flash, and the way on to
// the phase logic.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "game/frontend/internal.h"
#include "nes/mapper.h"
#include "nes/ppu.h"
#include "tests/game/frontend/screen_rig.h"

namespace {

using namespace screen_rig;
using fe_screens::palette_pattern;

constexpr uint8_t kEnergyBefore[12] = {0x80, 0x9C, 0x00, 0x83, 0x1F, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x9B, 0x02};
constexpr uint8_t kEnergyAfter[12] = {0x9C, 0x9C, 0x00, 0x9C, 0x1F, 0x00, 0x9C, 0x00, 0x00, 0x00, 0x9C, 0x02};

void cleared_state(uint8_t stage_no) {
    g_ram[stage] = stage_no;
    g_ram[progress_flags] = 0;
    g_ram[progress_count] = 0x01;  // positions still open: the password display follows
    g_ram[music_id] = 0;
    for (int i = 0; i < 12; ++i) g_ram[weapon_energy + i] = kEnergyBefore[i];
    g_ram[obj_flags] = 0x80;
    g_ram[obj_sprite_flags] = 0x40;  // mirrored; not drawn (bit 7 clear)
}

uint8_t vram(uint16_t a) { return g_ppu_nt[ppu_nt_offset(a, mapper_get_mirroring())]; }

TEST(StageClearScreen, FromStage8OnlyTheRefillComesBeforeThePhaseLogic) {
    for (uint8_t st : {0x08, 0x0B}) {
        Rig rig;
        cleared_state(st);
        g_stop_names = {"func_968C_b12"};
        rig.run(0x9000, 100);
        EXPECT_FALSE(g_runaway);
        // The phase logic's password display is the first thing on screen.
        EXPECT_TRUE(reached(0x968C, "func_968C_b12"));
        ASSERT_FALSE(g_shots.empty());
        EXPECT_LE(g_shots.size(), 2u);
        for (int i = 0; i < 12; ++i) EXPECT_EQ(rig.m.ram(weapon_energy + i), kEnergyAfter[i]) << "weapon " << i;
        EXPECT_NE(rig.m.ram(music_id), 0x35);
        EXPECT_EQ(rig.m.ram(obj_y), 0);  // no figure
        EXPECT_EQ(rig.m.ram(stage), st);
    }
}

struct FullRun {
    FullRun(uint8_t stage_no) {
        cleared_state(stage_no);
        g_stop_names = {"func_968C_b12"};
        rig.run(0x9000, 1200);
    }
    Rig rig;
};

TEST(StageClearScreen, ScreenFigureAndWayOnForAClearedStage) {
    FullRun run(2);
    Rig& rig = run.rig;
    EXPECT_FALSE(g_runaway);
    ASSERT_TRUE(reached(0x968C, "func_968C_b12"));
    for (int i = 0; i < 12; ++i) EXPECT_EQ(rig.m.ram(weapon_energy + i), kEnergyAfter[i]) << "weapon " << i;
    EXPECT_EQ(rig.m.ram(music_id), 0x35);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(rig.m.ram(chr_bank_shadow + i), 0x60 + i);

    // Screen 7 is drawn with stage $14's layout bank, then stage is back.
    ASSERT_FALSE(draw_runs().empty());
    EXPECT_EQ(draw_runs()[0], 16);
    for (const Shot& s : g_shots) {
        if (s.screen_draw_done != 0 && s.frame < 40) {
            EXPECT_EQ(s.stage, 0x14);
        }
    }
    EXPECT_EQ(rig.m.ram(stage), 2);
    // Record lists 5 and 2 + 6 in name table $2000; the others not queued.
    EXPECT_EQ(vram(0x2040 + 2 * 5), 5);
    EXPECT_EQ(vram(0x2041 + 2 * 5), 0x45);
    EXPECT_EQ(vram(0x2040 + 2 * 8), 8);
    EXPECT_EQ(vram(0x2041 + 2 * 8), 0x48);
    EXPECT_EQ(vram(0x2040 + 2 * 7), 0);
    EXPECT_EQ(vram(0x2040 + 2 * 9), 0);

    // The figure: from y $E8 up by 4 a frame to exactly $74, then walking right by 2 a
    // frame to exactly $C0, without its mirror bit.
    std::vector<uint8_t> ys, xs;
    for (const Shot& s : g_shots) {
        if (s.obj_anim == 0xB0 && (ys.empty() || ys.back() != s.obj_y)) ys.push_back(s.obj_y);
        if (s.obj_anim == 0x1A && (xs.empty() || xs.back() != s.obj_x)) xs.push_back(s.obj_x);
    }
    ASSERT_GE(ys.size(), 2u);
    EXPECT_EQ(ys.front(), 0xE8);
    EXPECT_EQ(ys.back(), 0x74);
    EXPECT_EQ(ys.size(), 30u);
    for (size_t i = 1; i < ys.size(); ++i) EXPECT_EQ(ys[i - 1] - ys[i], 4);
    ASSERT_GE(xs.size(), 2u);
    EXPECT_EQ(xs.front(), 0x80);
    EXPECT_EQ(xs.back(), 0xC0);
    EXPECT_EQ(xs.size(), 33u);
    for (size_t i = 1; i < xs.size(); ++i) EXPECT_EQ(xs[i] - xs[i - 1], 2);
    EXPECT_EQ(rig.m.ram(obj_sprite_flags) & 0x40, 0);
    // The walk animation starts from the arrival's frame 2, after the rise has ended.
    const int walk = first_frame([](const Shot& s) { return s.obj_anim == 0x1A; });
    const int top = first_frame([](const Shot& s) { return s.obj_y == 0x74; });
    ASSERT_GT(top, 0);
    EXPECT_GT(walk, top);
}

// Palette entries i..i+3 of a snapshot.
std::vector<uint8_t> quad(const Shot& s, int i) { return {s.pal[i], s.pal[i + 1], s.pal[i + 2], s.pal[i + 3]}; }
uint8_t darker(uint8_t c, int level) { return c < level ? 0x0F : static_cast<uint8_t>(c - level); }

TEST(StageClearScreen, RevealDarkensEachNextPaletteInFourStepsAndTheFlashEndsOnStageColours) {
    FullRun run(5);
    EXPECT_FALSE(g_runaway);
    const uint16_t pal = fe_screens::kStageClearPalettes;
    auto src = [&](int i) { return palette_pattern(pal, i); };

    // Background palette p + 1 steps through palette p less $30, $20, $10 and 0, four frames
    // each; borrowing colours are black ($0F), not wrapped. Palette p is itself a copy of
    // palette 0 by then, so palettes 1-3 all end as palette 0.
    // The reveal starts on the faded-in screen (every entry at full brightness).
    int start = first_frame([](const Shot& s) {
        for (int i = 0; i < 32; ++i)
            if (s.pal[i] != s.base[i] || s.base[i] != palette_pattern(fe_screens::kStageClearPalettes, i)) return false;
        return true;
    });
    ASSERT_GT(start, 0);
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE("palette " + std::to_string(p + 1));
        int prev_end = start;
        for (int level = 0x30; level >= 0; level -= 0x10) {
            std::vector<uint8_t> want;
            for (int k = 0; k < 4; ++k) want.push_back(darker(src(k), level));
            int first = -1, count = 0;
            for (const Shot& s : g_shots) {
                if (s.frame <= prev_end) continue;
                if (quad(s, 4 * (p + 1)) == want) {
                    if (first < 0) first = s.frame;
                    count += 1;
                } else if (first >= 0) {
                    break;
                }
            }
            ASSERT_GE(first, 0) << "level " << level;
            if (level > 0) {
                EXPECT_EQ(count, 4) << "level " << level;
            }
            prev_end = first + (level > 0 ? count - 1 : 0);
            if (level == 0x30) {
                EXPECT_GT(first, start);
                start = first;
            }
        }
    }
    // Palette 0 has colours that borrow and colours that do not at level $30.
    int borrow = 0;
    for (int k = 0; k < 4; ++k) borrow += src(k) < 0x30;
    EXPECT_GT(borrow, 0);
    EXPECT_LT(borrow, 4);

    // The flash: colours 1-3 of sprite palettes 0 and 1 switch every 2 frames between the
    // stage's ($9BB7 + 8 x stage) and the normal ones, 17 passes, stage colours first and last.
    auto stage_colours = [](const Shot& s) {
        for (int k = 1; k <= 3; ++k)
            if (s.pal[0x10 + k] != 0x20 + 8 * 5 + k || s.pal[0x18 + k] != 0x20 + 8 * 5 + 4 + k) return false;
        return true;
    };
    auto normal_colours = [](const Shot& s) {
        for (int k = 1; k <= 3; ++k)
            if (s.pal[0x10 + k] != s.base[0x10 + k] || s.pal[0x18 + k] != s.base[0x18 + k]) return false;
        return true;
    };
    std::vector<int> passes;  // 1 = stage colours, 0 = normal, run lengths in frames
    std::vector<int> lengths;
    const int flash_start = first_frame(stage_colours);
    ASSERT_GT(flash_start, 0);
    // `start` is now the first reveal step of palette 3, which follows the flash.
    ASSERT_GT(start, flash_start);
    for (const Shot& s : g_shots) {
        if (s.frame < flash_start || s.frame >= start) continue;
        int kind = stage_colours(s) ? 1 : normal_colours(s) ? 0 : -1;
        ASSERT_NE(kind, -1) << "frame " << s.frame;
        if (!passes.empty() && passes.back() == kind) {
            lengths.back() += 1;
        } else {
            passes.push_back(kind);
            lengths.push_back(1);
        }
    }
    // 9 stage-colour passes and 8 normal ones alternate, two frames each, and the stage's
    // colours stay.
    ASSERT_EQ(passes.size(), 17u);
    for (size_t i = 0; i < passes.size(); ++i) {
        EXPECT_EQ(passes[i], i % 2 == 0 ? 1 : 0) << "pass " << i;
        EXPECT_EQ(lengths[i], 2) << "pass " << i;
    }
    EXPECT_TRUE(stage_colours(g_shots[start + 40]));
}

}  // namespace

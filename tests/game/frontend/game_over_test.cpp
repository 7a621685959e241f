// The game-over screen run as task 0: its screen set-up, the 120-frame pause before the
// choice, the weapon refill, and the four ways out (return, grid, bank 3's exit, final
// stage set-up) by item, stage and phase.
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

// Owned entries (bit 7) become $9C, the others stay.
constexpr uint8_t kEnergyBefore[12] = {0x85, 0x05, 0x9C, 0x00, 0x80, 0x1C, 0x00, 0xC1, 0x00, 0x00, 0x7F, 0x81};
constexpr uint8_t kEnergyAfter[12] = {0x9C, 0x05, 0x9C, 0x00, 0x9C, 0x1C, 0x00, 0x9C, 0x00, 0x00, 0x7F, 0x9C};

// Down (optional) then Start, well after the choice is offered.
constexpr int kDownFrame = 250;
constexpr int kStartFrame = 262;
std::function<uint8_t(int)> choose(bool lower) {
    return [lower](int f) -> uint8_t {
        if (lower && f == kDownFrame) return kDown;
        if (f == kStartFrame) return kStart;
        return 0;
    };
}

void game_over_state(uint8_t stage_no, uint8_t flags) {
    g_ram[stage] = stage_no;
    g_ram[progress_flags] = flags;
    g_ram[lives] = 0x00;
    for (int i = 0; i < 12; ++i) g_ram[weapon_energy + i] = kEnergyBefore[i];
}

enum class Way { Return, Grid, Bank3Exit, FinalStage };

TEST(GameOverScreen, ItemStageAndPhaseChooseTheWayOut) {
    struct Case {
        const char* what;
        uint8_t stage_no, flags;
        bool lower;
        Way way;
    };
    const Case cases[] = {
        {"lower item returns", 5, 0x00, true, Way::Return},
        {"lower item from stage 12 returns too", 0x0C, 0x09, true, Way::Return},
        {"upper item below stage 12: grid", 0x0B, 0x00, false, Way::Grid},
        {"upper item from stage 12: bank 3's exit", 0x0C, 0x00, false, Way::Bank3Exit},
        {"upper item from stage 15: bank 3's exit", 0x0F, 0x12, false, Way::Bank3Exit},
        {"lower item in the final phase: final stage", 3, 0x12, true, Way::FinalStage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        game_over_state(c.stage_no, c.flags);
        g_pad = choose(c.lower);
        g_stop_names = {"func_9212_b12", "func_9ABC_b12"};
        rig.run(0x9003, 700);

        // Both items refill the owned weapons before the item is looked at.
        for (int i = 0; i < 12; ++i) EXPECT_EQ(rig.m.ram(weapon_energy + i), kEnergyAfter[i]) << "weapon " << i;
        EXPECT_EQ(rig.m.ram(oam_buffer), c.lower ? 0xC7 : 0xB7);
        const bool grid = reached(0x9212, "func_9212_b12");
        EXPECT_EQ(grid, c.way == Way::Grid);
        switch (c.way) {
        case Way::Return:
            EXPECT_TRUE(g_returned);
            EXPECT_GE(g_return_frame, kStartFrame);
            EXPECT_LE(g_return_frame, kStartFrame + 1);
            EXPECT_EQ(rig.m.ram(lives), 2);
            EXPECT_EQ(rig.m.ram(stage), c.stage_no);
            EXPECT_FALSE(reached(0x9ABC, "func_9ABC_b12"));
            EXPECT_FALSE(missed(0xA879));
            EXPECT_LT(g_left_frame, 0);
            break;
        case Way::Grid:
            EXPECT_FALSE(missed(0xA879));
            EXPECT_LT(g_left_frame, 0);
            break;
        case Way::Bank3Exit:
            // The exit is entered with bank 3 mapped and before lives is touched.
            EXPECT_TRUE(missed(0xA879) || g_left_frame >= 0);
            if (missed(0xA879)) {
                EXPECT_EQ(rig.m.ram(prg_r7), 3);
            }
            EXPECT_EQ(rig.m.ram(lives), 0);
            EXPECT_FALSE(reached(0x9ABC, "func_9ABC_b12"));
            break;
        case Way::FinalStage:
            EXPECT_TRUE(reached(0x9ABC, "func_9ABC_b12"));
            EXPECT_EQ(rig.m.ram(lives), 2);
            EXPECT_FALSE(missed(0xA879));
            break;
        }
    }
}

TEST(GameOverScreen, SetsUpItsScreenThenOffersTheChoiceAfter120Frames) {
    Rig rig;
    game_over_state(4, 0);
    // Start during the pause is no choice: the screen is still waiting at the end.
    g_pad = [](int f) -> uint8_t { return f == 150 ? kStart : 0; };
    rig.run(0x9003, 420);
    EXPECT_TRUE(g_runaway);
    EXPECT_FALSE(g_returned);
    EXPECT_LT(g_left_frame, 0);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(rig.m.ram(weapon_energy + i), kEnergyBefore[i]);

    EXPECT_EQ(rig.m.ram(chr_bank_shadow + 0), 0x7C);
    EXPECT_EQ(rig.m.ram(chr_bank_shadow + 1), 0x76);
    EXPECT_EQ(rig.m.ram(chr_bank_shadow + 4), 0x36);
    EXPECT_EQ(rig.m.ram(chr_bank_shadow + 5), 0x34);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(rig.m.ram(palette_base + i), palette_pattern(fe_screens::kPasswordBgPalettes, i));
        EXPECT_EQ(rig.m.ram(palette_base + 16 + i), palette_pattern(fe_screens::kMenuSpritePalettes, i));
    }
    EXPECT_EQ(rig.m.ram(irq_scanline), 0x58);
    EXPECT_EQ(rig.m.ram(screen_mode), 7);
    EXPECT_EQ(rig.m.ram(scroll_nt), 1);
    EXPECT_EQ(rig.m.ram(scroll_y), 0);
    EXPECT_EQ(rig.m.ram(music_id), 0x0E);
    EXPECT_EQ(rig.m.ram(prg_r7), 3);  // bank 3 stays mapped after the password grid

    // The screen is drawn in 17 steps of one frame each; record lists 1 and 2 go into name
    // table $2400.
    ASSERT_FALSE(draw_runs().empty());
    EXPECT_EQ(draw_runs()[0], 16);
    for (int n : {1, 2}) {
        EXPECT_EQ(vram(static_cast<uint16_t>(0x2440 + 2 * n)), n);
        EXPECT_EQ(vram(static_cast<uint16_t>(0x2441 + 2 * n)), 0x40 + n);
        EXPECT_EQ(vram(static_cast<uint16_t>(0x2040 + 2 * n)), 0);
    }
    // The fade in ends with the full palette, held 4 frames; the cursor comes 120 frames later.
    const int faded_in = first_frame([](const Shot& s) {
        for (int i = 0; i < 32; ++i)
            if (s.pal[i] != palette_pattern(i < 16 ? fe_screens::kPasswordBgPalettes : fe_screens::kMenuSpritePalettes, i & 15))
                return false;
        return true;
    });
    const int cursor = first_frame([](const Shot& s) { return s.sprite0_y == 0xB7; });
    ASSERT_GT(faded_in, 0);
    ASSERT_GT(cursor, 0);
    EXPECT_LT(faded_in, 150);
    EXPECT_EQ(cursor - faded_in, 4 + 120);
}

}  // namespace

// Weapon sub-screen window: the opening frame by frame (lines, steps, records with their
// labels, meters and counters, sprites coming into view), its bank and colour set-up, the
// screen modes, the sub-screen frame's raster line, the window sprites, the meter redraw
// and the closing with what it restores and loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "game/frontend/internal.h"
#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/frontend/weapon_window_rig.h"
#include "tests/support/frontend_window_tables.h"
#include "tests/support/harness.h"

namespace {

using namespace weapon_window_rig;
namespace fw = frontend_window_tables;

constexpr uint8_t kHidden = 0xF8;
constexpr uint8_t kNtBits = 0x04;  // menu_nt_hi $24 AND $0C

// The seven meter tiles for a number of units.
std::vector<uint8_t> meter(int units) {
    std::vector<uint8_t> t;
    for (int s = 0; s < 7; ++s) {
        int take = std::min(4, units);
        units -= take;
        t.push_back(fw::segment_tile(take));
    }
    return t;
}
void put(std::vector<uint8_t>& buf, size_t at, const std::vector<uint8_t>& bytes) {
    std::copy(bytes.begin(), bytes.end(), buf.begin() + static_cast<long>(at));
}
std::vector<uint8_t> label_and_meter(int w, int units) {
    std::vector<uint8_t> v{fw::label_tile_a(w), fw::label_tile_b(w)};
    std::vector<uint8_t> m = meter(units);
    v.insert(v.end(), m.begin(), m.end());
    return v;
}
std::vector<uint8_t> buffer_head(const Frame& f, size_t n) {
    return std::vector<uint8_t>(f.buffer.begin(), f.buffer.begin() + static_cast<long>(n));
}
// Where a window sprite with this y offset lands below `line`, or hidden.
uint8_t placed_y(uint8_t offset, uint8_t line) {
    int y = offset + line;
    return y <= 0xFF && y < 0xF0 ? static_cast<uint8_t>(y) : kHidden;
}

// Page 0: weapon 0 full, 2 with 10 units, 4 owned and empty, 5 full; 1 and 3 not owned.
void owned_page0() {
    const uint8_t e[12] = {0x9C, 0x1C, 0x8A, 0x00, 0x80, 0x9C, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 12; ++i) g_ram[weapon_energy + i] = e[i];
    g_ram[lives] = 0x37;
    g_ram[energy_tanks] = 0x02;
    g_ram[menu_page] = 0;
}

TEST(WeaponWindow, OpeningTakesFifteenFramesAndSendsOneStepInEachOfTheFirstEight) {
    Rig r;
    owned_page0();
    g_ram[menu_cursor] = 2;
    g_ram[frame_counter] = 0;
    ASSERT_TRUE(r.run(func_818E_b1, 40));
    EXPECT_TRUE(g_balanced);
    ASSERT_EQ(g_frames_at_return, 15u);
    EXPECT_EQ(g_ram_at_return[menu_split], 8);
    EXPECT_EQ(g_ram_at_return[menu_split_line], 0xB0);
    EXPECT_EQ(g_ram_at_return[screen_mode], 1);
    EXPECT_EQ(g_ram_at_return[frame_counter], 15);
    EXPECT_EQ(all_sounds(), std::vector<uint8_t>{0x1A});
    ASSERT_EQ(g_frames[0].sounds, std::vector<uint8_t>{0x1A});

    // The steps as the buffer holds them: table rows, owned entries filled in, counters.
    std::vector<std::vector<uint8_t>> want(8);
    for (int s = 0; s < 8; ++s) want[s] = fw::expanded_step(s, kNtBits);
    put(want[1], 0x08, label_and_meter(0, 28));            // weapon 1 keeps the table's bytes
    put(want[2], 0x20, {0x03, 0x07});                       // lives $37
    put(want[3], 0x08, label_and_meter(2, 10));            // 4, 4, 2 and four empty segments
    put(want[5], 0x08, label_and_meter(4, 0));
    put(want[5], 0x13, label_and_meter(5, 28));
    put(want[5], 0x20, {0x00, 0x02});                       // tanks $02
    EXPECT_EQ(want[1][0x13], 0x73);                         // the unowned entry's table label
    EXPECT_EQ(want[2][0x1F], 0x7D);                         // the icon stays

    for (int k = 0; k < 15; ++k) {
        const Frame& f = g_frames[k];
        const uint8_t line = static_cast<uint8_t>(0xE8 - 4 * k);
        SCOPED_TRACE(k);
        EXPECT_EQ(f.line, line);
        EXPECT_EQ(f.latch, line);
        EXPECT_EQ(f.split, std::min(k + 1, 8));
        EXPECT_EQ(f.mode, 1);
        EXPECT_EQ(f.busy, 0);
        EXPECT_EQ(f.counter, k);
        if (k < 8) {
            EXPECT_EQ(f.update_flag, 1);
            EXPECT_EQ(buffer_head(f, want[k].size()), want[k]);
        } else {
            EXPECT_EQ(f.update_flag, 0);  // the NMI took the last step; nothing new
        }
        // Tank-entry sprites and the picture of weapon 2 come into view with their rows;
        // the picture's second sprite never fits, so its entry stays hidden.
        for (int i = 0; i < 8; ++i) {
            fw::WindowSprite s = fw::refill_sprite(i);
            const uint8_t y = placed_y(s.y, line);
            EXPECT_EQ(f.oam[4 * i], y) << "tank sprite " << i;
            if (y != kHidden) {
                EXPECT_EQ(f.oam[4 * i + 1], s.tile);
            }
        }
        const std::vector<fw::WindowSprite> pic = fw::picture(2, (k >> 3) & 1);
        EXPECT_EQ(f.oam[32], placed_y(pic[0].y, line));
        EXPECT_EQ(f.oam[36], kHidden);
        EXPECT_EQ(f.oam[40], placed_y(pic[2].y, line));
        if (f.oam[40] != kHidden) {
            EXPECT_EQ(f.oam[41], pic[2].tile);
            EXPECT_EQ(f.oam[42], pic[2].attr);
            EXPECT_EQ(f.oam[43], pic[2].x);
        }
        for (int e = 11; e < 64; ++e) EXPECT_EQ(f.oam[4 * e], kHidden) << "entry " << e;
    }
    EXPECT_EQ(g_frames[0].oam[0], kHidden);   // $E8 + 8 is past the picture
    EXPECT_EQ(g_frames[1].oam[0], 0xEC);
    EXPECT_EQ(g_frames[14].oam[24], 0xEC);    // sprite 6 ($3C) only when fully open
    EXPECT_EQ(g_frames[13].oam[24], kHidden);
}

TEST(WeaponWindow, OpeningSetsSpriteBanksAndColoursOnlyWhenNotYetSet) {
    for (bool already : {false, true}) {
        SCOPED_TRACE(already);
        Rig r;
        owned_page0();
        if (already) g_ram[chr_bank_shadow + 2] = 0x74;
        g_ram[palette_buffer + 0x10] = 0x2D;
        ASSERT_TRUE(r.run(func_818E_b1, 40));
        const Frame& f = g_frames[0];
        if (!already) {
            EXPECT_EQ(f.chr[2], 0x74);
            EXPECT_EQ(f.chr[3], 0x0B);
            EXPECT_EQ(f.chr[4], 0x12);
            EXPECT_EQ(f.chr[5], 0x1C);
            EXPECT_EQ(f.palette_flag, 0xFF);
            for (int i = 1; i < 16; ++i) EXPECT_EQ(f.palette[0x10 + i], fw::window_colour(i)) << i;
        } else {
            EXPECT_EQ(f.chr[3], 0x31);
            EXPECT_EQ(f.chr[4], 0x32);
            EXPECT_EQ(f.chr[5], 0x33);
            EXPECT_EQ(f.palette_flag, 0);
            for (int i = 1; i < 16; ++i) EXPECT_EQ(f.palette[0x10 + i], 0x0F) << i;
        }
        EXPECT_EQ(f.palette[0x10], 0x2D);  // never written
    }
}

TEST(WeaponWindow, ScreenModeElevenSendsOnlyTheFirstRecordOneTableUp) {
    Rig r;
    owned_page0();
    g_ram[screen_mode] = 0x0B;
    ASSERT_TRUE(r.run(func_818E_b1, 40));
    EXPECT_EQ(g_ram_at_return[screen_mode], 0x0B);
    for (int s = 0; s < 8; ++s) {
        SCOPED_TRACE(s);
        const Frame& f = g_frames[s];
        std::vector<uint8_t> rec = fw::expanded_step(s, kNtBits);
        EXPECT_EQ(f.buffer[0], 0x20);
        EXPECT_EQ(f.buffer[1], static_cast<uint8_t>(rec[1] - 0xC0));
        EXPECT_EQ(f.buffer[0x23], 0xFF);  // end mark after the first row
    }
    // Step 4's second record is cut off; step 1 keeps its filled-in entry.
    EXPECT_EQ(g_frames[4].buffer[0x24], 0x50);
    EXPECT_EQ(g_frames[1].buffer[0x08], fw::label_tile_a(0));
}

TEST(WeaponWindow, SubScreenFrameLatchesTheHigherLineAndCountsOneFrame) {
    struct Case {
        uint8_t mode, scanline, line, latch;
    };
    const Case cases[] = {
        {1, 0x40, 0xC0, 0xC0},     // plain stage picture: the window's line
        {3, 0x40, 0xC0, 0x40},     // the stage's split above the window
        {3, 0xD0, 0xC0, 0xC0},     // the stage's split below the window
        {3, 0xC0, 0xC0, 0xC0},
        {0, 0x20, 0xB0, 0x20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.scanline));
        Rig r;
        g_ram[menu_split] = 8;
        g_ram[menu_page] = 6;
        g_ram[menu_cursor] = 0x80;
        g_ram[screen_mode] = c.mode;
        g_ram[irq_scanline] = c.scanline;
        g_ram[menu_split_line] = c.line;
        g_ram[frame_counter] = 0x41;
        ASSERT_TRUE(r.run(func_82EA_b1, 5));
        EXPECT_TRUE(g_balanced);
        ASSERT_EQ(g_frames_at_return, 1u);
        EXPECT_EQ(g_frames[0].latch, c.latch);
        EXPECT_EQ(g_frames[0].busy, 0);
        EXPECT_EQ(g_ram_at_return[frame_busy], 1);
        EXPECT_EQ(g_ram_at_return[frame_counter], 0x42);
    }
}

// Window sprites drawn into an OAM buffer whose every entry starts hidden.
struct SpriteCase {
    const char* what;
    uint8_t page, cursor, counter, line;
    int icons_placed;   // tank sprites placed from 0 up (their rows permitting)
    int picture;        // weapon whose picture is drawn, -1 none
};
TEST(WeaponWindow, WindowSpritesFollowPageCursorAndPhase) {
    const SpriteCase cases[] = {
        {"page 0, weapon 2, phase 0", 0, 2, 0x00, 0xB0, 8, 2},
        {"page 0, weapon 3, phase 1", 0, 3, 0x08, 0xB0, 8, 3},
        {"tank entry, blink off", 0, 0xFF, 0x08, 0xB0, 4, -1},
        {"tank entry, blink on", 0, 0xFF, 0x17, 0xB0, 8, -1},
        {"weapon 0 has no picture", 0, 0, 0x00, 0xB0, 8, -1},
        {"page icon", 0, 0x80, 0x00, 0xB0, 8, -1},
        {"page 6, entry 1", 6, 1, 0x00, 0xB0, 0, 7},
        {"page 6, entry 0", 6, 0, 0x08, 0xC4, 0, 6},
        {"selection effect value 7", 0, 7, 0x00, 0xB0, 8, 7},
    };
    for (const SpriteCase& c : cases) {
        SCOPED_TRACE(c.what);
        Rig r;
        for (int i = 0; i < 256; ++i) g_ram[oam_buffer + i] = (i & 3) == 0 ? kHidden : 0x55;
        g_ram[menu_page] = c.page;
        g_ram[menu_cursor] = c.cursor;
        g_ram[frame_counter] = c.counter;
        g_ram[menu_split_line] = c.line;
        r.m.call(func_830C_b1);
        for (int i = 0; i < 8; ++i) {
            fw::WindowSprite s = fw::refill_sprite(i);
            bool placed = i < c.icons_placed;
            EXPECT_EQ(r.m.ram(oam_buffer + 4 * i), placed ? placed_y(s.y, c.line) : kHidden) << i;
            EXPECT_EQ(r.m.ram(oam_buffer + 4 * i + 3), placed ? s.x : 0x55) << i;
        }
        if (c.picture < 0) {
            for (int e = 8; e < 64; ++e) EXPECT_EQ(r.m.ram(oam_buffer + 4 * e), kHidden) << e;
            continue;
        }
        const std::vector<fw::WindowSprite> pic = fw::picture(c.picture, (c.counter >> 3) & 1);
        EXPECT_EQ(r.m.ram(oam_buffer + 32), placed_y(pic[0].y, c.line));
        EXPECT_EQ(r.m.ram(oam_buffer + 33), pic[0].tile);
        EXPECT_EQ(r.m.ram(oam_buffer + 34), pic[0].attr);
        EXPECT_EQ(r.m.ram(oam_buffer + 35), pic[0].x);
        EXPECT_EQ(r.m.ram(oam_buffer + 36), kHidden);  // off the picture: entry left alone
        EXPECT_EQ(r.m.ram(oam_buffer + 37), 0x55);
        EXPECT_EQ(r.m.ram(oam_buffer + 41), placed_y(pic[2].y, c.line) == kHidden ? 0x55 : pic[2].tile);
        EXPECT_EQ(r.m.ram(oam_buffer + 44), kHidden);  // the list ended
    }
}

TEST(WeaponWindow, WindowSpriteLimitIsBelowLineF0) {
    // Line $D8: offset $17 lands on $EF (shown), $18 on $F0 (not shown).
    Rig r;
    for (int i = 0; i < 256; ++i) g_ram[oam_buffer + i] = kHidden;
    g_ram[menu_page] = 6;
    g_ram[menu_cursor] = 0;
    g_ram[frame_counter] = 0;
    g_ram[menu_split_line] = 0xD8;
    r.m.call(func_830C_b1);
    EXPECT_EQ(r.m.ram(oam_buffer + 32), 0xE8);     // $10
    EXPECT_EQ(r.m.ram(oam_buffer + 40), kHidden);  // $18 -> $F0
    g_ram[menu_split_line] = 0xD7;
    r.m.call(func_830C_b1);
    EXPECT_EQ(r.m.ram(oam_buffer + 40), 0xEF);
}

TEST(WeaponWindow, StepFillOnPageSixBlanksTheCounters) {
    struct Case {
        uint8_t step;
        int left_weapon;  // drawn weapon of the left entry, -1 none
    };
    for (Case c : {Case{1, 6}, Case{2, -1}, Case{3, 8}, Case{4, -1}, Case{5, 10}, Case{6, -1}}) {
        SCOPED_TRACE(static_cast<int>(c.step));
        Rig r;
        for (int i = 0; i < 12; ++i) g_ram[weapon_energy + i] = static_cast<uint8_t>(0x80 + 2 * i);
        g_ram[menu_page] = 6;
        g_ram[menu_split] = c.step;
        g_ram[lives] = 0x37;
        g_ram[energy_tanks] = 0x02;
        std::vector<uint8_t> before = fw::expanded_step(c.step, kNtBits);
        for (size_t i = 0; i < before.size(); ++i) g_ram[ppu_update_buffer + i] = before[i];
        r.m.call(func_8251_b1);
        std::vector<uint8_t> want = before;
        if (c.left_weapon >= 0) {
            put(want, 0x08, label_and_meter(c.left_weapon, 2 * c.left_weapon));
            put(want, 0x13, label_and_meter(c.left_weapon + 1, 2 * (c.left_weapon + 1)));
        }
        if (c.step == 2 || c.step == 5) put(want, 0x1F, {0x25, 0x25, 0x25});
        std::vector<uint8_t> got(want.size());
        for (size_t i = 0; i < got.size(); ++i) got[i] = r.m.ram(ppu_update_buffer + i);
        EXPECT_EQ(got, want);
    }
}

TEST(WeaponWindow, MeterRedrawQueuesOneRecordAndItsSound) {
    struct Case {
        uint8_t mode, energy, cursor;
        int units;
        uint8_t hi, lo;
    };
    const Case cases[] = {
        {0, 0x8A, 3, 10, 0x23 | kNtBits, 0x32},
        {0, 0x9C, 0, 28, 0x22 | kNtBits, 0xE7},
        {0, 0xE5, 5, 5, 0x23 | kNtBits, 0x72},   // units are the low five bits
        {0x0B, 0x84, 4, 4, 0x20, 0x67 - 0xC0 + 0x100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.energy));
        Rig r;
        g_ram[screen_mode] = c.mode;
        g_ram[menu_cursor] = c.cursor;
        g_ram[weapon_energy + 9] = c.energy;
        g_ram[ppu_update_flag] = 0;
        g_cpu.X = 9;
        r.m.call(func_850D_b1);
        std::vector<uint8_t> want{c.hi, c.lo, 6};
        for (uint8_t t : meter(c.units)) want.push_back(t);
        want.push_back(0xFF);
        std::vector<uint8_t> got(want.size());
        for (size_t i = 0; i < got.size(); ++i) got[i] = r.m.ram(ppu_update_buffer + i);
        EXPECT_EQ(got, want);
        EXPECT_EQ(r.m.ram(ppu_update_flag), 0xFF);
        std::vector<uint8_t> sounds;
        take_sounds(sounds);
        EXPECT_EQ(sounds, std::vector<uint8_t>{0x1C});
    }
}

// An entry routine as the menu and the award have: pushes four bank bytes, then the closing.
void closing_entry() {
    for (uint8_t b : {0x61, 0x62, 0x63, 0x64}) {
        lda_imm(b);
        pha();
    }
    return jmp(func_80E6_b1);
}

TEST(WeaponWindow, ClosingTakesFourteenFramesAndLoadsTheWeapon) {
    struct Case {
        uint8_t mode_before, mode_after, cursor_before, cursor_after;
    };
    const Case cases[] = {{1, 0, 7, 3}, {3, 3, 2, 2}, {1, 0, 6, 1}, {1, 0, 8, 5}, {1, 0, 5, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.cursor_before));
        Rig r;
        g_ram[menu_split] = 8;
        g_ram[menu_split_line] = 0xB0;
        g_ram[screen_mode] = c.mode_before;
        g_ram[menu_cursor] = c.cursor_before;
        g_ram[menu_page] = 0;
        g_ram[weapon] = 5;
        g_ram[frame_counter] = 0x33;
        g_ram[player_state] = 0;
        g_ram[obj_anim] = 0x01;
        g_ram[obj_anim_frame] = 0x05;
        g_ram[chr_update_flag] = 0;
        ASSERT_TRUE(r.run(closing_entry, 30));
        EXPECT_TRUE(g_balanced);
        ASSERT_EQ(g_frames_at_return, 14u);
        for (int k = 0; k < 14; ++k) {
            EXPECT_EQ(g_frames[k].line, 0xB4 + 4 * k) << k;
            EXPECT_EQ(g_frames[k].split, 8) << k;
        }
        const auto& ram = g_ram_at_return;
        EXPECT_EQ(ram[menu_split_line], 0xE8);
        EXPECT_EQ(ram[menu_split], 0);
        EXPECT_EQ(ram[frame_counter], 0x33);
        EXPECT_EQ(ram[screen_mode], c.mode_after);
        EXPECT_EQ(ram[menu_cursor], c.cursor_after);
        // Pulled in reverse order of the pushes; bank 3 is then the weapon's.
        EXPECT_EQ(ram[chr_bank_shadow + 2], 0x61);
        EXPECT_EQ(ram[chr_bank_shadow + 3], fw::weapon_chr(5));
        EXPECT_EQ(ram[chr_bank_shadow + 4], 0x63);
        EXPECT_EQ(ram[chr_bank_shadow + 5], 0x64);
        EXPECT_EQ(ram[chr_update_flag], 0xFF);
        EXPECT_EQ(ram[palette_upload_flag], 3);
        for (int i = 1; i < 16; ++i) {
            uint8_t want = i <= 3 ? fw::weapon_colour(5, i - 1) : static_cast<uint8_t>(0x20 + 0x10 + i);
            EXPECT_EQ(ram[palette_buffer + 0x10 + i], want) << i;
        }
        EXPECT_EQ(ram[palette_buffer + 0x10], 0x0F);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(ram[palette_base + 0x11 + k], fw::weapon_colour(5, k));
        EXPECT_EQ(ram[player_state], 4);
        EXPECT_EQ(ram[obj_anim], 0x13);
        EXPECT_EQ(ram[obj_anim_frame], 1);
    }
}

TEST(WeaponWindow, OpeningFromAnUnalignedLineNeverEnds) {
    // The opening ends only on line $B0 exactly: from $E6 it steps past it, wraps and goes on
    // (after the eight steps no record is sent any more).
    Rig r;
    owned_page0();
    g_ram[menu_split_line] = 0xE6;
    EXPECT_FALSE(r.run(func_818E_b1, 120));
    EXPECT_FALSE(g_returned);
    ASSERT_GT(g_frames.size(), 120u);
    EXPECT_EQ(g_frames[15].line, 0xAA);
    EXPECT_EQ(g_frames[120].split, 8);
    EXPECT_EQ(g_frames[120].update_flag, 0);
}

TEST(WeaponWindow, ClosingFromAnUnalignedLineNeverEnds) {
    // The closing ends only on line $E8 exactly: from $B2 it steps past it and goes on.
    Rig r;
    g_ram[menu_split] = 8;
    g_ram[menu_split_line] = 0xB2;
    g_ram[screen_mode] = 1;
    EXPECT_FALSE(r.run(closing_entry, 200));
    EXPECT_FALSE(g_returned);
    EXPECT_GT(g_frames.size(), 200u);
}

}  // namespace

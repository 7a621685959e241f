// Weapon award screen, entered through the dispatcher at $A000 with bank 2 mapped there: the
// window opens on the award's page, the meter fills one unit every fourth frame with a sound
// per unit, and the closing returns to the caller with the player set up again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "game/ram.h"
#include "tests/game/frontend/weapon_window_rig.h"
#include "tests/support/frontend_window_tables.h"

namespace {

using namespace weapon_window_rig;
namespace fw = frontend_window_tables;

constexpr uint16_t kAwardEntry = 0xA000;

void award_state(uint8_t cursor, uint8_t page, uint8_t energy) {
    for (int i = 0; i < 12; ++i) g_ram[weapon_energy + i] = 0x9C;
    g_ram[weapon_energy + cursor + page] = energy;
    g_ram[menu_cursor] = cursor;
    g_ram[menu_page] = page;
    g_ram[weapon] = 2;
    g_ram[weapon_use_count] = 5;
    g_ram[lives] = 0x03;
    g_ram[energy_tanks] = 0x01;
    g_ram[frame_counter] = 0x5A;
}

TEST(WeaponAward, FillsTwentyEightUnitsWithASoundEachThenCloses) {
    Rig r;
    award_state(3, 0, 0x80);
    ASSERT_TRUE(r.run(nullptr, 400, kAwardEntry));
    EXPECT_TRUE(g_balanced);
    // Opening 15 frames, 112 frames of filling (a unit at counters 0, 4, ..., 108; the full
    // meter seen at 112), closing 14.
    ASSERT_EQ(g_frames_at_return, 15u + 112u + 14u);
    std::vector<uint8_t> sounds = all_sounds();
    ASSERT_EQ(sounds.size(), 29u);
    EXPECT_EQ(sounds[0], 0x1A);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 0x1C), 28);

    // Each unit is one meter record at cursor 3's row, sent in the frame of the unit.
    int units = 0;
    for (size_t k = 15; k < 15 + 112; ++k) {
        const Frame& f = g_frames[k];
        const bool unit_frame = (k - 15) % 4 == 0;
        SCOPED_TRACE(k);
        EXPECT_EQ(f.counter, k - 15);
        EXPECT_EQ(f.line, 0xB0);
        if (!unit_frame) {
            EXPECT_TRUE(f.sounds.empty());
            continue;
        }
        units += 1;
        EXPECT_EQ(f.sounds, std::vector<uint8_t>{0x1C});
        EXPECT_EQ(f.update_flag, 0xFF);
        EXPECT_EQ(f.buffer[0], 0x23 | 0x04);
        EXPECT_EQ(f.buffer[1], 0x32);
        EXPECT_EQ(f.buffer[3], fw::segment_tile(std::min(units, 4)));
        EXPECT_EQ(f.buffer[10], 0xFF);
    }
    EXPECT_EQ(units, 28);
    const Frame& last_unit = g_frames[15 + 108];
    for (int s = 0; s < 7; ++s) EXPECT_EQ(last_unit.buffer[3 + s], fw::segment_tile(4)) << s;

    const auto& ram = g_ram_at_return;
    EXPECT_EQ(ram[weapon_energy + 3], 0x9C);
    EXPECT_EQ(ram[weapon], 2);            // the award does not select the weapon
    EXPECT_EQ(ram[weapon_use_count], 5);
    EXPECT_EQ(ram[menu_cursor], 3);       // the next menu opens on the awarded entry
    EXPECT_EQ(ram[menu_page], 0);
    EXPECT_EQ(ram[menu_split], 0);
    EXPECT_EQ(ram[menu_split_line], 0xE8);
    EXPECT_EQ(ram[screen_mode], 0);
    EXPECT_EQ(ram[player_state], 4);
    EXPECT_EQ(ram[obj_anim], 0x13);
    EXPECT_EQ(ram[obj_anim_frame], 1);
    // The banks pushed at the start come back, bank 3 then takes the weapon in use.
    EXPECT_EQ(ram[chr_bank_shadow + 2], 0x30);
    EXPECT_EQ(ram[chr_bank_shadow + 3], fw::weapon_chr(2));
    EXPECT_EQ(ram[chr_bank_shadow + 4], 0x32);
    EXPECT_EQ(ram[chr_bank_shadow + 5], 0x33);
    EXPECT_EQ(ram[palette_buffer + 0x11], fw::weapon_colour(2, 0));
}

TEST(WeaponAward, AFullMeterOpensAndClosesWithoutAUnit) {
    Rig r;
    award_state(4, 0, 0x9C);
    ASSERT_TRUE(r.run(nullptr, 100, kAwardEntry));
    EXPECT_TRUE(g_balanced);
    EXPECT_EQ(g_frames_at_return, 15u + 14u);
    EXPECT_EQ(all_sounds(), std::vector<uint8_t>{0x1A});
    EXPECT_EQ(g_ram_at_return[weapon_energy + 4], 0x9C);
    EXPECT_EQ(g_ram_at_return[player_state], 4);
}

TEST(WeaponAward, OnPageSixTheWindowShowsPageSixWithBlankCounters) {
    Rig r;
    award_state(2, 6, 0x80);
    ASSERT_TRUE(r.run(nullptr, 400, kAwardEntry));
    EXPECT_TRUE(g_balanced);
    EXPECT_EQ(g_ram_at_return[weapon_energy + 8], 0x9C);
    // Step 2 (lives) and step 5 (tanks) are blank; step 3 draws weapons 8 and 9, and the
    // awarded one with an empty meter.
    for (int s : {2, 5})
        for (int i = 0x1F; i <= 0x21; ++i) EXPECT_EQ(g_frames[s].buffer[i], 0x25) << s << " " << i;
    EXPECT_EQ(g_frames[3].buffer[0x08], fw::label_tile_a(8));
    EXPECT_EQ(g_frames[3].buffer[0x0A], fw::segment_tile(0));
    EXPECT_EQ(g_frames[3].buffer[0x13], fw::label_tile_a(9));
    EXPECT_EQ(g_frames[3].buffer[0x15], fw::segment_tile(4));
    // No tank sprites on page 6; the picture of weapon 8 from entry 8.
    const Frame& open = g_frames[14];
    for (int i = 0; i < 8; ++i) EXPECT_EQ(open.oam[4 * i], 0xF8) << i;
    EXPECT_EQ(open.oam[33], fw::picture(8, (open.counter >> 3) & 1)[0].tile);
}

}  // namespace

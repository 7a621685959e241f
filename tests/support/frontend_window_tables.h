// Tables of the weapon sub-screen window in 8 KB PRG bank 2 (read at $A000 with prg_r7 = 2),
// written at their addresses by small named functions so that a larger front-end cartridge
// can take them one by one. Every value is computable from the helpers below, so tests can
// state what a routine must have read.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tests/support/cartridge.h"

namespace frontend_window_tables {

constexpr int kBank = 2;  // 8 KB PRG bank of the window code and its tables

// ---- table contents -------------------------------------------------------------------------
// Meter row address of cursor c (0-5): high byte $22/$23 before the name-table bits.
inline uint16_t meter_row_address(int c) {
    static constexpr uint16_t rows[6] = {0x22E7, 0x22F2, 0x2327, 0x2332, 0x2367, 0x2372};
    return rows[c];
}
inline uint8_t label_tile_a(int w) { return static_cast<uint8_t>(0x40 + w); }
inline uint8_t label_tile_b(int w) { return static_cast<uint8_t>(0x60 + w); }
inline uint8_t segment_tile(int units) { return static_cast<uint8_t>(0x30 + units); }
inline uint8_t window_colour(int i) { return static_cast<uint8_t>(0x10 + i); }  // i = 1-15
inline uint8_t weapon_chr(int w) { return static_cast<uint8_t>(0x50 + w); }
inline uint8_t weapon_colour(int w, int k) { return static_cast<uint8_t>((w * 3 + k + 1) & 0x3F); }

// One window sprite: y offset below menu_split_line, tile, attributes, x.
struct WindowSprite {
    uint8_t y, tile, attr, x;
};
// The energy-tank entry's eight sprites: y offsets 8-13, and $3C for sprites 6 and 7 (a row
// that comes into view only when the window is fully open).
inline WindowSprite refill_sprite(int i) {
    return WindowSprite{static_cast<uint8_t>(i < 6 ? 8 + i : 0x3C), static_cast<uint8_t>(0xA0 + i),
                        static_cast<uint8_t>(i & 3), static_cast<uint8_t>(0x80 + 8 * i)};
}
// Picture of weapon w (1-11) in phase p: three sprites, the second placed 0x7F below the
// line (hidden while the window is low), then the end mark.
inline std::vector<WindowSprite> picture(int w, int p) {
    uint8_t t = static_cast<uint8_t>(0xC0 + 4 * w + 2 * p);
    return {WindowSprite{0x10, t, 1, static_cast<uint8_t>(0x20 + w)},
            WindowSprite{0x7F, static_cast<uint8_t>(t + 1), 2, 0x30},
            WindowSprite{0x18, static_cast<uint8_t>(t + 0x40), 3, static_cast<uint8_t>(0x40 + p)}};
}
constexpr uint16_t kPictureLists = 0xB000;  // 16 bytes per list, index 2w + p

// ---- opening step records ---------------------------------------------------------------
// Record lists as stored (RLE: a data byte with bit 7 set repeats the next byte low bits + 1
// times). Steps 0, 6 and 7 share one list, steps 1 and 3 another.
std::vector<uint8_t> border_list();     // one row of 32 x $26 at $22C0
std::vector<uint8_t> entry_row_list();  // a row holding two entries (labels $70 $71 / $73 $74, meters $72)
std::vector<uint8_t> lives_list();      // a row with the lives icon $7D and digits $7F $7F
std::vector<uint8_t> two_record_list(); // step 4: a full row and a second 2-byte record
std::vector<uint8_t> tanks_row_list();  // step 5: entry row with the tanks icon $7E, digits $7F $7F
// The list of opening step s (0-7) as stored.
std::vector<uint8_t> step_list(int s);
// What the opening puts in the update buffer for step s: the list expanded, each record's
// high byte ORed with nt_bits (menu_nt_hi AND $0C), ending with the stored end mark.
std::vector<uint8_t> expanded_step(int s, uint8_t nt_bits);

// ---- writers ----------------------------------------------------------------------------
void put_meter_row_addresses(CartridgeBuilder& cart);      // $A569
void put_window_steps(CartridgeBuilder& cart);             // $A575 offsets, $A57D lists
void put_weapon_label_tiles(CartridgeBuilder& cart);       // $A5D8, $A5E4
void put_meter_segment_tiles(CartridgeBuilder& cart);      // $A5F0
void put_window_sprite_palette(CartridgeBuilder& cart);    // $A624
void put_weapon_chr_table(CartridgeBuilder& cart);         // $A634
void put_weapon_palette_table(CartridgeBuilder& cart);     // $A641
void put_refill_icon_sprites(CartridgeBuilder& cart);      // $A670
// The lists go at `lists` (16 bytes each); a cartridge whose bank 2 holds other data at
// $B000 moves them.
void put_entry_pictures(CartridgeBuilder& cart, uint16_t lists = kPictureLists);  // $A690 / $A6AE
// All of the above.
void put_window_tables(CartridgeBuilder& cart);

}  // namespace frontend_window_tables

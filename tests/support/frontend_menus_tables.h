// ROM tables of the opening and the main menus (8 KB bank 24 at $8000) for synthetic
// cartridges, each at its real address.
#pragma once

#include <array>
#include <cstdint>

#include "tests/support/cartridge.h"

namespace frontend_menus_tables {

constexpr int kBank24 = 24;

// CHR banks R0-R5 of the opening ($9BF7).
inline void put_opening_chr_banks(CartridgeBuilder& cart, const std::array<uint8_t, 6>& b) {
    cart.put(kBank24, 0x9BF7, {b[0], b[1], b[2], b[3], b[4], b[5]});
}

// The 32 opening palette bytes ($9C03); item palettes are read from them too.
inline void put_opening_palettes(CartridgeBuilder& cart, const std::array<uint8_t, 32>& p) {
    for (int i = 0; i < 32; ++i) cart.put(kBank24, static_cast<uint16_t>(0x9C03 + i), {p[i]});
}

// Sprite palettes of the menus ($9C23), the grid's background palettes ($9C33) and the
// second menu's ($9C43), 16 bytes each.
inline void put_palettes16(CartridgeBuilder& cart, uint16_t addr, const std::array<uint8_t, 16>& p) {
    for (int i = 0; i < 16; ++i) cart.put(kBank24, static_cast<uint16_t>(addr + i), {p[i]});
}

// The first menu's cursor sprite ($9C69: y, tile, attributes, x) and its y per key ($9BFF:
// [0] Down, [1] Up).
inline void put_first_menu_cursor(CartridgeBuilder& cart, const std::array<uint8_t, 4>& sprite,
                                  uint8_t y_down, uint8_t y_up) {
    cart.put(kBank24, 0x9C69, {sprite[0], sprite[1], sprite[2], sprite[3]});
    cart.put(kBank24, 0x9BFF, {y_down, y_up});
}

// Per first-menu item: music ($9BFD), palette offset into $9C03 ($9C01), screen ($9C63),
// slide speed ($9C65) and slide direction ($9C67).
struct MenuItem {
    uint8_t music, palette_offset, screen, slide_speed, slide_dir;
};
inline void put_first_menu_item(CartridgeBuilder& cart, int item, const MenuItem& m) {
    const uint16_t i = static_cast<uint16_t>(item);
    cart.put(kBank24, static_cast<uint16_t>(0x9BFD + i), {m.music});
    cart.put(kBank24, static_cast<uint16_t>(0x9C01 + i), {m.palette_offset});
    cart.put(kBank24, static_cast<uint16_t>(0x9C63 + i), {m.screen});
    cart.put(kBank24, static_cast<uint16_t>(0x9C65 + i), {m.slide_speed});
    cart.put(kBank24, static_cast<uint16_t>(0x9C67 + i), {m.slide_dir});
}

}  // namespace frontend_menus_tables

// ROM tables of the password entry screen (8 KB bank 3, run at $A000 with prg_r7 = 3), written
// at their addresses with contents a test can recompute: the cursor sprite offsets ($A6F7,
// $A6FB), the pictures of sprites 1-6 ($A6FF) and the X/Y of the 39 cursor positions ($A717,
// $A73E: cells 0-35 of the 6 x 6 grid, then the kind-0, kind-1 and end buttons).
#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/cartridge.h"

namespace fe_password_entry {

constexpr int kBank = 3;
constexpr uint16_t kCursorDy = 0xA6F7;
constexpr uint16_t kCursorDx = 0xA6FB;
constexpr uint16_t kFixedSprites = 0xA6FF;
constexpr uint16_t kPositionX = 0xA717;
constexpr uint16_t kPositionY = 0xA73E;
constexpr int kPositions = 39;

// Cursor sprite 1 + k sits at these offsets from its position; the negative ones ($FA, $FC)
// are 8-bit sums that carry out.
constexpr uint8_t kDy[4] = {0xFC, 0xFC, 0x04, 0x04};
constexpr uint8_t kDx[4] = {0xFA, 0x06, 0xFA, 0x06};

// Position p: cells on a 24-pixel grid from (40, 48); the buttons on a row below it.
constexpr uint8_t position_x(int p) {
    return static_cast<uint8_t>(p < 36 ? 40 + 24 * (p % 6) : 48 + 64 * (p - 36));
}
constexpr uint8_t position_y(int p) { return static_cast<uint8_t>(p < 36 ? 48 + 24 * (p / 6) : 200); }

// Byte i (0-23) of the pictures of sprites 1-6.
constexpr uint8_t fixed_sprite_byte(int i) { return static_cast<uint8_t>(0x31 + 5 * i); }

inline void put_cursor_offsets(CartridgeBuilder& cart) {
    cart.put(kBank, kCursorDy, std::vector<uint8_t>(kDy, kDy + 4));
    cart.put(kBank, kCursorDx, std::vector<uint8_t>(kDx, kDx + 4));
}
inline void put_fixed_sprites(CartridgeBuilder& cart) {
    std::vector<uint8_t> b(24);
    for (int i = 0; i < 24; ++i) b[i] = fixed_sprite_byte(i);
    cart.put(kBank, kFixedSprites, b);
}
// Also read by the password display, which places its marks at these positions.
inline void put_positions(CartridgeBuilder& cart) {
    std::vector<uint8_t> x(kPositions), y(kPositions);
    for (int p = 0; p < kPositions; ++p) {
        x[p] = position_x(p);
        y[p] = position_y(p);
    }
    cart.put(kBank, kPositionX, x);
    cart.put(kBank, kPositionY, y);
}
inline void put_password_entry_tables(CartridgeBuilder& cart) {
    put_cursor_offsets(cart);
    put_fixed_sprites(cart);
    put_positions(cart);
}

}  // namespace fe_password_entry

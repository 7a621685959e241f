// A cartridge whose 8 KB bank 1 holds sprite set data the loader can be checked against:
// distinct colours at $A030 and CHR bank pairs at $A200, each byte computable from its address.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/cartridge.h"

namespace sprite_set_fixture {

// 8 KB bank 1 with distinct colours and CHR pairs.
inline CartridgeBuilder sprite_set_cart() {
    CartridgeBuilder cart;
    std::vector<uint8_t> colours(0x1D0), chr(0x100);
    for (int i = 0; i < 0x1D0; ++i) colours[i] = static_cast<uint8_t>(i * 7 + 1);
    for (int i = 0; i < 0x100; ++i) chr[i] = static_cast<uint8_t>(0x80 + i / 2 * 3 + i % 2);
    cart.put(1, 0xA030, colours).put(1, 0xA200, chr);
    return cart;
}
inline uint8_t colour_at(uint16_t addr) { return static_cast<uint8_t>((addr - 0xA030) * 7 + 1); }
inline uint8_t chr_at(uint16_t addr) {
    int i = addr - 0xA200;
    return static_cast<uint8_t>(0x80 + i / 2 * 3 + i % 2);
}

}  // namespace sprite_set_fixture

#include "tests/support/stage_cartridge.h"

#include <array>
#include <vector>

#include "tests/support/player_tables.h"
#include "tests/support/stage_tables.h"

namespace stage_cartridge {

StageDataBuilder stage0_data() {
    StageDataBuilder d;
    for (int n = 0; n < 6; ++n) d.screen(n, static_cast<uint8_t>(n));
    d.room(0, 0x20 | 2).room(1, 0x20 | 1).room(2, 0x40 | 0x20 | 0).room(3, 0x00);
    for (int r = 0; r < 4; ++r) d.room_graphics(r, 0, 0);
    d.transitions_a({2, 0, 6, 12, 18, 24, 30, 36});
    d.transitions_b({0xFF, 0, 0, 0, 0, 0, 0, 0});
    d.chr_banks(0, 2);
    d.palette_record(0, {0x0F, 0x01, 0x11, 0x21, 0x0F, 0x06, 0x16, 0x26, 0x0F, 0x09, 0x19, 0x29,
                         0x0F, 0x02, 0x12, 0x22, 0x80, 0x00, 0x00, 0x00});
    for (int i = 0; i < 8; ++i) d.checkpoint(i, 0, 0xFF, 0);
    d.checkpoint(0, 0, 0, 0);
    d.placement(0, 1, 0x40, 0x80, 0).placement(1, 2, 0x90, 0x60, 1);
    d.placement(2, 3, 0x30, 0xA0, 2).placement(3, 5, 0x80, 0x40, 3);
    for (int i = 4; i < 256; ++i) d.placement(i, 0xFF, 0xFF, 0, 0);
    // Metatiles: tiles from the default pattern, palettes 0-3 and solid ground (type $10)
    // for every metatile above $C0, so the screens show a floor where layouts use them.
    for (int m = 0xC0; m < 0x100; ++m) d.metatile_attr(m, static_cast<uint8_t>(0x10 | (m & 3)));
    return d;
}

CartridgeBuilder small_stage() {
    CartridgeBuilder cart;
    stage0_data().put(cart, 0);
    put_stage_bank_table(cart, {0});
    put_fixed_stage_tables(cart);
    // Player state table (fixed bank, low bytes at $CD9A, high at $CDB0): every state's
    // handler is the player update's own closing RTS at $CE35, a player that stands still.
    cart.put(30, 0xCD9A, std::vector<uint8_t>(22, 0x35)).put(30, 0xCDB0, std::vector<uint8_t>(22, 0xCE));

    // Enemy properties (8 KB bank 0 at $A000, by kind): sprite flags, type, hit attribute,
    // animation, hp, speed index; speeds at $A600/$A700.
    for (int k = 0; k < 4; ++k) {
        cart.put(0, static_cast<uint16_t>(0xA000 + k), {0x90});
        cart.put(0, static_cast<uint16_t>(0xA100 + k), {static_cast<uint8_t>(0x20 + k)});
        cart.put(0, static_cast<uint16_t>(0xA200 + k), {0x03});
        cart.put(0, static_cast<uint16_t>(0xA300 + k), {static_cast<uint8_t>(0x30 + k)});
        cart.put(0, static_cast<uint16_t>(0xA400 + k), {0x04});
        cart.put(0, static_cast<uint16_t>(0xA500 + k), {static_cast<uint8_t>(k)});
    }
    cart.put(0, 0xA600, {0x80, 0x40, 0x00, 0xC0}).put(0, 0xA700, {0x00, 0x01, 0x01, 0x00});

    // Palette cycle descriptor 0 in 8 KB bank 9 (run at $8000): offset 0 at $8600; at $860E:
    // last step 3, hold 7, palette index 1, colour sets 0-3; sets at $858E.
    cart.put(9, 0x8600, {0x00});
    cart.put(9, 0x860E, {0x03, 0x07, 0x01, 0x00, 0x01, 0x02, 0x03});
    cart.put(9, 0x858E, {0x01, 0x11, 0x21, 0x02, 0x12, 0x22, 0x03, 0x13, 0x23, 0x04, 0x14, 0x24});

    // Strip redraw tables in 8 KB bank 16 (at $8000), entry offsets 0, 6, 12, ...: the first
    // variant from $2310 upward, the second from $2012 downward; attribute indexes, quadrant
    // selectors, palette bits, keep masks.
    std::vector<uint8_t> first, first_attr, second, second_attr;
    for (int e = 0; e < 8; ++e) {
        const std::array<uint8_t, 6> a{0x23, static_cast<uint8_t>(0x10 + 2 * e), 0xC1, 0xC2, 0xC3, 0xC4};
        const std::array<uint8_t, 6> b{0x33, 0x02, 0x00, 0x04, 0x08, 0x0C};
        const std::array<uint8_t, 6> c{0x20, static_cast<uint8_t>(0x12 + 2 * e), 0xC5, 0xC6, 0xC7, 0xC8};
        const std::array<uint8_t, 6> f{0x04, 0x01, 0x10, 0x20, 0x40, 0x80};
        first.insert(first.end(), a.begin(), a.end());
        first_attr.insert(first_attr.end(), b.begin(), b.end());
        second.insert(second.end(), c.begin(), c.end());
        second_attr.insert(second_attr.end(), f.begin(), f.end());
    }
    cart.put(16, 0x80D3, first).put(16, 0x8163, first_attr);
    cart.put(16, 0x82B0, second).put(16, 0x8340, second_attr);
    cart.put(16, 0x83D0, {0xFC, 0xF3, 0xCF, 0x3F});

    // CHR: each byte a function of its offset, so every tile shows a pattern of its own.
    std::vector<uint8_t> chr(128 * 1024);
    for (size_t i = 0; i < chr.size(); ++i) {
        chr[i] = static_cast<uint8_t>((i >> 4) * 37 + (i & 7) * 11 + ((i >> 3) & 1) * 0x55);
    }
    cart.put_chr(0, chr);

    // The first menu's cursor sprite (8 KB bank 24, $9C69: y, tile, attributes, x) on item 0.
    cart.put(24, 0x9C69, {0x97, 0xED, 0x00, 0x40});
    player_tables::put_animations(cart);
    return cart;
}

}  // namespace stage_cartridge

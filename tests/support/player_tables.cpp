/*
 * Writes lookup tables and the records they lead to into the cartridge's PRG banks at the CPU
 * addresses where the player's code reads them. Pointers are split into a table of low bytes and
 * one of high bytes. The groups fill separate addresses, so they can be added in any order.
 */
#include "tests/support/player_tables.h"

#include <cstdint>
#include <vector>

namespace player_tables {
namespace {
constexpr int kFixedLow8k = 30;   // $C000-$DFFF
constexpr int kFixedHigh8k = 31;  // $E000-$FFFF

void put_sets(CartridgeBuilder& cart, uint16_t offsets, uint16_t records,
              const std::vector<std::vector<uint8_t>>& sets) {
    // Sets are packed end to end and found by a one-byte offset, so each must start below 256: row
    // sets of 4, 4, 4, 4, 3, 3 and 4 bytes start at 0, 4, 8, 12, 16, 19 and 22.
    std::vector<uint8_t> off, rec;
    for (const auto& s : sets) {
        off.push_back(static_cast<uint8_t>(rec.size()));
        rec.insert(rec.end(), s.begin(), s.end());
    }
    cart.put(kFixedHigh8k, offsets, off);
    cart.put(kFixedHigh8k, records, rec);
}
}  // namespace

void put_state_table(CartridgeBuilder& cart) {
    const uint16_t handlers[22] = {
        0xCE36, 0xCE36, 0xD3FD, 0xD4EB, 0xD5BA, 0xD613, 0xD6AB, 0xD831, 0xD858, 0xCDCC, 0xD991,
        0xD9BE, 0xD9D3, 0xCE35, 0xD779, 0xD929, 0xCE35, 0xCE35, 0xCE35, 0xCE35, 0xCE35, 0xCE35};
    // State 2's $D3FD puts $FD at $CD9C and $D3 at $CDB2; the 22 low bytes end right where the
    // high bytes begin.
    std::vector<uint8_t> lo, hi;
    for (uint16_t h : handlers) {
        lo.push_back(static_cast<uint8_t>(h));
        hi.push_back(static_cast<uint8_t>(h >> 8));
    }
    cart.put(kFixedLow8k, 0xCD9A, lo).put(kFixedLow8k, 0xCDB0, hi);
}

void put_probe_sets(CartridgeBuilder& cart) {
    // A row holds its probe count less one, the shared y offset, the first x offset, then steps:
    // 1, $10, $F8, 16 probes x-8 and x+8 at y+16.
    put_sets(cart, 0xEBE2, 0xEC10,
             {{1, 0x10, 0xF8, 16},
              {1, 0xF0, 0xF8, 16},
              {1, 0x0E, 0xF8, 16},
              {1, 0xF0, 0xF8, 16},
              {0, 0x08, 0x10},
              {0, 0x08, 0xF0},
              {1, 0x00, 0xF8, 16}});
    // Columns swap the axes: 2, $00, $E8, 16, 16 keeps x and probes y-24, y-8 and y+8.
    put_sets(cart, 0xECE1, 0xED07,
             {{1, 0x08, 0xF8, 16}, {1, 0xF8, 0xF8, 16}, {0, 0x0C, 0x08}, {0, 0xF4, 0x08}, {2, 0x00, 0xE8, 16, 16}});
}

void put_weapon0_tables(CartridgeBuilder& cart) {
    cart.put(kFixedLow8k, 0xD303, {0x03}).put(kFixedLow8k, 0xD30F, {0xD1});  // $D103
    // Signed 16-bit offsets, low byte first: $F0, $FF is $FFF0, or -16.
    cart.put(kFixedLow8k, 0xD31B, {0x10, 0x00, 0xF0, 0xFF});                  // shot +16 / -16
    cart.put(kFixedLow8k, 0xD31F, {0x20, 0x00, 0xE0, 0xFF});                  // support +32 / -32
    cart.put(kFixedLow8k, 0xD323, {0x40}).put(kFixedLow8k, 0xD32F, {0x60});   // animation, type
    cart.put(kFixedLow8k, 0xD33D, {0x03}).put(kFixedLow8k, 0xD349, {0x20});   // slots, sound
    cart.put(kFixedLow8k, 0xDF1B, {0x01}).put(kFixedLow8k, 0xDF27, {0x01});
}

void put_animations(CartridgeBuilder& cart) {
    for (int bank : {26, 27}) {
        cart.put(bank, 0x8000, std::vector<uint8_t>(0x80, 0x00)).put(bank, 0x8080, std::vector<uint8_t>(0x80, 0x84));
        cart.put(bank, 0x8400, {0x07, 0x03, 1, 1, 1, 1, 1, 1, 1, 1});
        cart.put(bank, 0x8101, {0x00}).put(bank, 0x8201, {0x85});
        cart.put(bank, 0x8500, {0x80, 0x04, 0x01, 0x00});
    }
    // Sets 4 and 5 are equal because an 8 px wide sprite at x-4 is its own mirror image.
    cart.put(20, 0xBE04, {0x00, 0x02}).put(20, 0xBF04, {0xA1, 0xA1});
    cart.put(20, 0xA100, {0xF8, 0xFC}).put(20, 0xA102, {0xF8, 0xFC});
}

void put_all(CartridgeBuilder& cart) {
    put_state_table(cart);
    put_animations(cart);
    put_probe_sets(cart);
    put_weapon0_tables(cart);
}

}  // namespace player_tables

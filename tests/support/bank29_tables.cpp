/*
 * Fills bank 29's lookup tables in a test cartridge: `put` gives all entrance variants the same
 * boss, and `put_entrance_boss` replaces single entries, so it must run after `put`, which would
 * overwrite them.
 */
#include "tests/support/bank29_tables.h"

namespace bank29_tables {

void put(CartridgeBuilder& cart, uint8_t entrance_boss, uint8_t drop_in_boss) {
    // Item effect handlers: low bytes at $BE4A, high bytes at $BE50.
    const uint16_t items[6] = {0xBE56, 0xBE9D, 0xBE5C, 0xBE62, 0xBE66, 0xBEAB};
    for (int k = 0; k < 6; ++k) {
        // Entry 0, $BE56, is split into $56 at $BE4A and $BE at $BE50.
        cart.put(29, static_cast<uint16_t>(0xBE4A + k), {static_cast<uint8_t>(items[k])});
        cart.put(29, static_cast<uint16_t>(0xBE50 + k), {static_cast<uint8_t>(items[k] >> 8)});
    }
    // Three parallel tables lie back to back, so a seventh entry here would spill into $BF45.
    cart.put(29, 0xBF3F, {0x00, 0x14, 0x28, 0x3C, 0x50, 0x64});
    cart.put(29, 0xBF45, {0x30, 0x30, 0x30, 0x30, 0x30, 0x30});
    cart.put(29, 0xBF4B, {0x66, 0x67, 0x68, 0x69, 0x66, 0x67});
    cart.put(29, 0xBF97, {0x19, 0x32, 0x4B, 0x64, 0x64});
    cart.put(29, 0xBF9C, {0x30, 0x30, 0x30, 0x30, 0x30});
    cart.put(29, 0xBFA1, {0x66, 0x67, 0x68, 0x69, 0x66});
    for (int v = 0; v < 8; ++v) {
        const auto at = [v](uint16_t base) { return static_cast<uint16_t>(base + v); };
        cart.put(29, at(0xB7F3), {0x30}).put(29, at(0xB7FB), {entrance_boss});
        cart.put(29, at(0xB8C7), {drop_in_boss}).put(29, at(0xB8DF), {0x30});
        cart.put(29, at(0xB843), {0x80}).put(29, at(0xB84B), {0x00});
        cart.put(29, at(0xB8CF), {0x80}).put(29, at(0xB8D7), {0x00});
    }
}

// `variant` is not checked: 3 writes $B7FE, but 8 would write $B803, past the eight entries.
void put_entrance_boss(CartridgeBuilder& cart, int variant, uint8_t boss) {
    cart.put(29, static_cast<uint16_t>(0xB7FB + variant), {boss});
}

}  // namespace bank29_tables

// Tables of the weapon sub-screen window in 8 KB PRG bank 2.
#include "tests/support/frontend_window_tables.h"

#include <cstdlib>

namespace frontend_window_tables {

// Builds the bank 2 window tables from the formulas in the header and writes each at its fixed
// address. The stored step lists are the shared source: step_list picks one for a step,
// expanded_step unpacks it into the bytes a test expects, and put_window_steps stores the same
// lists packed. The writers keep no state between calls, and their address ranges do not overlap,
// so they can run singly or in any order.
std::vector<uint8_t> border_list() { return {0x22, 0xC0, 0x1F, 0x9F, 0x26, 0xFF}; }
// The runs and single tiles must add up to the count byte $1F plus one: 1 + 4 + 2 + 7 + 2 + 2 + 7
// + 6 + 1 = 32.
std::vector<uint8_t> entry_row_list() {
    return {0x22, 0xE0, 0x1F, 0x27, 0x83, 0x25, 0x70, 0x71, 0x86, 0x72,
            0x81, 0x25, 0x73, 0x74, 0x86, 0x72, 0x85, 0x25, 0x27, 0xFF};
}
std::vector<uint8_t> lives_list() { return {0x23, 0x00, 0x1F, 0x27, 0x9A, 0x25, 0x7D, 0x7F, 0x7F, 0x27, 0xFF}; }
// The second record rewrites columns 16 and 17 of the row the first one has just filled.
std::vector<uint8_t> two_record_list() { return {0x23, 0x40, 0x1F, 0x9F, 0x26, 0x23, 0x50, 0x01, 0x28, 0x29, 0xFF}; }
std::vector<uint8_t> tanks_row_list() {
    return {0x23, 0x60, 0x1F, 0x27, 0x83, 0x25, 0x70, 0x71, 0x86, 0x72, 0x81, 0x25,
            0x73, 0x74, 0x86, 0x72, 0x82, 0x25, 0x7E, 0x7F, 0x7F, 0x27, 0xFF};
}

std::vector<uint8_t> step_list(int s) {
    switch (s) {
    case 1:
    case 3: return entry_row_list();
    case 2: return lives_list();
    case 4: return two_record_list();
    case 5: return tanks_row_list();
    default: return border_list();
    }
}

// The count byte is copied unchanged because it already counts unpacked tiles: $9F $26 under count
// $1F becomes 32 bytes of $26.
std::vector<uint8_t> expanded_step(int s, uint8_t nt_bits) {
    const std::vector<uint8_t> in = step_list(s);
    std::vector<uint8_t> out;
    size_t i = 0;
    for (;;) {
        uint8_t hi = static_cast<uint8_t>(in.at(i++) | nt_bits);
        out.push_back(hi);
        // The end mark $FF stays $FF after the OR, so it is stored before the return; nt_bits must
        // leave bit 7 clear or the first address would end the list.
        if (hi & 0x80) return out;
        out.push_back(in.at(i++));
        uint8_t count = in.at(i++);
        out.push_back(count);
        int left = count + 1;
        while (left > 0) {
            uint8_t b = in.at(i++);
            int n = 1;
            if (b & 0x80) {
                n = (b & 0x7F) + 1;
                b = in.at(i++);
            }
            for (int k = 0; k < n; ++k) out.push_back(b);
            left -= n;
        }
        if (left != 0) std::abort();  // a run past the record's end: a broken fixture
    }
}

void put_meter_row_addresses(CartridgeBuilder& cart) {
    std::vector<uint8_t> bytes;
    for (int c = 0; c < 6; ++c) {
        bytes.push_back(static_cast<uint8_t>(meter_row_address(c) >> 8));
        bytes.push_back(static_cast<uint8_t>(meter_row_address(c)));
    }
    cart.put(kBank, 0xA569, bytes);
}

void put_window_steps(CartridgeBuilder& cart) {
    // Lists stored once each; the offsets of shared lists repeat.
    const std::vector<uint8_t> lists[5] = {border_list(), entry_row_list(), lives_list(),
                                           two_record_list(), tanks_row_list()};
    // Must agree with the switch in step_list, or the stored lists and expanded_step would differ.
    // The list sizes 6, 20, 11, 11 and 23 give offsets 0, 6, 26, 37 and 48, so step 5 stores 48.
    const int step_to_list[8] = {0, 1, 2, 1, 3, 4, 0, 0};
    std::vector<uint8_t> records;
    uint8_t offset_of[5];
    for (int l = 0; l < 5; ++l) {
        offset_of[l] = static_cast<uint8_t>(records.size());
        records.insert(records.end(), lists[l].begin(), lists[l].end());
    }
    if (0xA57D + records.size() > 0xA5D8) std::abort();  // would run into the label tiles
    std::vector<uint8_t> offsets;
    for (int s = 0; s < 8; ++s) offsets.push_back(offset_of[step_to_list[s]]);
    cart.put(kBank, 0xA575, offsets).put(kBank, 0xA57D, records);
}

void put_weapon_label_tiles(CartridgeBuilder& cart) {
    std::vector<uint8_t> a, b;
    for (int w = 0; w < 12; ++w) {
        a.push_back(label_tile_a(w));
        b.push_back(label_tile_b(w));
    }
    cart.put(kBank, 0xA5D8, a).put(kBank, 0xA5E4, b);
}

void put_meter_segment_tiles(CartridgeBuilder& cart) {
    std::vector<uint8_t> t;
    for (int u = 0; u <= 4; ++u) t.push_back(segment_tile(u));
    cart.put(kBank, 0xA5F0, t);
}

void put_window_sprite_palette(CartridgeBuilder& cart) {
    std::vector<uint8_t> c;
    for (int i = 0; i < 16; ++i) c.push_back(window_colour(i));
    cart.put(kBank, 0xA624, c);
}

void put_weapon_chr_table(CartridgeBuilder& cart) {
    std::vector<uint8_t> c;
    for (int w = 0; w < 12; ++w) c.push_back(weapon_chr(w));
    cart.put(kBank, 0xA634, c);
}

void put_weapon_palette_table(CartridgeBuilder& cart) {
    // Entries are four bytes apart but only three are written. A fourth byte for weapon 11 would
    // land on $A670, the first byte of the refill icon sprites.
    for (int w = 0; w < 12; ++w)
        cart.put(kBank, static_cast<uint16_t>(0xA641 + 4 * w),
                 {weapon_colour(w, 0), weapon_colour(w, 1), weapon_colour(w, 2)});
}

void put_refill_icon_sprites(CartridgeBuilder& cart) {
    std::vector<uint8_t> s;
    for (int i = 0; i < 8; ++i) {
        WindowSprite w = refill_sprite(i);
        s.insert(s.end(), {w.y, w.tile, w.attr, w.x});
    }
    cart.put(kBank, 0xA670, s);
}

// List j = 2w + p takes 13 bytes (three sprites of four and the end mark), so it fits its 16-byte
// slot; weapon 3 in phase 1 is j = 7, at lists + $70.
void put_entry_pictures(CartridgeBuilder& cart, uint16_t lists) {
    std::vector<uint8_t> lo, hi;
    for (int j = 0; j < 30; ++j) {
        uint16_t at = static_cast<uint16_t>(lists + 16 * j);
        lo.push_back(static_cast<uint8_t>(at));
        hi.push_back(static_cast<uint8_t>(at >> 8));
        std::vector<uint8_t> list;
        for (const WindowSprite& w : picture(j / 2, j % 2)) list.insert(list.end(), {w.y, w.tile, w.attr, w.x});
        list.push_back(0xFF);
        cart.put(kBank, at, list);
    }
    cart.put(kBank, 0xA690, lo).put(kBank, 0xA6AE, hi);
}

void put_window_tables(CartridgeBuilder& cart) {
    put_meter_row_addresses(cart);
    put_window_steps(cart);
    put_weapon_label_tiles(cart);
    put_meter_segment_tiles(cart);
    put_window_sprite_palette(cart);
    put_weapon_chr_table(cart);
    put_weapon_palette_table(cart);
    put_refill_icon_sprites(cart);
    put_entry_pictures(cart);
}

}  // namespace frontend_window_tables

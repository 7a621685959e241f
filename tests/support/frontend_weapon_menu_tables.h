// ROM tables the weapon menu reads from 8 KB bank 2 (run at $A000): the label record list,
// the label offsets of the six entries and the weapons' two label tiles, with the values
// the tests expect from them.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/cartridge.h"

namespace frontend_weapon_menu {

constexpr int kMenuBank = 2;
constexpr uint16_t kLabelRecordList = 0xA5F5;
constexpr uint16_t kLabelDataOffsets = 0xA61E;
constexpr uint16_t kLabelTilesFirst = 0xA5D8;
constexpr uint16_t kLabelTilesSecond = 0xA5E4;

// Record r of the label list (r = 0-5: entry r as an unowned entry looks; 6, 7: the two
// rows of the page-switch icon): address high $01 (the menu ORs in the name-table bits),
// low $40 + 8r, one data pair of tiles $50 + 2r, $51 + 2r.
constexpr uint8_t label_record_high(int) { return 0x01; }
constexpr uint8_t label_record_low(int r) { return static_cast<uint8_t>(0x40 + 8 * r); }
constexpr uint8_t unowned_tile(int r, int k) { return static_cast<uint8_t>(0x50 + 2 * r + k); }
// Weapon w's label tiles: $80 + 2w and $81 + 2w.
constexpr uint8_t weapon_tile(int w, int k) { return static_cast<uint8_t>(0x80 + 2 * w + k); }

inline void put_label_record_list(CartridgeBuilder& c) {
    std::vector<uint8_t> list;
    for (int r = 0; r < 8; ++r) {
        list.insert(list.end(), {label_record_high(r), label_record_low(r), 0x01,
                                 unowned_tile(r, 0), unowned_tile(r, 1)});
    }
    list.push_back(0xFF);
    c.put(kMenuBank, kLabelRecordList, list);
}

// Cursor c's two label tiles lie at buffer offset 3 + 5c (the data pair of record c).
inline void put_label_data_offsets(CartridgeBuilder& c) {
    c.put(kMenuBank, kLabelDataOffsets, {3, 8, 13, 18, 23, 28});
}

inline void put_weapon_label_tiles(CartridgeBuilder& c) {
    std::vector<uint8_t> first, second;
    for (int w = 0; w < 12; ++w) {
        first.push_back(weapon_tile(w, 0));
        second.push_back(weapon_tile(w, 1));
    }
    c.put(kMenuBank, kLabelTilesFirst, first);
    c.put(kMenuBank, kLabelTilesSecond, second);
}

inline void put_weapon_menu_tables(CartridgeBuilder& c) {
    put_label_record_list(c);
    put_label_data_offsets(c);
    put_weapon_label_tiles(c);
}

}  // namespace frontend_weapon_menu

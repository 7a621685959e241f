// ROM tables of the password check and display (8 KB bank 3 at $A000) for synthetic
// cartridges: the cell tables at $A9B1-$A9F5 and the grid position tables at $A717/$A73E.
// The cell layout below is a complete one: every one of the 36 cells belongs to exactly one
// group, with pairs 4 and 5 on cells 0, 3, 7 and 11 and the final-phase cell on 24.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tests/support/cartridge.h"

namespace frontend_password_check_tables {

constexpr int kBank3 = 3;

// Cells of pairs 0-5: first and second cell.
constexpr std::array<uint8_t, 6> kFirstCell = {2, 9, 15, 23, 0, 7};
constexpr std::array<uint8_t, 6> kSecondCell = {4, 13, 20, 33, 3, 11};
constexpr uint8_t kFinalPhaseCell = 24;
// Energy-tank cells 0-9 and the energy_tanks value each stands for.
constexpr std::array<uint8_t, 10> kTankCell = {6, 10, 12, 17, 19, 22, 26, 28, 30, 35};
constexpr std::array<uint8_t, 10> kTankValue = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
// Cells no password marks.
constexpr std::array<uint8_t, 13> kEmptyCell = {1, 5, 8, 14, 16, 18, 21, 25, 27, 29, 31, 32, 34};
// progress_count bits of the low and high bit of each pair: pairs 0-3 cover the byte, pairs
// 4 and 5 the bits phase 9's start value $3A leaves open (masks 5 and $C0 of the display).
constexpr std::array<uint8_t, 6> kLowBits = {0x01, 0x04, 0x10, 0x40, 0x01, 0x40};
constexpr std::array<uint8_t, 6> kHighBits = {0x02, 0x08, 0x20, 0x80, 0x04, 0x80};
// Weapons owned with the first cell (low) and with the high bit of pairs 0-3.
constexpr std::array<uint8_t, 4> kLowWeapon = {1, 3, 5, 8};
constexpr std::array<uint8_t, 4> kHighWeapon = {2, 4, 6, 10};

// Sprite position of grid cell c (39 positions in the ROM; the cells are 0-35).
constexpr uint8_t position_x(int c) { return static_cast<uint8_t>(0x30 + 4 * c); }
constexpr uint8_t position_y(int c) { return static_cast<uint8_t>(0x50 + c); }

// $A9B1: first cells, second cells, final-phase cell, tank cells (23 bytes).
inline void put_cell_numbers(CartridgeBuilder& cart) {
    std::vector<uint8_t> b(kFirstCell.begin(), kFirstCell.end());
    b.insert(b.end(), kSecondCell.begin(), kSecondCell.end());
    b.push_back(kFinalPhaseCell);
    b.insert(b.end(), kTankCell.begin(), kTankCell.end());
    cart.put(kBank3, 0xA9B1, b);
}
// $A9C8 / $A9CE: bits of the pairs.
inline void put_pair_bits(CartridgeBuilder& cart) {
    cart.put(kBank3, 0xA9C8, std::vector<uint8_t>(kLowBits.begin(), kLowBits.end()));
    cart.put(kBank3, 0xA9CE, std::vector<uint8_t>(kHighBits.begin(), kHighBits.end()));
}
// $A9D5: energy_tanks of each tank cell.
inline void put_tank_values(CartridgeBuilder& cart) {
    cart.put(kBank3, 0xA9D5, std::vector<uint8_t>(kTankValue.begin(), kTankValue.end()));
}
// $A9DF: the 13 cells that must stay empty.
inline void put_empty_cells(CartridgeBuilder& cart) {
    cart.put(kBank3, 0xA9DF, std::vector<uint8_t>(kEmptyCell.begin(), kEmptyCell.end()));
}
// $A9EC / $A9F2: weapons of pairs 0-3.
inline void put_pair_weapons(CartridgeBuilder& cart) {
    cart.put(kBank3, 0xA9EC, std::vector<uint8_t>(kLowWeapon.begin(), kLowWeapon.end()));
    cart.put(kBank3, 0xA9F2, std::vector<uint8_t>(kHighWeapon.begin(), kHighWeapon.end()));
}
// $A717 / $A73E: X and Y of the 36 grid cells.
inline void put_cell_positions(CartridgeBuilder& cart) {
    std::vector<uint8_t> x, y;
    for (int c = 0; c < 36; ++c) {
        x.push_back(position_x(c));
        y.push_back(position_y(c));
    }
    cart.put(kBank3, 0xA717, x);
    cart.put(kBank3, 0xA73E, y);
}

inline void put_password_check_tables(CartridgeBuilder& cart) {
    put_cell_numbers(cart);
    put_pair_bits(cart);
    put_tank_values(cart);
    put_empty_cells(cart);
    put_pair_weapons(cart);
    put_cell_positions(cart);
}

}  // namespace frontend_password_check_tables

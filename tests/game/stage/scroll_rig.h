// Shared set-up of the camera and column-streaming tests: a synthetic cartridge with one
// stage's level data and the fixed-bank tables behind the column code, the machine around
// it, and the expected record list of one streamed column computed from the stage data.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "game/kernel/kernel.h"
#include "game/ram.h"
#include "runtime/cpu.h"
#include "tests/support/cartridge.h"
#include "tests/support/harness.h"
#include "tests/support/stage_data.h"
#include "tests/support/stage_tables.h"

namespace scroll_rig {

constexpr int kStage = 3;  // the stage number is its level-data bank (the table's default)
// The fixed-bank tables the column code reads ($E5C3-$E5D0), with values of this test's own.
constexpr std::array<uint8_t, 2> kColumnStep = {0xFF, 0x01};
constexpr std::array<uint8_t, 4> kNewMask = {0x03, 0x33, 0x0C, 0xCC};  // $E5C5
constexpr std::array<uint8_t, 4> kOldMask = {0xFC, 0xCC, 0xF3, 0x33};  // $E5C9
constexpr std::array<uint8_t, 2> kResumeScroll = {0x00, 0x05};        // $E5CD
constexpr std::array<uint8_t, 2> kResumeColumn = {0x01, 0x1F};        // $E5CF

// The default stage data with palettes that differ between blocks (so that the attribute
// merge shows which half comes from where) and tiles that differ per metatile quarter.
inline StageDataBuilder stage_data() {
    StageDataBuilder d;
    for (int m = 0; m < 256; ++m) d.metatile_attr(m, static_cast<uint8_t>((m * 7 + m / 5) & 3));
    return d;
}

inline CartridgeBuilder cart(const StageDataBuilder& d) {
    CartridgeBuilder c;
    d.put(c, kStage);
    put_stage_bank_table(c, {});
    std::vector<uint8_t> tables;
    for (uint8_t b : kColumnStep) tables.push_back(b);
    for (uint8_t b : kNewMask) tables.push_back(b);
    for (uint8_t b : kOldMask) tables.push_back(b);
    for (uint8_t b : kResumeScroll) tables.push_back(b);
    for (uint8_t b : kResumeColumn) tables.push_back(b);
    c.put(31, 0xE5C3, tables);
    put_drawing_tables(c);
    return c;
}

// The machine with the stage selected and another bank at $A000 (the code maps its own).
struct Rig {
    explicit Rig(const StageDataBuilder& d = stage_data()) : data(d), m(cart(d)) {
        m.map_prg(0, 0);
        g_ram[stage] = kStage;
        g_ram[prg_r7] = 0;
        for (int i = 0; i < 64; ++i) g_ram[attribute_shadow + i] = static_cast<uint8_t>(0x5A ^ (i * 37));
        for (int i = 0; i < 0x80; ++i) g_ram[ppu_update_buffer + i] = 0xEE;
    }
    std::vector<uint8_t> buffer(int n) const {
        return std::vector<uint8_t>(g_ram + ppu_update_buffer, g_ram + ppu_update_buffer + n);
    }
    std::vector<uint8_t> shadow() const {
        return std::vector<uint8_t>(g_ram + attribute_shadow, g_ram + attribute_shadow + 64);
    }
    // The NMI's flush of a column list: PPUCTRL increment 32, the list from offset 0.
    void flush_column_list() {
        if (g_ram[ppu_column_flag] == 0) return;
        g_ram[ppu_column_flag] = 0;
        nes_write(0x2000, 0x04);
        g_cpu.X = 0;
        m.call_addr(0xC4FC);  // the NMI's list flush
    }

    StageDataBuilder data;
    Machine m;
};

// The 30 tiles of name-table column `col` of stage screen `screen`, tile row 0 down.
inline std::vector<uint8_t> column_tiles(const StageDataBuilder& d, int screen, int col) {
    std::vector<uint8_t> tiles;
    int layout = d.layout_of_screen(screen);
    for (int row = 0; row < 30; ++row) {
        int blk = d.block_at(layout, 8 * (row / 4) + col / 4);
        tiles.push_back(d.block_tile(blk, row % 4, col % 4));
    }
    return tiles;
}

// The merged attribute byte of block row r that column `col` of `screen` leaves in the shadow.
inline uint8_t merged_attribute(const StageDataBuilder& d, int screen, int col, int r, uint8_t old) {
    int blk = d.block_at(d.layout_of_screen(screen), 8 * r + col / 4);
    int q = col & 3;
    return static_cast<uint8_t>((old & kOldMask[q]) | (d.block_attribute(blk) & kNewMask[q]));
}

// The whole list that streaming column `col` of `screen` queues, given the shadow before.
inline std::vector<uint8_t> column_list(const StageDataBuilder& d, int screen, int col,
                                        const std::vector<uint8_t>& shadow) {
    std::vector<uint8_t> list = {0x20, static_cast<uint8_t>(col), 0x1D};
    for (uint8_t t : column_tiles(d, screen, col)) list.push_back(t);
    if (col & 1) {
        for (int r = 0; r < 8; ++r) {
            int bi = 8 * r + col / 4;
            list.insert(list.end(), {0x23, static_cast<uint8_t>(0xC0 | bi), 0x00,
                                     merged_attribute(d, screen, col, r, shadow[static_cast<size_t>(bi)])});
        }
    }
    list.push_back(0xFF);
    return list;
}

}  // namespace scroll_rig

// Terrain with chosen probe sets for behaviour tests: a level in stage bank 3; every row set
// probes x-8 and x+8 at y+16 (a floor) unless it is named a ceiling (y-16) or given points of
// its own; every column set probes y-8 and y+8 at x+8 (a right wall) unless it is named a
// left wall (x-8).
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "game/ram.h"
#include "tests/game/objects/probe_level.h"
#include "tests/support/behaviour_rig.h"
#include "tests/support/stage_data.h"

namespace probe_set_terrain {

constexpr int kStageBank = 3;
constexpr int kRowSets = 0x2B;     // room for sets up to $2A before the row records
constexpr int kColumnSets = 0x22;  // the column offsets end where the column records start

struct Sets {
    std::set<int> ceilings;
    std::set<int> left_walls;
    std::map<int, std::vector<uint8_t>> rows;  // records of their own: {n-1, dy, dx, steps...}
};

inline CartridgeBuilder cart(const probe_level::Level& level, const Sets& s,
                             std::initializer_list<std::pair<uint8_t, uint16_t>> pointers) {
    CartridgeBuilder c = behaviour_rig::cart(pointers);
    probe_level::Sets sets;
    for (int i = 0; i < kRowSets; ++i) {
        auto own = s.rows.find(i);
        if (own != s.rows.end()) {
            sets.rows.push_back(own->second);
            continue;
        }
        sets.rows.push_back({1, static_cast<uint8_t>(s.ceilings.count(i) ? 0xF0 : 0x10), 0xF8, 16});
    }
    for (int i = 0; i < kColumnSets; ++i)
        sets.columns.push_back({1, static_cast<uint8_t>(s.left_walls.count(i) ? 0xF8 : 0x08), 0xF8, 16});
    level.put(c, kStageBank);
    sets.put(c);
    put_stage_bank_table(c, {});
    return c;
}

// The stage whose level the probes read; call after the rig is made.
inline void select() {
    g_ram[stage] = kStageBank;
    g_ram[removed_block_bits] = 0;
}

}  // namespace probe_set_terrain

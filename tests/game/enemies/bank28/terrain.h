// Terrain for the bank-28 behaviour tests: a level in stage bank 3 and probe sets for the
// set numbers these behaviours use. Every row set probes x-8 and then x+8, which the row
// probe stores last point first: probe_types[0] is the type at x+8, probe_types[1] the one
// at x-8. The ceiling sets (1, 9, $1F) probe at y-16, all others at y+16 (floors). Column
// sets probe y-8 and y+8: the left-wall sets (7, 9, $21) at x-8, all others at x+8.
#pragma once
#include <cstdint>

#include "tests/game/enemies/probe_set_terrain.h"

namespace bank28_terrain {

constexpr int kStageBank = probe_set_terrain::kStageBank;

// The cartridge of behaviour_rig::cart() with this level and the probe sets in it.
inline CartridgeBuilder cart(const probe_level::Level& level,
                             std::initializer_list<std::pair<uint8_t, uint16_t>> pointers = {}) {
    return probe_set_terrain::cart(level, {{1, 9, 0x1F}, {7, 9, 0x21}, {}}, pointers);
}

// The stage whose level the probes read; call after the rig is made.
inline void select() { probe_set_terrain::select(); }

}  // namespace bank28_terrain

// Terrain for the two crawlers (bank 28's surface crawler and bank 5's wall crawler), which
// feel the background through the same probe sets: floor row set $12 (two points 8 px below,
// at x - 8 and x + 8), ceiling row set $13 (one point 8 px above), walls column sets $1E /
// $1F (one point 8 px right / left and 6 below).
#pragma once
#include <cstdint>

#include "tests/game/objects/probe_level.h"
#include "tests/support/behaviour_rig.h"
#include "tests/support/stage_data.h"

namespace crawler_terrain {

// The level in stage bank `stage_bank`, the probe sets and type -> routine.
inline CartridgeBuilder cart(const probe_level::Level& level, int stage_bank, uint8_t type, uint16_t routine) {
    CartridgeBuilder cart = behaviour_rig::cart({{type, routine}});
    probe_level::Sets sets;
    sets.rows.assign(0x14, {0, 0x00, 0x00});
    sets.rows[0x12] = {1, 0x08, 0xF8, 0x10};
    sets.rows[0x13] = {0, 0xF8, 0x00};
    sets.columns.assign(0x20, {0, 0x00, 0x00});
    sets.columns[0x1E] = {0, 0x08, 0x06};
    sets.columns[0x1F] = {0, 0xF8, 0x06};
    level.put(cart, stage_bank);
    sets.put(cart);
    put_stage_bank_table(cart, {});
    return cart;
}

}  // namespace crawler_terrain

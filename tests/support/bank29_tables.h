// The ROM tables of 8 KB bank 29 that its item, container and boss-entrance behaviours read,
// shared by the cartridges that run those behaviours in a stage.
#pragma once

#include <cstdint>

#include "tests/support/cartridge.h"

namespace bank29_tables {

// Item effects by type $64-$69 (life +10, energy tank, life +2, weapon +10, weapon +2,
// extra life); container and drop thresholds, animations and item types $66-$69; every
// boss-entrance variant with marker animation $30 and boss type `entrance_boss`, and the
// drop-in boss `drop_in_boss` with animation $30 waiting at landing frame 0 on floor probe
// set 0.
void put(CartridgeBuilder& cart, uint8_t entrance_boss, uint8_t drop_in_boss);

}  // namespace bank29_tables

// The player's fixed-bank tables for cartridges that run the real player: the state table
// with the real handlers, probe sets for standing, walls, the slide, ladders and water, and
// the fire tables of weapon 0.
#pragma once

#include "tests/support/cartridge.h"

namespace player_tables {

// Player state table ($CD9A low / $CDB0 high bytes): states 0-$0F run their handlers; the
// teleport-out ($0D) and the states from $10 on, whose handlers lie outside the player,
// point at the update's closing RTS ($CE35).
void put_state_table(CartridgeBuilder& cart);
// Probe sets ($EBE2/$EC10 rows, $ECE1/$ED07 columns). Rows: 0 floor (x-8, x+8 at y+16),
// 1 head room (y-16), 2 / 3 the slide's floor and ceiling, 4 / 5 ahead of a slide (x+16 /
// x-16 at y+8), 6 water (x-8, x+8 at y). Columns: 0 / 1 walls (x+8 / x-8 at y-8, y+8),
// 2 / 3 the slide's walls (x+12 / x-12 at y+8), 4 the ladder column at x (y-24, y-8, y+8).
void put_probe_sets(CartridgeBuilder& cart);
// Weapon 0: fire routine $D103, shot 16 px ahead, animation $40, type $60, slots 1-3,
// sound $20; weapon uses drain one unit each.
void put_weapon0_tables(CartridgeBuilder& cart);
// Animations for every object: in animation banks 26 and 27 each animation a ($8000/$8080)
// is one record of eight frames held 4 frames each, all showing metasprite 1, one sprite
// (tile 1) at offset set 4 of bank 20 (set 5 when mirrored).
void put_animations(CartridgeBuilder& cart);
// All of the above.
void put_all(CartridgeBuilder& cart);

}  // namespace player_tables

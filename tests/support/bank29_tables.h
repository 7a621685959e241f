// The ROM tables of 8 KB bank 29 that its item, container and boss-entrance behaviours read,
// shared by the cartridges that run those behaviours in a stage.
#pragma once

#include <cstdint>

#include "tests/support/cartridge.h"

namespace bank29_tables {

// The routines of bank 29 the object engine enters, one type each, all below $A0. Types are
// fixed where the behaviour reads its own: the dropper of type $28 makes type-$29 children,
// the debris burst tests for $48, the spawn gate counts type-$30 objects, the boss pair's
// variant is its type - $52, the items are $64-$69. The last four ($99, $9A, $52, $9B) are
// the encounter's end: two boss entrances, the boss pair, the departing object.
struct Head {
    uint8_t type;
    uint16_t routine;
};
inline constexpr Head kHeads[] = {
    {0x70, 0xA2EC}, {0x71, 0xA498}, {0x72, 0xA5FE}, {0x73, 0xA63A}, {0x74, 0xA93F},
    {0x28, 0xA66B}, {0x75, 0xA735}, {0x76, 0xA7CB}, {0x48, 0xA960}, {0x77, 0xAA0A},
    {0x78, 0xAAE0}, {0x30, 0xAB5B}, {0x79, 0xAD09}, {0x7A, 0xAE28}, {0x7B, 0xAEC3},
    {0x7C, 0xAEEF}, {0x7D, 0xAFD7}, {0x7E, 0xB07F}, {0x7F, 0xB156}, {0x80, 0xB1BD},
    {0x82, 0xB23E}, {0x83, 0xB2FE}, {0x84, 0xB352}, {0x85, 0xB47C}, {0x86, 0xB4C4},
    {0x87, 0xB540}, {0x88, 0xB5CC}, {0x89, 0xB9E5}, {0x8A, 0xA83F}, {0x8B, 0xB8F8},
    {0x8C, 0xB931}, {0x64, 0xBDF9}, {0x65, 0xBDFD}, {0x90, 0xB9AC}, {0x91, 0xBED2},
    {0x92, 0xBF51}, {0x93, 0xBA6C}, {0x94, 0xBB55}, {0x95, 0xBBBE}, {0x96, 0xBCA8},
    {0x97, 0xBD65}, {0x98, 0xBD95},
    {0x99, 0xB6E8}, {0x9A, 0xB853}, {0x52, 0x9FF7}, {0x9B, 0xA1E2},
};

// Item effects by type $64-$69 (life +10, energy tank, life +2, weapon +10, weapon +2,
// extra life); container and drop thresholds, animations and item types $66-$69; every
// boss-entrance variant with marker animation $30 and boss type `entrance_boss`, and the
// drop-in boss `drop_in_boss` with animation $30 waiting at landing frame 0 on floor probe
// set 0.
void put(CartridgeBuilder& cart, uint8_t entrance_boss, uint8_t drop_in_boss);
// Boss-entrance variant `variant` (an entrance's type AND 7) turns into boss type `boss`.
void put_entrance_boss(CartridgeBuilder& cart, int variant, uint8_t boss);

}  // namespace bank29_tables

// Probe sets for the flight, carrier and held states: the player's floor, ceiling and wall
// sets of state_rig.h, a one-point row set 6 at the player's own position (the water test)
// and row set 7 as a second floor set (the flight's downward move).
#pragma once
#include <cstdint>

#include "tests/game/player/state_rig.h"
#include "tests/support/harness.h"

namespace carrier_rig {

using namespace state_rig;

// Built on each use: a namespace-scope copy of kPlayerSets.columns could be initialised
// before kPlayerSets itself (the order across translation units is not fixed), and the
// copy would then be empty.
inline Sets carrier_sets() {
    return Sets{{{1, 0x10, 0xF8, 16},
                 {1, 0xF0, 0xF8, 16},
                 {1, 0x10, 0xF8, 16},
                 {1, 0x10, 0xF8, 16},
                 {1, 0x10, 0xF8, 16},
                 {1, 0x10, 0xF8, 16},
                 {0, 0x00, 0x00, 16},
                 {1, 0x10, 0xF8, 16}},
                kPlayerSets.columns};
}

inline CartridgeBuilder carrier_cart(const Level& level = floor_level()) {
    return cart_with(level, carrier_sets(), 3);
}

// Pads of one frame: held and newly pressed buttons.
inline void pad(uint8_t held, uint8_t pressed = 0) {
    g_ram[joy1_held] = held;
    g_ram[joy1_pressed] = pressed;
}

constexpr uint8_t kA = 0x80, kB = 0x40, kUp = 0x08, kDown = 0x04, kLeft = 0x02, kRight = 0x01;

}  // namespace carrier_rig

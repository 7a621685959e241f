// Probe sets for the slide, ladder and landing tests, on top of the state-handler rig: the
// floor and head room rows, the rows ahead of a slide, the slide's wall columns and the
// three-point ladder column.
#pragma once
#include "tests/game/player/state_rig.h"

namespace move_sets {

using namespace state_rig;

// Rows: 0 floor (x-8, x+8 at y+16), 1 head room (y-16), 2 the slide's floor (y+14, for the
// pose 2 px lower), 3 the slide's ceiling, 4 / 5 ahead of a slide (x+16 / x-16 at y+8).
// Columns: 0 / 1 walls (x+8 / x-8 at y-8, y+8), 2 / 3 the slide's walls (x+12 / x-12 at
// y+8), 4 the ladder column at x: y-24 (probe_types+2), y-8 (+1), y+8 (+0).
const Sets kMoveSets{{{1, 0x10, 0xF8, 16},
                      {1, 0xF0, 0xF8, 16},
                      {1, 0x0E, 0xF8, 16},
                      {1, 0xF0, 0xF8, 16},
                      {0, 0x08, 0x10},
                      {0, 0x08, 0xF0}},
                     {{1, 0x08, 0xF8, 16},
                      {1, 0xF8, 0xF8, 16},
                      {0, 0x0C, 0x08},
                      {0, 0xF4, 0x08},
                      {2, 0x00, 0xE8, 16, 16}}};

inline CartridgeBuilder move_cart(const Level& level) { return cart_with(level, kMoveSets, 3); }

// A floor of type $10 on line $70 from x0 up to (not including) x1.
inline Level& floor_from(Level& l, int x0, int x1) {
    for (int x = x0; x < x1; x += 0x10) l.at(0, x, 0x70, 0x10);
    return l;
}

constexpr uint8_t kA = 0x80, kB = 0x40, kUp = 0x08, kDown = 0x04, kLeft = 0x02, kRight = 0x01;

inline void pad(uint8_t held, uint8_t pressed = 0) {
    g_ram[joy1_held] = held;
    g_ram[joy1_pressed] = pressed;
}

}  // namespace move_sets

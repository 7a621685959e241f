// A whole cartridge with one small playable stage, for end-to-end runs of the real program
// and for tests that run the stage engine across frames. Later fixtures extend it.
//
// Stage 0 (its level data in 8 KB bank 0, named by the fixed-bank stage_bank_table):
// - six screens, each its own layout (screen n shows layout n);
// - room 0: screens 0-2, scrolls horizontally; room 1: screens 3-4, scrolls horizontally
//   (a horizontal link from room 0); room 2: screen 5, linked downwards from room 1;
// - transition_screens_a starts at screen 2, so the passage from room 0 to room 1 runs both
//   strip redraws (tables in 8 KB bank 16);
// - placements on screens 1, 2, 3 and 5 (kinds 0-3, property tables in 8 KB bank 0), then
//   an end entry on screen $FF;
// - palette record 0 with cycle entry 0 active (descriptor 0 in 8 KB bank 9: 4 steps held 8
//   frames each, colours 1-3 of background palette 0).
// - CHR: every tile a pattern computed from its address.
#pragma once

#include "tests/support/cartridge.h"
#include "tests/support/stage_data.h"

namespace stage_cartridge {

// The level data of stage 0 as the cartridge holds it.
StageDataBuilder stage0_data();
// The cartridge: stage 0's data, the enemy properties, the bank-9 palette descriptors, the
// bank-16 strip tables and the CHR patterns.
CartridgeBuilder small_stage();

// Where things are, for the tests that drive the stage.
constexpr int kRoom0LastScreen = 2;
constexpr int kRoom1FirstScreen = 3;
constexpr int kRoom1LastScreen = 4;
constexpr int kRoom2Screen = 5;

}  // namespace stage_cartridge

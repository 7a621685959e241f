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
// - the front end's way from power-on into stage 0: the first menu's cursor on item 0 (y $97,
//   its slide instant, straight on to the grid), the grid's centre blank (stage 0 in phase
//   0) and one animation for every object, so the entrance's actor strikes its pose;
//   `kScriptToStage` drives it.
#pragma once

#include "tests/support/cartridge.h"
#include "tests/support/stage_data.h"

namespace stage_cartridge {

// The level data of stage 0 as the cartridge holds it.
StageDataBuilder stage0_data();
// The cartridge: stage 0's data, the enemy properties, the bank-9 palette descriptors, the
// bank-16 strip tables and the CHR patterns.
CartridgeBuilder small_stage();

// Script lines from power-on to the start of stage 0's first life: Start on the first menu
// once its cursor shows, Start on the grid once it runs, then the boss entrance plays.
inline constexpr const char* kScriptToStage =
    "WAIT_RAM8 200 97\n"  // the first menu's cursor is up
    "WAIT 20\n"           // its 16-frame fade-in: Start counts once the menu loop reads it
    "HOLD START\nWAIT 3\nRELEASE START\n"
    "WAIT_RAM8 0F8 07\n"  // the slide to the grid has begun
    "WAIT 40\n"           // the grid is drawn and its loop runs
    "HOLD START\nWAIT 3\nRELEASE START\n";

// Where things are, for the tests that drive the stage.
constexpr int kRoom0LastScreen = 2;
constexpr int kRoom1FirstScreen = 3;
constexpr int kRoom1LastScreen = 4;
constexpr int kRoom2Screen = 5;

}  // namespace stage_cartridge

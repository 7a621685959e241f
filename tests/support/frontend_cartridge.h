// One synthetic cartridge carrying every front-end table on top of the small stage cartridge,
// for runs of the whole program from power-on and for in-process loops through the front end.
//
// What it holds beyond stage_cartridge::small_stage():
// - the real player (player_tables::put_all);
// - every stage 0-15 plays stage 0's level data (the stage bank table names bank 0 for all);
// - the front end's screens (bank 19) in the level-data format with the default pattern;
// - opening: CHR banks, palettes, cursor on item 0 (y $97); Up puts it on $97 (index 1), Down
//   on $A7 (index 0); item 0 slides instantly straight on to the grid (as on the small stage,
//   so stage_cartridge::kScriptToStage still reaches stage 0), item 1 slides left at 4 pixels
//   a frame to the second menu;
// - the grid: the sample decoration tables (grid_tables::Sample), cursor steps of +-1 column
//   and +-3 (one row) with the both-keys steps 0, a portrait and a frame place per position,
//   and the stage of each position (kGridStage: bit 7 = refused);
// - the entrance: 18 script columns (actor falling from y $30 to its landing line, 1.5 pixels
//   a frame sideways, animation kEntranceAnim of bank 21 with kPoseFrame as the pose), text
//   rows of stages 0-7 (tile text_tile(stage, i));
// - the password entry, check and display tables (entry positions shared by the display);
// - the after-stage, phase, game-over and stage-clear palettes, CHR and flash colours, a
//   one-record list for every PPU record list of bank 3, the final stage's palettes;
// - the weapon window and weapon menu tables of bank 2 (the label tiles are the window's);
// - sprite sets in bank 1 (distinct colours and CHR pairs).
#pragma once

#include <array>
#include <cstdint>

#include "tests/support/cartridge.h"

namespace frontend_cartridge {

// First menu cursor y per item, and its table entries ($9BFF: [0] Down, [1] Up).
constexpr uint8_t kItem0Y = 0x97;
constexpr uint8_t kItem1Y = 0xA7;
constexpr uint8_t kCursorYDown = kItem1Y;
constexpr uint8_t kCursorYUp = kItem0Y;
// Slide of item 1: speed and direction.
constexpr uint8_t kItem1SlideSpeed = 0xFC;
constexpr uint8_t kItem1SlideDir = 0xFF;

// Stage of grid position p in phase 0 (index p) and in phase 9 (index 9 + p); bit 7: the
// position cannot be chosen.
constexpr std::array<uint8_t, 18> kGridStage = {0x01, 0x02, 0x83, 0x04, 0x00, 0x05, 0x06, 0x07, 0x08,
                                                0x09, 0x0A, 0x0B, 0x0C, 0x8D, 0x0D, 0x0E, 0x0F, 0x00};
// Frame y/x of grid position p, and the corner offsets.
constexpr uint8_t grid_frame_y(int p) { return static_cast<uint8_t>(0x28 + 0x40 * (p / 3)); }
constexpr uint8_t grid_frame_x(int p) { return static_cast<uint8_t>(0x20 + 0x50 * (p % 3)); }
constexpr std::array<uint8_t, 4> kCornerDy = {0x00, 0x00, 0x18, 0x18};
constexpr std::array<uint8_t, 4> kCornerDx = {0x00, 0x18, 0x00, 0x18};
// Portrait sprite k (0-5) of position p: tile and attributes.
constexpr uint8_t portrait_tile(int p, int k) { return static_cast<uint8_t>(0x70 + 6 * p + k); }
constexpr uint8_t portrait_attr(int p, int k) { return static_cast<uint8_t>((p + k) & 3); }

// The entrance actor.
constexpr uint8_t kEntranceAnim = 0x05;
constexpr uint8_t kPoseFrame = 2;
constexpr uint8_t kEntranceStartY = 0x30;
constexpr uint8_t kEntranceStartX = 0x20;
constexpr uint8_t text_tile(int stage, int i) { return static_cast<uint8_t>(0x90 + 10 * stage + i); }

// The cartridge.
CartridgeBuilder make();

}  // namespace frontend_cartridge

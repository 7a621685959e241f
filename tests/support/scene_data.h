// Scene data for synthetic cartridges: every table and screen the scenes between stages and
// the final sequence read, in one coherent set.
//
// - Bank 11: the message, flight and map screens' palettes, CHR banks, colour cycles, actors,
//   fixed sprites, sway deltas, star row, blink offsets and six route segments of 3 sprites.
// - Scene stage $16 (message screen, map) in 8 KB bank 8, gallery stage $14 in bank 17,
//   named by the fixed-bank stage_bank_table; bank 19 (prg_r7 = $13) holds the flight screen
//   (8) and the portrait screen (3). Their screens use the level-data default pattern, so
//   every block shows several tiles and palettes.
// - Bank 14: the text engine's window rows (name-table rows 24-27) and 14 messages, each ending
//   with $FF; kMessageChars gives the tiles each one types.
// - Bank 12 from $8626: CHR sets, palettes, sprites, glide and portrait tables, colour cycle and
//   record lists 0-$14 (all in bank 12 itself, so they read the same whatever is at $A000;
//   each fits the 77-byte buffer).
// - Bank 13: nine pictures of 16 sprites each with their two sprite palettes.
// - Bank 15: twelve drifting sprites, 59 credit lines (rows 0, 2, ..., 28 on each pass of the
//   roll; the last line on row 0), the end scene's actors and its 12 + 12 tiles.
// - Bank 1: sprite sets $20-$27 of the portraits.
// - Animations (banks 26 and 21) for every animation id the scenes set: 2 x 2-sprite figures
//   (4 frames; the drop-in and the teleport beam $13 6) and 4 x 4-sprite portraits, offsets in bank 25; CHR 1 KB banks $60-$7F with
//   patterns of three colours (tiles 0 and $24 blank).
// Nothing overlaps the fixed-bank stage tables or what stage_cartridge::small_stage() puts,
// except what is replaced on purpose: stage_bank_table entries $13, $14 and $16, the pointers
// of the animation ids above in bank 26 (each a working animation either way) and CHR 1 KB
// banks $60-$7F (small_stage fills all CHR with a computed pattern; these get patterns that
// keep tiles 0 and $24 blank for the text and the credits).
#pragma once

#include <array>
#include <cstdint>

#include "tests/support/cartridge.h"

namespace scene_data {

// Puts the scenes' ROM data into `cart`, clear of the fixed-bank stage tables and of
// what stage_cartridge::small_stage() places.
void put_scene_data(CartridgeBuilder& cart);

constexpr int kMessages = 14;
// Tiles typed by each message (line breaks not counted): messages 0-7 on the portrait
// screen, 8 and 9 on the teleport-out message screen, $0B-$0D in the final opening.
constexpr std::array<int, kMessages> kMessageChars = {12, 14, 10, 16, 13, 11, 15, 17, 20, 20, 5, 22, 20, 25};
constexpr int kPictures = 9;
constexpr int kPictureSprites = 16;
constexpr int kCreditLines = 59;
constexpr int kCreditRowStep = 2;  // rows of consecutive lines on one pass
constexpr int kCreditLinesPerPass = 15;
constexpr int kLastCreditRow = 0;  // line 58 starts the fifth pass on row 0
constexpr int kEndSceneTilePairs = 12;

// Level-data banks of the scene stages.
constexpr int kSceneStageBank = 8;     // stage $16
constexpr int kGalleryStageBank = 17;  // stage $14
constexpr int kScreenBank = 19;        // prg_r7 = $13

// Animation ids and their records: figures have 4 frames, each held kFigureHold + 1 frames.
constexpr uint8_t kFigureHold = 7;
constexpr uint8_t kDropInAnim = 0x5A;  // six frames: the message screen's walker lands on frame 4
constexpr uint8_t kPortraitHold = 5;
constexpr uint8_t kPortraitTypingFrame = 2;
// Glide: slot 2 starts at x kGlideStartX and stops at $B8.
constexpr uint8_t kGlideStartX = 0xF0;

}  // namespace scene_data

// ROM tables of the after-stage, phase, password-display and game-over screens for
// synthetic cartridges, written at their addresses in 8 KB banks 24 (front end, $8000),
// 3 (record lists, $A000) and 19 (screens, $A000). Values are test patterns.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/cartridge.h"

namespace fe_screens {

// Bank 24 tables read by these screens.
constexpr uint16_t kStageClearFlashColours = 0x9BB7;  // 8 bytes per stage
constexpr uint16_t kMenuSpritePalettes = 0x9C23;      // 16
constexpr uint16_t kGridBgPalettes = 0x9C33;          // 16
constexpr uint16_t kPasswordBgPalettes = 0x9C43;      // 16
constexpr uint16_t kStageClearPalettes = 0x9D16;      // 32
constexpr uint16_t kSecondPhaseBgPalettes = 0x9D36;   // 16
constexpr uint16_t kStageClearChr = 0x9D46;           // 6
// Bank 3: pointers of PPU record list n at $A56D + n (low) and $A580 + n (high).
constexpr uint16_t kRecordListLo = 0xA56D;
constexpr uint16_t kRecordListHi = 0xA580;

// The pattern value of byte i of a 16- or 32-byte palette table at `base`: distinct per
// table and entry, never $0F, all below $40, brightness 0-3 in any four entries in a row.
uint8_t palette_pattern(uint16_t base, int i);

// 16 bytes of each menu/grid/password palette table and the second-phase background.
void put_menu_palettes(CartridgeBuilder& cart);
// Stage-clear palettes (32), CHR banks ($9D46: $60-$65) and the flash colours of stages 0-7
// (stage s, byte k: $20 + 8s + k).
void put_stage_clear_tables(CartridgeBuilder& cart);
// Record list n of bank 3 at `addr`: its pointer pair and its bytes (records then end byte).
void put_record_list(CartridgeBuilder& cart, int n, uint16_t addr, const std::vector<uint8_t>& bytes);
// A one-record list for every list 0-$12, each writing two tiles $n, $n + $40 at
// $2000 + $40 + 2n (ORed with tmp_10 when queued), from $B000 on.
void put_all_record_lists(CartridgeBuilder& cart);

// The player figure's animations on the stage-clear screen: $B0 (bank 27, index $30) with
// `frames` frames held `hold` + 1 steps each, and $1A (bank 26) likewise, their data at
// $8800 of each bank.
void put_stage_clear_animations(CartridgeBuilder& cart, uint8_t frames, uint8_t hold);
// The least the grid decoration routines need to run on a cartridge: an empty frame
// template ($9D5E: its end byte).
void put_empty_frame_template(CartridgeBuilder& cart);

}  // namespace fe_screens

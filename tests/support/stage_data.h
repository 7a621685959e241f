// Synthetic stage data for tests: a builder of one stage's 8 KB level-data bank (the layout
// the game reads at $A000-$BFFF) and of the fixed-bank table that names that bank. Every byte
// a test does not set has a value computable from its address, so reads of the wrong entry
// show.
//
// Geometry: a screen layout is 8 x 8 block ids ($AF00 + 64 x layout), a block 4 metatile ids
// ($B700 + 4 x block), a metatile 4 tiles ($BB00/$BC00/$BD00/$BE00 + m) and an attribute
// byte ($BF00 + m: bits 1-0 palette, bits 7-4 terrain type).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tests/support/cartridge.h"

class StageDataBuilder {
public:
    // A bank filled with the default pattern: screen n shows layout n AND 31; layout L block
    // b is (L x 8 + b) AND $FF; block B's quarters are metatiles (4B + q) AND $FF; metatile m
    // has tiles m (top-left), m+1, m+2, m+3 (AND $FF) and attribute byte m AND 3 (terrain 0).
    StageDataBuilder();

    StageDataBuilder& screen(int n, uint8_t layout);                         // screen_map
    StageDataBuilder& layout(int id, const std::array<uint8_t, 64>& blocks);  // screen_layouts
    StageDataBuilder& layout_block(int id, int block_index, uint8_t block);
    StageDataBuilder& block(int id, uint8_t tl, uint8_t tr, uint8_t bl, uint8_t br);
    StageDataBuilder& metatile(int m, uint8_t tl, uint8_t tr, uint8_t bl, uint8_t br, uint8_t attr);
    StageDataBuilder& metatile_attr(int m, uint8_t attr);
    // room_table byte r: link bits (bits 7-6), horizontal scrolling (bit 5), screens - 1.
    StageDataBuilder& room(int r, uint8_t byte);
    StageDataBuilder& room_graphics(int r, uint8_t sprite_set, uint8_t palette_record);
    StageDataBuilder& transitions_a(const std::array<uint8_t, 8>& bytes);
    StageDataBuilder& transitions_b(const std::array<uint8_t, 8>& bytes);
    StageDataBuilder& chr_banks(uint8_t r0, uint8_t r1);
    // stage_palette_records record k: 16 colours then 4 cycle bytes.
    StageDataBuilder& palette_record(int k, const std::array<uint8_t, 20>& bytes);
    StageDataBuilder& checkpoint(int i, uint8_t room, uint8_t screen, uint8_t spawn_index);
    // enemy_placement_table entry i.
    StageDataBuilder& placement(int i, uint8_t screen, uint8_t x, uint8_t y, uint8_t kind);
    // Any other byte of the bank, by its CPU address ($A000-$BFFF).
    StageDataBuilder& byte(uint16_t addr, uint8_t value);

    uint8_t at(uint16_t addr) const { return bank_[addr & 0x1FFF]; }
    const std::vector<uint8_t>& bytes() const { return bank_; }

    // Puts the bank into 8 KB PRG bank `bank8k` (at $A000) of the cartridge.
    void put(CartridgeBuilder& cart, int bank8k) const;

    // Expected decode of the default pattern and of what was set.
    uint8_t layout_of_screen(int n) const { return at(static_cast<uint16_t>(0xAA00 + n)); }
    uint8_t block_at(int layout, int block_index) const {
        return at(static_cast<uint16_t>(0xAF00 + 64 * layout + block_index));
    }
    uint8_t metatile_of(int block, int quarter) const {
        return at(static_cast<uint16_t>(0xB700 + 4 * block + quarter));
    }
    // Tile q (0 tl, 1 tr, 2 bl, 3 br) of metatile m.
    uint8_t tile_of(int m, int q) const { return at(static_cast<uint16_t>(0xBB00 + 0x100 * q + m)); }
    uint8_t attr_of(int m) const { return at(static_cast<uint16_t>(0xBF00 + m)); }
    // Tile (tile_row 0-3, tile_col 0-3) of block id B, as the decoder lays it out.
    uint8_t block_tile(int block, int tile_row, int tile_col) const;
    // The attribute byte of block id B (quarters' palettes, top-left in bits 1-0).
    uint8_t block_attribute(int block) const;

private:
    std::vector<uint8_t> bank_;
};

// The fixed-bank stage_bank_table at $C8B9: entry `stage` names the 8 KB bank of that
// stage's level data (the bank that func_C8A0 maps). Unset entries name bank = stage.
void put_stage_bank_table(CartridgeBuilder& cart, const std::vector<uint8_t>& banks);

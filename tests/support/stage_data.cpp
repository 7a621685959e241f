/*
 * Builds the level data of one stage as an 8 KB image that is later copied into a cartridge. The
 * constructor fills the image with a computed default pattern, and chained setters then replace
 * single table entries, all of them through byte(). put() copies the image as it stands, so
 * setters called afterwards need another put(). block_tile() and block_attribute() follow the same
 * tables from block to metatile to tile, giving tests the values to expect on screen. The stage
 * bank table lies outside the image and is written straight to the fixed bank.
 */
#include "tests/support/stage_data.h"

namespace {
uint8_t low(int v) { return static_cast<uint8_t>(v & 0xFF); }
}  // namespace

StageDataBuilder::StageDataBuilder() : bank_(0x2000, 0) {
    // Bytes no table covers: a pattern of their own.
    for (int i = 0; i < 0x2000; ++i) bank_[i] = low(i * 13 + 7);
    // Only 32 layouts exist, so screens 32-47 reuse layouts 0-15.
    for (int n = 0; n < 0x30; ++n) bank_[0x0A00 + n] = low(n & 31);
    for (int l = 0; l < 32; ++l) {
        // Ids wrap at 256: layout 31 starts at block 248 and reaches block 0 at its ninth
        // position.
        for (int b = 0; b < 64; ++b) bank_[0x0F00 + 64 * l + b] = low(l * 8 + b);
    }
    for (int blk = 0; blk < 256; ++blk) {
        // The ids repeat every 64 blocks, so block 64 has the same metatiles as block 0.
        for (int q = 0; q < 4; ++q) bank_[0x1700 + 4 * blk + q] = low(4 * blk + q);
    }
    for (int m = 0; m < 256; ++m) {
        // Each quarter has its own 256-byte page, so the four tiles of a metatile lie $100 apart.
        for (int q = 0; q < 4; ++q) bank_[0x1B00 + 0x100 * q + m] = low(m + q);
        bank_[0x1F00 + m] = low(m & 3);
    }
}

StageDataBuilder& StageDataBuilder::byte(uint16_t addr, uint8_t value) {
    // Keeping the low 13 bits turns a CPU address into an image offset: $AA00 becomes $0A00.
    bank_[addr & 0x1FFF] = value;
    return *this;
}

StageDataBuilder& StageDataBuilder::screen(int n, uint8_t layout) {
    return byte(static_cast<uint16_t>(0xAA00 + n), layout);
}

StageDataBuilder& StageDataBuilder::layout(int id, const std::array<uint8_t, 64>& blocks) {
    for (int b = 0; b < 64; ++b) layout_block(id, b, blocks[static_cast<size_t>(b)]);
    return *this;
}

StageDataBuilder& StageDataBuilder::layout_block(int id, int block_index, uint8_t blk) {
    // Block 5 of layout 2 is at $AF85. An id of 32 or more would run into the block table at
    // $B700.
    return byte(static_cast<uint16_t>(0xAF00 + 64 * id + block_index), blk);
}

StageDataBuilder& StageDataBuilder::block(int id, uint8_t tl, uint8_t tr, uint8_t bl, uint8_t br) {
    uint16_t a = static_cast<uint16_t>(0xB700 + 4 * id);
    return byte(a, tl).byte(a + 1, tr).byte(a + 2, bl).byte(a + 3, br);
}

StageDataBuilder& StageDataBuilder::metatile(int m, uint8_t tl, uint8_t tr, uint8_t bl, uint8_t br,
                                             uint8_t attr) {
    byte(static_cast<uint16_t>(0xBB00 + m), tl).byte(static_cast<uint16_t>(0xBC00 + m), tr);
    byte(static_cast<uint16_t>(0xBD00 + m), bl).byte(static_cast<uint16_t>(0xBE00 + m), br);
    return metatile_attr(m, attr);
}

StageDataBuilder& StageDataBuilder::metatile_attr(int m, uint8_t attr) {
    return byte(static_cast<uint16_t>(0xBF00 + m), attr);
}

StageDataBuilder& StageDataBuilder::room(int r, uint8_t value) {
    return byte(static_cast<uint16_t>(0xAA40 + r), value);
}

StageDataBuilder& StageDataBuilder::room_graphics(int r, uint8_t sprite_set, uint8_t palette_record) {
    // Two bytes per room leave space for rooms 0-15; room 16 would overwrite the CHR banks at
    // $AA80.
    return byte(static_cast<uint16_t>(0xAA60 + 2 * r), sprite_set)
        .byte(static_cast<uint16_t>(0xAA61 + 2 * r), palette_record);
}

StageDataBuilder& StageDataBuilder::transitions_a(const std::array<uint8_t, 8>& bytes) {
    for (int k = 0; k < 8; ++k) byte(static_cast<uint16_t>(0xAA30 + k), bytes[static_cast<size_t>(k)]);
    return *this;
}

StageDataBuilder& StageDataBuilder::transitions_b(const std::array<uint8_t, 8>& bytes) {
    for (int k = 0; k < 8; ++k) byte(static_cast<uint16_t>(0xAA38 + k), bytes[static_cast<size_t>(k)]);
    return *this;
}

StageDataBuilder& StageDataBuilder::chr_banks(uint8_t r0, uint8_t r1) {
    return byte(0xAA80, r0).byte(0xAA81, r1);
}

StageDataBuilder& StageDataBuilder::palette_record(int k, const std::array<uint8_t, 20>& bytes) {
    for (int i = 0; i < 20; ++i) {
        // Records 0-4 fit; record 5 would cover $AAE6-$AAF9 and reach the checkpoints at $AAF0.
        byte(static_cast<uint16_t>(0xAA82 + 20 * k + i), bytes[static_cast<size_t>(i)]);
    }
    return *this;
}

StageDataBuilder& StageDataBuilder::checkpoint(int i, uint8_t room_index, uint8_t screen_number,
                                               uint8_t spawn_index) {
    // The spawn index of checkpoint i shares its byte with the screen number of placement $C0 + i,
    // so the later call decides it.
    return byte(static_cast<uint16_t>(0xAAF0 + i), room_index)
        .byte(static_cast<uint16_t>(0xAAF8 + i), screen_number)
        .byte(static_cast<uint16_t>(0xABC0 + i), spawn_index);
}

StageDataBuilder& StageDataBuilder::placement(int i, uint8_t screen_number, uint8_t x, uint8_t y,
                                              uint8_t kind) {
    return byte(static_cast<uint16_t>(0xAB00 + i), screen_number)
        .byte(static_cast<uint16_t>(0xAC00 + i), x)
        .byte(static_cast<uint16_t>(0xAD00 + i), y)
        .byte(static_cast<uint16_t>(0xAE00 + i), kind);
}

void StageDataBuilder::put(CartridgeBuilder& cart, int bank8k) const {
    // This writes the whole 8 KB, filler included, so other data for the same bank must be put
    // afterwards.
    cart.put(bank8k, 0xA000, bank_);
}

uint8_t StageDataBuilder::block_tile(int blk, int tile_row, int tile_col) const {
    // Rows and columns run 0-3; halving picks the metatile and the remainder picks the tile in it.
    // Row 3, column 1 gives quarter 2 and tile 3, the bottom right of the bottom-left metatile.
    int quarter = (tile_row / 2) * 2 + tile_col / 2;
    int m = metatile_of(blk, quarter);
    return tile_of(m, (tile_row % 2) * 2 + tile_col % 2);
}

uint8_t StageDataBuilder::block_attribute(int blk) const {
    int value = 0;
    // Each quarter puts its two palette bits at bit 2q, as in a PPU attribute byte; palettes 1, 2,
    // 3, 0 give $39. The mask drops the upper attribute bits, such as the ground type.
    for (int q = 0; q < 4; ++q) value |= (attr_of(metatile_of(blk, q)) & 3) << (2 * q);
    return static_cast<uint8_t>(value);
}

void put_stage_bank_table(CartridgeBuilder& cart, const std::vector<uint8_t>& banks) {
    std::vector<uint8_t> table(0x20);
    // A stage without an entry gets its own number as its bank; entries past the 32nd are ignored.
    for (size_t s = 0; s < table.size(); ++s) table[s] = s < banks.size() ? banks[s] : static_cast<uint8_t>(s);
    // The fixed bank's $C000-$DFFF half is 8 KB bank 30.
    cart.put(30, 0xC8B9, table);
}

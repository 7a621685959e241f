// Tables of the stage-select grid for synthetic cartridges: the decoration tables and the
// selection tables of 8 KB bank 24 (run at $8000) and the grid's OAM image of 8 KB bank 3,
// each written at its address by a small function, plus one sample grid the tests compute
// their expectations from.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tests/support/cartridge.h"

namespace grid_tables {

constexpr int kFrontBank = 24;  // 8 KB bank of the grid code and tables ($8000 window)
constexpr int kImageBank = 3;   // 8 KB bank of the grid's OAM image ($A000 window)

using Nine = std::array<uint8_t, 9>;

// ---- decoration tables --------------------------------------------------------------------

// $9DED: bit of progress_count per position (0 = follows the phase: the centre).
inline void put_progress_bits(CartridgeBuilder& c, const Nine& bits) {
    c.put(kFrontBank, 0x9DED, std::vector<uint8_t>(bits.begin(), bits.end()));
}
// $9DC9 / $9DD2: name-table address (high without the table bits, low) of each portrait.
inline void put_portrait_areas(CartridgeBuilder& c, const Nine& hi, const Nine& lo) {
    c.put(kFrontBank, 0x9DC9, std::vector<uint8_t>(hi.begin(), hi.end()));
    c.put(kFrontBank, 0x9DD2, std::vector<uint8_t>(lo.begin(), lo.end()));
}
// $9DDB / $9DE4: OAM offset of each position's first portrait sprite, sprites minus one.
inline void put_portrait_sprites(CartridgeBuilder& c, const Nine& oam, const Nine& count_m1) {
    c.put(kFrontBank, 0x9DDB, std::vector<uint8_t>(oam.begin(), oam.end()));
    c.put(kFrontBank, 0x9DE4, std::vector<uint8_t>(count_m1.begin(), count_m1.end()));
}
// $9D4C / $9D55: base added to the frame template per position; $9D5E: the template.
inline void put_frame_template(CartridgeBuilder& c, const Nine& base_lo, const Nine& base_hi,
                               const std::vector<uint8_t>& records) {
    c.put(kFrontBank, 0x9D4C, std::vector<uint8_t>(base_lo.begin(), base_lo.end()));
    c.put(kFrontBank, 0x9D55, std::vector<uint8_t>(base_hi.begin(), base_hi.end()));
    c.put(kFrontBank, 0x9D5E, records);
}
// $9D99: the corner picture, 16 tiles row by row; $9DA9: attribute-address low bits.
inline void put_corner_picture(CartridgeBuilder& c, const std::array<uint8_t, 16>& tiles,
                               const Nine& attribute_lo) {
    c.put(kFrontBank, 0x9D99, std::vector<uint8_t>(tiles.begin(), tiles.end()));
    c.put(kFrontBank, 0x9DA9, std::vector<uint8_t>(attribute_lo.begin(), attribute_lo.end()));
}
// $9DB2-$9DC8: centre picture address, its 16 tiles and its 5-byte attribute record.
inline void put_centre_picture(CartridgeBuilder& c, uint8_t hi, uint8_t lo,
                               const std::array<uint8_t, 16>& tiles,
                               const std::array<uint8_t, 5>& attribute) {
    c.put(kFrontBank, 0x9DB2, {hi, lo});
    c.put(kFrontBank, 0x9DB4, std::vector<uint8_t>(tiles.begin(), tiles.end()));
    c.put(kFrontBank, 0x9DC4, std::vector<uint8_t>(attribute.begin(), attribute.end()));
}
// $9DF6: the nine centre sprites (36 bytes); $9E1A: their 16 sprite palette bytes.
inline void put_centre_sprites(CartridgeBuilder& c, const std::vector<uint8_t>& sprites,
                               const std::vector<uint8_t>& palettes) {
    c.put(kFrontBank, 0x9DF6, sprites);
    c.put(kFrontBank, 0x9E1A, palettes);
}
// $9D36: the grid's background palettes of the later phases (16 bytes).
inline void put_phase_palettes(CartridgeBuilder& c, const std::vector<uint8_t>& p) {
    c.put(kFrontBank, 0x9D36, p);
}
// Bank 3 $A231: the grid's OAM image, sprites 0-50 (204 bytes).
inline void put_oam_image(CartridgeBuilder& c, const std::vector<uint8_t>& image) {
    c.put(kImageBank, 0xA231, image);
}

// ---- selection tables ----------------------------------------------------------------------

// $9D0D: signed cursor step by pressed direction bits (1-3 left/right, 4/8/12 up/down).
inline void put_cursor_steps(CartridgeBuilder& c, const std::array<uint8_t, 13>& steps) {
    c.put(kFrontBank, 0x9D0D, std::vector<uint8_t>(steps.begin(), steps.end()));
}
// $9C75: 12 bytes per position, six {tile, attributes} pairs of the portrait sprites.
inline void put_portraits(CartridgeBuilder& c, const std::vector<uint8_t>& bytes) {
    c.put(kFrontBank, 0x9C75, bytes);
}
// $9CF3 / $9CFC: frame y and x per position; $9D05 / $9D09: corner offsets.
inline void put_frame_geometry(CartridgeBuilder& c, const Nine& y, const Nine& x,
                               const std::array<uint8_t, 4>& dy, const std::array<uint8_t, 4>& dx) {
    c.put(kFrontBank, 0x9CF3, std::vector<uint8_t>(y.begin(), y.end()));
    c.put(kFrontBank, 0x9CFC, std::vector<uint8_t>(x.begin(), x.end()));
    c.put(kFrontBank, 0x9D05, std::vector<uint8_t>(dy.begin(), dy.end()));
    c.put(kFrontBank, 0x9D09, std::vector<uint8_t>(dx.begin(), dx.end()));
}
// $9CE1: stage per position + progress_flags (18 entries: phases 0 and 9); bit 7 = refused.
inline void put_stage_choice(CartridgeBuilder& c, const std::array<uint8_t, 18>& stages) {
    c.put(kFrontBank, 0x9CE1, std::vector<uint8_t>(stages.begin(), stages.end()));
}
// $9C53: background palettes of the boss-entrance screen (16 bytes).
inline void put_entrance_palettes(CartridgeBuilder& c, const std::vector<uint8_t>& p) {
    c.put(kFrontBank, 0x9C53, p);
}

// ---- the sample grid -----------------------------------------------------------------------
// Positions 0-8, column = p % 3, row = p / 3; portrait areas at tile column 4 + 10c, tile row
// 4 + 8r; portrait sprites: one each at sprites 38-45, five (46-50) for position 8. Progress bits: positions 0-3 bits 0-3, centre 0, positions 5-8 bits 4-7.
struct Sample {
    Nine bits{0x01, 0x02, 0x04, 0x08, 0x00, 0x10, 0x20, 0x40, 0x80};
    Nine area_hi{}, area_lo{};
    Nine sprite_oam{}, sprite_count_m1{};
    Nine base_lo{}, base_hi{};
    // Two records: {0, 0, n = 1: $61 $62} and {0, $E0, n = 0: $63}; the second's low offset
    // carries into the high byte wherever the base low byte is $20 or more.
    std::vector<uint8_t> frame_template{0x00, 0x00, 0x01, 0x61, 0x62, 0x00, 0xE0, 0x00, 0x63, 0xFF};
    std::array<uint8_t, 16> corner_tiles{};
    Nine attribute_lo{};
    uint8_t centre_hi = 0x21, centre_lo = 0x4E;
    std::array<uint8_t, 16> centre_tiles{};
    std::array<uint8_t, 5> centre_attribute{0x23, 0xD3, 0x01, 0xAA, 0xBB};
    std::vector<uint8_t> centre_sprites, centre_palettes, phase_palettes, oam_image;

    Sample() {
        for (int p = 0; p < 9; ++p) {
            int col = p % 3, row = p / 3;
            uint16_t a = static_cast<uint16_t>(0x2000 + (4 + 8 * row) * 32 + 4 + 10 * col);
            area_hi[p] = static_cast<uint8_t>(a >> 8);
            area_lo[p] = static_cast<uint8_t>(a);
            sprite_oam[p] = static_cast<uint8_t>(0x98 + 4 * p);  // sprites 38-46
            sprite_count_m1[p] = p == 8 ? 4 : 0;                 // position 8: sprites 46-50
            base_lo[p] = static_cast<uint8_t>(a - 0x21);
            base_hi[p] = area_hi[p];
            attribute_lo[p] = static_cast<uint8_t>((1 + 2 * row) * 8 + (4 + 10 * col) / 4);
        }
        for (int i = 0; i < 16; ++i) {
            corner_tiles[i] = static_cast<uint8_t>(0xA0 + i);
            centre_tiles[i] = static_cast<uint8_t>(0xC0 + i);
        }
        for (int i = 0; i < 36; ++i) centre_sprites.push_back(static_cast<uint8_t>(0x10 + 3 * i));
        for (int i = 0; i < 16; ++i) centre_palettes.push_back(static_cast<uint8_t>(0x30 - i));
        for (int i = 0; i < 16; ++i) phase_palettes.push_back(static_cast<uint8_t>(0x01 + 2 * i));
        for (int i = 0; i < 204; ++i) oam_image.push_back(static_cast<uint8_t>(i * 5 + 3));
    }
    void put(CartridgeBuilder& c) const {
        put_progress_bits(c, bits);
        put_portrait_areas(c, area_hi, area_lo);
        put_portrait_sprites(c, sprite_oam, sprite_count_m1);
        put_frame_template(c, base_lo, base_hi, frame_template);
        put_corner_picture(c, corner_tiles, attribute_lo);
        put_centre_picture(c, centre_hi, centre_lo, centre_tiles, centre_attribute);
        put_centre_sprites(c, centre_sprites, centre_palettes);
        put_phase_palettes(c, phase_palettes);
        put_oam_image(c, oam_image);
    }
    uint16_t area(int p) const { return static_cast<uint16_t>(area_hi[p] << 8 | area_lo[p]); }
};

}  // namespace grid_tables

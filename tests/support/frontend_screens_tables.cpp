// ROM tables of the after-stage, phase, password-display and game-over screens.
#include "tests/support/frontend_screens_tables.h"

namespace fe_screens {

namespace {
constexpr int kFrontEndBank = 24;
constexpr int kListBank = 3;

void put_palette(CartridgeBuilder& cart, uint16_t base, int n) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < n; ++i) bytes.push_back(palette_pattern(base, i));
    cart.put(kFrontEndBank, base, bytes);
}
}  // namespace

uint8_t palette_pattern(uint16_t base, int i) {
    // Low nibble 0-$C (never $F); the high nibble takes each of 0-3 in any four entries in
    // a row, so that fades and reveals both borrow and keep colours.
    int v = (i * 5 + (base >> 4)) % 0x0D + ((i + (base >> 3)) & 3) * 0x10;
    return static_cast<uint8_t>(v);
}

void put_menu_palettes(CartridgeBuilder& cart) {
    put_palette(cart, kMenuSpritePalettes, 16);
    put_palette(cart, kGridBgPalettes, 16);
    put_palette(cart, kPasswordBgPalettes, 16);
    put_palette(cart, kSecondPhaseBgPalettes, 16);
}

void put_stage_clear_tables(CartridgeBuilder& cart) {
    put_palette(cart, kStageClearPalettes, 32);
    cart.put(kFrontEndBank, kStageClearChr, {0x60, 0x61, 0x62, 0x63, 0x64, 0x65});
    std::vector<uint8_t> flash;
    for (int s = 0; s < 8; ++s)
        for (int k = 0; k < 8; ++k) flash.push_back(static_cast<uint8_t>(0x20 + 8 * s + k));
    cart.put(kFrontEndBank, kStageClearFlashColours, flash);
}

void put_record_list(CartridgeBuilder& cart, int n, uint16_t addr, const std::vector<uint8_t>& bytes) {
    cart.put(kListBank, static_cast<uint16_t>(kRecordListLo + n), {static_cast<uint8_t>(addr)});
    cart.put(kListBank, static_cast<uint16_t>(kRecordListHi + n), {static_cast<uint8_t>(addr >> 8)});
    cart.put(kListBank, addr, bytes);
}

void put_all_record_lists(CartridgeBuilder& cart) {
    for (int n = 0; n <= 0x12; ++n) {
        uint8_t lo = static_cast<uint8_t>(0x40 + 2 * n);
        put_record_list(cart, n, static_cast<uint16_t>(0xB000 + 8 * n),
                        {0x20, lo, 0x01, static_cast<uint8_t>(n), static_cast<uint8_t>(n + 0x40), 0xFF});
    }
}

void put_stage_clear_animations(CartridgeBuilder& cart, uint8_t frames, uint8_t hold) {
    // Animation pointers: low bytes at $8000 + index, high at $8080 + index; each frame
    // shows metasprite 1, whose one sprite lies below the y limit and is not drawn (its
    // offset set 0 of bank 25 holds a single y offset $F0).
    std::vector<uint8_t> anim = {frames, hold};
    for (int i = 0; i < frames; ++i) anim.push_back(0x01);
    for (int bank : {26, 27}) {
        uint16_t index = bank == 27 ? 0x30 : 0x1A;
        cart.put(bank, static_cast<uint16_t>(0x8000 + index), {0x00}).put(bank, static_cast<uint16_t>(0x8080 + index), {0x88});
        cart.put(bank, 0x8800, anim);
        cart.put(bank, 0x8101, {0x10}).put(bank, 0x8201, {0x88});
        cart.put(bank, 0x8810, {0x00, 0x00, 0x01, 0x00});
    }
    cart.put(25, 0xBE00, {0x00}).put(25, 0xBF00, {0xA0});
    cart.put(25, 0xA000, {0xF0, 0x00});
}

void put_empty_frame_template(CartridgeBuilder& cart) { cart.put(kFrontEndBank, 0x9D5E, {0xFF}); }

}  // namespace fe_screens

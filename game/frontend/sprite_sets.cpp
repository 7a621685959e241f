// Sprite set loader, the only routine of 8 KB bank 1 (run at $A000 with that bank mapped
// in the $A000 window). A sprite set s is the pair of 1 KB sprite CHR banks for MMC3 R4/R5
// and the eight colours of sprite palettes 2 and 3.
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t sprite_set_chr = 0xA200;      // 2 bytes per set: R4, R5
constexpr uint8_t kSpriteSetColoursLo = 0x30;    // colours at $A030 + 8s (9-bit offset)
constexpr uint8_t kSpriteSetColoursHi = 0xA0;
}  // namespace

// $A000: A = sprite set. Sets chr_bank_shadow[4]/[5], palette entries 24-31 of both
// palette copies and palette_upload_flag; returns X = $FF. The CHR shadows are applied by
// the caller's request, not here.
ROUTINE(func_A000_b0) {
    asl_a();
    pha();
    tax();
    lda_absx(sprite_set_chr);
    sta_zp(chr_bank_shadow + 4);
    lda_absx(sprite_set_chr + 1);
    sta_zp(chr_bank_shadow + 5);
    pla();
    // 8s: the low byte indexes, the bit shifted out by the second shift picks $A0/$A1
    asl_a();
    asl_a();
    tay();
    lda_imm(kSpriteSetColoursHi);
    adc_imm(0x00);
    sta_zp(tmp_01);
    lda_imm(kSpriteSetColoursLo);
    sta_zp(tmp_00);
    ldx_imm(0x00);
l_A01D:
    lda_indy(tmp_00);
    sta_absx(palette_buffer + 0x18);
    sta_absx(palette_base + 0x18);
    iny();
    inx();
    cpx_imm(0x08);
    if (bne_back()) goto l_A01D;
    ldx_imm(0xFF);
    stx_zp(palette_upload_flag);
    return rts();
}

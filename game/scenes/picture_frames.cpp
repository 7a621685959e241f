// Picture frames (8 KB bank 13, $A000-$A04C): puts the next gallery picture's sprites at
// the start of the OAM buffer and its two sprite palettes into palette_buffer.
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
// picture_frame_table: sprite-list address low bytes by picture, then high bytes.
constexpr uint16_t picture_frame_table_lo = 0xA04D;
constexpr uint16_t picture_frame_table_hi = 0xA056;
// picture_palette_table: 8 colours (sprite palettes 2 and 3) per picture.
constexpr uint16_t picture_palette_table = 0xA360;
constexpr uint16_t sprite_palettes_2_3 = palette_buffer + 0x18;  // $0618-$061F
constexpr uint8_t kEndOfList = 0xFF;
}  // namespace

// $A000: picture n = obj_work_c[0]: its sprite list (4-byte OAM entries up to a first byte
// $FF, at most 64) copied to oam_buffer from 0; oam_index and obj_work_d[0] := the bytes
// copied; its 8 colours to palette_buffer $0618-$061F, palette_upload_flag := 8 (Y after
// the copy); obj_work_c[0] := n + 1. A, X, Y, tmp_00/tmp_01 clobbered; no frame wait.
BODY(func_A000_b6_body) {
    switch (entry) {
    case 1: goto l_A02D;
    case 2: goto l_A039;
    case 3: goto l_A03B;
    default: break;
    }
    ldx_abs(obj_work_c);
    lda_absx(picture_frame_table_lo);
    sta_zp(tmp_00);
    lda_absx(picture_frame_table_hi);
    sta_zp(tmp_01);
    ldy_imm(0x00);
l_A00F:
    lda_indy(tmp_00);
    cmp_imm(kEndOfList);
    if (beq()) goto l_A02D;
    sta_absy(oam_buffer);
    iny();
    lda_indy(tmp_00);
    sta_absy(oam_buffer);
    iny();
    lda_indy(tmp_00);
    sta_absy(oam_buffer);
    iny();
    lda_indy(tmp_00);
    sta_absy(oam_buffer);
    iny();
    if (bne_back()) goto l_A00F;  // 64 entries fill the page: the offset wraps to 0
l_A02D:
    sty_zp(oam_index);
    sty_abs(obj_work_d);
    lda_abs(obj_work_c);
    asl_a();
    asl_a();
    asl_a();
    tax();
l_A039:
    ldy_imm(0x00);
l_A03B:
    lda_absx(picture_palette_table);
    sta_absy(sprite_palettes_2_3);
    inx();
    iny();
    cpy_imm(0x08);
    if (bne_back()) goto l_A03B;
    sty_zp(palette_upload_flag);
    inc_abs(obj_work_c);
    return rts();
}
ENTRY(func_A000_b6, func_A000_b6_body, 0);
ENTRY(func_A02D_b6, func_A000_b6_body, 1);
ENTRY(func_A039_b6, func_A000_b6_body, 2);
ENTRY(func_A03B_b6, func_A000_b6_body, 3);

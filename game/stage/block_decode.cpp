// Level-data decoding of the fixed bank ($E7F1-$E8C7): block decode into tile_block_buffer,
// the blank-metatile check of the removable blocks, the block pointer and the screen
// pointer. All of it is code of func_DBB3_body; the tables at $E89D-$E8B0 between the two
// segments are data (quarter offsets, name-table addresses of the block rows).
#include "game/kernel/kernel.h"
#include "game/ram.h"
#include "game/stage/internal.h"
#include "runtime/kit.h"

namespace {
// Fixed-bank tables.
constexpr uint16_t quarter_tile_offset = 0xE89D;  // quarter -> offset of its top-left tile
constexpr uint16_t removed_bit_masks = 0xEB82;    // (block column AND 1) x 4 + quarter -> bit
// Level data at $A000.
constexpr uint16_t screen_map = 0xAA00;
constexpr uint16_t metatile_tiles_tl = 0xBB00;
constexpr uint16_t metatile_tiles_tr = 0xBC00;
constexpr uint16_t metatile_tiles_bl = 0xBD00;
constexpr uint16_t metatile_tiles_br = 0xBE00;
constexpr uint16_t metatile_attributes = 0xBF00;
// Kernel: map the stage's level-data bank (stage_bank_table) at $A000.
}  // namespace

// $E7F1-$E89C: block decode, blank-metatile check and block pointer.
SEGMENT(block_decode_segment, 0xE7F1) {
    switch (at) {
    case 0xE7F1: goto l_E7F1;
    case 0xE7F4: goto l_E7F4;
    case 0xE7FC: goto l_E7FC;
    case 0xE81F: goto l_E81F;
    case 0xE831: goto l_E831;
    case 0xE834: goto l_E834;
    case 0xE83E: goto l_E83E;
    case 0xE847: goto l_E847;
    case 0xE85C: goto l_E85C;
    case 0xE86D: goto l_E86D;
    case 0xE87D: goto l_E87D;
    case 0xE881: goto l_E881;
    case 0xE882: goto l_E882;
    case 0xE885: goto l_E885;
    case 0xE88D: goto l_E88D;
    default: return segment_miss(at);
    }
l_E7F1:
    if (!jsr(0xE7F1, func_E882)) return;
l_E7F4:
    // Quarters 3 (bottom-right) down to 0; the attribute byte collects two bits per quarter.
    lda_imm(0x03);
    sta_zp(tmp_02);
    lda_imm(0x00);
    sta_zp(tmp_10);
l_E7FC:
    ldy_zp(tmp_02);
    ldx_absy(quarter_tile_offset);
    lda_indy(tmp_00);
    tay();
    lda_absy(metatile_tiles_tl);
    sta_absx(tile_block_buffer);
    lda_absy(metatile_tiles_tr);
    sta_absx(tile_block_buffer + 1);
    lda_absy(metatile_tiles_bl);
    sta_absx(tile_block_buffer + 4);
    lda_absy(metatile_tiles_br);
    sta_absx(tile_block_buffer + 5);
    if (!jsr(0xE81C, func_E834)) return;
l_E81F:
    lda_absy(metatile_attributes);
    and_imm(0x03);
    ora_zp(tmp_10);
    dec_zp(tmp_02);
    if (bmi()) goto l_E831;
    asl_a();
    asl_a();
    sta_zp(tmp_10);
    jmp_label();
    goto l_E7FC;
l_E831:
    sta_zp(tmp_10);
    return rts();

l_E834:
    // Removable blocks: in stages 2 and 9 a metatile of type $70 whose bit is set in
    // removed_block_bits is drawn as four tiles 0 (the bits of two screens, by
    // stream_screen AND 1).
    lda_zp(stage);
    cmp_imm(0x02);
    if (beq()) goto l_E83E;
    cmp_imm(0x09);
    if (bne()) goto l_E881;
l_E83E:
    lda_absy(metatile_attributes);
    and_imm(0xF0);
    cmp_imm(0x70);
    if (bne()) goto l_E881;
l_E847:
    sty_zp(tmp_0f);
    stx_zp(tmp_0e);
    lda_zp(stream_screen);
    and_imm(0x01);
    asl_a();
    asl_a();
    asl_a();
    asl_a();
    asl_a();
    sta_zp(tmp_0d);
    lda_zp(block_index);
    lsr_a();
    ora_zp(tmp_0d);
    tay();
l_E85C:
    lda_zp(block_index);
    and_imm(0x01);
    asl_a();
    asl_a();
    ora_zp(tmp_02);
    tax();
    lda_absx(removed_bit_masks);
    and_absy(removed_block_bits);
    if (beq()) goto l_E87D;
l_E86D:
    ldx_zp(tmp_0e);
    lda_imm(0x00);
    sta_absx(tile_block_buffer);
    sta_absx(tile_block_buffer + 1);
    sta_absx(tile_block_buffer + 4);
    sta_absx(tile_block_buffer + 5);
l_E87D:
    ldx_zp(tmp_0e);
    ldy_zp(tmp_0f);
l_E881:
    return rts();

l_E882:
    if (!jsr(0xE882, func_C8A0)) return;
l_E885:
    ldy_zp(block_index);
    lda_imm(0x00);
    sta_zp(tmp_01);
    lda_indy(screen_ptr);
l_E88D:
    // tmp_00/tmp_01 := $B700 + 4 x A (tmp_01 is 0 on the way in).
    asl_a();
    rol_zp(tmp_01);
    asl_a();
    rol_zp(tmp_01);
    sta_zp(tmp_00);
    lda_zp(tmp_01);
    clc();
    adc_imm(0xB7);
    sta_zp(tmp_01);
    return rts();
}

// $E7F1: decode block block_index of the screen at screen_ptr (stage bank mapped by the block
// pointer): 16 tiles into tile_block_buffer, attribute byte in tmp_10. A, X, Y clobbered.
ENTRY(func_E7F1, func_DBB3_body, 350);
// $E7F4: the same decode for the block whose block_table entry tmp_00/tmp_01 points at.
ENTRY(func_E7F4, func_DBB3_body, 351);
// $E834: blank the four tiles at X of metatile Y when it is a removed block. X, Y kept.
ENTRY(func_E834, func_DBB3_body, 1);
// $E882: tmp_00/tmp_01 := block_table entry of block block_index; Y = block_index. X kept.
ENTRY(func_E882, func_DBB3_body, 352);
// $E88D: tmp_00/tmp_01 := $B700 + 4 x A; tmp_01 must be 0. X, Y kept.
ENTRY(func_E88D, func_DBB3_body, 353);
ENTRY(func_E7FC, func_DBB3_body, 172);
ENTRY(func_E81F, func_DBB3_body, 173);
ENTRY(func_E831, func_DBB3_body, 175);
ENTRY(func_E83E, func_DBB3_body, 176);
ENTRY(func_E847, func_DBB3_body, 177);
ENTRY(func_E85C, func_DBB3_body, 179);
ENTRY(func_E86D, func_DBB3_body, 180);
ENTRY(func_E87D, func_DBB3_body, 182);
ENTRY(func_E881, func_DBB3_body, 183);
ENTRY(func_E885, func_DBB3_body, 184);

// $E8B1-$E8C7: screen pointer.
SEGMENT(screen_pointer_segment, 0xE8B1) {
    switch (at) {
    case 0xE8B1: goto l_E8B1;
    case 0xE8B4: goto l_E8B4;
    case 0xE8BE: goto l_E8BE;
    default: return segment_miss(at);
    }
l_E8B1:
    lda_absy(screen_map);
l_E8B4:
    // screen_ptr := $AF00 + 64 x A: A's low two bits become the low byte's top bits.
    sta_zp(tmp_00);
    lda_imm(0x00);
    lsr_zp(tmp_00);
    ror_a();
    lsr_zp(tmp_00);
    ror_a();
l_E8BE:
    sta_zp(screen_ptr);
    lda_zp(tmp_00);
    clc();
    adc_imm(0xAF);
    sta_zp(screen_ptr + 1);
    return rts();
}

// $E8B1: screen_ptr := layout of stage screen Y (screen_map byte Y). X, Y kept; tmp_00 used.
ENTRY(func_E8B1, func_DBB3_body, 354);
// $E8B4: screen_ptr := $AF00 + 64 x A (layout A). X, Y kept; tmp_00 used.
ENTRY(func_E8B4, func_DBB3_body, 355);
ENTRY(func_E8BE, func_DBB3_body, 186);

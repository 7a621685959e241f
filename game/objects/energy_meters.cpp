// Energy meters ($F2BB-$F312): one vertical bar of seven sprites per shown meter, drawn
// into the OAM buffer each frame by the object drawer's meter loop.
#include "game/objects/internal.h"
#include "game/ram.h"
#include "runtime/cpu.h"
#include "runtime/kit.h"

namespace {
// Fixed-bank ROM tables behind the code.
constexpr uint16_t meter_tile_table = 0xF313;       // tile for 0-4 units in one sprite
constexpr uint16_t meter_attribute_table = 0xF318;  // OAM attribute byte of meters 0-2
constexpr uint16_t meter_x_table = 0xF31B;          // screen x of meters 0-2
}  // namespace

// $F2BB: draw meter X (0-2) when bit 7 of its meter_slots byte is set: seven sprites at
// oam_index from y $48 up to $18, four units of the energy byte (bits 6-0) per sprite from
// the bottom; oam_index advanced, stopping at 0 when the buffer fills. A, X, Y, tmp_00-03.
BODY(func_F2BB_body) {
    switch (entry) {
    case 8: goto l_F2C9;
    case 4: goto l_F2D1;
    case 1: goto l_F2F1;
    case 9: goto l_F2F7;
    case 7: goto l_F300;
    case 2: goto l_F302;
    case 3: goto l_F303;
    case 5: goto l_F308;
    case 6: goto l_F30A;
    default: break;
    }
    lda_zpx(meter_slots);
    if (bpl_back()) return tail(func_F2BA);
    and_imm(0x7F);
    tay();
    lda_absy(weapon_energy);
    and_imm(0x7F);
    sta_zp(tmp_00);
l_F2C9:
    lda_absx(meter_attribute_table);
    sta_zp(tmp_01);
    lda_absx(meter_x_table);
l_F2D1:
    sta_zp(tmp_02);
    ldx_zp(oam_index);
    if (beq()) goto l_F310;
    lda_imm(0x48);
    sta_zp(tmp_03);
l_F2DB:
    lda_zp(tmp_01);
    sta_absx(oam_buffer + 2);
    lda_zp(tmp_02);
    sta_absx(oam_buffer + 3);
    lda_zp(tmp_03);
    sta_absx(oam_buffer + 0);
    lda_zp(tmp_00);
    ldy_imm(0x04);
    sec();
    sbc_imm(0x04);
l_F2F1:
    if (bcs()) goto l_F2F7;
    ldy_zp(tmp_00);  // fewer than four left: they all go in this sprite
    lda_imm(0x00);
l_F2F7:
    sta_zp(tmp_00);
    lda_absy(meter_tile_table);
    sta_absx(oam_buffer + 1);
    inx();
l_F300:
    inx();
    inx();
l_F302:
    inx();
l_F303:
    if (beq()) goto l_F310;
    lda_zp(tmp_03);
    sec();
l_F308:
    sbc_imm(0x08);
l_F30A:
    sta_zp(tmp_03);
    cmp_imm(0x10);
    if (bne_back()) goto l_F2DB;
l_F310:
    stx_zp(oam_index);
    return rts();
}
ENTRY(func_F2BB, func_F2BB_body, 0);
ENTRY(func_F2C9, func_F2BB_body, 8);
ENTRY(func_F2D1, func_F2BB_body, 4);
ENTRY(func_F2F1, func_F2BB_body, 1);
ENTRY(func_F2F7, func_F2BB_body, 9);
ENTRY(func_F300, func_F2BB_body, 7);
ENTRY(func_F302, func_F2BB_body, 2);
ENTRY(func_F303, func_F2BB_body, 3);
ENTRY(func_F308, func_F2BB_body, 5);
ENTRY(func_F30A, func_F2BB_body, 6);

// $F2DB: the meter's per-sprite loop from OAM offset X, tmp_00-tmp_03 set up.
ROUTINE(func_F2DB) {
l_F2DB:
    lda_zp(tmp_01);
    sta_absx(oam_buffer + 2);
    lda_zp(tmp_02);
    sta_absx(oam_buffer + 3);
    lda_zp(tmp_03);
    sta_absx(oam_buffer + 0);
    lda_zp(tmp_00);
    ldy_imm(0x04);
    sec();
    sbc_imm(0x04);
    if (bcs()) goto l_F2F7;
    ldy_zp(tmp_00);
    lda_imm(0x00);
l_F2F7:
    sta_zp(tmp_00);
    lda_absy(meter_tile_table);
    sta_absx(oam_buffer + 1);
    inx();
    inx();
    inx();
    inx();
    if (beq()) goto l_F310;
    lda_zp(tmp_03);
    sec();
    sbc_imm(0x08);
    sta_zp(tmp_03);
    cmp_imm(0x10);
    if (bne_back()) goto l_F2DB;
l_F310:
    stx_zp(oam_index);
    return rts();
}

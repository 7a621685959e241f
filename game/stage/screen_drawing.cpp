// Screen and block writers of the fixed bank ($EE57-$F02F): erase under an object, the
// single-block redraw, the attribute-table record and the screen draw step. Each builds one
// record list in ppu_update_buffer and raises ppu_update_flag for the NMI's flush.
#include "game/ram.h"
#include "game/stage/internal.h"
#include "runtime/kit.h"

namespace {
// Fixed-bank table: block column within a group of four -> offset from $0780 of its first
// tile in the first tile-row record of the screen draw step.
constexpr uint16_t draw_column_offset = 0xF030;
// Record bytes of the lists, by their place in the buffer.
constexpr uint16_t buf = ppu_update_buffer;
}  // namespace

// $EE57: queue the erase of the 16 x 16 metatile under object X (two rows of two tiles 0 in
// name table $2000). Carry set and nothing queued while a list is pending; else carry clear.
// X, Y kept.
BODY(func_EE57_body) {
    switch (entry) {
    case 1: goto l_EE86;
    case 2: goto l_EEA9;
    case 3: goto l_EEAA;
    case 4: goto l_EE8E;
    case 5: goto l_EE6C;
    case 6: goto l_EEA2;
    case 7: goto l_EE88;
    case 8: goto l_EE81;
    case 9: goto l_EE6D;
    case 10: goto l_EE60;
    case 11: goto l_EE83;
    case 12: goto l_EE79;
    default: break;
    }
    lda_zp(ppu_update_flag);
    ora_zp(ppu_column_flag);
    sec();
    if (bne()) goto l_EEAA;
    lda_imm(0x08);
l_EE60:
    // addr_hi := $20 + y / 64 (from $08 and the top two bits of y AND $F0).
    sta_abs(buf);
    lda_absx(obj_y);
    and_imm(0xF0);
    asl_a();
    rol_abs(buf);
l_EE6C:
    asl_a();
l_EE6D:
    rol_abs(buf);
    sta_abs(buf + 1);
    lda_absx(obj_x);
    and_imm(0xF0);
    lsr_a();
l_EE79:
    lsr_a();
    lsr_a();
    ora_abs(buf + 1);
    sta_abs(buf + 1);
l_EE81:
    ora_imm(0x20);
l_EE83:
    sta_abs(buf + 6);
l_EE86:
    lda_imm(0x01);
l_EE88:
    sta_abs(buf + 2);
    sta_abs(buf + 7);
l_EE8E:
    lda_abs(buf);
    sta_abs(buf + 5);
    lda_imm(0x00);
    sta_abs(buf + 3);
    sta_abs(buf + 4);
    sta_abs(buf + 8);
    sta_abs(buf + 9);
l_EEA2:
    lda_imm(0xFF);
    sta_abs(buf + 10);
    sta_zp(ppu_update_flag);
l_EEA9:
    clc();
l_EEAA:
    return rts();
}
ENTRY(func_EE57, func_EE57_body, 0);
ENTRY(func_EE86, func_EE57_body, 1);
ENTRY(func_EEA9, func_EE57_body, 2);
ENTRY(func_EEAA, func_EE57_body, 3);
ENTRY(func_EE8E, func_EE57_body, 4);
ENTRY(func_EE6C, func_EE57_body, 5);
ENTRY(func_EEA2, func_EE57_body, 6);
ENTRY(func_EE88, func_EE57_body, 7);
ENTRY(func_EE81, func_EE57_body, 8);
ENTRY(func_EE6D, func_EE57_body, 9);
ENTRY(func_EE60, func_EE57_body, 10);
ENTRY(func_EE83, func_EE57_body, 11);
ENTRY(func_EE79, func_EE57_body, 12);

// $EEAB: queue block block_index of name table tmp_10: four tile-row records of 4 tiles and
// its attribute byte (two tile rows only in block row 7). The block comes from layout Y, or
// with bg_change set from block id tmp_11. attribute_shadow is left as it was. X = $FF.
// $EF2D: the same from the decoded tile_block_buffer and attribute byte tmp_10.
BODY(func_EEAB_body) {
    switch (entry) {
    case 1: goto l_EEE7;
    case 2: goto l_EEC6;
    case 3: goto l_EEF8;
    case 4: goto l_EED0;
    case 5: goto l_EEDB;
    case 6: goto l_EEEA;
    case 7: goto l_EF00;
    case 8: goto l_EF58;
    case 9: goto l_EF44;
    case 10: goto l_EF05;
    case 11: goto l_EF54;
    case 12: goto l_EF32;
    case 13: goto l_EF2A;
    case 14: goto l_EF4C;
    case 15: goto l_EF20;
    case 16: goto l_EED9;
    case 17: goto l_EF5F;
    case 18: goto l_EEED;
    case 19: goto l_EEC2;
    case 20: goto l_EF02;
    case 21: goto l_EEEF;
    case 22: goto l_EF2F;
    case 23: goto l_EF13;
    case 24: goto l_EF26;
    case 25: goto l_EF65;
    case 26: goto l_EF2D;
    default: break;
    }
    // Record headers: addr_hi from 2 shifted with block_index AND $F8 four times, addr_lo the
    // rest of that and the block column x 4, one tile row ($20) further per record.
    lda_imm(0x02);
    sta_abs(buf);
    lda_imm(0x00);
    sta_abs(buf + 0x1E);
    lda_zp(block_index);
    and_imm(0xF8);
    asl_a();
    rol_abs(buf);
    asl_a();
    rol_abs(buf);
    asl_a();
l_EEC2:
    rol_abs(buf);
    asl_a();
l_EEC6:
    rol_abs(buf);
    sta_zp(tmp_00);
    lda_zp(block_index);
    and_imm(0x07);
    asl_a();
l_EED0:
    ldx_imm(0x03);
    asl_a();
    ora_zp(tmp_00);
    sta_abs(buf + 0x01);
    clc();
l_EED9:
    adc_imm(0x20);
l_EEDB:
    sta_abs(buf + 0x08);
    clc();
    adc_imm(0x20);
    sta_abs(buf + 0x0F);
    clc();
    adc_imm(0x20);
l_EEE7:
    sta_abs(buf + 0x16);
l_EEEA:
    lda_abs(buf);
l_EEED:
    ora_zp(tmp_10);
l_EEEF:
    sta_abs(buf);
    sta_abs(buf + 0x07);
    sta_abs(buf + 0x0E);
l_EEF8:
    sta_abs(buf + 0x15);
    // Attribute record: $23 OR the name-table bits, $C0 OR block_index, one byte.
    ora_imm(0x03);
    sta_abs(buf + 0x1C);
l_EF00:
    lda_zp(block_index);
l_EF02:
    stx_abs(buf + 0x02);
l_EF05:
    stx_abs(buf + 0x09);
    stx_abs(buf + 0x10);
    ora_imm(0xC0);
    sta_abs(buf + 0x1D);
    stx_abs(buf + 0x17);
l_EF13:
    lda_zp(bg_change);
    if (beq()) goto l_EF26;
    lda_imm(0x00);
    sta_zp(tmp_01);
    lda_zp(tmp_11);
    if (!jsr(0xEF1D, func_E88D)) return;
l_EF20:
    if (!jsr(0xEF20, func_E7F4)) return;
    jmp_label();
    goto l_EF2D;
l_EF26:
    tya();
    if (!jsr(0xEF27, func_E8B4)) return;
l_EF2A:
    if (!jsr(0xEF2A, func_E7F1)) return;
l_EF2D:
    // Tile columns 3 down to 0 of the four tile rows into the four records.
    ldx_imm(0x03);
l_EF2F:
    lda_absx(tile_block_buffer);
l_EF32:
    sta_absx(buf + 0x03);
    lda_absx(tile_block_buffer + 4);
    sta_absx(buf + 0x0A);
    lda_absx(tile_block_buffer + 8);
    sta_absx(buf + 0x11);
    lda_absx(tile_block_buffer + 12);
l_EF44:
    sta_absx(buf + 0x18);
    dex();
    if (bpl_back()) goto l_EF2F;
    lda_zp(tmp_10);
l_EF4C:
    sta_abs(buf + 0x1F);
    stx_abs(buf + 0x20);
    lda_zp(block_index);
l_EF54:
    and_imm(0x3F);
    cmp_imm(0x38);
l_EF58:
    if (bcc()) goto l_EF65;
    // Block row 7 shows only its top two tile rows: the attribute record follows them.
    ldy_imm(0x04);
l_EF5C:
    lda_absy(buf + 0x1C);
l_EF5F:
    sta_absy(buf + 0x0E);
    dey();
    if (bpl_back()) goto l_EF5C;
l_EF65:
    stx_zp(ppu_update_flag);
    return rts();
}
ENTRY(func_EEAB, func_EEAB_body, 0);
ENTRY(func_EEE7, func_EEAB_body, 1);
ENTRY(func_EEC6, func_EEAB_body, 2);
ENTRY(func_EEF8, func_EEAB_body, 3);
ENTRY(func_EED0, func_EEAB_body, 4);
ENTRY(func_EEDB, func_EEAB_body, 5);
ENTRY(func_EEEA, func_EEAB_body, 6);
ENTRY(func_EF00, func_EEAB_body, 7);
ENTRY(func_EF58, func_EEAB_body, 8);
ENTRY(func_EF44, func_EEAB_body, 9);
ENTRY(func_EF05, func_EEAB_body, 10);
ENTRY(func_EF54, func_EEAB_body, 11);
ENTRY(func_EF32, func_EEAB_body, 12);
ENTRY(func_EF2A, func_EEAB_body, 13);
ENTRY(func_EF4C, func_EEAB_body, 14);
ENTRY(func_EF20, func_EEAB_body, 15);
ENTRY(func_EED9, func_EEAB_body, 16);
ENTRY(func_EF5F, func_EEAB_body, 17);
ENTRY(func_EEED, func_EEAB_body, 18);
ENTRY(func_EEC2, func_EEAB_body, 19);
ENTRY(func_EF02, func_EEAB_body, 20);
ENTRY(func_EEEF, func_EEAB_body, 21);
ENTRY(func_EF2F, func_EEAB_body, 22);
ENTRY(func_EF13, func_EEAB_body, 23);
ENTRY(func_EF26, func_EEAB_body, 24);
ENTRY(func_EF65, func_EEAB_body, 25);
// $EF2D: queue the block decoded in tile_block_buffer (attribute byte tmp_10) at block_index.
ENTRY(func_EF2D, func_EEAB_body, 26);

// $EF68: queue the whole attribute table of name table tmp_10 from attribute_shadow and mark
// the screen draw complete (screen_draw_done := 0). X kept, Y = $FF.
BODY(func_EF68_body) {
    switch (entry) {
    case 1: goto l_EF7A;
    case 2: goto l_EF83;
    case 3: goto l_EF7D;
    case 4: goto l_EF80;
    case 5: goto l_EF86;
    default: break;
    }
    lda_imm(0x00);
    sta_zp(screen_draw_done);
    lda_imm(0x23);
    ora_zp(tmp_10);
    sta_abs(buf);
    lda_imm(0xC0);
    sta_abs(buf + 1);
    ldy_imm(0x3F);
l_EF7A:
    sty_abs(buf + 2);
l_EF7D:
    lda_absy(attribute_shadow);
l_EF80:
    sta_absy(buf + 3);
l_EF83:
    dey();
    if (bpl_back()) goto l_EF7D;
l_EF86:
    sty_abs(buf + 0x43);
    sty_zp(ppu_update_flag);
    return rts();
}
ENTRY(func_EF68, func_EF68_body, 0);
ENTRY(func_EF7A, func_EF68_body, 1);
ENTRY(func_EF83, func_EF68_body, 2);
ENTRY(func_EF7D, func_EF68_body, 3);
ENTRY(func_EF80, func_EF68_body, 4);
ENTRY(func_EF86, func_EF68_body, 5);

// $EF8C: one step of painting name table tmp_10 from the screen at screen_ptr: the next half
// row of four blocks (tile rows in four records, attribute bytes into attribute_shadow), or
// with all 64 queued ($40) the attribute table. screen_draw_done is 0 again after the 17th.
BODY(func_EF8C_body) {
    switch (entry) {
    case 1: goto l_F019;
    case 2: goto l_F01B;
    case 3: goto l_F021;
    case 4: goto l_F00C;
    case 5: goto l_F003;
    case 6: goto l_F004;
    case 7: goto l_F02A;
    case 8: goto l_F010;
    case 9: goto l_F011;
    case 10: goto l_F01D;
    case 11: goto l_F013;
    case 12: goto l_F005;
    case 13: goto l_F007;
    case 14: goto l_F008;
    case 15: goto l_F001;
    case 16: goto l_EFBA;
    case 17: goto l_F00F;
    case 18: goto l_F01F;
    case 19: goto l_EFA9;
    case 20: goto l_F028;
    case 21: goto l_F02D;
    case 22: goto l_F015;
    case 23: goto l_F00A;
    case 24: goto l_F024;
    case 25: goto l_EFE9;
    case 26: goto l_EFF6;
    case 27: goto l_EFFE;
    case 28: goto l_EFFF;
    case 29: goto l_EFA2;
    case 30: goto l_EFC5;
    case 31: goto l_EFD5;
    case 32: goto l_EFDD;
    case 33: goto l_EFFD;
    case 34: goto l_EFC2;
    case 35: goto l_EFCF;
    case 36: goto l_EF97;
    case 37: goto l_EFE6;
    case 38: goto l_EFBD;
    default: break;
    }
    lda_zp(screen_draw_done);
    cmp_imm(0x40);
    if (bne()) goto l_EF95;
    return jmp(func_EF68);
l_EF95:
    sta_zp(block_index);
l_EF97:
    // Record headers as in the single-block redraw, 19 bytes apart, 16 tiles each.
    lda_imm(0x02);
    sta_zp(tmp_00);
    lda_zp(block_index);
    and_imm(0xF8);
    asl_a();
    rol_zp(tmp_00);
l_EFA2:
    asl_a();
    rol_zp(tmp_00);
    asl_a();
    rol_zp(tmp_00);
    asl_a();
l_EFA9:
    rol_zp(tmp_00);
    sta_zp(tmp_01);
    lda_zp(block_index);
    and_imm(0x07);
    asl_a();
    asl_a();
    ora_zp(tmp_01);
    sta_abs(buf + 0x01);
    adc_imm(0x20);  // carry is clear from the shifts
l_EFBA:
    sta_abs(buf + 0x14);
l_EFBD:
    adc_imm(0x20);
    sta_abs(buf + 0x27);
l_EFC2:
    clc();
    adc_imm(0x20);
l_EFC5:
    sta_abs(buf + 0x3A);
    ldx_imm(0x0F);
    stx_abs(buf + 0x02);
    lda_zp(tmp_00);
l_EFCF:
    stx_abs(buf + 0x15);
    stx_abs(buf + 0x28);
l_EFD5:
    ora_zp(tmp_10);
    sta_abs(buf + 0x00);
    sta_abs(buf + 0x13);
l_EFDD:
    sta_abs(buf + 0x26);
    sta_abs(buf + 0x39);
    stx_abs(buf + 0x3B);
l_EFE6:
    // One block: decode it, copy its 4 x 4 tiles into the records, keep its attribute byte.
    if (!jsr(0xEFE6, func_E7F1)) return;
l_EFE9:
    inc_zp(screen_draw_done);
    lda_zp(block_index);
    and_imm(0x03);
    tay();
    lda_absy(draw_column_offset);
    tay();
    ldx_imm(0x00);
l_EFF6:
    lda_absx(tile_block_buffer);
    sta_absy(buf);
    inx();
l_EFFD:
    iny();
l_EFFE:
    txa();
l_EFFF:
    and_imm(0x03);
l_F001:
    if (bne_back()) goto l_EFF6;
l_F003:
    tya();
l_F004:
    clc();
l_F005:
    adc_imm(0x0F);
l_F007:
    tay();
l_F008:
    cpy_imm(0x4C);
l_F00A:
    if (bcc_back()) goto l_EFF6;
l_F00C:
    // The block's attribute byte into attribute_shadow; on to the next block.
    ldx_zp(block_index);
    inx();
l_F00F:
    txa();
l_F010:
    tay();
l_F011:
    lda_zp(tmp_10);
l_F013:
    ldx_zp(block_index);
l_F015:
    sta_absx(attribute_shadow);
    tya();
l_F019:
    sty_zp(block_index);
l_F01B:
    and_imm(0x03);
l_F01D:
    if (bne_back()) goto l_EFE6;
l_F01F:
    // Terminator after four tile rows, or after two in block row 7 (rows 28-29).
    ldx_imm(0xFF);
l_F021:
    stx_abs(buf + 0x4C);
l_F024:
    lda_zp(block_index);
    cmp_imm(0x39);
l_F028:
    if (bcc()) goto l_F02D;
l_F02A:
    stx_abs(buf + 0x26);
l_F02D:
    stx_zp(ppu_update_flag);
    return rts();
}
ENTRY(func_EF8C, func_EF8C_body, 0);
ENTRY(func_F019, func_EF8C_body, 1);
ENTRY(func_F01B, func_EF8C_body, 2);
ENTRY(func_F021, func_EF8C_body, 3);
ENTRY(func_F00C, func_EF8C_body, 4);
ENTRY(func_F003, func_EF8C_body, 5);
ENTRY(func_F004, func_EF8C_body, 6);
// $F02A: X into $07A6 (ends the list after two tile rows) and into ppu_update_flag.
ENTRY(func_F02A, func_EF8C_body, 7);
ENTRY(func_F010, func_EF8C_body, 8);
ENTRY(func_F011, func_EF8C_body, 9);
ENTRY(func_F01D, func_EF8C_body, 10);
ENTRY(func_F013, func_EF8C_body, 11);
ENTRY(func_F005, func_EF8C_body, 12);
ENTRY(func_F007, func_EF8C_body, 13);
ENTRY(func_F008, func_EF8C_body, 14);
ENTRY(func_F001, func_EF8C_body, 15);
ENTRY(func_EFBA, func_EF8C_body, 16);
ENTRY(func_F00F, func_EF8C_body, 17);
ENTRY(func_F01F, func_EF8C_body, 18);
ENTRY(func_EFA9, func_EF8C_body, 19);
ENTRY(func_F028, func_EF8C_body, 20);
// $F02D: ppu_update_flag := X.
ENTRY(func_F02D, func_EF8C_body, 21);
ENTRY(func_F015, func_EF8C_body, 22);
ENTRY(func_F00A, func_EF8C_body, 23);
ENTRY(func_F024, func_EF8C_body, 24);
ENTRY(func_EFE9, func_EF8C_body, 25);
ENTRY(func_EFF6, func_EF8C_body, 26);
ENTRY(func_EFFE, func_EF8C_body, 27);
ENTRY(func_EFFF, func_EF8C_body, 28);
ENTRY(func_EFA2, func_EF8C_body, 29);
ENTRY(func_EFC5, func_EF8C_body, 30);
ENTRY(func_EFD5, func_EF8C_body, 31);
ENTRY(func_EFDD, func_EF8C_body, 32);
ENTRY(func_EFFD, func_EF8C_body, 33);
ENTRY(func_EFC2, func_EF8C_body, 34);
ENTRY(func_EFCF, func_EF8C_body, 35);
ENTRY(func_EF97, func_EF8C_body, 36);
ENTRY(func_EFE6, func_EF8C_body, 37);
ENTRY(func_EFBD, func_EF8C_body, 38);

// Transition scrolls and row streaming ($E5D1-$E68E, $E698-$E7C5), part of func_DBB3_body.
// The 64-frame horizontal scroll into the next room, the 80-frame vertical scroll through
// the 30-row name-table ring, and the row streaming that queues each tile row (and the
// attribute row of its block row) the vertical scroll brings into view. The bytes
// $E68F-$E697 are never entered; the row streaming's tables follow its code at $E7C6.
#include "game/kernel/kernel.h"
#include "game/ram.h"
#include "game/stage/internal.h"
#include "game/stage/stage.h"
#include "runtime/kit.h"

// $E5D1: horizontal transition scroll: object slots 31-1 cleared, then 4 pixels a frame
// (a column queued at each tile boundary) while the player moves right by $D0/256 pixel,
// until scroll_x is 0 again on the next screen; the new room's graphics at the end
// (leaves prg_r7 = 1). A, X, Y, tmp_00-tmp_06, tmp_10 clobbered.
SEGMENT(transition_scroll_segment, 0xE5D1) {
    switch (at) {
    case 0xE5D1: goto l_E5D1;
    case 0xE5D4: goto l_E5D4;
    case 0xE5DF: goto l_E5DF;
    case 0xE614: goto l_E614;
    case 0xE623: goto l_E623;
    case 0xE638: goto l_E638;
    case 0xE650: goto l_E650;
    case 0xE653: goto l_E653;
    case 0xE660: goto l_E660;
    case 0xE67A: goto l_E67A;
    case 0xE606: goto l_E606;
    case 0xE684: goto l_E684;
    default: return segment_miss(at);
    }
l_E5D1:
    if (!jsr(0xE5D1, func_C628)) return;
l_E5D4:
    lda_zp(scroll_x);
    clc();
    adc_imm(0x04);
    sta_zp(scroll_x);
    if (bcc()) goto l_E5DF;
    inc_zp(camera_screen);
l_E5DF:
    lda_imm(0x01);
    sta_zp(tmp_10);
    if (!jsr(0xE5E3, func_E467)) return;
    lda_zp(scroll_x);
    sta_zp(prev_scroll_x);
    lda_abs(obj_x_sub);
    clc();
    adc_imm(0xD0);
    sta_abs(obj_x_sub);
    lda_abs(obj_x);
    adc_imm(0x00);
    sta_abs(obj_x);
    lda_abs(obj_x_screen);
    adc_imm(0x00);
    sta_abs(obj_x_screen);
    if (!jsr(0xE603, func_FF57)) return;
l_E606:
    lda_zp(scroll_x);
    if (bne_back()) goto l_E5D4;
    lda_zp(stage);
    sta_zp(prg_r7);
    if (!jsr(0xE60E, func_FF6B)) return;
    return jmp(func_C83D);

    // $E614: vertical transition scroll (stream_dir 4 down, 8 up; scroll_y = 0): object
    // slots 31-1 cleared, the row streaming seeded from $E7EB, then 3 lines a frame with
    // the player moved against the scroll and one row streamed at each tile boundary,
    // until scroll_y is 0 again (80 frames). A, X, Y, tmp_00-tmp_06, tmp_10, tmp_11
    // clobbered; the stage's data bank mapped.
l_E614:
    if (!jsr(0xE614, func_C628)) return;
    lda_zp(stream_dir);
    and_imm(0x04);
    lsr_a();
    lsr_a();
    tax();
    lda_absx(row_stream_first_row);
    sta_zp(stream_column);
l_E623:
    lda_zp(stream_dir);
    and_imm(0x04);
    if (beq()) goto l_E653;
    // Down: the view moves 3 lines down the ring (240 wraps to 0), the player 2.75 up.
    lda_zp(scroll_y);
    clc();
    adc_imm(0x03);
    sta_zp(scroll_y);
    cmp_imm(0xF0);
    if (bcc()) goto l_E638;
    adc_imm(0x0F);  // carry set: 16 more
    sta_zp(scroll_y);
l_E638:
    lda_abs(obj_y_sub);
    sec();
    sbc_imm(0xC0);
    sta_abs(obj_y_sub);
    lda_abs(obj_y);
    sbc_imm(0x02);
    sta_abs(obj_y);
    if (bcs()) goto l_E650;
    sbc_imm(0x0F);  // carry clear: 16 more
    sta_abs(obj_y);
l_E650:
    jmp_label();
    goto l_E67A;
l_E653:
    // Up: the view moves 3 lines up the ring (below 0 wraps to 237-239), the player down.
    lda_zp(scroll_y);
    sec();
    sbc_imm(0x03);
    sta_zp(scroll_y);
    if (bcs()) goto l_E660;
    sbc_imm(0x0F);  // carry clear: 16 more
    sta_zp(scroll_y);
l_E660:
    lda_abs(obj_y_sub);
    clc();
    adc_imm(0xC0);
    sta_abs(obj_y_sub);
    lda_abs(obj_y);
    adc_imm(0x02);
    sta_abs(obj_y);
    cmp_imm(0xF0);
    if (bcc()) goto l_E67A;
    adc_imm(0x0F);  // carry set: 16 more
    sta_abs(obj_y);
l_E67A:
    if (!jsr(0xE67A, func_E698)) return;
    lda_zp(scroll_y);
    sta_zp(prev_scroll_y);
    if (!jsr(0xE681, func_FF57)) return;
l_E684:
    lda_zp(scroll_y);
    if (bne_back()) goto l_E623;
    lda_zp(stage);
    sta_zp(prg_r7);
    return jmp(func_FF6B);
}

// $E698: row streaming: when the vertical scroll crossed a tile-row boundary since
// prev_scroll_y, steps stream_column one row in the direction of stream_dir and queues that
// row of screen stream_screen: on a decode row, the tile row with (up) or without (down)
// the block row's attribute record, the pair's other row kept at $07AF; otherwise that
// saved row ($E79F). ppu_update_flag := $FF when a list is queued. A, X, Y, tmp_00-tmp_06,
// tmp_10, tmp_11, block_index, screen_ptr clobbered; the stage's data bank left mapped.
SEGMENT(row_streaming_segment, 0xE698) {
    switch (at) {
    case 0xE698: goto l_E698;
    case 0xE6A8: goto l_E6A8;
    case 0xE6AB: goto l_E6AB;
    case 0xE6B7: goto l_E6B7;
    case 0xE6C2: goto l_E6C2;
    case 0xE6D6: goto l_E6D6;
    case 0xE6E2: goto l_E6E2;
    case 0xE70A: goto l_E70A;
    case 0xE729: goto l_E729;
    case 0xE799: goto l_E799;
    case 0xE79F: goto l_E79F;
    case 0xE7A1: goto l_E7A1;
    default: return segment_miss(at);
    }
l_E698:
    lda_zp(scroll_y);
    sec();
    sbc_zp(prev_scroll_y);
    sta_zp(tmp_03);
    if (bpl()) goto l_E6A8;
    eor_imm(0xFF);
    clc();
    adc_imm(0x01);
    sta_zp(tmp_03);
l_E6A8:
    if (bne()) goto l_E6AB;
    return rts();
l_E6AB:
    // The scroll position seen in the direction of travel: as it is going down,
    // complemented going up.
    lda_zp(stream_dir);
    and_imm(0x04);
    cmp_imm(0x04);
    lda_zp(prev_scroll_y);
    if (bcs()) goto l_E6B7;
    eor_imm(0xFF);
l_E6B7:
    and_imm(0x07);
    clc();
    adc_zp(tmp_03);
    lsr_a();
    lsr_a();
    lsr_a();
    if (bne()) goto l_E6C2;
    return rts();
l_E6C2:
    lda_zp(stream_dir);
    and_imm(0x04);
    lsr_a();
    lsr_a();
    tax();
    lda_zp(stream_column);
    clc();
    adc_absx(row_stream_step);
    cmp_imm(0x1E);
    if (bcc()) goto l_E6D6;
    lda_absx(row_stream_wrap_row);
l_E6D6:
    sta_zp(stream_column);
    and_imm(0x01);
    cmp_absx(row_stream_decode_parity);
    if (beq()) goto l_E6E2;
    jmp_label();
    goto l_E79F;
l_E6E2:
    // Decode the whole block row: tile row r now, its partner saved for the next crossing.
    lda_zp(stage);
    sta_zp(prg_r7);
    if (!jsr(0xE6E6, func_FF6B)) return;
    ldy_zp(stream_screen);
    if (!jsr(0xE6EB, func_E8B1)) return;
    lda_zp(stream_column);
    and_imm(0x1C);
    asl_a();
    sta_zp(block_index);
    lda_imm(0x23);
    sta_abs(ppu_update_buffer + 0x23);
    lda_zp(block_index);
    ora_imm(0xC0);
    sta_abs(ppu_update_buffer + 0x24);
    lda_imm(0x07);
    sta_abs(ppu_update_buffer + 0x25);
    lda_imm(0x00);
    sta_zp(tmp_03);
l_E70A:
    ldx_zp(block_index);
    lda_absx(attribute_shadow);
    sta_zp(tmp_11);
    if (!jsr(0xE711, func_E7F1)) return;
    lda_zp(stream_column);
    and_imm(0x03);
    tax();
    lda_absx(row_stream_tile_offset);
    sta_zp(tmp_04);
    lda_absx(row_stream_saved_offset);
    sta_zp(tmp_05);
    lda_imm(0x04);
    sta_zp(tmp_06);
    ldy_zp(tmp_03);
l_E729:
    ldx_zp(tmp_04);
    lda_absx(tile_block_buffer);
    sta_absy(ppu_update_buffer + 0x03);
    ldx_zp(tmp_05);
    lda_absx(tile_block_buffer);
    sta_absy(row_saved_tiles);
    inc_zp(tmp_04);
    inc_zp(tmp_05);
    iny();
    dec_zp(tmp_06);
    if (bne_back()) goto l_E729;
    sty_zp(tmp_03);
    // The half of the block's attribute byte that covers the rows streamed, the other
    // half from the shadow.
    lda_zp(stream_column);
    and_imm(0x03);
    tax();
    lda_zp(tmp_10);
    and_absx(row_stream_new_attr_mask);
    sta_zp(tmp_10);
    lda_zp(tmp_11);
    and_absx(row_stream_old_attr_mask);
    ora_zp(tmp_10);
    sta_zp(tmp_11);
    ldx_zp(block_index);
    sta_absx(attribute_shadow);
    txa();
    and_imm(0x07);
    tax();
    lda_zp(tmp_11);
    sta_absx(ppu_update_buffer + 0x26);
    inc_zp(block_index);
    lda_zp(block_index);
    and_imm(0x07);
    if (bne_back()) goto l_E70A;
    // Tile-row record header: block row k's name-table address plus the row within it.
    lda_zp(stream_column);
    lsr_a();
    lsr_a();
    tax();
    lda_absx(block_row_addr_hi);
    sta_abs(ppu_update_buffer);
    lda_zp(stream_column);
    and_imm(0x03);
    tay();
    lda_absx(block_row_addr_lo);
    ora_absy(row_stream_row_offset);
    sta_abs(ppu_update_buffer + 0x01);
    lda_imm(0x1F);
    sta_abs(ppu_update_buffer + 0x02);
    lda_zp(stream_dir);
    and_imm(0x04);
    lsr_a();
    lsr_a();
    tax();
    ldy_absx(row_stream_decode_end);
    lda_imm(0xFF);
l_E799:
    sta_absy(ppu_update_buffer);
    sta_zp(ppu_update_flag);
    return rts();

    // $E79F: the saved row of the pair (X = direction 0 up, 1 down): its 32 tiles into the
    // tile-row record, the row's low address bits, the attribute record's first byte put
    // back, and the terminator for this direction.
l_E79F:
    ldy_imm(0x1F);
l_E7A1:
    lda_absy(row_saved_tiles);
    sta_absy(ppu_update_buffer + 0x03);
    dey();
    if (bpl_back()) goto l_E7A1;
    lda_zp(stream_column);
    and_imm(0x03);
    tay();
    lda_abs(ppu_update_buffer + 0x01);
    and_imm(0x80);
    ora_absy(row_stream_row_offset);
    sta_abs(ppu_update_buffer + 0x01);
    lda_imm(0x23);
    sta_abs(ppu_update_buffer + 0x23);
    ldy_absx(row_stream_saved_end);
    lda_imm(0xFF);
    if (bne_back()) goto l_E799;  // always
    return fall_into(0xE7C6);     // not reached (A is $FF): the tables follow
}

ENTRY(func_E5D1, func_DBB3_body, 306);
ENTRY(func_E5D4, func_DBB3_body, 107);
ENTRY(func_E5DF, func_DBB3_body, 108);
ENTRY(func_E614, func_DBB3_body, 307);
ENTRY(func_E623, func_DBB3_body, 308);  // the vertical scroll from its loop head
ENTRY(func_E638, func_DBB3_body, 109);
ENTRY(func_E650, func_DBB3_body, 110);
ENTRY(func_E653, func_DBB3_body, 111);
ENTRY(func_E660, func_DBB3_body, 112);
ENTRY(func_E67A, func_DBB3_body, 11);
ENTRY(func_E698, func_DBB3_body, 309);
ENTRY(func_E6A8, func_DBB3_body, 113);
ENTRY(func_E6AB, func_DBB3_body, 114);
ENTRY(func_E6B7, func_DBB3_body, 310);  // from the row-crossing test, A = scroll position
ENTRY(func_E6C2, func_DBB3_body, 115);
ENTRY(func_E6D6, func_DBB3_body, 116);
ENTRY(func_E6E2, func_DBB3_body, 117);
ENTRY(func_E70A, func_DBB3_body, 118);
ENTRY(func_E729, func_DBB3_body, 119);
ENTRY(func_E799, func_DBB3_body, 120);
ENTRY(func_E79F, func_DBB3_body, 311);  // the saved-row case, X = direction
ENTRY(func_E7A1, func_DBB3_body, 121);

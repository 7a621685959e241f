// The streaming step and the column streaming ($E467-$E5C2), part of func_DBB3_body.
// After each horizontal scroll step the streaming step measures the scroll and, when it
// crossed an 8-pixel boundary, queues the name-table column that came into reach: its 30
// tiles from the stage's level data and, for an odd column, the 8 attribute bytes the
// column completes, merged into attribute_shadow. The list goes to name table $2000 with
// increment 32 (ppu_column_flag); the split screen keeps only the rows below its split.
// The tables behind the code ($E5C3-$E5D0) are the column step, the attribute masks and
// the seeds used when horizontal streaming follows vertical streaming.
#include "game/kernel/kernel.h"
#include "game/ram.h"
#include "game/stage/internal.h"
#include "game/stage/stage.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t column_step = 0xE5C3;        // 2 entries: left ($FF), right (+1)
constexpr uint16_t new_attribute_mask = 0xE5C5;  // 4 entries by stream_column AND 3
constexpr uint16_t old_attribute_mask = 0xE5C9;  // 4 entries by stream_column AND 3
constexpr uint16_t resume_scroll_x = 0xE5CD;     // 2 entries by direction: prev_scroll_x
constexpr uint16_t resume_column = 0xE5CF;       // 2 entries by direction: stream_column
}  // namespace

// $E467: the streaming step. tmp_10 = 1 (right) or 2 (left); measures scroll_x against
// prev_scroll_x and queues at most one column (carry clear: queued, set: nothing). In
// screen_mode 2 the list is cut to tile rows 20-29 and attribute rows 5-7, ppu_column_flag
// raised by the step itself, and the carry is set either way.
// $E4AF: the scroll measure (tmp_03 := |scroll_x - prev_scroll_x|, re-seed after vertical
// streaming), then on into $E4E5.
// $E4E5: queue a column when (A AND 7) + tmp_03 reaches the next 8-pixel boundary: A = the
// scroll position's low byte seen in the direction of travel, tmp_03 = pixels scrolled,
// tmp_10 = direction. Carry set: no boundary, nothing touched.
// $E4F1: queue the next column in direction tmp_10 without the boundary test; carry clear.
// $E50F: the direction changed: the same name-table column, from the next screen over.
// Each clobbers A, X, Y, tmp_00-tmp_03, tmp_10, tmp_11, block_index, screen_ptr and prg_r7.
SEGMENT(column_streaming_segment, 0xE467) {
    switch (at) {
    case 0xE467: goto l_E467;
    case 0xE489: goto l_E489;
    case 0xE49F: goto l_E49F;
    case 0xE4A1: goto l_E4A1;
    case 0xE4AC: goto l_E4AC;
    case 0xE4AF: goto l_E4AF;
    case 0xE4BB: goto l_E4BB;
    case 0xE4BD: goto l_E4BD;
    case 0xE4BF: goto l_E4BF;
    case 0xE4D8: goto l_E4D8;
    case 0xE4E1: goto l_E4E1;
    case 0xE4E5: goto l_E4E5;
    case 0xE4F1: goto l_E4F1;
    case 0xE50F: goto l_E50F;
    case 0xE517: goto l_E517;
    case 0xE52D: goto l_E52D;
    case 0xE55C: goto l_E55C;
    case 0xE587: goto l_E587;
    case 0xE5B4: goto l_E5B4;
    case 0xE5B7: goto l_E5B7;
    case 0xE5BF: goto l_E5BF;
    default: return segment_miss(at);
    }
l_E467:
    lda_zp(screen_mode);
    cmp_imm(0x02);
    if (bne()) goto l_E4AF;
    if (!jsr(0xE46D, func_E4AF)) return;
    if (bcs()) goto l_E4BD;
    // Split screen: the column record starts at tile row 20 ($2280 + column), 10 tiles.
    lda_abs(ppu_update_buffer);
    ora_imm(0x22);
    sta_abs(ppu_update_buffer);
    lda_abs(ppu_update_buffer + 1);
    ora_imm(0x80);
    sta_abs(ppu_update_buffer + 1);
    lda_imm(0x09);
    sta_abs(ppu_update_buffer + 2);
    ldx_imm(0x00);
l_E489:
    lda_absx(ppu_update_buffer + 0x17);
    sta_absx(ppu_update_buffer + 0x03);
    inx();
    cpx_imm(0x0A);
    if (bne_back()) goto l_E489;
    // An even column has no attribute records: the terminator follows the tiles; an odd
    // one keeps the records of block rows 5-7 and their terminator.
    lda_abs(ppu_update_buffer + 0x21);
    if (bpl()) goto l_E49F;
    sta_abs(ppu_update_buffer + 0x0D);
    jmp_label();
    goto l_E4AC;
l_E49F:
    ldx_imm(0x00);
l_E4A1:
    lda_absx(ppu_update_buffer + 0x35);
    sta_absx(ppu_update_buffer + 0x0D);
    inx();
    cpx_imm(0x0D);
    if (bne_back()) goto l_E4A1;
l_E4AC:
    sta_zp(ppu_column_flag);
    return rts();
l_E4AF:
    // tmp_03 := |scroll_x - prev_scroll_x|; no scroll: nothing to stream.
    lda_zp(scroll_x);
    sec();
    sbc_zp(prev_scroll_x);
    if (bpl()) goto l_E4BB;
    eor_imm(0xFF);
    clc();
    adc_imm(0x01);
l_E4BB:
    if (bne()) goto l_E4BF;
l_E4BD:
    sec();
    return rts();
l_E4BF:
    sta_zp(tmp_03);
    // The first column after vertical streaming starts from the seeds for this direction.
    lda_zp(stream_dir);
    and_imm(0x0C);
    if (beq()) goto l_E4D8;
    lda_zp(tmp_10);
    sta_zp(stream_dir);
    and_imm(0x01);
    tax();
    lda_absx(resume_scroll_x);
    sta_zp(prev_scroll_x);
    lda_absx(resume_column);
    sta_zp(stream_column);
l_E4D8:
    // The scroll position as seen in the direction of travel.
    lda_zp(tmp_10);
    lsr_a();
    if (bcc()) goto l_E4E1;
    lda_zp(prev_scroll_x);
    if (bcs()) goto l_E4E5;
l_E4E1:
    lda_zp(prev_scroll_x);
    eor_imm(0xFF);
l_E4E5:
    and_imm(0x07);
    clc();
    adc_zp(tmp_03);
    lsr_a();
    lsr_a();
    lsr_a();
    if (bne()) goto l_E4F1;
    sec();
    return rts();
l_E4F1:
    lda_zp(tmp_10);
    and_imm(0x01);
    tax();
    lda_zp(tmp_10);
    cmp_zp(stream_dir);
    sta_zp(stream_dir);
    if (bne()) goto l_E50F;
    // Next column; past column 31 (or before column 0) it belongs to the next screen over.
    lda_zp(stream_column);
    clc();
    adc_absx(column_step);
    cmp_imm(0x20);
    and_imm(0x1F);
    sta_zp(stream_column);
    if (bcs()) goto l_E50F;
    jmp_label();
    goto l_E517;
l_E50F:
    lda_zp(stream_screen);
    clc();
    adc_absx(column_step);
    sta_zp(stream_screen);
l_E517:
    lda_zp(stage);
    sta_zp(prg_r7);
    if (!jsr(0xE51B, func_FF6B)) return;
    lda_zp(stream_column);
    lsr_a();
    lsr_a();
    sta_zp(block_index);
    ldy_zp(stream_screen);
    if (!jsr(0xE526, func_E8B1)) return;
    lda_imm(0x00);
    sta_zp(tmp_03);
l_E52D:
    // One block row: the column's tiles of the block, and for an odd column its merged
    // attribute byte as a record of its own.
    if (!jsr(0xE52D, func_E7F1)) return;
    ldy_zp(block_index);
    lda_absy(attribute_shadow);
    sta_zp(tmp_11);
    lda_zp(stream_column);
    and_imm(0x03);
    tay();
    ldx_zp(tmp_03);
    lda_absy(tile_block_buffer);
    sta_absx(ppu_update_buffer + 0x03);
    lda_absy(tile_block_buffer + 0x04);
    sta_absx(ppu_update_buffer + 0x04);
    lda_zp(block_index);
    cmp_imm(0x38);
    if (bcs()) goto l_E55C;
    lda_absy(tile_block_buffer + 0x08);
    sta_absx(ppu_update_buffer + 0x05);
    lda_absy(tile_block_buffer + 0x0C);
    sta_absx(ppu_update_buffer + 0x06);
l_E55C:
    lda_zp(stream_column);
    lsr_a();
    if (bcc()) goto l_E587;
    lda_zp(tmp_10);
    and_absy(new_attribute_mask);
    sta_zp(tmp_10);
    lda_zp(tmp_11);
    and_absy(old_attribute_mask);
    ora_zp(tmp_10);
    ldy_zp(block_index);
    sta_absy(attribute_shadow);
    sta_absx(ppu_update_buffer + 0x24);
    lda_imm(0x23);
    sta_absx(ppu_update_buffer + 0x21);
    tya();
    ora_imm(0xC0);
    sta_absx(ppu_update_buffer + 0x22);
    lda_imm(0x00);
    sta_absx(ppu_update_buffer + 0x23);
l_E587:
    lda_zp(tmp_03);
    clc();
    adc_imm(0x04);
    sta_zp(tmp_03);
    lda_zp(block_index);
    clc();
    adc_imm(0x08);
    sta_zp(block_index);
    cmp_imm(0x40);
    if (bcc_back()) goto l_E52D;
    // The column record's header: name table $2000, column stream_column, 30 tiles.
    lda_imm(0x20);
    sta_abs(ppu_update_buffer);
    lda_zp(stream_column);
    sta_abs(ppu_update_buffer + 1);
    lda_imm(0x1D);
    sta_abs(ppu_update_buffer + 2);
    lda_zp(stream_column);
    lsr_a();
    lda_imm(0xFF);
    if (bcs()) goto l_E5B4;
    sta_abs(ppu_update_buffer + 0x21);
    if (bcc()) goto l_E5B7;
l_E5B4:
    sta_abs(ppu_update_buffer + 0x41);
l_E5B7:
    // The split screen raises the flag itself, after cutting the list.
    ldx_zp(screen_mode);
    cpx_imm(0x02);
    if (beq()) goto l_E5BF;
    sta_zp(ppu_column_flag);
l_E5BF:
    clc();
    return rts();
}
ENTRY(func_E467, func_DBB3_body, 259);
ENTRY(func_E489, func_DBB3_body, 18);
ENTRY(func_E49F, func_DBB3_body, 19);
ENTRY(func_E4A1, func_DBB3_body, 21);
ENTRY(func_E4AC, func_DBB3_body, 22);
ENTRY(func_E4AF, func_DBB3_body, 9);
ENTRY(func_E4BB, func_DBB3_body, 23);
ENTRY(func_E4BD, func_DBB3_body, 24);
ENTRY(func_E4BF, func_DBB3_body, 25);
ENTRY(func_E4D8, func_DBB3_body, 26);
ENTRY(func_E4E1, func_DBB3_body, 27);
ENTRY(func_E4E5, func_DBB3_body, 260);
ENTRY(func_E4F1, func_DBB3_body, 261);
ENTRY(func_E50F, func_DBB3_body, 262);
ENTRY(func_E517, func_DBB3_body, 28);
ENTRY(func_E52D, func_DBB3_body, 29);
ENTRY(func_E55C, func_DBB3_body, 31);
ENTRY(func_E587, func_DBB3_body, 32);
ENTRY(func_E5B4, func_DBB3_body, 33);
ENTRY(func_E5B7, func_DBB3_body, 34);
ENTRY(func_E5BF, func_DBB3_body, 35);

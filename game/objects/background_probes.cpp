// Background probes ($E8D6-$EBC5): terrain types at the points of a row or column probe set.
// A probe maps the stage's level data at $A000, walks the set's points through the level
// map (screen, block, metatile, metatile attribute), passes each type through the
// removable-block and opened-block filters and leaves the results in tmp_10 (OR of the
// types), probe_max_type and probe_types; for the player it may request a player state.
#include "game/kernel/kernel.h"
#include "game/objects/internal.h"
#include "game/ram.h"
#include "game/stage/stage.h"
#include "runtime/kit.h"

namespace {
// Fixed-bank tables.
constexpr uint16_t probe_row_offsets = 0xEBE2;     // set -> record offset from $EC10
constexpr uint16_t probe_rows = 0xEC10;            // n-1, dy, dx, then n-1 x steps
constexpr uint16_t probe_column_offsets = 0xECE1;  // set -> record offset from $ED07
constexpr uint16_t probe_columns = 0xED07;         // n-1, dx, dy, then n-1 y steps
constexpr uint16_t block_bit_masks = 0xEB82;
constexpr uint16_t opened_block_index = 0xEBC6;    // per stage; bit 7: no list
constexpr uint16_t opened_block_lists = 0xEBCE;    // camera screen, count-1, block indexes
// Level data at $A000.
constexpr uint16_t metatile_attributes = 0xBF00;
}  // namespace

// The prologue, epilogue and filters below, called by both probes.
void func_EB0C();
void func_EB24();
void func_EB30();
void func_EB8A();

// $E8D6: row probe of object X with row set Y: tmp_10 = OR of the types, probe_max_type
// the highest, probe_types[$42 + n-1-k] the type of point k; all 0 when the point row
// leaves the visible screen. Slot 0 on type $30 / $50 may set pending_player_state 6 / $0E.
// X kept, A = X, Y clobbered, prg_r7 as on entry. $E94D: the walk from its screen step.
BODY(func_E8D6_body) {
    switch (entry) {
    case 1: goto l_E94D;
    default: break;
    }
    lda_absy(probe_row_offsets);
    sta_zp(probe_index);
    if (!jsr(0xE8DB, func_EB0C)) return;
    tay();
    lda_absy(probe_rows);
    sta_zp(tmp_02);
    lda_absx(obj_y_screen);
    sta_zp(tmp_03);
    // The row: obj_y + dy, outside when it leaves lines $00-$EF or the object is on
    // another screen.
    lda_absy(probe_rows + 1);
    if (bmi()) goto l_up;
    clc();
    adc_absx(obj_y);
    if (bcs()) goto l_outside;
    cmp_imm(0xF0);
    if (bcc()) goto l_row;
l_outside:
    ldy_zp(tmp_02);
    lda_imm(0x00);
l_clear:
    sta_absy(probe_types);
    dey();
    if (bpl_back()) goto l_clear;
    return jmp(func_EB24);
l_up:
    clc();
    adc_absx(obj_y);
    if (bcc_back()) goto l_outside;
l_row:
    sta_zp(tmp_11);
    lda_zp(tmp_03);
    if (bne_back()) goto l_outside;
    // Block row and the upper / lower half of the block.
    lda_zp(tmp_11);
    lsr_a();
    lsr_a();
    and_imm(0x38);
    sta_zp(block_index);
    lda_zp(tmp_11);
    lsr_a();
    lsr_a();
    lsr_a();
    and_imm(0x02);
    sta_zp(tmp_03);
    // First point's x: obj_x_screen:obj_x + dx, dx sign-extended through tmp_04.
    lda_imm(0x00);
    sta_zp(tmp_04);
    lda_absy(probe_rows + 2);
    if (bpl()) goto l_add_dx;
    dec_zp(tmp_04);
l_add_dx:
    clc();
    adc_absx(obj_x);
    sta_zp(tmp_12);
    lda_absx(obj_x_screen);
    adc_zp(tmp_04);
    sta_zp(tmp_13);
    // Left / right half of the block and the block column.
    lda_zp(tmp_12);
    lsr_a();
    lsr_a();
    lsr_a();
    lsr_a();
    pha();
    and_imm(0x01);
    ora_zp(tmp_03);
    sta_zp(tmp_03);
    pla();
    lsr_a();
    ora_zp(block_index);
    sta_zp(block_index);
l_E94D:
    // Screen step: the stage's bank, then the layout of screen tmp_13.
    stx_zp(tmp_04);
    lda_zp(stage);
    sta_zp(prg_r7);
    if (!jsr(0xE953, func_FF6B)) return;
    ldx_zp(tmp_04);
    ldy_zp(tmp_13);
    if (!jsr(0xE95A, func_E8B1)) return;
l_block:
    if (!jsr(0xE95D, func_E882)) return;
l_point:
    ldy_zp(tmp_03);
    lda_indy(tmp_00);
    tay();
    lda_absy(metatile_attributes);
    and_imm(0xF0);
    if (!jsr(0xE96A, func_EB30)) return;
    if (!jsr(0xE96D, func_EB8A)) return;
    ldy_zp(tmp_02);
    sta_absy(probe_types);
    cmp_zp(probe_max_type);
    if (bcc()) goto l_or;
    sta_zp(probe_max_type);
l_or:
    ora_zp(tmp_10);
    sta_zp(tmp_10);
    // Next point: step x; a new metatile, block half, block or screen as bit 4 says.
    dec_zp(tmp_02);
    if (bmi()) goto l_deadly;
    inc_zp(probe_index);
    ldy_zp(probe_index);
    lda_zp(tmp_12);
    and_imm(0x10);
    sta_zp(tmp_04);
    lda_zp(tmp_12);
    clc();
    adc_absy(probe_rows + 2);
    sta_zp(tmp_12);
    and_imm(0x10);
    cmp_zp(tmp_04);
    if (beq_back()) goto l_point;
    lda_zp(tmp_03);
    eor_imm(0x01);
    sta_zp(tmp_03);
    and_imm(0x01);
    if (bne_back()) goto l_point;
    inc_zp(block_index);
    lda_zp(block_index);
    and_imm(0x07);
    if (bne_back()) goto l_block;
    inc_zp(tmp_13);
    dec_zp(block_index);
    lda_zp(block_index);
    and_imm(0x38);
    sta_zp(block_index);
    jmp_label();
    goto l_E94D;
l_deadly:
    // The player in deadly terrain, unless invulnerable, already hit or a state pends.
    txa();
    if (bne()) goto l_done;
    lda_zp(invuln_timer);
    ora_zp(pending_player_state);
    if (bne()) goto l_done;
    lda_zp(player_state);
    cmp_imm(0x06);
    if (beq()) goto l_done;
    cmp_imm(0x0E);
    if (beq()) goto l_done;
    lda_zp(probe_max_type);
    cmp_imm(0x30);
    if (bne()) goto l_not_30;
    lda_imm(0x06);
    sta_zp(pending_player_state);
l_not_30:
    cmp_imm(0x50);
    if (bne()) goto l_done;
    lda_imm(0x0E);
    sta_zp(pending_player_state);
l_done:
    return jmp(func_EB24);
}
ENTRY(func_E8D6, func_E8D6_body, 0);
ENTRY(func_E94D, func_E8D6_body, 1);

// $E9E3: column probe of object X with column set Y; results as the row probe. The first
// point's y is pulled into lines $00-$EF; later points stay on block row 7. Slot 0 on type
// $50 may set pending_player_state $0E. X kept, A = X, Y clobbered, prg_r7 as on entry.
ROUTINE(func_E9E3) {
    lda_absy(probe_column_offsets);
    sta_zp(probe_index);
    if (!jsr(0xE9E8, func_EB0C)) return;
    tay();
    lda_absy(probe_columns);
    sta_zp(tmp_02);
    // The column: obj_x_screen:obj_x + dx.
    lda_imm(0x00);
    sta_zp(tmp_04);
    lda_absy(probe_columns + 1);
    if (bpl()) goto l_add_dx;
    dec_zp(tmp_04);
l_add_dx:
    clc();
    adc_absx(obj_x);
    sta_zp(tmp_12);
    lda_absx(obj_x_screen);
    adc_zp(tmp_04);
    sta_zp(tmp_13);
    lda_zp(tmp_12);
    lsr_a();
    lsr_a();
    lsr_a();
    lsr_a();
    pha();
    and_imm(0x01);
    sta_zp(tmp_03);
    pla();
    lsr_a();
    sta_zp(block_index);
    // First point's y, kept inside lines $00-$EF.
    lda_absx(obj_y_screen);
    if (bmi()) goto l_top;
    if (bne()) goto l_bottom;
    lda_absy(probe_columns + 2);
    if (bmi()) goto l_up;
    clc();
    adc_absx(obj_y);
    if (bcs()) goto l_bottom;
    if (bcc()) goto l_check;
l_up:
    clc();
    adc_absx(obj_y);
    if (bcc()) goto l_top;
l_check:
    cmp_imm(0xF0);
    if (bcc()) goto l_row;
l_bottom:
    lda_imm(0xEF);
    if (bne()) goto l_row;
l_top:
    lda_imm(0x00);
l_row:
    sta_zp(tmp_11);
    lsr_a();
    lsr_a();
    and_imm(0x38);
    ora_zp(block_index);
    sta_zp(block_index);
    lda_zp(tmp_11);
    lsr_a();
    lsr_a();
    lsr_a();
    and_imm(0x02);
    ora_zp(tmp_03);
    sta_zp(tmp_03);
    // One screen and block lookup: all points share the x.
    stx_zp(tmp_04);
    lda_zp(stage);
    sta_zp(prg_r7);
    if (!jsr(0xEA57, func_FF6B)) return;
    ldx_zp(tmp_04);
    ldy_zp(tmp_13);
    if (!jsr(0xEA5E, func_E8B1)) return;
    if (!jsr(0xEA61, func_E882)) return;
l_point:
    ldy_zp(tmp_03);
    lda_indy(tmp_00);
    tay();
    lda_absy(metatile_attributes);
    and_imm(0xF0);
    if (!jsr(0xEA6E, func_EB30)) return;
    if (!jsr(0xEA71, func_EB8A)) return;
    ldy_zp(tmp_02);
    sta_absy(probe_types);
    cmp_zp(probe_max_type);
    if (bcc()) goto l_or;
    sta_zp(probe_max_type);
l_or:
    ora_zp(tmp_10);
    sta_zp(tmp_10);
    // Next point: step y; a new metatile, block half or block row as bit 4 says.
    dec_zp(tmp_02);
    if (bmi()) goto l_deadly;
    inc_zp(probe_index);
    ldy_zp(probe_index);
    lda_zp(tmp_11);
    and_imm(0x10);
    sta_zp(tmp_04);
    lda_zp(tmp_11);
    clc();
    adc_absy(probe_columns + 2);
    sta_zp(tmp_11);
    and_imm(0x10);
    cmp_zp(tmp_04);
    if (beq_back()) goto l_point;
    lda_zp(tmp_03);
    eor_imm(0x02);
    sta_zp(tmp_03);
    and_imm(0x02);
    if (bne_back()) goto l_point;
    lda_zp(block_index);
    clc();
    adc_imm(0x08);
    cmp_imm(0x40);
    if (bcs_back()) goto l_point;  // past the last block row: that block's upper half
    sta_zp(block_index);
    if (!jsr(0xEAB4, func_E882)) return;
    jmp_label();
    goto l_point;
l_deadly:
    txa();
    if (bne()) goto l_done;
    lda_zp(invuln_timer);
    ora_zp(pending_player_state);
    if (bne()) goto l_done;
    lda_zp(player_state);
    cmp_imm(0x06);
    if (beq()) goto l_done;
    cmp_imm(0x0E);
    if (beq()) goto l_done;
    lda_zp(probe_max_type);
    cmp_imm(0x50);
    if (bne()) goto l_done;
    lda_imm(0x0E);
    sta_zp(pending_player_state);
l_done:
    return jmp(func_EB24);
}

// $EA92: the column probe from its point read (tmp_00/tmp_01, tmp_02, tmp_03, tmp_11,
// block_index set up) to its end.
ROUTINE(func_EA92) {
l_point:
    ldy_zp(tmp_03);
    lda_indy(tmp_00);
    tay();
    lda_absy(metatile_attributes);
    and_imm(0xF0);
    if (!jsr(0xEA9C, func_EB30)) return;
    if (!jsr(0xEA9F, func_EB8A)) return;
    ldy_zp(tmp_02);
    sta_absy(probe_types);
    cmp_zp(probe_max_type);
    if (bcc()) goto l_or;
    sta_zp(probe_max_type);
l_or:
    ora_zp(tmp_10);
    sta_zp(tmp_10);
    // Next point: step y; a new metatile, block half or block row as bit 4 says.
    dec_zp(tmp_02);
    if (bmi()) goto l_deadly;
    inc_zp(probe_index);
    ldy_zp(probe_index);
    lda_zp(tmp_11);
    and_imm(0x10);
    sta_zp(tmp_04);
    lda_zp(tmp_11);
    clc();
    adc_absy(probe_columns + 2);
    sta_zp(tmp_11);
    and_imm(0x10);
    cmp_zp(tmp_04);
    if (beq_back()) goto l_point;
    lda_zp(tmp_03);
    eor_imm(0x02);
    sta_zp(tmp_03);
    and_imm(0x02);
    if (bne_back()) goto l_point;
    lda_zp(block_index);
    clc();
    adc_imm(0x08);
    cmp_imm(0x40);
    if (bcs_back()) goto l_point;  // past the last block row: that block's upper half
    sta_zp(block_index);
    if (!jsr(0xEAE2, func_E882)) return;
    jmp_label();
    goto l_point;
l_deadly:
    txa();
    if (bne()) goto l_done;
    lda_zp(invuln_timer);
    ora_zp(pending_player_state);
    if (bne()) goto l_done;
    lda_zp(player_state);
    cmp_imm(0x06);
    if (beq()) goto l_done;
    cmp_imm(0x0E);
    if (beq()) goto l_done;
    lda_zp(probe_max_type);
    cmp_imm(0x50);
    if (bne()) goto l_done;
    lda_imm(0x0E);
    sta_zp(pending_player_state);
l_done:
    return jmp(func_EB24);
}

// $EB05: the column probe's end for the player in type-$50 terrain: pending_player_state
// := $0E, then the epilogue (A = X, the caller's prg_r7 mapped again).
ROUTINE(func_EB05) {
    lda_imm(0x0E);
    sta_zp(pending_player_state);
    return jmp(func_EB24);
}

// $EB0C: probe prologue: tmp_10 := 0, probe_max_type := 0, prg_r7_saved := prg_r7, then
// the stage's bank mapped at $A000. A and X kept. Its code is part of func_DBB3_body.
SEGMENT(probe_prologue_segment, 0xEB0C) {
    switch (at) {
    case 0xEB0C: goto l_EB0C;
    default: return segment_miss(at);
    }
l_EB0C:
    pha();
    txa();
    pha();
    lda_imm(0x00);
    sta_zp(tmp_10);
    sta_zp(probe_max_type);
    lda_zp(prg_r7);
    sta_zp(prg_r7_saved);
    lda_zp(stage);
    sta_zp(prg_r7);
    if (!jsr(0xEB1D, func_FF6B)) return;
    pla();
    tax();
    pla();
    return rts();
}
ENTRY(func_EB0C, func_DBB3_body, 4);
RESUME(func_DBB3_body, 0xDDD2);
RESUME(func_DBB3_body, 0xDE29);
RESUME(func_DBB3_body, 0xDE43);
RESUME(func_DBB3_body, 0xDE46);
RESUME(func_DBB3_body, 0xE2F7);
RESUME(func_DBB3_body, 0xE310);
RESUME(func_DBB3_body, 0xE33B);
RESUME(func_DBB3_body, 0xE388);
RESUME(func_DBB3_body, 0xE606);
RESUME(func_DBB3_body, 0xE684);

// $EB24: probe epilogue: the caller's prg_r7 (prg_r7_saved) mapped again. X kept, A = X.
ROUTINE(func_EB24) {
    txa();
    pha();
    lda_zp(prg_r7_saved);
    sta_zp(prg_r7);
    if (!jsr(0xEB2A, func_FF6B)) return;
    pla();
    tax();
    return rts();
}

// $EB30: removable-block filter: A = terrain type; in stages 2 and 9 a type $70 whose bit
// in removed_block_bits is set (block_index, quadrant tmp_03, screen tmp_13 AND 1) gives
// A = 0. X kept, Y clobbered, tmp_05-tmp_07 written.
ROUTINE(func_EB30) {
    sta_zp(tmp_06);
    stx_zp(tmp_05);
    cmp_imm(0x70);
    if (bne()) goto l_exit;
    lda_zp(stage);
    cmp_imm(0x02);
    if (beq()) goto l_removable;
    cmp_imm(0x09);
    if (bne()) goto l_exit;
l_removable:
    lda_zp(tmp_13);
    and_imm(0x01);
    asl_a();
    asl_a();
    asl_a();
    asl_a();
    asl_a();
    sta_zp(tmp_07);
    lda_zp(block_index);
    lsr_a();
    ora_zp(tmp_07);
    tay();
    lda_zp(block_index);
    and_imm(0x01);
    asl_a();
    asl_a();
    ora_zp(tmp_03);
    tax();
    lda_absy(removed_block_bits);
    and_absx(block_bit_masks);
    if (beq()) goto l_exit;
    lda_imm(0x00);
    sta_zp(tmp_06);
l_exit:
    lda_zp(tmp_06);
    ldx_zp(tmp_05);
    return rts();
}

// $EB6D: in stages 2 and 9 clear removed_block_bits (A = 0, Y = $FF); otherwise nothing
// (A = stage).
ROUTINE(func_EB6D) {
    lda_zp(stage);
    cmp_imm(0x02);
    if (beq()) goto l_clear;
    cmp_imm(0x09);
    if (bne()) goto l_done;
l_clear:
    lda_imm(0x00);
    ldy_imm(0x3F);
l_loop:
    sta_absy(removed_block_bits);
    dey();
    if (bpl_back()) goto l_loop;
l_done:
    return rts();
}

// $EB8A: opened-block filter: A = terrain type; while bg_change is set and the camera is
// on the stage's list screen, a listed block_index gives A = 0. A stage without a list,
// or the camera elsewhere, clears bg_change. X and Y kept; tmp_05-tmp_08 written.
// $EBB9: the exit, A, X, Y from tmp_05, tmp_06, tmp_07.
BODY(func_EB8A_body) {
    switch (entry) {
    case 1: goto l_EBB9;
    default: break;
    }
    sta_zp(tmp_05);
    stx_zp(tmp_06);
    sty_zp(tmp_07);
    lda_zp(bg_change);
    if (beq()) goto l_EBB9;
    ldy_zp(stage);
    ldx_absy(opened_block_index);
    if (bmi()) goto l_cancel;
    lda_absx(opened_block_lists);
    cmp_zp(camera_screen);
    if (bne()) goto l_cancel;
    lda_absx(opened_block_lists + 1);
    sta_zp(tmp_08);
    lda_zp(block_index);
l_compare:
    cmp_absx(opened_block_lists + 2);
    if (beq()) goto l_opened;
    inx();
    dec_zp(tmp_08);
    if (bpl_back()) goto l_compare;
    if (bmi()) goto l_EBB9;
l_cancel:
    lda_imm(0x00);
    sta_zp(bg_change);
l_EBB9:
    lda_zp(tmp_05);
    ldx_zp(tmp_06);
    ldy_zp(tmp_07);
    return rts();
l_opened:
    lda_imm(0x00);
    sta_zp(tmp_05);
    if (beq_back()) goto l_EBB9;
    goto l_EBB9;  // A = 0: the branch is always taken
}
ENTRY(func_EB8A, func_EB8A_body, 0);
ENTRY(func_EBB9, func_EB8A_body, 1);

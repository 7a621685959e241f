// Password check and display (8 KB bank 3 at $A000, prg_r7 = 3, $A765-$A9B0): the check
// turns an entered password grid into the phase, the cleared-stage bits, the owned weapons,
// the energy tanks and the lives, or rejects it; the display marks the grid and its sprites
// from the current game state. Its code is one segment of bank 3's shared body; the cell
// tables follow at $A9B1.
#include "game/frontend/internal.h"
#include "game/kernel/kernel.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
// ROM tables of bank 3.
constexpr uint16_t kPairFirst = 0xA9B1;   // cell numbers: first cells of pairs 0-5, then ...
constexpr uint16_t kPairSecond = 0xA9B7;  // ... second cells of pairs 0-5, the final-phase cell,
constexpr uint16_t kTankCells = 0xA9BE;   // ... and the ten energy-tank cells
constexpr uint16_t kLowBits = 0xA9C8;     // progress_count bits of a pair's low bit
constexpr uint16_t kHighBits = 0xA9CE;    // progress_count bits of a pair's high bit
constexpr uint16_t kTankValues = 0xA9D5;  // energy_tanks of tank cell i
constexpr uint16_t kEmptyCells = 0xA9DF;  // 13 cells that must stay empty
constexpr uint16_t kLowWeapon = 0xA9EC;   // weapon owned with the first cell of pairs 0-3
constexpr uint16_t kHighWeapon = 0xA9F2;  // weapon owned with the high bit of pairs 0-3
constexpr uint16_t kPositionX = 0xA717;   // X of grid position c (the entry screen's table)
constexpr uint16_t kPositionY = 0xA73E;   // Y of grid position c

// Grid cells the check reads by address.
constexpr uint16_t kCell0 = password_grid + 0;
constexpr uint16_t kCell3 = password_grid + 3;
constexpr uint16_t kCell7 = password_grid + 7;
constexpr uint16_t kCell11 = password_grid + 11;
constexpr uint16_t kCell20 = password_grid + 20;
constexpr uint16_t kCell23 = password_grid + 23;
constexpr uint16_t kFinalCell = password_grid + 24;
constexpr uint16_t kCell33 = password_grid + 33;

// Sprite 7 + c marks cell c.
constexpr uint16_t kMarkSprites = oam_buffer + 0x1C;

constexpr uint8_t kOwnedFull = 0x9C;
}  // namespace

// $A765-$A9B0 entered at `at`: the check with its reject and final exit, the weapons from the
// grid, the display and the mark routine.
SEGMENT(password_check_segment, 0xA765) {
    switch (at) {
    case 0xA765: goto l_A765;
    case 0xA76F: goto l_A76F;
    case 0xA77C: goto l_A77C;
    case 0xA797: goto l_A797;
    case 0xA7A6: goto l_A7A6;
    case 0xA7A8: goto l_A7A8;
    case 0xA7C4: goto l_A7C4;
    case 0xA7CF: goto l_A7CF;
    case 0xA7D3: goto l_A7D3;
    case 0xA7F0: goto l_A7F0;
    case 0xA804: goto l_A804;
    case 0xA816: goto l_A816;
    case 0xA820: goto l_A820;
    case 0xA82B: goto l_A82B;
    case 0xA833: goto l_A833;
    case 0xA839: goto l_A839;
    case 0xA843: goto l_A843;
    case 0xA84D: goto l_A84D;
    case 0xA84F: goto l_A84F;
    case 0xA85D: goto l_A85D;
    case 0xA869: goto l_A869;
    case 0xA879: goto l_A879;
    case 0xA885: goto l_A885;
    case 0xA88E: goto l_A88E;
    case 0xA892: goto l_A892;
    case 0xA8A9: goto l_A8A9;
    case 0xA8B1: goto l_A8B1;
    case 0xA8B8: goto l_A8B8;
    case 0xA8C8: goto l_A8C8;
    case 0xA8D4: goto l_A8D4;
    case 0xA8D6: goto l_A8D6;
    case 0xA8DD: goto l_A8DD;
    case 0xA8E9: goto l_A8E9;
    case 0xA8EB: goto l_A8EB;
    case 0xA906: goto l_A906;
    case 0xA908: goto l_A908;
    case 0xA90B: goto l_A90B;
    case 0xA924: goto l_A924;
    case 0xA941: goto l_A941;
    case 0xA943: goto l_A943;
    case 0xA946: goto l_A946;
    case 0xA963: goto l_A963;
    case 0xA965: goto l_A965;
    case 0xA968: goto l_A968;
    case 0xA975: goto l_A975;
    case 0xA981: goto l_A981;
    case 0xA985: goto l_A985;
    case 0xA988: goto l_A988;
    case 0xA78E: goto l_A78E;
    case 0xA7A3: goto l_A7A3;
    default: return segment_miss(at);
    }
l_A765:
    // The check. frame_busy stays 0 so that the reject's waits commit their frames.
    lda_imm(0x00);
    sta_zp(progress_flags);
    sta_zp(progress_count);
    sta_zp(frame_busy);
    ldx_imm(0x0C);
l_A76F:
    // The 13 cells no password uses.
    ldy_absx(kEmptyCells);
    lda_absy(password_grid);
    if (bne()) goto l_A77C;
    dex();
    if (bpl_back()) goto l_A76F;
    if (bmi()) goto l_A7A6;
l_A77C:
    // Reject: the message (record list 15) for 180 frames, then list 0, the sprites but
    // sprite 0 hidden, one frame, and the entry screen again.
    lda_zp(scroll_nt);
    and_imm(0x01);
    asl_a();
    asl_a();
    sta_zp(tmp_10);
    ldx_imm(0x0F);
    if (!jsr(0xA786, func_939E_b12)) return;
    ldx_imm(0xB4);
    if (!jsr_addr(0xA78B, 0xFF1A)) return;
l_A78E:
    ldx_imm(0x00);
    if (!jsr(0xA790, func_939E_b12)) return;
    lda_imm(0xF8);
    ldx_imm(0x04);
l_A797:
    sta_absx(oam_buffer);
    inx();
    inx();
    inx();
    inx();
    if (bne_back()) goto l_A797;
    jsr_task(0xA7A0, func_FF21);
l_A7A3:
    return jmp(func_A593_b1);
l_A7A6:
    ldy_imm(0x00);
l_A7A8:
    // Pair Y: first cell empty, kind 0 or kind 1; a marked first cell needs an empty second.
    ldx_absy(kPairFirst);
    lda_absx(password_grid);
    if (beq()) goto l_A7C4;
    lsr_a();  // carry: kind 1
    ldx_absy(kPairSecond);
    lda_absx(password_grid);
    if (bne_back()) goto l_A77C;
    lda_absy(kLowBits);
    if (bcc()) goto l_A7CF;
    ora_absy(kHighBits);
    jmp_label();
    goto l_A7CF;
l_A7C4:
    ldx_absy(kPairSecond);
    lda_absx(password_grid);
    if (beq()) goto l_A7D3;
    lda_absy(kHighBits);
l_A7CF:
    ora_zp(progress_count);
    sta_zp(progress_count);
l_A7D3:
    // Next pair. After pair 3 in phase 0: all bits set starts phase 9 at $3A and goes on
    // with pairs 4 and 5; otherwise the cells of pairs 4 and 5 and the final-phase cell
    // must be empty.
    iny();
    cpy_imm(0x04);
    if (beq()) goto l_A7DB;
    jmp_label();
    goto l_A804;
l_A7DB:
    lda_zp(progress_flags);
    if (bne()) goto l_A804;
    lda_zp(progress_count);
    cmp_imm(0xFF);
    if (bne()) goto l_A7F0;
    lda_imm(0x09);
    sta_zp(progress_flags);
    lda_imm(0x3A);
    sta_zp(progress_count);
    jmp_label();
    goto l_A7A8;
l_A7F0:
    lda_abs(kCell0);
    ora_abs(kCell3);
    ora_abs(kCell7);
    ora_abs(kCell11);
    ora_abs(kFinalCell);
    if (beq()) goto l_A833;
    jmp_label();
    goto l_A77C;
l_A804:
    // After pair 5: the phase test. Pairs 4 and 5 are decoded only once a phase is set.
    cpy_imm(0x06);
    if (beq()) goto l_A816;
    cpy_imm(0x04);
    if (bcc()) goto l_A813;
    lda_zp(progress_flags);
    if (bne()) goto l_A813;
    jmp_label();
    goto l_A77C;
l_A813:
    jmp_label();
    goto l_A7A8;
l_A816:
    // All bits of phase 9: phase $12, or the final phase with the final-phase cell marked.
    lda_zp(progress_count);
    cmp_imm(0xFF);
    if (bne()) goto l_A82B;
    lda_imm(0x12);
    sta_zp(progress_flags);
l_A820:
    lda_abs(kFinalCell);
    if (beq()) goto l_A833;
    lda_imm(0xFF);
    sta_zp(progress_flags);
    if (bne()) goto l_A833;
l_A82B:
    lda_abs(kFinalCell);
    if (beq()) goto l_A833;
    jmp_label();
    goto l_A77C;
l_A833:
    // Energy tanks: exactly one of the ten tank cells is marked; Y := its index.
    lda_imm(0x00);
    sta_zp(tmp_01);
    ldx_imm(0x09);
l_A839:
    ldy_absx(kTankCells);
    lda_absy(password_grid);
    if (beq()) goto l_A843;
    inc_zp(tmp_01);
l_A843:
    dex();
    if (bpl_back()) goto l_A839;
    dec_zp(tmp_01);
    if (beq()) goto l_A84D;
    jmp_label();
    goto l_A77C;
l_A84D:
    ldx_imm(0x09);
l_A84F:
    ldy_absx(kTankCells);
    lda_absy(password_grid);
    if (bne()) goto l_A85B;
    dex();
    jmp_label();
    goto l_A84F;
l_A85B:
    txa();
    tay();
l_A85D:
    // Accepted: weapons and lives, the tanks, the sprites but sprite 0 hidden; the final
    // phase leaves for the after-stage transition, the others for the stage-select screen.
    if (!jsr(0xA85D, func_A88E_b1)) return;
    lda_absy(kTankValues);
    sta_zp(energy_tanks);
    lda_imm(0xF8);
    ldx_imm(0x04);
l_A869:
    sta_absx(oam_buffer);
    inx();
    inx();
    inx();
    inx();
    if (bne_back()) goto l_A869;
    lda_zp(progress_flags);
    if (bmi()) goto l_A879;
    return jmp(func_9212_b12);
l_A879:
    // Final exit: drop the return address of the front end's caller, leave the stage as
    // finished, forget the spawn bits, and on to the after-stage transition with A = 0.
    pla();
    pla();
    lda_imm(0x80);
    sta_zp(stage_exit_reason);
    lda_imm(0x00);
    sta_zp(fortress_progress);
    ldx_imm(0x1F);
l_A885:
    sta_absx(spawn_done_bits);
    dex();
    if (bpl_back()) goto l_A885;
    return jmp_addr(0xCBCE);
l_A88E:
    // Weapons and lives from the grid (a subroutine); Y kept in tmp_00.
    sty_zp(tmp_00);
    ldy_imm(0x00);
l_A892:
    ldx_absy(kPairFirst);
    lda_absx(password_grid);
    if (beq()) goto l_A8A9;
    pha();
    ldx_absy(kLowWeapon);
    lda_imm(kOwnedFull);
    sta_zpx(weapon_energy);
    pla();
    lsr_a();  // carry: kind 1 owns the high weapon too
    if (bcs()) goto l_A8B1;
    jmp_label();
    goto l_A8B8;
l_A8A9:
    ldx_absy(kPairSecond);
    lda_absx(password_grid);
    if (beq()) goto l_A8B8;
l_A8B1:
    ldx_absy(kHighWeapon);
    lda_imm(kOwnedFull);
    sta_zpx(weapon_energy);
l_A8B8:
    iny();
    cpy_imm(0x04);
    if (bne_back()) goto l_A892;
    // Weapon 7 always; 11 with cell 20; 9 with cell 23 or a kind-1 mark in cell 33.
    lda_imm(kOwnedFull);
    sta_zp(weapon_energy + 7);
    ldx_abs(kCell20);
    if (beq()) goto l_A8C8;
    sta_zp(weapon_energy + 11);
l_A8C8:
    ldx_abs(kCell23);
    if (bne()) goto l_A8D4;
    ldx_abs(kCell33);
    cpx_imm(0xF1);
    if (bne()) goto l_A8D6;
l_A8D4:
    sta_zp(weapon_energy + 9);
l_A8D6:
    lda_imm(0x02);
    sta_zp(lives);
    ldy_zp(tmp_00);
    return rts();
l_A8DD:
    // Display: tmp_10 := the bits of pairs 0-3, progress_count in phase 0, all later.
    lda_zp(progress_flags);
    if (beq()) goto l_A8E5;
    lda_imm(0xFF);
    if (bne()) goto l_A8E7;
l_A8E5:
    lda_zp(progress_count);
l_A8E7:
    sta_zp(tmp_10);
l_A8E9:
    ldy_imm(0x00);
l_A8EB:
    // Pair Y from the low two bits of tmp_10: 1 first cell kind 0, 3 first cell kind 1,
    // 2 second cell.
    lda_imm(0x00);
    sta_zp(tmp_13);
    lda_zp(tmp_10);
    and_imm(0x03);
    if (beq()) goto l_A90B;
    cmp_imm(0x02);
    if (bne()) goto l_A902;
    lda_absy(kPairSecond);
    if (!jsr(0xA8FC, func_A988_b1)) return;
    jmp_label();
    goto l_A90B;
l_A902:
    if (bcc()) goto l_A908;
    lda_imm(0x01);
l_A906:
    sta_zp(tmp_13);
l_A908:
    if (!jsr(0xA908, func_A985_b1)) return;
l_A90B:
    lsr_zp(tmp_10);
    lsr_zp(tmp_10);
    iny();
    cpy_imm(0x04);
    if (bne_back()) goto l_A8EB;
    // Pairs 4 and 5 from progress_count (all bits from phase $12 on) in a later phase.
    lda_zp(progress_count);
    sta_zp(tmp_10);
    lda_zp(progress_flags);
    if (beq()) goto l_A968;
    cmp_imm(0x12);
    if (bcc()) goto l_A924;
    lda_imm(0xFF);
    sta_zp(tmp_10);
l_A924:
    // Pair 4 from mask 5: 1 first cell kind 0, 5 kind 1, 4 second cell.
    ldy_imm(0x04);
    lda_imm(0x00);
    sta_zp(tmp_13);
    lda_zp(tmp_10);
    and_imm(0x05);
    if (beq()) goto l_A946;
    cmp_imm(0x04);
    if (bne()) goto l_A93D;
    lda_absy(kPairSecond);
    if (!jsr(0xA937, func_A988_b1)) return;
    jmp_label();
    goto l_A946;
l_A93D:
    if (bcc()) goto l_A943;
    lda_imm(0x01);
l_A941:
    sta_zp(tmp_13);
l_A943:
    if (!jsr(0xA943, func_A985_b1)) return;
l_A946:
    // Pair 5 from mask $C0: $40 first cell kind 0, $C0 kind 1, $80 second cell.
    ldy_imm(0x05);
    lda_imm(0x00);
    sta_zp(tmp_13);
    lda_zp(tmp_10);
    and_imm(0xC0);
    if (beq()) goto l_A968;
    cmp_imm(0x80);
    if (bne()) goto l_A95F;
    lda_absy(kPairSecond);
    if (!jsr(0xA959, func_A988_b1)) return;
    jmp_label();
    goto l_A968;
l_A95F:
    if (bcc()) goto l_A965;
    lda_imm(0x01);
l_A963:
    sta_zp(tmp_13);
l_A965:
    if (!jsr(0xA965, func_A985_b1)) return;
l_A968:
    // Kind 0 from here on; the final phase marks the final-phase cell.
    lda_imm(0x00);
    sta_zp(tmp_13);
    lda_zp(progress_flags);
    if (bpl()) goto l_A975;
    ldy_imm(0x0C);
    if (!jsr(0xA972, func_A985_b1)) return;
l_A975:
    // The tank cell of energy_tanks, 9 for 9 and more.
    ldy_imm(0x16);
    lda_zp(energy_tanks);
    cmp_imm(0x09);
    if (bcs()) goto l_A981;
    clc();
    adc_imm(0x0D);
    tay();
l_A981:
    if (!jsr(0xA981, func_A985_b1)) return;
    return rts();
l_A985:
    // Mark cell $A9B1[Y] (from $A988: cell A) with kind tmp_13: the grid byte and sprite
    // 7 + c at the cell's position. Y kept (in tmp_00); A and X clobbered.
    lda_absy(kPairFirst);
l_A988:
    sty_zp(tmp_00);
    tay();
    lda_zp(tmp_13);
    ora_imm(0xF0);
    sta_absy(password_grid);
    tya();
    asl_a();
    asl_a();
    tax();
    lda_absy(kPositionY);
    sta_absx(kMarkSprites);
    lda_zp(tmp_13);
    ora_imm(0xE4);
    sta_absx(kMarkSprites + 1);
    lda_imm(0x00);
    sta_absx(kMarkSprites + 2);
    lda_absy(kPositionX);
    sta_absx(kMarkSprites + 3);
    ldy_zp(tmp_00);
    return rts();
}

// $A765: check password_grid (frame_busy := 0). Never returns: a rejected grid goes back to
// the entry screen $A593, an accepted one to $9212, or in the final phase to the final exit.
ROUTINE(func_A765_b1) {
    password_check_segment(0xA765);  // layout: 0 bytes (the segment runs the code)
}
// $A77C: reject: record list 15 for 180 frames, list 0, sprites 1-63 hidden, one frame,
// then the entry screen $A593. Never returns.
ROUTINE(func_A77C_b1) {
    password_check_segment(0xA77C);  // layout: 0 bytes (the segment runs the code)
}
// $A7A8: decode pair Y into progress_count, then on through the check. Never returns.
ROUTINE(func_A7A8_b1) {
    password_check_segment(0xA7A8);  // layout: 0 bytes (the segment runs the code)
}
// $A7D3: next pair after pair Y, the phase tests, on through the check. Never returns.
ROUTINE(func_A7D3_b1) {
    password_check_segment(0xA7D3);  // layout: 0 bytes (the segment runs the code)
}
// $A820: final-phase cell marked: progress_flags := $FF; then the tank count. Never returns.
ROUTINE(func_A820_b1) {
    password_check_segment(0xA820);  // layout: 0 bytes (the segment runs the code)
}
// $A839: count the marked tank cells from index X down (tmp_01), then on. Never returns.
ROUTINE(func_A839_b1) {
    password_check_segment(0xA839);  // layout: 0 bytes (the segment runs the code)
}
// $A88E: weapons owned from pairs 0-3 and cells 20, 23, 33; weapon 7; lives := 2. Y kept
// (tmp_00), A and X clobbered.
ROUTINE(func_A88E_b1) {
    password_check_segment(0xA88E);  // layout: 0 bytes (the segment runs the code)
}
// $A892: the weapon loop of $A88E from pair Y on; Y := tmp_00 at the end.
ROUTINE(func_A892_b1) {
    password_check_segment(0xA892);  // layout: 0 bytes (the segment runs the code)
}
// $A8D4: weapon 9 := A, lives := 2, Y := tmp_00.
ROUTINE(func_A8D4_b1) {
    password_check_segment(0xA8D4);  // layout: 0 bytes (the segment runs the code)
}
// $A8D6: lives := 2, Y := tmp_00.
ROUTINE(func_A8D6_b1) {
    password_check_segment(0xA8D6);  // layout: 0 bytes (the segment runs the code)
}
// $A8DD: mark the grid and its sprites from progress_flags, progress_count and
// energy_tanks. A, X, Y, tmp_00, tmp_10 and tmp_13 clobbered.
ROUTINE(func_A8DD_b1) {
    password_check_segment(0xA8DD);  // layout: 0 bytes (the segment runs the code)
}
// $A8EB: display from pair Y on, pairs 0-3 from tmp_10, then the later ones.
ROUTINE(func_A8EB_b1) {
    password_check_segment(0xA8EB);  // layout: 0 bytes (the segment runs the code)
}
// $A90B: display step after pair Y of pairs 0-3 (tmp_10 shifted by 2).
ROUTINE(func_A90B_b1) {
    password_check_segment(0xA90B);  // layout: 0 bytes (the segment runs the code)
}
// $A946: display of pair 5 from tmp_10, the final-phase cell and the tank cell.
ROUTINE(func_A946_b1) {
    password_check_segment(0xA946);  // layout: 0 bytes (the segment runs the code)
}
// $A968: tmp_13 := 0, the final-phase cell (progress_flags negative) and the tank cell.
ROUTINE(func_A968_b1) {
    password_check_segment(0xA968);  // layout: 0 bytes (the segment runs the code)
}
// $A985: mark cell $A9B1[Y] with kind tmp_13 (grid byte and sprite). Y kept; A, X clobbered.
ROUTINE(func_A985_b1) {
    password_check_segment(0xA985);  // layout: 0 bytes (the segment runs the code)
}
// $A988: mark cell A with kind tmp_13 (grid byte and sprite). Y kept; A, X clobbered.
ROUTINE(func_A988_b1) {
    password_check_segment(0xA988);  // layout: 0 bytes (the segment runs the code)
}

// Labels of bank 3's body inside the check and display (the same code entered there).
ENTRY(func_A76F_b1, func_A020_b1_body, 72);   // empty-cell test of cell $A9DF[X]
ENTRY(func_A797_b1, func_A020_b1_body, 73);   // reject: hide sprites from offset X, A = $F8
ENTRY(func_A7A6_b1, func_A020_b1_body, 74);   // pair loop from pair 0
ENTRY(func_A7C4_b1, func_A020_b1_body, 75);   // pair Y with an empty first cell
ENTRY(func_A7CF_b1, func_A020_b1_body, 76);   // progress_count |= A, next pair
ENTRY(func_A7F0_b1, func_A020_b1_body, 77);   // phase 0: cells of pairs 4, 5 and 24 empty
ENTRY(func_A804_b1, func_A020_b1_body, 78);   // pair dispatch after pair Y - 1
ENTRY(func_A816_b1, func_A020_b1_body, 79);   // after pair 5: phase $12 test
ENTRY(func_A82B_b1, func_A020_b1_body, 80);   // phase 9: final-phase cell must be empty
ENTRY(func_A833_b1, func_A020_b1_body, 81);   // tank count
ENTRY(func_A843_b1, func_A020_b1_body, 82);   // tank count: next cell
ENTRY(func_A84D_b1, func_A020_b1_body, 83);   // the one tank: find its index
ENTRY(func_A84F_b1, func_A020_b1_body, 84);   // find the marked tank cell from index X down
ENTRY(func_A85D_b1, func_A020_b1_body, 85);   // accepted with tank index Y
ENTRY(func_A869_b1, func_A020_b1_body, 86);   // hide sprites from offset X, A = $F8, exits
ENTRY(func_A879_b1, func_A020_b1_body, 87);   // final exit: drops a return address, $CBCE
ENTRY(func_A885_b1, func_A020_b1_body, 88);   // spawn bits clear from X down, $CBCE
ENTRY(func_A8A9_b1, func_A020_b1_body, 89);   // weapons: pair Y with an empty first cell
ENTRY(func_A8B1_b1, func_A020_b1_body, 90);   // weapons: high weapon of pair Y
ENTRY(func_A8B8_b1, func_A020_b1_body, 91);   // weapons: next pair
ENTRY(func_A8C8_b1, func_A020_b1_body, 92);   // weapons: cells 23 and 33, A = $9C
ENTRY(func_A8E9_b1, func_A020_b1_body, 95);   // display from pair 0 with tmp_10
ENTRY(func_A906_b1, func_A020_b1_body, 96);   // display: tmp_13 := A, mark first cell
ENTRY(func_A908_b1, func_A020_b1_body, 97);   // display: mark first cell of pair Y
ENTRY(func_A924_b1, func_A020_b1_body, 98);   // display: pairs 4 and 5 from tmp_10
ENTRY(func_A941_b1, func_A020_b1_body, 99);   // pair 4: tmp_13 := A, mark first cell
ENTRY(func_A943_b1, func_A020_b1_body, 100);  // pair 4: mark first cell
ENTRY(func_A963_b1, func_A020_b1_body, 101);  // pair 5: tmp_13 := A, mark first cell
ENTRY(func_A965_b1, func_A020_b1_body, 102);  // pair 5: mark first cell
ENTRY(func_A975_b1, func_A020_b1_body, 103);  // display: the tank cell
ENTRY(func_A981_b1, func_A020_b1_body, 104);  // display: mark cell $A9B1[Y], RTS

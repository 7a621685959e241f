// Stage-select grid (8 KB bank 24 at $8000, $9258-$938A): the per-frame loop that moves the
// blinking frame over the nine positions and shows the portrait under it, and the
// confirmation that sets the stage, draws the boss-entrance screen into the hidden name
// table and hands over to the scripted entrance of bank 3.
#include "game/frontend/internal.h"
#include "game/kernel/kernel.h"
#include "game/ram.h"
#include "game/stage/stage.h"
#include "runtime/kit.h"

namespace {
// Tables of bank 24.
constexpr uint16_t kEntrancePalettes = 0x9C53;  // 16 background palette bytes
constexpr uint16_t kPortraits = 0x9C75;         // 12 bytes per position: six {tile, attributes}
constexpr uint16_t kStageOfPosition = 0x9CE1;   // + progress_flags; bit 7 = not selectable
constexpr uint16_t kFrameY = 0x9CF3;
constexpr uint16_t kFrameX = 0x9CFC;
constexpr uint16_t kCornerDy = 0x9D05;          // corners 0-3
constexpr uint16_t kCornerDx = 0x9D09;
constexpr uint16_t kCursorStep = 0x9D0D;        // signed step by pressed direction bits
constexpr uint16_t kProgressBit = 0x9DED;

constexpr uint8_t kMoveSound = 0x1B;
constexpr uint8_t kFinalPhase = 0x12;
constexpr uint8_t kFrameTile = 0xE4;            // and $E5, 8 frames each
constexpr uint8_t kEntranceScreenBank = 0x13;   // 8 KB bank of the entrance screen's layout
constexpr uint8_t kEntranceBank = 3;            // 8 KB bank of the scripted entrance

// OAM: portrait sprites 38-43 (tile and attribute bytes), frame corners 47-50.
constexpr uint16_t kPortraitTile = oam_buffer + 38 * 4 + 1;
constexpr uint16_t kPortraitAttr = oam_buffer + 38 * 4 + 2;
constexpr uint16_t kCornerY = oam_buffer + 47 * 4;
constexpr uint16_t kCornerTile = oam_buffer + 47 * 4 + 1;
constexpr uint16_t kCornerX = oam_buffer + 47 * 4 + 3;
}  // namespace

// $9258: one grid frame per pass, for ever: A or Start jumps to the confirmation ($9300);
// Left/Right and Up/Down move the cursor (tmp_12 = column 0-2, tmp_13 = row base 0/3/6) with
// sound $1B, refusing a step that leaves the grid; the portrait sprites of position
// tmp_12 + tmp_13 (kept in tmp_00) and the blinking frame around it are placed.
// $92F2: the pass's tail: a committed frame (frame_busy 0 while waiting), frame_counter + 1.
// Clobbers A, X, Y, tmp_00-tmp_03.
BODY(func_9258_b12_body) {
    switch (entry) {
    case 1: goto l_92F2;
    case 0x92F9: goto l_92F9;
    default: break;
    }
l_9258:
    lda_zp(joy1_pressed);
    and_imm(0x90);
    if (beq()) goto l_9261;
    return jmp(func_9300_b12);
l_9261:
    lda_zp(joy1_pressed);
    and_imm(0x03);
    if (beq()) goto l_9279;
    tay();
    lda_zp(tmp_12);
    clc();
    adc_absy(kCursorStep);
    cmp_imm(3);  // a step left of column 0 gives $FF: refused as well
    if (bcs()) goto l_9279;
    sta_zp(tmp_12);
    lda_imm(kMoveSound);
    if (!jsr(0x9276, func_F89A)) return;
l_9279:
    lda_zp(joy1_pressed);
    and_imm(0x0C);
    if (beq()) goto l_9291;
    tay();
    lda_zp(tmp_13);
    clc();
    adc_absy(kCursorStep);
    cmp_imm(7);
    if (bcs()) goto l_9291;
    sta_zp(tmp_13);
    lda_imm(kMoveSound);
    if (!jsr(0x928E, func_F89A)) return;
l_9291:
    // Portrait: X := 12 x position (8p + 4p).
    lda_zp(tmp_12);
    clc();
    adc_zp(tmp_13);
    sta_zp(tmp_00);
    asl_a();
    asl_a();
    sta_zp(tmp_01);
    asl_a();
    adc_zp(tmp_01);
    tax();
    ldy_imm(0);
l_92A2:
    lda_absx(kPortraits);
    sta_absy(kPortraitTile);
    lda_absx(kPortraits + 1);
    sta_absy(kPortraitAttr);
    inx();
    inx();
    iny();
    iny();
    iny();
    iny();
    cpy_imm(6 * 4);
    if (bne_back()) goto l_92A2;
    // Frame: the corners around the position's frame origin, one tile for all four.
    ldx_zp(tmp_00);
    lda_absx(kFrameY);
    sta_zp(tmp_01);
    lda_absx(kFrameX);
    sta_zp(tmp_02);
    lda_zp(frame_counter);
    lsr_a();
    lsr_a();
    lsr_a();
    and_imm(1);
    clc();
    adc_imm(kFrameTile);
    sta_zp(tmp_03);
    ldx_imm(3 * 4);
    ldy_imm(3);
l_92D4:
    lda_zp(tmp_01);
    clc();
    adc_absy(kCornerDy);
    sta_absx(kCornerY);
    lda_zp(tmp_02);
    clc();
    adc_absy(kCornerDx);
    sta_absx(kCornerX);
    lda_zp(tmp_03);
    sta_absx(kCornerTile);
    dex();
    dex();
    dex();
    dex();
    dey();
    if (bpl_back()) goto l_92D4;
l_92F2:
    lda_imm(0);
    sta_zp(frame_busy);
    jsr_task(0x92F6, func_FF21);
l_92F9:
    inc_zp(frame_busy);
    inc_zp(frame_counter);
    jmp_label();
    goto l_9258;
}
ENTRY(func_9258_b12, func_9258_b12_body, 0);
ENTRY(func_92F2_b12, func_9258_b12_body, 1);
RESUME(func_9258_b12_body, 0x92F9);

// $9300: confirm position tmp_12 + tmp_13. Centre in the final phase: jump to the final-stage
// set-up $9ABC. Refused (back to $92F2) when the position is cleared, from phase $0A on, or
// when its stage entry has bit 7. Otherwise: stage and tmp_0f (entry index) set, sprites
// hidden, the entrance screen drawn into the hidden name table one step a frame, its
// palettes set, then bank 3's scripted entrance with Y = entry index; its return ends the
// call that led to the grid.
BODY(func_9300_b12_body) {
    switch (entry) { case 0x936B: goto l_936B; default: break; }
    (void)entry;  // entered at its start only
    if (!jsr(0x9300, func_C628)) return;
    lda_zp(tmp_12);
    clc();
    adc_zp(tmp_13);
    tax();
    cpx_imm(4);
    if (bne()) goto l_9316;
    lda_zp(progress_flags);
    cmp_imm(kFinalPhase);
    if (bne()) goto l_9316;
    return jmp_addr(0x9ABC);
l_9316:
    lda_zp(progress_count);
    and_absx(kProgressBit);
    if (bne_back()) return tail(func_92F2_b12);
    lda_zp(progress_flags);
    cmp_imm(0x0A);
    if (bcs_back()) return tail(func_92F2_b12);
    txa();
    clc();
    adc_zp(progress_flags);
    tax();
    lda_absx(kStageOfPosition);
    if (bmi_back()) return tail(func_92F2_b12);
    sta_zp(stage);
    stx_zp(tmp_0f);
    lda_imm(kEntranceScreenBank);
    sta_zp(prg_r7);
    if (!jsr(0x9335, func_FF6B)) return;
    lda_imm(4);
    sta_zp(oam_index);
    if (!jsr(0x933C, func_C5E9)) return;
    lda_imm(0x76);
    sta_zp(chr_bank_shadow + 1);
    if (!jsr(0x9343, func_FF3C)) return;
    // Show the other name table; draw into the one just hidden.
    lda_zp(scroll_nt);
    and_imm(1);
    asl_a();
    asl_a();
    sta_zp(tmp_10);
    lda_zp(scroll_nt);
    eor_imm(1);
    sta_zp(scroll_nt);
    lda_imm(3);
    if (!jsr(0x9356, func_E8B4)) return;
    lda_imm(0);
    sta_zp(screen_draw_done);
    sta_zp(frame_busy);
l_935F:
    lda_zp(tmp_10);
    pha();
    if (!jsr(0x9362, func_EF8C)) return;
    pla();
    sta_zp(tmp_10);
    jsr_task(0x9368, func_FF21);
l_936B:
    lda_zp(screen_draw_done);
    if (bne_back()) goto l_935F;
    ldx_imm(0x0F);
l_9371:
    lda_absx(kEntrancePalettes);
    sta_absx(palette_buffer);
    sta_absx(palette_base);
    dex();
    if (bpl_back()) goto l_9371;
    stx_zp(palette_upload_flag);  // X = $FF
    lda_imm(kEntranceBank);
    sta_zp(prg_r7);
    if (!jsr(0x9383, func_FF6B)) return;
    ldy_zp(tmp_0f);
    return jmp_addr(0xA000);
}
ENTRY(func_9300_b12, func_9300_b12_body, 0);
RESUME(func_9300_b12_body, 0x936B);

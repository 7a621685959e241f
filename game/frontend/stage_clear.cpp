// Stage-clear screen (8 KB bank 24 at $8000, $9410-$9580): the weapon refill, then for
// stages 0-7 the player figure rising and walking on its own screen with the background
// palettes revealed step by step and the stage's sprite colours flashed; then the phase
// logic at $9581.
#include "game/frontend/internal.h"
#include "game/kernel/kernel.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "game/stage/stage.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t kFlashColours = 0x9BB7;      // 8 per stage: colours 1-3 of sprite palettes 0 and 1
constexpr uint16_t kStageClearPalettes = 0x9D16;  // 32 bytes
constexpr uint16_t kStageClearChr = 0x9D46;       // 6 CHR banks
constexpr uint8_t kLayoutStage = 0x14;            // the stage number whose layout bank holds screen 7
constexpr uint8_t kScreenStageClear = 7;
constexpr uint8_t kAnimArrive = 0xB0;
constexpr uint8_t kAnimWalk = 0x1A;
constexpr uint16_t kFrameWaits = 0xFF1A;    // wait X frames
}  // namespace

// $9410: stage-clear screen; refills the owned weapons, shows the screen for stages 0-7,
// then jumps to the phase logic $9581.
BODY(func_9410_b12_body) {
    switch (entry) {
    case 0x942B: goto l_942B;
    case 0x9436: goto l_9436;
    case 0x9454: goto l_9454;
    case 0x9467: goto l_9467;
    case 0x94A4: goto l_94A4;
    case 0x94A7: goto l_94A7;
    case 0x94CA: goto l_94CA;
    case 0x94D6: goto l_94D6;
    case 0x94E6: goto l_94E6;
    case 0x94EE: goto l_94EE;
    case 0x94F7: goto l_94F7;
    case 0x94FC: goto l_94FC;
    case 0x9501: goto l_9501;
    case 0x9506: goto l_9506;
    default: break;
    }
    ldy_imm(0x0B);
l_9412:
    lda_absy(weapon_energy);
    if (bpl()) goto l_941C;
    lda_imm(0x9C);
    sta_absy(weapon_energy);
l_941C:
    dey();
    if (bpl_back()) goto l_9412;
    lda_zp(stage);
    cmp_imm(0x08);
    if (bcc()) goto l_9428;
    return jmp(func_9581_b12);
l_9428:
    if (!jsr(0x9428, func_C752)) return;
l_942B:
    lda_imm(0x04);
    sta_abs(oam_index);  // absolute form
    if (!jsr(0x9430, func_C5E9)) return;
    jsr_task(0x9433, func_FF21);
l_9436:
    lda_imm(0x35);
    if (!jsr(0x9438, func_F898)) return;
    if (!jsr(0x943B, func_9936_b12)) return;
    // screen 7 comes from the layout bank of stage $14
    lda_zp(stage);
    pha();
    lda_imm(kLayoutStage);
    sta_zp(stage);
    lda_imm(kScreenStageClear);
    if (!jsr(0x9447, func_E8B4)) return;
l_944A:
    lda_imm(0x00);
    sta_zp(tmp_10);
    if (!jsr(0x944E, func_EF8C)) return;
    jsr_task(0x9451, func_FF21);
l_9454:
    lda_zp(screen_draw_done);
    if (bne_back()) goto l_944A;
    pla();
    sta_zp(stage);
    lda_imm(0x00);
    sta_zp(tmp_10);
    ldx_imm(0x05);
    if (!jsr(0x9461, func_939E_b12)) return;
    jsr_task(0x9464, func_FF21);
l_9467:
    lda_zp(stage);
    clc();
    adc_imm(0x06);
    tax();
    if (!jsr(0x946D, func_939E_b12)) return;
    ldx_imm(0x05);
l_9472:
    lda_absx(kStageClearChr);
    sta_zpx(chr_bank_shadow);
    dex();
    if (bpl_back()) goto l_9472;
    if (!jsr(0x947A, func_FF3C)) return;
    ldx_imm(0x1F);
l_947F:
    lda_absx(kStageClearPalettes);
    sta_absx(palette_base);
    dex();
    if (bpl_back()) goto l_947F;
    // the player figure below the screen, facing right
    lda_imm(0x80);
    sta_abs(obj_x);
    lda_imm(0xE8);
    sta_abs(obj_y);
    ldx_imm(0x00);
    lda_imm(kAnimArrive);
    if (!jsr(0x9496, func_F835)) return;
    lda_abs(obj_sprite_flags);
    and_imm(0xBF);
    sta_abs(obj_sprite_flags);
    jsr_task(0x94A1, func_FF21);
l_94A4:
    if (!jsr(0x94A4, func_C74C)) return;
l_94A7:
    // rise 4 lines a frame up to line $74; walk animation from the arrival's frame 2
    lda_abs(obj_y);
    cmp_imm(0x74);
    if (beq()) goto l_94B9;
    sec();
    sbc_imm(0x04);
    sta_abs(obj_y);
    lda_imm(0x00);
    sta_abs(obj_anim_timer);
l_94B9:
    lda_abs(obj_anim_frame);
    cmp_imm(0x02);
    if (bne()) goto l_94C7;
    ldx_imm(0x00);
    lda_imm(kAnimWalk);
    if (!jsr(0x94C4, func_F835)) return;
l_94C7:
    if (!jsr(0x94C7, func_FD6E)) return;
l_94CA:
    lda_abs(obj_anim);
    cmp_imm(kAnimWalk);
    if (bne_back()) goto l_94A7;
    ldx_imm(0x3C);
    if (!jsr_addr(0x94D3, kFrameWaits)) return;
l_94D6:
    // walk 2 pixels a frame to x $C0
    lda_abs(obj_x);
    cmp_imm(0xC0);
    if (beq()) goto l_94E9;
    clc();
    adc_imm(0x02);
    sta_abs(obj_x);
    if (!jsr(0x94E3, func_FD6E)) return;
l_94E6:
    jmp_label();
    goto l_94D6;
l_94E9:
    ldx_imm(0x3C);
    if (!jsr_addr(0x94EB, kFrameWaits)) return;
l_94EE:
    lda_imm(0x00);
    sta_zp(frame_busy);
    ldy_imm(0x03);
    if (!jsr(0x94F4, func_954A_b12)) return;
l_94F7:
    ldy_imm(0x07);
    if (!jsr(0x94F9, func_954A_b12)) return;
l_94FC:
    ldy_imm(0x0B);
    if (!jsr(0x94FE, func_954A_b12)) return;
l_9501:
    ldx_imm(0xB4);
    if (!jsr_addr(0x9503, kFrameWaits)) return;
l_9506:
    return jmp(func_9581_b12);
}
ENTRY(func_9410_b12, func_9410_b12_body, 0);
RESUME(func_9410_b12_body, 0x942B);
RESUME(func_9410_b12_body, 0x9436);
RESUME(func_9410_b12_body, 0x9454);
RESUME(func_9410_b12_body, 0x9467);
RESUME(func_9410_b12_body, 0x94A4);
RESUME(func_9410_b12_body, 0x94A7);
RESUME(func_9410_b12_body, 0x94CA);
RESUME(func_9410_b12_body, 0x94D6);
RESUME(func_9410_b12_body, 0x94E6);
RESUME(func_9410_b12_body, 0x94EE);
RESUME(func_9410_b12_body, 0x94F7);
RESUME(func_9410_b12_body, 0x94FC);
RESUME(func_9410_b12_body, 0x9501);
RESUME(func_9410_b12_body, 0x9506);

// $9509: flash of sprite palettes 0 and 1: 17 passes of 2 frames, the stage's colours
// ($9BB7 + 8 x stage) on even passes and the normal ones on odd passes, ending on the
// stage's colours. Entered from the reveal by a branch; returns to the reveal's caller.
BODY(func_9509_b12_body) {
    switch (entry) { case 0x9541: goto l_9541; default: break; }
    (void)entry;
    lda_imm(0x10);
    sta_zp(tmp_10);
l_950D:
    lda_zp(stage);
    asl_a();
    asl_a();
    asl_a();
    ora_imm(0x03);
    tax();
    ldy_imm(0x03);
l_9517:
    lda_zp(tmp_10);
    lsr_a();
    if (bcc()) goto l_952A;
    // odd pass: the normal colours
    lda_absy(palette_base + 0x10);
    sta_absy(palette_buffer + 0x10);
    lda_absy(palette_base + 0x18);
    sta_absy(palette_buffer + 0x18);
    if (bcs()) goto l_9536;
l_952A:
    // even pass: the stage's colours
    lda_absx(kFlashColours);
    sta_absy(palette_buffer + 0x10);
    lda_absx(kFlashColours + 4);
    sta_absy(palette_buffer + 0x18);
l_9536:
    dex();
    dey();
    if (bne_back()) goto l_9517;
    inc_zp(palette_upload_flag);
    ldx_imm(0x02);
    if (!jsr_addr(0x953E, kFrameWaits)) return;
l_9541:
    dec_zp(tmp_10);
    if (bpl_back()) goto l_950D;
    return rts();
}
ENTRY(func_9509_b12, func_9509_b12_body, 0);
RESUME(func_9509_b12_body, 0x9541);

// $954A: Y = last colour of a background palette (3, 7 or 11): the next palette becomes
// this one darkened by $30, $20, $10 and 0 (black where the subtraction borrows), 4 frames
// a step; after palette 1 (Y = 7) the sprite flash follows, otherwise 30 frames.
// A, X, Y, tmp_10, tmp_11 changed.
BODY(func_954A_b12_body) {
    switch (entry) { case 0x956C: goto l_956C; case 0x9580: goto l_9580; default: break; }
    (void)entry;
    lda_imm(0x30);
    sta_zp(tmp_10);
    sty_zp(tmp_11);
l_9550:
    ldy_zp(tmp_11);
    ldx_imm(0x04);
l_9554:
    lda_absy(palette_buffer);
    sec();
    sbc_zp(tmp_10);
    if (bcs()) goto l_955E;
    lda_imm(0x0F);
l_955E:
    sta_absy(palette_buffer + 4);
    dey();
    dex();
    if (bne_back()) goto l_9554;
    sty_zp(palette_upload_flag);
    ldx_imm(0x04);
    if (!jsr_addr(0x9569, kFrameWaits)) return;
l_956C:
    lda_zp(tmp_10);
    sec();
    sbc_imm(0x10);
    sta_zp(tmp_10);
    if (bcs_back()) goto l_9550;
    lda_zp(tmp_11);
    cmp_imm(0x07);
    if (beq_back()) return tail_addr(0x9509);
    ldx_imm(0x1E);
    if (!jsr_addr(0x957D, kFrameWaits)) return;
l_9580:
    return rts();
}
ENTRY(func_954A_b12, func_954A_b12_body, 0);
RESUME(func_954A_b12_body, 0x956C);
RESUME(func_954A_b12_body, 0x9580);

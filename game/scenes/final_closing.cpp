// Final sequence, closing scenes (8 KB bank 12 at $8000, $836D-$85BC): the hold on the
// gallery figure, the raster sweep, the vertical scroll to a new screen, the glide, the
// portrait screen with its eight typed messages, and the hand-over to the credits roll.
#include "game/hw.h"
#include "game/kernel/kernel.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "game/scenes/internal.h"
#include "game/stage/stage.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t kPortraitChrSets = 0x8632;   // 6 chr_bank_shadow values
constexpr uint16_t kCreditsChrSets = 0x8638;
constexpr uint16_t kPortraitPalette = 0x866E;   // palette_base $0620-$062F
constexpr uint16_t kCreditsPalette = 0x867E;    // 32 palette_buffer bytes
constexpr uint16_t kGlideAnim = 0x86A6;         // slots 1 and 2: obj_anim, obj_y, obj_x
constexpr uint16_t kGlideY = 0x86A8;
constexpr uint16_t kGlideX = 0x86AA;
constexpr uint16_t kGlideSteps = 0x86AC;        // 4 phases: nonzero = up
constexpr uint16_t kGlidePalette = 0x86B0;      // sprite palettes 2 and 3
constexpr uint16_t kPortraitAnim = 0x86B8;      // per message: portrait animation,
constexpr uint16_t kPortraitSet = 0x86C0;       //   sprite set,
constexpr uint16_t kPortraitFrame = 0x86C8;     //   animation frame that starts the typing

constexpr uint16_t kSpriteSetLoader = 0xA000;   // bank 1
constexpr uint16_t kTextNext = 0xA003;          // bank 14
constexpr uint16_t kTextStart = 0xA006;
constexpr uint16_t kCreditsRoll = 0xA000;       // bank 15

constexpr uint8_t kPortraitSlot = 0x10;
constexpr uint8_t kGlideSlot = 0x02;
constexpr uint8_t kGlideEndX = 0xB8;
constexpr uint8_t kMessages = 0x08;
constexpr uint8_t kPortraitMusic = 0x0F;
constexpr uint8_t kPortraitStage = 0x13;
}  // namespace

// $836D: the closing scenes; never return (they jump to the credits roll of bank 15).
// The screen draw of the new screen uses stage as the gallery left it ($14).
// Where only labels fix the size: the glide palette's upload flag takes X = $FF from its
// copy loop, and the two chr_bank_shadow copies store with abs,X.
BODY(func_836D_b6_body) {
    switch (entry) {
    case 1: goto l_838C;
    case 2: goto l_839F;
    case 3: goto l_83AF;
    case 4: goto l_83DB;
    case 5: goto l_83EA;
    case 6: goto l_8422;
    case 7: goto l_8450;
    case 8: goto l_8453;
    case 9: goto l_8460;
    case 10: goto l_8466;
    case 11: goto l_849E;
    case 12: goto l_84C0;
    case 13: goto l_84CE;
    case 14: goto l_8500;
    case 15: goto l_8503;
    case 16: goto l_8544;
    case 17: goto l_855A;
    case 18: goto l_856B;
    case 19: goto l_8571;
    case 20: goto l_8574;
    case 21: goto l_8577;
    case 22: goto l_8589;
    case 23: goto l_858B;
    case 24: goto l_8598;
    case 25: goto l_859E;
    case 26: goto l_859F;
    case 27: goto l_85B1;
    case 28: goto l_85B3;
    case 0x8375: goto l_8375;
    case 0x8384: goto l_8384;
    case 0x8397: goto l_8397;
    case 0x83B9: goto l_83B9;
    case 0x83D8: goto l_83D8;
    case 0x8463: goto l_8463;
    case 0x846B: goto l_846B;
    case 0x8472: goto l_8472;
    case 0x847F: goto l_847F;
    case 0x84A8: goto l_84A8;
    case 0x84BE: goto l_84BE;
    case 0x84EE: goto l_84EE;
    case 0x84F1: goto l_84F1;
    case 0x84F6: goto l_84F6;
    case 0x851E: goto l_851E;
    case 0x8547: goto l_8547;
    case 0x8566: goto l_8566;
    case 0x8574: goto l_8574;
    case 0x857C: goto l_857C;
    default: break;
    }
    // Hold until the gallery figure's animation leaves its first frame, then 120 frames.
l_836D:
    lda_abs(obj_work_d);
    sta_zp(oam_index);
    if (!jsr(0x8372, func_FD80)) return;
l_8375:
    lda_abs(obj_anim_frame);
    if (beq_back()) goto l_836D;
    lda_imm(0x00);
    sta_abs(obj_anim_timer);
    ldx_imm(0x78);
    jsr_task(0x8381, func_FF1A);
l_8384:
    // Raster sweep: the split line moves down one line a frame from $89 to $E8.
    lda_imm(0x10);
    sta_zp(screen_mode);
    lda_imm(0x88);
    sta_zp(irq_scanline);
l_838C:
    inc_zp(irq_scanline);
    lda_zp(irq_scanline);
    cmp_imm(0xE8);
    if (beq()) goto l_839F;
    if (!jsr(0x8394, func_FD6E)) return;
l_8397:
    lda_imm(0x00);
    sta_abs(obj_anim_timer);
    jmp_label();
    goto l_838C;
    // The new screen: screen 6 into name table $2800, horizontal mirroring.
l_839F:
    lda_imm(0x00);
    sta_zp(frame_busy);
    sta_zp(screen_mode);
    lda_imm(0x01);
    sta_abs(MMC3_MIRRORING);  // horizontal
    lda_imm(0x06);
    if (!jsr(0x83AC, func_E8B4)) return;
l_83AF:
    lda_imm(0x08);
    sta_zp(tmp_10);
    if (!jsr(0x83B3, func_EF8C)) return;
    jsr_task(0x83B6, func_FF21);
l_83B9:
    lda_zp(screen_draw_done);
    if (bne_back()) goto l_83AF;
    lda_imm(0x02);
    sta_zp(scroll_nt);
    lda_imm(0xEF);
    sta_zp(scroll_y);
    // Vertical scroll: the new screen slides down, slot 0 with it, until scroll_y is $70.
l_83C5:
    inc_abs(obj_y);
    dec_zp(scroll_y);
    lda_zp(scroll_y);
    cmp_imm(0x70);
    if (beq()) goto l_83DB;
    lda_imm(0x00);
    sta_abs(obj_anim_timer);
    if (!jsr(0x83D5, func_FD6E)) return;
l_83D8:
    jmp_label();
    goto l_83C5;
    // Glide set-up: slot 0 animation $65; slots 2 and 1 from the table.
l_83DB:
    lda_imm(0x65);
    sta_abs(obj_anim);
    lda_imm(0x00);
    sta_abs(obj_anim_timer);
    sta_abs(obj_anim_frame);
    ldx_imm(kGlideSlot);
l_83EA:
    lda_imm(0x80);
    sta_absx(obj_flags);
    sta_absx(obj_sprite_flags);
    lda_absx(kGlideAnim - 1);
    sta_absx(obj_anim);
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
    sta_absx(obj_anim_frame);
    sta_absx(obj_y_screen);
    sta_absx(obj_x_screen);
    sta_absx(obj_work_a);
    sta_absx(obj_work_b);
    lda_absx(kGlideY - 1);
    sta_absx(obj_y);
    lda_absx(kGlideX - 1);
    sta_absx(obj_x);
    dex();
    if (bne_back()) goto l_83EA;
    lda_imm(0x08);
    sta_abs(obj_work_b + kGlideSlot);
    ldx_imm(0x07);
l_8422:
    lda_absx(kGlidePalette);
    sta_absx(palette_buffer + 0x18);
    sta_absx(palette_base + 0x18);
    dex();
    if (bpl_back()) goto l_8422;
    stx_zp(palette_upload_flag);  // X = $FF
    // Glide: slot 2 one pixel left every other frame, bobbing 8 steps per phase.
l_8430:
    lda_zp(frame_counter);
    and_imm(0x01);
    if (bne()) goto l_8460;
    dec_abs(obj_x + kGlideSlot);
    lda_abs(obj_x + kGlideSlot);
    cmp_imm(kGlideEndX);
    if (beq()) goto l_8466;
    lda_abs(obj_work_a + kGlideSlot);
    and_imm(0x03);
    tay();
    lda_absy(kGlideSteps);
    if (beq()) goto l_8450;
    dec_abs(obj_y + kGlideSlot);
    if (bne()) goto l_8453;
l_8450:
    inc_abs(obj_y + kGlideSlot);  // down, or back to 1 after an up step to 0
l_8453:
    dec_abs(obj_work_b + kGlideSlot);
    if (bne()) goto l_8460;
    lda_imm(0x08);
    sta_abs(obj_work_b + kGlideSlot);
    inc_abs(obj_work_a + kGlideSlot);
l_8460:
    if (!jsr(0x8460, func_FD6E)) return;
l_8463:
    jmp_label();
    goto l_8430;
    // Portrait screen: 240 frames, fade out, screen 3 of stage $13, music $0F.
l_8466:
    ldx_imm(0xF0);
    jsr_task(0x8468, func_FF1A);
l_846B:
    lda_imm(0x00);
    sta_zp(frame_busy);
    if (!jsr(0x846F, func_C752)) return;
l_8472:
    lda_imm(0x04);
    sta_zp(oam_index);
    if (!jsr(0x8476, func_C5E9)) return;
    if (!jsr(0x8479, func_C628)) return;
    jsr_task(0x847C, func_FF21);
l_847F:
    lda_imm(0x00);
    sta_abs(MMC3_MIRRORING);  // vertical
    sta_abs(obj_flags);
    lda_imm(kPortraitMusic);
    if (!jsr(0x8489, func_F898)) return;
    lda_imm(kPortraitStage);
    sta_zp(prg_r7);
    sta_zp(stage);
    if (!jsr(0x8492, func_FF6B)) return;
    lda_imm(0x03);
    if (!jsr(0x8497, func_E8B4)) return;
    lda_imm(0x00);
    sta_zp(screen_draw_done);
l_849E:
    lda_imm(0x00);
    sta_zp(tmp_10);
    if (!jsr(0x84A2, func_EF8C)) return;
    jsr_task(0x84A5, func_FF21);
l_84A8:
    lda_zp(screen_draw_done);
    if (bne_back()) goto l_849E;
    if (!jsr(0x84AC, func_C531)) return;
    lda_imm(0x24);
    ldx_imm(0x24);
    ldy_imm(0x00);
    if (!jsr(0x84B5, func_C59D)) return;
    if (!jsr(0x84B8, func_C53B)) return;
    jsr_task(0x84BB, func_FF21);
l_84BE:
    ldx_imm(0x05);
l_84C0:
    lda_absx(kPortraitChrSets);
    sta_absx(chr_bank_shadow);
    dex();
    if (bpl_back()) goto l_84C0;
    if (!jsr(0x84C9, func_FF3C)) return;
    ldx_imm(0x0F);
l_84CE:
    lda_absx(kPortraitPalette);
    sta_absx(palette_base);
    dex();
    if (bpl_back()) goto l_84CE;
    lda_imm(0x0F);
    sta_abs(palette_base + 0x10);
    lda_imm(0x00);
    sta_zp(scroll_x);
    sta_zp(scroll_nt);
    sta_zp(scroll_y);
    sta_zp(tmp_10);
    ldx_imm(0x13);
    if (!jsr(0x84E8, func_85F3_b6)) return;
    jsr_task(0x84EB, func_FF21);
l_84EE:
    if (!jsr(0x84EE, func_C74C)) return;
l_84F1:
    ldx_imm(0xB4);
    jsr_task(0x84F3, func_FF1A);
l_84F6:
    lda_imm(0x00);
    sta_abs(obj_work_a);
    lda_imm(0x80);
    sta_abs(obj_flags + kPortraitSlot);
l_8500:
    sta_abs(obj_sprite_flags + kPortraitSlot);
l_8503:
    sta_zp(sequence_flag);  // slots 16-31 draw from bank $15
    lda_imm(0x70);
    sta_abs(obj_y + kPortraitSlot);
    lda_imm(0x58);
    sta_abs(obj_x + kPortraitSlot);
    // One message: record list $14, the portrait, its wait, the typing, 180 frames.
l_850F:
    lda_imm(0x00);
    sta_zp(tmp_10);
    sta_abs(obj_flags + kPortraitSlot);
    ldx_imm(0x14);
    if (!jsr(0x8518, func_85F3_b6)) return;
    jsr_task(0x851B, func_FF21);
l_851E:
    lda_imm(0x01);
    sta_zp(prg_r7);
    if (!jsr(0x8522, func_FF6B)) return;
    ldx_abs(obj_work_a);
    lda_absx(kPortraitAnim);
    sta_abs(obj_anim + kPortraitSlot);
    lda_imm(0x00);
    sta_abs(obj_anim_timer + kPortraitSlot);
    sta_abs(obj_anim_frame + kPortraitSlot);
    lda_absx(kPortraitSet);
    if (!jsr_addr(0x8539, kSpriteSetLoader)) return;
    if (!jsr(0x853C, func_FF3C)) return;
    lda_imm(0x80);
    sta_abs(obj_flags + kPortraitSlot);
l_8544:
    if (!jsr(0x8544, func_FD6E)) return;
l_8547:
    ldx_abs(obj_work_a);
    lda_abs(obj_anim_frame + kPortraitSlot);
    cmp_absx(kPortraitFrame);
    if (bne_back()) goto l_8544;
    lda_imm(0x00);
    sta_zp(frame_busy);
    lda_imm(0x0E);
    sta_zp(prg_r7);
l_855A:
    if (!jsr(0x855A, func_FF6B)) return;
    ldx_abs(obj_work_a);
    if (!jsr_addr(0x8560, kTextStart)) return;  // reaches: func_8006_b7
    jsr_task(0x8563, func_FF21);
l_8566:
    if (!jsr_addr(0x8566, kTextNext)) return;  // reaches: func_8003_b7
    lda_zp(text_index);
l_856B:
    cmp_imm(0xFF);
    if (beq()) goto l_8577;
    ldx_imm(0x04);
l_8571:
    jsr_task(0x8571, func_FF1A);
l_8574:
    jmp_label();
    goto l_8566;
l_8577:
    ldx_imm(0xB4);
    jsr_task(0x8579, func_FF1A);
l_857C:
    inc_abs(obj_work_a);
    lda_abs(obj_work_a);
    cmp_imm(kMessages);
    if (beq()) goto l_8589;
    jmp_label();
    goto l_850F;
    // Hand-over: the credits palette and chr sets, then the credits roll of bank 15.
l_8589:
    ldx_imm(0x1F);
l_858B:
    lda_absx(kCreditsPalette);
    sta_absx(palette_buffer);
    dex();
    if (bpl_back()) goto l_858B;
    stx_zp(palette_upload_flag);  // X = $FF
    ldx_imm(0x05);
l_8598:
    lda_absx(kCreditsChrSets);
    sta_absx(chr_bank_shadow);
l_859E:
    dex();
l_859F:
    if (bpl_back()) goto l_8598;
    if (!jsr(0x85A1, func_FF3C)) return;
    lda_imm(0x04);
    sta_zp(oam_index);
    if (!jsr(0x85A8, func_C5E9)) return;
    lda_imm(0x00);
    sta_zp(text_index);
    lda_imm(0x01);
l_85B1:
    sta_zp(scroll_nt);
l_85B3:
    lda_imm(0x0F);
    sta_zp(prg_r7);
    if (!jsr(0x85B7, func_FF6B)) return;
    return jmp_addr(kCreditsRoll);
}
ENTRY(func_836D_b6, func_836D_b6_body, 0);
ENTRY(func_838C_b6, func_836D_b6_body, 1);
ENTRY(func_839F_b6, func_836D_b6_body, 2);
ENTRY(func_83AF_b6, func_836D_b6_body, 3);
ENTRY(func_83DB_b6, func_836D_b6_body, 4);
ENTRY(func_83EA_b6, func_836D_b6_body, 5);
ENTRY(func_8422_b6, func_836D_b6_body, 6);
ENTRY(func_8450_b6, func_836D_b6_body, 7);
ENTRY(func_8453_b6, func_836D_b6_body, 8);
ENTRY(func_8460_b6, func_836D_b6_body, 9);
ENTRY(func_8466_b6, func_836D_b6_body, 10);
ENTRY(func_849E_b6, func_836D_b6_body, 11);
ENTRY(func_84C0_b6, func_836D_b6_body, 12);
ENTRY(func_84CE_b6, func_836D_b6_body, 13);
ENTRY(func_8500_b6, func_836D_b6_body, 14);
ENTRY(func_8503_b6, func_836D_b6_body, 15);
ENTRY(func_8544_b6, func_836D_b6_body, 16);
ENTRY(func_855A_b6, func_836D_b6_body, 17);
ENTRY(func_856B_b6, func_836D_b6_body, 18);
ENTRY(func_8571_b6, func_836D_b6_body, 19);
ENTRY(func_8574_b6, func_836D_b6_body, 20);
ENTRY(func_8577_b6, func_836D_b6_body, 21);
ENTRY(func_8589_b6, func_836D_b6_body, 22);
ENTRY(func_858B_b6, func_836D_b6_body, 23);
ENTRY(func_8598_b6, func_836D_b6_body, 24);
ENTRY(func_859E_b6, func_836D_b6_body, 25);
ENTRY(func_859F_b6, func_836D_b6_body, 26);
ENTRY(func_85B1_b6, func_836D_b6_body, 27);
ENTRY(func_85B3_b6, func_836D_b6_body, 28);
RESUME(func_836D_b6_body, 0x8375);
RESUME(func_836D_b6_body, 0x8384);
RESUME(func_836D_b6_body, 0x8397);
RESUME(func_836D_b6_body, 0x83B9);
RESUME(func_836D_b6_body, 0x83D8);
RESUME(func_836D_b6_body, 0x8463);
RESUME(func_836D_b6_body, 0x846B);
RESUME(func_836D_b6_body, 0x8472);
RESUME(func_836D_b6_body, 0x847F);
RESUME(func_836D_b6_body, 0x84A8);
RESUME(func_836D_b6_body, 0x84BE);
RESUME(func_836D_b6_body, 0x84EE);
RESUME(func_836D_b6_body, 0x84F1);
RESUME(func_836D_b6_body, 0x84F6);
RESUME(func_836D_b6_body, 0x851E);
RESUME(func_836D_b6_body, 0x8547);
RESUME(func_836D_b6_body, 0x8566);
RESUME(func_836D_b6_body, 0x8574);
RESUME(func_836D_b6_body, 0x857C);
